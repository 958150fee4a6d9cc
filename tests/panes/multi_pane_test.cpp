// The multi-parameter pane over the test multi parameter: what the buttons, keys, double clicks
// and toolbar actions do to the tree and to the parameter, naming sub-parameters in the tree,
// and closing while a name is being edited.
#include "dialog_fixture.h"

#include "panes/general/multi_pane.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <set>
#include <string>

namespace {

// The Available side lists keys; the chosen ones become elements of the sub-parameter.
class TKeysMultiPane : public TMURParMultiPane_Pane {
    // Pairs with QOR_PANE_CLASS_IMPL below the class, which names the layout type the pane uses.
    QOR_PANE_CLASS(TKeysMultiPane)
public:
    TKeysMultiPane(QWidget* owner, TMURRWObject& object) : TMURParMultiPane_Pane(owner, object)
    {
        // The tab sheet is the list's Qt parent and deletes it; AvailableList is only a plain
        // pointer to it.
        AvailableList = new QListWidget(Available_TabSheet);
        AvailableList->setObjectName("AvailableList");
        AvailableList->setSelectionMode(QAbstractItemView::ExtendedSelection);
        AvailableLayout->addWidget(AvailableList, 1);
    }
    void FillAvailable() override
    {
        // Clearing first keeps a second fill from doubling the keys. It also drops whatever was
        // selected.
        AvailableList->clear();
        for (const char* key : {"a1", "a2", "a3", "b1"})
            AvailableList->addItem(key);
    }
    // With no key selected the Replace button ends up disabled, which the tests of the complex
    // form rely on.
    bool CanAdd() override { return !AvailableList->selectedItems().isEmpty(); }
    void AddAvailableToSubPar(TMURSubPar& subPar, QTreeWidgetItem* node) override
    {
        // Walks the list by row, so keys are added in list order whatever order they were selected
        // in: a3 and b1 arrive as a3, b1.
        for (int i = 0; i < AvailableList->count(); ++i)
            if (AvailableList->item(i)->isSelected()) {
                const std::string key = AvailableList->item(i)->text().toStdString();
                // The sub-parameter takes ownership of the element; the returned pointer is what
                // ties the new node to it.
                TMURSubElem* elem = subPar.Elems().AddNew(std::make_unique<TTestSubElem>(key));
                AddElemNode(node, key, elem);
                // Throws after the first element and its node are in place, so the pane has a
                // half-made change to take back.
                if (Raise)
                    throw EQORException("<PLK>Błąd<ENU>Failure");
            }
    }
    // Keeps a copy of the name, which stays valid even if the sub-parameter is deleted afterwards.
    void SubParElemsDeleted(TMURSubPar& subPar) override { ElemsDeleted.push_back(subPar.GetName()); }
    // Chooses the keys on the Available side (none: nothing chosen).
    void Choose(std::set<std::string> keys)
    {
        // Sets each row on or off, so a new choice replaces the previous one instead of adding to
        // it.
        for (int i = 0; i < AvailableList->count(); ++i)
            AvailableList->item(i)->setSelected(keys.count(AvailableList->item(i)->text().toStdString()) > 0);
        // Buttons follow the selection in the idle step, and click() does nothing on a disabled
        // button. Without this run a later Append or Replace click could be lost.
        TQORIdleHub::Get().RunIdle();
    }

    QListWidget* AvailableList;
    std::vector<std::string> ElemsDeleted;
    bool Raise = false;
};
QOR_PANE_CLASS_IMPL(TKeysMultiPane, TMURLastParDlgLayout)

// "caption{image}[child,child] ..." for every top-level node.
std::string DescribeTree(const QTreeWidget* tree)
{
    std::string out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* node = tree->topLevelItem(i);
        if (!out.empty())
            out += " ";
        out += node->text(0).toStdString() + "{" + std::to_string(TreeNodeImage(node)) + "}[";
        for (int j = 0; j < node->childCount(); ++j) {
            out += (j ? "," : "") + node->child(j)->text(0).toStdString();
            // A child's image is written only when it differs from its parent's. "A{2}[a1,a2]"
            // therefore also states that both elements carry image 2.
            if (TreeNodeImage(node->child(j)) != TreeNodeImage(node))
                out += "{" + std::to_string(TreeNodeImage(node->child(j))) + "}";
        }
        out += "]";
    }
    return out;
}

// "name(keys)" per sub-parameter; "*" marks a default name, "g" grouped, "h" hidden.
std::string DescribePar(const TTestMulti& par)
{
    std::string out;
    for (int i = 0; i < par.SubPars().Count(); ++i) {
        const TMURSubPar* sub = par.SubPars()[i];
        if (!out.empty())
            out += " ";
        // The marks follow the name in the order "*", "g", "h": a grouped and hidden A with two
        // elements reads "Agh(a1,a2)".
        out += sub->GetName() + (sub->NameIsDefault ? "*" : "") + (sub->Grouped ? "g" : "") + (sub->Hidden ? "h" : "") +
               "(";
        for (int j = 0; j < sub->Elems().Count(); ++j)
            out += (j ? "," : "") + sub->Elems().GetElem(j)->GetKey();
        out += ")";
    }
    return out;
}

// Without a child index this gives the top-level node. An index out of range gives null, and a
// null top-level node is not followed further.
QTreeWidgetItem* Node(QTreeWidget* tree, int top, int child = -1)
{
    QTreeWidgetItem* node = tree->topLevelItem(top);
    return child < 0 || !node ? node : node->child(child);
}

void SelectNodes(QTreeWidget* tree, std::vector<QTreeWidgetItem*> nodes)
{
    tree->clearSelection();
    // NoUpdate moves the current item without touching the selection, so the loop below alone
    // decides what is selected.
    if (!nodes.empty())
        tree->setCurrentItem(nodes.front(), 0, QItemSelectionModel::NoUpdate);
    // Nodes are selected in the order given, which the deletion cases vary on purpose. They must
    // not be null.
    for (QTreeWidgetItem* node : nodes)
        node->setSelected(true);
    // Lets the actions and buttons take up the new selection before the test uses them.
    TQORIdleHub::Get().RunIdle();
}

class MultiPaneTest : public PaneTest {
protected:
    // The parameter holds A(a1,a2) split and B(b1) grouped; the pane shows it.
    TKeysMultiPane* Open(int formMode, bool filled = true)
    {
        // With filled false the parameter keeps whatever it already holds.
        if (filled) {
            Par->Add("A", {"a1", "a2"});
            Par->Add("B", {"b1"}, true);
        }
        // The form is set before the pane is made, so the pane is built and loaded in that form.
        Par->SetComplexMode(static_cast<std::uint8_t>(formMode));
        TKeysMultiPane* pane = MakePane<TKeysMultiPane>(*Par);
        ShowHost();
        pane->LoadFromObject();
        return pane;
    }
};

// One step on a freshly opened pane. Tree and Par are the expected results in the notation of
// DescribeTree and DescribePar, so a change that reaches only one of the two sides fails.
struct TActionCase {
    const char* Name;
    int FormMode;
    bool Filled;
    std::function<void(TKeysMultiPane&)> Act;
    const char* Tree;
    const char* Par;
};

// Images: 0 grouped, 1 split, 2 hidden. The default name of a test sub-parameter is "Default".
TEST_F(MultiPaneTest, ActionsChangeTheTreeAndTheParameterTogether)
{
    const TActionCase cases[] = {
        {"simple add into an empty tree makes the first sub-parameter", 0, false,
         [](TKeysMultiPane& p) {
             p.Choose({"a1"});
             p.AddSelected();
         },
         "Default{1}[a1]", "Default*(a1)"},
        {"simple add again appends to it", 0, false,
         [](TKeysMultiPane& p) {
             // In the simple form the second add goes to the sub-parameter the first one made,
             // giving a1, a3, b1 in one place.
             p.Choose({"a1"});
             p.AddSelected();
             p.Choose({"a3", "b1"});
             p.AddSelected();
         },
         "Default{1}[a1,a3,b1]", "Default*(a1,a3,b1)"},
        {"complex add makes a new sub-parameter, selected", 1, true,
         [](TKeysMultiPane& p) {
             p.Choose({"a3"});
             p.AddSelected();
             // A and B take places 0 and 1, so the new one is at 2.
             EXPECT_EQ(p.SubPar_TreeView->currentItem(), p.SubPar_TreeView->topLevelItem(2));
         },
         "A{1}[a1,a2] B{0}[b1] Default{1}[a3]", "A(a1,a2) Bg(b1) Default*(a3)"},
        {"complex add with nothing chosen leaves no empty sub-parameter", 1, true,
         [](TKeysMultiPane& p) {
             p.Choose({});
             p.AddSelected();
         },
         "A{1}[a1,a2] B{0}[b1]", "A(a1,a2) Bg(b1)"},
        {"append adds to the current sub-parameter", 1, true,
         [](TKeysMultiPane& p) {
             // The selected node is the element b1, not B itself; the action still goes to the
             // sub-parameter around it.
             SelectNodes(p.SubPar_TreeView, {Node(p.SubPar_TreeView, 1, 0)});
             p.Choose({"a3"});
             p.Append_Button->click();
         },
         "A{1}[a1,a2] B{0}[b1,a3]", "A(a1,a2) Bg(b1,a3)"},
        {"replace empties the current sub-parameter and refills it", 1, true,
         [](TKeysMultiPane& p) {
             SelectNodes(p.SubPar_TreeView, {Node(p.SubPar_TreeView, 0)});
             p.Choose({"b1"});
             p.Replace_Button->click();
         },
         "A{1}[b1] B{0}[b1]", "A(b1) Bg(b1)"},
        {"replace that adds nothing keeps the elements", 1, true,
         [](TKeysMultiPane& p) {
             // Calls the method directly, since the Replace button is disabled while nothing is
             // chosen.
             SelectNodes(p.SubPar_TreeView, {Node(p.SubPar_TreeView, 0)});
             p.Choose({});
             p.AddToSubPar(TMURParMultiPane_Pane::AddReplace);
         },
         "A{1}[a1,a2] B{0}[b1]", "A(a1,a2) Bg(b1)"},
        {"deleting an element leaves its sub-parameter", 1, true,
         [](TKeysMultiPane& p) {
             SelectNodes(p.SubPar_TreeView, {Node(p.SubPar_TreeView, 0, 0)});
             p.DeleteSelected();
             // The subclass is told once, and about A alone.
             EXPECT_EQ(p.ElemsDeleted, std::vector<std::string>{"A"});
         },
         "A{1}[a2] B{0}[b1]", "A(a2) Bg(b1)"},
        {"deleting the last element deletes the sub-parameter", 1, true,
         [](TKeysMultiPane& p) {
             // b1 is the sole element of B, so B goes with it.
             SelectNodes(p.SubPar_TreeView, {Node(p.SubPar_TreeView, 1, 0)});
             p.DeleteSelected();
         },
         "A{1}[a1,a2]", "A(a1,a2)"},
        {"a sub-parameter and its element, the sub-parameter selected first", 1, true,
         [](TKeysMultiPane& p) {
             // Deleting A takes its element a2 along, so the selected a2 must not be deleted a
             // second time.
             SelectNodes(p.SubPar_TreeView, {Node(p.SubPar_TreeView, 0), Node(p.SubPar_TreeView, 0, 1)});
             p.DeleteSelected();
         },
         "B{0}[b1]", "Bg(b1)"},
        {"a sub-parameter and its element, the element selected first", 1, true,
         [](TKeysMultiPane& p) {
             // The same two nodes in the other order: a2 goes first, and A must still be deleted
             // after it.
             SelectNodes(p.SubPar_TreeView, {Node(p.SubPar_TreeView, 0, 1), Node(p.SubPar_TreeView, 0)});
             p.DeleteSelected();
         },
         "B{0}[b1]", "Bg(b1)"},
        {"the Delete key on the tree deletes the selection", 1, true,
         [](TKeysMultiPane& p) {
             // The selection spans two sub-parameters. A keeps a2, while B loses its last element
             // and disappears.
             SelectNodes(p.SubPar_TreeView, {Node(p.SubPar_TreeView, 0, 0), Node(p.SubPar_TreeView, 1, 0)});
             QTest::keyClick(p.SubPar_TreeView, Qt::Key_Delete);
         },
         "A{1}[a2]", "A(a2)"},
        {"clear frees everything", 1, true, [](TKeysMultiPane& p) { p.ClearSelection(); }, "", ""},
        {"copy places a duplicate right below its source", 1, true,
         [](TKeysMultiPane& p) {
             // The duplicate takes place 1 and pushes B to 2. It keeps the name A and becomes the
             // current node.
             SelectNodes(p.SubPar_TreeView, {Node(p.SubPar_TreeView, 0)});
             p.Copy_Action->trigger();
             EXPECT_EQ(p.SubPar_TreeView->currentItem(), Node(p.SubPar_TreeView, 1));
         },
         "A{1}[a1,a2] A{1}[a1,a2] B{0}[b1]", "A(a1,a2) A(a1,a2) Bg(b1)"},
        {"move down exchanges sub-parameters", 1, true,
         [](TKeysMultiPane& p) {
             SelectNodes(p.SubPar_TreeView, {Node(p.SubPar_TreeView, 0)});
             p.MoveDown_Action->trigger();
             EXPECT_EQ(p.SubPar_TreeView->currentItem(), Node(p.SubPar_TreeView, 1));
         },
         "B{0}[b1] A{1}[a1,a2]", "Bg(b1) A(a1,a2)"},
        {"move up exchanges elements within their sub-parameter", 1, true,
         [](TKeysMultiPane& p) {
             SelectNodes(p.SubPar_TreeView, {Node(p.SubPar_TreeView, 0, 1)});
             p.MoveUp_Action->trigger();
         },
         "A{1}[a2,a1] B{0}[b1]", "A(a2,a1) Bg(b1)"},
        {"grouped and hidden set the flags and the images", 1, true,
         [](TKeysMultiPane& p) {
             // An element is selected, yet the flags belong to A, its sub-parameter.
             SelectNodes(p.SubPar_TreeView, {Node(p.SubPar_TreeView, 0, 0)});
             TQORIdleHub::Get().RunIdle();
             p.Grouped_Action->trigger();
             // Grouped and Ungrouped exclude each other at once, without waiting for an idle step.
             EXPECT_FALSE(p.Ungrouped_Action->isChecked());
             // The hidden image 2 wins over the grouped image 0, while the parameter keeps both
             // flags: "Agh".
             p.Hidden_Action->trigger();
         },
         "A{2}[a1,a2] B{0}[b1]", "Agh(a1,a2) Bg(b1)"},
        {"ungrouped after grouped, hidden off again", 1, true,
         [](TKeysMultiPane& p) {
             SelectNodes(p.SubPar_TreeView, {Node(p.SubPar_TreeView, 1)});
             TQORIdleHub::Get().RunIdle();
             p.Hidden_Action->trigger();
             // Lets the actions take up the hidden state before the second trigger turns it off
             // again.
             TQORIdleHub::Get().RunIdle();
             p.Hidden_Action->trigger();
             p.Ungrouped_Action->trigger();
         },
         "A{1}[a1,a2] B{1}[b1]", "A(a1,a2) B(b1)"},
    };
    for (const TActionCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Open adds A and B to the current parameter, so each case needs a fresh one.
        Par = std::make_unique<TTestMulti>(Survey.get());
        TKeysMultiPane* pane = Open(c.FormMode, c.Filled);
        c.Act(*pane);
        EXPECT_EQ(DescribeTree(pane->SubPar_TreeView), c.Tree);
        EXPECT_EQ(DescribePar(*Par), c.Par);
        // Painting suspended during an action must be on again when it ends.
        EXPECT_TRUE(pane->SubPar_TreeView->updatesEnabled());
        // The pane goes before the next pass replaces the parameter it refers to.
        Host.reset();
    }
}

// Append, Replace and Copy leave the node they worked on as the only one selected, whatever keys
// are held: with Ctrl down (a Ctrl+click on the button) the selection is the same, and Hidden
// then hides the sub-parameter the action went to, not the first one. (Adding with Ctrl held is
// tried on the days pane.)
TEST_F(MultiPaneTest, ActionsWithCtrlHeldSelectTheNodeTheyWorkedOn)
{
    const struct {
        const char* Name;
        int Selected; // the top-level node the user selected first
        std::function<void(TKeysMultiPane&)> Act;
        // For copy this is 2: the source stays at 1 and the duplicate lands below it.
        int Expected;    // the top-level node selected afterwards
        const char* Par; // after Hidden
    } cases[] = {
        {"append", 1,
         [](TKeysMultiPane& p) {
             p.Choose({"a3"});
             p.Append_Button->click();
         },
         1, "A(a1,a2) Bgh(b1,a3)"},
        {"replace", 0,
         [](TKeysMultiPane& p) {
             p.Choose({"b1"});
             p.Replace_Button->click();
         },
         0, "Ah(b1) Bg(b1)"},
        {"copy", 1, [](TKeysMultiPane& p) { p.Copy_Action->trigger(); }, 2,
         "A(a1,a2) Bg(b1) Bgh(b1)"},
        {"move up", 1, [](TKeysMultiPane& p) { p.MoveUp_Action->trigger(); }, 0, "Bgh(b1) A(a1,a2)"},
        {"move down", 0, [](TKeysMultiPane& p) { p.MoveDown_Action->trigger(); }, 1, "Bg(b1) Ah(a1,a2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Par = std::make_unique<TTestMulti>(Survey.get());
        TKeysMultiPane* pane = Open(1);
        QTreeWidget* tree = pane->SubPar_TreeView;
        SelectNodes(tree, {Node(tree, c.Selected)});
        // Only the press is sent here, so Ctrl counts as held while the action runs.
        QTest::keyPress(tree, Qt::Key_Control, Qt::ControlModifier);
        c.Act(*pane);
        // Without the release Ctrl would stay held for the following cases.
        QTest::keyRelease(tree, Qt::Key_Control, Qt::NoModifier);
        // Compares the whole selection, so an extra node left selected fails as much as a missing
        // one.
        EXPECT_EQ(tree->selectedItems(), QList<QTreeWidgetItem*>{Node(tree, c.Expected)});
        EXPECT_EQ(tree->currentItem(), Node(tree, c.Expected));
        // Hidden works on the selection just made, so the idle step comes first. The "h" in the
        // result then shows where the action went: "Bgh(b1,a3)" after append.
        TQORIdleHub::Get().RunIdle();
        pane->Hidden_Action->trigger();
        EXPECT_EQ(DescribePar(*Par), c.Par);
        Host.reset();
    }
}

// A subclass that raises while it adds leaves the parameter and the tree as they were.
TEST_F(MultiPaneTest, ARaisingRefillLeavesTheParameterAsItWas)
{
    // AddNew has a whole new sub-parameter to take back; AddReplace has the old elements a1 and a2
    // to restore.
    for (const int mode : {TMURParMultiPane_Pane::AddNew, TMURParMultiPane_Pane::AddReplace}) {
        SCOPED_TRACE(mode);
        Par = std::make_unique<TTestMulti>(Survey.get());
        TKeysMultiPane* pane = Open(1);
        SelectNodes(pane->SubPar_TreeView, {Node(pane->SubPar_TreeView, 0)});
        pane->Choose({"a3"});
        // Raised only now, after the pane has loaded, so that the next addition is the one that
        // fails.
        pane->Raise = true;
        EXPECT_THROW(pane->AddToSubPar(mode), EQORException);
        EXPECT_TRUE(pane->SubPar_TreeView->updatesEnabled());
        EXPECT_EQ(DescribeTree(pane->SubPar_TreeView), "A{1}[a1,a2] B{0}[b1]");
        EXPECT_EQ(DescribePar(*Par), "A(a1,a2) Bg(b1)");
        // Equal captions are not enough: the node must still refer to the element the parameter
        // holds, not to one that was freed.
        EXPECT_EQ(ItemObject(Node(pane->SubPar_TreeView, 0, 0)), Par->SubPars()[0]->Elems().GetElem(0));
        Host.reset();
    }
}

TEST_F(MultiPaneTest, ACopyHasANewGUIDAndItsOwnElements)
{
    TKeysMultiPane* pane = Open(1);
    SelectNodes(pane->SubPar_TreeView, {Node(pane->SubPar_TreeView, 1)});
    pane->CopySubPar();
    ASSERT_EQ(Par->SubPars().Count(), 3);
    EXPECT_FALSE(Par->SubPars()[1]->GUID == Par->SubPars()[2]->GUID);
    EXPECT_NE(&Par->SubPars()[1]->Elems(), &Par->SubPars()[2]->Elems());
    // The new nodes must refer to the copy's own objects. Nodes still tied to the source would
    // look the same in the tree, but editing them would change B.
    EXPECT_EQ(ItemObject(Node(pane->SubPar_TreeView, 2)), Par->SubPars()[2]);
    EXPECT_EQ(ItemObject(Node(pane->SubPar_TreeView, 2, 0)), Par->SubPars()[2]->Elems().GetElem(0));
}

// Adding elements to a sub-parameter whose name is default keeps it default: the caption the
// code sets is no name.
TEST_F(MultiPaneTest, CaptionsSetByCodeNeverBecomeNames)
{
    TKeysMultiPane* pane = Open(0, false);
    pane->Choose({"a1"});
    pane->AddSelected();
    pane->Choose({"a2"});
    pane->AddSelected();
    // Sets the captions from code once more, on top of the two additions, to show that this is not
    // taken for renaming by the user.
    pane->UpdateSubParTexts();
    ASSERT_EQ(Par->SubPars().Count(), 1);
    EXPECT_TRUE(Par->SubPars()[0]->NameIsDefault);
}

// F2 edits the caption of a top-level node; Enter commits the trimmed text, Esc cancels, a
// blank text restores the caption and leaves the name.
TEST_F(MultiPaneTest, F2NamesTheSubParameter)
{
    const struct {
        const char* Typed;
        Qt::Key End;
        const char* Caption;
        const char* Par;
    } cases[] = {
        {"  Readers ", Qt::Key_Return, "Readers", "Readers(a1,a2) Bg(b1)"},
        {"Other", Qt::Key_Escape, "A", "A(a1,a2) Bg(b1)"},
        {"   ", Qt::Key_Return, "A", "A(a1,a2) Bg(b1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        Par = std::make_unique<TTestMulti>(Survey.get());
        TKeysMultiPane* pane = Open(1);
        QTreeWidget* tree = pane->SubPar_TreeView;
        tree->setFocus();
        SelectNodes(tree, {Node(tree, 0)});
        QTest::keyClick(tree, Qt::Key_F2);
        // The open editor is found through the keyboard focus, which is why the tree was given the
        // focus first.
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        // Makes the typed text replace the old name rather than join it.
        editor->selectAll();
        QTest::keyClicks(editor, c.Typed);
        QTest::keyClick(editor, c.End);
        // Qt commits an edit ended with Return through a queued call, so the result is there only
        // after the events have run.
        QApplication::processEvents();
        EXPECT_FALSE(pane->IsEditingName());
        EXPECT_EQ(Node(tree, 0)->text(0).toStdString(), c.Caption);
        EXPECT_EQ(DescribePar(*Par), c.Par);
        Host.reset();
    }
    // Elements are not renamed.
    TKeysMultiPane* pane = Open(1, false);
    (void)pane;
    // Par is still the one from the last pass and holds A and B, so C comes third and the node
    // tried below is a1 of A.
    Par->Add("C", {"a1"});
    // The pane was loaded before C was added, so it has to load again.
    pane->LoadFromObject();
    QTreeWidget* tree = pane->SubPar_TreeView;
    tree->setFocus();
    SelectNodes(tree, {Node(tree, 0, 0)});
    QTest::keyClick(tree, Qt::Key_F2);
    EXPECT_FALSE(pane->IsEditingName());
}

// A double click on a childless node deletes it while the Selected side is active; on a
// sub-parameter with elements it only expands or collapses it.
TEST_F(MultiPaneTest, DoubleClicksDeleteLeavesOnly)
{
    TKeysMultiPane* pane = Open(1);
    QTreeWidget* tree = pane->SubPar_TreeView;
    tree->setFocus();
    // Deleting by double click depends on this side being active, so nothing below would mean
    // anything without it.
    ASSERT_TRUE(pane->SelectedSideActive());
    auto doubleClick = [&](QTreeWidgetItem* node) {
        // The rectangle is in viewport coordinates, which is why the clicks go to the viewport and
        // not to the tree.
        const QPoint at = tree->visualItemRect(node).center();
        // The single click selects the node first, as a real mouse would; the double click then
        // acts on that selection.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
    };
    ASSERT_TRUE(Node(tree, 1)->isExpanded());
    doubleClick(Node(tree, 1));
    EXPECT_EQ(DescribePar(*Par), "A(a1,a2) Bg(b1)");
    EXPECT_FALSE(Node(tree, 1)->isExpanded());
    EXPECT_FALSE(Par->SubPars()[1]->Expanded) << "the parameter keeps the expansion";
    // a2 has no children, so this double click deletes it, and a1 stays.
    doubleClick(Node(tree, 0, 1));
    EXPECT_EQ(DescribePar(*Par), "A(a1) Bg(b1)");
    EXPECT_EQ(DescribeTree(tree), "A{1}[a1] B{0}[b1]");
}

// A Ctrl+double click deletes the childless node under the mouse and nothing else, whatever
// else was selected: Ctrl toggles the selection in the tree, and the node double-clicked must
// neither be toggled off nor take the others along.
TEST_F(MultiPaneTest, ACtrlDoubleClickDeletesOnlyTheNodeUnderTheMouse)
{
    const struct {
        const char* Name;
        std::vector<int> Before; // the node clicked first: top-level, child
        const char* Par;
        const char* Tree;
    } cases[] = {
        {"a sibling selected", {0, 0}, "A(a1) Bg(b1)", "A{1}[a1] B{0}[b1]"},
        {"an element of another sub-parameter", {1, 0}, "A(a1) Bg(b1)", "A{1}[a1] B{0}[b1]"},
        // The Ctrl+click took the node out of the selection, which is empty: nothing to delete.
        {"the node itself", {0, 1}, "A(a1,a2) Bg(b1)", "A{1}[a1,a2] B{0}[b1]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Par = std::make_unique<TTestMulti>(Survey.get());
        TKeysMultiPane* pane = Open(1);
        QTreeWidget* tree = pane->SubPar_TreeView;
        tree->setFocus();
        ASSERT_TRUE(pane->SelectedSideActive());
        // A plain click leaves this one node selected before Ctrl comes into play.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(Node(tree, c.Before[0], c.Before[1])).center());
        // The target is a2 of A in all the cases; they differ in what was selected before.
        const QPoint at = tree->visualItemRect(Node(tree, 0, 1)).center();
        QTest::keyPress(tree, Qt::Key_Control, Qt::ControlModifier);
        // Ctrl toggles a2. With a1 selected before, both are now selected and still just a2 may
        // go; with a2 itself selected before, the selection becomes empty and nothing is deleted.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ControlModifier, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::ControlModifier, at);
        QApplication::processEvents();
        QTest::keyRelease(tree, Qt::Key_Control, Qt::NoModifier);
        EXPECT_EQ(DescribePar(*Par), c.Par);
        EXPECT_EQ(DescribeTree(tree), c.Tree);
        Host.reset();
    }
}

// OK needs a visible sub-parameter; a parameter that allows an empty choice may be empty.
TEST_F(MultiPaneTest, AcceptNeedsAVisibleSubParameter)
{
    TKeysMultiPane* pane = Open(1, false);
    EXPECT_FALSE(pane->CanAccept());
    // The last argument makes A hidden. The pane is not loaded again, so CanAccept has to look at
    // the parameter itself and not at the tree.
    Par->Add("A", {"a1"}, false, true);
    EXPECT_FALSE(pane->CanAccept()) << "every sub-parameter hidden";
    Par->Add("B", {"a2"});
    EXPECT_TRUE(pane->CanAccept());
}

// The structure controls show in the complex form only, and the idle step enables them.
TEST_F(MultiPaneTest, TheComplexFormShowsTheStructureControls)
{
    TKeysMultiPane* simple = Open(0);
    EXPECT_FALSE(simple->Replace_Button->isVisible());
    EXPECT_FALSE(simple->SubPar_Panel->isVisible());
    // The simple pane must be gone before the parameter it refers to is replaced.
    Host.reset();
    Par = std::make_unique<TTestMulti>(Survey.get());
    TKeysMultiPane* pane = Open(1);
    EXPECT_TRUE(pane->Replace_Button->isVisible());
    EXPECT_TRUE(pane->SubPar_Panel->isVisible());
    QTreeWidget* tree = pane->SubPar_TreeView;
    // B is grouped and the last of two, which explains the expectations below: Grouped is checked,
    // moving up is possible and moving down is not.
    SelectNodes(tree, {Node(tree, 1)});
    pane->Choose({});
    TQORIdleHub::Get().RunIdle();
    EXPECT_TRUE(pane->Grouped_Action->isChecked());
    EXPECT_FALSE(pane->Ungrouped_Action->isChecked());
    EXPECT_TRUE(pane->MoveUp_Action->isEnabled());
    EXPECT_FALSE(pane->MoveDown_Action->isEnabled());
    EXPECT_TRUE(pane->Copy_Action->isEnabled());
    EXPECT_FALSE(pane->Replace_Button->isEnabled()) << "nothing chosen";
    pane->Choose({"a1"});
    // With two sub-parameters selected Replace stays enabled, while copying and moving are
    // disabled.
    SelectNodes(tree, {Node(tree, 0), Node(tree, 1)});
    TQORIdleHub::Get().RunIdle();
    EXPECT_TRUE(pane->Replace_Button->isEnabled());
    EXPECT_FALSE(pane->Copy_Action->isEnabled());
    EXPECT_FALSE(pane->MoveUp_Action->isEnabled());
    // With no sub-parameter left neither of the two may stay checked, so B's grouped state must
    // not linger.
    pane->ClearSelection();
    TQORIdleHub::Get().RunIdle();
    EXPECT_FALSE(pane->Grouped_Action->isChecked());
    EXPECT_FALSE(pane->Ungrouped_Action->isChecked());
    EXPECT_FALSE(pane->Grouped_Action->isEnabled());
}

// The toolbar's buttons show a picture and no text, so each needs a picture even where the
// desktop has no icon theme (as under the tests' platform).
TEST_F(MultiPaneTest, EveryToolbarButtonShowsAPicture)
{
    TKeysMultiPane* pane = Open(1);
    for (QAction* action : {pane->Grouped_Action, pane->Ungrouped_Action, pane->Hidden_Action,
                            pane->MoveUp_Action, pane->MoveDown_Action, pane->Copy_Action}) {
        EXPECT_FALSE(action->icon().isNull()) << action->objectName().toStdString();
        // An icon that is not null can still have nothing to draw at this size, so the picture
        // itself is checked too.
        EXPECT_FALSE(action->icon().pixmap(16, 16).isNull()) << action->objectName().toStdString();
    }
}

class MultiPaneDialogTest : public DialogTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, since the registrations below build on it.
        DialogTest::SetUp();
        // The dialog makes its pane itself, so the class has to be registered; the tests above
        // create theirs directly through MakePane.
        RegisterPaneClass(TKeysMultiPane::PaneClass());
        Register("TKeysMultiPane", "TKeysMultiPane");
    }
};

// Closing while a name is edited: OK commits the edit, Cancel drops it; either way the
// dialog stays open until asked again.
TEST_F(MultiPaneDialogTest, ClosingWhileANameIsEditedEndsTheEditFirst)
{
    for (const int result : {MURResultOK, MURResultCancel}) {
        SCOPED_TRACE(result);
        Par = std::make_unique<TTestMulti>(Survey.get());
        Par->Add("A", {"a1"});
        Par->Add("B", {"a2"});
        Par->SetComplexMode(1);
        // Stays false if the script never runs, so a dialog that was not shown fails the test
        // instead of passing unnoticed.
        bool stayedOpen = false;
        // The script is set up beforehand because ExecuteParDialog returns only when the dialog
        // has closed.
        WhenShown([&](TMURParDialogForm& dialog) {
            auto* pane = static_cast<TKeysMultiPane*>(dialog.Pane());
            QTreeWidget* tree = pane->SubPar_TreeView;
            // The line edit is looked up through QApplication::focusWidget, which needs the dialog
            // to be the active window.
            QApplication::setActiveWindow(&dialog);
            tree->setFocus();
            SelectNodes(tree, {Node(tree, 0)});
            QTest::keyClick(tree, Qt::Key_F2);
            auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            ASSERT_NE(editor, nullptr);
            editor->setText("Named");
            // This first request ends the edit and leaves the dialog open; the second one below
            // closes it.
            dialog.done(result);
            stayedOpen = dialog.isVisible();
            EXPECT_FALSE(pane->IsEditingName());
            if (result == MURResultCancel)
                TQORIdleHub::Get().RunIdle();
            dialog.done(result == MURResultOK ? MURResultOK : MURResultCancel);
        });
        ExecuteParDialog(*Par, "", true, true, nullptr, nullptr);
        EXPECT_TRUE(stayedOpen);
        // The name typed is kept with OK. With Cancel the parameter still has "A".
        EXPECT_EQ(Par->SubPars()[0]->GetName(), result == MURResultOK ? "Named" : "A");
    }
}

// The switch between the forms makes a new pane over the same parameter: nothing is lost.
TEST_F(MultiPaneDialogTest, ASwitchOfFormsLosesNothing)
{
    Par->Add("A", {"a1", "a2"});
    Par->SetComplexMode(1);
    WhenShown([&](TMURParDialogForm& dialog) {
        auto* complex = static_cast<TKeysMultiPane*>(dialog.Pane());
        EXPECT_EQ(DescribeTree(complex->SubPar_TreeView), "A{1}[a1,a2]");
        ASSERT_TRUE(dialog.SimpleComplexButton->isEnabled());
        dialog.SimpleComplexButton->click();
        // The click replaced the pane, so it is fetched anew; the pointer to the complex one must
        // not be used any more.
        auto* simple = static_cast<TKeysMultiPane*>(dialog.Pane());
        EXPECT_FALSE(simple->IsComplexForm());
        EXPECT_EQ(DescribeTree(simple->SubPar_TreeView), "A{1}[a1,a2]");
        simple->Choose({"b1"});
        // In the simple form b1 joins the sub-parameter that is there, so the complex pane made
        // next shows one node with three elements.
        simple->AddSelected();
        dialog.SimpleComplexButton->click();
        auto* again = static_cast<TKeysMultiPane*>(dialog.Pane());
        EXPECT_EQ(DescribeTree(again->SubPar_TreeView), "A{1}[a1,a2,b1]");
        dialog.done(MURResultOK);
    });
    EXPECT_EQ(ExecuteParDialog(*Par, "", true, true, nullptr, nullptr), MURResultOK);
    // Checked after the dialog has closed, so it covers what OK leaves in the parameter as well as
    // what the panes showed.
    EXPECT_EQ(DescribePar(*Par), "A(a1,a2,b1)");
}

} // namespace
