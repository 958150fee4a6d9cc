#pragma once
// What the short-list panes compute apart from their controls: the time bands of a day for
// a band length and start hour, and the summary of a waves choice (which waves the chosen
// windows cover, the share of the sample and the maximum error of a percentage).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// ---- quarter-hour bands --------------------------------------------------------------------

// The band lengths in quarter-hours of the time units, by unit index.
inline constexpr std::array<int, 9> MURQuarterUnitLengths{1, 2, 4, 8, 12, 16, 24, 32, 48};
// The unit index of a band length; -1 when no unit lasts that long.
int MURQuarterUnitIndex(int bandLength);

struct TMURQuarterBand {
    int First = 1;       // the band's first quarter, 1..96
    int Last = 1;        // its last quarter, counted on past 96 when the band crosses midnight
    std::string Caption; // "hh:mm - hh:mm"
};

// The bands of the day, 96 div bandLength of them, the first starting at the start hour
// (0..23) and each further one right after the one before, wrapping past midnight. A band
// length outside 1..96 is taken as 1, an hour outside 0..23 as the nearest bound.
std::vector<TMURQuarterBand> MURQuarterBands(int bandLength, int startHour);

// ---- waves summary -------------------------------------------------------------------------

// The waves (0-based, oldest first) that the chosen list positions cover: position k stands
// for the window of the given width that ends at wave waveCount - 1 - k. Positions outside
// the list and the part of a window before the first wave cover nothing.
std::vector<bool> MURCoveredWaves(int waveCount, int window, const std::vector<int>& positions);

// "Waves selected: 2, cases (Respondents): 20000 = 100.0% of the whole sample", translated;
// the share is 0 when the whole sample is empty.
std::string MURWavesSelRespsText(int waves, const std::string& recsetName, std::int64_t cases,
                                 std::int64_t total);
// The maximum error of a percentage for that many cases at the confidence level
// 1 - sigLevel, or the text that it cannot be told for a group too small; translated.
std::string MURWavesMaxErrText(std::int64_t cases, double sigLevel);
// "Minimum number of waves: 2", translated.
std::string MURWavesMinSelCountText(int minSelCount);
