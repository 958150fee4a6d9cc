/*
 * Checks the column list, the growing integer array, the two quicksorts and the bit helpers at
 * their edges. The column list remembers where its last search ended, so the search steps depend
 * on their order and each starts from the cursor the one before left. Copies are checked to be
 * deep and to keep the derived class. The sorts are compared with std::sort on the same input,
 * except where a NaN leaves the order unspecified.
 */
#include "framework/containers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

TEST(ColList, FindColSearchesFromTheCursorAndWrapsAround)
{
    TQORColList list;
    for (const char* name : {"a", "b", "c", "d"})
        list.Add(std::make_unique<TQORCol>(name));

    struct Step {
        const char* name;
        int found;       // index of the hit, -1 for none
        int cursorAfter; // where the next search starts
    };
    // The rows form one sequence and cannot be reordered. A new list starts at cursor 0, so "C"
    // passes a and b and stops at 2; "d" then goes from 2 to 3, and "a" wraps from 3 to 0.
    const Step steps[] = {
        {"C", 2, 2},   // after the cursor, upper case asked
        {"c", 2, 2},   // the same name again: the first comparison hits
        {"d", 3, 3},
        {"a", 0, 0},   // before the cursor: the search wraps
        {"zz", -1, 4}, // four comparisons from 0: the cursor ends past the end
        {"b", 1, 1},   // a cursor past the end starts again at 0
        {"", -1, 1},   // a miss from the middle comes round to where it started
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        TQORCol* col = list.FindCol(s.name);
        if (s.found < 0)
            EXPECT_EQ(col, nullptr);
        else
            EXPECT_EQ(col, list.GetCol(s.found));
        EXPECT_EQ(list.Cursor(), s.cursorAfter);
    }
}

TEST(ColList, FindColLowersNonAsciiLettersAndSurvivesAShrunkList)
{
    TQORColList list;
    for (const char* name : {"wiek", "źródło_ąę", "płeć", "café"})
        list.Add(std::make_unique<TQORCol>(name));
    EXPECT_EQ(list.FindCol("ŹRÓDŁO_ĄĘ"), list.GetCol(1));
    EXPECT_EQ(list.FindCol("PŁEĆ"), list.GetCol(2));
    EXPECT_EQ(list.FindCol("CAFÉ"), list.GetCol(3));
    // The higher index goes first so that the second call still names the intended column. The
    // search for "CAFÉ" had left the cursor at 3, and only two columns remain.
    list.Delete(3);
    list.Delete(2); // the cursor now lies beyond the end
    EXPECT_EQ(list.FindCol("Wiek"), list.GetCol(0));
    EXPECT_EQ(TQORColList().FindCol("wiek"), nullptr);
}

TEST(ColList, CopyAndFactoryKeepTheColumnClass)
{
    // Overrides the virtual copy so that a copy made through a base pointer is again a WideCol;
    // the name has to be carried over by hand.
    struct WideCol : TQORCol {
        std::unique_ptr<TQORObject> CreateCopy() const override
        {
            auto c = std::make_unique<WideCol>();
            c->SetName(Name());
            return c;
        }
    };
    struct WideColList : TQORColList {
        std::unique_ptr<TQORCol> NewCol() const override { return std::make_unique<WideCol>(); }
    };
    WideColList wide;
    std::unique_ptr<TQORCol> made = wide.NewCol();
    made->SetName("x");
    wide.Add(std::move(made));

    // The list class has no copy override of its own, so the WideCol found in the copy shows that
    // the items are copied through their own CreateCopy.
    std::unique_ptr<TQORColList> copy = CopyObject<TQORColList>(wide);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->Count(), 1);
    EXPECT_NE(copy->GetCol(0), wide.GetCol(0));
    EXPECT_NE(dynamic_cast<WideCol*>(copy->GetCol(0)), nullptr);
    EXPECT_EQ(copy->FindCol("X"), copy->GetCol(0));

    TQORColList mixed;
    // The list accepts any TQORObject. GetCol reports an item that is not a column by throwing,
    // while FindCol passes over it and returns null.
    mixed.Add(std::make_unique<TQORObject>());
    EXPECT_THROW(mixed.GetCol(0), std::bad_cast);
    EXPECT_EQ(mixed.FindCol("x"), nullptr);
}

TEST(FastArrLongint, GrowsFrom16ByDoublingAndKeepsItems)
{
    TQORFastArrLongint arr;
    EXPECT_EQ(arr.Capacity(), 0);
    std::vector<int> capacities;
    for (int i = 0; i < 40; ++i) {
        // Descending values, 1000 down to 961, so the later Sort has to move items and its
        // smallest is 1000 - 39 = 961.
        arr.Add(1000 - i);
        capacities.push_back(arr.Capacity());
    }
    EXPECT_EQ(capacities[0], 16);
    EXPECT_EQ(capacities[15], 16);
    // Index 16 is the 17th Add, the first that no longer fits in 16; index 32 is the 33rd, which
    // outgrows 32.
    EXPECT_EQ(capacities[16], 32);
    EXPECT_EQ(capacities[32], 64);
    ASSERT_EQ(arr.Count(), 40);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(arr.Item(i), 1000 - i);
    EXPECT_THROW(arr.Item(40), std::out_of_range);
    EXPECT_THROW(arr.Item(-1), std::out_of_range);

    // Taken before Sort, so the first item still being 1000 proves that sorting the source did not
    // reach the copy.
    std::unique_ptr<TQORFastArrLongint> copy = CopyObject(arr);
    arr.Sort();
    EXPECT_TRUE(std::is_sorted(arr.Data(), arr.Data() + arr.Count()));
    EXPECT_EQ(arr.Item(0), 961);
    ASSERT_EQ(copy->Count(), 40);
    EXPECT_EQ(copy->Item(0), 1000); // the copy has its own items
    copy->Add(5);
    EXPECT_EQ(arr.Count(), 40);

    TQORFastArrLongint empty;
    empty.Sort();
    EXPECT_EQ(CopyObject(empty)->Count(), 0);
}

// Takes the vector by value, so the caller's input stays unsorted and can serve both sorts.
template <class T>
std::vector<T> SortedCopy(std::vector<T> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

TEST(QuickSort, IntegersOnEdgeInputs)
{
    // Covers empty, single, presorted, reversed and all-equal input. The INT_MIN and INT_MAX row
    // would expose a comparison done by subtraction, which overflows there.
    const std::vector<std::vector<std::int32_t>> inputs{
        {},
        {7},
        {2, 1},
        {3, 1, 3, 1, 3, 1},
        {1, 2, 3, 4, 5, 6, 7},
        {7, 6, 5, 4, 3, 2, 1},
        {4, 4, 4, 4},
        {INT_MAX, 0, INT_MIN, -1, INT_MAX, INT_MIN},
        {5, 1, 9, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3, 2, 3, 8, 4},
    };
    for (const auto& input : inputs) {
        SCOPED_TRACE(::testing::PrintToString(input));
        std::vector<std::int32_t> v = input;
        QuickSortIntegers(v.data(), static_cast<int>(v.size()));
        EXPECT_EQ(v, SortedCopy(input));
    }
}

TEST(QuickSort, DoublesOnEdgeInputs)
{
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<std::vector<double>> inputs{
        {},
        {1.5},
        {2.5, -2.5},
        {0.1, 0.1, -1e308, 0.1, 1e-300},
        {-inf, -1, 0, 1, inf},
        {inf, 3, -inf, 3, -1.7e308},
    };
    for (const auto& input : inputs) {
        SCOPED_TRACE(::testing::PrintToString(input));
        std::vector<double> v = input;
        QuickSortDoubles(v.data(), static_cast<int>(v.size()));
        EXPECT_EQ(v, SortedCopy(input));
    }
}

TEST(QuickSort, SortsOnlyTheFirstNItemsAndIgnoresAbsentArrays)
{
    std::vector<std::int32_t> ints{5, 4, 3, 2, 1};
    // Only 5, 4, 3 are sorted; the tail 2, 1 has to stay in place. Counts of 1 and below, as in
    // the next calls, change nothing.
    QuickSortIntegers(ints.data(), 3);
    EXPECT_EQ(ints, (std::vector<std::int32_t>{3, 4, 5, 2, 1}));
    QuickSortIntegers(ints.data(), 1);
    QuickSortIntegers(ints.data(), -4);
    EXPECT_EQ(ints, (std::vector<std::int32_t>{3, 4, 5, 2, 1}));
    QuickSortIntegers(nullptr, 10);
    QuickSortDoubles(nullptr, 10);

    // The vector forms never read past the end, whatever count they are given.
    TDynDoubleArr doubles{3, 1, 2};
    // The count of 100 is cut to the vector's three items.
    QuickSortDoubles(doubles, 100);
    EXPECT_EQ(doubles, (TDynDoubleArr{1, 2, 3}));
    TDynIntegerArr empty;
    QuickSortIntegers(empty, 5);
    EXPECT_TRUE(empty.empty());
}

TEST(QuickSort, NaNsStayInsideTheArray)
{
    // The order around a NaN is unspecified; the sort must still end and stay in bounds.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> v{3, nan, 1, nan, 2, nan};
    QuickSortDoubles(v.data(), static_cast<int>(v.size()));
    EXPECT_EQ(std::count_if(v.begin(), v.end(), [](double x) { return std::isnan(x); }), 3);
}

TEST(QuickSort, LargeInputsWithFewDistinctValues)
{
    std::vector<std::int32_t> v;
    // The remainder gives 0 to 4 and every third item is lowered by 100000, so 200000 items share
    // ten values; a partition that handles equal keys badly would take quadratic time. The largest
    // product, 199999 * 7919, still fits in a 32-bit int.
    for (int i = 0; i < 200000; ++i)
        v.push_back((i * 7919) % 5 - (i % 3 == 0 ? 100000 : 0));
    std::vector<std::int32_t> expected = SortedCopy(v);
    QuickSortIntegers(v.data(), static_cast<int>(v.size()));
    EXPECT_EQ(v, expected);
}

TEST(ByteSet, CountAtTheBoundaries)
{
    struct Case {
        std::vector<int> members;
        int count;
    };
    // The members sit on both sides of byte and half-set borders, where a count by bytes or words
    // could slip.
    const Case cases[] = {
        {{}, 0}, {{0}, 1}, {{255}, 1}, {{0, 7, 8, 127, 128, 255}, 6},
    };
    for (const Case& c : cases) {
        TQORByteSet set;
        for (int m : c.members)
            set.set(static_cast<size_t>(m));
        EXPECT_EQ(CountByteSet(set), c.count);
    }
    EXPECT_EQ(CountByteSet(TQORByteSet().set()), 256);
}

TEST(MaskBit, CountsFromOneAndWrapsOnTheLowFiveBits)
{
    struct Case {
        std::uint32_t mask;
        int n;
        bool set;
    };
    // The bit tested is (n - 1) modulo 32: 33 gives bit 0 again, while 0 and INT_MIN both give bit
    // 31.
    const Case cases[] = {
        {1u, 1, true},           {1u, 2, false},          {0xFFFFFFFEu, 1, false},
        {0x80000000u, 32, true}, {0x80000000u, 31, false}, {0x7FFFFFFFu, 32, false},
        {1u, 33, true},          {0x80000000u, 0, true},   {0x80000000u, INT_MIN, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(TestMaskBit(c.mask, c.n), c.set);
    }
}

} // namespace
