/*
 * Holds the decisions of the indicator panes as free functions that touch no widget. The group
 * lists of the indicators yield the tabs, and the same splitting decides which indicators a tab
 * lists, so the two agree. Other functions decide whether a press indicator is offered, whether an
 * element already stands for it with the same parameters, and which single value replaces a merged
 * choice.
 */
#include "panes/media/ind_choice.h"

#include "datakit/media/press.h"
#include "datakit/media/press_inds.h"
#include "datakit/responses.h"
#include "deflang/code_lists.h"
#include "framework/delphi.h"
#include "parameters/press_pars.h"

#include <algorithm>
#include <memory>

std::vector<std::string> MURIndicatorGroups(const TMUZMediaInd& ind)
{
    std::vector<std::string> groups;
    const std::string text = ind.Groups();
    std::string::size_type start = 0;
    // With "A, B,,C" the pieces are A, B, an empty one that is dropped, and C. The bound includes
    // the text's size because a trailing comma puts the start there, where substr still gives an
    // empty text.
    while (start <= text.size()) {
        const std::string::size_type comma = text.find(',', start);
        const std::string group = Trim(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!group.empty())
            groups.push_back(group);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return groups;
}

std::vector<std::string> MURIndicatorTabs(const TQORObjectList& catalogue, const TMURIndAvailable& available)
{
    std::vector<std::string> lines;
    for (int i = 0; i < catalogue.Count(); ++i)
        if (auto* ind = dynamic_cast<const TMUZMediaInd*>(catalogue.Item(i)); ind && available(*ind))
            for (std::string& group : MURIndicatorGroups(*ind))
                lines.push_back(std::move(group));
    std::vector<std::string> tabs;
    // The lines are counted before repeats are removed: two indicators both in A give two lines
    // and so one tab A, while a single indicator in A gives no tabs.
    if (lines.size() <= 1)
        return tabs;
    for (const std::string& line : lines)
        if (std::find(tabs.begin(), tabs.end(), line) == tabs.end())
            tabs.push_back(line);
    return tabs;
}

std::vector<TMUZMediaInd*> MURIndicatorsOfTab(const TQORObjectList& catalogue, const TMURIndAvailable& available,
                                              const std::string& tab)
{
    std::vector<TMUZMediaInd*> inds;
    for (int i = 0; i < catalogue.Count(); ++i) {
        auto* ind = dynamic_cast<TMUZMediaInd*>(catalogue.Item(i));
        if (!ind || !available(*ind))
            continue;
        // The tab must equal a trimmed group name exactly, including case. An indicator in several
        // groups is listed under each of them.
        if (!tab.empty()) {
            const std::vector<std::string> groups = MURIndicatorGroups(*ind);
            if (std::find(groups.begin(), groups.end(), tab) == groups.end())
                continue;
        }
        inds.push_back(ind);
    }
    return inds;
}

std::string MURIndicatorCaption(const TMUZMediaInd& ind)
{
    std::string caption;
    if (!ind.Nick.empty())
        caption = ind.GetNick() + " - ";
    caption += ind.GetName();
    if (ind.HasParams())
        caption += "...";
    return caption;
}

int MURClampTabIndex(int index, int tabCount)
{
    // Handled first because std::clamp needs a lower bound that is not above the upper one. With 3
    // tabs, index 5 becomes 2 and -1 becomes 0.
    if (tabCount <= 0)
        return 0;
    return std::clamp(index, 0, tabCount - 1);
}

bool MURPressIndAvailable(const TMUZPressInd& ind, const TMUZPress* press)
{
    // A null press counts as one without distribution data.
    return (press && press->DistributionData) || !ind.NeedsDistributionData();
}

namespace {

bool SameResponses(const TMUBResponseList* a, const TMUBResponseList* b)
{
    // A null list and an empty one count as the same: no responses.
    const bool emptyA = !a || a->GetCount() == 0;
    const bool emptyB = !b || b->GetCount() == 0;
    if (emptyA || emptyB)
        return emptyA == emptyB;
    if (a->GetCount() != b->GetCount())
        return false;
    // Compared position by position without regard to case, so the same responses in another order
    // count as different.
    for (int i = 0; i < a->GetCount(); ++i)
        if (!AnsiSameText(a->GetItem(i)->ID, b->GetItem(i)->ID))
            return false;
    return true;
}

bool SameCodes(const TMUVCodeList* a, const TMUVCodeList* b)
{
    // The comparison normalises in place: copies keep the element's and the pane's lists as
    // they are.
    std::unique_ptr<TMUVCodeList> copyA = a ? std::make_unique<TMUVCodeList>() : nullptr;
    std::unique_ptr<TMUVCodeList> copyB = b ? std::make_unique<TMUVCodeList>() : nullptr;
    if (a)
        CopyCodeList(*copyA, *a);
    if (b)
        CopyCodeList(*copyB, *b);
    // A null list is passed on as null, not turned into an empty one.
    return CodeListsEqual(copyA.get(), copyB.get());
}

} // namespace

bool MURSamePressInd(const TMUZPressInd& ind, const TMURSubElemPressInd& elem, const TMUVCodeList* codes,
                     const TMUBResponseList* responses)
{
    // The indicator is compared by address, so both must come from the same catalogue.
    if (elem.Ind != &ind)
        return false;
    if (!ind.HasParams())
        return true;
    return SameCodes(elem.Codes.get(), codes) && SameResponses(elem.Responses.get(), responses);
}

double MURUnmergedValue(const TMUVCodeList& chosen, const TMUVCodeList* allowed)
{
    // With 5 as the lowest allowed value, a lowest choice of 3 gives 5 and a lowest choice of 7
    // stays 7.
    double value = CodeListMin(chosen);
    if (allowed && allowed->Count() > 0)
        value = std::max(value, CodeListMin(*allowed));
    return value;
}
