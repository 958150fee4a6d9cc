#pragma once
// The television passes of a result cell. Viewing records form a panel record set joined to
// the respondents: each respondent owns a contiguous range of records, each with a station
// code, a weekday (1 Monday), a quarter-hour and the minutes viewed. The reach filter keeps
// the respondents with a viewing record that passes the cell's day, quarter-hour and station
// filters; the indicator pass adds up the average rating (amr), the average time viewed
// (atv) and the share (shr).
//
// Station codes are compared as values (a missing value never matches); quarter-hours are
// rounded to the nearest whole number. amr and atv weigh every viewing record by its
// respondent's weight, as the bases are weighted.
#include "results/res_bits.h"

#include <cstdint>

class TMURMediaHooks;
class TMURRes;
class TMURResElemList;
class TMURResTVStations;
class TMUZWaveList;

// Sets both removal outputs to 0 and runs the reach filter for every television stations
// element of the list in order; answers what the last one answered.
bool ApplyTVFilters(TMURRes& cell, const TMURResElemList& elems, TMURBits& flags, double& removedN,
                    double& removedW);
// The reach filter of one stations element; false when it does not apply (no television
// module, or no television indicator counting respondents in the cell). The viewing counts
// on the weekdays and in the quarter-hours of the conditions (the elements of the base or
// cell being narrowed).
bool ApplyTVStationsFilter(TMURRes& cell, const TMURResElemList& conditions, const TMURResTVStations& stations,
                           TMURBits& flags);
// The indicator pass over the cell's records; true when the cell's television indicator does
// not count respondents.
bool ComputeTVIndicator(TMURRes& cell, const TMURBits* flags, double& removedN, double& removedW);
// A cell with television elements is valid with a stations element and an indicator
// element; one without is invalid only when its statistic is bound to a television indicator.
bool IsTVCellValid(TMURRes& cell);
// Whether the reach filter acts on records for these elements: a television stations element
// among them and a television indicator that counts respondents in the cell.
bool HasTVPasses(const TMURRes& cell, const TMURResElemList& elems);

// The television hooks of the result cell; RegisterTVResElems installs them.
TMURMediaHooks& TVMediaHooks();
// The number of days of the waves from start to end (both included) whose weekday lies in the
// set (bit 0 Monday); with all days set, the whole number of days of each wave.
int CountWaveDays(const TMUZWaveList& waves, std::uint8_t days, bool hasDays);
