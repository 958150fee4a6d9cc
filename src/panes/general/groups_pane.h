#pragma once
// The target-group pane: edits the target-groups parameter and the user definitions (whose
// answers are target groups). The Available side is the question tree with the responses of
// the selected question; the Selected side the groups with their expressions.
// - Simple form: one group, an "and" of questions, each accepting the responses picked for it;
//   while nothing is chosen a memo says that all cases are selected.
// - Complex form: any number of groups; a condition is added with "and" or "or", operators
//   are switched, parts negated, single conditions or whole branches deleted.
// Below the groups: the size of the current group, its maximum error and a missing-data note.
#include "panes/general/multi_pane.h"
#include "panes/pane_frames.h"

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QTreeWidgetItem;
class TQORMsgList;
class TMURGroup;
class TMURGroupNode;
class TMURGroupObject;
class TMURGroupVar;
class TMURParGroups;
class TMURVarsVals_Pane;
class TMUZExprOperator;
class TMUZQuestion;

class TMURParPaneGroups_Pane : public TMURParMultiPane_Pane {
    Q_OBJECT
    QOR_PANE_CLASS(TMURParPaneGroups_Pane)
public:
    TMURParPaneGroups_Pane(QWidget* owner, TMURRWObject& object);
    ~TMURParPaneGroups_Pane() override;

    void PaneCreate() override;
    void ArrangeControls() override;
    void LoadFromObject() override;
    void ClearSelection() override;
    void DeleteSelected() override;
    void FillAvailable() override;
    void SaveLastLayout() override;
    void RestoreLastLayout() override;
    bool CanAdd() override;
    bool CanDelete() override;
    bool CanMoveUp() override;
    bool CanMoveDown() override;
    void RefreshAvailable() override;
    void UpdateButtons() override;
    void ApplicationEventsIdle() override;
    void AddAvailableToSubPar(TMURSubPar& subPar, QTreeWidgetItem* node) override;

    // The node options on an operator node: 1 the previous operand, 2 the next, 3 both, 4 the
    // node with all its operands; after Yes to the question.
    void DeleteNodeOption(int option);
    // Negates the selected leaf or operator node.
    void NegateSelected();
    // The selected operator node takes the operator.
    void SetSelectedOperator(const TMUZExprOperator* op);
    // A new empty group, selected.
    void AddNewGroup();
    // Adds the chosen responses under the operator: in the complex form to the current group
    // (a new one when there is none).
    void AddWithOperator(const TMUZExprOperator* op);

    TMURParGroups& Groups() const;
    TMURVarsVals_Pane* VarsVals() const { return VarsVals_; }
    // The group whose figures the labels show; null while they must be computed again.
    TMURGroup* LastShownGroup() const { return FiguresStale_ ? nullptr : LastShownGroup_; }

    QToolButton* Delete_ToolButton;
    QMenu* Delete_PopupMenu;
    QAction* Del_MenuItem;
    QAction* DelAbove_MenuItem;
    QAction* DelBelow_MenuItem;
    QAction* DelBoth_MenuItem;
    QAction* DelEntire_MenuItem;
    QToolButton* OpNOT_SpeedButton;
    QToolButton* OpAND_SpeedButton;
    QToolButton* OpOR_SpeedButton;
    QFrame* SubParMemoPanel;
    QPlainTextEdit* SubParMemo;
    QPushButton* AddNew_Button;
    QPushButton* AddOpAND_Button;
    QPushButton* AddOpOR_Button;
    QFrame* Desc_Panel;
    QLabel* Target_Label;
    QLabel* MaxErr_Label;
    QLabel* Missing_Label;

protected:
    void SetTexts() override;
    // The Available side filled, then the focus in the question tree.
    void PaneShow() override;
    // The figures are computed again at the next idle moment.
    void showEvent(QShowEvent* event) override;

private:
    // The group of the current sub-parameter node; null without one.
    TMURGroup* CurrentGroup() const;
    // The current node of the groups tree while it is selected; null otherwise.
    QTreeWidgetItem* SelectedNode() const;
    // Exactly one node is selected, and it is a group's.
    bool SingleGroupSelected() const;
    // The expression object of the selected node; null for a group node or none.
    TMURGroupObject* SelectedExprObject() const;
    TMURGroupNode* SelectedOperatorNode() const;
    // The top-level node of the group.
    QTreeWidgetItem* GroupNode(const TMURGroup* group) const;
    // The group node's children made anew from the expression; the group node selected; the
    // figures computed again at the next idle moment.
    void RebuildGroup(TMURGroup* group);
    // A new leaf of the question selected on the Available side holding the chosen responses;
    // for a numeric response the range typed in the range dialog (null after Cancel).
    std::unique_ptr<TMURGroupVar> BuildQuestionLeaf();
    // Merges the chosen responses into the leaf in the order of the responses list.
    void MergeIntoLeaf(TMURGroupVar& leaf);
    // The first leaf of the group naming the question.
    static TMURGroupVar* FindLeaf(TMURGroupNode* node, const TMUZQuestion* question);
    // Simple form: the responses the leaf of the selected question holds are marked.
    void MarkResponses(QWidget* control);
    // The labels below the groups show the figures of the group (of the whole sample while
    // there are no groups), computed once; with groups but none current they stay.
    void RefreshFigures(TMURGroup* group);
    // Shows the messages of a refused edit.
    void ShowEditMessages(const TQORMsgList& messages);

    const TMUZExprOperator* AddOperator_;
    TMURVarsVals_Pane* VarsVals_ = nullptr;
    TMURGroup* LastShownGroup_ = nullptr;
    // Set by every edit that may change the figures (and when the pane shows); idle computes
    // them again only then or when another group becomes current.
    bool FiguresStale_ = true;
    TMURExpandedNodes ExpandedNodes_;
};
