/*
 * Feeds short question definitions, written as text, through the scanner and the question reader,
 * then compares what comes out with compact strings. An in-memory survey supplies three small
 * record sets and the joins between them, so the expected match flags, values and captions can be
 * worked out by hand from the numbers in its constructor. Most tests are tables: a row gives
 * definition text, ReadQuestion turns it into a question, and the dump helpers print responses,
 * groups or flags for comparison. Rows build their own survey and question, so changed data,
 * strictness or cached values do not leak from one row to the next. Settings that affect reading
 * must be in place before ReadQuestion is called.
 */
#include "datakit/responses.h"

#include "datakit/environ.h"
#include "datakit/storage/panel_join.h"
#include "datakit/questions.h"
#include "datakit/undefined_values.h"
#include "deflang/def_scanner.h"

#include "support/lang_fixture.h"
#include "support/msg_dump.h"
#include "support/read_text.h"
#include "support/stub_survey.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

namespace {

// Short alias that keeps the data tables readable. Expected vectors containing it are compared
// with ==, so the tests rely on the missing value being equal to itself, which a NaN would not be.
constexpr double M = MUZMissingValue;

// ---------------------------------------------------------------------------------------
// Fixtures

// A record set whose columns are given in the test; an unknown column reads as missing.
class TDataRecset : public TMUBRecset {
public:
    // Count is stored apart from the column data, so a set can claim more records than a column
    // has values; ReadColumn fills the difference with M.
    TDataRecset(TMUBSurveyBase* survey, const std::string& id, std::int32_t count)
        : TMUBRecset(survey), Count(count)
    {
        // ID is inherited, so it cannot be set in the initialiser list and is assigned in the
        // body.
        ID = id;
    }
    std::int32_t GetRecCount() const override { return Count; }
    // Works on the size the caller gave the array: each slot gets the stored value or M, and an
    // unknown name is not an error. Reading "zz" from "resp" into four slots gives four missing
    // values.
    void ReadColumn(const std::string& name, TDynDoubleArr& values) override
    {
        // The map lookup is case-sensitive. Definitions may still write B for column b, because
        // the column's name has become "b" by the time it is dumped.
        auto it = Columns.find(name);
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = it != Columns.end() && i < it->second.size() ? it->second[i] : M;
        // Simulates a failed read by returning one value. This shows as a wrong length only in a
        // set whose record count is not 1.
        if (Broken.count(name))
            values.resize(1);
    }

    std::int32_t Count;
    // Public so that a test can replace the data after the question was read, which is how the
    // caching of distinct values is checked.
    std::map<std::string, TDynDoubleArr> Columns;
    // Columns read back with the wrong length.
    std::set<std::string> Broken;
};

// A panel join with ranges given in the test.
class TFixedJoin : public TMUBRespInPanels {
public:
    // The base gets the record set list and the panel's index; the ranges are then put straight
    // into its Ranges_, one per respondent in respondent order.
    TFixedJoin(const TMUBRecsetList* recsets, int index, TMUBCaseRangeArr ranges)
        : TMUBRespInPanels(recsets, index)
    {
        Ranges_ = std::move(ranges);
    }
};

// Both ends are inclusive, so R(2, 2) is one record. A last below first, as in R(3, 2), stands for
// a respondent without panel records.
constexpr TMUBCaseRange R(int first, int last) { return {first, last}; }

// Respondents (4 records) and two panels joined to them:
//   respondent:     0        1      2        3
//   "pan" (6 rec):  0..1     2      none     3..4     (record 5 belongs to nobody)
//   "pan2" (3 rec): 0        none   1..2     1..2     (respondents 2 and 3 share a key)
class TDataSurvey : public TStubSurvey {
public:
    // The order of the AddRecset calls fixes the indexes used by the joins: 0 is "resp", 1 is
    // "pan", 2 is "pan2". Swapping two calls without swapping the joins would attach the ranges to
    // the wrong panel.
    TDataSurvey() : Recsets_(this)
    {
        Resp = AddRecset("resp", 4);
        Resp->Columns["a"] = {1, 2, M, 3};
        Resp->Columns["b"] = {2, M, M, 1};
        Resp->Columns["age"] = {15, 30, 99, M};
        Resp->Columns["hh"] = {3, 1, 3, 7};
        Pan = AddRecset("pan", 6);
        // Record 5 holds a 1 although no respondent owns it. It therefore matches code 1 when the
        // panel itself is evaluated, and must not show up when values are gathered per respondent.
        Pan->Columns["p"] = {1, M, 2, 5, M, 1};
        Pan2 = AddRecset("pan2", 3);
        Pan2->Columns["x"] = {4, M, 4};
        // Slot 0 stays null, since the respondents need no join to themselves.
        Joins_.resize(3);
        Joins_[1] = std::make_unique<TFixedJoin>(&Recsets_, 1,
                                                 TMUBCaseRangeArr{R(0, 1), R(2, 2), R(3, 2), R(3, 4)});
        // The last two ranges are equal on purpose: respondents 2 and 3 both own records 1 and 2,
        // which exercises the combining of several respondents into one panel record.
        Joins_[2] = std::make_unique<TFixedJoin>(&Recsets_, 2,
                                                 TMUBCaseRangeArr{R(0, 0), R(1, 0), R(1, 2), R(1, 2)});
    }

    const TMUBRecsetList* GetRecsets() const override { return &Recsets_; }
    const TMUBRespInPanels* GetRespInPanels(int index) const override
    {
        // Index 0, negative indexes and indexes past the last panel give null.
        return index > 0 && index < static_cast<int>(Joins_.size()) ? Joins_[index].get() : nullptr;
    }
    // Consulted while a question is being read, so Strict has to be set before ReadQuestion.
    bool GetStrictCheck() const override { return Strict; }

    // Plain pointers into Recsets_, kept with the concrete type so that tests can reach Columns
    // and Broken. They are valid as long as the survey lives.
    TDataRecset* Resp;
    TDataRecset* Pan;
    TDataRecset* Pan2;
    bool Strict = false;

private:
    TDataRecset* AddRecset(const std::string& id, std::int32_t count)
    {
        // The cast back is valid because the object handed over was just created as a TDataRecset.
        return static_cast<TDataRecset*>(Recsets_.AddNew(std::make_unique<TDataRecset>(this, id, count)));
    }

    // Declared before Joins_, which are built with its address: members are destroyed in reverse
    // order, so the joins go first.
    TMUBRecsetList Recsets_;
    std::vector<std::unique_ptr<TFixedJoin>> Joins_;
};

// A question read from the text of its block body (after "def question").
struct TReadQuestion {
    TQORMsgList Msgs;
    std::unique_ptr<TMUZQuestion> Question;
    // Takes the result of ReadText, and is true when reading was broken off, for example because
    // the text ended inside a response.
    bool Stopped = false;
};

// The text must hold the question's keys and its closing "end;", but not the opening words. The
// question is built with the survey's address, so the survey has to outlive the result.
std::unique_ptr<TReadQuestion> ReadQuestion(TDataSurvey& survey, const std::string& text)
{
    auto result = std::make_unique<TReadQuestion>();
    // Created outside the reading callback, so that whatever was read before a fatal stop can
    // still be inspected.
    result->Question = std::make_unique<TMUZQuestion>(&survey, nullptr);
    result->Stopped = ReadText(text, result->Msgs, [&](TMUVScanner& scanner) {
        result->Question->ReadBody(scanner, MakeTextPos(1, 1, 1), nullptr);
    });
    return result;
}

// A null list prints as "-", which lets a dump show that a kind of code was not set.
std::string CodesText(const TMUVCodeList* list)
{
    return list ? CodeListToUSAString(*list) : "-";
}

// Prints columns in stored order as name.recset, with ".?" for a column tied to no record set. A
// suffix that names no panel stays in the column name: c.nopanel comes out as "c.nopanel.resp",
// while p.pan comes out as "p.pan".
std::string ColumnsText(const TMUZResponse& r)
{
    if (!r.Columns)
        return "-";
    std::string s;
    for (int i = 0; i < r.Columns->Count(); ++i) {
        const TMUBRecsetCol* c = r.Columns->GetItem(i);
        s += (i ? "," : "") + c->Name() + (c->Recset() ? "." + c->Recset()->ID : std::string(".?"));
    }
    return s;
}

// id{code|range|numeric|attributes|columns}
std::string DumpResponse(const TMUZResponse& r)
{
    // CodeValue is printed only when SingleCode is set. Code and range are independent fields
    // here, because a response can hold both, as in "x{7|1 : 3|-|0|a.resp}".
    return r.ID + "{" + (r.SingleCode ? Format("%g", {r.CodeValue}) : std::string("-")) + "|" +
           CodesText(r.RangeCodes.get()) + "|" + CodesText(r.NumericCodes.get()) + "|" +
           std::to_string(r.Attributes) + "|" + ColumnsText(r) + "}";
}

std::string DumpResponses(const TMUBResponseList& list)
{
    std::string s;
    // Null entries are skipped, and the separator depends on the text gathered so far instead of
    // on i, so a skipped first entry leaves no leading space.
    for (int i = 0; i < list.GetCount(); ++i)
        if (const TMUZResponse* r = list.GetResponse(i))
            s += (s.empty() ? "" : " ") + DumpResponse(*r);
    return s;
}

// One character per element, so comparing the text checks the length of the array as well as its
// flags.
std::string Flags(const TDynByteArr& flags)
{
    std::string s;
    for (std::uint8_t f : flags)
        s += f ? '1' : '0';
    return s;
}

// These 20 characters precede every body, so the expected message columns depend on them. In the
// attribute row "bogus" starts 70 characters into the body, hence 20 + 70 + 1 = 91. Changing this
// text shifts all such positions.
const std::string Head = "id = q; name = \"Q\"; ";

// ---------------------------------------------------------------------------------------
// Reading responses and response lists

TEST(ResponseReading, KeysDefaultsAndMessages)
{
    ScopedLanguage lang("enu");
    struct TCase {
        const char* what;
        const char* body;
        const char* responses;
        const char* msgs;
    };
    // Inside a response, range and numeric replace each other and range drops an earlier code, but
    // a code leaves an earlier range in place. List defaults differ: there "range = 1 : 2; code =
    // 5" passes on only the code. Attributes add up, also onto the defaults: noMean alone gives 4,
    // so noMean with SUBSTSTATS gives 12 = 4 + 8, and estIndependent on top of a default noMean
    // gives 5 = 4 + 1. A column given in the response replaces the default column instead.
    const TCase cases[] = {
        {"range then numeric keeps the numeric codes",
         "def response id = x; name = \"X\"; column = a; range = 1 : 3; numeric = 4 : 5; end;",
         "x{-|-|4 : 5|0|a.resp}", ""},
        {"numeric then range keeps the range codes",
         "def response id = x; name = \"X\"; column = a; numeric = 4 : 5; range = 1 : 3; end;",
         "x{-|1 : 3|-|0|a.resp}", ""},
        {"a code after a range keeps the range", 
         "def response id = x; name = \"X\"; column = a; range = 1 : 3; code = 7; end;",
         "x{7|1 : 3|-|0|a.resp}", ""},
        {"a range after a code drops the code",
         "def response id = x; name = \"X\"; column = a; code = -2.5; range = 1, 4; end;",
         "x{-|1, 4|-|0|a.resp}", ""},
        {"column lists, panel columns and a column replaced by the next key",
         "def response id = x; name = \"X\"; column = a; columnList = B, p.pan, c.nopanel; code = 1; end;",
         "x{1|-|-|0|b.resp,p.pan,c.nopanel.resp}", ""},
        {"attribute words add up; an unknown word is reported at itself",
         "def response id = x; name = \"X\"; column = a; code = 1; attr = noMean, bogus, SUBSTSTATS; end;",
         "x{1|-|-|12|a.resp}", "UnknownKey@1:91"},
        {"a nested block is unexpected and skipped whole",
         "def response id = x; name = \"X\"; column = a; code = 1; def response id = y; end; end;",
         "x{1|-|-|0|a.resp}", "UnexpectedDef@1:76"},
        {"question responses may not give column masks or texts",
         "def response id = x; name = \"X\"; column = a; code = 1; columnText = \"t\"; end;",
         "x{1|-|-|0|a.resp}", "UnknownKey@1:76"},
        {"a code without a number is reported and skipped",
         "def response id = x; name = \"X\"; column = a; code = ; code = 2; end;",
         "x{2|-|-|0|a.resp}", "NumberExpected@1:73"},
        {"a repeated response identifier",
         "def response id = x; name = \"X\"; column = a; code = 1; end; "
         "def response id = X; name = \"Y\"; column = a; code = 2; end;",
         "x{1|-|-|0|a.resp} x{2|-|-|0|a.resp}", "IDNotUnique@1:100"},
        {"list defaults pass to every response; a response's own column replaces the default",
         "def responseList column = a; attr = noMean; range = 1 : 2; code = 5; "
         "def response id = x; name = \"X\"; end; "
         "def response id = y; name = \"Y\"; column = b; attr = estIndependent; end; end;",
         "x{5|-|-|4|a.resp} y{5|-|-|5|b.resp}", ""},
        {"the last default code kind wins",
         "def responseList column = a; code = 5; numeric = 1 : 9; "
         "def response id = x; name = \"X\"; end; end;",
         "x{-|-|1 : 9|0|a.resp}", ""},
        {"a nested list starts with no defaults and adds to the same list",
         "def responseList column = a; code = 1; "
         "def response id = x; name = \"X\"; end; "
         "def responseList column = b; def response id = y; name = \"Y\"; code = 2; end; end; "
         "def response id = z; name = \"Z\"; end; end;",
         "x{1|-|-|0|a.resp} y{2|-|-|0|b.resp} z{1|-|-|0|a.resp}", ""},
        {"an unknown block and an unknown key in a list",
         "def responseList column = a; def other x = 1; end; colour = 3; "
         "def response id = x; name = \"X\"; code = 1; end; end;",
         "x{1|-|-|0|a.resp}", "UnknownKey@1:54 UnknownKey@1:72"},
    };
    for (const TCase& c : cases) {
        // Names the failing row, since the assertions below are shared by the whole table.
        SCOPED_TRACE(c.what);
        TDataSurvey survey;
        // The added "end;" closes the question. Rows close their own responses and lists, so a
        // missing "end;" in a row would surface as Stopped.
        auto r = ReadQuestion(survey, Head + c.body + " end;");
        EXPECT_FALSE(r->Stopped);
        EXPECT_EQ(DumpResponses(r->Question->Responses()), c.responses);
        EXPECT_EQ(DumpMsgs(r->Msgs, FirstTwoWords), c.msgs);
    }
}

TEST(ResponseReading, EndOfTextInsideAResponseIsFatalAndKeepsWhatWasRead)
{
    TDataSurvey survey;
    // Both closing words are missing: the response's and the question's. The response is still
    // found in the list, with its column and code, so it does not depend on its "end;" to get
    // there.
    auto r = ReadQuestion(survey, Head + "def response id = x; name = \"X\"; column = a; code = 3;");
    EXPECT_TRUE(r->Stopped);
    EXPECT_EQ(DumpResponses(r->Question->Responses()), "x{3|-|-|0|a.resp}");
}

// Under the strict check a response on the same columns and codes as another is reported;
// the check compares codes of the same kind only.
TEST(ResponseReading, StrictCheckReportsSimilarResponses)
{
    struct TCase {
        const char* what;
        const char* list;
        bool strict;
        const char* msgs;
    };
    // SimilarCodeCol points at the semicolon after the second response's "end", CodeOverlaps at
    // the one closing the question, ten characters later in both reporting rows (144 and 154, 161
    // and 171). The last row needs normalised codes: 2 : 3 and 1 : 2 together cover 1 : 3, which
    // equals the other response's range.
    const TCase cases[] = {
        {"same single code and column", "column = a; def response id = x; name = \"X\"; code = 1; end; "
                                        "def response id = y; name = \"Y\"; code = 1; end;",
         true, "SimilarCodeCol@1:144 CodeOverlaps@1:154"},
        {"off without the strict check", "column = a; def response id = x; name = \"X\"; code = 1; end; "
                                         "def response id = y; name = \"Y\"; code = 1; end;",
         false, ""},
        {"different single codes", "column = a; def response id = x; name = \"X\"; code = 1; end; "
                                   "def response id = y; name = \"Y\"; code = 2; end;",
         true, ""},
        {"same codes on other columns", "def response id = x; name = \"X\"; column = a; range = 1 : 2; end; "
                                        "def response id = y; name = \"Y\"; column = b; range = 1 : 2; end;",
         true, ""},
        {"equal ranges written differently", "column = a; def response id = x; name = \"X\"; range = 2 : 3, 1 : 2; end; "
                                             "def response id = y; name = \"Y\"; range = 1 : 3; end;",
         true, "SimilarCodeCol@1:161 CodeOverlaps@1:171"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TDataSurvey survey;
        // Must come before ReadQuestion, because the similarity check runs during reading and
        // reports into the same message list.
        survey.Strict = c.strict;
        auto r = ReadQuestion(survey, Head + "def responseList " + c.list + " end; end;");
        EXPECT_EQ(DumpMsgs(r->Msgs, FirstTwoWords), c.msgs);
    }
}

// ---------------------------------------------------------------------------------------
// Overlaps and column groups

TEST(ResponseList, CheckOverlaps)
{
    struct TCase {
        const char* what;
        const char* list;
        const char* msgs;
    };
    // Responses without a column key count as sharing their columns, so these rows can leave it
    // out. In the first row 1 : 5 and 3 : 8 overlap and 4 lies in both, yet one message results.
    // In the noMean error row, code 2 lies in 1 : 5 and allowOverlaps on both sides does not
    // silence it; the later 3 adds nothing. With range 1 : 3 followed by code 7, the 7 is
    // compared, so code 2 passes.
    const TCase cases[] = {
        {"overlapping ranges warn once for the list",
         "def response id = x; name = \"X\"; range = 1 : 5; end; "
         "def response id = y; name = \"Y\"; range = 3 : 8; end; "
         "def response id = z; name = \"Z\"; code = 4; end;",
         "CodeOverlaps@1:1"},
        {"allowOverlaps on one of the two keeps it quiet",
         "def response id = x; name = \"X\"; range = 1 : 5; attr = allowOverlaps; end; "
         "def response id = y; name = \"Y\"; range = 3 : 8; end;",
         ""},
        {"both noMean: still a single warning",
         "def response id = x; name = \"X\"; range = 1 : 5; attr = noMean; end; "
         "def response id = y; name = \"Y\"; range = 3 : 8; attr = noMean; end; "
         "def response id = z; name = \"Z\"; code = 2; attr = noMean; end;",
         "CodeOverlaps@1:1"},
        {"noMean on one side only is an error and ends the check",
         "def response id = x; name = \"X\"; range = 1 : 5; attr = allowOverlaps; end; "
         "def response id = y; name = \"Y\"; code = 2; attr = noMean, allowOverlaps; end; "
         "def response id = z; name = \"Z\"; code = 3; end;",
         "NoMeanInconsistent@1:1"},
        {"other columns do not overlap",
         "def response id = x; name = \"X\"; column = a; range = 1 : 5; end; "
         "def response id = y; name = \"Y\"; column = b; range = 3 : 8; end;",
         ""},
        {"a single code given after range codes is the one compared",
         "def response id = x; name = \"X\"; range = 1 : 3; code = 7; end; "
         "def response id = y; name = \"Y\"; code = 2; end;",
         ""},
        {"disjoint codes",
         "def response id = x; name = \"X\"; range = 1 : 5; end; "
         "def response id = y; name = \"Y\"; range = 6 : 8; end;",
         ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TDataSurvey survey;
        auto r = ReadQuestion(survey, Head + "def responseList " + c.list + " end; end;");
        // Reading has to be silent first, otherwise a badly written row could be taken for a
        // result of the check.
        ASSERT_EQ(DumpMsgs(r->Msgs, FirstTwoWords), "");
        TQORMsgList msgs;
        // The scanner is needed here for the position of messages. Its one-word text has nothing
        // to do with the question; after the first token the position is 1:1, which is why the
        // expected messages carry it.
        auto scanner = TQORScanner::CreateFromText<TMUVScanner>("x", &msgs);
        scanner->NextToken();
        r->Question->Responses().CheckOverlaps(*scanner);
        EXPECT_EQ(DumpMsgs(msgs, FirstTwoWords), c.msgs);
    }
}

// Group heads and the codes their groups gather, as head:codes.
std::string DumpGroups(const TMUBResponseList& list)
{
    std::string s;
    for (int i = 0; i < list.GetCount(); ++i) {
        const TMUZResponse* r = list.GetResponse(i);
        // A response that is not the head of a group returns null and is left out, so the dump
        // shows which response became head as well as the gathered codes.
        if (const TMUZResponse* g = r ? r->GetColumnGroup() : nullptr)
            s += (s.empty() ? "" : " ") + r->ID + ":" + CodesText(g->GroupCodes.get());
    }
    return s;
}

TEST(ResponseList, BuildColumnGroups)
{
    struct TCase {
        const char* what;
        const char* list;
        const char* groups;
    };
    // Gathered codes are sorted, but neighbours stay apart: 3, 1 : 2 and 4 : 6 become "1 : 2, 3, 4
    // : 6". In the last row x is the head by coming first, yet its 9 is left out because of
    // noMean, as is z's 8, so only y's 1 remains.
    const TCase cases[] = {
        {"one column, codes gathered and normalised",
         "column = a; def response id = x; name = \"X\"; code = 3; end; "
         "def response id = y; name = \"Y\"; range = 1 : 2; end; "
         "def response id = z; name = \"Z\"; numeric = 4 : 6; end;",
         "x:1 : 2, 3, 4 : 6"},
        {"the same two columns in opposite order share one group",
         "def response id = x; name = \"X\"; columnList = a, b; code = 1; end; "
         "def response id = y; name = \"Y\"; columnList = b, a; code = 2; end; "
         "def response id = z; name = \"Z\"; column = a; code = 3; end;",
         "x:1, 2 z:3"},
        {"a noMean head starts empty; members without noMean add theirs",
         "column = a; def response id = x; name = \"X\"; code = 9; attr = noMean; end; "
         "def response id = y; name = \"Y\"; code = 1; end; "
         "def response id = z; name = \"Z\"; code = 8; attr = noMean; end;",
         "x:1"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TDataSurvey survey;
        // No separate call builds the groups: they are already there once the question has been
        // read.
        auto r = ReadQuestion(survey, Head + "def responseList " + c.list + " end; end;");
        EXPECT_EQ(DumpGroups(r->Question->Responses()), c.groups);
    }
}

// The group response answers exactly the values of its group.
TEST(ResponseList, GroupResponseAnswersItsCodesOnly)
{
    TDataSurvey survey;
    auto r = ReadQuestion(survey, Head + "def responseList column = a; "
                                         "def response id = x; name = \"X\"; code = 1; end; "
                                         "def response id = y; name = \"Y\"; range = 3 : 4; end; end; end;");
    // The first response on a set of columns is the head, so the group is asked of response 0.
    const TMUZResponse* group = r->Question->Responses().GetResponse(0)->GetColumnGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->HasAnswer(1));
    // Ranges cover the values between their ends, so 3.5 belongs to 3 : 4, while 2 falls in the
    // gap between the two responses' codes.
    EXPECT_TRUE(group->HasAnswer(3.5));
    EXPECT_FALSE(group->HasAnswer(2));
    EXPECT_FALSE(group->HasAnswer(M));
    EXPECT_EQ(r->Question->GetColumnGroupCount(), 1);
}

// ---------------------------------------------------------------------------------------
// Evaluating records

TEST(ResponseEvaluation, MatchesAndNoAnswerPerRecord)
{
    // resp: a = 1 2 - 3, b = 2 - - 1, age = 15 30 99 -
    // pan:  p = 1 - 2 5 - 1 (respondent ranges 0..1, 2, none, 3..4)
    // pan2: ranges 0, none, 1..2, 1..2
    struct TCase {
        // The flag strings have one digit per record of the target, not of the set holding the
        // column: four for "resp", six for "pan", three for "pan2".
        const char* what;
        const char* list;
        const char* target;
        const char* matches;
        const char* noAnswer;
    };
    // A record answered with another code is in neither string: for a = 2 and code 1 both digits
    // are 0. Going from "pan" to "pan2" passes through the respondents. Records 1 and 2 of "pan2"
    // belong to respondents 2 and 3; respondent 2 has no "pan" records, but respondent 3 has a 5,
    // so code 5 gives "011" and no record counts as unanswered. In the other direction, "pan"
    // record 5 has no respondent, so a respondent column leaves it unanswered.
    const TCase cases[] = {
        {"a single code", "column = a; def response id = x; name = \"X\"; code = 1; end;", "resp",
         "1000", "0010"},
        {"an open range never takes the missing value",
         "column = age; def response id = x; name = \"X\"; range = : 20; end;", "resp", "1000", "0001"},
        {"a range open above", "column = a; def response id = x; name = \"X\"; range = 2 : max; end;",
         "resp", "0101", "0010"},
        {"several responses: any of them, no answer to none",
         "column = a; def response id = x; name = \"X\"; code = 1; end; "
         "def response id = y; name = \"Y\"; code = 3; end;",
         "resp", "1001", "0010"},
        {"a column list: any column matches, no answer in all of them",
         "columnList = a, b; def response id = x; name = \"X\"; code = 1; end;", "resp", "1001", "0010"},
        {"responses on different columns",
         "def response id = x; name = \"X\"; column = a; code = 2; end; "
         "def response id = y; name = \"Y\"; column = b; code = 2; end;",
         "resp", "1100", "0010"},
        {"a column the record set lacks reads as missing",
         "column = zz; def response id = x; name = \"X\"; code = 1; end;", "resp", "0000", "1111"},
        {"panel records gathered per respondent",
         "column = p.pan; def response id = x; name = \"X\"; code = 5; end;", "resp", "0001", "0010"},
        {"panel records gathered per respondent, first match",
         "column = p.pan; def response id = x; name = \"X\"; code = 1; end;", "resp", "1000", "0010"},
        {"a respondent's value spread over its panel records",
         "column = a; def response id = x; name = \"X\"; code = 3; end;", "pan", "000110", "000001"},
        {"panel columns on their own panel", "column = p.pan; def response id = x; name = \"X\"; code = 1; end;",
         "pan", "100001", "010010"},
        {"from one panel to another; shared ranges combine",
         "column = p.pan; def response id = x; name = \"X\"; code = 5; end;", "pan2", "011", "000"},
        {"from one panel to another, first respondent",
         "column = p.pan; def response id = x; name = \"X\"; code = 1; end;", "pan2", "100", "000"},
        {"respondents to a panel with shared ranges",
         "column = a; def response id = x; name = \"X\"; code = 3; end;", "pan2", "011", "000"},
        {"respondent and panel columns in one question",
         "def response id = x; name = \"X\"; column = b; code = 1; end; "
         "def response id = y; name = \"Y\"; column = p.pan; code = 2; end;",
         "resp", "0101", "0010"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TDataSurvey survey;
        auto r = ReadQuestion(survey, Head + "def responseList " + c.list + " end; end;");
        // A message would mean that the row was not read as written, and its flags would then
        // prove nothing.
        ASSERT_EQ(DumpMsgs(r->Msgs, FirstTwoWords), "");
        TMUBRecset* target = std::string(c.target) == "resp"  ? survey.Resp
                             : std::string(c.target) == "pan" ? survey.Pan
                                                              : survey.Pan2;
        // Stale flags of another length must not survive.
        TDynByteArr matches(9, 1), noAnswer(2, 0);
        // Both arrays must come back with the target's record count. Leftovers from the 9 and 2
        // elements they start with would show up in the length of the printed flags.
        r->Question->EvaluateResponses(r->Question->Responses(), matches, *target, noAnswer);
        EXPECT_EQ(Flags(matches), c.matches);
        EXPECT_EQ(Flags(noAnswer), c.noAnswer);
    }
}

// A response whose columns are not among the loaded ones initialises the flags when asked
// and otherwise leaves them alone.
TEST(ResponseEvaluation, ColumnsNotLoaded)
{
    TDataSurvey survey;
    auto r = ReadQuestion(survey, Head + "def response id = x; name = \"X\"; column = a; code = 1; end; end;");
    TMUZResponse& response = *r->Question->Responses().GetResponse(0);
    // Left empty on purpose: the response's column a exists in the survey but is not in this list.
    TMUBRecsetColList loaded(&survey);

    // Both arrays mix zeros and ones, so overwriting them with either value would be noticed.
    TDynByteArr matches{1, 0, 1, 0}, noAnswer{0, 0, 1, 1};
    response.EvaluateRecords(matches, noAnswer, false, loaded, *survey.Resp);
    EXPECT_EQ(Flags(matches), "1010");
    EXPECT_EQ(Flags(noAnswer), "0011");
    // With initialising on, nothing matches and everything is unanswered. These are the neutral
    // starting values when a match in any response counts and a record is unanswered only if that
    // holds for all of them.
    response.EvaluateRecords(matches, noAnswer, true, loaded, *survey.Resp);
    EXPECT_EQ(Flags(matches), "0000");
    EXPECT_EQ(Flags(noAnswer), "1111");
}

TEST(ResponseEvaluation, GetValues)
{
    struct TCase {
        const char* what;
        const char* response;
        int target;
        TDynDoubleArr values;
    };
    // In the second row the "pan" records belong to respondents 0, 0, 1, 3, 3 and nobody, so a =
    // 1, 2, M, 3 spreads to 1, 1, 2, 3, 3, M. Respondent 2 has no panel record and does not
    // appear. The last two rows still return one missing value per record, not an empty array.
    const TCase cases[] = {
        {"own record set", "column = a;", 0, {1, 2, M, 3}},
        {"respondents repeated over their panel ranges", "column = a;", 1, {1, 1, 2, 3, 3, M}},
        {"panel values do not reach the respondents", "column = p.pan;", 0, {M, M, M, M}},
        {"several columns give nothing", "columnList = a, b;", 0, {M, M, M, M}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TDataSurvey survey;
        auto r = ReadQuestion(survey, Head + "def response id = x; name = \"X\"; code = 1; " +
                                          c.response + " end; end;");
        TMUZResponse& response = *r->Question->Responses().GetResponse(0);
        TMUBRecset* target = c.target == 0 ? survey.Resp : survey.Pan;
        // Starts with a wrong length and a value found in no column, so that leftovers would fail
        // the comparison.
        TDynDoubleArr values{42};
        response.GetValues(values, *target);
        EXPECT_EQ(values, c.values);
        // GetValues has to release the column's data when it is done. The text after the assertion
        // describes the failure, not the expected state.
        EXPECT_EQ(response.Columns->GetItem(0)->Values(), nullptr) << "the column stays loaded";
    }
}

TEST(ResponseEvaluation, DistinctValuesOfNumericResponses)
{
    TDataSurvey survey;
    auto r = ReadQuestion(survey, Head + "def response id = x; name = \"X\"; column = hh; numeric = 1 : 5; end; "
                                         "def response id = y; name = \"Y\"; column = hh; code = 3; end; end;");
    TMUZResponse& numeric = *r->Question->Responses().GetResponse(0);
    // The data are 3, 1, 3, 7: the repeated 3 counts once and 7 lies outside 1 : 5, which leaves 1
    // and 3, in ascending order.
    EXPECT_EQ(numeric.GetDistinctValueCount(), 2);
    ASSERT_NE(numeric.GetDistinctValues(), nullptr);
    EXPECT_EQ(*numeric.GetDistinctValues(), (TDynDoubleArr{1, 3}));
    // The cache holds even when the data change.
    survey.Resp->Columns["hh"] = {2, 2, 2, 2};
    // Counting afresh would give 1, as 2 would then be the only value.
    EXPECT_EQ(numeric.GetDistinctValueCount(), 2);

    TMUZResponse& coded = *r->Question->Responses().GetResponse(1);
    // A response with a single code counts as one value and has no list, so callers must be ready
    // for null even when the count is not zero.
    EXPECT_EQ(coded.GetDistinctValueCount(), 1);
    EXPECT_EQ(coded.GetDistinctValues(), nullptr);
}

// A column that cannot be read leaves nothing cached: the next request reads it again.
TEST(ResponseEvaluation, FailedReadCachesNoDistinctValues)
{
    TDataSurvey survey;
    auto r = ReadQuestion(survey, Head + "def response id = x; name = \"X\"; column = hh; numeric = 1 : 5; end; end;");
    TMUZResponse& numeric = *r->Question->Responses().GetResponse(0);
    survey.Resp->Broken.insert("hh");
    // The column comes back with one value where the set has four records, and this surfaces as an
    // exception instead of a shortened list.
    EXPECT_THROW(numeric.GetDistinctValues(), EMUBRecsetError);
    survey.Resp->Broken.clear();
    // Succeeds on the same response object, so the failed attempt must not have marked the values
    // as already determined.
    ASSERT_NE(numeric.GetDistinctValues(), nullptr);
    EXPECT_EQ(*numeric.GetDistinctValues(), (TDynDoubleArr{1, 3}));
    EXPECT_EQ(numeric.GetDistinctValueCount(), 2);
}

// ---------------------------------------------------------------------------------------
// Captions and look-ups

TEST(ResponseCaptions, CaptionWithCodes)
{
    ScopedLanguage lang("enu");
    TDataSurvey survey;
    auto r = ReadQuestion(survey, Head + "def responseList column = hh; "
                                         "def response id = s; name = \"Single\"; code = 2; end; "
                                         "def response id = g; name = \"Range\"; range = 1 : 3, 5; end; "
                                         "def response id = n; name = \"Num\"; numeric = 1 : 5; end; "
                                         "def response id = m; name = \"NoMean\"; code = 9; attr = noMean; end; "
                                         "end; end;");
    const TMUBResponseList& list = r->Question->Responses();
    struct TCase {
        int index;
        bool show, append, count;
        int distinct;
        const char* caption;
    };
    // Codes appear only when show and append are both true, and a noMean response then shows "--"
    // in place of its 9. For the numeric response, distinct is a zero-based index into the
    // distinct values: those of hh within 1 : 5 are 1 and 3, so index 1 gives "[3]", and index 7,
    // past the end, leaves the bare name.
    const TCase cases[] = {
        {0, true, true, false, 0, "Single [2]"},
        {0, true, false, false, 0, "Single"},
        {1, true, true, false, 0, "Range [1 : 3, 5]"},
        {2, false, false, false, 1, "Num [3]"},
        {2, false, false, false, 7, "Num"},
        {3, true, true, false, 0, "NoMean [--]"},
        {3, true, false, false, 0, "NoMean"},
        {3, false, true, false, 0, "NoMean"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(list.GetResponse(c.index)->GetCaptionWithCode(c.show, c.append, c.count, c.distinct),
                  c.caption);
    }

    // Response 0 heads the group on hh, so its caption is built from the group's codes and the
    // incoming text is discarded. Codes 2, 1 : 3, 5 and 1 : 5 merge to 1 : 5, and the noMean 9 is
    // left out.
    std::string caption = "ignored";
    list.GetResponse(0)->GetGroupCaption(2, true, caption);
    EXPECT_EQ(caption, "Single [1 : 5]");
    // Response 1 is not a head, so here the incoming text is kept and appended to the name.
    caption = "x";
    list.GetResponse(1)->GetGroupCaption(2, true, caption);
    EXPECT_EQ(caption, "Range x");
}

TEST(ResponseList, LookUps)
{
    // The names below carry a Polish and an English part, so the expected texts depend on the
    // language set here.
    ScopedLanguage lang("enu");
    TDataSurvey survey;
    auto r = ReadQuestion(survey, Head + "def responseList column = a; code = 1; "
                                         "def response id = x; name = \"<PLK>Iks<ENU>Ex\"; end; "
                                         "def response id = y; name = \"Y\"; nick = \"<PLK>Ig<ENU>Why\"; column = b; end; "
                                         "end; end;");
    const TMUBResponseList& list = r->Question->Responses();
    EXPECT_EQ(list.GetIDs(), "x, y");
    // Response x has no nick, so its name stands in for it; y's own nick wins over its name.
    EXPECT_EQ(list.GetNicks(), "Ex, Why");
    // Identifiers are matched without regard to case: "Y" finds y.
    EXPECT_EQ(list.FindResponse("Y"), list.GetResponse(1));
    EXPECT_EQ(list.FindResponse("zz"), nullptr);
    EXPECT_TRUE(list.HasSeveralColumnSets());
    // Column b belongs to "resp", so seen from "pan" the response comes from another set.
    EXPECT_TRUE(list.GetResponse(1)->IsFromOtherRecset(survey.Pan));
    EXPECT_FALSE(list.GetResponse(1)->IsFromOtherRecset(survey.Resp));
    EXPECT_EQ(r->Question->GetImageIndex(), 3);

    auto copy = CopyObject(list);
    EXPECT_EQ(DumpResponses(*copy), DumpResponses(list));
    // SameItems compares identity, not content: the copy dumps the same but holds its own response
    // objects, while a list compared with itself passes.
    EXPECT_FALSE(TMUBResponseList::SameItems(copy.get(), &list));
    EXPECT_TRUE(TMUBResponseList::SameItems(&list, &list));
}

} // namespace
