/*
 * Implements a column list searched by name, a growable array of 32-bit integers, and the sorting
 * helpers that the array shares with plain buffers and vectors. Name lookup lower-cases the wanted
 * text and scans the list in a circle from a remembered position. All sorts end in one in-place
 * quicksort template, whose entry point filters out null and trivially short input. The list and
 * the array also supply their own copies.
 */
#include "framework/containers.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <stdexcept>
#include <typeinfo>
#include <utility>

namespace {

// The lower-case form of a Latin letter below U+0180, or the code point itself. This covers
// every letter that Windows-1250, the encoding of the definition files, can hold.
unsigned LowerLatin(unsigned cp)
{
    if (cp >= 'A' && cp <= 'Z')
        return cp + 0x20;
    if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7)
        return cp + 0x20;
    if ((cp >= 0x100 && cp <= 0x137) || (cp >= 0x14A && cp <= 0x177))
        return (cp % 2 == 0) ? cp + 1 : cp;
    if ((cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E))
        return (cp % 2 == 1) ? cp + 1 : cp;
    if (cp == 0x178)
        return 0xFF;
    return cp;
}

// Lower-cases a UTF-8 text. Every mapping above keeps the length of the sequence, so bytes
// outside those letters (and malformed sequences) are copied unchanged.
std::string LowerText(std::string_view text)
{
    std::string result(text);
    for (size_t i = 0; i < result.size(); ++i) {
        const auto b0 = static_cast<unsigned char>(result[i]);
        if (b0 < 0x80) {
            result[i] = static_cast<char>(LowerLatin(b0));
        } else if ((b0 & 0xE0) == 0xC0 && i + 1 < result.size()
                   && (static_cast<unsigned char>(result[i + 1]) & 0xC0) == 0x80) {
            const auto b1 = static_cast<unsigned char>(result[i + 1]);
            const unsigned cp = ((b0 & 0x1Fu) << 6) | (b1 & 0x3Fu);
            const unsigned lower = LowerLatin(cp);
            // The lowered code point is split again into two bytes: 0xC5 0x81 is 0x141, lowers to
            // 0x142 and is written back as 0xC5 0x82.
            result[i] = static_cast<char>(0xC0 | (lower >> 6));
            result[i + 1] = static_cast<char>(0x80 | (lower & 0x3F));
            ++i;
        }
    }
    return result;
}

// Hoare partitioning around the value in the middle. The smaller part is sorted by a
// recursive call and the larger one by the loop, so the stack stays shallow on any input;
// the parts are disjoint, so the order in which they are sorted does not change the result.
template <class T>
void QuickSortRange(T* a, int lo, int hi)
{
    while (lo < hi) {
        // The pivot is a copy because the swaps below may move the element it came from.
        const T pivot = a[lo + (hi - lo) / 2];
        int i = lo;
        int j = hi;
        do {
            while (a[i] < pivot)
                ++i;
            while (pivot < a[j])
                --j;
            // Elements equal to the pivot are swapped too, and both indexes then move, so the loop
            // ends even when all values are the same.
            if (i <= j) {
                std::swap(a[i], a[j]);
                ++i;
                --j;
            }
        } while (i <= j);
        // Now a[lo..j] holds nothing above the pivot and a[i..hi] nothing below it. For {3, 1, 2}
        // the pivot is 1, the array becomes {1, 3, 2} with i = 1 and j = 0, and the loop goes on
        // with the last two.
        if (j - lo < hi - i) {
            if (lo < j)
                QuickSortRange(a, lo, j);
            lo = i;
        } else {
            if (i < hi)
                QuickSortRange(a, i, hi);
            hi = j;
        }
    }
}

template <class T>
void QuickSortItems(T* items, int n)
{
    // An empty vector or array may pass a null pointer, and a negative count ends here as well.
    if (!items || n < 2)
        return;
    QuickSortRange(items, 0, n - 1);
}

int ClampCount(size_t size, int n)
{
    // A count beyond the vector is cut to its size, so 10 for three elements sorts three; a
    // negative count passes through and sorts nothing.
    const size_t limit = std::min(size, static_cast<size_t>(INT_MAX));
    return n < 0 ? n : static_cast<int>(std::min(static_cast<size_t>(n), limit));
}

} // namespace

std::unique_ptr<TQORObject> TQORCol::CreateCopy() const { return std::make_unique<TQORCol>(Name_); }

std::unique_ptr<TQORObject> TQORColList::CreateCopy() const
{
    auto copy = std::make_unique<TQORColList>(OwnsObjects());
    copy->CopyItemsFrom(*this);
    return copy;
}

std::unique_ptr<TQORCol> TQORColList::NewCol() const { return std::make_unique<TQORCol>(); }

TQORCol* TQORColList::GetCol(int index) const
{
    // The cast gives null for an empty entry as well as for an object of another type, so both end
    // in the exception.
    auto* col = dynamic_cast<TQORCol*>(Item(index));
    if (!col)
        throw std::bad_cast();
    return col;
}

TQORCol* TQORColList::FindCol(std::string_view name) const
{
    // Only the wanted name is lowered; a column matches only if its stored name is already in
    // lower case.
    const std::string lowered = LowerText(name);
    const int count = Count();
    // The cursor is just a hint for where to start, so relaxed ordering is enough. With five
    // columns and a cursor of 3 the visits go 3, 4, 0, 1, 2. Among columns of equal name, the
    // cursor decides which one is found.
    int cursor = Cursor_.load(std::memory_order_relaxed);
    for (int n = 0; n < count; ++n) {
        // The stored cursor can equal the count after a miss, or exceed it once the list has
        // shrunk.
        if (cursor >= count)
            cursor = 0;
        auto* col = dynamic_cast<TQORCol*>(Item(cursor));
        if (col && col->Name() == lowered) {
            // Leaving the cursor on the hit lets a repeated lookup of that name succeed at the
            // first step.
            Cursor_.store(cursor, std::memory_order_relaxed);
            return col;
        }
        ++cursor;
    }
    Cursor_.store(cursor, std::memory_order_relaxed);
    return nullptr;
}

std::unique_ptr<TQORObject> TQORFastArrLongint::CreateCopy() const
{
    auto copy = std::make_unique<TQORFastArrLongint>();
    if (Capacity_ > 0) {
        copy->Items_ = std::make_unique<std::int32_t[]>(static_cast<size_t>(Capacity_));
        std::copy(Items_.get(), Items_.get() + Count_, copy->Items_.get());
    }
    copy->Count_ = Count_;
    copy->Capacity_ = Capacity_;
    return copy;
}

std::int32_t TQORFastArrLongint::Item(int index) const
{
    if (index < 0 || index >= Count_)
        throw std::out_of_range("TQORFastArrLongint: index out of range");
    return Items_[static_cast<size_t>(index)];
}

void TQORFastArrLongint::Add(std::int32_t value)
{
    if (Count_ == Capacity_) {
        // Tested before doubling, which would otherwise overflow int. Capacities run 16, 32, 64
        // and so on.
        if (Capacity_ > INT_MAX / 2)
            throw std::length_error("TQORFastArrLongint: too many items");
        const int capacity = Capacity_ == 0 ? 16 : Capacity_ * 2;
        // The new block is allocated before any member changes, so a failed allocation leaves the
        // array as it was.
        auto items = std::make_unique<std::int32_t[]>(static_cast<size_t>(capacity));
        if (Count_ > 0)
            std::memcpy(items.get(), Items_.get(), static_cast<size_t>(Count_) * sizeof(std::int32_t));
        Items_ = std::move(items);
        Capacity_ = capacity;
    }
    Items_[static_cast<size_t>(Count_)] = value;
    ++Count_;
}

void TQORFastArrLongint::Sort() { QuickSortIntegers(Items_.get(), Count_); }

void QuickSortDoubles(double* items, int n) { QuickSortItems(items, n); }

void QuickSortIntegers(std::int32_t* items, int n) { QuickSortItems(items, n); }

void QuickSortDoubles(TDynDoubleArr& items, int n)
{
    // Only the first n elements are sorted; the rest keep their places.
    QuickSortItems(items.data(), ClampCount(items.size(), n));
}

void QuickSortIntegers(TDynIntegerArr& items, int n)
{
    QuickSortItems(items.data(), ClampCount(items.size(), n));
}

int CountByteSet(const TQORByteSet& set) { return static_cast<int>(set.count()); }

bool TestMaskBit(std::uint32_t mask, int n)
{
    // Bits are numbered from 1, so n = 1 tests the lowest and n = 32 the highest. The mask wraps
    // other values into range: 33 tests the lowest bit again and 0 the highest.
    const unsigned shift = (static_cast<unsigned>(n) - 1u) & 31u;
    return ((mask >> shift) & 1u) != 0;
}
