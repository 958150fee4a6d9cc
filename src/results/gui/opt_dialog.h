#pragma once
// The entry of the media-plan optimiser dialog: the table pane's optimise command hands it the
// criteria it collected from the table, a copy of each criterion's cell, the analysis's
// parameter list and the pane (seen through the small interface below, so that this library
// needs nothing of the shell).
#include <vector>

class QWidget;
class TMUROptElem;
class TMURPar;
class TMURParList;
class TMURRes;

// What the dialog asks of the table that opened it.
class IMURMPOptTable {
public:
    virtual ~IMURMPOptTable() = default;
    // The index of the sub-parameter the table's layer shows for the parameter; -1 when the
    // parameter is not one of the table's layer parameters.
    virtual int LayerSelection(const TMURPar& par) const = 0;
    // Recalculates every table of the analysis that uses the parameter: one with it on its
    // columns or rows as it is, one with it as a layer after selecting its last
    // sub-parameter.
    virtual void RecalculateTablesUsing(TMURPar& par) = 0;
};

// Runs the optimiser dialog modally with the owner as parent. The criteria and the cells (one
// cell per criterion, in the same order) stay the caller's and must outlive the call; the
// dialog may reorder neither list. Plans the user adds are appended to the analysis's
// insertions parameter; when any was added, the tables using it are recalculated through the
// table on closing.
void ExecuteMPOptDialog(QWidget* owner, const std::vector<TMUROptElem*>& criteria,
                        const std::vector<TMURRes*>& cells, TMURParList& parList,
                        IMURMPOptTable& table);
