// Pivoting a table by mouse: toolbox headers dragged onto the column, row and layer docks,
// dock headers moved and dropped outside, the grey panes of placed parameters, the item
// lists of the dimension panes, the toolbox's place on the screen and its end; then the pivot
// edit mode of a table pane in its report window: the table laid out by dragging and computed
// at the end of the mode, the ways the mode ends, a language switch in it, and the pane's
// idle step.
#include "rep_window_fixture.h"

#include "framework/gui/grid.h"
#include "framework/lang.h"
#include "parameters/par_list.h"
#include "shell/report/pivot.h"
#include "shell/report/rep_panes.h"
#include "shell/report/table_commands.h"
#include "shell/report/table_model.h"
#include "shell/report/table_pane.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <QWidgetAction>

#include <algorithm>

namespace {

// A parameter with a given number of items labelled "1", "2", ...
class TCountPar : public TMURPar {
public:
    TCountPar(TMUBSurvey* survey, int count) : TMURPar(survey), Count_(count) {}
    int GetCount() const override { return Count_; }
    // Indexes count from 0 and labels from 1, so index 0 gives "1" and a parameter of five items
    // reads "1" to "5". The expected item lists in the tests can therefore be read as positions.
    std::string GetItemLabelAt(int index) const override { return std::to_string(index + 1); }
    std::string GetKindName() const override { return Tr("<PLK>Pozycje<ENU>Items"); }

private:
    int Count_;
};

// A press held long enough to drag.
constexpr int DragHoldMs = 220;

// Holds the press on the header for holdMs. The hold timer may tick late on a loaded machine:
// a hold long enough to drag a draggable header then waits on until its drag has begun.
void Hold(TMURPivotHeaderPanel* header, int holdMs)
{
    // The wait runs the event loop, so the header's hold timer can fire during it; a plain sleep
    // would keep the timer from ticking.
    QTest::qWait(holdMs);
    // A press shorter than DragHoldMs, or one on a header that is not draggable, must start no
    // drag. Waiting for one would use up the whole limit below and then fail.
    if (holdMs >= DragHoldMs && header->Draggable) {
        // The wait returns as soon as the drag has begun; 10000 ms is only the upper limit. A miss
        // is recorded and the drag goes on, so the caller's own checks still run.
        EXPECT_TRUE(QTest::qWaitFor([&] { return TMURPivotHeaderPanel::Dragged() == header; }, 10000));
    }
}

// Presses the header at (5, 5), holds it for holdMs, moves to the global point and releases
// there.
void Drag(TMURPivotHeaderPanel* header, QPoint global, int holdMs = DragHoldMs)
{
    // A failed assertion leaves this helper only, not the test that called it, so the caller goes
    // on to its layout checks.
    ASSERT_NE(header, nullptr);
    const QPoint press(5, 5);
    QTest::mousePress(header, Qt::LeftButton, {}, press);
    Hold(header, holdMs);
    // The move and the release go to the pressed header, as its mouse grab would have it, wherever
    // the cursor is. The mapped point may lie far outside the header and have negative
    // coordinates.
    QTest::mouseMove(header, header->mapFromGlobal(global));
    QTest::mouseRelease(header, Qt::LeftButton, {}, header->mapFromGlobal(global));
    // Objects given to deleteLater are destroyed only when their DeferredDelete events are
    // delivered. The test runs no event loop of its own at this point, so it delivers them here
    // and later checks find no dying headers.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The point may lie outside the widget: Global(Rows, 10, -15) is 15 pixels above the row dock,
// which is how the cases aim at the strips around a dock.
QPoint Global(QWidget* w, int x, int y) { return w->mapToGlobal(QPoint(x, y)); }

// Long captions in list order, joined by commas without spaces; an empty list gives an empty
// string.
std::string Captions(const TMURParList& list)
{
    std::string s;
    for (int i = 0; i < list.Count(); ++i)
        s += (i ? "," : "") + list.GetPar(i)->GetLongCaption();
    return s;
}

// "columns / rows / layers" by long caption.
std::string LayoutOf(const TMURRepElemTable& table)
{
    // An empty list leaves its part empty but keeps the separators. Sex in the columns and age in
    // the rows give "sex / age / ", and sex alone in the columns gives "sex /  / " with two spaces
    // in the middle. The expected layouts depend on these spaces.
    return Captions(table.ColParams()) + " / " + Captions(table.RowParams()) + " / " + Captions(table.LayerParams());
}

// The toolbox header of the parameter with the long caption.
TMURPivotHeaderPanel* ToolHeaderOf(const TMURPivotToolboxForm& toolbox, const std::string& caption)
{
    for (TMURPivotDimPane* pane : toolbox.Panes())
        if (pane->Par().GetLongCaption() == caption)
            return pane->Header;
    // The null returned after this failure stops Drag at its own check, so a missing pane is
    // reported by name before anything is pressed.
    ADD_FAILURE() << "no toolbox pane " << caption;
    return nullptr;
}

// Three dock sites on a bare host widget, all editing the one table of an open report, with a
// toolbox beside them. The fixture supplies the sites' and the toolbox's callbacks itself and
// counts their calls, so the tests can check how often a change or a close is reported as well as
// the resulting layout.
class PivotTest : public RepWindowTest {
protected:
    void SetUp() override
    {
        RepWindowTest::SetUp();
        // Index 1 makes the first table the current element. The unchecked cast of the current
        // element below relies on it.
        Window = Open(DemoReport([](TMURRep& r) { r.SelectedIndex = 1; }));
        Table = static_cast<TMURRepElemTable*>(Window->GetCurrentElement());
        Analysis = static_cast<TMURRepElemAnalysis*>(Table->ParentElem());
        Host = std::make_unique<QWidget>();
        Host->setGeometry(100, 100, 600, 400);
        Cols = new TMURPivotDockSite(Host.get(), TMURPivotDockKind::Columns, *Table);
        Rows = new TMURPivotDockSite(Host.get(), TMURPivotDockKind::Rows, *Table);
        Layers = new TMURPivotDockSite(Host.get(), TMURPivotDockKind::Layers, *Table);
        // The gaps between the docks matter. A drop 15 pixels above the row dock falls at y 185 of
        // the host and one 115 pixels down the column dock at y 155, each outside every dock's
        // rectangle; point (5, 5) of the host is far from all three.
        Cols->setGeometry(300, 40, 200, 100);
        Rows->setGeometry(40, 200, 200, 100);
        Layers->setGeometry(40, 340, 500, 40);
        for (TMURPivotDockSite* site : {Cols, Rows, Layers}) {
            // Every site reports here, so a header moved from one dock to another is counted
            // twice: once by the site that loses it and once by the site that takes it.
            site->OnChanged = [this] {
                ++Changes;
                Window->SetModified(true);
                // The toolbox does not exist yet while the sites are first built, and it may be
                // gone after a close; the QPointer is null in both cases.
                if (Toolbox)
                    Toolbox->UpdateDims();
            };
            // Headers are made from the table's lists as they stand now. Code that changes the
            // lists directly has to call this again, as the reset in the drop test does.
            site->BuildHeaders();
        }
        Host->show();
        Toolbox = new TMURPivotToolboxForm(Window);
        Toolbox->FormCreate();
        // The end of the mode as the tests see it: the close is counted, the analysis leaves the
        // mode, then each of its tables is calculated once. Children of the analysis that are not
        // tables are passed over.
        Toolbox->OnToolboxClosed = [this] {
            ++Closed;
            Analysis->PivotMode = false;
            for (int i = 0; i < Analysis->ChildCount(); ++i)
                if (auto* t = dynamic_cast<TMURRepElemTable*>(Analysis->GetChild(i)))
                    Window->CalculateTableElem(*t);
        };
        Toolbox->show();
        // The toolbox keeps the address of Position and writes the index of the open pane there.
        // Position must outlive it, which TearDown ensures by deleting the toolbox while the
        // fixture still exists.
        Toolbox->Build(Window, Table, &Position, &Analysis->ParList());
        Analysis->PivotMode = true;
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The toolbox goes first, before the docks and before the window that is its parent. A
        // test may already have closed or deleted it; the pointer is then null and the delete does
        // nothing.
        delete Toolbox.data();
        Host.reset();
        RepWindowTest::TearDown();
    }

    TMURPivotHeaderPanel* ToolHeader(const std::string& caption) const { return ToolHeaderOf(*Toolbox, caption); }
    // An index without a pane throws from at(), which ends the test as a failure instead of
    // reading past the vector.
    TMURPivotDimPane* ToolPane(int index) const { return Toolbox->Panes().at(static_cast<std::size_t>(index)); }
    std::string Layout() const { return LayoutOf(*Table); }

    TMURRepWindow_Form* Window = nullptr;
    TMURRepElemTable* Table = nullptr;
    TMURRepElemAnalysis* Analysis = nullptr;
    std::unique_ptr<QWidget> Host;
    TMURPivotDockSite* Cols = nullptr;
    TMURPivotDockSite* Rows = nullptr;
    TMURPivotDockSite* Layers = nullptr;
    // Turns null by itself when the toolbox is destroyed, whoever destroys it, so testing the
    // pointer is how a test tells that the toolbox has gone.
    QPointer<TMURPivotToolboxForm> Toolbox;
    int Position = 0;
    // Calls of OnChanged from all three sites together, set back to 0 before each case of the drop
    // test.
    int Changes = 0;
    int Closed = 0;
};

// Each case starts again from sex in the columns and age in the rows, so the cases do not depend
// on their order. After the drag the layout, the number of reported changes and the header counts
// of all docks must agree.
TEST_F(PivotTest, DropsAndUndocksByMouse)
{
    const std::string sex = Analysis->ParList().GetPar(0)->GetLongCaption();
    const std::string age = Analysis->ParList().GetPar(1)->GetLongCaption();
    const std::string stats = Analysis->ParList().GetPar(2)->GetLongCaption();
    const std::string start = sex + " / " + age + " / ";
    ASSERT_EQ(Layout(), start);
    struct TCase {
        const char* Name;
        std::function<void()> Act;
        std::string Layout;
        int Changes;
    };
    // The actions look their headers up when they run, not when this list is made: the reset
    // before each case rebuilds the headers, and a pointer taken here would no longer be valid.
    const std::vector<TCase> cases = {
        {"a pivotable column parameter added to the rows, below the last",
         [&] { Drag(ToolHeader(sex), Global(Rows, 10, 95)); }, sex + " / " + age + "," + sex + " / ", 1},
        {"a drop on the row dock's upper influence strip inserts first",
         [&] { Drag(ToolHeader(sex), Global(Rows, 10, -15)); }, sex + " / " + sex + "," + age + " / ", 1},
        {"a column header dropped below the last column header appends",
         [&] { Drag(ToolHeader(age), Global(Cols, 10, 90)); }, sex + "," + age + " / " + age + " / ", 1},
        {"the column dock's influence reaches below it",
         [&] { Drag(ToolHeader(age), Global(Cols, 10, 115)); }, sex + "," + age + " / " + age + " / ", 1},
        {"a header dropped outside all docks leaves the table",
         [&] { Drag(Cols->Headers().at(0), Global(Host.get(), 5, 5)); }, " / " + age + " / ", 1},
        {"a dock header moved to another dock", [&] { Drag(Rows->Headers().at(0), Global(Cols, 10, 2)); },
         age + "," + sex + " /  / ", 2},
        {"a parameter goes into the layers once",
         [&] {
             // The first drop puts age into the layers. The second drop of the same parameter is
             // refused and reports nothing, hence one change for two drags.
             Drag(ToolHeader(age), Global(Layers, 200, 10));
             Drag(ToolHeader(age), Global(Layers, 300, 10));
         },
         start + age, 1},
        {"a released press shorter than the hold drags nothing",
         [&] { Drag(ToolHeader(sex), Global(Rows, 10, 10), 60); }, start, 0},
        {"a drop outside from the toolbox changes nothing",
         [&] { Drag(ToolHeader(sex), Global(Host.get(), 5, 5)); }, start, 0},
        {"a non-pivotable parameter goes into the table once",
         [&] {
             Drag(ToolHeader(stats), Global(Cols, 10, 90));
             TQORIdleHub::Get().RunIdle();
             EXPECT_FALSE(ToolHeader(stats)->Draggable);
             // The header is no longer draggable, so Hold does not wait for a drag to begin. The
             // press, move and release must leave the layout as the first drop made it and add no
             // second change.
             Drag(ToolHeader(stats), Global(Rows, 10, 90));
         },
         sex + "," + stats + " / " + age + " / ", 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Back to the table's own layout.
        Table->ColParams().Clear();
        Table->RowParams().Clear();
        Table->LayerParams().Clear();
        Table->ColParams().AddRef(Analysis->ParList().GetPar(0));
        Table->RowParams().AddRef(Analysis->ParList().GetPar(1));
        // The lists were changed directly above, so the docks still hold the headers of the
        // previous case. They are rebuilt, and the toolbox is brought up to date, before a case
        // presses anything.
        for (TMURPivotDockSite* site : {Cols, Rows, Layers})
            site->BuildHeaders();
        Toolbox->UpdateDims();
        TQORIdleHub::Get().RunIdle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Counting starts after the reset, so that nothing the reset may have reported is charged
        // to the case.
        Changes = 0;
        c.Act();
        EXPECT_EQ(Layout(), c.Layout);
        EXPECT_EQ(Changes, c.Changes);
        // The dragged header is one value shared by all headers. If a drag stayed open here, the
        // next case would start in the middle of it.
        EXPECT_EQ(TMURPivotHeaderPanel::Dragged(), nullptr);
        // One header for each parameter in the list behind the dock: a dock not rebuilt after a
        // drop, or rebuilt twice, shows up here even when the layout itself is right.
        EXPECT_EQ(Cols->Headers().size(), static_cast<std::size_t>(Table->ColParams().Count()));
        EXPECT_EQ(Rows->Headers().size(), static_cast<std::size_t>(Table->RowParams().Count()));
        EXPECT_EQ(Layers->Headers().size(), static_cast<std::size_t>(Table->LayerParams().Count()));
        // The toolbox lists every active parameter whatever the table holds.
        EXPECT_EQ(Toolbox->Panes().size(), static_cast<std::size_t>(Analysis->ParList().CountActive()));
        // The label that carries the header's image during a drag must be gone from the host after
        // every outcome, whether the drop was taken, refused or never begun.
        EXPECT_TRUE(Host->findChildren<QLabel*>("PivotDragImage").isEmpty());
    }
    // The fixture's OnChanged sets this and no case clears it, so it shows that changes reached
    // the window, not which case made them.
    EXPECT_TRUE(Window->GetModified());
}

TEST_F(PivotTest, DimensionPanesListItemsAndTheAccordion)
{
    // Up to five items are listed whole. From six on the list keeps the first two and the last two
    // with "[...]" between them, so it never has more than five rows: six items lose only 3 and 4,
    // nine items lose 3 to 7. Five and six stand on the two sides of the limit.
    const struct {
        int Count;
        const char* Items;
    } cases[] = {{0, ""}, {5, "1,2,3,4,5"}, {6, "1,2,[...],5,6"}, {9, "1,2,[...],8,9"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Count);
        // Declared before the pane that is given it, so that the pane is destroyed first and never
        // outlives its parameter.
        TCountPar par(&DemoReportSurvey(), c.Count);
        TMURPivotDimPane pane(nullptr, nullptr, par);
        std::string items;
        for (int i = 0; i < pane.ObjectsTreeView->topLevelItemCount(); ++i)
            items += (i ? "," : "") + pane.ObjectsTreeView->topLevelItem(i)->text(0).toStdString();
        EXPECT_EQ(items, c.Items);
    }
    // The toolbox has no Cancel button.
    EXPECT_FALSE(Toolbox->CancelButton->isVisible());
    // Clicking a header opens its pane; the position stays with the analysis.
    EXPECT_TRUE(ToolPane(0)->ObjectsTreeView->isVisible());
    // A click is a press released at once, well under the hold time, so it opens the pane and
    // starts no drag.
    QTest::mouseClick(ToolPane(1)->Header, Qt::LeftButton);
    // The index is written through the pointer that SetUp gave to Build.
    EXPECT_EQ(Position, 1);
    EXPECT_FALSE(ToolPane(0)->ObjectsTreeView->isVisible());
    EXPECT_TRUE(ToolPane(1)->ObjectsTreeView->isVisible());
    // A closed pane shrinks to its header alone, which is 22 pixels high.
    EXPECT_EQ(ToolPane(0)->height(), 22);
}

// The item tree of a dimension pane acts as its header: a double click edits the parameter,
// the context menu is the header's.
TEST_F(PivotTest, TheItemTreeOfADimensionPaneActsAsItsHeader)
{
    TMURPivotDimPane* pane = ToolPane(0);
    ASSERT_TRUE(pane->ObjectsTreeView->isVisible());
    std::vector<std::string> edited;
    // The recorder keeps one caption for each edit, so comparing it with a list of one entry also
    // catches a double click that edits twice.
    pane->Header->OnEdit = [&](TMURPar& par) { edited.push_back(par.GetLongCaption()); };
    const std::string caption = pane->Par().GetLongCaption();
    // Reads the texts of the open menu and closes it. With no menu, or only a closed one left from
    // an earlier call, the result is empty.
    const auto menuTexts = [&]() -> std::vector<std::string> {
        // The menu is looked for under the header even when the event went to the item tree;
        // finding it there shows that the tree opens the header's own menu.
        auto* menu = pane->Header->findChild<QMenu*>("PivotHeader_PopupMenu");
        if (!menu || !menu->isVisible())
            return {};
        std::vector<std::string> texts;
        for (QAction* action : menu->actions())
            texts.push_back(action->text().toStdString());
        // Closed after reading, otherwise this menu would still be visible for the next target and
        // pass for one that target had opened.
        menu->close();
        return texts;
    };
    const auto contextMenu = [](QWidget* target) {
        // The event is delivered directly and the call returns before the menu is read, so this
        // works only while the menu is shown without waiting for a choice.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(8, 6),
                                target->mapToGlobal(QPoint(8, 6)));
        QApplication::sendEvent(target, &event);
    };
    contextMenu(pane->Header);
    const std::vector<std::string> headerMenu = menuTexts();
    // Without this check two empty lists would compare equal below, and the test would pass with
    // no menu at all.
    ASSERT_FALSE(headerMenu.empty());
    // A tree widget receives its mouse and context menu events through its viewport, so that is
    // the second target and not the tree itself.
    QWidget* const targets[] = {pane->Header, pane->ObjectsTreeView->viewport()};
    for (QWidget* target : targets) {
        SCOPED_TRACE(target->objectName().toStdString());
        edited.clear();
        QTest::mouseDClick(target, Qt::LeftButton, {}, QPoint(8, 6));
        EXPECT_EQ(edited, std::vector<std::string>{caption});
        contextMenu(target);
        EXPECT_EQ(menuTexts(), headerMenu);
    }
}

// A header's menu opens with the parameter's kind as its heading: bold text centred in a
// frame, as the headings of the table pane's menus, never chosen.
TEST_F(PivotTest, AHeadersMenuOpensWithTheKindAsItsHeading)
{
    for (TMURPivotDimPane* pane : Toolbox->Panes()) {
        SCOPED_TRACE(pane->Par().GetLongCaption());
        // The caller owns the menu built here and it is never shown; only its actions are
        // examined.
        std::unique_ptr<QMenu> menu(pane->Header->BuildPopupMenu());
        // The heading and at least one entry to choose.
        ASSERT_GE(menu->actions().size(), 2);
        auto* heading = qobject_cast<QWidgetAction*>(menu->actions().front());
        ASSERT_NE(heading, nullptr);
        // A disabled action cannot be triggered, by mouse or by keyboard.
        EXPECT_FALSE(heading->isEnabled());
        auto* label = qobject_cast<QLabel*>(heading->defaultWidget());
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text().toStdString(), pane->Par().GetKindName());
        EXPECT_EQ(label->alignment(), Qt::AlignCenter);
        EXPECT_NE(label->styleSheet().indexOf("font-weight: bold"), -1);
        EXPECT_NE(label->styleSheet().indexOf("border-radius"), -1);
    }
}

TEST_F(PivotTest, ChoosingAnotherElementClosesTheToolboxAndCalculatesTheAnalysisOnce)
{
    // The sum over the panes of all tables. With two tables it must be 2; a table calculated a
    // second time would make it 3.
    int calculations = 0;
    // Cleared by hand, so that finding it set at the end proves that closing the toolbox
    // calculated the table.
    for (int i = 0; i < Analysis->ChildCount(); ++i)
        static_cast<TMURRepElemTable*>(Analysis->GetChild(i))->Calculated = false;
    // An idle step while the table is still the current element must leave the toolbox open; only
    // the choice below may close it.
    TQORIdleHub::Get().RunIdle();
    ASSERT_TRUE(Toolbox);
    EXPECT_EQ(Closed, 0);
    Window->SelectElement(Analysis);
    // The toolbox is checked only after an idle step and the deferred deletions, when both the
    // close and the destruction are over.
    TQORIdleHub::Get().RunIdle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(Toolbox);
    EXPECT_EQ(Closed, 1);
    for (int i = 0; i < Analysis->ChildCount(); ++i) {
        auto* table = static_cast<TMURRepElemTable*>(Analysis->GetChild(i));
        EXPECT_TRUE(table->Calculated);
        calculations += static_cast<TMURRepPaneTable_Frame*>(table->Pane)->Calculations;
    }
    EXPECT_EQ(calculations, Analysis->ChildCount());
}

TEST_F(PivotTest, TheToolboxDiesWithItsOwnerWithoutClosing)
{
    // With the attribute off, the delete below is the only thing that destroys the toolbox.
    // Destruction alone must not run OnToolboxClosed, which would calculate tables while their
    // owner is being taken down.
    Toolbox->setAttribute(Qt::WA_DeleteOnClose, false);
    delete Toolbox.data();
    EXPECT_EQ(Closed, 0);
}

TEST_F(PivotTest, TheToolboxStaysOnTheScreen)
{
    // All positions are taken from the available area of the window's own screen, so the cases
    // hold for any screen size and for an area that does not begin at (0, 0).
    const QRect area = Window->screen()->availableGeometry();
    // A remembered place off the screen is moved to 10 pixels inside the edge it crossed, while
    // the other coordinate stays. The + 1 is there because QRect::right() is the last pixel
    // inside: for an area 1920 wide from 0 it is 1919, the expected left is 1690, and 1690 + 220 =
    // 1910 leaves 10 pixels free.
    const struct {
        const char* Name;
        QRect Remembered;
        QPoint Expected;
    } cases[] = {
        {"left of the screen", {area.left() - 300, area.top() + 50, 220, 200}, {area.left() + 10, area.top() + 50}},
        {"above the screen", {area.left() + 40, area.top() - 80, 220, 200}, {area.left() + 40, area.top() + 10}},
        {"beyond the right edge", {area.right() - 20, area.top() + 30, 220, 200},
         {area.right() - 220 - 10 + 1, area.top() + 30}},
        {"inside", {area.left() + 40, area.top() + 30, 220, 200}, {area.left() + 40, area.top() + 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // This flag and the remembered bounds belong to the class, not to one toolbox. It is
        // cleared so that the toolbox is placed from the remembered bounds and not as on its first
        // show.
        TMURPivotToolboxForm::FirstShow() = false;
        TMURPivotToolboxForm::RememberedBounds() = c.Remembered;
        Toolbox->Rebuild();
        TMURPivotToolboxForm::RememberedBounds() = c.Remembered; // Rebuild remembers the present bounds
        Toolbox->PlaceOnScreen();
        // Only the corner is compared; the height is left open.
        EXPECT_EQ(Toolbox->geometry().topLeft(), c.Expected);
    }
}

} // namespace

namespace {

// ---- the pivot edit mode of a table pane in its report window ----------------------------

// The first table of the demo report (columns: sex, rows: age group) shown in its window.
class PanePivotTest : public RepWindowTest {
protected:
    void SetUp() override
    {
        RepWindowTest::SetUp();
        Window = Open(DemoReport([](TMURRep& r) { r.SelectedIndex = 1; }));
        // A widget counts as visible only when all its parents are shown, so the checks on docks
        // and panels need the window itself shown.
        Window->show();
        Table = static_cast<TMURRepElemTable*>(Window->GetCurrentElement());
        Analysis = static_cast<TMURRepElemAnalysis*>(Table->ParentElem());
        Pane = dynamic_cast<TMURRepPaneTable_Frame*>(Table->Pane);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use Pane
        // without checking it again.
        ASSERT_NE(Pane, nullptr);
        QApplication::processEvents();
        TQORIdleHub::Get().RunIdle();
        Sex = Par(0)->GetLongCaption();
        Age = Par(1)->GetLongCaption();
        Stats = Par(2)->GetLongCaption();
    }

    TMURPar* Par(int index) const { return Analysis->ParList().GetPar(index); }
    // Switches the mode over: one call starts it, the next ends it. It clicks the real tool
    // button, and afterwards delivers the deferred deletions, so that a toolbox closed by the
    // click is already gone when the caller looks at Pane->Toolbox.
    void ClickToolBox() const
    {
        QWidget* button = Pane->Commands->Table_ToolBar->widgetForAction(Pane->Commands->ToolBox_Action);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->objectName(), "ToolBox_ToolButton");
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Back to the table's own layout, calculated, the report unmodified.
    void ResetTable() const
    {
        Table->ColParams().Clear();
        Table->RowParams().Clear();
        Table->LayerParams().Clear();
        Table->ColParams().AddRef(Par(0));
        Table->RowParams().AddRef(Par(1));
        // The layer list was changed directly, so its headers are rebuilt from it; a layer header
        // of the previous case would otherwise remain.
        Pane->BuildLayerHeaders();
        Pane->Recalculate(true);
        // Cleared last, so that nothing the steps above set can pass for a change made by the
        // case.
        Window->SetModified(false);
    }
    // Every visible cell's text, row by row.
    static std::vector<std::string> Cells(const TMURRepElemTable& table)
    {
        // Texts rather than numbers: the header cells take part in the comparison, so two layouts
        // differ even where their figures happen to agree. The cell functions take the column
        // first.
        std::vector<std::string> cells;
        for (int row = 0; row < table.GetVisibleRowCount(); ++row)
            for (int col = 0; col < table.GetVisibleColCount(); ++col)
                cells.push_back(table.GetCellText(col, row));
        return cells;
    }
    // The cells of a table of the analysis laid out with the table's lists and computed.
    std::vector<std::string> DirectCells() const
    {
        // A second table under the same analysis, never edited by dragging. It serves as the
        // reference for what the edited table should show at the end of the mode.
        TMURRepElemTable direct(Analysis, Analysis->Survey());
        for (const auto& [from, to] : {std::pair{&Table->ColParams(), &direct.ColParams()},
                                       std::pair{&Table->RowParams(), &direct.RowParams()},
                                       std::pair{&Table->LayerParams(), &direct.LayerParams()}})
            for (int i = 0; i < from->Count(); ++i) {
                to->AddRef(from->GetPar(i));
                // The item chosen for a layer parameter decides which records are counted, so the
                // choices are copied along with the lists. Otherwise the two tables could differ
                // although the layout was the same.
                direct.Selections().SetSelected(*from->GetPar(i), Table->Selections().GetSelected(*from->GetPar(i)));
            }
        // The grid must exist before it is calculated. The labels are set as well because Cells
        // compares the header texts too.
        direct.BuildGrid(true);
        MURCalculateTable(direct);
        direct.SetGridLabels();
        return Cells(direct);
    }

    TMURRepWindow_Form* Window = nullptr;
    TMURRepElemTable* Table = nullptr;
    TMURRepElemAnalysis* Analysis = nullptr;
    TMURRepPaneTable_Frame* Pane = nullptr;
    std::string Sex, Age, Stats;
};

// Dragging headers in the running pane: each drop lays the table out at once, the cells wait
// for the end of the mode, which computes them as a table laid out so directly would be.
TEST_F(PanePivotTest, DraggingParametersLaysTheTableOutAndTheEndOfTheModeComputesIt)
{
    // Headers are fetched anew at each use, since a drop rebuilds them. After ResetTable each of
    // the two docks has exactly one header, so the first is the one meant.
    const auto rowHeader = [&] { return Pane->RowsDock_Panel->Headers().at(0); };
    const auto colHeader = [&] { return Pane->ColsDock_Panel->Headers().at(0); };
    struct TCase {
        const char* Name;
        std::function<void()> Act;
        std::string Layout;
    };
    // The drops at height() + 10 fall just below a dock, within the strip it still answers for,
    // and append. The drop at y 6 puts the image's top at 1, which is in front of the first
    // header.
    const std::vector<TCase> cases = {
        {"a row parameter moved to the columns, after the last",
         [&] { Drag(rowHeader(), Global(Pane->ColsDock_Panel, 20, Pane->ColsDock_Panel->height() + 10)); },
         Sex + "," + Age + " /  / "},
        {"a column parameter moved to the rows, in front",
         [&] { Drag(colHeader(), Global(Pane->RowsDock_Panel, 20, 6)); }, " / " + Sex + "," + Age + " / "},
        {"a row parameter moved to the layers",
         [&] { Drag(rowHeader(), Global(Pane->Layer_Panel, Pane->Layer_Panel->width() / 2, 10)); },
         Sex + " /  / " + Age},
        {"a row parameter dropped over the grid leaves the table",
         [&] { Drag(rowHeader(), Global(Pane->GridPane, Pane->GridPane->width() / 2, Pane->GridPane->height() / 2)); },
         Sex + " /  / "},
        {"a layer parameter dropped over the grid leaves the table",
         [&] {
             // The reset table has no layers, so age is first moved there from the rows; the
             // second drag then takes it out of the table.
             Drag(rowHeader(), Global(Pane->Layer_Panel, Pane->Layer_Panel->width() / 2, 10));
             ASSERT_EQ(Pane->LayerHeaders().size(), 1u);
             Drag(Pane->LayerHeaders().at(0),
                  Global(Pane->GridPane, Pane->GridPane->width() / 2, Pane->GridPane->height() / 2));
         },
         Sex + " /  / "},
        {"a layer parameter goes into the layers once",
         [&] {
             // The first drag moves age from the rows to the layers. The second brings the same
             // parameter from the toolbox and must change nothing.
             Drag(rowHeader(), Global(Pane->Layer_Panel, Pane->Layer_Panel->width() / 2, 10));
             Drag(ToolHeaderOf(*Pane->Toolbox, Age), Global(Pane->Layer_Panel, Pane->Layer_Panel->width() / 2, 10));
         },
         Sex + " /  / " + Age},
        {"a toolbox parameter added below the rows",
         [&] {
             Drag(ToolHeaderOf(*Pane->Toolbox, Stats),
                  Global(Pane->RowsDock_Panel, 20, Pane->RowsDock_Panel->height() + 10));
         },
         Sex + " / " + Age + "," + Stats + " / "},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ResetTable();
        // Taken before the mode starts, from the reset and calculated table, for comparison with
        // the result at the end.
        const std::vector<std::string> before = Cells(*Table);
        ClickToolBox();
        ASSERT_TRUE(Pane->Toolbox);
        EXPECT_TRUE(Analysis->PivotMode);
        EXPECT_TRUE(Pane->Commands->ToolBox_Action->isChecked());
        EXPECT_TRUE(Pane->ColsDock_Panel->isVisible());
        EXPECT_TRUE(Pane->RowsDock_Panel->isVisible());
        EXPECT_EQ(Pane->ColsDock_Panel->Headers().size(), 1u);
        EXPECT_EQ(Pane->RowsDock_Panel->Headers().size(), 1u);
        c.Act();
        EXPECT_EQ(LayoutOf(*Table), c.Layout);
        // ResetTable cleared this flag, and here the pane itself handles the drop, so the drop
        // must have set it.
        EXPECT_TRUE(Window->GetModified());
        // Laid out anew, the table holds no results until the mode ends.
        EXPECT_FALSE(Table->Calculated);
        // The grid shows the new layout, the docks their headers.
        EXPECT_EQ(Pane->GridPane->Model().columnCount(), Table->GetVisibleColCount());
        EXPECT_EQ(Pane->GridPane->Model().rowCount(), Table->GetVisibleRowCount());
        EXPECT_EQ(Pane->ColsDock_Panel->Headers().size(), static_cast<std::size_t>(Table->ColParams().Count()));
        EXPECT_EQ(Pane->RowsDock_Panel->Headers().size(), static_cast<std::size_t>(Table->RowParams().Count()));
        EXPECT_EQ(Pane->LayerHeaders().size(), static_cast<std::size_t>(Table->LayerParams().Count()));
        // The window's comments follow the table (the memo keeps line feeds only).
        const auto comments = [&] { return Window->InfoComments_Memo->toPlainText().toStdString(); };
        // The text is read anew at each call, because the comments are compared twice: for the
        // bare layout and again after the end of the mode has computed the table.
        const auto expected = [&] {
            std::string text = Table->GetAllComments(0);
            text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
            return text;
        };
        EXPECT_EQ(comments(), expected());
        ClickToolBox();
        EXPECT_EQ(comments(), expected());
        EXPECT_FALSE(Pane->Toolbox);
        EXPECT_FALSE(Analysis->PivotMode);
        EXPECT_FALSE(Pane->Commands->ToolBox_Action->isChecked());
        EXPECT_FALSE(Pane->ColsDock_Panel->isVisible());
        EXPECT_TRUE(Table->Calculated);
        // Every case ends in a layout other than the starting one, so equal cells would mean that
        // the old grid is still shown.
        EXPECT_NE(Cells(*Table), before);
        EXPECT_EQ(Cells(*Table), DirectCells());
    }
}

// Where a dropped header goes among the row headers: by its image's top in the dock, in whole
// header heights. The row header stands 5 pixels down the dock (its border), 22 high; the
// image's top lies 5 pixels above the cursor.
TEST_F(PanePivotTest, ADropGoesBeforeOrAfterTheHeaderUnderTheImagesTop)
{
    // Positions count from the dock's top edge, not from the header's: 15 / 22 gives 0, in front
    // of the header, and 24 / 22 gives 1, behind it. The header covers pixels 5 to 26, so its
    // lowest pixels, from 22 on, already mean the place after it.
    const struct {
        const char* Name;
        int ImageTop;
        std::string Layout;
    } cases[] = {
        {"over the header's upper part", 15, Sex + " / " + Stats + "," + Age + " / "},
        {"over the header's lowest pixels", 24, Sex + " / " + Age + "," + Stats + " / "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ResetTable();
        ClickToolBox();
        ASSERT_TRUE(Pane->Toolbox);
        // The two image positions are chosen for a header at this height; with another border they
        // would no longer test the two sides of the limit.
        ASSERT_EQ(Pane->RowsDock_Panel->Headers().at(0)->geometry().top(), 5);
        // The argument is the cursor's height, 5 below the image's top, since Drag presses the
        // header at (5, 5). The two cases release at 20 and 29.
        Drag(ToolHeaderOf(*Pane->Toolbox, Stats), Global(Pane->RowsDock_Panel, 20, c.ImageTop + 5));
        EXPECT_EQ(LayoutOf(*Table), c.Layout);
        ClickToolBox();
        EXPECT_FALSE(Pane->Toolbox);
    }
}

// While a header is dragged, the site that would take it shows the work-space colour; the
// others keep the mode's highlight, and all go back when the mode ends.
TEST_F(PanePivotTest, TheSiteUnderADraggedHeaderShowsItWouldTakeIt)
{
    ClickToolBox();
    ASSERT_TRUE(Pane->Toolbox);
    // Columns, rows, layers: the expected roles below are listed in this order.
    const std::vector<TMURPivotDockSite*> sites = {Pane->ColsDock_Panel, Pane->RowsDock_Panel, Pane->LayerDock};
    const auto roles = [&] {
        std::vector<QPalette::ColorRole> r;
        for (TMURPivotDockSite* site : sites)
            r.push_back(site->backgroundRole());
        return r;
    };
    // Palette roles are compared, not colours, so the check does not depend on the desktop's
    // theme.
    const QPalette::ColorRole lit = QPalette::Highlight, over = QPalette::Dark;
    EXPECT_EQ(roles(), (std::vector{lit, lit, lit}));
    TMURPivotHeaderPanel* header = Pane->RowsDock_Panel->Headers().at(0);
    // Press, moves and release are sent separately here, and not by Drag, because the roles have
    // to be read while the button is still down.
    QTest::mousePress(header, Qt::LeftButton, {}, QPoint(5, 5));
    Hold(header, DragHoldMs);
    // One drag goes through all the points in turn, so the order matters: each case also shows
    // that the site left behind has its highlight back.
    const struct {
        const char* Name;
        QPoint Global;
        std::vector<QPalette::ColorRole> Roles;
    } cases[] = {
        {"over the column dock", Global(Pane->ColsDock_Panel, 20, 10), {over, lit, lit}},
        {"over the grid", Global(Pane->GridPane, Pane->GridPane->width() / 2, Pane->GridPane->height() / 2), {lit, lit, lit}},
        {"over the layer panel", Global(Pane->Layer_Panel, 40, 10), {lit, lit, over}},
        {"back over its own dock", Global(Pane->RowsDock_Panel, 20, 10), {lit, over, lit}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QTest::mouseMove(header, header->mapFromGlobal(c.Global));
        EXPECT_EQ(roles(), c.Roles);
    }
    // Released at the last point, over the dock the header came from, so the drop leaves the rows
    // with their one parameter. The index follows the order of the cases above.
    QTest::mouseRelease(header, Qt::LeftButton, {}, header->mapFromGlobal(cases[3].Global));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(roles(), (std::vector{lit, lit, lit}));
    EXPECT_EQ(Table->RowParams().Count(), 1);
    ClickToolBox();
    EXPECT_EQ(roles(), (std::vector{QPalette::Dark, QPalette::Dark, QPalette::Dark}));
}

// However the mode ends, it ends once; only the pane's close query leaves the tables as they are.
TEST_F(PanePivotTest, TheModeEndsByEachOfItsWays)
{
    struct TCase {
        const char* Name;
        std::function<void()> End;
        bool Calculates;
    };
    const std::vector<TCase> cases = {
        {"the tool button", [&] { ClickToolBox(); }, true},
        {"the recalculate action", [&] { Pane->Commands->TableRecalc_Action->trigger(); }, true},
        {"the toolbox's OK", [&] { Pane->Toolbox->accept(); }, true},
        {"another element chosen",
         [&] {
             Window->SelectElement(Analysis);
             TQORIdleHub::Get().RunIdle();
         },
         true},
        {"the pane's close query", [&] { EXPECT_TRUE(Pane->CloseQuery()); }, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The case that chooses another element leaves the analysis current, so the table is
        // selected again before the mode is started.
        Window->SelectElement(Table);
        ClickToolBox();
        ASSERT_TRUE(Pane->Toolbox);
        const int calculations = Pane->Calculations;
        c.End();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(Pane->Toolbox);
        EXPECT_FALSE(Analysis->PivotMode);
        EXPECT_FALSE(Pane->RowsDock_Panel->isVisible());
        EXPECT_TRUE(Pane->RowsDock_Panel->Headers().empty());
        EXPECT_FALSE(Pane->Commands->ToolBox_Action->isChecked());
        // The difference is taken across the end alone. Exactly 1 also rules out that closing the
        // toolbox and leaving the mode each calculate the table.
        EXPECT_EQ(Pane->Calculations - calculations, c.Calculates ? 1 : 0);
    }
}

// The toolbox has no Cancel: Esc, on the toolbox or on a control in it, neither closes it nor
// ends the mode, which its close button still ends as always.
TEST_F(PanePivotTest, EscInTheToolboxKeepsTheMode)
{
    ClickToolBox();
    ASSERT_TRUE(Pane->Toolbox);
    // A pointer of the test's own, apart from the pane's: the pane could let go of a toolbox that
    // still exists, or hold a new one, and the comparison below would show it.
    QPointer<TMURPivotToolboxForm> toolbox = Pane->Toolbox.data();
    // A key that a control does not use passes on to its parents, so Esc in the item tree is a
    // second way for it to reach the toolbox.
    QWidget* const targets[] = {toolbox, toolbox->Panes().at(0)->ObjectsTreeView};
    for (QWidget* target : targets) {
        SCOPED_TRACE(target->objectName().toStdString());
        QTest::keyClick(target, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The next target lies inside the toolbox; if the toolbox were gone, the loop would go on
        // with a dead pointer.
        ASSERT_TRUE(toolbox);
        EXPECT_TRUE(toolbox->isVisible());
        EXPECT_EQ(Pane->Toolbox.data(), toolbox.data());
        EXPECT_TRUE(Analysis->PivotMode);
        EXPECT_TRUE(Pane->RowsDock_Panel->isVisible());
    }
    const int calculations = Pane->Calculations;
    toolbox->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(toolbox);
    EXPECT_FALSE(Pane->Toolbox);
    EXPECT_FALSE(Analysis->PivotMode);
    EXPECT_FALSE(Pane->RowsDock_Panel->isVisible());
    EXPECT_EQ(Pane->Calculations - calculations, 1);
}

// The grid has no context menu while the mode lasts, on its cells or beside them; before
// and after the mode it has one in both places.
TEST_F(PanePivotTest, TheGridHasNoContextMenuInTheMode)
{
    TQORGrid& grid = Pane->GridPane->Grid();
    // Tells whether a context menu event at this point of the viewport opens a popup. The popup is
    // closed again so that the next call cannot find it, and after that the pointer is only
    // compared with null.
    const auto menuAt = [&](QPoint at) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid.viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid.viewport(), &event);
        QWidget* popup = QApplication::activePopupWidget();
        if (popup)
            popup->close();
        return popup != nullptr;
    };
    // The last cell gives both points: its centre lies on a cell, and 6 pixels beyond its lower
    // right corner lies beside all cells.
    const QModelIndex last =
        grid.model()->index(grid.model()->rowCount() - 1, grid.model()->columnCount() - 1);
    const QPoint cell = grid.visualRect(last).center();
    const QPoint beside = grid.visualRect(last).bottomRight() + QPoint(6, 6);
    // The two checks make sure that the point beside the cells is still inside the viewport and
    // really on no cell; with a larger grid or a smaller window it would test nothing.
    ASSERT_TRUE(grid.viewport()->rect().contains(beside));
    ASSERT_FALSE(grid.indexAt(beside).isValid());
    const struct {
        const char* Name;
        bool Mode;
    } cases[] = {{"before the mode", false}, {"in the mode", true}, {"after the mode", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The button only switches over, so it is clicked just when the state differs from the one
        // wanted: not at all for the first case, once for each of the others.
        if (c.Mode != Pane->InPivotMode())
            ClickToolBox();
        ASSERT_EQ(Pane->InPivotMode(), c.Mode);
        EXPECT_EQ(menuAt(cell), !c.Mode);
        EXPECT_EQ(menuAt(beside), !c.Mode);
    }
}

// A language switch in the mode: the captions follow, the table, its numbers, the mode and
// the report's state stay.
TEST_F(PanePivotTest, ALanguageSwitchChangesTheCaptionsAndKeepsTheState)
{
    ClickToolBox();
    ASSERT_TRUE(Pane->Toolbox);
    const std::vector<std::string> cells = Cells(*Table);
    // Parameters are compared by address, since their captions change with the language. A null
    // closes each list, so that a move from one list to another is noticed: sex in the columns and
    // age in the rows give sex, null, age, null, null.
    const auto layout = [&] {
        std::vector<const TMURPar*> pars;
        for (const TMURParList* list : {&Table->ColParams(), &Table->RowParams(), &Table->LayerParams()}) {
            for (int i = 0; i < list->Count(); ++i)
                pars.push_back(list->GetPar(i));
            pars.push_back(nullptr);
        }
        return pars;
    };
    const std::vector<const TMURPar*> pars = layout();
    const std::size_t panes = Pane->Toolbox->Panes().size();
    const auto captions = [&] {
        return std::vector<std::string>{
            Pane->Commands->CopyAll_Action->text().toStdString(),
            Pane->Commands->ToolBox_Action->toolTip().toStdString(),
            Pane->Layer_Caption->text().toStdString(),
            Pane->ColsDock_Panel->Caption().toStdString(),
            Pane->RowsDock_Panel->Caption().toStdString(),
            Pane->Toolbox->windowTitle().toStdString(),
        };
    };
    const std::vector<std::string> english = {"Copy whole table to clipboard", "Set edit mode on / off", "Table layers",
                                              "Table columns", "Table rows", "Parameters"};
    EXPECT_EQ(captions(), english);
    {
        ScopedLanguage polish("plk");
        // Changing the language does not by itself renew the captions; the window has to be told.
        // The same holds when the block ends and the former language returns, hence the second
        // call after it.
        Window->LanguageChanged();
        EXPECT_EQ(captions(), (std::vector<std::string>{"Kopiuj całą tabelę do schowka", "Włącz / wyłącz tryb edycji",
                                                        "Warstwy tabeli", "Kolumny tabeli", "Wiersze tabeli",
                                                        "Parametry"}));
        EXPECT_TRUE(Pane->Toolbox);
        EXPECT_EQ(Pane->Toolbox->Panes().size(), panes);
        EXPECT_EQ(layout(), pars);
    }
    Window->LanguageChanged();
    EXPECT_EQ(captions(), english);
    EXPECT_TRUE(Pane->Toolbox);
    EXPECT_TRUE(Analysis->PivotMode);
    EXPECT_TRUE(Table->Calculated);
    // Compared once the first language is back, because the saved cells contain label texts in
    // that language.
    EXPECT_EQ(Cells(*Table), cells);
    EXPECT_FALSE(Window->GetModified());
}

// The toolbox is as high as its dimensions need: every header and the open pane's whole list
// lie above the OK row, for few or many dimensions, in either language, whichever pane is open,
// and the window stays on the screen's available area.
TEST_F(PanePivotTest, TheToolboxShowsEveryDimensionAboveItsOkRow)
{
    const struct {
        const char* Name;
        const char* Language;
        int Added; // parameters of five items added to the analysis (cases in rising order)
        int Open;  // the pane shown open; -1 the last
    } cases[] = {
        {"few, English, first open", "enu", 0, 0},
        {"few, Polish, first open", "plk", 0, 0},
        {"few, Polish, last open", "plk", 0, -1},
        {"many, English, first open", "enu", 8, 0},
        {"many, Polish, first open", "plk", 8, 0},
        {"many, Polish, one in the middle open", "plk", 8, 5},
    };
    // Kept outside the loop because added parameters stay in the analysis. The counts 0, 0, 0, 8,
    // 8, 8 add all eight at the fourth case and none after it; a falling count would have no
    // effect.
    int added = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        for (; added < c.Added; ++added)
            Analysis->ParList().AddPar(std::make_unique<TCountPar>(Analysis->Survey(), 5));
        // Lasts to the end of the case, and the toolbox is opened after the switch, so it is built
        // and sized with the captions of this language.
        ScopedLanguage language(c.Language);
        Window->LanguageChanged();
        ClickToolBox();
        ASSERT_TRUE(Pane->Toolbox);
        TMURPivotToolboxForm& toolbox = *Pane->Toolbox;
        const std::vector<TMURPivotDimPane*>& panes = toolbox.Panes();
        ASSERT_EQ(panes.size(), static_cast<std::size_t>(Analysis->ParList().CountActive()));
        TMURPivotDimPane* open = c.Open < 0 ? panes.back() : panes.at(static_cast<std::size_t>(c.Open));
        toolbox.HeaderClick(*open->Header);
        QApplication::processEvents();
        // All positions are mapped into the toolbox's own coordinates, so that headers, list and
        // button row can be compared whatever panels lie between them.
        const int okTop = toolbox.ButtonPanel->mapTo(&toolbox, QPoint(0, 0)).y();
        for (TMURPivotDimPane* pane : panes) {
            const QRect header(pane->Header->mapTo(&toolbox, QPoint(0, 0)), pane->Header->size());
            // The full height shows that the layout did not squeeze the headers to make room for
            // many dimensions.
            EXPECT_EQ(header.height(), 22) << pane->Par().GetLongCaption();
            EXPECT_GE(header.top(), 0) << pane->Par().GetLongCaption();
            // QRect::bottom() is the last pixel row inside, so a header may end directly above the
            // row of buttons but not overlap it.
            EXPECT_LT(header.bottom(), okTop) << pane->Par().GetLongCaption();
        }
        QTreeWidget* list = open->ObjectsTreeView;
        EXPECT_TRUE(list->isVisible());
        // With an empty list the loop below would check nothing.
        ASSERT_GT(list->topLevelItemCount(), 0);
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            EXPECT_TRUE(list->viewport()->rect().contains(list->visualItemRect(list->topLevelItem(i)))) << i;
        EXPECT_LT(list->mapTo(&toolbox, QPoint(0, list->height() - 1)).y(), okTop);
        // The frame geometry includes the title bar and the borders, so the whole window must fit,
        // not only its contents.
        EXPECT_TRUE(toolbox.screen()->availableGeometry().contains(toolbox.frameGeometry()));
        // Ends the mode, so that the next case opens a toolbox made for its own language and
        // number of parameters.
        ClickToolBox();
        EXPECT_FALSE(Pane->Toolbox);
    }
}

// The layer panel takes input only while its window shows its table; the base button follows
// the analysis's base parameter at every idle moment.
TEST_F(PanePivotTest, IdleEnablesTheLayerPanelAndChecksTheBaseButton)
{
    const struct {
        const char* Name;
        TMURRepElem* Current;
        bool Enabled;
    } cases[] = {{"its table", Table, true}, {"the analysis", Analysis, false}, {"the other table", Analysis->GetChild(1), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Window->SelectElement(c.Current);
        // Unchecked by hand, so that only the idle step can have checked it again. This must
        // happen in every case, even while the pane's table is not the current element.
        Pane->Commands->BaseAction->setChecked(false);
        TQORIdleHub::Get().RunIdle();
        // Pane stays the first table's pane in all cases, also while the window shows the analysis
        // or the other table.
        EXPECT_EQ(Pane->Layer_Panel->isEnabled(), c.Enabled);
        EXPECT_TRUE(Pane->Commands->BaseAction->isChecked());
    }
}

} // namespace
