#pragma once
// Typing into a table's cells: which editor a cell gets, the text the editor starts from, and
// what the typed text does to the cell's plan (an optimisation limit, a title's price, its
// number of insertions) and to the cells of the analysis' tables that depend on it.
// Coordinates are the table's visible ones. Free of widgets, so that the rules can be tested
// without a grid.
#include <string>
#include <vector>

class TMURPrice;
class TMURRepElemTable;
class TMURRes;

// The editor of a cell: one of TQORGridEditorKind (grid.h); for a drop-down list its items'
// texts and the prices they stand for.
struct TMURCellEditor {
    int Kind = 0;
    std::vector<std::string> Items;
    std::vector<TMURPrice*> Prices;
};

// The editor of the visible cell. The optimisation limit item gets a plain editor; a CPI cell
// of one title a drop-down list of the title's prices that apply to its days (a number editor
// when the survey has no prices for it); a NOI cell of one title a plain editor.
TMURCellEditor MURCellEditorOf(const TMURRepElemTable& table, int col, int row);

// The cell's text as its editor starts from it: without thousands separators for the number
// and drop-down editors.
std::string MURCellEditText(const TMURRepElemTable& table, int col, int row, int kind);

// Takes the text typed into the visible cell; chosen is the price picked from the drop-down
// list, or null. A refused optimisation limit answers false and leaves the cell with the limit
// it has; unreadable prices and counts keep the current ones. When the plan changed, every
// table of the analysis recomputes the cells that depend on the edited one and the table
// stores the cell's number and text; changed tells whether that happened.
bool MURTakeCellEdit(TMURRepElemTable& table, int col, int row, const std::string& text,
                     const TMURPrice* chosen, bool& changed);

// Every table of the analysis the table belongs to (the table itself when it has none).
std::vector<TMURRepElemTable*> MURAnalysisTables(const TMURRepElemTable& table);
