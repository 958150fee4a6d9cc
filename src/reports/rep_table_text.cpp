/*
 * Connects the table to its result cells and to the translated texts, mostly by passing a call
 * straight on to the cell or to Tr. The significance test needs a way back: the cell gets a small
 * adapter around the table and asks it for neighbours while the test runs. The text constants hold
 * both languages and are translated at the moment of use.
 */
#include "reports/rep_table_text.h"

#include "framework/lang.h"
#include "reports/rep_table.h"
#include "results/res_cell.h"
#include "results/res_cell_text.h"
#include "results/res_signif.h"

const char* const SMURTable_MarginN = "<PLK>N =<ENU>N =";
const char* const SMURTable_MarginTotal = "<PLK>Total<ENU>Total";
const char* const SMURTable_NotWeighted = "<PLK>N (nie ważone)<ENU>N (not weighted)";
const char* const SMURTable_CancelCalc = "<PLK>Przerwać aktualne obliczenia?<ENU>Cancel current calculations?";
const char* const SMURTable_Computing =
    "<PLK>Liczę (naciśnij [Esc] aby przerwać)...<ENU>Computing (press [Esc] to cancel)...";

std::string MURTableText(const char* text) { return Tr(text); }

std::string MURCellDisplayText(TMURRes& cell, double value) { return cell.GetDisplayText(value); }

bool MURCellIsEditable(TMURRes& cell) { return cell.IsEditable(); }

bool MURCellDependsOnPlanCell(TMURRes& cell, TMURRes& edited) { return DependsOnPlanCell(cell, edited); }

namespace {

// The table's neighbour search as the cell's significance test asks for it.
class TTableNeighbours : public IMURNeighbourSearch {
public:
    explicit TTableNeighbours(TMURRepElemTable& table) : Table_(table) {}
    TQORObject* FindNeighbourResult(int col, int row, int stepCols, int stepRows, int& outCol,
                                    int& outRow) override
    {
        return Table_.FindNeighbourResult(col, row, stepCols, stepRows, outCol, outRow);
    }

private:
    TMURRepElemTable& Table_;
};

} // namespace

void MURCellTestSignificance(TMURRes& cell, int col, int row, TMURRepElemTable& table)
{
    // Lives only for this call, so the cell must not keep a reference to it.
    TTableNeighbours search(table);
    cell.TestSignificance(col, row, search);
}
