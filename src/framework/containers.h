#pragma once
// Small containers shared by the subsystems: named columns with a lookup cursor, a growable
// array of 32-bit integers, in-place quicksorts and two bit-set routines.
#include "framework/kernel.h"
#include "framework/objects.h"

#include <atomic>
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// A named column. Whoever creates it stores the name in lower case; lookups rely on it.
class TQORCol : public TQORObject {
public:
    explicit TQORCol(std::string name = {}) : Name_(std::move(name)) {}

    std::unique_ptr<TQORObject> CreateCopy() const override;

    const std::string& Name() const { return Name_; }
    void SetName(std::string name) { Name_ = std::move(name); }

private:
    std::string Name_;
};

// A list of columns with a lookup cursor on the last hit, so that names looked up in the
// list's own order cost one comparison each.
class TQORColList : public TQORObjectList {
public:
    explicit TQORColList(bool ownsObjects = true) : TQORObjectList(ownsObjects) {}

    // A copy of the list (columns copied through their own class when owned); its cursor
    // starts at 0.
    std::unique_ptr<TQORObject> CreateCopy() const override;

    // The item factory: a new column of the class this list holds.
    virtual std::unique_ptr<TQORCol> NewCol() const;

    // The column at the index; std::out_of_range for a bad index, std::bad_cast when the
    // item there is not a column.
    TQORCol* GetCol(int index) const;
    // The column whose stored name equals the name lower-cased, or none. The search starts
    // at the cursor, wraps around once and leaves the cursor on the hit. Threads may search
    // one list at once: the cursor is only where a search starts.
    TQORCol* FindCol(std::string_view name) const;

    int Cursor() const { return Cursor_.load(std::memory_order_relaxed); }

private:
    mutable std::atomic<int> Cursor_{0};
};

// A growable array of 32-bit signed integers: the capacity starts at 16 and doubles.
class TQORFastArrLongint : public TQORObject {
public:
    TQORFastArrLongint() = default;

    std::unique_ptr<TQORObject> CreateCopy() const override;

    int Count() const { return Count_; }
    int Capacity() const { return Capacity_; }
    // The item at the index; std::out_of_range outside 0..Count - 1.
    std::int32_t Item(int index) const;
    const std::int32_t* Data() const { return Items_.get(); }

    // Appends the value; std::length_error when the capacity cannot grow any further.
    void Add(std::int32_t value);
    // Sorts the items ascending.
    void Sort();

private:
    int Count_ = 0;
    int Capacity_ = 0;
    std::unique_ptr<std::int32_t[]> Items_;
};

// Sort the first n items in place, ascending; nothing happens when the array is absent or
// n < 2. The vector forms never look beyond the vector's end.
void QuickSortDoubles(double* items, int n);
void QuickSortIntegers(std::int32_t* items, int n);
void QuickSortDoubles(TDynDoubleArr& items, int n);
void QuickSortIntegers(TDynIntegerArr& items, int n);

// A set of the byte values 0..255 (32 bytes).
using TQORByteSet = std::bitset<256>;

// The number of members of the set.
int CountByteSet(const TQORByteSet& set);
// True when bit n - 1 of the mask is set (n counts from 1); only the low five bits of n - 1
// choose the bit, so n = 33 tests bit 0 and n = 0 tests bit 31.
bool TestMaskBit(std::uint32_t mask, int n);
