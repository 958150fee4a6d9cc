/*
 * Turns weekday bit sets into text and answers simple questions about them. Both text forms run
 * through one routine that walks the days and takes a function for the text of a single day, so
 * keywords and translated names share the same grouping. Single day names go through a range check
 * and then the language manager.
 */
#include "framework/weekdays.h"

#include "framework/lang.h"

#include <functional>
#include <stdexcept>

const std::array<const char*, QORDayCount> QORDayNames{
    "<PLK>Poniedziałek<ENU>Monday", "<PLK>Wtorek<ENU>Tuesday", "<PLK>Środa<ENU>Wednesday",
    "<PLK>Czwartek<ENU>Thursday",   "<PLK>Piątek<ENU>Friday",  "<PLK>Sobota<ENU>Saturday",
    "<PLK>Niedziela<ENU>Sunday"};

const std::array<const char*, QORDayCount> QORDayShortNames{
    "<PLK>Pon<ENU>Mon", "<PLK>Wto<ENU>Tue", "<PLK>Śro<ENU>Wed", "<PLK>Czw<ENU>Thu",
    "<PLK>Pią<ENU>Fri", "<PLK>Sob<ENU>Sat", "<PLK>Nie<ENU>Sun"};

namespace {

// The bound makes days past Sunday read as absent, so bit 7 is ignored and callers may look ahead
// by one or two days without a check of their own.
bool HasDay(TQORDaySet days, int day) { return day < QORDayCount && (days >> day) & 1; }

void CheckDay(int day)
{
    if (day < 0 || day >= QORDayCount)
        throw std::out_of_range("weekday out of range: " + std::to_string(day));
}

// Walks the set from Monday to Sunday: runs of three or more days become first, range
// separator, last; a pair of days stays two items.
std::string DaySetToText(TQORDaySet days, const std::string& itemSeparator,
                         const std::string& rangeSeparator,
                         const std::function<std::string(int)>& dayText)
{
    std::string result;
    int d = 0;
    while (d < QORDayCount) {
        if (!HasDay(days, d)) {
            ++d;
            continue;
        }
        // Tests the result instead of a flag, so no separator precedes the first item.
        if (!result.empty())
            result += itemSeparator;
        if (HasDay(days, d + 1) && HasDay(days, d + 2)) {
            int last = d + 2;
            // Ends at Sunday at the latest, because HasDay is false for day 7.
            while (HasDay(days, last + 1))
                ++last;
            result += dayText(d) + rangeSeparator + dayText(last);
            d = last + 1;
        } else if (HasDay(days, d + 1)) {
            result += dayText(d) + itemSeparator + dayText(d + 1);
            // Day d + 2 is known to be absent here, since the three-day test failed, so the walk
            // can jump past it. {Mon, Tue, Thu} goes from 0 to 3 and gives "mon,tue,thu".
            d += 3;
        } else {
            result += dayText(d);
            ++d;
        }
    }
    return result;
}

} // namespace

std::string GetDayName(int day)
{
    CheckDay(day);
    return Tr(QORDayNames[static_cast<size_t>(day)]);
}

std::string GetDayShortName(int day)
{
    CheckDay(day);
    return Tr(QORDayShortNames[static_cast<size_t>(day)]);
}

std::string DaySetToKeywords(TQORDaySet days, const std::string& itemSeparator,
                             const std::string& rangeSeparator)
{
    return DaySetToText(days, itemSeparator, rangeSeparator,
                        [](int d) { return std::string(QORDayKeywords[static_cast<size_t>(d)]); });
}

std::string DaySetToShortText(TQORDaySet days, const std::string& rangeSeparator)
{
    const std::string itemSeparator =
        std::string(1, GetLangManager().FormatSettings().ListSeparator) + " ";
    // GetDayShortName can throw for a bad day, but the walk passes it only days 0 to 6.
    return DaySetToText(days, itemSeparator, rangeSeparator, GetDayShortName);
}

bool ParseDayKeyword(std::string_view word, int& day)
{
    // The keywords are plain ASCII, so lower-casing the ASCII letters decides every match.
    std::string lowered(word);
    // Only A to Z are changed, so the result does not depend on the locale.
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    for (int d = 0; d < QORDayCount; ++d)
        if (lowered == QORDayKeywords[static_cast<size_t>(d)]) {
            day = d;
            return true;
        }
    return false;
}

int CountDays(TQORDaySet days)
{
    int count = 0;
    // Counts through HasDay, so a byte with all eight bits set gives 7.
    for (int d = 0; d < QORDayCount; ++d)
        count += HasDay(days, d) ? 1 : 0;
    return count;
}

int GetFirstDay(TQORDaySet days, int defaultDay)
{
    for (int d = 0; d < QORDayCount; ++d)
        if (HasDay(days, d))
            return d;
    return defaultDay;
}
