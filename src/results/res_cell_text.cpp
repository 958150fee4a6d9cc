// The significance mark of a result cell and the texts, masks and chart numbers of its values.
#include "results/res_cell_text.h"

#include "datakit/stat_kinds.h"
#include "datakit/undefined_values.h"
#include "framework/lang.h"
#include "parameters/base_par.h"
#include "parameters/prefs_stats.h"
#include "parameters/stats_par.h"
#include "results/gen_elems.h"
#include "results/press_plan.h"
#include "results/res_signif.h"

#include <utility>

namespace {

TMURLimitTextLookup& LimitTextLookup()
{
    static TMURLimitTextLookup lookup;
    return lookup;
}

// The first statistic element of the lists (references resolved); null when none.
TMURResElem* FindStatElem(std::initializer_list<const TMURResElemList*> lists)
{
    for (const TMURResElemList* list : lists)
        for (int i = 0; i < list->Count(); ++i) {
            TMURResElem* target = GetTargetAt(*list, i);
            if (dynamic_cast<TMURResStat*>(target) || dynamic_cast<IMURStatRole*>(target))
                return target;
        }
    return nullptr;
}

// The statistics parameter of the cell's statistic element; null when the cell has no
// statistic element or its parameter is another one.
const TMURParStats* StatsParOf(const TMURRes& cell)
{
    TMURResElem* stat = FindStatElem({&cell.RowElems(), &cell.ColElems(), &cell.LayerElems()});
    return stat ? dynamic_cast<const TMURParStats*>(stat->GetPar()) : nullptr;
}

// The optimisation element of the cell (resolved); null when none.
TMURResElem* FindOptElem(const TMURRes& cell)
{
    for (const TMURResElemList* list : {&cell.RowElems(), &cell.ColElems(), &cell.LayerElems()})
        if (TMURResElem* opt = FindResElem(*list, TMURResElemOpt::MetaClass()))
            return opt;
    return nullptr;
}

// The display options of the cell: its statistics parameter's, failing that the preferences'.
struct TTextOptions {
    int DecPct = 1;
    int DecMeans = 2;
    bool ShowPctSign = false;
};

TTextOptions TextOptionsOf(const TMURRes& cell)
{
    TTextOptions options;
    if (const TMURParStats* stats = StatsParOf(cell)) {
        options.DecPct = stats->DecPlacesPct;
        options.DecMeans = stats->DecPlacesMeans;
        options.ShowPctSign = stats->GetShowPctSign();
    } else {
        const TMURPrefsStats& prefs = MURPrefsStats();
        options.DecPct = prefs.DecPlacesPct;
        options.DecMeans = prefs.DecPlacesMeans;
        options.ShowPctSign = prefs.ShowPctSign;
    }
    return options;
}

// The decimals a kind is written with: the percent decimals, the mean decimals, or the
// kind's own (-1).
int DecimalsOf(const TMUZStat& stat, const TTextOptions& options)
{
    if (stat.IsPct())
        return options.DecPct;
    if (stat.IsMean())
        return options.DecMeans;
    return -1;
}

// A line of margins shows a base instead of a result: a margins row for a statistic that runs
// along the columns (or none), a margins column for one along the rows (or none).
bool MarginsShowBase(const TMURRes& cell)
{
    const TMUZStat* stat = cell.Stat;
    return (cell.HasRowMargins() && (!stat || stat->IsAlong(MUZDirCols))) ||
           (cell.HasColMargins() && (!stat || stat->IsAlong(MUZDirRows)));
}

bool ShowsBaseValue(const TMURRes& cell) { return cell.BaseOpt != 0 || MarginsShowBase(cell); }

bool IsMediaWithoutIndicator(const TMUZStat* stat)
{
    const auto* media = dynamic_cast<const TMUZStatMedia*>(stat);
    return media && !media->MediaInd();
}

bool IsMeanWithVariance(const TMURRes& cell)
{
    return cell.Stat && cell.Stat->InheritsFrom(TMUZStatMean::Class()) &&
           cell.Variance != MUZMissingValue;
}

// The text of the limit item: the criterion's text when the cell may be edited (empty when
// it has none), "--" otherwise.
std::string LimitItemText(const TMURRes& cell)
{
    if (!cell.IsEditable())
        return MUZMissingValueText;
    std::string text;
    const TMURLimitTextLookup& lookup = LimitTextLookup();
    TMURResElem* opt = FindOptElem(cell);
    if (!lookup || !opt || !lookup(*opt, cell.ColElems(), cell.RowElems(), text))
        return {};
    return text;
}

// The reference cell of the means test along the line of (col, row); null when none.
TQORObject* FindMeansReference(int col, int row, IMURNeighbourSearch& search,
                               const TMURParStats& stats)
{
    // Along the row the search steps over columns, along the column over rows.
    const int dc = stats.SigMeansDim ? 1 : 0;
    const int dr = stats.SigMeansDim ? 0 : 1;
    int outCol = col, outRow = row;
    if (!stats.SigMeansNOn) {
        const int sign = stats.SigMeansDir ? 1 : -1;
        return search.FindNeighbourResult(col, row, sign * dc, sign * dr, outCol, outRow);
    }
    // Back to the first comparable cell of the line: as long as the search answers a result
    // cell (and moves back; a search that stays put ends the walk).
    int c = col, r = row;
    for (;;) {
        auto* cell =
            dynamic_cast<TMURRes*>(search.FindNeighbourResult(c, r, -dc, -dr, outCol, outRow));
        if (!cell || (dc ? outCol >= c : outRow >= r))
            break;
        c = outCol;
        r = outRow;
    }
    TQORObject* ref = search.FindNeighbourResult(c, r, 0, 0, outCol, outRow);
    // Forward to the cell at the chosen position; the line ending first leaves no reference.
    for (int k = 1; k < stats.SigMeansNPos; ++k) {
        auto* cell =
            dynamic_cast<TMURRes*>(search.FindNeighbourResult(c, r, dc, dr, outCol, outRow));
        if (!cell || (dc ? outCol <= c : outRow <= r))
            return nullptr;
        ref = cell;
        c = outCol;
        r = outRow;
    }
    return ref;
}

// What the plan rules read of a cell; all holds the cell's elements.
TMURPlanCell PlanCellOf(const TMURRes& cell, TMURResElemList& all)
{
    for (const TMURResElemList* list : {&cell.RowElems(), &cell.ColElems(), &cell.LayerElems()})
        for (int i = 0; i < list->Count(); ++i)
            all.AddRef(list->GetElem(i));
    TMURPlanCell plan;
    plan.Elems = &all;
    plan.HasStat = cell.Stat != nullptr;
    plan.StatIsEstimate = cell.Stat && cell.Stat->InheritsFrom(TMUZStatEst::Class());
    plan.StatIsLayerMediaInd =
        cell.Stat && cell.Stat->InheritsFrom(TMUZStatMediaIndLayer::Class());
    plan.BaseOpt = cell.BaseOpt;
    if (const TMURResElem* opt = FindResElem(all, TMURResElemOpt::MetaClass())) {
        plan.HasOptElem = true;
        plan.OptItemIndex = opt->GetIndex();
        plan.IsOptLimitItem = opt->GetIndex() == 1;
    }
    return plan;
}

} // namespace

void SetLimitTextLookup(TMURLimitTextLookup lookup) { LimitTextLookup() = std::move(lookup); }

bool DependsOnPlanCell(const TMURRes& cell, const TMURRes& edited)
{
    TMURResElemList cellElems(false);
    TMURResElemList editedElems(false);
    return DependsOnPressPlanCell(PlanCellOf(cell, cellElems), PlanCellOf(edited, editedElems));
}

bool TMURRes::IsOptLimitItem() const
{
    const TMURResElem* opt = FindOptElem(*this);
    return opt && opt->GetIndex() == 1;
}

bool TMURRes::IsEditable() const
{
    TMURResElemList all(false);
    return IsPressPlanCellEditable(PlanCellOf(*this, all));
}

// ---- significance ----

void TMURRes::TestSignificance(int col, int row, IMURNeighbourSearch& search)
{
    SigMark = 0;
    const TMURParStats* stats = StatsParOf(*this);
    if (!HasValue() || BaseOpt != 0 || !stats || !Stat)
        return;
    // A margins line that shows a base is not tested.
    if ((HasRowMargins() && Stat->IsAlong(MUZDirCols)) ||
        (HasColMargins() && Stat->IsAlong(MUZDirRows)))
        return;
    const double alpha = stats->SigLevel;

    if (stats->SigMeans && IsMeanWithVariance(*this)) {
        auto* ref = dynamic_cast<TMURRes*>(FindMeansReference(col, row, search, *stats));
        if (!ref || ref == this || !ref->HasValue() || !IsMeanWithVariance(*ref))
            return;
        SigMark = MeansTestMark(alpha, Value, Variance, N, ref->Value, ref->Variance, ref->N);
        return;
    }

    if (stats->SigPct && Stat->InheritsFrom(TMUZStatDistribution::Class()) && !HasRowMargins() &&
        !HasColMargins()) {
        // The actual count is tested on case counts; every other kind on weighted sizes,
        // brought to the layer's case count so that the scale of the weights does not count.
        const TMURSigSizes sizes =
            Stat->InheritsFrom(TMUZStatCntA::Class())
                ? TMURSigSizes{LayerBaseN, RowBaseN, ColBaseN, CellN}
                : ScaleSigSizesToCases({LayerBaseW, RowBaseW, ColBaseW, CellW}, LayerN, LayerW);
        SigMark = CountTestMark(sizes, alpha);
    }
}

// ---- texts ----

std::string TMURRes::GetDisplayText(double value)
{
    return GetDisplayText(value, GetLangManager().FormatSettings());
}

std::string TMURRes::GetDisplayText(double value, const TFormatSettings& settings)
{
    BindMediaIndicator();
    if (IsMediaWithoutIndicator(Stat))
        return MUZUndefinedValueText;
    if (NotApplicable)
        return MUZEmptyValueText;
    if (NotComputable)
        return MUZMissingValueText;
    if (NotDefined)
        return MUZUndefinedValueText;
    if (IsOptLimitItem())
        return LimitItemText(*this);
    // A base shown instead of the result; an undefined value is written by the kind (as the
    // marker's text) rather than as a number.
    if (ShowsBaseValue(*this) && IsDefinedValue(value))
        return FormatBaseValue(Recset(), BaseOpt, settings, value);
    if (!Stat)
        return {};
    const TTextOptions options = TextOptionsOf(*this);
    std::string text = Stat->FormatValue(settings, DecimalsOf(*Stat, options), value);
    if (IsDefinedValue(value) && Stat->ShowsPctSign() && options.ShowPctSign)
        text += "%";
    return text;
}

std::string TMURRes::FormatCellValue(int textMode, bool general, bool pctSign, double value)
{
    return FormatCellValue(GetLangManager().FormatSettings(), textMode, general, pctSign, value);
}

std::string TMURRes::FormatCellValue(const TFormatSettings& settings, int textMode, bool general,
                                     bool pctSign, double value)
{
    // The statistic kinds are shared by cells: the kind is pointed at this cell's indicator
    // before anything asks it.
    BindMediaIndicator();
    // A media kind left without an indicator has no figure to give, whatever the cell holds:
    // the grid shows "!DEF" for it, a base on the margins and "--" for an empty line included,
    // and the copies and exports must not say otherwise.
    if (IsMediaWithoutIndicator(Stat))
        return MUZUndefinedValueText;
    if (IsOptLimitItem())
        return LimitItemText(*this);
    if (IsDefinedValue(value)) {
        if (ShowsBaseValue(*this))
            return FormatBaseValueEx(Recset(), BaseOpt, settings, general, value);
        if (Stat)
            return Stat->FormatCellValue(settings, textMode, value,
                                         DecimalsOf(*Stat, TextOptionsOf(*this)), general, pctSign);
    } else if (Stat)
        return Stat->FormatCellValue(settings, textMode, value, -1, general, pctSign);
    return MUZUndefinedValueText;
}

std::string TMURRes::GetNumberMask(const TFormatSettings& settings)
{
    BindMediaIndicator();
    if (ShowsBaseValue(*this))
        return std::string("#") + settings.ThousandSeparator + "##0";
    if (!Stat)
        return {};
    return Stat->GetNumberMask(settings, DecimalsOf(*Stat, TextOptionsOf(*this)));
}

double TMURRes::GetChartValue(double value)
{
    BindMediaIndicator();
    // A marker never reaches a chart as a number.
    if (IsOptLimitItem() || !HasValue() || !IsDefinedValue(value))
        return 0;
    if (Stat && !ShowsBaseValue(*this))
        Stat->ScaleValue(value);
    return value;
}
