/*
 * Lets the user collect questions from a tree of available ones, or from the user's own
 * definitions, into a tree of chosen ones. While the pane is open the chosen tree leads: adding,
 * deleting and moving change its nodes, and SaveSelection rebuilds the parameter's question list
 * from them. LoadFromObject goes the other way and fills the tree from the parameter. Closing with
 * OK passes through CheckRecsets, which compares the record sets behind the questions and may
 * switch the whole analysis to another one. UserDefs_ stays null until PaneShow creates it, and
 * for surveys without the extended features, so its users test it first.
 */
#include "panes/general/questions_pane.h"

#include "datakit/question_tree.h"
#include "datakit/questions.h"
#include "datakit/responses.h"
#include "datakit/storage/recsets.h"
#include "datakit/survey.h"
#include "datakit/weights.h"
#include "framework/delphi.h"
#include "framework/lang.h"
#include "framework/prompt.h"
#include "framework/gui/controls.h"
#include "panes/general/fill_available.h"
#include "panes/general/user_defs_pane.h"
#include "panes/object_dialogs.h"
#include "panes/view_sinks.h"
#include "parameters/analysis_recsets.h"
#include "parameters/app_survey.h"
#include "parameters/par_list.h"
#include "parameters/question_par.h"
#include "parameters/rw_object_files.h"
#include "parameters/user_def.h"
#include "parameters/wizards.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPersistentModelIndex>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <set>
#include <vector>

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A tree whose items and model indexes convert into each other.
class TIndexedTree : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;
    using QTreeWidget::indexFromItem;
    using QTreeWidget::itemFromIndex;
};

const char* const SMURQuestions_RecsetsDiffer =
    "<PLK>Wybrane zostały pytania z różnych zbiorów danych.\r\nProsimy zwrócić szczególną uwagę na podstawę "
    "obliczeń\r\ni ostrożnie interpretować wyniki.<ENU>Selected questions are based on more than one recordset.\r\n"
    "Please pay close attention to the calculation base\r\nand to the interpretation of results.";
// Each language has three places, filled in this order: the record set of the analysis, that of
// the questions, and the latter again. A changed text must keep the number and order of the %s.
const char* const SMURQuestions_ChangeRecset =
    "<PLK>Do analizy został wybrany zbiór \"%s\",\r\nnatomiast pytania zostały wybrane ze zbioru \"%s\".\r\n\r\n"
    "Czy zmienić zbiór na \"%s\"?<ENU>The \"%s\" record set was chosen for this analysis,\r\nbut questions were "
    "selected from the \"%s\" record set.\r\n\r\nChange the record set to \"%s\"?";

// The responses of a response list and of the lists nested in it, in order.
void CollectResponses(const TMUZDataObject& list, std::vector<const TMUZResponse*>& out)
{
    // A list without children adds nothing. Children that are neither a nested list nor a response
    // are passed over.
    if (const TMUZDataObjectList* children = list.Children())
        for (int i = 0; i < children->Count(); ++i) {
            const TMUZSimpleDataObject* child = children->GetItem(i);
            if (const auto* nested = dynamic_cast<const TMUBResponseList*>(child))
                CollectResponses(*nested, out);
            else if (const auto* response = dynamic_cast<const TMUZResponse*>(child))
                out.push_back(response);
        }
}

// Whether the user-defined question is what the definition would build now: the same name
// and answers, each with the same name and condition.
bool BuiltFromDefinition(const TMURUserDefQuestion& question, const TMURUserDef& def)
{
    if (question.GetName() != def.GetName())
        return false;
    // Only the groups among the definition's sub-parameters become answers, so the others are
    // filtered out before the two sides are compared.
    std::vector<const TMURUserDefGroup*> groups;
    for (int i = 0; i < def.SubPars().Count(); ++i)
        if (const auto* group = dynamic_cast<const TMURUserDefGroup*>(def.SubPars().GetSubPar(i)))
            groups.push_back(group);
    const TMUBResponseList& responses = question.Responses();
    // Equal counts also keep groups[i] in range in the loop below.
    if (responses.GetCount() != static_cast<int>(groups.size()))
        return false;
    for (int i = 0; i < responses.GetCount(); ++i) {
        const auto* response = dynamic_cast<const TMURUserDefResponse*>(responses.GetResponse(i));
        const TMURUserDefGroup* group = groups[static_cast<std::size_t>(i)];
        // Answers are compared by position, so the same answers in another order count as a
        // change: A, B against B, A gives false. A response of another type or without its group
        // does too.
        if (!response || !response->Group || response->Group->GetName() != group->GetName() ||
            response->Group->Expr().GetExprText() != group->Expr().GetExprText())
            return false;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Layout

void TMURParPaneQuestionsLayout::Reset(const std::string& surveyID)
{
    TMURLastParDlgLayoutWithTreeView::Reset(surveyID);
    PageIndex = 0;
    UserDefsLayout.Clear();
}

void TMURParPaneQuestionsLayout::ForgetNodeData()
{
    TMURLastParDlgLayoutWithTreeView::ForgetNodeData();
    UserDefsLayout.ForgetObjects();
}

// ---------------------------------------------------------------------------------------
// Pane

QOR_PANE_CLASS_IMPL(TMURParPaneQuestionsPane, TMURParPaneQuestionsLayout)


TMURParPaneQuestionsPane::TMURParPaneQuestionsPane(QWidget* owner, TMURRWObject& object)
    : TMURParPanelWithTabs_Frame(owner, object)
{
    setObjectName("MURParPaneQuestionsPane");
    AllQuestionsTreeView = new TIndexedTree(Available_TabSheet);
    AllQuestionsTreeView->setObjectName("AllQuestionsTreeView");
    AllQuestionsTreeView->setHeaderHidden(true);
    AllQuestionsTreeView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    AllQuestionsTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SetTreeImages(AllQuestionsTreeView, MURVarsImages());
    AvailableLayout->addWidget(AllQuestionsTreeView, 1);

    UserDefsTabSheet = new QWidget(Available_PageControl);
    UserDefsTabSheet->setObjectName("UserDefsTabSheet");
    auto* userLayout = new QVBoxLayout(UserDefsTabSheet);
    userLayout->setContentsMargins(2, 2, 2, 2);
    Available_PageControl->addTab(UserDefsTabSheet, QString());

    SubParPanel = new QFrame(Selected_TabSheet);
    SubParPanel->setObjectName("SubParPanel");
    auto* bar = new QHBoxLayout(SubParPanel);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(2);
    MoveUpAction = new QAction(this);
    MoveUpAction->setObjectName("MoveUpAction");
    MoveUpAction->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    MoveDownAction = new QAction(this);
    MoveDownAction->setObjectName("MoveDownAction");
    MoveDownAction->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    MoveUpToolButton = new QToolButton(SubParPanel);
    MoveUpToolButton->setObjectName("MoveUpToolButton");
    // The button takes icon, tool tip and enabled state from its action, so ApplicationEventsIdle
    // and SetTexts only need to deal with the action.
    MoveUpToolButton->setDefaultAction(MoveUpAction);
    MoveDownToolButton = new QToolButton(SubParPanel);
    MoveDownToolButton->setObjectName("MoveDownToolButton");
    MoveDownToolButton->setDefaultAction(MoveDownAction);
    bar->addWidget(MoveUpToolButton);
    bar->addWidget(MoveDownToolButton);
    bar->addStretch(1);
    SelectedLayout->addWidget(SubParPanel);

    // Must be a TIndexedTree although the member is a plain QTreeWidget pointer: DeleteSelected
    // casts it back without a check.
    SelQuestionsTreeView = new TIndexedTree(Selected_TabSheet);
    SelQuestionsTreeView->setObjectName("SelQuestionsTreeView");
    SelQuestionsTreeView->setHeaderHidden(true);
    SelQuestionsTreeView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    SelQuestionsTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SelQuestionsTreeView->setRootIsDecorated(false);
    SetTreeImages(SelQuestionsTreeView, MURVarsImages());
    SelectedLayout->addWidget(SelQuestionsTreeView, 1);

    SplitPanel = new QFrame(Selected_TabSheet);
    SplitPanel->setObjectName("SplitPanel");
    auto* splitLayout = new QHBoxLayout(SplitPanel);
    splitLayout->setContentsMargins(0, 0, 0, 0);
    SplitCheckBox = new QCheckBox(SplitPanel);
    SplitCheckBox->setObjectName("SplitCheckBox");
    splitLayout->addWidget(SplitCheckBox);
    SelectedLayout->addWidget(SplitPanel);

    connect(MoveUpAction, &QAction::triggered, this, [this] { MoveUp(); });
    connect(MoveDownAction, &QAction::triggered, this, [this] { MoveDown(); });
    AllQuestionsTreeView->installEventFilter(this);
    SelQuestionsTreeView->installEventFilter(this);
    // Only a leaf is added by a double click; on a node with children the double click keeps its
    // usual meaning of opening and closing it.
    connect(AllQuestionsTreeView, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* node) {
        if (node && node->childCount() == 0 && CanAdd())
            AddSelected();
    });
    connect(SelQuestionsTreeView, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* node) {
        if (node && node->childCount() == 0 && CanDelete())
            DeleteSelected();
    });
    // Runs on every opening and closing of a node, including those caused by code. The places that
    // refill or restore the tree raise Expanded_.Restoring meanwhile, to mark such changes as not
    // made by the user.
    auto storeExpansion = [this] { Expanded_.SaveExpandedModules(AllQuestionsTreeView); };
    connect(AllQuestionsTreeView, &QTreeWidget::itemExpanded, this, storeExpansion);
    connect(AllQuestionsTreeView, &QTreeWidget::itemCollapsed, this, storeExpansion);
}

// The cast is unchecked, so the pane may be created only for a TMURParDefQuestions.
TMURParDefQuestions& TMURParPaneQuestionsPane::Questions() const { return static_cast<TMURParDefQuestions&>(GetPar()); }

void TMURParPaneQuestionsPane::PaneCreate()
{
    TMURParPanelWithTabs_Frame::PaneCreate();
    const auto* survey = dynamic_cast<const TMURSurvey*>(GetPar().Survey());
    AvailablePanel->setVisible(survey && survey->ExtendedFeatures);
}

void TMURParPaneQuestionsPane::SetTexts()
{
    TMURParPanelWithTabs_Frame::SetTexts();
    SplitCheckBox->setText(Q(Tr("<PLK>Dz&iel na osie<ENU>&Split into axes")));
    Available_PageControl->setTabText(Available_PageControl->indexOf(UserDefsTabSheet),
                                      Q(Tr("<PLK>Użytkownika<ENU>User")));
    MoveUpAction->setToolTip(Q(Tr("<PLK>Przesuń element do góry<ENU>Move element up")));
    MoveDownAction->setToolTip(Q(Tr("<PLK>Przesuń element w dół<ENU>Move element down")));
}

void TMURParPaneQuestionsPane::PaneShow()
{
    TMURParPanelWithTabs_Frame::PaneShow();
    auto* survey = dynamic_cast<TMURSurvey*>(GetPar().Survey());
    const int userPage = Available_PageControl->indexOf(UserDefsTabSheet);
    if (survey && survey->ExtendedFeatures) {
        // The window shows the files as they are: it writes them only after a change.
        UserDefs_ = new TMURWinUserDefsPane(UserDefsTabSheet, survey->UserDefFiles());
        UserDefs_->FormCreate();
        UserDefsTabSheet->layout()->addWidget(UserDefs_);
        UserDefs_->show();
    } else {
        // The page is hidden, not removed, so page indexes stay the same; RestoreLastLayout
        // therefore has to test whether a remembered page is visible.
        Available_PageControl->setTabVisible(userPage, false);
    }
    Available_PageControl->setCurrentIndex(0);
    AllQuestionsTreeView->setFocus();
}

bool TMURParPaneQuestionsPane::GridOnlyInWizard() const { return Questions().Wizard && Questions().GridOnly; }

// ---- enabling ------------------------------------------------------------------------------

bool TMURParPaneQuestionsPane::CanAdd()
{
    if (!AllQuestionsTreeView->selectedItems().isEmpty())
        return true;
    // A selection among the user's definitions counts only while their page is in front.
    return UserDefs_ && Available_PageControl->currentWidget() == UserDefsTabSheet &&
           !UserDefs_->TreeView->selectedItems().isEmpty();
}

bool TMURParPaneQuestionsPane::CanClear() { return SelQuestionsTreeView->topLevelItemCount() > 0; }

bool TMURParPaneQuestionsPane::CanDelete() { return !SelQuestionsTreeView->selectedItems().isEmpty(); }

bool TMURParPaneQuestionsPane::CanAccept() { return SelQuestionsTreeView->topLevelItemCount() > 0; }

QTreeWidgetItem* TMURParPaneQuestionsPane::SingleSelected() const
{
    // Null for an empty selection as well as for several nodes, since a move needs exactly one.
    const QList<QTreeWidgetItem*> selected = SelQuestionsTreeView->selectedItems();
    return selected.size() == 1 ? selected.front() : nullptr;
}

void TMURParPaneQuestionsPane::ApplicationEventsIdle()
{
    TMURParPanelWithTabs_Frame::ApplicationEventsIdle();
    // The parameter is brought up to date first, so that IsSplitPossible answers for the questions
    // now in the tree.
    SaveSelection();
    SplitCheckBox->setEnabled(Questions().IsSplitPossible());
    QTreeWidgetItem* single = SingleSelected();
    QTreeWidgetItem* parent = single ? single->parent() : nullptr;
    // The position counts among the node's siblings, -1 of 0 when no single node is selected,
    // which disables both moves. For the last of three root nodes index is 2 and count 3: up is
    // enabled, and down is not, as 2 + 1 < 3 fails.
    const int index = !single ? -1 : parent ? parent->indexOfChild(single) : SelQuestionsTreeView->indexOfTopLevelItem(single);
    const int count = !single ? 0 : parent ? parent->childCount() : SelQuestionsTreeView->topLevelItemCount();
    MoveUpAction->setEnabled(single && index > 0);
    MoveDownAction->setEnabled(single && index + 1 < count);
}

// ---- the choice ----------------------------------------------------------------------------

void TMURParPaneQuestionsPane::SaveSelection()
{
    TMURParDefQuestions& par = Questions();
    // The list is rebuilt from nothing on each call, in tree order and at every depth, so the
    // order of the nodes becomes the order of the questions. Nodes that carry no question are
    // skipped.
    par.Questions.clear();
    for (QTreeWidgetItemIterator it(SelQuestionsTreeView); *it; ++it)
        if (auto* question = dynamic_cast<TMUZQuestion*>(ItemObject(*it)))
            par.Questions.push_back(question);
    // When a split is not possible the parameter gets false, but the check box keeps its mark, so
    // the split returns once the chosen questions allow it again.
    par.SetSplitResponseAxes(par.IsSplitPossible() && SplitCheckBox->isChecked());
}

// Empties the tree only; the parameter follows with the next SaveSelection.
void TMURParPaneQuestionsPane::ClearSelection() { SelQuestionsTreeView->clear(); }

// Adds what the node stands for: a question itself, a user definition as a newly built question,
// and for any other node, such as a folder, everything below it by recursion. The first node added
// in a whole run is kept in first, which stays null when nothing new was added.
void TMURParPaneQuestionsPane::AddNode(QTreeWidgetItem* node, QTreeWidgetItem*& first)
{
    TQORObject* data = ItemObject(node);
    // Searches the chosen tree at every depth, so a question that sits under another node is found
    // as well.
    auto chosen = [this](auto&& same) {
        for (QTreeWidgetItemIterator it(SelQuestionsTreeView); *it; ++it)
            if (same(ItemObject(*it)))
                return true;
        return false;
    };
    auto addRoot = [&](TMUZQuestion* question) {
        auto* added = new QTreeWidgetItem(SelQuestionsTreeView);
        added->setText(0, Q(question->GetName()));
        SetItemObject(added, question);
        SetTreeNodeImage(added, question->GetImageIndex());
        if (!first)
            first = added;
    };
    if (auto* question = dynamic_cast<TMUZQuestion*>(data)) {
        // A question is recognised by its address. This also catches overlapping selections, such
        // as a folder together with a question inside it.
        if (!chosen([question](TQORObject* o) { return o == question; }))
            addRoot(question);
        return;
    }
    if (auto* elem = dynamic_cast<TMURRWObjectFileElem*>(data)) {
        if (auto* def = dynamic_cast<TMURUserDef*>(elem->Object())) {
            // A definition already chosen as it stands now (the same definition GUID, name and
            // answers) adds nothing; once changed, it adds the changed question.
            const bool already = chosen([def](TQORObject* o) {
                auto* q = dynamic_cast<TMURUserDefQuestion*>(o);
                return q && q->DefGuid == def->DefGuid && BuiltFromDefinition(*q, *def);
            });
            // The node points to the question that AddNew returns, kept in the parameter's
            // UserQuestions, and not to the definition. Later edits of the definition therefore do
            // not alter the node, which is why the test above compares contents.
            if (!already)
                addRoot(Questions().UserQuestions.AddNew(def->CreateQuestion()));
        }
        return;
    }
    for (int i = 0; i < node->childCount(); ++i)
        AddNode(node->child(i), first);
}

void TMURParPaneQuestionsPane::AddSelected()
{
    setUpdatesEnabled(false);
    QTreeWidgetItem* first = nullptr;
    // Qt does not promise tree order for selectedItems(), so the nodes are collected by walking
    // the tree; the questions are then added in the order the user sees.
    auto inTreeOrder = [](QTreeWidget* tree) {
        QList<QTreeWidgetItem*> nodes;
        for (QTreeWidgetItemIterator it(tree, QTreeWidgetItemIterator::Selected); *it; ++it)
            nodes.append(*it);
        return nodes;
    };
    if (Available_PageControl->currentWidget() != UserDefsTabSheet) {
        for (QTreeWidgetItem* node : inTreeOrder(AllQuestionsTreeView))
            AddNode(node, first);
    } else if (UserDefs_) {
        for (QTreeWidgetItem* node : inTreeOrder(UserDefs_->TreeView)) {
            // A selected node inside a definition stands for the whole definition, so the loop
            // climbs to the nearest file or file element. Two nodes of one definition lead to the
            // same element, and AddNode then applies its test for chosen ones to the second.
            // Without such an ancestor node ends as null and is skipped.
            while (node && !dynamic_cast<TMURRWObjectFile*>(ItemObject(node)) &&
                   !dynamic_cast<TMURRWObjectFileElem*>(ItemObject(node)))
                node = node->parent();
            if (node)
                AddNode(node, first);
        }
    }
    // When everything was already chosen, the selection on the chosen side is left as it was.
    if (first) {
        SelQuestionsTreeView->clearSelection();
        SelQuestionsTreeView->setCurrentItem(first);
        SelQuestionsTreeView->scrollToItem(first, QAbstractItemView::PositionAtTop);
    }
    setUpdatesEnabled(true);
    SaveSelection();
}

void TMURParPaneQuestionsPane::DeleteSelected()
{
    auto* tree = static_cast<TIndexedTree*>(SelQuestionsTreeView);
    const QList<QTreeWidgetItem*> selected = tree->selectedItems();
    // Beyond this point at least one node is selected, so last and firstSelected below are set
    // before they are used.
    if (selected.isEmpty())
        return;
    setUpdatesEnabled(false);
    // The node to select afterwards: the first one below the selection that stays, else the
    // last one above it. Held by its model index, which the deletions keep up to date.
    QPersistentModelIndex next;
    QTreeWidgetItem* last = nullptr;
    QTreeWidgetItem* firstSelected = nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->isSelected()) {
            last = *it;
            if (!firstSelected)
                firstSelected = *it;
        }
    // A node goes not only when it is selected itself but also when an ancestor is, because
    // deleting an item deletes its children.
    auto leaving = [](QTreeWidgetItem* node) {
        for (; node; node = node->parent())
            if (node->isSelected())
                return true;
        return false;
    };
    // With A, B, C, D and B, C selected, the walk starts below C and finds D. With C, D selected
    // there is nothing below, and the second loop finds B above C. The first valid index ends both
    // loops.
    for (QTreeWidgetItem* node = tree->itemBelow(last); node && !next.isValid(); node = tree->itemBelow(node))
        if (!leaving(node))
            next = tree->indexFromItem(node);
    for (QTreeWidgetItem* node = tree->itemAbove(firstSelected); node && !next.isValid(); node = tree->itemAbove(node))
        if (!leaving(node))
            next = tree->indexFromItem(node);

    // The objects are noted instead of the nodes, because deleting a parent destroys its selected
    // children and would leave dangling pointers in the list.
    std::set<const TQORObject*> noted;
    for (QTreeWidgetItem* node : selected)
        noted.insert(ItemObject(node));
    // The search starts again from the top after each deletion, since an iterator cannot be relied
    // on once its items are deleted. It ends when no node carries a noted object.
    for (;;) {
        QTreeWidgetItem* found = nullptr;
        for (QTreeWidgetItemIterator it(tree); *it && !found; ++it)
            if (noted.count(ItemObject(*it)))
                found = *it;
        if (!found)
            break;
        // A node that is its parent's only child takes the parent along.
        while (found->parent() && found->parent()->childCount() == 1)
            found = found->parent();
        delete found;
    }
    // The index turns invalid if its node went too, for instance as a parent emptied by the
    // deletion; then no node is selected here.
    if (next.isValid())
        if (QTreeWidgetItem* node = tree->itemFromIndex(next)) {
            tree->setCurrentItem(node);
            node->setSelected(true);
        }
    setUpdatesEnabled(true);
    SaveSelection();
}

void TMURParPaneQuestionsPane::MoveUp()
{
    QTreeWidgetItem* node = SingleSelected();
    // Only root nodes are moved; a node under a parent stays where it is.
    if (!node || node->parent())
        return;
    const int index = SelQuestionsTreeView->indexOfTopLevelItem(node);
    if (index <= 0)
        return;
    // Taking the node out of the tree drops its selection, so it is selected again at the end.
    // With A, B, C and C selected, index 2 becomes 1 and the order A, C, B. The parameter learns
    // of it with the next SaveSelection.
    SelQuestionsTreeView->takeTopLevelItem(index);
    SelQuestionsTreeView->insertTopLevelItem(index - 1, node);
    SelectOnlyNode(SelQuestionsTreeView, node);
}

void TMURParPaneQuestionsPane::MoveDown()
{
    QTreeWidgetItem* node = SingleSelected();
    if (!node || node->parent())
        return;
    const int index = SelQuestionsTreeView->indexOfTopLevelItem(node);
    if (index < 0 || index + 1 >= SelQuestionsTreeView->topLevelItemCount())
        return;
    // The neighbour below is moved up instead of the node down, which gives the same order while
    // the selected node never leaves the tree. For A in A, B, C, B is taken from 1 and put at 0:
    // B, A, C.
    QTreeWidgetItem* below = SelQuestionsTreeView->takeTopLevelItem(index + 1);
    SelQuestionsTreeView->insertTopLevelItem(index, below);
    SelectOnlyNode(SelQuestionsTreeView, node);
}

// ---- Available side ------------------------------------------------------------------------

void TMURParPaneQuestionsPane::FillAvailable()
{
    TQORObjectList list(false);
    MURCollectAvailable(GetPar(), {GetSearchText(), FoldersToolButton->isChecked()}, list);
    // In a wizard limited to grids the list is cut down to the grid questions of the survey; a
    // survey without data skips this step.
    if (GridOnlyInWizard() && GetPar().Survey() && GetPar().Survey()->Data()) {
        TQORObjectList grids(false);
        TMUZData::CollectGridQuestions(grids, &GetPar().Survey()->Data()->Root());
        // With no grid in the survey the list stays unfiltered instead of becoming empty. The loop
        // runs backwards so that a deletion does not shift the entries still to be visited.
        if (grids.Count() > 0)
            for (int i = list.Count() - 1; i >= 0; --i)
                if (grids.IndexOf(list.Item(i)) < 0)
                    list.Delete(i);
    }
    MURFillAvailableTree(AllQuestionsTreeView, GetPar(), list);
}

void TMURParPaneQuestionsPane::RefreshAvailable()
{
    AllQuestionsTreeView->setUpdatesEnabled(false);
    // The position is taken before the refill and restored last, after the modules are open again,
    // so that it is applied to the finished tree.
    const TQORTreeViewPath path(AllQuestionsTreeView);
    Expanded_.Restoring = true;
    FillAvailable();
    Expanded_.Restoring = false;
    Expanded_.RestoreExpandedModules(AllQuestionsTreeView);
    path.RestoreTo(AllQuestionsTreeView);
    AllQuestionsTreeView->setUpdatesEnabled(true);
}

// ---- the object ----------------------------------------------------------------------------

void TMURParPaneQuestionsPane::LoadFromObject()
{
    TMURParPanelWithTabs_Frame::LoadFromObject();
    SelQuestionsTreeView->clear();
    TMURParDefQuestions& par = Questions();
    // A restricting wizard can change the parameter already on loading: questions from another
    // record set than the chosen one are dealt with by RestrictToRecset before the tree is filled.
    // The choice held by the owner list takes precedence over the wizard's own.
    if (const auto* wizard = dynamic_cast<const TMURWiz*>(par.Wizard); wizard && wizard->RestrictQuestions) {
        const TMURDataBasedOn* basedOn = par.OwnerList && par.OwnerList->DataBasedOn ? par.OwnerList->DataBasedOn
                                                                                    : wizard->DataBasedOn;
        if (basedOn && par.UsesOtherRecset(basedOn->Recset))
            par.RestrictToRecset(basedOn->Recset);
    }
    TMURTreeWidgetSink sink(SelQuestionsTreeView);
    par.AddToTree(sink, nullptr);
    // In a wizard limited to grids the box starts checked, whatever the parameter holds.
    SplitCheckBox->setChecked(GridOnlyInWizard() ? true : par.GetSplitResponseAxes());
}

void TMURParPaneQuestionsPane::SaveToObject()
{
    TMURParPanelWithTabs_Frame::SaveToObject();
    SaveSelection();
}

void TMURParPaneQuestionsPane::SaveLastLayout()
{
    auto& layout = static_cast<TMURParPaneQuestionsLayout&>(GetLastLayout());
    layout.PageIndex = Available_PageControl->currentIndex();
    layout.TreeViewLayout.StoreFrom(AllQuestionsTreeView);
    if (UserDefs_)
        layout.UserDefsLayout.StoreFrom(UserDefs_->TreeView);
}

void TMURParPaneQuestionsPane::RestoreLastLayout()
{
    auto& layout = static_cast<TMURParPaneQuestionsLayout&>(GetLastLayout());
    // The remembered page may be out of range or hidden for this survey; in that case the page set
    // by PaneShow stays.
    if (layout.PageIndex >= 0 && layout.PageIndex < Available_PageControl->count() &&
        Available_PageControl->isTabVisible(layout.PageIndex))
        Available_PageControl->setCurrentIndex(layout.PageIndex);
    // The nodes opened by the restore are marked as such, and the resulting state is then stored
    // once, after the flag is lowered.
    Expanded_.Restoring = true;
    layout.TreeViewLayout.RestoreTo(AllQuestionsTreeView);
    Expanded_.Restoring = false;
    Expanded_.SaveExpandedModules(AllQuestionsTreeView);
    if (UserDefs_)
        layout.UserDefsLayout.RestoreTo(UserDefs_->TreeView);
}

// ---- closing -------------------------------------------------------------------------------

bool TMURParPaneQuestionsPane::CanCloseWithResult(int result)
{
    // While a caption is being edited, OK or Cancel ends only that edit and the dialog stays open;
    // a second one is needed to close it.
    if (UserDefs_ && UserDefs_->IsEditingCaption()) {
        UserDefs_->EndCaptionEdit(result == MURResultOK);
        return false;
    }
    // The record sets matter only on OK; any other result closes without a question.
    return result != MURResultOK || CheckRecsets();
}

// Returns false, which keeps the dialog open, only when the user answers Cancel. Mixed record sets
// bring a warning but do not prevent closing. The order is: the chosen questions among themselves,
// then the other parameters of the list, and last the record set of the analysis itself.
bool TMURParPaneQuestionsPane::CheckRecsets()
{
    TMURParDefQuestions& par = Questions();
    TMURParList* list = par.OwnerList;
    if (!list)
        return true;
    const TMUBRecset* found = nullptr;
    for (QTreeWidgetItemIterator it(SelQuestionsTreeView); *it; ++it) {
        auto* question = dynamic_cast<TMUZQuestion*>(ItemObject(*it));
        if (!question)
            continue;
        std::vector<const TMUZResponse*> responses;
        CollectResponses(question->Responses(), responses);
        for (const TMUZResponse* response : responses) {
            // A response without columns has no record set to compare. For the others the first
            // column decides.
            if (!response->Columns || response->Columns->Count() == 0)
                continue;
            const TMUBRecset* recset = response->Columns->GetItem(0)->Recset();
            if (!found) {
                found = recset;
            } else if (recset != found) {
                // Returning at the first difference shows the warning once, however many questions
                // differ, and skips the offer to change the record set, as no single one would
                // fit.
                ShowWarningBox(SMURQuestions_RecsetsDiffer);
                return true;
            }
        }
    }
    if (found)
        for (int i = 0; i < list->Count(); ++i) {
            TMURPar* other = list->GetPar(i);
            if (other != &par && other->UsesOtherRecset(found)) {
                ShowWarningBox(SMURQuestions_RecsetsDiffer);
                return true;
            }
        }
    TMURDataBasedOn* choice = list->DataBasedOn;
    // Nothing to ask when no response named a record set or the analysis already uses it. A
    // missing choice goes on, and its name appears empty in the question.
    if (!found || (choice && choice->Recset == found))
        return true;
    // The choice to switch to; a hidden record set has none, and the analysis keeps its own.
    auto* survey = dynamic_cast<TMURSurvey*>(par.Survey());
    TMURDataBasedOn* target = nullptr;
    if (survey)
        for (int i = 0; i < survey->DataBasedOnList().Count() && !target; ++i)
            if (survey->DataBasedOnList().Item(i)->Recset == found)
                target = survey->DataBasedOnList().Item(i);
    if (!target)
        return true;
    const std::string choiceName = choice && choice->Recset ? choice->Recset->GetName() : std::string();
    const std::string foundName = found->GetName();
    const int answer =
        AskYesNoCancel(Format(Tr(SMURQuestions_ChangeRecset), {choiceName, foundName, foundName}));
    if (answer == QORIdCancel)
        return false;
    // No accepts the questions and leaves the analysis on its present record set.
    if (answer != QORIdYes)
        return true;
    // A target was found only through the survey, so survey is not null from here on.
    list->DataBasedOn = target;
    const TMUZWeightList* weights = survey->WeightList();
    // The weight follows the new record set when the analysis is weighted and the survey has a
    // panel weight: the first real weight whose column lies in that set is taken. If there is
    // none, the old weight stays.
    if (list->Weight && list->Weight->IsWeighting() && weights && weights->HasPanelWeight())
        for (int i = 0; i < weights->Count(); ++i) {
            TMUZWeight* weight = weights->GetItem(i);
            if (weight->IsWeighting() && weight->Column() && weight->Column()->Recset() == found) {
                list->Weight = weight;
                break;
            }
        }
    return true;
}

// ---- keys ----------------------------------------------------------------------------------

bool TMURParPaneQuestionsPane::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress &&
        (watched == AllQuestionsTreeView || watched == SelQuestionsTreeView)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter acts as the central button for the tree's side.
            if (watched == AllQuestionsTreeView && CanAdd())
                AddSelected();
            else if (watched == SelQuestionsTreeView && CanDelete())
                DeleteSelected();
            // Enter is consumed even when there is nothing to add or delete; otherwise it would
            // travel on and could trigger the dialog's default button.
            return true;
        }
    }
    return TMURParPanelWithTabs_Frame::eventFilter(watched, event);
}
