/*
 * Holds the behaviour that the media share: checked access to their lists, copying and tree
 * display of folders and stations, and the reading of identifiers that must be unique within a
 * tree. A medium owns its root module, regions, indicators and group lists, and tears them down in
 * a fixed order. While a station tree is parsed, the identifier reader stores the new identifier
 * and then searches the tree from its root for another object that has it.
 */
#include "datakit/media/media_base.h"

#include "datakit/datakit_messages.h"
#include "deflang/def_scanner.h"
#include "framework/delphi.h"
#include "framework/kernel.h"

void MUZCheckListIndex(const TQORObjectList& list, int index)
{
    // With three items the indexes 0 to 2 pass; an empty list refuses any index.
    if (index < 0 || index >= list.Count())
        throw EQORException("<PLK>Indeks poza zakresem: %s.<ENU>Index out of range: %s.",
                            {IntToStr(index)});
}

void MUZThrowInvalidObjectType()
{
    throw EQORException("<PLK>Nieprawidłowy typ obiektu.<ENU>Invalid object type.");
}

// ---------------------------------------------------------------------------------------
// TMUZMedia

TMUZMedia::TMUZMedia(TMUBSurveyBase* survey)
    : Survey_(survey), GroupLists_(std::make_unique<TQORObjectList>(true))
{
}

// Left alone, the members would be destroyed in reverse order of declaration, GroupLists_ and
// IndList_ before RootModule_. The explicit resets are what keeps the module's objects from
// outliving the lists.
TMUZMedia::~TMUZMedia()
{
    // The root module goes first: its objects may refer to the regions and groups.
    RootModule_.reset();
    Regions_.reset();
    IndList_.reset();
    GroupLists_.reset();
}

// ---------------------------------------------------------------------------------------
// TMUZMediaModule

std::unique_ptr<TQORObject> TMUZMediaModule::CreateCopy() const
{
    // The copy shares the survey pointer but gets no parent, so it stands outside the tree.
    auto copy = std::make_unique<TMUZMediaModule>(Survey(), nullptr);
    copy->CopyContentFrom(*this);
    return copy;
}

// ---------------------------------------------------------------------------------------
// TMUZMediaObject

namespace {

// The image of stations and titles in the tree views.
constexpr int StationImageIndex = 1;

} // namespace

TMUZMediaObject::~TMUZMediaObject() = default;

std::unique_ptr<TQORObject> TMUZMediaObject::CreateCopy() const
{
    auto copy = std::make_unique<TMUZMediaObject>(Survey(), nullptr);
    copy->CopyContentFrom(*this);
    return copy;
}

TMUZTreeNode* TMUZMediaObject::AddToTreeView(TMUZTreeViewSink& view, TMUZTreeNode* parentNode,
                                             bool expanded)
{
    TMUZTreeNode* node = TMUZDataObject::AddToTreeView(view, parentNode, expanded);
    view.SetImageIndex(node, StationImageIndex);
    view.SetSelectedIndex(node, StationImageIndex);
    return node;
}

TMUZTreeNode* TMUZMediaObject::AddToTreeViewSelected(TMUZTreeViewSink& view,
                                                     TMUZTreeNode* parentNode,
                                                     const TQORObjectList& selection,
                                                     bool expanded, bool whole)
{
    const bool inSelection = selection.IndexOf(this) >= 0;
    if (whole && inSelection)
        return AddToTreeView(view, parentNode, expanded);
    // IsSelected decides in two cases: a whole object that is not itself in the selection, and a
    // partial one that is not. An object in the selection with whole false skips the test and gets
    // the plain node.
    if ((whole || !inSelection) && !IsSelected(selection))
        return nullptr;
    TMUZTreeNode* node = view.AddNode(parentNode, GetName(), this);
    view.SetImageIndex(node, StationImageIndex);
    view.SetSelectedIndex(node, StationImageIndex);
    return node;
}

// ---------------------------------------------------------------------------------------
// Reading helpers of the station trees

const TMUZSimpleDataObject* MUZFindOtherInTree(const TMUZSimpleDataObject& obj,
                                               const TMUZDataClassRef& cls, const std::string& id,
                                               const TMUZSimpleDataObject* except)
{
    // The object itself is tested before its children. Being the exception rules out only that
    // object; the search still goes down into its children.
    if (&obj != except && cls.Matches(obj) && AnsiSameText(obj.ID, id))
        return &obj;
    // Objects that are no TMUZDataObject, or whose child list is null, end the descent here.
    if (auto* data = dynamic_cast<const TMUZDataObject*>(&obj))
        if (const TMUZDataObjectList* children = data->Children())
            for (int i = 0; i < children->Count(); ++i)
                if (const TMUZSimpleDataObject* found =
                        MUZFindOtherInTree(*children->GetItem(i), cls, id, except))
                    return found;
    return nullptr;
}

bool MUZReadTreeID(TMUVScanner& scanner, TMUZSimpleDataObject& obj,
                   const TMUZSimpleDataObject* root, const TMUZDataClassRef& cls)
{
    if (!MUZKeyStandsHere(scanner, "id"))
        return false;
    std::string id;
    // When no identifier can be read, the old ID stays, yet the result is still true because the
    // key did stand here and the caller must not try it as another one.
    if (scanner.ReadIdentifier("id", id)) {
        obj.ID = AnsiLowerCase(id);
        // The ID is already stored, so obj has to be excluded or it would match itself. A
        // duplicate is reported but kept: a second "News" leaves both objects with "news".
        if (root && MUZFindOtherInTree(*root, cls, obj.ID, &obj))
            scanner.AddMsgAt(TMUBError_IDNotUnique, MUZStartOfLastToken(scanner));
    }
    return true;
}
