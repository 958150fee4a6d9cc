#pragma once
// The cells of a press media plan that the user may type into, and which cells depend on an
// edited plan cell. A cell is described by its elements and the few answers of the cell
// these rules read (its statistic, base option and optimisation item).
#include "results/press_elems.h"

struct TMURPlanCell {
    const TMURResElemList* Elems = nullptr;
    bool HasStat = false;
    // The statistic is the estimate kind.
    bool StatIsEstimate = false;
    // The statistic is the layer media-indicator kind.
    bool StatIsLayerMediaInd = false;
    int BaseOpt = 0;
    // The cell is the optimisation limit item.
    bool IsOptLimitItem = false;
    // The cell has an optimisation element, and the index of its item (0: the value).
    bool HasOptElem = false;
    int OptItemIndex = 0;
};

// Whether the user may type into the cell: a noi cell with a plan or a cpi cell with a price
// list, over one title on at most one of its weekdays; the optimisation limit of an
// indicator that depends on the insertions.
bool IsPressPlanCellEditable(const TMURPlanCell& cell);
// Whether the cell must be recomputed after the edited cell was typed into.
bool DependsOnPressPlanCell(const TMURPlanCell& cell, const TMURPlanCell& edited);
