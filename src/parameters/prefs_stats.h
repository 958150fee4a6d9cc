#pragma once
// The global statistics preferences: the significance level, the decimals of percentages and
// means, and the display choices that the statistics, base and target-group parameters fall
// back on. One process-wide set, kept in the settings section "Statistics" and loaded and
// saved by the main form.
#include "framework/settings.h"

#include <cstdint>
#include <string>

struct TMURPrefsStats {
    // Kept within 0 .. 1.
    double SigLevel = 0.05;
    std::int32_t DecPlacesPct = 1;
    std::int32_t DecPlacesMeans = 2;
    bool ShowPctSign = false;
    bool ShowCodesForMeans = true;
    bool BaseDiff = true;

    // The values of the section "Statistics" below the root (which ends with "\"); a value
    // that is missing keeps its default. The significance level is a text ("%g"; a point or
    // a comma as decimal separator): a text that is no number keeps the current level, one
    // outside 0 .. 1 is brought into it. The decimal places are brought into 0 .. 15.
    void Load(IQORSettingsStore& store, const std::string& root);
    void Save(IQORSettingsStore& store, const std::string& root) const;
};

inline constexpr const char* MURPrefsStatsSection = "Statistics";

// The significance level brought into 0 .. 1; the default for a value that is not a number.
double LimitSigLevel(double level);

// A number kept as text in the settings: written "%g" with a point, read back with a point or
// a comma as the decimal separator, so that a value written under another language still
// reads. Parsing answers false for a text that is no number (value untouched).
bool ParseSettingsNumber(std::string text, double& value);
std::string FormatSettingsNumber(double value);

// The process-wide preferences.
TMURPrefsStats& MURPrefsStats();
