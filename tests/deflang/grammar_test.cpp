/*
 * Runs small definition texts through a grammar parser and compares the messages, the filled
 * objects, the parse tree and the generated grammar text with what is expected. The model classes
 * publish their fields through property tables, and the grammar's blocks and keys are matched to
 * those names, so a text ends up as a TGTDoc with a head and nested items. The fixture registers
 * the model classes and owns the message list, scanner, parser and document that a test shares
 * between parsing and checking. Messages are compared with line and column, so the exact spacing
 * of the sample texts matters. A parse does not empty the document; tests that parse repeatedly
 * clear it where they need a fresh start.
 */
#include "deflang/grammar.h"
#include "deflang/grammar_values.h"
#include "grammar_fixture.h"

#include "framework/lang.h"
#include "framework/properties.h"
#include "support/lang_fixture.h"

#include <gtest/gtest.h>

namespace {

// ---------------------------------------------------------------------------------------
// A small model: a document with one head and a list of items; items nest.

enum TGTMode { gtmOff, gtmBase, gtmValues };
// The names follow the order of TGTMode, because a name's place gives the ordinal to store. The
// grammar puts its prefix "hrc" before the word read and ignores case: VALUES finds hrcValues at
// place 2, which is gtmValues.
const TQOREnumInfo GTModeType{"TGTMode", {"hrcOff", "hrcBase", "hrcValues"}};
enum TGTKind { gtkPlain, gtkFancy };
const TQOREnumInfo GTKindType{"TGTKind", {"kndPlain", "kndFancy"}};
// No C++ enum stands behind these names; their places serve as bit numbers in the Colours set, so
// red is 1, green 2 and blue 4.
const TQOREnumInfo GTColourType{"TGTColour", {"colRed", "colGreen", "colBlue"}};

// Target of the "head" block. A value finds its field through the published name, which for list
// keys carries a suffix: "words" goes to WordsList and "colours" to ColoursSet. The field defaults
// are what the value tests expect after a refused value, so changing one breaks those checks.
class TGTHead : public TQORPersistent, public IQORPublished {
public:
    using TQORPersistent::TQORPersistent;
    std::string ID, Name, Info, Legacy;
    bool Hidden = false;
    int Count = 0;
    TGTMode Mode = gtmOff;
    std::uint8_t Colours = 0;
    TDynStringArr WordsList;
    TDynStringArr NotesList;
    TDateTime Date = 0;

    const TQORPropTable& PublishedProps() const override
    {
        // Built at the first call and shared by all instances, since the entries hold pointers to
        // members and not to the fields of one object. Renaming an entry cuts its link to the
        // grammar key.
        static const TQORPropTable table(
            "TGTHead", nullptr,
            {TextProp("ID", &TGTHead::ID), TextProp("Name", &TGTHead::Name),
             TextProp("Info", &TGTHead::Info), TextProp("Legacy", &TGTHead::Legacy),
             OrdinalProp("Hidden", &TGTHead::Hidden), OrdinalProp("Count", &TGTHead::Count),
             EnumProp("Mode", &TGTHead::Mode, GTModeType),
             SetProp("ColoursSet", &TGTHead::Colours, GTColourType),
             StringListProp("WordsList", &TGTHead::WordsList),
             StringListProp("NotesList", &TGTHead::NotesList), DateProp("Date", &TGTHead::Date)});
        return table;
    }
};

const TQOREnumInfo GTTagType{"TGTTag", {"tagA", "tagB", "tagC"}};

// Target of the "style" block and the one owned object that nested items inherit. It has to be
// copied rather than shared, because TGTItem holds it by unique_ptr.
class TGTStyle : public TQORPersistent, public IQORPublished {
public:
    using TQORPersistent::TQORPersistent;
    std::string Colour;

    // The copy constructor that inheritance uses: a copy owned by the new owner.
    static std::unique_ptr<TQORObject> CopyWithOwner(const TQORObject* source, TQORPersistent* owner)
    {
        // Built with the new owner, so that Owner() names the item that holds the copy and not the
        // item it was copied from.
        auto copy = std::make_unique<TGTStyle>(owner);
        // Without a source the result is an empty style, not null. The cast is unchecked, so a
        // source must be a TGTStyle.
        if (source)
            copy->Colour = static_cast<const TGTStyle*>(source)->Colour;
        return copy;
    }
    const TQORPropTable& PublishedProps() const override
    {
        static const TQORPropTable table("TGTStyle", nullptr, {TextProp("Colour", &TGTStyle::Colour)});
        return table;
    }
};

// Defined ahead of TGTItem because that class's property table takes its address.
const TQORClass GTStyleClass("TGTStyle", nullptr,
                             [](TQORPersistent* owner) { return std::make_unique<TGTStyle>(owner); });

// Target of the "entry" block. It lists items of its own type, which lets nested blocks build a
// tree, while Owner() leads back up: to the document for an outer item, to the enclosing item for
// an inner one.
class TGTItem : public TQORPersistent, public IQORPublished {
public:
    using TQORPersistent::TQORPersistent;
    std::string Name;
    TGTKind Kind = gtkPlain;
    int Level = 0;
    std::uint8_t Tags = 0;
    std::unique_ptr<TGTStyle> Style;
    TQORTypedList<TGTItem> ItemList;
    // These two record the calls of ReservedHook, so a test can check that it ran once for an item
    // and was handed the very list the item was put into.
    int HookCalls = 0;
    const TQORObjectList* HookList = nullptr;

    void ReservedHook(TQORObjectList& list) override
    {
        ++HookCalls;
        // The list is borrowed; its address is kept for comparison and nothing here reads through
        // it.
        HookList = &list;
    }

    const TQORPropTable& PublishedProps() const override
    {
        // Style comes with its class and a copy function, which a nested item needs to get a style
        // of its own. Kind is filled by the key "type", although the two names differ.
        static const TQORPropTable table(
            "TGTItem", nullptr,
            {TextProp("Name", &TGTItem::Name), EnumProp("Kind", &TGTItem::Kind, GTKindType),
             OrdinalProp("Level", &TGTItem::Level), SetProp("TagsSet", &TGTItem::Tags, GTTagType),
             ObjectProp("Style", &TGTItem::Style, &GTStyleClass, TGTStyle::CopyWithOwner),
             ObjectListProp("ItemList", &TGTItem::ItemList)});
        return table;
    }
};

// The object handed to the parser as the target of the top level. Unlike the other model classes
// it needs no registered descriptor, since the fixture creates it directly.
class TGTDoc : public TQORPersistent, public IQORPublished {
public:
    // Null until a head block is bound; it then stays set over later parses unless a test resets
    // it.
    std::unique_ptr<TGTHead> Head;
    TQORTypedList<TGTItem> ItemList;

    const TQORPropTable& PublishedProps() const override
    {
        static const TQORPropTable table(
            "TGTDoc", nullptr,
            {ObjectProp("Head", &TGTDoc::Head), ObjectListProp("ItemList", &TGTDoc::ItemList)});
        return table;
    }
};

// The registry finds a class by this name, which the parser joins from T, the block's prefix and
// its class suffix or key: "GT" and "Item" give TGTItem. The descriptors live at namespace level
// because the registry is handed their addresses.
const TQORClass GTHeadClass("TGTHead", nullptr,
                            [](TQORPersistent* owner) { return std::make_unique<TGTHead>(owner); });
const TQORClass GTItemClass("TGTItem", nullptr,
                            [](TQORPersistent* owner) { return std::make_unique<TGTItem>(owner); });

// The grammar: an ordered top level of "head" (once, mandatory, ordered fields), "entry"
// (repeated, nested, binds to TGTItem) and "files" (a class nobody registered).
class TGTParser : public TMUVParser {
public:
    // The order of the AddDef calls is part of the grammar: it is the order demanded where a list
    // is ordered, the order of the written documentation, and the numbering behind GetDef(0) for
    // "head" and GetDef(1) for "type" in the tests.
    TGTParser() : TMUVParser(true)
    {
        AddHeadDef(*Root, "GT");

        Entry = Root->AddDef(std::make_unique<TMUVDefComplex>("entry", dfNested, "GT"));
        // Without the suffix the class name would be made from the key "entry", and no such class
        // is registered.
        Entry->ClassSuffix = "Item";
        Entry->AddDef(std::make_unique<TMUVDefSimpleStringShort>("name", dfMandatory | dfUnique));
        // The prefix turns "fancy" into kndFancy. With dfInherit a nested entry takes its owner's
        // value unless it states another.
        Entry->AddDef(std::make_unique<TMUVDefSimpleEnum>(
            "type", dfUnique | dfInherit, std::vector<std::string>{"plain", "fancy"}, "knd"));
        Entry->AddDef(std::make_unique<TMUVDefSimpleInteger>("level", dfUnique | dfInherit));
        // For a set, inheriting joins instead of replacing: an owner with tag a (1) and a nested
        // entry with tag b (2) leave the nested entry with 3.
        Entry->AddDef(std::make_unique<TMUVDefSimpleEnum>(
            "tags", dfUnique | dfList | dfInherit, std::vector<std::string>{"a", "b", "c"}, "tag"));
        // dfUnique counts statements and not inherited copies, so a nested entry may state its own
        // style without a message about repetition.
        auto* style = Entry->AddDef(
            std::make_unique<TMUVDefComplex>("style", dfUnique | dfInherit, "GT"));
        style->AddDef(std::make_unique<TMUVDefSimpleIdentifier>("colour", dfUnique));

        auto* files = Root->AddDef(std::make_unique<TMUVDefComplex>("files", dfUnique, "GT"));
        files->AddDef(std::make_unique<TMUVDefSimpleStringShort>("path", dfMandatory | dfUnique));
    }

    // Points at the definition owned by Root; kept so that tests can attach events to the block
    // and ask it for its grammar.
    TMUVDefComplex* Entry;
};

const char* const ValidHead = "def head id = h1; name = \"N\"; end;\n";

// Each test gets a fresh fixture, so extra keys, events or switches set on the parser do not reach
// the next test. Within one test the members live on between parses.
class GrammarTest : public ::testing::Test {
protected:
    // The registry is global, so one registration serves the whole suite. Without it the parser
    // would find no class by name, and the blocks would be checked but not bound.
    static void SetUpTestSuite()
    {
        GetClassRegistry().Register(&GTHeadClass);
        GetClassRegistry().Register(&GTItemClass);
        GetClassRegistry().Register(&GTStyleClass);
    }
    static void TearDownTestSuite()
    {
        // Removed by the names given in the descriptors, so that other suites in the same program
        // do not meet these classes.
        GetClassRegistry().Unregister("TGTHead");
        GetClassRegistry().Unregister("TGTItem");
        GetClassRegistry().Unregister("TGTStyle");
    }

    // Parses the text into Doc (or into nothing) and answers the messages as
    // "line:col text" in English.
    std::vector<std::string> Parse(const std::string& text, bool withTarget = true)
    {
        // Messages of an earlier call must go, since the result is compared as a whole list.
        Msgs.Clear();
        // Held by the fixture and not in a local, so that a test can look at the token where the
        // parse stopped.
        Scanner = TQORScanner::CreateFromText<TMUVScanner>(text, &Msgs);
        Parser.Parse(Languages, *Scanner, withTarget ? &Doc : nullptr);
        return Messages();
    }

    // Separate from Parse for the test that runs a parser of its own but still reports into Msgs.
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> result;
        for (int i = 0; i < Msgs.Count(); ++i) {
            const TQORMsg* m = Msgs.GetMsg(i);
            result.push_back(std::to_string(m->GetPos().Line) + ":" +
                             std::to_string(m->GetPos().Col) + " " + m->GetText());
        }
        return result;
    }

    // Declared first, so the language is set before the other members are made and restored after
    // they are gone. The expected message texts are English.
    ScopedLanguage English{"enu"};
    // Stands before Scanner, which is given its address, so that the list is destroyed after the
    // scanner.
    TQORMsgList Msgs;
    std::unique_ptr<TMUVScanner> Scanner;
    TGTParser Parser;
    TGTDoc Doc;
    // Handed to each parse; null unless a test sets up languages of its own.
    const TQORLangManager* Languages = nullptr;
};

using Lines = std::vector<std::string>;

// ---------------------------------------------------------------------------------------
// Binding blocks to objects

TEST_F(GrammarTest, BlocksCreateObjectsByClassNameAndBindThem)
{
    // The last entry is nested, so it must land in the list of "b" and not in the document's,
    // which ends with two items.
    EXPECT_EQ(Parse("def head id = h1; name = \"Head\"; end;\n"
                    "def entry name = \"a\"; end;\n"
                    "def entry name = \"b\";\n"
                    "  def entry name = \"b1\"; end;\n"
                    "end;\n"),
              Lines{});
    ASSERT_NE(Doc.Head, nullptr);
    EXPECT_EQ(Doc.Head->Owner(), &Doc);
    EXPECT_EQ(Doc.Head->ID, "h1");
    EXPECT_EQ(Doc.Head->Name, "Head");
    ASSERT_EQ(Doc.ItemList.Count(), 2);
    TGTItem* b = Doc.ItemList[1];
    EXPECT_EQ(Doc.ItemList[0]->Name, "a");
    EXPECT_EQ(Doc.ItemList[0]->Owner(), &Doc);
    EXPECT_EQ(Doc.ItemList[0]->HookCalls, 1);
    EXPECT_EQ(Doc.ItemList[0]->HookList, &Doc.ItemList);
    EXPECT_EQ(b->Name, "b");
    ASSERT_EQ(b->ItemList.Count(), 1);
    EXPECT_EQ(b->ItemList[0]->Name, "b1");
    EXPECT_EQ(b->ItemList[0]->Owner(), b);

    // The parse tree: blocks bound to their objects, found by key and by object.
    TMUVNodeComplex& root = *Parser.RootNode;
    // Keys match without regard to case, and the index counts from 0 among children with the same
    // key: 1 is the second entry, while 2 finds nothing because "b1" is a child of "b" and not of
    // the root.
    ASSERT_NE(root.FindChild("ENTRY", 1), nullptr);
    EXPECT_EQ(root.FindChild("entry", 2), nullptr);
    auto* bNode = dynamic_cast<TMUVNodeComplex*>(root.FindChild("entry", 1));
    ASSERT_NE(bNode, nullptr);
    EXPECT_EQ(bNode->Object, b);
    // The flag lets the search go below the direct children; "b1" lies two levels down, so the
    // shallow search misses it.
    EXPECT_EQ(root.FindNodeOf(b->ItemList[0], false), nullptr);
    ASSERT_NE(root.FindNodeOf(b->ItemList[0], true), nullptr);
    EXPECT_EQ(root.FindNodeOf(b->ItemList[0], true)->Parent, bNode);
    EXPECT_TRUE(NodeHasChild(*bNode, "Name"));

    Lines written;
    // Depth 0 starts at the margin and each level adds two blanks. Strings come out without their
    // quotes, and the root itself writes no line.
    root.WriteTo(written, 0);
    EXPECT_EQ(written, (Lines{"def head", "  id=h1;", "  name=Head;", "end;", "def entry",
                              "  name=a;", "end;", "def entry", "  name=b;", "  def entry",
                              "    name=b1;", "  end;", "end;"}));
}

TEST_F(GrammarTest, AUniqueBlockRepeatedIsReportedAndFillsTheSameObject)
{
    // The message stands at the key of the second block, column 5 after "def ". That block is
    // still read, into the object the first one made, so its values win.
    EXPECT_EQ(Parse("def head id = h1; name = \"A\"; end;\n"
                    "def head id = h2; name = \"B\"; end;\n"),
              Lines{"2:5 Definition repeated."});
    ASSERT_NE(Doc.Head, nullptr);
    EXPECT_EQ(Doc.Head->ID, "h2");
    EXPECT_EQ(Doc.Head->Name, "B");
}

TEST_F(GrammarTest, BlocksWithoutARegisteredClassOrTargetAreOnlyChecked)
{
    // "files" binds to TGTfiles, which nobody registered.
    EXPECT_EQ(Parse(std::string(ValidHead) + "def files end;\n"),
              Lines{"2:14 Mandatory definition \"path\" omitted."});
    // Doc.Head is still set from the parse before, yet no repeated head is reported: repetition is
    // judged within one parse and not by what the target holds.
    EXPECT_EQ(Parse(std::string(ValidHead) + "def files path = \"p\"; path = \"q\"; end;\n"),
              Lines{"2:23 Definition repeated."});

    // Without a target nothing is bound, but everything is checked.
    Doc.Head.reset();
    // Emptied beforehand, so that the checks for null and zero below speak about this parse and
    // not the earlier ones.
    Doc.ItemList.Clear();
    // A refused value is reported at the value, column 28, but a missing key can be known no
    // sooner than the closing ";", column 34.
    EXPECT_EQ(Parse("def head id = h1; hidden = 2; end;\ndef entry name = \"a\"; end;\n", false),
              (Lines{"1:28 \"0\" or \"1\" expected.",
                     "1:34 Mandatory definition \"name\" omitted."}));
    EXPECT_EQ(Doc.Head, nullptr);
    EXPECT_EQ(Doc.ItemList.Count(), 0);
}

TEST_F(GrammarTest, NestedBlocksInheritFromTheirOwnerAndMayOverride)
{
    // The three inner entries cover the three outcomes. "i1" states nothing and inherits both
    // values; "i2" repeats the owner's type, which is reported at the value since case does not
    // count, and sets its own level 5; "i3" replaces the type and inherits level 3.
    EXPECT_EQ(Parse(std::string(ValidHead) +
                    "def entry name = \"o\"; type = fancy; level = 3;\n"
                    "  def entry name = \"i1\"; end;\n"
                    "  def entry name = \"i2\"; type = FANCY; level = 5; end;\n"
                    "  def entry name = \"i3\"; type = plain; end;\n"
                    "end;\n"),
              Lines{"4:33 Definition not needed - value already set based on earlier definitions."});
    ASSERT_EQ(Doc.ItemList.Count(), 1);
    const TGTItem& outer = *Doc.ItemList[0];
    ASSERT_EQ(outer.ItemList.Count(), 3);
    EXPECT_EQ(outer.Kind, gtkFancy);
    EXPECT_EQ(outer.Level, 3);
    EXPECT_EQ(outer.ItemList[0]->Kind, gtkFancy);
    EXPECT_EQ(outer.ItemList[0]->Level, 3);
    EXPECT_EQ(outer.ItemList[1]->Kind, gtkFancy);
    EXPECT_EQ(outer.ItemList[1]->Level, 5);
    EXPECT_EQ(outer.ItemList[2]->Kind, gtkPlain);
    EXPECT_EQ(outer.ItemList[2]->Level, 3);
}

TEST_F(GrammarTest, SetsAndOwnedObjectsAreInheritedAsCopies)
{
    EXPECT_EQ(Parse(std::string(ValidHead) +
                    "def entry name = \"o\"; tags = a; def style colour = red; end;\n"
                    "  def entry name = \"i1\"; tags = b; end;\n"
                    "  def entry name = \"i2\"; def style colour = blue; end; end;\n"
                    "end;\n"),
              Lines{});
    ASSERT_EQ(Doc.ItemList.Count(), 1);
    const TGTItem& outer = *Doc.ItemList[0];
    ASSERT_EQ(outer.ItemList.Count(), 2);
    const TGTItem& i1 = *outer.ItemList[0];
    const TGTItem& i2 = *outer.ItemList[1];
    EXPECT_EQ(outer.Tags, 1);
    EXPECT_EQ(i1.Tags, 3);
    ASSERT_NE(outer.Style, nullptr);
    // "i1" has no style statement, so what it holds can only be the inherited copy.
    ASSERT_NE(i1.Style, nullptr);
    ASSERT_NE(i2.Style, nullptr);
    EXPECT_EQ(outer.Style->Owner(), &outer);
    EXPECT_EQ(i1.Style->Owner(), &i1);
    EXPECT_NE(i1.Style.get(), outer.Style.get());
    EXPECT_EQ(i1.Style->Colour, "red");
    // The nested block fills the inherited copy, leaving the owner's object alone.
    EXPECT_EQ(i2.Style->Colour, "blue");
    EXPECT_EQ(outer.Style->Colour, "red");
}

TEST_F(GrammarTest, TheBeforeAndAfterEventsSeeTheNodeAndTheObject)
{
    Lines seen;
    // Runs when the object is already bound but no child has been read, hence the count 0. The
    // handler holds seen by reference, so it is good only for parses made within this test.
    Parser.Entry->BeforeParse = [&](TMUVNode& node, TQORObject* obj) {
        auto& block = dynamic_cast<TMUVNodeComplex&>(node);
        seen.push_back("before " + std::to_string(block.Children.Count()) +
                       (obj == block.Object && obj ? " bound" : " unbound"));
    };
    // By now the children are in the node and the values in the object. The cast relies on obj
    // being a bound TGTItem, so the parse must be given a target.
    Parser.Entry->AfterParse = [&](TMUVNode& node, TQORObject* obj) {
        seen.push_back(std::string("after ") + (NodeHasChild(node, "type") ? "typed " : "") +
                       static_cast<TGTItem*>(obj)->Name);
    };
    // Definition 1 of the entry is "type". The "name" definition has no handler, so its statement
    // leaves no line in the result.
    Parser.Entry->Children.GetDef(1)->BeforeParse = [&](TMUVNode& node, TQORObject*) {
        seen.push_back("before value " + node.KeyText());
    };
    Parse(std::string(ValidHead) + "def entry name = \"x\"; type = plain; end;\n");
    EXPECT_EQ(seen, (Lines{"before 0 bound", "before value type", "after typed x"}));
}

// ---------------------------------------------------------------------------------------
// Order, repetition, mandatory keys and recovery

TEST_F(GrammarTest, StructureErrorsAreReportedAtTheirTokens)
{
    // The messages are the full list in order; an empty list means that the text must pass without
    // any.
    struct Case {
        const char* name;
        std::string text;
        Lines messages;
    };
    // The columns show where recovery resumes. A missing ";" after a value is reported at the next
    // token, column 18, and the skip to the next ";" swallows the name statement, so name then
    // counts as omitted. After "end" the same message stands just behind the word, column 34, and
    // the next block is read normally. A missing "=" still counts the key as given, so no omitted
    // "id" follows. An unknown key is skipped with its statement, but in "12;" both tokens are
    // reported, as neither can start one.
    const Case cases[] = {
        {"order inside an ordered block",
         "def head name = \"N\"; id = h1; end;\n",
         {"1:22 Incorrect order (should be exchanged with \"name\")."}},
        {"order at the top level",
         "def entry name = \"a\"; end;\n" + std::string(ValidHead),
         {"2:5 Incorrect order (should be exchanged with \"entry\")."}},
        {"no order in an unordered block", std::string(ValidHead) +
         "def entry level = 1; name = \"a\"; end;\n",
         {}},
        {"a repeated value", "def head id = h1; id = h2; name = \"N\"; end;\n",
         {"1:19 Definition repeated."}},
        {"only the first missing mandatory key, at the closing \";\"",
         "def head hidden = 1; end;\n",
         {"1:25 Mandatory definition \"id\" omitted."}},
        {"a missing mandatory block at the last token", "def entry name = \"a\"; end;",
         {"1:26 Mandatory definition \"head\" omitted."}},
        {"a statement after a nested block",
         // The nested-block rule applies to ordered lists only: "entry" is unordered.
         std::string(ValidHead) + "def entry def entry name = \"i\"; end; name = \"o\"; end;\n", {}},
        {"an unknown key is skipped silently", "def head id = h1; colour = 1; name = \"N\"; end;\n",
         {}},
        {"a token that starts nothing", "def head id = h1; 12; name = \"N\"; end;\n",
         {"1:19 Unknown key.", "1:21 Unknown key."}},
        {"def followed by a number",
         "def 12 id = x; def inner end; end;\n" + std::string(ValidHead),
         {"1:5 Identifier expected."}},
        {"an unknown block is skipped whole",
         "def other def inner end; id = 1; end;\n" + std::string(ValidHead),
         {}},
        {"a block left open", "def head id = h1; name = \"N\";",
         {"1:30 \"end\" expected."}},
        {"end without its \";\"", "def head id = h1; name = \"N\"; end\ndef entry name = \"a\"; end;",
         {"1:34 \";\" expected."}},
        {"a missing \";\" after a value skips to the next \";\"",
         "def head id = h1 name = \"N\"; end;\n",
         {"1:18 \";\" expected.", "1:33 Mandatory definition \"name\" omitted."}},
        {"a missing \"=\"", "def head id h1; name = \"N\"; end;\n",
         {"1:13 \"=\" expected."}},
    };
    for (const auto& c : cases) {
        // The document outlives a case, so it is emptied to let the next text bind into a new head
        // and list.
        Doc.Head.reset();
        Doc.ItemList.Clear();
        EXPECT_EQ(Parse(c.text), c.messages) << c.name;
    }
}

TEST_F(GrammarTest, OrderInANestedOrderedBlock)
{
    // An ordered, nested grammar of its own: a statement after a nested block of the same
    // kind is out of order.
    TMUVParser parser(false);
    // In an ordered block that nests, the nested block ranks after the block's own keys: a, then
    // b, then x.
    auto* x = parser.Root->AddDef(std::make_unique<TMUVDefComplex>("x", dfNested | dfOrdered, ""));
    x->AddDef(std::make_unique<TMUVDefSimpleIdentifier>("a", 0));
    x->AddDef(std::make_unique<TMUVDefSimpleIdentifier>("b", 0));
    // The fixture's Parse would use its own parser, so the scanner is set up by hand; Msgs is
    // still empty at this point. The b at column 20 belongs to the inner block, the late one
    // stands at column 32.
    Scanner = TQORScanner::CreateFromText<TMUVScanner>("def x a = p; def x b = q; end; b = r; end;", &Msgs);
    parser.Parse(Languages, *Scanner, nullptr);
    EXPECT_EQ(Messages(), Lines{"1:32 Incorrect order (should be exchanged with \"x\")."});
    auto* outer = dynamic_cast<TMUVNodeComplex*>(parser.RootNode->FindChild("x", 0));
    ASSERT_NE(outer, nullptr);
    ASSERT_NE(outer->FindChild("x", 0), nullptr);
    // A statement out of order is reported but still read into the tree.
    EXPECT_NE(outer->FindChild("b", 0), nullptr);
}

TEST_F(GrammarTest, UnknownKeysAreReportedOnlyWhenAsked)
{
    Parser.SetReportUnknownKeys(true);
    // One message for each unknown item, at its key, which for a block is the name at column 5 and
    // not "def". The item is then skipped whole, so its value causes no further messages.
    EXPECT_EQ(Parse("def head id = h1; colour = 1; name = \"N\"; end;\n"
                    "size = 3;\n"
                    "def other end;\n"),
              (Lines{"1:19 Unknown key.", "2:1 Unknown key.", "3:5 Unknown key."}));
    EXPECT_EQ(Doc.Head->Name, "N");
}

TEST_F(GrammarTest, LenientParsingStopsAtTheFirstUnknownTopLevelItem)
{
    Parser.Lenient = true;
    EXPECT_EQ(Parse(std::string(ValidHead) + "def weights w = 1; end;\n"), Lines{});
    // The unknown block is left unread: the scanner still stands on its "def", so the caller can
    // go on reading from there.
    EXPECT_TRUE(Scanner->Token()->IsA(TMUVTokenDefStart));
    EXPECT_EQ(Scanner->Token()->StartPos().Line, 2);
    EXPECT_EQ(Doc.Head->ID, "h1");

    // Unknown items inside known blocks are still skipped and reported there.
    EXPECT_EQ(Parse("def head id = h1; name = \"N\"; 5; end;\nsize = 1;"),
              (Lines{"1:31 Unknown key.", "1:32 Unknown key."}));
    // An unknown plain key stops the parse just as a block does, and it is not reported.
    EXPECT_TRUE(Scanner->Token()->IsA(TQORTokenIdentifier::Class));
    EXPECT_EQ(Scanner->Token()->GetText(), "size");
}

// ---------------------------------------------------------------------------------------
// Values

TEST_F(GrammarTest, ValuesAreCheckedAndStoredByKind)
{
    // check gets the head after the parse and looks at the field that the statement should have
    // set or left at its default.
    struct Case {
        const char* name;
        std::string statements;
        Lines messages;
        std::function<void(const TGTHead&)> check;
    };
    // Puts the statements on a line of their own, so that message columns count from the statement
    // itself: in "hidden = 2;" the value stands at 2:10.
    auto head = [](const std::string& statements) {
        return "def head id = h1; name = \"N\";\n" + statements + "\nend;";
    };
    // A refused single value leaves the field at its default, while a faulty list loses just the
    // bad element: "a, 5, b" stores a and b. A joined identifier in a list falls apart at "@" and
    // its second half becomes an element. Red and blue give 1 + 4 = 5, and a repeated RED is
    // reported without changing the set. A date is judged once its parts are read, so 2004/2/30 is
    // reported at the ";" in column 17, but a word in place of the month at the word itself.
    const Case cases[] = {
        {"boolean", "hidden = 1;", {}, [](const TGTHead& h) { EXPECT_TRUE(h.Hidden); }},
        {"boolean out of range", "hidden = 2;", {"2:10 \"0\" or \"1\" expected."},
         [](const TGTHead& h) { EXPECT_FALSE(h.Hidden); }},
        {"integer", "count = 42;", {}, [](const TGTHead& h) { EXPECT_EQ(h.Count, 42); }},
        {"a value of the wrong type", "count = x;", {"2:9 Invalid element type."},
         [](const TGTHead& h) { EXPECT_EQ(h.Count, 0); }},
        {"a missing value", "count = ;", {"2:9 Missing element."},
         [](const TGTHead& h) { EXPECT_EQ(h.Count, 0); }},
        {"enumeration by prefix", "mode = VALUES;", {},
         [](const TGTHead& h) { EXPECT_EQ(h.Mode, gtmValues); }},
        {"unknown enumeration value, silent", "mode = loud;", {},
         [](const TGTHead& h) { EXPECT_EQ(h.Mode, gtmOff); }},
        {"enumeration list into a set", "colours = red, blue;", {},
         [](const TGTHead& h) { EXPECT_EQ(h.Colours, 5); }},
        {"enumeration list repeated", "colours = red, blue, RED;",
         {"2:22 Definition repeated."}, [](const TGTHead& h) { EXPECT_EQ(h.Colours, 5); }},
        {"identifier list without brackets", "words = a, B, d;", {},
         [](const TGTHead& h) { EXPECT_EQ(h.WordsList, (TDynStringArr{"a", "B", "d"})); }},
        {"joined identifiers are single values only", "words = a, B@c;",
         {"2:13 \",\" or \";\" expected."},
         [](const TGTHead& h) { EXPECT_EQ(h.WordsList, (TDynStringArr{"a", "B", "c"})); }},
        {"identifier list in brackets", "words = [a, b];", {},
         [](const TGTHead& h) { EXPECT_EQ(h.WordsList, (TDynStringArr{"a", "b"})); }},
        {"empty list", "words = [];", {},
         [](const TGTHead& h) { EXPECT_TRUE(h.WordsList.empty()); }},
        {"missing list element", "words = a,, b;", {"2:11 Missing list element."},
         [](const TGTHead& h) { EXPECT_EQ(h.WordsList, (TDynStringArr{"a", "b"})); }},
        {"bracket not closed", "words = [a, b;", {"2:14 Closing parenthesis expected: ']'."},
         [](const TGTHead& h) { EXPECT_EQ(h.WordsList, (TDynStringArr{"a", "b"})); }},
        {"bracket not opened", "words = a, b];", {"2:13 Closing parenthesis invalid: ']'."},
         [](const TGTHead& h) { EXPECT_EQ(h.WordsList, (TDynStringArr{"a", "b"})); }},
        {"wrong list element", "words = a, 5, b;", {"2:12 Invalid list element type."},
         [](const TGTHead& h) { EXPECT_EQ(h.WordsList, (TDynStringArr{"a", "b"})); }},
        {"missing separator", "words = a b;", {"2:11 \",\" or \";\" expected."},
         [](const TGTHead& h) { EXPECT_EQ(h.WordsList, (TDynStringArr{"a", "b"})); }},
        {"string list without a unique flag", "notes = \"x\", <<y>>;", {},
         [](const TGTHead& h) { EXPECT_EQ(h.NotesList, (TDynStringArr{"x", "y"})); }},
        {"long text as written, a lone LF read as CR LF", "info = <<a\n  b>>;", {},
         [](const TGTHead& h) { EXPECT_EQ(h.Info, "a\r\n  b"); }},
        {"empty text refused", "info = \"\";", {"2:8 Empty strings are not allowed here."},
         [](const TGTHead& h) { EXPECT_EQ(h.Info, ""); }},
        {"date", "date = 2004/5/1;", {},
         [](const TGTHead& h) { EXPECT_EQ(h.Date, EncodeDate(2004, 5, 1)); }},
        {"date that does not exist", "date = 2004/2/30;", {"2:17 Invalid date."},
         [](const TGTHead& h) { EXPECT_EQ(h.Date, 0); }},
        {"date without its day", "date = 2004/5;", {"2:14 Invalid date."},
         [](const TGTHead& h) { EXPECT_EQ(h.Date, 0); }},
        {"date with a word for its month", "date = 2004/may;",
         {"2:13 Integer expected."}, [](const TGTHead& h) { EXPECT_EQ(h.Date, 0); }},
        {"ignored setting", "legacy = old;", {"2:10 Setting ignored; deprecated."},
         [](const TGTHead& h) { EXPECT_EQ(h.Legacy, ""); }},
    };
    for (const auto& c : cases) {
        // With the old head, a check for a default such as 0 or false could meet a value left by
        // the case before.
        Doc.Head.reset();
        EXPECT_EQ(Parse(head(c.statements)), c.messages) << c.name;
        // Must hold before the lines below, which dereference the head and hand it to the check.
        ASSERT_NE(Doc.Head, nullptr) << c.name;
        EXPECT_EQ(Doc.Head->Name, "N") << c.name; // the statement after it is still read
        c.check(*Doc.Head);
    }
}

TEST_F(GrammarTest, UnknownEnumerationValuesAreReportedWhenUnknownKeysAre)
{
    // Without this switch the unknown word is dropped silently, as the table of values above
    // expects; with it the message stands at the word, column 38.
    Parser.SetReportUnknownKeys(true);
    EXPECT_EQ(Parse("def head id = h1; name = \"N\"; mode = loud; end;"),
              Lines{"1:38 Invalid value."});
}

TEST_F(GrammarTest, ShortStringsRefuseLineBreaksAndBlankTextsInAnyLanguage)
{
    TQORLangManager twoLanguages;
    twoLanguages.Init("enu");
    // The fixture's Parse picks this up. The manager is a local, so the pointer is good for the
    // parses of this test alone.
    Languages = &twoLanguages;
    struct Case {
        const char* name;
        std::string value;
        Lines messages;
        std::string stored;
    };
    // Refusals stand at column 26, where the value starts, and leave the name empty. One blank
    // language is enough to refuse a text: PLK holds two blanks, so the B in ENU does not save it.
    // An accepted text is stored with its language marks. What counts for a long text is whether
    // it holds a line break, not its "<<" form.
    const Case cases[] = {
        {"one line", "\"A\"", {}, "A"},
        {"long text on one line", "<<A>>", {}, "A"},
        {"long text over two lines (CR LF)", "<<A\r\nB>>",
         {"1:26 Multi-line strings are not allowed here."}, ""},
        {"long text over two lines (LF)", "<<A\nB>>",
         {"1:26 Multi-line strings are not allowed here."}, ""},
        {"empty", "\"\"",
         {"1:26 Empty or blanks only strings are not allowed here in any of the languages."}, ""},
        {"blank in one language", "\"<PLK>  <ENU>B\"",
         {"1:26 Empty or blanks only strings are not allowed here in any of the languages."}, ""},
        {"text in both languages", "\"<PLK>A<ENU>B\"", {}, "<PLK>A<ENU>B"},
    };
    for (const auto& c : cases) {
        Doc.Head.reset();
        EXPECT_EQ(Parse("def head id = h1; name = " + c.value + "; end;"), c.messages) << c.name;
        ASSERT_NE(Doc.Head, nullptr);
        EXPECT_EQ(Doc.Head->Name, c.stored) << c.name;
    }
}

TEST_F(GrammarTest, PropertyErrorsBecomeMessagesAtTheValue)
{
    // A value definition whose property the head does not publish.
    auto* head = static_cast<TMUVDefComplex*>(Parser.Root->Children.GetDef(0));
    // New keys go to the end of the ordered head, so in the text they have to follow "name".
    head->AddDef(std::make_unique<TMUVDefSimpleInteger>("size", dfUnique));
    auto* typed = head->AddDef(std::make_unique<TMUVDefSimpleIdentifier>("kind", dfUnique));
    typed->PropName = "Date"; // a text into a date property
    // Errors raised while storing become messages at the values, columns 38 and 48, and the parse
    // goes on. The first message names the property after the key, the second by the PropName set
    // above.
    EXPECT_EQ(Parse("def head id = h1; name = \"N\"; size = 3; kind = k; end;"),
              (Lines{"1:38 Property \"size\" does not exist.",
                     "1:48 Invalid property type: \"Date\"."}));
    EXPECT_EQ(Doc.Head->Name, "N");
}

TEST_F(GrammarTest, TheFatalStopOfTheMessageListLeavesTheParse)
{
    // A reader's own kind that reports through the list while storing: the error limit
    // raised there must not be taken for a property error.
    struct TReportingDef : TMUVDefSimpleIdentifier {
        using TMUVDefSimpleIdentifier::TMUVDefSimpleIdentifier;
        // Called when a value has been read and there is an object to take it, so the message is
        // added in the middle of storing. Scanner here is the definition's own member, not the
        // fixture's.
        void AssignValue(TQORObject&, const TQORToken& token) override
        {
            Scanner->AddMsgAt(TMUVMsgError_UnknownKey, token.StartPos());
        }
    };
    auto* head = static_cast<TMUVDefComplex*>(Parser.Root->Children.GetDef(0));
    head->AddDef(std::make_unique<TReportingDef>("probe", dfUnique));
    // With a limit of one error, the first message already raises the fatal stop.
    TQORMsgList limited(0, 1);
    Scanner = TQORScanner::CreateFromText<TMUVScanner>(
        "def head id = h1; probe = p; name = \"N\"; end;", &limited);
    // The target matters here: AssignValue takes the object by reference, so without a bound head
    // there would be nothing to store into and the probe would not report.
    EXPECT_THROW(Parser.Parse(Languages, *Scanner, &Doc), EMsgList_FatalError);
    // The head was created and bound when its block began, so it outlasts the stop. "name" follows
    // "probe" in the text and was not reached.
    ASSERT_NE(Doc.Head, nullptr);
    EXPECT_EQ(Doc.Head->Name, "");
}

// ---------------------------------------------------------------------------------------
// Grammar documentation

TEST_F(GrammarTest, WriteGrammarDocumentsEveryDefinitionOnce)
{
    Lines lines;
    Parser.WriteGrammar(lines);
    // The marks mirror the flags: "(1)" is dfUnique, square brackets mean not mandatory, and
    // braces in the ordered lists mean repeatable. After a list type, "(1)" stands for
    // dfUniqueElems and "([])" for dfEmptyList, so "words" shows both and "tags" neither. An
    // unordered block sets its keys in braces, parted by "|". A key belongs to its block, so
    // "name" is written under head and again under entry.
    const Lines expected{
        "documentation ::=",
        "  head (1)",
        "  { [ entry ] }",
        "  [ files (1) ] .",
        "",
        "head ::= \"def\" \"head\" head_fields \"end\" \";\" .",
        "head_fields ::=",
        "  id (1)",
        "  name (1) (<>\" *\")",
        "  [ info (1) (<>\"\") ]",
        "  [ hidden (1) ]",
        "  [ count (1) ]",
        "  [ mode (1) ]",
        "  [ colours (1) ]",
        "  [ words (1) ]",
        "  { [ notes ] }",
        "  [ date (1) ]",
        "  [ legacy (1) (ignore) ] .",
        "",
        "id ::= \"id\" \"=\" identifier \";\" .",
        "name ::= \"name\" \"=\" short_string \";\" .",
        "info ::= \"info\" \"=\" long_string \";\" .",
        "hidden ::= \"hidden\" \"=\" boolean \";\" .",
        "count ::= \"count\" \"=\" integer \";\" .",
        "mode ::= \"mode\" \"=\" mode_identifier \";\" .",
        "mode_identifier ::= \"off\" | \"base\" | \"values\" .",
        "colours ::= \"colours\" \"=\" colours_identifier_list (1) \";\" .",
        "colours_identifier ::= \"red\" | \"green\" | \"blue\" .",
        "words ::= \"words\" \"=\" identifier_list (1) ([]) \";\" .",
        "notes ::= \"notes\" \"=\" long_string_list \";\" .",
        "date ::= \"date\" \"=\" date \";\" .",
        "legacy ::= \"legacy\" \"=\" identifier \";\" .",
        "",
        "entry ::= \"def\" \"entry\" entry_fields \"end\" \";\" .",
        "entry_fields ::=",
        "{",
        "  name (1) |",
        "  [ type (1) (inherit) ] |",
        "  [ level (1) (inherit) ] |",
        "  [ tags (1) (inherit) ] |",
        "  [ style (1) (inherit) ]",
        "  [ entry ]",
        "} .",
        "",
        "name ::= \"name\" \"=\" short_string \";\" .",
        "type ::= \"type\" \"=\" type_identifier \";\" .",
        "type_identifier ::= \"plain\" | \"fancy\" .",
        "level ::= \"level\" \"=\" integer \";\" .",
        "tags ::= \"tags\" \"=\" tags_identifier_list \";\" .",
        "tags_identifier ::= \"a\" | \"b\" | \"c\" .",
        "",
        "style ::= \"def\" \"style\" style_fields \"end\" \";\" .",
        "style_fields ::=",
        "{",
        "  [ colour (1) ]",
        "} .",
        "",
        "colour ::= \"colour\" \"=\" identifier \";\" .",
        "",
        "files ::= \"def\" \"files\" files_fields \"end\" \";\" .",
        "files_fields ::=",
        "{",
        "  path (1)",
        "} .",
        "",
        "path ::= \"path\" \"=\" short_string \";\" .",
    };
    EXPECT_EQ(lines, expected);

    // A block already documented is not written again.
    const size_t count = lines.size();
    // A block remembers that it has been written, and lines are appended to, not replaced; an
    // unchanged size therefore shows that the second request added nothing.
    Parser.Entry->WriteGrammar(lines, 0);
    EXPECT_EQ(lines.size(), count);
}

} // namespace
