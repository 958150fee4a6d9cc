// Flipping a table of the demo report in its window: every figure after the flip against a
// direct weighted pass over the demo survey, the order a sort key gives the flipped lines,
// a second flip bringing the first layout back, and the flipped table read back from the
// report file.
#include "rep_window_fixture.h"

#include "reports/demo_pass.h"
#include "results/res_cell.h"
#include "results/res_sort.h"
#include "shell/report/rep_panes.h"
#include "shell/report/table_commands.h"

#include <QAction>

#include <map>
#include <vector>

namespace {

// The age groups and the sexes as lines of the demo survey, by their labels in the table.
std::map<std::string, TLine> AgeLines(const TDemoColumns& d)
{
    return {{"15-24", d.Range("age", 15, 24)}, {"25-34", d.Range("age", 25, 34)}, {"35-44", d.Range("age", 35, 44)},
            {"45-59", d.Range("age", 45, 59)}, {"60+", d.Range("age", 60, 1e9)}};
}
std::map<std::string, TLine> SexLines(const TDemoColumns& d)
{
    return {{"male", d.Code("sex", 1)}, {"female", d.Code("sex", 2)}};
}

// The visible data cells' values by their row and column labels.
std::map<std::pair<std::string, std::string>, double> ByLabels(const TMURRepElemTable& t)
{
    std::map<std::pair<std::string, std::string>, double> cells;
    for (int r = t.FirstDataRow(); r < t.GetVisibleRowCount(); ++r)
        for (int c = t.FirstDataCol(); c < t.GetVisibleColCount(); ++c)
            if (dynamic_cast<TMURRes*>(t.GetCellObject(c, r)))
                cells[{t.GetCellText(t.FirstDataCol() - 1, r), t.GetCellText(c, t.FirstDataRow() - 1)}] =
                    t.GetCellValue(c, r);
    return cells;
}

class TableFlipFigures : public RepWindowTest {};

// The statistics (the column percent alone) in the layers; the table's rows sorted falling by
// its "female" column. Flipping the analysis's only table turns the percent into the row
// percent, so that every figure keeps its value in the transposed place; flipping one of two
// tables keeps the column percent, now over the age groups in the columns. Either way the key
// then sorts the columns by the "female" row.
TEST_F(TableFlipFigures, EveryFigureAfterAFlipEqualsADirectPass)
{
    TDemoColumns d(DemoReportSurvey());
    const struct {
        const char* Name;
        int Analysis;
        bool OnlyTable;
    } cases[] = {
        {"the analysis's only table", 1, true},
        {"one of two tables", 0, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.Name);
        auto* w = Open(DemoReport([&k](TMURRep& report) {
            auto* analysis = static_cast<TMURRepElemAnalysis*>(report.Root().GetChild(k.Analysis));
            auto& stats = static_cast<TMURParStats&>(*analysis->ParList().GetPar(2));
            stats.Stats.Clear();
            stats.Stats.AddRef(report.Survey()->Info()->StatList().FindByID("pctCol"));
            auto* table = static_cast<TMURRepElemTable*>(analysis->GetChild(0));
            table->AddLayerParam(&stats, false);
            table->BuildGrid(true);
            MURCalculateTable(*table);
        }));
        auto& analysis = static_cast<TMURRepElemAnalysis&>(*w->Report().Root().GetChild(k.Analysis));
        auto& table = static_cast<TMURRepElemTable&>(*analysis.GetChild(0));
        ASSERT_EQ(table.RowParams().GetPar(0), analysis.ParList().GetPar(1)); // age groups in the rows
        w->SelectElement(&table);
        auto* pane = dynamic_cast<TMURRepPaneTable_Frame*>(table.Pane);
        ASSERT_NE(pane, nullptr);

        // The rows sorted falling by the column of women.
        int female = -1;
        for (int c = table.FirstDataCol(); c < table.GetVisibleColCount(); ++c)
            if (table.GetCellText(c, table.FirstDataRow() - 1) == "female")
                female = c;
        ASSERT_GE(female, 0);
        table.SortParams().ColKeys->Add(table.CreateSortKey(MURSortOrientRows, table.GetDataCol(female), MURSortDescending));
        table.ApplySortKeys();
        pane->RefreshGrid();

        const auto before = ByLabels(table);
        ASSERT_EQ(before.size(), 10u);
        pane->Commands->TableFlip_Action->trigger();

        // Rows: the sexes; columns: the age groups.
        TExpectedTable e{d, [](std::size_t) { return true; }, SexLines(d), AgeLines(d), {}};
        e.Show = [&k](const std::string&, const std::string&) { return k.OnlyTable ? TShow::PctRow : TShow::PctCol; };
        EXPECT_EQ(e.Check(table), 10);
        const auto after = ByLabels(table);
        if (k.OnlyTable) {
            // The same figures in the transposed places.
            for (const auto& [labels, value] : before)
                EXPECT_DOUBLE_EQ(after.at({labels.second, labels.first}), value) << labels.first << " / " << labels.second;
        }
        {
            // The columns follow the women's row, falling.
            int womenRow = -1;
            for (int r = table.FirstDataRow(); r < table.GetVisibleRowCount(); ++r)
                if (table.GetCellText(table.FirstDataCol() - 1, r) == "female")
                    womenRow = r;
            ASSERT_GE(womenRow, 0);
            for (int c = table.FirstDataCol() + 1; c < table.GetVisibleColCount(); ++c)
                EXPECT_GE(table.GetCellValue(c - 1, womenRow), table.GetCellValue(c, womenRow)) << c;
        }

        // The file holds the flipped layout and its figures.
        const std::string file = Folder.File(std::string("flipped ") + k.Name + ".wrp");
        w->SaveToFile(file);
        TMURRep read(&DemoReportSurvey());
        TQORMsgList messages(100, 100);
        read.LoadFromFile(file, messages);
        EXPECT_EQ(messages.Count(), 0);
        auto& again = static_cast<TMURRepElemTable&>(*read.Root().GetChild(k.Analysis)->GetChild(0));
        EXPECT_EQ(ByLabels(again), after);
        EXPECT_EQ(e.Check(again), 10);

        // Flipped back: the first layout with its figures.
        pane->Commands->TableFlip_Action->trigger();
        TExpectedTable first{d, [](std::size_t) { return true; }, AgeLines(d), SexLines(d), {}};
        first.Show = [](const std::string&, const std::string&) { return TShow::PctCol; };
        EXPECT_EQ(first.Check(table), 10);
        EXPECT_EQ(ByLabels(table), before);
        w->SetModified(false);
        delete w;
    }
}

} // namespace
