#pragma once
// The choices behind the media and indicator panes, kept apart from the widgets so that they
// can be checked on their own: which media objects the media tree shows under a search text
// and a region or group filter, the weekday sets of press titles, and the single values a
// press indicator's range is separated into.
#include "framework/weekdays.h"

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

class TMUVCodeList;
class TMUZModule;
class TMURSubParPressTitles;
class TQORObject;

// What the media tree is filtered by.
struct TMURMediaFilter {
    // Upper-cased with AnsiUpperCase; empty: no search.
    std::string SearchUpper;
    // The folders button: with a search, the other titles of a module holding a match are
    // shown only while it is up.
    bool FoldersDown = false;
    // The filter panel is shown; otherwise no region or group filter applies.
    bool PanelShown = false;
    // The identifiers of the regions or groups chosen; none: that filter is not in force.
    // At most one of the two is set.
    std::optional<std::vector<std::string>> RegionIDs;
    std::optional<std::vector<std::string>> GroupIDs;
};

// The objects the media tree keeps: walking from the root module, a title or station is kept
// when its upper-cased name contains the search text and it passes the filter (an object
// without regions, or without groups, passes that filter); a module is kept when anything
// below it is, and then, with a search text and the folders button up, also every other
// title or station directly in it, the root module's own as well. The root module itself is
// not part of the answer.
std::unordered_set<const TQORObject*> MURCollectMediaObjects(const TMUZModule& root,
                                                              const TMURMediaFilter& filter);

// ---- press titles and weekdays ---------------------------------------------------------

// The union of the weekday sets of the press titles among the objects (others add nothing).
TQORDaySet MURTitlesDays(const std::vector<const TQORObject*>& objects);
// The union of the weekday sets of the titles of the sub-parameter.
TQORDaySet MURSubParTitlesDays(const TMURSubParPressTitles& subPar);
// After titles were deleted from the sub-parameter: its day set is cleared when no title left
// in it is issued on any of its days.
void MURCheckSubParDays(TMURSubParPressTitles& subPar);

// How an addition of titles settles the weekday set of the sub-parameter it goes to.
struct TMURDaysPlan {
    // The days dialog is asked, offering Offered with Current chosen.
    bool Ask = false;
    TQORDaySet Offered = 0;
    TQORDaySet Current = 0;
    // The set the sub-parameter gets when the dialog is not asked.
    TQORDaySet Chosen = 0;
};
// mode: 0 append, 1 replace, 2 new; target: the titles sub-parameter of the current node when
// appending to one (null otherwise); newDays and newDailies: the union of the chosen titles'
// weekdays and whether any of them has a weekday set.
TMURDaysPlan MURPlanDays(int mode, const TMURSubParPressTitles* target, TQORDaySet newDays, bool newDailies);

// ---- press indicators --------------------------------------------------------------------

// The whole numbers that both the chosen list and the indicator's allowed values hold, in
// increasing order, each once; bounded by the allowed values and the chosen list, so a
// chosen range of any width costs no more than the values the indicator allows.
std::vector<int> MURSeparateValues(const TMUVCodeList& chosen, const TMUVCodeList& allowed);
