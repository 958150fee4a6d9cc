#pragma once
// The press computations of a result cell and of its manager: the press hooks that the cell
// calls (installed for the press by RegisterPressResElems), the manager's press caches (one
// TMURPressCaches per manager, MediaCache). The plan rules of a cell (TMURRes::IsEditable,
// DependsOnPlanCell) are in res_cell_text.h over press_plan.h.
//
// A cell's press elements are the first titles element, press indicator element, plan and
// price list among its elements (references resolved). Cells without press elements never
// pay for the press passes: HasFilterPasses is false for them.
#include "results/press_dist.h"
#include "results/press_elems.h"
#include "results/res_cell.h"

#include <functional>

class TMURResManager;

class TMURPressHooks : public TMURMediaHooks {
public:
    void BindMediaIndicator(TMURRes& cell) override;
    // With press elements: valid exactly with a titles and an indicator element. Without:
    // invalid only when the statistic is bound to a press indicator.
    bool IsPressCellValid(TMURRes& cell) override;
    // noi, coi and cpi without a record pass.
    bool ComputePressInsertIndicator(TMURRes& cell) override;
    // circ and sales from the audit records, when the press has distribution data.
    bool ComputePressAuditIndicator(TMURRes& cell) override;
    bool IsPressGrossImpressions(const TMURRes& cell) override;
    // One titles element and a contact-frequency indicator.
    bool NeedsPressDistribution(TMURRes& cell) override;
    void PreparePressProbabilities(TMURResManager& manager, TMURRes& cell) override;
    // A titles element among the elements and an indicator of the cell that counts
    // respondents.
    bool HasFilterPasses(const TMURRes& cell, const TMURResElemList& elems) override;
    // The titles elements among the elements keep the readers by the cell's indicator and
    // its codes.
    void AddFilterPassKey(const TMURRes& cell, const TMURResElemList& elems, std::vector<const void*>& key) override;
    // Each titles element of the elements in turn narrows the flags to its readers.
    void ApplyPressFilters(TMURRes& cell, const TMURResElemList& elems, TMURBits& flags,
                           double& removedN, double& removedW) override;
    // fd, fdplus, reach, af and the reach-based costs cppr, cpper, cpmr and cpmer.
    bool ComputePressContactDistribution(TMURRes& cell, TMURCellRecords& records) override;
    // The mean kinds (ar, grp, gi, cppg, cpmg, ar2circ, ar2sales, ...).
    bool ComputePressMeans(TMURRes& cell, TMURCellRecords& records) override;
};

// The press hooks installed for the press.
TMURPressHooks& PressHooks();

// The manager's press caches (made on first use, freed with the manager).
TMURPressCaches& PressCaches(TMURResManager& manager);
// Loads the reading probabilities of every title of the cell's titles parameters (each
// title and publication weekday once per manager), then builds the contact tables.
void PreparePressProbabilities(TMURResManager& manager, TMURRes& cell);
// Builds the contact tables of every insertion count that the plans of the cell's
// insertions parameter use (one insertion without a plan) and that are not built yet.
void ExtendContactTables(TMURResManager& manager, TMURRes& cell);
