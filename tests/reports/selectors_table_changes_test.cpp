// Sort keys and chart series of a demo-survey table while the table they name changes: its
// parameters are edited, moved, flipped or deleted, the table is copied or moved with its
// analysis, and the report is saved and read back. After every change the table is laid out,
// calculated, sorted and charted again: what still finds its line keeps working, what no longer
// can goes or plots nothing, and nothing reaches an object that was freed.
#include "rep_table_fixture.h"

#include "deflang/def_scanner.h"
#include "parameters/question_par.h"
#include "parameters/user_def.h"
#include "reports/rep_chart.h"
#include "reports/rep_copy_move.h"
#include "reports/rep_file.h"
#include "reports/rep_table_calc.h"
#include "results/gen_elems.h"
#include "results/res_sort.h"
#include "results/selectors.h"
#include "support/msg_dump.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A question "Mine" whose answers are target groups.
constexpr const char* MineDefinition =
    "def userDef name = \"Mine\";\n"
    "  def subpar name = \"Young women\"; expr = sex = female and agegrp in [a15_24, a25_34]; end;\n"
    "  def subpar expr = educ = higher or region = north; end;\n"
    "  def subpar expr = not educ in [primary, vocational]; end;\n"
    "end;\n";

class SelectorsTableChanges : public ::testing::Test {
protected:
    // A question parameter holding the user questions of the text.
    TMURParDefQuestions& UserQuestions(const std::string& text)
    {
        TQORMsgList msgs;
        auto scanner = TQORScanner::CreateFromText<TMUVScanner>(text + "end;", &msgs);
        scanner->NextToken();
        auto& par = F.Add(std::make_unique<TMURParDefQuestions>(&F.Survey));
        par.ReadBody(*scanner, &F.Survey);
        EXPECT_EQ(msgs.Count(), 0);
        return par;
    }
    // A chart under the table plotting the columns first .. last.
    TMURRepElemChart& ChartOfCols(TMURRepElemTable& table, int first, int last)
    {
        auto chart = std::make_unique<TMURRepElemChart>(&table, &F.Survey);
        chart->Number = table.ChildCount() + 1;
        auto& c = *static_cast<TMURRepElemChart*>(table.AddChild(std::move(chart)));
        c.SetDataFromSelection({first, table.FirstDataRow(), last, table.GetVisibleRowCount() - 1});
        return c;
    }
    // What the analysis pane does when the user deletes a parameter: out of the tables and
    // the list, the analysis lets go of it, then it is freed.
    static void DeletePar(TMURRepElemAnalysis& analysis, TMURPar& par)
    {
        for (TMURRepElemTable* table : MURTablesOf(&analysis))
            for (TMURParList* dimension : {&table->RowParams(), &table->ColParams(), &table->LayerParams()})
                dimension->RemoveAndFree(&par);
        TMURParList& list = analysis.ParList();
        std::unique_ptr<TQORObject> owned = list.Extract(list.IndexOf(&par));
        analysis.ForgetPar(par);
        list.NotifyParListChanged();
        for (TMURRepElemTable* table : MURTablesOf(&analysis))
            table->Selections().RemoveMissing(list);
    }
    // Laid out, calculated and sorted again.
    static void Recalculate(TMURRepElemTable& table)
    {
        table.BuildGrid(true);
        ASSERT_EQ(MURCalculateTable(table), TMURTableCalcResult::Calculated);
        table.ApplySortKeys();
    }
    // The report saved and read back: no message, and the copy saves as the original did.
    void SavedAndReadBack(const TMURRep& report)
    {
        std::string saved;
        report.SaveToStream(saved);
        auto messages = MURCreateReportMsgList();
        TMURRep back(&F.Survey);
        back.LoadFromStream(saved, *messages);
        EXPECT_EQ(messages->Count(), 0) << DumpMsgs(*messages);
        std::string again;
        back.SaveToStream(again);
        EXPECT_EQ(again, saved);
    }

    ScopedLanguage English{"enu"};
    TTableFixture F{DemoReportSurvey()};
};

// The columns are sex by the answers of a user question; the rows are sorted by, and a chart
// plots, the columns of men by two answers. Deleting the user question's parameter frees its
// question and answers. The key and the series keep the sex and statistic they name and so
// find the column of men that is left; the report is saved and read back without reaching the
// freed answers. The same holds for a table read from a report, whose selectors were bound to
// the question that was read.
TEST_F(SelectorsTableChanges, DeletingAUserQuestionThatSortsAndChartsTheTable)
{
    F.Survey.DataSignature = 1.0;
    F.Analysis->Number = 1;
    F.Table->Number = 1;
    auto& region = F.Question({"region"});
    auto& sex = F.Question({"sex"});
    TMURParStats& stats = F.Stats({&TMUZStatCntW::Class()});
    auto& mine = UserQuestions(MineDefinition);
    TMURRepElemTable& table = *F.Table;
    table.AddRowParam(&region, false);
    table.AddColParam(&sex, false);
    table.AddColParam(&mine, false);
    table.AddColParam(&stats, false);
    Recalculate(table);
    // Men by the second answer, and men by the third.
    const int col = table.FirstDataCol() + 1;
    table.SortParams().ColKeys->AddNew(table.CreateSortKey(MURSortOrientRows, col, MURSortDescending));
    table.ApplySortKeys();
    ASSERT_EQ(table.SortParams().ColKeys->Count(), 1);
    ASSERT_EQ(ChartOfCols(table, col, col + 1).ColSelectors().Count(), 2);

    std::string saved;
    F.Report.SaveToStream(saved);
    for (const bool read : {false, true}) {
        SCOPED_TRACE(read ? "read from the report" : "as made");
        std::unique_ptr<TMURRep> back;
        TMURRepElemAnalysis* analysis = F.Analysis;
        if (read) {
            auto messages = MURCreateReportMsgList();
            back = std::make_unique<TMURRep>(&F.Survey);
            back->LoadFromStream(saved, *messages);
            ASSERT_EQ(messages->Count(), 0) << DumpMsgs(*messages);
            analysis = static_cast<TMURRepElemAnalysis*>(back->Root().GetChild(0));
        }
        TMURRepElemTable& t = *MURTablesOf(analysis)[0];
        auto& c = *static_cast<TMURRepElemChart*>(t.GetChild(0));
        TMURPar* user = t.ColParams().GetPar(1);
        ASSERT_NE(dynamic_cast<TMURParDefQuestions*>(user), nullptr);
        DeletePar(*analysis, *user);
        Recalculate(t);
        ASSERT_EQ(t.SortParams().ColKeys->Count(), 1);
        EXPECT_EQ(t.SortParams().ColKeys->GetSortDataInfo(0)->MatchedLine, t.FirstDataCol());
        std::vector<bool> cols, rows;
        ASSERT_TRUE(c.GetPlottedColsAndRows(cols, rows));
        EXPECT_EQ(std::count(cols.begin(), cols.end(), true), 1);
        EXPECT_TRUE(cols[static_cast<std::size_t>(t.FirstDataCol())]);
        SavedAndReadBack(read ? *back : F.Report);
    }
}

} // namespace
