#pragma once
// The chart settings dialog of the chart pane: the chart's title, the legend, and per series
// its kind, colour and marks; a series can be removed. It edits a copy of the chart; after OK
// the caller takes Chart() and, for each series left, the tag it had on opening (its position
// + 1), so that it can tell which series were removed or changed.
#include "framework/chart.h"
#include "framework/gui/dialog_form.h"

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

class TMURChartOptionsDialog : public TQORDialogForm {
    Q_OBJECT
public:
    TMURChartOptionsDialog(QWidget* owner, const TQORChart& chart);
    ~TMURChartOptionsDialog() override;

    void FormCreate();
    void SetTexts() override;
    void done(int result) override;

    // The edited chart and, per series in order, its tag.
    TQORChart& Chart() { return Chart_; }
    const std::vector<int>& Tags() const { return Tags_; }

    // The series classes the kind box offers, in its order.
    static const std::vector<const char*>& SeriesKinds();

    QLabel* Title_Label;
    QPlainTextEdit* Title_Memo;
    QCheckBox* TitleVisible_CheckBox;
    QCheckBox* LegendVisible_CheckBox;
    QLabel* LegendAlignment_Label;
    QComboBox* LegendAlignment_ComboBox;
    QLabel* Series_Label;
    QListWidget* Series_ListBox;
    QLabel* SeriesKind_Label;
    QComboBox* SeriesKind_ComboBox;
    QPushButton* SeriesColor_Button;
    QCheckBox* SeriesMarks_CheckBox;
    QPushButton* SeriesRemove_Button;

    // The selected series turned into another kind (keeping title, colour, marks, axes and
    // points), given another colour, its marks shown or hidden, or removed.
    void SetSeriesKind(int kindIndex);
    void SetSeriesColor(TColor color);
    void SetSeriesMarks(bool visible);
    void RemoveSeries();

private:
    TQORChartSeries* SelectedSeries() const;
    void FillSeriesList();
    void ShowSeries();
    void ChooseColor();

    TQORChart Chart_;
    std::vector<int> Tags_;
    bool Showing_ = false;
};
