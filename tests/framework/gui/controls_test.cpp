/*
 * Exercises the helpers around Qt edits, tabs, lists, trees, combo boxes, tool buttons and file
 * dialogs, and the scoped lock on a widget's painting. The tests call a helper on real widgets and
 * then read the widget's own state back, so a running QApplication is needed. The tree tests share
 * a fixture that ties nodes to objects living outside the tree, so the tree can be torn down and
 * rebuilt in another order while the objects stay the same. The combo box and file dialog tests
 * show their windows and wait on the event loop before they measure or list.
 */
#include "framework/gui/controls.h"

#include "framework/files.h"
#include "framework/gui/file_dialog.h"
#include "framework/gui/pane.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QMenu>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace {

TEST(EditHelpers, DigitKeysAndClampedValues)
{
    struct TKey {
        QChar Key;
        QChar Passed;
    };
    // FilterDigitKey edits the key in place: digits and backspace pass unchanged, while a refused
    // key becomes the null character. The minus sign is refused too, so a negative number cannot
    // be typed through this filter.
    const TKey keys[] = {{'7', '7'}, {'0', '0'}, {'\b', '\b'}, {'a', QChar(0)}, {'-', QChar(0)}, {' ', QChar(0)}};
    for (const TKey& k : keys) {
        QChar key = k.Key;
        FilterDigitKey(key);
        EXPECT_EQ(key, k.Passed) << int(k.Key.unicode());
    }

    struct TCase {
        const char* Text;
        const char* After;
    };
    // Text that is empty or not a number ends at the lower bound, here 1. Numbers outside 1 to 10
    // move to the nearer bound, so 25 becomes 10 and 0 becomes 1, and the bounds themselves are
    // allowed.
    const TCase cases[] = {{"", "1"}, {"25", "10"}, {"abc", "1"}, {"0", "1"}, {"7", "7"}, {"10", "10"}};
    QLineEdit edit;
    for (const TCase& c : cases) {
        edit.setText(c.Text);
        ClampEditInt(&edit, 1, 10);
        EXPECT_EQ(edit.text(), c.After) << c.Text;
    }
    // Text that does not parse gives the caller's fallback, here -5. The 42 read next shows that
    // the earlier clamp to 1 to 10 leaves no lasting limit on the edit.
    edit.setText("x");
    EXPECT_EQ(ReadEditInt(&edit, -5), -5);
    edit.setText("42");
    EXPECT_EQ(ReadEditInt(&edit, -5), 42);
}

TEST(TabHelpers, CtrlTabCyclesAndWraps)
{
    QTabBar tabs;
    for (const char* name : {"one", "two", "three"})
        tabs.addTab(name);
    struct TCase {
        int Start;
        int Key;
        Qt::KeyboardModifiers Modifiers;
        bool Acted;
        int After;
    };
    // Qt usually reports Shift+Tab as Key_Backtab, but Key_Tab with Shift has to step back as
    // well; both go from 0 round to 2. Without Ctrl, or with another key, the helper returns false
    // and leaves the current tab alone.
    const TCase cases[] = {
        {0, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, true, 2},
        {0, Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier, true, 2},
        {2, Qt::Key_Tab, Qt::ControlModifier, true, 0},
        {1, Qt::Key_Tab, Qt::ControlModifier, true, 2},
        {1, Qt::Key_Tab, Qt::NoModifier, false, 1},
        {1, Qt::Key_Right, Qt::ControlModifier, false, 1},
    };
    for (const TCase& c : cases) {
        tabs.setCurrentIndex(c.Start);
        EXPECT_EQ(CycleTabsByKey(&tabs, c.Key, c.Modifiers), c.Acted) << c.Start << " " << c.Key;
        EXPECT_EQ(tabs.currentIndex(), c.After) << c.Start << " " << c.Key;
    }

    // With a single tab a wrap would land on the same tab, so the helpers report that nothing was
    // done.
    QTabBar single;
    single.addTab("only");
    EXPECT_FALSE(CycleTabsByKey(&single, Qt::Key_Tab, Qt::ControlModifier));
    EXPECT_FALSE(SelectPrevTab(&single));
    EXPECT_EQ(single.currentIndex(), 0);
}

TEST(ListHelpers, CheckMarksSelectionAndAttachedObjects)
{
    QListWidget list;
    // Passing the list to the constructor appends the item and gives the list ownership of it. The
    // marks start as "-x-".
    for (int i = 0; i < 3; ++i) {
        auto* item = new QListWidgetItem(QString::number(i), &list);
        item->setCheckState(i == 1 ? Qt::Checked : Qt::Unchecked);
    }
    auto states = [&] {
        QString s;
        for (int i = 0; i < list.count(); ++i)
            s += list.item(i)->checkState() == Qt::Checked ? 'x' : '-';
        return s;
    };
    // The second argument picks the action: 2 inverts ("-x-" becomes "x-x"), 0 checks everything
    // and 1 clears everything. Each call starts from the marks the previous one left, so the order
    // of the calls matters.
    CheckListViewItems(&list, 2);
    EXPECT_EQ(states(), "x-x");
    CheckListViewItems(&list, 0);
    EXPECT_EQ(states(), "xxx");
    CheckListViewItems(&list, 1);
    EXPECT_EQ(states(), "---");

    // Nothing has been selected up to here, so the helper has to choose the first row itself.
    EnsureListViewSelection(&list);
    ASSERT_EQ(list.selectedItems().size(), 1);
    EXPECT_EQ(list.selectedItems()[0], list.item(0));

    TQORObject plain;
    TQORObjectList derived;
    SetItemObject(list.item(0), &plain);
    SetItemObject(list.item(1), &derived);
    EXPECT_TRUE(ListItemHasData(list.item(0)));
    EXPECT_FALSE(ListItemHasData(list.item(2)));
    EXPECT_FALSE(ListItemHasData(nullptr));
    // The type test accepts base classes: the object list passes both as itself and as TQORObject.
    // The plain object does not pass as a list, and an item with nothing attached fails even the
    // base test.
    EXPECT_TRUE(ListItemDataIs<TQORObject>(list.item(1)));
    EXPECT_TRUE(ListItemDataIs<TQORObjectList>(list.item(1)));
    EXPECT_FALSE(ListItemDataIs<TQORObjectList>(list.item(0)));
    EXPECT_FALSE(ListItemDataIs<TQORObject>(list.item(2)));
}

// A tree of objects, built in one of two orders.
class TreeStateTest : public ::testing::Test {
protected:
    // name, parent (-1 top level)
    void Build(const std::vector<std::pair<int, int>>& nodes)
    {
        // Clearing deletes the old nodes, so the pointers in Made_ are stale until the new vector
        // replaces them at the end.
        Tree_.clear();
        std::vector<QTreeWidgetItem*> made(Objects_.size(), nullptr);
        for (auto [object, parent] : nodes) {
            // A parent must be listed before its children, because its node is looked up in what
            // has been made so far. Listed too late, the parent would still be null and the child
            // would never join the tree.
            auto* item = parent < 0 ? new QTreeWidgetItem(&Tree_) : new QTreeWidgetItem(made[static_cast<size_t>(parent)]);
            item->setText(0, QString("node %1").arg(object));
            SetItemObject(item, Objects_[static_cast<size_t>(object)].get());
            made[static_cast<size_t>(object)] = item;
        }
        Made_ = made;
    }
    // Valid until the tree is next cleared or built. An object left out of the last Build gives
    // null.
    QTreeWidgetItem* Node(int object) { return Made_[static_cast<size_t>(object)]; }

    void SetUp() override
    {
        // Build sizes its table by Objects_ and indexes into it, so object numbers run from 0 to
        // 5.
        for (int i = 0; i < 6; ++i)
            Objects_.push_back(std::make_unique<TQORObject>());
    }

    // Declared before the tree, so the objects are destroyed after the nodes that were tied to
    // them.
    std::vector<std::unique_ptr<TQORObject>> Objects_;
    std::vector<QTreeWidgetItem*> Made_;
    QTreeWidget Tree_;
};

TEST_F(TreeStateTest, LayoutRestoredAfterARebuildInAnotherOrderFollowsTheObjects)
{
    // 0 (1, 2 (3)), 4 (5)
    Build({{0, -1}, {1, 0}, {2, 0}, {3, 2}, {4, -1}, {5, 4}});
    EXPECT_EQ(TreeNodeAbsoluteIndex(Node(4)), 4); // collapsed nodes count too
    Node(2)->setExpanded(true); // inside a collapsed node
    Node(4)->setExpanded(true);
    Tree_.setCurrentItem(Node(5));
    // Node 2 counts although its parent is collapsed and it cannot be seen.
    EXPECT_EQ(CountExpandedNodes(&Tree_), 2);
    TQORTreeViewLayout layout;
    layout.StoreFrom(&Tree_);
    // Indexes run depth first over the whole tree. This first build lists the nodes in that very
    // order, so index and object number agree.
    EXPECT_EQ(layout.SelectedIndex(), 5);
    EXPECT_EQ(layout.ExpandedIndexes(), (std::vector<int>{2, 4}));

    // 4 (5), 0 (2 (3), 1)
    Build({{4, -1}, {5, 4}, {0, -1}, {2, 0}, {3, 2}, {1, 0}});
    // The nodes now stand in the order 4, 5, 0, 2, 3, 1. Going by the stored indexes alone would
    // select node 1 (index 5) and expand nodes 0 and 3 (indexes 2 and 4), so the layout has to
    // find its nodes by their objects.
    layout.RestoreTo(&Tree_);
    EXPECT_EQ(Tree_.currentItem(), Node(5));
    for (int object = 0; object < 6; ++object)
        EXPECT_EQ(Node(object)->isExpanded(), object == 2 || object == 4) << object;
}

TEST_F(TreeStateTest, PathRestoredByObjectsOrCaptions)
{
    Build({{0, -1}, {1, 0}, {2, 0}, {3, 2}, {4, -1}});
    Tree_.setCurrentItem(Node(3));
    TQORTreeViewPath path(&Tree_);
    // The path runs from the current node up to the top level: node 3, node 2, node 0.
    ASSERT_EQ(path.Path().size(), 3u);
    EXPECT_EQ(path.Path().front().Caption, "node 3");

    // Positions no longer lead to node 3: the first top-level node is now 4, which has no
    // children.
    Build({{4, -1}, {0, -1}, {2, 0}, {1, 0}, {3, 2}});
    path.RestoreTo(&Tree_);
    EXPECT_EQ(Tree_.currentItem(), Node(3));

    // Nodes without objects match by caption; the walk stops at the deepest match.
    Tree_.clear();
    auto* top = new QTreeWidgetItem(&Tree_, QStringList{"Reports"});
    auto* mid = new QTreeWidgetItem(top, QStringList{"2024"});
    new QTreeWidgetItem(mid, QStringList{"Spring"});
    Tree_.setCurrentItem(mid->child(0));
    TQORTreeViewPath byCaption(&Tree_);
    Tree_.clear();
    top = new QTreeWidgetItem(&Tree_, QStringList{"Reports"});
    mid = new QTreeWidgetItem(top, QStringList{"2024"});
    new QTreeWidgetItem(mid, QStringList{"Autumn"});
    // The two upper captions are found again but "Spring" is not, so the middle node becomes
    // current instead of the selection being lost.
    byCaption.RestoreTo(&Tree_);
    EXPECT_EQ(Tree_.currentItem(), mid);
}

TEST(TreeHelpers, NodeImagesReachTheDescendants)
{
    QTreeWidget tree;
    QPixmap red(8, 8), blue(8, 8);
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    SetTreeImages(&tree, {QIcon(red), QIcon(blue)});
    auto* top = new QTreeWidgetItem(&tree);
    auto* child = new QTreeWidgetItem(top);
    // The deep call sets the image on the node and what lies below it. The plain call further down
    // changes its own node only, so the child keeps image 1 while the top goes to 0.
    SetTreeNodeImageDeep(top, 1);
    EXPECT_EQ(TreeNodeImage(top), 1);
    EXPECT_EQ(TreeNodeImage(child), 1);
    EXPECT_FALSE(child->icon(0).isNull());
    SetTreeNodeImage(top, 0);
    EXPECT_EQ(TreeNodeImage(top), 0);
    EXPECT_EQ(TreeNodeImage(child), 1);
}

TEST(ComboHelpers, DropDownFitsTheItemsWithinTheScreen)
{
    QComboBox box;
    box.resize(120, 24);
    box.move(0, 0);
    box.show();
    // The width limit depends on where the box stands on the screen, so the window must really be
    // up before anything is measured.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    box.addItem("short");
    EXPECT_EQ(ComboDropDownWidth(&box), 120); // never narrower than the box

    const QString longText = "A rather long item text that is much wider than the box   ";
    box.addItem(longText);
    // The width is that of the text without its outer blanks, plus ten spaces of room. The blanks
    // at the end of the long text are there to prove the trimming.
    const int wanted = box.fontMetrics().horizontalAdvance(longText.trimmed() + QString(10, ' '));
    const QRect screen = box.screen()->geometry();
    // QRect::right() is the last column inside the screen, hence the + 1. With a screen from 0 to
    // 1919 and the box at 300, the list may be 1919 + 1 - 300 - 10 = 1610 pixels wide.
    const int limit = screen.right() + 1 - box.mapToGlobal(QPoint(0, 0)).x() - 10;
    EXPECT_EQ(ComboDropDownWidth(&box), std::max(std::min(wanted, limit), 120));

    box.addItem(QString(2000, 'W'));
    EXPECT_EQ(ComboDropDownWidth(&box), limit);
    FitComboDropDown(&box, true);
    EXPECT_EQ(box.view()->minimumWidth(), limit);
    EXPECT_GE(box.maxVisibleItems(), 8);
}

TEST(ToolButtons, BoundButtonKeepsItsOwnIconAndShowsNoText)
{
    QPixmap own(16, 16), other(16, 16);
    own.fill(Qt::green);
    other.fill(Qt::magenta);
    QToolButton button;
    button.setIcon(QIcon(own));
    // The cache key stays the same as long as the icon's contents do, so comparing keys shows
    // whether the button has taken over the action's icon.
    const qint64 ownKey = button.icon().cacheKey();
    QAction action(QIcon(other), "Open survey");
    BindToolButton(&button, &action);
    EXPECT_EQ(button.icon().cacheKey(), ownKey);
    EXPECT_EQ(button.toolButtonStyle(), Qt::ToolButtonIconOnly);

    // Any change to the action could bring its icon across to the button again, so several are
    // made before the key is compared. The enabled state, in contrast, must follow the action.
    action.setEnabled(false);
    action.setIcon(QIcon(other));
    action.setText("Open another survey");
    EXPECT_EQ(button.icon().cacheKey(), ownKey);
    EXPECT_FALSE(button.isEnabled());
    int triggered = 0;
    QObject::connect(&action, &QAction::triggered, [&] { ++triggered; });
    // A disabled button ignores click(), so the action is enabled first. The count of exactly 1
    // also rules out the action being fired twice for one click.
    action.setEnabled(true);
    button.click();
    EXPECT_EQ(triggered, 1);

    QMenu menu;
    SetToolButtonMenu(&button, &menu);
    EXPECT_EQ(button.menu(), &menu);
    // In this mode the menu opens from the arrow part, and a click on the button itself still
    // triggers the action.
    EXPECT_EQ(button.popupMode(), QToolButton::MenuButtonPopup);
}

TEST(FileDialogFilters, ConversionToTheDialogsNameFilters)
{
    struct TCase {
        const char* Filter;
        QStringList Names;
    };
    // A description that already ends in its mask is not given a second one, only Qt's spacing:
    // "*.wqt;*.wct" becomes "*.wqt *.wct". Brackets holding something else, as in "Surveys (old)",
    // do not count as a mask, so the mask is added after them. "*.*" turns into "*", since Qt
    // would otherwise ask for a dot in the name.
    const TCase cases[] = {
        {"Report files (*.wrp)|*.wrp|All files (*.*)|*.*", {"Report files (*.wrp)", "All files (*)"}},
        {"Reports|*.wrp", {"Reports (*.wrp)"}},
        {"Definitions (*.wqt;*.wct)|*.wqt;*.wct", {"Definitions (*.wqt *.wct)"}},
        {"Surveys (old)|*.wsv", {"Surveys (old) (*.wsv)"}},
        {"", {}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(QtNameFilters(ParseDialogFilter(c.Filter)), c.Names) << c.Filter;
}

// The dialog completes typed names before its overwrite question and lists files whose
// extension is written in capitals.
TEST(FileDialogFilters, QtDialogIsSetUpFromTheRequest)
{
    std::string tmpl = (fs::temp_directory_path() / "qor-filedialog-XXXXXX").string();
    // mkdtemp writes the final name over the X characters, so the path is taken from the string
    // only after this call.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    const fs::path dir = tmpl;
    // The temporary streams close at the end of their statements, so both files are complete
    // before the dialog looks at the directory.
    std::ofstream(dir / "REPORT.WRP") << "x";
    std::ofstream(dir / "notes.txt") << "x";

    TQORFileDialogRequest request;
    request.Kind = TQORFileDialogRequest::Save;
    request.Title = "Save report";
    request.Filters = ParseDialogFilter("Report files (*.wrp)|*.wrp|All files (*.*)|*.*");
    request.DefaultExt = "wrp";
    request.InitialDir = dir.string();
    request.Options = QORDlgOverwritePrompt | QORDlgPathMustExist;
    // Created without a parent, so the unique_ptr is the only owner.
    std::unique_ptr<QFileDialog> dialog(TQORQtFileDialogService::CreateDialog(request, nullptr));
    EXPECT_EQ(dialog->defaultSuffix(), "wrp");
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_FALSE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(dialog->windowTitle(), "Save report");
    EXPECT_EQ(dialog->selectedNameFilter(), "Report files (*.wrp)");
    EXPECT_EQ(fs::path(dialog->directory().absolutePath().toStdString()), dir);

    // The dialog's listing under the report filter shows the capitalised report file only.
    dialog->show();
    // "listView" is the object name inside Qt's own dialog widget; a native platform dialog would
    // have no such child.
    auto* view = dialog->findChild<QAbstractItemView*>("listView");
    ASSERT_NE(view, nullptr);
    QStringList listed;
    // Qt reads the directory in the background, so the listing is polled for up to 100 times 20
    // ms, about two seconds, and the loop ends at the first non-empty result.
    for (int tries = 0; tries < 100 && listed.isEmpty(); ++tries) {
        QTest::qWait(20);
        listed.clear();
        const QModelIndex root = view->rootIndex();
        for (int row = 0; row < view->model()->rowCount(root); ++row)
            listed << view->model()->index(row, 0, root).data().toString();
    }
    EXPECT_EQ(listed, QStringList{"REPORT.WRP"});
    dialog->reject();
    // The error_code overload does not throw, so a failed clean-up does not fail the test.
    std::error_code ec;
    fs::remove_all(dir, ec);
}

} // namespace

// Painting switched off for a scope comes back exactly as it was, however the locks meet.
TEST(UpdatesLock, PaintingComesBackAfterNestedAndInheritedLocks)
{
    QWidget parent;
    auto* child = new QWidget(&parent);

    {   // The child locked while its parent's painting is off (the parent's own lock).
        TQORUpdatesLock outer(&parent);
        // Qt passes a parent's switched-off painting on to its children, so the child reads as off
        // without having a lock of its own.
        EXPECT_FALSE(child->updatesEnabled());
        { TQORUpdatesLock inner(child); }
        EXPECT_FALSE(child->updatesEnabled());
    }
    EXPECT_TRUE(parent.updatesEnabled());
    // The inner lock found the child already off, but only through its parent. Had it switched the
    // child off explicitly when it ended, the child would stay off here after the parent came
    // back.
    EXPECT_TRUE(child->updatesEnabled());

    {   // Two locks on one widget: the inner one ending leaves it off.
        TQORUpdatesLock outer(child);
        { TQORUpdatesLock inner(child); }
        EXPECT_FALSE(child->updatesEnabled());
    }
    EXPECT_TRUE(child->updatesEnabled());

    // A widget switched off by its owner stays off after a lock.
    child->setUpdatesEnabled(false);
    { TQORUpdatesLock lock(child); }
    EXPECT_FALSE(child->updatesEnabled());
}
