/*
 * Decides, without touching a widget, which media the tree keeps, how the weekdays of press titles
 * combine, and which whole numbers a press indicator's parameters split into. The tree part walks
 * the modules recursively and gathers kept objects in one set that each level adds to. The weekday
 * part treats a day set as bits: unions tell what the titles offer, and an intersection tells
 * whether a chosen set still fits. Nothing is remembered between calls, and only
 * MURCheckSubParDays changes an object passed to it.
 */
#include "panes/media/media_choice.h"

#include "datakit/media/media_base.h"
#include "datakit/media/press.h"
#include "datakit/media/regions.h"
#include "deflang/code_lists.h"
#include "framework/delphi.h"
#include "framework/strutils.h"
#include "parameters/press_pars.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace {

// The list must not be null; PassesFilter calls this only after HasItems. Objects are matched by
// ID and not by address, and items of another class are passed over.
bool ListHoldsID(const TQORObjectList* list, const std::vector<std::string>& ids)
{
    for (int i = 0; i < list->Count(); ++i) {
        const auto* object = dynamic_cast<const TMUZSimpleDataObject*>(list->Item(i));
        if (object && std::find(ids.begin(), ids.end(), object->ID) != ids.end())
            return true;
    }
    return false;
}

bool HasItems(const TQORObjectList* list) { return list && list->Count() > 0; }

// The region test returns at once for an object that has regions, so groups are looked at only
// when no region filter applied to it. A filter that is set but holds no identifiers turns down
// each object that has regions (or groups) and still lets through those that have none.
bool PassesFilter(const TMUZMediaObject& object, const TMURMediaFilter& filter)
{
    if (!filter.PanelShown)
        return true;
    if (filter.RegionIDs && HasItems(object.Regions()))
        return ListHoldsID(object.Regions(), *filter.RegionIDs);
    if (filter.GroupIDs && HasItems(object.Groups()))
        return ListHoldsID(object.Groups(), *filter.GroupIDs);
    return true;
}

// Walks the children of the module; true when anything below it was kept. Then, with a search
// text and the folders button up, a module with a match brings its other titles or stations
// along (the root module as well).
bool CollectBelow(const TMUZDataObject& module, const TMURMediaFilter& filter,
                  std::unordered_set<const TQORObject*>& kept)
{
    const TMUZDataObjectList* children = module.Children();
    if (!children)
        return false;
    const std::string mask = "*" + filter.SearchUpper + "*";
    bool any = false;
    for (int i = 0; i < children->Count(); ++i) {
        TMUZSimpleDataObject* child = children->Item(i);
        // A module's own name is not compared with the search text; it is kept only for what lies
        // below it.
        if (auto* sub = dynamic_cast<const TMUZModule*>(child)) {
            if (CollectBelow(*sub, filter, kept)) {
                kept.insert(sub);
                any = true;
            }
            continue;
        }
        const auto* media = dynamic_cast<const TMUZMediaObject*>(child);
        if (!media)
            continue;
        if (!filter.SearchUpper.empty() && !MatchWildcard(AnsiUpperCase(media->GetName()), mask, true, false))
            continue;
        if (PassesFilter(*media, filter)) {
            kept.insert(media);
            any = true;
        }
    }
    // These siblings are inserted without the name test or PassesFilter. A match deeper down, in a
    // submodule, also sets any and so brings in the titles at this level.
    if (any && !filter.SearchUpper.empty() && !filter.FoldersDown)
        for (int i = 0; i < children->Count(); ++i)
            if (!dynamic_cast<const TMUZModule*>(children->Item(i)))
                kept.insert(children->Item(i));
    return any;
}

} // namespace

std::unordered_set<const TQORObject*> MURCollectMediaObjects(const TMUZModule& root, const TMURMediaFilter& filter)
{
    // The root itself is never shown.
    std::unordered_set<const TQORObject*> kept;
    CollectBelow(root, filter, kept);
    return kept;
}

// ---- press titles and weekdays ---------------------------------------------------------

TQORDaySet MURTitlesDays(const std::vector<const TQORObject*>& objects)
{
    TQORDaySet days = 0;
    for (const TQORObject* object : objects)
        if (const auto* title = dynamic_cast<const TMUZPressTitle*>(object))
            days |= title->Days;
    return days;
}

TQORDaySet MURSubParTitlesDays(const TMURSubParPressTitles& subPar)
{
    TQORDaySet days = 0;
    for (int i = 0; i < subPar.Elems().Count(); ++i)
        if (const TMUZPressTitle* title = subPar.GetTitle(i))
            days |= title->Days;
    return days;
}

// One shared day is enough to keep the set, and then it is not trimmed: with Days 011 and titles
// left that give 110, the intersection is 010 and Days stays 011.
void MURCheckSubParDays(TMURSubParPressTitles& subPar)
{
    if (subPar.Days != 0 && (MURSubParTitlesDays(subPar) & subPar.Days) == 0)
        subPar.Days = 0;
}

TMURDaysPlan MURPlanDays(int mode, const TMURSubParPressTitles* target, TQORDaySet newDays, bool newDailies)
{
    TMURDaysPlan plan;
    plan.Offered = newDays;
    bool oldDailies = false;
    if (mode == 0 && target) {
        const TQORDaySet oldDays = MURSubParTitlesDays(*target);
        plan.Offered |= oldDays;
        oldDailies = oldDays != 0;
        plan.Current = target->Days;
    }
    // Appending to a target whose titles already have weekdays asks nothing: its present set
    // becomes Chosen. Without such a target oldDailies stays false, so an append asks just as a
    // replacement does.
    plan.Ask = newDailies && (mode == 1 || mode == 2 || (mode == 0 && !oldDailies));
    if (!plan.Ask && mode == 0)
        plan.Chosen = plan.Current;
    return plan;
}

// ---- press indicators --------------------------------------------------------------------

std::vector<int> MURSeparateValues(const TMUVCodeList& chosen, const TMUVCodeList& allowed)
{
    constexpr double lowest = std::numeric_limits<int>::min();
    constexpr double highest = std::numeric_limits<int>::max();
    std::set<int> values;
    for (int a = 0; a < allowed.Count(); ++a) {
        const TMUVCode* allowedCode = allowed.Item(a);
        for (int c = 0; c < chosen.Count(); ++c) {
            const TMUVCode* chosenCode = chosen.Item(c);
            // Clipping to the limits of int keeps an open-ended range finite and the casts below
            // defined. Allowed 1 to 5 with chosen 2.5 to 9 gives low 2.5 and high 5, hence 3, 4
            // and 5; a span of 2.2 to 2.8 gives first 3 and last 2, so the loop does not run.
            const double low = std::max({allowedCode->LowerValue(), chosenCode->LowerValue(), lowest});
            const double high = std::min({allowedCode->UpperValue(), chosenCode->UpperValue(), highest});
            if (!(low <= high))
                continue;
            const auto first = static_cast<std::int64_t>(std::ceil(low));
            const auto last = static_cast<std::int64_t>(std::floor(high));
            // The 64-bit counter can step past the largest int, where an int counter would
            // overflow. InRange of both codes has the last word on each number, and the set
            // removes repeats from overlapping codes.
            for (std::int64_t n = first; n <= last; ++n) {
                const double value = static_cast<double>(n);
                if (allowedCode->InRange(value) && chosenCode->InRange(value))
                    values.insert(static_cast<int>(n));
            }
        }
    }
    return {values.begin(), values.end()};
}
