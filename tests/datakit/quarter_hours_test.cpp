/*
 * Fixes how a quarter-hour number, 1 for 00:00 up to 96 for 23:45, turns into a three-digit code,
 * a clock time, a range, a period name or an entry in a set listing, and which about texts the kit
 * returns. The tests walk tables of inputs and expected texts, so a new case is usually a new row.
 * Where a text depends on the language, a ScopedLanguage sets it around the calls.
 */
#include "datakit/media/quarter_hours.h"

#include "support/lang_fixture.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <regex>

namespace {

// Builds a set from plain numbers without checking them against the day. The listing test relies
// on that: it passes 0, 97 and 103 as well as real quarters.
TMUZQuarterSet Quarters(std::initializer_list<int> members)
{
    TMUZQuarterSet set;
    for (int q : members)
        set.set(static_cast<std::size_t>(q));
    return set;
}

// The first two digits are the hour and the third the quarter within it, with the hours before 05
// counted on from 24. Quarter 40 gives 39 / 4 = 9, rest 3, so "093"; quarter 20 gives hour 4, rest
// 3, coded 24 + 4 = 28, so "283".
TEST(QuarterCode, CodesTheBroadcastDayFromFiveToTwentyNine)
{
    struct Case {
        int q;
        const char* code;
    };
    const Case cases[] = {
        {1, "240"},  {2, "241"},  {4, "243"},  {5, "250"},  {20, "283"},
        {21, "050"}, {24, "053"}, {40, "093"}, {41, "100"}, {96, "233"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.q);
        EXPECT_EQ(FormatQuarterCode(c.q), c.code);
        EXPECT_EQ(ParseQuarterCode(c.code), c.q);
    }
}

TEST(QuarterCode, ParseReadsBackEveryQuarterOfTheDay)
{
    for (int q = 1; q <= MUZQuarterCount; ++q)
        EXPECT_EQ(ParseQuarterCode(FormatQuarterCode(q)), q) << FormatQuarterCode(q);
}

TEST(QuarterCode, ParseRejectsTextsThatAreNoCode)
{
    // Besides wrong lengths and hours, the rows hold a fourth quarter digit ("054", "239") and
    // texts a lenient number conversion might accept, such as " 50", "-10" and "+50". A code is
    // exactly three digits.
    const char* const texts[] = {
        "",     "50",   "0500", "24",  "000", "044", // hours before 05 are coded 24 to 28
        "290",  "994",  "054",  "239", "a50", "05a", " 50", "50 ", "-10", "+50", "5.0",
    };
    for (const char* text : texts)
        EXPECT_EQ(ParseQuarterCode(text), -1) << '"' << text << '"';
}

// Numbers outside 1..96 are moved by whole days: 97 - 96 = 1 and -96 + 2 * 96 = 96. The end is the
// last minute of the quarter, 14 after its start, and with neither end chosen the text is empty.
TEST(QuarterTime, WrapsTheQuarterAndShowsTheChosenEnds)
{
    struct Case {
        int q;
        bool start, end;
        const char* text;
    };
    const Case cases[] = {
        {1, true, true, "00:00 - 00:14"},
        {97, true, true, "00:00 - 00:14"},
        {0, true, true, "23:45 - 23:59"},
        {-95, true, true, "00:00 - 00:14"},
        {-96, true, true, "23:45 - 23:59"},
        {96, true, true, "23:45 - 23:59"},
        {22, true, true, "05:15 - 05:29"},
        {47, true, true, "11:30 - 11:44"},
        {21, true, false, "05:00"},
        {24, false, true, "05:59"},
        {24, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.q);
        EXPECT_EQ(FormatQuarterTime(c.q, c.start, c.end), c.text);
    }
}

// The last quarter may pass 96: in 89..100 the 100 wraps to quarter 4, which ends at 00:59.
TEST(QuarterRange, RunsFromTheFirstStartToTheLastEndAcrossMidnight)
{
    struct Case {
        int first, last;
        const char* text;
    };
    const Case cases[] = {
        {21, 24, "05:00 - 05:59"},
        {24, 21, "05:45 - 05:59"}, // reversed: the first quarter alone
        {5, 5, "01:00 - 01:14"},
        {89, 92, "22:00 - 22:59"},
        {89, 100, "22:00 - 00:59"}, // a segment over midnight
        {96, 97, "23:45 - 00:14"},
        {1, 96, "00:00 - 23:59"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatQuarterRange(c.first, c.last), c.text) << c.first << ".." << c.last;
}

TEST(QuarterPeriods, NamesPeriodsByIndexAndByLengthInBothLanguages)
{
    struct Case {
        int index, quarters;
        const char* enu;
        const char* plk;
    };
    const Case cases[] = {
        {0, 1, "1/4 hour", "1/4 godziny"}, {1, 2, "1/2 hour", "1/2 godziny"},
        {2, 4, "1 hour", "1 godzina"},     {3, 8, "2 hours", "2 godziny"},
        {4, 12, "3 hours", "3 godziny"},   {5, 16, "4 hours", "4 godziny"},
        {6, 24, "6 hours", "6 godzin"},    {7, 32, "8 hours", "8 godzin"},
        {8, 48, "12 hours", "12 godzin"},
    };
    for (const char* lang : {LangENU, LangPLK}) {
        ScopedLanguage language(lang);
        for (const Case& c : cases) {
            const char* expected = lang == LangENU ? c.enu : c.plk;
            EXPECT_EQ(GetQuarterPeriodName(c.index), expected);
            EXPECT_EQ(GetQuarterCountName(c.quarters), expected);
        }
    }
    // 9 is one past the last index, and 48 is valid only as a number of quarters.
    for (int index : {-1, 9, 48})
        EXPECT_EQ(GetQuarterPeriodName(index), "") << index;
    // Lengths between the listed ones are not rounded to a neighbour, and a whole day of 96 has no
    // name.
    for (int quarters : {0, 3, 6, 96, -1})
        EXPECT_EQ(GetQuarterCountName(quarters), "") << quarters;
}

// The order comes from the quarter numbers, not from insertion: 96, 1, 48 lists as 00:00, 11:45,
// 23:45. A space follows the separator.
TEST(QuarterSet, ListsStartTimesInOrderWithTheListSeparator)
{
    TFormatSettings semicolon;
    semicolon.ListSeparator = ';';
    TFormatSettings comma;
    comma.ListSeparator = ',';
    struct Case {
        TMUZQuarterSet set;
        const TFormatSettings* settings;
        const char* text;
    };
    const Case cases[] = {
        {Quarters({21, 22}), &semicolon, "05:00; 05:15"},
        {Quarters({96, 1, 48}), &comma, "00:00, 11:45, 23:45"},
        {Quarters({}), &comma, ""},
        {Quarters({0, 97, 103}), &comma, ""}, // only members 1..96 count
        {Quarters({0, 5, 103}), &semicolon, "01:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatQuarterSet(c.set, *c.settings), c.text);
}

// Bit 0x80 is dropped, so 0x80 answers like 0, and -1 becomes 127, which has no text.
TEST(KitAboutText, AnswersByTheLowerSevenBitsOfTheKind)
{
    EXPECT_EQ(GetKitAboutText(0), "QOR Data Kit");
    EXPECT_EQ(GetKitAboutText(0x80), "QOR Data Kit");
    EXPECT_EQ(GetKitAboutText(5), "QOR Software");
    for (int unused : {1, 10, 12, 127, -1})
        EXPECT_EQ(GetKitAboutText(unused), "") << unused;

    const std::string version = GetKitAboutText(2);
    EXPECT_TRUE(std::regex_match(version, std::regex(R"(\d+(\.\d+)+[a-z])"))) << version;
    // rfind with start position 0 can match only at the front, which makes this a starts-with
    // test.
    EXPECT_EQ(version.rfind(GetKitAboutText(4), 0), 0u) << "the short version heads the full one";
    EXPECT_TRUE(std::regex_match(GetKitAboutText(3), std::regex(R"(\d{4}-\d{2}-\d{2})")));
    for (int kind : {6, 7, 8, 9, 11})
        EXPECT_NE(GetKitAboutText(kind), "") << kind;
}

TEST(KitAboutText, TranslatesTheBilingualTexts)
{
    for (int kind : {7, 9}) {
        std::string enu, plk;
        {
            ScopedLanguage language(LangENU);
            enu = GetKitAboutText(kind);
        }
        {
            ScopedLanguage language(LangPLK);
            plk = GetKitAboutText(kind);
        }
        EXPECT_NE(enu, plk) << kind;
        // A '<' left in the text would mean that language marks such as <ENU> had not been
        // resolved.
        EXPECT_EQ(enu.find('<'), std::string::npos) << enu;
    }
}

} // namespace
