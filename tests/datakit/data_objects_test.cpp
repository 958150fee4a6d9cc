/*
 * Builds small trees of modules and questions in memory, or reads them from section text, and
 * checks how they are searched, named, copied, shown in views and parsed. Stub classes stand
 * between the tree and its surroundings: a survey that makes stub questions, and view sinks that
 * record the calls they get. Most results are flattened into one string, by DumpTree for the tree,
 * Dump for a view and DumpMsgs for the messages, so that a case is a row of input and expected
 * text. A tree keeps a pointer to its survey, so a survey is created before the data that uses it.
 */
#include "datakit/data_objects.h"
#include "kit_fixture.h"

#include "datakit/datakit_messages.h"
#include "datakit/environ.h"
#include "datakit/media/media_base.h"
#include "datakit/question_tree.h"
#include "deflang/def_scanner.h"

#include "support/lang_fixture.h"
#include "support/msg_dump.h"
#include "support/stub_survey.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------
// Fixtures

// The stub survey with its own languages and a question factory a test can turn off.
class TFactorySurvey : public TStubSurvey {
public:
    // The fixed "ns" and "s1" are the namespace and survey identifier that the qualified lookups
    // such as "q1@s1@ns" have to match.
    explicit TFactorySurvey(std::vector<std::string> languages = {"plk", "enu"},
                            const std::string &current = "enu")
        : TStubSurvey("ns", "s1", std::move(languages), current)
    {
    }

    // Defined further down because it builds a TStubQuestion, which has to be a complete type
    // there.
    std::unique_ptr<TMUZDataObject> CreateQuestion(TMUZDataObject *parent) override;

    // When false, CreateQuestion returns null and the reader treats a question block as an unknown
    // one. Set it before reading.
    bool ReadsQuestions = true;
};

// A question as far as the tree sees it: it answers as a question and reads its identifier.
class TStubQuestion : public TMUZDataObject {
public:
    using TMUZDataObject::TMUZDataObject;

    // No TMUZQuestion is built here, so the result carries only this object's address. The tests
    // compare it through Addr and never call through it.
    TMUZQuestion *AsQuestion() override { return reinterpret_cast<TMUZQuestion *>(this); }
    bool IsGridQuestion() const override { return Grid; }

    // Reads up to the block's own "end", takes that token and the separator after it, and leaves
    // the scanner on whatever follows. At the end of the text the loop stops without taking
    // anything, so the caller still finds the end-of-file token and can report it.
    void ReadBody(TMUVScanner &scanner, const TQORTextPos &, TMUZModule *) override
    {
        while (!scanner.Token()->IsA(TQORTokenEOF::Class)) {
            if (scanner.Token()->IsA(TMUVTokenDefEnd)) {
                scanner.NextToken();
                scanner.SkipToken(TMUVTokenInstrSep);
                return;
            }
            // A statement other than "id" is skipped as a whole, so a question block may hold
            // further statements without the stub knowing them.
            if (!scanner.ReadIdentifier("id", ID))
                scanner.SkipStatement(true);
        }
    }

    bool Grid = false;
};

std::unique_ptr<TMUZDataObject> TFactorySurvey::CreateQuestion(TMUZDataObject *parent)
{
    // Null is the answer of a survey that has no questions to offer; the reader then reports
    // UnknownKey and skips the block.
    if (!ReadsQuestions)
        return nullptr;
    return std::make_unique<TStubQuestion>(this, parent);
}

// The parent owns the new module and the returned pointer only borrows it, so it is good as long
// as the tree is. The cast relies on AddChild returning the object it was given. Without a name
// the identifier is used for both, which keeps DumpTree from printing brackets.
TMUZModule *AddModule(TMUZDataObject &parent, const std::string &id, const std::string &name = "")
{
    auto *m = static_cast<TMUZModule *>(
        parent.AddChild(std::make_unique<TMUZModule>(parent.Survey(), &parent)));
    m->ID = id;
    m->Name = name.empty() ? id : name;
    return m;
}

// Works as AddModule does, with the same ownership, but the result is typed as the stub so that
// tests can set Grid.
TStubQuestion *AddQuestion(TMUZDataObject &parent, const std::string &id,
                           const std::string &name = "")
{
    auto *q = static_cast<TStubQuestion *>(
        parent.AddChild(std::make_unique<TStubQuestion>(parent.Survey(), &parent)));
    q->ID = id;
    q->Name = name.empty() ? id : name;
    return q;
}

// Drops the pointer type, so that the result of a lookup and a TStubQuestion pointer can be
// compared by address alone. This works because AsQuestion leaves the address unchanged.
const void *Addr(const void *p)
{
    return p;
}

// The tree below an object: modules as id{children}, questions as ?id, with names in
// brackets when they are given and differ from the identifier.
std::string DumpTree(const TMUZDataObject &obj)
{
    std::string s;
    const TMUZDataObjectList *children = obj.Children();
    // Children() may be null for an object without a child list; the loop then does not run and
    // the result is empty.
    for (int i = 0; children && i < children->Count(); ++i) {
        const TMUZSimpleDataObject *child = children->GetItem(i);
        if (!s.empty())
            s += ' ';
        // Whatever is not a TMUZModule counts as a question. Classes derived from TMUZModule, such
        // as the media module, are shown as modules.
        const auto *module = dynamic_cast<const TMUZModule *>(child);
        s += (module ? "" : "?") + child->ID;
        if (!child->Name.empty() && child->Name != child->ID)
            s += "(" + child->Name + ")";
        // Only modules are descended into. Module a named A, holding module b named B with
        // question q, gives "a(A){b(B){?q}}".
        if (module)
            s += "{" + DumpTree(*module) + "}";
    }
    return s;
}

// A tree view that records what it is told.
class TRecordingTreeView : public TMUZTreeViewSink {
public:
    struct TNode {
        int Parent;
        std::string Caption;
        TMUZSimpleDataObject *Data;
        // The starting values mean "never told": -2 for the images, because the tree passes -1
        // itself for questions, and -1 for the expansion, which is otherwise 0 or 1.
        int Image = -2;
        int Selected = -2;
        int Expanded = -1;
    };

    TMUZTreeNode *AddNode(TMUZTreeNode *parent, const std::string &caption,
                          TMUZSimpleDataObject *data) override
    {
        // Only the first three fields are given, so the rest keep their starting values until a
        // setter is called. The new node's index is its position in Nodes, which never shrinks, so
        // handles stay valid.
        Nodes.push_back({Index(parent), caption, data});
        return Handle(static_cast<int>(Nodes.size()) - 1);
    }
    void SetExpanded(TMUZTreeNode *node, bool expanded) override
    {
        // A null handle becomes index -1, which at() rejects by throwing instead of writing
        // outside the vector.
        Nodes.at(Index(node)).Expanded = expanded;
    }
    void SetImageIndex(TMUZTreeNode *node, int index) override
    {
        Nodes.at(Index(node)).Image = index;
    }
    void SetSelectedIndex(TMUZTreeNode *node, int index) override
    {
        Nodes.at(Index(node)).Selected = index;
    }
    void UseDataImages() override { DataImages = true; }
    // Counted up and down rather than flagged, so a final 0 shows that begins and ends were equal
    // in number.
    void BeginUpdate() override { ++Updates; }
    void EndUpdate() override { --Updates; }

    // Nodes as caption<parent index, image, expansion>.
    std::string Dump() const
    {
        std::string s;
        for (const TNode &n : Nodes) {
            if (!s.empty())
                s += ' ';
            s += n.Caption + "<" + std::to_string(n.Parent) + "," + std::to_string(n.Image) + "," +
                 std::to_string(n.Expanded) + ">";
        }
        return s;
    }

    std::vector<TNode> Nodes;
    bool DataImages = false;
    int Updates = 0;

private:
    // Node handles are the indexes plus one, so that index 0 is not the null handle.
    static TMUZTreeNode *Handle(int index) { return reinterpret_cast<TMUZTreeNode *>(index + 1); }
    // The reverse of Handle. A null parent gives 0 - 1 = -1, which is how Dump shows a top-level
    // node. Handles are numbers in disguise and must not be dereferenced.
    static int Index(TMUZTreeNode *node)
    {
        return static_cast<int>(reinterpret_cast<intptr_t>(node)) - 1;
    }
};

// Items and Data grow together, so the same index in both describes one list entry.
class TRecordingListView : public TMUZListViewSink {
public:
    TMUZListItem *AddItem(const std::string &caption, TMUZSimpleDataObject *data) override
    {
        Items.push_back(caption);
        Data.push_back(data);
        // The size after adding is at least 1, so the handle is never null.
        return reinterpret_cast<TMUZListItem *>(Items.size());
    }
    std::vector<std::string> Items;
    std::vector<TMUZSimpleDataObject *> Data;
};

// ---------------------------------------------------------------------------------------
// Finding questions by qualified identifier

// The tree: module "q4" (before the question of the same identifier), questions q1, q4 and
// "q3.s1" at the top, and q2 two modules down.
class QuestionLookup : public ::testing::Test {
protected:
    QuestionLookup() : Data(&Survey)
    {
        TMUZModule &root = Data.Root();
        AddModule(root, "q4");
        Q1 = AddQuestion(root, "q1");
        Q4 = AddQuestion(root, "q4");
        TMUZModule *outer = AddModule(root, "m2");
        TMUZModule *inner = AddModule(*outer, "m3");
        Q2 = AddQuestion(*inner, "q2");
        // The dot is part of this identifier. It shows that "q3.s1" is searched for whole, while
        // "q1.s1" finds nothing although q1 exists.
        Q3 = AddQuestion(root, "q3.s1");
    }

    // Must stay declared before Data, which takes its address: members are built in this order and
    // destroyed in reverse, so Data never outlives the survey.
    TFactorySurvey Survey;
    TMUZData Data;
    TStubQuestion *Q1;
    TStubQuestion *Q2;
    TStubQuestion *Q3;
    TStubQuestion *Q4;
};

TEST_F(QuestionLookup, FindsBareAndQualifiedIdentifiers)
{
    struct Case {
        const char *id;
        const TStubQuestion *expected;
    };
    const Case cases[] = {
        {"q1", Q1},
        {"Q1", Q1},
        {"q2", Q2},
        {"q4", Q4}, // the module of the same identifier is passed over
        {"q1@s1@ns", Q1},
        {"Q1@S1@NS", Q1},
        {"q1.s1.ns", Q1},
        {"q2.S1.Ns", Q2},
        {"q9", nullptr},
        {"q9@s1@ns", nullptr},
        {"m2", nullptr}, // modules are no questions
        // Only a survey suffix, no namespace: looked up as it stands.
        {"q1.s1", nullptr},
        {"q3.s1", Q3},
        // One "@" is no qualification.
        {"q1@ns", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        // An identifier that is merely not found gives null with either setting; raising concerns
        // only a foreign survey or namespace.
        for (bool raise : {false, true})
            EXPECT_EQ(Addr(Data.FindQuestion(c.id, raise)), Addr(c.expected));
    }
}

TEST_F(QuestionLookup, OtherSurveyRaisesOnlyWhenAsked)
{
    struct Case {
        const char *id;
        const TStubQuestion *foundWithoutRaising;
    };
    const Case cases[] = {
        {"q1@other@ns", Q1},      // the "@" parts are cut off all the same
        {"q1@s1@otherns", Q1},    //
        {"q1@x@y", Q1},           //
        {"q1.other.ns", nullptr}, // keeps its survey suffix: "q1.other"
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        // A question q1 exists in the tree, so the exception comes from the survey and namespace
        // parts and not from a failed search.
        EXPECT_THROW(Data.FindQuestion(c.id, true), EMUZWrongSurveyException);
        EXPECT_EQ(Addr(Data.FindQuestion(c.id, false)), Addr(c.foundWithoutRaising));
    }
}

TEST_F(QuestionLookup, FindObjectSearchesDepthFirstByClass)
{
    TMUZModule &root = Data.Root();
    // Identifiers are compared without regard to case. Item 0 is the module "q4", which the next
    // line's question class passes over to reach the question of the same identifier.
    EXPECT_EQ(root.FindObject(DataClassOf<TMUZModule>(), "Q4"), root.Children()->GetItem(0));
    EXPECT_EQ(root.FindObject(DataClassOf<TStubQuestion>(), "q4"), Q4);
    // A base class accepts objects of derived classes, so the question two modules down is found
    // as a TMUZDataObject.
    EXPECT_EQ(root.FindObject(DataClassOf<TMUZDataObject>(), "q2"), Q2);
    EXPECT_EQ(root.FindObject(DataClassOf<TMUZModule>(), "q2"), nullptr);
}

TEST(QuestionTree, CollectByClassTakesExactClassOrDescendants)
{
    TFactorySurvey survey;
    TMUZData data(&survey);
    TMUZModule *top = AddModule(data.Root(), "top");
    AddModule(*top, "sub");
    // Added by hand because AddModule makes plain modules, and the test needs a class derived from
    // TMUZModule to tell an exact match from a descendant.
    auto *media = static_cast<TMUZModule *>(
        data.Root().AddChild(std::make_unique<TMUZMediaModule>(&survey, &data.Root())));
    media->ID = "media";
    AddModule(*media, "inmedia");
    AddQuestion(*media, "q");

    auto collect = [&](const TMUZDataClassRef &cls, bool descendants) {
        // Starts out null; CollectByClass creates the list.
        std::unique_ptr<TQORObjectList> list;
        data.Root().CollectByClass(cls, descendants, list);
        std::string s;
        for (int i = 0; list && i < list->Count(); ++i)
            s += (i ? " " : "") + static_cast<TMUZSimpleDataObject *>(list->Item(i))->ID;
        // The tree owns the collected objects. A list that owned them too would delete them when
        // it goes out of scope.
        EXPECT_FALSE(list->OwnsObjects());
        return s;
    };
    // The module class collects the top-level modules; the media module is searched instead.
    EXPECT_EQ(collect(DataClassOf<TMUZModule>(), false), "top inmedia");
    // An object that matches is collected and not searched further. With descendants allowed,
    // media itself matches, so "inmedia" no longer appears, just as "sub" stays hidden below "top"
    // in both calls.
    EXPECT_EQ(collect(DataClassOf<TMUZModule>(), true), "top media");
    EXPECT_EQ(collect(DataClassOf<TMUZMediaModule>(), false), "media");
    EXPECT_EQ(collect(DataClassOf<TStubQuestion>(), false), "q");
}

TEST(QuestionTree, CollectGridQuestionsInTreeOrder)
{
    TFactorySurvey survey;
    TMUZData data(&survey);
    AddQuestion(data.Root(), "simple");
    AddQuestion(data.Root(), "g1")->Grid = true;
    TMUZModule *m = AddModule(data.Root(), "m");
    AddQuestion(*m, "g2")->Grid = true;

    // Made with false so that it does not own its items; the questions belong to the tree.
    TQORObjectList list(false);
    TMUZData::CollectGridQuestions(list, &data.Root());
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(static_cast<TMUZSimpleDataObject *>(list.Item(0))->ID, "g1");
    EXPECT_EQ(static_cast<TMUZSimpleDataObject *>(list.Item(1))->ID, "g2");
}

// ---------------------------------------------------------------------------------------
// Names

TEST(DataObjectNames, FullNameFollowsShowPathAndLeavesOutSkipped)
{
    // An object's ShowPath decides whether the walk goes up to its parent, and the first false one
    // ends it. SkipInPath leaves out a module's name, but its ShowPath still counts. With middle
    // skipped and middleShow true the walk reaches Outer and gives "Outer > Q"; with middleShow
    // false it ends at middle and only "Q" is left.
    struct Case {
        const char *what;
        bool outerShow, middleShow, middleSkip, questionShow;
        const char *expected;
    };
    const Case cases[] = {
        {"no path", false, false, false, false, "Q"},
        {"one level", false, false, false, true, "Middle > Q"},
        {"two levels, stops at the outer module", false, true, false, true, "Outer > Middle > Q"},
        {"outer's own path goes on to the root", true, true, false, true,
         "Root > Outer > Middle > Q"},
        {"skipped middle, walk goes on", false, true, true, true, "Outer > Q"},
        {"skipped middle, walk stops there", false, false, true, true, "Q"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TFactorySurvey survey;
        TMUZData data(&survey);
        data.Root().Name = "Root";
        data.Root().Nick = "r-nick";
        TMUZModule *outer = AddModule(data.Root(), "o", "Outer");
        TMUZModule *middle = AddModule(*outer, "m", "Middle");
        TStubQuestion *q = AddQuestion(*middle, "q", "Q");
        q->Nick = "q-nick";
        middle->Nick = "m-nick";
        outer->Nick = "o-nick";
        outer->ShowPath = c.outerShow;
        middle->ShowPath = c.middleShow;
        middle->SkipInPath = c.middleSkip;
        q->ShowPath = c.questionShow;
        EXPECT_EQ(q->GetFullName(), c.expected);
        // The expected nick path is derived from the name path by swapping each name for its nick,
        // so "Outer > Q" becomes "o-nick > q-nick". The nicks are all lower case, so a nick
        // already put in cannot be mistaken for a name still to be replaced.
        std::string nick = c.expected;
        for (auto [from, to] : {std::pair{"Root", "r-nick"},
                                {"Outer", "o-nick"},
                                {"Middle", "m-nick"},
                                {"Q", "q-nick"}})
            if (size_t at = nick.find(from); at != std::string::npos)
                nick.replace(at, std::string(from).size(), to);
        EXPECT_EQ(q->GetFullNick(), nick);
    }
}

// Texts are shown in the survey's own language, whatever the application's language. A
// survey that declares one language shows no trace of the other language's part.
TEST(DataObjectNames, TextsInTheSurveysLanguage)
{
    struct Case {
        std::vector<std::string> languages;
        const char *current;
        const char *text;
        const char *expected;
    };
    // Text before any tag and after <*> belongs to every language. In an enu survey
    // "<PLK>Zasięg<*> - <ENU>Reach" therefore loses only the Polish part and gives " - Reach". A
    // single "<" that opens no known tag is ordinary text.
    const Case cases[] = {
        {{"plk", "enu"}, "enu", "<PLK>Zasięg<ENU>Reach", "Reach"},
        {{"plk", "enu"}, "plk", "<PLK>Zasięg<ENU>Reach", "Zasięg"},
        {{"enu"}, "enu", "<PLK>Zasięg<ENU>Reach", "Reach"},
        {{"plk"}, "plk", "<PLK>Zasięg<ENU>Reach", "Zasięg"},
        {{"enu"}, "enu", "<PLK>Zasięg<*> - <ENU>Reach", " - Reach"},
        {{"plk"}, "plk", "Kanał <ENU>Channel", "Kanał "},
        {{"enu"}, "enu", "Plain", "Plain"},
        // Tags of no language stay text.
        {{"enu"}, "enu", "a <b> c", "a <b> c"},
        {{"plk", "enu"}, "enu", "<PLK>x < y<ENU>a < b", "a < b"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.current) + " " + c.text);
        // The application's language must not matter.
        ScopedLanguage appLang(std::string(c.current) == "enu" ? "plk" : "enu");
        TFactorySurvey survey(c.languages, c.current);
        TMUZSimpleDataObject obj(&survey, nullptr);
        obj.Name = c.text;
        obj.Nick = c.text;
        // The added blanks and line end must vanish, because GetInfo trims its result while
        // GetName and GetNick keep outer blanks.
        obj.Info = std::string("  ") + c.text + " \r\n";
        EXPECT_EQ(obj.GetName(), c.expected);
        EXPECT_EQ(obj.GetNick(), c.expected);
        // " - Reach" is expected as "- Reach" from GetInfo, and "Kanał " without its last blank.
        std::string trimmed = c.expected;
        trimmed.erase(0, trimmed.find_first_not_of(' '));
        trimmed.erase(trimmed.find_last_not_of(' ') + 1);
        EXPECT_EQ(obj.GetInfo(), trimmed);
        // The property table has to give the same resolved text as GetName, not the raw field.
        const TQORPropInfo *prop = TMUZSimpleDataObject::Props().Find("name");
        ASSERT_NE(prop, nullptr);
        EXPECT_EQ(prop->GetText(obj), c.expected);
    }
}

TEST(DataObjectNames, WithoutSurveyTheRawText)
{
    // With no survey there are no languages to choose between, so the tags stay in the text.
    // Trimming of Info does not depend on the survey and still happens.
    TMUZSimpleDataObject obj(nullptr, nullptr);
    obj.Name = "<PLK>Tak<ENU>Yes";
    obj.Info = "  <PLK>a<ENU>b  ";
    EXPECT_EQ(obj.GetName(), "<PLK>Tak<ENU>Yes");
    EXPECT_EQ(obj.GetInfo(), "<PLK>a<ENU>b");
}

TEST(SurveyEnviron, RepeatedLanguagesAreDroppedInFirstOrder)
{
    TMUBEnviron environ;
    environ.LanguagesList = {"plk", "enu", "PLK"};
    // Works on LanguagesList, so the list has to be filled first. "PLK" equals "plk" without
    // regard to case, and the first spelling is the one kept.
    environ.AssignLanguages();
    EXPECT_EQ(environ.LanguagesList, (TDynStringArr{"plk", "enu"}));
    // The manager lists the languages as enu, plk, while LanguagesList keeps the declared order;
    // an index into one does not fit the other.
    EXPECT_EQ(environ.LangManager().Languages(), (std::vector<std::string>{"enu", "plk"}));
    EXPECT_FALSE(environ.LangManager().Language().empty());
    EXPECT_NE(GetStringListProp(environ, "languagesList"), nullptr);
}

// ---------------------------------------------------------------------------------------
// Copies

TEST(DataObjectCopies, DetachedWithFlagsClearedAndChildrenCloned)
{
    TFactorySurvey survey;
    TMUZData data(&survey);
    // The name carries both languages to show that a copy takes the raw text and not the part
    // resolved for the current language.
    TMUZModule *m = AddModule(data.Root(), "m", "<PLK>M<ENU>Em");
    m->Nick = "n";
    m->Info = "i";
    m->FileName = "f.dat";
    m->ShowPath = 1;
    m->SkipInPath = 1;
    TMUZModule *sub = AddModule(*m, "sub");
    AddQuestion(*sub, "q");

    auto copy = CopyObject(*m);
    ASSERT_TRUE(copy);
    EXPECT_NE(dynamic_cast<TMUZModule *>(copy.get()), nullptr);
    // The copy belongs to no tree until it is added to one, but it shares the original's survey
    // instead of cloning it.
    EXPECT_EQ(copy->Parent(), nullptr);
    EXPECT_EQ(copy->Survey(), &survey);
    EXPECT_EQ(copy->ID, "m");
    EXPECT_EQ(copy->Name, "<PLK>M<ENU>Em");
    EXPECT_EQ(copy->Nick, "n");
    EXPECT_EQ(copy->Info, "i");
    EXPECT_EQ(copy->FileName, "f.dat");
    // Both flags were set to 1 on the original; a copy starts again without path settings.
    EXPECT_EQ(copy->ShowPath, 0);
    EXPECT_EQ(copy->SkipInPath, 0);
    EXPECT_EQ(DumpTree(*copy), "sub{?q}");
    const TMUZSimpleDataObject *subCopy = copy->Children()->GetItem(0);
    EXPECT_NE(subCopy, sub);
    // Even a cloned child has a null parent, although it is listed in the copy's Children(). Code
    // that climbs through Parent() cannot get from it to the copy.
    EXPECT_EQ(subCopy->Parent(), nullptr);
    // The original keeps its subtree.
    EXPECT_EQ(DumpTree(*m), "sub{?q}");
}

// ---------------------------------------------------------------------------------------
// Views

class TreeViews : public ::testing::Test {
protected:
    // The tree is a{a1, b{b1}} followed by c. Names are the identifiers in upper case, so a dump
    // in capitals shows that captions come from the names.
    TreeViews() : Data(&Survey)
    {
        A = AddModule(Data.Root(), "a", "A");
        A1 = AddQuestion(*A, "a1", "A1");
        B = AddModule(*A, "b", "B");
        B1 = AddQuestion(*B, "b1", "B1");
        C = AddQuestion(Data.Root(), "c", "C");
    }

    std::string Selected(std::initializer_list<TMUZSimpleDataObject *> objs, bool whole)
    {
        TQORObjectList selection(false);
        for (TMUZSimpleDataObject *o : objs)
            selection.AddRef(o);
        TRecordingTreeView view;
        Data.AddToTreeViewSelected(view, selection, true, whole);
        return view.Dump();
    }

    TFactorySurvey Survey;
    TMUZData Data;
    TMUZModule *A;
    TStubQuestion *A1;
    TMUZModule *B;
    TStubQuestion *B1;
    TStubQuestion *C;
};

TEST_F(TreeViews, WholeTreeWithFolderImagesAndExpansion)
{
    TRecordingTreeView view;
    Data.AddToTreeView(view, true);
    EXPECT_TRUE(view.DataImages);
    EXPECT_EQ(view.Updates, 0);
    // In "B1<2,-1,1>" the parent is node 2, which is B, the image is -1 as for each question here,
    // and the node is expanded. Modules get image 0. The order is depth first, a parent before its
    // children, as a child needs its parent's handle.
    EXPECT_EQ(view.Dump(), "A<-1,0,1> A1<0,-1,1> B<0,0,1> B1<2,-1,1> C<-1,-1,1>");
    EXPECT_EQ(view.Nodes[0].Selected, 0);
    EXPECT_EQ(view.Nodes[1].Data, A1);

    TRecordingTreeView collapsed;
    Data.AddToTreeView(collapsed, false);
    EXPECT_EQ(collapsed.Dump(), "A<-1,0,0> A1<0,-1,0> B<0,0,0> B1<2,-1,0> C<-1,-1,0>");
}

TEST_F(TreeViews, SelectedPartsOnly)
{
    struct Case {
        const char *what;
        std::vector<TMUZSimpleDataObject *> selection;
        bool whole;
        const char *expected;
    };
    // With only B1 selected, A and B are added to hold it. Adding B1 sets the expansion of B to 1,
    // but below A there is only the module B, so A keeps -1, the value for never told. Without
    // "whole", selecting A and A1 leaves out B, although B lies in A's subtree.
    const Case cases[] = {
        {"nothing", {}, false, ""},
        // A data object added below a node sets that node's expansion too.
        {"a nested question brings the path to it", {B1}, false, "A<-1,0,-1> B<0,0,1> B1<1,-1,1>"},
        {"a selected module alone brings only itself and its selected children",
         {A, A1},
         false,
         "A<-1,0,1> A1<0,-1,1>"},
        {"whole: a selected module brings its subtree",
         {A},
         true,
         "A<-1,0,1> A1<0,-1,1> B<0,0,1> B1<2,-1,1>"},
        {"whole: an unselected module with a selected descendant",
         {B1, C},
         true,
         "A<-1,0,-1> B<0,0,1> B1<1,-1,1> C<-1,-1,1>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The selection only refers to the objects; the fixture's tree goes on owning them.
        TQORObjectList selection(false);
        for (TMUZSimpleDataObject *o : c.selection)
            selection.AddRef(o);
        TRecordingTreeView view;
        Data.AddToTreeViewSelected(view, selection, true, c.whole);
        EXPECT_EQ(view.Dump(), c.expected);
    }
}

TEST_F(TreeViews, ListViewTakesTheSubtreeFlat)
{
    TRecordingListView view;
    // The walk starts with A itself and stays in its subtree, so C, which lies beside A, is not
    // listed.
    A->AddToListView(view);
    EXPECT_EQ(view.Items, (std::vector<std::string>{"A", "A1", "B", "B1"}));
    EXPECT_EQ(view.Data[3], B1);
}

// ---------------------------------------------------------------------------------------
// Reading the "data" section

TEST(ReadData, ModulesKeysAndMessages)
{
    // The text begins inside the section, so its last "end;" closes the section and not a module.
    // An empty msgs means that nothing may be reported.
    struct Case {
        const char *what;
        const char *text;
        const char *tree;
        const char *msgs;
    };
    // Positions are line:column, counted from 1. In "def module id = a; end; end;" the module's
    // closing ";" is in column 23, so the missing name is reported at 1:24, just behind it. An
    // unknown key is reported at its first character instead. Identifiers are stored in lower
    // case, names as written, and a module whose identifier is a duplicate is reported but kept.
    const Case cases[] = {
        {"keys of a module", "def module ID = Mod_A; name = \"A\"; end; end;", "mod_a(A){}", ""},
        {"nested modules and a question",
         "def module id = a; name = \"A\"; def module id = b; name = \"B\"; def question id = q; "
         "end; end; end; end;",
         "a(A){b(B){?q}}", ""},
        {"keys may repeat; the last value wins",
         "def module id = a; name = \"A\"; name = \"Z\"; id = c; end; end;", "c(Z){}", ""},
        {"module without name: reported at the end of its last token",
         "def module id = a; end; end;", "a{}", "NameNotDefined@1:24"},
        {"equal identifiers in different branches",
         "def module id = a; name = \"A\"; def module id = x; name = \"X\"; end; end;\n"
         "def module id = b; name = \"B\"; def module id = x; name = \"Y\"; end; end; end;",
         "a(A){x(X){}} b(B){x(Y){}}", "IDNotUnique@2:49"},
        {"a parent taking its child's identifier later",
         "def module name = \"P\"; def module id = x; name = \"C\"; end; id = x; end; end;",
         "x(P){x(C){}}", "IDNotUnique@1:66"},
        {"a question may share a module's identifier",
         "def module id = x; name = \"X\"; def question id = x; end; end; end;", "x(X){?x}", ""},
        {"unknown key in a module: skipped, later keys read",
         "def module id = a; colour = red; name = \"A\"; end; end;", "a(A){}", "UnknownKey@1:20"},
        {"unknown block in the section: skipped whole",
         "def table id = t; def module; end; end;\ndef module id = a; name = \"A\"; end; end;",
         "a(A){}", "UnknownKey@1:5"},
        {"unknown block in a module", "def module id = a; name = \"A\"; def wave; end; end; end;",
         "a(A){}", "UnknownKey@1:36"},
        {"unknown statement in the section", "foo = 1; def module id = a; name = \"A\"; end; end;",
         "a(A){}", "UnknownKey@1:1"},
        {"missing \";\" after a module's end",
         "def module id = a; name = \"A\"; end\ndef module id = b; name = \"B\"; end; end;",
         "a(A){} b(B){}", "InstrSepExpected@1:35"},
        {"missing \";\" after the section's end", "end", "", "InstrSepExpected@1:4"},
        {"name empty in one of the survey's languages",
         "def module id = a; name = \"<PLK><ENU>A\"; end; end;", "a(<PLK><ENU>A){}",
         "LanguageStringEmpty@1:40"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TFactorySurvey survey;
        auto r = ReadDataText(survey, c.text);
        // None of these mistakes ends the reading; that is left to the end of the text, tested
        // separately.
        EXPECT_FALSE(r->Stopped);
        EXPECT_EQ(DumpTree(r->Data->Root()), c.tree);
        EXPECT_EQ(DumpMsgs(r->Msgs), c.msgs);
    }
}

// A survey in one language asks for its texts in that language only.
TEST(ReadData, SingleLanguageSurveyAcceptsTextsWithoutTheOtherLanguage)
{
    TFactorySurvey survey({"enu"}, "enu");
    // The same text gives LanguageStringEmpty when the survey declares both languages; here the
    // empty PLK part is of no interest.
    auto r = ReadDataText(survey, "def module id = a; name = \"<PLK><ENU>A\"; end; end;");
    EXPECT_EQ(DumpMsgs(r->Msgs), "");
    EXPECT_EQ(r->Data->Root().Children()->GetItem(0)->GetName(), "A");
}

TEST(ReadData, TextsOfAModule)
{
    TFactorySurvey survey;
    auto r = ReadDataText(survey, "def module id = a; name = \"<PLK>Moduł<ENU>Module\";\n"
                                  "nick = \"M\"; info = <<First\r\n  line>>; end; end;");
    EXPECT_EQ(DumpMsgs(r->Msgs), "");
    const TMUZSimpleDataObject *m = r->Data->Root().Children()->GetItem(0);
    EXPECT_EQ(m->Name, "<PLK>Moduł<ENU>Module");
    EXPECT_EQ(m->GetName(), "Module");
    EXPECT_EQ(m->Nick, "M");
    // The line break and the indent after it are folded into a single blank.
    EXPECT_EQ(m->Info, "First line");
    EXPECT_EQ(m->Parent(), &r->Data->Root());
}

// The end of the text inside a block stops reading; the module read so far stays, and its
// missing name is still reported.
TEST(ReadData, EndOfTextIsFatal)
{
    struct Case {
        const char *text;
        const char *tree;
        const char *msgs;
    };
    // A module that was closed properly is not enough: in the third text the "end" of the section
    // is missing and reading still stops. Where both messages occur, the one for the end of text
    // comes first, since the name is checked when the module is left.
    const Case cases[] = {
        {"def module id = a;", "a{}", "UnexpectedEOF@1:19 NameNotDefined@1:19"},
        {"def module id = a; name = \"A\";", "a(A){}", "UnexpectedEOF@1:31"},
        {"def module id = a; name = \"A\"; end;", "a(A){}", "UnexpectedEOF@1:36"},
        {"", "", "UnexpectedEOF@1:1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        TFactorySurvey survey;
        auto r = ReadDataText(survey, c.text);
        EXPECT_TRUE(r->Stopped);
        EXPECT_EQ(DumpTree(r->Data->Root()), c.tree);
        EXPECT_EQ(DumpMsgs(r->Msgs), c.msgs);
    }
}

// A survey that cannot make questions reports their blocks as unknown and skips them.
TEST(ReadData, QuestionsNeedTheSurveysFactory)
{
    TFactorySurvey survey;
    // Has to be set before ReadDataText, which asks the survey for questions while it reads.
    survey.ReadsQuestions = false;
    auto r = ReadDataText(survey,
                          "def question id = q; end; def module id = a; name = \"A\"; end; end;");
    // The skipped block ends at its own "end;", so the module after it is read normally.
    EXPECT_EQ(DumpTree(r->Data->Root()), "a(A){}");
    EXPECT_EQ(DumpMsgs(r->Msgs), "UnknownKey@1:5");
}

// ---------------------------------------------------------------------------------------
// Media

TEST(MediaBase, OwnsItsPartsButNotTheHook)
{
    TFactorySurvey survey;
    TMUZData data(&survey);
    TMUZModule *hook = AddModule(data.Root(), "hook");
    {
        // The inner scope destroys the media object while the tree is still alive, so that the
        // hook can be looked at afterwards.
        TMUZMedia media(&survey);
        EXPECT_EQ(media.GroupLists().Count(), 0);
        EXPECT_EQ(media.RootModule(), nullptr);
        // The hook is passed as a plain pointer and stays the tree's property, whereas the root
        // module, the regions and the group lists are handed over as unique_ptr.
        media.SetHookModule(hook);
        media.SetRootModule(std::make_unique<TMUZMediaModule>(&survey, nullptr));
        // Needs the root module set just before, since RootModule() is null on a new media object.
        AddModule(*media.RootModule(), "m");
        media.SetRegions(std::make_unique<TQORObjectList>());
        media.GroupLists().Add(std::make_unique<TQORObjectList>());
    }
    // Had the media object deleted the hook, the tree would now hold a dangling pointer.
    EXPECT_EQ(DumpTree(data.Root()), "hook{}");
}

} // namespace
