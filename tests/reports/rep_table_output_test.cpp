// The output of a table: the text of copied ranges and of the text export.
#include "rep_table_fixture.h"

#include "framework/services.h"
#include "framework/workbook.h"
#include "reports/rep_table_calc.h"
#include "reports/rep_table_output.h"

#include <gtest/gtest.h>

namespace {

// A line element that takes its data from another record set when its parameter says so.
class TOtherRecsetElem : public TTestLineElem {
    QOR_RES_ELEM(TOtherRecsetElem)
public:
    using TTestLineElem::TTestLineElem;
    bool UsesOtherRecset(const TQORObject*) const override { return Other; }
    bool Other = false;
};
inline const TMURResElemClass& TOtherRecsetElem::MetaClass()
{
    static const TMURResElemClassOf<TOtherRecsetElem> cls("TOtherRecsetElem", &TTestLineElem::MetaClass());
    return cls;
}

// A line parameter with item groups: an item's group is the nearest heading item at or before
// it, labelled "<heading label>\tgroup" (a tab, as translated labels may hold). Items listed in
// OtherRecset take their data from another record set.
class TGroupedPar : public TTestLineParT<true> {
    QOR_PAR_OBJECT(TGroupedPar)
public:
    using TTestLineParT<true>::TTestLineParT;
    static std::string GetFileKey() { return "testGrouped"; }
    int GetGroupCount() const override { return Grouped ? 1 : 0; }
    std::string GetGroupHeaderLabel(int index, bool, bool, bool) const override
    {
        for (int i = index; i >= 0; --i)
            if (i < static_cast<int>(Headings.size()) && Headings[static_cast<std::size_t>(i)])
                return Labels[static_cast<std::size_t>(i)][0] + "\tgroup";
        return {};
    }
    std::unique_ptr<TMURResElemBasic> CreateResElem(TMURItemPos pos, bool, bool, bool) override
    {
        const auto x = static_cast<std::size_t>(pos.X);
        auto elem = std::make_unique<TOtherRecsetElem>(Survey(), pos.X, this, 0, x < Headings.size() && Headings[x]);
        elem->Other = std::find(OtherRecset.begin(), OtherRecset.end(), pos.X) != OtherRecset.end();
        return elem;
    }
    bool Grouped = true;
    std::vector<int> OtherRecset;
};
QOR_PAR_OBJECT_IMPL(TGroupedPar, TMURPar)

// Rows: heading "Q" over "x" and "y<tab>z", then a heading "H" with no results.
// Columns: heading "K" (a question's caption-only column), "c1" and "c<LF>2", whose cells take
// data from another record set. Column percentages with the count test's marks.
class RepTableOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        Rows.Labels = {{"Q"}, {"x"}, {"y\tz"}, {"H"}};
        Rows.Headings = {true, false, false, true};
        Cols.Labels = {{"K"}, {"c1"}, {"c\n2"}};
        Cols.Headings = {true, false, false};
        Cols.Grouped = false;
        Cols.OtherRecset = {2};
        F.Table->AddRowParam(&Rows, false);
        F.Table->AddColParam(&Cols, false);
        Stats.SigPct = true;
        Stats.RecsetDiff = true;
        Stats.ShowPctSign = 0;
        Stats.DecPlacesPct = 1;
        F.Table->BuildGrid(true);
        // (col, row) -> value, mark
        const struct {
            int Col, Row;
            double Value;
            int Mark;
        } cells[] = {{3, 3, 0.25, 1}, {4, 3, 0.5, 0}, {3, 4, 0.125, -1}, {4, 4, 1.0 / 3, 1}};
        for (const auto& c : cells) {
            TMURRes* res = F.Table->StoredResult(c.Col, c.Row);
            ASSERT_NE(res, nullptr) << c.Col << "," << c.Row;
            res->NotDefined = false;
            res->Stat = Stats.Stats.GetItem(0);
            res->Value = c.Value;
            res->SigMark = c.Mark;
            F.Table->SetCellValue(c.Col, c.Row, c.Value);
        }
        F.Table->Notes = "A note\r\n";
        // The summary's dates read "TEST" in test mode.
        SetTestMode(true);
        std::vector<std::string> summary;
        F.Survey.GetSummaryLines(summary);
        Summary = MURRepLinesToText(summary);
        ASSERT_EQ(Summary.rfind("Survey: ", 0), 0u);
        ASSERT_NE(Summary.find("Data processed: TEST\r\n"), std::string::npos);
    }
    void TearDown() override { SetTestMode(SavedTestMode); }

    std::string Copy(const TMURTableRange& range, int options)
    {
        F.Table->CopySelectionToClipboard(range, options);
        return MURMemoryClipboardText();
    }

    ScopedLanguage English{"enu"};
    TTableFixture F{DemoReportSurvey()};
    TGroupedPar& Rows = F.New<TGroupedPar>();
    TGroupedPar& Cols = F.New<TGroupedPar>();
    TMURParStats& Stats = F.Stats({&TMUZStatPctCol::Class()});
    std::string Summary;
    bool SavedTestMode = TestMode();
};

// The whole area from the heading row Q to the heading row H, which holds no result and is left
// out; the first column K holds no result in any row, so the row y stays.
TEST_F(RepTableOutput, CopiedRangeTexts)
{
    const std::string head = Summary + "Analysis - Table 1\r\n\r\n\tK\tc1\tc 2\r\n";
    const std::string tail = "\r\nNotes\r\nA note\r\n\r\nComments\r\nRecordset: Respondents\r\n"
                             "Data weighting: Population weight\r\n\r\n";
    const struct {
        int Options;
        std::string Text;
    } cases[] = {
        {0, "\t\t\r\n\t25.0\t50.0\r\n\t12.5\t33.3\r\n"},
        {1, head + "Q\t\t\t\r\nx\t\t25.0\t50.0\r\ny z\t\t12.5\t33.3\r\n"},
        {8, "\t\t\r\n\t25\t50\r\n\t12.5\t33.3333333333333\r\n"},
        {16, "\t\t\r\n\t25.0%\t50.0%\r\n\t12.5%\t33.3%\r\n"},
        {31, head + "Q\t\t\t\r\nx\t\t25%\t50%\r\ny z\t\t12.5%\t33.3333333333333%\r\n" + tail},
        {32, "\t\t\r\n\t25.0 +\t50.0 *\r\n\t12.5 -\t33.3 *\r\n"},
        {63, head + "Q\t\t\t\r\nx\t\t25% +\t50% *\r\ny z\t\t12.5% -\t33.3333333333333% *\r\n" + tail},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Options);
        EXPECT_EQ(Copy({2, 2, 4, 5}, c.Options), c.Text);
    }
    // Marks follow the statistics parameter's options.
    Stats.SigPct = false;
    EXPECT_EQ(Copy({2, 2, 4, 5}, 32), "\t\t\r\n\t25.0\t50.0 *\r\n\t12.5\t33.3 *\r\n");
    Stats.RecsetDiff = false;
    Stats.SigMeans = true;
    EXPECT_EQ(Copy({2, 2, 4, 5}, 32), "\t\t\r\n\t25.0 +\t50.0\r\n\t12.5 -\t33.3 +\r\n");
    // Without notes the block is left out; the text export takes the table's own comments only.
    F.Table->Notes.clear();
    std::vector<std::string> lines{"before"};
    F.Table->ExportToText(lines, false);
    EXPECT_EQ(MURRepLinesToText(lines),
              "before\r\nAnalysis - Table 1\r\n\r\n\tK\tc1\tc 2\r\nQ\t\t\t\r\nx\t\t25%\t50%\r\n"
              "y z\t\t12.5%\t33.3333333333333%\r\n\r\n");
}

TEST_F(RepTableOutput, NotesAndCommentsInPolish)
{
    ScopedLanguage polish{"plk"};
    EXPECT_EQ(Copy({2, 2, 4, 5}, 6), "\t\t\r\n\t25.0\t50.0\r\n\t12.5\t33.3\r\n\r\nNotatki\r\nA note\r\n\r\n"
                                     "Uwagi\r\nZbiór danych: Respondents\r\nWażenie danych: Population weight\r\n\r\n");
}

// Notes typed in the report window break their lines with LF alone; the copy and the text
// export still end every line with CR LF.
TEST_F(RepTableOutput, NotesLinesEndWithCrLfWhateverBreaksThem)
{
    const struct {
        const char* Notes;
        std::string Block;
    } cases[] = {
        {"one\ntwo\n", "Notes\r\none\r\ntwo\r\n\r\n"},
        {"one\rtwo", "Notes\r\none\r\ntwo\r\n\r\n"},
        {"one\r\ntwo\r\n", "Notes\r\none\r\ntwo\r\n\r\n"},
        {"one\n\ntwo", "Notes\r\none\r\n\r\ntwo\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Notes);
        F.Table->Notes = c.Notes;
        EXPECT_EQ(Copy({3, 3, 4, 3}, MUROutNotes), "25.0\t50.0\r\n\r\n" + c.Block);
        std::vector<std::string> lines;
        F.Table->ExportToText(lines, false);
        const std::string text = MURRepLinesToText(lines);
        EXPECT_NE(text.find("\r\n\r\n" + c.Block), std::string::npos) << text;
    }
}

// A range that starts inside a question's responses writes the question's group label on a
// line of its own; a range that ends on a row with results keeps it.
TEST_F(RepTableOutput, RangeStartingInsideResponses)
{
    const std::string head = Summary + "Analysis - Table 1\r\n\r\n\tc1\tc 2\r\n";
    EXPECT_EQ(Copy({3, 4, 4, 4}, 1), head + "Q group\r\ny z\t12.5\t33.3\r\n");
    EXPECT_EQ(Copy({3, 3, 4, 3}, 1), head + "Q group\r\nx\t25.0\t50.0\r\n");
    // Without item groups an empty row-header text takes the one above; a present one stays.
    Rows.Grouped = false;
    EXPECT_EQ(Copy({3, 4, 4, 4}, 1), head + "y z\t12.5\t33.3\r\n");
    // A range of one row without results gives no line.
    EXPECT_EQ(Copy({3, 5, 4, 5}, 0), "");
}

// The row parameter of a row-header column is the one whose header columns cover it: the
// second column of a two-deep parameter is not the second parameter's.
TEST_F(RepTableOutput, GroupLabelOfNestedRowParameters)
{
    TTableFixture G{DemoReportSurvey()};
    auto& outer = G.New<TGroupedPar>();
    outer.Grouped = false;
    outer.Depth = 2;
    outer.Labels = {{"a", "a1"}, {"b", "b1"}};
    auto& inner = G.New<TGroupedPar>();
    inner.Labels = {{"Q"}, {"x"}, {"y"}};
    inner.Headings = {true, false, false};
    auto& cols = G.New<TGroupedPar>();
    cols.Labels = {{"c1"}};
    G.Table->AddRowParam(&outer, false);
    G.Table->AddRowParam(&inner, false);
    G.Table->AddColParam(&cols, false);
    G.Table->BuildGrid(true);
    ASSERT_EQ(G.Table->FirstDataCol(), 4);
    ASSERT_EQ(G.Table->GetCellText(3, 4), "y");
    std::vector<std::string> lines;
    G.Table->GetRangeText(lines, {4, 4, 4, 4}, false, false, MUROutHeaders);
    EXPECT_EQ(MURRepLinesToText(lines), "Analysis - Table 1\r\n\r\n\t\t\tc1\r\na\ta1\tQ group\r\n\t\ty\t\r\n");
}

// Marks extend the cells' number formats as literal text; a cell without a format extends
// "General", which would otherwise hide the number.
TEST_F(RepTableOutput, WorksheetMarks)
{
    F.Table->StoredResult(3, 3)->Stat = nullptr;
    const struct {
        bool WithMarks;
        std::string X1, X2, Y1, Y2;
    } cases[] = {
        {true, "General\\ +", "0.0%\\ \\*", "0.0%\\ -", "0.0%\\ \\*"},
        {false, "", "0.0%", "0.0%", "0.0%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.WithMarks);
        TQORExcel workbook;
        TQORWorksheet* sheet = nullptr;
        F.Table->ExportToExcel(workbook, nullptr, c.WithMarks, 0, sheet);
        // Visible rows 3 and 4 land on sheet rows 5 and 6.
        EXPECT_EQ(workbook.GetNumberFormat(sheet, 3, 5), c.X1);
        EXPECT_EQ(workbook.GetNumberFormat(sheet, 4, 5), c.X2);
        EXPECT_EQ(workbook.GetNumberFormat(sheet, 3, 6), c.Y1);
        EXPECT_EQ(workbook.GetNumberFormat(sheet, 4, 6), c.Y2);
        EXPECT_EQ(workbook.GetValue(sheet, 4, 5), TQORWorksheet::TValue(0.5));
        // The last data row stays although the first data column holds no result.
        const auto& last = workbook.GetValue(sheet, 4, 6);
        ASSERT_TRUE(std::holds_alternative<double>(last));
        EXPECT_NEAR(std::get<double>(last), 1.0 / 3, 1e-14);
    }
}

// A table built but not calculated yet shows no figures while its statistics ask for marks
// (each cell shows only the room for its mark); the copy, the text export and the worksheet
// write none either, with and without the marks.
TEST_F(RepTableOutput, CellsNotCalculatedYetGiveNoFigures)
{
    auto owned = std::make_unique<TMURRepElemTable>(F.Analysis, &F.Survey);
    auto* table = static_cast<TMURRepElemTable*>(F.Analysis->AddChild(std::move(owned)));
    table->AddRowParam(&Rows, false);
    table->AddColParam(&Cols, false);
    table->BuildGrid(true);
    ASSERT_TRUE(Stats.SigPct);
    const std::string rows = "Q\t\t\t\r\nx\t\t\t\r\ny z\t\t\t\r\n";
    for (int options : {0, MUROutFullPrecision | MUROutPctSigns | MUROutMarks}) {
        SCOPED_TRACE(options);
        table->CopySelectionToClipboard({2, 2, 4, 4}, options);
        EXPECT_EQ(MURMemoryClipboardText(), "\t\t\r\n\t\t\r\n\t\t\r\n");
    }
    for (bool marks : {false, true}) {
        SCOPED_TRACE(marks);
        std::vector<std::string> lines;
        table->ExportToText(lines, marks);
        EXPECT_NE(MURRepLinesToText(lines).find("\tK\tc1\tc 2\r\n" + rows), std::string::npos)
            << MURRepLinesToText(lines);
        TQORExcel workbook;
        TQORWorksheet* sheet = nullptr;
        table->ExportToExcel(workbook, nullptr, marks, 0, sheet);
        for (int r = 3; r <= 4; ++r)
            for (int c = 3; c <= 4; ++c)
                EXPECT_EQ(workbook.GetValue(sheet, c, r + 2), TQORWorksheet::TValue()) << c << "," << r;
    }
}

// Formatting stops at the sheet's last column; the rest of the table is left as pasted.
TEST(RepTableOutputWide, ThreeHundredColumns)
{
    ScopedLanguage English{"enu"};
    TTableFixture F{DemoReportSurvey()};
    auto& rows = F.New<TTestLinePar>();
    auto& cols = F.New<TTestLinePar>();
    SetItems(rows, "r", 2);
    SetItems(cols, "c", 300);
    F.Table->AddRowParam(&rows, false);
    F.Table->AddColParam(&cols, false);
    TMURParStats& stats = F.Stats({&TMUZStatPctCol::Class()});
    stats.SigPct = true;
    F.Table->BuildGrid(true);
    ASSERT_EQ(F.Table->GetVisibleColCount(), 302);
    for (int c = 2; c <= 301; ++c)
        for (int r = 2; r <= 3; ++r) {
            TMURRes* res = F.Table->StoredResult(c, r);
            res->NotDefined = false;
            res->Stat = stats.Stats.GetItem(0);
            res->SigMark = 1;
            F.Table->SetCellValue(c, r, 0.5);
        }
    TQORExcel workbook;
    TQORWorksheet* sheet = nullptr;
    ASSERT_NO_THROW(F.Table->ExportToExcel(workbook, nullptr, true, 0, sheet));
    EXPECT_EQ(workbook.GetNumberFormat(sheet, 256, 4), "0.0%\\ +");
    EXPECT_EQ(workbook.GetCellFormat(sheet, 256, 4).HorizontalAlignment, xlRight);
    EXPECT_EQ(workbook.GetValue(sheet, 256, 4), TQORWorksheet::TValue(0.5));
    EXPECT_EQ(sheet->FindCell(257, 4), nullptr);
    TTempFolder folder;
    EXPECT_NO_THROW(workbook.SaveAs(folder.File("wide.xlsx")));
}

TEST(RepTableOutputTexts, FieldsAndShortening)
{
    EXPECT_EQ(MURFieldText("  a\tb\r\nc\nd\re  "), "a b c d e");
    EXPECT_EQ(MURFieldText(" \t\r\n"), "");
    auto chars = [](const std::string& s) { return MURUtf8Length(s); };
    const struct {
        std::string Text;
        int Width;
        std::string Shown;
    } cases[] = {
        {"Warszawa", 8, "Warszawa"}, {"Warszawa", 7, "Wars..."}, {"Warszawa", 4, "W..."},
        // Below five characters the last one goes, dots first.
        {"Warszawa", 3, "W.."},      {"Warszawa", 2, "W."},      {"Warszawa", 0, ""},
        {"Łódź i okolice", 6, "Łód..."}, {"Żółw", 3, "Ż.."},     {"Żółw", 1, "Ż"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text + " " + std::to_string(c.Width));
        EXPECT_EQ(MURShortenText(c.Text, c.Width, chars), c.Shown);
    }
}

TEST(RepTableOutputTexts, CopyOptionsStartWithEverything) { EXPECT_EQ(MURCopyOptions(), 63); }

} // namespace

// A copied range starting on a line of a list of questions in the rows writes the group label
// of the question the line's response belongs to, also below the second question's first
// response (whose item number counts no heading). A line of the statistics in the margin
// block, in the same header column, belongs to no question and gets no group label.
TEST(RepTableOutputQuestions, GroupLabelsOfAQuestionList)
{
    ScopedLanguage english{"enu"};
    TTableFixture G{DemoReportSurvey()};
    TMURParStats& stats = G.Stats({&TMUZStatCntW::Class(), &TMUZStatPctCol::Class()});
    stats.ColMargins = true;
    G.Table->AddRowParam(&stats, false);
    G.Table->AddRowParam(&G.Question({"sex", "agegrp"}), false);
    G.Table->AddColParam(&G.Question({"sex"}), false);
    G.Table->BuildGrid(true);
    ASSERT_EQ(MURCalculateTable(*G.Table), TMURTableCalcResult::Calculated);
    TMURRepElemTable& t = *G.Table;
    ASSERT_EQ(t.FirstDataCol(), 3);
    // The line of the response under the block's label: the statistics (and the margin block's
    // "Total") in header column 1, the questions in column 2.
    const auto rowOf = [&t](const std::string& block, const std::string& label) {
        int r = t.FirstDataRow();
        while (r < t.GetVisibleRowCount() && t.GetCellText(1, r) != block)
            ++r;
        while (r < t.GetVisibleRowCount() && t.GetCellText(2, r) != label)
            ++r;
        return r;
    };
    const struct {
        const char* Block;
        const char* Label;
        const char* Group; // empty: no group label line
    } cases[] = {
        {"Total", "Col % (N = )", ""}, {"CntW", "male", "Sex"},  {"CntW", "15-24", "Age"},
        {"CntW", "25-34", "Age"},      {"Col %", "female", "Sex"}, {"Col %", "15-24", "Age"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Block) + " / " + c.Label);
        const int r = rowOf(c.Block, c.Label);
        ASSERT_LT(r, t.GetVisibleRowCount());
        std::vector<std::string> figure, lines;
        t.GetRangeText(figure, {3, r, 3, r}, false, false, 0);
        t.GetRangeText(lines, {3, r, 3, r}, false, false, MUROutHeaders);
        const std::string group = *c.Group ? std::string(c.Group) + "\r\n\t" : "";
        EXPECT_EQ(MURRepLinesToText(lines), "Analysis - Table 1\r\n\r\n\t\tSex\r\n\t\tmale\r\n" +
                                                std::string(c.Block) + "\t" + group + c.Label + "\t" +
                                                MURRepLinesToText(figure));
    }

    // A question split into its response axes answers for its axis, whose items give the
    // label of the axis.
    TTableFixture S{DemoReportSurvey()};
    TMURParDefQuestions& brands = S.Question({"brands"});
    ASSERT_TRUE(brands.SetSplitResponseAxes(true));
    S.Table->AddRowParam(&brands, true);
    S.Table->AddColParam(&S.Stats({&TMUZStatCntW::Class()}), false);
    S.Table->BuildGrid(true);
    const int col = S.Table->FirstDataCol();
    int beta = S.Table->FirstDataRow();
    while (beta < S.Table->GetVisibleRowCount() && S.Table->GetCellText(col - 1, beta) != "Beta")
        ++beta;
    std::vector<std::string> lines;
    S.Table->GetRangeText(lines, {col, beta, col, beta}, false, false, MUROutHeaders);
    EXPECT_NE(MURRepLinesToText(lines).find("\r\nBrand rating - Brand\r\nBeta\t"), std::string::npos)
        << MURRepLinesToText(lines);
}
