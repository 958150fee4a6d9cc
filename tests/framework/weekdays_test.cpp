/*
 * Checks the functions over a weekday set, a bit mask with Monday in bit 0 and Sunday in bit 6:
 * writing it as keywords or short translated names, parsing one keyword, counting days and naming
 * them. The keyword form is checked twice, against fixed texts and by reading it back with a small
 * reader built on ParseDayKeyword. The display tests depend on the shared current language and
 * format settings, so they change them only within a scope.
 */
#include "framework/weekdays.h"

#include "support/lang_fixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Bit d stands for day index d, the index ParseDayKeyword and GetDayName use: Wed = 4 = 1 << 2 is
// day 2.
constexpr TQORDaySet Mon = 1, Tue = 2, Wed = 4, Thu = 8, Fri = 16, Sat = 32, Sun = 64;

// Reads a text written with the item separator "," and the range separator ":" back into a
// set, using the keyword parser; returns false on a word that is no keyword.
bool ReadKeywords(const std::string& text, TQORDaySet& days)
{
    days = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string item = text.substr(start, end - start);
        const size_t colon = item.find(':');
        int first = -1, last = -1;
        // Without a range separator colon is npos, and substr(0, npos) gives the whole item, so
        // this call serves single days and ranges alike.
        if (!ParseDayKeyword(item.substr(0, colon), first))
            return false;
        last = first;
        if (colon != std::string::npos && !ParseDayKeyword(item.substr(colon + 1), last))
            return false;
        // For "mon:wed" first is 0 and last is 2, which sets 1 | 2 | 4 = 7; a single day runs the
        // loop once.
        for (int d = first; d <= last; ++d)
            days = static_cast<TQORDaySet>(days | (1 << d));
        // After the last item end is the text size, so start passes it and the loop ends; an empty
        // text never enters the loop and gives the empty set.
        start = end + 1;
    }
    return true;
}

TEST(DaySetToKeywords, WritesRunsOfThreeOrMoreAsRanges)
{
    struct Case {
        TQORDaySet days;
        const char* itemSep;
        const char* text;
    };
    const Case cases[] = {
        {0, ",", ""},
        {Mon | Tue | Wed | Sat, ",", "mon:wed,sat"},
        {Fri | Sat, ",", "fri,sat"},
        {Mon | Wed, ",", "mon,wed"},
        {0x7F, ",", "mon:sun"},
        {Sat | Sun, ",", "sat,sun"},
        {Thu | Fri | Sat | Sun, ",", "thu:sun"},
        {Sun, ",", "sun"},
        {Mon | Tue | Thu | Fri | Sat, ",", "mon,tue,thu:sat"},
        {Mon | Tue | Thu | Fri, ",", "mon,tue,thu,fri"},
        {Mon | Tue | Sun, ", ", "mon, tue, sun"},   // a pair is joined by the item separator too
        {Tue | Wed | Thu | Sat | Sun, ", ", "tue:thu, sat, sun"},
        {static_cast<TQORDaySet>(0x80 | Sun), ",", "sun"}, // bit 7 is no day
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DaySetToKeywords(c.days, c.itemSep, ":"), c.text);
    }
}

TEST(DaySetToKeywords, EverySetReadsBackToItself)
{
    for (int set = 0; set < 128; ++set) {
        const auto days = static_cast<TQORDaySet>(set);
        const std::string text = DaySetToKeywords(days, ",", ":");
        SCOPED_TRACE(text);
        TQORDaySet back = 0xFF;
        ASSERT_TRUE(ReadKeywords(text, back));
        EXPECT_EQ(back, days);
    }
}

TEST(ParseDayKeyword, AcceptsKeywordsInAnyCaseOnly)
{
    struct Case {
        const char* word;
        bool ok;
        int day;
    };
    const Case cases[] = {
        {"mon", true, 0}, {"MON", true, 0}, {"Sun", true, 6}, {"wEd", true, 2},
        {"monday", false, -1}, {"mo", false, -1}, {"", false, -1}, {" mon", false, -1},
        {"pon", false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        int day = -1;
        EXPECT_EQ(ParseDayKeyword(c.word, day), c.ok);
        EXPECT_EQ(day, c.day); // unchanged on failure
    }
}

TEST(DaySetCounts, CountAndFirstDay)
{
    struct Case {
        TQORDaySet days;
        int count;
        int first; // with the default 9
    };
    // Bit 7 counts for nothing: 0x80 acts as the empty set and gives the default 9, and 0xFF acts
    // as 0x7F.
    const Case cases[] = {
        {0, 0, 9}, {0x7F, 7, 0}, {Sun, 1, 6}, {Wed | Sat, 2, 2}, {0x80, 0, 9}, {0xFF, 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.days));
        EXPECT_EQ(CountDays(c.days), c.count);
        EXPECT_EQ(GetFirstDay(c.days, 9), c.first);
    }
}

TEST(DayNames, TranslatedInTheCurrentLanguage)
{
    {
        ScopedLanguage lang(LangENU);
        EXPECT_EQ(GetDayName(0), "Monday");
        EXPECT_EQ(GetDayName(6), "Sunday");
        EXPECT_EQ(GetDayShortName(4), "Fri");
    }
    {
        ScopedLanguage lang(LangPLK);
        EXPECT_EQ(GetDayName(2), "Środa");
        EXPECT_EQ(GetDayShortName(6), "Nie");
    }
    EXPECT_THROW(GetDayName(7), std::out_of_range);
    EXPECT_THROW(GetDayShortName(-1), std::out_of_range);
}

TEST(DaySetToShortText, UsesShortNamesAndTheLocaleListSeparator)
{
    struct Case {
        const char* lang;
        char listSep;
        TQORDaySet days;
        const char* text;
    };
    const Case cases[] = {
        {LangENU, ',', Mon | Tue | Wed | Sat, "Mon:Wed, Sat"},
        {LangENU, ',', Fri | Sat, "Fri, Sat"},
        {LangENU, ',', 0, ""},
        {LangPLK, ';', Fri | Sat, "Pią; Sob"},
        {LangPLK, ';', 0x7F, "Pon:Nie"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ScopedLanguage lang(c.lang);
        // Only the list separator is changed, in a copy. A failed EXPECT does not leave the loop
        // body, so the saved settings are put back after a mismatch too, before lang goes out of
        // scope.
        const TFormatSettings saved = GetLangManager().FormatSettings();
        TFormatSettings settings = saved;
        settings.ListSeparator = c.listSep;
        GetLangManager().SetFormatSettings(settings);
        EXPECT_EQ(DaySetToShortText(c.days, ":"), c.text);
        GetLangManager().SetFormatSettings(saved);
    }
}

} // namespace
