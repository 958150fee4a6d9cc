/*
 * Routes the media hooks of a cell to the objects installed for television, radio and press.
 * SetMediumHooks fills one slot per medium, MediumHooks reads the slot or falls back to a shared
 * default object, and the combined object looks the slot up again on each call, so a newly
 * installed object takes effect at once. Before it asks a medium, the combined object tests
 * whether the cell is free of media and then answers by itself. The remaining functions classify
 * elements and give the media passes their record weights and stop check.
 */
#include "results/media_hooks.h"

#include "datakit/stat_kinds.h"
#include "results/gen_elems.h"
#include "results/press_elems.h"
#include "results/radio_elems.h"
#include "results/res_manager.h"
#include "results/tv_elems.h"

namespace {

TMURMediaHooks NoHooks;
// Indexed by the numeric value of TMURMedium, so a further medium needs a further slot here.
TMURMediaHooks* Installed[3] = {nullptr, nullptr, nullptr};

TMURMediaHooks& TV() { return MediumHooks(TMURMedium::TV); }
TMURMediaHooks& Radio() { return MediumHooks(TMURMedium::Radio); }
TMURMediaHooks& Press() { return MediumHooks(TMURMedium::Press); }

// A cell no medium acts on: the base class answers for every medium.
bool Plain(const TMURRes& cell) { return cell.IsMediaFree(); }

using TFilterHook = void (TMURMediaHooks::*)(TMURRes& cell, const TMURResElemList& elems, TMURBits& flags,
                                             double& removedN, double& removedW);

// Runs one medium's filter hook; for a plain cell it only sets both removal outputs to 0.
void ApplyFilters(TMURMediaHooks& medium, TFilterHook hook, TMURRes& cell, const TMURResElemList& elems,
                  TMURBits& flags, double& removedN, double& removedW)
{
    // The hook is a pointer to a virtual member of the base class, so the call below reaches the
    // override of the installed object. For a plain cell the flags stay as they are.
    if (Plain(cell))
        removedN = removedW = 0;
    else
        (medium.*hook)(cell, elems, flags, removedN, removedW);
}

class TCombined final : public TMURMediaHooks {
public:
    void BindMediaIndicator(TMURRes& cell) override
    {
        if (Plain(cell))
            return;
        // The media only ever set an indicator, so one left from an earlier binding would survive
        // if it were not cleared here first.
        if (auto* media = dynamic_cast<TMUZStatMedia*>(cell.Stat))
            media->SetMediaInd(nullptr);
        // Each binding overwrites the one before, so the order decides who wins: with both a press
        // and a television indicator element in the cell, television's indicator remains.
        Press().BindMediaIndicator(cell);
        Radio().BindMediaIndicator(cell);
        TV().BindMediaIndicator(cell);
    }
    // The validity hooks answer true for a plain cell, while the computing hooks below answer
    // false, meaning not handled, so that the cell is not taken for a media result.
    bool IsTVCellValid(TMURRes& cell) override { return Plain(cell) || TV().IsTVCellValid(cell); }
    bool IsRadioCellValid(TMURRes& cell) override { return Plain(cell) || Radio().IsRadioCellValid(cell); }
    bool IsPressCellValid(TMURRes& cell) override { return Plain(cell) || Press().IsPressCellValid(cell); }
    bool ComputeOptLimitItem(TMURRes& cell) override { return !Plain(cell) && Press().ComputeOptLimitItem(cell); }
    bool ComputePressInsertIndicator(TMURRes& cell) override
    {
        return !Plain(cell) && Press().ComputePressInsertIndicator(cell);
    }
    bool ComputePressAuditIndicator(TMURRes& cell) override
    {
        return !Plain(cell) && Press().ComputePressAuditIndicator(cell);
    }
    bool IsPressGrossImpressions(const TMURRes& cell) override
    {
        return !Plain(cell) && Press().IsPressGrossImpressions(cell);
    }
    bool NeedsPressDistribution(TMURRes& cell) override { return !Plain(cell) && Press().NeedsPressDistribution(cell); }
    void PreparePressProbabilities(TMURResManager& manager, TMURRes& cell) override
    {
        if (!Plain(cell))
            Press().PreparePressProbabilities(manager, cell);
    }
    bool HasFilterPasses(const TMURRes& cell, const TMURResElemList& elems) override
    {
        if (Plain(cell))
            return false;
        // The media are asked in turn and the first true answer ends the search, so a medium's
        // hook must not count on being called here.
        return TV().HasFilterPasses(cell, elems) || Radio().HasFilterPasses(cell, elems) ||
               Press().HasFilterPasses(cell, elems);
    }
    void ApplyTVFilters(TMURRes& cell, const TMURResElemList& elems, TMURBits& flags,
                        double& removedN, double& removedW) override
    {
        ApplyFilters(TV(), &TMURMediaHooks::ApplyTVFilters, cell, elems, flags, removedN, removedW);
    }
    void ApplyRadioFilters(TMURRes& cell, const TMURResElemList& elems, TMURBits& flags,
                           double& removedN, double& removedW) override
    {
        ApplyFilters(Radio(), &TMURMediaHooks::ApplyRadioFilters, cell, elems, flags, removedN, removedW);
    }
    void ApplyPressFilters(TMURRes& cell, const TMURResElemList& elems, TMURBits& flags,
                           double& removedN, double& removedW) override
    {
        ApplyFilters(Press(), &TMURMediaHooks::ApplyPressFilters, cell, elems, flags, removedN, removedW);
    }
    bool ComputePressContactDistribution(TMURRes& cell, TMURCellRecords& records) override
    {
        return !Plain(cell) && Press().ComputePressContactDistribution(cell, records);
    }
    bool ComputeTVIndicator(TMURRes& cell, TMURCellRecords& records) override
    {
        return !Plain(cell) && TV().ComputeTVIndicator(cell, records);
    }
    bool ComputeRadioIndicator(TMURRes& cell, TMURCellRecords& records) override
    {
        return !Plain(cell) && Radio().ComputeRadioIndicator(cell, records);
    }
    bool ComputePressMeans(TMURRes& cell, TMURCellRecords& records) override
    {
        return !Plain(cell) && Press().ComputePressMeans(cell, records);
    }
    bool GetRadioDays(const TMURRes& cell, bool& days) override
    {
        return !Plain(cell) && Radio().GetRadioDays(cell, days);
    }
    void AddFilterPassKey(const TMURRes& cell, const TMURResElemList& elems, std::vector<const void*>& key) override
    {
        if (Plain(cell))
            return;
        // The key is a sequence of pointers, so the fixed order of the media matters: the same
        // media settings have to append the same pointers in the same places for two keys to
        // compare equal.
        TV().AddFilterPassKey(cell, elems, key);
        Radio().AddFilterPassKey(cell, elems, key);
        Press().AddFilterPassKey(cell, elems, key);
    }
};

} // namespace

// Tests the element's class against the base classes of the media and the optimiser, so derived
// element classes count too. The radio days class is listed separately beside the radio base
// class.
bool IsMediaElem(const TMURResElem& target)
{
    const TMURResElemClass& cls = target.ClassType();
    for (const TMURResElemClass* media :
         {&TMURResElemTV::MetaClass(), &TMURResElemRadio::MetaClass(), &TMURResRadioDays::MetaClass(),
          &TMURResElemPress::MetaClass(), &TMURResElemOpt::MetaClass()})
        if (cls.InheritsFrom(media))
            return true;
    return false;
}

void SetMediumHooks(TMURMedium medium, TMURMediaHooks* hooks)
{
    // Only the pointer is stored, so the object has to live until another one or null is installed
    // for the medium.
    Installed[static_cast<int>(medium)] = hooks;
}

TMURMediaHooks& MediumHooks(TMURMedium medium)
{
    TMURMediaHooks* hooks = Installed[static_cast<int>(medium)];
    return hooks ? *hooks : NoHooks;
}

TMURMediaHooks& CombinedMediaHooks()
{
    static TCombined combined;
    return combined;
}

const double* CellWeights(const TMURRes& cell, std::size_t n, std::vector<double>& ones)
{
    // The manager's weights fit only if its layer flags cover the same number of records: with 500
    // flags and n = 500 they are used, with n = 480 the cell gets 480 ones instead.
    if (cell.Manager && cell.Manager->Weights() && cell.Manager->LayerFlags().Count() == n)
        return cell.Manager->Weights();
    // The returned pointer leads into the caller's vector and holds only until that vector is
    // changed or destroyed.
    ones.assign(n, 1.0);
    return ones.data();
}

std::function<void()> CellStopCheck(const TMURRes& cell)
{
    if (cell.Manager)
        return cell.Manager->StopCheck();
    // An empty function throws std::bad_function_call when called, so callers have to test it
    // first.
    return {};
}
