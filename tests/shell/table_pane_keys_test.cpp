// The table pane's grid under the keyboard and the mouse: the cursor past heading rows, the
// headings brought into sight, Ctrl+A, the sizes a mouse press stores and the release that
// marks the report modified only after a change, and the widest data column.
#include "reports/rep_table_fixture.h"

#include "framework/gui/grid.h"
#include "reports/rep_settings.h"
#include "shell/report/table_model.h"
#include "shell/report/table_pane.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Rows: heading "H1" over a1 and a2, heading "H2" over b1 .. b30; columns x and y.
class TablePaneKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        Rows.Labels = {{"H1"}, {"a1"}, {"a2"}, {"H2"}};
        Rows.Headings = {true, false, false, true};
        for (int i = 1; i <= 30; ++i)
            Rows.Labels.push_back({"b" + std::to_string(i)});
        Cols.Labels = {{"x"}, {"y"}};
        F.Table->AddRowParam(&Rows, false);
        F.Table->AddColParam(&Cols, false);
        F.Table->BuildGrid(true);
        Pane = std::make_unique<TMURTableGridPane>(nullptr, *F.Table);
        Pane->OnModified = [this] { ++Modified; };
        Pane->resize(300, 200);
        Pane->show();
        QApplication::processEvents();
    }

    // The visible row labelled so; -1 when none.
    int Row(const std::string& label) const
    {
        for (int r = 0; r < F.Table->GetVisibleRowCount(); ++r)
            for (int c = 1; c < F.Table->FirstDataCol(); ++c)
                if (F.Table->GetCellText(c, r) == label)
                    return r;
        return -1;
    }
    TQORGrid& Grid() const { return Pane->Grid(); }
    // Whether the row lies within the data area shown below the frozen header rows.
    bool RowInSight(int row) const
    {
        const int top = Grid().rowViewportPosition(row);
        int frozen = 0;
        for (int r = 0; r < Grid().FrozenRows(); ++r)
            frozen += Grid().rowHeight(r);
        return top >= frozen && top + Grid().rowHeight(row) <= Grid().viewport()->height();
    }

    ScopedLanguage English{"enu"};
    TTableFixture F{DemoReportSurvey()};
    TTestLinePar& Rows = F.New<TTestLinePar>();
    TTestLinePar& Cols = F.New<TTestLinePar>();
    TMURParStats& Stats = F.Stats({&TMUZStatCntW::Class()});
    std::unique_ptr<TMURTableGridPane> Pane;
    int Modified = 0;
};

TEST_F(TablePaneKeys, TheCursorSkipsHeadingRowsAndShowsTheHeadingsAbove)
{
    ASSERT_GT(Row("H2"), 0);
    const int col = F.Table->FirstDataCol();
    struct TCase {
        const char* Name;
        const char* From;
        Qt::Key Key;
        const char* To;
        const char* InSight; // a row that must be in sight afterwards
    } cases[] = {
        {"down onto a heading row goes on to the next data row", "a2", Qt::Key_Down, "b1", "b1"},
        {"up onto a heading row goes on to the data row above", "b1", Qt::Key_Up, "a2", "a2"},
        {"up to the first data row below a heading shows the heading", "b2", Qt::Key_Up, "b1", "H2"},
        {"up from the first data row stays: headers are not current", "a1", Qt::Key_Up, "a1", "a1"},
        {"Ctrl+Home goes to the first data cell", "b20", Qt::Key_Home, "a1", "a1"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Grid().setCurrentIndex(Pane->Model().index(Row(c.From), col));
        // The starting row at the top of the data area.
        Grid().verticalScrollBar()->setValue(Grid().rowViewportPosition(Row(c.From)) + Grid().verticalScrollBar()->value() -
                                             Grid().rowViewportPosition(Grid().FrozenRows()));
        QApplication::processEvents();
        QTest::keyClick(&Grid(), c.Key, c.Key == Qt::Key_Home ? Qt::ControlModifier : Qt::NoModifier);
        QApplication::processEvents();
        EXPECT_EQ(Grid().currentIndex().row(), Row(c.To));
        EXPECT_TRUE(RowInSight(Row(c.InSight)));
    }
    // Header and heading cells are never current.
    for (const char* label : {"H1", "H2"})
        EXPECT_FALSE(Pane->Model().index(Row(label), col).flags() & Qt::ItemIsEnabled) << label;
    EXPECT_FALSE(Pane->Model().index(0, col).flags() & Qt::ItemIsEnabled);
}

TEST_F(TablePaneKeys, CtrlASelectsTheDataCellsFromTheBottomRight)
{
    QTest::keyClick(&Grid(), Qt::Key_A, Qt::ControlModifier);
    const TMURTableRange range = Pane->SelectedRange();
    EXPECT_EQ(range.Left, F.Table->FirstDataCol());
    EXPECT_EQ(range.Top, F.Table->FirstDataRow());
    EXPECT_EQ(range.Right, F.Table->GetVisibleColCount() - 1);
    EXPECT_EQ(range.Bottom, F.Table->GetVisibleRowCount() - 1);
    EXPECT_EQ(Grid().currentIndex(), Pane->Model().index(range.Bottom, range.Right));
}

TEST_F(TablePaneKeys, AReleaseMarksTheReportModifiedOnlyAfterASizeChanged)
{
    const int col = F.Table->FirstDataCol();
    const QPoint cell = Grid().visualRect(Pane->Model().index(Row("a1"), col)).center();
    struct TCase {
        const char* Name;
        int Widen; // pixels added to the column between press and release
        int Modified;
    } cases[] = {
        {"a click changes nothing", 0, 0},
        {"a column widened while the button was down", 25, 1},
        {"another click after it changes nothing", 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Modified = 0;
        QTest::mousePress(Grid().viewport(), Qt::LeftButton, {}, cell);
        if (c.Widen)
            Grid().setColumnWidth(col, Grid().columnWidth(col) + c.Widen);
        QTest::mouseRelease(Grid().viewport(), Qt::LeftButton, {}, cell);
        EXPECT_EQ(Modified, c.Modified);
        EXPECT_EQ(F.Table->ColWidths[static_cast<std::size_t>(F.Table->GetDataCol(col))], Grid().columnWidth(col));
    }
}

// Dragging the edge of a header cell sizes its line; the report is modified by the release.
TEST_F(TablePaneKeys, DraggingAHeaderEdgeSizesTheLine)
{
    const int col = F.Table->FirstDataCol();
    const int row = Row("a1");
    struct TCase {
        const char* Name;
        QTableView* View;
        bool Row;
        int Line;
        QPoint Edge; // on the line's trailing edge, in the view's viewport
        QPoint By;
    } cases[] = {
        {"a column by its edge in the header rows", Grid().TopView(), false, col,
         {Grid().columnViewportPosition(col) + Grid().columnWidth(col) - 1, Grid().rowHeight(0) / 2}, {30, 0}},
        {"a row by its edge in the header columns", Grid().LeftView(), true, row,
         {Grid().columnWidth(0) / 2, Grid().rowViewportPosition(row) + Grid().rowHeight(row) - 1}, {0, 12}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Modified = 0;
        const int before = c.Row ? Grid().rowHeight(c.Line) : Grid().columnWidth(c.Line);
        QWidget* viewport = c.View->viewport();
        QTest::mouseMove(viewport, c.Edge);
        EXPECT_EQ(viewport->cursor().shape(), c.Row ? Qt::SplitVCursor : Qt::SplitHCursor);
        QTest::mousePress(viewport, Qt::LeftButton, {}, c.Edge);
        QMouseEvent move(QEvent::MouseMove, QPointF(c.Edge + c.By), viewport->mapToGlobal(QPointF(c.Edge + c.By)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, c.Edge + c.By);
        const int after = c.Row ? Grid().rowHeight(c.Line) : Grid().columnWidth(c.Line);
        EXPECT_EQ(after - before, c.Row ? c.By.y() : c.By.x());
        EXPECT_EQ(Modified, 1);
    }
    // A click inside a header cell sizes nothing.
    Modified = 0;
    QTest::mouseClick(Grid().TopView()->viewport(), Qt::LeftButton, {},
                      {Grid().columnViewportPosition(col) + 10, Grid().rowHeight(0) / 2});
    EXPECT_EQ(Modified, 0);
}

// A click on a header or label cell selects the data cells of its column or row; in the corner
// it selects all of them.
TEST_F(TablePaneKeys, AClickOnAFixedCellSelectsItsLines)
{
    const int firstCol = F.Table->FirstDataCol();
    const int lastCol = F.Table->GetVisibleColCount() - 1;
    const int firstRow = F.Table->FirstDataRow();
    const int lastRow = F.Table->GetVisibleRowCount() - 1;
    const int a2 = Row("a2");
    const int y = firstCol + 1;
    const auto centre = [&](int col, int row) {
        return QPoint(Grid().columnViewportPosition(col) + Grid().columnWidth(col) / 2,
                      Grid().rowViewportPosition(row) + Grid().rowHeight(row) / 2);
    };
    struct TCase {
        const char* Name;
        QTableView* View;
        QPoint At;
        TMURTableRange Range; // left, top, right, bottom
        QPoint Current;       // column, row
    } cases[] = {
        {"the letter over a column",
         Grid().TopView(),
         centre(y, 0),
         {y, firstRow, y, lastRow},
         {y, Row("a1")}},
        {"the number beside a row",
         Grid().LeftView(),
         centre(0, a2),
         {firstCol, a2, lastCol, a2},
         {firstCol, a2}},
        {"a row's header",
         Grid().LeftView(),
         centre(firstCol - 1, a2),
         {firstCol, a2, lastCol, a2},
         {firstCol, a2}},
        {"the corner",
         Grid().CornerView(),
         centre(0, 0),
         {firstCol, firstRow, lastCol, lastRow},
         {lastCol, lastRow}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Grid().setCurrentIndex(Pane->Model().index(Row("b3"), firstCol));
        QTest::mouseClick(c.View->viewport(), Qt::LeftButton, {}, c.At);
        const TMURTableRange range = Pane->SelectedRange();
        EXPECT_EQ(range.Left, c.Range.Left);
        EXPECT_EQ(range.Top, c.Range.Top);
        EXPECT_EQ(range.Right, c.Range.Right);
        EXPECT_EQ(range.Bottom, c.Range.Bottom);
        EXPECT_EQ(Grid().currentIndex(), Pane->Model().index(c.Current.y(), c.Current.x()));
    }
}

// The lines between the cells are silver, whatever colour the style gives grids.
TEST_F(TablePaneKeys, TheGridLinesAreSilver)
{
    const int col = F.Table->FirstDataCol();
    int row = Row("b1");
    while (row < F.Table->GetVisibleRowCount() && F.Table->GetBottomBorder(col, row) != 0)
        ++row;
    ASSERT_LT(row, F.Table->GetVisibleRowCount());
    const QRect cell = Grid().visualRect(Pane->Model().index(row, col));
    const QImage image = Grid().viewport()->grab().toImage();
    EXPECT_EQ(QColor(image.pixel(cell.center().x(), cell.bottom())), QColor(0xC0, 0xC0, 0xC0));
}

TEST_F(TablePaneKeys, ResultsMaxWidthLimitsEveryDataColumn)
{
    const std::int32_t saved = MURPrefsGrid().ResultsMaxWidth;
    MURPrefsGrid().ResultsMaxWidth = 100;
    // A column header far wider than 100 pixels.
    Cols.Labels = {{std::string(80, 'W')}, {"y"}};
    Pane->RebuildGrid(true);
    MURPrefsGrid().ResultsMaxWidth = saved;
    ASSERT_GT(Grid().TextWidth(QString(80, 'W'), 0), 300);
    for (int col = F.Table->FirstDataCol(); col < F.Table->GetVisibleColCount(); ++col)
        EXPECT_EQ(Grid().columnWidth(col), 100) << col;
}

} // namespace
