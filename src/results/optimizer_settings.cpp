/*
 * Keeps one shared set of optimiser settings and moves it to and from a settings section. Values
 * that are read pass through the limits before they replace the shared set, while writing stores
 * the set as it stands.
 */
#include "results/optimizer_settings.h"

#include "parameters/prefs_stats.h"

#include <algorithm>
#include <cmath>

namespace {

double LimitFactor(double value, double fallback)
{
    // NaN needs its own test because clamp would pass it through. Otherwise 1.4 becomes 1 and -0.2
    // becomes 0.
    return std::isnan(value) ? fallback : std::clamp(value, 0.0, 1.0);
}

// Factors are stored as text. The current value serves as the default text for a missing entry and
// as the starting content of the result.
double ReadFactor(IQORSettingsStore& store, const std::string& name, double current)
{
    double value = current;
    ParseSettingsNumber(store.ReadString(name, FormatSettingsNumber(current)), value);
    return value;
}

} // namespace

TMURMPOptParams& MURMPOptSettings()
{
    // Created with the defaults on first use; callers get a reference, so their changes are seen
    // everywhere.
    static TMURMPOptParams settings;
    return settings;
}

void LimitMPOptParams(TMURMPOptParams& params)
{
    const TMURMPOptParams defaults;
    params.PopSize = std::clamp(params.PopSize, MURMPOptMinPopSize, MURMPOptMaxPopSize);
    // A negative number of loops becomes 0, which is also the default.
    params.Loops = std::max(params.Loops, 0);
    params.LifeFactor = LimitFactor(params.LifeFactor, defaults.LifeFactor);
    params.GenFactor = LimitFactor(params.GenFactor, defaults.GenFactor);
    params.MaxMemUsage = LimitFactor(params.MaxMemUsage, defaults.MaxMemUsage);
}

void ReadOptimizerSettings(IQORSettingsStore& store, const std::string& root)
{
    // Closing the section writes the file, which may fail: the failure is raised, not made a
    // throw out of a destructor.
    QORWithSettingsKey(store, root, MUROptimizerSection, true, [&] {
        TMURMPOptParams& s = MURMPOptSettings();
        // Reading goes into a copy, so an exception halfway leaves the shared settings untouched.
        TMURMPOptParams read = s;
        read.PopSize = store.ReadInteger("PopSize", s.PopSize);
        read.Loops = store.ReadInteger("Loops", s.Loops);
        read.LifeFactor = ReadFactor(store, "LifeFactor", s.LifeFactor);
        read.GenFactor = ReadFactor(store, "GenFactor", s.GenFactor);
        read.MaxMemUsage = ReadFactor(store, "MaxMemUsage", s.MaxMemUsage);
        LimitMPOptParams(read);
        s = read;
    });
}

void WriteOptimizerSettings(IQORSettingsStore& store, const std::string& root)
{
    QORWithSettingsKey(store, root, MUROptimizerSection, true, [&] {
        const TMURMPOptParams& s = MURMPOptSettings();
        store.WriteInteger("PopSize", s.PopSize);
        store.WriteInteger("Loops", s.Loops);
        // Written with the same number format that ReadFactor parses; changing one side alone
        // would break reading back.
        store.WriteString("LifeFactor", FormatSettingsNumber(s.LifeFactor));
        store.WriteString("GenFactor", FormatSettingsNumber(s.GenFactor));
        store.WriteString("MaxMemUsage", FormatSettingsNumber(s.MaxMemUsage));
    });
}
