// Sorting a table: ranges of lines that share their outer header cells, sorted on their own by
// a data line's values or a header line's texts; sort keys resolved against the current grid.
//
// Ranges are found in stored lines. A range is sorted at the display positions its lines hold
// at that moment, so that a sort applied after another (which may have moved groups of unequal
// size) still sorts each group in place.
#include "reports/rep_table.h"

#include "parameters/par_list.h"
#include "reports/rep_chart.h"
#include "results/res_cell.h"
#include "results/res_sort.h"
#include "results/selectors.h"

#include <algorithm>

// A data column qualifies without a look at its cells. A header column from 1 up qualifies only
// where GetRowParAt finds a row parameter, because the rows are then sorted by that parameter's
// texts.
bool TMURRepElemTable::CanSortByCol(int storedCol) const
{
    if (storedCol >= FirstDataCol_ && storedCol < ColCount_)
        return true;
    return storedCol >= 1 && storedCol < FirstDataCol_ && GetRowParAt(storedCol, true) >= 0;
}

bool TMURRepElemTable::CanSortByRow(int storedRow) const
{
    if (storedRow >= 1 && storedRow < FirstDataRow_)
        return GetColParAt(storedRow, true) >= 0;
    if (storedRow < FirstDataRow_ || storedRow >= RowCount_)
        return false;
    for (int c = FirstDataCol_; c < ColCount_; ++c)
        if (StoredResult(c, storedRow))
            return true;
    return false;
}

// Describes a line so that it can be found again in a changed grid: a header line by its parameter
// and index, a data line by the elements of the first result on it. Null comes back for an unknown
// kind, a header line without a parameter or a data line without results.
std::unique_ptr<TMURSortDataInfo> TMURRepElemTable::CreateSortKey(int kind, int line,
                                                                  int direction) const
{
    if (kind != MURSortOrientRows && kind != MURSortOrientCols)
        return nullptr;
    const bool rows = kind == MURSortOrientRows;
    const int firstData = rows ? FirstDataCol_ : FirstDataRow_;
    auto key = std::make_unique<TMURSortDataInfo>();
    if (line >= 1 && line < firstData) {
        const int par = rows ? GetRowParAt(line, true) : GetColParAt(line, true);
        if (par < 0)
            return nullptr;
        key->SortPar = (rows ? RowParams_ : ColParams_)->GetPar(par);
        key->SortParIndex = par;
    } else {
        TMURRes* first = nullptr;
        const int count = rows ? RowCount_ : ColCount_;
        for (int k = rows ? FirstDataRow_ : FirstDataCol_; k < count && !first; ++k)
            first = rows ? StoredResult(line, k) : StoredResult(k, line);
        if (!first)
            return nullptr;
        key->AddElemsFrom(rows ? first->ColElems() : first->RowElems());
    }
    key->Orientation = static_cast<std::uint8_t>(kind);
    key->MatchedLine = line;
    key->SortOrder = static_cast<std::uint8_t>(direction);
    return key;
}

// Splits the stored data rows into ranges to be sorted on their own. A new range starts where the
// header cell left of the tested column is not merged with the next row, or where the element
// leaves the block of the range's first one. With column 1 merged over rows 2 to 4 and 5 to 6,
// column 2 gives 2..4 and 5..6 if each stays in one block.
std::unique_ptr<TMURSortRangeList> TMURRepElemTable::GetRowSortRanges(int storedCol) const
{
    auto ranges = std::make_unique<TMURSortRangeList>();
    if (RowParams_->Count() == 0 || FirstDataRow_ >= RowCount_)
        return ranges;
    // A data column is tested at the innermost header column: with FirstDataCol_ 3, column 7 is
    // tested at column 2.
    const int test = std::min(storedCol, FirstDataCol_ - 1);
    int start = FirstDataRow_;
    TMURResElem* first = StoredElem(test, start);
    for (int r = FirstDataRow_ + 1; r < RowCount_; ++r) {
        TMURResElem* elem = StoredElem(test, r);
        const bool joined = test <= 1 || StoredCell(test - 1, r - 1).MergedBelow;
        // A missing element on either side also splits, so rows without one end up in ranges of
        // their own.
        if (!(joined && elem && first && elem->IsSameBlock(first))) {
            AddSortRange(*ranges, start, r - 1);
            start = r;
            first = elem;
        }
    }
    AddSortRange(*ranges, start, RowCount_ - 1);
    return ranges;
}

std::unique_ptr<TMURSortRangeList> TMURRepElemTable::GetColSortRanges(int storedRow) const
{
    auto ranges = std::make_unique<TMURSortRangeList>();
    const int test = std::min(storedRow, FirstDataRow_ - 1);
    const int par = GetColParAt(test, true);
    if (par < 0 || FirstDataCol_ >= ColCount_)
        return ranges;
    // A column parameter can take several header rows, so the outer header is found by stepping up
    // its whole depth: tested row 3 with depth 2 looks at row 1. Below 1 there is no outer header
    // and only the element test splits.
    const int above = test - GetColParDepth(par);
    int start = FirstDataCol_;
    TMURResElem* first = StoredElem(start, test);
    for (int c = FirstDataCol_ + 1; c < ColCount_; ++c) {
        TMURResElem* elem = StoredElem(c, test);
        const bool joined = above < 1 || StoredCell(c - 1, above).MergedRight;
        if (!(joined && elem && first && elem->IsSameBlock(first))) {
            AddSortRange(*ranges, start, c - 1);
            start = c;
            first = elem;
        }
    }
    AddSortRange(*ranges, start, ColCount_ - 1);
    return ranges;
}

void TMURRepElemTable::SortRangesBy(bool rows, const TMURSortRangeList& ranges, int direction,
                                    const std::vector<double>* numbers,
                                    const std::vector<std::string>& texts)
{
    const std::vector<std::int32_t>& order = rows ? SortParams_->RowOrder : SortParams_->ColOrder;
    std::vector<int> position(order.size(), -1);
    for (std::size_t p = 0; p < order.size(); ++p)
        if (order[p] >= 0 && static_cast<std::size_t>(order[p]) < order.size())
            position[static_cast<std::size_t>(order[p])] = static_cast<int>(p);
    for (int i = 0; i < ranges.Count(); ++i) {
        const TMURSortRange* range = ranges.GetRange(i);
        int low = static_cast<int>(order.size()), high = -1;
        bool known = true;
        for (int line = range->First; line <= range->Last; ++line) {
            const int p = line >= 0 && static_cast<std::size_t>(line) < position.size()
                              ? position[static_cast<std::size_t>(line)]
                              : -1;
            known = known && p >= 0;
            low = std::min(low, p);
            high = std::max(high, p);
        }
        // The lines of a range stand together; anything else is left as it is.
        if (!known || high - low != range->Last - range->First)
            continue;
        SortParams_->SortRange(low, high, direction, rows ? MURSortOrientRows : MURSortOrientCols,
                               numbers, texts);
    }
    VisibleDirty_ = true;
}

// For a row sort the line is a stored column, for a column sort a stored row. Kind 0 resets the
// order; another unknown kind, a line of 0 or less, or no parameter on the sorted side changes
// nothing.
void TMURRepElemTable::SortBy(int kind, int direction, int line)
{
    if (kind == 0) {
        SortParams_->Reset(true, true, ColCount_, RowCount_, true);
        VisibleDirty_ = true;
        return;
    }
    const bool rows = kind == MURSortOrientRows;
    if (!rows && kind != MURSortOrientCols)
        return;
    if ((rows ? RowParams_ : ColParams_)->Count() == 0 || line <= 0)
        return;
    std::unique_ptr<TMURSortRangeList> ranges = rows ? GetRowSortRanges(line) : GetColSortRanges(line);
    const int count = rows ? RowCount_ : ColCount_;
    const int firstData = rows ? FirstDataCol_ : FirstDataRow_;
    auto cellAt = [&](int k) -> const TMURTableCell& {
        return rows ? StoredCell(line, k) : StoredCell(k, line);
    };
    if (line < firstData) {
        std::vector<std::string> texts(static_cast<std::size_t>(count));
        for (int i = 0; i < ranges->Count(); ++i) {
            const TMURSortRange* range = ranges->GetRange(i);
            // A merged header holds its text in its first cell, so the text is carried on to the
            // blank cells after it: "A", "", "B" becomes "A", "A", "B". Starting empty in each
            // range keeps out the label of the range before.
            std::string last;
            for (int k = range->First; k <= range->Last; ++k) {
                if (!cellAt(k).Text.empty())
                    last = cellAt(k).Text;
                texts[static_cast<std::size_t>(k)] = last;
            }
        }
        SortRangesBy(rows, *ranges, direction, nullptr, texts);
    } else {
        // Indexed by stored line, like the texts, so the array spans the whole grid, header lines
        // included.
        std::vector<double> numbers(static_cast<std::size_t>(count), 0.0);
        for (int k = 0; k < count; ++k)
            numbers[static_cast<std::size_t>(k)] = cellAt(k).Value;
        SortRangesBy(rows, *ranges, direction, &numbers, {});
    }
}

namespace {

// The elements of a cell's line for a key of the kind.
const TMURResElemList& LineElems(const TMURRes& res, bool rows)
{
    return rows ? res.ColElems() : res.RowElems();
}

} // namespace

// Rebuilds the order from the stored keys. It is reset first so that keys applied again start from
// the same state; then each key is matched to a line of the current grid and applied through
// SortBy.
void TMURRepElemTable::ApplySortKeys()
{
    SortParams_->Reset(true, true, ColCount_, RowCount_, false);
    // Must be set before FindFirstResult, which works in visible positions and would otherwise
    // read maps built from the old order.
    VisibleDirty_ = true;
    if (!SortParams_->HasSortKeys())
        return;
    LocateSortPars();
    int visCol = 1, visRow = 1;
    FindFirstResult(visCol, visRow);
    const int testCol = GetDataCol(visCol);
    const int testRow = GetDataRow(visRow);

    // Keys that sort rows name a column and therefore sit in ColKeys; keys that sort columns sit
    // in RowKeys.
    for (const bool rows : {true, false}) {
        TMURSortDataInfoList& keys = rows ? *SortParams_->ColKeys : *SortParams_->RowKeys;
        const int firstLine = rows ? FirstDataCol_ : FirstDataRow_;
        const int lineCount = rows ? ColCount_ : RowCount_;
        // Each line is probed in a single cell, on the row or column of the first visible result;
        // a line without a result there is passed over.
        auto resultAt = [&](int line) { return rows ? StoredResult(line, testRow) : StoredResult(testCol, line); };

        bool anyElemMatched = false;
        for (int i = 0; i < keys.Count(); ++i) {
            TMURSortDataInfo* key = keys.GetSortDataInfo(i);
            key->MatchedLine = -1;
            if (key->SortPar) {
                if (key->SortParIndex >= 0) {
                    int line = 0;
                    for (int k = 0; k <= key->SortParIndex; ++k)
                        line += rows ? GetRowParDepth(k) : GetColParDepth(k);
                    key->MatchedLine = line;
                }
                continue;
            }
            // The line with the highest match count wins, and the first one on a tie, since only a
            // higher count replaces it.
            int best = 0;
            for (int line = firstLine; line < lineCount; ++line) {
                TMURRes* res = resultAt(line);
                if (!res)
                    continue;
                int count = 0;
                if (!key->Matches(LineElems(*res, rows), count, false) || count <= best)
                    continue;
                best = count;
                key->MatchedLine = line;
                anyElemMatched = true;
                if (count == key->Elems().Count() || count == LineElems(*res, rows).Count())
                    break;
            }
        }
        if (!anyElemMatched) {
            // Positional fallback: the first element key's positions on the first cell that
            // allows them, then every element key at those positions.
            TMURSortDataInfo* firstKey = nullptr;
            for (int i = 0; i < keys.Count() && !firstKey; ++i)
                if (!keys.GetSortDataInfo(i)->SortPar && keys.GetSortDataInfo(i)->Elems().Count() > 0)
                    firstKey = keys.GetSortDataInfo(i);
            std::vector<int> positions;
            bool mapped = false;
            for (int line = firstLine; firstKey && line < lineCount && !mapped; ++line)
                if (TMURRes* res = resultAt(line)) {
                    int count = 0;
                    mapped = firstKey->MapPositions(LineElems(*res, rows), positions, count);
                }
            for (int i = 0; mapped && i < keys.Count(); ++i) {
                TMURSortDataInfo* key = keys.GetSortDataInfo(i);
                if (key->SortPar)
                    continue;
                for (int line = firstLine; line < lineCount; ++line)
                    if (TMURRes* res = resultAt(line)) {
                        int count = 0;
                        if (key->MatchesAt(LineElems(*res, rows), positions, count)) {
                            key->MatchedLine = line;
                            break;
                        }
                    }
            }
        }
        keys.RemoveUnmatched();
        // Backwards, so that the first key is applied last and settles the final order. SortBy
        // finds its ranges in stored lines each time, which lets a key work on the order left by
        // the one before it.
        for (int i = keys.Count() - 1; i >= 0; --i) {
            TMURSortDataInfo* key = keys.GetSortDataInfo(i);
            SortBy(rows ? MURSortOrientRows : MURSortOrientCols, key->SortOrder, key->MatchedLine);
        }
    }
}

// Refreshes the parameter index of header keys, as the parameter lists may have changed. An index
// that still points at the same parameter is kept; a negative lookup result leaves the key
// unmatched in ApplySortKeys.
void TMURRepElemTable::LocateSortPars() const
{
    for (const bool rows : {true, false}) {
        TMURSortDataInfoList& keys = rows ? *SortParams_->ColKeys : *SortParams_->RowKeys;
        const TMURParList& pars = rows ? *RowParams_ : *ColParams_;
        for (int i = 0; i < keys.Count(); ++i) {
            TMURSortDataInfo* key = keys.GetSortDataInfo(i);
            if (key->SortPar && (key->SortParIndex < 0 || key->SortParIndex >= pars.Count() ||
                                 pars.GetPar(key->SortParIndex) != key->SortPar))
                key->SortParIndex = pars.IndexOf(key->SortPar);
        }
    }
}

// Deletes the keys that sort by the parameter and takes it out of the elements of the others, then
// passes the call on to the child charts. The lists are walked from the end because a deletion
// shifts the keys behind it. The current line order stays until ApplySortKeys runs.
void TMURRepElemTable::ForgetPar(const TMURPar& par)
{
    for (TMURSortDataInfoList* keys : {SortParams_->ColKeys.get(), SortParams_->RowKeys.get()})
        for (int i = keys->Count() - 1; i >= 0; --i) {
            TMURSortDataInfo* key = keys->GetSortDataInfo(i);
            if (key->SortPar == &par)
                keys->Delete(i);
            else
                MURForgetParInElems(key->Elems(), par);
        }
    for (int i = 0; i < ChildCount(); ++i)
        if (auto* chart = dynamic_cast<TMURRepElemChart*>(GetChild(i)))
            chart->ForgetPar(par);
}

void TMURRepElemTable::ClearSortKeys(int kind)
{
    // The lists are crossed against the kind: column sorts keep their keys in RowKeys. An unknown
    // kind clears nothing but still rebuilds the order.
    if (kind == MURSortOrientCols)
        SortParams_->RowKeys->Clear();
    else if (kind == MURSortOrientRows)
        SortParams_->ColKeys->Clear();
    ApplySortKeys();
}
