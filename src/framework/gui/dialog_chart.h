#pragma once
// The dialog in which the user defines a new chart: its title, whether the data series run
// along the rows or the columns of the table, a main style from a gallery of six series kinds
// (bars, horizontal bars, lines, areas, points, pies), a sub-style of that kind from a second
// gallery, and the 3D and labels options. A double click on a sub-style closes the dialog
// with OK.
//
// After OK the caller reads Title() when TitleChanged(), otherwise TitleNumber(); SeriesIn();
// SelectedChart() (a copy of the chosen sub-style sample: its series kinds and settings); the
// two check boxes.
#include "framework/chart.h"
#include "framework/gui/dialog_form.h"

#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QWidget;
class TQORChartGalleryPanel;

class TQORDialogChartForm : public TQORDialogForm {
    Q_OBJECT
public:
    TQORDialogChartForm(QWidget* owner, const std::string& proposedTitle);
    ~TQORDialogChartForm() override;

    // The base creation, the proposed title in the edit, the main gallery's samples; the first
    // main style is selected.
    void FormCreate();
    void SetTexts() override;

    // Runs whenever the dialog is about to close: keeps the series-in choice and evaluates the
    // title. Descendants call the inherited first; false keeps the dialog open.
    virtual bool FormCloseQuery(int result);

    const std::string& ProposedTitle() const { return ProposedTitle_; }
    // The edit's text.
    std::string Title() const;
    // 0: series in rows, 1: series in columns (as the combo box stood when the dialog closed).
    int SeriesIn() const { return SeriesIn_; }
    bool TitleChanged() const { return TitleChanged_; }
    // The number that ends the proposed title after its last blank, 0 when there is none.
    int TitleNumber() const { return TitleNumber_; }
    // A copy of the selected sub-style sample, or none.
    std::unique_ptr<TQORChart> SelectedChart() const;

    // The values the samples show: two rows of five.
    static const double SampleValues[2][5];

    QLabel* ChartTitleLabel;
    QLineEdit* ChartTitleEdit;
    QLabel* SeriesInLabel;
    QComboBox* SeriesInComboBox;
    QTabWidget* ChartPageControl;
    QWidget* ChartGalleryTabSheet;
    QLabel* ChartGalleryLabel;
    TQORChartGalleryPanel* ChartGalleryPanel;
    QCheckBox* Chart3DCheckBox;
    QLabel* ChartSubGalleryLabel;
    TQORChartGalleryPanel* ChartSubGalleryPanel;
    QCheckBox* ChartLabelsCheckBox;

    void done(int result) override;

protected:
    void ChartGalleryPanelChangeChart();
    void ChartSubGalleryPanelSelectedChart();
    void Chart3DCheckBoxClick();
    void ChartLabelsCheckBoxClick();

private:
    void BuildSubGallery();
    void EvaluateTitle();

    std::string ProposedTitle_;
    int SeriesIn_ = 0;
    bool TitleChanged_ = false;
    int TitleNumber_ = 0;
};
