#pragma once
// The pane of the statistics parameter: which statistic kinds a table shows and in which
// order, chosen from the survey's standard and additional kinds that the analysis' base record
// set allows, and the table options kept in the same parameter (missing data, margins,
// significance tests, decimal places, percent signs, codes with means, record-set marks and the
// hiding of empty rows and columns).
#include "panes/pane_frames.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QPlainTextEdit;
class QRadioButton;
class QSplitter;
class QToolBar;
class QTreeWidgetItem;
class TMURParStats;
class TMUZStat;
class TQORObjectList;

// The with-tabs pane with the list of standard statistic kinds on the Available page.
class TMURParPanelStats_Frame : public TMURParPanelWithTabs_Frame {
    Q_OBJECT
public:
    TMURParPanelStats_Frame(QWidget* owner, TMURRWObject& object);

    QTreeWidget* StdStatsListView;

protected:
    // A report view of kinds: the caption and the identifier, several selected at once.
    QTreeWidget* MakeStatsListView(QWidget* parent, const char* name);
    void SetTexts() override;
};

class TMURParPanelStatsSimple_Frame : public TMURParPanelStats_Frame {
    Q_OBJECT
    QOR_PANE_CLASS(TMURParPanelStatsSimple_Frame)
public:
    TMURParPanelStatsSimple_Frame(QWidget* owner, TMURRWObject& object);

    // The empty-rows box only for survey files of version 6 on.
    void PaneCreate() override;
    void FirstIdle() override;
    void ApplicationEventsIdle() override;

    bool CanAdd() override;
    bool CanClear() override;
    bool CanDelete() override;
    void ClearSelection() override;
    void DeleteSelected() override;
    // The standard and the additional kinds, each list without the kinds the base record set
    // does not allow.
    void FillAvailable() override;
    // Appends the active Available list's selected kinds not chosen yet, in list order.
    void AddSelected() override;
    bool CanAccept() override;
    void LoadFromObject() override;
    void SaveToObject() override;

    TMURParStats& Stats() const;
    // The chosen item moves one place up / down, staying current and selected.
    void MoveUp();
    void MoveDown();
    // Every selected chosen kind whose transposed kind the Available lists hold becomes that
    // kind.
    void Flip();

    // The last active pages of the Available and the Selected side, shared by the panels of
    // the run.
    static inline int LastAvailablePage = 0;
    static inline int LastSelectedPage = 0;

    QSplitter* StdStatsSplitter;
    QPlainTextEdit* StdStatsInfoMemo;
    QWidget* AdvTabSheet;
    QSplitter* AdvStatsSplitter;
    QTreeWidget* AdvStatsListView;
    QPlainTextEdit* AdvStatsInfoMemo;

    QTreeWidget* SelStatsListView;
    QToolBar* SelStatsToolBar;
    QAction* MoveUpAction;
    QAction* MoveDownAction;
    QAction* FlipAction;
    QFrame* OptionsPanel;
    QCheckBox* SysMisCheckBox;
    QCheckBox* ColMarginsCheckBox;
    QCheckBox* RowMarginsCheckBox;

    QWidget* SigTabSheet;
    QCheckBox* SigPctCheckBox;
    QCheckBox* SigMeansCheckBox;
    QGroupBox* SigMeansDimRadioGroup;
    QRadioButton* SigMeansDimRowsRadioButton;
    QRadioButton* SigMeansDimColsRadioButton;
    QButtonGroup* SigMeansDimButtons;
    QGroupBox* SigMeansDirGroupBox;
    QRadioButton* SigMeansDirPrevRadioButton;
    QRadioButton* SigMeansDirNextRadioButton;
    QRadioButton* SigMeansDirPosAbsRadioButton;
    QLineEdit* SigMeansDirPosEdit;
    QLabel* SigLevelLabel;
    QLineEdit* SigLevelUserEdit;

    QWidget* DisplayTabSheet;
    QGroupBox* DecPlacesGroupBox;
    QLabel* DecPlacesPctLabel;
    QLineEdit* DecPlacesPctEdit;
    QLabel* DecPlacesMeansLabel;
    QLineEdit* DecPlacesMeansEdit;
    QCheckBox* ShowPctSignCheckBox;
    QCheckBox* ShowCodesForMeansCheckBox;
    QGroupBox* HideRowsColsGroupBox;
    QRadioButton* HideRowsColsOffRadioButton;
    QRadioButton* HideRowsColsBaseRadioButton;
    QRadioButton* HideRowsColsValuesRadioButton;
    QCheckBox* ShowRecsetDiffCheckBox;

protected:
    void SetTexts() override;

private:
    // The kinds the base record set of the analysis allows; null when it names none.
    const TQORObjectList* AllowedStats() const;
    // The list of the active Available page.
    QTreeWidget* ActiveAvailableList() const;
    bool SelectedPageActive() const;
    // The Available lists' kind of exactly the kind's transposed class; null when none.
    TMUZStat* AvailableTransposed(const TMUZStat* kind) const;
    void MoveCurrent(int step);
    void ShowDescription(QTreeWidget* list, QPlainTextEdit* memo);

    // The kind added last by Add; none after the chosen list was rebuilt.
    TMUZStat* AddedLast_ = nullptr;
};
