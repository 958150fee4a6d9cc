/*
 * Checks that column blocks and column directories decode to exactly the values that went in, and
 * that damaged ones raise the right error. Blocks come either from the column writer, for round
 * trips, or from hand-written bytes that pin the stored format down. The small helpers below size
 * an output buffer, call one reader and hand back a comparable vector, so that the double, byte,
 * table-index and run forms of one block can be checked against each other. Later tests decode
 * whole directories out of a block image and then merge such directories into a column list. Tests
 * that compare message text hold a ScopedLanguage for "enu" while they run, because they look for
 * the English wording.
 */
#include "datakit/storage/column_decoder.h"
#include "datakit/storage/column_directory.h"
#include "deflang/streams.h"
#include "support/lang_fixture.h"
#include "surveywriter/column_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>

namespace {

constexpr double M = MUZColMissingValue;
using Bytes = TDynByteArr;

// Decodes into a buffer of exactly the record count, so the result can be compared as a whole and
// a write past the last record leaves the buffer.
std::vector<double> Doubles(std::span<const std::uint8_t> block, std::int32_t records)
{
    // A negative count would turn into a huge size here. Clamping it to 0 lets the call reach the
    // reader, whose own check of the record count is what the corrupt-block test wants to see.
    std::vector<double> out(static_cast<std::size_t>(std::max(records, 0)));
    DecodeColumnToDoubles(block, out, records);
    return out;
}

// The byte counterpart of Doubles, with the same exact buffer size and the same clamping of a
// negative count.
Bytes ByteForm(std::span<const std::uint8_t> block, std::int32_t records)
{
    Bytes out(static_cast<std::size_t>(std::max(records, 0)));
    DecodeColumnToBytes(block, out, records);
    return out;
}

// The run form spelled out record by record; checks that the counts are positive.
Bytes ExpandRuns(const TMUZColRunArr& runs)
{
    Bytes out;
    for (const TMUZColRun& r : runs) {
        EXPECT_GT(r.Count, 0);
        // EXPECT_GT does not stop the function, so a negative count still arrives here; without
        // the clamp it would become an enormous insert instead of a plain test failure.
        out.insert(out.end(), static_cast<std::size_t>(std::max(r.Count, 0)), r.Value);
    }
    return out;
}

// What the byte form makes of a value.
std::uint8_t ExpectedByte(double v, TMUZColDataLayoutFormat layout)
{
    if (v == M)
        return 255;
    if (layout == cdlfFlt8) {
        // Written as a negated comparison so that NaN, for which every comparison is false, also
        // gives 255. The bound lies just under the int64 limit of about 9.22e18, which keeps the
        // cast below defined.
        if (!(std::fabs(v) < 9e18))
            return 255;
        // nearbyint rounds halves to even in the default rounding mode: 2.5 gives 2 and 3.5 gives
        // 4. The outer cast then keeps only the low byte, so 256 becomes 0.
        return static_cast<std::uint8_t>(static_cast<std::int64_t>(std::nearbyint(v)));
    }
    // Only the low 8 bits survive: 300 gives 44, -128 gives 128 and -300 gives 212. The byte form
    // therefore does not tell values apart that differ by a multiple of 256.
    return static_cast<std::uint8_t>(static_cast<std::int64_t>(v));
}

// Values each layout can hold, extremes and the missing value among them; the first three
// are the most common in the generated columns.
std::vector<double> Palette(TMUZColDataLayoutFormat layout)
{
    // Each integer layout reserves its highest code for the missing value, so the largest palette
    // value is one below it: 254 for cdlfUInt1, 126 for cdlfSInt1. The order matters, because
    // callers use only a leading part of the list when a compression can name few values.
    switch (layout) {
    case cdlfBit2: return {0, M, 2, 1};
    case cdlfBit4: return {0, 14, M, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    case cdlfUInt1: return {0, 254, M, 1, 128, 17};
    case cdlfUInt2: return {0, 65534, M, 300, 1, 255};
    case cdlfUInt4: return {0, 4294967294.0, M, 65535, 70000, 1};
    case cdlfSInt1: return {0, -128, M, 126, -1, 5};
    case cdlfSInt2: return {0, -32768, M, 32766, -300, 7};
    case cdlfSInt4: return {0, -2147483648.0, M, 2147483646.0, -1, 123456};
    case cdlfFlt8: return {0.0, 2.5, M, -1.5, 3.5, 1e300, 0.1, -7.0};
    }
    return {};
}

// How many different values the codes of a compression can name; a column with more of them makes
// the writer throw.
std::size_t DistinctCapacity(TMUZColDataCompressionFormat c)
{
    // The limits follow from the code bits. A unit of RLE_1_2 is 0 or 1 for runs of V[0], 2 for
    // V[1] and 3 for V[2], so 3 values. A nibble of RLE_1_4 has 8 codes for singles besides the
    // run value, so 9. RLE_3_4 has three run values and four singles, so 7.
    switch (c) {
    case cdcfRLE_1_2: return 3;
    case cdcfRLE_1_4: return 9;
    case cdcfRLE_3_4: return 7;
    case cdcfIDX_1: return 2;
    case cdcfIDX_2: return 4;
    // Stands for "no limit that matters": the caller takes the minimum with the palette size,
    // which is 16 at most, and that just fits the 16 indexes of a 4-bit code.
    default: return 1000;
    }
}

// A column of runs of random length over the first `distinct` palette values, with runs
// longer than every run code can cover.
std::vector<double> MakeColumn(const std::vector<double>& palette, std::size_t distinct,
                               std::size_t records, unsigned seed)
{
    // The generator is seeded from the argument alone, so a failing column can be reproduced from
    // its layout, compression and record count.
    std::mt19937 rng(seed);
    std::vector<double> col;
    while (col.size() < records) {
        // Three picks out of four come from the first three palette values, the fourth from all
        // distinct ones. This makes the early values frequent while the rarer ones still turn up
        // in a long column.
        const std::size_t pick = rng() % 4 == 0 ? rng() % distinct : rng() % std::min<std::size_t>(3, distinct);
        // One run in eight is up to 300 records long and the others are up to 5, so that single
        // codes, short runs and runs that need several codes are mixed in one block.
        std::size_t len = rng() % 8 == 0 ? 1 + rng() % 300 : 1 + rng() % 5;
        // Cuts the last run so that the column ends at exactly the wanted record count. The loop
        // condition keeps the remainder above 0, so a run is never empty.
        len = std::min(len, records - col.size());
        col.insert(col.end(), len, palette[pick]);
    }
    return col;
}

// ---- round trips -----------------------------------------------------------------------------

TEST(ColumnBlock, RoundTripsEveryLayoutAndCompression)
{
    for (int layout = 0; layout < MUZColLayoutCount; ++layout) {
        for (int comp = 0; comp < MUZColCompressionCount; ++comp) {
            const auto lf = static_cast<TMUZColDataLayoutFormat>(layout);
            const auto cf = static_cast<TMUZColDataCompressionFormat>(comp);
            const std::vector<double> palette = Palette(lf);
            // Both limits apply: the layout must be able to hold the values and the compression
            // must be able to name them. cdlfBit4 with cdcfIDX_2, for example, uses the first 4 of
            // its 16 palette values.
            const std::size_t distinct = std::min(palette.size(), DistinctCapacity(cf));
            for (std::size_t records : {std::size_t(0), std::size_t(1), std::size_t(5000)}) {
                SCOPED_TRACE(std::string(ColDataLayoutName(layout)) + " " +
                             ColDataCompressionName(comp) + " records " + std::to_string(records));
                std::vector<double> col = MakeColumn(palette, distinct, records, 7u * layout + comp);
                // The single record takes the third palette value, which is the missing value in
                // every palette but that of cdlfBit2. A compression limited to two values falls
                // back to the second one.
                if (records == 1)
                    col = {palette[std::min<std::size_t>(2, distinct - 1)]};
                const Bytes block = EncodeColumnBlock(col, lf, cf);
                const auto r = static_cast<std::int32_t>(records);

                const std::vector<double> doubles = Doubles(block, r);
                ASSERT_EQ(doubles.size(), col.size());
                // Compared as raw bytes rather than with ==, so that a changed sign of zero or any
                // other changed bit would show.
                for (std::size_t i = 0; i < col.size(); ++i)
                    ASSERT_EQ(std::memcmp(&doubles[i], &col[i], 8), 0) << "record " << i;

                // The table form, where the block has a table: each record's table entry is
                // its value, bit for bit.
                Bytes indexes(col.size());
                std::vector<double> table;
                // The index form answers false when the block has no value table, which must
                // happen for uncompressed blocks and for no others; the two branches check both
                // directions.
                if (DecodeColumnToIndexes(block, indexes, table, r)) {
                    EXPECT_NE(comp, cdcfNoCompression);
                    for (std::size_t i = 0; i < col.size(); ++i) {
                        // This must be an ASSERT: the next line uses the index to read the table,
                        // and a bad one would read behind its end.
                        ASSERT_LT(indexes[i], table.size()) << "record " << i;
                        ASSERT_EQ(std::memcmp(&table[indexes[i]], &col[i], 8), 0) << "record " << i;
                    }
                } else {
                    EXPECT_EQ(comp, cdcfNoCompression);
                }

                Bytes expected(col.size());
                for (std::size_t i = 0; i < col.size(); ++i)
                    expected[i] = ExpectedByte(col[i], lf);
                EXPECT_EQ(ByteForm(block, r), expected);

                TMUZColRunArr runs;
                const int count = DecodeColumnToRuns(block, runs, r);
                // The return value and the array length must agree. The one answer that departs
                // from this, -1 for an unknown mode, has its own test further down.
                EXPECT_EQ(count, static_cast<int>(runs.size()));
                EXPECT_EQ(ExpandRuns(runs), expected);
                // Plain and index-coded blocks carry no run information, and the reader does not
                // join equal neighbours. The comparison relies on the order of the enumeration,
                // where the index and zlib kinds follow the run-length kinds.
                if (comp == cdcfNoCompression || comp >= cdcfIDX_1) {
                    EXPECT_EQ(runs.size(), records); // one run per record
                }
            }
        }
    }
}

// A run-length code has a longest run, so the writer has to spend several codes on a longer one
// and the readers have to join the pieces without losing or doubling a record.
TEST(ColumnBlock, LongRunsSplitAcrossCodes)
{
    // Runs far beyond what one code covers, and one longer than RLE_1_16's longest.
    std::vector<double> col(70000, 0.0);
    // These two values split the zeros into runs of 5, 39994 and 29999 records. RLE_1_16 keeps its
    // run length minus one in 15 bits and so ends at 32768, which makes the middle run too long
    // for one code.
    col[5] = 1;
    col[40000] = M;
    for (int comp = cdcfRLE_1_2; comp <= cdcfRLE_3_8; ++comp) {
        SCOPED_TRACE(ColDataCompressionName(comp));
        const Bytes block =
            EncodeColumnBlock(col, cdlfUInt1, static_cast<TMUZColDataCompressionFormat>(comp));
        EXPECT_EQ(Doubles(block, 70000), col);
        TMUZColRunArr runs;
        DecodeColumnToRuns(block, runs, 70000);
        EXPECT_EQ(ExpandRuns(runs), ByteForm(block, 70000));
    }
}

// The writer must refuse a value instead of wrapping or rounding it. The rows cover a layout's own
// code for missing, numbers just outside a range, a fraction, a negative number in an unsigned
// layout, and more distinct values than a compression can name.
TEST(ColumnBlock, WriterRejectsValuesTheLayoutCannotHold)
{
    struct Case {
        TMUZColDataLayoutFormat layout;
        TMUZColDataCompressionFormat comp;
        std::vector<double> values;
    } cases[] = {
        {cdlfBit2, cdcfNoCompression, {3}},     // the sentinel itself
        {cdlfUInt1, cdcfNoCompression, {255}},
        {cdlfSInt1, cdcfNoCompression, {127}},
        {cdlfSInt1, cdcfNoCompression, {-129}},
        {cdlfUInt2, cdcfNoCompression, {1.5}},
        {cdlfUInt4, cdcfNoCompression, {-1}},
        {cdlfUInt1, cdcfIDX_1, {1, 2, 3}},      // three values, one bit
        {cdlfUInt1, cdcfRLE_1_2, {0, 0, 1, 2, 3}},
    };
    for (const Case& c : cases)
        EXPECT_THROW(EncodeColumnBlock(c.values, c.layout, c.comp), std::invalid_argument)
            << ColDataLayoutName(c.layout) << " " << c.values.back();
}

// ---- the format's own examples ----------------------------------------------------------------

TEST(ColumnBlock, ReadsVariableLengthNumbers)
{
    struct Case {
        Bytes bytes;
        std::int32_t value;
        // The position expected after reading. It shows that the reader consumes only its own
        // bytes: the 0x99 behind 0xFE in the second row must stay unread.
        std::size_t end;
    } cases[] = {
        {{0x00}, 0, 1},
        {{0xFE, 0x99}, 254, 1},
        {{0xFF, 0x34, 0x12}, 4660, 3},
        {{0xFF, 0xFF, 0x00}, 255, 3},
        {{0xFF, 0xFE, 0xFF}, 65534, 3},
        {{0xFF, 0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12}, 0x12345678, 7},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, -1, 7},
    };
    for (const Case& c : cases) {
        std::size_t pos = 0;
        EXPECT_EQ(ReadColVarNumber(c.bytes, pos), c.value);
        EXPECT_EQ(pos, c.end);
        Bytes written;
        WriteColVarNumber(written, c.value);
        // The writer uses the shortest form: the same bytes wherever the case holds it.
        if (c.bytes.size() == c.end && c.end < 7) {
            EXPECT_EQ(written, c.bytes) << c.value;
        }
    }
    // One input for each form that can be cut: no byte at all, a 16-bit number with one byte, and
    // a 32-bit number with three bytes.
    for (const Bytes& cut : {Bytes{}, Bytes{0xFF, 0x01}, Bytes{0xFF, 0xFF, 0xFF, 1, 2, 3}}) {
        std::size_t pos = 0;
        EXPECT_THROW(ReadColVarNumber(cut, pos), EMUZColDataError);
    }
}

// Pins the stored bytes down independently of the writer, since a mistake made in the same way by
// writer and reader would pass the round trips.
TEST(ColumnBlock, DecodesHandWrittenBlocks)
{
    // A block begins with version and mode. Mode 1 goes on with layout, value count and the
    // values. Mode 2 goes on with layout, table size, compression, code length in bytes, the table
    // and then the codes. In {1, 2, 2, 3, 1, 1, 0, 1, 2, 0x39} the table is 0, 1, 2 and one code
    // byte follows.
    struct Case {
        const char* what;
        // Small units are read from the low bits up. 0x39 holds the units 1, 2, 3, 0: unit 1 is
        // two records of V[0], unit 2 is V[1] and unit 3 is V[2], giving 0, 0, 1, 2. The last unit
        // is left over once the four records are filled.
        Bytes block;
        // In RLE_3_4 the byte 0x9C starts with its low nibble 0xC, a single V[3] = 40. Nibble 9
        // has the upper bits 2 and the lower bits 1, so it is two records of V[2] = 30. The next
        // nibble, 0, gives one record of V[0] = 10.
        std::vector<double> expected;
    } cases[] = {
        {"UInt1 plain with a missing value", {1, 1, 2, 4, 1, 2, 1, 0xFF}, {1, 2, 1, M}},
        {"Bit2: 5 values in 2 bytes, 3 is missing", {1, 1, 0, 5, 0xE4, 0x01}, {0, 1, 2, M, 1}},
        {"Bit4 low nibble first", {1, 1, 1, 3, 0x2F, 0x0E}, {M, 2, 14}},
        {"SInt1 -128 is a value, 127 missing", {1, 1, 5, 3, 0x80, 0x7F, 0x7E}, {-128, M, 126}},
        {"SInt2", {1, 1, 6, 2, 0x00, 0x80, 0xFF, 0x7F}, {-32768, M}},
        {"UInt4 as unsigned", {1, 1, 4, 2, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         {4294967294.0, M}},
        {"SInt4", {1, 1, 7, 2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, {-1, M}},
        {"RLE_1_2 units 1, 2, 3", {1, 2, 2, 3, 1, 1, 0, 1, 2, 0x39}, {0, 0, 1, 2}},
        {"RLE_1_8", {1, 2, 2, 3, 3, 4, 0, 1, 2, 0x04, 0x80, 0x02, 0x81},
         {0, 0, 0, 0, 0, 1, 0, 0, 0, 2}},
        {"RLE_3_8 unit 0x45 is 6 records of V[1]", {1, 2, 2, 3, 6, 1, 10, 20, 30, 0x45},
         {20, 20, 20, 20, 20, 20}},
        {"RLE_3_4 single and runs", {1, 2, 2, 4, 5, 2, 10, 20, 30, 40, 0x9C, 0x00},
         {40, 30, 30, 10}},
        {"RLE_1_16 long run and single", {1, 2, 2, 2, 4, 3, 7, 9, 0x00, 0x02, 0x80},
         {7, 7, 7, 9}},
        {"a run is clipped at the record count", {1, 2, 2, 1, 3, 1, 5, 0x7F}, {5, 5, 5}},
        {"IDX_1 bit 0 first", {1, 2, 2, 2, 7, 1, 4, 8, 0x05}, {8, 4, 8, 4}},
        {"IDX_2", {1, 2, 2, 3, 8, 1, 4, 8, 0xFF, 0x24}, {4, 8, M, 4}},
        {"IDX_4", {1, 2, 2, 2, 9, 2, 4, 8, 0x10, 0x01}, {4, 8, 8}},
        {"IDX_8", {1, 2, 5, 2, 10, 3, 0x80, 0x7F, 1, 0, 1}, {M, -128, M}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The expected values set the record count, so the padding bits of a last code byte, or
        // the rest of a run that is too long, must not add records.
        const auto r = static_cast<std::int32_t>(c.expected.size());
        EXPECT_EQ(Doubles(c.block, r), c.expected);
        Bytes expected;
        for (double v : c.expected)
            expected.push_back(v == M ? 255 : static_cast<std::uint8_t>(static_cast<std::int64_t>(v)));
        EXPECT_EQ(ByteForm(c.block, r), expected);
        TMUZColRunArr runs;
        DecodeColumnToRuns(c.block, runs, r);
        EXPECT_EQ(ExpandRuns(runs), expected);
    }
}

TEST(ColumnBlock, SkipsTableEntriesNoCodeReaches)
{
    // An IDX_1 table of 1000 values: only the first two can be picked, but the code stream
    // still starts behind the whole table.
    Bytes block = {1, 2, 2, 0xFF, 0xE8, 0x03, 7, 1};
    // The table values run from 10 to 209, so none of them is 255, the missing value of this
    // layout.
    for (int i = 0; i < 1000; ++i)
        block.push_back(static_cast<std::uint8_t>(10 + i % 200));
    // The bits of 0x02 from the lowest up are 0, 1, 0, which pick 10, 11 and 10.
    block.push_back(0x02);
    EXPECT_EQ(Doubles(block, 3), (std::vector<double>{10, 11, 10}));
    // The head still announces one code byte, but only table bytes are left. A reader that looked
    // for codes right behind the two reachable entries would wrongly accept this block.
    block.pop_back();
    EXPECT_THROW(Doubles(block, 3), EMUZColDataError);
}

TEST(ColumnBlock, RunFormHasOneRunPerCode)
{
    // RLE_1_8 over 10 records: run of 5, single, run of 3, single; the 127-record run code at
    // the end of a 3-record block gives a run of 3, not 128.
    struct Case {
        Bytes block;
        std::int32_t records;
        std::vector<std::pair<int, int>> runs;
    } cases[] = {
        {{1, 2, 2, 3, 3, 4, 0, 1, 2, 0x04, 0x80, 0x02, 0x81}, 10, {{0, 5}, {1, 1}, {0, 3}, {2, 1}}},
        {{1, 2, 2, 1, 3, 1, 5, 0x7F}, 3, {{5, 3}}},
        {{1, 1, 2, 2, 7, 7}, 2, {{7, 1}, {7, 1}}},
    };
    for (const Case& c : cases) {
        TMUZColRunArr runs;
        ASSERT_EQ(DecodeColumnToRuns(c.block, runs, c.records), static_cast<int>(c.runs.size()));
        for (std::size_t i = 0; i < c.runs.size(); ++i) {
            EXPECT_EQ(runs[i].Value, c.runs[i].first);
            EXPECT_EQ(runs[i].Count, c.runs[i].second);
        }
    }
}

// Besides rounding, this fixes what happens out of range: 256.0 wraps to 0 and -1.0 to 255, while
// the missing value, NaN and magnitudes beyond the 64-bit integers become 255. A 255 in the byte
// form is therefore not proof of a missing value in a float column.
TEST(ColumnBlock, ByteFormRoundsFloatsHalfToEven)
{
    const std::vector<double> values = {2.5, 3.5, -0.5, 1.49, 256.0, -1.0, M, 1e300,
                                        std::nan(""), -1.6e308};
    const Bytes expected = {2, 4, 0, 1, 0, 255, 255, 255, 255, 255};
    EXPECT_EQ(ByteForm(EncodeColumnBlock(values, cdlfFlt8, cdcfNoCompression), 10), expected);
}

// In this compression the code stream is a zlib stream that inflates to one table index per
// record: 0, 1, 1, 0, 2 over the table 10, 20, 30 gives 10, 20, 20, 10, 30.
TEST(ColumnBlock, ZlibStreamInflatesToTheRecords)
{
    const Bytes indexes = {0, 1, 1, 0, 2};
    const Bytes z = ZlibCompress(indexes);
    // The compressed size goes into the head as a one-byte number, which is right only while it
    // stays below 255; five indexes are far from that.
    Bytes block = {1, 2, 2, 3, 11, static_cast<std::uint8_t>(z.size()), 10, 20, 30};
    block.insert(block.end(), z.begin(), z.end());
    EXPECT_EQ(Doubles(block, 5), (std::vector<double>{10, 20, 20, 10, 30}));
    // The inflated size must equal the record count exactly, so the same block fails for one
    // record fewer and for one more, with the inflate error and not the column-data error.
    EXPECT_THROW(Doubles(block, 4), EInflateError); // inflates to more than the block
    EXPECT_THROW(Doubles(block, 6), EInflateError); // and to fewer
    TMUZColRunArr runs;
    EXPECT_EQ(DecodeColumnToRuns(block, runs, 5), 5);
    EXPECT_EQ(ExpandRuns(runs), (Bytes{10, 20, 20, 10, 30}));
}

TEST(ColumnBlock, LongZlibStreamsNameTheFirstBadIndex)
{
    // A long zlib block is expanded in place in the output; a bad index deep inside it is
    // still reported by the first one, and a good block comes out whole in both forms.
    ScopedLanguage lang("enu");
    Bytes indexes(5000);
    // Gives the repeating pattern 0, 1, 2, 0, 1, 2, 0. It stays within the three table entries and
    // repeats every 7 records, so 5000 indexes compress to a short stream.
    for (std::size_t i = 0; i < indexes.size(); ++i)
        indexes[i] = static_cast<std::uint8_t>(i % 7 % 3);
    const auto block = [](const Bytes& codes) {
        const Bytes z = ZlibCompress(codes);
        // Guards the one-byte length in the head below. It is an EXPECT because an ASSERT returns
        // without a value, which does not compile in a lambda that returns the block.
        EXPECT_LT(z.size(), 128u);
        Bytes b = {1, 2, 2, 3, 11, static_cast<std::uint8_t>(z.size()), 10, 20, 30};
        b.insert(b.end(), z.begin(), z.end());
        return b;
    };
    std::vector<double> expected;
    Bytes expectedBytes;
    for (std::uint8_t u : indexes) {
        // Follows the table 10, 20, 30: index 0 gives 10 and index 2 gives 30.
        expected.push_back(10.0 * (u + 1));
        expectedBytes.push_back(static_cast<std::uint8_t>(10 * (u + 1)));
    }
    EXPECT_EQ(Doubles(block(indexes), 5000), expected);
    EXPECT_EQ(ByteForm(block(indexes), 5000), expectedBytes);
    Bytes positions(5000);
    std::vector<double> table;
    ASSERT_TRUE(DecodeColumnToIndexes(block(indexes), positions, table, 5000));
    EXPECT_EQ(positions, indexes);
    EXPECT_EQ(table, (std::vector<double>{10, 20, 30}));

    Bytes bad = indexes;
    // Two different bad indexes are needed to see which one is reported. The message must name 7,
    // the one of the earlier record, and not the larger 9 behind it.
    bad[3000] = 7;
    bad[4000] = 9;
    // Every form: the doubles, the bytes, and the table positions, which stay in place.
    const std::vector<std::pair<const char*, std::function<void()>>> forms = {
        {"doubles", [&] { Doubles(block(bad), 5000); }},
        {"bytes", [&] { ByteForm(block(bad), 5000); }},
        {"positions", [&] { DecodeColumnToIndexes(block(bad), positions, table, 5000); }},
    };
    for (const auto& [form, decode] : forms) {
        try {
            decode();
            ADD_FAILURE() << form << " accepted a bad index";
        } catch (const EMUZColDataError& e) {
            EXPECT_NE(std::string(e.what()).find("Index 7 lies beyond the table of 3"),
                      std::string::npos)
                << form << ": " << e.what();
        }
    }
}

// ---- corrupt blocks -------------------------------------------------------------------------

TEST(ColumnBlock, RejectsCorruptBlocks)
{
    ScopedLanguage lang("enu");
    using Check = std::function<void(const Bytes&, std::int32_t)>;
    // Three good indexes 0, 1, 0, put behind a table of one value: the stream itself inflates
    // correctly, and only the table check can reject index 1.
    const Bytes z = ZlibCompress(Bytes{0, 1, 0});
    Bytes zlibBadIndex = {1, 2, 2, 1, 11, static_cast<std::uint8_t>(z.size()), 5};
    zlibBadIndex.insert(zlibBadIndex.end(), z.begin(), z.end());
    // The stream starts with a regular two-byte zlib header, but the data behind it is invalid, so
    // the failure comes from inflating and not from the column reader.
    Bytes zlibGarbage = {1, 2, 2, 1, 11, 4, 5, 0x78, 0x9C, 0xFF, 0xFF};

    // Each row damages one thing. The expected text also fixes the numbers in the message: for
    // "RLE_1_2 units end early" the byte 0x00 holds four units of one record each, so the stream
    // ends before record 5 of 9.
    struct Case {
        const char* what;
        Bytes block;
        std::int32_t records;
        const char* message; // a part of the English message; empty: not an EMUZColDataError
    } cases[] = {
        {"nothing at all", {}, 1, "incomplete"},
        {"head cut short", {1, 1}, 1, "incomplete"},
        {"mode 2 without its compression", {1, 2, 2, 1}, 1, "incomplete"},
        {"layout code 9", {1, 1, 9, 1, 0}, 1, "Unknown column block format"},
        {"compression code 0", {1, 2, 2, 1, 0, 0, 5}, 1, "Unknown column block format"},
        {"compression code 12", {1, 2, 2, 1, 12, 0, 5}, 1, "Unknown column block format"},
        {"more values than records", {1, 1, 2, 3, 1, 2, 3}, 2, "holds 3 values"},
        {"fewer values than records", {1, 1, 2, 1, 1}, 2, "holds 1 values"},
        {"negative value count", {1, 1, 2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 1, "Invalid number -1"},
        {"huge value count", {1, 1, 8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0}, 0x7FFFFFFF, "incomplete"},
        {"values cut short", {1, 1, 3, 2, 1, 0, 2}, 2, "incomplete"},
        {"negative code length", {1, 2, 2, 1, 3, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80, 5}, 1, "Invalid number"},
        {"code stream cut short", {1, 2, 2, 1, 3, 5, 5, 0x00}, 1, "incomplete"},
        {"RLE single beyond the table", {1, 2, 2, 2, 3, 1, 5, 6, 0x85}, 1, "Index 6 lies beyond the table of 2"},
        {"RLE run with an empty table", {1, 2, 2, 0, 3, 1, 0x00}, 1, "Index 0 lies beyond the table of 0"},
        {"RLE_3 run value beyond the table", {1, 2, 2, 2, 6, 1, 5, 6, 0x80}, 1, "Index 2"},
        {"RLE codes end early", {1, 2, 2, 1, 3, 1, 5, 0x01}, 3, "ends before record 3 of 3"},
        {"RLE_1_16 run without its second byte", {1, 2, 2, 1, 4, 1, 5, 0x00}, 1, "ends before record 1"},
        {"RLE_1_2 units end early", {1, 2, 2, 1, 1, 1, 5, 0x00}, 9, "ends before record 5 of 9"},
        {"IDX_2 index beyond the table", {1, 2, 2, 3, 8, 1, 1, 2, 3, 0xC0}, 4, "Index 3 lies beyond the table of 3"},
        {"IDX_1 with a one-value table", {1, 2, 2, 1, 7, 1, 9, 0x02}, 2, "Index 1"},
        {"IDX_8 index beyond the table", {1, 2, 2, 2, 10, 2, 1, 2, 0, 9}, 2, "Index 9"},
        {"IDX_4 stream too short", {1, 2, 2, 2, 9, 1, 1, 2, 0x10}, 3, "ends before record 3"},
        {"zlib index beyond the table", zlibBadIndex, 3, "Index 1 lies beyond the table of 1"},
        {"zlib garbage", zlibGarbage, 1, ""},
        {"negative record count", {1, 1, 2, 0}, -1, "Invalid record count"},
    };
    const std::pair<const char*, Check> forms[] = {
        {"doubles", [](const Bytes& b, std::int32_t r) { Doubles(b, r); }},
        {"bytes", [](const Bytes& b, std::int32_t r) { ByteForm(b, r); }},
        {"runs", [](const Bytes& b, std::int32_t r) { TMUZColRunArr runs; DecodeColumnToRuns(b, runs, r); }},
    };
    for (const Case& c : cases) {
        // Every damaged block goes through three readers, which must all refuse it with the same
        // message part.
        for (const auto& [form, decode] : forms) {
            SCOPED_TRACE(std::string(c.what) + " as " + form);
            // Records above the block's buffer size are only given to the run form, which
            // needs no output buffer of that size.
            const std::int32_t r = (std::string(form) != "runs" && c.records > 100000) ? 1 : c.records;
            // Skips the double and byte forms for the row with 0x7FFFFFFF records, since running
            // them with another count would test a different error.
            if (r != c.records)
                continue;
            try {
                decode(c.block, r);
                ADD_FAILURE() << "accepted";
            } catch (const EMUZColDataError& e) {
                EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
                // Searching for an empty text succeeds at once, so the check above would accept
                // any column error in a row that expects an inflate error. This line rejects that.
                EXPECT_NE(*c.message, '\0') << e.what();
            } catch (const EInflateError&) {
                EXPECT_EQ(*c.message, '\0');
            }
        }
    }
}

TEST(ColumnBlock, RejectsCorruptCodesInLongBlocks)
{
    // Long blocks of the 2- and 4-bit kinds take a faster path; a bad code deep inside them,
    // or a stream that ends early, must be caught there too.
    ScopedLanguage lang("enu");
    // The good code bytes are runs of V[0] only. A unit 1 of RLE_1_2 is 2 records, so 0x55 is 8; a
    // nibble 7 of RLE_1_4 is 8 records, so 0x77 is 16; a nibble 3 of RLE_3_4 is 4 records, so 0x33
    // is 8.
    struct Case {
        TMUZColDataCompressionFormat comp;
        std::uint8_t fill;         // a valid code byte
        std::size_t perByte;       // records it stands for
        // With all bits set, each unit names the highest entry of its kind: 2 for RLE_1_2, 8 for
        // RLE_1_4 and 6 for RLE_3_4. All of them lie beyond the table of two.
        std::uint8_t bad;          // a code byte naming a missing table entry
        const char* badMessage;
    } cases[] = {
        {cdcfRLE_1_2, 0x55, 8, 0xFF, "Index 2 lies beyond the table of 2"},
        {cdcfRLE_1_4, 0x77, 16, 0xFF, "Index 8 lies beyond the table of 2"},
        {cdcfRLE_3_4, 0x33, 8, 0xFF, "Index 6 lies beyond the table of 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ColDataCompressionName(c.comp));
        const std::size_t length = 1000;
        // An index equal to the length matches no code byte and so gives an undamaged block.
        auto block = [&](std::size_t badAt) {
            // The code length 1000 is written in the three-byte form: 0xFF, then the low and the
            // high byte.
            Bytes b = {1, 2, 2, 2, c.comp, 0xFF, static_cast<std::uint8_t>(length),
                       static_cast<std::uint8_t>(length >> 8), 5, 6};
            for (std::size_t i = 0; i < length; ++i)
                b.push_back(i == badAt ? c.bad : c.fill);
            return b;
        };
        const auto all = static_cast<std::int32_t>(length * c.perByte);
        const std::vector<double> good = Doubles(block(length), all);
        EXPECT_EQ(good, std::vector<double>(static_cast<std::size_t>(all), 5.0));

        // The first row puts a bad code at byte 600, so that many good codes go before it. The
        // second uses an undamaged block but asks for 100 records more than it holds, so the first
        // one lacking is record all + 1.
        const std::pair<std::int32_t, std::string> failures[] = {
            {all, c.badMessage},
            {all + 100, "ends before record " + std::to_string(all + 1)},
        };
        for (const auto& [records, message] : failures) {
            try {
                Doubles(block(records == all ? 600 : length), records);
                ADD_FAILURE() << "accepted " << message;
            } catch (const EMUZColDataError& e) {
                EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
            }
        }
    }
}

TEST(ColumnBlock, DecodesLongStretchesOfMixedCodes)
{
    // Long streams mixing stretches of single codes with runs, as the array decoders see them
    // in bulk; a single code naming a missing entry in the middle of a stretch, a record count
    // that cuts a run short and a stream that ends early must all come out as in the exact
    // walk.
    ScopedLanguage lang("enu");
    // One repetition decodes as listed in values. For RLE_1_8, nine bytes 0x81 are nine times V[2]
    // = 7, 0x02 is three times V[0] = 5, 0x80 is V[1] = 6, and 0x7F is 128 times 5, which makes
    // 141 records.
    struct Case {
        TMUZColDataCompressionFormat comp;
        Bytes pattern;              // code bytes, repeated
        std::vector<double> values; // what one repetition decodes to (table 5, 6, 7, 8)
        // Index 4 is the first one behind the table of four. In RLE_1_8 and RLE_1_16 the code 0x80
        // + k names V[k + 1], so it is 0x83; in RLE_3_8 the code 0xC0 + k names V[k + 3], so it is
        // 0xC1.
        std::uint8_t bad;           // a single code naming table entry 4
    };
    auto fives = [](std::size_t n) { return std::vector<double>(n, 5.0); };
    auto join = [](std::initializer_list<std::vector<double>> parts) {
        std::vector<double> v;
        for (const auto& p : parts)
            v.insert(v.end(), p.begin(), p.end());
        return v;
    };
    // RLE_1_4 reads the low nibble first: 0x98 is V[1] = 6, then V[2] = 7. RLE_1_16 keeps the high
    // byte of a run first: 01 00 is 256, one less than its 257 records.
    const Case cases[] = {
        {cdcfRLE_1_4,
         {0x98, 0x88, 0x88, 0xA8, 0x02, 0x88, 0x88, 0x88, 0x88, 0x70},
         join({{6, 7, 6, 6, 6, 6, 6, 8}, fives(4), {6, 6, 6, 6, 6, 6, 6, 6}, fives(9)}),
         0xB8},
        {cdcfRLE_1_8,
         {0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x02, 0x80, 0x7F},
         join({std::vector<double>(9, 7.0), fives(3), {6}, fives(128)}),
         0x83},
        {cdcfRLE_3_8,
         {0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0x45, 0x83, 0x3F},
         join({std::vector<double>(9, 8.0), std::vector<double>(6, 6.0),
               std::vector<double>(4, 7.0), fives(64)}),
         0xC1},
        {cdcfRLE_1_16,
         {0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x00, 0x02, 0x80, 0x01, 0x00},
         join({std::vector<double>(9, 7.0), fives(3), {6}, fives(257)}),
         0x83},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ColDataCompressionName(c.comp));
        const std::size_t reps = 50;
        // Between 500 and 700 code bytes, depending on the pattern, so the length always needs the
        // three-byte number form that the block head below writes.
        const std::size_t length = reps * c.pattern.size();
        auto block = [&](std::size_t badAt) {
            Bytes b = {1, 2, 2, 4, c.comp, 0xFF, static_cast<std::uint8_t>(length),
                       static_cast<std::uint8_t>(length >> 8), 5, 6, 7, 8};
            for (std::size_t i = 0; i < length; ++i)
                b.push_back(i == badAt ? c.bad : c.pattern[i % c.pattern.size()]);
            return b;
        };
        std::vector<double> all;
        for (std::size_t k = 0; k < reps; ++k)
            all.insert(all.end(), c.values.begin(), c.values.end());
        const auto total = static_cast<std::int32_t>(all.size());
        // An exact record count, so that the whole stream is used up to its last code. The next
        // check stops short of it instead.
        EXPECT_EQ(Doubles(block(length), total), all);
        // Cut inside the last long run.
        EXPECT_EQ(Doubles(block(length), total - 37),
                  std::vector<double>(all.begin(), all.end() - 37));
        Bytes bytes(all.size());
        std::transform(all.begin(), all.end(), bytes.begin(),
                       [](double v) { return static_cast<std::uint8_t>(v); });
        EXPECT_EQ(ByteForm(block(length), total), bytes);

        const std::pair<std::int32_t, std::string> failures[] = {
            {total, "Index 4 lies beyond the table of 4"},
            {total + 100, "ends before record " + std::to_string(total + 1)},
        };
        for (const auto& [records, message] : failures) {
            // The bad code sits in the fourth code of a stretch of singles, mid-stream.
            const std::size_t badAt = records == total ? 20 * c.pattern.size() + 3 : length;
            // The double and the byte decoder must report the same error, down to the record
            // number.
            for (bool asBytes : {false, true}) {
                try {
                    if (asBytes)
                        ByteForm(block(badAt), records);
                    else
                        Doubles(block(badAt), records);
                    ADD_FAILURE() << "accepted " << message;
                } catch (const EMUZColDataError& e) {
                    EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
                }
            }
        }
    }
}

TEST(ColumnBlock, OtherVersionsAndModes)
{
    // Both blocks differ from a valid one-record block in a single byte: the first byte is the
    // version and the second the mode.
    const Bytes version2 = {2, 1, 2, 1, 5};
    const Bytes mode3 = {1, 3, 2, 1, 5};
    std::vector<double> out(1, 42.0);
    EXPECT_THROW(DecodeColumnToDoubles(version2, out, 1), EVERErr);
    TMUZColRunArr runs;
    // An unknown version raises an error in the run form too, although an unknown mode does not.
    EXPECT_THROW(DecodeColumnToRuns(version2, runs, 1), EVERErr);
    EXPECT_THROW(DecodeColumnToDoubles(mode3, out, 1), EMUZColDataError);
    Bytes bytes(1);
    EXPECT_THROW(DecodeColumnToBytes(mode3, bytes, 1), EMUZColDataError);
    // For an unknown mode the run form answers -1 with an empty array instead of raising, so a
    // caller must check the sign before it uses the count.
    EXPECT_EQ(DecodeColumnToRuns(mode3, runs, 1), -1);
    EXPECT_TRUE(runs.empty());
}

// The buffer may be larger than the record count but not smaller; the size is checked against the
// records asked for.
TEST(ColumnBlock, RefusesAnOutputSmallerThanTheRecords)
{
    const Bytes block = {1, 1, 2, 3, 1, 2, 3};
    std::vector<double> out(2, 0.0);
    EXPECT_THROW(DecodeColumnToDoubles(block, out, 3), EMUZColDataError);
    Bytes bytes(2);
    EXPECT_THROW(DecodeColumnToBytes(block, bytes, 3), EMUZColDataError);
    // A larger buffer keeps what lies behind the block's records.
    std::vector<double> wide(5, 42.0);
    DecodeColumnToDoubles(block, wide, 3);
    EXPECT_EQ(wide, (std::vector<double>{1, 2, 3, 42, 42}));
}

// ---- column directory -----------------------------------------------------------------------

TEST(ColumnDirectory, DecodesFrontCodedNames)
{
    // In the fourth row, "age" is followed by 0x84, which keeps 3 characters, and 'x', giving
    // "agex". "sex" has no count byte. Then 0x82 keeps one character and 0x80 ends the name
    // without adding one, giving "s".
    struct Case {
        Bytes inflated;
        std::int32_t count;
        TDynStringArr names;
    } cases[] = {
        {{'a', 'b', 'c' | 0x80, 0x83, 'd' | 0x80}, 2, {"abc", "abd"}},
        {{'a', 'b', 'c' | 0x80, 0x81, 'x' | 0x80}, 2, {"abc", "x"}},
        {{0xE1, 'b', 'c' | 0x80}, 2, {"a", "bc"}},
        {{0x80, 0x81, 0x80}, 2, {"", ""}},
        {{0x61, 0x67, 0xE5, 0x84, 0xF8, 0x73, 0x65, 0xF8, 0x82, 0x80}, 4, {"age", "agex", "sex", "s"}},
        {{'a', 'b' | 0x80, 0x80, 'c' | 0x80}, 2, {"ab", "abc"}},        // 0x80 keeps the whole name
        {{'a', 'b' | 0x80, 0x8A, 'c' | 0x80}, 2, {"ab", "abc"}},        // and so does a long count
        {{'A', 'B' | 0x80, 'Q', '1' | 0x80}, 2, {"ab", "q1"}},          // lower-cased
        {{'a', 'b' | 0x80, 'c', 'd' | 0x80}, 1, {"ab"}},                // extra entries ignored
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeColumnNames(c.inflated, c.count), c.names);

    EXPECT_THROW(DecodeColumnNames(Bytes{'a', 'b'}, 1), EMUZColDataError); // no last byte
    EXPECT_THROW(DecodeColumnNames(Bytes{'a' | 0x80}, 2), EMUZColDataError);
    EXPECT_THROW(DecodeColumnNames(Bytes(300, 'a'), 1), EMUZColDataError); // over 255 characters
}

// Each offset is stored as the difference from the one before: 10, then 10 + 5 = 15, then 15 + 256
// = 271, where 256 is the three-byte form FF 00 01. A difference may be negative, as the -10 from
// 200 to 190 shows.
TEST(ColumnDirectory, DecodesOffsetDifferences)
{
    EXPECT_EQ(DecodeColumnOffsets(Bytes{10, 5, 0xFF, 0x00, 0x01}, 3), (TDynLongintArr{10, 15, 271}));
    EXPECT_EQ(DecodeColumnOffsets(Bytes{200, 0xFF, 0xFF, 0xFF, 0xF6, 0xFF, 0xFF, 0xFF}, 2),
              (TDynLongintArr{200, 190}));
    EXPECT_THROW(DecodeColumnOffsets(Bytes{10, 5}, 3), EMUZColDataError);
}

TEST(ColumnDirectory, ReadsWhatTheWriterWrote)
{
    // The columns are listed out of order on purpose, and some names are the beginning of others,
    // so that both the sorting and the shared prefixes of stored names are used.
    const std::vector<std::pair<std::string, Bytes>> columns = {
        {"sex", EncodeColumnBlock(std::vector<double>{1, 2, 2}, cdlfBit2, cdcfNoCompression)},
        {"age", EncodeColumnBlock(std::vector<double>{30, M, 45}, cdlfUInt1, cdcfIDX_2)},
        {"agex", EncodeColumnBlock(std::vector<double>{0, 0, 1}, cdlfUInt1, cdcfRLE_1_8)},
        {"s", EncodeColumnBlock(std::vector<double>{0.5, 1, 2}, cdlfFlt8, cdcfNoCompression)},
    };
    const TDataBlockImage image = BuildDataBlock(columns, 40);
    TMUZColPosArr dir;
    ReadBlockColumnDirectory(image.Bytes, image.Place, dir);
    ASSERT_EQ(dir.size(), 4u);
    const char* sorted[] = {"age", "agex", "s", "sex"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(dir[i].Name, sorted[i]);
        // The directory is sorted and the source list is not, so the source block has to be found
        // by name and not by position.
        const auto& [name, block] =
            *std::find_if(columns.begin(), columns.end(), [&](auto& c) { return c.first == sorted[i]; });
        // The span runs from the column's offset to the end of the whole image, not just of this
        // column. The decoder has to find the end of its block from the block's own head.
        EXPECT_EQ(Doubles(std::span(image.Bytes).subspan(static_cast<std::size_t>(dir[i].Offset)), 3),
                  Doubles(block, 3)) << name;
    }

    const TDataBlockImage none = BuildDataBlock({}, 40);
    // The array still holds the four entries read above, so this also shows that reading an empty
    // directory clears it.
    ReadBlockColumnDirectory(none.Bytes, none.Place, dir);
    EXPECT_TRUE(dir.empty());
}

TEST(ColumnDirectory, RejectsCorruptDirectories)
{
    ScopedLanguage lang("enu");
    const std::vector<std::pair<std::string, Bytes>> columns = {
        {"a1", EncodeColumnBlock(std::vector<double>{1}, cdlfUInt1, cdcfNoCompression)},
        {"b2", EncodeColumnBlock(std::vector<double>{2}, cdlfUInt1, cdcfNoCompression)},
    };
    const TDataBlockImage good = BuildDataBlock(columns, 20);

    // Keeps the column blocks and replaces the directory behind them, to get entries the writer
    // would not produce from real columns but that are otherwise well formed.
    auto withDirectory = [&](const TMUZColPosArr& entries) {
        TDataBlockImage image = good;
        image.Bytes.resize(static_cast<std::size_t>(good.Place.OffsetsOffset));
        const TColDirectoryBlocks dir = EncodeColumnDirectory(entries);
        image.Place.ColumnCount = static_cast<std::int32_t>(entries.size());
        // The stored sizes leave out the 5-byte head of each directory block, hence the
        // subtraction here and for the names. The head includes the signature and, in its fifth
        // byte, the version.
        image.Place.OffsetsSize = static_cast<std::int32_t>(dir.Offsets.size() - 5);
        image.Bytes.insert(image.Bytes.end(), dir.Offsets.begin(), dir.Offsets.end());
        // Must be taken after the offsets are appended and before the names are, because the names
        // start where the image ends at this moment.
        image.Place.NamesOffset = static_cast<std::int32_t>(image.Bytes.size());
        image.Place.NamesSize = static_cast<std::int32_t>(dir.Names.size() - 5);
        image.Bytes.insert(image.Bytes.end(), dir.Names.begin(), dir.Names.end());
        return image;
    };
    // Changes a copy, so each case starts from the same good image and holds one fault only.
    auto edit = [&](const std::function<void(TDataBlockImage&)>& change) {
        TDataBlockImage image = good;
        change(image);
        return image;
    };

    // The "corrupt zlib" row alters byte 7 of the names block, which lies behind the 5-byte head
    // and the two-byte zlib header. The checks of signature and version therefore pass, and only
    // the inflating fails.
    struct Case {
        const char* what;
        TDataBlockImage image;
        const char* message; // empty: the exception is not an EMUZColDataError
    } cases[] = {
        {"negative column count", edit([](auto& i) { i.Place.ColumnCount = -1; }), "Invalid number -1"},
        {"more columns than entries", edit([](auto& i) { i.Place.ColumnCount = 3; }), "holds 2 of 3 entries"},
        {"offsets block beyond the block", edit([](auto& i) { i.Place.OffsetsOffset = 100000; }), "outside the block (offsets)"},
        {"negative names size", edit([](auto& i) { i.Place.NamesSize = -1; }), "outside the block (names)"},
        {"names block cut short", edit([](auto& i) { i.Bytes.pop_back(); }), "outside the block (names)"},
        {"duplicate column", withDirectory({{"a1", 20}, {"a1", 24}}), "\"a1\" appears more than once"},
        {"offset beyond the block", withDirectory({{"a1", 20}, {"b2", 5000}}), "\"b2\" lie outside the data block"},
        {"negative offset", withDirectory({{"a1", 20}, {"b2", -4}}), "\"b2\" lie outside the data block (offset -4)"},
        {"corrupt zlib", edit([](auto& i) { i.Bytes[static_cast<std::size_t>(i.Place.NamesOffset) + 7] ^= 0xFF; }), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts with a left-over entry, so that the check at the end of the loop shows that a
        // failed read leaves the directory empty and not with old or half-read columns.
        TMUZColPosArr dir{{"kept?", 1}};
        try {
            ReadBlockColumnDirectory(c.image.Bytes, c.image.Place, dir);
            ADD_FAILURE() << "accepted";
        } catch (const EMUZColDataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_NE(*c.message, '\0') << e.what();
        } catch (const EInflateError&) {
            EXPECT_EQ(*c.message, '\0');
        }
        EXPECT_TRUE(dir.empty());
    }

    // A changed signature and a changed version raise errors of their own types, so they stand
    // apart from the table above.
    TDataBlockImage badMagic = good;
    badMagic.Bytes[static_cast<std::size_t>(good.Place.OffsetsOffset)] ^= 1;
    TMUZColPosArr dir;
    EXPECT_THROW(ReadBlockColumnDirectory(badMagic.Bytes, badMagic.Place, dir), ESIGErr);
    TDataBlockImage badVersion = good;
    badVersion.Bytes[static_cast<std::size_t>(good.Place.NamesOffset) + 4] = 1;
    EXPECT_THROW(ReadBlockColumnDirectory(badVersion.Bytes, badVersion.Place, dir), EVERErr);
}

// The order is that of the plain bytes: 'B' is 0x42, '_' is 0x5F and 'a' is 0x61, so upper case
// goes before lower case, and a name goes before longer ones that begin with it.
TEST(ColumnDirectory, SortsByByteOrder)
{
    TMUZColPosArr dir = {{"b", 1}, {"_x", 2}, {"a1", 3}, {"a", 4}, {"B", 5}};
    SortColPosArr(dir);
    std::vector<std::string> names;
    for (const auto& e : dir)
        names.push_back(e.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"B", "_x", "a", "a1", "b"}));
}

// ---- merging directories into the record set's columns -------------------------------------------

std::vector<std::pair<std::string, TDynLongintArr>> Columns(const TMURColList& list)
{
    std::vector<std::pair<std::string, TDynLongintArr>> out;
    for (int i = 0; i < list.Count(); ++i)
        out.emplace_back(list.GetItem(i)->Name(), list.GetItem(i)->Offsets);
    return out;
}

// Each call adds the directory of one block: the block's index, the number of blocks, its entries
// and the position that is added to their offsets. "age" in block 2 gives 3000 + 11 = 3011.
TEST(ColumnList, MergesTheDirectoriesOfEveryBlock)
{
    TMURColList list;
    list.MergeBlockColumns(0, 3, {{"age", 10}, {"sex", 20}}, 1000);
    list.MergeBlockColumns(1, 3, {{"age", 10}, {"income", 30}}, 2000);
    list.MergeBlockColumns(2, 3, {{"age", 11}, {"sex", 21}, {"zone", 5}}, 3000);
    using C = std::vector<std::pair<std::string, TDynLongintArr>>;
    // Every column has one offset per block, with -1 where a block lacks it. "income" first
    // appears in block 1, so its place for block 0 must be filled with -1 afterwards. The list
    // stays sorted by name.
    EXPECT_EQ(Columns(list), (C{{"age", {1010, 2010, 3011}},
                                {"income", {-1, 2030, -1}},
                                {"sex", {1020, -1, 3021}},
                                {"zone", {-1, -1, 3005}}}));
    // The search ignores case, although the names in the list are lower case.
    EXPECT_EQ(list.FindCol("SEX"), list.GetItem(2));

    // A block index outside the record set's blocks changes nothing.
    list.MergeBlockColumns(3, 3, {{"new", 1}}, 0);
    list.MergeBlockColumns(-1, 3, {{"new", 1}}, 0);
    EXPECT_EQ(list.Count(), 4);

    // A copy keeps every column's offsets.
    auto copy = CopyObject(list);
    ASSERT_TRUE(copy);
    EXPECT_EQ(Columns(*copy), Columns(list));

    TMURColList far;
    // The sum 0x7FFFFFFF + 10 does not fit a 32-bit offset and must raise an error instead of
    // wrapping to a negative one, which could be taken for a column the block lacks.
    EXPECT_THROW(far.MergeBlockColumns(0, 1, {{"a", 10}}, 0x7FFFFFFF), EMUZColDataError);
}

} // namespace
