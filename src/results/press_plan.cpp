/*
 * Decides two things about a press plan table: whether a cell may be typed into, and whether one
 * cell has to follow an edit made in another. Both questions start from lookups that return null
 * for a cell without elements, and a missing titles element or indicator gives the answer no. The
 * exact class of the indicator then picks the further rule: noi goes with a plan, cpi with a price
 * list. Nothing is stored between calls.
 */
#include "results/press_plan.h"

namespace {

TMURResPressTitles* TitlesOf(const TMURPlanCell& cell)
{
    return cell.Elems ? static_cast<TMURResPressTitles*>(FindResElem(*cell.Elems, TMURResPressTitles::MetaClass()))
                      : nullptr;
}

TMUZPressInd* IndOf(const TMURPlanCell& cell)
{
    auto* elem = cell.Elems ? static_cast<TMURResPressInd*>(FindResElem(*cell.Elems, TMURResPressInd::MetaClass()))
                            : nullptr;
    return elem ? elem->Ind() : nullptr;
}

TMURResPressInserts* PlanOf(const TMURPlanCell& cell)
{
    return cell.Elems ? static_cast<TMURResPressInserts*>(FindResElem(*cell.Elems, TMURResPressInserts::MetaClass()))
                      : nullptr;
}

TMURResPressPrices* PricesOf(const TMURPlanCell& cell)
{
    return cell.Elems ? static_cast<TMURResPressPrices*>(FindResElem(*cell.Elems, TMURResPressPrices::MetaClass()))
                      : nullptr;
}

int CountTitlesElems(const TMURPlanCell& cell)
{
    return cell.Elems ? CountResElems(*cell.Elems, TMURResPressTitles::MetaClass()) : 0;
}

template <class T>
bool IsKind(const TMUZPressInd* ind)
{
    // Compares the class objects by address, so a class derived from T does not count as T.
    return ind && &ind->GetClass() == &T::StaticClass();
}

// Falls back on the stored GUID while the plan object is not set, so two cells can still be
// compared by plan.
TGUID PlanGUID(const TMURResPressInserts& plan) { return plan.Plan ? plan.Plan->GUID : plan.ParSubGUID; }
TGUID PricesGUID(const TMURResPressPrices& prices)
{
    return prices.Prices ? prices.Prices->GUID : prices.ParSubGUID;
}

bool SamePlan(const TMURPlanCell& a, const TMURPlanCell& b)
{
    const TMURResPressInserts* pa = PlanOf(a);
    const TMURResPressInserts* pb = PlanOf(b);
    return pa && pb && PlanGUID(*pa) == PlanGUID(*pb);
}

bool SamePrices(const TMURPlanCell& a, const TMURPlanCell& b)
{
    const TMURResPressPrices* pa = PricesOf(a);
    const TMURResPressPrices* pb = PricesOf(b);
    return pa && pb && PricesGUID(*pa) == PricesGUID(*pb);
}

int EntryCount(const TMURResPressTitles& titles)
{
    // Entries with a null title are skipped and do not make a cell count as one over several
    // titles.
    int n = 0;
    for (const TMURPressTitleDays& entry : titles.Titles)
        if (entry.Title)
            ++n;
    return n;
}

} // namespace

bool IsPressPlanCellEditable(const TMURPlanCell& cell)
{
    if (CountTitlesElems(cell) > 1 || !cell.HasStat || cell.BaseOpt != 0)
        return false;
    const TMURResPressTitles* titles = TitlesOf(cell);
    const TMUZPressInd* ind = IndOf(cell);
    if (!titles || !ind)
        return false;
    // A limit item goes on only with the layer media-indicator statistic, or with the estimate
    // when the indicator itself allows one.
    if (cell.IsOptLimitItem && !cell.StatIsLayerMediaInd && !(cell.StatIsEstimate && ind->Est()))
        return false;

    bool editable = false;
    if (EntryCount(*titles) == 1) {
        const TMURPressTitleDays& entry = titles->Titles.front();
        // A title without weekdays of its own passes at once. Otherwise the days shared by entry
        // and title must come to one: title 0x7F with entry 0x04 passes, with entry 0x0C it does
        // not.
        const bool oneDay = (entry.Title->Days & 0x7F) == 0 || CountDays(TQORDaySet(entry.Days & entry.Title->Days)) == 1;
        if (oneDay) {
            const bool valueItem = !cell.HasOptElem || cell.OptItemIndex == 0;
            if (IsKind<TMUZPressInd_CPI>(ind))
                editable = PricesOf(cell) && valueItem;
            else if (IsKind<TMUZPressInd_NOI>(ind))
                editable = PlanOf(cell) && valueItem;
        }
    }
    // For a limit item this replaces the answer found above, so several titles or days are no bar
    // here; the cost kinds still need a price list.
    if (cell.IsOptLimitItem &&
        ind->DependsOnInd(TMUZPressInd_NOI::StaticClass(), EntryCount(*titles), CountTitleDays(titles->Titles, true))) {
        const bool costKind = IsKind<TMUZPressInd_COI>(ind) || IsKind<TMUZPressInd_CPI>(ind);
        editable = !costKind || PricesOf(cell);
    }
    return editable;
}

bool DependsOnPressPlanCell(const TMURPlanCell& cell, const TMURPlanCell& edited)
{
    const TMUZPressInd* cInd = IndOf(cell);
    const TMUZPressInd* eInd = IndOf(edited);
    if (!cInd || !eInd)
        return false;
    // Limit items depend only on one another; a mixed pair is independent.
    if (cell.IsOptLimitItem || edited.IsOptLimitItem)
        return cell.IsOptLimitItem && edited.IsOptLimitItem;
    const TMURResPressTitles* cTitles = TitlesOf(cell);
    const TMURResPressTitles* eTitles = TitlesOf(edited);
    if (!cTitles || !eTitles || EntryCount(*eTitles) != 1 || EntryCount(*cTitles) < 1)
        return false;
    const int cDays = CountTitleDays(cTitles->Titles, true);
    if (!cInd->DependsOnInd(eInd->GetClass(), EntryCount(*cTitles), cDays)) {
        // A cpi cell also follows another cpi cell over the same titles and price list, even when
        // the indicator reports no dependency.
        const bool bothCPI = IsKind<TMUZPressInd_CPI>(cInd) && IsKind<TMUZPressInd_CPI>(eInd);
        if (!(bothCPI && SamePrices(cell, edited) && cTitles->SameTitles(*eTitles)))
            return false;
    }
    const TMURPressTitleDays& eEntry = eTitles->Titles.front();
    const int at = cTitles->IndexOfTitle(eEntry.Title);
    if (at < 0)
        return false;
    // Entries of the same title with no day in common do not affect each other; a title without
    // weekdays skips this test.
    if ((eEntry.Title->Days & 0x7F) != 0 &&
        (PressUnitDays(eEntry) & PressUnitDays(cTitles->Titles[static_cast<std::size_t>(at)])) == 0)
        return false;
    if (EntryCount(*cTitles) == 1 && cDays <= 1 &&
        (IsKind<TMUZPressInd_AR>(cInd) || IsKind<TMUZPressInd_CPI>(cInd)) && IsKind<TMUZPressInd_NOI>(eInd))
        return false;
    if (IsKind<TMUZPressInd_NOI>(eInd))
        return SamePlan(cell, edited);
    if (IsKind<TMUZPressInd_CPI>(eInd))
        return SamePrices(cell, edited);
    return true;
}
