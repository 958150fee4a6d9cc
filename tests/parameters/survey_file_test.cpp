/*
 * Builds survey files in memory, reads them back and compares the result with the layout the
 * builder reports. The header is read first, because it yields the offset at which the definition
 * text is then read; the last test skips this step and takes the offset from the layout. Two
 * tables drive the rest: one lists what the header must hold for a given version, the other
 * damages a good file and names the error that must follow. The error is reduced to a short word,
 * so a case can state it as plain text.
 */
#include "parameters/survey_file.h"

#include "survey_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// The header as the reader sees it, read from the bytes in memory.
struct THeaderCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* Name;
    std::uint8_t Version;
    // 0 means a file without a picture, for which the picture reader must not be called.
    std::size_t PictureSize;
    // Bytes the picture reader consumes (may be more than the picture holds); -1: none.
    int Consumed;
    bool Extended;
    bool HasDate;
    bool HasExtra;
};

class SurveyFileHeader : public ::testing::TestWithParam<THeaderCase> {};

TEST_P(SurveyFileHeader, ReadsEveryFieldOfItsVersionAndTheDefinition)
{
    const THeaderCase& c = GetParam();
    TSurveyFileData data = SmallSurveyData(false);
    data.Version = c.Version;
    // The date and the extra offset are given for all versions; the case says whether the reader
    // must find them. 45123.25 has an exact binary form, so it can be compared with ==.
    data.Date = 45123.25;
    data.ExtraOffset = 777;
    data.Picture.assign(c.PictureSize, 0xAB);
    // Holds letters outside ASCII and a CR LF pair, both of which must come back unchanged.
    data.DefinitionText = "def environ // zażółć\r\n";
    const TSurveyFileImage image = BuildSurveyFile(data);

    TQORMemoryStream stream(image.Bytes);
    int calls = 0;
    const TMURSurveyFileHeader header = ReadSurveyFileHeader(stream, [&](TQORStream& s, std::int32_t) {
        ++calls;
        // Both 0 and -1 leave the stream where it is. A count of 18 for a picture of 10 bytes runs
        // 8 bytes into what follows, and the fields after the picture must still be read
        // correctly, so their place must not depend on where the picture reader stops.
        if (c.Consumed > 0) {
            TDynByteArr sink(static_cast<std::size_t>(c.Consumed));
            s.ReadBuffer(sink.data(), sink.size());
        }
    });

    EXPECT_EQ(header.Version, c.Version);
    EXPECT_EQ(header.ExtendedFeatures(), c.Extended);
    EXPECT_EQ(header.HasDate, c.HasDate);
    EXPECT_EQ(header.Date, c.HasDate ? 45123.25 : 0.0);
    EXPECT_EQ(calls, c.PictureSize > 0 ? 1 : 0);
    EXPECT_EQ(header.PictureLength, static_cast<std::int32_t>(c.PictureSize));
    EXPECT_EQ(header.ExtraOffset, c.HasExtra ? 777 : 0);
    EXPECT_EQ(header.DefinitionOffset, image.Layout.DefinitionPos);
    EXPECT_EQ(header.RecsetOffset, image.Layout.RecsetPos);
    // Uses the same stream, wherever the header reader left it: the definition is found by its
    // offset.
    EXPECT_EQ(ReadSurveyDefinitionText(stream, header.DefinitionOffset), data.DefinitionText);
}

INSTANTIATE_TEST_SUITE_P(
    Versions, SurveyFileHeader,
    ::testing::Values(
        THeaderCase{"v0", 0, 0, -1, false, false, false},
        THeaderCase{"v1", 1, 0, -1, false, true, false},
        THeaderCase{"v2", 2, 0, -1, false, true, true},
        THeaderCase{"v5_no_picture", 5, 0, -1, false, true, true},
        THeaderCase{"v5_picture_unread", 5, 10, 0, false, true, true},
        THeaderCase{"v5_picture_read_short", 5, 10, 3, false, true, true},
        THeaderCase{"v5_picture_read_beyond", 5, 10, 18, false, true, true},
        THeaderCase{"v6", 6, 4, 4, true, true, true},
        THeaderCase{"v7", 7, 0, -1, true, true, true},
        THeaderCase{"v8", 8, 7, 7, true, true, true}),
    [](const auto& info) { return std::string(info.param.Name); });

// Each damage with the exception it must raise and, for the reader's own errors, the
// message.
struct TDamageCase {
    const char* Name;
    // Runs before the file is built, so the sizes and offsets in the file agree with the change.
    std::function<void(TSurveyFileData&)> ChangeData;
    // Runs on the finished bytes. The layout still describes the undamaged file, so positions must
    // be taken from it before the bytes are cut.
    std::function<void(TDynByteArr&, const TSurveyFileLayout&)> ChangeBytes;
    // Compared with what Outcome returns; "none" is also allowed, for files that must be read
    // without an error.
    const char* Expected; // "sig", "ver", "internal", "inflate", "read", "file"
};

// What is read is dropped, since only the exceptions matter. The picture reader is empty although
// the files of the damage cases have a picture, so the header reader must manage without one.
void ReadWhole(const TDynByteArr& bytes)
{
    TQORMemoryStream stream(bytes);
    const TMURSurveyFileHeader header = ReadSurveyFileHeader(stream, {});
    ReadSurveyDefinitionText(stream, header.DefinitionOffset);
}

// The handlers are tried in order, so the general EMURSurveyFileError comes last and gets what the
// ones before it did not take. An exception of another type passes through and fails the test.
std::string Outcome(const TDynByteArr& bytes)
{
    try {
        ReadWhole(bytes);
    } catch (const ESIGErr&) {
        return "sig";
    } catch (const EVERErr&) {
        return "ver";
    } catch (const EInflateError&) {
        return "inflate";
    } catch (const EStreamReadError&) {
        return "read";
    } catch (const EMURSurveyFileError& e) {
        // This error type serves several refusals, so the message tells the internal flag from the
        // rest.
        return e.RawMessage() == SMURSurvey_InternalNotSupported ? "internal" : "file";
    }
    return "none";
}

// Writes in the machine's byte order. memcpy is used because the position need not be aligned; the
// four bytes must lie within the array.
void Poke32(TDynByteArr& bytes, std::int64_t pos, std::int32_t value)
{
    std::memcpy(bytes.data() + pos, &value, 4);
}

class SurveyFileDamage : public ::testing::TestWithParam<TDamageCase> {};

TEST_P(SurveyFileDamage, IsRefusedWithItsError)
{
    const TDamageCase& c = GetParam();
    TSurveyFileData data = SmallSurveyData(false);
    // Gives the file a picture, so that the case with a false picture length has a real one to
    // falsify.
    data.Picture.assign(6, 1);
    // Most cases fill just one of the two functions; an empty one tests as false and is skipped.
    if (c.ChangeData)
        c.ChangeData(data);
    TSurveyFileImage image = BuildSurveyFile(data);
    if (c.ChangeBytes)
        c.ChangeBytes(image.Bytes, image.Layout);
    EXPECT_EQ(Outcome(image.Bytes), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Damages, SurveyFileDamage,
    ::testing::Values(
        TDamageCase{"undamaged", {}, {}, "none"},
        TDamageCase{"wrong_guid", {}, [](TDynByteArr& b, const auto&) { b[3] ^= 0x10; }, "sig"},
        TDamageCase{"version_9", [](TSurveyFileData& s) { s.Version = 9; }, {}, "ver"},
        TDamageCase{"banner_byte_changed", {},
                    [](TDynByteArr& b, const auto& l) { b[l.BannerPos + 5] ^= 0x20; }, "sig"},
        TDamageCase{"banner_shorter", [](TSurveyFileData& s) { s.Banner.pop_back(); }, {}, "sig"},
        TDamageCase{"banner_v0_changed",
                    [](TSurveyFileData& s) {
                        // The banner is compared in version 0 files too.
                        s.Version = 0;
                        s.Banner[10] = 'q';
                    },
                    {}, "sig"},
        TDamageCase{"internal_flag", [](TSurveyFileData& s) { s.InternalFlag = 1; }, {},
                    "internal"},
        TDamageCase{"internal_flag_ignored_before_v3",
                    [](TSurveyFileData& s) {
                        s.Version = 2;
                        // The same flag that is refused in the case above must pass here, because
                        // version 2 does not take it into account.
                        s.InternalFlag = 1;
                    },
                    {}, "none"},
        TDamageCase{"corrupt_zlib", {},
                    [](TDynByteArr& b, const TSurveyFileLayout& l) {
                        // The last byte lies in the checksum that ends zlib data, so the damage is
                        // found even if everything before it inflates.
                        b[l.DefinitionDataPos + l.DefinitionDataSize - 1] ^= 0xFF;
                    },
                    "inflate"},
        TDamageCase{"definition_version_1",
                    [](TSurveyFileData& s) { s.DefinitionVersion = 1; }, {}, "ver"},
        TDamageCase{"definition_guid", {},
                    [](TDynByteArr& b, const TSurveyFileLayout& l) { b[l.DefinitionPos] ^= 1; },
                    "sig"},
        TDamageCase{"truncated_in_header", {},
                    [](TDynByteArr& b, const TSurveyFileLayout& l) { b.resize(l.BannerPos + 40); },
                    "read"},
        TDamageCase{"truncated_in_definition", {},
                    [](TDynByteArr& b, const TSurveyFileLayout& l) {
                        // Leaves 4 bytes of the compressed data. The result is "file" and not
                        // "read" as for a cut header: the stated size is checked against what is
                        // left.
                        b.resize(l.DefinitionDataPos + 4);
                    },
                    "file"},
        TDamageCase{"compressed_size_negative", {},
                    [](TDynByteArr& b, const TSurveyFileLayout& l) {
                        // Two 32-bit sizes stand before the data: the compressed one 8 bytes ahead
                        // of it, the inflated one 4 bytes ahead.
                        Poke32(b, l.DefinitionDataPos - 8, -5);
                    },
                    "file"},
        TDamageCase{"inflated_size_huge", {},
                    [](TDynByteArr& b, const TSurveyFileLayout& l) {
                        // States 2147483647 bytes, yet the text must be read without an error: the
                        // inflated size is not relied on.
                        Poke32(b, l.DefinitionDataPos - 4, 0x7FFFFFFF);
                    },
                    "none"},
        TDamageCase{"picture_beyond_file", {},
                    [](TDynByteArr& b, const TSurveyFileLayout& l) {
                        // Claims a picture of 1073741824 bytes, far more than the file holds.
                        Poke32(b, l.PictureLengthPos, 1 << 30);
                    },
                    "file"},
        TDamageCase{"definition_offset_outside", {},
                    [](TDynByteArr& b, const TSurveyFileLayout& l) {
                        // Points 10 bytes past the end. The definition's offset comes first and
                        // the one changed in the next case 4 bytes after it.
                        Poke32(b, l.OffsetsPos, static_cast<std::int32_t>(b.size()) + 10);
                    },
                    "file"},
        TDamageCase{"recset_offset_negative", {},
                    [](TDynByteArr& b, const TSurveyFileLayout& l) { Poke32(b, l.OffsetsPos + 4, -1); },
                    "file"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(SurveyFileDefinition, InflatesCompletelyWithoutAStatedSize)
{
    std::string text;
    // Makes a text of 42890 bytes in UTF-8, long enough to show a reader that stops early.
    for (int i = 0; i < 2000; ++i)
        text += "// line " + std::to_string(i) + " łódź\r\n";
    for (bool stated : {true, false}) {
        TSurveyFileData data = SmallSurveyData(false);
        data.DefinitionText = text;
        // With false the file does not state the inflated size, and the whole text must still come
        // out.
        data.StateInflatedSize = stated;
        const TSurveyFileImage image = BuildSurveyFile(data);
        TQORMemoryStream stream(image.Bytes);
        EXPECT_EQ(ReadSurveyDefinitionText(stream, image.Layout.DefinitionPos), text) << stated;
    }
}

} // namespace
