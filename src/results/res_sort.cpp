/*
 * Sorts the rows or columns of a table through permutations: RowOrder and ColOrder hold the stored
 * line shown at each position, and the values themselves stay where they are. SortRange reorders
 * one stretch of a permutation: for numbers it first has MoveMarkersLast push the marker values to
 * the end, then it records where each remaining line stands and lets RangeSorter sort them with
 * that position as tie-break. The orders must already be filled, as Reset does, because a stretch
 * outside them counts as a failure. A failure while sorting puts both orders back to stored order
 * and clears both key lists. The range list at the end holds first/last pairs with at least two
 * positions each.
 */
#include "results/res_sort.h"

#include "datakit/undefined_values.h"
#include "framework/collate.h"

#include <cmath>
#include <numeric>
#include <stdexcept>
#include <typeinfo>
#include <utility>

namespace {

// The value of a stored line; a line outside the values is a fault of the caller.
double ValueAt(const std::vector<double>& values, int32_t line)
{
    if (line < 0 || static_cast<size_t>(line) >= values.size())
        throw std::out_of_range("sorted line has no value");
    return values[static_cast<size_t>(line)];
}

// For the missing marker this also accepts NaN, so NaN lines end up among the missing ones at the
// very end.
bool IsMarker(double value, double marker)
{
    // NaN compares equal to nothing, so it would wander through the sort: it is kept with the
    // values that cannot be computed.
    return value == marker || (marker == MUZMissingValue && std::isnan(value));
}

// The stable quicksort of order[l..r]: positions compare by their lines' values, and equal
// values by the line's position before the sort (prior), which makes the order strict. The
// scans never leave l..r, so even a comparison that is not consistent cannot overrun the range.
class RangeSorter {
public:
    // Works in place on the caller's order, which must outlive the sorter, as must the numbers or
    // texts. The prior positions are owned here.
    RangeSorter(std::vector<int32_t>& order, int sign, const std::vector<double>* numbers,
                const std::vector<std::string>* texts, std::vector<int> prior, int priorBase)
        : Order_(order), Sign_(sign), Numbers_(numbers), Texts_(texts),
          Prior_(std::move(prior)), PriorBase_(priorBase)
    {
    }

    // Partitions around the middle line from both ends, recurses into the shorter part and loops
    // on the longer one. Both bounds are inclusive, and a range of one position or none is left
    // alone.
    void Sort(int l, int r)
    {
        while (l < r) {
            int i = l;
            int j = r;
            int p = l + (r - l) / 2;
            do {
                while (i < r && Before(i, p))
                    ++i;
                while (j > l && Before(p, j))
                    --j;
                if (i <= j) {
                    std::swap(Order_[static_cast<size_t>(i)], Order_[static_cast<size_t>(j)]);
                    // The pivot is known by its position, so p has to follow its line through the
                    // swap: with p and i at 2 and j at 5, the pivot now stands at 5. Otherwise the
                    // later scans would compare against a different line.
                    if (p == i)
                        p = j;
                    else if (p == j)
                        p = i;
                    ++i;
                    --j;
                }
            } while (i <= j);
            // Recursing into the shorter part keeps the depth logarithmic.
            if (j - l < r - i) {
                if (l < j)
                    Sort(l, j);
                l = i;
            } else {
                if (i < r)
                    Sort(i, r);
                r = j;
            }
        }
    }

private:
    // Compares the lines standing at two positions, by number if there are numbers, else by text.
    // Before tests for exactly -1 or 1, so the result must not have another magnitude.
    int Compare(int a, int b) const
    {
        const int32_t la = Order_[static_cast<size_t>(a)];
        const int32_t lb = Order_[static_cast<size_t>(b)];
        if (Numbers_) {
            const double d = ValueAt(*Numbers_, la) - ValueAt(*Numbers_, lb);
            // Two equal infinities differ by NaN, which fails both tests and so counts as equal.
            return d < 0 ? -1 : (d > 0 ? 1 : 0);
        }
        if (la < 0 || static_cast<size_t>(la) >= Texts_->size() || lb < 0 ||
            static_cast<size_t>(lb) >= Texts_->size())
            throw std::out_of_range("sorted line has no text");
        return CompareTextNoCase((*Texts_)[static_cast<size_t>(la)],
                                 (*Texts_)[static_cast<size_t>(lb)]);
    }

    int PriorOf(int pos) const
    {
        const int32_t line = Order_[static_cast<size_t>(pos)];
        return Prior_[static_cast<size_t>(line - PriorBase_)];
    }

    // True when position a sorts before position b.
    bool Before(int a, int b) const
    {
        // Sign_ is 1 for ascending and -1 for descending, so descending takes a result of 1 as
        // "before". Ties ignore the sign: equal values keep their prior order in both directions.
        const int c = Compare(a, b);
        if (c == -Sign_)
            return true;
        return c == 0 && PriorOf(a) < PriorOf(b);
    }

    std::vector<int32_t>& Order_;
    int Sign_;
    const std::vector<double>* Numbers_;
    const std::vector<std::string>* Texts_;
    // Indexed by line minus PriorBase_, not by position, so the entries stay valid while the order
    // is being swapped.
    std::vector<int> Prior_;
    int PriorBase_;
};

} // namespace

// Both lists exist from the start; the other methods dereference them without a check.
TMURTableSortParams::TMURTableSortParams()
    : ColKeys(std::make_unique<TMURSortDataInfoList>("colSortDataInfo")),
      RowKeys(std::make_unique<TMURSortDataInfoList>("rowSortDataInfo"))
{
}

std::unique_ptr<TQORObject> TMURTableSortParams::CreateCopy() const
{
    CheckCopiedAsItsOwnClass(typeid(TMURTableSortParams));
    auto copy = std::make_unique<TMURTableSortParams>();
    // Ownership passes from the generic copy to the typed pointer; the cast relies on the list
    // copying itself as its own class.
    copy->ColKeys.reset(static_cast<TMURSortDataInfoList*>(ColKeys->CreateCopy().release()));
    copy->RowKeys.reset(static_cast<TMURSortDataInfoList*>(RowKeys->CreateCopy().release()));
    copy->ColOrder = ColOrder;
    copy->RowOrder = RowOrder;
    return copy;
}

// Puts the chosen orders back to stored order, so 3 rows give 0, 1, 2 and a negative count gives
// an empty order. The keys are cleared crosswise: resetting the rows drops ColKeys, resetting the
// columns drops RowKeys.
void TMURTableSortParams::Reset(bool rows, bool cols, int colCount, int rowCount, bool clearKeys)
{
    if (rows) {
        RowOrder.assign(static_cast<size_t>(std::max(rowCount, 0)), 0);
        std::iota(RowOrder.begin(), RowOrder.end(), 0);
        if (clearKeys)
            ColKeys->Clear();
    }
    if (cols) {
        ColOrder.assign(static_cast<size_t>(std::max(colCount, 0)), 0);
        std::iota(ColOrder.begin(), ColOrder.end(), 0);
        if (clearKeys)
            RowKeys->Clear();
    }
}

bool TMURTableSortParams::HasSortKeys() const { return ColKeys->Count() > 0 || RowKeys->Count() > 0; }

// Name and orientation belong to the role, not to the list, so they are set again after the swap.
// RowOrder and ColOrder are not exchanged here.
void TMURTableSortParams::Transpose(bool withElems)
{
    std::swap(ColKeys, RowKeys);
    ColKeys->Name = "colSortDataInfo";
    ColKeys->SetOrientation(MURSortOrientRows);
    RowKeys->Name = "rowSortDataInfo";
    RowKeys->SetOrientation(MURSortOrientCols);
    if (withElems) {
        ColKeys->Transpose();
        RowKeys->Transpose();
    }
}

namespace {
// Inverse lookup by linear search: the orders map position to line, this maps line to position, or
// -1 if the line is absent.
int PositionIn(const std::vector<int32_t>& order, int line)
{
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i] == line)
            return static_cast<int>(i);
    return -1;
}
} // namespace

int TMURTableSortParams::GetColPos(int storedCol) const { return PositionIn(ColOrder, storedCol); }

int TMURTableSortParams::GetRowPos(int storedRow) const { return PositionIn(RowOrder, storedRow); }

int MoveMarkersLast(std::vector<int32_t>& order, int first, int last,
                    const std::vector<double>& values)
{
    if (first < 0 || last < first || static_cast<size_t>(last) >= order.size())
        throw std::out_of_range("sort range outside the order");
    auto valueAt = [&](int pos) { return ValueAt(values, order[static_cast<size_t>(pos)]); };
    // Each marker fills the end of what the previous one left, so undefined values come right
    // after the ordinary ones, then empty, then missing.
    for (const double marker : {MUZMissingValue, MUZEmptyValue, MUZUndefinedValue}) {
        int j = last;
        for (;;) {
            while (last > first && IsMarker(valueAt(last), marker))
                --last;
            if (last == first)
                break;
            // Resumes below the last hit, since positions between it and last were already found
            // free of this marker.
            j = std::min(j, last) - 1;
            while (j >= first && !IsMarker(valueAt(j), marker))
                --j;
            if (j < first)
                break;
            std::swap(order[static_cast<size_t>(j)], order[static_cast<size_t>(last)]);
            --last;
        }
    }
    return last;
}

// Numbers take precedence over texts, and an empty number list counts as none. An unknown
// orientation or direction leaves the order unchanged.
void TMURTableSortParams::SortRange(int first, int last, int order, int orientation,
                                    const std::vector<double>* numbers,
                                    const std::vector<std::string>& texts)
{
    if (numbers && numbers->empty())
        numbers = nullptr;
    if ((!numbers && texts.empty()) || first == last)
        return;
    if ((orientation != MURSortOrientRows && orientation != MURSortOrientCols) ||
        (order != MURSortAscending && order != MURSortDescending))
        return;
    const int sign = order == MURSortAscending ? 1 : -1;
    std::vector<int32_t>& perm = orientation == MURSortOrientRows ? RowOrder : ColOrder;
    try {
        if (first < 0 || last < first || static_cast<size_t>(last) >= perm.size())
            throw std::out_of_range("sort range outside the order");
        // Must come before the prior positions are taken, as it moves lines; equal values
        // therefore keep the order this step leaves.
        if (numbers)
            last = MoveMarkersLast(perm, first, last, *numbers);
        if (first >= last)
            return;
        // Each line's position before the quicksort, indexed from the smallest line in range.
        int32_t minLine = perm[static_cast<size_t>(first)];
        int32_t maxLine = minLine;
        for (int i = first; i <= last; ++i) {
            minLine = std::min(minLine, perm[static_cast<size_t>(i)]);
            maxLine = std::max(maxLine, perm[static_cast<size_t>(i)]);
        }
        const size_t valueCount = numbers ? numbers->size() : texts.size();
        if (minLine < 0 || static_cast<size_t>(maxLine) >= valueCount)
            throw std::out_of_range("line in the order without a value");
        std::vector<int> prior(static_cast<size_t>(maxLine - minLine) + 1, 0);
        for (int i = first; i <= last; ++i)
            prior[static_cast<size_t>(perm[static_cast<size_t>(i)] - minLine)] = i;
        RangeSorter sorter(perm, sign, numbers, numbers ? nullptr : &texts, std::move(prior),
                           minLine);
        sorter.Sort(first, last);
    } catch (const std::exception&) {
        // An exception may leave the permutation partly sorted, so both orders start afresh at
        // their present sizes.
        Reset(true, true, static_cast<int>(ColOrder.size()), static_cast<int>(RowOrder.size()), true);
    }
}

std::unique_ptr<TQORObject> TMURSortRange::CreateCopy() const
{
    CheckCopiedAsItsOwnClass(typeid(TMURSortRange));
    auto copy = std::make_unique<TMURSortRange>();
    copy->First = First;
    copy->Last = Last;
    return copy;
}

std::unique_ptr<TQORObject> TMURSortRangeList::CreateCopy() const
{
    CheckCopiedAsItsOwnClass(typeid(TMURSortRangeList));
    auto copy = std::make_unique<TMURSortRangeList>();
    copy->CopyItemsFrom(*this);
    return copy;
}

TMURSortRange* TMURSortRangeList::GetRange(int index) const
{
    // The cast is unchecked, so the list must hold nothing but TMURSortRange items.
    return static_cast<TMURSortRange*>(Item(index));
}

void AddSortRange(TMURSortRangeList& list, int first, int last)
{
    // A range such as 4 to 4 has nothing to sort and is dropped, as is a reversed one.
    if (first >= last)
        return;
    auto range = std::make_unique<TMURSortRange>();
    range->First = first;
    range->Last = last;
    list.Add(std::move(range));
}
