#pragma once
// Published properties: the few classes that the grammar parser binds definition blocks to
// declare a table of named properties with their kinds and accessors. Properties are found by
// name ignoring case, first in the object's own table and then along the parent tables.
// Values are read and written by name; enumerations and sets by their identifier texts.
//
// A bindable class implements IQORPublished and answers a table shared by all its objects:
//
//   const TQORPropTable& TMyThing::PublishedProps() const
//   {
//       static const TQORPropTable table("TMyThing", &TMyBase::Props(), {
//           TextProp("Name", &TMyThing::Name),
//           OrdinalProp("Hidden", &TMyThing::Hidden),
//       });
//       return table;
//   }
//
// Failed accesses (a property the object does not publish, a value of the wrong type, an
// identifier the enumeration lacks, a read-only property) raise EQORProperty with a bilingual
// message.
#include "framework/delphi.h"
#include "framework/kernel.h"
#include "framework/objects.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class EQORProperty : public EQORException {
public:
    using EQORException::EQORException;
};

// The message of a value that a property refuses.
inline constexpr const char* InvalidPropValueText =
    "<PLK>Nieprawidłowa wartość właściwości.<ENU>Invalid property value.";

enum class TQORPropKind {
    Text,       // std::string
    Ordinal,    // integers, booleans, byte flags
    Enum,       // an enumeration, written by its identifier
    Set,        // a set of enumeration members, a bit mask (bit n = member n)
    Date,       // a date-time (days since 1899-12-30)
    Object,     // an object the holder owns
    ObjectList, // an owning object list the holder keeps
    StringList  // a list of texts the holder keeps
};

// The identifiers of an enumeration type in the order of their ordinal values.
struct TQOREnumInfo {
    std::string TypeName;
    std::vector<std::string> Names;

    // The ordinal of the identifier (ignoring case), or -1.
    int IndexOf(std::string_view name) const;
    // The identifier of the ordinal; empty when out of range.
    std::string NameOf(std::int64_t value) const;
};

struct TQORPropInfo {
    using TGetText = std::function<std::string(const TQORObject&)>;
    using TSetText = std::function<void(TQORObject&, const std::string&)>;
    using TGetOrd = std::function<std::int64_t(const TQORObject&)>;
    using TSetOrd = std::function<void(TQORObject&, std::int64_t)>;
    using TGetDate = std::function<TDateTime(const TQORObject&)>;
    using TSetDate = std::function<void(TQORObject&, TDateTime)>;
    using TGetObject = std::function<TQORObject*(TQORObject&)>;
    using TSetObject = std::function<void(TQORObject&, std::unique_ptr<TQORObject>)>;
    // A copy of the source object (a new empty one when the source is null) owned by the
    // owner: the copy constructor of the property's class.
    using TCopyObject =
        std::function<std::unique_ptr<TQORObject>(const TQORObject* source, TQORPersistent* owner)>;
    using TGetList = std::function<TQORObjectList*(TQORObject&)>;
    using TGetStrings = std::function<TDynStringArr*(TQORObject&)>;

    std::string Name;
    TQORPropKind Kind = TQORPropKind::Text;
    // Enum and Set: the identifiers of the (member) type.
    const TQOREnumInfo* EnumType = nullptr;
    // Object: the class of the objects the property holds, when it is a persistent class.
    const TQORClass* ObjectClass = nullptr;

    // The accessors of the kind; a missing setter makes the property read-only.
    TGetText GetText;
    TSetText SetText;
    TGetOrd GetOrd; // Ordinal, Enum (the ordinal) and Set (the mask)
    TSetOrd SetOrd;
    TGetDate GetDate;
    TSetDate SetDate;
    TGetObject GetObject;
    TSetObject SetObject; // takes the object over and frees the one held before
    TCopyObject CopyObject;
    TGetList GetList;
    TGetStrings GetStrings;

    bool IsObjectKind() const
    {
        return Kind == TQORPropKind::Object || Kind == TQORPropKind::ObjectList ||
               Kind == TQORPropKind::StringList;
    }
};

// The published properties of one class, chained to the table of its parent class.
class TQORPropTable {
public:
    TQORPropTable(std::string className, const TQORPropTable* parent,
                  std::vector<TQORPropInfo> props);

    const std::string& ClassName() const { return ClassName_; }
    const TQORPropTable* Parent() const { return Parent_; }
    const std::vector<TQORPropInfo>& Props() const { return Props_; }

    // The property of the name (ignoring case) of this class or of one of its parents;
    // null when none.
    const TQORPropInfo* Find(std::string_view name) const;

private:
    std::string ClassName_;
    const TQORPropTable* Parent_;
    std::vector<TQORPropInfo> Props_;
};

// Implemented by every class whose objects the grammar parser binds to.
class IQORPublished {
public:
    virtual ~IQORPublished() = default;
    virtual const TQORPropTable& PublishedProps() const = 0;
};

// ---------------------------------------------------------------------------------------
// Declaring properties over data members (C is the holder class).

template <class C>
TQORPropInfo TextProp(std::string name, std::string C::*field)
{
    TQORPropInfo p;
    p.Name = std::move(name);
    p.Kind = TQORPropKind::Text;
    p.GetText = [field](const TQORObject& o) { return static_cast<const C&>(o).*field; };
    p.SetText = [field](TQORObject& o, const std::string& v) { static_cast<C&>(o).*field = v; };
    return p;
}

template <class C, class T>
TQORPropInfo OrdinalProp(std::string name, T C::*field)
{
    static_assert(std::is_integral_v<T>, "ordinal properties hold integers or booleans");
    TQORPropInfo p;
    p.Name = std::move(name);
    p.Kind = TQORPropKind::Ordinal;
    p.GetOrd = [field](const TQORObject& o) {
        return static_cast<std::int64_t>(static_cast<const C&>(o).*field);
    };
    p.SetOrd = [field](TQORObject& o, std::int64_t v) {
        if constexpr (std::is_same_v<T, bool>) {
            static_cast<C&>(o).*field = v != 0;
        } else {
            // A value the field cannot hold is refused rather than cut short.
            if (static_cast<std::int64_t>(static_cast<T>(v)) != v)
                throw EQORProperty(InvalidPropValueText);
            static_cast<C&>(o).*field = static_cast<T>(v);
        }
    };
    return p;
}

template <class C, class E>
TQORPropInfo EnumProp(std::string name, E C::*field, const TQOREnumInfo& type)
{
    TQORPropInfo p;
    p.Name = std::move(name);
    p.Kind = TQORPropKind::Enum;
    p.EnumType = &type;
    p.GetOrd = [field](const TQORObject& o) {
        return static_cast<std::int64_t>(static_cast<const C&>(o).*field);
    };
    p.SetOrd = [field](TQORObject& o, std::int64_t v) { static_cast<C&>(o).*field = static_cast<E>(v); };
    return p;
}

// A set held as a bit mask of an unsigned integer type; bit n stands for member n.
template <class C, class M>
TQORPropInfo SetProp(std::string name, M C::*field, const TQOREnumInfo& memberType)
{
    static_assert(std::is_unsigned_v<M>, "set properties hold unsigned bit masks");
    TQORPropInfo p;
    p.Name = std::move(name);
    p.Kind = TQORPropKind::Set;
    p.EnumType = &memberType;
    p.GetOrd = [field](const TQORObject& o) {
        return static_cast<std::int64_t>(static_cast<const C&>(o).*field);
    };
    p.SetOrd = [field](TQORObject& o, std::int64_t v) {
        if (static_cast<std::int64_t>(static_cast<M>(v)) != v)
            throw EQORProperty(InvalidPropValueText); // a member beyond the mask's width
        static_cast<C&>(o).*field = static_cast<M>(v);
    };
    return p;
}

template <class C>
TQORPropInfo DateProp(std::string name, TDateTime C::*field)
{
    TQORPropInfo p;
    p.Name = std::move(name);
    p.Kind = TQORPropKind::Date;
    p.GetDate = [field](const TQORObject& o) { return static_cast<const C&>(o).*field; };
    p.SetDate = [field](TQORObject& o, TDateTime v) { static_cast<C&>(o).*field = v; };
    return p;
}

// An owned object held in a unique_ptr. The copy function (optional) makes the copies that
// owned blocks inherit; without it the property is never copied.
template <class C, class O>
TQORPropInfo ObjectProp(std::string name, std::unique_ptr<O> C::*field,
                        const TQORClass* objectClass = nullptr,
                        TQORPropInfo::TCopyObject copy = {})
{
    TQORPropInfo p;
    p.Name = std::move(name);
    p.Kind = TQORPropKind::Object;
    p.ObjectClass = objectClass;
    p.GetObject = [field](TQORObject& o) -> TQORObject* { return (static_cast<C&>(o).*field).get(); };
    p.SetObject = [field](TQORObject& o, std::unique_ptr<TQORObject> v) {
        O* typed = dynamic_cast<O*>(v.get());
        if (v && !typed)
            throw EQORProperty(InvalidPropValueText);
        v.release();
        (static_cast<C&>(o).*field).reset(typed);
    };
    p.CopyObject = std::move(copy);
    return p;
}

// A read-only owning object list, held directly or in a unique_ptr.
template <class C, class L>
TQORPropInfo ObjectListProp(std::string name, L C::*field)
{
    TQORPropInfo p;
    p.Name = std::move(name);
    p.Kind = TQORPropKind::ObjectList;
    p.GetList = [field](TQORObject& o) -> TQORObjectList* {
        auto& held = static_cast<C&>(o).*field;
        if constexpr (std::is_base_of_v<TQORObjectList, L>)
            return &held;
        else
            return held.get();
    };
    return p;
}

// A read-only list of texts.
template <class C>
TQORPropInfo StringListProp(std::string name, TDynStringArr C::*field)
{
    TQORPropInfo p;
    p.Name = std::move(name);
    p.Kind = TQORPropKind::StringList;
    p.GetStrings = [field](TQORObject& o) { return &(static_cast<C&>(o).*field); };
    return p;
}

// ---------------------------------------------------------------------------------------
// Access by name

// The table of the object's class; null when the class publishes nothing.
const TQORPropTable* GetPropTable(const TQORObject& obj);
// The property of the name (ignoring case); null when the object does not publish it.
const TQORPropInfo* FindPropInfo(const TQORObject& obj, std::string_view name);
bool HasProp(const TQORObject& obj, std::string_view name);
// The property of the name; raises EQORProperty when the object does not publish it.
const TQORPropInfo& GetPropInfo(const TQORObject& obj, std::string_view name);

// Texts: text properties directly, ordinals as decimal numbers, enumerations by identifier.
std::string GetStrProp(const TQORObject& obj, std::string_view name);
void SetStrProp(TQORObject& obj, std::string_view name, const std::string& value);
// Integers into ordinal properties (and enumerations by ordinal, texts as decimal numbers).
std::int64_t GetOrdProp(const TQORObject& obj, std::string_view name);
void SetOrdProp(TQORObject& obj, std::string_view name, std::int64_t value);
// The identifier of an enumeration value; setting matches identifiers ignoring case.
std::string GetEnumProp(const TQORObject& obj, std::string_view name);
void SetEnumProp(TQORObject& obj, std::string_view name, const std::string& ident);
// Sets as bit masks; IncludeSetMember adds one member named by its identifier.
std::int64_t GetSetProp(const TQORObject& obj, std::string_view name);
void IncludeSetMember(TQORObject& obj, std::string_view name, const std::string& ident);
TDateTime GetDateProp(const TQORObject& obj, std::string_view name);
void SetDateProp(TQORObject& obj, std::string_view name, TDateTime value);
// Object properties: the held object (null when none); setting frees the object held before.
TQORObject* GetObjectProp(TQORObject& obj, std::string_view name);
void SetObjectProp(TQORObject& obj, std::string_view name, std::unique_ptr<TQORObject> value);
// The object list or the string list held by the property; null when the object does not
// publish a property of that name and kind.
TQORObjectList* GetObjectListProp(TQORObject& obj, std::string_view name);
TDynStringArr* GetStringListProp(TQORObject& obj, std::string_view name);

// Copies a value property (text, ordinal, enumeration, set, date) from one object to
// another that both publish it; false (nothing copied) for object properties.
bool CopyPropValue(const TQORPropInfo& sourceProp, const TQORObject& source, TQORObject& target);

// ---------------------------------------------------------------------------------------
// Classes by name

// The class registered under the name (ignoring case) in the class registry; null when none.
const TQORClass* FindClassByName(std::string_view className);
// A new object of the class registered under the name, created with its owner; null when no
// class of that name is registered or it has no factory.
std::unique_ptr<TQORPersistent> CreateObjectByClassName(std::string_view className,
                                                        TQORPersistent* owner);
