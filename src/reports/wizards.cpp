/*
 * Builds an analysis's table from a placement list and, after calculation, sorts its rows.
 * MURWizBuildTable creates the table and hands it to MURWizPlace, while MURWizSortStep comes
 * later, as it needs the finished columns.
 */
#include "reports/wizards.h"

#include "framework/lang.h"
#include "parameters/par_list.h"
#include "reports/rep_analysis.h"
#include "reports/rep_table.h"
#include "results/res_sort.h"
#include "results/selectors.h"

void MURWizPlace(TMURRepElemTable& table, TMURParList& list, const TMURWizPlacements& placements)
{
    for (const TMURWizPlacement& p : placements) {
        // Looked up by class at each step, so one placement list serves analyses that lack some of
        // the parameters.
        TMURPar* par = list.FindNthOfClass(*p.Class, true, p.Occurrence);
        if (!par)
            continue;
        switch (p.Dim) {
        case TMURWizDim::Layer:
            table.AddLayerParam(par, p.Expand);
            break;
        case TMURWizDim::Col:
            table.AddColParam(par, p.Expand);
            break;
        case TMURWizDim::Row:
            table.AddRowParam(par, p.Expand);
            break;
        }
    }
}

TMURRepElemTable& MURWizBuildTable(TMURRepElemAnalysis& analysis,
                                   const TMURWizPlacements& placements, const std::string& title)
{
    auto owned = std::make_unique<TMURRepElemTable>(&analysis, analysis.Survey());
    if (!title.empty())
        owned->SetTitle(Tr(title));
    // Taken before the move: ownership goes to the analysis, but the object stays where it is.
    TMURRepElemTable& table = *owned;
    analysis.AddChild(std::move(owned));
    // Must come before the placements, or the table could be given parameters that are then
    // deleted.
    analysis.ParList().DeleteEmpty();
    MURWizPlace(table, analysis.ParList(), placements);
    return table;
}

bool MURWizSortStep(TMURRepElemAnalysis& analysis, TMURWizSort step)
{
    auto* table = analysis.ChildCount() > 0 ? dynamic_cast<TMURRepElemTable*>(analysis.GetChild(0)) : nullptr;
    if (!table)
        return false;
    const bool ranking = step == TMURWizSort::Ranking;
    // Ranking reads visible column 2, the alphabetical order column 1; the check keeps GetDataCol
    // within the table.
    if (table->GetVisibleColCount() < (ranking ? 3 : 2))
        return false;
    std::unique_ptr<TMURSortDataInfo> key =
        table->CreateSortKey(MURSortOrientRows, table->GetDataCol(ranking ? 2 : 1),
                             ranking ? MURSortDescending : MURSortAscending);
    if (!key)
        return false;
    table->SortParams().ColKeys->AddNew(std::move(key));
    table->ApplySortKeys();
    return true;
}
