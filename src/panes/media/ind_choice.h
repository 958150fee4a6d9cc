#pragma once
// The choices behind the indicator panes, kept apart from the widgets: the group tabs of an
// indicator catalogue, the item captions, which press indicators are offered and when an
// element already stands for the indicator about to be added.
#include <functional>
#include <string>
#include <vector>

class TMUBResponseList;
class TMURSubElemPressInd;
class TMUVCodeList;
class TMUZMediaInd;
class TMUZPress;
class TMUZPressInd;
class TQORObjectList;

// Whether an indicator of the catalogue may be offered.
using TMURIndAvailable = std::function<bool(const TMUZMediaInd& ind)>;

// The group names of the indicator (its comma-separated group list), blanks trimmed.
std::vector<std::string> MURIndicatorGroups(const TMUZMediaInd& ind);
// The tabs: when the available indicators name more than one group line in all (repeats
// counted), every distinct group name in order of first appearance; otherwise none.
std::vector<std::string> MURIndicatorTabs(const TQORObjectList& catalogue, const TMURIndAvailable& available);
// The available indicators listed under the tab, in catalogue order; with no tab (empty
// caption) every available one.
std::vector<TMUZMediaInd*> MURIndicatorsOfTab(const TQORObjectList& catalogue, const TMURIndAvailable& available,
                                              const std::string& tab);
// "nick - name", or the name alone without a nick, then "..." when the indicator takes
// parameters; texts in the survey's language.
std::string MURIndicatorCaption(const TMUZMediaInd& ind);
// A tab index from a layout held within the tabs there are (0 when there are none).
int MURClampTabIndex(int index, int tabCount);

// Every press indicator when the press declares distribution data, otherwise only those that
// need none.
bool MURPressIndAvailable(const TMUZPressInd& ind, const TMUZPress* press);
// The element stands for the indicator and, when it takes parameters, with the same codes
// and the same responses (by identifier) as those given.
bool MURSamePressInd(const TMUZPressInd& ind, const TMURSubElemPressInd& elem, const TMUVCodeList* codes,
                     const TMUBResponseList* responses);
// The single value the merge of a chosen list gives to an indicator that cannot merge: the
// lowest chosen value, raised to the lowest allowed one when that is higher.
double MURUnmergedValue(const TMUVCodeList& chosen, const TMUVCodeList* allowed);
