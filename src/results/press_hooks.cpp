/*
 * Computes the press figures of a result cell and fills the manager's press caches with reading
 * probabilities and contact tables. Each computing hook first gathers the cell's press elements,
 * then either declines the cell by returning false or takes it over and returns true, with a value
 * or with a mark that there is none. Insertion and audit figures come from the titles, plan,
 * prices and audit records alone, while contact and mean figures run over the flagged records. The
 * caches need a fixed order: the record count first, then a slot's probabilities, then the slot's
 * tables per insertion count.
 */
#include "results/press_hooks.h"

#include "datakit/media/press.h"
#include "datakit/stat_kinds.h"
#include "datakit/storage/recsets.h"
#include "datakit/survey.h"
#include "datakit/undefined_values.h"
#include "datakit/weights.h"
#include "parameters/press_pars.h"
#include "results/gen_elems.h"
#include "results/media_hooks.h"
#include "results/press_pass.h"
#include "results/res_manager.h"

#include <algorithm>

namespace {

// Bases, values and populations below this count as zero, which keeps the cost and ratio formulas
// from dividing by a rounding residue.
constexpr double BaseLimit = 1e-8;

// The press elements of a list (references resolved): the first of each class.
struct TPressElems {
    bool Any = false;
    int TitlesCount = 0;
    TMURResPressTitles* Titles = nullptr;
    TMURResPressInd* Ind = nullptr;
    TMURResPressInserts* Plan = nullptr;
    TMURResPressPrices* Prices = nullptr;

    TMUZPressInd* Indicator() const { return Ind ? Ind->Ind() : nullptr; }
    const TMURSubParInserts* PlanPar() const { return Plan ? Plan->Plan : nullptr; }
};

TPressElems CollectPress(const TMURResElemList& list)
{
    TPressElems e;
    for (int i = 0; i < list.Count(); ++i) {
        TMURResElem* target = GetTargetAt(list, i);
        // The class chain first: most cells hold no press element at all.
        if (!target || !target->ClassType().InheritsFrom(&TMURResElemPress::MetaClass()))
            continue;
        e.Any = true;
        if (auto* titles = dynamic_cast<TMURResPressTitles*>(target)) {
            // Counting goes on after the first element is kept, because the computations refuse a
            // cell that holds two titles elements.
            ++e.TitlesCount;
            if (!e.Titles)
                e.Titles = titles;
        } else if (auto* ind = dynamic_cast<TMURResPressInd*>(target)) {
            if (!e.Ind)
                e.Ind = ind;
        } else if (auto* plan = dynamic_cast<TMURResPressInserts*>(target)) {
            if (!e.Plan)
                e.Plan = plan;
        } else if (auto* prices = dynamic_cast<TMURResPressPrices*>(target)) {
            if (!e.Prices)
                e.Prices = prices;
        }
    }
    return e;
}

// A null indicator gives false, as a dynamic_cast of a null pointer yields null. The hooks can
// therefore test the kind without checking first that the cell has an indicator.
template <class T>
bool IsA(const TMUZPressInd* ind)
{
    return dynamic_cast<const T*>(ind) != nullptr;
}

bool StatIs(const TMURRes& cell, const TMUZStatClass& cls)
{
    return cell.Stat && cell.Stat->InheritsFrom(cls);
}

TMUZPress* PressOf(const TMURRes& cell) { return GetSurveyPress(cell.Survey()); }

double Population(const TMURRes& cell) { return cell.Weight ? cell.Weight->Population : 0.0; }

// For figures that do not rest on respondents: both bases are marked missing, which is different
// from a base of 0.
void SetNoBases(TMURRes& cell)
{
    cell.N = MUZMissingValue;
    cell.NW = MUZMissingValue;
}

// The cost of the cell's units with their insertions (multiply) or of one insertion each;
// none (the cell becomes not computable) without titles, prices or a media-indicator
// statistic.
bool CellCost(TMURRes& cell, const TPressElems& e, bool multiply, double& cost)
{
    cost = 0;
    // A refusal marks the cell itself, so a caller only has to store the value when the result is
    // true.
    if (!e.Titles || !e.Prices || !e.Prices->Prices || !StatIs(cell, TMUZStatMediaInd::Class())) {
        cell.NotComputable = true;
        return false;
    }
    cost = ComputePressCost(e.Titles->Titles, *e.Prices->Prices, e.PlanPar(), multiply);
    return true;
}

// The survey's circulation-audit records (none without audit data).
const TMURZKDPList& AuditRecordsOf(const TMURRes& cell)
{
    // The empty list is static because the function returns a reference, which must outlive the
    // call when the survey has no audit data.
    static const TMURZKDPList none;
    const TMURZKDP* zkdp = GetSurveyZKDP(cell.Survey());
    return zkdp ? zkdp->Elems() : none;
}

// The titles of the element's parameter in the parameter's order (the element's own titles
// when it has no parameter), each once.
TMURPressTitleList ParameterTitles(const TMURResPressTitles& titles)
{
    // With a parameter the list can hold titles that this element lacks. A caller that wants only
    // the cell's own titles has to look each one up in the element, as
    // ComputePressContactDistribution does.
    TMURPressTitleList list;
    if (auto* par = dynamic_cast<const TMURParPressTitles*>(titles.GetPar()))
        CollectParPressTitles(*par, list);
    else
        for (const TMURPressTitleDays& entry : titles.Titles)
            if (entry.Title && std::find(list.begin(), list.end(), entry.Title) == list.end())
                list.push_back(entry.Title);
    return list;
}

// The plans of the cell's insertions parameter (the element's own plan when it has no
// parameter).
std::vector<const TMURSubParInserts*> ParameterPlans(const TMURResPressInserts& plan)
{
    std::vector<const TMURSubParInserts*> plans;
    if (auto* par = dynamic_cast<const TMURParInsertsPress*>(plan.GetPar())) {
        for (int i = 0; i < par->SubPars().Count(); ++i)
            if (auto* sub = dynamic_cast<const TMURSubParInserts*>(par->SubPars().GetSubPar(i)))
                plans.push_back(sub);
    }
    // The element's own plan is added even beside a parameter when the parameter's entries do not
    // include it, so its counts get contact tables as well.
    if (plan.Plan && std::find(plans.begin(), plans.end(), plan.Plan) == plans.end())
        plans.push_back(plan.Plan);
    return plans;
}

// The weekdays of a title's slots: its publication weekdays, or weekday 0.
template <class F>
void ForEachTitleSlotDay(const TMUZPressTitle& title, F&& fn)
{
    // Only the low seven bits are weekdays. Days of 0x05 calls fn(0) and fn(2), while Days of 0
    // calls fn(0) alone, so weekday 0 also serves as the single slot of a title without
    // publication days.
    if ((title.Days & 0x7F) == 0) {
        fn(0);
        return;
    }
    for (int d = 0; d < QORDayCount; ++d)
        if (title.Days & (1u << d))
            fn(d);
}

// The cell's record count, or -1 without a record set.
int RecordCount(const TMURRes& cell)
{
    // A negative count is raised to 0, which leaves -1 with the one meaning that there is no
    // record set.
    const TMUBRecset* recset = cell.Recset();
    return recset ? std::max(recset->GetRecCount(), 0) : -1;
}

// Loads the slot's probabilities unless loaded.
void LoadSlot(TMURPressCaches& caches, TMUBSurvey& survey, const TMUZPressTitle& title, int day)
{
    // The title must have its index in the caches before the slot number can be formed from index
    // and weekday.
    const int slot = TMURPressCaches::Slot(caches.AddTitle(&title), day);
    if (caches.IsLoaded(slot))
        return;
    std::vector<double> values;
    // A failed read and a column of another length are treated alike: a null pointer goes to the
    // caches instead of values that do not line up with the records. The record count must
    // therefore be set in the caches before this runs.
    const bool read = ReadReadingProbabilities(survey, title, day, values) &&
                      values.size() == static_cast<std::size_t>(caches.RecordCount());
    caches.LoadProbabilities(slot, read ? values.data() : nullptr);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Manager side

TMURPressCaches& PressCaches(TMURResManager& manager) { return manager.MediaCache<TMURPressCaches>(); }

void PreparePressProbabilities(TMURResManager& manager, TMURRes& cell)
{
    const TPressElems e = CollectPress(cell.Elems());
    const int records = RecordCount(cell);
    if (!e.Titles || !e.Ind || records < 0 || !cell.Survey())
        return;
    TMURPressCaches& caches = PressCaches(manager);
    // Has to come before the loading below, since LoadSlot compares the length of each column with
    // this count.
    caches.SetRecordCount(records);
    // Every title of the analysis's titles parameters: one index, looked up by title, serves
    // every cell and pass of the manager.
    TMURPressTitleList titles;
    const TMURPar* par = e.Titles->GetPar();
    if (par && par->OwnerList)
        titles = CollectListPressTitles(*par->OwnerList);
    // Titles of this element's own parameter are appended only when the analysis-wide list lacks
    // them, which also covers an element whose parameter has no owner list.
    for (TMUZPressTitle* title : ParameterTitles(*e.Titles))
        if (std::find(titles.begin(), titles.end(), title) == titles.end())
            titles.push_back(title);
    for (TMUZPressTitle* title : titles)
        ForEachTitleSlotDay(*title, [&](int day) { LoadSlot(caches, *cell.Survey(), *title, day); });
    ExtendContactTables(manager, cell);
}

void ExtendContactTables(TMURResManager& manager, TMURRes& cell)
{
    const TPressElems e = CollectPress(cell.Elems());
    if (!e.Titles || !cell.Survey())
        return;
    TMURPressCaches& caches = PressCaches(manager);
    const std::vector<const TMURSubParInserts*> plans =
        e.Plan ? ParameterPlans(*e.Plan) : std::vector<const TMURSubParInserts*>();
    for (TMUZPressTitle* title : ParameterTitles(*e.Titles)) {
        ForEachTitleSlotDay(*title, [&](int day) {
            // Returns at once for a loaded slot. Titles that were not prepared before are loaded
            // here, so the tables below find their probabilities.
            LoadSlot(caches, *cell.Survey(), *title, day);
            const int slot = TMURPressCaches::Slot(caches.TitleIndex(title), day);
            // Without a plan a unit counts as one insertion, the same count that
            // ComputePressContactDistribution starts from.
            if (!e.Plan) {
                caches.BuildTable(slot, 1);
                return;
            }
            // Plans may give the same slot different counts: 2 in one and 5 in another need two
            // tables. A count of 0 needs none, because the contact pass leaves such units out.
            for (const TMURSubParInserts* plan : plans)
                if (const TMURSubElemInsertsPress* elem = plan->FindPressElem(title, day))
                    if (elem->GetCount() > 0)
                        caches.BuildTable(slot, elem->GetCount());
        });
    }
}

// ---------------------------------------------------------------------------------------
// Hooks

TMURPressHooks& PressHooks()
{
    static TMURPressHooks hooks;
    return hooks;
}

// Without a press indicator in the cell the statistic keeps whatever binding it had, and
// IsPressCellValid looks at that binding afterwards.
void TMURPressHooks::BindMediaIndicator(TMURRes& cell)
{
    auto* media = dynamic_cast<TMUZStatMedia*>(cell.Stat);
    const TPressElems e = CollectPress(cell.Elems());
    if (media && e.Indicator())
        media->SetMediaInd(e.Indicator());
}

bool TMURPressHooks::IsPressCellValid(TMURRes& cell)
{
    const TPressElems e = CollectPress(cell.Elems());
    if (e.Any)
        return e.Titles && e.Ind;
    // A statistic bound to a press indicator makes a cell without press elements invalid, as there
    // are no titles to compute it for.
    const auto* media = dynamic_cast<const TMUZStatMedia*>(cell.Stat);
    return !(media && dynamic_cast<const TMUZPressInd*>(media->MediaInd()));
}

bool TMURPressHooks::ComputePressInsertIndicator(TMURRes& cell)
{
    const TPressElems e = CollectPress(cell.Elems());
    const TMUZPressInd* ind = e.Indicator();
    // False means that the indicator belongs to another computation. From here on the result is
    // true even without a value, so that no other computation takes the cell.
    if (!IsA<TMUZPressInd_Inserts>(ind))
        return false;
    SetNoBases(cell);
    if (!StatIs(cell, TMUZStatMediaInd::Class()) || e.TitlesCount >= 2 || !e.Titles) {
        cell.NotComputable = true;
        return true;
    }
    const double noi = ComputePressNOI(e.Titles->Titles, e.PlanPar());
    double cost = 0;
    if (IsA<TMUZPressInd_NOI>(ind)) {
        cell.Value = noi;
    } else if (IsA<TMUZPressInd_COI>(ind)) {
        if (CellCost(cell, e, true, cost))
            cell.Value = cost;
    } else if (noi > 0) {
        // The average cost of an insertion: a total cost of 2000 over 4 insertions gives 500.
        if (CellCost(cell, e, true, cost))
            cell.Value = cost / noi;
    } else {
        // With no insertions the average cannot be formed, but a single title with at most one
        // unit weekday still has a definite price. The cost is taken without multiplying, so a
        // unit priced at 300 with a plan count of 0 gives 300 and not 0. With two titles or two
        // weekdays it would be unclear which price is meant, and the cell gets no value.
        int entries = 0;
        for (const TMURPressTitleDays& entry : e.Titles->Titles)
            entries += entry.Title ? 1 : 0;
        // The price of one insertion.
        if (entries == 1 && CountTitleDays(e.Titles->Titles, true) <= 1) {
            if (CellCost(cell, e, false, cost))
                cell.Value = cost;
        } else
            cell.NotComputable = true;
    }
    return true;
}

bool TMURPressHooks::ComputePressAuditIndicator(TMURRes& cell)
{
    const TPressElems e = CollectPress(cell.Elems());
    const TMUZPressInd* ind = e.Indicator();
    // The press is looked up only for an audit indicator, so the one null test below covers a
    // wrong kind of indicator as well as a survey without press.
    const TMUZPress* press = IsA<TMUZPressIndZKDP>(ind) ? PressOf(cell) : nullptr;
    if (!press || !press->DistributionData)
        return false;
    bool found = false;
    const double value =
        e.Titles ? SumCirculationAudit(e.Titles->Titles, AuditRecordsOf(cell),
                                       IsA<TMUZPressIndZKDPCirculation>(ind), found)
                 : 0.0;
    // The found flag decides, not the value, since a 0 alone would not show whether any audit
    // record matched.
    if (found)
        cell.Value = value;
    else
        cell.NotComputable = true;
    SetNoBases(cell);
    return true;
}

// The cast only serves to reach the element list, which CollectPress takes as const.
bool TMURPressHooks::IsPressGrossImpressions(const TMURRes& cell)
{
    return IsA<TMUZPressInd_GI>(CollectPress(const_cast<TMURRes&>(cell).Elems()).Indicator());
}

bool TMURPressHooks::NeedsPressDistribution(TMURRes& cell)
{
    const TPressElems e = CollectPress(cell.Elems());
    // The count must be exactly one, the same condition under which
    // ComputePressContactDistribution gives a value.
    return e.TitlesCount == 1 && IsA<TMUZPressInd_FDBased>(e.Indicator());
}

// The leading :: selects the free function. Without it the name would resolve to this method,
// which would call itself without end.
void TMURPressHooks::PreparePressProbabilities(TMURResManager& manager, TMURRes& cell)
{
    ::PreparePressProbabilities(manager, cell);
}

bool TMURPressHooks::HasFilterPasses(const TMURRes& cell, const TMURResElemList& elems)
{
    // The indicator comes from the cell, but the titles are looked for in the list passed in,
    // which need not be the cell's whole list.
    const TMUZPressInd* ind = CollectPress(const_cast<TMURRes&>(cell).Elems()).Indicator();
    if (!ind || !ind->ByResp())
        return false;
    for (int i = 0; i < elems.Count(); ++i)
        if (dynamic_cast<TMURResPressTitles*>(GetTargetAt(elems, i)))
            return true;
    return false;
}

void TMURPressHooks::AddFilterPassKey(const TMURRes& cell, const TMURResElemList& elems,
                                      std::vector<const void*>& key)
{
    if (!HasFilterPasses(cell, elems))
        return;
    const TPressElems e = CollectPress(const_cast<TMURRes&>(cell).Elems());
    // The address of the selection goes into the key, so passes over the same titles with
    // different indicator selections get different keys. Two selections with equal content but
    // separate objects also differ.
    key.push_back(e.Ind ? e.Ind->Selection() : nullptr);
}

void TMURPressHooks::ApplyPressFilters(TMURRes& cell, const TMURResElemList& elems, TMURBits& flags,
                                       double& removedN, double& removedW)
{
    // Respondents who drop out as non-readers are not reported as removed: both figures stay 0
    // whatever the filters do.
    removedN = removedW = 0;
    const TPressElems e = CollectPress(cell.Elems());
    if (!e.Ind || !e.Ind->Selection() || !cell.Survey() || !HasFilterPasses(cell, elems))
        return;
    // The filter works on one byte per record, so the bits are unpacked once, narrowed by every
    // titles element in turn and packed again after the loop. A respondent has to pass all the
    // elements to stay.
    TDynByteArr bytes = flags.ToBytes();
    for (int i = 0; i < elems.Count(); ++i) {
        auto* titles = dynamic_cast<TMURResPressTitles*>(GetTargetAt(elems, i));
        if (!titles)
            continue;
        // An element that cannot be computed leaves the bytes as they were and marks the cell. The
        // loop still goes on to the remaining elements.
        if (ApplyPressTitlesFilter(*cell.Survey(), *titles, *e.Ind->Selection(), bytes) ==
            TMURPressPassResult::NotComputable)
            cell.NotComputable = true;
    }
    flags = TMURBits::FromBytes(bytes);
}

bool TMURPressHooks::ComputePressContactDistribution(TMURRes& cell, TMURCellRecords& records)
{
    const TPressElems e = CollectPress(cell.Elems());
    const TMUZPressInd* ind = e.Indicator();
    if (!IsA<TMUZPressInd_FDBased>(ind) || !PressOf(cell))
        return false;
    records.RemovedN() = records.RemovedW() = 0;
    // Zeroed before the checks, so that each early return below leaves defined figures beside the
    // mark.
    cell.Value = cell.N = cell.NW = 0;
    const bool estimate = StatIs(cell, TMUZStatEst::Class());
    const int recordCount = RecordCount(cell);
    // An estimate statistic is accepted only for an indicator that allows estimates, any other
    // statistic only when it is a media-indicator one. The record count of -1 stands for a missing
    // record set.
    if (e.TitlesCount != 1 || (!StatIs(cell, TMUZStatMediaInd::Class()) && !estimate) ||
        (estimate && !ind->Est()) || !cell.Manager || recordCount < 0 || !cell.Survey()) {
        cell.NotComputable = true;
        return true;
    }
    TMURPressCaches& caches = PressCaches(*cell.Manager);
    caches.SetRecordCount(recordCount);

    // Both pointers are set here: the indicator tested above was reached through this same element
    // and selection.
    const TMURSubElemPressInd& selection = *e.Ind->Selection();
    // Whatever is neither AF nor FD runs as FDPlus, with the frequency limit and codes of the
    // selection.
    const TMURContactKind kind = IsA<TMUZPressInd_AF>(ind)   ? TMURContactKind::AF
                                 : IsA<TMUZPressInd_FD>(ind) ? TMURContactKind::FD
                                                             : TMURContactKind::FDPlus;
    TMURPressContactPass pass(kind, selection.GetFrequencyLimit(), selection.Codes.get());
    const TMURSubParInserts* plan = e.PlanPar();
    bool anyTitle = false;
    for (TMUZPressTitle* title : ParameterTitles(*e.Titles)) {
        // Titles of the parameter that the cell lacks are skipped. As IndexOfTitle gives the last
        // entry, a title entered twice contributes once, with the weekdays of its last entry.
        const int at = e.Titles->IndexOfTitle(title);
        if (at < 0)
            continue;
        // Set before the plan is consulted, so a cell whose titles all have 0 insertions still
        // goes through the pass, with no units, instead of being refused here.
        anyTitle = true;
        const TMURPressTitleDays& entry = e.Titles->Titles[static_cast<std::size_t>(at)];
        // PressUnitDays gives 0 for a title without publication days, which would drop it. The set
        // with only bit 0 keeps it as one unit on weekday 0.
        const TQORDaySet days = (title->Days & 0x7F) == 0 ? TQORDaySet(1) : PressUnitDays(entry);
        for (int d = 0; d < QORDayCount; ++d) {
            if (!(days & (1u << d)))
                continue;
            int count = 1;
            // A unit that the plan does not list has 0 insertions here and adds no contacts,
            // whereas ComputePressNOI counts such a unit as 1.
            if (plan) {
                const TMURSubElemInsertsPress* elem = plan->FindPressElem(title, d);
                count = elem ? elem->GetCount() : 0;
                if (count == 0)
                    continue;
            }
            LoadSlot(caches, *cell.Survey(), *title, d);
            const int slot = TMURPressCaches::Slot(caches.TitleIndex(title), d);
            // Built once per manager; a plan edited since the tables were prepared gets its
            // new counts here.
            caches.BuildTable(slot, count);
            pass.Units().push_back({count, caches.Probabilities(slot), caches.Table(slot, count)});
        }
    }
    if (!anyTitle) {
        cell.NotComputable = true;
        return true;
    }
    const TMURBits& flags = records.Flags();
    // The units hold one probability per record, so flags of any other length would pair
    // respondents with the wrong probabilities.
    if (flags.Count() != static_cast<std::size_t>(recordCount)) {
        cell.NotComputable = true;
        return true;
    }
    const TMURContactSums sums = pass.ComputeBits(flags.Words(), flags.WordCount(),
                                                       cell.Manager->Weights(), cell.Manager->StopCheck());
    records.RemovedN() = sums.RemovedN;
    records.RemovedW() = sums.RemovedW;
    cell.Value = sums.Value;
    cell.N = sums.N;
    cell.NW = sums.NW;
    if (sums.NotComputable) {
        cell.NotComputable = true;
        return true;
    }
    // The reach costs start from the sums of the pass and overwrite only the value. Both bases
    // stay as the pass left them.
    const bool perPoint = IsA<TMUZPressInd_CPPR>(ind) || IsA<TMUZPressInd_CPPER>(ind);
    const bool perThousand = IsA<TMUZPressInd_CPMR>(ind) || IsA<TMUZPressInd_CPMER>(ind);
    if (perPoint || perThousand) {
        const double population = Population(cell);
        const double value = cell.Value;
        const double nw = cell.NW;
        double cost = 0;
        // Checked before the cost is taken, because value, base and, per thousand, population all
        // end up in a divisor. An estimate statistic gets no cost figure.
        if (estimate || value < BaseLimit || nw < BaseLimit || (perThousand && population < BaseLimit))
            cell.NotComputable = true;
        else if (CellCost(cell, e, true, cost))
            cell.Value = perPoint ? nw * cost / (value / nw * 100) : nw * cost / (value / nw * population / 1000);
    }
    return true;
}

bool TMURPressHooks::ComputePressMeans(TMURRes& cell, TMURCellRecords& records)
{
    const TPressElems e = CollectPress(cell.Elems());
    const TMUZPressInd* ind = e.Indicator();
    // Indicators that count respondents are declined, as they work through the filter passes
    // instead.
    const TMUZPress* press = ind && !ind->ByResp() ? PressOf(cell) : nullptr;
    if (!press)
        return false;
    records.RemovedN() = records.RemovedW() = 0;
    cell.Value = cell.N = cell.NW = 0;
    if (e.TitlesCount != 1 || !cell.Manager || !cell.Survey() || !IsA<TMUZPressInd_Mean>(ind)) {
        // Kinds without a mean (an audit kind without distribution data) have no records to
        // sum: their weighted base stays 0.
        cell.NotComputable = true;
        return true;
    }
    const TMURBits& flags = records.Flags();
    TMURContactSums sums;
    // The selection can be used unchecked, since the indicator was read through it. Any result but
    // Applied leaves value and bases at 0.
    const TMURPressPassResult result =
        ComputePressMeanSums(*cell.Survey(), *e.Titles, *e.Ind->Selection(), e.PlanPar(), flags.ToBytes(),
                             cell.Manager->Weights(), sums, cell.Manager->StopCheck());
    if (result != TMURPressPassResult::Applied) {
        cell.NotComputable = true;
        return true;
    }
    records.RemovedN() = sums.RemovedN;
    records.RemovedW() = sums.RemovedW;
    cell.Value = sums.Value;
    cell.N = sums.N;
    cell.NW = sums.NW;
    if (sums.NotComputable) {
        cell.NotComputable = true;
        return true;
    }
    const double population = Population(cell);
    const double value = cell.Value;
    const double nw = cell.NW;
    // Relates the audit figure to the mean projected on the population. A mean of 0.1 in a
    // population of 1000000 gives 100000, so an audit sum of 60000 yields 0.6, stored times NW.
    // Without distribution data the cell is marked not defined rather than not computable.
    if (IsA<TMUZPressIndZKDPAR>(ind)) {
        if (!press->DistributionData) {
            cell.NotDefined = true;
        } else if (value >= BaseLimit && population >= BaseLimit) {
            bool found = false;
            const double z = SumCirculationAudit(e.Titles->Titles, AuditRecordsOf(cell),
                                                 IsA<TMUZPressIndZKDPARtoCirculation>(ind), found);
            if (found)
                cell.Value = nw * z / (value / nw * population);
            else
                cell.NotComputable = true;
        } else
            cell.NotComputable = true;
        return true;
    }
    // These cells keep the plain weighted sum as their value and are exempt from the demand for a
    // media-indicator statistic below.
    if (IsA<TMUZPressInd_GI>(ind) || (ind->Est() && StatIs(cell, TMUZStatEst::Class())))
        return true;
    if (!StatIs(cell, TMUZStatMediaInd::Class())) {
        cell.NotComputable = true;
        return true;
    }
    const bool perPoint = IsA<TMUZPressInd_CPPG>(ind);
    const bool perThousand = IsA<TMUZPressInd_CPMG>(ind);
    if (perPoint || perThousand) {
        double cost = 0;
        // The base needs no test of its own, because ComputePressMeanSums reports a base near zero
        // as not computable and the method has returned by then. The formula is the one used for
        // the reach costs, with the mean in place of the reach.
        if (value < BaseLimit || (perThousand && population < BaseLimit))
            cell.NotComputable = true;
        else if (CellCost(cell, e, true, cost))
            cell.Value = perPoint ? nw * cost / (value / nw * 100) : nw * cost / (value / nw * population / 1000);
    }
    return true;
}
