/*
 * Pins down the number, text and date conversions by tables of input and expected output. Most
 * calls get their format settings as an argument; those without one read the language manager's,
 * which a scoped object replaces and then restores. Failure shows in three ways: an exception, a
 * returned default, or false with the output left untouched. Dates are doubles counting days from
 * 1899-12-30 with the time as the fraction, and the tests encode, decode and format the same
 * values to hold these functions to each other.
 */
#include "framework/delphi.h"

#include "framework/kernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// Changes three separators only; the rest, such as the time separator, keep their defaults.
TFormatSettings PolishLike()
{
    TFormatSettings fs;
    fs.DecimalSeparator = ',';
    fs.ThousandSeparator = ' ';
    fs.DateSeparator = '.';
    return fs;
}

// Replaces the language manager's format settings for one test.
class ScopedFormatSettings {
public:
    // Saved_ is initialised before the body runs, so it holds the old settings when the new ones
    // are set.
    explicit ScopedFormatSettings(const TFormatSettings& fs) : Saved_(GetLangManager().FormatSettings())
    {
        GetLangManager().SetFormatSettings(fs);
    }
    // Restores on every way out of the scope, so that later tests in the process don't inherit the
    // replaced settings.
    ~ScopedFormatSettings() { GetLangManager().SetFormatSettings(Saved_); }

private:
    // A copy, not a reference: a reference could end up showing the replacement instead of the
    // settings to restore.
    TFormatSettings Saved_;
};

TEST(Delphi, RoundsHalvesToEven)
{
    // Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. 4503599627370497 is 2^52 + 1,
    // where adding 0.5 before a floor would already round up to the next even number. -2^63 is the
    // lowest value that fits.
    struct Case {
        double x;
        std::int64_t expected;
    } cases[] = {
        {0.0, 0},   {0.5, 0},     {1.5, 2},     {2.5, 2},     {3.5, 4},   {-0.5, 0},
        {-1.5, -2}, {-2.5, -2},   {-3.5, -4},   {2.4999, 2},  {2.5000001, 3}, {-2.6, -3},
        {-2.4, -2}, {1e15 + 0.5, 1000000000000000}, {4503599627370497.0, 4503599627370497},
        {-9223372036854775808.0, std::numeric_limits<std::int64_t>::min()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Round(c.x), c.expected) << c.x;
    // The range is half-open: -2^63 is accepted above, but +2^63 is one past the largest 64-bit
    // integer and throws, like NaN and the infinities.
    for (double bad : {NaN, Inf, -Inf, 9223372036854775808.0, 1e19, -1e19})
        EXPECT_THROW(Round(bad), EQORException) << bad;
}

TEST(Delphi, FormatsArguments)
{
    const TFormatSettings en;
    const TFormatSettings pl = PolishLike();
    // Rows worth knowing before a change: %x keeps the argument's width, so an int -1 gives 8
    // digits and a 64-bit one 16. %f and %n round exact halves away from zero, unlike Round.
    // Rounding comes before grouping and sign, so -999.6 becomes -1,000 and -0.04 loses its minus.
    // %g turns to an exponent of at least three digits at 1e15 and below 0.0001. Text precision
    // counts characters, not bytes, and surplus arguments are ignored.
    struct Case {
        const char* format;
        std::vector<TFormatArg> args;
        bool polish;
        const char* expected;
    } cases[] = {
        {"%s [%d]", {"Selected stations", 3}, false, "Selected stations [3]"},
        {"%d", {-7}, false, "-7"},
        {"%.3d", {7}, false, "007"},
        {"%.3d", {-7}, false, "-007"},
        {"%.2d", {123}, false, "123"},
        {"%5d|%-5d|", {42, 42}, false, "   42|42   |"},
        {"%d", {std::numeric_limits<std::int64_t>::min()}, false, "-9223372036854775808"},
        {"%x", {255}, false, "FF"},
        {"%.4X", {255}, false, "00FF"},
        {"%x", {-1}, false, "FFFFFFFF"},
        {"%x", {std::int64_t(-1)}, false, "FFFFFFFFFFFFFFFF"},
        {"%5s|%-5s|", {"ab", "ab"}, false, "   ab|ab   |"},
        {"%.2s", {"abc"}, false, "ab"},
        {"%.1s|%4s", {"ąb", "ąb"}, false, "ą|  ąb"},
        {"%s", {'x'}, false, "x"},
        {"%s", {std::string()}, false, ""},
        {"100%% %1.1f%%", {12.34}, false, "100% 12.3%"},
        {"%f", {1.5}, false, "1.50"},
        {"%.2f", {0.125}, false, "0.13"},   // exact half: away from zero
        {"%.2f", {-0.125}, false, "-0.13"},
        {"%.2f", {0.145}, false, "0.14"},   // stored just below the half
        {"%1.0f", {2.5}, false, "3"},
        {"%1.0f", {-2.5}, false, "-3"},
        {"%1.0f", {0.5}, false, "1"},
        {"%1.0f", {99.5}, false, "100"},
        {"%.1f", {9.96}, false, "10.0"},
        {"%.1f", {-0.04}, false, "0.0"},
        {"%.3f", {1}, false, "1.000"},
        {"%1.4f", {1e-7}, false, "0.0000"},
        {"%1.0n", {1234567.0}, false, "1,234,567"},
        {"%1.0n", {999.0}, false, "999"},
        {"%1.0n", {1000.0}, false, "1,000"},
        {"%1.2n", {-1234.5}, false, "-1,234.50"},
        {"%1.0n", {-999.6}, false, "-1,000"},
        {"%1.2n", {1234.5}, true, "1 234,50"},
        {"%1.1f", {2.25}, true, "2,3"},
        {"%s: %g", {"1,5", 0.5}, true, "1,5: 0,5"},
        {"%g", {0.5}, false, "0.5"},
        {"%g", {0.1 + 0.2}, false, "0.3"},
        {"%g", {0.0}, false, "0"},
        {"%g", {-2.5}, false, "-2.5"},
        {"%g", {100}, false, "100"},
        {"%g", {123456789012345.0}, false, "123456789012345"},
        {"%g", {1e15}, false, "1E015"},
        {"%g", {1e20}, false, "1E020"},
        {"%g", {1.5e-10}, false, "1.5E-010"},
        {"%g", {0.0001}, false, "0.0001"},
        {"%g", {0.00001}, false, "1E-005"},
        {"%.3g", {1234.5}, false, "1.23E003"},
        {"%.3g", {0.012345}, false, "0.0123"},
        {"%f|%g", {NaN, -Inf}, false, "NAN|-INF"},
        {"no places", {1, "extra"}, false, "no places"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format(c.format, c.args, c.polish ? pl : en), c.expected) << c.format;
}

TEST(Delphi, FormatRejectsBadPlacesAndArguments)
{
    // Argument kinds are checked strictly: %d refuses 1.5, and %s refuses an integer, although %f
    // and %g do take integers. Too few arguments, a place cut off at the end of the format, an
    // unknown letter and a huge width throw as well.
    struct Case {
        const char* format;
        std::vector<TFormatArg> args;
    } cases[] = {
        {"%d", {1.5}}, {"%x", {"a"}}, {"%s", {5}},  {"%f", {"x"}},     {"%g", {"1"}},
        {"%d", {}},    {"%d %d", {1}}, {"50%", {}}, {"%q", {1}},       {"%99999d", {1}},
        {"%-", {1}},   {"%5.", {1}},
    };
    for (const Case& c : cases)
        EXPECT_THROW(Format(c.format, c.args, TFormatSettings()), EQORException) << c.format;
}

TEST(Delphi, ConversionsWithoutSettingsUseTheLanguageManager)
{
    // Has to stay alive for the whole test, since each call below looks up the settings when it
    // runs.
    ScopedFormatSettings scoped(PolishLike());
    EXPECT_EQ(Format("%1.2f", {1.5}), "1,50");
    EXPECT_EQ(FloatToStr(1.5), "1,5");
    EXPECT_EQ(StrToFloatDef("1,5", 0), 1.5);
    // The slash stands for the date separator of the settings, here a point, and is not copied as
    // written.
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy", EncodeDate(2024, 3, 5)), "05.03.2024");
}

TEST(Delphi, ConvertsIntegers)
{
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(-42), "-42");
    EXPECT_EQ(IntToStr(std::numeric_limits<std::int64_t>::max()), "9223372036854775807");

    // No row expects -99 as a real value, so a result of -99 always means the text was refused.
    const std::int32_t def = -99;
    // Leading spaces are accepted, but a tab or a trailing space is not. Hex takes $ or 0x after
    // an optional sign and fills 32 bits, so $FFFFFFFF wraps to -1, while $100000000 needs a 33rd
    // bit and gives the default. Decimal text doesn't wrap: 2147483648 is refused.
    struct Case {
        const char* text;
        std::int32_t expected;
    } cases[] = {
        {"0", 0},
        {"123", 123},
        {"-123", -123},
        {"+5", 5},
        {"0012", 12},
        {"  42", 42},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"$1F", 31},
        {"0x1F", 31},
        {"0X1f", 31},
        {"-$10", -16},
        {"-0x10", -16},
        {"$FFFFFFFF", -1},
        {"$7FFFFFFF", 2147483647},
        {"2147483648", def},
        {"-2147483649", def},
        {"99999999999999999999", def},
        {"$100000000", def},
        {"42 ", def},
        {"\t5", def},
        {"", def},
        {" ", def},
        {"-", def},
        {"--5", def},
        {"$", def},
        {"0x", def},
        {"x1F", def},
        {"$ 1", def},
        {"12a", def},
        {"1.5", def},
        {"1e3", def},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StrToIntDef(c.text, def), c.expected) << '"' << c.text << '"';
}

TEST(Delphi, ConvertsFloats)
{
    const double def = -1;
    // Unlike the integers, spaces are allowed on both sides. Only the given separator counts, so
    // "1.5" with a comma gives the default. Too small a number, 1e-400, becomes 0, while too large
    // a one, 1e400, is refused, as are the words nan and inf.
    struct Case {
        const char* text;
        char separator;
        double expected;
    } cases[] = {
        {"1.5", '.', 1.5},     {" 1.5 ", '.', 1.5},   {"-2", '.', -2},       {"+.5", '.', 0.5},
        {"5.", '.', 5},        {"1e3", '.', 1000},    {"1E+3", '.', 1000},   {"2.5e-2", '.', 0.025},
        {"1,5", ',', 1.5},     {"1e-400", '.', 0},    {"1e", '.', def},      {"e3", '.', def},
        {".", '.', def},       {"", '.', def},        {"  ", '.', def},      {"1,5", '.', def},
        {"1.5", ',', def},     {"1e400", '.', def},   {"nan", '.', def},     {"inf", '.', def},
        {"1 000", '.', def},   {"0x10", '.', def},    {"1.2.3", '.', def},   {"- 1", '.', def},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StrToFloatDef(c.text, def, c.separator), c.expected) << '"' << c.text << '"';

    const TFormatSettings en;
    // Output has at most 15 significant digits, which turns 0.1 + 0.2 into 0.3. Fixed notation
    // ends where the integer part would need 16 digits, so 1e15 is written 1E15, with no padding
    // of the exponent as %g has it.
    struct Out {
        double value;
        const char* expected;
    } outs[] = {
        {0, "0"},
        {1.5, "1.5"},
        {-1.5, "-1.5"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {1.23456789012345678, "1.23456789012346"},
        {999999999999999.0, "999999999999999"},
        {1e15, "1E15"},
        {1e100, "1E100"},
        {1e-5, "1E-5"},
        {-1.5e-7, "-1.5E-7"},
        {0.0001, "0.0001"},
        {NaN, "NAN"},
        {-Inf, "-INF"},
    };
    for (const Out& o : outs)
        EXPECT_EQ(FloatToStr(o.value, en), o.expected) << o.value;
    EXPECT_EQ(FloatToStr(1.5, PolishLike()), "1,5");

    // Values written with FloatToStr read back to within their 15 digits.
    for (double v : {1.5, -0.001, 123456.789, 1e-20, 6.02214076e23})
        EXPECT_DOUBLE_EQ(StrToFloatDef(FloatToStr(v, en), def, '.'), v) << v;
}

TEST(Delphi, ComparesAndConvertsCase)
{
    EXPECT_TRUE(SameText("ABC", "abc"));
    EXPECT_FALSE(SameText("a", "ab"));
    EXPECT_FALSE(SameText("Ą", "ą")); // ASCII only
    EXPECT_EQ(CompareText("abc", "ABC"), 0);
    EXPECT_LT(CompareText("a", "B"), 0);
    EXPECT_GT(CompareText("b", "A"), 0);
    EXPECT_LT(CompareText("ab", "ABC"), 0);
    EXPECT_GT(CompareText("abc", "AB"), 0);
    EXPECT_GT(CompareText("_", "a"), 0); // compared upper-cased: "_" (95) after "A" (65)
    EXPECT_EQ(UpperCase("abcą1"), "ABCą1");
    EXPECT_EQ(LowerCase("ABCĄ1"), "abcĄ1");

    // Each pair is checked in both directions, so a letter listed here needs a one-to-one mapping
    // between its cases.
    struct Case {
        const char* upper;
        const char* lower;
    } cases[] = {
        {"ĄĆĘŁŃÓŚŹŻ", "ąćęłńóśźż"},
        {"ZAŻÓŁĆ GĘŚLĄ JAŹŃ", "zażółć gęślą jaźń"},
        {"ÄÖÜ ČŘŠŽ ÁÉ", "äöü čřšž áé"},
        {"123 €", "123 €"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AnsiLowerCase(c.upper), c.lower) << c.upper;
        EXPECT_EQ(AnsiUpperCase(c.lower), c.upper) << c.lower;
        EXPECT_TRUE(AnsiSameText(c.upper, c.lower)) << c.upper;
    }
    EXPECT_EQ(AnsiLowerCase("A\xC4"), "a\xC4"); // a cut sequence stays as it is
    // The lone lead byte must not swallow the Z after it, which is still lowered.
    EXPECT_EQ(AnsiLowerCase("\xC4Z"), "\xC4z");
    // These two signs lie 0x20 apart among the Latin-1 letters, just as a letter and its other
    // case do, so a plain offset rule would turn one into the other.
    EXPECT_EQ(AnsiLowerCase("×÷"), "×÷");
    EXPECT_FALSE(AnsiSameText("Łódź", "Lodz"));
    EXPECT_FALSE(AnsiSameText("ą", "ąą"));
}

TEST(Delphi, EncodesAndDecodesDates)
{
    // Day 0 is 1899-12-30. 1900-02-28 is 60 and 1900-03-01 is 61, because 1900 had no leap day.
    // Weekdays run from Monday = 1 to Sunday = 7 and have to hold for negative serials too.
    struct Case {
        int y, m, d;
        double serial;
        int weekday;
    } cases[] = {
        {1899, 12, 30, 0, 6},       {1899, 12, 31, 1, 7},         {1900, 1, 1, 2, 1},
        {1900, 2, 28, 60, 3},       {1900, 3, 1, 61, 4},          {1899, 12, 29, -1, 5},
        {1800, 1, 1, -36522, 3},    {1, 1, 1, -693593, 1},        {2000, 2, 29, 36585, 2},
        {2024, 3, 5, 45356, 2},     {2024, 3, 10, 45361, 7},      {9999, 12, 31, 2958465, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.m) + "-" + std::to_string(c.d));
        EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.serial);
        int y = 0, m = 0, d = 0;
        DecodeDate(c.serial, y, m, d);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(m, c.m);
        EXPECT_EQ(d, c.d);
        EXPECT_EQ(DayOfTheWeek(c.serial), c.weekday);
    }

    // Years run from 1 to 9999, and 1900 is no leap year although it divides by 4.
    struct Bad {
        int y, m, d;
    } bad[] = {{2023, 2, 29}, {1900, 2, 29}, {2000, 13, 1}, {2000, 0, 1}, {0, 1, 1}, {2000, 1, 0}, {2000, 4, 31}, {10000, 1, 1}};
    for (const Bad& b : bad) {
        // An arbitrary start value, to show that a failed call leaves the output alone.
        TDateTime dt = 123;
        EXPECT_FALSE(TryEncodeDate(b.y, b.m, b.d, dt));
        EXPECT_EQ(dt, 123);
        EXPECT_THROW(EncodeDate(b.y, b.m, b.d), EQORException);
    }
    int y, m, d;
    EXPECT_THROW(DecodeDate(NaN, y, m, d), EQORException);
}

TEST(Delphi, EncodesAndDecodesTimes)
{
    EXPECT_EQ(EncodeTime(6, 0, 0, 0), 0.25);
    EXPECT_EQ(EncodeTime(0, 0, 0, 0), 0);
    struct Case {
        int h, n, s, ms;
    } cases[] = {{12, 30, 15, 500}, {23, 59, 59, 999}, {0, 0, 0, 1}, {7, 8, 9, 45}};
    for (const Case& c : cases) {
        // Also on a date before 1899-12-30, where the fraction still counts forward.
        for (double date : {45356.0, -36522.0}) {
            // Before day 0 the time is subtracted, because the fraction's size counts forward from
            // midnight whatever the sign: 06:00 on day -36522 is -36522.25, not -36521.75.
            double dt = date < 0 ? date - EncodeTime(c.h, c.n, c.s, c.ms) : date + EncodeTime(c.h, c.n, c.s, c.ms);
            int h, n, s, ms, y, m, d;
            DecodeTime(dt, h, n, s, ms);
            EXPECT_EQ(h, c.h);
            EXPECT_EQ(n, c.n);
            EXPECT_EQ(s, c.s);
            EXPECT_EQ(ms, c.ms);
            DecodeDate(dt, y, m, d);
            // The whole part alone decides the date, so adding a time of day must not shift it,
            // even at 23:59:59.999.
            EXPECT_EQ(EncodeDate(y, m, d), date);
        }
    }
    // Each row breaks one field by the smallest step past its limit; 24:00 is not taken as the
    // next midnight.
    for (const Case& c : {Case{24, 0, 0, 0}, Case{0, 60, 0, 0}, Case{0, 0, 60, 0}, Case{0, 0, 0, 1000}, Case{-1, 0, 0, 0}}) {
        TDateTime t = 7;
        EXPECT_FALSE(TryEncodeTime(c.h, c.n, c.s, c.ms, t));
        EXPECT_EQ(t, 7);
        EXPECT_THROW(EncodeTime(c.h, c.n, c.s, c.ms), EQORException);
    }

    // A time a hair before midnight rounds to the next day's midnight.
    int h, n, s, ms, y, m, d;
    // 0.9999999999 of a day is 86399999.99 ms, which rounds to the full 86400000. DecodeDate has
    // to carry the same rounding into the day, giving 31 December, or date and time would disagree
    // by a whole day.
    DecodeTime(0.9999999999, h, n, s, ms);
    DecodeDate(0.9999999999, y, m, d);
    EXPECT_EQ(h + n + s + ms, 0);
    EXPECT_EQ(d, 31);
    // -1.25 is 1899-12-29 06:00.
    DecodeDate(-1.25, y, m, d);
    DecodeTime(-1.25, h, n, s, ms);
    EXPECT_EQ(d, 29);
    EXPECT_EQ(h, 6);
    EXPECT_EQ(DayOfTheWeek(-1.25), 5);
}

TEST(Delphi, FormatsDateTimes)
{
    const TFormatSettings en;
    // Only the separators differ from the defaults, so its row shows that "/" and ":" in a format
    // are replaced by the settings' characters.
    TFormatSettings dots;
    dots.DateSeparator = '.';
    dots.TimeSeparator = '.';
    // The sum doesn't hold 45 ms exactly; the expected .045 relies on formatting to the nearest
    // millisecond.
    const TDateTime dt = EncodeDate(2024, 3, 5) + EncodeTime(7, 8, 9, 45);
    const TDateTime midnight = EncodeDate(2024, 3, 5);
    // The letter m means minutes right after an hour and month elsewhere, but mmmm stays the month
    // name even after hh. Quoted text is copied without its quotes, and a quote left open runs to
    // the end. The format c leaves the time out at exact midnight.
    struct Case {
        const char* format;
        TDateTime dt;
        const TFormatSettings* fs;
        const char* expected;
    } cases[] = {
        {"yyyy-mm-dd hh:nn:ss", dt, &en, "2024-03-05 07:08:09"},
        {"d.m.yy", dt, &en, "5.3.24"},
        {"YYYY-MM-DD", dt, &en, "2024-03-05"},
        {"dd mmm yyyy", dt, &en, "05 Mar 2024"},
        {"mmmm", dt, &en, "March"},
        {"ddd, dddd", dt, &en, "Tue, Tuesday"},
        {"h:m", dt, &en, "7:8"},
        {"hh mmmm", dt, &en, "07 March"},
        {"hh:mm:ss.zzz", dt, &en, "07:08:09.045"},
        {"yyyy/mm/dd hh:nn", dt, &dots, "2024.03.05 07.08"},
        {"'at' hh \"yyyy\"", dt, &en, "at 07 yyyy"},
        {"'open", dt, &en, "open"},
        {"ddddd", dt, &en, "2024-03-05"},
        {"c", dt, &en, "2024-03-05 07:08:09"},
        {"c", midnight, &en, "2024-03-05"},
        {"yyyy", EncodeDate(987, 1, 1), &en, "0987"},
        {"", dt, &en, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatDateTime(c.format, c.dt, *c.fs), c.expected) << c.format;
    EXPECT_EQ(DateTimeToStr(dt, en), "2024-03-05 07:08:09");
}

TEST(Delphi, NowIsTodaysLocalTime)
{
    TDateTime now = Now();
    // The bounds are wide on purpose: they catch a wrong day zero or unit without tying the test
    // to the clock.
    EXPECT_GT(now, EncodeDate(2020, 1, 1));
    EXPECT_LT(now, EncodeDate(2200, 1, 1));
    EXPECT_GE(now - std::floor(now), 0);
}

} // namespace

// A thousand separator equal to "." must not be taken for the decimal point.
TEST(Delphi, FormatGroupsWithAPointAsThousandSeparator)
{
    TFormatSettings fs;
    fs.DecimalSeparator = ',';
    fs.ThousandSeparator = '.';
    // Replacing every "." by the decimal separator after grouping would give 1,234,567 here, so
    // the two separators must be put in without mixing them up.
    EXPECT_EQ(Format("%1.0n", {1234567.0}, fs), "1.234.567");
    EXPECT_EQ(Format("%1.2n", {-1234.5}, fs), "-1.234,50");
    // %f never groups, so the thousand separator must not appear even though the number has four
    // integer digits.
    EXPECT_EQ(Format("%1.2f", {1234.5}, fs), "1234,50");
}
