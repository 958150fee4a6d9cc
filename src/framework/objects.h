#pragma once
// Base classes of the model objects: objects copied through a virtual copy constructor,
// objects with an owner link, owning object lists, and class descriptors ("metaclasses")
// with a case-insensitive registry for creating objects by class name.
#include "framework/kernel.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

class TQORObjectList;
class TQORPersistent;

// Raised when an object is copied whose class has no copy of its own: a base class's copy
// would silently turn it into an object of the base class.
class EQORCopyOfDerivedClass : public EQORException {
public:
    explicit EQORCopyOfDerivedClass(const std::string& className);
};

class TQORObject {
public:
    TQORObject() = default;
    virtual ~TQORObject() = default;
    TQORObject(const TQORObject&) = delete;
    TQORObject& operator=(const TQORObject&) = delete;

    // A new object of the receiver's class as a copy of the receiver. Every descendant that
    // carries data overrides it; a copy never changes class, so the copy of a base class
    // raises EQORCopyOfDerivedClass for a receiver of a class derived from it.
    virtual std::unique_ptr<TQORObject> CreateCopy() const;

protected:
    // Raises EQORCopyOfDerivedClass unless the receiver is exactly of the class whose copy
    // runs (copier).
    void CheckCopiedAsItsOwnClass(const std::type_info& copier) const;
};

// The readable name of an object's class.
std::string ObjectClassName(const TQORObject& object);

// Copies an object through its virtual copy constructor and casts the copy back.
template <class T>
std::unique_ptr<T> CopyObject(const T& source)
{
    std::unique_ptr<TQORObject> copy = source.CreateCopy();
    T* typed = dynamic_cast<T*>(copy.get());
    if (!typed)
        return nullptr;
    copy.release();
    return std::unique_ptr<T>(typed);
}

class TQORPersistent : public TQORObject {
public:
    explicit TQORPersistent(TQORPersistent* owner = nullptr) : Owner_(owner) {}

    TQORPersistent* Owner() const { return Owner_; }
    std::unique_ptr<TQORObject> CreateCopy() const override;
    // Called by the grammar parser on every block object it appends to an object list.
    virtual void ReservedHook(TQORObjectList& list) { (void)list; }

protected:
    void SetOwner(TQORPersistent* owner) { Owner_ = owner; }

private:
    TQORPersistent* Owner_;
};

// A list of objects that owns and frees its items unless ownership is switched off.
class TQORObjectList : public TQORObject {
public:
    explicit TQORObjectList(bool ownsObjects = true) : OwnsObjects_(ownsObjects) {}
    ~TQORObjectList() override;

    // A copy of the same list class: a non-owning list shares the items, an owning one
    // copies each item through the item's own class. A derived list without a copy of its
    // own is refused (EQORCopyOfDerivedClass).
    std::unique_ptr<TQORObject> CreateCopy() const override;

    bool OwnsObjects() const { return OwnsObjects_; }
    void SetOwnsObjects(bool owns) { OwnsObjects_ = owns; }

    int Count() const { return static_cast<int>(Items_.size()); }
    bool Empty() const { return Items_.empty(); }
    TQORObject* Item(int index) const { return Items_.at(static_cast<size_t>(index)); }
    TQORObject* operator[](int index) const { return Item(index); }
    TQORObject* First() const { return Items_.empty() ? nullptr : Items_.front(); }
    TQORObject* Last() const { return Items_.empty() ? nullptr : Items_.back(); }

    // Adds an item the list takes over (an owning list frees it).
    int Add(std::unique_ptr<TQORObject> item);
    // Adds a reference: for lists that do not own their items, or to hand a raw item to an
    // owning list that then frees it.
    int AddRef(TQORObject* item);
    void Insert(int index, std::unique_ptr<TQORObject> item);
    void InsertRef(int index, TQORObject* item);
    int IndexOf(const TQORObject* item) const;
    // Removes the item at the index and frees it when the list owns its items.
    void Delete(int index);
    // Removes the first occurrence (freeing it when owned); returns its former index or -1.
    int Remove(const TQORObject* item);
    // Removes the item at the index without freeing it and hands it to the caller.
    std::unique_ptr<TQORObject> Extract(int index);
    // Removes every occurrence of the item, then frees it once when the list owns its items.
    void RemoveAndFree(TQORObject* item);
    void Clear();
    void Move(int from, int to);
    void Exchange(int a, int b);
    // Replaces the item at the index; the old one is freed when owned.
    void Put(int index, std::unique_ptr<TQORObject> item);
    void Reserve(int capacity) { Items_.reserve(static_cast<size_t>(capacity)); }
    // Stable sort with a "less" predicate.
    void Sort(const std::function<bool(const TQORObject*, const TQORObject*)>& less);

    std::vector<TQORObject*>::const_iterator begin() const { return Items_.begin(); }
    std::vector<TQORObject*>::const_iterator end() const { return Items_.end(); }

protected:
    // Fills this (empty) list as a copy of the source, as CreateCopy describes; descendants
    // use it in their own CreateCopy.
    void CopyItemsFrom(const TQORObjectList& source);

private:
    std::vector<TQORObject*> Items_;
    bool OwnsObjects_;
};

// A typed view over an object list whose items are all of class T (or descendants).
template <class T, class Base = TQORObjectList>
class TQORTypedList : public Base {
public:
    using Base::Base;
    T* Item(int index) const { return static_cast<T*>(Base::Item(index)); }
    T* operator[](int index) const { return Item(index); }
    T* First() const { return static_cast<T*>(Base::First()); }
    T* Last() const { return static_cast<T*>(Base::Last()); }
    T* AddNew(std::unique_ptr<T> item)
    {
        T* raw = item.get();
        Base::Add(std::unique_ptr<TQORObject>(item.release()));
        return raw;
    }
    // A derived list without a copy of its own is refused (EQORCopyOfDerivedClass).
    std::unique_ptr<TQORObject> CreateCopy() const override
    {
        this->CheckCopiedAsItsOwnClass(typeid(TQORTypedList));
        auto copy = std::make_unique<TQORTypedList>(this->OwnsObjects());
        copy->CopyItemsFrom(*this);
        return copy;
    }
};

// True when both lists are absent, or both hold the same references in the same order.
bool SameObjectLists(const TQORObjectList* a, const TQORObjectList* b);

// A class descriptor: the name, the parent class and a factory that creates an object with
// its owner. Families whose class-level answers are asked without an instance derive from it.
struct TQORClass {
    std::string Name;
    const TQORClass* Parent = nullptr;
    std::function<std::unique_ptr<TQORPersistent>(TQORPersistent* owner)> Factory;

    TQORClass() = default;
    TQORClass(std::string name, const TQORClass* parent,
              std::function<std::unique_ptr<TQORPersistent>(TQORPersistent*)> factory = {})
        : Name(std::move(name)), Parent(parent), Factory(std::move(factory)) {}
    virtual ~TQORClass() = default;

    bool InheritsFrom(const TQORClass* other) const;
    std::unique_ptr<TQORPersistent> Create(TQORPersistent* owner) const
    {
        return Factory ? Factory(owner) : nullptr;
    }
};

// Maps class names (or definition keys) to class descriptors, ignoring case.
class TQORClassRegistry {
public:
    // Registers under the class's name; a second registration of a name replaces the first.
    void Register(const TQORClass* cls);
    void Register(const std::string& key, const TQORClass* cls);
    void Unregister(const std::string& key);
    const TQORClass* Find(std::string_view key) const;
    const std::vector<std::pair<std::string, const TQORClass*>>& Entries() const { return Entries_; }

private:
    std::vector<std::pair<std::string, const TQORClass*>> Entries_;
};

// The registry of classes creatable by name (the grammar parser finds block classes here).
TQORClassRegistry& GetClassRegistry();
