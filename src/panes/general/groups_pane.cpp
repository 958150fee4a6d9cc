/*
 * Edits target groups: the Selected side holds a tree of groups with their logical expressions,
 * the Available side the questions and responses to build conditions from. An edit changes the
 * group's expression first, then redraws its nodes from it, because the nodes refer to the
 * expression's objects. The simple form merges responses into one condition per question; the
 * complex form adds each condition at the selected place with the chosen operator. Edits only mark
 * the figures below the trees as stale, and the idle handler works them out again. The Available
 * widgets exist only after PaneCreate, so methods that can run earlier test VarsVals_.
 */
#include "panes/general/groups_pane.h"

#include "datakit/questions.h"
#include "datakit/storage/recsets.h"
#include "datakit/responses.h"
#include "datakit/waves.h"
#include "datakit/weights.h"
#include "deflang/code_lists.h"
#include "framework/delphi.h"
#include "framework/lang.h"
#include "framework/prompt.h"
#include "framework/gui/controls.h"
#include "panes/general/fill_available.h"
#include "panes/general/value_ranges.h"
#include "panes/general/vars_vals_pane.h"
#include "panes/last_layouts.h"
#include "panes/view_sinks.h"
#include "parameters/analysis_recsets.h"
#include "parameters/app_survey.h"
#include "parameters/expr_operators.h"
#include "parameters/par_list.h"
#include "parameters/prefs_stats.h"
#include "parameters/target_groups.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

} // namespace

// SaveLastLayout and RestoreLastLayout cast the last layout to the class named here without a
// check, so the three must change together.
QOR_PANE_CLASS_IMPL(TMURParPaneGroups_Pane, TMURLastParDlgLayoutWithTreeView)


TMURParPaneGroups_Pane::TMURParPaneGroups_Pane(QWidget* owner, TMURRWObject& object)
    : TMURParMultiPane_Pane(owner, object), AddOperator_(OpAnd())
{
    setObjectName("MURParPaneGroups_Pane");

    // The toolbar: delete with its options, then the operators.
    Delete_ToolButton = new QToolButton(SubPar_ToolBar);
    Delete_ToolButton->setObjectName("Delete_ToolButton");
    // This mode splits the button: the arrow opens the menu, while the main part emits clicked,
    // which is handled below.
    Delete_ToolButton->setPopupMode(QToolButton::MenuButtonPopup);
    Delete_ToolButton->setIcon(QORThemeIcon(this, "edit-delete", QStyle::SP_TrashIcon));
    Delete_PopupMenu = new QMenu(Delete_ToolButton);
    Delete_PopupMenu->setObjectName("Delete_PopupMenu");
    auto item = [this](const char* name) {
        auto* action = new QAction(Delete_PopupMenu);
        action->setObjectName(name);
        Delete_PopupMenu->addAction(action);
        return action;
    };
    Del_MenuItem = item("Del_MenuItem");
    DelAbove_MenuItem = item("DelAbove_MenuItem");
    DelBelow_MenuItem = item("DelBelow_MenuItem");
    DelBoth_MenuItem = item("DelBoth_MenuItem");
    DelEntire_MenuItem = item("DelEntire_MenuItem");
    Delete_ToolButton->setMenu(Delete_PopupMenu);
    SubPar_ToolBar->addWidget(Delete_ToolButton);
    SubPar_ToolBar->addSeparator();
    auto speed = [this](const char* name) {
        auto* button = new QToolButton(SubPar_ToolBar);
        button->setObjectName(name);
        button->setAutoRaise(true);
        SubPar_ToolBar->addWidget(button);
        return button;
    };
    OpNOT_SpeedButton = speed("OpNOT_SpeedButton");
    OpAND_SpeedButton = speed("OpAND_SpeedButton");
    OpOR_SpeedButton = speed("OpOR_SpeedButton");

    // The memo that covers the Selected page while the simple form holds nothing.
    SubParMemoPanel = new QFrame(Selected_TabSheet);
    SubParMemoPanel->setObjectName("SubParMemoPanel");
    auto* memoLayout = new QVBoxLayout(SubParMemoPanel);
    memoLayout->setContentsMargins(0, 0, 0, 0);
    SubParMemo = new QPlainTextEdit(SubParMemoPanel);
    SubParMemo->setObjectName("SubParMemo");
    SubParMemo->setReadOnly(true);
    memoLayout->addWidget(SubParMemo);
    // The panel is in no layout. ArrangeControls and UpdateButtons give it the size of the page,
    // and UpdateButtons shows it.
    SubParMemoPanel->setVisible(false);

    auto central = [this](const char* name) {
        auto* button = new QPushButton(AddDelClearButtons_Panel);
        button->setObjectName(name);
        // Keeps these buttons from becoming the dialog's default button, which Enter would press.
        button->setAutoDefault(false);
        button->resize(AddDel_Button->size());
        return button;
    };
    AddNew_Button = central("AddNew_Button");
    AddOpAND_Button = central("AddOpAND_Button");
    AddOpOR_Button = central("AddOpOR_Button");

    Desc_Panel = new QFrame(this);
    Desc_Panel->setObjectName("Desc_Panel");
    auto* descLayout = new QVBoxLayout(Desc_Panel);
    descLayout->setContentsMargins(4, 2, 4, 2);
    descLayout->setSpacing(1);
    auto label = [this, descLayout](const char* name) {
        auto* l = new QLabel(Desc_Panel);
        l->setObjectName(name);
        l->setWordWrap(true);
        descLayout->addWidget(l);
        return l;
    };
    Target_Label = label("Target_Label");
    MaxErr_Label = label("MaxErr_Label");
    Missing_Label = label("Missing_Label");
    // Only the active and inactive colours are changed, so the label is maroon while enabled and
    // has the usual grey when disabled. RefreshFigures switches between the two by the group's
    // missing count.
    QPalette maroon = Missing_Label->palette();
    maroon.setColor(QPalette::Active, QPalette::WindowText, QColor(128, 0, 0));
    maroon.setColor(QPalette::Inactive, QPalette::WindowText, QColor(128, 0, 0));
    Missing_Label->setPalette(maroon);
    Missing_Label->setEnabled(false);
    PaneLayout->addWidget(Desc_Panel);

    // An operator node with two or more operands has no plain deletion, so Del_MenuItem is off for
    // it; the click then opens the menu to let the user choose what goes.
    connect(Delete_ToolButton, &QToolButton::clicked, this, [this] {
        if (Del_MenuItem->isEnabled())
            Del_MenuItem->trigger();
        else
            Delete_ToolButton->showMenu();
    });
    connect(Del_MenuItem, &QAction::triggered, this, [this] { DeleteSelected(); });
    // The numbers 1 to 4 are the cases of DeleteNodeOption: the operand before the operator, the
    // one after it, both, or the operator node itself.
    connect(DelAbove_MenuItem, &QAction::triggered, this, [this] { DeleteNodeOption(1); });
    connect(DelBelow_MenuItem, &QAction::triggered, this, [this] { DeleteNodeOption(2); });
    connect(DelBoth_MenuItem, &QAction::triggered, this, [this] { DeleteNodeOption(3); });
    connect(DelEntire_MenuItem, &QAction::triggered, this, [this] { DeleteNodeOption(4); });
    connect(OpNOT_SpeedButton, &QToolButton::clicked, this, [this] { NegateSelected(); });
    connect(OpAND_SpeedButton, &QToolButton::clicked, this, [this] { SetSelectedOperator(OpAnd()); });
    connect(OpOR_SpeedButton, &QToolButton::clicked, this, [this] { SetSelectedOperator(OpOr()); });
    connect(AddNew_Button, &QPushButton::clicked, this, [this] { AddNewGroup(); });
    connect(AddOpAND_Button, &QPushButton::clicked, this, [this] { AddWithOperator(OpAnd()); });
    connect(AddOpOR_Button, &QPushButton::clicked, this, [this] { AddWithOperator(OpOr()); });
}

TMURParPaneGroups_Pane::~TMURParPaneGroups_Pane() = default;

// Unchecked cast: the pane must only be made for a parameter that is a TMURParGroups.
TMURParGroups& TMURParPaneGroups_Pane::Groups() const { return static_cast<TMURParGroups&>(GetPar()); }

void TMURParPaneGroups_Pane::PaneCreate()
{
    TMURParMultiPane_Pane::PaneCreate();
    AddOperator_ = OpAnd();
    const bool complex = IsComplexForm();
    // The two forms share one column of buttons. The simple form shows the single add button; the
    // complex form shows the new-group button and one add button for each operator instead.
    Replace_Button->setVisible(false);
    Append_Button->setVisible(false);
    AddDel_Button->setVisible(!complex);
    AddNew_Button->setVisible(complex);
    AddOpAND_Button->setVisible(complex);
    AddOpOR_Button->setVisible(complex);
    // A target group is always one item: no grouping, and no separator after it.
    Grouped_Action->setVisible(false);
    Ungrouped_Action->setVisible(false);
    // Hiding an action leaves the separator behind it in place, so that one is looked up by
    // position. The tests cover a missing action and one that stands last.
    const QList<QAction*> tools = SubPar_ToolBar->actions();
    const int ungrouped = tools.indexOf(Ungrouped_Action);
    if (ungrouped >= 0 && ungrouped + 1 < tools.size() && tools[ungrouped + 1]->isSeparator())
        tools[ungrouped + 1]->setVisible(false);

    // The first callback adds the current choice to the group. The second, MarkResponses, selects
    // the responses a group already holds when a question is chosen. The survey may be missing,
    // and the pane then gets null data.
    VarsVals_ = new TMURVarsVals_Pane(
        Available_TabSheet, [this](TMURVarsVals_Pane&) { AddSelected(); },
        [this](QWidget* control) { MarkResponses(control); }, GetPar().Survey() ? GetPar().Survey()->Data() : nullptr);
    AvailableLayout->addWidget(VarsVals_, 1);
    QTreeWidget* vars = VarsVals_->Vars_TreeView;
    // Expanding and collapsing both record the open modules at once, so that RefreshAvailable can
    // open them again after the tree has been emptied and refilled.
    connect(vars, &QTreeWidget::itemExpanded, this, [this] { ExpandedNodes_.SaveExpandedModules(VarsVals_->Vars_TreeView); });
    connect(vars, &QTreeWidget::itemCollapsed, this, [this] { ExpandedNodes_.SaveExpandedModules(VarsVals_->Vars_TreeView); });

    const auto* survey = dynamic_cast<const TMURSurvey*>(GetPar().Survey());
    // The Available side is hidden when there is no survey, when it is not a TMURSurvey, or when
    // its extended features are off.
    AvailablePanel->setVisible(survey && survey->ExtendedFeatures);
}

void TMURParPaneGroups_Pane::SetTexts()
{
    TMURParMultiPane_Pane::SetTexts();
    AddNew_Button->setText(Q(Tr("<PLK>&Utwórz<ENU>Ne&w")));
    AddOpAND_Button->setText(Q(Tr("<PLK>&i<ENU>&and") + " >>"));
    AddOpOR_Button->setText(Q(Tr("<PLK>&lub<ENU>&or") + " >>"));
    // The operator words must be set before the loop below, which measures each button's text for
    // its fixed width.
    OpNOT_SpeedButton->setText(Q(Tr("<PLK>nie<ENU>not")));
    OpNOT_SpeedButton->setToolTip(Q(Tr("<PLK>Negacja wybranego elementu<ENU>Negate selected element")));
    OpAND_SpeedButton->setText(Q(Tr("<PLK>i<ENU>and")));
    OpAND_SpeedButton->setToolTip(Q(Tr("<PLK>Zmiana operatora logicznego wybranego elementu na I<ENU>Change "
                                       "selected element's logical operator to AND")));
    OpOR_SpeedButton->setText(Q(Tr("<PLK>lub<ENU>or")));
    OpOR_SpeedButton->setToolTip(Q(Tr("<PLK>Zmiana operatora logicznego wybranego elementu na LUB<ENU>Change "
                                      "selected element's logical operator to OR")));
    // The operator buttons are flat words, each as wide as its word and a small margin rather
    // than the style's roomier tool-button width, so that the toolbar holds all its buttons at
    // the dialog's size instead of putting the last behind its overflow arrow.
    for (QToolButton* button : {OpNOT_SpeedButton, OpAND_SpeedButton, OpOR_SpeedButton})
        button->setFixedWidth(button->fontMetrics().horizontalAdvance(button->text()) + 10);
    Delete_ToolButton->setToolTip(Q(Tr("<PLK>Usuń wybrane elementy<ENU>Remove selected elements")));
    Del_MenuItem->setText(Q(Tr("<PLK>Wybrany<ENU>Selected")));
    DelAbove_MenuItem->setText(Q(Tr("<PLK>Górny<ENU>Previous")));
    DelBelow_MenuItem->setText(Q(Tr("<PLK>Dolny<ENU>Next")));
    DelBoth_MenuItem->setText(Q(Tr("<PLK>Grupę<ENU>Group")));
    DelEntire_MenuItem->setText(Q(Tr("<PLK>Cały<ENU>Entire")));
    SubParMemo->setPlainText(Q(Tr(
        "<PLK>Wybrana cała próba.\\n\\nPrzejdź na następnego okna dialogowego lub zdefiniuj pod-próbęprzez wybór "
        "pytań i odpowiedzi.\\n\\nAby zdefiniować kilka grup docelowychprzejdź do okna dialogowego złożonych "
        "definicji.<ENU>All cases selected.\\n\\nMove to the next dialog or define a sub-sampleby selecting "
        "questions and responses.\\n\\nTo define several target groupsswitch to the complex definitions dialog.",
        "\n")));
}

void TMURParPaneGroups_Pane::PaneShow()
{
    TMURParMultiPane_Pane::PaneShow();
    if (VarsVals_)
        VarsVals_->Vars_TreeView->setFocus();
}

void TMURParPaneGroups_Pane::ArrangeControls()
{
    // Comes first, since the positions below are taken from the inherited buttons after they have
    // been arranged.
    TMURParMultiPane_Pane::ArrangeControls();
    const int width = AddDelClearButtons_Panel->width();
    // Centres across the panel: a button 80 wide in a panel 120 wide starts at 20.
    auto centre = [width](QPushButton* button, int top) { button->move((width - button->width()) / 2, top); };
    if (IsComplexForm())
        centre(AddNew_Button, AddDel_Button->y());
    else
        centre(AddNew_Button, AddDel_Button->y() - static_cast<int>(std::lround(1.5 * AddDel_Button->height())));
    // Replace_Button and Append_Button are hidden in this pane, but their heights in the column
    // still serve as the places of the two operator buttons.
    centre(AddOpAND_Button, Replace_Button->y());
    centre(AddOpOR_Button, Append_Button->y());
    SubParMemoPanel->setGeometry(Selected_TabSheet->rect());
}

// ---- the groups tree -----------------------------------------------------------------------

TMURGroup* TMURParPaneGroups_Pane::CurrentGroup() const
{
    // Null when there is no current node or its object is not a group; callers must test for it.
    return dynamic_cast<TMURGroup*>(ItemObject(GetCurrentSubParNode()));
}

QTreeWidgetItem* TMURParPaneGroups_Pane::SelectedNode() const
{
    // Qt keeps a current item that is no longer selected (after a Ctrl+click, or when the
    // selected node was deleted); the current group is then found without it, so the edits
    // must not act on it either.
    QTreeWidgetItem* node = SubPar_TreeView->currentItem();
    return node && node->isSelected() ? node : nullptr;
}

TMURGroupObject* TMURParPaneGroups_Pane::SelectedExprObject() const
{
    // Null without a selection, and also when the selected node stands for something outside the
    // expression, such as the group itself.
    return dynamic_cast<TMURGroupObject*>(ItemObject(SelectedNode()));
}

TMURGroupNode* TMURParPaneGroups_Pane::SelectedOperatorNode() const
{
    return dynamic_cast<TMURGroupNode*>(SelectedExprObject());
}

QTreeWidgetItem* TMURParPaneGroups_Pane::GroupNode(const TMURGroup* group) const
{
    // Groups are the top-level nodes, so only these are compared, by object identity and not by
    // name.
    for (int i = 0; i < SubPar_TreeView->topLevelItemCount(); ++i)
        if (ItemObject(SubPar_TreeView->topLevelItem(i)) == group)
            return SubPar_TreeView->topLevelItem(i);
    return nullptr;
}

// Redraws one group after its expression has changed. The group's own node stays and only its
// children are replaced, so the other groups keep their expanded state. Tree items taken from
// below this group before the call are deleted by it and must not be used afterwards.
void TMURParPaneGroups_Pane::RebuildGroup(TMURGroup* group)
{
    QTreeWidgetItem* node = GroupNode(group);
    if (node) {
        TQORUpdatesLock suspended(SubPar_TreeView);
        // takeChildren only detaches the items, so they must be deleted here.
        qDeleteAll(node->takeChildren());
        group->Expr().AddToTree(SubParSink, MURTreeNode(node));
        node->setText(0, Q(group->GetName()));
        node->setExpanded(true);
        // The node selected before may be gone, so the group's own node becomes the selection; the
        // next edit starts from the whole group.
        SelectOnlyNode(SubPar_TreeView, node);
    }
    FiguresStale_ = true;
}

void TMURParPaneGroups_Pane::LoadFromObject()
{
    TMURParMultiPane_Pane::LoadFromObject();
    // Makes the first group current, so that figures and additions have a group to work on right
    // after loading. An empty tree is left without one.
    if (QTreeWidgetItem* first = SubPar_TreeView->topLevelItem(0))
        SubPar_TreeView->setCurrentItem(first);
    // The groups were made anew: a new group may stand where a freed one stood.
    FiguresStale_ = true;
}

void TMURParPaneGroups_Pane::ClearSelection()
{
    TMURParMultiPane_Pane::ClearSelection();
    FiguresStale_ = true;
}

bool TMURParPaneGroups_Pane::CanAdd() { return VarsVals_ && VarsVals_->CanAddValues(); }

// In the simple form everything but an operator node can go. In the complex form a group always
// can, an operator node only with at most one operand, as larger ones go through DeleteNodeOption,
// and the other parts of the expression decide for themselves. The operator node is tested before
// the general expression object because it is one too.
bool TMURParPaneGroups_Pane::CanDelete()
{
    QTreeWidgetItem* node = SelectedNode();
    if (!node)
        return false;
    TQORObject* object = ItemObject(node);
    if (!IsComplexForm())
        return !dynamic_cast<TMURGroupNode*>(object);
    if (dynamic_cast<TMURGroup*>(object))
        return true;
    if (auto* opNode = dynamic_cast<TMURGroupNode*>(object))
        return opNode->Count() <= 1;
    if (auto* expr = dynamic_cast<TMURGroupObject*>(object))
        return expr->CanDelete();
    return false;
}

bool TMURParPaneGroups_Pane::SingleGroupSelected() const
{
    // The node that moves is the one selected, which need not be the current one.
    const QList<QTreeWidgetItem*> selected = SubPar_TreeView->selectedItems();
    return selected.size() == 1 && dynamic_cast<TMURGroup*>(ItemObject(selected.front()));
}

bool TMURParPaneGroups_Pane::CanMoveUp()
{
    // Only whole groups change places; a selected condition or operator inside a group keeps both
    // move buttons off.
    return TMURParMultiPane_Pane::CanMoveUp() && SingleGroupSelected();
}

bool TMURParPaneGroups_Pane::CanMoveDown()
{
    return TMURParMultiPane_Pane::CanMoveDown() && SingleGroupSelected();
}

void TMURParPaneGroups_Pane::DeleteSelected()
{
    QTreeWidgetItem* node = SelectedNode();
    TMURGroup* group = CurrentGroup();
    if (!node || !group)
        return;
    if (ItemObject(node) == group) {
        // The index is looked up while the group still exists. The node goes before the group, so
        // that the tree never holds an item whose object has been freed.
        const int index = Groups().SubPars().IndexOf(group);
        delete node;
        if (index >= 0)
            Groups().DeleteSubPar(index);
        // The node that took the deleted one's place becomes the selected one, as the current
        // group the figures and the next addition follow.
        if (QTreeWidgetItem* next = SubPar_TreeView->currentItem()) {
            // Being current does not make a node selected, and SelectedNode wants both. Clearing
            // first leaves exactly one node selected.
            SubPar_TreeView->clearSelection();
            SubPar_TreeView->setCurrentItem(next);
            next->setSelected(true);
        }
    } else if (auto* object = dynamic_cast<TMURGroupObject*>(ItemObject(node))) {
        // Part of an expression goes: the whole tree is loaded again because nodes may refer to
        // objects the deletion removed. After this the first group is the current one, whichever
        // group was edited.
        TQORUpdatesLock suspended(this);
        group->DeleteObject(object, true);
        LoadFromObject();
    }
    UpdateSubParTexts();
    FiguresStale_ = true;
}

void TMURParPaneGroups_Pane::DeleteNodeOption(int option)
{
    QTreeWidgetItem* node = SelectedNode();
    TMURGroup* group = CurrentGroup();
    TMURGroupNode* opNode = SelectedOperatorNode();
    // Repeats the conditions under which UpdateButtons enables the options, so a call in another
    // state changes nothing. A node with fewer than two operands belongs to DeleteSelected.
    if (!node || !group || !opNode || !opNode->CanDelete() || opNode->Count() < 2)
        return;
    if (AskYesNo("<PLK>Usunąć węzeł używając wybranej opcji?<ENU>Delete the node using the selected option?") !=
        QORIdYes)
        return;
    // A neighbour in brackets stands for the operator node inside them, which goes as a whole.
    auto operand = [](QTreeWidgetItem* sibling) -> TMURGroupObject* {
        // Maps a sibling in the tree to the object to delete. A sibling without an expression
        // object gives null.
        auto* object = dynamic_cast<TMURGroupObject*>(ItemObject(sibling));
        if (dynamic_cast<TMURGroupBracket*>(object))
            return object->Parent;
        return object;
    };
    QTreeWidgetItem* parent = node->parent();
    // Operands stand beside their operator in the tree. With the children A, and, B the operator
    // is at 1, so the previous operand is A and the next is B; a missing neighbour gives null.
    // Both are found before any deletion, while the nodes still refer to live objects.
    const int at = parent ? parent->indexOfChild(node) : -1;
    TMURGroupObject* prev = parent && at > 0 ? operand(parent->child(at - 1)) : nullptr;
    TMURGroupObject* next = parent && at + 1 < parent->childCount() ? operand(parent->child(at + 1)) : nullptr;
    {
        TQORUpdatesLock suspended(this);
        switch (option) {
        case 1:
            group->DeleteObject(prev, true);
            break;
        case 2:
            group->DeleteObject(next, true);
            break;
        case 3:
            // Of the two deletions only the last passes true, as each single deletion in the other
            // cases does.
            group->DeleteObject(prev, false);
            group->DeleteObject(next, true);
            break;
        case 4:
            group->DeleteObject(opNode, true);
            break;
        default:
            break;
        }
    }
    // The block above has ended, so the lock on the pane is released before the group is redrawn.
    RebuildGroup(group);
    UpdateSubParTexts();
}

void TMURParPaneGroups_Pane::NegateSelected()
{
    TMURGroup* group = CurrentGroup();
    TMURGroupObject* object = SelectedExprObject();
    if (!group || !object || !object->AllowNegation())
        return;
    // Messages are only collected during the edit and shown at the end, when the tree already
    // matches the expression behind the message box.
    TQORMsgList messages;
    {
        TQORUpdatesLock suspended(this);
        group->Negate(object, &messages);
    }
    RebuildGroup(group);
    UpdateSubParTexts();
    ShowEditMessages(messages);
}

void TMURParPaneGroups_Pane::SetSelectedOperator(const TMUZExprOperator* op)
{
    TMURGroup* group = CurrentGroup();
    TMURGroupNode* opNode = SelectedOperatorNode();
    // A negation node is left alone, since AND or OR cannot take the place of its operator.
    if (!group || !opNode || opNode->IsNegation())
        return;
    {
        TQORUpdatesLock suspended(this);
        opNode->Operator = op;
        // Normalize may rearrange the expression after the change of operator, so opNode is not
        // used beyond this call and the nodes are drawn anew.
        group->Normalize(group->Root());
    }
    RebuildGroup(group);
    UpdateSubParTexts();
}

void TMURParPaneGroups_Pane::AddNewGroup()
{
    TQORUpdatesLock suspended(this);
    std::unique_ptr<TMURSubPar> created = Groups().CreateSubPar(false);
    // The raw pointer is kept because ownership moves into the list on the next line.
    TMURSubPar* group = created.get();
    Groups().SubPars().AddNew(std::move(created));
    group->AddToTree(SubParSink, nullptr);
    // AddToTree gives back no node here, so the new one is searched for. It is made editable for
    // renaming in place and selected, which makes the new group the target of the next addition.
    if (QTreeWidgetItem* node = GroupNode(static_cast<TMURGroup*>(group))) {
        node->setFlags(node->flags() | Qt::ItemIsEditable);
        SelectOnlyNode(SubPar_TreeView, node);
    }
    UpdateSubParTexts();
    FiguresStale_ = true;
}

void TMURParPaneGroups_Pane::AddWithOperator(const TMUZExprOperator* op)
{
    // The operator travels in a member because AddToSubPar has no parameter for it;
    // AddAvailableToSubPar reads it. It stays set for later additions until another operator is
    // chosen or PaneCreate puts AND back.
    AddOperator_ = op;
    if (IsComplexForm())
        AddToSubPar(0);
}

// ---- adding from the Available side --------------------------------------------------------

TMURGroupVar* TMURParPaneGroups_Pane::FindLeaf(TMURGroupNode* node, const TMUZQuestion* question)
{
    // Ends the recursion: NodeAt is passed on unchecked below, so null must be accepted here. An
    // empty expression is covered as well.
    if (!node)
        return nullptr;
    for (int i = 0; i < node->Count(); ++i) {
        // Depth first, and the first condition on the question wins, even if the expression holds
        // several.
        if (TMURGroupVar* leaf = node->VarAt(i); leaf && leaf->Question == question)
            return leaf;
        if (TMURGroupVar* leaf = FindLeaf(node->NodeAt(i), question))
            return leaf;
    }
    return nullptr;
}

// Makes a condition from the current question and its selected responses without touching any
// group. Null means there is nothing to add: no question, no selected response, or a code choice
// that gave no codes. The leaf has no parent yet; AddVar places it.
std::unique_ptr<TMURGroupVar> TMURParPaneGroups_Pane::BuildQuestionLeaf()
{
    TMUZQuestion* question = VarsVals_->SelectedQuestion();
    if (!question)
        return nullptr;
    auto leaf = std::make_unique<TMURGroupVar>(nullptr, GetPar().Survey());
    leaf->Question = question;
    const TMURSelectListSink& selection = VarsVals_->ValsSelection();
    // A selected coded response takes over: its codes are chosen in a dialog and the condition
    // holds that range alone, leaving out other selected responses.
    if (TMUZResponse* coded = FindSelectedCodedResponse(selection)) {
        std::unique_ptr<TMUVCodeList> available = coded->CollectCodes();
        std::unique_ptr<TMUVCodeList> codes = ExecuteSelRange(this, available.get(), nullptr, false, true);
        if (!codes)
            return nullptr;
        leaf->Values->AddCodeRange(coded, std::move(codes));
        return leaf;
    }
    for (int i = 0; i < selection.ItemCount(); ++i)
        if (selection.IsItemSelected(i))
            if (auto* response = dynamic_cast<TMUZResponse*>(selection.ItemData(i)))
                leaf->Values->AddSingle(response);
    if (leaf->Values->Count() == 0)
        return nullptr;
    return leaf;
}

// Adds the selected responses to a condition that exists already, keeping them in the order of the
// response list. Values already present stay even when they are not selected, so merging never
// removes any.
void TMURParPaneGroups_Pane::MergeIntoLeaf(TMURGroupVar& leaf)
{
    const TMURSelectListSink& selection = VarsVals_->ValsSelection();
    TMUZResponse* coded = FindSelectedCodedResponse(selection);
    TMURGroupResponseList& values = *leaf.Values;
    auto valueIndex = [&values](const TMUZResponse* response) {
        for (int i = 0; i < values.Count(); ++i)
            if (auto* value = dynamic_cast<TMURGroupValSingle*>(values.GetVal(i)); value && value->Response == response)
                return i;
        return -1;
    };
    // Place for the next new value: just behind the last one found or inserted. If the list shows
    // A, B, C, D, the condition holds A and D, and B and C are selected, A sets it to 1, B goes in
    // at 1 and C at 2, giving A, B, C, D.
    int insertAt = 0;
    for (int i = 0; i < selection.ItemCount(); ++i) {
        auto* response = dynamic_cast<TMUZResponse*>(selection.ItemData(i));
        if (!response)
            continue;
        // Searched again for each response, because earlier insertions shift the positions.
        const int existing = valueIndex(response);
        if (coded && response == coded) {
            // A range already held for this response is offered to the dialog as the starting
            // choice and then replaced. If no codes come back, the condition stays as it was.
            auto* range = existing >= 0 ? dynamic_cast<TMURGroupValCodeRange*>(values.GetVal(existing)) : nullptr;
            std::unique_ptr<TMUVCodeList> available = coded->CollectCodes();
            std::unique_ptr<TMUVCodeList> codes =
                ExecuteSelRange(this, available.get(), range ? range->Codes.get() : nullptr, false, true);
            if (codes) {
                if (range)
                    range->Codes = std::move(codes);
                else
                    values.InsertCodeRange(existing >= 0 ? existing + 1 : insertAt, coded, std::move(codes));
            }
            // With a coded response selected no single values are added, so the rest of the list
            // need not be walked.
            return;
        }
        if (existing >= 0) {
            insertAt = existing + 1;
        } else if (!coded && selection.IsItemSelected(i)) {
            values.InsertSingle(insertAt, response);
            ++insertAt;
        }
    }
}

void TMURParPaneGroups_Pane::AddAvailableToSubPar(TMURSubPar& subPar, QTreeWidgetItem* node)
{
    (void)node;
    auto* group = dynamic_cast<TMURGroup*>(&subPar);
    if (!group || !VarsVals_)
        return;
    TQORMsgList messages;
    if (!IsComplexForm()) {
        TMUZQuestion* question = VarsVals_->SelectedQuestion();
        if (!question)
            return;
        // One condition per question in the simple form: a second addition of the same question
        // widens the existing condition, and a new question is joined to the root with AND.
        if (TMURGroupVar* leaf = FindLeaf(group->Root(), question)) {
            MergeIntoLeaf(*leaf);
        } else if (std::unique_ptr<TMURGroupVar> built = BuildQuestionLeaf()) {
            group->AddVar(std::move(built), OpAnd(), nullptr, group->Root(), &messages);
        }
    } else {
        // The complex form makes a new condition each time, even for a question the group already
        // uses, because its place in the expression matters.
        std::unique_ptr<TMURGroupVar> built = BuildQuestionLeaf();
        if (!built)
            return;
        // Without a selected node the condition goes to the root of the group being added to.
        TQORObject* selected = SelectedNode() ? ItemObject(SelectedNode()) : group;
        TMURGroupObject* anchor = nullptr;
        TMURGroupNode* target = nullptr;
        // A group or operator node takes the condition as a further operand, and a bracket stands
        // for the operator node it encloses. A condition, or a value inside one, becomes the
        // anchor instead, with no target. For other objects nothing is added and the new condition
        // is dropped.
        if (selected == group)
            target = group->Root();
        else if (auto* opNode = dynamic_cast<TMURGroupNode*>(selected))
            target = opNode;
        else if (auto* bracket = dynamic_cast<TMURGroupBracket*>(selected))
            target = dynamic_cast<TMURGroupNode*>(bracket->Parent);
        else if (auto* leaf = dynamic_cast<TMURGroupVar*>(selected))
            anchor = leaf;
        else if (auto* value = dynamic_cast<TMURGroupVal*>(selected))
            anchor = value->Parent;
        else
            return;
        group->AddVar(std::move(built), AddOperator_, anchor, target, &messages);
    }
    RebuildGroup(group);
    ShowEditMessages(messages);
}

void TMURParPaneGroups_Pane::MarkResponses(QWidget* control)
{
    // Only a change in the question tree of the simple form counts; the complex form makes new
    // conditions, so there is nothing to mark.
    if (IsComplexForm() || !VarsVals_ || control != VarsVals_->Vars_TreeView)
        return;
    TMUZQuestion* question = VarsVals_->SelectedQuestion();
    TMURGroup* group = CurrentGroup();
    if (!question || !group)
        return;
    // Showing what the group already holds lets the user extend it. For a question not yet in the
    // group the selection is left as it is.
    if (TMURGroupVar* leaf = FindLeaf(group->Root(), question))
        VarsVals_->SelectResponses(
            [leaf](const TMUZResponse* response) { return response && leaf->Values->ContainsResponse(response); });
}

void TMURParPaneGroups_Pane::ShowEditMessages(const TQORMsgList& messages)
{
    // Only the first message is shown, so an edit with several opens one box.
    if (messages.Count() > 0)
        ShowErrorBox(messages.GetMsg(0)->GetText());
}

// ---- the Available side --------------------------------------------------------------------

void TMURParPaneGroups_Pane::FillAvailable()
{
    if (!VarsVals_)
        return;
    TMURAvailableSearch search;
    search.Text = GetSearchText();
    search.FolderFilter = FoldersToolButton->isChecked();
    MURFillAvailable(VarsVals_->Vars_TreeView, GetPar(), search);
}

void TMURParPaneGroups_Pane::RefreshAvailable()
{
    if (!VarsVals_)
        return;
    QTreeWidget* tree = VarsVals_->Vars_TreeView;
    TQORUpdatesLock suspended(tree);
    // The path is taken before the refill empties the tree and is restored last, once the modules
    // leading to it are open again.
    const TQORTreeViewPath path(tree);
    // Set during the refill, when nodes are changed by the code and not by the user, so that
    // ExpandedNodes_ can tell the two apart.
    ExpandedNodes_.Restoring = true;
    FillAvailable();
    ExpandedNodes_.Restoring = false;
    ExpandedNodes_.RestoreExpandedModules(tree);
    path.RestoreTo(tree);
}

void TMURParPaneGroups_Pane::SaveLastLayout()
{
    if (VarsVals_)
        static_cast<TMURLastParDlgLayoutWithTreeView&>(GetLastLayout()).TreeViewLayout.StoreFrom(VarsVals_->Vars_TreeView);
}

void TMURParPaneGroups_Pane::RestoreLastLayout()
{
    if (!VarsVals_)
        return;
    ExpandedNodes_.Restoring = true;
    static_cast<TMURLastParDlgLayoutWithTreeView&>(GetLastLayout()).TreeViewLayout.RestoreTo(VarsVals_->Vars_TreeView);
    ExpandedNodes_.Restoring = false;
    // Records the modules the stored layout has opened, so that the next RefreshAvailable starts
    // from them.
    ExpandedNodes_.SaveExpandedModules(VarsVals_->Vars_TreeView);
}

// ---- buttons and figures -------------------------------------------------------------------

void TMURParPaneGroups_Pane::UpdateButtons()
{
    TMURParMultiPane_Pane::UpdateButtons();
    if (IsComplexForm()) {
        SubParMemoPanel->setVisible(false);
        // Additions need the Available side to be active and deletions the Selected side, so the
        // two kinds are not enabled together.
        const bool add = !SelectedSideActive() && CanAdd();
        AddOpAND_Button->setEnabled(add);
        AddOpOR_Button->setEnabled(add);
        Del_MenuItem->setEnabled(SelectedSideActive() && CanDelete());
        TMURGroupNode* opNode = SelectedOperatorNode();
        // Same test as in DeleteNodeOption. For an operator with two operands Del is off and the
        // four options can be on; the toolbar button stays enabled if either way of deleting is.
        const bool options = opNode && opNode->CanDelete() && opNode->Count() > 1;
        for (QAction* option : {DelAbove_MenuItem, DelBelow_MenuItem, DelBoth_MenuItem, DelEntire_MenuItem})
            option->setEnabled(options);
        Delete_ToolButton->setEnabled(options || Del_MenuItem->isEnabled());
        TMURGroupObject* object = SelectedExprObject();
        OpNOT_SpeedButton->setEnabled(object && object->AllowNegation());
        // Each button is on only when it would change something: an OR node offers AND, and an AND
        // node offers OR. A negation offers neither.
        OpAND_SpeedButton->setEnabled(opNode && opNode->Operator == OpOr());
        OpOR_SpeedButton->setEnabled(opNode && opNode->Operator == OpAnd());
    } else {
        // Without a group the memo covers the page. It has to be sized and raised first, as it
        // lies over the tree without a layout; once a group exists it is hidden.
        const bool empty = SubPar_TreeView->topLevelItemCount() == 0;
        if (empty) {
            SubParMemoPanel->setGeometry(Selected_TabSheet->rect());
            SubParMemoPanel->raise();
        }
        SubParMemoPanel->setVisible(empty);
    }
}

void TMURParPaneGroups_Pane::ApplicationEventsIdle()
{
    TMURParMultiPane_Pane::ApplicationEventsIdle();
    TMURGroup* group = CurrentGroup();
    // Runs at every idle moment, so the figures are worked out only when an edit marked them stale
    // or another group became current.
    if (!FiguresStale_ && group == LastShownGroup_)
        return;
    RefreshFigures(group);
    LastShownGroup_ = group;
    FiguresStale_ = false;
}

void TMURParPaneGroups_Pane::showEvent(QShowEvent* event)
{
    TMURParMultiPane_Pane::showEvent(event);
    // The waves, weight or record set may have changed in another pane while this one was
    // hidden.
    FiguresStale_ = true;
}

void TMURParPaneGroups_Pane::RefreshFigures(TMURGroup* group)
{
    // Groups exist but none is current: the old figures stay. An empty tree goes on with a null
    // group, for the case where all cases are selected.
    if (!group && SubPar_TreeView->topLevelItemCount() > 0)
        return;
    const TMURParGroups& par = Groups();
    TMUBSurvey* survey = par.Survey();
    TMUBRecset* recset = nullptr;
    const TMUZWeight* weight = nullptr;
    // The analysis the parameter belongs to supplies the record set and weight. A parameter
    // outside a list falls back on the survey's first ones, or on null where there are none.
    if (par.OwnerList) {
        recset = par.OwnerList->DataBasedOn ? par.OwnerList->DataBasedOn->Recset : nullptr;
        weight = par.OwnerList->Weight;
    } else if (survey) {
        recset = survey->RecsetList().Count() > 0 ? survey->RecsetList()[0] : nullptr;
        weight = survey->WeightList() && survey->WeightList()->Count() > 0 ? survey->WeightList()->GetItem(0) : nullptr;
    }
    // Owned here and only lent to GetGroupStatFigures, so it must live until that call has
    // returned.
    std::unique_ptr<TMUZWaveList> waves = par.GetWaveList();
    const TMURGroupStatFigures figures = par.GetGroupStatFigures(group, recset, weight, waves.get());
    const double sigLevel = MURPrefsStats().SigLevel;
    Target_Label->setText(Q(FormatGroupStatText(0, figures, sigLevel)));
    MaxErr_Label->setText(Q(FormatGroupStatText(1, figures, sigLevel)));
    Missing_Label->setText(Q(FormatGroupStatText(3, figures, sigLevel)));
    // Enabled, the label turns maroon as a warning; without missing cases or without a group it is
    // greyed.
    Missing_Label->setEnabled(group && group->MissingCount > 0);
}
