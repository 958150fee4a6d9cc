/*
 * Narrows the selected records of a radio cell to the listeners of its stations and computes the
 * share, mean time and average quarter-hour indicators over the records that are left. Listening
 * is read as runs of equal values, block by block, while place, source and station-count columns
 * come from caches that outlive the cell when it has a manager. The columns must be loaded into
 * the caches before a pass looks at single records. Missing listening is tracked apart from no
 * listening throughout, because it takes a record out of the base. The hooks at the end expose the
 * passes to the media-independent code.
 */
#include "results/radio_pass.h"

#include "datakit/stat_kinds.h"
#include "datakit/survey.h"
#include "datakit/undefined_values.h"
#include "parameters/analysis_recsets.h"
#include "parameters/radio_pars.h"
#include "results/radio_elems.h"
#include "results/media_hooks.h"
#include "results/res_blocks.h"
#include "results/res_cell.h"
#include "results/res_manager.h"

#include <algorithm>
#include <functional>

namespace {

// A weighted base below this counts as empty. Subtracting the removed weights from the total can
// leave a rounding residue where 0 is meant, so a test for exactly 0 would not do.
constexpr double BaseLimit = 1e-8;

// The first element of exactly the class (references resolved); null when none.
template <class T>
T* FindExact(const TMURResElemList& list)
{
    for (int i = 0; i < list.Count(); ++i) {
        // The exact class matters for places: a sources element derives from the places class and
        // must not be taken for one.
        TMURResElem* target = GetTargetAt(list, i);
        if (target && &target->ClassType() == &T::MetaClass())
            return static_cast<T*>(target);
    }
    return nullptr;
}

// What the radio passes read of a cell: its indicator, and the quarter-hours, places and
// sources that qualify the listening. These come from the elements the pass runs over, not
// from the whole cell: a row or layer base is the listeners under the conditions of its own
// lines, so a quarter-hour in the columns narrows only the cells and the column base, and the
// layer base stays the same for every cell of the table.
struct TRadioCell {
    TMURResRadioInd* Ind = nullptr;
    TMURResRadioQs* Qs = nullptr;
    TMURResRadioPlaces* Places = nullptr;
    TMURResRadioSources* Sources = nullptr;
    TMUZQuarterSet Quarters; // the quarters element's set, all 96 without one

    explicit TRadioCell(const TMURRes& cell) : TRadioCell(cell, const_cast<TMURRes&>(cell).Elems()) {}
    TRadioCell(const TMURRes& cell, const TMURResElemList& elems)
    {
        // The indicator is looked up in the whole cell, unlike the three conditions, which come
        // from the list passed in.
        Ind = FindCellElem<TMURResRadioInd>(cell);
        Qs = static_cast<TMURResRadioQs*>(FindResElem(elems, TMURResRadioQs::MetaClass()));
        Places = FindExact<TMURResRadioPlaces>(elems);
        Sources = FindExact<TMURResRadioSources>(elems);
        if (Qs)
            Quarters = Qs->Quarters;
        else
            for (int q = 1; q <= MUZQuarterCount; ++q)
                Quarters.set(static_cast<std::size_t>(q));
    }
    // Whether the listening of record r in quarter q meets the place and source conditions.
    bool Meets(const TMURRadioCaches& caches, int q, std::size_t r) const
    {
        // A record beyond the end of the column, or with a code that has no bit, fails the
        // condition. Without a places or sources element the matching condition is left out. The
        // columns must have been loaded beforehand.
        if (Places) {
            const TDynByteArr& col = caches.PlaceCol(q);
            const int bit = r < col.size() ? RadioPlaceBit(col[r]) : -1;
            if (bit < 0 || !(Places->Set & (1u << bit)))
                return false;
        }
        if (Sources) {
            const TDynByteArr& col = caches.SourceCol(q);
            const int bit = r < col.size() ? RadioSourceBit(col[r]) : -1;
            if (bit < 0 || !(Sources->Set & (1u << bit)))
                return false;
        }
        return true;
    }
};

// The manager's radio caches, or the pass's own when the cell has no manager.
struct TCachesRef {
    TMURRadioCaches* Caches;
    std::unique_ptr<TMURRadioCaches> Own;
    // Caches points either into the manager or at Own. In the second case everything loaded is
    // gone when this object goes, so it has to live as long as any reference taken from it.
    explicit TCachesRef(TMURRes& cell)
        : Caches(cell.Manager ? &cell.Manager->MediaCache<TMURRadioCaches>() : nullptr)
    {
        if (!Caches) {
            Own = std::make_unique<TMURRadioCaches>();
            Caches = Own.get();
        }
    }
};

std::string QuarterColumn(const TMUZRadioStation& station, int q)
{
    return "R" + station.IDSuffix() + "__" + FormatQuarterCode(q);
}

// Calls fn(first record, count, value) for every run of value 1 or missing of the column,
// block by block.
template <class F>
void ForEachListeningRun(TMUBRecset& recset, const std::string& column, TMUZColRunArr& runs, F&& fn)
{
    for (int b = 0; b < recset.GetBlockCount(); ++b) {
        const TMUBCaseRange range = recset.GetBlockRange(b);
        if (range.Empty())
            continue;
        ReadColumnBlockRuns(recset, b, column, runs);
        // Positions are record numbers of the whole record set, not of the block. A block starting
        // at 100 with runs of five 0s and three 1s leads to one call with first record 105 and
        // count 3.
        std::size_t pos = static_cast<std::size_t>(range.First);
        for (const TMUZColRun& run : runs) {
            if (run.Count <= 0)
                continue;
            // Any value other than 0 and 1 is passed on as missing.
            if (run.Value != 0)
                fn(pos, static_cast<std::size_t>(run.Count), run.Value == 1);
            // Runs of 0 are not reported but still move the position; otherwise later runs would
            // land on the wrong records.
            pos += static_cast<std::size_t>(run.Count);
        }
    }
}

// Calls fn(q, first record, count, value) for every run of value 1 or missing of the
// station's quarter-hour columns, for the quarter-hours of the set in ascending order.
template <class F>
void ForEachQuarterRun(TMUBRecset& recset, const TMUZRadioStation& station, const TMUZQuarterSet& quarters,
                       TMUZColRunArr& runs, F&& fn)
{
    for (int q = 1; q <= MUZQuarterCount; ++q) {
        if (!quarters.test(static_cast<std::size_t>(q)))
            continue;
        ForEachListeningRun(recset, QuarterColumn(station, q), runs,
                            [&](std::size_t first, std::size_t count, bool one) { fn(q, first, count, one); });
    }
}

// Calls fn(q, r, value) for every record r of the selection in such a run.
template <class F>
void ForEachSelectedQuarterRecord(TMUBRecset& recset, const TMUZRadioStation& station,
                                  const TMUZQuarterSet& quarters, TMUZColRunArr& runs, const TMURBits& selected,
                                  F&& fn)
{
    const std::size_t n = selected.Count();
    ForEachQuarterRun(recset, station, quarters, runs, [&](int q, std::size_t first, std::size_t count, bool one) {
        // The run is cut at the size of the selection, since the record set may have more records
        // than there are flags.
        const std::size_t end = std::min(first + count, n);
        for (std::size_t r = first; r < end; ++r)
            if (selected.Test(r))
                fn(q, r, one);
    });
}

// Sets the bits first .. first + count - 1 that lie inside the set.
void SetRange(TMURBits& bits, std::size_t first, std::size_t count)
{
    const std::size_t end = std::min(first + count, bits.Count());
    for (std::size_t i = first; i < end; ++i)
        bits.Set(i);
}

} // namespace

int RadioSourceBit(std::uint8_t code)
{
    // Codes by meaning: 1 aerial ("rso"), 2 Internet ("web"), 3 cable ("cab"), 4 satellite ("sat").
    switch (code) {
    case 1:
        return 0;
    case 2:
        return 1;
    case 3:
        return 3;
    case 4:
        return 2;
    default:
        return -1;
    }
}

// Codes 1 to 4 give bits 0 to 3; any other code gives -1, which Meets treats as a failed
// condition.
int RadioPlaceBit(std::uint8_t code) { return code >= 1 && code <= 4 ? code - 1 : -1; }

// ---------------------------------------------------------------------------------------
// Caches

namespace {

void LoadColumns(TMUBRecset& recset, const char* prefix, std::array<TDynByteArr, MUZQuarterCount + 1>& cols)
{
    // Only this class of record set can read byte columns by name. For any other, each column is
    // filled with missing bytes, one per record, so that the passes can still index it.
    auto* app = dynamic_cast<TMURRecset*>(&recset);
    const auto n = static_cast<std::size_t>(std::max(recset.GetRecCount(), 0));
    for (int q = 1; q <= MUZQuarterCount; ++q) {
        TDynByteArr& col = cols[static_cast<std::size_t>(q)];
        const std::string name = std::string(prefix) + FormatQuarterCode(q);
        if (app)
            app->ReadByteColumnByName(name, col);
        else
            col.assign(n, MUZColMissingByte);
    }
}

} // namespace

void TMURRadioCaches::LoadQuarterCols(TMUBRecset& recset, const TMUZQuarterSet& quarters, bool counts)
{
    // The columns are read once and the record set is not looked at again while the flag is set,
    // so later calls must pass the same one.
    if (!QuarterColsLoaded) {
        LoadColumns(recset, "RNN__", QuarterCols_);
        QuarterSum_.assign(static_cast<std::size_t>(std::max(recset.GetRecCount(), 0)), 0);
        QuarterColsLoaded = true;
    }
    bool counted = false;
    // A new selection taken without its sums leaves the sums of the old one behind: they are
    // recounted when an indicator next asks for them.
    if (!counts && quarters != LastQuarters)
        QuarterSumDirty = true;
    // The number of quarter-hours is cheap and is refreshed with each new selection; the sums per
    // record need a walk over the columns and are made only on request.
    if (QuarterCountDirty || quarters != LastQuarters) {
        QuarterCount_ = CountQuarters(quarters);
        QuarterCountDirty = false;
        counted = true;
    }
    // Say selection A was loaded with sums and then B without: B is now the last selection, but
    // the sums are marked dirty. A second call for B with sums passes this test by the mark alone.
    if (counts && (QuarterSumDirty || quarters != LastQuarters)) {
        std::fill(QuarterSum_.begin(), QuarterSum_.end(), 0);
        for (int q = 1; q <= MUZQuarterCount; ++q) {
            if (!quarters.test(static_cast<std::size_t>(q)))
                continue;
            const TDynByteArr& col = QuarterCols_[static_cast<std::size_t>(q)];
            for (std::size_t r = 0; r < std::min(col.size(), QuarterSum_.size()); ++r)
                if (col[r] != 0)
                    ++QuarterSum_[r];
        }
        QuarterSumDirty = false;
        ++QuarterSumCounts_;
        counted = true;
    }
    // Stored last, because both tests above compare with the previous selection.
    if (counted)
        LastQuarters = quarters;
}

void TMURRadioCaches::LoadPlaceCols(TMUBRecset& recset)
{
    if (!PlaceColsLoaded)
        LoadColumns(recset, "RPL__", PlaceCols_);
    PlaceColsLoaded = true;
}

void TMURRadioCaches::LoadSourceCols(TMUBRecset& recset)
{
    if (!SourceColsLoaded)
        LoadColumns(recset, "RSO__", SourceCols_);
    SourceColsLoaded = true;
}

void ReadColumnBlockRuns(TMUBRecset& recset, int block, const std::string& column, TMUZColRunArr& runs)
{
    // A record set of another class yields one missing run over the whole block, so callers walk
    // over it like any other column. The vector is cleared first because callers reuse it.
    if (auto* app = dynamic_cast<TMURRecset*>(&recset)) {
        app->ReadColumnBlockRuns(column, block, runs);
        return;
    }
    runs.clear();
    const TMUBCaseRange range = recset.GetBlockRange(block);
    if (!range.Empty())
        runs.push_back({MUZColMissingByte, range.Count()});
}

// ---------------------------------------------------------------------------------------
// Filter pass

bool ApplyRadioStationsFilter(TMURRes& cell, const TMURResElemList& conditions,
                              const TMURResRadioStations& stations, TMURBits& flags)
{
    const TRadioCell elems(cell, conditions);
    TMUBRecset* recset = cell.Recset();
    // On false the flags are unchanged.
    if (!elems.Ind || !elems.Ind->Ind || !elems.Ind->Ind->ByResp() || !recset)
        return false;
    const TMUZRadioInd& ind = *elems.Ind->Ind;
    const std::size_t n = flags.Count();
    // Hits and missing values are gathered over all stations and combined only at the end: a
    // record with a 1 at one station and a missing value at another is in both sets and is
    // dropped.
    TMURBits hit(n), missing(n);
    TMUZColRunArr runs;
    runs.reserve(static_cast<std::size_t>(std::max(1, recset->GetBlockCount())));
    const char* summary = dynamic_cast<const TMUZRadioInd_SPO*>(&ind)   ? "SPO"
                          : dynamic_cast<const TMUZRadioInd_AWA*>(&ind) ? "AWA"
                          : dynamic_cast<const TMUZRadioInd_WEE*>(&ind) ? "WEE"
                          : dynamic_cast<const TMUZRadioInd_DAY*>(&ind) ? "DAY"
                                                                         : nullptr;
    // These kinds have one ready column per station, so quarter-hours, places and sources are not
    // consulted.
    if (summary) {
        for (const TMUZRadioStation* station : stations.Stations) {
            if (!station)
                continue;
            ForEachListeningRun(*recset, "R" + station->IDSuffix() + "__" + summary, runs,
                                [&](std::size_t first, std::size_t count, bool one) {
                                    SetRange(one ? hit : missing, first, count);
                                });
        }
    } else if (dynamic_cast<const TMUZRadioInd_ByQs*>(&ind)) {
        TCachesRef caches(cell);
        if (elems.Sources)
            caches.Caches->LoadSourceCols(*recset);
        if (elems.Places)
            caches.Caches->LoadPlaceCols(*recset);
        for (const TMUZRadioStation* station : stations.Stations) {
            if (!station)
                continue;
            ForEachQuarterRun(*recset, *station, elems.Quarters, runs,
                              [&](int q, std::size_t first, std::size_t count, bool one) {
                                  // Missing runs are taken whole, without looking at place, source
                                  // or selection; they can only remove records, so unselected ones
                                  // do no harm.
                                  if (!one) {
                                      SetRange(missing, first, count);
                                      return;
                                  }
                                  const std::size_t end = std::min(first + count, n);
                                  // Already cleared records are passed over before the costlier
                                  // place and source checks, since a hit could not bring them
                                  // back.
                                  for (std::size_t r = first; r < end; ++r)
                                      if (flags.Test(r) && elems.Meets(*caches.Caches, q, r))
                                          hit.Set(r);
                              });
        }
    } else {
        return false;
    }
    flags.And(hit);
    flags.AndNot(missing);
    return true;
}

bool ApplyRadioFilters(TMURRes& cell, const TMURResElemList& elems, TMURBits& flags,
                       double& removedN, double& removedW)
{
    // The same element list serves for finding the stations and for their conditions, so each
    // stations filter is qualified only by the elements this pass runs over.
    return ApplyStationsFilters<TMURResRadioStations>(
        cell, elems, flags, removedN, removedW,
        [&elems](TMURRes& c, const TMURResRadioStations& stations, TMURBits& f) {
            return ApplyRadioStationsFilter(c, elems, stations, f);
        });
}

// ---------------------------------------------------------------------------------------
// Indicator pass

bool ComputeRadioIndicator(TMURRes& cell, const TMURBits* flags, double& removedN, double& removedW)
{
    // False means that the cell is not for this pass. True means that it has been dealt with, even
    // when it is marked not computable.
    if (!ComputesCellIndicator<TMURResRadioInd>(cell, GetSurveyRadio(cell.Survey())))
        return false;
    const TRadioCell elems(cell);
    const TMUZRadioInd& ind = *elems.Ind->Ind;
    removedN = 0;
    removedW = 0;
    // The sums are defined for exactly one stations element; with none or several, or without
    // flags or a record set, the cell is given up.
    if (CountResElems(cell.Elems(), TMURResRadioStations::MetaClass()) != 1 || !flags || !cell.Recset()) {
        cell.NotComputable = true;
        return true;
    }
    const auto& stations =
        *static_cast<TMURResRadioStations*>(FindResElem(cell.Elems(), TMURResRadioStations::MetaClass()));
    TMUBRecset& recset = *cell.Recset();
    const TMURBits& selected = *flags;
    const std::size_t n = selected.Count();
    double value = 0, cellN = 0, cellW = 0;
    // Cleared up front, because some branches below return early and must not leave old figures in
    // the cell.
    cell.Value = 0;
    cell.N = 0;
    cell.NW = 0;

    TCachesRef cachesRef(cell);
    TMURRadioCaches& caches = *cachesRef.Caches;
    if (elems.Sources)
        caches.LoadSourceCols(recset);
    if (elems.Places)
        caches.LoadPlaceCols(recset);
    // Must come before any use of QuarterCol, QuarterSum or QuarterCount. The indicator says
    // whether it needs the sums per record.
    caches.LoadQuarterCols(recset, elems.Quarters, ind.Counts());
    // Declared at this level because w may point into it and is used until the last sum.
    std::vector<double> ones;
    const double* w = CellWeights(cell, n, ones);
    TMUZColRunArr runs;

    const bool share = dynamic_cast<const TMUZRadioInd_Share*>(&ind) != nullptr;
    const bool meanTime = dynamic_cast<const TMUZRadioInd_MeanTime*>(&ind) != nullptr;
    const bool avgQ = dynamic_cast<const TMUZRadioInd_AvgQ*>(&ind) != nullptr;
    if (share || meanTime) {
        // Each listened quarter-hour shared among the stations listened to in it.
        std::vector<double> s(n, 0.0);
        // Tells a record that had a qualifying or missing quarter-hour from one whose s is 0
        // because it had none.
        TMURBits touched(n);
        for (const TMUZRadioStation* station : stations.Stations) {
            if (!station)
                continue;
            ForEachSelectedQuarterRecord(recset, *station, elems.Quarters, runs, selected,
                                         [&](int q, std::size_t r, bool one) {
                                             if (!one) {
                                                 touched.Set(r);
                                                 // Overwrites what was added so far, and later
                                                 // quarter-hours no longer add to it: one missing
                                                 // value spoils the record's whole sum.
                                                 s[r] = MUZMissingValue;
                                                 return;
                                             }
                                             const TDynByteArr& counts = caches.QuarterCol(q);
                                             const std::uint8_t listened = r < counts.size() ? counts[r] : 0;
                                             // The test for 0 also keeps the division below from
                                             // dividing by zero.
                                             if (listened == 0 || !elems.Meets(caches, q, r))
                                                 return;
                                             touched.Set(r);
                                             // A count that is missing cannot share the quarter-hour.
                                             if (listened == MUZColMissingByte)
                                                 s[r] = MUZMissingValue;
                                             else if (s[r] != MUZMissingValue)
                                                 s[r] += 1.0 / listened;
                                         });
        }
        const TDynByteArr& lq = caches.QuarterSum();
        const std::function<void()> stop = CellStopCheck(cell);
        TMURBlockSums sums;
        if (share) {
            // N and W count the listened quarter-hours of the records.
            MURSumRecords(
                selected, sums,
                [&](TMURBlockSums& part, std::size_t r) {
                    // Traced for a record of weight 2 with 8 listened quarter-hours and s = 3: N
                    // grows by 8, W by 16 and the value by 6. A record that was not touched enters
                    // the base only.
                    const double l = r < lq.size() ? lq[r] : 0;
                    part.N += l;
                    part.W += l * w[r];
                    if (!touched.Test(r))
                        return;
                    if (l > 0 && s[r] != MUZMissingValue)
                        part.Value += s[r] * w[r];
                    else {
                        // A record with a missing sum was counted into N and W above, so the same
                        // amounts are noted as removed and subtracted after the pass.
                        part.RemovedN += l;
                        part.RemovedW += l * w[r];
                    }
                },
                AddBlockSums, stop);
            value = sums.Value;
            removedN = sums.RemovedN;
            removedW = sums.RemovedW;
            cellN = sums.N - sums.RemovedN;
            cellW = sums.W - sums.RemovedW;
        } else {
            // Only touched records are walked over, and each counts once in N however long it
            // listened; nothing is reported as removed.
            MURSumRecords(
                touched, sums,
                [&](TMURBlockSums& part, std::size_t r) {
                    const double l = r < lq.size() ? lq[r] : 0;
                    if (l > 0 && s[r] > 0) {
                        part.N += 1;
                        part.W += w[r];
                        // Quarter-hours become minutes: s = 3 with weight 2 adds 2 * 3 * 15 = 90.
                        part.Value += w[r] * s[r] * 15;
                    }
                },
                AddBlockSums, stop);
            value = sums.Value;
            cellN = sums.N;
            cellW = sums.W;
        }
    } else if (avgQ) {
        const int quarterCount = caches.QuarterCount();
        // An empty selection of quarter-hours has no average quarter-hour.
        if (quarterCount == 0) {
            cell.NotComputable = true;
            return true;
        }
        const std::function<void()> stop = CellStopCheck(cell);
        TMURBlockSums base;
        // The base is every selected record, listener or not, and is summed once, outside the loop
        // over the stations.
        MURSumRecords(
            selected, base,
            [&](TMURBlockSums& part, std::size_t r) {
                part.N += 1;
                part.W += w[r];
            },
            AddBlockSums, stop);
        // Each station's sums over its records, added up in the order of the stations.
        TMURBlockSums all;
        std::vector<int> c(n, 0);
        for (const TMUZRadioStation* station : stations.Stations) {
            if (!station)
                continue;
            // The counters are reused and must start from 0 for each station.
            std::fill(c.begin(), c.end(), 0);
            TMURBits touched(n);
            ForEachSelectedQuarterRecord(recset, *station, elems.Quarters, runs, selected,
                                         [&](int q, std::size_t r, bool one) {
                                             if (!one) {
                                                 touched.Set(r);
                                                 // -1 marks a missing value and is final for this
                                                 // station, as later listening adds only to counts of
                                                 // 0 or more.
                                                 c[r] = -1;
                                             } else if (elems.Meets(caches, q, r)) {
                                                 touched.Set(r);
                                                 if (c[r] >= 0)
                                                     ++c[r];
                                             }
                                         });
            TMURBlockSums sums;
            MURSumRecords(
                touched, sums,
                [&](TMURBlockSums& part, std::size_t r) {
                    if (c[r] < 0) {
                        part.RemovedN += 1;
                        part.RemovedW += w[r];
                    } else {
                        // A record with 12 qualifying quarter-hours out of 24 selected and weight
                        // 2 adds 12 * 2 / 24 = 1. The weight is a double, so the division keeps
                        // its fraction.
                        part.Value += c[r] * w[r] / quarterCount;
                    }
                },
                AddBlockSums, stop);
            AddBlockSums(all, sums);
        }
        value = all.Value;
        removedN = all.RemovedN;
        removedW = all.RemovedW;
        cellN = base.N - all.RemovedN;
        cellW = base.W - all.RemovedW;
    } else {
        // The other kinds have nothing to add up: the cell stays without a base.
        return true;
    }
    cell.Value = value;
    cell.N = cellN;
    cell.NW = cellW;
    // Value keeps the computed sum, but N and NW are cleared so that no residue is shown as a
    // base.
    if (cellW < BaseLimit) {
        cell.NotComputable = true;
        cell.N = 0;
        // A cell with an unsuitable statistic is marked too but keeps its value and base. The
        // average quarter-hour accepts the estimate besides the media-indicator statistic.
        cell.NW = 0;
    } else if (!cell.Stat || !(cell.Stat->InheritsFrom(TMUZStatMediaInd::Class()) ||
                               (avgQ && cell.Stat->InheritsFrom(TMUZStatEst::Class())))) {
        cell.NotComputable = true;
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Checks

bool IsRadioCellValid(TMURRes& cell)
{
    return IsMediumCellValid<TMURResElemRadio, TMURResRadioStations, TMURResRadioInd>(cell);
}

bool GetCellRadioDays(const TMURRes& cell, bool& days)
{
    const TMUZRadioInd* ind = CellIndicator<TMURResRadioInd>(cell);
    // On false, days is not written, and the weekdays element relies on this to keep its preset
    // answer.
    if (!ind)
        return false;
    days = ind->Days();
    return true;
}

bool HasRadioPasses(const TMURRes& cell, const TMURResElemList& elems)
{
    return HasStationsPasses<TMURResRadioStations, TMURResRadioInd>(cell, elems);
}

namespace {

class TMURRadioHooks : public TMURStationsHooks<TMURResRadioInd> {
public:
    // The leading :: is needed: without it the name would find this method again and the call
    // would never end.
    bool IsRadioCellValid(TMURRes& cell) override { return ::IsRadioCellValid(cell); }
    bool HasFilterPasses(const TMURRes& cell, const TMURResElemList& elems) override
    {
        return HasRadioPasses(cell, elems);
    }
    void ApplyRadioFilters(TMURRes& cell, const TMURResElemList& elems, TMURBits& flags,
                           double& removedN, double& removedW) override
    {
        ::ApplyRadioFilters(cell, elems, flags, removedN, removedW);
    }
    bool ComputeRadioIndicator(TMURRes& cell, TMURCellRecords& records) override
    {
        // The records are made only for a cell whose radio indicator this pass computes.
        if (!ComputesCellIndicator<TMURResRadioInd>(cell, GetSurveyRadio(cell.Survey())))
            return false;
        // The flags are passed by address because the pass accepts null for a cell without
        // records. Removed counts go straight into the cell's records.
        return ::ComputeRadioIndicator(cell, &records.Flags(), records.RemovedN(), records.RemovedW());
    }
    bool GetRadioDays(const TMURRes& cell, bool& days) override { return GetCellRadioDays(cell, days); }
};

} // namespace

TMURMediaHooks& RadioMediaHooks()
{
    // One object made on the first call and kept until the program ends, so its address can be
    // registered for good.
    static TMURRadioHooks hooks;
    return hooks;
}
