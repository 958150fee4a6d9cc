#pragma once
// The common ground of the media modules (press, radio, television): the root object of a
// medium, the folders of its stations or titles, and the stations and titles themselves.
//
// The region lists, group lists and indicator catalogues these objects own are object
// lists of their own kinds; here they are held as owning object lists of the base class,
// and the medium that creates them reads them back through its own kinds.
#include "datakit/question_tree.h"
#include "datakit/read_helpers.h"
#include "framework/objects.h"

#include <memory>
#include <string>

// Checks of the typed lists of the media.
// EQORException "Index out of range" when the index lies outside the list.
void MUZCheckListIndex(const TQORObjectList& list, int index);
// EQORException "Invalid object type": a list holds an item of another kind than it serves.
[[noreturn]] void MUZThrowInvalidObjectType();
// The item as the kind T; MUZThrowInvalidObjectType when it is of another kind (or null).
template <class T>
T* MUZItemOfKind(TQORObject* item)
{
    if (auto* typed = dynamic_cast<T*>(item))
        return typed;
    MUZThrowInvalidObjectType();
}

// The class descriptor of a media indicator kind: the class with the row of class-level
// answers (TTraits) that the kind's virtual operations read, so that they never depend on
// the object. Each medium has its row type and an alias of this template
// (TMUZPressIndClass, TMUZRadioIndClass, TMUBTVIndClass).
template <class TTraits>
struct TMUZMediaIndClass : TQORClass {
    TMUZMediaIndClass(std::string name, const TQORClass* parent, const TTraits& traits)
        : TQORClass(std::move(name), parent), Traits(traits)
    {
    }
    TTraits Traits;
};

// The root of one medium of a survey.
class TMUZMedia : public TQORObject {
public:
    // Creates the empty list of group lists; the rest stays empty until the medium sets it.
    explicit TMUZMedia(TMUBSurveyBase* survey);
    ~TMUZMedia() override;

    // The question-tree module the medium's generated questions go under; not owned.
    TMUZModule* HookModule() const { return HookModule_; }
    void SetHookModule(TMUZModule* module) { HookModule_ = module; }

    // The region list; null when the medium has none.
    TQORObjectList* Regions() const { return Regions_.get(); }
    void SetRegions(std::unique_ptr<TQORObjectList> regions) { Regions_ = std::move(regions); }

    // The medium's root module (no parent); null until the medium creates it.
    TMUZModule* RootModule() const { return RootModule_.get(); }
    void SetRootModule(std::unique_ptr<TMUZModule> module) { RootModule_ = std::move(module); }

    TMUBSurveyBase* Survey() const { return Survey_; }

    // The indicator catalogue; null until the medium creates it.
    TQORObjectList* IndList() const { return IndList_.get(); }
    void SetIndList(std::unique_ptr<TQORObjectList> list) { IndList_ = std::move(list); }

    // The group lists, each an object list of its own.
    TQORObjectList& GroupLists() const { return *GroupLists_; }

private:
    TMUZModule* HookModule_ = nullptr;
    std::unique_ptr<TQORObjectList> Regions_;
    std::unique_ptr<TMUZModule> RootModule_;
    TMUBSurveyBase* Survey_;
    std::unique_ptr<TQORObjectList> IndList_;
    std::unique_ptr<TQORObjectList> GroupLists_;
};

// A folder of a medium's objects.
class TMUZMediaModule : public TMUZModule {
public:
    using TMUZModule::TMUZModule;
    std::unique_ptr<TQORObject> CreateCopy() const override;
};

// A station or a title, with the groups and regions it belongs to (null: no restriction).
class TMUZMediaObject : public TMUZDataObject {
public:
    using TMUZDataObject::TMUZDataObject;
    ~TMUZMediaObject() override;

    // A detached copy as for every data object; groups and regions are not copied.
    std::unique_ptr<TQORObject> CreateCopy() const override;

    TQORObjectList* Groups() const { return Groups_.get(); }
    void SetGroups(std::unique_ptr<TQORObjectList> groups) { Groups_ = std::move(groups); }
    TQORObjectList* Regions() const { return Regions_.get(); }
    void SetRegions(std::unique_ptr<TQORObjectList> regions) { Regions_ = std::move(regions); }

    // The node of a station or title, with the station image as its image and its selected
    // image.
    TMUZTreeNode* AddToTreeView(TMUZTreeViewSink& view, TMUZTreeNode* parentNode,
                                bool expanded) override;
    // The node when the object is in the selection; with whole, the whole object's node.
    // Otherwise nothing (null) unless IsSelected holds, then a plain node with the image.
    TMUZTreeNode* AddToTreeViewSelected(TMUZTreeViewSink& view, TMUZTreeNode* parentNode,
                                        const TQORObjectList& selection, bool expanded,
                                        bool whole) override;

private:
    std::unique_ptr<TQORObjectList> Groups_;
    std::unique_ptr<TQORObjectList> Regions_;
};

// ---------------------------------------------------------------------------------------
// Reading the station trees (radio and television)

// The first object of the class in the tree below (and including) obj, depth first, other
// than except, whose identifier equals the text ignoring case; null when none.
const TMUZSimpleDataObject* MUZFindOtherInTree(const TMUZSimpleDataObject& obj,
                                               const TMUZDataClassRef& cls, const std::string& id,
                                               const TMUZSimpleDataObject* except);
// Reads "id" into the object, in lower case, when it stands here; TMUBError_IDNotUnique at
// the identifier when another object of the class in the tree below root (null: no check)
// has it. False when "id" does not stand here.
bool MUZReadTreeID(TMUVScanner& scanner, TMUZSimpleDataObject& obj,
                   const TMUZSimpleDataObject* root, const TMUZDataClassRef& cls);

// "def module" or "def station" stands here: a new child of the parent, a TModule or a
// TStation, reads its block through read(child, defPos). A module that would lie too deep
// is reported and skipped; anything else after "def" is an unknown block.
template <class TModule, class TStation, class FRead>
void MUZReadStationTreeBlock(TMUVScanner& scanner, TMUZDataObject& parent, FRead&& read)
{
    const TQORTextPos defPos = scanner.Token()->StartPos();
    if (scanner.SkipDefStart("module")) {
        if (MUZSkipTooDeepBlock(scanner, parent, defPos))
            return;
        read(*static_cast<TModule*>(
                 parent.AddChild(std::make_unique<TModule>(parent.Survey(), &parent))),
             defPos);
    } else if (scanner.SkipDefStart("station")) {
        read(*static_cast<TStation*>(
                 parent.AddChild(std::make_unique<TStation>(parent.Survey(), &parent))),
             defPos);
    } else {
        MUZSkipUnknownDef(scanner);
    }
}

// Reads the body of a station folder's "module" block (the scanner after "def module"):
// nested blocks go to readDef; "id" unique among the objects of the class cls in the tree
// below root, "name", "nick", "info". A missing name is reported at the end.
template <class FDef>
void MUZReadStationModule(TMUVScanner& scanner, TMUZSimpleDataObject& module,
                          const TMUZSimpleDataObject* root, const TMUZDataClassRef& cls,
                          FDef&& readDef)
{
    MUZReadBlockStatements(
        scanner, readDef,
        [&] {
            return MUZReadTreeID(scanner, module, root, cls) || MUZReadObjectTexts(scanner, module);
        },
        [&] { MUZCheckNameDefined(scanner, module); });
}

// Reads the body of a "station" block (the scanner after "def station"): no nested blocks;
// "id" unique among the objects of the class cls in the tree below root, then the keys
// readKey takes (answering false for any other), "name", "nick", "info". A missing
// identifier or name is reported at the end.
template <class FKey>
void MUZReadStation(TMUVScanner& scanner, TMUZSimpleDataObject& station,
                    const TMUZSimpleDataObject* root, const TMUZDataClassRef& cls, FKey&& readKey)
{
    MUZReadBlockStatements(
        scanner, [&] { MUZSkipUnexpectedBlock(scanner); },
        [&] {
            return MUZReadTreeID(scanner, station, root, cls) || readKey() ||
                   MUZReadObjectTexts(scanner, station);
        },
        [&] { MUZCheckIDAndNameDefined(scanner, station); });
}
