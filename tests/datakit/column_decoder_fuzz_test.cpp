// Robustness of the column-block and column-directory readers against damaged input: valid
// blocks and directories are mutated at random (fixed seeds) by bit flips, overwritten,
// inserted and removed bytes and truncation, and every reader must either decode or raise its
// own error. An overrun or any other undefined behaviour is caught by the sanitizers.
#include "datakit/storage/column_decoder.h"
#include "datakit/storage/column_directory.h"
#include "deflang/streams.h"
#include "surveywriter/column_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

namespace {

using Bytes = TDynByteArr;
constexpr double M = MUZColMissingValue;

// Damages a copy of the bytes by one to three random edits.
Bytes Mutate(const Bytes& good, std::mt19937& rng)
{
    Bytes b = good;
    const int edits = 1 + static_cast<int>(rng() % 3);
    for (int e = 0; e < edits; ++e) {
        const std::size_t size = b.size();
        switch (rng() % 6) {
        case 0:
        case 1: // a flipped bit
            if (size > 0)
                b[rng() % size] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
            break;
        case 2: // an overwritten byte, often an extreme one
            if (size > 0) {
                static const std::uint8_t extremes[] = {0x00, 0x7F, 0x80, 0xFF};
                b[rng() % size] = rng() % 2 ? extremes[rng() % 4] : static_cast<std::uint8_t>(rng());
            }
            break;
        case 3: // truncated
            b.resize(size > 0 ? rng() % size : 0);
            break;
        case 4: { // inserted bytes
            const std::size_t at = size > 0 ? rng() % (size + 1) : 0;
            const std::size_t n = 1 + rng() % 4;
            for (std::size_t k = 0; k < n; ++k)
                b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint8_t>(rng()));
            break;
        }
        default: // removed bytes
            if (size > 0) {
                const std::size_t at = rng() % size;
                const std::size_t n = std::min<std::size_t>(1 + rng() % 4, size - at);
                b.erase(b.begin() + static_cast<std::ptrdiff_t>(at),
                        b.begin() + static_cast<std::ptrdiff_t>(at + n));
            }
            break;
        }
    }
    return b;
}

// Runs one reader on damaged input: it may decode or raise one of the readers' errors;
// anything else fails the test.
template <class F>
void DecodesOrRaises(F&& read, const char* what, std::size_t round)
{
    try {
        read();
    } catch (const EQORException&) {
        // EMUZColDataError, EVERErr, ESIGErr and EInflateError all land here
    } catch (const std::exception& e) {
        ADD_FAILURE() << what << " round " << round << ": unexpected " << e.what();
    }
}

// Values a layout can hold, the missing value among them.
std::vector<double> Palette(TMUZColDataLayoutFormat layout)
{
    switch (layout) {
    case cdlfBit2: return {0, 1, M, 2};
    case cdlfBit4: return {0, 14, M, 1, 2, 3, 4, 5, 6, 7};
    case cdlfFlt8: return {0.0, 2.5, M, -1.5, 1e300, 0.1, 7.0, 3.0, 9.0, -2.0};
    case cdlfSInt1:
    case cdlfSInt2:
    case cdlfSInt4: return {0, -1, M, 5, 100, -100, 7, 8, 9, 10};
    default: return {0, 254, M, 1, 128, 17, 3, 4, 5, 6};
    }
}

std::size_t DistinctCapacity(int compression)
{
    switch (compression) {
    case cdcfRLE_1_2: return 3;
    case cdcfIDX_1: return 2;
    case cdcfIDX_2: return 4;
    default: return 7;
    }
}

TEST(ColumnBlockFuzz, DamagedBlocksDecodeOrRaise)
{
    std::mt19937 rng(20261214);
    std::vector<double> doubles;
    Bytes bytes;
    Bytes indexes;
    std::vector<double> table;
    TMUZColRunArr runs;
    std::size_t round = 0;
    for (int layout = 0; layout < MUZColLayoutCount; ++layout) {
        for (int comp = 0; comp < MUZColCompressionCount; ++comp) {
            const auto lf = static_cast<TMUZColDataLayoutFormat>(layout);
            const auto cf = static_cast<TMUZColDataCompressionFormat>(comp);
            const std::vector<double> palette = Palette(lf);
            const std::size_t distinct = std::min(palette.size(), DistinctCapacity(comp));
            for (int sample = 0; sample < 3; ++sample) {
                // Short columns keep the blocks small enough for many edits to matter;
                // runs of up to 300 reach every run code.
                const std::size_t records = rng() % 2 ? rng() % 40 : rng() % 700;
                std::vector<double> col;
                while (col.size() < records) {
                    const std::size_t len =
                        std::min<std::size_t>(rng() % 4 == 0 ? 1 + rng() % 300 : 1 + rng() % 4,
                                              records - col.size());
                    col.insert(col.end(), len, palette[rng() % distinct]);
                }
                const Bytes good = EncodeColumnBlock(col, lf, cf);
                for (int m = 0; m < 12; ++m, ++round) {
                    const Bytes bad = Mutate(good, rng);
                    // Mostly the true record count, now and then a wrong one.
                    std::int32_t r = static_cast<std::int32_t>(records);
                    if (rng() % 5 == 0)
                        r = static_cast<std::int32_t>(rng() % 1000) - 2;
                    const std::size_t room = static_cast<std::size_t>(std::max(r, 0));
                    // Outputs of exactly the record count: a write past it is an overrun.
                    doubles.assign(room, 0.0);
                    bytes.assign(room, 0);
                    DecodesOrRaises([&] { DecodeColumnToDoubles(bad, doubles, r); }, "doubles", round);
                    DecodesOrRaises([&] { DecodeColumnToBytes(bad, bytes, r); }, "bytes", round);
                    // The table form names only entries of its table, and where the double
                    // form decodes too, the entries are its values.
                    DecodesOrRaises(
                        [&] {
                            indexes.assign(room, 0);
                            if (!DecodeColumnToIndexes(bad, indexes, table, r))
                                return;
                            bool same = true;
                            try {
                                doubles.assign(room, 0.0);
                                DecodeColumnToDoubles(bad, doubles, r);
                            } catch (const std::exception&) {
                                same = false;
                            }
                            for (std::size_t i = 0; i < room; ++i) {
                                ASSERT_LT(indexes[i], table.size()) << "round " << round;
                                if (same) {
                                    ASSERT_EQ(std::memcmp(&table[indexes[i]], &doubles[i], 8), 0)
                                        << "round " << round << " record " << i;
                                }
                            }
                        },
                        "indexes", round);
                    DecodesOrRaises(
                        [&] {
                            const int n = DecodeColumnToRuns(bad, runs, r);
                            if (n < 0)
                                return;
                            ASSERT_EQ(static_cast<std::size_t>(n), runs.size());
                            std::int64_t total = 0;
                            for (const TMUZColRun& run : runs) {
                                ASSERT_GT(run.Count, 0);
                                total += run.Count;
                            }
                            // Only the kinds without runs answer the record count with none.
                            if (!runs.empty()) {
                                EXPECT_EQ(total, r) << "round " << round;
                            }
                        },
                        "runs", round);
                }
            }
        }
    }
}

TEST(ColumnDirectoryFuzz, DamagedDirectoriesReadOrRaise)
{
    std::mt19937 rng(1412);
    TMUZColPosArr dir;
    std::size_t round = 0;
    for (int sample = 0; sample < 20; ++sample) {
        // A block of a few columns with names that share prefixes.
        std::vector<std::pair<std::string, Bytes>> columns;
        const int count = static_cast<int>(rng() % 6);
        for (int c = 0; c < count; ++c) {
            std::string name = "q" + std::to_string(rng() % 30);
            if (rng() % 2)
                name += "_" + std::string(1 + rng() % 5, static_cast<char>('a' + rng() % 26));
            if (std::any_of(columns.begin(), columns.end(), [&](auto& k) { return k.first == name; }))
                continue;
            const std::vector<double> values(5, static_cast<double>(rng() % 3));
            columns.emplace_back(name, EncodeColumnBlock(values, cdlfUInt1, cdcfRLE_1_8));
        }
        const TDataBlockImage good = BuildDataBlock(columns, 16);
        TMUZColPosArr entries;
        for (const auto& [name, block] : columns)
            entries.push_back(TMUZColPos{name, 0});
        const Bytes offsets = EncodeColumnOffsets(entries);
        const Bytes names = EncodeColumnNames(entries);
        const auto n = static_cast<std::int32_t>(columns.size());

        for (int m = 0; m < 40; ++m, ++round) {
            // The whole block image, stored zlib streams and all.
            TDataBlockImage bad{Mutate(good.Bytes, rng), good.Place};
            if (rng() % 4 == 0) {
                std::int32_t* fields[] = {&bad.Place.ColumnCount, &bad.Place.OffsetsOffset,
                                          &bad.Place.OffsetsSize, &bad.Place.NamesOffset,
                                          &bad.Place.NamesSize};
                std::int32_t& f = *fields[rng() % 5];
                f = rng() % 3 == 0 ? static_cast<std::int32_t>(rng()) : f + static_cast<std::int32_t>(rng() % 9) - 4;
            }
            DecodesOrRaises(
                [&] {
                    ReadBlockColumnDirectory(bad.Bytes, bad.Place, dir);
                    // Whatever offsets were read must lie inside the block; decode from them.
                    for (const TMUZColPos& e : dir) {
                        ASSERT_GE(e.Offset, 0);
                        ASSERT_LE(static_cast<std::size_t>(e.Offset), bad.Bytes.size());
                        std::vector<double> out(5);
                        DecodesOrRaises(
                            [&] {
                                DecodeColumnToDoubles(
                                    std::span(bad.Bytes).subspan(static_cast<std::size_t>(e.Offset)),
                                    out, 5);
                            },
                            "column behind directory", round);
                    }
                },
                "directory", round);

            // The inflated contents, which the zlib check would otherwise mostly shield.
            const Bytes badOffsets = Mutate(offsets, rng);
            const Bytes badNames = Mutate(names, rng);
            const std::int32_t want = rng() % 4 == 0 ? n + 1 : n;
            DecodesOrRaises([&] { DecodeColumnOffsets(badOffsets, want); }, "offsets", round);
            DecodesOrRaises(
                [&] {
                    for (const std::string& s : DecodeColumnNames(badNames, want))
                        ASSERT_LE(s.size(), 255u);
                },
                "names", round);
        }
    }
}

} // namespace
