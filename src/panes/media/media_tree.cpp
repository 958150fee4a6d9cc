/*
 * Fills the trees of the media panes and merges the media picked in them into a sub-parameter. The
 * fill functions hang the data object on each node they make, and the functions that read a
 * selection back work from that object, not from the caption. Filters go in and come out as
 * identifiers, so a filter list can be rebuilt with the same rows selected. The merge walks the
 * media tree and the elements side by side, which keeps both in one order.
 */
#include "panes/media/media_tree.h"

#include "datakit/data_objects.h"
#include "datakit/question_tree.h"
#include "datakit/media/regions.h"
#include "framework/gui/controls.h"
#include "panes/view_sinks.h"
#include "parameters/params.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// No filter at all and an empty filter come out the same here: nothing is chosen.
bool Chosen(const std::optional<std::vector<std::string>>& chosen, const std::string& id)
{
    return chosen && std::find(chosen->begin(), chosen->end(), id) != chosen->end();
}

// With nothing selected the iterator starts at null and the view stays where it is.
void ScrollToFirstSelected(QTreeWidget* tree)
{
    QTreeWidgetItemIterator it(tree, QTreeWidgetItemIterator::Selected);
    if (*it)
        tree->scrollToItem(*it);
}

bool SelectedOrUnderSelected(const QTreeWidgetItem* node)
{
    for (; node; node = node->parent())
        if (node->isSelected())
            return true;
    return false;
}

} // namespace

// Works in two passes: the filter yields an unordered set, then gather walks the modules to put
// the kept objects in tree order. The root itself gets no node, only its children do.
void MURFillMediaTree(QTreeWidget* tree, TMUZModule& root, const TMURMediaFilter& filter)
{
    const std::unordered_set<const TQORObject*> kept = MURCollectMediaObjects(root, filter);
    TQORObjectList selection(false);
    // The kept objects in tree order, so that look-ups meet them early.
    std::function<void(const TMUZDataObject&)> gather = [&](const TMUZDataObject& module) {
        const TMUZDataObjectList* children = module.Children();
        for (int i = 0; children && i < children->Count(); ++i) {
            TMUZSimpleDataObject* child = children->Item(i);
            // A module that is not kept is not entered, so nothing below it reaches the selection.
            if (!kept.count(child))
                continue;
            selection.AddRef(child);
            if (auto* inner = dynamic_cast<const TMUZDataObject*>(child))
                gather(*inner);
        }
    };
    gather(root);

    TMURTreeWidgetSink sink(tree);
    sink.BeginUpdate();
    tree->clear();
    if (const TMUZDataObjectList* children = root.Children())
        for (int i = 0; i < children->Count(); ++i)
            children->Item(i)->AddToTreeViewSelected(sink, nullptr, selection, true, false);
    sink.EndUpdate();
}

void MURFillRegionsTree(QTreeWidget* tree, const TQORObjectList* regions,
                        const std::optional<std::vector<std::string>>& chosen)
{
    // Selecting rows would otherwise emit itemSelectionChanged for a choice the user did not make.
    // The blocker lasts until the function returns.
    const QSignalBlocker quiet(tree);
    tree->clear();
    // Both fill functions set decoration and focus explicitly, so either can follow the other on
    // the same tree.
    tree->setRootIsDecorated(false);
    tree->setAllColumnsShowFocus(true);
    for (int i = 0; regions && i < regions->Count(); ++i) {
        auto* region = dynamic_cast<TMUZSimpleDataObject*>(regions->Item(i));
        if (!region)
            continue;
        auto* node = new QTreeWidgetItem(tree, QStringList(Q(region->GetName())));
        SetItemObject(node, region);
        // The node must already be in the tree here: the tree holds the selection, and setSelected
        // on a loose item has no effect.
        node->setSelected(Chosen(chosen, region->ID));
    }
    ScrollToFirstSelected(tree);
}

void MURFillGroupsTree(QTreeWidget* tree, const TQORObjectList& groupLists,
                       const std::optional<std::vector<std::string>>& chosen)
{
    const QSignalBlocker quiet(tree);
    tree->clear();
    tree->setRootIsDecorated(true);
    tree->setAllColumnsShowFocus(false);
    for (int i = 0; i < groupLists.Count(); ++i) {
        auto* list = dynamic_cast<TMUZGroupList*>(groupLists.Item(i));
        if (!list)
            continue;
        auto* listNode = new QTreeWidgetItem(tree, QStringList(Q(list->GetName())));
        SetItemObject(listNode, list);
        for (int j = 0; j < list->Count(); ++j) {
            TMUZGroup* group = list->GetItem(j);
            auto* node = new QTreeWidgetItem(listNode, QStringList(Q(group->GetName())));
            SetItemObject(node, group);
            node->setSelected(Chosen(chosen, group->ID));
        }
        listNode->setExpanded(true);
    }
    ScrollToFirstSelected(tree);
}

// With nothing selected the result is an empty vector, which is not the same as a filter that was
// never chosen.
std::vector<std::string> MURSelectedFilterIDs(const QTreeWidget* tree)
{
    std::vector<std::string> ids;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree), QTreeWidgetItemIterator::Selected); *it; ++it)
        if (auto* object = dynamic_cast<TMUZSimpleDataObject*>(ItemObject(*it)))
            ids.push_back(object->ID);
    return ids;
}

// Example: the tree shows A, B, C, D, the elements are B, D, and A and C are selected. A goes in
// at 0, B matches at 1, C goes in at 2 and D matches at 3, giving A, B, C, D and the answer 2.
int MURMergeSelectedMedia(const QTreeWidget* available, TMURSubPar& subPar, QTreeWidgetItem* subParNode,
                          const TMURCreateMediaElem& create, const TMURMediaElemObject& elemObject)
{
    TMURSubElemList& elems = subPar.Elems();
    auto holds = [&](const TQORObject* object) {
        for (int i = 0; i < elems.Count(); ++i)
            if (elemObject(*elems.GetElem(i)) == object)
                return true;
        return false;
    };
    int cursor = 0; // the element the next new one goes before; Count(): at the end
    int added = 0;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(available)); *it; ++it) {
        auto* object = dynamic_cast<TMUZSimpleDataObject*>(ItemObject(*it));
        if (!object)
            continue;
        // An element already in step with the tree moves the cursor whether or not its node is
        // selected.
        if (cursor < elems.Count() && elemObject(*elems.GetElem(cursor)) == object) {
            ++cursor;
            continue;
        }
        // The scan of all elements comes last because it costs most; it catches a medium whose
        // element stands out of tree order.
        if (!SelectedOrUnderSelected(*it) || dynamic_cast<TMUZModule*>(object) || holds(object))
            continue;
        std::unique_ptr<TMURSubElem> elem = create(*object);
        if (!elem)
            continue;
        // Taken before the move, which leaves elem null.
        TMURSubElem* raw = elem.get();
        elems.Insert(cursor, std::move(elem));
        if (subParNode) {
            auto* node = new QTreeWidgetItem(QStringList((*it)->text(0)));
            SetItemObject(node, raw);
            // Qt ignores insertChild with an index past the end, so the index is capped at the
            // child count.
            subParNode->insertChild(std::min(cursor, subParNode->childCount()), node);
        }
        ++cursor;
        ++added;
    }
    return added;
}
