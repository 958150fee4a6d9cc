#pragma once
// The base classes of every object a survey definition declares (modules, questions,
// responses, axes, record sets, weights, waves, media objects...): identifier, bilingual
// name, nick and info, the owning survey, the place in a tree, look-up by class and
// identifier, and the entries that survey browsers put into list views and tree views.
//
// List views and tree views are reached through the sink interfaces below; the GUI layer
// adapts them to its widgets.
#include "deflang/messages.h"
#include "framework/kernel.h"
#include "framework/objects.h"
#include "framework/properties.h"

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>

class TMUBEnviron;
class TMUBRecsetCol;
class TMUBRecsetList;
class TMUBRespInPanels;
class TMUBResponseList;
class TMUVScanner;
class TMUZDataObject;
class TMUZModule;
class TMUZQuestion;
class TMUZResponse;
class TMUZSimpleDataObject;
class TQORLangManager;

// ---------------------------------------------------------------------------------------
// The survey as its data objects see it

// What the data objects and the question tree ask of the survey they belong to. The survey
// derives from it and answers from its environment and its survey info.
class TMUBSurveyBase : public TQORPersistent {
public:
    using TQORPersistent::TQORPersistent;

    // The survey environment, whose language manager translates the survey's texts; null
    // while the survey has none.
    virtual TMUBEnviron* GetEnviron() const = 0;
    // The namespace and the identifier of the survey (from the survey info).
    virtual std::string GetSurveyNamespace() const = 0;
    virtual std::string GetSurveyID() const = 0;
    // A new question with the parent as its parent, ready to read its block; the question
    // tree creates its questions only through this factory: a TMUZQuestion here (defined
    // with the questions, in datakit/questions.cpp). Null: the survey cannot read questions.
    virtual std::unique_ptr<TMUZDataObject> CreateQuestion(TMUZDataObject* parent);

    // The survey's language manager; null without an environment.
    const TQORLangManager* GetLangManager() const;

    // What questions and responses ask of the survey (defined with the responses, in
    // datakit/responses.cpp). The factories of responses and response lists: the plain kinds
    // here. A new reference to a column, with the respondent record set (item 0 of
    // GetRecsets) as the default record set.
    virtual std::unique_ptr<TMUZResponse> CreateResponse(TMUZDataObject* parent);
    virtual std::unique_ptr<TMUBResponseList> CreateResponseList(TMUZDataObject* parent);
    virtual std::unique_ptr<TMUBRecsetCol> CreateRecsetCol(const std::string& columnText);
    // The record sets (index 0: the respondents); null here.
    virtual const TMUBRecsetList* GetRecsets() const;
    // The join of the record set at the index (from 1 on) to the respondents; null here.
    virtual const TMUBRespInPanels* GetRespInPanels(int recsetIndex) const;
    // The strict check of response definitions; off here.
    virtual bool GetStrictCheck() const;
};

// ---------------------------------------------------------------------------------------
// Class references for the look-ups by class

// Stands for a data-object class: tells whether an object is of the class or descends from
// it, and whether it is of exactly that class.
struct TMUZDataClassRef {
    bool (*IsKindOf)(const TMUZSimpleDataObject& obj) = nullptr;
    const std::type_info* Type = nullptr; // null: no object is of exactly this class

    bool Matches(const TMUZSimpleDataObject& obj) const { return IsKindOf && IsKindOf(obj); }
    bool IsExactly(const TMUZSimpleDataObject& obj) const;
};

template <class T>
TMUZDataClassRef DataClassOf()
{
    return TMUZDataClassRef{
        [](const TMUZSimpleDataObject& obj) { return dynamic_cast<const T*>(&obj) != nullptr; },
        &typeid(T)};
}

// The class of questions, recognised through TMUZSimpleDataObject::AsQuestion.
TMUZDataClassRef QuestionClassRef();

// ---------------------------------------------------------------------------------------
// View sinks

struct TMUZListItem; // an item of a list view, opaque to the core
struct TMUZTreeNode; // a node of a tree view, opaque to the core

class TMUZListViewSink {
public:
    virtual ~TMUZListViewSink() = default;
    // Appends an item with the caption and the attached object and returns it.
    virtual TMUZListItem* AddItem(const std::string& caption, TMUZSimpleDataObject* data) = 0;
};

class TMUZTreeViewSink {
public:
    virtual ~TMUZTreeViewSink() = default;
    // Appends a node under the parent (null: at the top level) and returns it.
    virtual TMUZTreeNode* AddNode(TMUZTreeNode* parent, const std::string& caption,
                                  TMUZSimpleDataObject* data) = 0;
    virtual void SetExpanded(TMUZTreeNode* node, bool expanded) = 0;
    virtual void SetImageIndex(TMUZTreeNode* node, int index) = 0;
    virtual void SetSelectedIndex(TMUZTreeNode* node, int index) = 0;
    // Shows the shared images of the data objects (folders, question kinds).
    virtual void UseDataImages() = 0;
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
};

// A tree view whose nodes may carry any object (parameters, sub-parameters, expression nodes)
// besides data objects, and whose texts can change after the nodes were added.
class TMUZObjectTreeSink : public TMUZTreeViewSink {
public:
    // Appends a node under the parent (null: at the top level) and returns it.
    virtual TMUZTreeNode* AddObjectNode(TMUZTreeNode* parent, const std::string& caption,
                                        TQORObject* object) = 0;
    // The object a node carries (a data object added with AddNode included); null for none.
    virtual TQORObject* GetNodeObject(TMUZTreeNode* node) const = 0;
    virtual void SetNodeText(TMUZTreeNode* node, const std::string& text) = 0;
    virtual int GetImageIndex(TMUZTreeNode* node) const = 0;
};

// ---------------------------------------------------------------------------------------
// Data objects

class TMUZSimpleDataObject : public TQORPersistent {
public:
    // The parent becomes the owner link; the survey is not owned. Either may be null.
    TMUZSimpleDataObject(TMUBSurveyBase* survey, TMUZDataObject* parent);

    // A detached copy: texts and survey, no parent, both flags cleared.
    std::unique_ptr<TQORObject> CreateCopy() const override;

    virtual std::string GetID() const;
    // Info in the survey's current language, trimmed.
    virtual std::string GetInfo() const;
    // Name and nick in the survey's current language; without a survey the raw text.
    virtual std::string GetName() const;
    // The name preceded by the names of the parents reached while ShowPath holds:
    // "outer > inner > name"; parents with SkipInPath are passed over.
    virtual std::string GetFullName() const;
    virtual std::string GetNick() const;
    virtual std::string GetFullNick() const;
    virtual TMUZListItem* AddToListView(TMUZListViewSink& view);
    // A node under the parent node with the expansion and the image index.
    virtual TMUZTreeNode* AddToTreeView(TMUZTreeViewSink& view, TMUZTreeNode* parentNode,
                                        bool expanded);
    // As AddToTreeView when the object is in the selection; otherwise nothing (null).
    // Whole: modules add their complete subtree when they are selected themselves.
    virtual TMUZTreeNode* AddToTreeViewSelected(TMUZTreeViewSink& view, TMUZTreeNode* parentNode,
                                                const TQORObjectList& selection, bool expanded,
                                                bool whole);
    // Whether the object is in the selection (by identity).
    virtual bool IsSelected(const TQORObjectList& selection) const;
    // The object itself when it is of the class (or descends from it) and its identifier
    // equals the given one ignoring case; null otherwise.
    virtual TMUZSimpleDataObject* FindObject(const TMUZDataClassRef& cls, const std::string& id);
    // -1: no image.
    virtual int GetImageIndex() const;

    // Hooks of the questions: the object as a question (null for all other kinds), and
    // whether it is a grid question with more than one response axis.
    virtual TMUZQuestion* AsQuestion() { return nullptr; }
    virtual bool IsGridQuestion() const { return false; }

    TMUZDataObject* Parent() const;
    TMUBSurveyBase* Survey() const { return Survey_; }

    // The published properties "ID", "Info", "Nick" and "Name": read through the getters
    // above, written into the fields. Bindable kinds chain their own tables to it.
    static const TQORPropTable& Props();

    // Only kinds that name a file use it.
    std::string FileName;
    // Stored lower-cased by the definition readers; compared ignoring case.
    std::string ID;
    std::string Info; // bilingual
    std::string Name; // bilingual
    // Leaves this object's name and nick out of the full names of the objects below it.
    std::uint8_t SkipInPath = 0;
    // Continues this object's full name and full nick with its parent.
    std::uint8_t ShowPath = 0;
    std::string Nick; // bilingual

protected:
    // The part of a copy that every kind shares: texts and survey.
    void CopyContentFrom(const TMUZSimpleDataObject& source);
    // The text in the survey's current language (raw without a survey).
    std::string TranslateText(const std::string& text) const;

private:
    std::string FullText(std::string (TMUZSimpleDataObject::*part)() const) const;

    TMUBSurveyBase* Survey_;
};

// Ordered children of a data object; owns them.
class TMUZDataObjectList : public TQORTypedList<TMUZSimpleDataObject> {
public:
    TMUZDataObjectList() : TQORTypedList<TMUZSimpleDataObject>(true) {}
    std::unique_ptr<TQORObject> CreateCopy() const override;

    TMUZSimpleDataObject* GetItem(int index) const { return Item(index); }
    // The first answer of the items' FindObject in order (depth first); null when none.
    TMUZSimpleDataObject* FindObject(const TMUZDataClassRef& cls, const std::string& id) const;
};

class TMUZDataObject : public TMUZSimpleDataObject {
public:
    using TMUZSimpleDataObject::TMUZSimpleDataObject;
    ~TMUZDataObject() override;

    // The base copy and clones of the children (which keep no parent link).
    std::unique_ptr<TQORObject> CreateCopy() const override;
    // The object's own item, then the items of the children, flat.
    TMUZListItem* AddToListView(TMUZListViewSink& view) override;
    // The base node; with a parent node, the parent's expansion is set too. Children are
    // not added.
    TMUZTreeNode* AddToTreeView(TMUZTreeViewSink& view, TMUZTreeNode* parentNode,
                                bool expanded) override;
    // Itself when it matches, else the first match among its children, depth first.
    TMUZSimpleDataObject* FindObject(const TMUZDataClassRef& cls, const std::string& id) override;

    // Reads the body of the object's block; the kinds that form the question tree (modules,
    // questions) override it. Here the block is skipped.
    virtual void ReadBody(TMUVScanner& scanner, const TQORTextPos& pos, TMUZModule* root);

    // Null until a kind creates it.
    TMUZDataObjectList* Children() const { return Children_.get(); }
    // Creates an empty children list when there is none; returns it.
    TMUZDataObjectList& EnsureChildren();
    // Appends a child the object takes over; creates the children list when needed.
    TMUZSimpleDataObject* AddChild(std::unique_ptr<TMUZSimpleDataObject> child);

protected:
    void CopyContentFrom(const TMUZDataObject& source);

private:
    std::unique_ptr<TMUZDataObjectList> Children_;
};
