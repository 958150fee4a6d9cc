#pragma once
// Texts of the table element and the display text of a result cell as the table stores it.
#include <string>

class TMURRepElemTable;
class TMURRes;

// The cell's display text for the value (the grid's text of a result cell).
std::string MURCellDisplayText(TMURRes& cell, double value);
// Whether the user may type into the cell; whether the cell must be recomputed after an edit
// of the edited cell.
bool MURCellIsEditable(TMURRes& cell);
bool MURCellDependsOnPlanCell(TMURRes& cell, TMURRes& edited);
// The cell's significance test at its visible position, with the table's neighbour search.
void MURCellTestSignificance(TMURRes& cell, int col, int row, TMURRepElemTable& table);
// A bilingual literal in the current language.
std::string MURTableText(const char* text);

extern const char* const SMURTable_MarginN;
extern const char* const SMURTable_MarginTotal;
extern const char* const SMURTable_NotWeighted;
extern const char* const SMURTable_CancelCalc;
extern const char* const SMURTable_Computing;
