/*
 * Implements copying by exact class, a pointer list with switchable ownership, and a lookup of
 * class descriptors by name. CreateCopy first checks that the object's dynamic class is the one
 * whose copy is running, and an owning list copies its items through the same call. List methods
 * that free an item take it out of the vector first, so its destructor no longer finds it there.
 * The registry holds plain pointers, so descriptors must outlive their entries.
 */
#include "framework/objects.h"

#include "framework/delphi.h"

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <stdexcept>

EQORCopyOfDerivedClass::EQORCopyOfDerivedClass(const std::string& className)
    : EQORException("<PLK>Nie można skopiować obiektu klasy %s: klasa nie ma własnej kopii."
                    "<ENU>An object of class %s cannot be copied: the class has no copy of its own.",
                    {className})
{
}

std::string ObjectClassName(const TQORObject& object)
{
    const char* mangled = typeid(object).name();
    int status = 0;
    // The demangler allocates its result with malloc, hence the free below; on failure the mangled
    // name is used and freeing null does nothing.
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && plain ? plain : mangled;
    std::free(plain);
    return name;
}

void TQORObject::CheckCopiedAsItsOwnClass(const std::type_info& copier) const
{
    if (typeid(*this) != copier)
        throw EQORCopyOfDerivedClass(ObjectClassName(*this));
}

std::unique_ptr<TQORObject> TQORObject::CreateCopy() const
{
    CheckCopiedAsItsOwnClass(typeid(TQORObject));
    return std::make_unique<TQORObject>();
}

std::unique_ptr<TQORObject> TQORPersistent::CreateCopy() const
{
    CheckCopiedAsItsOwnClass(typeid(TQORPersistent));
    return std::make_unique<TQORPersistent>();
}

TQORObjectList::~TQORObjectList() { Clear(); }

std::unique_ptr<TQORObject> TQORObjectList::CreateCopy() const
{
    CheckCopiedAsItsOwnClass(typeid(TQORObjectList));
    auto copy = std::make_unique<TQORObjectList>(OwnsObjects_);
    copy->CopyItemsFrom(*this);
    return copy;
}

void TQORObjectList::CopyItemsFrom(const TQORObjectList& source)
{
    Clear();
    // Ownership is set before items are added, so if an item's copy raises, the destructor frees
    // those made so far. Clear has already run, so the source must be another list.
    OwnsObjects_ = source.OwnsObjects_;
    Items_.reserve(source.Items_.size());
    for (TQORObject* item : source.Items_) {
        // A sharing list keeps null entries, an owning copy drops them: {x, null} copies to one
        // item.
        if (!OwnsObjects_) {
            Items_.push_back(item);
        } else if (item) {
            std::unique_ptr<TQORObject> c = item->CreateCopy();
            if (c)
                Items_.push_back(c.release());
        }
    }
}

int TQORObjectList::Add(std::unique_ptr<TQORObject> item)
{
    Items_.push_back(item.release());
    return Count() - 1;
}

int TQORObjectList::AddRef(TQORObject* item)
{
    Items_.push_back(item);
    return Count() - 1;
}

void TQORObjectList::Insert(int index, std::unique_ptr<TQORObject> item)
{
    // The smart pointer lets go only after the insertion worked; a bad index raises and the item
    // is still freed.
    InsertRef(index, item.get());
    item.release();
}

void TQORObjectList::InsertRef(int index, TQORObject* item)
{
    if (index < 0 || index > Count())
        throw std::out_of_range("TQORObjectList::Insert: index out of range");
    Items_.insert(Items_.begin() + index, item);
}

int TQORObjectList::IndexOf(const TQORObject* item) const
{
    auto it = std::find(Items_.begin(), Items_.end(), item);
    return it == Items_.end() ? -1 : static_cast<int>(it - Items_.begin());
}

void TQORObjectList::Delete(int index)
{
    TQORObject* item = Items_.at(static_cast<size_t>(index));
    Items_.erase(Items_.begin() + index);
    if (OwnsObjects_)
        delete item;
}

int TQORObjectList::Remove(const TQORObject* item)
{
    int i = IndexOf(item);
    if (i >= 0)
        Delete(i);
    return i;
}

std::unique_ptr<TQORObject> TQORObjectList::Extract(int index)
{
    TQORObject* item = Items_.at(static_cast<size_t>(index));
    Items_.erase(Items_.begin() + index);
    return std::unique_ptr<TQORObject>(item);
}

void TQORObjectList::RemoveAndFree(TQORObject* item)
{
    // Only an item the list actually held is freed: freeing a stranger would free an object
    // somebody else owns.
    auto it = std::remove(Items_.begin(), Items_.end(), item);
    // The kept items have moved forward: {a, b, a} without a becomes {b}, and a is deleted once
    // although held twice.
    const bool found = it != Items_.end();
    Items_.erase(it, Items_.end());
    if (found && OwnsObjects_)
        delete item;
}

void TQORObjectList::Clear()
{
    // Swapping empties the list before any destructor runs. Each slot is then deleted, so an
    // owning list must hold an object only once.
    std::vector<TQORObject*> items;
    items.swap(Items_);
    if (OwnsObjects_)
        for (TQORObject* item : items)
            delete item;
}

void TQORObjectList::Move(int from, int to)
{
    if (from == to)
        return;
    TQORObject* item = Items_.at(static_cast<size_t>(from));
    Items_.erase(Items_.begin() + from);
    // The target counts positions after the removal: moving 0 to 2 in {a, b, c} leaves {b, c},
    // then gives {b, c, a}. A bad target puts the item back before raising.
    if (to < 0 || to > Count()) {
        Items_.insert(Items_.begin() + from, item);
        throw std::out_of_range("TQORObjectList::Move: index out of range");
    }
    Items_.insert(Items_.begin() + to, item);
}

void TQORObjectList::Exchange(int a, int b)
{
    std::swap(Items_.at(static_cast<size_t>(a)), Items_.at(static_cast<size_t>(b)));
}

void TQORObjectList::Put(int index, std::unique_ptr<TQORObject> item)
{
    TQORObject*& slot = Items_.at(static_cast<size_t>(index));
    TQORObject* old = slot;
    slot = item.release();
    // Putting back the object already in the slot must not delete it.
    if (OwnsObjects_ && old != slot)
        delete old;
}

void TQORObjectList::Sort(const std::function<bool(const TQORObject*, const TQORObject*)>& less)
{
    std::stable_sort(Items_.begin(), Items_.end(), less);
}

bool SameObjectLists(const TQORObjectList* a, const TQORObjectList* b)
{
    if (!a || !b)
        return !a && !b;
    if (a->Count() != b->Count())
        return false;
    // Compares pointers, not contents, so a non-empty owning list differs from its own copy.
    for (int i = 0; i < a->Count(); ++i)
        if (a->Item(i) != b->Item(i))
            return false;
    return true;
}

bool TQORClass::InheritsFrom(const TQORClass* other) const
{
    // The walk starts at the class itself, so a class inherits from itself; a null argument gives
    // false.
    for (const TQORClass* c = this; c; c = c->Parent)
        if (c == other)
            return true;
    return false;
}


void TQORClassRegistry::Register(const TQORClass* cls) { Register(cls->Name, cls); }

void TQORClassRegistry::Register(const std::string& key, const TQORClass* cls)
{
    for (auto& e : Entries_)
        if (SameText(e.first, key)) {
            // Replacing in place keeps one entry per name, whatever its case, at its old position.
            e.second = cls;
            return;
        }
    Entries_.emplace_back(key, cls);
}

void TQORClassRegistry::Unregister(const std::string& key)
{
    Entries_.erase(std::remove_if(Entries_.begin(), Entries_.end(),
                                  [&](const auto& e) { return SameText(e.first, key); }),
                   Entries_.end());
}

const TQORClass* TQORClassRegistry::Find(std::string_view key) const
{
    for (const auto& e : Entries_)
        if (SameText(e.first, key))
            return e.second;
    return nullptr;
}

TQORClassRegistry& GetClassRegistry()
{
    // Built on the first call, so static initialisers can already register classes.
    static TQORClassRegistry registry;
    return registry;
}
