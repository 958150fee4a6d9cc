// Display orders and the stable range sort, against std::stable_sort.
#include "results/res_sort.h"

#include "datakit/undefined_values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>

namespace {

// Checks how TMURTableSortParams keeps the display order of rows and columns and how SortRange
// rearranges a part of it. Reset sets an order to the identity; each entry is a line number, and
// its index is the position where that line is shown. SortRange looks values and texts up by line
// number, so a second sort starts from the order the first one left. The tests use small orders
// worked out by hand, then random arrays compared with std::stable_sort, and end with positions,
// range lists and sort keys.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Rows sorted by the given values; answers RowOrder.
std::vector<int32_t> SortRows(const std::vector<double>& values, int order,
                              std::vector<int32_t> start = {})
{
    TMURTableSortParams params;
    params.Reset(true, true, 1, static_cast<int>(values.size()), false);
    // An empty start keeps the identity set by Reset. Otherwise it must hold each line number
    // once, since its entries serve as indexes into values.
    if (!start.empty())
        params.RowOrder = start;
    params.SortRange(0, static_cast<int>(values.size()) - 1, order, MURSortOrientRows, &values,
                     {});
    return params.RowOrder;
}

} // namespace

TEST(TableSortTest, EdgeCases)
{
    struct Case {
        const char* name;
        std::vector<double> values;
        int order;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        {"markers last", {3, MUZMissingValue, 1, MUZUndefinedValue, 2}, MURSortAscending,
         {2, 4, 0, 3, 1}},
        {"all three markers", {MUZMissingValue, 5, MUZEmptyValue, MUZUndefinedValue, 4},
         MURSortAscending, {4, 1, 3, 2, 0}},
        {"descending ties keep order", {1, 2, 2, 3, 2}, MURSortDescending, {3, 1, 2, 4, 0}},
        {"ascending ties keep order", {2, 1, 2, 1}, MURSortAscending, {1, 3, 0, 2}},
        {"all one marker unchanged", {MUZUndefinedValue, MUZUndefinedValue, MUZUndefinedValue},
         MURSortAscending, {0, 1, 2}},
        {"NaN with the not-computable", {NaN, 2, MUZUndefinedValue, 1}, MURSortAscending,
         {3, 1, 2, 0}},
        {"infinities", {std::numeric_limits<double>::infinity(), 0,
                        -std::numeric_limits<double>::infinity()}, MURSortAscending, {2, 1, 0}},
        {"bad order left alone", {3, 2, 1}, 3, {0, 1, 2}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SortRows(c.values, c.order), c.expected) << c.name;
}

TEST(TableSortTest, NothingToDo)
{
    // The first four calls each lack something to sort by: more than one line, an orientation, a
    // source of values, or any value in it. As the values fall from 3 to 1, a sort of the whole
    // range would show as 2, 1, 0.
    TMURTableSortParams params;
    params.Reset(true, true, 3, 3, false);
    const std::vector<double> values{3, 2, 1};
    params.SortRange(1, 1, MURSortAscending, MURSortOrientRows, &values, {});
    params.SortRange(0, 2, MURSortAscending, 0, &values, {});
    params.SortRange(0, 2, MURSortAscending, MURSortOrientRows, nullptr, {});
    const std::vector<double> none;
    params.SortRange(0, 2, MURSortAscending, MURSortOrientRows, &none, {});
    EXPECT_EQ(params.RowOrder, (std::vector<int32_t>{0, 1, 2}));
    // Columns are sorted through their own order only.
    params.SortRange(0, 2, MURSortAscending, MURSortOrientCols, &values, {});
    EXPECT_EQ(params.ColOrder, (std::vector<int32_t>{2, 1, 0}));
    EXPECT_EQ(params.RowOrder, (std::vector<int32_t>{0, 1, 2}));
}

TEST(TableSortTest, SortsOnlyTheRange)
{
    const std::vector<double> values{9, 8, 7, 6, 5, 4};
    TMURTableSortParams params;
    params.Reset(true, false, 0, 6, false);
    params.SortRange(1, 4, MURSortAscending, MURSortOrientRows, &values, {});
    EXPECT_EQ(params.RowOrder, (std::vector<int32_t>{0, 4, 3, 2, 1, 5}));
}

TEST(TableSortTest, TextsIgnoreCaseAndKeepOrder)
{
    TMURTableSortParams params;
    params.Reset(false, true, 3, 0, false);
    params.SortRange(0, 2, MURSortAscending, MURSortOrientCols, nullptr,
                     {"beta", "Alpha", "alpha"});
    EXPECT_EQ(params.ColOrder, (std::vector<int32_t>{1, 2, 0}));
    params.SortRange(0, 2, MURSortDescending, MURSortOrientCols, nullptr,
                     {"beta", "Alpha", "alpha"});
    EXPECT_EQ(params.ColOrder, (std::vector<int32_t>{0, 1, 2}));
}

TEST(TableSortTest, FaultResetsBothOrders)
{
    // A stored line without a value, and a range past the order: the orders fall back to the
    // identity instead of the sort reading outside its arrays.
    TMURTableSortParams params;
    params.Reset(true, true, 2, 3, false);
    params.RowOrder = {2, 1, 0};
    params.ColOrder = {1, 0};
    const std::vector<double> two{1, 2};
    params.ColKeys->AddDataInfo(TMURResElemList(), true);
    params.RowKeys->AddDataInfo(TMURResElemList(), true);
    params.SortRange(0, 2, MURSortAscending, MURSortOrientRows, &two, {});
    EXPECT_EQ(params.RowOrder, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(params.ColOrder, (std::vector<int32_t>{0, 1}));
    EXPECT_FALSE(params.HasSortKeys());

    // Disturbed again, as the identity left by the first fault would hide a missing reset. Now
    // every line has a value, and it is the range up to position 5 that does not fit an order of
    // three.
    params.RowOrder = {2, 1, 0};
    const std::vector<double> three{1, 2, 3};
    params.SortRange(0, 5, MURSortAscending, MURSortOrientRows, &three, {});
    EXPECT_EQ(params.RowOrder, (std::vector<int32_t>{0, 1, 2}));
}

TEST(TableSortTest, RandomArraysMatchStableSort)
{
    std::mt19937 rng(25);
    const double specials[] = {MUZMissingValue, MUZEmptyValue, MUZUndefinedValue, NaN};
    for (int round = 0; round < 300; ++round) {
        const int n = 1 + static_cast<int>(rng() % 40);
        std::vector<double> values(static_cast<size_t>(n));
        // About one value in five is a marker or NaN, and the others are whole numbers from -2 to
        // 3, so longer arrays are full of ties.
        for (auto& v : values)
            v = rng() % 5 == 0 ? specials[rng() % 4] : static_cast<double>(rng() % 6) - 2;
        std::vector<int32_t> start(static_cast<size_t>(n));
        std::iota(start.begin(), start.end(), 0);
        // Ties must keep their place in the given order. A sort that broke them by line number
        // would pass from an identity start and fail from a shuffled one.
        std::shuffle(start.begin(), start.end(), rng);
        const int order = rng() % 2 ? MURSortAscending : MURSortDescending;

        std::vector<int32_t> expected = start;
        const int defLast = MoveMarkersLast(expected, 0, n - 1, values);
        // The position defLast may hold a value or a marker, and defEnd is the exclusive end of
        // the part to sort. With a single line defLast is 0: a value gives defEnd 1, a marker
        // gives 0 and an empty range. NaN has to stay out because it compares false with
        // everything, which breaks the ordering std::stable_sort relies on.
        const int defEnd = IsDefinedValue(values[static_cast<size_t>(expected[defLast])]) &&
                                   !std::isnan(values[static_cast<size_t>(expected[defLast])])
                               ? defLast + 1
                               : defLast;
        std::stable_sort(expected.begin(), expected.begin() + defEnd, [&](int32_t a, int32_t b) {
            return order == MURSortAscending ? values[static_cast<size_t>(a)] < values[static_cast<size_t>(b)]
                                             : values[static_cast<size_t>(a)] > values[static_cast<size_t>(b)];
        });
        // The tail holds the not-defined, then the empty, then the not-computable values.
        auto rank = [&](int32_t line) {
            const double v = values[static_cast<size_t>(line)];
            if (v == MUZUndefinedValue)
                return 1;
            if (v == MUZEmptyValue)
                return 2;
            if (v == MUZMissingValue || std::isnan(v))
                return 3;
            return 0;
        };
        // The tail of expected comes from MoveMarkersLast, so its grouping is checked here by rank
        // before expected is used to judge SortRange.
        for (int i = 1; i < n; ++i)
            ASSERT_LE(rank(expected[static_cast<size_t>(i - 1)]), rank(expected[static_cast<size_t>(i)]));

        ASSERT_EQ(SortRows(values, order, start), expected) << "round " << round;
    }
}

TEST(TableSortTest, PositionsAndRanges)
{
    TMURTableSortParams params;
    params.Reset(true, true, 3, 2, false);
    params.ColOrder = {2, 0, 1};
    // The look-up runs opposite to the order: column 0 is the entry at index 1 of 2, 0, 1. A line
    // the order does not hold gives -1.
    EXPECT_EQ(params.GetColPos(0), 1);
    EXPECT_EQ(params.GetColPos(7), -1);
    EXPECT_EQ(params.GetRowPos(1), 1);
    EXPECT_EQ(params.GetRowPos(-1), -1);

    TMURSortRangeList ranges;
    // A range of one line and a range whose first lies past its last are not added, so only 1 to 4
    // gets in.
    AddSortRange(ranges, 2, 2);
    AddSortRange(ranges, 3, 1);
    AddSortRange(ranges, 1, 4);
    ASSERT_EQ(ranges.Count(), 1);
    EXPECT_EQ(ranges.GetRange(0)->First, 1);
    EXPECT_EQ(ranges.GetRange(0)->Last, 4);
    auto copy = ranges.CreateCopy();
    EXPECT_EQ(static_cast<TMURSortRangeList&>(*copy).GetRange(0)->Last, 4);
}

TEST(TableSortTest, KeysResetAndTransposed)
{
    TMURTableSortParams params;
    EXPECT_FALSE(params.HasSortKeys());
    params.ColKeys->AddDataInfo(TMURResElemList(), true);
    params.ColKeys->SetOrientation(MURSortOrientRows);
    params.ColKeys->GetSortDataInfo(0)->SortOrder = MURSortDescending;
    EXPECT_TRUE(params.HasSortKeys());

    // Keys in ColKeys order the rows and keys in RowKeys the columns. Transposing therefore moves
    // a key to the other list and turns its orientation, while its direction stays and each list
    // keeps the name of its own side.
    params.Transpose(true);
    ASSERT_EQ(params.ColKeys->Count(), 0);
    ASSERT_EQ(params.RowKeys->Count(), 1);
    EXPECT_EQ(params.RowKeys->Name, "rowSortDataInfo");
    EXPECT_EQ(params.ColKeys->Name, "colSortDataInfo");
    EXPECT_EQ(params.RowKeys->GetSortDataInfo(0)->Orientation, MURSortOrientCols);
    EXPECT_EQ(params.RowKeys->GetSortDataInfo(0)->SortOrder, MURSortDescending);

    // Resetting the rows clears the keys that order them, and only those.
    params.Reset(true, false, 0, 3, true);
    // The remaining key stands in RowKeys and orders columns, so it outlives the reset of the rows
    // and goes with that of the columns. The second call passes 0 rows with the row flag off,
    // which leaves the three rows in place.
    EXPECT_TRUE(params.HasSortKeys());
    params.Reset(false, true, 2, 0, true);
    EXPECT_FALSE(params.HasSortKeys());
    EXPECT_EQ(params.ColOrder, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(params.RowOrder, (std::vector<int32_t>{0, 1, 2}));
}
