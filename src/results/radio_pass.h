#pragma once
// The radio passes of a result cell. Listening data are bit columns per respondent: one per
// station and summary question ("R01__SPO") and one per station and quarter-hour
// ("R01__050"). They are never expanded: each data block of a column is decoded into runs and
// only the runs of value 1 and of missing values are walked.
//
// The filter pass narrows a cell's records to the listeners of its stations for the
// indicators that count respondents (spo, awa, week, day, qs); the indicator pass computes
// the share, the mean listening time and the average quarter-hour audience. Per quarter-hour
// the respondent columns "RNN__" (number of stations listened to), "RPL__" (place, codes 1..4
// by the place keys' positions) and "RSO__" (signal source: 1 aerial, 2 Internet, 3 cable,
// 4 satellite) are kept by the result manager's radio caches for the whole run.
#include "datakit/media/quarter_hours.h"
#include "datakit/storage/column_decoder.h"
#include "results/res_bits.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TMURMediaHooks;
class TMURRes;
class TMURResElemList;
class TMURResManager;
class TMURResRadioStations;
class TMUBRecset;

// The bit of the source set ("rso", "web", "sat", "cab") that a source code of the data
// stands for; -1 for a code that is no source (0 not listened, 8 missing, anything else).
int RadioSourceBit(std::uint8_t code);
// The bit of the place set ("home", "work", "car", "other") of a place code; -1 for none.
int RadioPlaceBit(std::uint8_t code);

// The radio columns of a run, loaded once for the record set the run is based on.
class TMURRadioCaches {
public:
    // Per quarter-hour 1..96 the number of stations listened to ("RNN__" + code); the counts
    // of the selection are recounted when the selection changes (also outside 1..96).
    void LoadQuarterCols(TMUBRecset& recset, const TMUZQuarterSet& quarters, bool counts);
    void LoadPlaceCols(TMUBRecset& recset);
    void LoadSourceCols(TMUBRecset& recset);

    // The byte columns by quarter-hour 1..96 (index 0 unused); empty until loaded.
    const TDynByteArr& QuarterCol(int q) const { return QuarterCols_[static_cast<std::size_t>(q)]; }
    const TDynByteArr& PlaceCol(int q) const { return PlaceCols_[static_cast<std::size_t>(q)]; }
    const TDynByteArr& SourceCol(int q) const { return SourceCols_[static_cast<std::size_t>(q)]; }
    // Per record, the number of selected quarter-hours with a listening count above 0.
    const TDynByteArr& QuarterSum() const { return QuarterSum_; }
    // The number of quarter-hours 1..96 in the last selection.
    int QuarterCount() const { return QuarterCount_; }
    // How often the quarter-hour counts were recounted.
    int QuarterSumCounts() const { return QuarterSumCounts_; }

    bool QuarterColsLoaded = false;
    bool PlaceColsLoaded = false;
    bool SourceColsLoaded = false;
    bool QuarterSumDirty = true;
    bool QuarterCountDirty = true;
    TMUZQuarterSet LastQuarters;

private:
    std::array<TDynByteArr, MUZQuarterCount + 1> QuarterCols_;
    std::array<TDynByteArr, MUZQuarterCount + 1> PlaceCols_;
    std::array<TDynByteArr, MUZQuarterCount + 1> SourceCols_;
    TDynByteArr QuarterSum_;
    int QuarterCount_ = 0;
    int QuarterSumCounts_ = 0;
};

// The runs of one column in one data block of the record set: one missing run over the
// block's records when the block lacks the column.
void ReadColumnBlockRuns(TMUBRecset& recset, int block, const std::string& column, TMUZColRunArr& runs);

// Sets both removal outputs to 0 and runs the stations filter for every radio stations
// element of the list in order; answers what the last one answered.
bool ApplyRadioFilters(TMURRes& cell, const TMURResElemList& elems, TMURBits& flags,
                       double& removedN, double& removedW);
// The filter pass of one stations element; false when it does not apply (no radio
// indicator counting respondents in the cell). The listening counts in the quarter-hours,
// places and sources of the conditions (the elements of the base or cell being narrowed).
bool ApplyRadioStationsFilter(TMURRes& cell, const TMURResElemList& conditions,
                              const TMURResRadioStations& stations, TMURBits& flags);
// The indicator pass over the cell's records; true when the cell's radio indicator does not
// count respondents (then Value, N and NW hold the sums, or a flag says why there are none).
bool ComputeRadioIndicator(TMURRes& cell, const TMURBits* flags, double& removedN, double& removedW);
// A cell with radio elements is valid with a stations element and an indicator element; one
// without is invalid only when its statistic is bound to a radio indicator.
bool IsRadioCellValid(TMURRes& cell);
// The "Days" answer of the cell's radio indicator; false without one.
bool GetCellRadioDays(const TMURRes& cell, bool& days);
// Whether the filter pass acts on records for these elements: a radio stations element among
// them and a radio indicator that counts respondents in the cell.
bool HasRadioPasses(const TMURRes& cell, const TMURResElemList& elems);

// The radio hooks of the result cell; RegisterRadioResElems installs them.
TMURMediaHooks& RadioMediaHooks();
