/*
 * Implements the default life cycle of objects kept in definitions files. CreateCopy asks the
 * object's own metaclass for a blank instance and fills it through the virtual CopyFrom, which
 * AssignContent also uses on an existing object. When a definition is read, ReadKeysToEnd offers
 * its statements to the virtual ReadKey, and WriteBody puts out the one statement the base
 * understands. NameIsDefault ties these paths together, since it decides whether Name_ counts at
 * all.
 */
#include "parameters/rw_objects.h"

#include "datakit/read_helpers.h"
#include "deflang/def_scanner.h"
#include "deflang/writer.h"
#include "framework/kernel.h"

#include <typeinfo>

// ---------------------------------------------------------------------------------------
// Metaclass

TMURRWObjectClass::TMURRWObjectClass(std::string name, const TQORClass* parent, TFactory factory)
    : TQORClass(std::move(name), parent), CreateFn_(std::move(factory))
{
}

std::unique_ptr<TMURRWObject> TMURRWObjectClass::Create(TMUBSurvey* survey) const
{
    // A metaclass built without a factory holds an empty std::function, and calling that would
    // throw, so it answers null instead.
    return CreateFn_ ? CreateFn_(survey) : nullptr;
}

std::string TMURRWObjectClass::GetFileKey() const { return {}; }

bool TMURRWObjectClass::IsAvailableInMode(int mode) const { return TMURRWObject::IsAvailableInMode(mode); }

bool TMURRWObjectClass::HasComplexForm() const { return TMURRWObject::HasComplexForm(); }

// ---------------------------------------------------------------------------------------
// Read/write object

TMURRWObject::TMURRWObject(TMUBSurvey* survey) : Survey_(survey) {}

const TMURRWObjectClass& TMURRWObject::MetaClass()
{
    // Built on first use, so a derived metaclass can take its address as parent whatever the order
    // of static initialisation.
    static const TMURRWObjectClass cls("TMURRWObject", nullptr);
    return cls;
}

const TMURRWObjectClass& TMURRWObject::ClassType() const { return MetaClass(); }

std::unique_ptr<TQORObject> TMURRWObject::CreateCopy() const
{
    // ClassType is virtual, so the blank object has the source's class and overrides of CopyFrom
    // can cast the source to it.
    std::unique_ptr<TMURRWObject> copy = ClassType().Create(Survey_);
    if (!copy)
        return nullptr;
    copy->CopyFrom(*this);
    return copy;
}

void TMURRWObject::CopyFrom(const TMURRWObject& source)
{
    NameIsDefault = source.NameIsDefault;
    Modified = source.Modified;
    Name_ = source.Name_;
    Survey_ = source.Survey_;
}

void TMURRWObject::AddToTree(TMUZObjectTreeSink& view, TMUZTreeNode* parentNode)
{
    (void)view;
    (void)parentNode;
}

void TMURRWObject::ContentChanged() {}

bool TMURRWObject::IsSurveySpecific() const { return true; }

std::string TMURRWObject::GetCaption() const { return GetName(); }

void TMURRWObject::AfterReadFromFile() {}

std::string TMURRWObject::GetHelpKeyword() const { return {}; }

std::string TMURRWObject::GetImageList() const { return "Vars_ImageList"; }

bool TMURRWObject::IsEmpty() const { return false; }

void TMURRWObject::AssignContent(const TMURRWObject& source)
{
    // The dynamic types must match exactly; even an object of a derived class is refused, before
    // any field has changed.
    if (typeid(source) != typeid(*this))
        throw EQORException("<PLK>Nie można przypisać obiektu innej klasy.<ENU>Cannot assign an "
                            "object of another class.");
    // An override of CopyFrom may clear its own lists before reading the source, which would
    // destroy the content on self-assignment.
    if (&source != this)
        CopyFrom(source);
    // CopyFrom has just taken over the source's flag, so this must come after it.
    NameIsDefault = true;
}

void TMURRWObject::TreeNodeCollapsing(TMUZObjectTreeSink& view, TMUZTreeNode* node, bool& allow)
{
    (void)view;
    (void)node;
    (void)allow;
}

void TMURRWObject::TreeNodeExpanding(TMUZObjectTreeSink& view, TMUZTreeNode* node, bool& allow)
{
    (void)view;
    (void)node;
    (void)allow;
}

void TMURRWObject::ReadBody(TMUVScanner& scanner, TMUBSurvey* survey)
{
    (void)scanner;
    (void)survey;
}

bool TMURRWObject::ReadKey(TMUVScanner& scanner)
{
    std::string name;
    if (!scanner.ReadString("name", name, false, true))
        return false;
    SetName(name);
    return true;
}

void TMURRWObject::ReadKeysToEnd(TMUVScanner& scanner)
{
    MUZReadBlockKeys(scanner, [&] { return ReadKey(scanner); });
}

void TMURRWObject::BeforeWriteToFile() {}

bool TMURRWObject::HasEditableName() const { return false; }

void TMURRWObject::ParListChanged() {}

void TMURRWObject::WriteBody(std::string& out, int indent) const
{
    if (!NameIsDefault)
        WriteDefLineString(out, indent, "name", "", Name_);
}

std::string TMURRWObject::GetName() const { return NameIsDefault ? GetKindName() : Name_; }

void TMURRWObject::SetName(const std::string& name)
{
    Name_ = name;
    NameIsDefault = false;
}
