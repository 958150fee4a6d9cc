/*
 * Exercises access to object fields by property name through tables that two small test classes
 * publish. A lookup starts in the table of the object's own class and goes on to the parent's
 * table, ignoring letter case; the property found there converts and checks the value. The tests
 * cover reading and writing, lists and owned objects, the error messages, copying between objects,
 * and creating objects by registered class name.
 */
#include "framework/properties.h"

#include "support/lang_fixture.h"

#include <gtest/gtest.h>

namespace {

enum TColour { colRed, colGreen, colBlue };
const TQOREnumInfo ColourType{"TColour", {"colRed", "colGreen", "colBlue"}};
// Ten members are more than the eight bits of the Small field can hold, which the "m9" error case
// relies on.
const TQOREnumInfo TenType{"TTen", {"m0", "m1", "m2", "m3", "m4", "m5", "m6", "m7", "m8", "m9"}};

class TBase : public TQORPersistent, public IQORPublished {
public:
    using TQORPersistent::TQORPersistent;
    std::string Name;
    static const TQORPropTable& Props()
    {
        // Built once, on the first call, and then shared by all objects of the class; the null
        // pointer marks the end of the parent chain.
        static const TQORPropTable table("TBase", nullptr, {TextProp("Name", &TBase::Name)});
        return table;
    }
    // Being virtual, this gives the table of the object's real class even when the caller holds a
    // base reference.
    const TQORPropTable& PublishedProps() const override { return Props(); }
};

class TThing : public TBase {
public:
    using TBase::TBase;
    bool Hidden = false;
    int Count = 0;
    TColour Colour = colRed;
    // One bit per enum member, at the position of its ordinal: colRed is 1, colGreen 2, colBlue 4.
    std::uint8_t Colours = 0;
    std::uint8_t Small = 0;
    TDateTime When = 0;
    std::unique_ptr<TThing> Child;
    TQORObjectList ThingList;
    TDynStringArr WordList;
    std::string Fixed = "fixed";

    static const TQORPropTable& Props()
    {
        // Calling TBase::Props() here makes sure the parent's table is built before this one
        // refers to it.
        static const TQORPropTable table(
            "TThing", &TBase::Props(),
            {OrdinalProp("Hidden", &TThing::Hidden), OrdinalProp("Count", &TThing::Count),
             EnumProp("Colour", &TThing::Colour, ColourType),
             SetProp("ColourSet", &TThing::Colours, ColourType),
             SetProp("SmallSet", &TThing::Small, TenType), DateProp("When", &TThing::When),
             ObjectProp("Child", &TThing::Child), ObjectListProp("ThingList", &TThing::ThingList),
             StringListProp("WordList", &TThing::WordList),
             [] {
                 // With a getter but no setter, the property can be read as text while writing it
                 // raises the read-only error.
                 TQORPropInfo p;
                 p.Name = "Fixed";
                 // The cast is unchecked, so this table must be used with TThing objects alone.
                 p.GetText = [](const TQORObject& o) { return static_cast<const TThing&>(o).Fixed; };
                 return p;
             }()});
        return table;
    }
    const TQORPropTable& PublishedProps() const override { return Props(); }
};

TEST(Properties, ValuesAreReadAndWrittenByNameIgnoringCase)
{
    TThing t;
    SetStrProp(t, "NAME", "abc"); // found in the parent's table
    SetOrdProp(t, "hidden", 1);
    SetStrProp(t, "count", "42");
    SetEnumProp(t, "colour", "COLBLUE");
    IncludeSetMember(t, "ColourSet", "colgreen");
    IncludeSetMember(t, "ColourSet", "colBlue");
    SetDateProp(t, "When", 38108.0);

    EXPECT_EQ(t.Name, "abc");
    EXPECT_TRUE(t.Hidden);
    EXPECT_EQ(t.Count, 42);
    EXPECT_EQ(t.Colour, colBlue);
    // The two included members add up: 2 for colGreen plus 4 for colBlue.
    EXPECT_EQ(t.Colours, 6);
    EXPECT_EQ(t.When, 38108.0);
    EXPECT_EQ(GetStrProp(t, "Count"), "42");
    EXPECT_EQ(GetEnumProp(t, "Colour"), "colBlue");
    EXPECT_EQ(GetStrProp(t, "Colour"), "colBlue");
    EXPECT_EQ(GetSetProp(t, "colourset"), 6);
    EXPECT_EQ(GetStrProp(t, "Fixed"), "fixed");
}

TEST(Properties, ListsAndObjectsAreReachedThroughTheirProperties)
{
    TThing t;
    EXPECT_EQ(GetObjectListProp(t, "thinglist"), &t.ThingList);
    EXPECT_EQ(GetStringListProp(t, "WordList"), &t.WordList);
    // A property of another kind or an unknown name holds no list.
    EXPECT_EQ(GetObjectListProp(t, "WordList"), nullptr);
    EXPECT_EQ(GetStringListProp(t, "Nothing"), nullptr);

    EXPECT_EQ(GetObjectProp(t, "Child"), nullptr);
    // The property takes over ownership of the new object, which ends up in the unique_ptr field;
    // setting null below empties that field again.
    SetObjectProp(t, "child", std::make_unique<TThing>(&t));
    ASSERT_NE(t.Child, nullptr);
    EXPECT_EQ(GetObjectProp(t, "Child"), t.Child.get());
    SetObjectProp(t, "child", nullptr);
    EXPECT_EQ(t.Child, nullptr);
}

TEST(Properties, FailedAccessRaisesWithAMessageNamingTheProperty)
{
    ScopedLanguage lang("enu");
    TThing t;
    struct Case {
        const char* name;
        std::function<void()> access;
        const char* message;
    };
    // The lambdas share one object by reference and run later, in the loop. Several values sit
    // just past a limit: ordinal 3 follows colBlue, which is 2; 1LL << 40 does not fit an int; and
    // m9 would need bit 9 of an 8-bit mask. A TBase is refused for Child because the field holds
    // the derived TThing.
    const Case cases[] = {
        {"unknown", [&] { SetStrProp(t, "Colour2", "x"); }, "Property \"Colour2\" does not exist."},
        {"read-only", [&] { SetStrProp(t, "Fixed", "x"); }, "Property \"Fixed\" is read-only."},
        {"text into a date", [&] { SetStrProp(t, "When", "x"); }, "Invalid property type: \"When\"."},
        {"date into a text", [&] { SetDateProp(t, "Name", 1.0); }, "Invalid property type: \"Name\"."},
        {"unknown identifier", [&] { SetEnumProp(t, "Colour", "colPink"); }, "Invalid property value."},
        {"ordinal out of range", [&] { SetOrdProp(t, "Colour", 3); }, "Invalid property value."},
        {"not a number", [&] { SetStrProp(t, "Count", "4x"); }, "Invalid property value."},
        {"unknown set member", [&] { IncludeSetMember(t, "ColourSet", "red"); }, "Invalid property value."},
        {"too large for the field", [&] { SetOrdProp(t, "Count", 1LL << 40); }, "Invalid property value."},
        {"a set member beyond the mask", [&] { IncludeSetMember(t, "SmallSet", "m9"); },
         "Invalid property value."},
        {"wrong object class", [&] { SetObjectProp(t, "Child", std::make_unique<TBase>()); },
         "Invalid property value."},
        {"object into a list", [&] { SetObjectProp(t, "ThingList", nullptr); },
         "Invalid property type: \"ThingList\"."},
    };
    for (const auto& c : cases) {
        try {
            c.access();
            // Reached when the access did not throw; the loop still goes on to the remaining
            // cases.
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const EQORProperty& e) {
            EXPECT_STREQ(e.what(), c.message) << c.name;
        }
    }
    // The fields keep their initial values, so a rejected write must not change anything before it
    // raises.
    EXPECT_EQ(t.Colour, colRed);
    EXPECT_EQ(t.Count, 0);
    EXPECT_EQ(t.Colours, 0);
    EXPECT_EQ(t.Small, 0);
}

TEST(Properties, ValueCopiesGoByIdentifierAndLeaveObjectsAlone)
{
    TThing a, b;
    a.Name = "n";
    a.Colour = colGreen;
    // 5 is 1 + 4, that is colRed and colBlue.
    a.Colours = 5;
    a.When = 2.5;
    a.WordList = {"x"};
    for (const char* name : {"Name", "Colour", "ColourSet", "When"})
        EXPECT_TRUE(CopyPropValue(*FindPropInfo(a, name), a, b)) << name;
    // A list is not copied as a value: the call reports false and the target list stays empty.
    EXPECT_FALSE(CopyPropValue(*FindPropInfo(a, "WordList"), a, b));
    EXPECT_EQ(b.Name, "n");
    EXPECT_EQ(b.Colour, colGreen);
    EXPECT_EQ(b.Colours, 5);
    EXPECT_EQ(b.When, 2.5);
    EXPECT_TRUE(b.WordList.empty());
}

TEST(Properties, ObjectsAreCreatedByRegisteredClassNameWithTheirOwner)
{
    const TQORClass thingClass("TPropTestThing", nullptr,
                               [](TQORPersistent* owner) { return std::make_unique<TThing>(owner); });
    // The registry is given the address of a local object, so the class has to be unregistered
    // before this test returns. That is done ahead of the ASSERT, which could leave the function
    // early.
    GetClassRegistry().Register(&thingClass);
    TThing owner;
    auto created = CreateObjectByClassName("tproptestTHING", &owner);
    GetClassRegistry().Unregister("TPropTestThing");

    ASSERT_NE(created, nullptr);
    EXPECT_NE(dynamic_cast<TThing*>(created.get()), nullptr);
    EXPECT_EQ(created->Owner(), &owner);
    // Once unregistered, the name gives null rather than an exception.
    EXPECT_EQ(CreateObjectByClassName("TPropTestThing", &owner), nullptr);
    EXPECT_EQ(GetPropTable(TQORObject()), nullptr);
}

} // namespace
