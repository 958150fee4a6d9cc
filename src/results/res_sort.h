#pragma once
// Display orders of a table's rows and columns and the stable sort of a range of them.
//
// Sorting never moves stored cells: a permutation maps each display position to a stored line,
// and the range sort reorders that permutation by the values of the stored lines.
#include "framework/objects.h"
#include "results/selectors.h"

#include <cstdint>
#include <string>
#include <vector>

// Sort directions and the orientation of a sort key (1: the key names a column and orders the
// rows; 2: the key names a row and orders the columns).
inline constexpr int MURSortAscending = 1;
inline constexpr int MURSortDescending = 2;
inline constexpr int MURSortOrientRows = 1;
inline constexpr int MURSortOrientCols = 2;

class TMURTableSortParams : public TQORObject {
public:
    TMURTableSortParams();

    // Keys that name a column (they order the rows; Orientation 1) and keys that name a row
    // (they order the columns; Orientation 2), earlier keys first in priority.
    std::unique_ptr<TMURSortDataInfoList> ColKeys;
    std::unique_ptr<TMURSortDataInfoList> RowKeys;
    // Display position -> stored column, and display position -> stored row.
    std::vector<int32_t> ColOrder;
    std::vector<int32_t> RowOrder;

    std::unique_ptr<TQORObject> CreateCopy() const override;

    // With rows: RowOrder becomes the identity of rowCount lines and, with clearKeys, the
    // column keys are removed; with cols: ColOrder the identity of colCount lines and, with
    // clearKeys, the row keys are removed.
    void Reset(bool rows, bool cols, int colCount, int rowCount, bool clearKeys);
    bool HasSortKeys() const;
    // Exchanges the key lists (names and orientations follow their new place); withElems
    // transposes every key's elements. The orders stay: the caller resets them.
    void Transpose(bool withElems);

    // The display position of a stored line, -1 when the order does not hold it.
    int GetColPos(int storedCol) const;
    int GetRowPos(int storedRow) const;

    // Sorts display positions first..last of RowOrder (orientation 1) or ColOrder (orientation
    // 2) ascending (order 1) or descending (order 2) by the values of the stored lines: by
    // numbers when given and not empty, otherwise by texts without regard to case. Values equal
    // in the sort keep their order from before, so keys applied from the lowest to the highest
    // priority give a sort by several keys. Marker values go to the end of the range: the
    // not-defined, then the empty, then the not-computable ones (NaN counts as not computable).
    // A failure (a position or stored line outside the orders or the values) resets both orders
    // to the identity of their lengths and removes every key instead of reaching the caller.
    void SortRange(int first, int last, int order, int orientation,
                   const std::vector<double>* numbers, const std::vector<std::string>& texts);
};

// Moves the positions first..last of order whose value is the not-computable marker (or NaN),
// then those with the empty marker, then those with the not-defined marker to the end of the
// range, each group past the previous one; the defined values keep the positions they are
// exchanged into, not their order. Answers the last position of the defined values (first - 1
// is never answered: with no defined value it answers first). Every position and stored line
// must lie inside order and values.
int MoveMarkersLast(std::vector<int32_t>& order, int first, int last,
                    const std::vector<double>& values);

// A range of display positions that is sorted on its own.
class TMURSortRange : public TQORObject {
public:
    int First = 0;
    int Last = 0;
    std::unique_ptr<TQORObject> CreateCopy() const override;
};

class TMURSortRangeList : public TQORObjectList {
public:
    std::unique_ptr<TQORObject> CreateCopy() const override;
    TMURSortRange* GetRange(int index) const;
};

// Adds the range first..last only when first < last.
void AddSortRange(TMURSortRangeList& list, int first, int last);
