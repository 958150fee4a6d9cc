#include "results/media_hooks.h"

#include "datakit/stat_kinds.h"

namespace {

TMURMediaHooks NoHooks;
TMURMediaHooks* Installed[3] = {nullptr, nullptr, nullptr};

TMURMediaHooks& TV() { return MediumHooks(TMURMedium::TV); }
TMURMediaHooks& Radio() { return MediumHooks(TMURMedium::Radio); }
TMURMediaHooks& Press() { return MediumHooks(TMURMedium::Press); }

class TCombined final : public TMURMediaHooks {
public:
    void BindMediaIndicator(TMURRes& cell) override
    {
        if (auto* media = dynamic_cast<TMUZStatMedia*>(cell.Stat))
            media->SetMediaInd(nullptr);
        Press().BindMediaIndicator(cell);
        Radio().BindMediaIndicator(cell);
        TV().BindMediaIndicator(cell);
    }
    bool IsTVCellValid(TMURRes& cell) override { return TV().IsTVCellValid(cell); }
    bool IsRadioCellValid(TMURRes& cell) override { return Radio().IsRadioCellValid(cell); }
    bool IsPressCellValid(TMURRes& cell) override { return Press().IsPressCellValid(cell); }
    bool ComputeOptLimitItem(TMURRes& cell) override { return Press().ComputeOptLimitItem(cell); }
    bool ComputePressInsertIndicator(TMURRes& cell) override
    {
        return Press().ComputePressInsertIndicator(cell);
    }
    bool ComputePressAuditIndicator(TMURRes& cell) override
    {
        return Press().ComputePressAuditIndicator(cell);
    }
    bool IsPressGrossImpressions(const TMURRes& cell) override
    {
        return Press().IsPressGrossImpressions(cell);
    }
    bool NeedsPressDistribution(TMURRes& cell) override { return Press().NeedsPressDistribution(cell); }
    void PreparePressProbabilities(TMURResManager& manager, TMURRes& cell) override
    {
        Press().PreparePressProbabilities(manager, cell);
    }
    bool HasFilterPasses(const TMURRes& cell, const TMURResElemList& elems) override
    {
        return TV().HasFilterPasses(cell, elems) || Radio().HasFilterPasses(cell, elems) ||
               Press().HasFilterPasses(cell, elems);
    }
    void ApplyTVFilters(TMURRes& cell, const TMURResElemList& elems, TMURBits& flags,
                        double& removedN, double& removedW) override
    {
        TV().ApplyTVFilters(cell, elems, flags, removedN, removedW);
    }
    void ApplyRadioFilters(TMURRes& cell, const TMURResElemList& elems, TMURBits& flags,
                           double& removedN, double& removedW) override
    {
        Radio().ApplyRadioFilters(cell, elems, flags, removedN, removedW);
    }
    void ApplyPressFilters(TMURRes& cell, const TMURResElemList& elems, TMURBits& flags,
                           double& removedN, double& removedW) override
    {
        Press().ApplyPressFilters(cell, elems, flags, removedN, removedW);
    }
    bool ComputePressContactDistribution(TMURRes& cell, TMURCellRecords& records) override
    {
        return Press().ComputePressContactDistribution(cell, records);
    }
    bool ComputeTVIndicator(TMURRes& cell, TMURCellRecords& records) override
    {
        return TV().ComputeTVIndicator(cell, records);
    }
    bool ComputeRadioIndicator(TMURRes& cell, TMURCellRecords& records) override
    {
        return Radio().ComputeRadioIndicator(cell, records);
    }
    bool ComputePressMeans(TMURRes& cell, TMURCellRecords& records) override
    {
        return Press().ComputePressMeans(cell, records);
    }
    bool GetRadioDays(const TMURRes& cell, bool& days) override
    {
        return Radio().GetRadioDays(cell, days);
    }
};

} // namespace

void SetMediumHooks(TMURMedium medium, TMURMediaHooks* hooks)
{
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
