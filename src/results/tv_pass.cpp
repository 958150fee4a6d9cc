/*
 * Narrows and computes result cells from viewing records that belong to respondents as ranges in a
 * panel record set. The filter pass clears the bits of respondents without a matching record; the
 * indicator pass sums over the bits it is given and writes the cell's value and bases. Both gather
 * the qualifying elements, load the viewing columns and the weights, then visit respondents in
 * blocks whose partial sums are added together. Survey data is only read; the results go into the
 * cell, the flags and the removal outputs. A hooks object at the end passes the result cell's
 * calls on to these functions.
 */
#include "results/tv_pass.h"

#include "datakit/stat_kinds.h"
#include "datakit/storage/panel_join.h"
#include "datakit/survey.h"
#include "datakit/undefined_values.h"
#include "datakit/waves.h"
#include "framework/delphi.h"
#include "parameters/tv_pars.h"
#include "results/media_hooks.h"
#include "results/res_blocks.h"
#include "results/res_cell.h"
#include "results/res_manager.h"
#include "results/tv_elems.h"

#include <cmath>

namespace {

constexpr double BaseLimit = 1e-8;

// What the television passes read of a cell: its indicator, and the weekdays and
// quarter-hours that qualify the viewing. These come from the elements the pass runs over,
// not from the whole cell: a row or layer base is the viewers under the conditions of its own
// lines, so a quarter-hour or weekday in the columns narrows only the cells and the column
// base, and the layer base stays the same for every cell of the table.
struct TTVCell {
    // Null means the cell has no television indicator, and the passes then do not apply.
    TMURResTVInd* Ind = nullptr;
    // Null here, as for the weekdays, means no restriction: records of every quarter-hour pass.
    TMURResTVQs* Qs = nullptr;
    TMURResTVDays* Days = nullptr;

    // The indicator pass works on the whole cell, so the cell's own elements serve as the
    // conditions.
    explicit TTVCell(const TMURRes& cell) : TTVCell(cell, const_cast<TMURRes&>(cell).Elems()) {}
    // The indicator is looked up in the cell while quarter-hours and weekdays come from the given
    // elements only, so a row base still knows its indicator although that may stand in the
    // columns.
    TTVCell(const TMURRes& cell, const TMURResElemList& elems)
        : Ind(FindCellElem<TMURResTVInd>(cell)),
          Qs(static_cast<TMURResTVQs*>(FindResElem(elems, TMURResTVQs::MetaClass()))),
          Days(static_cast<TMURResTVDays*>(FindResElem(elems, TMURResTVDays::MetaClass())))
    {
    }
};

// The four viewing columns and each respondent's range of viewing records.
class TViewing {
public:
    // Also takes the respondents' weights. False, and the cell marked not computable, when the
    // survey lacks the columns, the join, or the cell's records are not the respondents the
    // join serves.
    bool Load(TMURRes& cell, std::size_t respondents)
    {
        // The join is checked before the weights are fetched, so past this point there is exactly
        // one range per respondent and the range can be indexed by the respondent's number.
        if (!LoadColumns(cell, respondents)) {
            cell.NotComputable = true;
            return false;
        }
        Weights = CellWeights(cell, respondents, Ones_);
        return true;
    }

    // Borrowed: the ranges belong to the survey's join and the columns to the cell's manager or to
    // this object, so none of these pointers may be used after their owner is gone.
    const TMUBCaseRangeArr* Ranges = nullptr;
    const TDynDoubleArr* Stations = nullptr;
    const TDynDoubleArr* Minutes = nullptr;
    const TDynDoubleArr* Days = nullptr;
    const TDynDoubleArr* Quarters = nullptr;
    const double* Weights = nullptr;
    // The length given to columns that are read here; a negative record count is taken as 0.
    std::size_t Records = 0;

    // The value of record i in the column; missing outside.
    static double At(const TDynDoubleArr* column, std::int32_t i)
    {
        // Ranges and columns come from different sources, so the index is checked against the
        // column's own length. With 10 values, index -1 or 10 reads as missing, which the filters
        // and the sums then skip.
        return column && i >= 0 && static_cast<std::size_t>(i) < column->size()
                   ? (*column)[static_cast<std::size_t>(i)]
                   : MUZMissingValue;
    }

private:
    bool LoadColumns(TMURRes& cell, std::size_t respondents)
    {
        TMUBTV* tv = GetSurveyTV(cell.Survey());
        TMUBSurvey* survey = cell.Survey();
        // The stations column is the one that must exist, because its record set identifies the
        // panel; the other three may be absent.
        if (!tv || !survey || !tv->StationsCol() || !tv->StationsCol()->Recset())
            return false;
        int panel = -1;
        for (int i = 0; i < survey->RecsetList().Count(); ++i)
            if (survey->RecsetList()[i] == tv->StationsCol()->Recset())
                panel = i;
        // The main record set stands at position 0 and has no ranges to itself, so both 0 and the
        // not-found value -1 give no join.
        const TMUBRespInPanels* join = panel > 0 ? survey->GetRespInPanels(panel) : nullptr;
        // One bit, one weight and one range must describe the same respondent. A different count,
        // or a cell that counts another record set, would pair them wrongly.
        if (!join || join->Ranges().size() != respondents || cell.RecsetIndex() != 0)
            return false;
        Ranges = &join->Ranges();
        Records = static_cast<std::size_t>(std::max(survey->RecsetList()[panel]->GetRecCount(), 0));
        Stations = Column(cell, panel, tv->StationsCol(), 0);
        Minutes = Column(cell, panel, tv->MinutesCol(), 1);
        Days = Column(cell, panel, tv->DaysCol(), 2);
        Quarters = Column(cell, panel, tv->QsCol(), 3);
        return true;
    }

    // Through the manager's columns (decoded once per run), else read here; a column the
    // module does not name reads as all missing.
    const TDynDoubleArr* Column(TMURRes& cell, int panel, TMUBRecsetCol* col, int slot)
    {
        // An absent column matters only where it is asked for: without weekdays, a weekday
        // condition rejects every record, while a cell with no such condition is unaffected.
        if (!col) {
            Own_[slot].assign(Records, MUZMissingValue);
            return &Own_[slot];
        }
        // The manager finds a column by panel position and name, so it can serve only columns of
        // this same record set; one from elsewhere is read into its own buffer.
        if (cell.Manager && col->Recset() == cell.Survey()->RecsetList()[panel])
            return &cell.Manager->Column(panel, col->Name());
        Own_[slot].assign(Records, MUZMissingValue);
        col->ReadInto(Own_[slot]);
        return &Own_[slot];
    }
    // One buffer per column: pointers handed out for earlier columns must stay valid while later
    // ones are read, so two columns may not share a slot.
    TDynDoubleArr Own_[4];
    std::vector<double> Ones_;
};

// Whether viewing record i passes the cell's day and quarter-hour filters.
bool PassesDayAndQuarter(const TTVCell& elems, const TViewing& viewing, std::int32_t i)
{
    if (elems.Days) {
        const double day = TViewing::At(viewing.Days, i);
        // The range test comes before the shift, which needs a whole day from 1 to 7. Day 3 tests
        // bit 2, that is mask 4; day 3.5 is rejected, not rounded.
        if (!IsDefinedValue(day) || std::isnan(day) || day < 1 || day > 7 || day != std::floor(day) ||
            !(elems.Days->Days & (1u << (static_cast<int>(day) - 1))))
            return false;
    }
    if (elems.Qs) {
        const double q = TViewing::At(viewing.Quarters, i);
        if (!IsDefinedValue(q) || std::isnan(q))
            return false;
        // Rounding comes before the range test, so -0.4 counts as quarter-hour 0 and 103.4 as 103,
        // while 103.6 becomes 104 and is rejected. The test also keeps negative numbers out of the
        // unsigned index.
        const double rounded = std::nearbyint(q);
        if (rounded < 0 || rounded > 103 || !elems.Qs->Quarters.test(static_cast<std::size_t>(rounded)))
            return false;
    }
    return true;
}

bool PassesStation(const TMURResTVStations& stations, const TViewing& viewing, std::int32_t i)
{
    // Missing codes are rejected first. The comparison is exact, so 12 matches station code 12 and
    // 12.5 matches none; an empty station list matches nothing.
    const double code = TViewing::At(viewing.Stations, i);
    if (!IsDefinedValue(code) || std::isnan(code))
        return false;
    for (const TMUBTVStation* station : stations.Stations)
        if (station && code == static_cast<double>(station->Code))
            return true;
    return false;
}

} // namespace

int CountWaveDays(const TMUZWaveList& waves, std::uint8_t days, bool hasDays)
{
    // Waves are counted one by one, so a day lying in two waves counts twice. The wide type holds
    // the sum until it is capped at the end.
    long long total = 0;
    for (int i = 0; i < waves.Count(); ++i) {
        const TMUZWave* wave = waves.GetItem(i);
        if (!wave)
            continue;
        if (!hasDays) {
            // Both ends count: a wave from day 100 to day 106 gives 7. An end more than a day
            // before the start gives a negative span and adds nothing.
            const double span = wave->DateEnd - wave->DateStart + 1;
            total += span > 0 ? static_cast<long long>(std::trunc(span)) : 0;
            continue;
        }
        // Times of day are dropped so that the loop steps over whole dates.
        const double first = std::floor(wave->DateStart);
        const double last = std::floor(wave->DateEnd);
        // More than a few centuries is no wave; nothing is counted for it.
        if (last < first || last - first > 200000)
            continue;
        for (double d = first; d <= last; d += 1) {
            // Weekday 1 is Monday and tests bit 0. With only Saturday and Sunday set (mask 0x60),
            // a wave of 14 days adds 4.
            const int weekday = DayOfTheWeek(d);
            if (weekday >= 1 && weekday <= 7 && (days & (1u << (weekday - 1))))
                ++total;
        }
    }
    // The cap keeps the conversion to int in range.
    return static_cast<int>(std::min<long long>(total, 1 << 30));
}

bool ApplyTVStationsFilter(TMURRes& cell, const TMURResElemList& conditions, const TMURResTVStations& stations,
                           TMURBits& flags)
{
    const TTVCell elems(cell, conditions);
    // These tests come before the cell is written to, so an answer of false leaves the cell and
    // the flags as they were.
    if (!GetSurveyTV(cell.Survey()) || !elems.Ind || !elems.Ind->Ind || !elems.Ind->Ind->ByResp())
        return false;
    cell.Value = 0;
    cell.N = 0;
    cell.NW = 0;
    // Only the reach indicator narrows the flags by station. For another indicator that counts
    // respondents the bits stay set and the cell keeps the zeros written above.
    if (!dynamic_cast<const TMUBTVIndRCH*>(elems.Ind->Ind))
        return true;
    const std::size_t n = flags.Count();
    TViewing viewing;
    // The pass still answers true when loading fails: it did apply, and Load has marked the cell
    // not computable.
    if (!viewing.Load(cell, n))
        return true;
    const double* w = viewing.Weights;
    // Each block clears the bits of its own records only.
    TMURBlockSums base;
    MURSumRecords(
        flags, base,
        [&](TMURBlockSums& part, std::size_t r) {
            // The base is taken before the station test, so it includes respondents about to be
            // cleared. With weights 1, 2 and 0.5 and one viewer among them, N is 3 and NW is 3.5,
            // yet one bit remains.
            part.N += 1;
            part.W += w[r];
            const TMUBCaseRange range = (*viewing.Ranges)[r];
            // Last is included, so a range with Last below First is empty and its respondent is
            // cleared. Day, quarter-hour and station must all match on the same record; one such
            // record is enough to keep the bit.
            for (std::int32_t i = range.First; i <= range.Last; ++i)
                if (PassesDayAndQuarter(elems, viewing, i) && PassesStation(stations, viewing, i))
                    return;
            flags.Reset(r);
        },
        AddBlockSums, CellStopCheck(cell));
    cell.N = base.N;
    cell.NW = base.W;
    return true;
}

bool ApplyTVFilters(TMURRes& cell, const TMURResElemList& elems, TMURBits& flags, double& removedN,
                    double& removedW)
{
    // The stations elements work on the same flags in turn, so with two of them a respondent stays
    // only after matching both, and the second one's base is what the first one left.
    return ApplyStationsFilters<TMURResTVStations>(
        cell, elems, flags, removedN, removedW,
        [&elems](TMURRes& c, const TMURResTVStations& stations, TMURBits& f) {
            return ApplyTVStationsFilter(c, elems, stations, f);
        });
}

bool ComputeTVIndicator(TMURRes& cell, const TMURBits* flags, double& removedN, double& removedW)
{
    if (!ComputesCellIndicator<TMURResTVInd>(cell, GetSurveyTV(cell.Survey())))
        return false;
    const TTVCell elems(cell);
    removedN = 0;
    removedW = 0;
    const TMUBTVInd* ind = elems.Ind->Ind;
    // The sums below are defined for exactly one stations element and a set of flags. Otherwise
    // the answer is still true, as the indicator was handled, with the cell marked not computable.
    if (CountResElems(cell.Elems(), TMURResTVStations::MetaClass()) != 1 || !flags) {
        cell.NotComputable = true;
        return true;
    }
    const auto& stations =
        *static_cast<TMURResTVStations*>(FindResElem(cell.Elems(), TMURResTVStations::MetaClass()));
    const bool amr = dynamic_cast<const TMUBTVIndAMR*>(ind) != nullptr;
    const bool atv = dynamic_cast<const TMUBTVIndATV*>(ind) != nullptr;
    const bool shr = dynamic_cast<const TMUBTVIndSHR*>(ind) != nullptr;

    // The waves of the cell's waves element, or all of the survey's.
    const TMUZWaveList* waves = nullptr;
    // The search stops at the first target that has a wave selection.
    for (int i = 0; i < cell.Elems().Count() && !waves; ++i)
        if (TMURResElem* target = GetTargetAt(cell.Elems(), i))
            waves = target->GetSelectedWaves();
    if (!waves)
        waves = cell.Survey()->WaveList();
    // Without a weekday element the mask has its seven bits set and is not consulted, since the
    // count then takes the whole span of the waves.
    const int d = waves ? CountWaveDays(*waves, elems.Days ? elems.Days->Days : 0x7F, elems.Days != nullptr) : 0;
    // The day count is a divisor for amr and atv. The share does not use it, so it goes on even
    // with 0 days.
    if (d == 0 && (amr || atv)) {
        cell.NotComputable = true;
        return true;
    }
    // With no quarter-hours chosen the divisor is a full day, 24 hours of 4 quarters.
    const int q = elems.Qs ? CountQuarters(elems.Qs->Quarters) : 96;
    if (q == 0 && amr) {
        cell.NotComputable = true;
        return true;
    }
    cell.Value = 0;
    cell.N = 0;
    cell.NW = 0;
    const TMURBits& selected = *flags;
    const std::size_t n = selected.Count();
    TViewing viewing;
    if (!viewing.Load(cell, n))
        return true;
    const double* w = viewing.Weights;
    double value = 0, cellN = 0, cellW = 0;
    TMURBlockSums sums;
    if (amr || atv) {
        MURSumRecords(
            selected, sums,
            [&](TMURBlockSums& part, std::size_t r) {
                // Every selected respondent enters the base, with or without viewing, because
                // these are averages over the whole group.
                part.N += 1;
                part.W += w[r];
                const TMUBCaseRange range = (*viewing.Ranges)[r];
                for (std::int32_t i = range.First; i <= range.Last; ++i) {
                    if (!PassesDayAndQuarter(elems, viewing, i) || !PassesStation(stations, viewing, i))
                        continue;
                    const double minutes = TViewing::At(viewing.Minutes, i);
                    if (!IsDefinedValue(minutes) || std::isnan(minutes))
                        continue;
                    // With 30 minutes, 4 quarter-hours, 7 days and weight 2, amr adds 30 / 15 / 4
                    // / 7 * 2, about 0.143, and atv adds 30 / 7 / 24 * 2, about 0.357. The sum is
                    // not divided by the base here.
                    part.Value += (amr ? minutes / 15.0 / q / d : minutes / d / 24.0) * w[r];
                }
            },
            AddBlockSums, CellStopCheck(cell));
        value = sums.Value;
        cellN = sums.N;
        cellW = sums.W;
    } else if (shr) {
        // Value: the minutes of all stations; Other: those of the cell's stations.
        MURSumRecords(
            selected, sums,
            [&](TMURBlockSums& part, std::size_t r) {
                bool any = false;
                const TMUBCaseRange range = (*viewing.Ranges)[r];
                for (std::int32_t i = range.First; i <= range.Last; ++i) {
                    if (!PassesDayAndQuarter(elems, viewing, i))
                        continue;
                    // Set before the minutes are looked at, so a record with missing minutes still
                    // puts its respondent in the share's base.
                    any = true;
                    const double minutes = TViewing::At(viewing.Minutes, i);
                    if (!IsDefinedValue(minutes) || std::isnan(minutes))
                        continue;
                    // Minutes are added unweighted for the share; the weights enter through the
                    // base only.
                    part.Value += minutes;
                    if (PassesStation(stations, viewing, i))
                        part.Other += minutes;
                }
                if (any) {
                    part.N += 1;
                    part.W += w[r];
                } else {
                    // Respondents with no record on the chosen days and quarter-hours leave the
                    // base and are reported as removed.
                    part.RemovedN += 1;
                    part.RemovedW += w[r];
                }
            },
            AddBlockSums, CellStopCheck(cell));
        cellN = sums.N;
        cellW = sums.W;
        removedN = sums.RemovedN;
        removedW = sums.RemovedW;
        // The share is multiplied by the weighted base so that dividing by NW gives it back: 90 of
        // 360 minutes with a base of 50 stores 12.5. With no minutes there is no ratio, but the
        // bases are still stored.
        if (sums.Value > 0)
            value = sums.Other / sums.Value * cellW;
        else
            cell.NotComputable = true;
    }
    cell.Value = value;
    cell.N = cellN;
    cell.NW = cellW;
    return true;
}

bool IsTVCellValid(TMURRes& cell) { return IsMediumCellValid<TMURResElemTV, TMURResTVStations, TMURResTVInd>(cell); }

bool HasTVPasses(const TMURRes& cell, const TMURResElemList& elems)
{
    return HasStationsPasses<TMURResTVStations, TMURResTVInd>(cell, elems);
}

namespace {

class TMURTVHooks : public TMURStationsHooks<TMURResTVInd> {
public:
    // The leading :: is required here: without it the name would find this method again and
    // recurse without end.
    bool IsTVCellValid(TMURRes& cell) override { return ::IsTVCellValid(cell); }
    bool HasFilterPasses(const TMURRes& cell, const TMURResElemList& elems) override
    {
        return HasTVPasses(cell, elems);
    }
    void ApplyTVFilters(TMURRes& cell, const TMURResElemList& elems, TMURBits& flags, double& removedN,
                        double& removedW) override
    {
        ::ApplyTVFilters(cell, elems, flags, removedN, removedW);
    }
    bool ComputeTVIndicator(TMURRes& cell, TMURCellRecords& records) override
    {
        // The records are made only for a cell whose television indicator this pass computes.
        if (!ComputesCellIndicator<TMURResTVInd>(cell, GetSurveyTV(cell.Survey())))
            return false;
        // The removed counts are passed by reference, so the pass writes them straight into the
        // records.
        return ::ComputeTVIndicator(cell, &records.Flags(), records.RemovedN(), records.RemovedW());
    }
};

} // namespace

TMURMediaHooks& TVMediaHooks()
{
    // Created on the first call and shared by all callers, so the class must not hold anything
    // that belongs to a single cell.
    static TMURTVHooks hooks;
    return hooks;
}
