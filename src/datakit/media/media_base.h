#pragma once
// The common ground of the media modules (press, radio, television): the root object of a
// medium, the folders of its stations or titles, and the stations and titles themselves.
//
// The region lists, group lists and indicator catalogues these objects own are object
// lists of their own kinds; here they are held as owning object lists of the base class,
// and the medium that creates them reads them back through its own kinds.
#include "datakit/question_tree.h"
#include "framework/objects.h"

#include <memory>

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
