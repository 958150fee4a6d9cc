/*
 * Keeps two parallel structures in step: the parameter's list of sub-parameters, which owns the
 * objects, and a tree whose nodes point at them. User actions arrive through toolbar actions,
 * buttons, the caption delegate and the event filter, and are applied to both list and tree
 * straight away. Adding runs through AddToSubPar, which prepares a sub-parameter and its node,
 * lets AddAvailableToSubPar fill them, and rolls back if no node came of it. Rows and list
 * positions are matched by looking up the object a node holds. Code that creates or moves nodes
 * must afterwards restore what Qt does not keep, such as expansion, edit flags and captions.
 */
#include "panes/general/multi_pane.h"

#include "framework/delphi.h"
#include "framework/lang.h"
#include "framework/gui/controls.h"
#include "panes/last_layouts.h"
#include "panes/object_dialogs.h"
#include "parameters/params.h"

#include <QAction>
#include <QActionGroup>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <cmath>
#include <vector>

namespace {

// The bytes are read as UTF-8, so accented letters in translated texts and names survive the
// conversion.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Halves round away from zero: 62.5 gives 63 and 37.5 gives 38.
int Rounded(double v) { return static_cast<int>(std::lround(v)); }

// The index of the node among its siblings.
int SiblingIndex(const QTreeWidgetItem* node)
{
    if (QTreeWidgetItem* parent = node->parent())
        return parent->indexOfChild(const_cast<QTreeWidgetItem*>(node));
    // A top-level node has no parent item, so the tree must be asked; such a node must already be
    // in a tree, or treeWidget() is null. The const_cast just satisfies Qt's signature, the lookup
    // does not change the node.
    return node->treeWidget()->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(node));
}

int SiblingCount(const QTreeWidgetItem* node)
{
    if (QTreeWidgetItem* parent = node->parent())
        return parent->childCount();
    return node->treeWidget()->topLevelItemCount();
}

QTreeWidgetItem* TopLevelOf(QTreeWidgetItem* node)
{
    // Climbs from any depth; a top-level node is returned as it is and null gives null.
    while (node && node->parent())
        node = node->parent();
    return node;
}

} // namespace

QOR_PANE_CLASS_IMPL(TMURParMultiPane_Pane, TMURLastParDlgLayout)

TMURParMultiPane_Pane::TMURParMultiPane_Pane(QWidget* owner, TMURRWObject& object)
    : TMURParPanelWithTabs_Frame(owner, object), SubParSink(nullptr)
{
    setObjectName("MURParMultiPane_Pane");
    SubPar_Panel = new QFrame(Selected_TabSheet);
    SubPar_Panel->setObjectName("SubPar_Panel");
    auto* barLayout = new QVBoxLayout(SubPar_Panel);
    barLayout->setContentsMargins(0, 0, 0, 0);
    SubPar_ToolBar = new QToolBar(SubPar_Panel);
    SubPar_ToolBar->setObjectName("SubPar_ToolBar");
    SubPar_ToolBar->setIconSize(QSize(16, 16));
    barLayout->addWidget(SubPar_ToolBar);
    // The toolbar panel joins the layout before the tree does and so sits above it.
    SelectedLayout->addWidget(SubPar_Panel);

    auto action = [this](const char* name, bool checkable, const QIcon& icon) {
        auto* a = new QAction(this);
        a->setObjectName(name);
        a->setCheckable(checkable);
        a->setIcon(icon);
        return a;
    };
    // The icons are taken by position: grouped, ungrouped, hidden. The list needs at least three
    // entries in that order.
    const QList<QIcon>& images = MURParMultiImages();
    Grouped_Action = action("Grouped_Action", true, images[0]);
    Ungrouped_Action = action("Ungrouped_Action", true, images[1]);
    Hidden_Action = action("Hidden_Action", true, images[2]);
    MoveUp_Action = action("MoveUp_Action", false, QORThemeIcon(this, "go-up", QStyle::SP_ArrowUp));
    MoveDown_Action =
        action("MoveDown_Action", false, QORThemeIcon(this, "go-down", QStyle::SP_ArrowDown));
    Copy_Action =
        action("Copy_Action", false, QORThemeIcon(this, "edit-copy", QStyle::SP_FileIcon));
    GroupedUngrouped_Group = new QActionGroup(this);
    // Checking one of the two unchecks the other, so the Grouped flag can be read from
    // Grouped_Action alone. UpdateButtons has to suspend this policy to show neither checked.
    GroupedUngrouped_Group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    GroupedUngrouped_Group->addAction(Grouped_Action);
    GroupedUngrouped_Group->addAction(Ungrouped_Action);
    SubPar_ToolBar->addAction(Grouped_Action);
    SubPar_ToolBar->addAction(Ungrouped_Action);
    SubPar_ToolBar->addSeparator();
    SubPar_ToolBar->addAction(Hidden_Action);
    SubPar_ToolBar->addSeparator();
    SubPar_ToolBar->addAction(MoveUp_Action);
    SubPar_ToolBar->addAction(MoveDown_Action);
    SubPar_ToolBar->addSeparator();
    SubPar_ToolBar->addAction(Copy_Action);
    const struct {
        QAction* Action;
        const char* Name;
    } buttons[] = {{Grouped_Action, "Grouped_ToolButton"},   {Ungrouped_Action, "Ungrouped_ToolButton"},
                   {Hidden_Action, "Hidden_ToolButton"},     {MoveUp_Action, "MoveUp_ToolButton"},
                   {MoveDown_Action, "MoveDown_ToolButton"}, {Copy_Action, "Copy_ToolButton"}};
    // The toolbar creates a button when its action is added, so the buttons can be named only
    // after the addAction calls.
    for (const auto& b : buttons)
        if (QWidget* w = SubPar_ToolBar->widgetForAction(b.Action))
            w->setObjectName(b.Name);

    SubPar_TreeView = new QTreeWidget(Selected_TabSheet);
    SubPar_TreeView->setObjectName("SubPar_TreeView");
    SubPar_TreeView->setHeaderHidden(true);
    // A caption wider than the tree is scrolled to, not cut short: a name that lists several
    // waves or titles would otherwise read as if it held only the first of them. The column
    // is as wide as its widest caption, and never narrower than the tree (see eventFilter).
    SubPar_TreeView->header()->setStretchLastSection(false);
    SubPar_TreeView->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // Resize events of the visible area go to the viewport, not to the tree widget, hence a filter
    // here besides the one on the tree that catches the Delete key.
    SubPar_TreeView->viewport()->installEventFilter(this);
    SubPar_TreeView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Editing starts with the platform's edit key alone, which leaves the double click free for
    // NodeDoubleClicked.
    SubPar_TreeView->setEditTriggers(QAbstractItemView::EditKeyPressed);
    // Only the editor's commit names a sub-parameter (top-level nodes only), so captions set
    // by code never become names.
    NameDelegate_ = new TQORCaptionDelegate(
        SubPar_TreeView, [this](QTreeWidgetItem* item, const QString& text) { SubParNameEdited(item, text); },
        [](const QTreeWidgetItem* item) { return item && !item->parent(); });
    SubPar_TreeView->setItemDelegate(NameDelegate_);
    SubPar_TreeView->installEventFilter(this);
    // The stretch of 1 gives the tree the spare height of the page, while the toolbar keeps its
    // own.
    SelectedLayout->addWidget(SubPar_TreeView, 1);
    // The member was initialised with null because the tree did not exist yet. From here on
    // AddToTree and the expansion hooks work on the real tree.
    SubParSink = TMURTreeWidgetSink(SubPar_TreeView);

    Replace_Button = new QPushButton(AddDelClearButtons_Panel);
    Replace_Button->setObjectName("Replace_Button");
    // Stops the dialog from making this button its default when it gets the focus, so Enter does
    // not start a replacement.
    Replace_Button->setAutoDefault(false);
    Replace_Button->resize(68, 25);
    Append_Button = new QPushButton(AddDelClearButtons_Panel);
    Append_Button->setObjectName("Append_Button");
    Append_Button->setAutoDefault(false);
    Append_Button->resize(68, 25);

    connect(Replace_Button, &QPushButton::clicked, this, [this] { AddToSubPar(AddReplace); });
    connect(Append_Button, &QPushButton::clicked, this, [this] { AddToSubPar(AddAppend); });
    // A checkable action has toggled when it triggers: the handlers read the new states.
    connect(Grouped_Action, &QAction::triggered, this, [this] { SetGroupedHidden(true, Hidden_Action->isChecked()); });
    connect(Ungrouped_Action, &QAction::triggered, this,
            [this] { SetGroupedHidden(false, Hidden_Action->isChecked()); });
    connect(Hidden_Action, &QAction::triggered, this,
            [this] { SetGroupedHidden(Grouped_Action->isChecked(), Hidden_Action->isChecked()); });
    connect(MoveUp_Action, &QAction::triggered, this, [this] { MoveSelected(true); });
    connect(MoveDown_Action, &QAction::triggered, this, [this] { MoveSelected(false); });
    connect(Copy_Action, &QAction::triggered, this, [this] { CopySubPar(); });
    // Qt also emits these two signals when code calls setExpanded and the state changes, so the
    // parameter's hooks run for expansions made by this pane too.
    connect(SubPar_TreeView, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* node) { NodeExpansionChanged(node, true); });
    connect(SubPar_TreeView, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem* node) { NodeExpansionChanged(node, false); });
    connect(SubPar_TreeView, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* node) { NodeDoubleClicked(node); });
}

TMURParMultiPane_Pane::~TMURParMultiPane_Pane() = default;

// The cast is unchecked: the pane must be created for a parameter that derives from TMURParMulti.
TMURParMulti& TMURParMultiPane_Pane::GetParMulti() const { return static_cast<TMURParMulti&>(GetPar()); }

// Mode 1 alone counts as complex; every other value gives the simple form.
bool TMURParMultiPane_Pane::IsComplexForm() const { return GetPar().GetComplexMode() == 1; }

void TMURParMultiPane_Pane::PaneCreate()
{
    TMURParPanelWithTabs_Frame::PaneCreate();
    const bool complex = IsComplexForm();
    Replace_Button->setVisible(complex);
    Append_Button->setVisible(complex);
    SubPar_Panel->setVisible(complex);
    MURUseImageList(SubPar_TreeView, GetPar().GetImageList());
}

void TMURParMultiPane_Pane::SetTexts()
{
    TMURParPanelWithTabs_Frame::SetTexts();
    // One string carries both languages. The ampersand marks the shortcut letter, which differs
    // between them: Z and U in Polish, E and D in English.
    Replace_Button->setText(Q(Tr("<PLK>&Zamień<ENU>R&eplace")));
    Append_Button->setText(Q(Tr("<PLK>&Uzupełnij<ENU>Appen&d")));
    Grouped_Action->setToolTip(Q(Tr("<PLK>Grupuj elementy<ENU>Group elements")));
    Ungrouped_Action->setToolTip(Q(Tr("<PLK>Rozgrupuj elementy<ENU>Ungroup elements")));
    Hidden_Action->setToolTip(Q(Tr("<PLK>Schowaj element<ENU>Hide element")));
    MoveUp_Action->setToolTip(Q(Tr("<PLK>Przesuń element w górę<ENU>Move element up")));
    MoveDown_Action->setToolTip(Q(Tr("<PLK>Przesuń element w dół<ENU>Move element down")));
    Copy_Action->setToolTip(Q(Tr("<PLK>Kopiuj element<ENU>Copy element")));
}

void TMURParMultiPane_Pane::ArrangeControls()
{
    // The base places its buttons first; the lines below then overwrite their vertical positions
    // and keep the horizontal ones.
    TMURParPanelWithTabs_Frame::ArrangeControls();
    if (!IsComplexForm())
        return;
    // Stacks four buttons around the middle of the panel. With a panel 300 high and buttons 25
    // high, middle is 150 and AddDel goes to 150 - 63 = 87, Replace to 87 + 38 = 125, Append to
    // 150 and Clear to 150 + 38 = 188. Replace and Append touch, the outer two stand half a button
    // apart from them.
    const int middle = AddDelClearButtons_Panel->height() / 2;
    const int width = AddDelClearButtons_Panel->width();
    const int b = AddDel_Button->height();
    const int top = middle - Rounded(2.5 * b);
    AddDel_Button->move(AddDel_Button->x(), top);
    const int replaceTop = top + Rounded(1.5 * b);
    Replace_Button->move((width - Replace_Button->width()) / 2, replaceTop);
    const int appendTop = replaceTop + Replace_Button->height();
    Append_Button->move((width - Append_Button->width()) / 2, appendTop);
    Clear_Button->move(Clear_Button->x(), appendTop + Rounded(1.5 * Append_Button->height()));
}

// ---- state answers -------------------------------------------------------------------------

TMURSubPar* TMURParMultiPane_Pane::NodeSubPar(const QTreeWidgetItem* node)
{
    // The cast gives null as well when a top-level node holds some other object or none, so
    // callers must test the result.
    return node && !node->parent() ? dynamic_cast<TMURSubPar*>(ItemObject(node)) : nullptr;
}

QTreeWidgetItem* TMURParMultiPane_Pane::SingleSelected() const
{
    const QList<QTreeWidgetItem*> selected = SubPar_TreeView->selectedItems();
    return selected.size() == 1 ? selected.front() : nullptr;
}

QTreeWidgetItem* TMURParMultiPane_Pane::GetCurrentSubParNode() const
{
    QTreeWidgetItem* node = SubPar_TreeView->currentItem();
    // Qt's current item can be unselected, for example after a Ctrl+click that deselects it. The
    // selection then decides, and an element node leads to the sub-parameter above it.
    if (!node || !node->isSelected()) {
        const QList<QTreeWidgetItem*> selected = SubPar_TreeView->selectedItems();
        node = selected.isEmpty() ? nullptr : selected.front();
    }
    if (node)
        return TopLevelOf(node);
    // With nothing selected the first sub-parameter is the target, so in the simple form adding
    // works without a click in the tree.
    return SubPar_TreeView->topLevelItemCount() > 0 ? SubPar_TreeView->topLevelItem(0) : nullptr;
}

bool TMURParMultiPane_Pane::CanAppend() { return NodeSubPar(GetCurrentSubParNode()) != nullptr; }
bool TMURParMultiPane_Pane::CanReplace() { return NodeSubPar(GetCurrentSubParNode()) != nullptr; }

bool TMURParMultiPane_Pane::CanMoveDown()
{
    QTreeWidgetItem* node = SingleSelected();
    // With three siblings, index 1 passes because 2 < 3, while index 2 fails because 3 < 3 is
    // false.
    return node && SiblingIndex(node) + 1 < SiblingCount(node);
}

bool TMURParMultiPane_Pane::CanMoveUp()
{
    QTreeWidgetItem* node = SingleSelected();
    return node && SiblingIndex(node) > 0;
}

bool TMURParMultiPane_Pane::CanAccept()
{
    const TMURSubParList& subPars = GetParMulti().SubPars();
    // Allowing an empty choice covers an empty list, not one whose sub-parameters are all hidden:
    // with two hidden ones Count() is 2 and CountVisible() is 0, so the result is false.
    if (GetPar().AllowsEmpty() && subPars.Count() == 0)
        return true;
    return subPars.CountVisible() > 0;
}

bool TMURParMultiPane_Pane::CanClear() { return SubPar_TreeView->topLevelItemCount() > 0; }
bool TMURParMultiPane_Pane::CanDelete() { return !SubPar_TreeView->selectedItems().isEmpty(); }

bool TMURParMultiPane_Pane::IsEditingName() const { return NameDelegate_->Editing(); }

// ---- tree ----------------------------------------------------------------------------------

void TMURParMultiPane_Pane::MarkEditable()
{
    // New tree items are not editable by default, so this must run after every step that creates
    // top-level nodes. Repeating it on nodes already marked changes nothing.
    for (int i = 0; i < SubPar_TreeView->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = SubPar_TreeView->topLevelItem(i);
        node->setFlags(node->flags() | Qt::ItemIsEditable);
    }
}

QTreeWidgetItem* TMURParMultiPane_Pane::AddElemNode(QTreeWidgetItem* subParNode, const std::string& caption,
                                                    TQORObject* object)
{
    // Passing the parent to the constructor appends the node as its last child. The node merely
    // refers to the object, which has to outlive it or be removed together with it.
    auto* node = new QTreeWidgetItem(subParNode, QStringList(Q(caption)));
    SetItemObject(node, object);
    SetTreeNodeImage(node, TreeNodeImage(subParNode));
    return node;
}

void TMURParMultiPane_Pane::LoadFromObject()
{
    TMURParPanelWithTabs_Frame::LoadFromObject();
    TQORUpdatesLock updates(SubPar_TreeView);
    // The old nodes go and the parameter builds its nodes afresh through the sink, so any node
    // pointer kept from before a load is dangling.
    SubPar_TreeView->clear();
    GetPar().AddToTree(SubParSink, nullptr);
    MarkEditable();
}

void TMURParMultiPane_Pane::ClearSelection()
{
    // The tree is emptied first, so that no node is left pointing at a freed sub-parameter.
    SubPar_TreeView->clear();
    GetParMulti().SubPars().Clear();
}

// AddAppend also serves an empty tree, since AddToSubPar switches to AddNew when there is no
// current sub-parameter.
void TMURParMultiPane_Pane::AddSelected() { AddToSubPar(IsComplexForm() ? AddNew : AddAppend); }

void TMURParMultiPane_Pane::AddToSubPar(int mode)
{
    // The tree's own state is taken before the pane's guard disables it with the pane.
    TQORUpdatesLock treeUpdates(SubPar_TreeView);
    TQORUpdatesLock windowUpdates(this);
    TMURSubParList& subPars = GetParMulti().SubPars();
    QTreeWidgetItem* node = GetCurrentSubParNode();
    TMURSubPar* subPar = NodeSubPar(node);
    if (!subPar)
        mode = AddNew;
    // Replace keeps the old sub-parameter, with its elements and their nodes, until the
    // refill has added something.
    std::unique_ptr<TQORObject> replaced;
    QList<QTreeWidgetItem*> replacedNodes;
    switch (mode) {
    case AddNew:
        // The list takes ownership and hands back the plain pointer that the rest of the method
        // uses.
        subPar = subPars.AddNew(GetParMulti().CreateSubPar(false));
        node = new QTreeWidgetItem(SubPar_TreeView);
        SetItemObject(node, subPar);
        SelectOnlyNode(SubPar_TreeView, node);
        break;
    case AddReplace: {
        // The replacement starts as a copy without elements, so what else the copy carries is
        // kept. It takes the old list position, and the same tree node is pointed at it, so the
        // order in list and tree stays as it was.
        std::unique_ptr<TMURSubPar> fresh = CopyObject(*subPar);
        fresh->ClearElems();
        const int index = subPars.IndexOf(subPar);
        replaced = subPars.Extract(index);
        subPar = fresh.get();
        subPars.Insert(index, std::move(fresh));
        SetItemObject(node, subPar);
        // takeChildren detaches the nodes without deleting them; from here this method must either
        // put them back or delete them.
        replacedNodes = node->takeChildren();
        break;
    }
    case AddAppend:
        break;
    default:
        return;
    }
    // A new sub-parameter that got nothing goes; a replaced one that got nothing comes back
    // with its old elements and their nodes.
    auto undo = [&] {
        // The lambda works on the method's variables by reference. After a rollback of AddReplace,
        // subPar is the old sub-parameter again and the code below can go on with it; after AddNew
        // both subPar and node are gone and must not be touched.
        if (mode == AddNew) {
            subPars.RemoveAndFree(subPar);
            delete node;
        } else if (mode == AddReplace) {
            // Nodes added by the refill go before the sub-parameter whose elements they point at
            // is freed.
            qDeleteAll(node->takeChildren());
            const int index = subPars.IndexOf(subPar);
            subPars.Delete(index);
            subPar = static_cast<TMURSubPar*>(replaced.get());
            subPars.Insert(index, std::unique_ptr<TMURSubPar>(static_cast<TMURSubPar*>(replaced.release())));
            SetItemObject(node, subPar);
            node->addChildren(replacedNodes);
            // The tree owns these nodes again.
            replacedNodes.clear();
        }
    };
    // If the subclass throws halfway, list and tree return to their former state before the
    // exception travels on. AddAppend has nothing to roll back: elements added before the throw
    // stay.
    try {
        AddAvailableToSubPar(*subPar, node);
    } catch (...) {
        undo();
        throw;
    }
    SelectOnlyNode(SubPar_TreeView, node);
    UpdateSubParTexts();
    // Success is judged by child nodes, not by the element list. An AddAvailableToSubPar that
    // inserts elements without adding nodes would see its work undone in these two modes.
    if (node->childCount() == 0 && (mode == AddNew || mode == AddReplace)) {
        undo();
        // The node has been deleted by the rollback, so the lines that follow must not run.
        if (mode == AddNew)
            return;
        UpdateSubParTexts();
    } else if (mode == AddReplace) {
        // The old nodes go first; the old sub-parameter they refer to is freed when replaced goes
        // out of scope at the end of the method.
        qDeleteAll(replacedNodes);
    }
    node->setText(0, Q(subPar->GetName()));
    // The image depends on the sub-parameter's state and is shared by its element nodes, so the
    // whole branch is set.
    SetTreeNodeImageDeep(node, subPar->GetImageIndex());
    node->setExpanded(true);
    MarkEditable();
}

void TMURParMultiPane_Pane::DeleteSelected()
{
    TQORUpdatesLock updates(SubPar_TreeView);
    TMURSubParList& subPars = GetParMulti().SubPars();
    // From the last node to the first: the nodes below a node go before it.
    std::vector<QTreeWidgetItem*> selected;
    // The nodes are collected before anything is deleted, because deleting during the walk would
    // invalidate the iterator.
    for (QTreeWidgetItemIterator it(SubPar_TreeView); *it; ++it)
        if ((*it)->isSelected())
            selected.push_back(*it);
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        QTreeWidgetItem* node = *it;
        // Freeing a sub-parameter takes its unselected element nodes along too, since deleting a
        // tree item deletes its children.
        if (!node->parent()) {
            if (TMURSubPar* subPar = NodeSubPar(node))
                subPars.RemoveAndFree(subPar);
        } else if (QTreeWidgetItem* top = TopLevelOf(node); TMURSubPar* parent = NodeSubPar(top)) {
            // The index is negative when the node's object is not in the element list; then just
            // the node goes.
            const int index = parent->Elems().IndexOf(ItemObject(node));
            if (index >= 0)
                parent->Elems().Delete(index);
            // Runs once per deleted child node, not once per batch, and before the name is read
            // again, so an override can still influence the caption.
            SubParElemsDeleted(*parent);
            top->setText(0, Q(parent->GetName()));
        }
        delete node;
    }
    // A sub-parameter whose last element went goes with it.
    for (int i = SubPar_TreeView->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* node = SubPar_TreeView->topLevelItem(i);
        // Looks at every top-level node, also those the deletion did not touch. The loop runs
        // backwards so that a deletion does not shift the rows still to be visited.
        if (node->childCount() > 0)
            continue;
        if (TMURSubPar* subPar = NodeSubPar(node))
            subPars.RemoveAndFree(subPar);
        delete node;
    }
    UpdateSubParTexts();
}

void TMURParMultiPane_Pane::SubParElemsDeleted(TMURSubPar& subPar) { (void)subPar; }

void TMURParMultiPane_Pane::AddAvailableToSubPar(TMURSubPar& subPar, QTreeWidgetItem* node)
{
    (void)subPar;
    (void)node;
}

void TMURParMultiPane_Pane::RestoreSubParExpansion()
{
    for (int i = 0; i < SubPar_TreeView->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = SubPar_TreeView->topLevelItem(i);
        // Qt forgets the expanded state of a node taken out of the tree, so CopySubPar and
        // MoveSelected call this after reinserting.
        if (TMURSubPar* subPar = NodeSubPar(node))
            node->setExpanded(subPar->Expanded);
    }
}

void TMURParMultiPane_Pane::UpdateSubParTexts()
{
    for (int i = 0; i < SubPar_TreeView->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = SubPar_TreeView->topLevelItem(i);
        if (TMURSubPar* subPar = NodeSubPar(node))
            node->setText(0, Q(subPar->GetName()));
    }
}

void TMURParMultiPane_Pane::CopySubPar()
{
    // Copying needs exactly one selected node and it must be a sub-parameter; a selected element
    // does not stand for its parent here.
    QTreeWidgetItem* node = SingleSelected();
    TMURSubPar* source = NodeSubPar(node);
    if (!source)
        return;
    TMURSubParList& subPars = GetParMulti().SubPars();
    std::unique_ptr<TMURSubPar> duplicate = source->CreateDuplicate();
    // The plain pointer is taken before the move, which leaves duplicate empty.
    TMURSubPar* copy = duplicate.get();
    subPars.Insert(subPars.IndexOf(source) + 1, std::move(duplicate));
    // The sink is expected to append one top-level node, which is then moved below the source.
    // With the source at row 1 of 4, the copy enters the list at 2, its node appears at row 4 and
    // is reinserted at row 2.
    copy->AddToTree(SubParSink, nullptr);
    QTreeWidgetItem* copyNode = SubPar_TreeView->takeTopLevelItem(SubPar_TreeView->topLevelItemCount() - 1);
    SubPar_TreeView->insertTopLevelItem(SubPar_TreeView->indexOfTopLevelItem(node) + 1, copyNode);
    SelectOnlyNode(SubPar_TreeView, copyNode);
    RestoreSubParExpansion();
    UpdateSubParTexts();
    MarkEditable();
}

void TMURParMultiPane_Pane::MoveSelected(bool up)
{
    QTreeWidgetItem* node = SingleSelected();
    if (!node || !(up ? CanMoveUp() : CanMoveDown()))
        return;
    const int index = SiblingIndex(node);
    // The neighbour exists because CanMoveUp or CanMoveDown has just confirmed it.
    const int other = up ? index - 1 : index + 1;
    QTreeWidgetItem* parent = node->parent();
    if (!parent) {
        TMURSubParList& subPars = GetParMulti().SubPars();
        // List positions are looked up by object instead of reusing the tree rows. This has to
        // happen before the node is taken out, while other still names the neighbour's row.
        const int a = subPars.IndexOf(NodeSubPar(node));
        const int b = subPars.IndexOf(NodeSubPar(SubPar_TreeView->topLevelItem(other)));
        if (a >= 0 && b >= 0)
            subPars.Exchange(a, b);
        // Taking out and inserting at other amounts to a swap: moving row 2 down takes it out, row
        // 3 slides to 2, and the node goes in at 3.
        SubPar_TreeView->takeTopLevelItem(index);
        SubPar_TreeView->insertTopLevelItem(other, node);
    } else {
        if (TMURSubPar* subPar = NodeSubPar(TopLevelOf(parent))) {
            // The objects of deeper nodes need not be in the element list; if either one is
            // missing there, the order of the elements stays and the nodes alone change places.
            const int a = subPar->Elems().IndexOf(ItemObject(node));
            const int b = subPar->Elems().IndexOf(ItemObject(parent->child(other)));
            if (a >= 0 && b >= 0)
                subPar->Elems().Exchange(a, b);
        }
        parent->takeChild(index);
        parent->insertChild(other, node);
    }
    // Taking the node out lost its selection; selecting it again lets the user press the same
    // arrow repeatedly.
    SubPar_TreeView->setCurrentItem(node);
    RestoreSubParExpansion();
    UpdateSubParTexts();
}

void TMURParMultiPane_Pane::SetGroupedHidden(bool grouped, bool hidden)
{
    QTreeWidgetItem* node = GetCurrentSubParNode();
    TMURSubPar* subPar = NodeSubPar(node);
    if (!subPar)
        return;
    // Both flags are written each time, so a caller that changes one must pass the present value
    // of the other.
    subPar->Grouped = grouped;
    subPar->Hidden = hidden;
    SetTreeNodeImageDeep(node, subPar->GetImageIndex());
    SubPar_TreeView->viewport()->update();
}

void TMURParMultiPane_Pane::SubParNameEdited(QTreeWidgetItem* node, const QString& text)
{
    TMURSubPar* subPar = NodeSubPar(node);
    if (!subPar)
        return;
    // Surrounding blanks are cut: "  A1 " reaches SetName as "A1". Text of blanks alone leaves the
    // name as it was, and the caption is set back to it below.
    const std::string name = Trim(text.toStdString());
    if (!name.empty())
        subPar->SetName(name);
    node->setText(0, Q(subPar->GetName()));
}

void TMURParMultiPane_Pane::UpdateButtons()
{
    TMURParPanelWithTabs_Frame::UpdateButtons();
    TMURSubPar* subPar = NodeSubPar(GetCurrentSubParNode());
    // setChecked does not emit triggered, so showing the state here never calls SetGroupedHidden.
    if (subPar) {
        (subPar->Grouped ? Grouped_Action : Ungrouped_Action)->setChecked(true);
    } else {
        // An exclusive group keeps one action checked: it lets go for the moment.
        GroupedUngrouped_Group->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
        Grouped_Action->setChecked(false);
        Ungrouped_Action->setChecked(false);
        GroupedUngrouped_Group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    }
    Hidden_Action->setChecked(subPar && subPar->Hidden);
    Grouped_Action->setEnabled(subPar != nullptr);
    Ungrouped_Action->setEnabled(subPar != nullptr);
    Hidden_Action->setEnabled(subPar != nullptr);
    MoveUp_Action->setEnabled(CanMoveUp());
    MoveDown_Action->setEnabled(CanMoveDown());
    // Stricter than the grouping actions, which also accept a selected element or no selection:
    // this matches the condition in CopySubPar.
    Copy_Action->setEnabled(NodeSubPar(SingleSelected()) != nullptr);
    // Replace and Append need both a target sub-parameter and something to add to it.
    const bool canAdd = CanAdd();
    Replace_Button->setEnabled(CanReplace() && canAdd);
    Append_Button->setEnabled(CanAppend() && canAdd);
}

bool TMURParMultiPane_Pane::CanCloseWithResult(int result)
{
    if (!TMURParPanelWithTabs_Frame::CanCloseWithResult(result))
        return false;
    if (!IsEditingName())
        return true;
    // OK commits the caption, any other result drops the edit. This close request is used up by
    // that; a later one passes here once the edit has ended.
    NameDelegate_->EndEdit(result == MURResultOK);
    return false;
}

// ---- events --------------------------------------------------------------------------------

void TMURParMultiPane_Pane::NodeExpansionChanged(QTreeWidgetItem* node, bool expanded)
{
    // Qt tells after the fact: the parameter's hooks run now, and a refusal is undone.
    if (SettingExpansion_)
        return;
    // Permission is the default, so a hook that leaves the flag alone lets the change stand.
    bool allow = true;
    if (expanded)
        GetPar().TreeNodeExpanding(SubParSink, MURTreeNode(node), allow);
    else
        GetPar().TreeNodeCollapsing(SubParSink, MURTreeNode(node), allow);
    if (!allow) {
        // setExpanded emits the opposite signal at once, which re-enters this method. The flag
        // makes that call return early, so the hooks are not asked about the undoing.
        SettingExpansion_ = true;
        node->setExpanded(!expanded);
        SettingExpansion_ = false;
    }
}

void TMURParMultiPane_Pane::NodeDoubleClicked(QTreeWidgetItem* node)
{
    if (!SelectedSideActive() || !CanDelete() || !node)
        return;
    // Only the node under the mouse, also with Ctrl held.
    SelectOnlyNode(SubPar_TreeView, node);
    // A node with children is not deleted by a double click, which Qt uses to expand or collapse
    // it. In practice this removes single elements.
    if (node->childCount() > 0)
        return;
    // The view still handles its double click: the node goes once it is done.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The selection may have changed before the queued call runs, so it is tested again.
            // With the pane as context object, Qt drops the call if the pane is destroyed first.
            if (CanDelete())
                DeleteSelected();
        },
        Qt::QueuedConnection);
}

bool TMURParMultiPane_Pane::eventFilter(QObject* watched, QEvent* event)
{
    // Keeps the column at least as wide as the visible area. With a viewport of 200, a caption of
    // 90 gets a column of 200 and one of 320 gets 320 and a scroll bar. The null test covers
    // events that come before the constructor has made the tree. The event is not consumed.
    if (event->type() == QEvent::Resize && SubPar_TreeView &&
        watched == SubPar_TreeView->viewport())
        SubPar_TreeView->header()->setMinimumSectionSize(
            static_cast<QResizeEvent*>(event)->size().width());
    // While a caption is being edited, Delete must not remove nodes, so the key is passed on.
    if (watched == SubPar_TreeView && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete && !IsEditingName()) {
        if (CanDelete())
            DeleteSelected();
        // The key counts as handled even with nothing selected, so it goes no further.
        return true;
    }
    return TMURParPanelWithTabs_Frame::eventFilter(watched, event);
}
