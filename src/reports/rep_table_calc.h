#pragma once
// The calculation of a table's result cells: one result manager for all cells, computed column
// by column with the abort check before each cell, then the values and texts stored, the sort
// keys applied, empty lines hidden, the significance tested and the layer N kept.
class TMURRepElemTable;

enum class TMURTableCalcResult {
    Calculated, // every cell computed (or the stored values of a read table kept)
    Cancelled,  // stopped by the user: the cells that need data are blank, the table counts as calculated
    Skipped,    // pivot mode or a calculation lock: nothing computed, the table stays uncalculated
};

// Computes the table. Esc (the installed abort check) asks "Cancel current calculations?":
// Yes blanks every cell that needs data, No goes on. A failure frees the manager, ends the
// progress display, leaves the table uncalculated and passes the exception on.
TMURTableCalcResult MURCalculateTable(TMURRepElemTable& table);

// Blanks every result cell that needs a pass over the data (not-applicable marker, empty
// text) and computes the data-independent ones without a manager.
void MURMarkUncomputedCells(TMURRepElemTable& table);
