#include "reports/rep_table_text.h"

#include "datakit/stat_kinds.h"
#include "framework/lang.h"
#include "parameters/base_par.h"
#include "parameters/stats_par.h"
#include "results/gen_elems.h"
#include "results/res_cell.h"
#include "datakit/undefined_values.h"

const char* const SMURTable_MarginN = "<PLK>N =<ENU>N =";
const char* const SMURTable_MarginTotal = "<PLK>Total<ENU>Total";
const char* const SMURTable_NotWeighted = "<PLK>N (nie ważone)<ENU>N (not weighted)";
const char* const SMURTable_CancelCalc = "<PLK>Przerwać aktualne obliczenia?<ENU>Cancel current calculations?";
const char* const SMURTable_Computing =
    "<PLK>Liczę (naciśnij [Esc] aby przerwać)...<ENU>Computing (press [Esc] to cancel)...";

std::string MURTableText(const char* text) { return Tr(text); }

namespace {

const TMURParStats* CellStatsPar(TMURRes& cell)
{
    if (TMURResElem* elem = FindResElem(cell.Elems(), TMURResStat::MetaClass()))
        return dynamic_cast<const TMURParStats*>(elem->GetPar());
    return nullptr;
}

} // namespace

// The grid text of a value: the markers' texts, bases as whole numbers, statistics with the
// decimals and percent sign of the statistics parameter.
std::string MURCellDisplayText(TMURRes& cell, double value)
{
    cell.BindMediaIndicator();
    if (cell.NotApplicable)
        return {};
    if (cell.NotComputable)
        return "--";
    if (cell.NotDefined)
        return "!DEF";
    const TFormatSettings& format = GetLangManager().FormatSettings();
    const bool margins = (cell.HasRowMargins() && (!cell.Stat || cell.Stat->IsAlong(MUZDirCols))) ||
                         (cell.HasColMargins() && (!cell.Stat || cell.Stat->IsAlong(MUZDirRows)));
    if (cell.BaseOpt != 0 && IsDefinedValue(value))
        return FormatBaseValue(cell.Recset(), cell.BaseOpt, format, value);
    if (margins)
        return FormatBaseValue(cell.Recset(), 0, format, value);
    if (!cell.Stat)
        return {};
    const TMURParStats* stats = CellStatsPar(cell);
    int decimals = -1;
    if (cell.Stat->IsPct())
        decimals = stats ? stats->DecPlacesPct : 1;
    else if (cell.Stat->IsMean())
        decimals = stats ? stats->DecPlacesMeans : 2;
    std::string text = cell.Stat->FormatValue(format, decimals, value);
    if (cell.Stat->ShowsPctSign() && stats && stats->GetShowPctSign())
        text += "%";
    return text;
}

bool MURCellIsEditable(TMURRes& cell)
{
    (void)cell;
    return false;
}

bool MURCellDependsOnPlanCell(TMURRes& cell, TMURRes& edited)
{
    (void)cell;
    (void)edited;
    return false;
}

void MURCellTestSignificance(TMURRes& cell, int col, int row, TMURRepElemTable& table)
{
    (void)col;
    (void)row;
    (void)table;
    cell.SigMark = 0;
}
