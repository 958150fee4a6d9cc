// Sort keys and chart series of a demo-survey table while the table they name changes: its
// parameters are edited, moved, flipped or deleted, the table is copied or moved with its
// analysis, and the report is saved and read back. After every change the table is laid out,
// calculated, sorted and charted again: what still finds its line keeps working, what no longer
// can goes or plots nothing, and nothing reaches an object that was freed.
#include "rep_table_fixture.h"

#include "deflang/def_scanner.h"
#include "datakit/media/press.h"
#include "parameters/opt_criteria.h"
#include "parameters/press_pars.h"
#include "parameters/question_par.h"
#include "parameters/target_group.h"
#include "parameters/target_groups.h"
#include "parameters/user_def.h"
#include "reports/rep_chart.h"
#include "reports/rep_copy_move.h"
#include "reports/rep_file.h"
#include "reports/rep_table_calc.h"
#include "results/gen_elems.h"
#include "results/press_elems.h"
#include "results/res_sort.h"
#include "results/selectors.h"
#include "support/msg_dump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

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
    TMURParDefQuestions& UserQuestions(const std::string& text) { return F.UserQuestions(text); }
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

// A target-group parameter of the groups "sex = female", "sex = male" and "all" by a statistic
// in the columns, the regions in the rows. The rows are sorted by the column of men and the
// columns by the groups' header row; a chart plots the columns of women and men. Then the
// table changes in one of the ways a user changes it, and is laid out, calculated, sorted,
// charted, saved and read back.
TEST_F(SelectorsTableChanges, KeysAndSeriesFollowEveryChangeOfTheTable)
{
    struct TSetup {
        TTableFixture& F;
        TMURParGroups& Groups;
        TMURParDefQuestions& Region;
        TMURRepElemTable& Table;
        TMURRepElemChart& Chart;
    };
    const struct {
        const char* Name;
        std::function<void(TSetup&)> Change;
        // The row key still finds the column of men's count and sorts as before (otherwise
        // it may find another column or go, which is not checked).
        bool KeyFindsMen;
        // The chart still plots something.
        bool ChartPlots;
    } cases[] = {
        {"recalculated as it stands", [](TSetup&) {}, true, true},
        {"survey language switched",
         [](TSetup& s) { s.F.Survey.Environ().LangManager().SetLanguage("plk"); }, true, true},
        {"group parameter edited, groups unchanged",
         [](TSetup& s) {
             std::unique_ptr<TMURRWObject> copy = CopyObject(static_cast<const TMURRWObject&>(s.Groups));
             s.Groups.AssignContent(*copy);
             s.Groups.ContentChanged();
         },
         true, true},
        {"group of men replaced by a new group",
         [](TSetup& s) {
             std::unique_ptr<TMURRWObject> copy = CopyObject(static_cast<const TMURRWObject&>(s.Groups));
             auto& groups = static_cast<TMURParGroups&>(*copy);
             groups.SubPars().Put(1, groups.SubPars().GetSubPar(1)->CreateDuplicate());
             s.Groups.AssignContent(*copy);
             s.Groups.ContentChanged();
         },
         false, false},
        {"group of men grouped, then ungrouped",
         [](TSetup& s) {
             for (const bool grouped : {true, false}) {
                 std::unique_ptr<TMURRWObject> copy = CopyObject(static_cast<const TMURRWObject&>(s.Groups));
                 static_cast<TMURParGroups&>(*copy).SubPars().GetSubPar(1)->Grouped = grouped;
                 s.Groups.AssignContent(*copy);
                 s.Groups.ContentChanged();
                 s.Table.BuildGrid(true);
                 ASSERT_EQ(MURCalculateTable(s.Table), TMURTableCalcResult::Calculated);
                 s.Table.ApplySortKeys();
             }
         },
         true, true},
        {"groups moved to the rows",
         [](TSetup& s) {
             s.Table.ColParams().Remove(&s.Groups);
             s.Table.RowParams().AddRef(&s.Groups);
         },
         false, false},
        {"groups moved to the layers",
         [](TSetup& s) {
             s.Table.ColParams().Remove(&s.Groups);
             s.Table.LayerParams().AddRef(&s.Groups);
         },
         false, false},
        {"region moved to the columns",
         [](TSetup& s) {
             s.Table.RowParams().Remove(&s.Region);
             s.Table.ColParams().InsertRef(0, &s.Region);
         },
         false, false},
        {"rows and columns flipped twice",
         [](TSetup& s) {
             for (int i = 0; i < 2; ++i) {
                 s.Table.SwapRowAndColParams();
                 s.Table.SortParams().Transpose(true);
                 s.Chart.FlipRowsAndCols(true);
                 s.Table.BuildGrid(true);
                 ASSERT_EQ(MURCalculateTable(s.Table), TMURTableCalcResult::Calculated);
                 s.Table.ApplySortKeys();
                 std::vector<bool> cols, rows;
                 s.Chart.GetPlottedColsAndRows(cols, rows);
             }
         },
         true, true},
        {"group parameter deleted",
         [](TSetup& s) { DeletePar(*s.F.Analysis, s.Groups); }, false, false},
        {"region deleted",
         [](TSetup& s) { DeletePar(*s.F.Analysis, s.Region); }, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ScopedLanguage surveyLanguage(DemoReportSurvey().Environ().LangManager(), "enu");
        TTableFixture f{DemoReportSurvey()};
        f.Survey.DataSignature = 1.0;
        f.Analysis->Number = 1;
        f.Table->Number = 1;
        auto& region = f.Question({"region"});
        auto& groups = f.New<TMURParGroups>();
        for (const char* expr : {"expr = sex = female;", "expr = sex = male;", ""}) {
            auto group = groups.CreateSubPar(false);
            if (*expr) {
                TQORMsgList msgs;
                auto scanner = TQORScanner::CreateFromText<TMUVScanner>(expr, &msgs);
                scanner->NextToken();
                ASSERT_TRUE(static_cast<TMURGroup&>(*group).Expr().ReadExprStatement(*scanner));
            }
            groups.SubPars().AddNew(std::move(group));
        }
        TMURParStats& stats = f.Stats({&TMUZStatCntW::Class(), &TMUZStatPctCol::Class()});
        TMURRepElemTable& table = *f.Table;
        table.AddRowParam(&region, false);
        table.AddColParam(&groups, false);
        table.AddColParam(&stats, false);
        Recalculate(table);
        // Women's count and percent, men's count and percent, all.
        const int men = table.FirstDataCol() + 2;
        table.SortParams().ColKeys->AddNew(table.CreateSortKey(MURSortOrientRows, men, MURSortDescending));
        const int groupsRow = table.FirstDataRow() - 2;
        ASSERT_TRUE(table.CanSortByRow(groupsRow));
        table.SortParams().RowKeys->AddNew(table.CreateSortKey(MURSortOrientCols, groupsRow, MURSortAscending));
        ASSERT_EQ(table.SortParams().RowKeys->GetSortDataInfo(0)->SortPar, &groups);
        table.ApplySortKeys();
        ASSERT_EQ(table.SortParams().ColKeys->Count(), 1);
        ASSERT_EQ(table.SortParams().RowKeys->Count(), 1);
        const std::vector<int> sorted = table.SortParams().RowOrder;
        auto chart = std::make_unique<TMURRepElemChart>(&table, &f.Survey);
        chart->Number = 1;
        auto& ch = *static_cast<TMURRepElemChart*>(table.AddChild(std::move(chart)));
        ch.SetDataFromSelection({table.FirstDataCol(), table.FirstDataRow(), men, table.GetVisibleRowCount() - 1});
        ASSERT_EQ(ch.ColSelectors().Count(), 3);

        TSetup setup{f, groups, region, table, ch};
        c.Change(setup);
        Recalculate(table);
        std::vector<bool> cols, rows;
        const bool plotted = ch.GetPlottedColsAndRows(cols, rows);
        if (c.KeyFindsMen) {
            ASSERT_EQ(table.SortParams().ColKeys->Count(), 1);
            EXPECT_EQ(table.SortParams().ColKeys->GetSortDataInfo(0)->MatchedLine, men);
            EXPECT_EQ(table.SortParams().RowOrder, sorted);
        }
        if (c.ChartPlots) {
            EXPECT_TRUE(plotted);
        }
        SavedAndReadBack(f.Report);
    }
}

// A table whose rows are sorted by, and whose chart plots, columns of a user question's answers
// is copied or moved with its analysis, or copied within it, and the source is deleted: the
// copy's key and series find their columns among the copy's own parameters and sort and plot
// as the source did.
TEST_F(SelectorsTableChanges, KeysAndSeriesOfACopyOutliveTheirSource)
{
    enum class TWay { TableCopied, ChartCopied, AnalysisMoved, AnalysisCopied };
    for (const TWay way : {TWay::TableCopied, TWay::ChartCopied, TWay::AnalysisMoved, TWay::AnalysisCopied}) {
        SCOPED_TRACE(static_cast<int>(way));
        TTableFixture f{DemoReportSurvey()};
        f.Survey.DataSignature = 1.0;
        f.Analysis->Number = 1;
        f.Table->Number = 1;
        auto& region = f.Question({"region"});
        TMURParStats& stats = f.Stats({&TMUZStatCntW::Class()});
        TQORMsgList msgs;
        auto scanner = TQORScanner::CreateFromText<TMUVScanner>(std::string(MineDefinition) + "end;", &msgs);
        scanner->NextToken();
        auto& mine = f.Add(std::make_unique<TMURParDefQuestions>(&f.Survey));
        mine.ReadBody(*scanner, &f.Survey);
        ASSERT_EQ(msgs.Count(), 0);
        TMURRepElemTable& table = *f.Table;
        table.AddRowParam(&region, false);
        table.AddColParam(&mine, false);
        table.AddColParam(&stats, false);
        Recalculate(table);
        const int answer = table.FirstDataCol() + 1;
        TMURRepElemChart& chart = SortAndChartByColumn(table, f.Survey, answer);
        const std::vector<int> sorted = table.SortParams().RowOrder;
        ASSERT_FALSE(std::is_sorted(sorted.begin(), sorted.end()));
        std::vector<bool> cols, rows;
        ASSERT_TRUE(chart.GetPlottedColsAndRows(cols, rows));

        TMURRep other(&f.Survey);
        TMURRepElemTable* copy = nullptr;
        TMURRepElemChart* copiedChart = nullptr;
        std::string def;
        switch (way) {
        case TWay::TableCopied: {
            table.WriteDef(def, 0);
            auto created = TMURRepElemTable::CreateFromStream(f.Analysis, def, &f.Survey);
            copy = static_cast<TMURRepElemTable*>(f.Analysis->AddChild(std::move(created)));
            f.Analysis->Children().Remove(&table);
            break;
        }
        case TWay::ChartCopied: {
            chart.WriteDef(def, 0);
            auto created = TMURRepElemChart::CreateFromStream(&table, def, &f.Survey);
            copiedChart = static_cast<TMURRepElemChart*>(table.AddChild(std::move(created)));
            table.Children().Remove(&chart);
            copy = &table;
            break;
        }
        case TWay::AnalysisMoved:
        case TWay::AnalysisCopied: {
            const bool copying = way == TWay::AnalysisCopied;
            TQORMsgList messages(100, 100);
            TMURRepElemAnalysis* inserted = nullptr;
            EXPECT_EQ(MURCopyMoveAnalysis(*f.Analysis, MURStoreAnalysisCopy(*f.Analysis), other, nullptr, copying,
                                          messages, &inserted),
                      copying ? TMURCopyMoveOutcome::Copied : TMURCopyMoveOutcome::Moved);
            ASSERT_NE(inserted, nullptr);
            if (copying)
                f.Report.Root().Children().Remove(f.Analysis);
            EXPECT_EQ(f.Report.Root().ChildCount(), 0);
            copy = MURTablesOf(inserted)[0];
            break;
        }
        }
        ASSERT_NE(copy, nullptr);
        if (!copiedChart)
            copiedChart = dynamic_cast<TMURRepElemChart*>(copy->GetChild(0));
        ASSERT_NE(copiedChart, nullptr);
        Recalculate(*copy);
        ASSERT_EQ(copy->SortParams().ColKeys->Count(), 1);
        EXPECT_EQ(copy->SortParams().ColKeys->GetSortDataInfo(0)->MatchedLine, answer);
        EXPECT_EQ(copy->SortParams().RowOrder, sorted);
        std::vector<bool> copyCols, copyRows;
        ASSERT_TRUE(copiedChart->GetPlottedColsAndRows(copyCols, copyRows));
        EXPECT_EQ(copyCols, cols);
        SavedAndReadBack(f.Report);
        SavedAndReadBack(other);
    }
}

// An optimisation criterion on a cell of a user question's answer: deleting the question's
// parameter leaves the criterion naming the answer by its GUID, and the report is saved and
// read back without reaching the freed answer.
TEST_F(SelectorsTableChanges, DeletingAUserQuestionUnderAnOptimisationCriterion)
{
    F.Survey.DataSignature = 1.0;
    F.Analysis->Number = 1;
    F.Table->Number = 1;
    auto& mine = UserQuestions(MineDefinition);
    auto& opt = F.New<TMURParDefOpt>();
    auto elem = [](std::unique_ptr<TMURResElemBasic> basic) {
        return std::unique_ptr<TMURResElem>(static_cast<TMURResElem*>(basic.release()));
    };
    TMURResElemList cols(true), rows(true);
    cols.AddNew(elem(opt.CreateResElemAt(1)));
    rows.AddNew(elem(mine.CreateResElemAt(1)));
    ASSERT_NE(dynamic_cast<TMURResVarVal*>(rows.GetElem(0)), nullptr);
    std::string text = "max";
    opt.Criteria().AddNew(TMUROptElem::Create(&F.Survey, &cols, &rows, text));
    ASSERT_NE(opt.FindLimit(cols, rows), nullptr);
    rows.Clear();

    DeletePar(*F.Analysis, mine);
    ASSERT_EQ(opt.Criteria().Count(), 1);
    SavedAndReadBack(F.Report);
}

// A grid question split into its response axes: brands by ratings in the columns. The rows are
// sorted by, and a chart plots, columns of one brand and rating. Editing the question's
// parameter (here assigned its own copy, as the dialog does on OK without a change) makes it
// stand for its first axis anew; the key and the series go on finding their columns. Deleting
// the question then leaves nothing on the parameters it owned.
TEST_F(SelectorsTableChanges, KeysOnASplitQuestionOutliveAnEditOfItsParameter)
{
    F.Survey.DataSignature = 1.0;
    F.Analysis->Number = 1;
    F.Table->Number = 1;
    auto& region = F.Question({"region"});
    auto& brands = F.Question({"brands"});
    ASSERT_TRUE(brands.SetSplitResponseAxes(true));
    brands.AxisParsPending = true;
    TMURParStats& stats = F.Stats({&TMUZStatCntW::Class()});
    TMURRepElemTable& table = *F.Table;
    table.AddRowParam(&region, false);
    table.AddColParam(&brands, true);
    table.AddColParam(&stats, false);
    ASSERT_EQ(table.ColParams().Count(), 3);
    Recalculate(table);
    // Beta rated 2.
    const int col = table.FirstDataCol() + 6;
    table.SortParams().ColKeys->AddNew(table.CreateSortKey(MURSortOrientRows, col, MURSortDescending));
    table.ApplySortKeys();
    ASSERT_EQ(table.SortParams().ColKeys->Count(), 1);
    const std::vector<int> sorted = table.SortParams().RowOrder;
    ASSERT_FALSE(std::is_sorted(sorted.begin(), sorted.end()));
    TMURRepElemChart& chart = ChartOfCols(table, col, col + 1);
    ASSERT_EQ(chart.ColSelectors().Count(), 2);
    std::vector<bool> cols, rows;
    ASSERT_TRUE(chart.GetPlottedColsAndRows(cols, rows));

    std::unique_ptr<TMURRWObject> copy = CopyObject(static_cast<const TMURRWObject&>(brands));
    brands.AssignContent(*copy);
    brands.ContentChanged();
    copy.reset();
    Recalculate(table);
    ASSERT_EQ(table.SortParams().ColKeys->Count(), 1);
    EXPECT_EQ(table.SortParams().ColKeys->GetSortDataInfo(0)->MatchedLine, col);
    EXPECT_EQ(table.SortParams().RowOrder, sorted);
    std::vector<bool> afterCols, afterRows;
    ASSERT_TRUE(chart.GetPlottedColsAndRows(afterCols, afterRows));
    EXPECT_EQ(afterCols, cols);
    SavedAndReadBack(F.Report);

    // Deleted with its axis parameter, the question takes the parameters its items' elements
    // point at along. Another question in its place: the key, compared with its answers,
    // finds none of them and goes.
    DeletePar(*F.Analysis, *table.ColParams().GetPar(1));
    DeletePar(*F.Analysis, brands);
    ASSERT_EQ(table.ColParams().Count(), 1);
    table.ColParams().InsertRef(0, &F.Question({"sex"}));
    Recalculate(table);
    EXPECT_EQ(table.SortParams().ColKeys->Count(), 0);
    chart.GetPlottedColsAndRows(afterCols, afterRows);
    SavedAndReadBack(F.Report);
}

// A press-titles sub-parameter of three titles, one column per title, with the rows sorted by
// the column of the second title and a chart of it. Grouped, the sub-parameter stands in one
// column, which the key and the series follow, taking that column's element; ungrouped again,
// the titles' columns are no longer the grouped line they now name, and the key goes.
TEST_F(SelectorsTableChanges, KeysOnATitlesSubParameterFollowItsGrouping)
{
    F.Survey.DataSignature = 1.0;
    F.Analysis->Number = 1;
    F.Table->Number = 1;
    auto& region = F.Question({"region"});
    auto& titles = F.New<TMURParPressTitles>();
    auto sub = std::make_unique<TMURSubParPressTitles>(&F.Survey, &titles);
    for (const char* id : {"gaz", "kur", "spt"}) {
        auto* title = dynamic_cast<TMUZPressTitle*>(
            GetSurveyPress(&F.Survey)->PressRoot().FindObject(DataClassOf<TMUZPressTitle>(), id));
        ASSERT_NE(title, nullptr) << id;
        sub->Elems().AddNew(std::make_unique<TMURSubElemPressTitle>(title));
    }
    titles.SubPars().AddNew(std::move(sub));
    TMURParStats& stats = F.Stats({&TMUZStatCntW::Class()});
    TMURRepElemTable& table = *F.Table;
    table.AddRowParam(&region, false);
    table.AddColParam(&titles, false);
    table.AddColParam(&stats, false);
    Recalculate(table);
    const int first = table.FirstDataCol();
    ASSERT_EQ(table.GetColCount() - first, 3);
    table.SortParams().ColKeys->AddNew(table.CreateSortKey(MURSortOrientRows, first + 1, MURSortDescending));
    TMURRepElemChart& chart = ChartOfCols(table, first + 1, first + 1);
    ASSERT_EQ(chart.ColSelectors().Count(), 1);
    table.ApplySortKeys();
    ASSERT_EQ(table.SortParams().ColKeys->Count(), 1);
    ASSERT_EQ(table.SortParams().ColKeys->GetSortDataInfo(0)->MatchedLine, first + 1);

    auto regroup = [&](bool grouped) {
        std::unique_ptr<TMURRWObject> copy = CopyObject(static_cast<const TMURRWObject&>(titles));
        static_cast<TMURParPressTitles&>(*copy).SubPars().GetSubPar(0)->Grouped = grouped;
        titles.AssignContent(*copy);
        titles.ContentChanged();
        Recalculate(table);
    };
    regroup(true);
    ASSERT_EQ(table.GetColCount() - first, 1);
    ASSERT_EQ(table.SortParams().ColKeys->Count(), 1);
    EXPECT_EQ(table.SortParams().ColKeys->GetSortDataInfo(0)->MatchedLine, first);
    const auto* held = dynamic_cast<TMURResPressTitles*>(
        FindResElem(table.SortParams().ColKeys->GetSortDataInfo(0)->Elems(), TMURResPressTitles::MetaClass()));
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->Titles.size(), 3u);
    std::vector<bool> cols, rows;
    chart.GetPlottedColsAndRows(cols, rows);
    SavedAndReadBack(F.Report);

    regroup(false);
    ASSERT_EQ(table.GetColCount() - first, 3);
    EXPECT_EQ(table.SortParams().ColKeys->Count(), 0);
    chart.GetPlottedColsAndRows(cols, rows);
    SavedAndReadBack(F.Report);
}

} // namespace
