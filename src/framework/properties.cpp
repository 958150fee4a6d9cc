/*
 * Reads and writes an object's published properties by name, through the accessor functions held
 * in per-class tables. Each access finds the property in the object's table or its parents',
 * checks its kind, and then calls the getter or setter. Values are converted where the kinds allow
 * it, for example an enum to and from its identifier. A missing name, a wrong kind, a missing
 * setter or a bad value raises EQORProperty, except in the Find functions and the two list
 * getters, which answer null. CopyPropValue builds on the same setters, so a copy is checked like
 * a direct write.
 */
#include "framework/properties.h"

#include <charconv>

namespace {

// The place in each message is filled with the property's name.
const char* const MsgPropNotFound =
    "<PLK>Właściwość \"%s\" nie istnieje.<ENU>Property \"%s\" does not exist.";
const char* const MsgPropReadOnly =
    "<PLK>Właściwość \"%s\" jest tylko do odczytu.<ENU>Property \"%s\" is read-only.";
const char* const MsgPropType =
    "<PLK>Nieprawidłowy typ właściwości \"%s\".<ENU>Invalid property type: \"%s\".";

// Marked noreturn so that a switch may end in one of these calls without a return value after it.
[[noreturn]] void RaiseType(const TQORPropInfo& p) { throw EQORProperty(MsgPropType, {p.Name}); }
[[noreturn]] void RaiseReadOnly(const TQORPropInfo& p) { throw EQORProperty(MsgPropReadOnly, {p.Name}); }
[[noreturn]] void RaiseValue() { throw EQORProperty(InvalidPropValueText); }

// Accepts a decimal number only when it fills the whole text: "42" and "+42" give 42, while "",
// "+", " 42" and "42a" fail, as does a number beyond 64 bits.
bool ParseInt64(const std::string& text, std::int64_t& value)
{
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // from_chars accepts a minus sign but no plus sign, so the plus is stepped over here.
    if (first != last && *first == '+')
        ++first;
    auto [ptr, ec] = std::from_chars(first, last, value);
    return ec == std::errc() && ptr == last && first != last;
}

// An empty setter is what marks a property as read-only. Range checks are left to the callers,
// which know the kind.
void SetOrdChecked(const TQORPropInfo& p, TQORObject& obj, std::int64_t value)
{
    if (!p.SetOrd)
        RaiseReadOnly(p);
    p.SetOrd(obj, value);
}

} // namespace

int TQOREnumInfo::IndexOf(std::string_view name) const
{
    for (size_t i = 0; i < Names.size(); ++i)
        if (SameText(Names[i], std::string(name)))
            return static_cast<int>(i);
    // A valid index is never negative, so callers test for a value below zero.
    return -1;
}

std::string TQOREnumInfo::NameOf(std::int64_t value) const
{
    // An ordinal outside the names gives an empty text rather than an exception, so reading an
    // enum property does not fail on a stray value.
    if (value < 0 || value >= static_cast<std::int64_t>(Names.size()))
        return {};
    return Names[static_cast<size_t>(value)];
}

// The parent is kept as a plain pointer that Find follows, so the parent table must outlive this
// one.
TQORPropTable::TQORPropTable(std::string className, const TQORPropTable* parent,
                             std::vector<TQORPropInfo> props)
    : ClassName_(std::move(className)), Parent_(parent), Props_(std::move(props))
{
}

const TQORPropInfo* TQORPropTable::Find(std::string_view name) const
{
    const std::string wanted(name);
    // The class's own properties are searched before its parent's, so a property declared again in
    // a derived class hides the inherited one. The pointer returned points into the table and
    // lives as long as it does.
    for (const TQORPropTable* t = this; t; t = t->Parent_)
        for (const auto& p : t->Props_)
            if (SameText(p.Name, wanted))
                return &p;
    return nullptr;
}

const TQORPropTable* GetPropTable(const TQORObject& obj)
{
    // Publishing is optional: an object that does not implement IQORPublished has no table, and
    // every lookup on it finds nothing.
    const auto* published = dynamic_cast<const IQORPublished*>(&obj);
    return published ? &published->PublishedProps() : nullptr;
}

const TQORPropInfo* FindPropInfo(const TQORObject& obj, std::string_view name)
{
    const TQORPropTable* table = GetPropTable(obj);
    return table ? table->Find(name) : nullptr;
}

bool HasProp(const TQORObject& obj, std::string_view name) { return FindPropInfo(obj, name) != nullptr; }

// The raising form of FindPropInfo, used by accessors for which a missing property is an error.
const TQORPropInfo& GetPropInfo(const TQORObject& obj, std::string_view name)
{
    const TQORPropInfo* p = FindPropInfo(obj, name);
    if (!p)
        throw EQORProperty(MsgPropNotFound, {std::string(name)});
    return *p;
}

// Text, ordinal and enum properties have a text form here; sets, dates, objects and lists raise
// the type error.
std::string GetStrProp(const TQORObject& obj, std::string_view name)
{
    const TQORPropInfo& p = GetPropInfo(obj, name);
    switch (p.Kind) {
    case TQORPropKind::Text:
        return p.GetText(obj);
    case TQORPropKind::Ordinal:
        return std::to_string(p.GetOrd(obj));
    case TQORPropKind::Enum:
        return p.EnumType->NameOf(p.GetOrd(obj));
    default:
        RaiseType(p);
    }
}

void SetStrProp(TQORObject& obj, std::string_view name, const std::string& value)
{
    const TQORPropInfo& p = GetPropInfo(obj, name);
    switch (p.Kind) {
    case TQORPropKind::Text:
        if (!p.SetText)
            RaiseReadOnly(p);
        p.SetText(obj, value);
        return;
    case TQORPropKind::Ordinal: {
        std::int64_t n = 0;
        // The text is parsed before the setter is looked at, so bad text for a read-only property
        // reports the value, not the read-only state.
        if (!ParseInt64(value, n))
            RaiseValue();
        SetOrdChecked(p, obj, n);
        return;
    }
    case TQORPropKind::Enum: {
        const int index = p.EnumType->IndexOf(value);
        if (index < 0)
            RaiseValue();
        SetOrdChecked(p, obj, index);
        return;
    }
    default:
        RaiseType(p);
    }
}

std::int64_t GetOrdProp(const TQORObject& obj, std::string_view name)
{
    const TQORPropInfo& p = GetPropInfo(obj, name);
    // A set is returned as its bit mask and an enum as its index, without a check against the
    // names.
    if (p.Kind != TQORPropKind::Ordinal && p.Kind != TQORPropKind::Enum && p.Kind != TQORPropKind::Set)
        RaiseType(p);
    return p.GetOrd(obj);
}

// Sets are refused here although GetOrdProp reads them; they are changed through IncludeSetMember
// or CopyPropValue.
void SetOrdProp(TQORObject& obj, std::string_view name, std::int64_t value)
{
    const TQORPropInfo& p = GetPropInfo(obj, name);
    switch (p.Kind) {
    case TQORPropKind::Ordinal:
        SetOrdChecked(p, obj, value);
        return;
    case TQORPropKind::Enum:
        // With three names the values 0 to 2 pass; -1 and 3 raise the value error before the
        // setter is called.
        if (value < 0 || value >= static_cast<std::int64_t>(p.EnumType->Names.size()))
            RaiseValue();
        SetOrdChecked(p, obj, value);
        return;
    case TQORPropKind::Text:
        if (!p.SetText)
            RaiseReadOnly(p);
        // A text property receives the number in decimal, so 12 is stored as "12".
        p.SetText(obj, std::to_string(value));
        return;
    default:
        RaiseType(p);
    }
}

std::string GetEnumProp(const TQORObject& obj, std::string_view name)
{
    const TQORPropInfo& p = GetPropInfo(obj, name);
    if (p.Kind != TQORPropKind::Enum)
        RaiseType(p);
    return p.EnumType->NameOf(p.GetOrd(obj));
}

void SetEnumProp(TQORObject& obj, std::string_view name, const std::string& ident)
{
    const TQORPropInfo& p = GetPropInfo(obj, name);
    if (p.Kind != TQORPropKind::Enum)
        RaiseType(p);
    const int index = p.EnumType->IndexOf(ident);
    if (index < 0)
        RaiseValue();
    SetOrdChecked(p, obj, index);
}

std::int64_t GetSetProp(const TQORObject& obj, std::string_view name)
{
    const TQORPropInfo& p = GetPropInfo(obj, name);
    if (p.Kind != TQORPropKind::Set)
        RaiseType(p);
    return p.GetOrd(obj);
}

void IncludeSetMember(TQORObject& obj, std::string_view name, const std::string& ident)
{
    const TQORPropInfo& p = GetPropInfo(obj, name);
    if (p.Kind != TQORPropKind::Set)
        RaiseType(p);
    const int index = p.EnumType->IndexOf(ident);
    // A mask has 64 bits, and shifting by 64 or more would be undefined.
    if (index < 0 || index >= 64)
        RaiseValue();
    // The member's bit is added to those already set: with mask 1, the identifier at index 2 gives
    // 1 | 4 = 5. Including a member twice changes nothing. The work is done unsigned so that bit
    // 63 needs no signed shift.
    const auto mask = static_cast<std::uint64_t>(p.GetOrd(obj)) | (std::uint64_t{1} << index);
    SetOrdChecked(p, obj, static_cast<std::int64_t>(mask));
}

TDateTime GetDateProp(const TQORObject& obj, std::string_view name)
{
    const TQORPropInfo& p = GetPropInfo(obj, name);
    if (p.Kind != TQORPropKind::Date)
        RaiseType(p);
    return p.GetDate(obj);
}

void SetDateProp(TQORObject& obj, std::string_view name, TDateTime value)
{
    const TQORPropInfo& p = GetPropInfo(obj, name);
    if (p.Kind != TQORPropKind::Date)
        RaiseType(p);
    if (!p.SetDate)
        RaiseReadOnly(p);
    p.SetDate(obj, value);
}

TQORObject* GetObjectProp(TQORObject& obj, std::string_view name)
{
    const TQORPropInfo& p = GetPropInfo(obj, name);
    if (p.Kind != TQORPropKind::Object)
        RaiseType(p);
    return p.GetObject(obj);
}

// Takes ownership of the value. If a check raises, the object passed in is destroyed with the
// parameter and the property keeps what it had.
void SetObjectProp(TQORObject& obj, std::string_view name, std::unique_ptr<TQORObject> value)
{
    const TQORPropInfo& p = GetPropInfo(obj, name);
    if (p.Kind != TQORPropKind::Object)
        RaiseType(p);
    if (!p.SetObject)
        RaiseReadOnly(p);
    p.SetObject(obj, std::move(value));
}

// A missing property or one of another kind gives null instead of an exception, so callers can
// probe an object for a list.
TQORObjectList* GetObjectListProp(TQORObject& obj, std::string_view name)
{
    const TQORPropInfo* p = FindPropInfo(obj, name);
    if (!p || p->Kind != TQORPropKind::ObjectList)
        return nullptr;
    return p->GetList(obj);
}

TDynStringArr* GetStringListProp(TQORObject& obj, std::string_view name)
{
    const TQORPropInfo* p = FindPropInfo(obj, name);
    if (!p || p->Kind != TQORPropKind::StringList)
        return nullptr;
    return p->GetStrings(obj);
}

// Copies one property to the property of the same name in the target and returns whether a value
// was copied. The source's kind picks the route and the target's setter converts or raises. The
// target must have the property even when the answer turns out to be false, because the lookup
// comes first.
bool CopyPropValue(const TQORPropInfo& sourceProp, const TQORObject& source, TQORObject& target)
{
    const TQORPropInfo& p = GetPropInfo(target, sourceProp.Name);
    if (sourceProp.IsObjectKind() || p.IsObjectKind())
        return false;
    switch (sourceProp.Kind) {
    case TQORPropKind::Text:
        // Text is converted to the target's kind: "12" becomes 12 in an ordinal property, and an
        // identifier becomes its index in an enum.
        SetStrProp(target, p.Name, sourceProp.GetText(source));
        return true;
    case TQORPropKind::Ordinal:
        SetOrdProp(target, p.Name, sourceProp.GetOrd(source));
        return true;
    case TQORPropKind::Enum:
        if (p.Kind == TQORPropKind::Enum) // by identifier: the two types may differ
            SetEnumProp(target, p.Name, sourceProp.EnumType->NameOf(sourceProp.GetOrd(source)));
        else
            SetOrdProp(target, p.Name, sourceProp.GetOrd(source));
        return true;
    case TQORPropKind::Set:
        // The mask is copied bit for bit, by position and not by identifier, so both sets should
        // number their members alike.
        if (p.Kind != TQORPropKind::Set)
            RaiseType(p);
        SetOrdChecked(p, target, sourceProp.GetOrd(source));
        return true;
    case TQORPropKind::Date:
        SetDateProp(target, p.Name, sourceProp.GetDate(source));
        return true;
    default:
        return false;
    }
}

const TQORClass* FindClassByName(std::string_view className)
{
    return GetClassRegistry().Find(className);
}

std::unique_ptr<TQORPersistent> CreateObjectByClassName(std::string_view className,
                                                        TQORPersistent* owner)
{
    // An unknown class name gives null, which the caller must test for; otherwise the caller
    // receives the new object in a unique_ptr.
    const TQORClass* cls = FindClassByName(className);
    return cls ? cls->Create(owner) : nullptr;
}
