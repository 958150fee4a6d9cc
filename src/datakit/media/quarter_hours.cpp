/*
 * Converts between quarter-hour numbers, broadcast-day column codes and readable clock times, and
 * serves a few translated or fixed texts. The functions share no changing state; the number 1 to
 * 96 is the common currency between them. Codes shift the quarters before 05:00 to the end of the
 * day, while clock times use the plain midnight-based number, so the two must not be mixed. Range
 * and set texts are put together from single calls of the clock-time formatter.
 */
#include "datakit/media/quarter_hours.h"

#include "framework/app.h"

#include <cstdio>
#include <iterator>

namespace {

// Two digits, zero-padded ("%.2d").
std::string TwoDigits(int n)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.2d", n);
    return buf;
}

// q wrapped into 1..96.
int WrapQuarter(int q)
{
    // The remainder keeps the sign of its left operand, so zero and negative numbers need the
    // correction below. For q = 0 it is -1, which becomes 95 and then 96; for q = 97 it is 0,
    // giving 1.
    const int a = (q - 1) % MUZQuarterCount;
    return (a < 0 ? a + MUZQuarterCount : a) + 1;
}

// Name carries both languages in one string and goes through Tr before it is handed out.
struct TQuarterPeriod {
    int Quarters;
    const char* Name;
};

// The position in this table is the index GetQuarterPeriodName takes, so reordering or inserting
// rows changes what existing indexes mean. GetQuarterCountName searches by Quarters instead.
constexpr TQuarterPeriod QuarterPeriods[] = {
    {1, "<PLK>1/4 godziny<ENU>1/4 hour"}, {2, "<PLK>1/2 godziny<ENU>1/2 hour"},
    {4, "<PLK>1 godzina<ENU>1 hour"},     {8, "<PLK>2 godziny<ENU>2 hours"},
    {12, "<PLK>3 godziny<ENU>3 hours"},   {16, "<PLK>4 godziny<ENU>4 hours"},
    {24, "<PLK>6 godzin<ENU>6 hours"},    {32, "<PLK>8 godzin<ENU>8 hours"},
    {48, "<PLK>12 godzin<ENU>12 hours"},
};

} // namespace

std::string FormatQuarterCode(int q)
{
    // Quarter 1 has a = 0, raised to 96: 96 / 4 = 24 and position 0 give "240". Quarter 21 keeps a
    // = 20 and gives "050".
    int a = q - 1;
    if (q <= MUZQuartersBeforeBroadcastDay)
        a += MUZQuarterCount;
    return TwoDigits(a / 4) + static_cast<char>('0' + a % 4);
}

int ParseQuarterCode(const std::string& text)
{
    if (text.size() != 3)
        return -1;
    for (char c : text)
        if (c < '0' || c > '9')
            return -1;
    const int hour = (text[0] - '0') * 10 + (text[1] - '0');
    const int position = text[2] - '0';
    // Codes run over the broadcast day: 05:00 ("050") to 28:45 ("283").
    if (position > 3 || hour < 5 || hour > 28)
        return -1;
    // "283" gives 28 * 4 + 3 = 115, past the end of the day, so 115 - 96 + 1 = 20. "050" gives 20
    // and thus quarter 21.
    const int a = hour * 4 + position;
    return a >= MUZQuarterCount ? a - MUZQuarterCount + 1 : a + 1;
}

std::string FormatQuarterTime(int q, bool showStart, bool showEnd)
{
    static const char* const StartMinutes[] = {"00", "15", "30", "45"};
    static const char* const EndMinutes[] = {"14", "29", "44", "59"};
    const int a = WrapQuarter(q) - 1;
    const std::string hour = TwoDigits(a / 4);
    const int position = a % 4;
    std::string text;
    if (showStart)
        text = hour + ":" + StartMinutes[position];
    if (showStart && showEnd)
        text += " - ";
    if (showEnd)
        text += hour + ":" + EndMinutes[position];
    return text;
}

std::string FormatQuarterRange(int first, int last)
{
    // With equal or reversed bounds last is ignored and the first quarter is shown with its own
    // start and end.
    if (first < last)
        return FormatQuarterTime(first, true, false) + " - " + FormatQuarterTime(last, false, true);
    return FormatQuarterTime(first);
}

std::string GetQuarterPeriodName(int index)
{
    if (index < 0 || index >= static_cast<int>(std::size(QuarterPeriods)))
        return {};
    return Tr(QuarterPeriods[index].Name);
}

std::string GetQuarterCountName(int quarters)
{
    for (const TQuarterPeriod& period : QuarterPeriods)
        if (period.Quarters == quarters)
            return Tr(period.Name);
    return {};
}

std::string FormatQuarterSet(const TMUZQuarterSet& quarters)
{
    return FormatQuarterSet(quarters, GetLangManager().FormatSettings());
}

std::string FormatQuarterSet(const TMUZQuarterSet& quarters, const TFormatSettings& settings)
{
    const std::string separator = std::string(1, settings.ListSeparator) + " ";
    std::string text;
    for (int q = 1; q <= MUZQuarterCount; ++q) {
        if (!quarters.test(static_cast<std::size_t>(q)))
            continue;
        if (!text.empty())
            text += separator;
        text += FormatQuarterTime(q, true, false);
    }
    return text;
}

std::string GetKitAboutText(int index)
{
    // Higher bits are masked off, so 0x81 selects the same text as 1.
    switch (static_cast<TQORAppInfoKind>(index & 0x7F)) {
    case QORInfo_SystemName:
        return "QOR Data Kit";
    case QORInfo_FullVersion:
        return "1.0.0a";
    case QORInfo_ReleaseDate:
        return "2026-12-14";
    case QORInfo_Version:
        return "1.0";
    case QORInfo_CompanyName:
        return "QOR Software";
    case QORInfo_LegalNotice:
        return "Copyright (c) 2026 QOR Software";
    case QORInfo_Credits:
        return Tr("<PLK>Zestaw danych badań mediów: QOR Software.<ENU>Media research data kit: "
                  "QOR Software.");
    case QORInfo_CompanyHost:
        return "www.example.com";
    case QORInfo_SystemPage:
        return Tr("<PLK>www.example.com/pl/datakit<ENU>www.example.com/en/datakit");
    case QORInfo_SupportMail:
        return "support@example.com";
    default:
        return {};
    }
}
