/*
 * Fills the result cells of a table's grid and brings the table into a displayable state.
 * MURCalculateTable either skips, keeps values already loaded, or runs a full pass with one result
 * manager shared by the cells. Values first land in the result objects. Only after the pass ends
 * are they copied into the grid cells, which sorting, hiding of empty lines and significance
 * testing then work on. A cancelled pass goes through MURMarkUncomputedCells instead.
 */
#include "reports/rep_table_calc.h"

#include "datakit/survey.h"
#include "datakit/undefined_values.h"
#include "framework/prompt.h"
#include "framework/services.h"
#include "framework/status.h"
#include "parameters/analysis_recsets.h"
#include "parameters/app_survey.h"
#include "parameters/par_list.h"
#include "reports/rep_analysis.h"
#include "reports/rep_table.h"
#include "reports/rep_table_text.h"
#include "results/res_cell.h"
#include "results/res_manager.h"

#include <memory>
#include <vector>

namespace {

// The result cells of the grid, column by column and within a column row by row.
std::vector<std::pair<std::pair<int, int>, TMURRes*>> ResultCells(const TMURRepElemTable& table)
{
    std::vector<std::pair<std::pair<int, int>, TMURRes*>> cells;
    // Both indexes start at 1, so column 0 and row 0 are left out, as are positions without a
    // result object.
    for (int col = 1; col < table.GetColCount(); ++col)
        for (int row = 1; row < table.GetRowCount(); ++row)
            if (TMURRes* res = table.StoredResult(col, row))
                cells.push_back({{col, row}, res});
    return cells;
}

void StoreResult(TMURRepElemTable& table, int col, int row, TMURRes& res)
{
    TMURTableCell& cell = table.StoredCell(col, row);
    cell.Value = res.Value;
    cell.Text = MURCellDisplayText(res, res.Value);
}

// Ends the progress display on each way out of the block, exceptions included.
struct TProgressGuard {
    ~TProgressGuard() { EndProgress(); }
};

} // namespace

void MURMarkUncomputedCells(TMURRepElemTable& table)
{
    for (const auto& [at, res] : ResultCells(table)) {
        if (res->IsDataIndependent()) {
            res->Compute(nullptr);
        } else {
            // Flag and value go together: RestoreValues sets NotApplicable again from
            // MUZEmptyValue when a saved table is read.
            res->NotApplicable = true;
            res->Value = MUZEmptyValue;
        }
        StoreResult(table, at.first, at.second, *res);
    }
}

TMURTableCalcResult MURCalculateTable(TMURRepElemTable& table)
{
    // Cleared first, so a skip or an escaping exception leaves the table uncalculated.
    table.Calculated = false;
    TMURRepElemAnalysis* analysis = table.GetAnalysis();
    TMURRep* report = table.GetReport();
    if ((analysis && analysis->PivotMode) || (report && report->CalcLocked)) {
        table.LayerNSet = false;
        return TMURTableCalcResult::Skipped;
    }
    // RestoreValues has already filled the cells from a report file, so only the order of the
    // lines is still to be applied.
    if (table.ValuesLoaded) {
        table.ApplySortKeys();
        table.Calculated = true;
        return TMURTableCalcResult::Calculated;
    }

    table.ShowAllRowsAndCols();
    const auto cells = ResultCells(table);
    TMURDataBasedOn* basedOn = analysis ? analysis->ParList().DataBasedOn : nullptr;
    bool cancelled = false;
    {
        StartProgress(MURTableText(SMURTable_Computing), 0, static_cast<int>(cells.size()));
        TProgressGuard progress;
        // Declared after the guard, so the manager is destroyed before the progress display ends.
        auto manager = std::make_unique<TMURResManager>(table.Survey(), basedOn);
        // An Esc between the blocks of a long pass asks the same question as one between
        // cells; the answer Yes stops the pass with EEscKeyPressed.
        manager->EscQuestion = SMURTable_CancelCalc;
        try {
            std::vector<TMURRes*> all;
            all.reserve(cells.size());
            for (const auto& entry : cells)
                all.push_back(entry.second);
            manager->PrepareCells(all);
            int done = 0;
            for (const auto& [at, res] : cells) {
                if (PeekEscKey() && AskYesNo(SMURTable_CancelCalc) == QORIdYes) {
                    cancelled = true;
                    break;
                }
                res->Compute(manager.get());
                SetProgressPos(++done);
            }
        } catch (const EEscKeyPressed&) {
            cancelled = true;
        }
        if (cancelled) {
            // Cells already computed are blanked too, so partial results never show: with Yes
            // before the fifth of 12 cells, the four finished ones that need data lose their
            // values as well.
            MURMarkUncomputedCells(table);
        } else {
            // Every cell's value and text first, hidden ones too; then what reads them.
            for (const auto& [at, res] : cells)
                StoreResult(table, at.first, at.second, *res);
            table.ApplySortKeys();
            table.HideEmptyRowsAndCols();
            table.TestSignificance();
        }
        const int recset = basedOn && basedOn->Recset && table.Survey()
                               ? table.Survey()->RecsetList().IndexOf(basedOn->Recset)
                               : -1;
        // The index is -1 without a record set, and both lists must reach it: index 2 needs three
        // entries in each. Otherwise the table keeps its previous layer N.
        if (recset >= 0 && static_cast<std::size_t>(recset) < manager->LayerW.size() &&
            static_cast<std::size_t>(recset) < manager->LayerN.size()) {
            table.SetLayerNW(manager->LayerW[static_cast<std::size_t>(recset)]);
            table.SetLayerNA(manager->LayerN[static_cast<std::size_t>(recset)]);
        }
    }
    // Also reached after a cancel, so the blanked table does not stay marked for recalculation.
    if (analysis)
        analysis->NeedsRecalc = false;
    table.Calculated = true;
    return cancelled ? TMURTableCalcResult::Cancelled : TMURTableCalcResult::Calculated;
}
