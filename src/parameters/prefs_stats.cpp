/*
 * Turns the statistics preferences into settings entries and back, keeping damaged or out-of-range
 * stored values out of the program. Load passes the significance level through ParseSettingsNumber
 * and then LimitSigLevel, while Save limits it first and formats it last. Both work on the struct
 * that MURPrefsStats shares across the process.
 */
#include "parameters/prefs_stats.h"

#include <algorithm>
#include <cmath>
#include <charconv>
#include <string>
#include <system_error>

namespace {

// The decimals a cell may ask for: a stored value beyond them would make every cell text
// ask for that many digits.
constexpr std::int32_t MaxDecPlaces = 15;

} // namespace

bool ParseSettingsNumber(std::string text, double& value)
{
    // Both separators become a point, so "0,05" reads as 0.05, while "1.234,5" turns into
    // "1.234.5" and fails because parsing must reach the end of the text.
    std::replace(text.begin(), text.end(), ',', '.');
    const std::size_t first = text.find_first_not_of(" \t");
    const std::size_t last = text.find_last_not_of(" \t");
    if (first == std::string::npos)
        return false;
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    // std::from_chars accepts a minus sign but no leading plus.
    if (*begin == '+')
        ++begin;
    double parsed = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, parsed);
    if (ec != std::errc() || ptr != end || std::isnan(parsed))
        return false;
    value = parsed;
    return true;
}

std::string FormatSettingsNumber(double value)
{
    // Six significant digits with sign and exponent fit easily; std::to_chars adds no terminator,
    // so the string ends at result.ptr.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      std::chars_format::general, 6);
    return std::string(buffer, result.ptr);
}

double LimitSigLevel(double level)
{
    // Tested first because std::clamp would hand NaN back unchanged.
    if (std::isnan(level))
        return TMURPrefsStats{}.SigLevel;
    return std::clamp(level, 0.0, 1.0);
}

void TMURPrefsStats::Load(IQORSettingsStore& store, const std::string& root)
{
    if (!store.OpenKey(root, MURPrefsStatsSection, false))
        return;
    const std::string level = store.ReadString("SigLevel", "");
    double value = SigLevel;
    // A failed parse leaves value at the current level.
    if (!level.empty())
        ParseSettingsNumber(level, value);
    else // a level stored as a number by an earlier version
        value = store.ReadFloat("SigLevel", SigLevel);
    SigLevel = LimitSigLevel(value);
    // A stored 20 becomes 15 and a stored -1 becomes 0.
    DecPlacesPct = std::clamp(store.ReadInteger("DecPlacesPct", DecPlacesPct), 0, MaxDecPlaces);
    DecPlacesMeans = std::clamp(store.ReadInteger("DecPlacesMeans", DecPlacesMeans), 0, MaxDecPlaces);
    ShowPctSign = store.ReadBool("ShowPctSign", ShowPctSign);
    ShowCodesForMeans = store.ReadBool("ShowCodesForMeans", ShowCodesForMeans);
    BaseDiff = store.ReadBool("BaseDiff", BaseDiff);
    store.CloseKey();
}

void TMURPrefsStats::Save(IQORSettingsStore& store, const std::string& root) const
{
    if (!store.OpenKey(root, MURPrefsStatsSection, true))
        return;
    store.WriteString("SigLevel", FormatSettingsNumber(LimitSigLevel(SigLevel)));
    store.WriteInteger("DecPlacesPct", DecPlacesPct);
    store.WriteInteger("DecPlacesMeans", DecPlacesMeans);
    store.WriteBool("ShowPctSign", ShowPctSign);
    store.WriteBool("ShowCodesForMeans", ShowCodesForMeans);
    store.WriteBool("BaseDiff", BaseDiff);
    store.CloseKey();
}

TMURPrefsStats& MURPrefsStats()
{
    static TMURPrefsStats prefs;
    return prefs;
}
