/*
 * Gives the objects of a survey definition their tree behaviour: translated texts, path names,
 * copies, look-ups and view entries. An object without children answers for itself, while one with
 * children does its own part first and then passes the call down for copies, look-ups and list
 * views. Raw bilingual fields go through TranslateText, which asks the survey for the language
 * manager at each call, so a change of language shows without touching the objects. The parent is
 * the owner link of the base class; children sit in an owning list created on first need.
 */
#include "datakit/data_objects.h"

#include "datakit/environ.h"
#include "deflang/def_scanner.h"
#include "framework/delphi.h"


// ---------------------------------------------------------------------------------------
// Survey and class references

const TQORLangManager* TMUBSurveyBase::GetLangManager() const
{
    TMUBEnviron* environ = GetEnviron();
    return environ ? &environ->LangManager() : nullptr;
}

// typeid yields the dynamic type, so an object of a class derived from Type fails here although
// Matches may accept it.
bool TMUZDataClassRef::IsExactly(const TMUZSimpleDataObject& obj) const
{
    return Type && typeid(obj) == *Type;
}

TMUZDataClassRef QuestionClassRef()
{
    // The virtual hook works with a mere forward declaration of the question class, which
    // dynamic_cast and typeid do not. AsQuestion is not const, hence the cast. With a null Type,
    // IsExactly is false even for a question.
    return TMUZDataClassRef{[](const TMUZSimpleDataObject& obj) {
                                return const_cast<TMUZSimpleDataObject&>(obj).AsQuestion() !=
                                       nullptr;
                            },
                            nullptr};
}

// ---------------------------------------------------------------------------------------
// TMUZSimpleDataObject

TMUZSimpleDataObject::TMUZSimpleDataObject(TMUBSurveyBase* survey, TMUZDataObject* parent)
    : TQORPersistent(parent), Survey_(survey)
{
}

std::unique_ptr<TQORObject> TMUZSimpleDataObject::CreateCopy() const
{
    // The copy has exactly this class, so a derived kind must override CreateCopy to keep its own
    // type and fields.
    auto copy = std::make_unique<TMUZSimpleDataObject>(Survey_, nullptr);
    copy->CopyContentFrom(*this);
    return copy;
}

void TMUZSimpleDataObject::CopyContentFrom(const TMUZSimpleDataObject& source)
{
    FileName = source.FileName;
    ID = source.ID;
    Info = source.Info;
    Name = source.Name;
    Nick = source.Nick;
    Survey_ = source.Survey_;
}

TMUZDataObject* TMUZSimpleDataObject::Parent() const
{
    // An owner that is not a data object gives null, which also ends the walk in FullText.
    return dynamic_cast<TMUZDataObject*>(Owner());
}

std::string TMUZSimpleDataObject::TranslateText(const std::string& text) const
{
    const TQORLangManager* lang = Survey_ ? Survey_->GetLangManager() : nullptr;
    return lang ? lang->TranslateCurrent(text) : text;
}

std::string TMUZSimpleDataObject::GetID() const { return ID; }

// Trimming follows translation, so it removes the blanks around the chosen language's part and not
// only those at the ends of the bilingual text.
std::string TMUZSimpleDataObject::GetInfo() const { return Trim(TranslateText(Info)); }

std::string TMUZSimpleDataObject::GetName() const { return TranslateText(Name); }

std::string TMUZSimpleDataObject::GetNick() const { return TranslateText(Nick); }

// The member pointer dispatches virtually, so a kind that overrides GetName or GetNick is
// respected. Example: "q1" with ShowPath lies in "B" with both flags, and "B" lies in "A" without
// flags. "B" is passed over, "A" is put in front, and the result is "A > q1".
std::string TMUZSimpleDataObject::FullText(std::string (TMUZSimpleDataObject::*part)() const) const
{
    std::string text = (this->*part)();
    const TMUZSimpleDataObject* current = this;
    while (current->ShowPath && current->Parent()) {
        current = current->Parent();
        // A skipped parent still becomes the current object, so its own ShowPath decides whether
        // the walk goes on. SkipInPath of the starting object is not consulted.
        if (!current->SkipInPath)
            text = (current->*part)() + " > " + text;
    }
    return text;
}

std::string TMUZSimpleDataObject::GetFullName() const
{
    return FullText(&TMUZSimpleDataObject::GetName);
}

std::string TMUZSimpleDataObject::GetFullNick() const
{
    return FullText(&TMUZSimpleDataObject::GetNick);
}

TMUZListItem* TMUZSimpleDataObject::AddToListView(TMUZListViewSink& view)
{
    return view.AddItem(GetName(), this);
}

TMUZTreeNode* TMUZSimpleDataObject::AddToTreeView(TMUZTreeViewSink& view,
                                                  TMUZTreeNode* parentNode, bool expanded)
{
    TMUZTreeNode* node = view.AddNode(parentNode, GetName(), this);
    view.SetExpanded(node, expanded);
    view.SetImageIndex(node, GetImageIndex());
    return node;
}

TMUZTreeNode* TMUZSimpleDataObject::AddToTreeViewSelected(TMUZTreeViewSink& view,
                                                          TMUZTreeNode* parentNode,
                                                          const TQORObjectList& selection,
                                                          bool expanded, bool whole)
{
    (void)whole;
    // A caller that uses the result as a parent node must test it first, because a null parent
    // means the top level.
    if (selection.IndexOf(this) < 0)
        return nullptr;
    return AddToTreeView(view, parentNode, expanded);
}

bool TMUZSimpleDataObject::IsSelected(const TQORObjectList& selection) const
{
    return selection.IndexOf(this) >= 0;
}

TMUZSimpleDataObject* TMUZSimpleDataObject::FindObject(const TMUZDataClassRef& cls,
                                                       const std::string& id)
{
    // The stored ID is compared, not GetID(), so overriding the getter does not change look-ups.
    // An empty id finds an object whose ID is empty.
    return cls.Matches(*this) && AnsiSameText(ID, id) ? this : nullptr;
}

int TMUZSimpleDataObject::GetImageIndex() const { return -1; }

const TQORPropTable& TMUZSimpleDataObject::Props()
{
    using TGetter = std::string (TMUZSimpleDataObject::*)() const;
    // TextProp binds the raw field, then only the reading side is replaced by the getter. A value
    // read this way is therefore translated and may differ from the stored bilingual text.
    auto prop = [](const char* name, TGetter getter, std::string TMUZSimpleDataObject::*field) {
        TQORPropInfo p = TextProp(name, field);
        p.GetText = [getter](const TQORObject& o) {
            return (static_cast<const TMUZSimpleDataObject&>(o).*getter)();
        };
        return p;
    };
    // Built on the first call and shared afterwards, so references to it stay valid.
    static const TQORPropTable table(
        "TMUZSimpleDataObject", nullptr,
        {prop("ID", &TMUZSimpleDataObject::GetID, &TMUZSimpleDataObject::ID),
         prop("Info", &TMUZSimpleDataObject::GetInfo, &TMUZSimpleDataObject::Info),
         prop("Nick", &TMUZSimpleDataObject::GetNick, &TMUZSimpleDataObject::Nick),
         prop("Name", &TMUZSimpleDataObject::GetName, &TMUZSimpleDataObject::Name)});
    return table;
}

// ---------------------------------------------------------------------------------------
// TMUZDataObjectList

std::unique_ptr<TQORObject> TMUZDataObjectList::CreateCopy() const
{
    auto copy = std::make_unique<TMUZDataObjectList>();
    // A new list owns its items by default, so the setting must be carried over for a source that
    // does not.
    copy->SetOwnsObjects(OwnsObjects());
    copy->CopyItemsFrom(*this);
    return copy;
}

TMUZSimpleDataObject* TMUZDataObjectList::FindObject(const TMUZDataClassRef& cls,
                                                     const std::string& id) const
{
    // Each item searches its own subtree before the next one is asked. With a module holding "q2"
    // followed by a sibling "q2" of the same class, the one inside the module is returned.
    for (int i = 0; i < Count(); ++i)
        if (TMUZSimpleDataObject* found = GetItem(i)->FindObject(cls, id))
            return found;
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// TMUZDataObject

TMUZDataObject::~TMUZDataObject() = default;

std::unique_ptr<TQORObject> TMUZDataObject::CreateCopy() const
{
    auto copy = std::make_unique<TMUZDataObject>(Survey(), nullptr);
    copy->CopyContentFrom(*this);
    return copy;
}

void TMUZDataObject::CopyContentFrom(const TMUZDataObject& source)
{
    TMUZSimpleDataObject::CopyContentFrom(source);
    // CreateCopy calls this on a new object, so a source without a list gives a copy without one.
    // The cloned children have no parent, so their full names consist of their own part alone.
    if (source.Children_)
        Children_ = CopyObject(*source.Children_);
}

TMUZListItem* TMUZDataObject::AddToListView(TMUZListViewSink& view)
{
    // The qualified call adds just this object's item; the loop then recurses through the virtual
    // method. Only the object's own item is returned.
    TMUZListItem* item = TMUZSimpleDataObject::AddToListView(view);
    if (Children_)
        for (int i = 0; i < Children_->Count(); ++i)
            Children_->GetItem(i)->AddToListView(view);
    return item;
}

TMUZTreeNode* TMUZDataObject::AddToTreeView(TMUZTreeViewSink& view, TMUZTreeNode* parentNode,
                                            bool expanded)
{
    TMUZTreeNode* node = TMUZSimpleDataObject::AddToTreeView(view, parentNode, expanded);
    // The parent has at least this child by now, so the expansion also takes effect in a tree
    // widget that ignores expanding an empty node.
    if (parentNode)
        view.SetExpanded(parentNode, expanded);
    return node;
}

TMUZSimpleDataObject* TMUZDataObject::FindObject(const TMUZDataClassRef& cls,
                                                 const std::string& id)
{
    // A matching object hides any descendant with the same identifier and class.
    if (TMUZSimpleDataObject* self = TMUZSimpleDataObject::FindObject(cls, id))
        return self;
    return Children_ ? Children_->FindObject(cls, id) : nullptr;
}

void TMUZDataObject::ReadBody(TMUVScanner& scanner, const TQORTextPos& pos, TMUZModule* root)
{
    (void)root;
    scanner.SkipDefinition(pos);
}

TMUZDataObjectList& TMUZDataObject::EnsureChildren()
{
    // Once this has run, Children() is no longer null but may be empty, so callers must allow for
    // both states.
    if (!Children_)
        Children_ = std::make_unique<TMUZDataObjectList>();
    return *Children_;
}

TMUZSimpleDataObject* TMUZDataObject::AddChild(std::unique_ptr<TMUZSimpleDataObject> child)
{
    // This does not set the child's parent link; pass this object to the child's constructor, or
    // its full name will stop at the child. The returned pointer is borrowed from the list.
    return EnsureChildren().AddNew(std::move(child));
}
