// Pivoting a table by mouse: toolbox headers dragged onto the column, row and layer docks,
// dock headers moved and dropped outside, the grey panes of placed parameters, the item
// lists of the dimension panes, the toolbox's place on the screen and its end.
#include "rep_window_fixture.h"

#include "parameters/par_list.h"
#include "shell/report/pivot.h"
#include "shell/report/rep_panes.h"

#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>

namespace {

// A parameter with a given number of items labelled "1", "2", ...
class TCountPar : public TMURPar {
public:
    TCountPar(TMUBSurvey* survey, int count) : TMURPar(survey), Count_(count) {}
    int GetCount() const override { return Count_; }
    std::string GetItemLabelAt(int index) const override { return std::to_string(index + 1); }
    std::string GetKindName() const override { return "Items"; }

private:
    int Count_;
};

class PivotTest : public RepWindowTest {
protected:
    void SetUp() override
    {
        RepWindowTest::SetUp();
        Window = Open(DemoReport([](TMURRep& r) { r.SelectedIndex = 1; }));
        Table = static_cast<TMURRepElemTable*>(Window->GetCurrentElement());
        Analysis = static_cast<TMURRepElemAnalysis*>(Table->ParentElem());
        Host = std::make_unique<QWidget>();
        Host->setGeometry(100, 100, 600, 400);
        Cols = new TMURPivotDockSite(Host.get(), TMURPivotDockKind::Columns, *Table);
        Rows = new TMURPivotDockSite(Host.get(), TMURPivotDockKind::Rows, *Table);
        Layers = new TMURPivotDockSite(Host.get(), TMURPivotDockKind::Layers, *Table);
        Cols->setGeometry(300, 40, 200, 100);
        Rows->setGeometry(40, 200, 200, 100);
        Layers->setGeometry(40, 340, 500, 40);
        for (TMURPivotDockSite* site : {Cols, Rows, Layers}) {
            site->OnChanged = [this] {
                ++Changes;
                Window->SetModified(true);
                if (Toolbox)
                    Toolbox->UpdateDims();
            };
            site->BuildHeaders();
        }
        Host->show();
        Toolbox = new TMURPivotToolboxForm(Window);
        Toolbox->FormCreate();
        Toolbox->OnToolboxClosed = [this] {
            ++Closed;
            Analysis->PivotMode = false;
            for (int i = 0; i < Analysis->ChildCount(); ++i)
                if (auto* t = dynamic_cast<TMURRepElemTable*>(Analysis->GetChild(i)))
                    Window->CalculateTableElem(*t);
        };
        Toolbox->show();
        Toolbox->Build(Window, Table, &Position, &Analysis->ParList());
        Analysis->PivotMode = true;
        QApplication::processEvents();
    }
    void TearDown() override
    {
        delete Toolbox.data();
        Host.reset();
        RepWindowTest::TearDown();
    }

    // Presses the header, holds it past the hold time, moves to the global point and releases.
    static void Drag(TMURPivotHeaderPanel* header, QPoint global, int holdMs = 220)
    {
        const QPoint press(5, 5);
        QTest::mousePress(header, Qt::LeftButton, {}, press);
        QTest::qWait(holdMs);
        QTest::mouseMove(header, header->mapFromGlobal(global));
        QTest::mouseRelease(header, Qt::LeftButton, {}, header->mapFromGlobal(global));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TMURPivotHeaderPanel* ToolHeader(const std::string& caption) const
    {
        for (TMURPivotDimPane* pane : Toolbox->Panes())
            if (pane->Par().GetLongCaption() == caption)
                return pane->Header;
        ADD_FAILURE() << "no toolbox pane " << caption;
        return nullptr;
    }
    TMURPivotDimPane* ToolPane(int index) const { return Toolbox->Panes().at(static_cast<std::size_t>(index)); }

    static std::string Captions(const TMURParList& list)
    {
        std::string s;
        for (int i = 0; i < list.Count(); ++i)
            s += (i ? "," : "") + list.GetPar(i)->GetLongCaption();
        return s;
    }
    // "columns / rows / layers" by long caption.
    std::string Layout() const
    {
        return Captions(Table->ColParams()) + " / " + Captions(Table->RowParams()) + " / " +
               Captions(Table->LayerParams());
    }
    static QPoint Global(QWidget* w, int x, int y) { return w->mapToGlobal(QPoint(x, y)); }

    TMURRepWindow_Form* Window = nullptr;
    TMURRepElemTable* Table = nullptr;
    TMURRepElemAnalysis* Analysis = nullptr;
    std::unique_ptr<QWidget> Host;
    TMURPivotDockSite* Cols = nullptr;
    TMURPivotDockSite* Rows = nullptr;
    TMURPivotDockSite* Layers = nullptr;
    QPointer<TMURPivotToolboxForm> Toolbox;
    int Position = 0;
    int Changes = 0;
    int Closed = 0;
};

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
        for (TMURPivotDockSite* site : {Cols, Rows, Layers})
            site->BuildHeaders();
        Toolbox->UpdateDims();
        TQORIdleHub::Get().RunIdle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Changes = 0;
        c.Act();
        EXPECT_EQ(Layout(), c.Layout);
        EXPECT_EQ(Changes, c.Changes);
        EXPECT_EQ(TMURPivotHeaderPanel::Dragged(), nullptr);
        EXPECT_EQ(Cols->Headers().size(), static_cast<std::size_t>(Table->ColParams().Count()));
        EXPECT_EQ(Rows->Headers().size(), static_cast<std::size_t>(Table->RowParams().Count()));
        EXPECT_EQ(Layers->Headers().size(), static_cast<std::size_t>(Table->LayerParams().Count()));
        // The toolbox lists every active parameter whatever the table holds.
        EXPECT_EQ(Toolbox->Panes().size(), static_cast<std::size_t>(Analysis->ParList().CountActive()));
        EXPECT_TRUE(Host->findChildren<QLabel*>("PivotDragImage").isEmpty());
    }
    EXPECT_TRUE(Window->GetModified());
}

TEST_F(PivotTest, DimensionPanesListItemsAndTheAccordion)
{
    const struct {
        int Count;
        const char* Items;
    } cases[] = {{0, ""}, {5, "1,2,3,4,5"}, {6, "1,2,[...],5,6"}, {9, "1,2,[...],8,9"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Count);
        TCountPar par(&DemoReportSurvey(), c.Count);
        TMURPivotDimPane pane(nullptr, nullptr, par);
        std::string items;
        for (int i = 0; i < pane.ObjectsTreeView->topLevelItemCount(); ++i)
            items += (i ? "," : "") + pane.ObjectsTreeView->topLevelItem(i)->text(0).toStdString();
        EXPECT_EQ(items, c.Items);
    }
    // Clicking a header opens its pane; the position stays with the analysis.
    EXPECT_TRUE(ToolPane(0)->ObjectsTreeView->isVisible());
    QTest::mouseClick(ToolPane(1)->Header, Qt::LeftButton);
    EXPECT_EQ(Position, 1);
    EXPECT_FALSE(ToolPane(0)->ObjectsTreeView->isVisible());
    EXPECT_TRUE(ToolPane(1)->ObjectsTreeView->isVisible());
    EXPECT_EQ(ToolPane(0)->height(), 22);
}

TEST_F(PivotTest, ChoosingAnotherElementClosesTheToolboxAndCalculatesTheAnalysisOnce)
{
    int calculations = 0;
    for (int i = 0; i < Analysis->ChildCount(); ++i)
        static_cast<TMURRepElemTable*>(Analysis->GetChild(i))->Calculated = false;
    TQORIdleHub::Get().RunIdle();
    ASSERT_TRUE(Toolbox);
    EXPECT_EQ(Closed, 0);
    Window->SelectElement(Analysis);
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
    Toolbox->setAttribute(Qt::WA_DeleteOnClose, false);
    delete Toolbox.data();
    EXPECT_EQ(Closed, 0);
}

TEST_F(PivotTest, TheToolboxStaysOnTheScreen)
{
    const QRect area = Window->screen()->availableGeometry();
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
        TMURPivotToolboxForm::FirstShow() = false;
        TMURPivotToolboxForm::RememberedBounds() = c.Remembered;
        Toolbox->Rebuild();
        TMURPivotToolboxForm::RememberedBounds() = c.Remembered; // Rebuild remembers the present bounds
        Toolbox->PlaceOnScreen();
        EXPECT_EQ(Toolbox->geometry().topLeft(), c.Expected);
    }
}

} // namespace
