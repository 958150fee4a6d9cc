#pragma once
// Quarter-hours of the day, the weekday keys and the data kit's version information.
//
// A day has 96 quarter-hours numbered 1 to 96; quarter q starts (q - 1) x 15 minutes after
// midnight. In the data columns the broadcast day runs from 05:00 to 04:59, so the quarters
// 1 to 20 (00:00 to 04:59) are coded as the hours 24 to 28 of the previous day.
#include "framework/lang.h"

#include <array>
#include <bitset>
#include <string>

inline constexpr int MUZQuarterCount = 96;
// The quarters 1 to 20 belong to the previous broadcast day.
inline constexpr int MUZQuartersBeforeBroadcastDay = 20;

// A set of quarter-hours: 13 bytes' worth of bits, bit q for quarter q. Only the members
// 1 to 96 are used; bit 0 and bits 97 to 103 are ignored by every routine here.
using TMUZQuarterSet = std::bitset<104>;

// The data-column code of quarter q (1 to 96): the broadcast-day hour in two digits followed
// by the quarter's position 0 to 3 in its hour. Quarter 21 gives "050", quarter 1 "240",
// quarter 20 "283", quarter 96 "233". Numbers outside 1 to 96 give no meaningful code.
std::string FormatQuarterCode(int q);

// The quarter whose code the text is (the inverse of FormatQuarterCode), or -1 when the
// text is no quarter code: exactly three digits, the hour 05 to 28 and the position 0 to 3.
int ParseQuarterCode(const std::string& text);

// The clock time of quarter q, wrapped into 1 to 96 first: "hh:mm" of its start, " - " when
// both are shown, "hh:mm" of its last minute. Quarter 1 gives "00:00 - 00:14".
std::string FormatQuarterTime(int q, bool showStart = true, bool showEnd = true);

// "start of first - end of last" when first < last; otherwise FormatQuarterTime(first).
std::string FormatQuarterRange(int first, int last);

// The translated name of period length 0 to 8 ("1/4 hour" to "12 hours"); empty for any
// other index.
std::string GetQuarterPeriodName(int index);
// The translated name of the period that lasts that many quarter-hours; empty when no period
// of the table lasts that long.
std::string GetQuarterCountName(int quarters);

// The start times of the members 1 to 96 in ascending order, separated by the settings'
// list separator and a blank: "05:00; 05:15". The first form uses the application
// language manager's settings.
std::string FormatQuarterSet(const TMUZQuarterSet& quarters);
std::string FormatQuarterSet(const TMUZQuarterSet& quarters, const TFormatSettings& settings);

// The weekday keys, Monday to Sunday, as the day parameters write and read them.
inline constexpr std::array<const char*, 7> MUZWeekdayKeys{"mon", "tue", "wed", "thu",
                                                           "fri", "sat", "sun"};

// The data kit's product information by the kind's lower 7 bits (the kinds of
// TQORApp::GetInfo): 0 name, 2 version, 3 release date, 4 short version, 5 maker, 6 legal
// notice, 7 credits (translated), 8 web address, 9 information page (translated), 11 support
// address; every other kind gives the empty text.
std::string GetKitAboutText(int index);
