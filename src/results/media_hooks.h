#pragma once
// How the media computations of a cell are combined. Each medium (television, radio, press)
// installs one hooks object of its own; the cell calls one object that hands every hook to
// the medium it belongs to:
// - the hooks named after a medium (IsTVCellValid, ApplyRadioFilters, ComputePressMeans, ...)
//   go to that medium's object, GetRadioDays to radio, ComputeOptLimitItem to press (the
//   optimiser plans press insertions);
// - HasFilterPasses is true when any medium's answer is;
// - BindMediaIndicator clears the statistic's indicator and lets press, radio and then
//   television bind theirs, so that television comes first, then radio, then press. A
//   medium binds only when the cell has its indicator element and never clears.
// A medium without an installed object answers as the base class ("valid", "not handled").
// So does every medium for a cell without media elements whose statistic is no media kind:
// each medium's hooks act only on its own elements or on a statistic bound to its indicator.
#include "datakit/stat_kinds.h"
#include "results/res_cell.h"

#include <cstdint>
#include <functional>

enum class TMURMedium : std::uint8_t { TV, Radio, Press };

// Installs the medium's hooks (not owned; null: none).
void SetMediumHooks(TMURMedium medium, TMURMediaHooks* hooks);
// The medium's installed hooks (the base class when none).
TMURMediaHooks& MediumHooks(TMURMedium medium);

// Whether the element belongs to television, radio, press or the optimiser.
bool IsMediaElem(const TMURResElem& target);

// The combination the cell calls unless a test installs its own object (SetMediaHooks).
TMURMediaHooks& CombinedMediaHooks();

// ---------------------------------------------------------------------------------------
// What the television and radio passes share. They work alike on the cell's elements of
// their medium: MediumElem is the base class of the medium's elements, StationsElem its
// stations element and IndElem its indicator element.

// The cell's first element of the class (references resolved); null when none.
template <class Elem>
Elem* FindCellElem(const TMURRes& cell)
{
    return dynamic_cast<Elem*>(FindResElem(const_cast<TMURRes&>(cell).Elems(), Elem::MetaClass()));
}

// The indicator of the cell's indicator element; null without the element or an indicator in it.
template <class IndElem>
typename IndElem::TIndicator* CellIndicator(const TMURRes& cell)
{
    const IndElem* elem = FindCellElem<IndElem>(cell);
    return elem ? elem->Ind : nullptr;
}

// A cell with elements of the medium is valid with a stations element and an indicator
// element; one without is invalid only when its statistic is bound to an indicator of the
// medium.
template <class MediumElem, class StationsElem, class IndElem>
bool IsMediumCellValid(TMURRes& cell)
{
    const TMURResElemList& elems = cell.Elems();
    if (FindResElem(elems, MediumElem::MetaClass()))
        return FindResElem(elems, StationsElem::MetaClass()) && FindResElem(elems, IndElem::MetaClass());
    const auto* media = dynamic_cast<const TMUZStatMedia*>(cell.Stat);
    return !(media && dynamic_cast<const typename IndElem::TIndicator*>(media->MediaInd()));
}

// Whether the filter pass acts on records for these elements: a stations element among them
// and an indicator that counts respondents in the cell.
template <class StationsElem, class IndElem>
bool HasStationsPasses(const TMURRes& cell, const TMURResElemList& elems)
{
    if (!FindResElem(elems, StationsElem::MetaClass()))
        return false;
    const auto* ind = CellIndicator<IndElem>(cell);
    return ind && ind->ByResp();
}

// Whether the indicator pass computes the cell: a survey with the medium and an indicator that
// does not count respondents.
template <class IndElem>
bool ComputesCellIndicator(const TMURRes& cell, bool hasMedium)
{
    const auto* ind = CellIndicator<IndElem>(cell);
    return hasMedium && ind && !ind->ByResp();
}

// Sets both removal outputs to 0 and runs filter(cell, stations, flags) for every stations
// element of the list in order; answers what the last one answered.
template <class StationsElem, class Filter>
bool ApplyStationsFilters(TMURRes& cell, const TMURResElemList& elems, TMURBits& flags, double& removedN,
                          double& removedW, Filter filter)
{
    removedN = 0;
    removedW = 0;
    bool last = false;
    for (int i = 0; i < elems.Count(); ++i)
        if (auto* stations = dynamic_cast<StationsElem*>(GetTargetAt(elems, i)))
            last = filter(cell, *stations, flags);
    return last;
}

// What a media pass over the cell's records runs between its blocks: the Esc check of the
// cell's manager; nothing without one.
std::function<void()> CellStopCheck(const TMURRes& cell);

// The weights of the cell's n records: the manager's when they are of these records, else
// all 1 (kept in ones).
const double* CellWeights(const TMURRes& cell, std::size_t n, std::vector<double>& ones);

// The hooks the television and radio passes share; the medium's hooks class adds those named
// after it. The statistic is bound to the indicator of the cell's indicator element.
template <class IndElem>
class TMURStationsHooks : public TMURMediaHooks {
public:
    void BindMediaIndicator(TMURRes& cell) override
    {
        auto* media = dynamic_cast<TMUZStatMedia*>(cell.Stat);
        const IndElem* ind = FindCellElem<IndElem>(cell);
        if (media && ind)
            media->SetMediaInd(ind->Ind);
    }
    // The stations elements among the elements keep the records of their listeners or
    // viewers by the cell's indicator.
    void AddFilterPassKey(const TMURRes& cell, const TMURResElemList& elems, std::vector<const void*>& key) override
    {
        if (HasFilterPasses(cell, elems))
            key.push_back(CellIndicator<IndElem>(cell));
    }
};
