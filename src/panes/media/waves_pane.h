#pragma once
// The pane of the waves parameter: all waves, the last n waves or chosen waves, each list
// item a window of w consecutive waves (a moving average), newest first. Below the panes a
// summary tells how many waves and cases the choice covers, their share of the whole sample
// and the maximum error of a percentage.
#include "datakit/weights.h"
#include "panes/media/multi_sel_panes.h"

#include <QTreeWidget>

#include <cstdint>

class QLabel;
class QLineEdit;
class TMUBRecset;
class TMURSubParWaves;
class TMUZWaveList;
class TQORUpDown;

class TMURParPaneWaves_Pane : public TMURParMultiSelPane_Pane {
    Q_OBJECT
    QOR_PANE_CLASS(TMURParPaneWaves_Pane)
public:
    TMURParPaneWaves_Pane(QWidget* owner, TMURRWObject& object);

    // The everything choice on, count and window 1, the minimum number of waves told when
    // the survey asks for more than one.
    void PaneCreate() override;

    std::unique_ptr<TMURSubElem> CreateSubElem(const QTreeWidgetItem* item) override;
    bool IsSameItem(const QTreeWidgetItem* item, const TMURSubElem& elem) override;
    // The windows of the current width, newest first, with their record counts in the
    // analysis' base record set and their fieldwork dates; then the choice applied.
    void FillAvailable() override;
    // The summary labels of the selected windows.
    void ListSelectionChanged() override;
    // Complex form only: the current sub-parameter holds chosen waves in windows of the
    // current width.
    bool CanAppend() override;
    // A selected wave may be deleted only from a sub-parameter of chosen waves.
    bool CanDelete() override;
    // Every sub-parameter covers at least the survey's minimum number of waves; the minimum
    // label shows while one does not.
    bool CanAccept() override;
    // The count is enabled only while the last-n choice is on.
    void UpdateButtons() override;
    // The mode of the radio choice (with the count) and the window; a sub-parameter of chosen
    // waves that already holds some and gets the last n waves appended keeps its mode and
    // count, the appended windows joining its waves. Then the selected windows are merged.
    void AddAvailableToSubPar(TMURSubPar& subPar, QTreeWidgetItem* node) override;
    void SaveLastLayout() override;
    void RestoreLastLayout() override;
    void LoadFromObject() override;

    // The record set whose records the summary counts: the analysis' base, or the
    // respondents.
    const TMUBRecset* BaseRecset() const;

    QFrame* Rolled_Panel;
    QLabel* Rolled_Label;
    QLineEdit* Rolled_Edit;
    TQORUpDown* Rolled_UpDown;
    QRadioButton* LastWaves_RadioButton;
    QLineEdit* LastWaves_Edit;
    TQORUpDown* LastWaves_UpDown;
    QFrame* Desc_Panel;
    QLabel* SelResps_Label;
    QLabel* MaxErr_Label;
    QLabel* MinSelCountLabel;

protected:
    void SelectForChoice() override;
    void SetTexts() override;

private:
    void LastWaves_EditChange();
    void Rolled_EditChange();
    const TMUZWaveList* Waves() const;
    int MinSelCount() const;

    bool Muted_ = false;
};

// The report list sink over a tree widget with columns: an item per row, its sub-items in
// the next columns, the item's object under controls.h's item role.
class TMURTreeReportListSink : public TMUZReportListSink {
public:
    explicit TMURTreeReportListSink(QTreeWidget* tree) : Tree_(tree) {}

    TMUZListItem* AddItem(const std::string& caption, TMUZSimpleDataObject* data) override;
    void Clear() override;
    void SetImageIndex(TMUZListItem* item, int index) override;
    void AddSubItem(TMUZListItem* item, const std::string& text) override;
    int Count() const override;
    void SelectItem(int index) override;
    void ScrollFocusedIntoView() override;

private:
    QTreeWidget* Tree_;
};
