#pragma once
// The trees of the media panes: the media tree of the Available page filled under the search
// text and filter, the filter list of regions or groups, and the merge of the media chosen in
// the media tree into a sub-parameter in tree order.
#include "panes/media/media_choice.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;
class TMURSubElem;
class TMURSubPar;
class TMUZModule;
class TMUZSimpleDataObject;
class TQORObjectList;

// The tree anew: every child of the root module with the media the filter keeps below it.
void MURFillMediaTree(QTreeWidget* tree, TMUZModule& root, const TMURMediaFilter& filter);

// The filter list: one node per region (flat), the chosen ones selected.
void MURFillRegionsTree(QTreeWidget* tree, const TQORObjectList* regions,
                        const std::optional<std::vector<std::string>>& chosen);
// The filter list: a root node per group list, expanded, with a node per group; the chosen
// groups selected.
void MURFillGroupsTree(QTreeWidget* tree, const TQORObjectList& groupLists,
                       const std::optional<std::vector<std::string>>& chosen);
// The identifiers of the selected regions, or of the selected groups (a selected group list
// adds nothing), in tree order.
std::vector<std::string> MURSelectedFilterIDs(const QTreeWidget* tree);

// Makes the element for a media object; null for an object that makes none.
using TMURCreateMediaElem = std::function<std::unique_ptr<TMURSubElem>(TMUZSimpleDataObject& object)>;
// The media object an element stands for.
using TMURMediaElemObject = std::function<const TQORObject*(const TMURSubElem& elem)>;

// Adds to the sub-parameter, in the order of the media tree, every medium that is selected or
// lies under a selected node (modules make no element), keeping the elements already there in
// their places: a new element goes before the first element that comes later in the tree.
// A medium the sub-parameter holds anywhere is not added again, whatever the tree shows.
// The sub-parameter's node receives a child per new element, at its element's index,
// captioned as in the media tree. Answers how many were added.
int MURMergeSelectedMedia(const QTreeWidget* available, TMURSubPar& subPar, QTreeWidgetItem* subParNode,
                          const TMURCreateMediaElem& create, const TMURMediaElemObject& elemObject);
