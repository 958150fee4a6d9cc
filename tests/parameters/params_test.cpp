// The parameter model, multi parameters, parameter lists and layer selections.
#include "parameters/par_list.h"
#include "parameters/params.h"
#include "parameters/rw_object_files.h"

#include "datakit/survey.h"
#include "datakit/survey_info.h"
#include "deflang/def_scanner.h"
#include "deflang/writer.h"
#include "framework/codepage.h"
#include "framework/random.h"
#include "support/lang_fixture.h"
#include "support/test_multi.h"

#include <gtest/gtest.h>

namespace {

// Plain parameters for the lists and captions.
template <int N>
class TPlainPar : public TMURPar {
    QOR_PAR_OBJECT(TPlainPar)
public:
    using TMURPar::TMURPar;
    // N picks the entry in Keys, and GetKindName uses the same N in Kinds, so both tables need an
    // entry for each N that is used, in the same order.
    static std::string GetFileKey() { return std::string(Keys[N]); }
    std::string GetKindName() const override { return Kinds[N]; }
    // Decides the numbering of plain captions: two parameters of class 0 become "Questions 1" and
    // "Questions 2", while two of class 1 both stay "Groups".
    bool CanAddAnother() const override { return N == 0; }
    // Parameter 1 (sub-total only) and 2 (none) for the "total" key.
    bool SupportsSubTotal() const override { return N == 1; }
    // Only the common keys are read, up to the closing "end"; the survey is not needed for that.
    void ReadBody(TMUVScanner& scanner, TMUBSurvey*) override { ReadKeysToEnd(scanner); }
    // The flags are ignored: the item count is whatever Items holds now, at depth 1. Tests change
    // Items to make a parameter empty or to shrink it under a stored selection.
    TMURItemDims GetItemDims(bool, bool, bool) const override { return {Items, 1}; }
    // A class that is allowed only where a parameter of class 0 is.
    static bool IsAllowedIn(const TMURParList& list)
    {
        // The true argument counts the exact class only, not classes derived from it. An axis is
        // therefore refused as soon as the last questions parameter is gone, which is what makes
        // axes dependents of the questions.
        return N != 3 || list.CountOfClass(TPlainPar<0>::MetaClass(), true) > 0;
    }
    // Static, so that the class object can answer without an instance; the answer about a wizard
    // step follows from it.
    static bool IsEditable() { return N != 2; }
    // Every third item heads a group.
    bool IsGroupHeader(int index, bool, bool, bool) const override { return index % 3 == 0; }
    std::string GetItemLabel(TMURItemPos pos, bool, bool, bool, bool, bool) const override
    {
        return "item " + std::to_string(pos.X) + "/" + std::to_string(pos.Y);
    }
    // Five items by default, so the valid indexes are 0 to 4 and a selection beyond them is
    // brought back to 4.
    int Items = 5;
    static constexpr const char* Keys[] = {"questions", "subTotals", "stats", "axis"};
    static constexpr const char* Kinds[] = {"Questions", "Groups", "Statistics", "Axis"};
};
// The local static gives each N one class object of its own, built on first use and named by
// number, such as "TPlainPar0". All have TMURPar as their parent class, so a count of TMURPar that
// includes derived classes finds them.
template <int N>
const TMURParClass& TPlainPar<N>::MetaClass()
{
    static const TMURParClassOf<TPlainPar<N>> cls("TPlainPar" + std::to_string(N), &TMURPar::MetaClass());
    return cls;
}
using TQuestions = TPlainPar<0>;
using TGroups = TPlainPar<1>;
using TStats = TPlainPar<2>;
using TAxis = TPlainPar<3>;

// Gives each test a small survey, English texts and a class registry that holds only TTestMulti.
// The survey is a member because the parameters are created with a plain pointer to it and must
// not outlive it.
class ParamsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Survey = TMUBSurvey::Create<TMUBSurvey>("small.qsv");
        auto info = std::make_unique<TMUBInfo>();
        info->ID = "small";
        info->Namespace = "tests";
        Survey->SetInfo(std::move(info));
        // The registry is shared between tests, so it is emptied before the one class is
        // registered. Reading a definitions file back needs that class to be known.
        ClearRWObjectClasses();
        RegisterRWObjectClass(TTestMulti::MetaClass());
    }
    void TearDown() override { ClearRWObjectClasses(); }

    // A, split (a1, a2); B, grouped; C, hidden; D, split (d1).
    std::unique_ptr<TTestMulti> MakeMulti(bool headings)
    {
        // Headings changes only the plain item list, where a split sub-parameter then gets an item
        // of its own before its elements; the grid view stays the same.
        auto multi = std::make_unique<TTestMulti>(Survey.get());
        multi->Headings = headings;
        multi->Add("A", {"a1", "a2"});
        multi->Add("B", {"b1", "b2"}, true);
        multi->Add("C", {"c1"}, false, true);
        multi->Add("D", {"d1"});
        return multi;
    }

    std::unique_ptr<TMUBSurvey> Survey;
    ScopedLanguage English{"enu"};
};

// The labels and stamped sub-parameter names of a list of elements.
std::vector<std::string> Describe(const TMURResElemBasicList& elems, const TTestMulti& multi)
{
    std::vector<std::string> out;
    for (int i = 0; i < elems.Count(); ++i) {
        // A null entry and an element of another type both fail the cast and are listed as "nil".
        const auto* elem = dynamic_cast<const TTestElem*>(elems[i]);
        if (!elem) {
            out.push_back("nil");
            continue;
        }
        // The "?" stays when no sub-parameter carries the element's GUID, so a missing or wrong
        // stamp shows up in the comparison.
        std::string from = "?";
        for (int j = 0; j < multi.SubPars().Count(); ++j)
            if (multi.SubPars().GetSubPar(j)->GUID == elem->GUID)
                from = multi.SubPars().GetSubPar(j)->GetName();
        out.push_back(elem->Label + " @" + from);
    }
    return out;
}

TEST_F(ParamsTest, BothItemViewsOfAMultiParameter)
{
    using TStrings = std::vector<std::string>;
    struct TCase {
        bool Headings;
        TStrings Labels;
        TStrings Elems;
        TStrings GridLabels;
        TStrings GridElems;
    };
    // Grid columns are the same with and without headings: split sub-parameters give one column
    // per element, the grouped B gives one in all, and the hidden C gives none.
    const TStrings gridLabels{"a1", "a2", "B", "d1"};
    const TStrings gridElems{"elem a1 @A", "elem a2 @A", "group B @B", "elem d1 @D"};
    // With headings A gives three items, "A", "a1" and "a2", but D gives just "D": a split
    // sub-parameter with a single element is not listed twice. Without headings that one item is
    // the element "d1" instead.
    const TCase cases[] = {
        {true,
         {"A", "a1", "a2", "B", "D"},
         {"group A @A", "elem a1 @A", "elem a2 @A", "group B @B", "group D @D"},
         gridLabels,
         gridElems},
        {false,
         {"a1", "a2", "B", "d1"},
         {"elem a1 @A", "elem a2 @A", "group B @B", "elem d1 @D"},
         gridLabels,
         gridElems},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Headings ? "with headings" : "without headings");
        auto multi = MakeMulti(c.Headings);
        EXPECT_EQ(multi->GetCount(), static_cast<int>(c.Labels.size()));
        EXPECT_EQ(multi->GetItemLabels(), c.Labels);
        EXPECT_EQ(Describe(*multi->CreateItemResElems(), *multi), c.Elems);
        const TMURItemDims dims = multi->GetItemDims(true, false, true);
        // Two elements of A, one group for B and one element of D make 4 columns; C is hidden and
        // adds nothing.
        EXPECT_EQ(dims.Count, 4);
        EXPECT_EQ(dims.Depth, 1);
        EXPECT_EQ(multi->GetItemLabelGrid(TMURItemFlags{}), c.GridLabels);
        EXPECT_EQ(Describe(*multi->CreateResElemGrid(true, false, true), *multi), c.GridElems);
        // Swapped: the same items down one column.
        EXPECT_EQ(multi->GetItemLabelGridSwapped(TMURItemFlags{}), c.GridLabels);
        // Outside the items: nothing.
        EXPECT_EQ(multi->GetItemLabelAt(-1), "");
        EXPECT_EQ(multi->GetItemLabelAt(multi->GetCount()), "");
        EXPECT_EQ(multi->CreateResElemAt(multi->GetCount()), nullptr);
        // The columns run from 0 to 3, so X = 4 is the first one outside.
        EXPECT_EQ(multi->CreateResElem({4, 0}, true, true, false), nullptr);
    }
    // No sub-parameter: no depth, one (empty) grid column.
    TTestMulti empty(Survey.get());
    EXPECT_EQ(empty.GetItemDims(true, false, true).Depth, 0);
    EXPECT_TRUE(empty.GetItemLabelGrid(TMURItemFlags{}).empty());
    EXPECT_TRUE(empty.IsEmpty());
}

TEST_F(ParamsTest, DescriptionsAndElementTexts)
{
    auto multi = MakeMulti(true);
    // There is no e4, so the text with ranges joins e1 to e3 and leaves e5 on its own.
    multi->Add("E", {"e1", "e2", "e3", "e5"});
    EXPECT_EQ(multi->SubPars().GetSubPar(4)->GetElemsText(false), "e1, e2, e3, e5");
    EXPECT_EQ(multi->SubPars().GetSubPar(4)->GetElemsText(true), "[e1 .. e3, e5");
    // Item 0 is the heading of A. Its elements a1 and a2 already form a range that starts with
    // "[", and the description puts its own brackets around that, hence the two opening ones.
    EXPECT_EQ(multi->GetItemDescription(0, 0), "Selected: A [[a1 .. a2]"); // ranges on
    EXPECT_EQ(multi->GetItemDescription(0, 1), "Selected: a1");
    // Index 4 counts the items with headings: A, a1, a2, B, D. E was added behind them and does
    // not shift it.
    EXPECT_EQ(multi->GetItemDescription(0, 4), "Selected: D [d1]");
    EXPECT_EQ(multi->GetItemDescription(0, -1), "");
    EXPECT_EQ(multi->MakeUniqueSubParName("A"), "A (1)");
    // B now takes the name just proposed, so the next free number is 2.
    multi->SubPars().GetSubPar(1)->SetName("A (1)");
    EXPECT_EQ(multi->MakeUniqueSubParName("A"), "A (2)");
}

TEST_F(ParamsTest, Captions)
{
    // 4 + 47 + 4 = 55 characters, and more bytes than that in UTF-8. The cut after 50 characters
    // keeps the first four and 46 of the x letters.
    const std::string longName = "Ćma " + std::string(47, 'x') + "żółw";
    struct TCase {
        const char* Name;
        // A function rather than a string, because each case first changes the list or a name and
        // must do so only when its turn comes.
        std::function<std::string()> Caption;
        std::string Expected;
    };
    TMURParList list(Survey.get(), true);
    TMURPar* q1 = list.AddPar(std::make_unique<TQuestions>(Survey.get()));
    TMURPar* g1 = list.AddPar(std::make_unique<TGroups>(Survey.get()));
    // The cases share one list and build on each other, so their order matters: the numbering
    // cases need the parameters added before them, and an own name, once set, hides the class
    // caption of q1 from then on.
    const TCase cases[] = {
        {"the only one of its class", [&] { return q1->GetCaption(); }, "Questions"},
        {"a qualifier ends with a blank",
         [&] {
             // The qualifier holds one text per language; the fixture has set English, so "Who" is
             // taken.
             g1->CaptionQualifier = "<PLK>Kto<ENU>Who";
             return g1->GetCaption();
         },
         "Groups - Who "},
        {"two of a class are numbered",
         [&] {
             list.AddPar(std::make_unique<TQuestions>(Survey.get()));
             return q1->GetCaption() + "|" + list.GetPar(2)->GetCaption();
         },
         "Questions 1|Questions 2"},
        {"a class that cannot be added twice is not numbered",
         [&] {
             list.AddPar(std::make_unique<TGroups>(Survey.get()));
             // Without its qualifier g1 falls back to the bare class caption, which shows that the
             // second groups parameter causes no number.
             g1->CaptionQualifier.clear();
             return g1->GetCaption() + "|" + list.GetPar(3)->GetCaption();
         },
         "Groups|Groups"},
        {"with a qualifier the number comes first",
         [&] {
             // This is the second of its class, and with a qualifier the number appears even for a
             // class that cannot be added twice.
             list.GetPar(3)->CaptionQualifier = "Who";
             return list.GetPar(3)->GetCaption();
         },
         "Groups 2 - Who "},
        {"an own name wins",
         [&] {
             q1->SetName("Mine");
             return q1->GetCaption();
         },
         "Mine"},
        {"the short caption cuts after 50 characters, never inside one",
         [&] {
             q1->SetName(longName);
             return q1->GetShortCaption();
         },
         "Ćma " + std::string(46, 'x') + "..."},
        {"a short caption of 51 characters with letters beyond ASCII",
         [&] {
             // 49 + 2 = 51 characters but 53 bytes. The short caption keeps 50 characters, so it
             // ends behind the whole two-byte letter; the long caption is not cut.
             q1->SetName(std::string(49, 'y') + "żó");
             return q1->GetShortCaption() + "|" + q1->GetLongCaption();
         },
         std::string(49, 'y') + "ż...|" + std::string(49, 'y') + "żó"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Caption(), c.Expected);
    }
}

// Reads a parameter's body from definition text (UTF-8), as a report does.
template <class T>
std::unique_ptr<T> ReadBack(TMUBSurvey* survey, const std::string& body, TQORMsgList& msgs)
{
    auto scanner = TQORScanner::CreateFromText<TMUVScanner>(body, &msgs);
    // ReadBody expects the scanner to stand on the first token already. The body has no opening
    // "def" but does need its closing "end;".
    scanner->NextToken();
    auto par = std::make_unique<T>(survey);
    par->ReadBody(*scanner, survey);
    return par;
}

TEST_F(ParamsTest, TotalIsReadAsSubTotalByASubTotalClass)
{
    struct TCase {
        const char* Body;
        bool SubTotalClass;
        bool Total;
        bool SubTotal;
        int Selected;
    };
    // A key "total" sets SubTotal in the groups class and Total in the statistics class. The key
    // "subTotal" sets SubTotal in either case, as the third row shows with a class that does not
    // support sub-totals.
    const TCase cases[] = {
        {"total = 1; end;", true, false, true, 0},
        {"total = 1; end;", false, true, false, 0},
        {"subTotal = 1; selected = 3; end;", false, false, true, 3},
        {"name = \"N\"; total = 0; end;", true, false, false, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Body);
        TQORMsgList msgs;
        std::unique_ptr<TMURPar> par;
        // SubTotalClass picks the concrete type to read; the result is then checked through the
        // common base, where the flags live.
        if (c.SubTotalClass)
            par = ReadBack<TGroups>(Survey.get(), c.Body, msgs);
        else
            par = ReadBack<TStats>(Survey.get(), c.Body, msgs);
        EXPECT_EQ(msgs.Count(), 0);
        EXPECT_EQ(par->Total, c.Total);
        EXPECT_EQ(par->SubTotal, c.SubTotal);
        EXPECT_EQ(par->Selected, c.Selected);
        // Written back: "subTotal" and "total" only when set; "selected" never.
        std::string out;
        par->WriteBody(out, 0);
        EXPECT_EQ(out.find("selected"), std::string::npos);
        // Compares presence with the flag, so one line covers both the rows that must write the
        // statement and those that must not.
        EXPECT_EQ(out.find("subTotal = 1;") != std::string::npos, c.SubTotal);
    }
}

TEST_F(ParamsTest, AMultiParameterRoundTripsThroughDefinitionsFilesAndReports)
{
    auto multi = MakeMulti(true);
    // True is the default, so only false shows that the state is written and read back.
    multi->SubPars().GetSubPar(0)->Expanded = false;
    // A name with a line break (a "\n" typed in a name read back is one) reads back whole.
    multi->SubPars().GetSubPar(1)->SetName("Plan\r\nA");
    multi->SubTotal = true;
    multi->WizardFixed = true;

    // A definitions file carries no GUIDs; reading gives new ones.
    TMURRWObjectFile file(Survey.get(), MURRWObjectFileKind_Parameters);
    // The file element takes ownership of what it is given, so it gets a copy and multi stays
    // usable for the comparisons below.
    file.Elems().AddNew(TMURRWObjectFileElem::CreateFor(CopyObject(*multi)));
    const std::string bytes = file.SaveToBytes();
    EXPECT_EQ(bytes.find("GUID"), std::string::npos);
    TMURRWObjectFile loaded(Survey.get(), MURRWObjectFileKind_Parameters);
    TQORMemoryStream stream(bytes);
    loaded.LoadFromStream(stream);
    ASSERT_EQ(loaded.Elems().Count(), 1);
    auto* read = dynamic_cast<TTestMulti*>(loaded.Elems()[0]->Object());
    ASSERT_NE(read, nullptr);
    // Saving what was read must give the same bytes; this also covers properties that have no
    // check of their own here.
    EXPECT_EQ(loaded.SaveToBytes(), bytes);
    EXPECT_EQ(read->GetItemLabels(), multi->GetItemLabels());
    EXPECT_FALSE(read->SubPars().GetSubPar(0)->Expanded);
    EXPECT_TRUE(read->SubPars().GetSubPar(2)->Hidden);
    EXPECT_TRUE(read->SubTotal);
    EXPECT_FALSE(read->WizardFixed); // not written
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(IsNullGUID(read->SubPars().GetSubPar(i)->GUID));
        // The sub-parameters read from the file must not share an identity with the ones they were
        // copied from, since lists look up a multi parameter by the GUID of a sub-parameter.
        EXPECT_NE(read->SubPars().GetSubPar(i)->GUID, multi->SubPars().GetSubPar(i)->GUID);
        EXPECT_EQ(read->SubPars().GetSubPar(i)->Owner, read);
    }

    // A report keeps the GUIDs; a repeated one is renewed.
    multi->SubPars().GetSubPar(3)->GUID = multi->SubPars().GetSubPar(0)->GUID;
    std::string body;
    multi->WriteBody(body, 2);
    // WriteBody leaves out the closing "end;", which belongs to the caller, but the reader needs
    // it.
    body += "end;";
    TQORMsgList msgs;
    // The written body is in Windows-1250 and the scanner takes UTF-8, so it is converted in
    // between.
    auto report = ReadBack<TTestMulti>(Survey.get(), Win1250ToUtf8(body), msgs);
    EXPECT_EQ(msgs.Count(), 0);
    ASSERT_EQ(report->SubPars().Count(), 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(report->SubPars().GetSubPar(i)->GUID, multi->SubPars().GetSubPar(i)->GUID);
    EXPECT_NE(report->SubPars().GetSubPar(3)->GUID, report->SubPars().GetSubPar(0)->GUID);
    EXPECT_EQ(report->GetItemLabels(), multi->GetItemLabels());
    EXPECT_EQ(report->SubPars().GetSubPar(1)->GetName(), "Plan\r\nA");

    // Written statements: a null GUID and an expanded sub-parameter write nothing of theirs.
    TTestSubPar plain(Survey.get(), multi.get());
    // A null GUID is the signal to leave the statement out. Together with the empty content and
    // the default state, nothing remains to be written.
    plain.GUID = TGUID{};
    std::string out;
    plain.WriteBody(out, 0);
    EXPECT_EQ(out, "");
}

TEST_F(ParamsTest, DamagedMultiParameterBodiesEndAndReportOnce)
{
    struct TCase {
        const char* Body;
        int SubPars;
        bool Error;
    };
    // Unknown keys and unknown nested blocks count as errors but are skipped, and the
    // sub-parameter behind them is still read. A bad element in a list is dropped without an
    // error.
    const TCase cases[] = {
        {"def subpar list = a1, bad, a2; end; end;", 1, false},
        {"def other x = 1; end; def subpar end; end;", 1, true},
        {"odd = 1; def subpar name = \"S\"; end; end;", 1, true},
        {"def subpar list = a1;", 1, true},   // the text ends inside
        {"def subpar list = a1; end;", 1, true}, // the parameter's "end" is missing
        {"def", 0, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Body);
        TQORMsgList msgs(0, 3);
        // Declared outside the try block because a fatal error leaves it null. The count of
        // sub-parameters can then not be checked, but the messages gathered so far can.
        std::unique_ptr<TTestMulti> par;
        try {
            par = ReadBack<TTestMulti>(Survey.get(), c.Body, msgs);
        } catch (const EMsgList_FatalError&) {
        }
        EXPECT_EQ(msgs.CountOfKinds({&TQORMsgKind_Error}) > 0, c.Error);
        if (par) {
            EXPECT_EQ(par->SubPars().Count(), c.SubPars);
        }
    }
    TQORMsgList msgs;
    auto par = ReadBack<TTestMulti>(Survey.get(), "def subpar list = a1, bad, a2; end; end;", msgs);
    // The bad element is left out and reading goes on behind it, so a1 and a2 both remain.
    EXPECT_EQ(par->SubPars().GetSubPar(0)->Elems().Count(), 2);
}

TEST_F(ParamsTest, CopiesAndAssignedContentOwnTheirSubParameters)
{
    auto multi = MakeMulti(true);
    TMURParList list(Survey.get(), true);
    auto* owned = static_cast<TTestMulti*>(list.AddPar(std::make_unique<TTestMulti>(Survey.get())));
    // Only the content is taken over: owned stays in its list, and its new sub-parameters point to
    // owned, not to the source.
    owned->AssignContent(*multi);
    EXPECT_EQ(owned->OwnerList, &list);
    ASSERT_EQ(owned->SubPars().Count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(owned->SubPars().GetSubPar(i)->Owner, owned);
        EXPECT_NE(owned->SubPars().GetSubPar(i), multi->SubPars().GetSubPar(i));
    }
    auto copy = CopyObject(*multi);
    // The source is destroyed before the copy is looked at, so the copy cannot lean on
    // sub-parameters that belonged to it.
    multi.reset();
    EXPECT_EQ(copy->SubPars().GetSubPar(0)->Owner, copy.get());
    EXPECT_EQ(copy->GetItemLabels(), owned->GetItemLabels());
    // A duplicate is meant to stand beside its original, so it gets a new GUID, unlike its name,
    // which stays the same.
    auto duplicate = copy->SubPars().GetSubPar(0)->CreateDuplicate();
    EXPECT_NE(duplicate->GUID, copy->SubPars().GetSubPar(0)->GUID);
    EXPECT_EQ(duplicate->GetName(), "A");
}

TEST_F(ParamsTest, ClassAnswersWithoutAnInstance)
{
    // These questions go to the class objects, so no parameter has to be created to answer them.
    EXPECT_TRUE(TTestMulti::MetaClass().HasComplexForm());
    EXPECT_FALSE(TQuestions::MetaClass().HasComplexForm());
    EXPECT_TRUE(TQuestions::MetaClass().HasWizardStep());
    EXPECT_FALSE(TStats::MetaClass().IsEditable());
    EXPECT_FALSE(TStats::MetaClass().HasWizardStep()); // follows IsEditable
    EXPECT_TRUE(TStats::MetaClass().RestrictsRecords());
    auto par = TQuestions::MetaClass().CreatePar(Survey.get(), nullptr);
    ASSERT_NE(par, nullptr);
    // The help keyword equals the class's file key, "questions".
    EXPECT_EQ(par->GetHelpKeyword(), "questions");
    // CreateWithHint gives a new parameter and leaves par alone. The hint is picked by language,
    // so English yields "Hint".
    auto hinted = par->CreateWithHint("<PLK>Wskazówka<ENU>Hint", "Q");
    EXPECT_EQ(hinted->GetWizardHint(), "Hint");
    hinted->ClearWizardTexts();
    EXPECT_EQ(hinted->GetWizardHint(), "");
}

// A tree that records its nodes: caption, object, image, expansion and parent.
class TRecordingTree : public TMUZObjectTreeSink {
public:
    struct TNode {
        // Index of the parent in Nodes, or -1 for a node at the top level.
        int Parent;
        std::string Caption;
        // Not owned; it points into the parameter shown, which must outlive the tree's use of it.
        TQORObject* Object;
        int Image = -1;
        bool Expanded = false;
    };
    std::vector<TNode> Nodes;

    TMUZTreeNode* AddObjectNode(TMUZTreeNode* parent, const std::string& caption, TQORObject* object) override
    {
        Nodes.push_back({Index(parent), caption, object});
        // The handle is made from the position just filled. Nodes are only ever appended, so a
        // handle stays valid while the vector grows, which a pointer to a node would not.
        return Handle(static_cast<int>(Nodes.size()) - 1);
    }
    TMUZTreeNode* AddNode(TMUZTreeNode* parent, const std::string& caption, TMUZSimpleDataObject* data) override
    {
        return AddObjectNode(parent, caption, data);
    }
    // A null node becomes index -1, which at() rejects with an exception. Only GetImageIndex
    // accepts null, and answers -1.
    TQORObject* GetNodeObject(TMUZTreeNode* node) const override { return Nodes.at(Index(node)).Object; }
    void SetNodeText(TMUZTreeNode* node, const std::string& text) override { Nodes.at(Index(node)).Caption = text; }
    int GetImageIndex(TMUZTreeNode* node) const override { return node ? Nodes.at(Index(node)).Image : -1; }
    void SetExpanded(TMUZTreeNode* node, bool expanded) override { Nodes.at(Index(node)).Expanded = expanded; }
    void SetImageIndex(TMUZTreeNode* node, int index) override { Nodes.at(Index(node)).Image = index; }
    void SetSelectedIndex(TMUZTreeNode*, int) override {}
    void UseDataImages() override {}
    void BeginUpdate() override {}
    void EndUpdate() override {}

    // The handle is the index plus one packed into a pointer, so that node 0 differs from null. It
    // must never be dereferenced. Index undoes this: null gives -1 and Handle(8) gives 8.
    static TMUZTreeNode* Handle(int index) { return reinterpret_cast<TMUZTreeNode*>(static_cast<std::intptr_t>(index + 1)); }
    static int Index(TMUZTreeNode* node) { return static_cast<int>(reinterpret_cast<std::intptr_t>(node)) - 1; }
};

TEST_F(ParamsTest, TreeOfAMultiParameterAndItsHooks)
{
    auto multi = MakeMulti(true);
    multi->SubPars().GetSubPar(3)->Expanded = false;
    TRecordingTree tree;
    // A null parent puts the sub-parameters at the top level, hence the -1 in their rows.
    multi->AddToTree(tree, nullptr);
    // Per sub-parameter a node (name, image 1 split, 0 grouped, 2 hidden) and its elements.
    std::vector<std::string> rows;
    for (const auto& n : tree.Nodes)
        rows.push_back(std::to_string(n.Parent) + " " + n.Caption + " " + std::to_string(n.Image) +
                       (n.Expanded ? " +" : ""));
    // Each row reads parent index, caption, image and "+" when expanded. The hidden C and its
    // element appear here although they give no items, and D lacks the "+" because it was
    // collapsed beforehand.
    EXPECT_EQ(rows, (std::vector<std::string>{"-1 A 1 +", "0 a1 1", "0 a2 1", "-1 B 0 +", "3 b1 0", "3 b2 0",
                                              "-1 C 2 +", "6 c1 2", "-1 D 1", "8 d1 1"}));
    EXPECT_EQ(tree.Nodes[0].Object, multi->SubPars().GetSubPar(0));
    EXPECT_EQ(tree.Nodes[1].Object, multi->SubPars().GetSubPar(0)->Elems().GetElem(0));

    bool allow = true;
    // Node 0 is the one for A. The hook finds the sub-parameter through the node's object and
    // stores the new state in it.
    multi->TreeNodeCollapsing(tree, TRecordingTree::Handle(0), allow);
    EXPECT_FALSE(multi->SubPars().GetSubPar(0)->Expanded);
    multi->TreeNodeExpanding(tree, TRecordingTree::Handle(8), allow);
    EXPECT_TRUE(multi->SubPars().GetSubPar(3)->Expanded);
    // When the step is already refused, the node will not collapse, so the stored state must not
    // change either.
    allow = false;
    multi->TreeNodeCollapsing(tree, TRecordingTree::Handle(8), allow);
    EXPECT_TRUE(multi->SubPars().GetSubPar(3)->Expanded);
    allow = true;
    multi->TreeNodeCollapsing(tree, TRecordingTree::Handle(1), allow); // an element: nothing
    EXPECT_FALSE(multi->IsSimple());
}

TEST_F(ParamsTest, GroupHeadersAndRandomFilling)
{
    TQuestions par(Survey.get());
    // The header is the nearest one at or before the index: 4 goes back to 3, and 2 goes back to
    // 0. A negative index has no header and gives an empty text.
    EXPECT_EQ(par.GetGroupHeaderLabel(4, true, true, false), "item 3/0");
    EXPECT_EQ(par.GetGroupHeaderLabel(2, true, true, false), "item 0/0");
    EXPECT_EQ(par.GetGroupHeaderLabel(-1, true, true, false), "");

    // The default generator is shared, so its seed is saved and put back for the tests that run
    // later; the fixed seed makes the 20 rounds repeatable.
    const std::int32_t savedSeed = GetDefaultRandGen().GetSeed();
    GetDefaultRandGen().SetSeed(20);
    for (int round = 0; round < 20; ++round) {
        TTestMulti multi(Survey.get());
        multi.FillRandom();
        // Empty is not allowed: at least one sub-parameter, each owned by the parameter.
        ASSERT_GE(multi.SubPars().Count(), 1);
        for (int i = 0; i < multi.SubPars().Count(); ++i)
            EXPECT_EQ(multi.SubPars().GetSubPar(i)->Owner, &multi);
    }
    GetDefaultRandGen().SetSeed(savedSeed);
}

// ---------------------------------------------------------------------------------------
// Lists and selections

// The kind names of the list's parameters.
std::string Kinds(const TMURParList& list)
{
    std::string out;
    for (int i = 0; i < list.Count(); ++i)
        out += (i ? "," : "") + list.GetPar(i)->GetKindName();
    return out;
}

TEST_F(ParamsTest, ListCopiesDeletesAndOrders)
{
    TMURParList list(Survey.get(), true);
    TMURPar* q = list.AddPar(std::make_unique<TQuestions>(Survey.get()));
    TMURPar* axis = list.AddPar(std::make_unique<TAxis>(Survey.get()));
    axis->ParentPar = q;
    TMURPar* g = list.AddPar(std::make_unique<TGroups>(Survey.get()));
    TMURPar* axis2 = list.AddPar(std::make_unique<TAxis>(Survey.get()));
    axis2->ParentPar = q;
    // A parent that lies behind its dependant is a broken link: the copy drops it.
    g->ParentPar = axis2;

    auto copy = list.CreateListCopy();
    ASSERT_EQ(copy->Count(), 4);
    EXPECT_EQ(copy->GetPar(1)->ParentPar, copy->GetPar(0));
    EXPECT_EQ(copy->GetPar(3)->ParentPar, copy->GetPar(0));
    EXPECT_EQ(copy->GetPar(2)->ParentPar, nullptr);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(copy->GetPar(i)->OwnerList, copy.get());
    // The broken link has served its purpose and is removed, so that the checks on dependents
    // below see only the axes tied to q.
    g->ParentPar = nullptr;

    // The ordinal starts at 1 but is 0 for the only one of its class; axis2 is the second of two
    // and gets 2.
    EXPECT_EQ(list.GetClassOrdinal(*q), 0);
    EXPECT_EQ(list.GetClassOrdinal(*axis2), 2);
    // With derived classes all four count; with the exact class none do, as no parameter here is a
    // bare TMURPar.
    EXPECT_EQ(list.CountOfClass(TMURPar::MetaClass(), false), 4);
    EXPECT_EQ(list.CountOfClass(TMURPar::MetaClass(), true), 0);
    // The position is counted from 0, so 1 asks for the second axis.
    EXPECT_EQ(list.FindNthOfClass(TAxis::MetaClass(), true, 1), axis2);
    EXPECT_EQ(list.IndexOfClass(TGroups::MetaClass()), 2);
    // Without the questions both axes would be refused.
    EXPECT_EQ(list.CountDependents(*q), 2);
    EXPECT_EQ(list.CountDependents(*g), 0);

    // Removing the questions takes both axes along and leaves only the groups.
    list.DeleteWithDependents(0);
    EXPECT_EQ(Kinds(list), "Groups");

    // (questions, groups, stats, questions): the last questions moves to index 1.
    TMURParList order(Survey.get(), true);
    order.AddPar(std::make_unique<TQuestions>(Survey.get()));
    order.AddPar(std::make_unique<TGroups>(Survey.get()));
    order.AddPar(std::make_unique<TStats>(Survey.get()));
    TMURPar* last = order.AddPar(std::make_unique<TQuestions>(Survey.get()));
    order.MoveLastBehindSiblings();
    EXPECT_EQ(Kinds(order), "Questions,Questions,Groups,Statistics");
    // The same object has moved; it was not replaced by a copy.
    EXPECT_EQ(order.GetPar(1), last);
    order.MoveLastBehindSiblings(); // statistics: none of its class before
    EXPECT_EQ(Kinds(order), "Questions,Questions,Groups,Statistics");

    order.GetPar(2)->Inactive = true;
    EXPECT_EQ(order.CountActive(), 3);
    static_cast<TStats*>(order.GetPar(3))->Items = 0;
    order.RemoveUnavailableInMode(1);
    EXPECT_EQ(order.Count(), 0);
}

TEST_F(ParamsTest, FindMultiParBySubParGUIDAndNotify)
{
    TMURParList list(Survey.get(), true);
    list.AddPar(std::make_unique<TQuestions>(Survey.get()));
    auto* multi = static_cast<TTestMulti*>(list.AddPar(MakeMulti(true)));
    // The sub-parameter asked for is the hidden C, so hidden ones are found as well.
    EXPECT_EQ(list.FindMultiParBySubParGUID(multi->SubPars().GetSubPar(2)->GUID), multi);
    EXPECT_EQ(list.FindMultiParBySubParGUID(CreateGUID()), nullptr);
    // Without sub-parameters the multi parameter counts as empty and is removed; the questions
    // have five items and stay.
    multi->SubPars().Clear();
    list.DeleteEmpty();
    EXPECT_EQ(Kinds(list), "Questions");
}

TEST_F(ParamsTest, LayerSelections)
{
    TMURParList list(Survey.get(), true);
    TMURPar* q = list.AddPar(std::make_unique<TQuestions>(Survey.get())); // 5 items
    auto* none = static_cast<TStats*>(list.AddPar(std::make_unique<TStats>(Survey.get())));
    none->Items = 0;
    TMURPar* g = list.AddPar(std::make_unique<TGroups>(Survey.get()));

    TMURParSelections sel;
    EXPECT_EQ(sel.GetSelected(*q), 0);
    // The result is the position of the entry: q is the first one stored and gets 0, none is the
    // second and gets 1, and setting q again reuses 0. The value itself is limited to the items,
    // so 7 of 5 items becomes 4 and -2 becomes 0.
    EXPECT_EQ(sel.SetSelected(*q, 7), 0);
    EXPECT_EQ(sel.GetSelected(*q), 4);
    EXPECT_EQ(sel.SetSelected(*none, 3), 1);
    EXPECT_EQ(sel.GetSelected(*none), 0);
    EXPECT_EQ(sel.SetSelected(*q, -2), 0);
    EXPECT_EQ(sel.GetSelected(*q), 0);

    // All 0: nothing written.
    std::string out;
    sel.WriteDef(out, 0, list);
    EXPECT_EQ(out, "");

    sel.SetSelected(*g, 2);
    sel.SetSelected(*q, 3);
    // The number written is the parameter's position in the list. The one at index 1 has selection
    // 0 and is left out, so 0 is followed by 2.
    sel.WriteDef(out, 2, list);
    EXPECT_EQ(out,
              "  def parSelections\r\n"
              "    def parSelection\r\n      parIndex = 0;\r\n      selected = 3;\r\n    end;\r\n"
              "    def parSelection\r\n      parIndex = 2;\r\n      selected = 2;\r\n    end;\r\n"
              "  end;\r\n");

    struct TCase {
        const char* Text;
        int Q, G;
        int Errors;
        bool Clamped = false; // a selection lay beyond its parameter's items
    };
    // In the first row 9 is beyond the five items and becomes 4, which sets the clamped result. A
    // negative value becomes 0 without setting it, and an index outside the list is skipped
    // without an error. In the last row the block never closes, so its 2 is not taken over.
    const TCase cases[] = {
        {"def parSelection parIndex = 0; selected = 3; end; def parSelection parIndex = 2; "
         "selected = 9; end; end;", 3, 4, 0, true},
        {"def parSelection parIndex = 0; selected = 4; end; end;", 4, 0, 0},   // the last item
        {"def parSelection parIndex = 3; selected = 1; end; end;", 0, 0, 0},   // parIndex = count
        {"def parSelection parIndex = 0; selected = -1; end; end;", 0, 0, 0},  // negative
        {"def parSelection parIndex = 0; odd = 2; selected = 1; end; x = 1; def other end; end;", 1, 0, 3},
        {"def parSelection parIndex = 0; selected = 2;", 0, 0, 1}, // the text ends inside
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        TQORMsgList msgs;
        auto scanner = TQORScanner::CreateFromText<TMUVScanner>(c.Text, &msgs);
        scanner->NextToken();
        TMURParSelections read;
        // Stays false when ReadDef ends with a fatal error, which is what the row with the
        // unfinished text expects.
        bool clamped = false;
        try {
            clamped = read.ReadDef(*scanner, list);
        } catch (const EMsgList_FatalError&) {
        }
        EXPECT_EQ(clamped, c.Clamped);
        EXPECT_EQ(read.GetSelected(*q), c.Q);
        EXPECT_EQ(read.GetSelected(*g), c.G);
        EXPECT_EQ(msgs.CountOfKinds({&TQORMsgKind_Error}), c.Errors);
    }

    // A parameter left with fewer items than its stored selection (edited down): the item in
    // effect is written, so that the report reads back without a selection to clamp. Left
    // with one item, nothing is written for it.
    for (const auto& [items, written] : {std::pair{3, std::string("selected = 2;")}, std::pair{1, std::string()}}) {
        TMURParSelections shrunk;
        none->Items = 5;
        // The selection must be stored while there are still five items, otherwise 4 would be cut
        // at once. With three items left the last index is 2; with one it is 0, which is not
        // written.
        shrunk.SetSelected(*none, 4);
        none->Items = items;
        std::string text;
        shrunk.WriteDef(text, 0, list);
        EXPECT_EQ(text.find("selected = 4;"), std::string::npos) << text;
        if (written.empty())
            EXPECT_EQ(text, "");
        else
            EXPECT_NE(text.find(written), std::string::npos) << text;
    }
    none->Items = 0;

    q->Selected = 2;
    g->Selected = 9;
    TMURParSelections init;
    // Each parameter in the list gets an entry, even the one without items, which makes three. The
    // 9 of the groups is limited to 4.
    init.InitFromList(list);
    EXPECT_EQ(init.Entries().size(), 3u);
    EXPECT_EQ(init.GetSelected(*g), 4);
    // The list owns its parameters, so q must not be used from here on. The entry for it stays in
    // the selections until RemoveMissing compares them with the list; the other two keep their
    // order.
    list.Delete(0);
    init.RemoveMissing(list);
    ASSERT_EQ(init.Entries().size(), 2u);
    EXPECT_EQ(init.Entries()[0].Par, none);
    EXPECT_EQ(init.Entries()[1].Par, g);
}

} // namespace
