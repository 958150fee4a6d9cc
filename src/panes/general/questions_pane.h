#pragma once
// The pane of the questions parameter: the survey's question tree (searchable) and, on the
// User page, the user-definitions window on the Available side; the chosen questions in order
// on the Selected side, with the moves and the split into response axes. When the dialog is
// accepted it checks that the questions come from one record set and offers to base the
// analysis on theirs.
#include "panes/last_layouts.h"
#include "panes/pane_frames.h"

class QCheckBox;
class QToolButton;
class TMURParDefQuestions;
class TMURWinUserDefsPane;

// The remembered layout: the active Available page and the layouts of the question tree and
// of the user-definitions tree.
class TMURParPaneQuestionsLayout : public TMURLastParDlgLayoutWithTreeView {
public:
    using TMURLastParDlgLayoutWithTreeView::TMURLastParDlgLayoutWithTreeView;

    void Reset(const std::string& surveyID) override;
    void ForgetNodeData() override;

    int PageIndex = 0;
    TQORTreeViewLayout UserDefsLayout;
};

class TMURParPaneQuestionsPane : public TMURParPanelWithTabs_Frame {
    Q_OBJECT
    QOR_PANE_CLASS(TMURParPaneQuestionsPane)
public:
    TMURParPaneQuestionsPane(QWidget* owner, TMURRWObject& object);

    // The search bar only for survey files of version 6 on.
    void PaneCreate() override;
    // The parameter follows the Selected tree; the split box and the moves are enabled.
    void ApplicationEventsIdle() override;

    bool CanAdd() override;
    bool CanClear() override;
    bool CanDelete() override;
    bool CanAccept() override;
    void ClearSelection() override;
    void AddSelected() override;
    void DeleteSelected() override;
    void FillAvailable() override;
    void RefreshAvailable() override;
    void LoadFromObject() override;
    void SaveToObject() override;
    void SaveLastLayout() override;
    void RestoreLastLayout() override;
    // An edited caption of the user definitions ends first (closing refused); OK checks the
    // record sets.
    bool CanCloseWithResult(int result) override;

    // Writes the Selected tree into the parameter: the questions in tree order and the split
    // flag where splitting is possible.
    void SaveSelection();
    // The record-set check on OK; false refuses closing.
    bool CheckRecsets();
    void MoveUp();
    void MoveDown();

    TMURParDefQuestions& Questions() const;
    TMURWinUserDefsPane* UserDefs() const { return UserDefs_; }

    QTreeWidget* AllQuestionsTreeView;
    QWidget* UserDefsTabSheet;
    QFrame* SubParPanel;
    QToolButton* MoveUpToolButton;
    QToolButton* MoveDownToolButton;
    QAction* MoveUpAction;
    QAction* MoveDownAction;
    QTreeWidget* SelQuestionsTreeView;
    QFrame* SplitPanel;
    QCheckBox* SplitCheckBox;

protected:
    // The Available side filled, the user-definitions window made, the All page active.
    void PaneShow() override;
    void SetTexts() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Adds the node's question or user definition, or else its children, unless chosen.
    void AddNode(QTreeWidgetItem* node, QTreeWidgetItem*& first);
    // The one selected node of the Selected tree; null unless exactly one.
    QTreeWidgetItem* SingleSelected() const;
    bool GridOnlyInWizard() const;

    TMURWinUserDefsPane* UserDefs_ = nullptr;
    TMURExpandedNodes Expanded_;
};
