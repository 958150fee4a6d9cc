#include "framework/codepage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct CodePageCase {
    const char* name;
    std::string utf8;
    std::string cp1250;
};

// Characters the code page holds, in both directions.
TEST(CodePage, ConvertsHeldCharactersBothWays)
{
    const CodePageCase cases[] = {
        {"ascii", "Abc 09 ~;\r\n", "Abc 09 ~;\r\n"},
        {"empty", "", ""},
        {"nul kept", std::string("a\0b", 3), std::string("a\0b", 3)},
        {"polish lower", "ąćęłńóśźż", "\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF"},
        {"polish upper", "ĄĆĘŁŃÓŚŹŻ", "\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF"},
        {"punctuation", "€„”–—…", "\x80\x84\x94\x96\x97\x85"},
        {"central european", "ČŠŽčšžőűĺ", "\xC8\x8A\x8E\xE8\x9A\x9E\xF5\xFB\xE5"},
        {"latin-1 range", "\xC2\xA0§©«°ß×÷", "\xA0\xA7\xA9\xAB\xB0\xDF\xD7\xF7"},
        {"last byte", "˙", "\xFF"},
    };
    for (const CodePageCase& c : cases) {
        EXPECT_EQ(Utf8ToWin1250(c.utf8), c.cp1250) << c.name;
        EXPECT_EQ(Win1250ToUtf8(c.cp1250), c.utf8) << c.name;
    }
}

// Characters outside the code page and malformed UTF-8 become "?", one per byte that
// cannot start a character, and nothing is read past the end.
TEST(CodePage, WritesQuestionMarkForWhatItCannotHold)
{
    const CodePageCase cases[] = {
        {"spanish n", "mañana", "ma?ana"},
        {"cyrillic", "Жук", "???"},
        {"cjk", "日本", "??"},
        {"four-byte emoji", "a😀b", "a?b"},
        {"lone continuation", "a\x80z", "a?z"},
        {"truncated at end", "a\xC5", "a?"},
        {"truncated three-byte", "\xE2\x82z", "??z"},
        {"overlong slash", "\xC0\xAF", "??"},
        {"surrogate", "\xED\xA0\x80", "???"},
        {"beyond unicode", "\xF4\x90\x80\x80", "????"},
        {"invalid lead", "\xFF\xFE", "??"},
        {"valid after invalid", "\xC5\xC5\x82", "?\xB3"},
    };
    for (const CodePageCase& c : cases)
        EXPECT_EQ(Utf8ToWin1250(c.utf8), c.cp1250) << c.name;
}

// Every byte survives the way to UTF-8 and back, including the five the code page leaves
// unassigned; a duplicate or missing table entry would break this.
TEST(CodePage, EveryByteRoundTrips)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    std::string utf8 = Win1250ToUtf8(all);
    EXPECT_EQ(Utf8ToWin1250(utf8), all);
    EXPECT_EQ(Win1250ToUtf8("\x81\x98"), "\xC2\x81\xC2\x98");
}

} // namespace
