#include "results/res_slot_sums.h"

#include "datakit/storage/recsets.h"
#include "results/res_blocks.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// A block's records by value: its own slot per record, and its values in the order first met.
struct TBlockSlots {
    std::vector<double> Values;
    bool TooMany = false;
};

// The slot of value v among the count values known (by value, so that 0 and -0 share a slot;
// every NaN takes nanSlot); -1 when there is none yet.
int FindSlot(const double* known, std::size_t count, double v, int nanSlot)
{
    if (std::isnan(v))
        return nanSlot;
    for (std::size_t s = 0; s < count; ++s)
        if (known[s] == v)
            return static_cast<int>(s);
    return -1;
}

// Splits the records first..end by value into the block's own slots. A table of recently met
// values by a hash of their bits: a record whose bits are in its entry takes the entry's slot;
// any other record looks its value up among the slots (by value, so that 0 and -0 share a
// slot, and every NaN takes the NaN slot) and then takes over the entry. The look-up decides
// every slot; the table only remembers answers.
void SlotBlock(const double* in, std::uint8_t* out, std::size_t count, TBlockSlots& block)
{
    constexpr std::size_t TableBits = 8;
    std::array<std::uint64_t, std::size_t(1) << TableBits> tableBits;
    std::array<std::uint8_t, std::size_t(1) << TableBits> tableSlot{};
    // No value has these bits at the start: a NaN with a payload no decoder writes, hashed
    // away from entry 0 by the check below.
    constexpr std::uint64_t Empty = 0x7ff8dead0000beefULL;
    tableBits.fill(Empty);
    std::array<double, TMURColumnSlots::MaxSlots> known;
    int nanSlot = -1;
    std::size_t slots = 0;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint64_t bits;
        std::memcpy(&bits, &in[i], sizeof bits);
        const std::size_t h = static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ULL) >> (64 - TableBits));
        if (tableBits[h] == bits && bits != Empty) {
            out[i] = tableSlot[h];
            continue;
        }
        const double v = in[i];
        // FindSlot's look-up written out: this loop is the hot one, and measures faster so.
        int slot = std::isnan(v) ? nanSlot : -1;
        for (std::size_t s = 0; s < slots && slot < 0; ++s)
            if (known[s] == v)
                slot = static_cast<int>(s);
        if (slot < 0) {
            if (slots == TMURColumnSlots::MaxSlots) {
                block.TooMany = true;
                return;
            }
            slot = static_cast<int>(slots++);
            known[static_cast<std::size_t>(slot)] = v;
            block.Values.push_back(v);
            if (std::isnan(v))
                nanSlot = slot;
        }
        tableBits[h] = bits;
        tableSlot[h] = static_cast<std::uint8_t>(slot);
        out[i] = static_cast<std::uint8_t>(slot);
    }
}

// The bitsets of the slots over the words k0..k1, a word at a time: 64 slots compared with
// each slot number at once.
void SlotWords(const std::uint8_t* slot, std::size_t n, std::uint64_t* const* words,
               std::size_t count, std::size_t k0, std::size_t k1)
{
    const std::size_t full = std::min(k1, n / 64);
    for (std::size_t k = k0; k < full; ++k) {
        const std::uint8_t* s = slot + k * 64;
#ifdef __SSE2__
        const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
        const __m128i a2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 32));
        const __m128i a3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 48));
        for (std::size_t c = 0; c < count; ++c) {
            const __m128i v = _mm_set1_epi8(static_cast<char>(c));
            const auto m0 = static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a0, v))));
            const auto m1 = static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a1, v))));
            const auto m2 = static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a2, v))));
            const auto m3 = static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a3, v))));
            words[c][k] = m0 | (m1 << 16) | (m2 << 32) | (m3 << 48);
        }
#else
        for (std::size_t j = 0; j < 64; ++j)
            words[s[j]][k] |= std::uint64_t(1) << j;
#endif
    }
    for (std::size_t i = std::max(full, k0) * 64; i < std::min(n, k1 * 64); ++i)
        words[slot[i]][i / 64] |= std::uint64_t(1) << (i % 64);
}

} // namespace

namespace {

// A part of the work of splitting several columns: one block of one column.
struct TSlotPart {
    std::size_t Column;
    std::size_t Block;
};

// The blocks of columns of the record counts, in column and then block order, so that the
// blocks of every column share the threads in one pass; firstPart receives each column's
// first part.
std::vector<TSlotPart> SlotParts(const std::vector<std::size_t>& records,
                                 std::vector<std::size_t>& firstPart)
{
    std::vector<TSlotPart> parts;
    firstPart.assign(records.size(), 0);
    for (std::size_t c = 0; c < records.size(); ++c) {
        firstPart[c] = parts.size();
        for (std::size_t block = 0; block < MURBlockCount(records[c]); ++block)
            parts.push_back({c, block});
    }
    return parts;
}

// Makes the slots' bitsets of the columns split (built), per column side by side, and fills
// them block by block; relabel(part, first, end) first turns the part's records into their
// column's slots.
template <class FRelabel>
void FillSlotBits(const std::vector<TSlotPart>& parts, const std::vector<TMURColumnSlots*>& slots,
                  const std::vector<char>& built, FRelabel&& relabel,
                  const std::function<void()>& stop)
{
    const std::size_t columns = slots.size();
    std::vector<std::vector<TMURBits>> bits(columns);
    std::vector<std::vector<std::uint64_t*>> words(columns);
    MURForBlocks(columns, [&](std::size_t c) {
        if (!built[c])
            return;
        bits[c].assign(slots[c]->Values.size(), TMURBits(slots[c]->Slot.size()));
        for (TMURBits& b : bits[c])
            words[c].push_back(b.Words());
    });
    MURForBlocks(parts.size(), [&](std::size_t p) {
        const std::size_t c = parts[p].Column;
        if (!built[c])
            return;
        TMURColumnSlots& column = *slots[c];
        const std::size_t n = column.Slot.size();
        const std::size_t block = parts[p].Block;
        const std::size_t first = block * MURBlockRecords;
        relabel(p, first, std::min(n, first + MURBlockRecords));
        SlotWords(column.Slot.data(), n, words[c].data(), column.Values.size(),
                  block * MURBlockWords, (block + 1) * MURBlockWords);
    }, stop);
    for (std::size_t c = 0; c < columns; ++c)
        for (TMURBits& b : bits[c])
            slots[c]->Bits.push_back(std::make_shared<const TMURBits>(std::move(b)));
}

// Adds the value to the column's slots unless one holds it already (by value, every NaN in
// nanSlot); -1 when the column has no slot left for it.
int SlotOfValue(TMURColumnSlots& column, double v, int& nanSlot)
{
    int slot = FindSlot(column.Values.data(), column.Values.size(), v, nanSlot);
    if (slot >= 0)
        return slot;
    if (column.Values.size() == TMURColumnSlots::MaxSlots)
        return -1;
    slot = static_cast<int>(column.Values.size());
    column.Values.push_back(v);
    if (std::isnan(v))
        nanSlot = slot;
    return slot;
}

} // namespace

bool BuildColumnSlots(const TDynDoubleArr& values, TMURColumnSlots& slots,
                      const std::function<void()>& stop)
{
    return BuildColumnsSlots({&values}, {&slots}, stop).front();
}

std::vector<bool> BuildColumnsSlots(const std::vector<const TDynDoubleArr*>& values,
                                    const std::vector<TMURColumnSlots*>& slots,
                                    const std::function<void()>& stop)
{
    const std::size_t columns = values.size();
    std::vector<std::size_t> records, firstPart;
    for (const TDynDoubleArr* v : values)
        records.push_back(v->size());
    const std::vector<TSlotPart> parts = SlotParts(records, firstPart);
    // The slot arrays are made (and their memory first touched) side by side.
    MURForBlocks(columns, [&](std::size_t c) {
        slots[c]->Slot.assign(values[c]->size(), 0);
        slots[c]->Values.clear();
        slots[c]->Bits.clear();
    });
    // Each block of records by its own slots; then the blocks' values in block order make the
    // column's slots, so that a slot's place is where its value is first met in record order,
    // whatever the number of threads.
    std::vector<TBlockSlots> own(parts.size());
    MURForBlocks(parts.size(), [&](std::size_t p) {
        const std::size_t n = values[parts[p].Column]->size();
        const std::size_t first = parts[p].Block * MURBlockRecords;
        SlotBlock(values[parts[p].Column]->data() + first,
                  slots[parts[p].Column]->Slot.data() + first,
                  std::min(n, first + MURBlockRecords) - first, own[p]);
    }, stop);
    std::vector<char> built(columns, 1);
    std::vector<std::array<std::uint8_t, TMURColumnSlots::MaxSlots>> remap(parts.size());
    std::vector<char> same(parts.size(), 1); // a block whose own slots are the column's
    for (std::size_t c = 0; c < columns; ++c) {
        TMURColumnSlots& column = *slots[c];
        int nanSlot = -1;
        for (std::size_t p = firstPart[c]; p < parts.size() && parts[p].Column == c && built[c]; ++p) {
            built[c] = !own[p].TooMany;
            for (std::size_t s = 0; built[c] && s < own[p].Values.size(); ++s) {
                const int slot = SlotOfValue(column, own[p].Values[s], nanSlot);
                built[c] = slot >= 0;
                remap[p][s] = static_cast<std::uint8_t>(slot);
                same[p] = same[p] && static_cast<std::size_t>(slot) == s;
            }
        }
        if (!built[c]) {
            column.Slot.clear();
            column.Values.clear();
        }
    }
    FillSlotBits(parts, slots, built, [&](std::size_t p, std::size_t first, std::size_t end) {
        TMURColumnSlots& column = *slots[parts[p].Column];
        if (!same[p])
            for (std::size_t i = first; i < end; ++i)
                column.Slot[i] = remap[p][column.Slot[i]];
    }, stop);
    return {built.begin(), built.end()};
}

std::vector<bool> BuildColumnsSlotsFromTables(const std::vector<TMUBColumnIndexes*>& columns,
                                              const std::vector<std::pair<std::size_t, std::size_t>>& ranges,
                                              const std::vector<TMURColumnSlots*>& slots,
                                              const std::function<void()>& stop)
{
    const std::size_t count = columns.size();
    std::vector<std::size_t> records, firstPart;
    for (const TMUBColumnIndexes* c : columns)
        records.push_back(c->Index.size());
    const std::vector<TSlotPart> parts = SlotParts(records, firstPart);
    // Per column and stretch of records, each table position's slot: the positions in the
    // order the stretch's records first name them, stretch by stretch, make the slots, so
    // that a slot's place is where its value is first met in record order.
    std::vector<std::vector<std::array<std::uint8_t, TMURColumnSlots::MaxSlots>>> remap(count);
    // Per column and stretch, whether every position met is its own slot already.
    std::vector<std::vector<char>> same(count);
    std::vector<char> built(count, 0);
    MURForBlocks(count, [&](std::size_t c) {
        TMUBColumnIndexes& in = *columns[c];
        TMURColumnSlots& out = *slots[c];
        out.Slot.clear();
        out.Values.clear();
        out.Bits.clear();
        const std::size_t n = in.Index.size();
        // The stretches follow each other without a gap over every record.
        bool ok = in.Tables.size() == ranges.size();
        std::size_t next = 0;
        for (std::size_t d = 0; ok && d < ranges.size(); ++d)
            if (ranges[d].second > ranges[d].first) {
                ok = ranges[d].first == next;
                next = ranges[d].second;
            }
        ok = ok && next == n;
        remap[c].assign(in.Tables.size(), {});
        same[c].assign(in.Tables.size(), 1);
        int nanSlot = -1;
        for (std::size_t d = 0; ok && d < ranges.size(); ++d) {
            const std::vector<double>& table = in.Tables[d];
            std::array<bool, TMURColumnSlots::MaxSlots> seen{};
            std::size_t met = 0;
            for (std::size_t i = ranges[d].first; ok && i < ranges[d].second && met < table.size(); ++i) {
                const std::uint8_t u = in.Index[i];
                if (seen[u])
                    continue;
                ok = u < table.size();
                const int slot = ok ? SlotOfValue(out, table[u], nanSlot) : -1;
                ok = slot >= 0;
                seen[u] = true;
                ++met;
                remap[c][d][u] = static_cast<std::uint8_t>(slot);
                same[c][d] = same[c][d] && slot == u;
            }
        }
        built[c] = ok;
        if (ok)
            out.Slot = std::move(in.Index);
        else
            out.Values.clear();
    });
    FillSlotBits(parts, slots, built, [&](std::size_t p, std::size_t first, std::size_t end) {
        const std::size_t c = parts[p].Column;
        std::uint8_t* slot = slots[c]->Slot.data();
        for (std::size_t d = 0; d < ranges.size(); ++d) {
            if (same[c][d])
                continue;
            const std::size_t from = std::max(first, ranges[d].first);
            const std::size_t to = std::min(end, ranges[d].second);
            const std::uint8_t* map = remap[c][d].data();
            for (std::size_t i = from; i < to; ++i)
                slot[i] = map[slot[i]];
        }
    }, stop);
    return {built.begin(), built.end()};
}

namespace {

using TMask = std::bitset<TMURColumnSlots::MaxSlots>;
using TColumnSets = std::vector<std::pair<int, TMask>>; // in column order

// A sum reduced to one slot set per factor column (their intersection) and per missing
// column (their union).
struct TShape {
    TColumnSets Factors;
    TColumnSets Missing;
};

// Puts the set into the sets of its column: a column met again keeps the intersection of its
// sets (factors) or their union (missing sets).
void MergeSet(TColumnSets& sets, const TMURSlotSet& set, bool intersect)
{
    const auto it = std::lower_bound(sets.begin(), sets.end(), set.Column,
                                     [](const auto& known, int column) { return known.first < column; });
    if (it == sets.end() || it->first != set.Column)
        sets.emplace(it, set.Column, set.Mask);
    else if (intersect)
        it->second &= set.Mask;
    else
        it->second |= set.Mask;
}

// The sum's shape, into shape (whose vectors are reused from sum to sum).
void ShapeOf(const TMURSlotSum& sum, TShape& shape)
{
    shape.Factors.clear();
    shape.Missing.clear();
    for (const TMURSlotSet& f : sum.Factors)
        MergeSet(shape.Factors, f, true);
    for (const TMURSlotSet& m : sum.Missing)
        MergeSet(shape.Missing, m, false);
}

// A word of the mask: slots 64 * k to 64 * k + 63.
std::uint64_t MaskWord(const TMask& mask, int k)
{
    return ((mask >> (64 * k)) & TMask(~std::uint64_t(0))).to_ullong();
}

constexpr int MaskWords = TMURColumnSlots::MaxSlots / 64;

// The lowest slot in the mask; -1 when it is empty.
int LowestSlot(const TMask& mask)
{
    for (int k = 0; k < MaskWords; ++k)
        if (const std::uint64_t word = MaskWord(mask, k))
            return 64 * k + std::countr_zero(word);
    return -1;
}

// The highest slot in the mask; -1 when it is empty.
int HighestSlot(const TMask& mask)
{
    for (int k = MaskWords - 1; k >= 0; --k)
        if (const std::uint64_t word = MaskWord(mask, k))
            return 64 * k + 63 - std::countl_zero(word);
    return -1;
}

// A hash of the shape's factor columns and missing sets, which the sums of a group share (of
// each missing set, its lowest word only: sets that differ above it share a hash).
std::size_t GroupHash(const TShape& shape)
{
    std::size_t h = shape.Factors.size();
    const auto mix = [&h](std::size_t v) { h ^= v + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2); };
    for (const auto& [column, mask] : shape.Factors)
        mix(static_cast<std::size_t>(column));
    for (const auto& [column, mask] : shape.Missing) {
        mix(static_cast<std::size_t>(column));
        mix(static_cast<std::size_t>(MaskWord(mask, 0)));
    }
    return h;
}

// The most accumulators a group's table may address.
constexpr std::size_t MaxTable = std::size_t(1) << 16;

// Sums over the same factor columns and the same missing sets whose factor sets on each column
// are equal or disjoint: a record's slots select at most one of them.
struct TGroup {
    struct TColumn {
        int Column = -1;
        std::vector<TMask> Sets;             // the distinct sets, pairwise disjoint
        std::array<std::int16_t, 256> SetOf; // per slot, the set holding it or -1
        std::int16_t Empty = -1;             // the empty set's place in Sets
        TMask Union;                         // of the sets

        // The set's place in Sets, or -1.
        int Find(const TMask& set) const
        {
            const int lowest = LowestSlot(set);
            const int at = lowest < 0 ? Empty : SetOf[static_cast<std::size_t>(lowest)];
            return at >= 0 && Sets[static_cast<std::size_t>(at)] == set ? at : -1;
        }
        // Adds the set (disjoint from those known); answers its place.
        int Add(const TMask& set)
        {
            const auto at = static_cast<std::int16_t>(Sets.size());
            Sets.push_back(set);
            Union |= set;
            if (set.none())
                Empty = at;
            for (int k = 0; k < MaskWords; ++k)
                for (std::uint64_t word = MaskWord(set, k); word; word &= word - 1)
                    SetOf[static_cast<std::size_t>(64 * k + std::countr_zero(word))] = at;
            return at;
        }
    };
    std::vector<TColumn> Columns;
    TColumnSets Missing;
    std::vector<std::size_t> Members;       // its sums
    std::vector<std::uint16_t> MemberSets;  // per sum, its set on each column
    // Known once every sum has joined: the table of accumulators by the sets on each column
    // (Strides), the spare accumulator for places no sum takes, and each sum's accumulator.
    std::vector<std::size_t> Strides;
    std::vector<std::uint32_t> Table;
    std::uint32_t Accumulators = 0;
    std::vector<std::uint32_t> MemberAcc;

    explicit TGroup(const TShape& shape) : Missing(shape.Missing)
    {
        for (const auto& [column, mask] : shape.Factors) {
            Columns.emplace_back();
            Columns.back().Column = column;
            Columns.back().SetOf.fill(-1);
        }
    }

    // Whether the shape's sum may join: the same columns and missing sets, its set on each
    // column one of the group's or disjoint from all of them, and its table within MaxTable.
    bool Takes(const TShape& shape) const
    {
        if (shape.Factors.size() != Columns.size() || shape.Missing != Missing)
            return false;
        std::size_t size = 1;
        for (std::size_t c = 0; c < Columns.size(); ++c) {
            const TColumn& column = Columns[c];
            const auto& [id, set] = shape.Factors[c];
            if (id != column.Column)
                return false;
            std::size_t count = column.Sets.size();
            if (column.Find(set) < 0) {
                if ((column.Union & set).any())
                    return false;
                ++count;
            }
            size *= std::max<std::size_t>(count, 1);
        }
        return size <= MaxTable;
    }

    // Adds the shape's sum, the k-th.
    void Add(const TShape& shape, std::size_t k)
    {
        Members.push_back(k);
        for (std::size_t c = 0; c < Columns.size(); ++c) {
            const TMask& set = shape.Factors[c].second;
            int at = Columns[c].Find(set);
            if (at < 0)
                at = Columns[c].Add(set);
            MemberSets.push_back(static_cast<std::uint16_t>(at));
        }
    }

    // The accumulators: sums with the same sets share one, numbered in the order of the sums.
    void Finish()
    {
        std::size_t size = 1;
        for (const TColumn& column : Columns) {
            Strides.push_back(size);
            size *= std::max<std::size_t>(column.Sets.size(), 1);
        }
        constexpr std::uint32_t None = ~std::uint32_t(0);
        Table.assign(size, None);
        for (std::size_t m = 0; m < Members.size(); ++m) {
            std::size_t index = 0;
            for (std::size_t c = 0; c < Columns.size(); ++c)
                index += MemberSets[m * Columns.size() + c] * Strides[c];
            if (Table[index] == None)
                Table[index] = Accumulators++;
            MemberAcc.push_back(Table[index]);
        }
        for (std::uint32_t& acc : Table)
            acc = acc == None ? Accumulators : acc;
    }
};

// Groups with the same missing sets, over the union of their columns. Each column's slots
// fall into classes (slots in the same factor and missing sets), and a record's classes on the
// columns make its key; each group maps a key to its accumulator, or to a spare one. The
// accumulators come in pairs, the second for records in the missing sets.
struct TFamily {
    TColumnSets Missing;
    std::vector<std::size_t> Groups;
    std::vector<int> Columns;                        // the union of the columns
    std::vector<std::array<std::uint32_t, 256>> Lut; // slot -> class times stride
    std::vector<std::vector<std::uint16_t>> ClassOf; // per column, per class, a slot of it
    std::size_t Keys = 1;
    std::vector<std::vector<std::uint32_t>> Maps;    // per group, key -> accumulator
    // The sums of all its groups side by side (each group's from its Base on), and the
    // batches in which the records are added to them.
    std::vector<std::size_t> Base;
    std::size_t Sums = 0;
    struct TBatch {
        std::vector<std::size_t> Registers; // the groups kept in registers
        std::size_t Memory = 0;             // the number of groups in memory
        std::vector<std::uint32_t> Rows;    // per key, a place per group
    };
    std::vector<TBatch> Batches;
};

// The classes of the slots of one column: slots alike in every set (from any group's sets or
// the missing sets on the column) share a class, numbered in the order of their first slots.
// Fills lut (slot -> class times stride) and classOf (a slot of each class).
void ClassesOf(const std::vector<const TMask*>& sets, std::uint32_t stride,
               std::array<std::uint32_t, 256>& lut, std::vector<std::uint16_t>& classOf)
{
    // Slots above the highest slot of any set are in none: the first of them stands for all.
    TMask all;
    for (const TMask* set : sets)
        all |= *set;
    const std::size_t top = static_cast<std::size_t>(std::min(HighestSlot(all) + 1, 255));
    std::unordered_map<std::u16string, std::uint32_t> classes;
    std::u16string signature(sets.size(), u'\0');
    classOf.clear();
    for (std::size_t slot = 0; slot <= top; ++slot) {
        for (std::size_t k = 0; k < sets.size(); ++k)
            signature[k] = (*sets[k])[slot] ? u'1' : u'0';
        const auto [it, added] = classes.try_emplace(signature, static_cast<std::uint32_t>(classOf.size()));
        if (added)
            classOf.push_back(static_cast<std::uint16_t>(slot));
        lut[slot] = it->second * stride;
    }
    for (std::size_t slot = top + 1; slot < 256; ++slot)
        lut[slot] = lut[top];
}

// Adds each record's weight to its accumulator in each group of a batch. A row per key gives
// the group's accumulator: first for R groups of few accumulators kept in registers (places
// 0 to 3; a place beyond them adds nothing), then for M groups in memory (places in sums).
// Every record adds its weight to its own register and zero to the others, which leaves them
// as they are, so that each still receives its records in record order; few accumulators in
// memory would wait for each other's stores instead.
template <std::size_t R, std::size_t M>
void AddRecords(const std::uint32_t* rows, const std::uint32_t* key, const double* w,
                std::size_t count, double* sums, double* const* registers)
{
    constexpr std::size_t Width = R + M;
#ifdef __SSE2__
    // Two registers of two accumulators per group; a place's lanes compare equal to it.
    __m128d r[R * 2 + 1];
    for (std::size_t g = 0; g < R; ++g) {
        r[g * 2] = _mm_loadu_pd(registers[g]);
        r[g * 2 + 1] = _mm_loadu_pd(registers[g] + 2);
    }
    const __m128i places01 = _mm_set_epi32(1, 1, 0, 0), places23 = _mm_set_epi32(3, 3, 2, 2);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t* row = rows + std::size_t(key[i]) * Width;
        const double x = w[i];
        const __m128d xx = _mm_set1_pd(x);
        for (std::size_t g = 0; g < R; ++g) {
            const __m128i a = _mm_set1_epi32(static_cast<int>(row[g]));
            r[g * 2] = _mm_add_pd(r[g * 2], _mm_and_pd(_mm_castsi128_pd(_mm_cmpeq_epi32(a, places01)), xx));
            r[g * 2 + 1] = _mm_add_pd(r[g * 2 + 1], _mm_and_pd(_mm_castsi128_pd(_mm_cmpeq_epi32(a, places23)), xx));
        }
        for (std::size_t m = 0; m < M; ++m)
            sums[row[R + m]] += x;
    }
    for (std::size_t g = 0; g < R; ++g) {
        _mm_storeu_pd(registers[g], r[g * 2]);
        _mm_storeu_pd(registers[g] + 2, r[g * 2 + 1]);
    }
#else
    double r[R * 4 + 1];
    for (std::size_t g = 0; g < R; ++g)
        for (std::size_t j = 0; j < 4; ++j)
            r[g * 4 + j] = registers[g][j];
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t* row = rows + std::size_t(key[i]) * Width;
        const double x = w[i];
        for (std::size_t g = 0; g < R; ++g) {
            const std::uint32_t a = row[g];
            for (std::size_t j = 0; j < 4; ++j)
                r[g * 4 + j] += a == j ? x : 0.0;
        }
        for (std::size_t m = 0; m < M; ++m)
            sums[row[R + m]] += x;
    }
    for (std::size_t g = 0; g < R; ++g)
        for (std::size_t j = 0; j < 4; ++j)
            registers[g][j] = r[g * 4 + j];
#endif
}

// The most groups of a batch in registers and in memory.
constexpr std::size_t MaxRegisterGroups = 2;
constexpr std::size_t MaxMemoryGroups = 8;

// AddRecords for R groups in registers and m in memory.
template <std::size_t R>
void AddRecordsOf(std::size_t m, const std::uint32_t* rows, const std::uint32_t* key,
                  const double* w, std::size_t count, double* sums, double* const* registers)
{
    switch (m) {
    case 0: AddRecords<R, 0>(rows, key, w, count, sums, registers); break;
    case 1: AddRecords<R, 1>(rows, key, w, count, sums, registers); break;
    case 2: AddRecords<R, 2>(rows, key, w, count, sums, registers); break;
    case 3: AddRecords<R, 3>(rows, key, w, count, sums, registers); break;
    case 4: AddRecords<R, 4>(rows, key, w, count, sums, registers); break;
    case 5: AddRecords<R, 5>(rows, key, w, count, sums, registers); break;
    case 6: AddRecords<R, 6>(rows, key, w, count, sums, registers); break;
    case 7: AddRecords<R, 7>(rows, key, w, count, sums, registers); break;
    default: AddRecords<R, 8>(rows, key, w, count, sums, registers); break;
    }
}

// The keys of count records from i0 on, over the first C columns, each counted unless counts
// is null.
template <std::size_t C>
void KeysOf(const std::uint8_t* const* slots, const std::array<std::uint32_t, 256>* luts, std::size_t i0,
            std::size_t count, std::uint32_t* key, std::int64_t* counts)
{
    const std::uint8_t* s[C];
    const std::uint32_t* lut[C];
    for (std::size_t c = 0; c < C; ++c) {
        s[c] = slots[c] + i0;
        lut[c] = luts[c].data();
    }
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t k = 0;
        for (std::size_t c = 0; c < C; ++c)
            k += lut[c][s[c][i]];
        key[i] = k;
        if (counts)
            ++counts[k];
    }
}

// The most keys a family may have.
constexpr std::size_t MaxKeys = std::size_t(1) << 16;

} // namespace

std::vector<bool> AddSlotSums(const std::vector<const std::uint8_t*>& columns, std::size_t n,
                              const double* w, const std::vector<TMURSlotSum>& sums,
                              const std::function<void()>& stop)
{
    std::vector<bool> done(sums.size(), false);
    // Each sum joins the first group that takes it: only groups of the same columns and
    // missing sets may, and those are found by a hash of them.
    std::vector<TGroup> groups;
    std::unordered_map<std::size_t, std::vector<std::size_t>> alike; // groups by GroupHash
    TShape shape;
    for (std::size_t k = 0; k < sums.size(); ++k) {
        ShapeOf(sums[k], shape);
        std::vector<std::size_t>& candidates = alike[GroupHash(shape)];
        const auto it = std::find_if(candidates.begin(), candidates.end(),
                                     [&](std::size_t gi) { return groups[gi].Takes(shape); });
        const std::size_t gi = it == candidates.end() ? groups.size() : *it;
        if (gi == groups.size()) {
            groups.emplace_back(shape);
            candidates.push_back(gi);
        }
        groups[gi].Add(shape, k);
    }
    for (TGroup& g : groups)
        g.Finish();

    // The families and their keys.
    std::vector<TFamily> families;
    for (std::size_t gi = 0; gi < groups.size(); ++gi) {
        auto it = std::find_if(families.begin(), families.end(),
                               [&](const TFamily& f) { return f.Missing == groups[gi].Missing; });
        if (it == families.end()) {
            families.emplace_back();
            families.back().Missing = groups[gi].Missing;
            it = families.end() - 1;
        }
        it->Groups.push_back(gi);
    }
    for (TFamily& f : families) {
        for (const auto& [column, mask] : f.Missing)
            f.Columns.push_back(column);
        for (std::size_t gi : f.Groups)
            for (const TGroup::TColumn& column : groups[gi].Columns)
                f.Columns.push_back(column.Column);
        std::sort(f.Columns.begin(), f.Columns.end());
        f.Columns.erase(std::unique(f.Columns.begin(), f.Columns.end()), f.Columns.end());
        std::uint32_t stride = 1;
        std::vector<const TMask*> sets;
        for (int column : f.Columns) {
            // The sets that tell slots apart on this column.
            sets.clear();
            for (const auto& [c, mask] : f.Missing)
                if (c == column)
                    sets.push_back(&mask);
            for (std::size_t gi : f.Groups)
                for (const TGroup::TColumn& c : groups[gi].Columns)
                    if (c.Column == column)
                        for (const TMask& set : c.Sets)
                            sets.push_back(&set);
            f.Lut.emplace_back();
            f.ClassOf.emplace_back();
            ClassesOf(sets, stride, f.Lut.back(), f.ClassOf.back());
            f.Keys *= f.ClassOf.back().size();
            stride *= static_cast<std::uint32_t>(f.ClassOf.back().size());
            if (f.Keys > MaxKeys)
                break;
        }
        if (f.Keys > MaxKeys) {
            f.Groups.clear(); // left to the caller
            continue;
        }
        // Per key, its class on each column, and whether the key is missing.
        const std::size_t columnCount = f.Columns.size();
        std::vector<std::uint16_t> keyClasses(f.Keys * columnCount);
        std::vector<std::uint8_t> keyMissing(f.Keys, 0);
        std::vector<std::vector<std::uint8_t>> classMissing(columnCount); // per column, per class
        for (std::size_t c = 0; c < columnCount; ++c) {
            classMissing[c].assign(f.ClassOf[c].size(), 0);
            for (const auto& [column, mask] : f.Missing)
                if (column == f.Columns[c])
                    for (std::size_t k = 0; k < f.ClassOf[c].size(); ++k)
                        classMissing[c][k] |= mask[f.ClassOf[c][k]] ? 1 : 0;
        }
        std::vector<std::uint16_t> classes(columnCount, 0); // the key's, counted up
        for (std::size_t key = 0; key < f.Keys; ++key) {
            for (std::size_t c = 0; c < columnCount; ++c) {
                keyClasses[key * columnCount + c] = classes[c];
                keyMissing[key] |= classMissing[c][classes[c]];
            }
            for (std::size_t c = 0; c < columnCount && ++classes[c] == f.ClassOf[c].size(); ++c)
                classes[c] = 0;
        }
        // Each group's accumulator per key: its sets on its columns lead to the accumulator.
        for (std::size_t gi : f.Groups) {
            const TGroup& g = groups[gi];
            std::vector<std::size_t> at;
            std::vector<std::vector<std::int32_t>> setOf; // per column, class -> set or -1
            for (const TGroup::TColumn& column : g.Columns) {
                const auto c = static_cast<std::size_t>(
                    std::find(f.Columns.begin(), f.Columns.end(), column.Column) - f.Columns.begin());
                at.push_back(c);
                std::vector<std::int32_t> of(f.ClassOf[c].size());
                for (std::size_t k = 0; k < of.size(); ++k)
                    of[k] = column.SetOf[f.ClassOf[c][k]];
                setOf.push_back(std::move(of));
            }
            std::vector<std::uint32_t> map(f.Keys);
            for (std::size_t key = 0; key < f.Keys; ++key) {
                std::uint32_t acc = g.Accumulators; // the spare one
                std::size_t index = 0;
                bool in = true;
                for (std::size_t c = 0; c < g.Columns.size() && in; ++c) {
                    const std::int32_t set = setOf[c][keyClasses[key * columnCount + at[c]]];
                    in = set >= 0;
                    index += in ? static_cast<std::size_t>(set) * g.Strides[c] : 0;
                }
                if (in)
                    acc = g.Table[index];
                map[key] = acc * 2 + keyMissing[key];
            }
            f.Maps.push_back(std::move(map));
        }
        // The batches: groups of one or two accumulators in registers, the others in memory.
        std::vector<std::size_t> inRegisters, inMemory;
        for (std::size_t m = 0; m < f.Groups.size(); ++m) {
            const TGroup& g = groups[f.Groups[m]];
            f.Base.push_back(f.Sums);
            f.Sums += g.Accumulators * 2 + 2;
            (g.Accumulators <= 2 ? inRegisters : inMemory).push_back(m);
        }
        for (std::size_t r = 0, m = 0; r < inRegisters.size() || m < inMemory.size();) {
            TFamily::TBatch batch;
            std::vector<std::size_t> memory;
            for (; r < inRegisters.size() && batch.Registers.size() < MaxRegisterGroups; ++r)
                batch.Registers.push_back(inRegisters[r]);
            for (; m < inMemory.size() && memory.size() < MaxMemoryGroups; ++m)
                memory.push_back(inMemory[m]);
            batch.Memory = memory.size();
            const std::size_t width = batch.Registers.size() + memory.size();
            batch.Rows.resize(f.Keys * width);
            for (std::size_t j = 0; j < width; ++j) {
                const bool inRegisters = j < batch.Registers.size();
                const std::size_t g = inRegisters ? batch.Registers[j] : memory[j - batch.Registers.size()];
                const auto base = static_cast<std::uint32_t>(inRegisters ? 0 : f.Base[g]);
                for (std::size_t key = 0; key < f.Keys; ++key)
                    batch.Rows[key * width + j] = base + f.Maps[g][key];
            }
            f.Batches.push_back(std::move(batch));
        }
    }

    // A family's sums over one block of records on its own (its accumulators and key counts
    // start at zero), in parts whose keys stay in the cache while every group of the family
    // takes them; each group adds its records' weights in record order.
    struct TFamilySums {
        std::vector<double> Sums;
        std::vector<std::int64_t> Count; // per key
    };
    const auto sumBlock = [&](std::size_t block, const TFamily& f, TFamilySums& out) {
        constexpr std::size_t Part = 4096;
        std::vector<std::uint32_t> keys(Part);
        out.Sums.assign(f.Sums, 0.0);
        out.Count.assign(f.Keys, 0);
        double* sum = out.Sums.data();
        std::int64_t* count = out.Count.data();
        std::vector<const std::uint8_t*> slots;
        for (int column : f.Columns)
            slots.push_back(columns[static_cast<std::size_t>(column)]);
        const std::size_t end = std::min(n, (block + 1) * MURBlockRecords);
        for (std::size_t i0 = block * MURBlockRecords; i0 < end; i0 += Part) {
            const std::size_t size = std::min(end, i0 + Part) - i0;
            std::uint32_t* key = keys.data();
            switch (slots.size()) {
            case 0:
                std::fill(key, key + size, 0u);
                count[0] += static_cast<std::int64_t>(size);
                break;
            case 1: KeysOf<1>(slots.data(), f.Lut.data(), i0, size, key, count); break;
            case 2: KeysOf<2>(slots.data(), f.Lut.data(), i0, size, key, count); break;
            case 3: KeysOf<3>(slots.data(), f.Lut.data(), i0, size, key, count); break;
            case 4: KeysOf<4>(slots.data(), f.Lut.data(), i0, size, key, count); break;
            default:
                KeysOf<4>(slots.data(), f.Lut.data(), i0, size, key, nullptr);
                for (std::size_t c = 4; c < slots.size(); ++c) {
                    const std::uint8_t* s = slots[c] + i0;
                    const std::uint32_t* lut = f.Lut[c].data();
                    for (std::size_t i = 0; i < size; ++i)
                        key[i] += lut[s[i]];
                }
                for (std::size_t i = 0; i < size; ++i)
                    ++count[key[i]];
                break;
            }
            for (const TFamily::TBatch& batch : f.Batches) {
                double* registers[MaxRegisterGroups];
                for (std::size_t g = 0; g < batch.Registers.size(); ++g)
                    registers[g] = sum + f.Base[batch.Registers[g]];
                switch (batch.Registers.size()) {
                case 0: AddRecordsOf<0>(batch.Memory, batch.Rows.data(), key, w + i0, size, sum, registers); break;
                case 1: AddRecordsOf<1>(batch.Memory, batch.Rows.data(), key, w + i0, size, sum, registers); break;
                default: AddRecordsOf<2>(batch.Memory, batch.Rows.data(), key, w + i0, size, sum, registers); break;
                }
            }
        }
    };
    // The threads take one family over one block at a time, the blocks in order, so that a
    // table of a few blocks and several families still keeps every thread busy. Each family's
    // block sums are then added in block order, as if each block had been one pass.
    std::vector<std::size_t> active;
    for (std::size_t fi = 0; fi < families.size(); ++fi)
        if (!families[fi].Groups.empty())
            active.push_back(fi);
    std::vector<TFamilySums> total(families.size());
    for (std::size_t fi : active) {
        total[fi].Sums.assign(families[fi].Sums, 0.0);
        total[fi].Count.assign(families[fi].Keys, 0);
    }
    std::vector<TFamilySums> parts(MURBlockCount(n) * active.size());
    MURForBlocks(
        parts.size(),
        [&](std::size_t item) {
            sumBlock(item / active.size(), families[active[item % active.size()]], parts[item]);
        },
        stop);
    for (std::size_t item = 0; item < parts.size(); ++item) {
        TFamilySums& sum = total[active[item % active.size()]];
        for (std::size_t a = 0; a < parts[item].Sums.size(); ++a)
            sum.Sums[a] += parts[item].Sums[a];
        for (std::size_t k = 0; k < parts[item].Count.size(); ++k)
            sum.Count[k] += parts[item].Count[k];
    }

    for (std::size_t fi = 0; fi < families.size(); ++fi) {
        const TFamily& f = families[fi];
        // The counts of each accumulator from the counts of its keys (whole numbers, exact).
        for (std::size_t m = 0; m < f.Groups.size(); ++m) {
            const std::size_t gi = f.Groups[m];
            const double* sumW = total[fi].Sums.data() + f.Base[m];
            // Four counts per accumulator, taking the keys in turn, so that the additions of
            // keys of one accumulator need not wait for each other.
            const std::size_t places = groups[gi].Accumulators * 2 + 2;
            std::vector<std::int64_t> sumN(places * 4, 0);
            for (std::size_t key = 0; key < f.Keys; ++key)
                sumN[f.Maps[m][key] * 4 + key % 4] += total[fi].Count[key];
            for (std::size_t a = 0; a < places; ++a)
                sumN[a] = sumN[a * 4] + sumN[a * 4 + 1] + sumN[a * 4 + 2] + sumN[a * 4 + 3];
            for (std::size_t j = 0; j < groups[gi].Members.size(); ++j) {
                const std::size_t k = groups[gi].Members[j];
                const std::uint32_t a = groups[gi].MemberAcc[j];
                TMURSums& s = *sums[k].Out;
                s.N = static_cast<double>(sumN[a * 2]);
                s.W = sumW[a * 2];
                s.MissN = static_cast<double>(sumN[a * 2 + 1]);
                s.MissW = sumW[a * 2 + 1];
                done[k] = true;
            }
        }
    }
    return done;
}
