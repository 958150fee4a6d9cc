/*
 * Turns columns of doubles into compact byte blocks and joins such blocks with a compressed
 * directory of their names and offsets. Values first become integer bit patterns of the chosen
 * layout; these are written as they are, or as a table of distinct patterns followed by a stream
 * of short codes. A data block is then built by laying finished column blocks end to end, noting
 * where each starts, and appending the directory. Functions share no state: each works on its
 * arguments and throws when something does not fit, so a block is returned whole or not at all.
 */
#include "surveywriter/column_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <unordered_map>

namespace {

// Describes how one value is stored; ToStored uses the range and the sentinel, AppendStored the
// sizes.
struct TLayoutInfo {
    int Bytes;          // bytes per value; 0 for the packed layouts
    int Bits;           // bits per value of the packed layouts
    double Low, High;   // the storable range (the sentinel excluded)
    std::uint64_t Sentinel;
};

// In the integer layouts the largest pattern stands for a missing value, so High stops one short
// of it: two bits hold 0 to 2 and keep 3, a signed byte holds -128 to 126 and keeps 127. For
// cdlfFlt8 the range and sentinel are placeholders, because ToStored returns before reading them.
TLayoutInfo LayoutInfo(TMUZColDataLayoutFormat layout)
{
    switch (layout) {
    case cdlfBit2: return {0, 2, 0, 2, 3};
    case cdlfBit4: return {0, 4, 0, 14, 15};
    case cdlfUInt1: return {1, 8, 0, 254, 0xFF};
    case cdlfUInt2: return {2, 16, 0, 65534, 0xFFFF};
    case cdlfUInt4: return {4, 32, 0, 4294967294.0, 0xFFFFFFFFu};
    case cdlfSInt1: return {1, 8, -128, 126, 127};
    case cdlfSInt2: return {2, 16, -32768, 32766, 32767};
    case cdlfSInt4: return {4, 32, -2147483648.0, 2147483646.0, 2147483647};
    case cdlfFlt8: return {8, 64, 0, 0, 0};
    }
    throw std::invalid_argument("unknown column layout " + std::to_string(int(layout)));
}

// The stored bits of one value in the layout.
std::uint64_t ToStored(double v, TMUZColDataLayoutFormat layout, const TLayoutInfo& info)
{
    // Doubles are copied bit for bit, a missing value included, with no range test. Later
    // comparisons are on bits, so 0.0 and -0.0 count as two distinct values.
    if (layout == cdlfFlt8) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, 8);
        return bits;
    }
    // Tested before the range, since the missing value need not lie within it.
    if (v == MUZColMissingValue)
        return info.Sentinel;
    // The range test is written as a negation so that NaN, for which both comparisons are false,
    // is refused too. Fractions such as 1.5 fail the second test. In cdlfUInt1 the value 255 is
    // refused, as it would read back as missing.
    if (!(v >= info.Low && v <= info.High) || v != std::trunc(v))
        throw std::invalid_argument(std::string("value ") + std::to_string(v) +
                                    " cannot be stored in layout " + ColDataLayoutName(layout));
    const auto i = static_cast<std::int64_t>(v);
    // The mask cuts the two's complement form to the layout's width: -1 in a signed byte becomes
    // 0xFF. A width of 64 is kept apart because shifting by 64 is undefined.
    const std::uint64_t mask = info.Bits == 64 ? ~0ull : ((1ull << info.Bits) - 1);
    return static_cast<std::uint64_t>(i) & mask;
}

// Packed layouts put the first value into the lowest bits of a byte. With two bits each, 1, 2,
// missing (3), 0 give 1 + 8 + 48 + 0 = 0x39.
void AppendStored(TDynByteArr& out, const std::vector<std::uint64_t>& stored,
                  const TLayoutInfo& info)
{
    if (info.Bytes == 0) {
        const int perByte = 8 / info.Bits;
        const std::size_t start = out.size();
        // Rounds up to whole bytes, so five two-bit values take two. The new bytes must be zero
        // because the loop ORs into them, and the spare high bits of the last byte stay zero.
        out.resize(start + (stored.size() + perByte - 1) / perByte, 0);
        for (std::size_t i = 0; i < stored.size(); ++i)
            out[start + i / perByte] |=
                static_cast<std::uint8_t>(stored[i] << ((i % perByte) * info.Bits));
        return;
    }
    // Wider values go out lowest byte first, whatever the machine's own order: 258 in two bytes is
    // 02 01.
    for (std::uint64_t s : stored)
        for (int b = 0; b < info.Bytes; ++b)
            out.push_back(static_cast<std::uint8_t>(s >> (8 * b)));
}

// Packs units of Bits bits from the lowest bits of each byte up.
class TUnitPacker {
public:
    explicit TUnitPacker(unsigned bits) : Bits_(bits) {}
    // Starts a new byte when the last one is full, which is when Used_ has wrapped to 0. This
    // needs a unit size that divides 8, so that no unit straddles two bytes, and a unit that fits
    // its size. Putting 3 and then 8 as four-bit units gives 0x83.
    void Put(unsigned unit)
    {
        if (Used_ == 0)
            Bytes_.push_back(0);
        Bytes_.back() |= static_cast<std::uint8_t>(unit << Used_);
        Used_ = (Used_ + Bits_) % 8;
    }
    // Leaves Used_ alone, so it must be called on a byte boundary. That holds for cdcfRLE_1_16,
    // whose units are 8 bits wide.
    void PutByte(std::uint8_t b) { Bytes_.push_back(b); }
    TDynByteArr& Bytes() { return Bytes_; }

private:
    unsigned Bits_;
    unsigned Used_ = 0;
    TDynByteArr Bytes_;
};

// Each kind splits the range of one unit: the lower codes are runs, the upper ones single records.
// The limits here follow from that split and must agree with SingleUnit and RunUnit.
struct TRleKind {
    unsigned Bits;      // unit size (8 for RLE_1_16, whose runs take a second byte)
    unsigned RunValues; // 1 or 3
    unsigned Singles;   // table entries reachable by single codes
    std::size_t MaxRun; // records one run code covers at most
};

// With cdcfRLE_1_4, codes 0 to 7 are runs of 1 to 8 records and 8 to 15 name eight single values.
// With cdcfRLE_3_4, codes 0 to 11 combine three run values with four lengths, leaving 12 to 15 for
// singles.
TRleKind RleKind(TMUZColDataCompressionFormat c)
{
    switch (c) {
    case cdcfRLE_1_2: return {2, 1, 2, 2};
    case cdcfRLE_1_4: return {4, 1, 8, 8};
    case cdcfRLE_1_8: return {8, 1, 128, 128};
    case cdcfRLE_1_16: return {8, 1, 128, 32768};
    case cdcfRLE_3_4: return {4, 3, 4, 4};
    case cdcfRLE_3_8: return {8, 3, 64, 64};
    default: throw std::invalid_argument("not a run-length compression");
    }
}

// Takes a position in the value table, which must lie past the run values, and counts from the
// first entry after them: entry 5 under cdcfRLE_3_8 becomes 192 | 2 = 194. A position too high
// would spill into the marker bits; the table size check in EncodeColumnBlock prevents that.
unsigned SingleUnit(TMUZColDataCompressionFormat c, std::size_t index)
{
    switch (c) {
    case cdcfRLE_1_2: return 2 | unsigned(index - 1);
    case cdcfRLE_1_4: return 8 | unsigned(index - 1);
    case cdcfRLE_1_8:
    case cdcfRLE_1_16: return 0x80 | unsigned(index - 1);
    case cdcfRLE_3_4: return 12 | unsigned(index - 3);
    default: return 192 | unsigned(index - 3);
    }
}

// A run of `more` + 1 records of run value k.
unsigned RunUnit(TMUZColDataCompressionFormat c, std::size_t k, std::size_t more)
{
    // The run value sits above the length bits: three records of run value 2 under cdcfRLE_3_4
    // give 2 << 2 | 2 = 10. Kinds with one run value leave k out, since it is 0.
    switch (c) {
    case cdcfRLE_3_4: return unsigned(k << 2 | more);
    case cdcfRLE_3_8: return unsigned(k << 6 | more);
    default: return unsigned(more);
    }
}

} // namespace

// Uses one, three or seven bytes, with 255 as the escape to the next wider form: 254 is FE, 300 is
// FF 2C 01. The value 65535 takes the long form because its short one, FF FF FF, is the escape
// itself. Negative numbers also take the long form.
void WriteColVarNumber(TDynByteArr& out, std::int32_t value)
{
    if (value >= 0 && value < 255) {
        out.push_back(static_cast<std::uint8_t>(value));
    } else if (value >= 0 && value < 65535) {
        out.push_back(255);
        out.push_back(static_cast<std::uint8_t>(value));
        out.push_back(static_cast<std::uint8_t>(value >> 8));
    } else {
        out.insert(out.end(), {255, 255, 255});
        const auto u = static_cast<std::uint32_t>(value);
        for (int b = 0; b < 4; ++b)
            out.push_back(static_cast<std::uint8_t>(u >> (8 * b)));
    }
}

// The buffer starts at zlib's worst-case size; compress2 then sets size to the length really used,
// and the buffer is cut to it. Empty input still yields a short stream, not an empty array.
TDynByteArr ZlibCompress(std::span<const std::uint8_t> bytes)
{
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    TDynByteArr out(size);
    if (compress2(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()),
                  Z_DEFAULT_COMPRESSION) != Z_OK)
        throw std::runtime_error("zlib compression failed");
    out.resize(size);
    return out;
}

TDynByteArr EncodeColumnBlock(std::span<const double> values, TMUZColDataLayoutFormat layout,
                              TMUZColDataCompressionFormat compression)
{
    const TLayoutInfo info = LayoutInfo(layout);
    // Counts are written as signed 32-bit numbers, so a larger one would turn negative.
    if (values.size() > 0x7FFFFFFF)
        throw std::invalid_argument("too many values for one block");
    // All values are converted before any output is built. From here on a missing value is an
    // ordinary pattern that can take a table entry.
    std::vector<std::uint64_t> stored(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        stored[i] = ToStored(values[i], layout, info);

    TDynByteArr out{MUZColBlockVersion};
    if (compression == cdcfNoCompression) {
        out.push_back(cdmPlain);
        out.push_back(layout);
        WriteColVarNumber(out, static_cast<std::int32_t>(stored.size()));
        AppendStored(out, stored, info);
        return out;
    }
    // The kinds are told apart by their numeric order: up to cdcfRLE_3_8 they are run-length
    // kinds, and from there to cdcfZLib they index the table.
    if (compression > cdcfZLib)
        throw std::invalid_argument("unknown compression");

    // Distinct stored values with their frequency, in the order they first appear.
    std::vector<std::uint64_t> distinct;
    std::vector<std::size_t> frequency;
    std::unordered_map<std::uint64_t, std::size_t> seen;
    for (std::uint64_t s : stored) {
        // Either way, the entry found holds the value's position in distinct, which is also its
        // position in frequency.
        auto [it, added] = seen.emplace(s, distinct.size());
        if (added) {
            distinct.push_back(s);
            frequency.push_back(0);
        }
        ++frequency[it->second];
    }

    std::vector<std::uint64_t> table;
    TDynByteArr codes;

    if (compression <= cdcfRLE_3_8) {
        const TRleKind kind = RleKind(compression);
        // The most frequent values (ties: the first seen) become the run values.
        std::vector<std::size_t> order(distinct.size());
        // Positions are sorted instead of the values, so distinct keeps its first-seen order for
        // the single codes.
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return frequency[a] > frequency[b]; });
        // An empty column has no distinct values, so there are no run values and both table and
        // codes stay empty.
        const std::size_t runValues = std::min<std::size_t>(kind.RunValues, order.size());
        std::vector<bool> isRun(distinct.size(), false);
        for (std::size_t k = 0; k < runValues; ++k) {
            table.push_back(distinct[order[k]]);
            isRun[order[k]] = true;
        }
        // Single codes index the table from the entry after the run values on (with fewer
        // distinct values than run values there are no single codes).
        for (std::size_t i = 0; i < distinct.size(); ++i)
            if (!isRun[i])
                table.push_back(distinct[i]);
        // For cdcfRLE_1_4 this allows 1 + 8 = 9 distinct values, a missing one included.
        if (table.size() > kind.RunValues + kind.Singles)
            throw std::invalid_argument(std::string("too many distinct values for ") +
                                        ColDataCompressionName(compression));
        // A separate map is needed because the run values moved to the front, so positions in the
        // table differ from those kept in seen.
        std::unordered_map<std::uint64_t, std::size_t> index;
        for (std::size_t i = table.size(); i-- > 0;)
            index[table[i]] = i;

        // With cdcfRLE_1_4 the stored values 5, 7, 7, 7, 9 give the table 7, 5, 9 and the units 8
        // (single), 2 (run of three) and 9 (single), packed as 28 09.
        TUnitPacker packer(kind.Bits);
        for (std::size_t r = 0; r < stored.size();) {
            const std::size_t t = index[stored[r]];
            if (t < runValues) {
                // A run longer than MaxRun continues in the next unit: 20 equal records under
                // cdcfRLE_1_4 become runs of 8, 8 and 4, with codes 7, 7 and 3.
                std::size_t m = 1;
                while (r + m < stored.size() && m < kind.MaxRun && stored[r + m] == stored[r])
                    ++m;
                if (compression == cdcfRLE_1_16) {
                    // Here the high byte goes first, since its top bit tells a run from a single
                    // code. The largest length, 32768, is stored as 7F FF and keeps that bit
                    // clear; 300 records are 01 2B.
                    packer.PutByte(static_cast<std::uint8_t>((m - 1) >> 8));
                    packer.PutByte(static_cast<std::uint8_t>((m - 1) & 0xFF));
                } else {
                    packer.Put(RunUnit(compression, t, m - 1));
                }
                r += m;
            } else {
                // Values that are not run values take one unit per record, even when they repeat.
                packer.Put(SingleUnit(compression, t));
                ++r;
            }
        }
        codes = std::move(packer.Bytes());
    } else {
        const std::size_t capacity = compression == cdcfIDX_1   ? 2
                                     : compression == cdcfIDX_2 ? 4
                                     : compression == cdcfIDX_4 ? 16
                                                                : 256;
        // The capacity is two to the power of the code's width, so a greater position would not
        // fit its unit.
        if (distinct.size() > capacity)
            throw std::invalid_argument(std::string("too many distinct values for ") +
                                        ColDataCompressionName(compression));
        table = distinct;
        const unsigned bits = compression == cdcfIDX_1   ? 1
                              : compression == cdcfIDX_2 ? 2
                              : compression == cdcfIDX_4 ? 4
                                                         : 8;
        TUnitPacker packer(bits);
        // The table is distinct itself, so the position in seen is the code. With cdcfIDX_1 the
        // values a, b, b, a give the bits 0, 1, 1, 0 and the byte 06.
        for (std::uint64_t s : stored)
            packer.Put(static_cast<unsigned>(seen[s]));
        codes = std::move(packer.Bytes());
        // This kind differs from the 8-bit index only in that the finished codes are deflated, so
        // the code size written below is the compressed one.
        if (compression == cdcfZLib)
            codes = ZlibCompress(codes);
    }

    // Both sizes precede the data they describe, the table before the codes. Unlike the plain
    // mode, this one does not write the number of records.
    out.push_back(cdmTable);
    out.push_back(layout);
    WriteColVarNumber(out, static_cast<std::int32_t>(table.size()));
    out.push_back(compression);
    WriteColVarNumber(out, static_cast<std::int32_t>(codes.size()));
    AppendStored(out, table, info);
    out.insert(out.end(), codes.begin(), codes.end());
    return out;
}

// The first offset is taken against 0: offsets 100, 350, 600 are written as 100, 250, 250, one
// byte each. Falling offsets are allowed but cost seven bytes.
TDynByteArr EncodeColumnOffsets(const TMUZColPosArr& entries)
{
    TDynByteArr out;
    std::int64_t previous = 0;
    for (const TMUZColPos& e : entries) {
        const std::int64_t diff = e.Offset - previous;
        if (diff < INT32_MIN || diff > INT32_MAX)
            throw std::invalid_argument("offset difference beyond 32 bits");
        WriteColVarNumber(out, static_cast<std::int32_t>(diff));
        previous = e.Offset;
    }
    return out;
}

TDynByteArr EncodeColumnNames(const TMUZColPosArr& entries)
{
    TDynByteArr out;
    // The high bit marks a string's last character, so no length is stored; an empty string is the
    // lone byte 80. This is why names must be 7-bit.
    auto putShort = [&](const std::string& s) {
        if (s.empty()) {
            out.push_back(0x80);
            return;
        }
        for (std::size_t i = 0; i < s.size(); ++i)
            out.push_back(static_cast<std::uint8_t>(s[i] | (i + 1 == s.size() ? 0x80 : 0)));
    };
    const std::string* previous = nullptr;
    for (const TMUZColPos& e : entries) {
        for (char c : e.Name)
            if (static_cast<unsigned char>(c) >= 0x80)
                throw std::invalid_argument("column name \"" + e.Name + "\" is not 7-bit");
        if (!previous) {
            if (e.Name.size() > 255)
                throw std::invalid_argument("column name longer than 255 characters");
            putShort(e.Name);
        } else {
            std::size_t common = 0;
            while (common < e.Name.size() && common < previous->size() &&
                   e.Name[common] == (*previous)[common])
                ++common;
            // The prefix byte holds common + 1 in seven bits, so 126 kept characters give FF, the
            // highest possible. Any further shared characters are written out again.
            common = std::min<std::size_t>(common, 126);
            const std::size_t rest = e.Name.size() - common;
            if (rest > 255)
                throw std::invalid_argument("column name too long to front-code");
            // A full string must start with a byte whose high bit is clear, so it needs two
            // characters at least; shorter names take a prefix byte keeping nothing.
            if (common == 0 && rest >= 2) {
                putShort(e.Name);
            } else {
                // After "age", the name "agegrp" keeps three characters and becomes 84 67 72 F0. A
                // repeated "age" becomes 84 80, an empty rest.
                out.push_back(static_cast<std::uint8_t>(0x80 | (common + 1)));
                putShort(e.Name.substr(common));
            }
        }
        previous = &e.Name;
    }
    return out;
}

TColDirectoryBlocks EncodeColumnDirectory(const TMUZColPosArr& entries)
{
    // Puts five bytes ahead of the zlib stream: the signature in the machine's byte order and a
    // zero version. BuildDataBlock subtracts this same 5.
    auto withSignature = [](std::uint32_t magic, const TDynByteArr& inflated) {
        TDynByteArr out(5);
        std::memcpy(out.data(), &magic, 4);
        out[4] = 0;
        const TDynByteArr z = ZlibCompress(inflated);
        out.insert(out.end(), z.begin(), z.end());
        return out;
    };
    return {withSignature(MUZColOffsetsMagic, EncodeColumnOffsets(entries)),
            withSignature(MUZColNamesMagic, EncodeColumnNames(entries))};
}

TDataBlockImage BuildDataBlock(const std::vector<std::pair<std::string, TDynByteArr>>& columns,
                               std::size_t headerSize)
{
    TDataBlockImage image;
    // Reserving the header first makes the buffer's size at any moment an offset from the start of
    // the data block. With a header of 64 bytes and columns of 10 and 20, the columns start at 64
    // and 74 and the directory at 94.
    image.Bytes.assign(headerSize, 0);
    TMUZColPosArr entries;
    for (const auto& [name, block] : columns) {
        entries.push_back({name, static_cast<std::int32_t>(image.Bytes.size())});
        image.Bytes.insert(image.Bytes.end(), block.begin(), block.end());
    }
    const TColDirectoryBlocks dir = EncodeColumnDirectory(entries);
    image.Place.ColumnCount = static_cast<std::int32_t>(entries.size());
    image.Place.OffsetsOffset = static_cast<std::int32_t>(image.Bytes.size());
    // The offset points at the signature, but the size counts just the zlib stream after it.
    image.Place.OffsetsSize = static_cast<std::int32_t>(dir.Offsets.size() - 5);
    image.Bytes.insert(image.Bytes.end(), dir.Offsets.begin(), dir.Offsets.end());
    image.Place.NamesOffset = static_cast<std::int32_t>(image.Bytes.size());
    image.Place.NamesSize = static_cast<std::int32_t>(dir.Names.size() - 5);
    image.Bytes.insert(image.Bytes.end(), dir.Names.begin(), dir.Names.end());
    return image;
}
