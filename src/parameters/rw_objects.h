#pragma once
// Read/write objects: everything the user defines, edits in a pane, keeps in definitions files
// and inside reports (analysis parameters, price lists, circulation data, chart templates).
// The base fixes their life cycle: creation for a survey, copying, reading the body of a "def"
// block, writing it back, a name that defaults to the kind's name, and the class-level answers
// asked without an instance through the class's metaclass.
//
// A concrete class declares its metaclass with QOR_RW_OBJECT(T) in its body and defines it
// with QOR_RW_OBJECT_IMPL(T, Parent) in its source. Its class answers are static functions of
// the class: GetFileKey (required), and IsAvailableInMode and HasComplexForm when it differs
// from its parent. Always ask them through the metaclass (obj.ClassType().GetFileKey()), so
// that the object's own class answers.
//
// Copies: every class that carries fields overrides CopyFrom, calls its parent's first and
// then copies its own. CreateCopy (a new object of the same class for the same survey, then
// CopyFrom) and AssignContent (CopyFrom on the existing object) both go through it.
#include "datakit/data_objects.h"
#include "framework/objects.h"

#include <functional>
#include <memory>
#include <string>

class TMUBSurvey;
class TMURRWObject;
class TMUVScanner;

// The metaclass of the read/write objects: the virtual constructor and the class answers.
class TMURRWObjectClass : public TQORClass {
public:
    using TFactory = std::function<std::unique_ptr<TMURRWObject>(TMUBSurvey* survey)>;

    TMURRWObjectClass(std::string name, const TQORClass* parent, TFactory factory = {});

    // A new object of the class for the survey; null for a class without instances.
    std::unique_ptr<TMURRWObject> Create(TMUBSurvey* survey) const;

    // The definition key of the class ("varList", "groupList", ...); empty for the base.
    virtual std::string GetFileKey() const;
    // Whether the class is offered in the survey mode; only mode 0 in the base.
    virtual bool IsAvailableInMode(int mode) const;
    // Whether the class has a complex pane besides the simple one.
    virtual bool HasComplexForm() const;

private:
    TFactory CreateFn_;
};

// The metaclass of T, answering through T's static class functions.
template <class T>
class TMURRWObjectClassOf : public TMURRWObjectClass {
public:
    TMURRWObjectClassOf(std::string name, const TQORClass* parent)
        : TMURRWObjectClass(std::move(name), parent, [](TMUBSurvey* survey) {
              return std::unique_ptr<TMURRWObject>(std::make_unique<T>(survey));
          })
    {
    }
    std::string GetFileKey() const override { return T::GetFileKey(); }
    bool IsAvailableInMode(int mode) const override { return T::IsAvailableInMode(mode); }
    bool HasComplexForm() const override { return T::HasComplexForm(); }
};

#define QOR_RW_OBJECT(T)                                                                       \
public:                                                                                        \
    static const TMURRWObjectClass& MetaClass();                                               \
    const TMURRWObjectClass& ClassType() const override { return MetaClass(); }

#define QOR_RW_OBJECT_IMPL(T, Parent)                                                          \
    const TMURRWObjectClass& T::MetaClass()                                                    \
    {                                                                                          \
        static const TMURRWObjectClassOf<T> cls(#T, &Parent::MetaClass());                    \
        return cls;                                                                            \
    }

class TMURRWObject : public TQORObject {
public:
    // The virtual constructor's work: the name is default, the survey is kept (not owned).
    explicit TMURRWObject(TMUBSurvey* survey);

    // The base's metaclass (it creates no objects) and the object's own one.
    static const TMURRWObjectClass& MetaClass();
    virtual const TMURRWObjectClass& ClassType() const;

    // A new object of the same class for the same survey holding a copy of every field;
    // null for a class without instances.
    std::unique_ptr<TQORObject> CreateCopy() const override;

    // Class answers of the base (see TMURRWObjectClass).
    static bool IsAvailableInMode(int mode) { return mode == 0; }
    static bool HasComplexForm() { return false; }

    // Adds the object's content under the parent node (null: at the top level); nothing here.
    virtual void AddToTree(TMUZObjectTreeSink& view, TMUZTreeNode* parentNode);
    // Called after the content was replaced, read or randomised; nothing here.
    virtual void ContentChanged();
    // Whether a written definition carries a "survey" statement; true here.
    virtual bool IsSurveySpecific() const;
    // The display caption: the name (GetName) here.
    virtual std::string GetCaption() const;
    // Called after the object was read from a definitions file; nothing here.
    virtual void AfterReadFromFile();
    // The help keyword of the object's dialog; empty here.
    virtual std::string GetHelpKeyword() const;
    // The name of the shared image list of its tree nodes: "Vars_ImageList" here.
    virtual std::string GetImageList() const;
    // Whether the object holds no choice; false here.
    virtual bool IsEmpty() const;
    // Re-initialises the object as a copy of the source (of the same class; another class
    // raises EQORException and changes nothing), then marks the name default again.
    virtual void AssignContent(const TMURRWObject& source);
    // The translated name of the kind ("Questions", "Target groups", ...).
    virtual std::string GetKindName() const = 0;
    // Tree hooks; nothing here.
    virtual void TreeNodeCollapsing(TMUZObjectTreeSink& view, TMUZTreeNode* node, bool& allow);
    virtual void TreeNodeExpanding(TMUZObjectTreeSink& view, TMUZTreeNode* node, bool& allow);
    // Reads the statements of the definition up to and including "end" ";"; nothing here
    // (ReadKeysToEnd is the common loop).
    virtual void ReadBody(TMUVScanner& scanner, TMUBSurvey* survey);
    // Reads one statement the object knows and answers true; otherwise answers false and
    // consumes nothing. The base knows "name".
    virtual bool ReadKey(TMUVScanner& scanner);
    // Called on the copy that is written to a definitions file; nothing here.
    virtual void BeforeWriteToFile();
    // Whether the object dialog shows and stores a name edit; false here.
    virtual bool HasEditableName() const;
    // Called after the owning parameter list changed; nothing here.
    virtual void ParListChanged();
    // Writes the statements of the definition at the indentation into a definition-language
    // buffer (Windows-1250, CR LF). The base writes "name" unless the name is default.
    virtual void WriteBody(std::string& out, int indent) const;

    // The name, or the kind's name while the name is default.
    std::string GetName() const;
    // Sets the name and clears NameIsDefault.
    void SetName(const std::string& name);

    bool NameIsDefault = true;
    // Set by the editing pane when the user changes the object.
    bool Modified = false;
    // The user's name; meaningful only while NameIsDefault is false.
    const std::string& Name() const { return Name_; }
    TMUBSurvey* Survey() const { return Survey_; }

protected:
    // Copies the fields of the source, which is of the object's own class.
    virtual void CopyFrom(const TMURRWObject& source);
    // The common body loop (MUZReadBlockKeys): ReadKey statement by statement until "end";
    // anything else is an unknown key and skipped, a nested block whole through its "end;".
    // Then "end" and ";" are consumed.
    void ReadKeysToEnd(TMUVScanner& scanner);

private:
    std::string Name_;
    TMUBSurvey* Survey_;
};
