/*
 * Exercises the record-set storage layer from the bytes up: the two header formats first, then
 * whole sections built by the writer, then record-set objects and the column references that load
 * values from them. Header tests write a sound header, alter its fields or its bytes, and check
 * both the kind of error and that a failed read changes nothing. Section tests follow the links
 * from header to header and from block to block, decoding columns on the way. The object tests use
 * an in-memory record set in place of stored data, and its read counter shows whether a load
 * really reached it. Positions come in two kinds throughout: the link to the next record set is
 * absolute, while block links count from the start of the record-set header.
 */
#include "datakit/storage/recsets.h"

#include "datakit/storage/column_decoder.h"
#include "datakit/storage/column_directory.h"
#include "deflang/streams.h"
#include "framework/properties.h"
#include "support/lang_fixture.h"
#include "surveywriter/column_writer.h"
#include "surveywriter/recset_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

// Expected vectors containing this value are compared with ==, so the tests depend on it being
// equal to itself, which a NaN would not be.
constexpr double M = MUZColMissingValue;

// The least a survey needs in order to own record sets: fixed identifiers and no environment, so
// code that runs under these tests must not depend on GetEnviron returning an object.
class TTestSurvey : public TMUBSurveyBase {
public:
    TMUBEnviron* GetEnviron() const override { return nullptr; }
    std::string GetSurveyNamespace() const override { return "ns"; }
    std::string GetSurveyID() const override { return "svy"; }
};

// A record set whose columns are held in memory; unknown columns read as missing.
class TMemRecset : public TMUBRecset {
public:
    TMemRecset(TMUBSurveyBase* survey, std::string id, std::int32_t records)
        : TMUBRecset(survey), Records(records)
    {
        ID = std::move(id);
    }

    // The caller's vector size decides how many values are filled in, not Records. A stored column
    // shorter than that makes at() throw std::out_of_range, so test data must hold at least one
    // value per record.
    void ReadColumn(const std::string& name, TDynDoubleArr& values) override
    {
        // Counted before the lookup, so reads of unknown columns count too; a count of 0 proves
        // that the caller never got this far.
        ++Reads;
        const auto it = Columns.find(name);
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = it == Columns.end() ? M : it->second.at(i);
        // Applied after the values are filled in, so the caller gets back a vector of another
        // length than it passed; a negative ResizeTo leaves the size alone.
        if (ResizeTo >= 0)
            values.resize(static_cast<std::size_t>(ResizeTo));
    }
    std::int32_t GetRecCount() const override { return Records; }

    std::int32_t Records;
    std::map<std::string, TDynDoubleArr> Columns;
    int Reads = 0;
    int ResizeTo = -1; // a faulty record set that changes the vector's size
};

// ---------------------------------------------------------------------------------------
// Headers

// What reading a header led to.
enum class TOutcome { Ok, Sig, Ver, Read, Bad };

// Turns the exception thrown by a read into a value that a table of cases can hold. An exception
// of another type is not caught here and fails the test that called it.
TOutcome Classify(const std::function<void()>& read)
{
    try {
        read();
        return TOutcome::Ok;
    } catch (const ESIGErr&) {
        return TOutcome::Sig;
    } catch (const EVERErr&) {
        return TOutcome::Ver;
    } catch (const EStreamReadError&) {
        return TOutcome::Read;
    } catch (const EMUBRecsetError&) {
        return TOutcome::Bad;
    }
}

// The header as written (a record set's or a column file's).
template <class THeader>
TDynByteArr Bytes(const THeader& h)
{
    // The stream starts empty, so index 0 of the returned bytes is the first byte of the header
    // and the tests can address signature, version and name by fixed indexes.
    TQORMemoryStream s;
    h.WriteToStream(s);
    return s.Bytes();
}

// The header's bytes at position `at` of a stream of `size` bytes (zero elsewhere).
std::unique_ptr<TQORMemoryStream> Placed(const TDynByteArr& header, std::int64_t at,
                                         std::int64_t size)
{
    // The stream grows when the header would not fit: 34 header bytes at position 7 with a size of
    // 20 give 41 bytes. The header is therefore never cut here; a caller that wants a truncated
    // one must shorten the bytes first.
    TDynByteArr bytes(static_cast<std::size_t>(std::max<std::int64_t>(size, at + header.size())), 0);
    std::copy(header.begin(), header.end(), bytes.begin() + at);
    auto s = std::make_unique<TQORMemoryStream>(bytes);
    // The readers take the current position as the header's start, so the stream has to be handed
    // over already standing there.
    s->SetPosition(at);
    return s;
}

// The good header with the case's edit, written, with the case's damage, cut to the case's
// stream size and placed at the start of a stream of that size.
template <class THeader, class TCase>
std::unique_ptr<TQORMemoryStream> DamagedHeader(const THeader& good, const TCase& c)
{
    THeader h = good;
    c.edit(h);
    // The order matters: edits change fields and must come before writing, while damage changes
    // bytes such as the signature, which are only there once the header has been written.
    TDynByteArr bytes = Bytes(h);
    c.damage(bytes);
    // Placed would enlarge the stream to hold a complete header, so the cut is made here. With a
    // stream size of 10, only the first 10 header bytes remain and the read runs out inside the
    // signature.
    if (c.streamSize < static_cast<std::int64_t>(bytes.size()))
        bytes.resize(static_cast<std::size_t>(c.streamSize));
    return Placed(bytes, 0, c.streamSize);
}

TEST(RecsetHeader, RoundTripsEveryFieldAndRemembersItsStart)
{
    struct Case {
        std::string name;
        std::int32_t recs, next, first, blocks;
        std::int64_t at;
    };
    const std::string longName(300, 'x'); // the long form of the length prefix
    const Case cases[] = {
        {"", 0, -1, 34, 0, 0},
        {"Respondenci – zbiór główny", 12, 400, 60, 2, 7},
        {longName, 1000000, -1, 341, 3, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.substr(0, 20));
        TMUBRecsetHeader h;
        h.Name = c.name;
        h.RecCount = c.recs;
        h.NextHeader = c.next;
        h.FirstBlock = c.first;
        h.BlockCount = c.blocks;
        const TDynByteArr bytes = Bytes(h);
        // The extra 1000 bytes leave room for the places the header points to. In the second case
        // the next header at 400 and the first block at 7 + 60 = 67 both lie within the 1007
        // bytes.
        const auto placed = Placed(bytes, c.at, c.at + 1000);
        TQORMemoryStream& s = *placed;
        const TMUBRecsetHeader r(s);
        EXPECT_EQ(r.StartPos, c.at);
        // Reading must stop right behind the header, without skipping to the block or header it
        // links to.
        EXPECT_EQ(s.GetPosition(), c.at + static_cast<std::int64_t>(bytes.size()));
        EXPECT_EQ(r.Name, c.name);
        EXPECT_EQ(r.RecCount, c.recs);
        EXPECT_EQ(r.NextHeader, c.next);
        EXPECT_EQ(r.FirstBlock, c.first);
        EXPECT_EQ(r.BlockCount, c.blocks);
        // FirstBlock is relative to the header's own start: 60 in a header at position 7 means
        // position 67.
        EXPECT_EQ(r.FirstBlockPos(), c.at + c.first);
    }
}

TEST(RecsetHeader, StoresTheSignatureAndTheNameMasked)
{
    TMUBRecsetHeader h;
    h.Name = "panel";
    const TDynByteArr bytes = Bytes(h);
    // Sixteen signature bytes followed by the version byte 0. Readers compare both, so a change in
    // either makes existing data unreadable.
    const TDynByteArr guid = {0x66, 0xC1, 0x91, 0x39, 0xA3, 0xF2, 0x70, 0x4C,
                              0xB1, 0x15, 0xFB, 0x13, 0xD7, 0x49, 0x14, 0x03, 0x00};
    // Stops the test before the iterator ranges below could run past the end: 17 bytes, one length
    // byte and five name bytes make 23.
    ASSERT_GT(bytes.size(), 23u);
    EXPECT_EQ(TDynByteArr(bytes.begin(), bytes.begin() + 17), guid);
    EXPECT_EQ(bytes[17], 5);
    // The length byte stays readable but the characters do not. Only the difference from the plain
    // text is checked here; the round-trip test shows that the name can be recovered.
    EXPECT_NE(std::string(bytes.begin() + 18, bytes.begin() + 23), "panel");

    TMUZFileHeader b;
    const TDynByteArr blockBytes = Bytes(b);
    const TDynByteArr blockGuid = {0x67, 0x03, 0x9E, 0xBA, 0x09, 0x23, 0xFD, 0x41,
                                   0xAA, 0xBA, 0x4D, 0xEB, 0x2C, 0x5A, 0x68, 0xA7, 0x00};
    EXPECT_EQ(TDynByteArr(blockBytes.begin(), blockBytes.begin() + 17), blockGuid);
    // MinSize is the size of a header with an empty name. The range checks use it as the least
    // room a linked header needs, so it must change together with the written fields.
    EXPECT_EQ(blockBytes.size(), static_cast<std::size_t>(TMUZFileHeader::MinSize));
    EXPECT_EQ(Bytes(TMUBRecsetHeader{}).size(), static_cast<std::size_t>(TMUBRecsetHeader::MinSize));
}

TEST(RecsetHeader, RejectsForeignDamagedAndImpossibleHeaders)
{
    ScopedLanguage lang("enu");
    TMUBRecsetHeader good;
    good.Name = "resp";
    good.RecCount = 10;
    good.NextHeader = 200;
    // The header takes 38 bytes: 17 for signature and version, 1 for the name length, 4 for the
    // name and 16 for four numbers. Position 40 is thus behind it, and a cut at 36 falls in the
    // last number.
    good.FirstBlock = 40;
    good.BlockCount = 2;
    const std::int64_t size = 300;

    struct Case {
        const char* what;
        std::function<void(TMUBRecsetHeader&)> edit;
        std::function<void(TDynByteArr&)> damage;
        std::int64_t streamSize;
        TOutcome expected;
    };
    const auto none = [](TMUBRecsetHeader&) {};
    const auto intact = [](TDynByteArr&) {};
    // A link is valid only if a smallest header still fits at its target. In 300 bytes a next
    // header at 290 would need to reach 290 + 34 = 324, and a first block at 280 would reach 280 +
    // 46 = 326. With a block count of 0 the first-block field is not checked at all, so even -7
    // passes.
    const Case cases[] = {
        {"valid", none, intact, size, TOutcome::Ok},
        {"last of chain", [](TMUBRecsetHeader& h) { h.NextHeader = -1; }, intact, size, TOutcome::Ok},
        {"no blocks, first block unused",
         [](TMUBRecsetHeader& h) { h.BlockCount = 0; h.FirstBlock = -7; }, intact, size, TOutcome::Ok},
        {"other GUID", none, [](TDynByteArr& b) { b[3] ^= 1; }, size, TOutcome::Sig},
        {"version 1", none, [](TDynByteArr& b) { b[16] = 1; }, size, TOutcome::Ver},
        {"ends in the signature", none, intact, 10, TOutcome::Read},
        {"ends in the name", none, intact, 20, TOutcome::Read},
        {"ends in the last field", none, intact, 36, TOutcome::Read},
        {"negative record count", [](TMUBRecsetHeader& h) { h.RecCount = -1; }, intact, size, TOutcome::Bad},
        {"negative block count", [](TMUBRecsetHeader& h) { h.BlockCount = -3; }, intact, size, TOutcome::Bad},
        {"next header below -1", [](TMUBRecsetHeader& h) { h.NextHeader = -2; }, intact, size, TOutcome::Bad},
        {"next header beyond the end", [](TMUBRecsetHeader& h) { h.NextHeader = 290; }, intact, size, TOutcome::Bad},
        {"first block before the stream", [](TMUBRecsetHeader& h) { h.FirstBlock = -100; }, intact, size, TOutcome::Bad},
        {"first block beyond the end", [](TMUBRecsetHeader& h) { h.FirstBlock = 280; }, intact, size, TOutcome::Bad},
        {"more blocks than fit", [](TMUBRecsetHeader& h) { h.BlockCount = 1000000; }, intact, size, TOutcome::Bad},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto placed = DamagedHeader(good, c);
        TQORMemoryStream& s = *placed;
        TMUBRecsetHeader target;
        // A marker that differs from the stored name, so that a reader which assigns fields before
        // it has checked them is noticed.
        target.Name = "before";
        const TOutcome got = Classify([&] { target.CreateFromStream(s); });
        EXPECT_EQ(got, c.expected);
        if (got != TOutcome::Ok) {
            EXPECT_EQ(target.Name, "before"); // a failed read leaves the object as it was
            EXPECT_EQ(target.BlockCount, 0);
        }
    }
}

TEST(RecsetHeader, NamesTheFieldAndPositionOfADamagedHeader)
{
    // The expected message is English text, so the language has to be fixed for the comparison.
    ScopedLanguage lang("enu");
    TMUBRecsetHeader h;
    h.RecCount = -5;
    // Placed away from 0 so that the message must report where the header starts in the stream.
    const auto placed = Placed(Bytes(h), 64, 200);
    TQORMemoryStream& s = *placed;
    try {
        TMUBRecsetHeader r(s);
        FAIL() << "accepted a negative record count";
    } catch (const EMUBRecsetError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Damaged survey file: record-set header at position 64, field \"record "
                  "count\": negative value -5.");
    }
}

TEST(BlockHeader, RoundTripsEveryField)
{
    TMUZFileHeader h;
    h.Name = "Fala 1 – łódź";
    h.RecCount = 77;
    h.NextBlock = 150;
    h.ColCount = 3;
    h.OffsetsOffset = 60;
    h.OffsetsSize = 10;
    // The offsets block takes its size plus 5 bytes, so 60 + 5 + 10 = 75 is the first free
    // position for the names block.
    h.NamesOffset = 75;
    h.NamesSize = 12;
    const TDynByteArr bytes = Bytes(h);
    const auto placed = Placed(bytes, 20, 400);
    TQORMemoryStream& s = *placed;
    const TMUZFileHeader r(s, 0);
    EXPECT_EQ(r.StartPos, 20);
    EXPECT_EQ(s.GetPosition(), 20 + static_cast<std::int64_t>(bytes.size()));
    EXPECT_EQ(r.Name, h.Name);
    EXPECT_EQ(r.RecCount, 77);
    EXPECT_EQ(r.NextBlock, 150);
    // The link is resolved against the start passed in, here 10 + 150, whatever start was given
    // when the header was read.
    EXPECT_EQ(r.NextBlockPos(10), 160);
    EXPECT_EQ(r.ColCount, 3);
    EXPECT_EQ(r.OffsetsOffset, 60);
    EXPECT_EQ(r.OffsetsSize, 10);
    EXPECT_EQ(r.NamesOffset, 75);
    EXPECT_EQ(r.NamesSize, 12);
}

// A sound header of a block in a stream of 200 bytes.
TMUZFileHeader GoodHeader()
{
    TMUZFileHeader good;
    good.RecCount = 4;
    good.NextBlock = 100;
    good.ColCount = 2;
    // Just behind the 46 bytes that a block header with an empty name takes; with 5 + 8 bytes for
    // the offsets block, the names block follows at 63.
    good.OffsetsOffset = 50;
    good.OffsetsSize = 8;
    good.NamesOffset = 63;
    good.NamesSize = 9; // the names block ends at 63 + 5 + 9 = 77
    return good;
}

TEST(BlockHeader, RejectsForeignDamagedAndImpossibleHeaders)
{
    ScopedLanguage lang("enu");
    const TMUZFileHeader good = GoodHeader();
    const std::int64_t size = 200;

    struct Case {
        const char* what;
        std::function<void(TMUZFileHeader&)> edit;
        std::function<void(TDynByteArr&)> damage;
        std::int64_t streamSize;
        // Start of the owning record-set header, to which NextBlock is relative; -1 means unknown.
        // The reader then cannot place the next block and skips the check against the stream's
        // end, but still refuses links below -1.
        std::int64_t recsetStart;
        TOutcome expected;
    };
    const auto none = [](TMUZFileHeader&) {};
    const auto intact = [](TDynByteArr&) {};
    // The names block ends at 77, so a stream of 77 bytes is accepted and one of 76 is not; both
    // cases pass -1 because the next block at 100 would fail otherwise. The sizes and offsets near
    // 0x7FFFFFFF would overflow 32 bits once the 5 extra bytes and the position are added, so the
    // bounds must be computed in a wider type.
    const Case cases[] = {
        {"valid", none, intact, size, 0, TOutcome::Ok},
        {"names block ends at the end", none, intact, 77, -1, TOutcome::Ok},
        {"last block", [](TMUZFileHeader& h) { h.NextBlock = -1; }, intact, size, 0, TOutcome::Ok},
        {"record-set GUID", none, [](TDynByteArr& b) { b[0] = 0x66; }, size, 0, TOutcome::Sig},
        {"version 2", none, [](TDynByteArr& b) { b[16] = 2; }, size, 0, TOutcome::Ver},
        {"ends in the fields", none, intact, 40, 0, TOutcome::Read},
        {"negative record count", [](TMUZFileHeader& h) { h.RecCount = -1; }, intact, size, 0, TOutcome::Bad},
        {"negative column count", [](TMUZFileHeader& h) { h.ColCount = -2; }, intact, size, 0, TOutcome::Bad},
        {"negative offsets size", [](TMUZFileHeader& h) { h.OffsetsSize = -8; }, intact, size, 0, TOutcome::Bad},
        {"negative names size", [](TMUZFileHeader& h) { h.NamesSize = -1; }, intact, size, 0, TOutcome::Bad},
        {"names block past the end", none, intact, 76, -1, TOutcome::Bad},
        {"offsets block before the stream", [](TMUZFileHeader& h) { h.OffsetsOffset = -60; }, intact, size, 0, TOutcome::Bad},
        {"offsets size beyond the end", [](TMUZFileHeader& h) { h.OffsetsSize = 0x7FFFFFF0; }, intact, size, 0, TOutcome::Bad},
        {"names offset beyond the end", [](TMUZFileHeader& h) { h.NamesOffset = 0x7FFFFFFF; }, intact, size, 0, TOutcome::Bad},
        {"next block below -1", [](TMUZFileHeader& h) { h.NextBlock = -9; }, intact, size, -1, TOutcome::Bad},
        {"next block beyond the end", [](TMUZFileHeader& h) { h.NextBlock = 180; }, intact, size, 0, TOutcome::Bad},
        {"next block beyond the end, chain start unknown", [](TMUZFileHeader& h) { h.NextBlock = 180; }, intact, size, -1, TOutcome::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto placed = DamagedHeader(good, c);
        TQORMemoryStream& s = *placed;
        TMUZFileHeader target;
        // The sound header stores 2, so 99 survives only if a failed read leaves the target alone.
        target.ColCount = 99;
        const TOutcome got = Classify([&] { target.CreateFromStream(s, c.recsetStart); });
        EXPECT_EQ(got, c.expected);
        if (got != TOutcome::Ok) {
            EXPECT_EQ(target.ColCount, 99);
        }
    }
}

// A field that points inside the file is not blamed for what lies past its end: the message
// names the field whose length runs past the end, or the position outside the file.
TEST(BlockHeader, NamesTheFieldWhoseBytesRunPastTheEnd)
{
    ScopedLanguage lang("enu");
    const TMUZFileHeader good = GoodHeader();
    const std::string head = "Damaged survey file: data-block header at position 0, field ";
    // The byte counts in the messages include the 5 extra bytes of a block: a names size of 140
    // gives 145 bytes from 63, ending at 208. For the next block the count is the smallest header,
    // 190 + 46 = 236. An offset of 250 is already outside, so the message blames the position
    // itself.
    const struct {
        const char* what;
        std::function<void(TMUZFileHeader&)> edit;
        std::string message;
    } cases[] = {
        {"offsets size", [](TMUZFileHeader& h) { h.OffsetsSize = 500; },
         "\"offsets size\": the 505 bytes from the position 50 run past the end of the file of "
         "200 bytes."},
        {"names size", [](TMUZFileHeader& h) { h.NamesSize = 140; },
         "\"names size\": the 145 bytes from the position 63 run past the end of the file of "
         "200 bytes."},
        {"names offset", [](TMUZFileHeader& h) { h.NamesOffset = 250; },
         "\"names offset\": position 250 lies outside the file of 200 bytes."},
        {"next block", [](TMUZFileHeader& h) { h.NextBlock = 190; },
         "\"next block\": the 46 bytes from the position 190 run past the end of the file of "
         "200 bytes."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TMUZFileHeader h = good;
        c.edit(h);
        const auto placed = Placed(Bytes(h), 0, 200);
        try {
            TMUZFileHeader r(*placed, 0);
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const EMUBRecsetError& e) {
            EXPECT_EQ(std::string(e.what()), head + c.message);
        }
    }
}

// ---------------------------------------------------------------------------------------
// The record-set section as the writer lays it out, read back along its chains

TRecsetBlockData Block(std::string name, std::vector<std::pair<std::string, TDynDoubleArr>> cols)
{
    TRecsetBlockData b;
    b.Name = std::move(name);
    // The first column sets the record count for the whole block, so the columns passed in must
    // have equal lengths; a block without columns has 0 records.
    b.RecordCount = cols.empty() ? 0 : static_cast<std::int32_t>(cols.front().second.size());
    for (auto& [colName, values] : cols)
        b.Columns.emplace_back(colName, EncodeColumnBlock(values, cdlfFlt8, cdcfNoCompression));
    return b;
}

struct TReadBlock {
    TMUZFileHeader Header;
    std::map<std::string, TDynDoubleArr> Columns;
};
struct TReadRecset {
    TMUBRecsetHeader Header;
    std::vector<TReadBlock> Blocks;
};

// Walks the chains the way the survey-file reader does and decodes every column.
std::vector<TReadRecset> ReadSection(const TDynByteArr& file, std::int64_t sectionPos)
{
    TQORMemoryStream s(file);
    std::vector<TReadRecset> result;
    // Absolute position of the next record-set header; a negative link ends the outer loop.
    std::int64_t next = sectionPos;
    while (next >= 0) {
        s.SetPosition(next);
        TReadRecset rs;
        rs.Header.CreateFromStream(s);
        // Without blocks the first-block field carries no meaning, so it must not be followed.
        std::int64_t blockPos = rs.Header.BlockCount > 0 ? rs.Header.FirstBlockPos() : -1;
        while (blockPos >= 0) {
            s.SetPosition(blockPos);
            TReadBlock blk;
            // Passing the record set's start lets the reader check that the next block lies inside
            // the stream.
            blk.Header.CreateFromStream(s, rs.Header.StartPos);
            // Offsets in the block header and in its column directory count from the block's
            // start, so the span has to begin there. It runs to the end of the data, not just to
            // the end of the block.
            const std::span<const std::uint8_t> bytes(file.data() + blk.Header.StartPos,
                                                      file.size() - blk.Header.StartPos);
            TMUZColPosArr dir;
            ReadBlockColumnDirectory(bytes,
                                     {blk.Header.ColCount, blk.Header.OffsetsOffset,
                                      blk.Header.OffsetsSize, blk.Header.NamesOffset,
                                      blk.Header.NamesSize},
                                     dir);
            for (const TMUZColPos& p : dir) {
                // The decoder fills a vector that is already sized, so it is given one element per
                // record of this block, not of the whole record set.
                TDynDoubleArr values(static_cast<std::size_t>(blk.Header.RecCount));
                DecodeColumnToDoubles(bytes.subspan(static_cast<std::size_t>(p.Offset)), values,
                                      blk.Header.RecCount);
                blk.Columns[p.Name] = values;
            }
            // Must be read before blk is moved away. For the last block NextBlock is -1 and the
            // result has to stay negative: simply adding it to a start of 123 would give 122 and
            // the loop would go on.
            blockPos = blk.Header.NextBlockPos(rs.Header.StartPos);
            rs.Blocks.push_back(std::move(blk));
        }
        next = rs.Header.NextHeader;
        result.push_back(std::move(rs));
    }
    return result;
}

TEST(RecsetWriter, SectionReadsBackAlongBothChains)
{
    // The blocks of the first record set differ in length and columns, the second repeats block
    // names used in the first, and the third has no blocks, so mixing up the chains would show.
    const std::vector<TRecsetData> section = {
        {"respondents",
         {Block("w1", {{"respid", {1, 2, 3}}, {"age", {30, M, 51}}}),
          Block("w2", {{"respid", {4, 5}}, {"sex", {1, 2}}})}},
        {"panel", {Block("w1", {{"respid", {1, 1, 3, 3}}}), Block("w2", {{"respid", {5}}})}},
        {"empty", {}},
    };
    // At base 0 absolute and relative positions coincide for the first record set; the base of 123
    // tells them apart.
    for (const std::int64_t base : {std::int64_t(0), std::int64_t(123)}) {
        SCOPED_TRACE(base);
        const TDynByteArr file = BuildRecsetSection(section, base);
        const std::vector<TReadRecset> read = ReadSection(file, base);
        ASSERT_EQ(read.size(), 3u);

        EXPECT_EQ(read[0].Header.StartPos, base);
        EXPECT_EQ(read[0].Header.Name, "respondents");
        // The record set's count is the sum over its blocks, 3 + 2.
        EXPECT_EQ(read[0].Header.RecCount, 5);
        EXPECT_EQ(read[0].Header.BlockCount, 2);
        ASSERT_EQ(read[0].Blocks.size(), 2u);
        EXPECT_EQ(read[0].Blocks[0].Header.Name, "w1");
        EXPECT_EQ(read[0].Blocks[0].Header.RecCount, 3);
        EXPECT_EQ(read[0].Blocks[0].Columns.at("age"), (TDynDoubleArr{30, M, 51}));
        EXPECT_EQ(read[0].Blocks[1].Header.RecCount, 2);
        EXPECT_EQ(read[0].Blocks[1].Columns.at("sex"), (TDynDoubleArr{1, 2}));
        // A column absent from a block is left out of that block's directory rather than stored as
        // missing values.
        EXPECT_EQ(read[0].Blocks[1].Columns.count("age"), 0u);

        EXPECT_EQ(read[1].Header.Name, "panel");
        EXPECT_EQ(read[1].Header.RecCount, 5);
        ASSERT_EQ(read[1].Blocks.size(), 2u);
        EXPECT_EQ(read[1].Blocks[0].Columns.at("respid"), (TDynDoubleArr{1, 1, 3, 3}));
        EXPECT_EQ(read[1].Blocks[1].Columns.at("respid"), (TDynDoubleArr{5}));
        EXPECT_EQ(read[1].Blocks[1].Header.NextBlock, -1);

        EXPECT_EQ(read[2].Header.BlockCount, 0);
        EXPECT_EQ(read[2].Header.RecCount, 0);
        EXPECT_EQ(read[2].Header.NextHeader, -1);
    }
}

TEST(RecsetWriter, PlacementsMatchTheHeadersFoundInTheStream)
{
    TQORMemoryStream s;
    // Starting at 10 shows that the reported placements are stream positions and not offsets
    // within the section.
    s.SetPosition(10);
    const auto placed = WriteRecsetSection(
        s, {{"a", {Block("1", {{"x", {1}}}), Block("2", {{"x", {2}}})}}, {"b", {Block("1", {{"y", {3, 4}}})}}});
    ASSERT_EQ(placed.size(), 2u);
    s.SetPosition(placed[0].HeaderPos);
    const TMUBRecsetHeader a(s);
    // The header link is compared unchanged because it is absolute, whereas the block links below
    // are first resolved against the record set's start.
    EXPECT_EQ(a.NextHeader, placed[1].HeaderPos);
    EXPECT_EQ(a.FirstBlockPos(), placed[0].BlockPos.at(0));
    s.SetPosition(placed[0].BlockPos.at(0));
    const TMUZFileHeader a1(s, a.StartPos);
    EXPECT_EQ(a1.NextBlockPos(a.StartPos), placed[0].BlockPos.at(1));
}

// ---------------------------------------------------------------------------------------
// Record sets

TEST(Recset, IsOwnedByItsSurveyAndBindsItsDefinitionKeys)
{
    // Declared first and so destroyed last: the record sets and lists below keep pointers to it.
    TTestSurvey survey;
    std::unique_ptr<TQORPersistent> made = TMUBRecset::MetaClass().Create(&survey);
    auto* rs = dynamic_cast<TMUBRecset*>(made.get());
    ASSERT_NE(rs, nullptr);
    EXPECT_EQ(rs->Owner(), &survey);
    EXPECT_EQ(rs->Survey(), &survey);

    SetStrProp(*rs, "id", "panel");
    // The upper-case key reaches the same property as a lower-case one would, so definition keys
    // match regardless of case.
    SetStrProp(*rs, "NAME", "<PLK>Panel<ENU>Panel");
    SetStrProp(*rs, "join", "respid");
    SetOrdProp(*rs, "hidden", 1);
    EXPECT_EQ(rs->ID, "panel");
    EXPECT_EQ(rs->Name, "<PLK>Panel<ENU>Panel");
    EXPECT_EQ(rs->Join, "respid");
    EXPECT_TRUE(rs->Hidden);

    // A copy keeps its class and definition but no owner; a list copy keeps the survey.
    TMUBRecsetList list(&survey);
    list.AddNew(CopyObject(*rs));
    auto listCopy = CopyObject(list);
    ASSERT_NE(listCopy, nullptr);
    EXPECT_EQ(listCopy->Survey(), &survey);
    ASSERT_EQ(listCopy->Count(), 1);
    const TMUBRecset* copy = dynamic_cast<const TMUBRecset*>(listCopy->Item(0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Owner(), nullptr);
    // The copy has no owner, yet still finds its survey, so code that needs the survey should ask
    // for it directly and not go through Owner.
    EXPECT_EQ(copy->Survey(), &survey);
    EXPECT_EQ(copy->ID, "panel");
    EXPECT_EQ(copy->Join, "respid");
    EXPECT_TRUE(copy->Hidden);

    // The kit's record set has no data.
    EXPECT_EQ(rs->GetRecCount(), 0);
    EXPECT_EQ(rs->GetBlockCount(), 0);
    // No value at all, which callers must tell apart from a list that is present but empty.
    EXPECT_FALSE(rs->GetColumnsMatching("*").has_value());
    EXPECT_FALSE(rs->Stats().OwnsObjects());
}

// ---------------------------------------------------------------------------------------
// Column references

struct TRecsetsFixture {
    // Member order matters: the list is built with the survey's address and must be destroyed
    // before it.
    TTestSurvey survey;
    TMUBRecsetList list{&survey};
    // Plain pointers to objects that the list owns; they are valid only as long as their entries
    // stay in it.
    TMemRecset* resp;
    TMemRecset* panel;
    TMemRecset* dayPanel;

    TRecsetsFixture()
    {
        // The order of these additions decides which record set wins when several identifiers
        // match the end of a text.
        resp = static_cast<TMemRecset*>(list.AddNew(std::make_unique<TMemRecset>(&survey, "resp", 3)));
        panel = static_cast<TMemRecset*>(list.AddNew(std::make_unique<TMemRecset>(&survey, "panel", 4)));
        dayPanel = static_cast<TMemRecset*>(
            list.AddNew(std::make_unique<TMemRecset>(&survey, "day.panel", 0)));
    }
};

TEST(RecsetCol, SplitsTheRecordSetSuffixOffTheColumnText)
{
    TRecsetsFixture f;
    struct Case {
        const char* text;
        const char* name;
        TMUBRecset* recset;
    };
    // A suffix counts when the text ends in a dot and a record set's identifier, compared without
    // regard to case. "v.day.panel" ends in both ".panel" and ".day.panel"; panel was added first,
    // so the name left over is "v.day". Without a match the dots stay in the name and the default
    // record set applies.
    const Case cases[] = {
        {"q1", "q1", f.resp},
        {"Q1", "q1", f.resp},
        {"q1.panel", "q1", f.panel},
        {"Q1.PANEL", "q1", f.panel},
        {"q1.resp", "q1", f.resp},
        {"a.b", "a.b", f.resp},              // no record set "b"
        {"x.y.panel", "x.y", f.panel},       // the identifier that ends the text
        {"q1.panelx", "q1.panelx", f.resp},  // a whole identifier only
        {"q1.xpanel", "q1.xpanel", f.resp},
        {"v.day.panel", "v.day", f.panel},   // the first record set in list order wins
        {"Ąb.Panel", "ąb", f.panel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TMUBRecsetCol col(&f.list, c.text, f.resp);
        EXPECT_EQ(col.Name(), c.name);
        EXPECT_EQ(col.Recset(), c.recset);
        EXPECT_EQ(col.Survey(), &f.survey);
        // Creating a reference reads nothing; values appear only after Load.
        EXPECT_EQ(col.Values(), nullptr);
    }
    const TMUBRecsetCol orphan(&f.list, "q1.nosuch", nullptr);
    EXPECT_EQ(orphan.Name(), "q1.nosuch");
    EXPECT_EQ(orphan.Recset(), nullptr);
}

TEST(RecsetCol, ComparesByRecordSetAndExactName)
{
    TRecsetsFixture f;
    const TMUBRecsetCol upper(&f.list, "Q1", f.resp);
    const TMUBRecsetCol lower(&f.list, "q1", f.resp);
    const TMUBRecsetCol onPanel(&f.list, "q1.panel", f.resp);
    const TMUBRecsetCol other(&f.list, "q2", f.resp);
    // Names are folded to lower case on construction, which is why an exact comparison still finds
    // "Q1" and "q1" equal.
    EXPECT_TRUE(upper.SameColumn(lower));
    EXPECT_FALSE(upper.SameColumn(onPanel));
    EXPECT_FALSE(upper.SameColumn(other));

    TMUBRecsetColList list(&f.survey);
    list.AddUnique(upper);
    list.AddUnique(lower);
    list.AddUnique(onPanel);
    list.AddUnique(other);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_NE(list.GetItem(0), &upper); // the list keeps copies
    EXPECT_EQ(list.IndexOf(lower), 0);
    EXPECT_EQ(list.IndexOf(onPanel), 1);
    EXPECT_EQ(list.IndexOf(TMUBRecsetCol(&f.list, "q3", f.resp)), -1);

    auto copy = CopyObject(list);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Survey(), &f.survey);
    EXPECT_TRUE(list.SameColumns(copy.get()));
    EXPECT_FALSE(list.SameColumns(nullptr));
    // Both lists still hold the same columns, so only their positions can make the comparison
    // fail.
    copy->Exchange(0, 1);
    EXPECT_FALSE(list.SameColumns(copy.get())); // order counts
    copy->Delete(2);
    EXPECT_FALSE(list.SameColumns(copy.get()));
}

TEST(RecsetCol, LoadsAndReleasesItsValuesOnDemand)
{
    TRecsetsFixture f;
    // The key is lower case because the reference asks for the folded name: "TVMIN.panel" reads
    // the column "tvmin".
    f.panel->Columns["tvmin"] = {10, 20, M, 40};
    TMUBRecsetCol col(&f.list, "TVMIN.panel", f.resp);

    col.Load();
    ASSERT_NE(col.Values(), nullptr);
    EXPECT_EQ(*col.Values(), (TDynDoubleArr{10, 20, M, 40}));
    // Changing the source after the first load shows that a second Load reads again instead of
    // keeping the cached values.
    f.panel->Columns["tvmin"][0] = 11;
    col.Load(); // loads again into the same cache
    EXPECT_EQ(col.Values()->at(0), 11);
    EXPECT_EQ(f.panel->Reads, 2);

    auto copy = CopyObject(col);
    EXPECT_EQ(copy->Values(), nullptr);
    EXPECT_TRUE(copy->SameColumn(col));

    // Deliberately the wrong size: ReadInto has to resize it to the panel's 4 records before
    // reading.
    TDynDoubleArr buffer(1, 0);
    col.ReadInto(buffer);
    EXPECT_EQ(buffer, (TDynDoubleArr{11, 20, M, 40}));

    col.Release();
    EXPECT_EQ(col.Values(), nullptr);

    // A record set without records and a reference without a record set load nothing.
    TMUBRecsetCol empty(&f.list, "x", f.dayPanel);
    empty.Load();
    EXPECT_EQ(empty.Values(), nullptr);
    // With zero records the load ends before ReadColumn is called, so no cache is created.
    EXPECT_EQ(f.dayPanel->Reads, 0);
    TMUBRecsetCol none(&f.list, "x", nullptr);
    none.Load();
    TDynDoubleArr untouched{7};
    none.ReadInto(untouched);
    EXPECT_EQ(none.Values(), nullptr);
    EXPECT_EQ(untouched, (TDynDoubleArr{7}));

    TMUBRecsetColList list(&f.survey);
    // The list stores its own copy, so loading and releasing through the list does not touch the
    // values of col.
    list.AddUnique(col);
    list.AddUnique(TMUBRecsetCol(&f.list, "other", f.resp));
    list.LoadAll();
    EXPECT_NE(list.GetItem(0)->Values(), nullptr);
    // The record set has no such column and answers with a missing value for each of its 3
    // records; an unknown column is not an error.
    EXPECT_EQ(*list.GetItem(1)->Values(), (TDynDoubleArr{M, M, M}));
    list.ReleaseAll();
    EXPECT_EQ(list.GetItem(0)->Values(), nullptr);
    EXPECT_EQ(list.GetItem(1)->Values(), nullptr);
}

TEST(RecsetCol, RefusesAColumnOfTheWrongLength)
{
    ScopedLanguage lang("enu");
    TRecsetsFixture f;
    // The record set enlarges the vector it was given to 1000 values, although it has only 3
    // records.
    f.resp->ResizeTo = 1000;
    TMUBRecsetCol col(&f.list, "age", f.resp);
    EXPECT_THROW(col.Load(), EMUBRecsetError);
    // The exception does not discard the cache: it remains allocated and is back at the record
    // count, so code that indexes it by record stays in range.
    ASSERT_NE(col.Values(), nullptr);
    EXPECT_EQ(col.Values()->size(), 3u); // the cache keeps one value per record
}

} // namespace
