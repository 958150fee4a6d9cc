#include "results/res_slot_sums.h"

#include "results/res_blocks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>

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

std::vector<bool> BuildColumnsSlotsFromTables(const std::vector<TMURTableColumn*>& columns,
                                              const std::vector<std::pair<std::size_t, std::size_t>>& ranges,
                                              const std::vector<TMURColumnSlots*>& slots,
                                              const std::function<void()>& stop)
{
    const std::size_t count = columns.size();
    std::vector<std::size_t> records, firstPart;
    for (const TMURTableColumn* c : columns)
        records.push_back(c->Index.size());
    const std::vector<TSlotPart> parts = SlotParts(records, firstPart);
    // Per column and stretch of records, each table position's slot: the positions in the
    // order the stretch's records first name them, stretch by stretch, make the slots, so
    // that a slot's place is where its value is first met in record order.
    std::vector<std::vector<std::array<std::uint8_t, TMURColumnSlots::MaxSlots>>> remap(count);
    std::vector<char> built(count, 0);
    MURForBlocks(count, [&](std::size_t c) {
        TMURTableColumn& in = *columns[c];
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

// A sum reduced to one slot set per factor column (their intersection) and per missing
// column (their union).
struct TShape {
    std::vector<std::pair<int, TMask>> Factors; // by column
    std::vector<std::pair<int, TMask>> Missing; // by column
};

TShape ShapeOf(const TMURSlotSum& sum)
{
    std::map<int, TMask> factors, missing;
    for (const TMURSlotSet& f : sum.Factors) {
        auto [it, added] = factors.emplace(f.Column, f.Mask);
        if (!added)
            it->second &= f.Mask;
    }
    for (const TMURSlotSet& m : sum.Missing)
        missing[m.Column] |= m.Mask;
    return {{factors.begin(), factors.end()}, {missing.begin(), missing.end()}};
}

bool SameMasks(const std::vector<std::pair<int, TMask>>& a, const std::vector<std::pair<int, TMask>>& b)
{
    return a == b;
}

// Sums over the same factor columns and the same missing sets whose factor sets on each column
// are equal or disjoint: a record's slots select at most one of them.
struct TGroup {
    std::vector<int> Columns;                  // factor columns
    std::vector<std::pair<int, TMask>> Missing;
    std::vector<std::vector<TMask>> Sets;      // per factor column, the distinct sets
    std::vector<std::vector<int>> SumSets;     // per accumulator, its set on each column
    std::vector<std::vector<TMURSums*>> Outs;  // per accumulator, the sums it answers

    bool Fits(const TShape& shape) const
    {
        if (shape.Factors.size() != Columns.size() || !SameMasks(shape.Missing, Missing))
            return false;
        for (std::size_t c = 0; c < Columns.size(); ++c) {
            if (shape.Factors[c].first != Columns[c])
                return false;
            for (const TMask& set : Sets[c])
                if (set != shape.Factors[c].second && (set & shape.Factors[c].second).any())
                    return false;
        }
        return true;
    }
    void Add(const TShape& shape, TMURSums* out)
    {
        std::vector<int> sets;
        for (std::size_t c = 0; c < Columns.size(); ++c) {
            auto& known = Sets[c];
            const auto it = std::find(known.begin(), known.end(), shape.Factors[c].second);
            sets.push_back(static_cast<int>(it - known.begin()));
            if (it == known.end())
                known.push_back(shape.Factors[c].second);
        }
        for (std::size_t a = 0; a < SumSets.size(); ++a)
            if (SumSets[a] == sets) {
                Outs[a].push_back(out);
                return;
            }
        SumSets.push_back(std::move(sets));
        Outs.push_back({out});
    }
};

// The most accumulators a group's table may address.
constexpr std::size_t MaxTable = std::size_t(1) << 16;

std::size_t TableSize(const TGroup& group, const TShape* extra)
{
    std::size_t size = 1;
    for (std::size_t c = 0; c < group.Columns.size(); ++c) {
        std::size_t count = group.Sets[c].size();
        if (extra && std::find(group.Sets[c].begin(), group.Sets[c].end(), extra->Factors[c].second) ==
                         group.Sets[c].end())
            ++count;
        size *= std::max<std::size_t>(count, 1);
    }
    return size;
}

// Groups with the same missing sets, over the union of their columns. Each column's slots
// fall into classes (slots in the same factor and missing sets), and a record's classes on the
// columns make its key; each group maps a key to its accumulator, or to a spare one. The
// accumulators come in pairs, the second for records in the missing sets.
struct TFamily {
    std::vector<std::pair<int, TMask>> Missing;
    std::vector<std::size_t> Groups;
    std::vector<int> Columns;                      // the union of the columns
    std::vector<std::array<std::uint32_t, 256>> Lut; // slot -> class times stride
    std::vector<std::vector<std::uint16_t>> ClassOf;  // per column, per class, a slot of it
    std::size_t Keys = 1;
    std::vector<std::vector<std::uint32_t>> Maps;  // per group, key -> accumulator
};

// Adds the weights to A accumulators (the spare ones after them are left out) kept in
// registers: every record adds its weight to its own accumulator and zero to the others, which
// leaves them as they are, so that each still receives its records in record order. Few
// accumulators in memory would wait for each other's stores instead.
template <std::size_t A>
void AddInRegisters(const std::uint32_t* map, const std::uint32_t* key, const double* w,
                    std::size_t count, double* acc)
{
    double r[A];
    for (std::size_t j = 0; j < A; ++j)
        r[j] = acc[j];
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t a = map[key[i]];
        for (std::size_t j = 0; j < A; ++j)
            r[j] += a == j ? w[i] : 0.0;
    }
    for (std::size_t j = 0; j < A; ++j)
        acc[j] = r[j];
}

// Adds each record's weight to its accumulator in each of M groups.
template <std::size_t M>
void AddInMemory(const std::uint32_t* const* maps, double* const* accs, const std::uint32_t* key,
                 const double* w, std::size_t count)
{
    const std::uint32_t* map[M];
    double* acc[M];
    for (std::size_t m = 0; m < M; ++m) {
        map[m] = maps[m];
        acc[m] = accs[m];
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t k = key[i];
        const double x = w[i];
        for (std::size_t m = 0; m < M; ++m)
            acc[m][map[m][k]] += x;
    }
}

// The keys of count records from i0 on, over the first C columns.
template <std::size_t C>
void KeysOf(const std::uint8_t* const* slots, const std::array<std::uint32_t, 256>* luts, std::size_t i0,
            std::size_t count, std::uint32_t* key)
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
    std::vector<TGroup> groups;
    std::vector<std::vector<std::size_t>> members; // per group, its sums
    for (std::size_t k = 0; k < sums.size(); ++k) {
        const TShape shape = ShapeOf(sums[k]);
        std::size_t gi = 0;
        while (gi < groups.size() && !(groups[gi].Fits(shape) && TableSize(groups[gi], &shape) <= MaxTable))
            ++gi;
        if (gi == groups.size()) {
            groups.emplace_back();
            members.emplace_back();
            for (const auto& [column, mask] : shape.Factors)
                groups.back().Columns.push_back(column);
            groups.back().Missing = shape.Missing;
            groups.back().Sets.resize(groups.back().Columns.size());
        }
        groups[gi].Add(shape, sums[k].Out);
        members[gi].push_back(k);
    }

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
            for (int column : groups[gi].Columns)
                f.Columns.push_back(column);
        std::sort(f.Columns.begin(), f.Columns.end());
        f.Columns.erase(std::unique(f.Columns.begin(), f.Columns.end()), f.Columns.end());
        std::uint32_t stride = 1;
        for (int column : f.Columns) {
            // The sets that tell slots apart on this column.
            std::vector<TMask> sets;
            for (const auto& [c, mask] : f.Missing)
                if (c == column)
                    sets.push_back(mask);
            for (std::size_t gi : f.Groups)
                for (std::size_t c = 0; c < groups[gi].Columns.size(); ++c)
                    if (groups[gi].Columns[c] == column)
                        sets.insert(sets.end(), groups[gi].Sets[c].begin(), groups[gi].Sets[c].end());
            std::vector<std::vector<bool>> signatures;
            std::vector<std::uint16_t> classOf;
            std::array<std::uint32_t, 256> lut{};
            for (std::size_t slot = 0; slot < 256; ++slot) {
                std::vector<bool> signature;
                for (const TMask& set : sets)
                    signature.push_back(set.test(slot));
                auto found = std::find(signatures.begin(), signatures.end(), signature);
                if (found == signatures.end()) {
                    signatures.push_back(signature);
                    classOf.push_back(static_cast<std::uint16_t>(slot));
                    found = signatures.end() - 1;
                }
                lut[slot] = static_cast<std::uint32_t>(found - signatures.begin()) * stride;
            }
            f.Lut.push_back(lut);
            f.ClassOf.push_back(classOf);
            f.Keys *= classOf.size();
            stride *= static_cast<std::uint32_t>(classOf.size());
            if (f.Keys > MaxKeys)
                break;
        }
        if (f.Keys > MaxKeys) {
            f.Groups.clear(); // left to the caller
            continue;
        }
        // Per key, a slot of each class on each column, and whether the key is missing.
        std::vector<std::vector<std::uint16_t>> keySlots(f.Keys, std::vector<std::uint16_t>(f.Columns.size()));
        std::vector<std::uint8_t> keyMissing(f.Keys, 0);
        for (std::size_t key = 0; key < f.Keys; ++key) {
            std::size_t rest = key;
            for (std::size_t c = 0; c < f.Columns.size(); ++c) {
                keySlots[key][c] = f.ClassOf[c][rest % f.ClassOf[c].size()];
                rest /= f.ClassOf[c].size();
            }
            for (const auto& [column, mask] : f.Missing) {
                const auto at = std::find(f.Columns.begin(), f.Columns.end(), column) - f.Columns.begin();
                keyMissing[key] |= mask.test(keySlots[key][static_cast<std::size_t>(at)]) ? 1 : 0;
            }
        }
        // Each group's accumulator per key: its sets on its columns lead to the accumulator.
        for (std::size_t gi : f.Groups) {
            const TGroup& g = groups[gi];
            const auto spare = static_cast<std::uint32_t>(g.SumSets.size());
            std::vector<std::size_t> at, strides;
            std::vector<std::array<std::int32_t, 256>> setOf; // per column, slot -> set or -1
            std::size_t size = 1;
            for (std::size_t c = 0; c < g.Columns.size(); ++c) {
                at.push_back(static_cast<std::size_t>(
                    std::find(f.Columns.begin(), f.Columns.end(), g.Columns[c]) - f.Columns.begin()));
                std::array<std::int32_t, 256> lut;
                lut.fill(-1);
                for (std::size_t k = 0; k < g.Sets[c].size(); ++k)
                    for (std::size_t slot = 0; slot < 256; ++slot)
                        if (g.Sets[c][k].test(slot))
                            lut[slot] = static_cast<std::int32_t>(k);
                setOf.push_back(lut);
                strides.push_back(size);
                size *= std::max<std::size_t>(g.Sets[c].size(), 1);
            }
            std::vector<std::uint32_t> accOf(size, spare);
            for (std::size_t a = 0; a < g.SumSets.size(); ++a) {
                std::size_t index = 0;
                for (std::size_t c = 0; c < g.Columns.size(); ++c)
                    index += static_cast<std::size_t>(g.SumSets[a][c]) * strides[c];
                accOf[index] = static_cast<std::uint32_t>(a);
            }
            std::vector<std::uint32_t> map(f.Keys);
            for (std::size_t key = 0; key < f.Keys; ++key) {
                std::uint32_t acc = spare;
                std::size_t index = 0;
                bool in = true;
                for (std::size_t c = 0; c < g.Columns.size() && in; ++c) {
                    const std::int32_t set = setOf[c][keySlots[key][at[c]]];
                    in = set >= 0;
                    index += in ? static_cast<std::size_t>(set) * strides[c] : 0;
                }
                if (in)
                    acc = accOf[index];
                map[key] = acc * 2 + keyMissing[key];
            }
            f.Maps.push_back(std::move(map));
        }
    }

    // Each block of records on its own (its accumulators and key counts start at zero), in
    // parts whose keys stay in the cache while every group of the family takes them; each
    // group adds its records' weights in record order. The blocks' sums are added in block
    // order afterwards.
    struct TBlockSums {
        std::vector<std::vector<double>> SumW;       // per group
        std::vector<std::vector<std::int64_t>> Count; // per family, per key
    };
    auto sumBlock = [&](std::size_t block, TBlockSums& out) {
        constexpr std::size_t Part = 4096;
        std::vector<std::uint32_t> keys(Part);
        out.SumW.assign(groups.size(), {});
        out.Count.assign(families.size(), {});
        for (std::size_t fi = 0; fi < families.size(); ++fi) {
            const TFamily& f = families[fi];
            if (f.Groups.empty())
                continue;
            for (std::size_t gi : f.Groups)
                out.SumW[gi].assign(groups[gi].SumSets.size() * 2 + 2, 0.0);
            out.Count[fi].assign(f.Keys, 0);
            std::vector<const std::uint32_t*> maps(f.Groups.size());
            std::vector<double*> accs(f.Groups.size());
            std::vector<const std::uint8_t*> slots;
            for (int column : f.Columns)
                slots.push_back(columns[static_cast<std::size_t>(column)]);
            const std::size_t end = std::min(n, (block + 1) * MURBlockRecords);
            for (std::size_t i0 = block * MURBlockRecords; i0 < end; i0 += Part) {
                const std::size_t i1 = std::min(end, i0 + Part);
                std::uint32_t* key = keys.data();
                switch (slots.size()) {
                case 0: std::fill(key, key + (i1 - i0), 0u); break;
                case 1: KeysOf<1>(slots.data(), f.Lut.data(), i0, i1 - i0, key); break;
                case 2: KeysOf<2>(slots.data(), f.Lut.data(), i0, i1 - i0, key); break;
                case 3: KeysOf<3>(slots.data(), f.Lut.data(), i0, i1 - i0, key); break;
                default:
                    KeysOf<4>(slots.data(), f.Lut.data(), i0, i1 - i0, key);
                    for (std::size_t c = 4; c < slots.size(); ++c) {
                        const std::uint8_t* s = slots[c] + i0;
                        const std::uint32_t* lut = f.Lut[c].data();
                        for (std::size_t i = 0; i < i1 - i0; ++i)
                            key[i] += lut[s[i]];
                    }
                    break;
                }
                std::int64_t* count = out.Count[fi].data();
                for (std::size_t i = 0; i < i1 - i0; ++i)
                    ++count[key[i]];
                const double* wb = w + i0;
                // Groups of few accumulators keep them in registers; the others take each
                // record in turn.
                std::size_t many = 0;
                for (std::size_t m = 0; m < f.Groups.size(); ++m) {
                    const std::uint32_t* map = f.Maps[m].data();
                    double* acc = out.SumW[f.Groups[m]].data();
                    if (groups[f.Groups[m]].SumSets.size() == 1)
                        AddInRegisters<2>(map, key, wb, i1 - i0, acc);
                    else if (groups[f.Groups[m]].SumSets.size() == 2)
                        AddInRegisters<4>(map, key, wb, i1 - i0, acc);
                    else {
                        maps[many] = map;
                        accs[many++] = acc;
                    }
                }
                for (std::size_t m0 = 0; m0 < many; m0 += 6) {
                    switch (std::min<std::size_t>(many - m0, 6)) {
                    case 1: AddInMemory<1>(&maps[m0], &accs[m0], key, wb, i1 - i0); break;
                    case 2: AddInMemory<2>(&maps[m0], &accs[m0], key, wb, i1 - i0); break;
                    case 3: AddInMemory<3>(&maps[m0], &accs[m0], key, wb, i1 - i0); break;
                    case 4: AddInMemory<4>(&maps[m0], &accs[m0], key, wb, i1 - i0); break;
                    case 5: AddInMemory<5>(&maps[m0], &accs[m0], key, wb, i1 - i0); break;
                    default: AddInMemory<6>(&maps[m0], &accs[m0], key, wb, i1 - i0); break;
                    }
                }
            }
        }
    };
    TBlockSums total;
    total.SumW.resize(groups.size());
    total.Count.resize(families.size());
    for (std::size_t fi = 0; fi < families.size(); ++fi) {
        if (families[fi].Groups.empty())
            continue;
        for (std::size_t gi : families[fi].Groups)
            total.SumW[gi].assign(groups[gi].SumSets.size() * 2 + 2, 0.0);
        total.Count[fi].assign(families[fi].Keys, 0);
    }
    MURSumBlocks(
        n, total, sumBlock,
        [](TBlockSums& sum, const TBlockSums& part) {
            for (std::size_t gi = 0; gi < part.SumW.size(); ++gi)
                for (std::size_t a = 0; a < part.SumW[gi].size(); ++a)
                    sum.SumW[gi][a] += part.SumW[gi][a];
            for (std::size_t fi = 0; fi < part.Count.size(); ++fi)
                for (std::size_t k = 0; k < part.Count[fi].size(); ++k)
                    sum.Count[fi][k] += part.Count[fi][k];
        },
        stop);

    for (std::size_t fi = 0; fi < families.size(); ++fi) {
        const TFamily& f = families[fi];
        // The counts of each accumulator from the counts of its keys (whole numbers, exact).
        for (std::size_t m = 0; m < f.Groups.size(); ++m) {
            const std::size_t gi = f.Groups[m];
            const std::vector<double>& sumW = total.SumW[gi];
            std::vector<std::int64_t> sumN(sumW.size(), 0);
            for (std::size_t key = 0; key < f.Keys; ++key)
                sumN[f.Maps[m][key]] += total.Count[fi][key];
            for (std::size_t a = 0; a < groups[gi].Outs.size(); ++a) {
                TMURSums s;
                s.N = static_cast<double>(sumN[a * 2]);
                s.W = sumW[a * 2];
                s.MissN = static_cast<double>(sumN[a * 2 + 1]);
                s.MissW = sumW[a * 2 + 1];
                for (TMURSums* out : groups[gi].Outs[a])
                    *out = s;
            }
            for (std::size_t k : members[gi])
                done[k] = true;
        }
    }
    return done;
}
