/*
 * Checks the binary stream layer in both directions: signatures, length-prefixed strings, raw
 * numbers, memory and file streams, zlib inflation and GUID helpers. Expected data is spelled out
 * byte by byte, so a writer and a reader that drift together still fail against the fixed layout.
 * Writers run into a fresh memory stream whose content is compared, and readers run over literal
 * bytes and must yield the value, stop at the right position or raise the right exception class.
 * Most tests walk a table of cases and share only constants. The file tests also get a temporary
 * folder of their own, created before the test body and removed after it.
 */
#include "deflang/streams.h"
#include "framework/scrambler.h"
#include "support/lang_fixture.h"

#include <gtest/gtest.h>

#include <set>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <type_traits>

#include <unistd.h>

namespace {

// Each int is cut to one byte, so values such as 0xFF can be listed without a narrowing error. The
// string carries its own length, so zero bytes are kept.
std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s += static_cast<char>(v);
    return s;
}

// {3991C166-F2A3-4C70-B115-FB13D7491403} and its bytes in the binary layout.
const TGUID SurveyGuid = {0x3991C166, 0xF2A3, 0x4C70, {0xB1, 0x15, 0xFB, 0x13, 0xD7, 0x49, 0x14, 0x03}};
// The first three GUID fields are stored low byte first, so 0x3991C166 becomes 66 C1 91 39, while
// the last eight bytes keep their written order.
const std::string SurveyGuidBytes =
    Bytes({0x66, 0xC1, 0x91, 0x39, 0xA3, 0xF2, 0x70, 0x4C, 0xB1, 0x15, 0xFB, 0x13, 0xD7, 0x49, 0x14, 0x03});

// Opens the long string form: the marker 0xFF, a four-byte magic and a version byte of 0. The
// marker cannot be mistaken for a short length, because those end at 254.
const std::string LongPrefix = Bytes({0xFF, 0xBE, 0x52, 0x2A, 0xF3, 0x00});

std::string Int32Bytes(std::int32_t v)
{
    // Going through unsigned gives negative values plain two's complement bytes: -1 becomes FF FF
    // FF FF, and 70000 (0x11170) becomes 70 11 01 00.
    std::uint32_t u = static_cast<std::uint32_t>(v);
    return Bytes({int(u & 0xFF), int((u >> 8) & 0xFF), int((u >> 16) & 0xFF), int(u >> 24)});
}

std::string Written(const std::function<void(TQORStream&)>& write)
{
    // Each call gets its own empty stream, so the result holds exactly what this one callback
    // wrote.
    TQORMemoryStream s;
    write(s);
    return s.AsString();
}

// ---------------------------------------------------------------------------------------

TEST(StreamVersion, AcceptsOnlyTheRangeComparingTheLowByte)
{
    // Only the low byte is compared with min and max, both inclusive. That is why -1, whose low
    // byte is 255, passes for 0 to 255.
    struct Case {
        int version;
        std::uint8_t min, max;
        bool ok;
    } cases[] = {
        {3, 0, 8, true}, {0, 0, 8, true}, {8, 0, 8, true}, {9, 0, 8, false},
        {259, 0, 8, true},   // counts as 3
        {264, 0, 8, true},   // counts as 8
        {265, 0, 8, false},  // counts as 9
        {0, 0, 0, true}, {1, 0, 0, false}, {1, 2, 5, false}, {2, 2, 5, true},
        {255, 0, 254, false}, {-1, 0, 255, true},
    };
    for (const Case& c : cases) {
        if (c.ok)
            EXPECT_EQ(CheckSignatureVersion(c.version, c.min, c.max), c.version) << c.version;
        else
            EXPECT_THROW(CheckSignatureVersion(c.version, c.min, c.max), EVERErr) << c.version;
    }
}

TEST(StreamSignature, ExceptionsAreOwnClassesWithFixedMessages)
{
    // The messages are compared with English literals, so the language is set before the
    // exceptions are created.
    ScopedLanguage lang("enu");
    ESIGErr sig;
    EVERErr ver;
    // The conversion itself is the check: it compiles only while ESIGErr derives publicly from
    // EQORException.
    const EQORException* base = &sig;
    EXPECT_NE(base, nullptr);
    EXPECT_EQ(sig.Message(),
              "Error in file / stream signature.\r\nProbably you are trying to open a file of another type\r\n"
              "(than expected in the current situation).");
    // rfind with position 0 is a starts-with test, so only the first line of the message is fixed
    // here.
    EXPECT_EQ(std::string(ver.what()).rfind("Error in file / stream version.\r\n", 0), 0u);
    // The two names differ only in letter case but are separate classes, so a handler for EVerErr
    // does not catch EVERErr.
    EXPECT_FALSE((std::is_base_of_v<EVerErr, EVERErr>));
    EXPECT_TRUE((std::is_base_of_v<EQORException, EVERErr>));
}

TEST(StreamSignature, MagicSignatureChecksKindBeforeVersion)
{
    // Stored low byte first as E7 5D 36 BC and followed by one version byte, which makes a
    // signature five bytes long.
    const std::uint32_t magic = 0xBC365DE7;
    enum Outcome { Ok, Sig, Ver, Short };
    // The case with both a wrong magic and a wrong version expects Sig: a foreign file must be
    // reported as another type, not as a newer version. The truncated case has the whole magic and
    // lacks only the version byte.
    struct Case {
        const char* name;
        std::string bytes;
        Outcome outcome;
    } cases[] = {
        {"matching", Bytes({0xE7, 0x5D, 0x36, 0xBC, 0x00}), Ok},
        {"newer version", Bytes({0xE7, 0x5D, 0x36, 0xBC, 0x01}), Ver},
        {"other magic", Bytes({0xE7, 0x5D, 0x36, 0xBD, 0x00}), Sig},
        {"other magic and version", Bytes({0x00, 0x5D, 0x36, 0xBC, 0x07}), Sig},
        {"byte order swapped", Bytes({0xBC, 0x36, 0x5D, 0xE7, 0x00}), Sig},
        {"truncated", Bytes({0xE7, 0x5D, 0x36, 0xBC}), Short},
        {"empty", "", Short},
    };
    for (const Case& c : cases) {
        TQORMemoryStream s(c.bytes);
        TQORMagicSignature sig;
        switch (c.outcome) {
        case Ok:
            EXPECT_EQ(ReadCheckMagicSignature(s, magic, 0, 0, &sig), 0) << c.name;
            EXPECT_EQ(sig.Magic, magic);
            // Four bytes of magic and one of version are consumed, leaving the stream at the first
            // byte of the payload.
            EXPECT_EQ(s.GetPosition(), 5);
            break;
        case Sig: EXPECT_THROW(ReadCheckMagicSignature(s, magic, 0, 0), ESIGErr) << c.name; break;
        case Ver: EXPECT_THROW(ReadCheckMagicSignature(s, magic, 0, 0), EVERErr) << c.name; break;
        case Short: EXPECT_THROW(ReadCheckMagicSignature(s, magic, 0, 0), EStreamReadError) << c.name; break;
        }
    }
}

TEST(StreamSignature, GuidSignatureUsesThePlatformLayout)
{
    // The signature is the 16 GUID bytes followed by a single version byte.
    EXPECT_EQ(Written([](TQORStream& s) { WriteGUIDSignature(s, {SurveyGuid, 8}); }), SurveyGuidBytes + "\x08");

    // Zero bytes are added through Bytes, because appending the literal "\x00" would add nothing:
    // a C string ends at its first zero. The last case has the full GUID but no version byte, so
    // it fails as a short read.
    struct Case {
        std::string bytes;
        int expectedVersion; // -1: ESIGErr, -2: EVERErr, -3: read error
    } cases[] = {
        {SurveyGuidBytes + "\x05", 5},
        {SurveyGuidBytes + "\x08", 8},
        {SurveyGuidBytes + "\x09", -2},
        {Bytes({0x67}) + SurveyGuidBytes.substr(1) + Bytes({0}), -1},
        {SurveyGuidBytes.substr(0, 15) + Bytes({0x04, 0x00}), -1}, // last Data4 byte differs
        {SurveyGuidBytes, -3},
    };
    for (const Case& c : cases) {
        TQORMemoryStream s(c.bytes);
        TQORGUIDSignature sig;
        if (c.expectedVersion >= 0) {
            EXPECT_EQ(ReadCheckGUIDSignature(s, SurveyGuid, 0, 8, &sig), c.expectedVersion);
            EXPECT_EQ(sig.Guid, SurveyGuid);
        } else if (c.expectedVersion == -1) {
            EXPECT_THROW(ReadCheckGUIDSignature(s, SurveyGuid, 0, 8), ESIGErr);
        } else if (c.expectedVersion == -2) {
            EXPECT_THROW(ReadCheckGUIDSignature(s, SurveyGuid, 0, 8), EVERErr);
        } else {
            EXPECT_THROW(ReadCheckGUIDSignature(s, SurveyGuid, 0, 8), EStreamReadError);
        }
    }
}

TEST(StreamSignature, GuidTextForm)
{
    EXPECT_EQ(GUIDToString(SurveyGuid), "{3991C166-F2A3-4C70-B115-FB13D7491403}");
    EXPECT_EQ(GUIDToString(TGUID{}), "{00000000-0000-0000-0000-000000000000}");

    TGUID g;
    // Parsing takes lower-case digits too, although the text form is written in upper case.
    ASSERT_TRUE(StringToGUID("{3991c166-f2a3-4c70-b115-fb13d7491403}", g));
    EXPECT_EQ(g, SurveyGuid);
    // In order: empty, no braces, a digit too few, a digit too many, the right length with a dash
    // misplaced, a non-hex letter, and a space instead of a dash.
    const char* bad[] = {
        "", "3991C166-F2A3-4C70-B115-FB13D7491403", "{3991C166-F2A3-4C70-B115-FB13D749140}",
        "{3991C166-F2A3-4C70-B115-FB13D74914033}", "{3991C166-F2A3-4C70-B115FB13D7491403-}",
        "{3991C16G-F2A3-4C70-B115-FB13D7491403}", "{3991C166 F2A3-4C70-B115-FB13D7491403}",
    };
    // Starts from a known value so that a parser storing fields before it has checked the whole
    // text would be noticed.
    TGUID untouched = SurveyGuid;
    for (const char* text : bad) {
        EXPECT_FALSE(StringToGUID(text, untouched)) << text;
        EXPECT_EQ(untouched, SurveyGuid);
    }
}

// ---------------------------------------------------------------------------------------

TEST(StreamString, ShortAndLongForms)
{
    // 254 is the longest text with a one-byte length. At 255 the length byte would equal the long
    // form's marker, so the text gets the six-byte prefix and a four-byte length instead.
    struct Case {
        std::size_t length;
        std::string prefix;
    } cases[] = {
        {0, Bytes({0})},
        {1, Bytes({1})},
        {254, Bytes({254})},
        {255, LongPrefix + Int32Bytes(255)},
        {70000, LongPrefix + Int32Bytes(70000)},
    };
    for (const Case& c : cases) {
        std::string text(c.length, 'x');
        // A running alphabet shows lost or shifted blocks, which a text of one repeated letter
        // would hide.
        for (std::size_t i = 0; i < c.length; ++i)
            text[i] = static_cast<char>('a' + i % 26);
        std::string bytes = Written([&](TQORStream& s) { WriteStreamString(s, text); });
        EXPECT_EQ(bytes, c.prefix + text) << c.length;

        // The extra bytes prove that the reader stops at the end of the string and leaves what
        // follows for the next read.
        TQORMemoryStream in(bytes + "tail");
        EXPECT_EQ(ReadStreamString(in), text) << c.length;
        EXPECT_EQ(in.GetPosition(), static_cast<std::int64_t>(bytes.size()));
    }
}

TEST(StreamString, LongFormIsAcceptedForAnyLengthWhenRead)
{
    // The reader chooses the form by the first byte alone, so a three-character text in the long
    // form is valid even though the writer would use the short one.
    TQORMemoryStream in(LongPrefix + Int32Bytes(3) + "abc");
    EXPECT_EQ(ReadStreamString(in), "abc");
    TQORMemoryStream empty(LongPrefix + Int32Bytes(0));
    EXPECT_EQ(ReadStreamString(empty), "");
}

TEST(StreamString, TextIsStoredInWindows1250)
{
    // The length counts the stored Windows-1250 bytes, here 6, not the longer UTF-8 form. That
    // code page has no ñ, so it is written as a question mark and cannot be read back, which is
    // why the reading half leaves it out.
    std::string bytes = Written([](TQORStream& s) { WriteStreamString(s, "Łódź ñ"); });
    EXPECT_EQ(bytes, Bytes({6, 0xA3, 0xF3, 'd', 0x9F, ' ', '?'}));
    TQORMemoryStream in(Bytes({4, 0xA3, 0xF3, 'd', 0x9F}));
    EXPECT_EQ(ReadStreamString(in), "Łódź");
}

// A damaged string raises the right error and never reads past the data.
TEST(StreamString, DamagedStringsRaise)
{
    enum Outcome { Sig, Ver, Short };
    // A length of -1 and one of 0x7FFFFFFF both have to end as read errors, just like data that is
    // simply cut off.
    struct Case {
        const char* name;
        std::string bytes;
        Outcome outcome;
    } cases[] = {
        {"long form newer version", Bytes({0xFF, 0xBE, 0x52, 0x2A, 0xF3, 0x01}) + Int32Bytes(1) + "a", Ver},
        {"long form other magic", Bytes({0xFF, 0xBE, 0x52, 0x2A, 0xF4, 0x00}) + Int32Bytes(1) + "a", Sig},
        {"long form negative length", LongPrefix + Int32Bytes(-1), Short},
        {"long form length beyond data", LongPrefix + Int32Bytes(0x7FFFFFFF) + "abc", Short},
        {"long form cut in signature", Bytes({0xFF, 0xBE, 0x52}), Short},
        {"long form cut in length", LongPrefix + Bytes({5, 0}), Short},
        {"short form text cut", Bytes({5}) + "abc", Short},
        {"no length byte", "", Short},
    };
    for (const Case& c : cases) {
        TQORMemoryStream in(c.bytes);
        switch (c.outcome) {
        case Sig: EXPECT_THROW(ReadStreamString(in), ESIGErr) << c.name; break;
        case Ver: EXPECT_THROW(ReadStreamString(in), EVERErr) << c.name; break;
        case Short: EXPECT_THROW(ReadStreamString(in), EStreamReadError) << c.name; break;
        }
    }
}

TEST(StreamString, MaskedStringsScrambleOnlyTheText)
{
    // The text is converted first and masked second, so ą is masked as the single byte B9. The
    // length byte stays readable.
    std::string bytes = Written([](TQORStream& s) { WriteMaskedString(s, "Rąb"); });
    EXPECT_EQ(bytes, Bytes({3}) + MaskString(Bytes({'R', 0xB9, 'b'})));
    TQORMemoryStream in(bytes);
    EXPECT_EQ(ReadMaskedString(in), "Rąb");

    std::string longText(300, 'q');
    std::string longBytes = Written([&](TQORStream& s) { WriteMaskedString(s, longText); });
    // Six prefix bytes and four length bytes stay unmasked; masking begins with the eleventh byte.
    EXPECT_EQ(longBytes.substr(0, 10), LongPrefix + Int32Bytes(300));
    TQORMemoryStream longIn(longBytes);
    EXPECT_EQ(ReadMaskedString(longIn), longText);
}

TEST(StreamString, TextAndLines)
{
    // Text is written without a length or terminator, so empty text adds nothing and two calls
    // simply join. A line adds only CR LF.
    EXPECT_EQ(Written([](TQORStream& s) { WriteStreamText(s, ""); }), "");
    EXPECT_EQ(Written([](TQORStream& s) { WriteStreamLine(s, ""); }), "\r\n");
    EXPECT_EQ(Written([](TQORStream& s) { WriteStreamLine(s, "żółw"); }), "\xBF\xF3\xB3w\r\n");
    EXPECT_EQ(Written([](TQORStream& s) { WriteStreamText(s, "a"); WriteStreamText(s, "b"); }), "ab");
    // The overloads that append to a string must encode exactly like the stream ones.
    std::string buffer;
    WriteStreamText(buffer, "");
    WriteStreamLine(buffer, "Ś");
    EXPECT_EQ(buffer, "\x8C\r\n");
}

// ---------------------------------------------------------------------------------------

TEST(Stream, IntegersAreLittleEndianAndShortReadsLeaveThePosition)
{
    TQORMemoryStream s;
    s.WriteUInt16(0x1234);
    s.WriteInt32(-2);
    s.WriteUInt32(0xA1B2C3D4);
    s.WriteDouble(0.5);
    // The 18 bytes are 2 + 4 + 4 + 8. The double 0.5 is 0x3FE0000000000000, so its E0 3F come
    // last.
    EXPECT_EQ(s.AsString(), Bytes({0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 0xD4, 0xC3, 0xB2, 0xA1, 0, 0, 0, 0, 0, 0, 0xE0, 0x3F}));
    s.SetPosition(0);
    EXPECT_EQ(s.ReadUInt16(), 0x1234);
    EXPECT_EQ(s.ReadInt32(), -2);
    EXPECT_EQ(s.ReadUInt32(), 0xA1B2C3D4u);
    EXPECT_EQ(s.ReadDouble(), 0.5);
    EXPECT_THROW(s.ReadUInt8(), EStreamReadError);

    // Three of the 18 bytes remain. Both failed reads must leave the position at 15, otherwise the
    // final read of three bytes could not succeed.
    s.SetPosition(15);
    EXPECT_THROW(s.ReadDouble(), EStreamReadError);
    EXPECT_EQ(s.GetPosition(), 15);
    EXPECT_THROW(s.ReadBytes(4), EStreamReadError);
    EXPECT_EQ(s.ReadBytes(3).size(), 3u);

    s.SetPosition(100); // beyond the end: reads find nothing
    // Remaining stops at 0 past the end instead of going negative; here 18 - 100 would give -82.
    EXPECT_EQ(s.Remaining(), 0);
    EXPECT_THROW(s.ReadUInt8(), EStreamReadError);
    EXPECT_THROW(s.SetPosition(-1), EStreamReadError);
}

TEST(Stream, MemoryStreamWritesOverAndPastItsEnd)
{
    TQORMemoryStream s(std::string("abcdef"));
    s.SetPosition(2);
    s.WriteRaw("XY");
    // Position 8 lies two bytes past the end of the six-byte content. The write fills bytes 6 and
    // 7 with zeros before storing Z.
    s.SetPosition(8);
    s.WriteRaw("Z");
    // The length 9 is given explicitly, since the literal contains zero bytes that would otherwise
    // end it after six characters.
    EXPECT_EQ(s.AsString(), std::string("abXYef\0\0Z", 9));
}

class FileStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name together keep test processes running at the same time out of
        // each other's folders.
        Dir_ = std::filesystem::temp_directory_path() /
               ("qor_streams_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(Dir_);
    }
    void TearDown() override { std::filesystem::remove_all(Dir_); }
    std::filesystem::path Dir_;
};

TEST_F(FileStreamTest, ReadsAndSeeksWithinTheFile)
{
    std::filesystem::path file = Dir_ / "data.bin";
    {
        // The inner block closes the file, so its buffered bytes are on disk before the stream
        // under test opens it.
        std::ofstream out(file, std::ios::binary);
        out << Bytes({2}) << "hi" << SurveyGuidBytes << '\x03';
    }
    TQORFileStream s(file);
    // One length byte, two of text, 16 of GUID and one of version.
    EXPECT_EQ(s.GetSize(), 20);
    EXPECT_EQ(ReadStreamString(s), "hi");
    EXPECT_EQ(ReadCheckGUIDSignature(s, SurveyGuid, 0, 8), 3);
    EXPECT_THROW(ReadStreamByte(s), EStreamReadError);
    s.SetPosition(1);
    EXPECT_EQ(s.ReadRaw(2), "hi");
    // Two bytes remain and four are asked for; as with the memory stream, the failed read must not
    // move the position.
    s.SetPosition(18);
    EXPECT_THROW(s.ReadUInt32(), EStreamReadError);
    EXPECT_EQ(s.GetPosition(), 18);
    // The file stream opened from a path is for reading, so a write is refused.
    EXPECT_THROW(s.WriteUInt8(1), EStreamWriteError);
}

// A missing file and a folder of the file's name are refused alike, as files that cannot be
// opened (a folder would otherwise read as a file without bytes).
TEST_F(FileStreamTest, MissingFileOrFolderRaises)
{
    std::filesystem::create_directories(Dir_ / "folder.wsv");
    for (const char* name : {"missing.wsv", "folder.wsv"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(TQORFileStream(Dir_ / name), EFileOpenError);
    }
}

// ---------------------------------------------------------------------------------------

TDynByteArr Compress(const std::string& text)
{
    // compressBound gives the worst-case size; compress then sets size to the bytes really used,
    // and the resize drops the rest.
    uLongf size = compressBound(text.size());
    TDynByteArr out(size);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns one.
    EXPECT_EQ(compress(out.data(), &size, reinterpret_cast<const Bytef*>(text.data()), text.size()), Z_OK);
    out.resize(size);
    return out;
}

std::string Text(const TDynByteArr& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

std::string SampleText(std::size_t size)
{
    std::string s;
    for (std::size_t i = 0; s.size() < size; ++i)
        s += "def q" + std::to_string(i % 97) + "; ";
    // The loop adds whole pieces and may overshoot, so the text is cut to exactly the requested
    // size.
    s.resize(size);
    return s;
}

TEST(Inflate, InflatesWholeStreamsWhateverTheSizeHint)
{
    // The hint may be absent, exact, too small, far too large or negative; the output must be the
    // same each time.
    struct Case {
        std::size_t size;
        std::int64_t hint;
    } cases[] = {
        {0, 0}, {1, 0}, {5000, 0}, {5000, 5000}, {5000, 10}, {5000, 1000000},
        {300000, 0}, {300000, -7}, {100, 1},
        {100, 0x7FFFFFFF}, // a corrupt recorded size only sizes the first buffer
    };
    for (const Case& c : cases) {
        std::string text = SampleText(c.size);
        TDynByteArr packed = Compress(text);
        EXPECT_EQ(Text(InflateBuffer(packed, c.hint)), text) << c.size << " hint " << c.hint;
    }
    // Bytes after the end of the zlib stream are ignored.
    TDynByteArr packed = Compress("abc");
    packed.push_back(0x55);
    EXPECT_EQ(Text(InflateBuffer(packed)), "abc");
}

TEST(Inflate, CorruptOrIncompleteStreamsRaise)
{
    std::string text = SampleText(20000);
    TDynByteArr packed = Compress(text);

    TDynByteArr truncated(packed.begin(), packed.begin() + packed.size() / 2);
    // Loses one byte of the four-byte checksum that ends a zlib stream. All the text can still be
    // decoded, yet the stream counts as incomplete.
    TDynByteArr noChecksum(packed.begin(), packed.end() - 1);
    TDynByteArr flipped = packed;
    flipped[flipped.size() / 2] ^= 0xFF;
    TDynByteArr badChecksum = packed;
    badChecksum.back() ^= 0x01;
    TDynByteArr badHeader = packed;
    badHeader[0] = 0x00;
    // Without the two-byte zlib header only raw deflate data is left, which must not be accepted
    // as a zlib stream.
    TDynByteArr rawDeflate(packed.begin() + 2, packed.end());

    const TDynByteArr* damaged[] = {&truncated, &noChecksum, &flipped, &badChecksum, &badHeader, &rawDeflate};
    for (const TDynByteArr* d : damaged) {
        EXPECT_THROW(InflateBuffer(*d), EInflateError);
        // The true size is passed, so the error must come from the damage and not from a size
        // mismatch.
        EXPECT_THROW(InflateBufferExact(*d, text.size()), EInflateError);
        TDynByteArr into(text.size());
        EXPECT_THROW(InflateExactInto(d->data(), d->size(), into.data(), into.size()),
                     EInflateError);
    }
    // No input is an error, not an empty result: even an empty text compresses to a stream with a
    // header and checksum.
    EXPECT_THROW(InflateBuffer(TDynByteArr{}), EInflateError);
    EXPECT_THROW(InflateBuffer(nullptr, 0), EInflateError);
}

TEST(Inflate, SizesAreChecked)
{
    std::string text = SampleText(4096);
    TDynByteArr packed = Compress(text);
    EXPECT_EQ(Text(InflateBufferExact(packed, 4096)), text);
    // An exact size is refused when it is off by one either way, so neither cut nor short output
    // passes as complete.
    EXPECT_THROW(InflateBufferExact(packed, 4095), EInflateError);
    EXPECT_THROW(InflateBufferExact(packed, 4097), EInflateError);
    EXPECT_THROW(InflateBufferExact(packed, 0), EInflateError);
    EXPECT_EQ(InflateBufferExact(Compress(""), 0).size(), 0u);

    // The same checks into a buffer of the caller's, which is written nowhere beyond its size.
    for (const std::size_t size : {std::size_t(4096), std::size_t(4095), std::size_t(4097),
                                   std::size_t(0)}) {
        // Sixteen bytes of 0xA5 follow the usable area as a guard. With size 0 the destination
        // starts right at the guard, so any write at all would show.
        TDynByteArr into(size + 16, 0xA5);
        if (size == 4096) {
            InflateExactInto(packed.data(), packed.size(), into.data(), size);
            EXPECT_EQ(Text(TDynByteArr(into.begin(), into.begin() + 4096)), text);
        } else {
            EXPECT_THROW(InflateExactInto(packed.data(), packed.size(), into.data(), size),
                         EInflateError);
        }
        // Checked after failures too, since inflating into too small a buffer must raise without
        // touching what lies behind it.
        EXPECT_EQ(TDynByteArr(into.end() - 16, into.end()), TDynByteArr(16, 0xA5));
    }
    const TDynByteArr empty = Compress("");
    // A null destination is accepted when the size is 0 and the stream really is empty; the call
    // must not throw.
    InflateExactInto(empty.data(), empty.size(), nullptr, 0);

    // The third argument is an inclusive limit on the output: 4096 bytes pass with 4096 and fail
    // with 4095. A hint above the limit does not raise it.
    EXPECT_EQ(Text(InflateBuffer(packed, 0, 4096)), text);
    EXPECT_THROW(InflateBuffer(packed, 0, 4095), EInflateError);
    EXPECT_THROW(InflateBuffer(packed, 100000, 1000), EInflateError);
}

} // namespace

TEST(Streams, NewGUIDsAreVersion4AndDistinct)
{
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const TGUID guid = CreateGUID();
        EXPECT_FALSE(IsNullGUID(guid));
        // The top four bits of D3 hold the version, 4 for random GUIDs, and the top two bits of
        // D4[0] hold the standard variant, binary 10.
        EXPECT_EQ(guid.D3 >> 12, 4);
        EXPECT_EQ(guid.D4[0] & 0xC0, 0x80);
        seen.insert(GUIDToString(guid));
    }
    // A set drops duplicates, so 200 entries mean that no two GUIDs were equal.
    EXPECT_EQ(seen.size(), 200u);
    EXPECT_TRUE(IsNullGUID(TGUID{}));
}

// A read at a position leaves the stream's own position alone, gives what lies there (less
// at the end, nothing beyond it or before 0), and a file and a memory stream answer alike.
TEST_F(FileStreamTest, ReadsAtAPositionWithoutMovingIt)
{
    const std::string bytes = "0123456789";
    const std::filesystem::path file = Dir_ / "data.bin";
    {
        std::ofstream out(file, std::ios::binary);
        out << bytes;
    }
    TQORFileStream fileStream(file);
    TQORMemoryStream memoryStream(bytes);
    // Count is what is asked for and Read what must arrive: five bytes from position 8 of ten give
    // only "89". Position -1 gives nothing and does not throw, unlike SetPosition.
    struct TCase {
        std::int64_t Position;
        std::size_t Count;
        std::string Read;
    };
    const TCase cases[] = {{0, 3, "012"}, {7, 3, "789"}, {8, 5, "89"},
                           {10, 1, ""},   {25, 2, ""},   {-1, 2, ""}, {4, 0, ""}};
    // The casts give both streams one pointer type, which the braced list needs, and send the
    // calls through the common base class.
    for (TQORStream* s : {static_cast<TQORStream*>(&fileStream),
                          static_cast<TQORStream*>(&memoryStream)}) {
        // No case reads at 5, so a read that moved the position to its own start would be seen.
        s->SetPosition(5);
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.Position);
            // The question marks reveal bytes that are reported as read but were never stored.
            std::string got(c.Count, '?');
            got.resize(s->ReadAt(c.Position, got.data(), c.Count));
            EXPECT_EQ(got, c.Read);
        }
        EXPECT_EQ(s->GetPosition(), 5);
        // Reading on proves more than the reported position does: the next bytes must really come
        // from offset 5.
        EXPECT_EQ(s->ReadRaw(2), "56");
    }
}
