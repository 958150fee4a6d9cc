// The visible view of a table (maps, texts, colours, borders, hiding of empty lines) and its
// sorting.
#include "rep_table_fixture.h"

#include "datakit/undefined_values.h"
#include "framework/lang.h"
#include "parameters/base_par.h"
#include "reports/rep_settings.h"
#include "results/res_sort.h"
#include "results/selectors.h"

#include <gtest/gtest.h>

namespace {

class RepTableView : public ::testing::Test {
protected:
    // Rows: Outer (items o1, o2) nested with Inner (i1..i3); columns: Cols (c1..c3).
    void BuildNested()
    {
        SetItems(Outer, "o", 2);
        SetItems(Inner, "i", 3);
        SetItems(Cols, "c", 3);
        F.Table->AddRowParam(&Outer, false);
        F.Table->AddRowParam(&Inner, false);
        F.Table->AddColParam(&Cols, false);
        F.Table->BuildGrid(true);
    }
    // Gives every result cell a defined value: value(col, row), N and CellN as given.
    void Fill(const std::function<double(int, int)>& value, double n = 10)
    {
        for (int col = F.Table->FirstDataCol(); col < F.Table->GetColCount(); ++col)
            for (int row = F.Table->FirstDataRow(); row < F.Table->GetRowCount(); ++row)
                if (TMURRes* res = F.Table->StoredResult(col, row)) {
                    res->NotDefined = false;
                    res->Value = value(col, row);
                    res->N = n;
                    res->CellN = n;
                    F.Table->StoredCell(col, row).Value = res->Value;
                    F.Table->StoredCell(col, row).Text = std::to_string(static_cast<int>(res->Value));
                }
    }
    // The stored rows in display order from the first data row.
    std::vector<int> DataRowOrder() const
    {
        const auto& order = F.Table->SortParams().RowOrder;
        return {order.begin() + F.Table->FirstDataRow(), order.end()};
    }

    ScopedLanguage English{"enu"};
    TTableFixture F{DemoReportSurvey()};
    TTestLinePar& Outer = F.New<TTestLinePar>();
    TTestLinePar& Inner = F.New<TTestLinePar>();
    TTestLinePar& Cols = F.New<TTestLinePar>();
};

TEST_F(RepTableView, HiddenLinesAndMaps)
{
    BuildNested(); // columns 0..5 (data 3..5), rows 0..7 (data 2..7)
    ASSERT_EQ(F.Table->FirstDataCol(), 3);
    F.Table->SetColHidden(4, true);
    EXPECT_EQ(F.Table->GetVisibleColCount(), 5);
    EXPECT_EQ(F.Table->GetDataCol(4), 5);
    EXPECT_EQ(F.Table->GetDataCol(5), 0); // out of range
    EXPECT_EQ(F.Table->GetVisibleCol(5), 4);
    EXPECT_EQ(F.Table->GetVisibleCol(6), 5);
    // Visible column 3 is joined to visible 4 (stored 5) only when stored 3 and 4 both are.
    F.Table->StoredCell(3, 1).MergedRight = true;
    EXPECT_FALSE(F.Table->IsMergedWithRight(3, 1));
    F.Table->StoredCell(4, 1).MergedRight = true;
    EXPECT_TRUE(F.Table->IsMergedWithRight(3, 1));
    EXPECT_EQ(F.Table->GetCellText(4, 1), ""); // continues the span
    // Outside the visible grid nothing is answered and nothing changes.
    EXPECT_EQ(F.Table->GetCellObject(5, 0), nullptr);
    EXPECT_EQ(F.Table->GetCellText(-1, 2), "");
    F.Table->SetCellText(9, 9, "x");
    F.Table->ShowAllRowsAndCols();
    EXPECT_EQ(F.Table->GetVisibleColCount(), 6);
}

TEST_F(RepTableView, HidingEmptyLines)
{
    // Rows: a heading line (caption-only, no results) over x, y, z; columns c1, c2.
    auto& rows = F.New<TTestLinePar>();
    rows.Labels = {{"Q"}, {"x"}, {"y"}, {"z"}};
    rows.Headings = {true, false, false, false};
    SetItems(Cols, "c", 2);
    F.Table->AddRowParam(&rows, false);
    F.Table->AddColParam(&Cols, false);
    TMURParStats& stats = F.Stats({&TMUZStatCntW::Class()});
    TMUZStat* count = stats.Stats.GetItem(0);
    TMUZStat* percent = F.Survey.Info()->StatList().FindByClass(TMUZStatPctCol::Class());

    struct TCell {
        TMUZStat* Stat;
        double Value, N, CellN;
    };
    struct TCase {
        const char* Name;
        int Mode;
        // per data row x, y, z (both columns the same)
        TCell X, Y, Z;
        std::string VisibleRows; // stored rows shown from the first data row
        int VisibleCols;
    };
    const double na = MUZEmptyValue;
    const TCase cases[] = {
        {"mode 1: a zero base hides the line", 1, {percent, 0.5, 10, 10}, {percent, 0, 0, 0}, {percent, 0.2, 3, 3},
         "2 3 5", 4},
        {"mode 1: count cells keep their base in CellN", 1, {count, 7, na, 7}, {count, 0, na, 0}, {count, 2, na, 2},
         "2 3 5", 4},
        {"mode 1: every base zero keeps every line", 1, {percent, 0, 0, 0}, {percent, 0, 0, 0}, {percent, 0, 0, 0},
         "2 3 4 5", 4},
        {"mode 2: zero values hide", 2, {count, 7, na, 7}, {count, 0, na, 0}, {count, 0, na, 0}, "2 3", 4},
        {"mode 0: nothing hides", 0, {count, 0, na, 0}, {count, 0, na, 0}, {count, 0, na, 0}, "2 3 4 5", 4},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        stats.HideRowsCols = static_cast<std::uint8_t>(c.Mode);
        F.Table->BuildGrid(true);
        ASSERT_EQ(F.Table->FirstDataRow(), 2);
        const TCell* byRow[] = {nullptr, &c.X, &c.Y, &c.Z};
        for (int row = 3; row <= 5; ++row)
            for (int col = 2; col <= 3; ++col) {
                TMURRes* res = F.Table->StoredResult(col, row);
                ASSERT_NE(res, nullptr);
                const TCell& v = *byRow[row - 2];
                res->NotDefined = false;
                res->Stat = v.Stat;
                res->Value = v.Value;
                res->N = v.N;
                res->CellN = v.CellN;
                F.Table->StoredCell(col, row).Value = v.Value;
            }
        EXPECT_EQ(F.Table->StoredResult(2, 2), nullptr); // the heading line
        F.Table->HideEmptyRowsAndCols();
        std::string shown;
        for (int v = F.Table->FirstDataRow(); v < F.Table->GetVisibleRowCount(); ++v)
            shown += (shown.empty() ? "" : " ") + std::to_string(F.Table->GetDataRow(v));
        EXPECT_EQ(shown, c.VisibleRows);
        EXPECT_EQ(F.Table->GetVisibleColCount(), c.VisibleCols);
    }
    // A column without any value but zero is hidden in mode 2; a not-defined cell keeps its line.
    stats.HideRowsCols = 2;
    F.Table->BuildGrid(true);
    for (int row = 3; row <= 5; ++row)
        for (int col = 2; col <= 3; ++col) {
            TMURRes* res = F.Table->StoredResult(col, row);
            res->NotDefined = col == 3 && row == 5;
            res->Stat = count;
            res->Value = col == 2 ? 1 : 0;
            F.Table->StoredCell(col, row).Value = res->Value;
        }
    F.Table->HideEmptyRowsAndCols();
    EXPECT_FALSE(F.Table->IsColHidden(2));
    EXPECT_FALSE(F.Table->IsColHidden(3)); // holds a not-defined cell
}

TEST_F(RepTableView, TextsOfResultCells)
{
    SetItems(Cols, "c", 1);
    SetItems(Inner, "i", 1);
    F.Table->AddRowParam(&Inner, false);
    F.Table->AddColParam(&Cols, false);
    TMURParStats& stats = F.Stats({&TMUZStatCntW::Class()});
    auto& base = F.New<TMURParDefBase>();
    F.Table->BuildGrid(true);
    TMURRes* res = F.Table->StoredResult(2, 2);
    ASSERT_NE(res, nullptr);
    F.Table->StoredCell(2, 2).Text = "12";
    struct TCase {
        const char* Name;
        bool RecsetDiff, SigPct;
        std::uint8_t BaseOpt, BaseDiff;
        bool Partial;
        std::string Text;
    };
    const TCase cases[] = {
        {"marks off", false, false, 0, 0, false, "12"},
        {"record-set marks leave room", true, false, 0, 0, false, "12  "},
        {"significance marks leave room", false, true, 0, 0, false, "12  "},
        {"a base without base differences", true, false, 1, 0, false, "12"},
        {"a base that does not differ is hidden", false, false, 1, 1, false, ""},
        {"a partial base is shown", false, false, 1, 1, true, "12"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        stats.RecsetDiff = c.RecsetDiff;
        stats.SigPct = c.SigPct;
        res->BaseOpt = c.BaseOpt;
        base.BaseDiff = c.BaseDiff;
        res->Partial = c.Partial;
        EXPECT_EQ(F.Table->GetCellText(2, 2), c.Text);
    }
}

TEST_F(RepTableView, LayerNText)
{
    BuildNested();
    EXPECT_EQ(F.Table->GetBaseNText(-1), "");
    const char sep = GetLangManager().FormatSettings().ThousandSeparator;
    EXPECT_EQ(F.Table->GetBaseNText(1234), std::string("N = 1") + sep + "234");
    F.Table->SetLayerNA(56);
    EXPECT_EQ(F.Table->GetBaseNText(-1), "N = 56");
    EXPECT_EQ(F.Table->GetComments(0).substr(0, 23), "N (not weighted) = 56\r\n");
}

// The placement is handed to every parameter while the comments are asked for and taken back
// afterwards, also when a question fails.
TEST_F(RepTableView, CommentsTakeThePlacementBack)
{
    BuildNested();
    Outer.Description = "outer";
    EXPECT_EQ(F.Table->GetComments(0), "outer (placed)\r\n");
    EXPECT_EQ(Outer.ColList, nullptr);
    Inner.Description = "throw";
    EXPECT_THROW(F.Table->GetComments(0), EQORException);
    for (TTestLinePar* par : {&Outer, &Inner, &Cols}) {
        EXPECT_EQ(par->ColList, nullptr);
        EXPECT_EQ(par->RowList, nullptr);
        EXPECT_EQ(par->LayerList, nullptr);
        EXPECT_EQ(par->Selections, nullptr);
    }
}

TEST_F(RepTableView, ColoursFontsAndAlignment)
{
    BuildNested();
    const TMURPrefsGrid& grid = MURPrefsGrid();
    // A cell without a statistic shows a base.
    EXPECT_EQ(F.Table->GetCellFontColor(3, 3), grid.UseBaseFontColor ? grid.BaseFontColor : grid.ResultsFontColor);
    F.Table->StoredResult(3, 3)->Stat = F.Survey.Info()->StatList().FindByClass(TMUZStatCntW::Class());
    EXPECT_EQ(F.Table->GetCellColor(1, 3), grid.FixedCellColor);
    EXPECT_EQ(F.Table->GetCellColor(3, 0), grid.FixedCellColor);
    EXPECT_EQ(F.Table->GetCellColor(3, 3), grid.ResultsCellColor);
    EXPECT_EQ(F.Table->GetCellFontColor(3, 3), grid.ResultsFontColor);
    F.Table->StoredResult(3, 3)->Partial = true;
    EXPECT_EQ(F.Table->GetCellFontColor(3, 3), grid.UseBaseDiffFontColor ? grid.BaseDiffFontColor : grid.ResultsFontColor);
    EXPECT_EQ(F.Table->GetCellAlignment(3, 0), 2);
    EXPECT_EQ(F.Table->GetCellAlignment(0, 3), 0);
    EXPECT_EQ(F.Table->GetCellAlignment(3, 3), 1);
    EXPECT_EQ(F.Table->GetCellAlignment(3, 1), 2);
    EXPECT_EQ(F.Table->GetCellAlignment(1, 3), 0);
    EXPECT_EQ(F.Table->GetCellFontStyle(3, 3), 0);
}

// Borders with every option on and with none.
TEST_F(RepTableView, Borders)
{
    BuildNested(); // rows 2..4 group o1, 5..7 group o2; columns 3..5
    const TMURPrefsBorders saved = MURPrefsBorders();
    struct TCase {
        const char* Name;
        int Col, Row;
        int Bottom, Right;
    };
    MURPrefsBorders() = TMURPrefsBorders{true, true, true, true, clBlack, clSilver};
    const TCase on[] = {
        {"inside a group", 3, 2, 1, 1},
        {"last row of the outer group", 3, 4, 2, 1},
        {"last row", 3, 7, 2, 1},
        {"last column", 5, 3, 1, 2},
        {"row-header column", 2, 3, 1, 2},
        {"outer header merged downward", 1, 2, 0, 2},
        {"outer header at the end of its group", 1, 4, 2, 2},
        {"column-header row", 4, 1, 2, 1},
        {"header corner", 1, 0, 0, 0},
    };
    for (const TCase& c : on) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(F.Table->GetBottomBorder(c.Col, c.Row), c.Bottom);
        EXPECT_EQ(F.Table->GetRightBorder(c.Col, c.Row), c.Right);
    }
    MURPrefsBorders() = TMURPrefsBorders{false, false, false, false, clBlack, clSilver};
    for (const TCase& c : on) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(F.Table->GetBottomBorder(c.Col, c.Row), 0);
        EXPECT_EQ(F.Table->GetRightBorder(c.Col, c.Row), 0);
    }
    MURPrefsBorders() = saved;
}

TEST_F(RepTableView, LineCaptions)
{
    BuildNested();
    // Column 4 (c2); rows 3 (o1, i2) and 6 (o2, i2): the outer label is taken from above.
    EXPECT_EQ(F.Table->GetColCaption(4), "c2");
    EXPECT_EQ(F.Table->GetRowCaption(3), "o1: i2");
    EXPECT_EQ(F.Table->GetRowCaption(6), "o2: i2");
}

// The neighbour search of the significance test: the next result cell of the same statistic
// and base option whose outer restricting elements are the same items.
TEST_F(RepTableView, NeighbourSearch)
{
    auto& rows = F.New<TTestLinePar>();
    SetItems(rows, "r", 2);
    auto& b = F.New<TTestLinePar>();
    SetItems(b, "b", 3);
    SetItems(Cols, "a", 2);
    F.Table->AddRowParam(&rows, false);
    F.Table->AddColParam(&Cols, false);
    F.Table->AddColParam(&b, false);
    F.Table->BuildGrid(true); // columns 2..7: (a1, b1..b3), (a2, b1..b3); rows 3..4
    TMUZStat* count = F.Survey.Info()->StatList().FindByClass(TMUZStatCntW::Class());
    TMUZStat* percent = F.Survey.Info()->StatList().FindByClass(TMUZStatPctCol::Class());
    Fill([](int, int) { return 1; });
    for (int col = 2; col <= 7; ++col)
        for (int row = 3; row <= 4; ++row)
            F.Table->StoredResult(col, row)->Stat = col == 3 ? percent : count;
    struct TCase {
        const char* Name;
        int Col, Row, StepCol, StepRow;
        int FoundCol, FoundRow; // 0: none
    };
    const TCase cases[] = {
        {"no step: the cell itself", 2, 3, 0, 0, 2, 3},
        {"another statistic is passed over", 2, 3, 1, 0, 4, 3},
        {"the outer item differs: none", 4, 3, 1, 0, 0, 0},
        {"backwards within the group", 7, 3, -1, 0, 6, 3},
        {"along the column", 2, 3, 0, 1, 2, 4},
        {"off the data area", 2, 4, 0, 1, 0, 0},
        {"a header cell has no neighbour", 1, 3, 1, 0, 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        int col = -1, row = -1;
        TMURRes* found = F.Table->FindNeighbourResult(c.Col, c.Row, c.StepCol, c.StepRow, col, row);
        if (c.FoundCol == 0) {
            EXPECT_EQ(found, nullptr);
            continue;
        }
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found, F.Table->StoredResult(c.FoundCol, c.FoundRow));
        EXPECT_EQ(col, c.FoundCol);
        EXPECT_EQ(row, c.FoundRow);
    }
}

// A line of column percents that became column means (a response asking for means) holds a
// mean kind of its own in every cell: they are still cells of the same statistic kind, so the
// means test finds its neighbours among them, and passes over a cell of another kind.
TEST_F(RepTableView, NeighbourSearchAmongCellsWithTheirOwnMeanKind)
{
    SetItems(Outer, "r", 2);
    SetItems(Cols, "a", 3);
    F.Table->AddRowParam(&Outer, false);
    F.Table->AddColParam(&Cols, false);
    F.Table->BuildGrid(true);
    Fill([](int, int) { return 1; });
    const int col = F.Table->FirstDataCol(), row = F.Table->FirstDataRow();
    TMUZStat* percent = F.Survey.Info()->StatList().FindByClass(TMUZStatPctCol::Class());
    std::vector<std::unique_ptr<TMUZStat>> own;
    for (int c = col; c < col + 3; ++c) {
        own.push_back(TMUZStatMeanCol::Class().CreateStat());
        F.Table->StoredResult(c, row)->Stat = own.back().get();
        F.Table->StoredResult(c, row + 1)->Stat = percent;
    }
    // The middle cell of the second line is a mean kind of its own as well.
    own.push_back(TMUZStatMeanCol::Class().CreateStat());
    F.Table->StoredResult(col + 1, row + 1)->Stat = own.back().get();
    struct TCase {
        const char* Name;
        int Col, Row, StepCol, StepRow;
        int FoundCol, FoundRow; // -1: none
    };
    const TCase cases[] = {
        {"the next mean along the row", col, row, 1, 0, col + 1, row},
        {"the previous mean along the row", col + 2, row, -1, 0, col + 1, row},
        {"a percent along the column is passed over", col, row, 0, 1, -1, -1},
        {"a mean below", col + 1, row, 0, 1, col + 1, row + 1},
        {"percents pass over the mean between them", col, row + 1, 1, 0, col + 2, row + 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        int foundCol = -1, foundRow = -1;
        TMURRes* found =
            F.Table->FindNeighbourResult(c.Col, c.Row, c.StepCol, c.StepRow, foundCol, foundRow);
        if (c.FoundCol < 0) {
            EXPECT_EQ(found, nullptr);
            continue;
        }
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found, F.Table->StoredResult(c.FoundCol, c.FoundRow));
        EXPECT_EQ(foundCol, c.FoundCol);
        EXPECT_EQ(foundRow, c.FoundRow);
    }
}

// ---------------------------------------------------------------------------------------
// Sorting

TEST_F(RepTableView, SortingRowsByADataColumnKeepsGroups)
{
    BuildNested();
    // Values in column 4 per stored row 2..7: 1 3 2 | 9 7 8.
    const double values[] = {0, 0, 1, 3, 2, 9, 7, 8};
    Fill([&](int, int row) { return values[row]; });
    F.Table->SortBy(MURSortOrientRows, MURSortDescending, 4);
    EXPECT_EQ(DataRowOrder(), (std::vector<int>{3, 4, 2, 5, 7, 6}));
    // The group label of o1 (stored row 2, now shown third) shows in the group's first row.
    EXPECT_EQ(F.Table->GetCellText(1, 2), "o1");
    EXPECT_EQ(F.Table->GetCellText(1, 3), "");
    EXPECT_EQ(F.Table->GetCellText(2, 2), "i2");
    F.Table->SortBy(0, MURSortAscending, 0);
    EXPECT_EQ(DataRowOrder(), (std::vector<int>{2, 3, 4, 5, 6, 7}));
}

// Rows of two questions (two blocks of one parameter) sorted by a data column: each question's
// lines are sorted on their own.
TEST_F(RepTableView, SortingKeepsTheBlocksOfTwoQuestions)
{
    auto& rows = F.New<TTestLinePar>();
    SetItems(rows, "x", 5);
    rows.Blocks = {0, 0, 0, 1, 1};
    SetItems(Cols, "c", 1);
    F.Table->AddRowParam(&rows, false);
    F.Table->AddColParam(&Cols, false);
    F.Table->BuildGrid(true); // data rows 2..6, column 2
    const double values[] = {0, 0, 1, 3, 2, 5, 9};
    Fill([&](int, int row) { return values[row]; });
    F.Table->SortBy(MURSortOrientRows, MURSortDescending, 2);
    EXPECT_EQ(DataRowOrder(), (std::vector<int>{3, 4, 2, 6, 5}));
}

TEST_F(RepTableView, SortingByARowHeaderColumn)
{
    // One parameter of depth 2: group labels in column 1, item labels in column 2, some empty.
    auto& rows = F.New<TTestLinePar>();
    rows.Depth = 2;
    rows.Labels = {{"G", "pear"}, {"", "apple"}, {"", ""}, {"", "fig"}};
    SetItems(Cols, "c", 1);
    F.Table->AddRowParam(&rows, false);
    F.Table->AddColParam(&Cols, false);
    F.Table->BuildGrid(true); // data rows 2..5
    ASSERT_TRUE(F.Table->CanSortByCol(2));
    EXPECT_FALSE(F.Table->CanSortByCol(1));
    F.Table->SortBy(MURSortOrientRows, MURSortAscending, 2);
    // The row without a label sorts with "apple", the label above it.
    EXPECT_EQ(DataRowOrder(), (std::vector<int>{3, 4, 5, 2}));
}

TEST_F(RepTableView, SortKeys)
{
    BuildNested();
    // Column 5 holds nothing: its items are caption-only.
    Cols.Headings = {false, false, true};
    F.Table->BuildGrid(true);
    const double values[] = {0, 0, 1, 3, 2, 9, 7, 8};
    Fill([&](int col, int row) { return col == 3 ? -values[row] : values[row]; });
    EXPECT_EQ(F.Table->CreateSortKey(MURSortOrientRows, 5, MURSortAscending), nullptr);
    EXPECT_EQ(F.Table->CreateSortKey(3, 4, MURSortAscending), nullptr);

    auto& keys = *F.Table->SortParams().ColKeys;
    keys.AddNew(F.Table->CreateSortKey(MURSortOrientRows, 4, MURSortDescending));
    keys.AddNew(F.Table->CreateSortKey(MURSortOrientRows, 4, MURSortAscending)); // same column
    F.Table->ApplySortKeys();
    ASSERT_EQ(keys.Count(), 1); // the second key took the same column and is dropped
    EXPECT_EQ(keys.GetSortDataInfo(0)->MatchedLine, 4);
    EXPECT_EQ(DataRowOrder(), (std::vector<int>{3, 4, 2, 5, 7, 6}));

    // After a rebuild (new values) the key finds its column again.
    F.Table->BuildGrid(true);
    Fill([&](int col, int row) { return col == 3 ? -values[row] : values[row]; });
    F.Table->ApplySortKeys();
    EXPECT_EQ(DataRowOrder(), (std::vector<int>{3, 4, 2, 5, 7, 6}));

    // A key whose column elements no longer exist matches no line and is dropped.
    F.Table->ColParams().Clear();
    auto& other = F.New<TTestLinePar>();
    SetItems(other, "d", 2);
    F.Table->AddColParam(&other, false);
    F.Table->BuildGrid(true);
    Fill([](int, int row) { return row; });
    F.Table->ApplySortKeys();
    EXPECT_EQ(keys.Count(), 0);
    EXPECT_EQ(DataRowOrder(), (std::vector<int>{2, 3, 4, 5, 6, 7}));
}

// A header-column key that moves groups of 3 and 5 lines, under a data-column key: each group
// is still sorted in place by the data column. The statistics in the rows hand each group its
// kind, and the inner parameter answers 3 items for the count and 5 for the mean.
TEST_F(RepTableView, HeaderKeyOverGroupsOfUnequalSize)
{
    TMURParStats& stats = F.Stats({&TMUZStatCntW::Class(), &TMUZStatMeanCol::Class()});
    auto& rows = F.New<TTestLinePar>();
    rows.Labels = {{"x"}, {"y"}, {"z"}};
    rows.UnlistedLabels = {{"p"}, {"q"}, {"r"}, {"s"}, {"t"}};
    SetItems(Cols, "c", 1);
    F.Table->AddRowParam(&stats, false);
    F.Table->AddRowParam(&rows, false);
    F.Table->AddColParam(&Cols, false);
    F.Table->BuildGrid(true); // data rows 2..9, column 3
    ASSERT_EQ(F.Table->FirstDataCol(), 3);
    ASSERT_EQ(F.Table->GetRowCount(), 10);
    EXPECT_EQ(F.Table->StoredCell(2, 4).Text, "z");
    EXPECT_EQ(F.Table->StoredCell(2, 9).Text, "t");
    // Values per stored row 2..9.
    const double values[] = {0, 0, 5, 1, 3, 8, 2, 6, 4, 7};
    Fill([&](int, int row) { return values[row]; });
    auto& keys = *F.Table->SortParams().ColKeys;
    keys.AddNew(F.Table->CreateSortKey(MURSortOrientRows, 3, MURSortAscending));
    keys.AddNew(F.Table->CreateSortKey(MURSortOrientRows, 1, MURSortDescending));
    ASSERT_EQ(keys.GetSortDataInfo(1)->SortPar, &stats);
    F.Table->ApplySortKeys();
    ASSERT_EQ(keys.Count(), 2);
    // The mean group (rows 5..9: 8 2 6 4 7) first, sorted; then the count group (rows 2..4:
    // 5 1 3), sorted.
    EXPECT_EQ(DataRowOrder(), (std::vector<int>{6, 8, 7, 9, 5, 3, 4, 2}));
    EXPECT_EQ(F.Table->GetCellText(1, 2), "Col Mean");
    EXPECT_EQ(F.Table->GetCellText(1, 7), "CntW");
    EXPECT_EQ(F.Table->GetCellText(1, 8), "");
}

TEST_F(RepTableView, SortingColumnsByARow)
{
    SetItems(Outer, "o", 2);
    SetItems(Cols, "c", 3);
    auto& inner = F.New<TTestLinePar>();
    SetItems(inner, "k", 2);
    F.Table->AddRowParam(&Outer, false);
    F.Table->AddColParam(&Cols, false);
    F.Table->AddColParam(&inner, false);
    F.Table->BuildGrid(true); // columns 2..7 (c1: 2,3; c2: 4,5; c3: 6,7), data rows 3..4
    ASSERT_EQ(F.Table->FirstDataRow(), 3);
    EXPECT_TRUE(F.Table->CanSortByRow(2));
    EXPECT_TRUE(F.Table->CanSortByRow(3));
    const double values[] = {0, 0, 1, 2, 4, 3, 6, 5};
    Fill([&](int col, int) { return values[col]; });
    F.Table->SortBy(MURSortOrientCols, MURSortDescending, 3);
    const auto& order = F.Table->SortParams().ColOrder;
    EXPECT_EQ(std::vector<int>(order.begin() + 2, order.end()), (std::vector<int>{3, 2, 4, 5, 6, 7}));
    // Sorting by the outer header row moves whole groups.
    F.Table->SortBy(MURSortOrientCols, MURSortDescending, 1);
    EXPECT_EQ(std::vector<int>(order.begin() + 2, order.end()), (std::vector<int>{6, 7, 4, 5, 3, 2}));
}

} // namespace
