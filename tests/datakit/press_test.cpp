// The press section: regions and groups, press modules and titles with their checks, the
// press's "indicators" block, shared columns, and the questions the indicators generate.
#include "datakit/media/press.h"
#include "kit_fixture.h"
#include "datakit/media/press_inds.h"
#include "datakit/question_tree.h"
#include "datakit/questions.h"
#include "datakit/media/regions.h"
#include "datakit/responses.h"
#include "datakit/survey.h"
#include "datakit/waves.h"
#include "datakit/weights.h"
#include "deflang/def_scanner.h"
#include "deflang/messages.h"
#include "framework/strutils.h"
#include "support/example_survey.h"
#include "support/lang_fixture.h"
#include "support/msg_dump.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Counts errors alone; warnings do not make this true. Tests that want no message at all compare
// the message names instead.
bool HasErrors(const TQORMsgList& msgs)
{
    return msgs.CountOfKinds({&TQORMsgKind_Error}) > 0;
}

// Joins with single spaces, and an empty list gives "", so an expected value of "" means that
// nothing was found.
std::string Join(const std::vector<std::string>& items)
{
    std::string s;
    for (const std::string& item : items)
        s += (s.empty() ? "" : " ") + item;
    return s;
}

// A survey site with a question tree holding the module "media", a folder and the names of
// the respondent columns.
class TTestSite : public TMUZPressSite {
public:
    // The tree starts with one child, the module "media", which the sections under test name as
    // their hook.
    TTestSite() : Root(std::make_unique<TMUZModule>(nullptr, nullptr))
    {
        auto media = std::make_unique<TMUZModule>(nullptr, Root.get());
        media->ID = "media";
        Root->AddChild(std::move(media));
    }

    // The site keeps ownership of the tree; callers get a plain pointer.
    TMUZModule* GetQuestionRoot() const override { return Root.get(); }
    std::string GetDirectory() const override { return Directory; }
    bool GetStrictCheck() const override { return Strict; }
    std::unique_ptr<TMUBRecsetCol> CreateRecsetCol(const std::string& columnText) override
    {
        return NewRecsetCol(nullptr, columnText);
    }
    std::unique_ptr<TMUBResponseList> CreateResponseList(TMUZDataObject* parent) override
    {
        return NewResponseList(nullptr, parent);
    }
    // Answers an existing but empty list when nothing matches. The names come out in the order of
    // Columns, not sorted.
    std::optional<TDynStringArr> GetColumnsMatching(const std::string& mask) const override
    {
        TDynStringArr names;
        for (const std::string& name : Columns)
            if (MatchWildcard(name, mask, true, false))
                names.push_back(name);
        return names;
    }

    // Relies on the constructor having added "media" as the first child, which makes the unchecked
    // cast valid.
    TMUZModule& Media() const { return *static_cast<TMUZModule*>(Root->Children()->GetItem(0)); }

    // The fields are open so that a test can fill in the folder, the strict check and the column
    // names before the section is read.
    std::unique_ptr<TMUZModule> Root;
    std::string Directory;
    bool Strict = false;
    std::vector<std::string> Columns;
};

struct TPressRead {
    TQORMsgList Msgs;
    // Points into the site that the press owns, so it is valid only as long as Press is.
    TTestSite* Site = nullptr;
    std::unique_ptr<TMUZPress> Press;
    bool Stopped = false;
};

// Reads the body of a press section (the text after "def press"), then collects the
// indicators' columns and adds their questions, as a survey does.
std::unique_ptr<TPressRead> ReadPress(const std::string& body,
                                      const std::function<void(TTestSite&)>& setUp = {})
{
    auto result = std::make_unique<TPressRead>();
    auto site = std::make_unique<TTestSite>();
    // Runs before the press gets the site, so the settings are in place for the whole reading.
    if (setUp)
        setUp(*site);
    // The pointer has to be taken before the site is moved into the press.
    result->Site = site.get();
    result->Press = std::make_unique<TMUZPress>(nullptr, std::move(site));
    result->Stopped = ReadText(body, result->Msgs, [&](TMUVScanner& scanner) {
        // The order matters: the section must be complete before the shared columns are collected,
        // and the questions take over those columns. If the reading breaks off, the later steps
        // are not reached.
        result->Press->Read(scanner, MakeTextPos(1, 1, 1));
        result->Press->CheckIndicatorColumns(scanner);
        result->Press->InitIndicatorQuestions();
    });
    return result;
}

// Searches from the root of the press tree, so titles inside modules are found as well. The result
// is null when there is no such title.
TMUZPressTitle* FindTitle(const TMUZPress& press, const std::string& id)
{
    return dynamic_cast<TMUZPressTitle*>(
        press.PressRoot().FindObject(DataClassOf<TMUZPressTitle>(), id));
}

// The keys of the list's items joined by spaces, or the word for no list.
template <class TList, class TKey>
std::string Keys(const TList* list, const char* none, TKey key)
{
    // Tells a missing list from an empty one: the first gives the word passed in, the second gives
    // "".
    if (!list)
        return none;
    std::vector<std::string> keys;
    for (int i = 0; i < list->Count(); ++i)
        keys.push_back(key(*list->GetItem(i)));
    return Join(keys);
}

// For a title, no list means that it is not limited to certain regions, hence the word "all". An
// empty list is something else and gives "".
std::string RegionIDs(const TMUZRegionList* list)
{
    return Keys(list, "all", [](const auto& item) { return item.ID; });
}

std::string GroupIDs(const TMUZGroupList* list)
{
    return Keys(list, "all", [](const auto& item) { return item.ID; });
}

// "none" means that the object has no column list, while "" means that it has a list without
// columns.
std::string ColumnNames(const TMUBRecsetColList* cols)
{
    return Keys(cols, "none", [](const auto& item) { return item.Name(); });
}

// The generated tree below a module: modules as name{...}, questions as
// id[response(code;columns)...].
std::string DumpGenerated(const TMUZDataObject& module)
{
    // Collects one text per child and calls itself for modules, so the nesting of braces mirrors
    // the tree. For example, "M{press.eval.a[good(1;ev_a)]}" is a module M with one question that
    // has one response.
    std::vector<std::string> parts;
    const TMUZDataObjectList* children = module.Children();
    // A module without children may have no child list at all, so the pointer is part of the
    // loop's condition.
    for (int i = 0; children && i < children->Count(); ++i) {
        TMUZSimpleDataObject* child = children->GetItem(i);
        if (auto* q = dynamic_cast<TMUZQuestion*>(child)) {
            std::string s = q->ID + "[";
            TMUBResponseList& responses = q->Responses();
            for (int r = 0; r < responses.GetCount(); ++r) {
                TMUZResponse* resp = responses.GetResponse(r);
                if (!resp)
                    continue;
                s += (r ? " " : "") + resp->ID + "(";
                // A response without a single code, such as a numeric one, shows "-". The cast
                // drops any fraction of the code.
                s += resp->SingleCode ? std::to_string(static_cast<int>(resp->CodeValue)) : "-";
                s += ";" + ColumnNames(resp->Columns.get()) + ")";
            }
            parts.push_back(s + "]");
        } else if (auto* m = dynamic_cast<TMUZDataObject*>(child)) {
            // Modules appear by name and not by identifier. The name is the raw text with its
            // language tags, so the dump does not depend on the application language.
            parts.push_back(m->Name + "{" + DumpGenerated(*m) + "}");
        }
    }
    return Join(parts);
}

// The press section of the example survey.
const std::string ExamplePress = ExampleSectionBody("press");

} // namespace

// ---------------------------------------------------------------------------------------
// Regions and groups

TEST(Regions, ReadKeepsTheFirstOfRepeatedIdentifiersAndChecksEveryRegion)
{
    struct Case {
        const char* name;
        const char* text;
        const char* ids;
        const char* msgs;
    };
    // "North" comes back as "north", so identifiers are folded to lower case on reading. A
    // repeated identifier drops the later region, and a missing one drops the region, but a
    // missing name is only reported. A region with neither gives both messages.
    const Case cases[] = {
        {"two regions",
         "def region id = North; name = \"N\"; end; def region id = south; name = \"S\"; end; end;",
         "north south", ""},
        {"a repeated identifier keeps the first and reading goes on",
         "def region id = a; name = \"1\"; end; def region id = a; name = \"2\"; end;"
         " def region id = b; name = \"3\"; end; end;",
         "a b", "IDNotUnique"},
        {"a region without a name is kept", "def region id = a; end; end;", "a", "NameNotDefined"},
        {"a region without anything", "def region end; end;", "", "IDNotDefined NameNotDefined"},
        {"other blocks, nested blocks and unknown keys",
         "def place id = x; end; def region id = a; name = \"A\"; def x end; size = 2; end;"
         " colour = 1; end;",
         "a", "UnknownKey UnexpectedDef UnknownKey UnknownKey"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TQORMsgList msgs;
        auto scanner = TQORScanner::CreateFromText<TMUVScanner>(c.text, &msgs);
        // Read expects its first token to be the current one, so the scanner is moved onto it
        // first.
        scanner->NextToken();
        TMUZRegionList regions(nullptr);
        regions.Read(*scanner, MakeTextPos(1, 1, 1));
        EXPECT_EQ(RegionIDs(&regions), c.ids);
        EXPECT_EQ(MsgNames(msgs), c.msgs);
        // The end of the text must be reached: the block's own "end;" is consumed and, after an
        // error, the rest of the block is still read.
        EXPECT_TRUE(scanner->Token()->IsA(TQORTokenEOF::Class));
    }
}

TEST(Regions, LookUpsCompareIdentifiersExactly)
{
    TMUZRegionList regions(nullptr);
    auto north = std::make_unique<TMUZRegion>(nullptr, nullptr);
    north->ID = "north";
    regions.AddNew(std::move(north));
    EXPECT_NE(regions.FindByID("north"), nullptr);
    // The reader folds the case, the look-up does not. Text from elsewhere has to be folded before
    // it is looked up.
    EXPECT_EQ(regions.FindByID("North"), nullptr);
    EXPECT_THROW(regions.GetItem(1), EQORException);
}

TEST(Groups, ReadNamesTheListAndAcceptsGroupsWithoutIdentifiers)
{
    struct Case {
        const char* name;
        const char* text;
        const char* listName;
        const char* ids;
        const char* msgs;
        const char* next; // the text of the token after the block
    };
    // Groups are checked less strictly than regions: a repeated identifier, a missing one and a
    // missing name pass without a message, so "a a" is a valid result.
    const Case cases[] = {
        {"a named list",
         "name = \"P\"; def group id = a; name = \"A\"; end; def group id = a; end; end; next",
         "P", "a a", "", "next"},
        {"a group without identifier or name", "def group end; end; next", "", "", "", "next"},
        // An unknown statement ends the block; its first token stands for the ";".
        {"an unknown statement ends the block", "def group id = a; end; colour = 1; end; next",
         "", "a", "UnknownKey InstrSepExpected", "="},
        {"unknown keys inside a group", "def group id = a; size = 3; end; end; next", "", "a",
         "UnknownKey", "next"},
        {"a missing separator after end", "def group id = a; end; end next", "", "a",
         "InstrSepExpected", "next"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TQORMsgList msgs;
        auto scanner = TQORScanner::CreateFromText<TMUVScanner>(c.text, &msgs);
        scanner->NextToken();
        TMUZGroupList groups(nullptr);
        groups.Read(*scanner, MakeTextPos(1, 1, 1));
        EXPECT_EQ(groups.GetName(), c.listName);
        EXPECT_EQ(GroupIDs(&groups), c.ids);
        EXPECT_EQ(MsgNames(msgs), c.msgs);
        // The token left behind shows how much the reading consumed. After "colour = 1" it is "=",
        // because "colour" was taken in the place of the separator.
        EXPECT_EQ(scanner->Token()->GetText(), c.next);
    }
}

TEST(Groups, FindGroupAnswersTheFirstListHoldingTheIdentifierAndSortIgnoresCase)
{
    // Both lists get a "b", and the second list gets two, so the order of the lists and the order
    // within a list can be told apart.
    TMUZGroupListList lists;
    auto addGroup = [](TMUZGroupList& list, const char* id, const char* name) {
        auto group = std::make_unique<TMUZGroup>(nullptr, nullptr);
        group->ID = id;
        group->Name = name;
        // The list takes ownership, and the pointer it returns lets the test compare objects
        // rather than names.
        return list.AddNew(std::move(group));
    };
    auto* first = lists.AddNew(std::make_unique<TMUZGroupList>(nullptr));
    auto* second = lists.AddNew(std::make_unique<TMUZGroupList>(nullptr));
    addGroup(*first, "a", "first a");
    TMUZGroup* b1 = addGroup(*second, "b", "beta");
    addGroup(*second, "c", "Alpha");
    addGroup(*second, "d", "gamma");
    TMUZGroup* b2 = addGroup(*second, "b", "second b");
    (void)b2;
    addGroup(*first, "b", "first b");
    // The first list wins although its "b" was added last: the order of the lists decides, not the
    // time of adding.
    EXPECT_EQ(lists.FindGroup("b")->Name, "first b");
    EXPECT_EQ(lists.FindGroup("a")->Name, "first a");
    EXPECT_EQ(lists.FindGroup("B"), nullptr);
    EXPECT_EQ(lists.FindGroup("x"), nullptr);
    // Within one list the earlier of two equal identifiers is found.
    EXPECT_EQ(second->FindByID("b"), b1);

    // Sorts by name and not by identifier: the groups with identifiers c, b, d, b end up in the
    // order of "Alpha", "beta", "gamma" and "second b".
    second->Sort();
    std::vector<std::string> names;
    for (int i = 0; i < second->Count(); ++i)
        names.push_back(second->GetItem(i)->Name);
    EXPECT_EQ(Join(names), "Alpha beta gamma second b");
}

// ---------------------------------------------------------------------------------------
// The press section

TEST(Press, ExampleSectionReadsWithoutErrorsAndGeneratesTheTitlesQuestions)
{
    ScopedLanguage enu("enu");
    // Reads the section as a survey does, including the collecting of columns and the adding of
    // questions, so the later checks cover the whole path.
    auto read = ReadPress(ExamplePress);
    ASSERT_FALSE(read->Stopped) << MsgNames(read->Msgs);
    EXPECT_FALSE(HasErrors(read->Msgs)) << MsgNames(read->Msgs);
    TMUZPress& press = *read->Press;

    // Compares the address: the press must use the site's own module, because the questions are
    // added below it.
    EXPECT_EQ(press.HookModule(), &read->Site->Media());
    EXPECT_EQ(press.DistributionData, 0);
    EXPECT_EQ(RegionIDs(press.PressRegions()), "north south");
    ASSERT_EQ(press.GroupLists().Count(), 1);

    std::vector<std::string> kept;
    for (int i = 0; i < press.PressIndList().Count(); ++i)
        kept.push_back(press.PressIndList().GetItem(i)->GetID());
    // The example's block lists three indicators, and the rest of the catalogue has been removed.
    EXPECT_EQ(Join(kept), "tom ar rdw");

    TMUZPressTitle* t01 = FindTitle(press, "t01");
    TMUZPressTitle* t02 = FindTitle(press, "t02");
    ASSERT_NE(t01, nullptr);
    ASSERT_NE(t02, nullptr);
    EXPECT_EQ(t01->Parent()->ID, "dailies");
    EXPECT_EQ(t01->FileName, "t01.xls");
    EXPECT_EQ(t01->Code, 1);
    EXPECT_EQ(RegionIDs(t01->TitleRegions()), "all");
    // The two titles are opposites: t01 is limited to a group but not to regions, t02 to a region
    // but not to groups.
    EXPECT_EQ(GroupIDs(t01->TitleGroups()), "pub1");
    EXPECT_EQ(t01->Days, 0x3F);
    EXPECT_EQ(RegionIDs(t02->TitleRegions()), "north");
    EXPECT_EQ(GroupIDs(t02->TitleGroups()), "all");
    // The column of a title comes from the indicator's mask filled with the title's identifier.
    EXPECT_EQ(press.PressIndList().GetARColumnName("t02"), "ar_t02");

    // Three forms of question appear. "tom" is one question whose responses carry the titles'
    // codes 1 and 2 and share the same columns. "ar" gives each title code 1 and a column of its
    // own. "rdw" has a response list, so it becomes a module that repeats the title's module and
    // holds one question per title; t02 gets Saturday alone.
    EXPECT_EQ(DumpGenerated(read->Site->Media()),
              "press.tom[press.tom.t01(1;tom1 tom2) press.tom.t02(2;tom1 tom2)] "
              "press.ar[press.ar.t01(1;ar_t01) press.ar.t02(1;ar_t02)] "
              "<PLK>Czytanie wg dni<ENU>Reading by weekday{"
              "<PLK>Dzienniki<ENU>Dailies{press.rdw.t01[mon(1;rdw_mon_t01) sat(1;rdw_sat_t01)]} "
              "press.rdw.t02[sat(1;rdw_sat_t02)]}");
}

TEST(Press, TitlesAndModulesReportWhatTheyLack)
{
    struct Case {
        const char* name;
        const char* body;
        const char* msgs;
    };
    // "t1" and "T1" clash although they stand in different modules, so title identifiers are
    // unique across the whole press and case does not count. A wrong value such as "regions = 5"
    // gives two messages, and the "groups" key after it is still read and gives its own two.
    const Case cases[] = {
        {"a title without id or name", "def title code = 3; end; end;",
         "IDNotDefined NameNotDefined"},
        {"the same title identifier in two modules",
         "def module name = \"A\"; def title id = t1; name = \"T\"; end; end;"
         " def module name = \"B\"; def title id = T1; name = \"U\"; end; end; end;",
         "IDNotUnique"},
        {"the same module identifier twice",
         "def module id = m; name = \"A\"; end; def module id = m; name = \"B\"; end; end;",
         "IDNotUnique"},
        {"a module without name and a nested unknown block",
         "def module id = m; def station end; end; end;", "UnknownKey NameNotDefined"},
        {"nested blocks and unknown keys in a title",
         "def title id = t; name = \"T\"; def x end; colour = 1; end; end;",
         "UnexpectedDef UnknownKey"},
        {"unknown section blocks and keys", "def places end; colour = 1; end;",
         "UnknownKey UnknownKey"},
        {"a title naming an unknown region keeps the known ones",
         "def regions def region id = n; name = \"N\"; end; end;"
         " def title id = t; name = \"T\"; regions = n, x; end; end;",
         "UnknownKey"},
        {"an unknown hook", "hook = nowhere; end;", "ModuleNotFound"},
        {"a region list that is no list, then the next key still counts",
         "def title id = t; name = \"T\"; regions = 5; groups = ; end; end;",
         "IdentifierExpected UnknownKey IdentifierExpected UnknownKey"},
        {"a missing separator after end", "end", "InstrSepExpected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The empty "indicators" block comes first so that no indicator is left to add messages of
        // its own.
        auto read = ReadPress(std::string("def indicators end; ") + c.body);
        EXPECT_FALSE(read->Stopped);
        EXPECT_EQ(MsgNames(read->Msgs), c.msgs);
    }
}

TEST(Press, TitleKeysReadTheirValues)
{
    auto read = ReadPress(
        "def regions def region id = n; name = \"N\"; end; def region id = s; name = \"S\"; end; end;"
        "def groups def group id = g1; end; end; def groups def group id = g2; end; end;"
        "def title id = a; name = \"A\"; regions = s, n; groups = g2, g1; days = mon, thu;"
        " code = 7.5; end;"
        "def title id = b; name = \"B\"; regions = n; regions = all; groups = all; end;"
        "def indicators end; end;");
    ASSERT_FALSE(read->Stopped);
    EXPECT_EQ(MsgNames(read->Msgs), "");
    TMUZPressTitle* a = FindTitle(*read->Press, "a");
    TMUZPressTitle* b = FindTitle(*read->Press, "b");
    // The list keeps the order in which the title names its regions, not the order in which they
    // were declared. The groups come from two different group lists.
    EXPECT_EQ(RegionIDs(a->TitleRegions()), "s n");
    EXPECT_EQ(GroupIDs(a->TitleGroups()), "g2 g1");
    // The code keeps its fraction.
    EXPECT_EQ(a->Code, 7.5);
    // A later "all" takes back the limit set by "regions = n": the list is gone, not empty.
    EXPECT_EQ(RegionIDs(b->TitleRegions()), "all");
    EXPECT_EQ(GroupIDs(b->TitleGroups()), "all");
    EXPECT_EQ(b->Days, 0);
    EXPECT_EQ(b->GetDays().Count(), 0);

    // The title's lists hold references: the press's regions stay whole.
    EXPECT_EQ(a->TitleRegions()->GetItem(1), read->Press->PressRegions()->GetItem(0));
    EXPECT_FALSE(a->TitleRegions()->OwnsObjects());

    TMUZPressDayList& days = a->GetDays();
    ASSERT_EQ(days.Count(), 2);
    // Weekdays count from 0 for Monday, so "mon, thu" gives 0 and 3.
    EXPECT_EQ(days.GetItem(0)->Weekday, 0);
    EXPECT_EQ(days.GetItem(1)->Weekday, 3);
    EXPECT_EQ(days.FindDay(3), days.GetItem(1));
    // FindDay looks for the weekday and not for the position: there is an entry at position 1, but
    // it stands for day 3.
    EXPECT_EQ(days.FindDay(1), nullptr);
    // A second call returns the same list, so references to it stay valid between calls.
    EXPECT_EQ(&a->GetDays(), &days);
}

TEST(Press, ARegionsBlockReplacesTheRegionsButTitlesKeepTheirOwn)
{
    auto read = ReadPress(
        "def regions def region id = n; name = \"North\"; end; end;"
        "def title id = a; name = \"A\"; regions = n; end;"
        "def regions def region id = s; name = \"South\"; end; end;"
        "def title id = b; name = \"B\"; regions = n, s; end; def indicators end; end;");
    ASSERT_FALSE(read->Stopped);
    // The one message comes from title b, which names "n" after the second block has replaced the
    // regions.
    EXPECT_EQ(MsgNames(read->Msgs), "UnknownKey");
    EXPECT_EQ(RegionIDs(read->Press->PressRegions()), "s");
    TMUZPressTitle* a = FindTitle(*read->Press, "a");
    ASSERT_EQ(a->TitleRegions()->Count(), 1);
    // Title a still points to the region of the replaced block, and its name can be read. As title
    // lists do not own their regions, a replaced region has to be kept alive elsewhere for as long
    // as the press lives.
    EXPECT_EQ(a->TitleRegions()->GetItem(0)->Name, "North");
    EXPECT_EQ(RegionIDs(FindTitle(*read->Press, "b")->TitleRegions()), "s");
}

TEST(Press, WithoutASiteThePressHasNoHookAndGeneratesNothing)
{
    TQORMsgList msgs;
    // ReadPress always supplies a site, so the press is built and the three steps are called by
    // hand here, in the same order.
    TMUZPress press(nullptr, nullptr);
    auto scanner = TQORScanner::CreateFromText<TMUVScanner>(
        "def title id = a; name = \"A\"; file = \"x\"; end; def indicators"
        " def indicator id = tom; columnPrefix = tom_; end; end; end;",
        &msgs);
    scanner->NextToken();
    press.Read(*scanner, MakeTextPos(1, 1, 1));
    press.CheckIndicatorColumns(*scanner);
    press.InitIndicatorQuestions();
    // Without a site there are no column names to match, so the mask "tom_*" finds nothing. The
    // title's file gives no message.
    EXPECT_EQ(MsgNames(msgs), "ColNotFoundInAll");
    EXPECT_EQ(press.HookModule(), nullptr);
    EXPECT_NE(FindTitle(press, "a"), nullptr);
}

namespace {

// A tree view that records each node as caption/image/selected image.
class TTitleTreeView : public TMUZTreeViewSink {
public:
    // The nodes are not real objects: the handle is the position plus one, so the first node is 1
    // and cannot be taken for null. The image values start at -2, which would show up in the dump
    // if an image were not set.
    TMUZTreeNode* AddNode(TMUZTreeNode*, const std::string& caption,
                          TMUZSimpleDataObject*) override
    {
        Nodes.push_back({caption, -2, -2});
        return reinterpret_cast<TMUZTreeNode*>(Nodes.size());
    }
    // The calls that do not affect caption or images are accepted and ignored.
    void SetExpanded(TMUZTreeNode*, bool) override {}
    void SetImageIndex(TMUZTreeNode* node, int index) override { At(node).Image = index; }
    void SetSelectedIndex(TMUZTreeNode* node, int index) override { At(node).Selected = index; }
    void UseDataImages() override {}
    void BeginUpdate() override {}
    void EndUpdate() override {}

    std::string Dump() const
    {
        std::string s;
        for (const TNode& n : Nodes)
            s += (s.empty() ? "" : " ") + n.Caption + "/" + std::to_string(n.Image) + "/" +
                 std::to_string(n.Selected);
        return s;
    }

private:
    struct TNode {
        std::string Caption;
        int Image, Selected;
    };
    // Turns a handle back into a position. A null handle would wrap round to a huge number, which
    // at() answers with an exception.
    TNode& At(TMUZTreeNode* node) { return Nodes.at(reinterpret_cast<size_t>(node) - 1); }
    std::vector<TNode> Nodes;
};

} // namespace

TEST(Press, TitlesShowInTreeViewsWithTheTitleImageWhenSelected)
{
    TMUZPressTitle title(nullptr, nullptr);
    title.Name = "Daily";
    // The title is a local object, so the list holds it by reference and must not free it.
    TQORObjectList with(false), without(false);
    with.AddRef(&title);
    for (bool whole : {false, true}) {
        SCOPED_TRACE(whole);
        TTitleTreeView shown, hidden;
        EXPECT_NE(title.AddToTreeViewSelected(shown, nullptr, with, false, whole), nullptr);
        // A title that is not among the selected objects adds no node, and null tells the caller
        // so.
        EXPECT_EQ(title.AddToTreeViewSelected(hidden, nullptr, without, false, whole), nullptr);
        // The image and the selected image are both 1, whether or not the whole tree is shown.
        EXPECT_EQ(shown.Dump(), "Daily/1/1");
        EXPECT_EQ(hidden.Dump(), "");
    }
}

TEST(Press, RegionsAndGroupsDeclaredAfterTitlesAreUnknownToThem)
{
    auto read = ReadPress(
        "def title id = a; name = \"A\"; regions = n; groups = g; end;"
        "def regions def region id = n; name = \"N\"; end; end;"
        "def groups def group id = g; end; end; def indicators end; end;");
    ASSERT_FALSE(read->Stopped);
    // Names are resolved while the title is being read, so a region or group that is declared
    // later counts as unknown, with one message for each.
    EXPECT_EQ(MsgNames(read->Msgs), "UnknownKey UnknownKey");
    TMUZPressTitle* a = FindTitle(*read->Press, "a");
    // Empty and not "all": a title whose names are all unknown has a list without entries and does
    // not fall back to being unlimited.
    EXPECT_EQ(RegionIDs(a->TitleRegions()), "");
    EXPECT_EQ(GroupIDs(a->TitleGroups()), "");
}

TEST(Press, EndOfTextInsideTheSectionIsFatalAndStillChecksTheBlock)
{
    // The four texts break off at different depths: in a title, in a module, in the section itself
    // and in a region within its block.
    for (const char* body : {"def title id = a;", "def module name = \"M\";", "hook = media;",
                             "def regions def region id = n;"}) {
        SCOPED_TRACE(body);
        auto read = ReadPress(body);
        EXPECT_TRUE(read->Stopped);
        // Searches for the message instead of comparing the whole text, because the open blocks
        // add messages of their own, for instance about a missing name.
        EXPECT_NE(MsgNames(read->Msgs).find("UnexpectedEOF"), std::string::npos);
    }
}

TEST(Press, StrictCheckFindsTitleFilesOnlyInsideTheSurveyFolder)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "press_test_files";
    fs::create_directories(dir / "sub");
    std::ofstream(dir / "t01.xls") << "x";
    std::ofstream(dir / "sub" / "t02.xls") << "x";
    // This file does exist, one level above the survey's folder. Its "FileNotFound" therefore
    // comes from the rule about the folder and not from a missing file.
    std::ofstream(dir.parent_path() / "press_test_outside.xls") << "x";
    struct Case {
        const char* file;
        bool strict;
        const char* msgs;
    };
    // A path is judged by where it leads: "sub/../../press_test_outside.xls" starts inside the
    // folder but ends outside it. Absolute paths are refused as well. Without the strict check
    // even a missing file passes.
    const Case cases[] = {
        {"t01.xls", true, ""},
        {"sub/t02.xls", true, ""},
        {"missing.xls", true, "FileNotFound"},
        {"missing.xls", false, ""},
        {"../press_test_outside.xls", true, "FileNotFound"},
        {"sub/../../press_test_outside.xls", true, "FileNotFound"},
        {"/etc/hostname", true, "FileNotFound"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto read = ReadPress(std::string("def title id = a; name = \"A\"; file = \"") + c.file +
                                  "\"; end; def indicators end; end;",
                              [&](TTestSite& site) {
                                  // The folder is handed over with its closing separator.
                                  site.Directory = dir.string() + "/";
                                  site.Strict = c.strict;
                              });
        EXPECT_EQ(MsgNames(read->Msgs), c.msgs);
        // The file name is kept as written even when it has been reported.
        EXPECT_EQ(FindTitle(*read->Press, "a")->FileName, c.file);
    }
    fs::remove_all(dir);
    fs::remove(dir.parent_path() / "press_test_outside.xls");
}

// ---------------------------------------------------------------------------------------
// The press's "indicators" block and shared columns

TEST(PressIndicators, BlockKeepsTheListedIndicatorsInCatalogueOrder)
{
    struct Case {
        const char* name;
        const char* block;
        bool strict;
        // Stands for "distributionData = 1" in the section, which says that the press has
        // circulation and sales data.
        bool distribution;
        const char* kept;
        const char* msgs;
    };
    // With "spo" before "TOM" the result is "tom spo", in catalogue order. "circ" and "ar2sales"
    // rest on distribution data: under the strict check and without that data they are reported
    // and dropped, although the block lists them. Without the strict check "sales" stays. A
    // skipped block does not stop a later block from naming the same indicator.
    const Case cases[] = {
        {"listed in another order", "def indicator id = spo; end; def indicator id = TOM; end;",
         false, false, "tom spo", ""},
        {"a block starting with name is skipped",
         "def indicator name = \"T\"; id = tom; end; def indicator id = spo; end;", false, false,
         "spo", "IndIDExpected"},
        {"a block starting with name is skipped but another block names it",
         "def indicator name = \"T\"; id = tom; end; def indicator id = tom; end;", false, false,
         "tom", "IndIDExpected"},
        {"an unknown identifier", "def indicator id = zzz; end; def indicator id = ar; end;",
         false, false, "ar", "UnknownIndID"},
        {"distribution indicators need the data under the strict check",
         "def indicator id = circ; end; def indicator id = ar2sales; end;"
         " def indicator id = ar; end;",
         true, false, "ar", "DistributionDataInd DistributionDataInd"},
        {"distribution indicators with the data",
         "def indicator id = circ; end; def indicator id = ar; end;", true, true, "ar circ", ""},
        {"distribution indicators without the strict check", "def indicator id = sales; end;",
         false, false, "sales", ""},
        {"nested blocks other than responseList and unknown keys",
         "def indicator id = tom; def foo end; colour = 1; end; def station end; x = 1;", false,
         false, "tom", "UnexpectedDef UnknownKey UnknownKey UnknownKey"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The key is put before the "indicators" block, so it has already been read when the
        // indicators are checked.
        auto read = ReadPress(std::string(c.distribution ? "distributionData = 1; " : "") +
                                  "def indicators " + c.block + " end; end;",
                              [&](TTestSite& site) { site.Strict = c.strict; });
        ASSERT_FALSE(read->Stopped);
        std::vector<std::string> kept;
        for (int i = 0; i < read->Press->PressIndList().Count(); ++i)
            kept.push_back(read->Press->PressIndList().GetItem(i)->GetID());
        EXPECT_EQ(Join(kept), c.kept);
        EXPECT_EQ(MsgNames(read->Msgs), c.msgs);
    }
}

TEST(PressIndicators, WithoutIndicatorsBlockTheWholeCatalogueStays)
{
    auto read = ReadPress("end;");
    // The full size of the catalogue. Leaving the block out differs from giving an empty one,
    // which keeps no indicator.
    EXPECT_EQ(read->Press->PressIndList().Count(), 64);
    EXPECT_EQ(MsgNames(read->Msgs), "");
}

TEST(PressIndicators, KeysSetTheIndicatorsData)
{
    auto read = ReadPress("def indicators"
                          " def indicator id = nir; name = \"N\"; nick = \"n\"; info = \"i\";"
                          "  column = nir_all; independentColumns = 0; numeric = 1:5; end;"
                          " def indicator id = pir; columnList = p1, p2.resp; columnMask = \"p_*_x\"; end;"
                          " def indicator id = nir; nick = \"again\"; end;"
                          " end; end;");
    ASSERT_FALSE(read->Stopped);
    // nir's mask is empty, so its columns stay as read; pir is independent.
    EXPECT_EQ(MsgNames(read->Msgs), "");
    auto* nir = static_cast<TMUZPressInd*>(read->Press->PressIndList().FindByID("nir"));
    auto* pir = static_cast<TMUZPressInd*>(read->Press->PressIndList().FindByID("pir"));
    EXPECT_EQ(nir->Name, "N");
    // The second block for "nir" changes its nick alone, and the name, the info and the columns
    // from the first stay. Repeated blocks add to each other.
    EXPECT_EQ(nir->Nick, "again");
    EXPECT_EQ(nir->Info, "i");
    EXPECT_EQ(nir->IndependentColumns, 0);
    EXPECT_EQ(ColumnNames(nir->Columns.get()), "nir_all");
    ASSERT_NE(nir->NumericCodes, nullptr);
    // The key "numeric = 1:5" sets two things, the codes as given and the range derived from them.
    // For this kind the range equals the codes, a single entry.
    ASSERT_NE(nir->NumericPar, nullptr);
    EXPECT_EQ(nir->NumericPar->Count(), 1);
    // A column may be written with a second part after a dot, and the name keeps both parts.
    EXPECT_EQ(ColumnNames(pir->Columns.get()), "p1 p2.resp");
    EXPECT_EQ(pir->ColumnMask, "p_*_x");
    // The star stands for the title, and the text behind it is kept.
    EXPECT_EQ(pir->GetColumnName("gw", nullptr), "p_gw_x");
}

TEST(PressIndicators, ColumnNameFillsTheMaskWithTheTitle)
{
    TMUZResponse response(nullptr, nullptr);
    response.ColumnMask = "q12_*";
    TMUZResponse plain(nullptr, nullptr);
    struct Case {
        const char* mask;
        const TMUZSimpleDataObject* response;
        const char* column;
    };
    // The indicator's mask wins if it has a star: "nir_*" gives "nir_gw" even when the response
    // has a mask. Without a star the response's mask is used, and "nir" gives "q12_gw". If that is
    // missing too, the title is appended, as in "nirgw", or stands alone when the mask is empty.
    // Only the first star is filled, so "a*b*" becomes "agwb*".
    const Case cases[] = {
        {"nir_*", nullptr, "nir_gw"}, {"nir", nullptr, "nirgw"},   {"", &response, "q12_gw"},
        {"nir_*", &response, "nir_gw"}, {"nir", &response, "q12_gw"}, {"", &plain, "gw"},
        {"a*b*", nullptr, "agwb*"},    {"", nullptr, "gw"},
    };
    TMUZPressIndList list(nullptr);
    auto* ind = static_cast<TMUZPressInd*>(list.FindByID("rdw"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        ind->ColumnMask = c.mask;
        EXPECT_EQ(ind->GetColumnName("gw", c.response), c.column);
    }
}

TEST(PressIndicators, SharedColumnsAreCollectedFromTheRespondentColumns)
{
    struct Case {
        const char* indicator;
        const char* columns; // "" when the indicator keeps its columns as read
        const char* msgs;
    };
    // The prefix "tom_" picks tom_a and tom_b out of the three columns and skips ar_b. A mask that
    // matches nothing leaves an empty list and gives a message. A column list that is given
    // explicitly is kept. With independent columns nothing is collected, because each title then
    // has its own column, and there is no list at all.
    const Case cases[] = {
        {"def indicator id = tom; columnPrefix = tom_; end;", "tom_a tom_b", ""},
        {"def indicator id = tom; columnMask = \"x*\"; end;", "", "ColNotFoundInAll"},
        {"def indicator id = tom; columnList = c1; end;", "c1", ""},
        {"def indicator id = tom; columnPrefix = tom_; independentColumns = 1; end;", "none", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.indicator);
        auto read = ReadPress(std::string("def indicators ") + c.indicator + " end; end;",
                              [](TTestSite& site) { site.Columns = {"tom_a", "ar_b", "tom_b"}; });
        auto* tom = static_cast<TMUZPressInd*>(read->Press->PressIndList().FindByID("tom"));
        EXPECT_EQ(ColumnNames(tom->Columns.get()), c.columns);
        EXPECT_EQ(MsgNames(read->Msgs), c.msgs);
        // Only the mask without a match gives a message, and its argument has to be the mask
        // itself.
        if (read->Msgs.Count() == 1) {
            EXPECT_EQ(read->Msgs.GetMsg(0)->Args(), TDynStringArr{"x*"});
        }
    }
}

// ---------------------------------------------------------------------------------------
// Generated questions

TEST(PressQuestions, IndicatorsWithoutResponsesGiveOneQuestionWithAResponsePerTitle)
{
    // Two titles lie inside a module and one beside it. Without a response list the modules do not
    // matter: the titles become responses of one question, in tree order.
    const char* titles =
        "hook = media; def module name = \"M\"; def title id = a; name = \"A\"; code = 1; end;"
        " def title id = b; name = \"B\"; code = 2; end; end;"
        " def title id = c; name = \"C\"; code = 3; end;";
    struct Case {
        const char* indicator;
        const char* generated;
    };
    // "tom" uses the titles' codes and the shared columns. "ar" always uses code 1 and a column
    // per title, or an empty list if no prefix is given. Numeric codes leave a response without a
    // single code, hence "-". "spo" has shared columns but none were found, so it shows "none".
    // "grp" and "mnir" are kinds whose traits say that they generate no questions.
    const Case cases[] = {
        {"def indicator id = tom; name = \"T\"; columnList = t1, t2; end;",
         "press.tom[press.tom.a(1;t1 t2) press.tom.b(2;t1 t2) press.tom.c(3;t1 t2)]"},
        {"def indicator id = ar; columnPrefix = ar_; end;",
         "press.ar[press.ar.a(1;ar_a) press.ar.b(1;ar_b) press.ar.c(1;ar_c)]"},
        {"def indicator id = ar; end;", "press.ar[press.ar.a(1;) press.ar.b(1;) press.ar.c(1;)]"},
        {"def indicator id = nir; columnPrefix = n_; numeric = 1:9; end;",
         "press.nir[press.nir.a(-;n_a) press.nir.b(-;n_b) press.nir.c(-;n_c)]"},
        {"def indicator id = spo; end;",
         "press.spo[press.spo.a(1;none) press.spo.b(2;none) press.spo.c(3;none)]"},
        // Kinds that generate nothing.
        {"def indicator id = grp; columnPrefix = g_; end; def indicator id = mnir; end;", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.indicator);
        auto read = ReadPress(std::string(titles) + "def indicators " + c.indicator + " end; end;");
        ASSERT_FALSE(read->Stopped);
        // Warnings are allowed here, because some of the indicators are given without name or
        // columns.
        EXPECT_FALSE(HasErrors(read->Msgs)) << MsgNames(read->Msgs);
        EXPECT_EQ(DumpGenerated(read->Site->Media()), c.generated);
    }
}

TEST(PressQuestions, ResponseListsMirrorThePressTreeAndKeepOnlyTheTitlesDays)
{
    // Lists all seven weekdays with a mask for each, so that a missing day in the result can only
    // come from the title. The code 1 is set for the list and applies to its responses.
    const char* week =
        "def indicator id = rdw; name = \"W\"; def responseList code = 1;"
        " def response id = mon; name = \"Mon\"; columnMask = \"m_*\"; end;"
        " def response id = tue; name = \"Tue\"; columnMask = \"tu_*\"; end;"
        " def response id = wed; name = \"Wed\"; columnMask = \"w_*\"; end;"
        " def response id = thu; name = \"Thu\"; columnMask = \"th_*\"; end;"
        " def response id = fri; name = \"Fri\"; columnMask = \"f_*\"; end;"
        " def response id = sat; name = \"Sat\"; columnMask = \"sa_*\"; end;"
        " def response id = sun; name = \"Sun\"; columnMask = \"su_*\"; end; end; end;";
    struct Case {
        const char* name;
        const char* titles;
        const char* indicator;
        const char* generated;
    };
    // With "days = mon, fri" two of the seven responses remain, and their columns come from the
    // response masks, such as "m_a". A title without days gets no question, a module left without
    // questions is dropped, and so is the indicator's module if nothing remains. An indicator that
    // is not split by day keeps its titles even when the response list is empty.
    const Case cases[] = {
        {"only the title's weekdays",
         "def title id = a; name = \"A\"; days = mon, fri; end;", week,
         "W{press.rdw.a[mon(1;m_a) fri(1;f_a)]}"},
        {"a module whose titles appear on none of the days is dropped",
         "def module name = \"M\"; def title id = a; name = \"A\"; end; end;"
         " def title id = b; name = \"B\"; days = sun; end;",
         week, "W{press.rdw.b[sun(1;su_b)]}"},
        {"no title appears on any day", "def title id = a; name = \"A\"; end;", week, ""},
        {"an empty list with shared columns still gives the titles' questions",
         "def title id = a; name = \"A\"; end;",
         "def indicator id = eval; name = \"E\"; independentColumns = 0; def responseList end; end;",
         "E{press.eval.a[]}"},
        {"shared columns copy every entry to every title",
         "def module name = \"M\"; def module name = \"N\"; def title id = a; name = \"A\"; end;"
         " end; end;",
         "def indicator id = eval; name = \"E\"; columnPrefix = ev_; independentColumns = 0;"
         " def responseList def response id = good; name = \"G\"; code = 1; end;"
         " def response id = bad; name = \"B\"; code = 2; end; end; end;",
         "E{M{N{press.eval.a[good(1;ev_a) bad(2;ev_a)]}}}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto read = ReadPress(std::string("hook = media; ") + c.titles + "def indicators " +
                                  c.indicator + " end; end;",
                              [](TTestSite& site) { site.Columns = {"ev_a"}; });
        ASSERT_FALSE(read->Stopped);
        EXPECT_FALSE(HasErrors(read->Msgs)) << MsgNames(read->Msgs);
        // In the last case both responses get the column "ev_a", the one column that the site
        // offers and the prefix matches, and the two nested modules are both repeated.
        EXPECT_EQ(DumpGenerated(read->Site->Media()), c.generated);
    }
}

TEST(PressQuestions, NothingIsGeneratedUnderAnUnknownHook)
{
    auto read = ReadPress("hook = nowhere; def title id = a; name = \"A\"; end;"
                          " def indicators def indicator id = tom; end; end; end;");
    // The unknown hook is the one message. The title and the indicator are read as usual, but
    // there is no place to put the question.
    EXPECT_EQ(MsgNames(read->Msgs), "ModuleNotFound");
    // The hook module stays empty, and so does the root besides it.
    EXPECT_EQ(DumpGenerated(*read->Site->Root), "{}");
}

// ---------------------------------------------------------------------------------------
// The press section inside a whole survey definition

namespace {

using TExampleSurvey = TKitSurvey;

// Shorter than DumpGenerated: no question gives "missing", and the codes are left out, because
// these tests are about where questions land and which columns they get.
std::string QuestionDump(const TMUZQuestion* q)
{
    if (!q)
        return "missing";
    std::string s;
    for (int r = 0; r < q->Responses().GetCount(); ++r) {
        const TMUZResponse* resp = q->Responses().GetResponse(r);
        s += (r ? " " : "") + resp->ID + "(" + ColumnNames(resp->Columns.get()) + ")";
    }
    return s;
}

} // namespace

TEST(PressInSurvey, ExampleSurveyGeneratesThePressQuestionsUnderItsHook)
{
    TQORMsgList msgs;
    // The path is just a name here: the definition comes from a text in memory, so no such file
    // has to exist.
    auto survey = TMUBSurvey::Create<TExampleSurvey>("/nowhere/survey.qsv");
    auto scanner = TQORScanner::CreateFromText<TMUVScanner>(ExampleSurveyDefinition(), &msgs);
    // A fatal error ends the reading with an exception, so it is caught here and reported as a
    // failure of this step.
    ASSERT_NO_THROW(survey->ReadDefinition(*scanner));
    EXPECT_FALSE(HasErrors(msgs)) << MsgNames(msgs);

    auto* press = dynamic_cast<TMUZPress*>(survey->Press());
    ASSERT_NE(press, nullptr);
    // The hook is found in the survey's own question tree this time, not in the small tree of the
    // test site.
    EXPECT_EQ(press->HookModule()->ID, "media");
    EXPECT_EQ(press->PressIndList().Count(), 3);

    const TMUZData& data = *survey->Data();
    EXPECT_EQ(QuestionDump(data.FindQuestion("press.tom", false)),
              "press.tom.t01(tom1 tom2) press.tom.t02(tom1 tom2)");
    EXPECT_EQ(QuestionDump(data.FindQuestion("press.ar", false)),
              "press.ar.t01(ar_t01) press.ar.t02(ar_t02)");
    EXPECT_EQ(QuestionDump(data.FindQuestion("press.rdw.t01", false)),
              "mon(rdw_mon_t01) sat(rdw_sat_t01)");
    // The title appears on Saturday but not on Monday, so one of the two responses is left.
    EXPECT_EQ(QuestionDump(data.FindQuestion("press.rdw.t02", false)), "sat(rdw_sat_t02)");
    // For this indicator the questions belong to the titles. The indicator itself is a module, so
    // a search for a question under its own identifier finds nothing.
    EXPECT_EQ(data.FindQuestion("press.rdw", false), nullptr);

    // The mirrored press module is left out of the path; the indicator's module is not.
    ScopedLanguage enu("enu");
    // The names hold a text for each language, so the language is set before the full name is put
    // together.
    EXPECT_EQ(data.FindQuestion("press.rdw.t01", false)->GetFullName(),
              "Reading by weekday > Daily A");
}
