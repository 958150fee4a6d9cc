#pragma once
// Weekdays and weekday sets: the day keywords of the definition language, the translated
// day names, texts of weekday sets ("mon:wed,sat") and the roman month numerals.
//
// Days are numbered 0 (Monday) to 6 (Sunday). A weekday set is one byte with bit n for day n;
// bit 7 is not a day and is ignored by every routine here.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

using TQORDaySet = std::uint8_t;

constexpr int QORDayCount = 7;

// The keywords of the definition language, Monday first.
constexpr std::array<std::string_view, QORDayCount> QORDayKeywords{
    "mon", "tue", "wed", "thu", "fri", "sat", "sun"};

// Bilingual day names and short names, Monday first; shown through the language manager.
extern const std::array<const char*, QORDayCount> QORDayNames;
extern const std::array<const char*, QORDayCount> QORDayShortNames;

// The roman numerals of the months 1 to 12 (index 0 holds January's "I").
constexpr std::array<std::string_view, 12> QORRomanMonths{
    "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X", "XI", "XII"};

// The translated name ("Monday") and short name ("Mon") of a day 0..6;
// std::out_of_range for any other day.
std::string GetDayName(int day);
std::string GetDayShortName(int day);

// The set as day keywords: items joined by the item separator, a run of three or more
// consecutive days written as its first day, the range separator and its last day.
// With "," and ":" the set {Mon, Tue, Wed, Sat} gives "mon:wed,sat"; the empty set "".
std::string DaySetToKeywords(TQORDaySet days, const std::string& itemSeparator,
                             const std::string& rangeSeparator);
// The same walk with the translated short names and, as item separator, the locale's list
// separator followed by a blank: "Mon:Wed, Sat".
std::string DaySetToShortText(TQORDaySet days, const std::string& rangeSeparator);

// Compares the lower-cased word with the keywords in day order; true with the day of the
// first equal keyword, else false with the day left unchanged.
bool ParseDayKeyword(std::string_view word, int& day);

// The number of days in the set.
int CountDays(TQORDaySet days);
// The smallest day in the set, or the default for an empty set.
int GetFirstDay(TQORDaySet days, int defaultDay);
