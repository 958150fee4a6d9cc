#pragma once
// What the texts and the plan rules of a result cell need beyond the cell: the text of the
// optimisation criterion or limit set for a cell, and whether one plan cell depends on
// another. The cell's own operations (TestSignificance, GetDisplayText, FormatCellValue,
// GetNumberMask, GetChartValue, IsEditable) are declared with the cell.
#include "results/res_cell.h"

#include <functional>
#include <string>

// The text of the criterion or limit that the optimisation parameter of the element holds
// for a cell with these column and row elements; false when it holds none. The optimisation
// parameter's library installs it; until then no cell has a criterion. An empty function
// restores that.
using TMURLimitTextLookup =
    std::function<bool(const TMURResElem& optElem, const TMURResElemList& colElems,
                       const TMURResElemList& rowElems, std::string& text)>;
void SetLimitTextLookup(TMURLimitTextLookup lookup);

// Whether the cell must be recomputed after the user typed into the edited cell (both press
// media-plan cells).
bool DependsOnPlanCell(const TMURRes& cell, const TMURRes& edited);
