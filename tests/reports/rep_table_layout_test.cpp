// Laying a table out from its parameters: geometry, header texts, merge flags, header elements
// and their owners, margins, item options, labels and the size limit.
#include "rep_table_fixture.h"

#include "parameters/question_par.h"
#include "results/gen_elems.h"

#include <gtest/gtest.h>

namespace {

class RepTableLayout : public ::testing::Test {
protected:
    ScopedLanguage English{"enu"};
    TTableFixture F{DemoReportSurvey()};
};

TEST_F(RepTableLayout, GeometryOfSimpleTables)
{
    struct TCase {
        const char* Name;
        int Rows;    // items of the row parameter (-1: none)
        int Cols;    // items of the column parameter (-1: none)
        int FirstCol, FirstRow, ColCount, RowCount, DataCols, DataRows;
    };
    const TCase cases[] = {
        {"3 rows by 4 columns", 3, 4, 2, 2, 6, 5, 4, 3},
        {"no column parameter", 3, -1, 2, 1, 3, 4, 1, 3},
        {"no parameter at all", -1, -1, 1, 1, 2, 2, 1, 1},
        {"a row parameter without items", 0, 2, 2, 2, 4, 3, 2, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTableFixture f(F.Survey);
        if (c.Rows >= 0) {
            auto& rows = f.New<TTestLinePar>();
            SetItems(rows, "r", c.Rows);
            f.Table->AddRowParam(&rows, false);
        }
        if (c.Cols >= 0) {
            auto& cols = f.New<TTestLinePar>();
            SetItems(cols, "c", c.Cols);
            f.Table->AddColParam(&cols, false);
        }
        f.Table->BuildGrid(true);
        EXPECT_EQ(f.Table->FirstDataCol(), c.FirstCol);
        EXPECT_EQ(f.Table->FirstDataRow(), c.FirstRow);
        EXPECT_EQ(f.Table->GetColCount(), c.ColCount);
        EXPECT_EQ(f.Table->GetRowCount(), c.RowCount);
        EXPECT_EQ(f.Table->DataColCount(), c.DataCols);
        EXPECT_EQ(f.Table->DataRowCount(), c.DataRows);
        // Every data cell holds a result cell.
        for (int col = c.FirstCol; col < c.ColCount; ++col)
            for (int row = c.FirstRow; row < c.RowCount; ++row)
                EXPECT_NE(f.Table->StoredResult(col, row), nullptr) << col << "," << row;
    }
}

// Two nested column parameters of depth 2 (a group label over the items): texts, merges and
// the cells that own the header elements.
TEST_F(RepTableLayout, TwoNestedColumnParametersOfDepthTwo)
{
    auto& rows = F.New<TTestLinePar>();
    SetItems(rows, "r", 1);
    auto& a = F.New<TTestLinePar>();
    a.Depth = 2;
    a.Labels = {{"A", "a1"}, {"", "a2"}};
    a.LastDepthElems = true;
    auto& b = F.New<TTestLinePar>();
    b.Depth = 2;
    b.Labels = {{"B", "b1"}, {"", "b2"}, {"", "b3"}};
    b.LastDepthElems = true;
    F.Table->AddRowParam(&rows, false);
    F.Table->AddColParam(&a, false);
    F.Table->AddColParam(&b, false);
    F.Table->BuildGrid(true);

    EXPECT_EQ(F.Table->FirstDataCol(), 2);
    EXPECT_EQ(F.Table->FirstDataRow(), 5);
    EXPECT_EQ(F.Table->GetColCount(), 8);
    EXPECT_EQ(F.Table->GetRowCount(), 6);
    EXPECT_EQ(F.HeaderTexts(), "2,1=A\n"
                               "2,2=a1\n5,2=a2\n"
                               "2,3=B\n5,3=B\n"
                               "2,4=b1\n3,4=b2\n4,4=b3\n5,4=b1\n6,4=b2\n7,4=b3\n"
                               "1,5=r1\n");
    // "A" spans all six columns, each "a" its three, each "B" its three.
    EXPECT_EQ(F.Merges(), "2,1:R\n3,1:R\n4,1:R\n5,1:R\n6,1:R\n"
                          "2,2:R\n3,2:R\n5,2:R\n6,2:R\n"
                          "2,3:R\n3,3:R\n5,3:R\n6,3:R\n");

    // Owners: the span's first column owns the element of a1 and a2; the columns of the span
    // refer to it. The element of each b item is made once for its level: the first span owns
    // it, the same item under a2 refers to it.
    struct TOwner {
        int Col, Row;
        bool Owns;
        int SameAsCol; // the column whose element this cell holds (same row)
    };
    const TOwner owners[] = {
        {2, 2, true, 2}, {3, 2, false, 2}, {4, 2, false, 2}, {5, 2, true, 5}, {7, 2, false, 5},
        {2, 4, true, 2}, {3, 4, true, 3}, {4, 4, true, 4}, {5, 4, false, 2}, {7, 4, false, 4},
    };
    for (const TOwner& o : owners) {
        SCOPED_TRACE(std::to_string(o.Col) + "," + std::to_string(o.Row));
        const TMURTableCell& cell = F.Table->StoredCell(o.Col, o.Row);
        ASSERT_NE(cell.Object, nullptr);
        EXPECT_EQ(cell.Owned != nullptr, o.Owns);
        EXPECT_EQ(cell.Object, F.Table->StoredCell(o.SameAsCol, o.Row).Object);
    }
    EXPECT_EQ(F.Table->StoredCell(2, 1).Object, nullptr); // the group label row has no element
    EXPECT_EQ(a.Created, 2);
    EXPECT_EQ(b.Created, 3);
    // Each result cell refers to its column's elements, outer first, and to its row's.
    TMURRes* res = F.Table->StoredResult(6, 5);
    ASSERT_NE(res, nullptr);
    ASSERT_EQ(res->ColElems().Count(), 2);
    EXPECT_EQ(GetTargetElem(res->ColElems().GetElem(0)), F.Table->StoredCell(5, 2).Object);
    EXPECT_EQ(GetTargetElem(res->ColElems().GetElem(1)), F.Table->StoredCell(3, 4).Object);
    ASSERT_EQ(res->RowElems().Count(), 1);

    // Rebuilding frees everything and builds the same grid (AddressSanitizer checks the frees).
    F.Table->BuildGrid(true);
    F.Table->BuildGrid(false);
    EXPECT_EQ(F.Merges(), "2,1:R\n3,1:R\n4,1:R\n5,1:R\n6,1:R\n"
                          "2,2:R\n3,2:R\n5,2:R\n6,2:R\n"
                          "2,3:R\n3,3:R\n5,3:R\n6,3:R\n");
}

// The pass of a parameter without items builds the deeper levels once but writes no label and
// takes no element.
TEST_F(RepTableLayout, ParameterWithoutItemsTakesNothing)
{
    auto& a = F.New<TTestLinePar>();
    SetItems(a, "a", 2);
    auto& empty = F.New<TTestLinePar>();
    empty.Depth = 1;
    auto& b = F.New<TTestLinePar>();
    SetItems(b, "b", 3);
    F.Table->AddColParam(&a, false);
    F.Table->AddColParam(&empty, false);
    F.Table->AddColParam(&b, false);
    F.Table->BuildGrid(true);
    EXPECT_EQ(F.Table->FirstDataRow(), 4);
    EXPECT_EQ(F.Table->DataColCount(), 6);
    EXPECT_EQ(empty.Created, 0);
    for (int col = 1; col < F.Table->GetColCount(); ++col) {
        EXPECT_EQ(F.Table->StoredCell(col, 2).Text, "");
        EXPECT_EQ(F.Table->StoredCell(col, 2).Object, nullptr);
    }
    EXPECT_EQ(F.HeaderTexts(), "1,1=a1\n4,1=a2\n1,3=b1\n2,3=b2\n3,3=b3\n4,3=b1\n5,3=b2\n6,3=b3\n");
}

// Margins: with the statistics in the columns ("Total", split by the statistics), in the
// layers ("N =" for a kind along rows) and with only restricting parameters (one column).
TEST_F(RepTableLayout, MarginColumns)
{
    struct TCase {
        const char* Name;
        int StatsAt; // 0 columns (after the restricting one), 1 layers, 2 not placed
        std::vector<const TMUZStatClass*> Kinds;
        int MarginCols;
        std::string Label;
        std::string Texts;
    };
    const TCase cases[] = {
        {"statistics in the columns", 0, {&TMUZStatCntW::Class(), &TMUZStatPctCol::Class()}, 2, "Total",
         "2,1=Total\n4,1=c1\n6,1=c2\n2,2=CntW\n3,2=Col %\n4,2=CntW\n5,2=Col %\n6,2=CntW\n7,2=Col %\n1,3=r1\n"},
        {"statistics along rows in the layers", 1, {&TMUZStatPctRow::Class()}, 1, "N =",
         "2,1=N =\n3,1=c1\n4,1=c2\n1,2=r1\n"},
        {"only restricting parameters", 2, {&TMUZStatCntW::Class(), &TMUZStatPctCol::Class()}, 1, "Total",
         "2,1=Total\n3,1=c1\n4,1=c2\n1,2=r1\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTableFixture f(F.Survey);
        auto& rows = f.New<TTestLinePar>();
        SetItems(rows, "r", 1);
        auto& cols = f.New<TTestLinePar>();
        SetItems(cols, "c", 2);
        TMURParStats& stats = f.Stats(c.Kinds);
        stats.RowMargins = true;
        f.Table->AddRowParam(&rows, false);
        f.Table->AddColParam(&cols, false);
        if (c.StatsAt == 0)
            f.Table->AddColParam(&stats, false);
        else if (c.StatsAt == 1)
            f.Table->AddLayerParam(&stats, false);
        f.Table->BuildGrid(true);
        EXPECT_EQ(f.Table->MarginColCount(), c.MarginCols);
        EXPECT_EQ(f.Table->StoredCell(f.Table->FirstDataCol(), 1).Text, c.Label);
        EXPECT_EQ(f.HeaderTexts(), c.Texts);
        const int first = f.Table->FirstDataCol();
        for (int m = 0; m < c.MarginCols; ++m) {
            EXPECT_NE(dynamic_cast<TMURResMargins*>(f.Table->StoredCell(first + m, 1).Object), nullptr);
            EXPECT_EQ(f.Table->StoredCell(first + m, 1).MergedRight, m + 1 < c.MarginCols);
            // The margin cells refer to the margins element, not to a restricting item.
            TMURRes* res = f.Table->StoredResult(first + m, f.Table->FirstDataRow());
            ASSERT_NE(res, nullptr);
            EXPECT_TRUE(res->HasColMargins() || res->HasRowMargins());
        }
        EXPECT_EQ(f.Table->GetCellFontStyle(first, 1), 1);
    }
}

// The three item options of each level, asked the same in the counting pass and when writing.
TEST_F(RepTableLayout, ItemOptionsPerLevel)
{
    auto& outer = F.New<TTestLinePar>();
    SetItems(outer, "o", 2);
    auto& inner = F.New<TTestLinePar>();
    SetItems(inner, "i", 2);
    auto& rows = F.New<TTestLinePar>();
    SetItems(rows, "r", 1);
    TMURParStats& stats = F.Stats({&TMUZStatMeanRow::Class()});
    F.Table->AddColParam(&outer, false);
    F.Table->AddColParam(&inner, false);
    F.Table->AddRowParam(&rows, false);
    F.Table->AddLayerParam(&stats, false);
    F.Table->BuildGrid(true);
    // The outer level has a restricting parameter after it: no group heads, items on. The
    // inner one has none after it and the row mean summarises along rows: group heads on,
    // items off. The row level: the row mean does not summarise along columns.
    ASSERT_FALSE(outer.Asked.empty());
    for (const auto& asked : outer.Asked)
        EXPECT_EQ(asked, (std::array<bool, 3>{true, false, false}));
    ASSERT_FALSE(inner.Asked.empty());
    for (const auto& asked : inner.Asked)
        EXPECT_EQ(asked, (std::array<bool, 3>{false, true, false}));
    for (const auto& asked : rows.Asked)
        EXPECT_EQ(asked, (std::array<bool, 3>{true, false, false}));
}

TEST_F(RepTableLayout, ColumnLettersAndRowNumbers)
{
    auto& cols = F.New<TTestLinePar>();
    SetItems(cols, "c", 703);
    F.Table->AddColParam(&cols, false);
    F.Table->BuildGrid(true);
    F.Table->SetGridLabels();
    const std::pair<int, const char*> letters[] = {{1, "A"}, {26, "Z"}, {27, "AA"}, {702, "ZZ"}, {703, "AAA"}};
    for (auto [col, text] : letters)
        EXPECT_EQ(F.Table->StoredCell(col, 0).Text, text) << col;
    EXPECT_EQ(F.Table->StoredCell(0, 1).Text, "1");
    EXPECT_EQ(F.Table->StoredCell(0, 2).Text, "2");
}

// A layout beyond the limit is refused before anything is allocated; the table keeps its grid.
TEST_F(RepTableLayout, RefusedSizeKeepsTheGrid)
{
    auto& a = F.New<TTestLinePar>();
    SetItems(a, "a", 3);
    auto& rows = F.New<TTestLinePar>();
    SetItems(rows, "r", 2);
    F.Table->AddColParam(&a, false);
    F.Table->AddRowParam(&rows, false);
    F.Table->BuildGrid(true);
    const std::string before = F.HeaderTexts();
    const int cols = F.Table->GetColCount(), rowCount = F.Table->GetRowCount();

    // Three nested parameters of 2,000 items: 8e9 columns, more than 32 bits count.
    std::vector<TTestLinePar*> big;
    for (int i = 0; i < 3; ++i) {
        auto& par = F.New<TTestLinePar>();
        SetItems(par, "x", 2000);
        F.Table->AddColParam(&par, false);
    }
    EXPECT_THROW(F.Table->BuildGrid(true), EMURTableLayout);
    EXPECT_EQ(F.Table->GetColCount(), cols);
    EXPECT_EQ(F.Table->GetRowCount(), rowCount);
    EXPECT_EQ(F.HeaderTexts(), before);
    EXPECT_NE(F.Table->StoredResult(F.Table->FirstDataCol(), F.Table->FirstDataRow()), nullptr);

    // 2^22 cells pass; one more column is refused.
    TTableFixture g(F.Survey);
    auto& wide = g.New<TTestLinePar>();
    wide.Count = (1 << 20) - 2; // 2 + n columns by 4 rows
    auto& two = g.New<TTestLinePar>();
    SetItems(two, "t", 2);
    g.Table->AddColParam(&wide, false);
    g.Table->AddRowParam(&two, false);
    g.Table->CalcLayout();
    EXPECT_EQ(static_cast<std::int64_t>(g.Table->GetColCount()) * g.Table->GetRowCount(),
              std::int64_t{1} << 22);
    wide.Count = (1 << 20) - 1;
    EXPECT_THROW(g.Table->CalcLayout(), EMURTableLayout);

    // One parameter of two items placed sixty times, as the pivot may place it: 2^60 columns,
    // refused once counted, without walking them.
    TTableFixture h(F.Survey);
    auto& pair = h.New<TTestLinePar>();
    SetItems(pair, "p", 2);
    for (int i = 0; i < 60; ++i)
        h.Table->AddColParam(&pair, false);
    EXPECT_THROW(h.Table->CalcLayout(), EMURTableLayout);
}

TEST_F(RepTableLayout, PlacingParameters)
{
    auto question = std::make_unique<TMURParDefQuestions>(&F.Survey);
    question->Questions = {F.Survey.Data()->FindQuestion("brands", false)};
    question->SetSplitResponseAxes(true);
    TMURParDefQuestions& q = F.Add(std::move(question));
    q.ContentChanged(); // as the parameter's dialog does: the split now asks for its axes
    ASSERT_EQ(q.GetExtraAxisCount(), 1);
    F.Table->AddColParam(&q, true);
    ASSERT_EQ(F.Table->ColParams().Count(), 2);
    EXPECT_EQ(F.Table->ColParams().GetPar(0), &q);
    auto* axis = dynamic_cast<TMURParDefResponseAxis*>(F.Table->ColParams().GetPar(1));
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(axis->ParentPar, &q);
    // An empty parameter is not placed.
    auto& empty = F.New<TMURParDefQuestions>();
    F.Table->AddRowParam(&empty, false);
    EXPECT_EQ(F.Table->RowParams().Count(), 0);
    EXPECT_TRUE(F.Table->HasParamOfClass(TMURParDefResponseAxis::MetaClass()));
    EXPECT_FALSE(F.Table->HasParamOfClass(TMURParStats::MetaClass()));
}

TEST_F(RepTableLayout, WidthsAndHeightsGrow)
{
    auto& cols = F.New<TTestLinePar>();
    SetItems(cols, "c", 3);
    F.Table->AddColParam(&cols, false);
    F.Table->BuildGrid(true); // 4 columns, 3 rows
    F.Table->ColWidths = {64, 100};
    F.Table->ResizeWidthsAndHeights();
    EXPECT_EQ(F.Table->ColWidths, (std::vector<std::int32_t>{64, 100, 100, 100}));
    EXPECT_EQ(F.Table->RowHeights, (std::vector<std::int32_t>{16, 16, 16}));
}

} // namespace
