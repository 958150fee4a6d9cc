/*
 * Stateless helpers that turn a band length and start hour into quarter-hour bands, wave positions
 * into coverage flags, and figures into Polish or English texts. Out-of-range lengths, hours and
 * positions are replaced or skipped rather than reported as errors.
 */
#include "panes/media/short_lists.h"

#include "datakit/media/quarter_hours.h"
#include "framework/delphi.h"
#include "framework/lang.h"
#include "framework/statistics.h"

#include <algorithm>

int MURQuarterUnitIndex(int bandLength)
{
    const auto* it = std::find(MURQuarterUnitLengths.begin(), MURQuarterUnitLengths.end(), bandLength);
    return it == MURQuarterUnitLengths.end() ? -1 : static_cast<int>(it - MURQuarterUnitLengths.begin());
}

std::vector<TMURQuarterBand> MURQuarterBands(int bandLength, int startHour)
{
    const int length = bandLength < 1 || bandLength > 96 ? 1 : bandLength;
    // Quarters are numbered from 1, so hour 2 starts at 9 and hour 23 at 93.
    int q = std::clamp(startHour, 0, 23) * 4 + 1;
    std::vector<TMURQuarterBand> bands;
    for (int i = 0; i < 96 / length; ++i) {
        const int last = q + length - 1;
        bands.push_back({q, last, FormatQuarterRange(q, last)});
        // Only the next start wraps past midnight; last may exceed 96. From hour 23 with length 8
        // the first band is 93 to 100 and the next starts at 100 % 96 + 1 = 5.
        q = last % 96 + 1;
    }
    return bands;
}

std::vector<bool> MURCoveredWaves(int waveCount, int window, const std::vector<int>& positions)
{
    std::vector<bool> covered(static_cast<size_t>(std::max(waveCount, 0)), false);
    const int width = std::max(window, 1);
    for (int k : positions) {
        // Positions count back from the end: with 10 waves and window 3, position 2 gives last = 7
        // and marks 5 to 7, while position 9 marks only 0.
        const int last = waveCount - 1 - k;
        if (k < 0 || last < 0)
            continue;
        for (int j = std::max(last - width + 1, 0); j <= last; ++j)
            covered[static_cast<size_t>(j)] = true;
    }
    return covered;
}

std::string MURWavesSelRespsText(int waves, const std::string& recsetName, std::int64_t cases,
                                 std::int64_t total)
{
    // An empty sample gives a share of 0 instead of a division by zero.
    const double share = total > 0 ? static_cast<double>(cases) / static_cast<double>(total) * 100 : 0.0;
    return Format(Tr("<PLK>Wybrano fal: %d, przypadków (%s): %d = %1.1f%% całej próby<ENU>Waves "
                     "selected: %d, cases (%s): %d = %1.1f%% of the whole sample"),
                  {waves, recsetName, cases, share});
}

std::string MURWavesMaxErrText(std::int64_t cases, double sigLevel)
{
    const double level = 1 - sigLevel;
    const double error = StatErrorPercent(level, static_cast<double>(cases));
    // The marker for no result must be caught before it is formatted as a percentage.
    if (error == StatNoValue)
        return Tr("<PLK>Nieznany błąd maksymalny - za mała liczebność<ENU>Unknown maximum error - "
                  "group size too small");
    return Format(Tr("<PLK>Błąd maksymalny: %1.1f%% przy poziomie ufności %g<ENU>Maximum error "
                     "%1.1f%% at confidence level %g"),
                  {error, level});
}

std::string MURWavesMinSelCountText(int minSelCount)
{
    return Format(Tr("<PLK>Minimalna liczba fal: %d<ENU>Minimum number of waves: %d"), {minSelCount});
}
