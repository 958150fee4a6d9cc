// The table's block in report files on the demo survey: computed tables saved and read back
// without recalculation, and the tables that must be computed again.
#include "rep_table_fixture.h"

#include "framework/codepage.h"
#include "parameters/question_par.h"
#include "parameters/waves_par.h"
#include "reports/rep_file.h"
#include "reports/rep_table_calc.h"
#include "results/res_sort.h"
#include "results/selectors.h"
#include "support/heap_peak.h"
#include "support/msg_dump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

class RepTableFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTestParameters();
        Survey().DataSignature = 1.0;
        Report = std::make_unique<TMURRep>(&Survey());
    }

    static TMURSurvey& Survey() { return DemoReportSurvey(); }

    TMURRepElemAnalysis& AddAnalysis()
    {
        auto analysis = std::make_unique<TMURRepElemAnalysis>(&Report->Root(), &Survey());
        analysis->Number = Report->Root().ChildCount() + 1;
        analysis->ParList().DataBasedOn = Survey().DataBasedOnList().Item(0);
        analysis->ParList().Weight = Survey().WeightList()->FindByID("wpop");
        return *static_cast<TMURRepElemAnalysis*>(Report->Root().AddChild(std::move(analysis)));
    }
    static TMURParDefQuestions& Question(TMURRepElemAnalysis& analysis, const char* id)
    {
        auto par = std::make_unique<TMURParDefQuestions>(&Survey());
        par->Questions.push_back(Survey().Data()->FindQuestion(id, false));
        return *static_cast<TMURParDefQuestions*>(analysis.ParList().AddPar(std::move(par)));
    }
    static TMURParStats& Stats(TMURRepElemAnalysis& analysis)
    {
        auto stats = std::make_unique<TMURParStats>(&Survey());
        stats->Stats.Clear();
        for (const TMUZStatClass* kind : {&TMUZStatCntW::Class(), &TMUZStatPctCol::Class()})
            stats->Stats.AddRef(Survey().Info()->StatList().FindByClass(*kind));
        stats->RowMargins = true;
        stats->ColMargins = true;
        return *static_cast<TMURParStats*>(analysis.ParList().AddPar(std::move(stats)));
    }
    static TMURParWaves& Waves(TMURRepElemAnalysis& analysis)
    {
        auto waves = std::make_unique<TMURParWaves>(&Survey());
        TQORMsgList msgs;
        auto scanner = TQORScanner::CreateFromText<TMUVScanner>("list = w1, w2; end;", &msgs);
        scanner->NextToken();
        auto selection = std::make_unique<TMURSubParWaves>(&Survey(), waves.get());
        selection->ReadBody(*scanner, &Survey());
        waves->SubPars().AddNew(std::move(selection));
        return *static_cast<TMURParWaves*>(analysis.ParList().AddPar(std::move(waves)));
    }
    static TMURRepElemTable& AddTable(TMURRepElemAnalysis& analysis)
    {
        auto table = std::make_unique<TMURRepElemTable>(&analysis, &Survey());
        table->Number = analysis.ChildCount() + 1;
        return *static_cast<TMURRepElemTable*>(analysis.AddChild(std::move(table)));
    }
    static TMURRepElemChart& AddChart(TMURRepElemTable& table)
    {
        auto chart = std::make_unique<TMURRepElemChart>(&table, &Survey());
        chart->Number = table.ChildCount() + 1;
        return *static_cast<TMURRepElemChart*>(table.AddChild(std::move(chart)));
    }

    // Two analyses: sex nested with agegrp in the rows, region and the statistics in the
    // columns with both margins, the waves in the layers with wave 2 selected; the first table
    // sorted by a data column and by a header column, with a hidden row, widths and two charts
    // (one with column selectors); the second analysis by region and education.
    void BuildDemo()
    {
        TMURRepElemAnalysis& a1 = AddAnalysis();
        TMURParDefQuestions& sex = Question(a1, "sex");
        TMURParDefQuestions& age = Question(a1, "agegrp");
        TMURParDefQuestions& region = Question(a1, "region");
        TMURParStats& stats = Stats(a1);
        TMURParWaves& waves = Waves(a1);
        TMURRepElemTable& t1 = AddTable(a1);
        t1.AddRowParam(&sex, false);
        t1.AddRowParam(&age, false);
        t1.AddColParam(&region, false);
        t1.AddColParam(&stats, false);
        t1.AddLayerParam(&waves, false);
        t1.Selections().SetSelected(waves, 2);
        t1.BuildGrid(true);
        ASSERT_EQ(MURCalculateTable(t1), TMURTableCalcResult::Calculated);
        TMURSortDataInfoList& keys = *t1.SortParams().ColKeys;
        keys.AddNew(t1.CreateSortKey(MURSortOrientRows, 2, MURSortDescending));
        keys.AddNew(t1.CreateSortKey(MURSortOrientRows, t1.FirstDataCol() + 2, MURSortDescending));
        ASSERT_NE(keys.GetDataInfo(0), nullptr);
        ASSERT_NE(keys.GetDataInfo(1), nullptr);
        t1.ApplySortKeys();
        t1.SetRowHidden(t1.GetRowCount() - 1, true);
        t1.ColWidths = {20, 90};
        t1.ResizeWidthsAndHeights();
        AddChart(t1);
        TMURRepElemChart& selected = AddChart(t1);
        selected.SetDataFromSelection({t1.FirstDataCol() + 1, 0, t1.FirstDataCol() + 2, t1.GetVisibleRowCount() - 1});
        ASSERT_EQ(selected.ColSelectors().Count(), 2);

        TMURRepElemAnalysis& a2 = AddAnalysis();
        TMURParDefQuestions& region2 = Question(a2, "region");
        TMURParDefQuestions& edu = Question(a2, "educ");
        Stats(a2);
        TMURRepElemTable& t2 = AddTable(a2);
        t2.AddRowParam(&region2, false);
        t2.AddColParam(&edu, false);
        t2.BuildGrid(true);
        ASSERT_EQ(MURCalculateTable(t2), TMURTableCalcResult::Calculated);
    }

    static std::string Save(const TMURRep& report)
    {
        std::string out;
        report.SaveToStream(out);
        return out;
    }
    static std::unique_ptr<TMURRep> Load(const std::string& bytes, TQORMsgList& messages)
    {
        auto report = std::make_unique<TMURRep>(&Survey());
        report->LoadFromStream(bytes, messages);
        return report;
    }
    static TMURRepElemTable& TableOf(TMURRep& report, int analysis)
    {
        return *static_cast<TMURRepElemTable*>(report.Root().GetChild(analysis)->GetChild(0));
    }

    std::unique_ptr<TMURRep> Report;
};

TEST_F(RepTableFile, ComputedTablesReadBackWithoutRecalculationAndSaveTheSameBytes)
{
    BuildDemo();
    const std::string first = Save(*Report);
    auto messages = MURCreateReportMsgList();
    auto back = Load(first, *messages);
    for (int i = 0; i < messages->Count(); ++i)
        ADD_FAILURE() << messages->GetMsg(i)->GetText();
    ASSERT_EQ(back->Root().ChildCount(), 2);
    for (int a = 0; a < 2; ++a) {
        SCOPED_TRACE(a);
        EXPECT_FALSE(static_cast<TMURRepElemAnalysis*>(back->Root().GetChild(a))->NeedsRecalc);
        const TMURRepElemTable& saved = TableOf(*Report, a);
        const TMURRepElemTable& read = TableOf(*back, a);
        EXPECT_TRUE(read.ValuesLoaded);
        EXPECT_TRUE(read.Calculated);
        ASSERT_EQ(read.GetColCount(), saved.GetColCount());
        ASSERT_EQ(read.GetRowCount(), saved.GetRowCount());
        for (int col = 0; col < saved.GetColCount(); ++col)
            for (int row = 0; row < saved.GetRowCount(); ++row) {
                SCOPED_TRACE(std::to_string(col) + "," + std::to_string(row));
                const TMURTableCell& s = saved.StoredCell(col, row);
                const TMURTableCell& r = read.StoredCell(col, row);
                EXPECT_EQ(std::memcmp(&s.Value, &r.Value, sizeof s.Value), 0);
                EXPECT_EQ(r.Text, s.Text);
                const TMURRes* sr = saved.StoredResult(col, row);
                const TMURRes* rr = read.StoredResult(col, row);
                ASSERT_EQ(sr == nullptr, rr == nullptr);
                if (sr) {
                    EXPECT_EQ(rr->Partial, sr->Partial);
                    EXPECT_EQ(rr->SigMark, sr->SigMark);
                    EXPECT_EQ(rr->NotComputable, sr->NotComputable);
                    EXPECT_EQ(rr->NotApplicable, sr->NotApplicable);
                }
            }
        for (int row = 0; row < saved.GetRowCount(); ++row)
            EXPECT_EQ(read.IsRowHidden(row), saved.IsRowHidden(row)) << row;
        for (int col = 0; col < saved.GetColCount(); ++col)
            EXPECT_EQ(read.IsColHidden(col), saved.IsColHidden(col)) << col;
        EXPECT_EQ(read.ColWidths, saved.ColWidths);
        EXPECT_EQ(read.RowHeights, saved.RowHeights);
        EXPECT_EQ(read.SortParams().RowOrder, saved.SortParams().RowOrder);
        EXPECT_EQ(read.SortParams().ColOrder, saved.SortParams().ColOrder);
        EXPECT_EQ(read.SortParams().ColKeys->Count(), saved.SortParams().ColKeys->Count());
        EXPECT_DOUBLE_EQ(read.LayerNW, saved.LayerNW);
        EXPECT_EQ(read.LayerNA, saved.LayerNA);
        EXPECT_EQ(read.ChildCount(), saved.ChildCount());
    }
    // The sort keys did move rows: the orders are not the identity.
    const auto& order = TableOf(*back, 0).SortParams().RowOrder;
    EXPECT_FALSE(std::is_sorted(order.begin(), order.end()));
    EXPECT_EQ(Save(*back), first);
    EXPECT_FALSE(back->WarnIfRecalcNeeded());
    // A computed table does not need its cells again.
    EXPECT_EQ(MURCalculateTable(TableOf(*back, 0)), TMURTableCalcResult::Calculated);
}

TEST_F(RepTableFile, TablesThatWereNotComputedOrDoNotFitAreRecalculated)
{
    struct TCase {
        const char* Name;
        std::function<std::string()> Text;
    };
    const std::vector<TCase> cases = {
        {"saved under the calculation lock",
         [this] {
             BuildDemo();
             Report->CalcLocked = true;
             TMURRepElemTable& table = TableOf(*Report, 0);
             table.BuildGrid(true); // a new layout after a pivot: zeros, not computed
             EXPECT_EQ(MURCalculateTable(table), TMURTableCalcResult::Skipped);
             return Save(*Report);
         }},
        {"never laid out",
         [this] {
             TMURRepElemAnalysis& a = AddAnalysis();
             TMURRepElemTable& table = AddTable(a);
             table.AddRowParam(&Question(a, "sex"), false);
             return Save(*Report);
         }},
        {"one more data column",
         [this] {
             BuildDemo();
             std::string text = Save(*Report);
             // The second table's columns gain a parameter: "colParams = 1;" of the second
             // analysis names edu; placing the statistics after it gives more data columns
             // than were saved.
             const std::size_t second = text.find("def analysis", text.find("def analysis") + 1);
             const std::size_t key = text.find("colParams = 1;", second);
             EXPECT_NE(key, std::string::npos);
             text.replace(key, 14, "colParams = 1, 2;");
             return text;
         }},
        {"a significance mark beyond any integer",
         [this] {
             BuildDemo();
             std::string text = Save(*Report);
             const std::size_t key = text.find("sigDiffs =");
             EXPECT_EQ(text.substr(key, 12), "sigDiffs =\r\n"); // values follow
             const std::size_t digit = text.find_first_of("0123456789", key + 10);
             EXPECT_NE(digit, std::string::npos);
             text.replace(digit, 1, "99999999999");
             return text;
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        const std::string text = c.Text();
        auto messages = MURCreateReportMsgList();
        auto back = Load(text, *messages);
        EXPECT_EQ(messages->Count(), 0);
        bool anyRecalc = false;
        for (int a = 0; a < back->Root().ChildCount(); ++a) {
            auto* analysis = static_cast<TMURRepElemAnalysis*>(back->Root().GetChild(a));
            anyRecalc = anyRecalc || analysis->NeedsRecalc;
            for (int t = 0; t < analysis->ChildCount(); ++t) {
                auto* table = static_cast<TMURRepElemTable*>(analysis->GetChild(t));
                if (analysis->NeedsRecalc && !table->ValuesLoaded) {
                    // Counts describe the grid held: none.
                    EXPECT_EQ(table->GetColCount(), 0);
                    EXPECT_TRUE(table->ColWidths.empty());
                }
            }
        }
        EXPECT_TRUE(anyRecalc);
        // What is read writes again the same way, twice.
        const std::string again = Save(*back);
        auto third = Load(again, *messages);
        EXPECT_EQ(Save(*third), again);
    }
}

// A parameter of an unknown class between two placed ones: the places of the table cannot be
// matched to the parameters read, so the report is refused at that parameter rather than
// read with the table's parameters dropped or shifted.
TEST_F(RepTableFile, AnUnknownParameterBeforePlacedOnesRefusesTheReport)
{
    TMURRepElemAnalysis& a = AddAnalysis();
    TMURParDefQuestions& sex = Question(a, "sex");
    TMURParDefQuestions& region = Question(a, "region");
    TMURRepElemTable& table = AddTable(a);
    table.AddRowParam(&sex, false);
    table.AddColParam(&region, false);
    std::string text = Save(*Report);
    // The file's positions 0, 1, 2 hold sex, the unknown one and region.
    const std::size_t second = text.find("    def varList", text.find("    def varList") + 1);
    text.insert(second, "    def shoeSize\r\n      size = 44;\r\n    end;\r\n");
    const std::size_t cols = text.find("colParams = 1;");
    ASSERT_NE(cols, std::string::npos);
    text.replace(cols, 14, "colParams = 1, 2;");
    auto messages = MURCreateReportMsgList();
    EXPECT_THROW(Load(text, *messages), EMsgList_FatalError);
    ASSERT_EQ(messages->Count(), 1);
    EXPECT_TRUE(messages->GetMsg(0)->IsA(TMURFatal_Report_UnknownParClass));
}

TEST_F(RepTableFile, PlacementNullAndZero)
{
    TMURRepElemAnalysis& a = AddAnalysis();
    Question(a, "sex");
    AddTable(a);
    std::string text = Save(*Report);
    text.replace(text.find("colParams = NULL;"), 17, "colParams = null;");
    text.replace(text.find("rowParams = NULL;"), 17, "rowParams = 0;");
    auto messages = MURCreateReportMsgList();
    auto back = Load(text, *messages);
    EXPECT_EQ(messages->Count(), 0);
    TMURRepElemTable& read = TableOf(*back, 0);
    EXPECT_EQ(read.ColParams().Count(), 0);
    ASSERT_EQ(read.RowParams().Count(), 1);
    EXPECT_EQ(read.LayerParams().Count(), 0);
    // No layer selection beyond the first item: no "parSelections" block.
    EXPECT_EQ(Save(*back).find("parSelections"), std::string::npos);
    EXPECT_NE(Save(*back).find("    results =;\r\n"), std::string::npos);
}

} // namespace

// A number that cannot be read, in a layer selection or in a parameter's body, costs its own
// message: the selection is dropped, and every later statement, table, chart and analysis of
// the report is read as saved.
TEST_F(RepTableFile, ABadNumberCostsOneMessageAndTheRestIsRead)
{
    BuildDemo();
    const std::string saved = Save(*Report);
    const struct {
        const char* Name;
        const char* From;
        const char* To;
    } places[] = {
        {"layer item", "selected = 2;", "selected = %;"},
        {"layer parameter", "parIndex = 4;", "parIndex = %;"},
        {"parameter's selected item", "def varList\r\n", "def varList\r\n        selected = %;\r\n"},
    };
    for (const auto& place : places)
        for (const char* value : {"x", "1.5", "99999999999", "-2147483648", ""}) {
            SCOPED_TRACE(std::string(place.Name) + ": " + value);
            std::string text = saved;
            const std::size_t at = text.find(place.From);
            ASSERT_NE(at, std::string::npos);
            std::string to = place.To;
            to.replace(to.find('%'), 1, value);
            text.replace(at, std::strlen(place.From), to);
            auto messages = MURCreateReportMsgList();
            auto back = Load(text, *messages);
            EXPECT_EQ(messages->Count(), 1) << DumpMsgs(*messages);
            ASSERT_EQ(back->Root().ChildCount(), 2);
            for (int a = 0; a < 2; ++a) {
                auto* analysis = static_cast<TMURRepElemAnalysis*>(back->Root().GetChild(a));
                EXPECT_FALSE(analysis->NeedsRecalc) << a;
                ASSERT_EQ(analysis->ChildCount(), 1) << a;
                EXPECT_TRUE(TableOf(*back, a).ValuesLoaded) << a;
                EXPECT_EQ(TableOf(*back, a).ChildCount(), TableOf(*Report, a).ChildCount()) << a;
            }
            EXPECT_EQ(TableOf(*back, 0).SortParams().ColKeys->Count(), 2);
        }
}

// A table holds what the pivot can place there. A layer parameter is placed once; a pivotable
// parameter (a question) may stand in the columns and rows any number of times and be a layer
// besides. Any other parameter (the statistics) is placed once per dimension, and a layer one
// nowhere else; only the crossing of columns and rows may hold it. A repeated index of such a
// parameter costs one message for its statement and places nothing more, however often it is
// repeated.
TEST_F(RepTableFile, AParameterPlacedAgainIsReportedOnceAndPlacedOnce)
{
    TMURRepElemAnalysis& a = AddAnalysis();
    Question(a, "sex");
    Question(a, "region");
    Stats(a);
    TMURRepElemTable& table = AddTable(a);
    table.AddRowParam(a.ParList().GetPar(0), false);
    table.AddColParam(a.ParList().GetPar(1), false);
    const std::string saved = Save(*Report);
    std::string many = "1, 2";
    for (int i = 1; i < 640; ++i)
        many += ", 2";
    const struct {
        const char* Name;
        std::string Cols;
        std::string Rows;
        std::string Layers;
        int ColCount;
        int RowCount;
        int LayerCount;
        int Messages;
    } cases[] = {
        {"a question twice in the columns", "colParams = 1, 1;", "rowParams = 0;", "", 2, 1, 0, 0},
        {"a question twice in the rows after the columns", "colParams = 1, 2;", "rowParams = 0, 1, 0;", "", 2, 3, 0, 0},
        {"a question in the layers after the columns", "colParams = 1;", "rowParams = 0;", "layerParams = 1, 2;", 1, 1,
         2, 0},
        {"a question in the layers after the rows", "colParams = NULL;", "rowParams = 0;", "layerParams = 0;", 0, 1, 1,
         0},
        {"a question twice in the layers", "colParams = 1;", "rowParams = 0;", "layerParams = 0, 0;", 1, 1, 1, 1},
        {"the statistics twice in the columns", "colParams = 1, 2, 2;", "rowParams = 0;", "", 2, 1, 0, 1},
        {"the statistics 640 times in the columns", "colParams = " + many + ";", "rowParams = 0;", "", 2, 1, 0, 1},
        {"the statistics twice in the rows after the columns", "colParams = 1, 2;", "rowParams = 0, 2, 2;", "", 2, 2,
         0, 1},
        {"the statistics crossing itself in the columns and the rows", "colParams = 2;", "rowParams = 2;", "", 1, 1, 0,
         0},
        {"the statistics in the layers after the columns", "colParams = 1, 2;", "rowParams = 0;", "layerParams = 2;", 2,
         1, 0, 1},
        {"the statistics in the layers after the rows", "colParams = 1;", "rowParams = 0, 2;", "layerParams = 2;", 1, 2,
         0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string text = saved;
        text.replace(text.find("colParams = 1;"), 14, c.Cols);
        text.replace(text.find("rowParams = 0;"), 14, c.Rows);
        if (!c.Layers.empty()) {
            const std::size_t layers = text.find("layerParams = NULL;");
            ASSERT_NE(layers, std::string::npos);
            text.replace(layers, 19, c.Layers);
        }
        auto messages = MURCreateReportMsgList();
        auto back = Load(text, *messages);
        EXPECT_EQ(messages->Count(), c.Messages) << DumpMsgs(*messages);
        TMURRepElemTable& read = TableOf(*back, 0);
        EXPECT_EQ(read.ColParams().Count(), c.ColCount);
        EXPECT_EQ(read.RowParams().Count(), c.RowCount);
        EXPECT_EQ(read.LayerParams().Count(), c.LayerCount);
    }
}

// A placement left out on reading changes what the stored values were computed for: a table
// whose columns and layers both held the statistics, the column percent selected in the layers,
// reads back without its layer, so the stored figures of that layer would stand for the table
// as read. The analysis is computed again, and its figures then are those of the layout as
// read.
TEST_F(RepTableFile, APlacementLeftOutComputesTheAnalysisAgain)
{
    TMURRepElemAnalysis& a = AddAnalysis();
    TMURParDefQuestions& sex = Question(a, "sex");
    TMURParDefQuestions& region = Question(a, "region");
    TMURParStats& stats = Stats(a);
    TMURRepElemTable& table = AddTable(a);
    table.AddRowParam(&region, false);
    table.AddColParam(&sex, false);
    table.AddColParam(&stats, false);
    table.AddLayerParam(&stats, false);
    table.Selections().SetSelected(stats, 1);
    table.BuildGrid(true);
    ASSERT_EQ(MURCalculateTable(table), TMURTableCalcResult::Calculated);
    auto messages = MURCreateReportMsgList();
    auto back = Load(Save(*Report), *messages);
    ASSERT_EQ(messages->Count(), 1) << DumpMsgs(*messages);
    EXPECT_TRUE(messages->GetMsg(0)->IsA(TMURMsgWarning_ParPlacedAgain));
    TMURRepElemTable& read = TableOf(*back, 0);
    ASSERT_EQ(read.LayerParams().Count(), 0);
    EXPECT_TRUE(static_cast<TMURRepElemAnalysis*>(back->Root().GetChild(0))->NeedsRecalc);
    EXPECT_FALSE(read.ValuesLoaded);
    // Once computed as the table pane does (laid out afresh unless values were loaded), the
    // cells hold both statistics, not the column percent alone.
    if (!read.ValuesLoaded)
        read.BuildGrid(true);
    ASSERT_EQ(MURCalculateTable(read), TMURTableCalcResult::Calculated);
    TMURRepElemTable direct(read.GetAnalysis(), &Survey());
    direct.AddRowParam(read.RowParams().GetPar(0), false);
    ASSERT_EQ(read.ColParams().Count(), 2);
    direct.AddColParam(read.ColParams().GetPar(0), false);
    direct.AddColParam(read.ColParams().GetPar(1), false);
    direct.BuildGrid(true);
    ASSERT_EQ(MURCalculateTable(direct), TMURTableCalcResult::Calculated);
    ASSERT_EQ(read.GetColCount(), direct.GetColCount());
    ASSERT_EQ(read.GetRowCount(), direct.GetRowCount());
    for (int col = 0; col < direct.GetColCount(); ++col)
        for (int row = 0; row < direct.GetRowCount(); ++row)
            EXPECT_EQ(read.StoredCell(col, row).Text, direct.StoredCell(col, row).Text) << col << "," << row;
}

// Widths, heights and hidden flags are bounded by the grid the table lays out: the values
// beyond it are counted and dropped with one message, and a long list is read without an
// object per value (in the sanitizer build, where the heap is counted, a value costs a few
// bytes of the file's text, not a list element with a copied token).
TEST_F(RepTableFile, ListsLongerThanTheGridAreCutWithOneMessage)
{
    BuildDemo();
    const std::string saved = Save(*Report);
    const std::size_t hidden = saved.find("rowHidden = ");
    ASSERT_NE(hidden, std::string::npos);
    const std::size_t end = saved.find(';', hidden);
    const std::string list = saved.substr(hidden, end - hidden);
    constexpr int Extra = 200000;
    std::string longer = list;
    longer.reserve(list.size() + 3 * Extra);
    for (int i = 0; i < Extra; ++i)
        longer += ", 1";
    std::string text = saved;
    text.replace(hidden, list.size(), longer);

    auto messages = MURCreateReportMsgList();
    std::unique_ptr<TMURRep> back;
    const long long peak = HeapPeakOver([&] { back = Load(text, *messages); });
    EXPECT_EQ(messages->Count(), 1) << DumpMsgs(*messages);
    if (messages->Count() > 0) {
        EXPECT_NE(messages->GetMsg(0)->GetText().find("200000"), std::string::npos) << messages->GetMsg(0)->GetText();
    }
    EXPECT_FALSE(static_cast<TMURRepElemAnalysis*>(back->Root().GetChild(0))->NeedsRecalc);
    for (int row = 0; row < TableOf(*Report, 0).GetRowCount(); ++row)
        EXPECT_EQ(TableOf(*back, 0).IsRowHidden(row), TableOf(*Report, 0).IsRowHidden(row)) << row;
    EXPECT_EQ(Save(*back), saved);

    if (HeapPeakAvailable()) {
        auto plainMessages = MURCreateReportMsgList();
        const long long plain = HeapPeakOver([&] { Load(saved, *plainMessages); });
        EXPECT_LT(peak - plain, 20LL * Extra) << peak << " " << plain;
    }
}

// A key that orders the rows by a row parameter's labels (or the columns by a column
// parameter's) names that parameter in the file by its place among those parameters. When the
// placement changed and the table was laid out but not computed (under the calculation lock),
// the key still held the old place; written so, it named another parameter once read back.
TEST_F(RepTableFile, AParameterKeyNamesItsParameterAfterThePlacementChangedUncomputed)
{
    struct TCase {
        const char* Name;
        bool Rows; // the key orders the rows (names a row parameter)
    } cases[] = {{"rows by the age labels", true}, {"columns by the age labels", false}};
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Name);
        Report = std::make_unique<TMURRep>(&Survey());
        TMURRepElemAnalysis& a = AddAnalysis();
        TMURParDefQuestions& age = Question(a, "agegrp");
        TMURParDefQuestions& sex = Question(a, "sex");
        TMURParDefQuestions& region = Question(a, "region");
        TMURRepElemTable& t = AddTable(a);
        const auto place = [&](std::vector<TMURPar*> lines, TMURPar* across) {
            t.RowParams().Clear();
            t.ColParams().Clear();
            for (TMURPar* par : lines)
                k.Rows ? t.AddRowParam(par, false) : t.AddColParam(par, false);
            k.Rows ? t.AddColParam(across, false) : t.AddRowParam(across, false);
            t.BuildGrid(true);
        };
        place({&age}, &region);
        ASSERT_EQ(MURCalculateTable(t), TMURTableCalcResult::Calculated);
        const int kind = k.Rows ? MURSortOrientRows : MURSortOrientCols;
        TMURSortDataInfoList& keys = k.Rows ? *t.SortParams().ColKeys : *t.SortParams().RowKeys;
        const auto depth = [&](int index) { return k.Rows ? t.GetRowParDepth(index) : t.GetColParDepth(index); };
        std::unique_ptr<TMURSortDataInfo> key = t.CreateSortKey(kind, depth(0), MURSortDescending);
        ASSERT_NE(key, nullptr);
        keys.AddNew(std::move(key));
        ASSERT_EQ(keys.GetSortDataInfo(0)->SortPar, &age);
        t.ApplySortKeys();

        // Sex placed before the age groups; the table is laid out and not computed.
        Report->CalcLocked = true;
        place({&sex, &age}, &region);
        EXPECT_EQ(MURCalculateTable(t), TMURTableCalcResult::Skipped);
        const int ageLine = depth(0) + depth(1);

        auto messages = MURCreateReportMsgList();
        auto back = Load(Save(*Report), *messages);
        EXPECT_EQ(messages->Count(), 0) << DumpMsgs(*messages);
        TMURRepElemTable& read = TableOf(*back, 0);
        const TMURParList& lines = k.Rows ? read.RowParams() : read.ColParams();
        const TMURSortDataInfoList& readKeys = k.Rows ? *read.SortParams().ColKeys : *read.SortParams().RowKeys;
        ASSERT_EQ(lines.Count(), 2);
        ASSERT_EQ(readKeys.Count(), 1);
        EXPECT_EQ(readKeys.GetSortDataInfo(0)->SortPar, lines.GetPar(1));
        EXPECT_EQ(readKeys.GetSortDataInfo(0)->SortParIndex, 1);

        // Computed, the age groups fall within each sex.
        back->CalcLocked = false;
        read.BuildGrid(true);
        ASSERT_EQ(MURCalculateTable(read), TMURTableCalcResult::Calculated);
        ASSERT_EQ(readKeys.Count(), 1);
        EXPECT_EQ(readKeys.GetSortDataInfo(0)->MatchedLine, ageLine);
        std::vector<std::string> labels;
        const int first = k.Rows ? read.FirstDataRow() : read.FirstDataCol();
        const int count = k.Rows ? read.GetVisibleRowCount() : read.GetVisibleColCount();
        for (int v = first; v < count; ++v) {
            const std::string label = k.Rows ? read.GetCellText(ageLine, v) : read.GetCellText(v, ageLine);
            if (label.rfind("15", 0) == 0 || label.rfind("60", 0) == 0)
                labels.push_back(label);
        }
        // (The columns of the sex heading hold no figure and are hidden.)
        ASSERT_GE(labels.size(), 4u);
        for (std::size_t i = 0; i + 1 < labels.size(); i += 2)
            EXPECT_EQ(labels[i] + " " + labels[i + 1], "60+ 15-24") << i;
    }
}

// A sort key list never holds more keys than the lines and parameters it can name: the rest
// are passed over with one message, and the table reads on.
TEST_F(RepTableFile, SortKeysBeyondWhatTheTableCanNameAreDropped)
{
    BuildDemo();
    const std::string saved = Save(*Report);
    const std::size_t count = saved.find("colCount = ");
    ASSERT_NE(count, std::string::npos);
    constexpr int Keys = 5000;
    std::string block = "def colSortDataInfo\n";
    for (int i = 0; i < Keys; ++i)
        block += "def sortDataInfo sortOrder = descending; end;\n";
    block += "end;\n";
    std::string text = saved;
    text.insert(count, block);

    auto messages = MURCreateReportMsgList();
    auto back = Load(text, *messages);
    ASSERT_EQ(messages->Count(), 1) << DumpMsgs(*messages);
    const TMURRepElemTable& read = TableOf(*back, 0);
    const int lines = read.GetColCount() + read.GetRowCount() + read.ColParams().Count() + read.RowParams().Count();
    EXPECT_LE(read.SortParams().ColKeys->Count(), lines);
    const std::string text0 = messages->GetMsg(0)->GetText();
    const std::size_t at = text0.find("values dropped: ");
    ASSERT_NE(at, std::string::npos) << text0;
    const int dropped = std::stoi(text0.substr(at + 16));
    EXPECT_GE(dropped, Keys - lines) << text0;
    EXPECT_LT(dropped, Keys) << text0;
    // Everything after the keys was read.
    EXPECT_EQ(read.GetRowCount(), TableOf(*Report, 0).GetRowCount());
    EXPECT_EQ(back->Root().ChildCount(), Report->Root().ChildCount());
}

// Each sort list is capped by the layout of the parameters placed before it: a list read
// before the placements drops more keys than one read right after them, and two lists read
// side by side drop alike.
TEST_F(RepTableFile, EachSortListIsCappedByThePlacementsReadBeforeIt)
{
    BuildDemo();
    // Only the lists below: a key already read counts against the cap.
    TMURTableSortParams& sort = TableOf(*Report, 0).SortParams();
    sort.ColKeys->Clear();
    sort.RowKeys->Clear();
    const std::string saved = Save(*Report);
    auto list = [](const char* name) {
        std::string block = std::string("def ") + name + "\n";
        for (int i = 0; i < 5000; ++i)
            block += "def sortDataInfo sortOrder = descending; end;\n";
        return block + "end;\n";
    };
    const std::size_t placements = saved.find("colParams = ");
    const std::size_t layers = saved.find("layerParams = ");
    const std::size_t counts = saved.find("colCount = ");
    ASSERT_NE(placements, std::string::npos);
    ASSERT_NE(layers, std::string::npos);
    ASSERT_NE(counts, std::string::npos);
    const std::size_t afterPlacements = saved.find('\n', layers) + 1;
    ASSERT_LT(placements, afterPlacements);
    ASSERT_LT(afterPlacements, counts);
    struct Case {
        const char* name;
        std::size_t rowsAt, colsAt;
        bool droppedAlike;
    } cases[] = {
        {"rows before the placements, columns right after", placements, afterPlacements, false},
        {"rows beside the columns", counts, counts, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = saved;
        text.insert(c.colsAt, list("colSortDataInfo"));
        text.insert(c.rowsAt, list("rowSortDataInfo"));
        auto messages = MURCreateReportMsgList();
        Load(text, *messages);
        // The rows' list is read first.
        std::vector<int> dropped;
        for (int i = 0; i < messages->Count(); ++i) {
            const std::string message = messages->GetMsg(i)->GetText();
            const std::size_t at = message.find("values dropped: ");
            ASSERT_NE(at, std::string::npos) << message;
            dropped.push_back(std::stoi(message.substr(at + 16)));
        }
        ASSERT_EQ(dropped.size(), 2u) << DumpMsgs(*messages);
        if (c.droppedAlike)
            EXPECT_EQ(dropped[0], dropped[1]);
        else
            EXPECT_GT(dropped[0], dropped[1]);
    }
}
