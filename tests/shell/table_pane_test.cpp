// The table pane's grid over a computed table of the demo survey: what the model answers for
// every visible cell against the table element, the headers in sight after scrolling to the
// far end, the sort picture over its key, and the calculation's Esc question and its single
// reset of the views.
#include "reports/rep_table_fixture.h"

#include "framework/gui/chart_view.h"
#include "framework/gui/grid.h"
#include "framework/prompt.h"
#include "framework/services.h"
#include "parameters/question_par.h"
#include "reports/rep_table_calc.h"
#include "results/res_sort.h"
#include "shell/report/table_model.h"
#include "shell/report/table_pane.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class TablePane : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto question = [&](std::vector<const char*> ids) -> TMURParDefQuestions& {
            auto par = std::make_unique<TMURParDefQuestions>(&F.Survey);
            for (const char* id : ids)
                par->Questions.push_back(F.Survey.Data()->FindQuestion(id, false));
            return F.Add(std::move(par));
        };
        auto& sex = question({"sex"});
        auto& hours = question({"tvhours"});
        auto& region = question({"region"});
        Stats = &F.Stats({&TMUZStatCntW::Class(), &TMUZStatPctCol::Class()});
        Stats->RowMargins = true;
        Stats->ColMargins = true;
        Stats->SigPct = true;
        Stats->HideRowsCols = 1;
        F.Table->AddRowParam(&sex, false);
        F.Table->AddRowParam(&hours, false);
        F.Table->AddColParam(&region, false);
        F.Table->AddColParam(Stats, false);
        F.Table->BuildGrid(true);
    }

    ScopedLanguage English{"enu"};
    TTableFixture F{DemoReportSurvey()};
    TMURParStats* Stats = nullptr;
};

TEST_F(TablePane, ModelAnswersWhatTheTableShows)
{
    TMURTableGridPane pane(nullptr, *F.Table);
    // Rows sorted by the first data column, descending.
    ASSERT_EQ(pane.Calculate(), TMURTableCalcResult::Calculated);
    const int keyCol = F.Table->FirstDataCol();
    F.Table->SortParams().ColKeys->AddNew(
        F.Table->CreateSortKey(MURSortOrientRows, F.Table->GetDataCol(keyCol), MURSortDescending));
    F.Table->ApplySortKeys();
    // An empty row hidden (every row of the demo survey holds respondents).
    F.Table->SetRowHidden(F.Table->GetRowCount() - 1, true);
    pane.RebuildGrid(false);
    const TMURTableModel& model = pane.Model();
    const TMURRepElemTable& t = *F.Table;
    ASSERT_EQ(model.rowCount(), t.GetVisibleRowCount());
    ASSERT_EQ(t.SortParams().ColKeys->Count(), 1) << "rows sorted by a column";
    ASSERT_EQ(model.columnCount(), t.GetVisibleColCount());
    // The table as laid out: nested headers, margins, a hidden empty row, marks.
    EXPECT_GE(t.FirstDataRow(), 3);
    EXPECT_GE(t.FirstDataCol(), 3);
    EXPECT_EQ(pane.Grid().FrozenRows(), t.FirstDataRow());
    EXPECT_GT(t.MarginRowCount(), 0);
    EXPECT_GT(t.MarginColCount(), 0);
    EXPECT_LT(t.GetVisibleRowCount(), t.GetRowCount());
    int marks = 0;
    int spans = 0;
    for (int row = 0; row < model.rowCount(); ++row)
        for (int col = 0; col < model.columnCount(); ++col) {
            SCOPED_TRACE(std::to_string(col) + "," + std::to_string(row));
            const QModelIndex i = model.index(row, col);
            EXPECT_EQ(i.data().toString().toStdString(), t.GetCellText(col, row));
            const bool label = col == 0 || row == 0;
            if (!label) {
                EXPECT_EQ(i.data(Qt::BackgroundRole).value<QColor>(), ToQColor(t.GetCellColor(col, row)));
                EXPECT_EQ(i.data(Qt::ForegroundRole).value<QColor>(), ToQColor(t.GetCellFontColor(col, row)));
            } else {
                // Label cells in the button face, the one above the sorting key's column in
                // money green.
                EXPECT_EQ(i.data(Qt::BackgroundRole).value<QColor>(), row == 0 && col == keyCol
                                                                          ? QColor(0xC0, 0xDC, 0xC0)
                                                                          : ToQColor(clBtnFace));
            }
            const int align = i.data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask;
            const int expectedAlign[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
            EXPECT_EQ(align, expectedAlign[t.GetCellAlignment(col, row)]);
            EXPECT_EQ(i.data(QORGridFontStyleRole).toInt(), t.GetCellFontStyle(col, row));
            EXPECT_EQ(i.data(QORGridRightBorderRole).toInt(), t.GetRightBorder(col, row));
            EXPECT_EQ(i.data(QORGridBottomBorderRole).toInt(), t.GetBottomBorder(col, row));
            // Merged header ranges: a range the grid merges is a run of cells the table joins.
            const QSize span = model.CellSpan(col, row);
            const bool inCorner = col == 1 && row == 1;
            if (span != QSize(1, 1)) {
                ++spans;
                EXPECT_TRUE(row < t.FirstDataRow() || col < t.FirstDataCol());
                EXPECT_EQ(pane.Grid().columnSpan(row, col), span.width());
                EXPECT_EQ(pane.Grid().rowSpan(row, col), span.height());
                for (int k = 0; !inCorner && k < span.width(); ++k)
                    EXPECT_EQ(t.IsMergedWithRight(col + k, row), k + 1 < span.width());
                for (int k = 0; !inCorner && k < span.height(); ++k)
                    EXPECT_EQ(t.IsMergedWithBelow(col, row + k), k + 1 < span.height());
            } else if (col > 0 && row > 0 && !(col < t.FirstDataCol() && row < t.FirstDataRow()) &&
                       pane.Grid().columnSpan(row, col) == 1) {
                EXPECT_FALSE(t.IsMergedWithRight(col, row) && !t.IsMergedWithRight(col - 1, row));
            }
            // The mark: the result's significance mark while the test is on.
            const QString mark = i.data(QORGridMarkRole).toString();
            auto* res = dynamic_cast<TMURRes*>(t.GetCellObject(col, row));
            std::string expected;
            if (res && res->UsesOtherRecset())
                expected = "*";
            else if (res && res->SigMark == 1)
                expected = "+";
            else if (res && res->SigMark == -1)
                expected = "-";
            EXPECT_EQ(mark.toStdString(), expected);
            marks += !expected.empty();
            // The only sort picture sits above the key's column.
            EXPECT_EQ(i.data(QORGridSortRole).toInt(), row == 0 && col == keyCol ? -1 : 0);
        }
    EXPECT_GT(marks, 0);
    EXPECT_GT(spans, 0);
}

// A table with parameters on one axis only has no corner: its first header cell spans no
// more than the table joins, so the labels beside or under it stay in sight.
TEST_F(TablePane, WithoutACornerEveryRangeIsOneTheTableJoins)
{
    std::vector<TMURPar*> rows, cols;
    for (int i = 0; i < F.Table->RowParams().Count(); ++i)
        rows.push_back(F.Table->RowParams().GetPar(i));
    for (int i = 0; i < F.Table->ColParams().Count(); ++i)
        cols.push_back(F.Table->ColParams().GetPar(i));
    struct TCase {
        const char* Name;
        bool Rows;
    };
    for (const TCase& c : {TCase{"columns only", false}, TCase{"rows only", true}}) {
        SCOPED_TRACE(c.Name);
        F.Table->RowParams().Clear();
        F.Table->ColParams().Clear();
        for (TMURPar* par : c.Rows ? rows : cols)
            c.Rows ? F.Table->AddRowParam(par, false) : F.Table->AddColParam(par, false);
        F.Table->BuildGrid(true);
        TMURTableGridPane pane(nullptr, *F.Table);
        ASSERT_EQ(pane.Calculate(), TMURTableCalcResult::Calculated);
        const TMURTableModel& model = pane.Model();
        const TMURRepElemTable& t = *F.Table;
        ASSERT_EQ(c.Rows ? t.FirstDataRow() : t.FirstDataCol(), 1);
        for (int row = 1; row < model.rowCount(); ++row)
            for (int col = 1; col < model.columnCount(); ++col) {
                SCOPED_TRACE(std::to_string(col) + "," + std::to_string(row));
                const QSize span = model.CellSpan(col, row);
                for (int k = 0; k + 1 < span.width(); ++k)
                    EXPECT_TRUE(t.IsMergedWithRight(col + k, row));
                for (int k = 0; k + 1 < span.height(); ++k)
                    EXPECT_TRUE(t.IsMergedWithBelow(col, row + k));
            }
    }
}

TEST_F(TablePane, HeadersStayInSightAtTheBottomRight)
{
    TMURTableGridPane pane(nullptr, *F.Table);
    pane.resize(300, 200);
    pane.show();
    ASSERT_EQ(pane.Calculate(), TMURTableCalcResult::Calculated);
    QApplication::processEvents();
    TQORGrid& grid = pane.Grid();
    EXPECT_EQ(grid.FrozenRows(), F.Table->FirstDataRow());
    EXPECT_EQ(grid.FrozenCols(), F.Table->FirstDataCol());
    grid.scrollToBottom();
    grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
    QApplication::processEvents();
    ASSERT_GT(grid.verticalScrollBar()->value(), 0);
    ASSERT_GT(grid.horizontalScrollBar()->value(), 0);
    // The corner and the header overlays show the header cells, the main view the last ones.
    EXPECT_EQ(grid.CornerView()->indexAt({2, 2}), pane.Model().index(0, 0));
    EXPECT_EQ(grid.LeftView()->indexAt({2, grid.viewport()->height() - 3}).column(), 0);
    EXPECT_EQ(grid.TopView()->indexAt({grid.viewport()->width() - 3, 2}).row(), 0);
    EXPECT_EQ(grid.indexAt({grid.viewport()->width() - 3, grid.viewport()->height() - 3}),
              pane.Model().index(pane.Model().rowCount() - 1, pane.Model().columnCount() - 1));
    const QImage image = grid.grab().toImage();
    const QPoint header = grid.viewport()->mapTo(&grid, QPoint(grid.columnWidth(0) + 3, grid.rowHeight(0) + 2));
    EXPECT_EQ(image.pixelColor(header * image.devicePixelRatio()), ToQColor(F.Table->GetCellColor(1, 1)));
}

TEST_F(TablePane, RowHeightFitsTheFont)
{
    TMURTableGridPane pane(nullptr, *F.Table);
    QFont f = pane.Grid().font();
    f.setPixelSize(30);
    pane.Grid().setFont(f);
    pane.FitCells();
    EXPECT_EQ(pane.Grid().rowHeight(1), QFontMetrics(f).height() + 4);
    EXPECT_GT(pane.Grid().rowHeight(1), 16);
}

// The widths the grid fitted are the table's stored ones after a calculation (printing and the
// report file take them), also with a hidden column in between.
TEST_F(TablePane, TheGridsWidthsAreStoredInTheTable)
{
    TMURTableGridPane pane(nullptr, *F.Table);
    F.Table->SetColHidden(F.Table->FirstDataCol(), true);
    ASSERT_EQ(pane.Recalculate(false), TMURTableCalcResult::Calculated);
    EXPECT_TRUE(F.Table->WidthsStored);
    for (int col = 0; col < pane.Model().columnCount(); ++col)
        EXPECT_EQ(F.Table->ColWidths[static_cast<std::size_t>(F.Table->GetDataCol(col))],
                  pane.Grid().columnWidth(col)) << col;
    F.Table->BuildGrid(true);
    EXPECT_FALSE(F.Table->WidthsStored);
}

TEST_F(TablePane, CalculationAsksOnEscAndResetsTheViewsOnce)
{
    struct TCase {
        const char* Name;
        int Answer;
        TMURTableCalcResult Result;
    };
    const TCase cases[] = {
        {"No goes on", QORIdNo, TMURTableCalcResult::Calculated},
        {"Yes blanks the cells", QORIdYes, TMURTableCalcResult::Cancelled},
    };
    TMURTableGridPane pane(nullptr, *F.Table);
    int modified = 0;
    pane.OnModified = [&] { ++modified; };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        F.Table->BuildGrid(true);
        pane.RebuildGrid(false);
        modified = 0;
        QSignalSpy resets(&pane.Model(), &QAbstractItemModel::modelReset);
        TQORScriptedPrompt prompt;
        prompt.Answer(c.Answer, "Cancel current calculations?");
        TQORScopedPrompt scopedPrompt(prompt);
        // The pane's own Esc check sees an Esc pressed while it computes.
        QCoreApplication::postEvent(&pane.Grid(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        EXPECT_EQ(pane.Calculate(), c.Result);
        EXPECT_EQ(prompt.Remaining(), 0u);
        EXPECT_EQ(resets.count(), 1);
        EXPECT_EQ(modified, 1);
        EXPECT_TRUE(F.Table->Calculated);
    }
}

// A calculation started while a modal dialog is open (as the optimiser's dialog recalculates the
// analysis's tables when it closes) holds back that dialog's input as it does the other
// windows': an Esc pressed to stop the calculation asks the calculation's question instead of
// reaching the dialog, whose closing would calculate the table again under the running one.
TEST_F(TablePane, ADialogOpenBeforeTheCalculationGetsNoInputWhileItRuns)
{
    TMURTableGridPane pane(nullptr, *F.Table);
    struct TRecalculatingDialog : QDialog {
        std::function<void()> OnReject;
        void reject() override
        {
            if (OnReject)
                OnReject();
            QDialog::reject();
        }
    } dialog;
    int closed = 0;
    dialog.OnReject = [&] {
        ++closed;
        pane.Recalculate(true);
    };
    dialog.setModal(true);
    dialog.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
    TQORScriptedPrompt prompt;
    prompt.Answer(QORIdNo, "Cancel current calculations?");
    TQORScopedPrompt scopedPrompt(prompt);
    QCoreApplication::postEvent(&dialog, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    EXPECT_EQ(pane.Recalculate(true), TMURTableCalcResult::Calculated);
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(prompt.Remaining(), 0u);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(F.Table->Calculated);
    dialog.hide();
}

} // namespace
