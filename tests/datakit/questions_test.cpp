/*
 * Reads question definitions from text and checks the messages reported, the responses built, the
 * copies made and the entries shown in views. A test usually passes a fragment to ReadQuestionText
 * or ReadDataText with a TQuestionSurvey, takes a question from the resulting tree and compares
 * its responses as one line of text from DumpCells or DumpGroupNames. The grid tests share the
 * axis texts ColumnAxis, ColumnAxis2 and CodeAxis, whose response identifiers and column texts
 * reappear in the expected cells. The survey is declared before the read result, so it is
 * destroyed after it.
 */
#include "datakit/questions.h"
#include "kit_fixture.h"

#include "datakit/environ.h"
#include "datakit/question_tree.h"
#include "deflang/def_scanner.h"

#include "support/example_survey.h"
#include "support/lang_fixture.h"
#include "support/msg_dump.h"
#include "support/stub_survey.h"

#include <gtest/gtest.h>

namespace {

// ---------------------------------------------------------------------------------------
// Fixtures

// A survey in two languages with a respondent record set (without data); it makes its
// questions through the base factory.
class TQuestionSurvey : public TStubSurvey {
public:
    TQuestionSurvey() : TStubSurvey("samples", "mediademo"), Recsets_(this)
    {
        // The record set gets an identifier but no columns, yet the tests name columns freely and
        // expect no message about them. After the move the list holds the record set and resp is
        // empty.
        auto resp = std::make_unique<TMUBRecset>(this);
        resp->ID = "resp";
        Recsets_.AddNew(std::move(resp));
    }

    const TMUBRecsetList* GetRecsets() const override { return &Recsets_; }
    bool GetStrictCheck() const override { return Strict; }

    // Returned by GetStrictCheck; it starts as false, so a test that wants strict checking has to
    // set it before reading.
    bool Strict = false;

private:
    TMUBRecsetList Recsets_;
};

// Reads one question, given by the body of its block, as the only object of a data section.
std::unique_ptr<TDataRead> ReadQuestionText(TQuestionSurvey& survey, const std::string& body)
{
    // The first "end;" closes the question and the second the data section, so body must close the
    // blocks it opens and finish its last key with a semicolon. Texts given straight to
    // ReadDataText have to bring the section's closing "end;" themselves.
    return ReadDataText(survey, "def question " + body + " end; end;");
}

// Gives null when the root has no child list or an empty one, so a test asserts on the result
// before looking deeper. The pointer leads into the tree held by r and must not be used after r is
// gone.
TMUZQuestion* FirstQuestion(const TDataRead& r)
{
    const TMUZDataObjectList* children = r.Data->Root().Children();
    return children && children->Count() > 0 ? children->GetItem(0)->AsQuestion() : nullptr;
}

std::string ColumnNames(const TMUZResponse& r)
{
    std::string s;
    // The null test sits in the loop condition, so a response without a column list yields an
    // empty text and shows as "()" in a dump.
    for (int i = 0; r.Columns && i < r.Columns->Count(); ++i)
        s += (i ? "," : "") + r.Columns->GetItem(i)->Name();
    return s;
}

// A code list wins over a single code. The range 1 : 3, 7 prints as "1 : 3, 7", the single code 4
// as "4", since %g drops the decimals of a whole number, and a response with neither as "-".
std::string CodeText(const TMUZResponse& r)
{
    if (r.RangeCodes)
        return CodeListToUSAString(*r.RangeCodes);
    return r.SingleCode ? Format("%g", {r.CodeValue}) : "-";
}

// id(columns)=codes for every response of the list.
std::string DumpCells(const TMUBResponseList& list)
{
    std::string s;
    for (int i = 0; i < list.GetCount(); ++i) {
        const TMUZResponse* r = list.GetResponse(i);
        s += (s.empty() ? "" : " ") + r->ID + "(" + ColumnNames(*r) + ")=" + CodeText(*r);
    }
    return s;
}

// The raw names of the column groups of the list's group heads.
std::string DumpGroupNames(const TMUBResponseList& list)
{
    // Only the response that heads a group returns one, and the others give null. Ten responses
    // over two columns therefore yield two names, in list order. The names are raw, so language
    // marks such as <*> stay in the expected texts.
    std::string s;
    for (int i = 0; i < list.GetCount(); ++i)
        if (const TMUZResponse* g = list.GetResponse(i)->GetColumnGroup())
            s += (s.empty() ? "" : " | ") + g->Name;
    return s;
}

// ---------------------------------------------------------------------------------------
// The data section of the example survey

const std::string ExampleData = ExampleSectionBody("data");

// Uses the example survey as a whole-section check: a plain nominal question, one with code ranges
// and a grid. An empty message text is required first, because the later comparisons assume a
// complete reading.
TEST(ExampleSurvey, DataSectionReadsWithoutMessagesAndExpandsTheGrid)
{
    ScopedLanguage lang("enu");
    {
        TQuestionSurvey survey;
        auto r = ReadDataText(survey, ExampleData);
        ASSERT_FALSE(r->Stopped);
        EXPECT_EQ(MsgNames(r->Msgs, FirstTwoWords), "");

        TMUZQuestion* sex = r->Data->FindQuestion("sex", false);
        ASSERT_NE(sex, nullptr);
        EXPECT_EQ(sex->Scale, TMUZScale::Nominal);
        // A nominal question's responses cannot be averaged.
        for (int i = 0; i < sex->Responses().GetCount(); ++i)
            EXPECT_TRUE(sex->Responses().GetResponse(i)->HasAttr(MUZAttr_NoMean));
        EXPECT_EQ(sex->GetImageIndex(), 1);
        EXPECT_EQ(DumpCells(sex->Responses()), "male(sex)=1 female(sex)=2");

        // A question is also found by its identifier followed by the two names the survey was
        // constructed with, here mediademo and samples.
        TMUZQuestion* age = r->Data->FindQuestion("age.mediademo.samples", false);
        ASSERT_NE(age, nullptr);
        // The four responses show the code forms side by side: closed ranges, an open range
        // printed as ">= 45" and a single code. They read the same column, so the next check
        // expects just one column group.
        EXPECT_EQ(DumpCells(age->Responses()),
                  "a15_24(age)=15 : 24 a25_44(age)=25 : 44 a45p(age)=>= 45 refused(age)=99");
        EXPECT_EQ(DumpGroupNames(age->Responses()), "15-24");

        TMUZQuestion* q5 = r->Data->FindQuestion("q5", false);
        ASSERT_NE(q5, nullptr);
        EXPECT_TRUE(q5->IsGridQuestion());
        EXPECT_EQ(q5->GetImageIndex(), 4);
        // An expanded response is named "r", then the code response, a dot and the column
        // response: good and a give "rgood.a". The codes run fastest, so the responses of column
        // q5_a come before those of q5_b.
        EXPECT_EQ(DumpCells(q5->Responses()),
                  "rgood.a(q5_a)=1 rpoor.a(q5_a)=2 rgood.b(q5_b)=1 rpoor.b(q5_b)=2");
        // The raw name puts the column part before the code part and keeps the language marks,
        // with <*> in front of each part and of the dash. The language is chosen only when the
        // name is displayed.
        EXPECT_EQ(q5->Responses().GetResponse(0)->Name, "<*>A<*> - <*><PLK>dobra<ENU>good");
        EXPECT_EQ(DumpGroupNames(q5->Responses()), "<*>A | <*>B");
        EXPECT_EQ(q5->GetColumnGroupCount(), 2);
        // The code axis's own responses hold both generated columns.
        TMUBResponseList& rating = q5->Axes().FindByID("rating")->Responses();
        EXPECT_EQ(DumpCells(rating), "good(q5_a,q5_b)=1 poor(q5_a,q5_b)=2");
        // Axis identifiers are matched with their case, so "Rating" does not find the axis
        // "rating".
        EXPECT_EQ(q5->Axes().FindByID("Rating"), nullptr);

        TQORObjectList grids(false);
        TMUZData::CollectGridQuestions(grids, &r->Data->Root());
        ASSERT_EQ(grids.Count(), 1);
        EXPECT_EQ(grids.Item(0), q5);
    }
}

// ---------------------------------------------------------------------------------------
// Grids

const std::string ColumnAxis =
    "def responseAxis id = col; name = \"Col\"; "
    "def response id = i; name = \"One\"; columnText = \"a\"; end; "
    "def response id = j; name = \"Two\"; columnText = \"b\"; end; end; ";
// A second axis with column texts instead of codes. Together with ColumnAxis it needs a mask with
// two asterisks and gives 2 x 2 = 4 responses.
const std::string ColumnAxis2 =
    "def responseAxis id = row; name = \"Row\"; "
    "def response id = x; name = \"X\"; columnText = \"x\"; end; "
    "def response id = y; name = \"Y\"; columnText = \"y\"; end; end; ";
// An axis whose responses carry codes and no column text. A grid takes at most one of these, and
// it has to be the last axis. Its responses stand inside a responseList, while the column axes
// hold theirs directly.
const std::string CodeAxis =
    "def responseAxis id = scale; name = \"Scale\"; def responseList "
    "def response id = c1; name = \"C1\"; code = 1; end; "
    "def response id = c2; name = \"C2\"; code = 2; end; "
    "def response id = c3; name = \"C3\"; code = 3; end; "
    "def response id = c4; name = \"C4\"; code = 4; end; "
    "def response id = c5; name = \"C5\"; code = 5; end; end; end; ";

TEST(ResponseGrid, ChecksAndExpansion)
{
    ScopedLanguage lang("enu");
    struct TCase {
        const char* what;
        std::string grid;
        // Message names in the order they are reported, separated by spaces; an empty text demands
        // a reading without messages.
        const char* msgs;
        // Null means the responses are not compared. An empty text is a real expectation: the grid
        // must have produced no responses.
        const char* cells;
    };
    // The asterisks of the mask are filled from left to right with the column texts of the axes:
    // "g*_*" with a and x gives ga_x. The first axis varies slowest, and the last axis comes first
    // in the identifier, hence rx.i, ry.i, rx.j, ry.j. Codes come either from a code axis or from
    // a common code or range. If both are given the common code is used, if neither is the cells
    // show "-", and of two common definitions the first stays.
    const TCase cases[] = {
        {"a column axis and a code axis",
         "columnMask = \"q5_*_x\"; " + ColumnAxis + CodeAxis, "",
         "rc1.i(q5_a_x)=1 rc2.i(q5_a_x)=2 rc3.i(q5_a_x)=3 rc4.i(q5_a_x)=4 rc5.i(q5_a_x)=5 "
         "rc1.j(q5_b_x)=1 rc2.j(q5_b_x)=2 rc3.j(q5_b_x)=3 rc4.j(q5_b_x)=4 rc5.j(q5_b_x)=5"},
        {"two column axes and a common range",
         "columnMask = \"g*_*\"; range = 1 : 3, 7; " + ColumnAxis + ColumnAxis2, "",
         "rx.i(ga_x)=1 : 3, 7 ry.i(ga_y)=1 : 3, 7 rx.j(gb_x)=1 : 3, 7 ry.j(gb_y)=1 : 3, 7"},
        {"two column axes and a common code", "code = 4; columnMask = \"g*_*\"; " + ColumnAxis + ColumnAxis2, "",
         "rx.i(ga_x)=4 ry.i(ga_y)=4 rx.j(gb_x)=4 ry.j(gb_y)=4"},
        {"more asterisks than column axes",
         "columnMask = \"g*_*_*\"; range = 1 : 3; " + ColumnAxis + ColumnAxis2, "ColMaskInvalidInGrid", ""},
        {"no mask", ColumnAxis + CodeAxis, "ColMaskNotDefined", ""},
        {"an empty mask", "columnMask = \"\"; " + ColumnAxis + CodeAxis, "ColMaskNotDefined", ""},
        {"a code axis and common codes", "columnMask = \"q*\"; code = 1; " + ColumnAxis + CodeAxis,
         "NonColAxisLegalIffCodeRangeNotDefined",
         "rc1.i(qa)=1 rc2.i(qa)=1 rc3.i(qa)=1 rc4.i(qa)=1 rc5.i(qa)=1 "
         "rc1.j(qb)=1 rc2.j(qb)=1 rc3.j(qb)=1 rc4.j(qb)=1 rc5.j(qb)=1"},
        {"neither a code axis nor common codes", "columnMask = \"q*\"; " + ColumnAxis,
         "NonColAxisLegalIffCodeRangeNotDefined", "ri(qa)=- rj(qb)=-"},
        {"no column axis", "columnMask = \"q\"; " + CodeAxis, "AxisNotDefined", ""},
        {"two code axes", "columnMask = \"q*\"; " + CodeAxis + ColumnAxis + CodeAxis,
         "AtMostOneNonColAxisAllowed OnlyLastAxisMayBeNonCol", nullptr},
        {"the code axis first", "columnMask = \"q*\"; " + CodeAxis + ColumnAxis,
         "OnlyLastAxisMayBeNonCol", nullptr},
        {"a second common code", "columnMask = \"q*_*\"; code = 1; range = 2 : 3; " + ColumnAxis + ColumnAxis2,
         "CodeAndRangeInvalid", "rx.i(qa_x)=1 ry.i(qa_y)=1 rx.j(qb_x)=1 ry.j(qb_y)=1"},
        {"an axis response with a column",
         "columnMask = \"q*\"; " + ColumnAxis +
             "def responseAxis id = s; name = \"S\"; def response id = c1; name = \"C1\"; code = 1; column = z; end; end;",
         "ColDefsInvalid", nullptr},
        {"an axis response with a column mask",
         "columnMask = \"q*\"; " + ColumnAxis +
             "def responseAxis id = s; name = \"S\"; def response id = c1; name = \"C1\"; code = 1; columnMask = \"z*\"; end; end;",
         "ColDefsInvalid", nullptr},
        {"an axis response with neither codes nor a column text",
         "columnMask = \"q*\"; code = 1; def responseAxis id = s; name = \"S\"; "
         "def response id = r1; name = \"R1\"; columnText = \"a\"; end; "
         "def response id = r2; name = \"R2\"; end; end;",
         "ColCodeDefsInvalid", nullptr},
        {"an axis mixing codes and column texts",
         "columnMask = \"q*\"; def responseAxis id = s; name = \"S\"; "
         "def response id = r1; name = \"R1\"; columnText = \"a\"; end; "
         "def response id = r2; name = \"R2\"; code = 1; end; "
         "def response id = r3; name = \"R3\"; code = 2; end; end;",
         "ColCodeDefsInconsistent NonColAxisLegalIffCodeRangeNotDefined", nullptr},
        {"an axis without responses, identifier and name",
         "columnMask = \"q*\"; code = 1; " + ColumnAxis + "def responseAxis end;",
         "ResponsesNotDefined IDNotDefined NameNotDefined ColMaskInvalidInGrid", ""},
        {"unknown keys and blocks", "columnMask = \"q*\"; colour = 1; def other end; " + ColumnAxis + CodeAxis,
         "UnknownKey UnknownKey", nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TQuestionSurvey survey;
        auto r = ReadQuestionText(survey, "id = q; name = \"Q\"; def responseGrid " + c.grid + " end;");
        // None of these mistakes is fatal. The reader goes on to the end of the text, and the
        // question must be in the tree even when its grid could not be expanded.
        EXPECT_FALSE(r->Stopped);
        EXPECT_EQ(MsgNames(r->Msgs, FirstTwoWords), c.msgs);
        TMUZQuestion* q = FirstQuestion(*r);
        ASSERT_NE(q, nullptr);
        if (c.cells) {
            EXPECT_EQ(DumpCells(q->Responses()), c.cells);
        }
    }
}

// The generated responses of a code axis: each code response carries every column, and the
// column groups are named after the column part.
TEST(ResponseGrid, CodeAxisResponsesAndGroups)
{
    ScopedLanguage lang("enu");
    TQuestionSurvey survey;
    auto r = ReadQuestionText(survey, "id = q; name = \"Q\"; def responseGrid columnMask = \"q5_*_x\"; " +
                                          ColumnAxis + CodeAxis + " end;");
    TMUZQuestion* q = FirstQuestion(*r);
    ASSERT_NE(q, nullptr);
    // Two column responses times five code responses make ten.
    EXPECT_EQ(q->Responses().GetCount(), 10);
    // Item 1 is the second axis, the one with the codes. Its responses keep their own identifiers
    // and list both columns, unlike the expanded ones, which read one column each.
    EXPECT_EQ(DumpCells(q->Axes().GetItem(1)->Responses()),
              "c1(q5_a_x,q5_b_x)=1 c2(q5_a_x,q5_b_x)=2 c3(q5_a_x,q5_b_x)=3 c4(q5_a_x,q5_b_x)=4 "
              "c5(q5_a_x,q5_b_x)=5");
    EXPECT_EQ(DumpGroupNames(q->Responses()), "<*>One | <*>Two");
    const TMUZResponse* head = q->Responses().GetResponse(0)->GetColumnGroup();
    ASSERT_NE(head, nullptr);
    // The group head gathers the codes of the responses on its column, here the five for q5_a_x.
    EXPECT_EQ(CodeListToUSAString(*head->GroupCodes), "1, 2, 3, 4, 5");
    // Response 1 is rc2.i, the second code on the first column. The full name gives the column
    // part first and has no language marks.
    EXPECT_EQ(q->Responses().GetResponse(1)->GetFullName(), "One - C2");
}

// A grid truncated by the end of the text reports the fatal stop and still its own checks.
TEST(ResponseGrid, TruncatedGridStillChecked)
{
    TQuestionSurvey survey;
    // The text stops after the column axis, with the grid, the question and the section still open
    // and neither a mask nor codes given.
    auto r = ReadDataText(survey, "def question id = q; name = \"Q\"; def responseGrid " + ColumnAxis);
    EXPECT_TRUE(r->Stopped);
    // The order matters: the end of the text is reported first, then the checks of the open grid
    // add what it lacks.
    EXPECT_EQ(MsgNames(r->Msgs, FirstTwoWords),
              "UnexpectedEOF NonColAxisLegalIffCodeRangeNotDefined ColMaskNotDefined");
}

// ---------------------------------------------------------------------------------------
// Questions

TEST(QuestionReading, BlockChecksAndScales)
{
    ScopedLanguage lang("enu");
    const std::string response = "def response id = r; name = \"R\"; column = a; code = 1; end; ";
    // These two responses bring noMean themselves. Two are needed to show that the ordinal case
    // warns once for the question and not once per response.
    const std::string meanless = "def response id = m; name = \"M\"; column = a; code = 2; attr = noMean; end; ";
    const std::string meanless2 = "def response id = n; name = \"N\"; column = a; code = 4; attr = noMean; end; ";
    // One column axis and a common code, so this grid always expands into two responses. That is
    // why the cases that keep it expect "00".
    const std::string grid = "def responseGrid columnMask = \"q*\"; code = 1; " + ColumnAxis + "end; ";
    struct TCase {
        const char* what;
        std::string body;
        const char* msgs;
        const char* noMean; // per response: 1 with noMean
    };
    // Direct responses and a grid exclude each other, and whichever comes first stays: a response
    // before a grid leaves "0", a grid before a response leaves the grid's "00". Nominal and
    // ordinal scales put noMean on the responses, while interval leaves each as it was written.
    // Scale names ignore case, as "Ordinal" shows, and an unknown one is reported like an unknown
    // key.
    const TCase cases[] = {
        {"no responses", "id = q; name = \"Q\";", "ResponsesNotDefined", ""},
        {"a grid question needs no direct responses", "id = q; name = \"Q\"; " + grid, "", "00"},
        {"a grid after responses", "id = q; name = \"Q\"; " + response + grid, "DefInvalidInSingleAxis", "0"},
        {"responses after a grid", "id = q; name = \"Q\"; " + grid + response +
                                       "def responseList end;",
         "DefInvalidInMultiAxis DefInvalidInMultiAxis", "00"},
        {"a second grid", "id = q; name = \"Q\"; " + grid + grid, "DefInvalidInMultiAxis", "00"},
        {"no identifier and no name", response, "IDNotDefined NameNotDefined", "0"},
        {"an unknown scale", "id = q; name = \"Q\"; scale = metric; " + response, "UnknownKey", "0"},
        {"nominal: every response gets noMean", "id = q; name = \"Q\"; scale = nominal; " + response +
                                                    "def response id = s; name = \"S\"; column = a; code = 3; end;",
         "", "11"},
        {"ordinal with a noMean given: one warning", "id = q; name = \"Q\"; scale = Ordinal; " + meanless +
                                                         response + meanless2,
         "No sense", "111"},
        {"interval keeps the attributes", "id = q; name = \"Q\"; scale = interval; " + response + meanless,
         "", "01"},
        {"unknown keys and blocks", "id = q; name = \"Q\"; colour = 1; def responseAxis end; " + response,
         "UnknownKey UnknownKey", "0"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TQuestionSurvey survey;
        auto r = ReadQuestionText(survey, c.body);
        EXPECT_FALSE(r->Stopped);
        EXPECT_EQ(MsgNames(r->Msgs, FirstTwoWords), c.msgs);
        TMUZQuestion* q = FirstQuestion(*r);
        ASSERT_NE(q, nullptr);
        // One digit per response in list order, so the comparison checks the number of responses
        // as well as their attributes.
        std::string noMean;
        for (int i = 0; i < q->Responses().GetCount(); ++i)
            noMean += q->Responses().GetResponse(i)->HasAttr(MUZAttr_NoMean) ? '1' : '0';
        EXPECT_EQ(noMean, c.noMean);
    }
}

// Question identifiers are unique over the whole tree; modules may share them.
TEST(QuestionReading, IdentifiersUniqueOverTheTree)
{
    TQuestionSurvey survey;
    const std::string body = "name = \"Q\"; def response id = r; name = \"R\"; column = a; code = 1; end; end; ";
    // The "end;" after the first body closes the module, so the second question stands outside it.
    // Q1 clashes with q1 all the same, because case is ignored and the tree is searched across
    // modules. The module q1 itself causes no message.
    auto r = ReadDataText(survey, "def module id = q1; name = \"M\"; def question id = q1; " + body +
                                      "end; def question id = Q1; " + body + "end;");
    EXPECT_EQ(MsgNames(r->Msgs, FirstTwoWords), "IDNotUnique");
}

// The source is a grid on purpose: its axes, expanded responses and column groups must come
// through the copy with the same contents but as separate objects. The last line compares
// addresses, so a copy that shared its responses with the original would fail even though the
// dumps agree.
TEST(QuestionReading, CopiesAreDetachedAndWhole)
{
    ScopedLanguage lang("enu");
    TQuestionSurvey survey;
    auto r = ReadQuestionText(survey, "id = q; name = \"Q\"; scale = ordinal; def responseGrid "
                                      "columnMask = \"q5_*_x\"; " + ColumnAxis + CodeAxis + " end;");
    TMUZQuestion* q = FirstQuestion(*r);
    ASSERT_NE(q, nullptr);
    auto copy = CopyObject(*q);
    // A copy belongs to no module until it is added to one.
    EXPECT_EQ(copy->Parent(), nullptr);
    EXPECT_EQ(copy->Scale, TMUZScale::Ordinal);
    EXPECT_TRUE(copy->IsGrid());
    EXPECT_EQ(copy->Axes().Count(), 2);
    EXPECT_EQ(DumpCells(copy->Responses()), DumpCells(q->Responses()));
    EXPECT_EQ(DumpGroupNames(copy->Responses()), DumpGroupNames(q->Responses()));
    EXPECT_NE(copy->Responses().GetResponse(0), q->Responses().GetResponse(0));
}

// ---------------------------------------------------------------------------------------
// Views

// A tree view that records its nodes as caption/image/selected image/expansion.
class TRecordingTreeView : public TMUZTreeViewSink {
public:
    // The node handed back is no real object but its number in Nodes, counted from 1 so that the
    // first is not null. It may only be passed back to this view and never dereferenced. A number
    // also stays valid when the vector grows, which the address of an element would not.
    TMUZTreeNode* AddNode(TMUZTreeNode*, const std::string& caption, TMUZSimpleDataObject*) override
    {
        // The -1 values stand for "not set", so a dump shows which setters were never called for a
        // node.
        Nodes.push_back({caption, -1, -1, -1});
        return reinterpret_cast<TMUZTreeNode*>(Nodes.size());
    }
    void SetExpanded(TMUZTreeNode* node, bool expanded) override { At(node).Expanded = expanded; }
    void SetImageIndex(TMUZTreeNode* node, int index) override { At(node).Image = index; }
    void SetSelectedIndex(TMUZTreeNode* node, int index) override { At(node).Selected = index; }
    void UseDataImages() override {}
    void BeginUpdate() override {}
    void EndUpdate() override {}

    struct TNode {
        std::string Caption;
        int Image, Selected, Expanded;
    };
    std::vector<TNode> Nodes;

    std::string Dump() const
    {
        std::string s;
        for (const TNode& n : Nodes)
            s += (s.empty() ? "" : " ") + n.Caption + "/" + std::to_string(n.Image) + "/" +
                 std::to_string(n.Selected) + "/" + std::to_string(n.Expanded);
        return s;
    }

private:
    // Undoes the numbering of AddNode. A null node wraps to a huge index, and at() then throws
    // instead of writing outside the vector.
    TNode& At(TMUZTreeNode* node) { return Nodes.at(reinterpret_cast<size_t>(node) - 1); }
};

// Records just the captions, joined with "|". AddItem returns null, so it suits only callers that
// do not use the item they get back.
class TRecordingListView : public TMUZListViewSink {
public:
    TMUZListItem* AddItem(const std::string& caption, TMUZSimpleDataObject*) override
    {
        Captions += (Captions.empty() ? "" : "|") + caption;
        return nullptr;
    }
    std::string Captions;
};

// The three questions cover the three images: 1 for responses on one column, 3 for a response that
// reads several columns, 4 for a grid. The selected image of a node is the same as its normal one.
TEST(QuestionViews, TreeNodesImagesAndSelection)
{
    ScopedLanguage lang("enu");
    TQuestionSurvey survey;
    auto r = ReadDataText(survey,
                          "def question id = s; name = \"Simple\"; "
                          "def response id = r; name = \"R\"; column = a; code = 1; end; end; "
                          "def question id = m; name = \"Multi\"; "
                          "def response id = r; name = \"R\"; columnList = a, b; code = 1; end; end; "
                          "def question id = g; name = \"Grid\"; def responseGrid columnMask = \"q*\"; " +
                              ColumnAxis + CodeAxis + "end; end; end;");
    ASSERT_EQ(MsgNames(r->Msgs, FirstTwoWords), "");

    TRecordingTreeView all;
    r->Data->AddToTreeView(all, true);
    EXPECT_EQ(all.Dump(), "Simple/1/1/1 Multi/3/3/1 Grid/4/4/1");

    TQORObjectList selection(false);
    // Only the multi-column question is selected, so the second tree must leave out the other two.
    selection.AddRef(r->Data->FindQuestion("m", false));
    TRecordingTreeView some;
    r->Data->AddToTreeViewSelected(some, selection, true, false);
    // The trailing -1 shows that SetExpanded was not called in this view, while the full tree sets
    // it to 1 for each node.
    EXPECT_EQ(some.Dump(), "Multi/3/3/-1");
}

// The first name carries two languages and appears in English only. The second response has no
// name and shows the text "select values range" in its place.
TEST(QuestionViews, ListItemsOfResponses)
{
    ScopedLanguage lang("enu");
    TQuestionSurvey survey;
    auto r = ReadQuestionText(survey, "id = q; name = \"Q\"; def responseList column = a; "
                                      "def response id = x; name = \"<PLK>Iks<ENU>Ex\"; code = 1; end; "
                                      "def response id = y; range = 2 : 9; end; end;");
    TRecordingListView view;
    FirstQuestion(*r)->Responses().AddToListView(view);
    EXPECT_EQ(view.Captions, "Ex|select values range");
}

TEST(QuestionReading, RecordSetsOfTheResponses)
{
    TQuestionSurvey survey;
    auto r = ReadQuestionText(survey, "id = q; name = \"Q\"; "
                                      "def response id = x; name = \"X\"; column = a; code = 1; end;");
    const TMUZQuestion* q = FirstQuestion(*r);
    ASSERT_NE(q, nullptr);
    // The definition writes just "column = a" without naming a record set, and the question still
    // counts as using the survey's only one. A null record set is answered with false.
    EXPECT_TRUE(q->UsesRecset(survey.GetRecsets()->GetItem(0)));
    EXPECT_FALSE(q->UsesRecset(nullptr));
}

} // namespace
