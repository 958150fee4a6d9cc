/*
 * Table-driven tests of three kernel helpers: exceptions that translate and fill in their message,
 * doubles written as hex text, and the comparison of version strings.
 */
#include "framework/kernel.h"
#include "support/lang_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

TEST(EQORException, BuildsTranslatedMessageWithArguments)
{
    ScopedLanguage lang("enu");
    struct Case {
        const char* raw;
        // Surplus arguments are dropped. With too few, the first is repeated at the front: x and y
        // in three places give "x, x, y". A %s inside an argument is not filled in again.
        TDynStringArr args;
        const char* expected;
    } cases[] = {
        {"<PLK>Nieznany błąd: %s.<ENU>Unknown error: %s.", {"7"}, "Unknown error: 7."},
        {"%s and %s", {"x", "y"}, "x and y"},
        {"only %s", {"x", "y"}, "only y"},
        {"%s, %s, %s", {"x", "y"}, "x, x, y"},
        {"arg %s", {"%s!"}, "arg %s!"},
        {"keeps %d and %%", {"x"}, "keeps %d and %%"},
        {"no args %s", {}, "no args %s"},
        {"%s", {"a"}, "a"},
        {"line\\nbreak %s", {"z"}, "line\r\nbreak z"},
    };
    for (const Case& c : cases) {
        EQORException e = c.args.empty() ? EQORException(c.raw) : EQORException(c.raw, c.args);
        EXPECT_EQ(e.Message(), c.expected) << c.raw;
        EXPECT_STREQ(e.what(), c.expected);
        EXPECT_EQ(e.RawMessage(), c.raw);
    }
}

TEST(EQORException, KeepsLanguageOfConstruction)
{
    // The message is fixed when the exception is constructed, whereas BuildMessage translates the
    // raw text anew in the current language.
    ScopedLanguage lang("plk");
    EQORException e("<PLK>Błąd<ENU>Error");
    GetLangManager().SetLanguage("enu");
    EXPECT_EQ(e.Message(), "Błąd");
    EXPECT_EQ(e.BuildMessage(), "Error");
}

TEST(DoubleHex, WritesMemoryOrderAndReadsBack)
{
    // The bytes of 1.0 are 3FF0000000000000 from the highest down; in little-endian memory order
    // they read 000000000000F03F.
    EXPECT_EQ(DoubleToHex("$", 1.0), "$000000000000F03F");
    EXPECT_EQ(DoubleToHex("$", 0.0), "$0000000000000000");
    EXPECT_EQ(DoubleToHex("$", -2.0), "$00000000000000C0");
    for (double d : {0.1, -1.7e308, 1.600006e308, std::numeric_limits<double>::denorm_min(), -0.0, 3.0e-300}) {
        double back = 0;
        ASSERT_TRUE(HexToDouble(DoubleToHex("", d), back));
        // Compares bytes because -0.0 == 0.0 would hide a lost sign.
        EXPECT_EQ(std::memcmp(&back, &d, 8), 0) << d;
    }
    double v;
    // One digit short, then a character that is not hex: both return false, while a byte array of
    // the wrong length throws.
    EXPECT_FALSE(HexToDouble("000000000000F03", v));
    EXPECT_FALSE(HexToDouble("000000000000F03G", v));
    EXPECT_THROW(BytesToDouble(TDynByteArr{1, 2, 3}), EQORException);
}

TEST(CompareVersions, Table)
{
    struct Case {
        const char* a;
        const char* b;
        // Positive means that the second version is the newer one. Parts compare as numbers, so
        // 2.9 is older than 2.13; missing or non-numeric parts count as 0, and a fifth part is
        // ignored.
        int sign;
    } cases[] = {
        {"2.13", "2.13.0", 0},   {"2.9", "2.13", 1},     {"2.13", "2.9", -1},
        {"2.13 beta", "2.13", 0}, {"2.13", "2.13.b", 0}, {"1.0.0.0.5", "1.0.0.0.9", 0},
        {"", "0", 0},             {"3", "3.1", 1},       {"x.1", "0.1", 0},
    };
    for (const Case& c : cases) {
        int r = CompareVersions(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
}

} // namespace
