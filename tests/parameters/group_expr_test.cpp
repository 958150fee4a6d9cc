/*
 * Tests group expressions over the demo survey: evaluating them on records, reading and writing
 * their text, editing the tree, building it at random and showing it in a tree view. The expected
 * results come from outside the expression code, either from a small three-valued logic applied to
 * the raw columns or from literal dumps and texts. Most tree tests follow one path: a text is
 * read, the tree is changed or written, then Dump gives its content and ShapeFault its structure.
 * The editing, random and reading tests also rely on the written text reading back into an equal
 * tree.
 */
#include "parameters/group_expr.h"

#include "group_demo_fixture.h"

#include "datakit/datakit_messages.h"
#include "datakit/question_tree.h"
#include "datakit/questions.h"
#include "datakit/responses.h"
#include "demo_survey/demo_survey.h"
#include "deflang/def_scanner.h"
#include "parameters/app_survey.h"
#include "support/lang_fixture.h"
#include "support/msg_dump.h"
#include "survey_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// Adds nothing to the shared fixture; it gives the tests here a suite name of their own.
class GroupExprDemo : public TGroupDemoSurvey {};

// ---------------------------------------------------------------------------------------
// Evaluation against an independent three-valued evaluation over the decoded columns

using TTri = std::optional<bool>; // nullopt: missing

// False wins over missing: And(false, missing) is false, while And(true, missing) is missing. The
// comparison with false is needed because an empty optional equals neither true nor false, whereas
// !a would hold for missing.
TTri And(TTri a, TTri b)
{
    if (a == false || b == false)
        return false;
    if (!a || !b)
        return std::nullopt;
    return true;
}

// The mirror of And: one true operand decides the result even when the other is missing, so
// Or(true, missing) is true and Or(false, missing) is missing.
TTri Or(TTri a, TTri b)
{
    if (a == true || b == true)
        return true;
    if (!a || !b)
        return std::nullopt;
    return false;
}

// Missing stays missing under negation, so "not educ = higher" does not take in respondents whose
// education is unknown.
TTri Not(TTri a)
{
    if (!a)
        return std::nullopt;
    return !*a;
}

bool IsMissing(double v)
{
    return v == MUZColMissingValue;
}

// The answer is one of the codes; missing when the column is.
TTri In(double v, std::initializer_list<double> codes)
{
    // This has to come before the search, as a missing value matches none of the codes and would
    // otherwise come out as false, which Not would then turn into true.
    if (IsMissing(v))
        return std::nullopt;
    for (double c : codes)
        if (v == c)
            return true;
    return false;
}

// Each expression is evaluated over the whole recordset and compared, record by record, with a
// hand-written function over the decoded columns. The two sides share no evaluation code, so an
// error in the expression tree cannot hide in the expected values.
TEST_F(GroupExprDemo, EvaluatesRecordByRecordLikeThreeValuedLogicOverTheColumns)
{
    ASSERT_EQ(Messages->Count(), 0) << MessagesText(*Messages);
    const std::vector<double> sex = Column("sex");
    const std::vector<double> educ = Column("educ");
    const std::vector<double> alfa = Column("rate_alfa");
    const std::vector<double> gamma = Column("rate_gamma");
    const std::vector<double> tvhours = Column("tvhours");
    // The recordset holds both waves one after the other, 700 + 500 = 1200 records. The loops
    // below index every column by the same record number and depend on this size.
    ASSERT_EQ(static_cast<int>(sex.size()), GroupDemoWave1 + GroupDemoWave2);

    // A condition as text, with a function giving its expected truth value for a record index.
    struct TCase {
        std::string Text;
        std::function<TTri(size_t)> Expected;
    };
    // The lambdas use the numeric codes behind the responses: male 1 and female 2, primary 1,
    // vocational 2, secondary 3 and higher 4. For brands the part before the dot is the rating and
    // the part after it picks the column, so rr4.alfa means the value 4 in rate_alfa.
    const std::vector<TCase> cases = {
        {"sex = female", [&](size_t r) { return In(sex[r], {2}); }},
        {"educ = higher", [&](size_t r) { return In(educ[r], {4}); }},
        {"educ in [primary, vocational]", [&](size_t r) { return In(educ[r], {1, 2}); }},
        {"brands = rr5.alfa", [&](size_t r) { return In(alfa[r], {5}); }},
        {"sex = male and educ = higher",
         [&](size_t r) { return And(In(sex[r], {1}), In(educ[r], {4})); }},
        {"educ = secondary and brands in [rr1.gamma, rr2.gamma]",
         [&](size_t r) { return And(In(educ[r], {3}), In(gamma[r], {1, 2})); }},
        {"educ = secondary or brands in [rr1.gamma, rr2.gamma]",
         [&](size_t r) { return Or(In(educ[r], {3}), In(gamma[r], {1, 2})); }},
        {"not educ = higher", [&](size_t r) { return Not(In(educ[r], {4})); }},
        {"not (sex = female or educ = primary)",
         [&](size_t r) { return Not(Or(In(sex[r], {2}), In(educ[r], {1}))); }},
        {"(sex = male or brands = rr4.alfa) and not educ = secondary",
         [&](size_t r) {
             return And(Or(In(sex[r], {1}), In(alfa[r], {4})), Not(In(educ[r], {3})));
         }},
        {"sex = female and educ = higher or not brands = rr3.gamma and sex = male",
         [&](size_t r) {
             // The text has no brackets, so this also fixes the precedence: "not" binds tighter
             // than "and", and "and" tighter than "or".
             return Or(And(In(sex[r], {2}), In(educ[r], {4})),
                       And(Not(In(gamma[r], {3})), In(sex[r], {1})));
         }},
        {"tvhours = hours in [2 : 4]",
         [&](size_t r) {
             // The range covers an interval rather than listed codes, so In does not serve here
             // and missing is handled by hand. Both ends belong to the range: 2 and 4 match.
             if (IsMissing(tvhours[r]))
                 return TTri();
             return TTri(tvhours[r] >= 2 && tvhours[r] <= 4);
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        auto expr = ReadClean(c.Text);
        ASSERT_NE(expr->Root(), nullptr);
        TDynByteArr members;
        TDynByteArr missing;
        // The result comes back as two byte arrays with one entry per record: members marks the
        // true ones and missing the undecided ones.
        ASSERT_TRUE(expr->EvaluateRoot(members, missing, *Resp()));
        ASSERT_EQ(members.size(), sex.size());
        ASSERT_EQ(missing.size(), sex.size());
        int mismatches = 0;
        int memberCount = 0;
        for (size_t r = 0; r < sex.size(); ++r) {
            const TTri expected = c.Expected(r);
            // True is expected as member 1, missing 0; false as 0 and 0; undecided as 0 and 1. A
            // record is therefore never a member and missing at once.
            const bool ok = members[r] == (expected == true ? 1 : 0) &&
                            missing[r] == (expected ? 0 : 1);
            // Three records per case are described in full and the rest are just counted, so an
            // evaluation that is wrong everywhere does not flood the output with 1200 failures.
            if (!ok && ++mismatches <= 3)
                ADD_FAILURE() << "record " << r << ": member " << int(members[r]) << " missing "
                              << int(missing[r]);
            memberCount += members[r];
        }
        EXPECT_EQ(mismatches, 0);
        // Without at least one member, an evaluation returning false everywhere could pass on data
        // where the condition never holds.
        EXPECT_GT(memberCount, 0);
    }

    // The operands of the "and" and "or" cases above meet in every combination of true,
    // false and missing.
    std::set<std::pair<int, int>> pairs;
    // False is coded 0, true 1 and missing 2, so two operands can form 3 * 3 = 9 different pairs.
    // If the demo data lost one of them, the cases above would no longer exercise the full truth
    // tables.
    auto code = [](TTri t) { return t ? int(*t) : 2; };
    for (size_t r = 0; r < sex.size(); ++r)
        pairs.insert({code(In(educ[r], {3})), code(In(gamma[r], {1, 2}))});
    EXPECT_EQ(pairs.size(), 9u);
}

// The conditions ask about respondents, but the evaluation runs on the second recordset, where a
// record refers to its respondent through respid. The test does that join by hand and expects the
// respondent's result on each of their panel records.
TEST_F(GroupExprDemo, EvaluatesAnswersOfRespondentsOnTheirPanelRecords)
{
    TMURRecset* panel = Survey->GetRecset(1);
    ASSERT_NE(panel, nullptr);
    // The respondent of every panel record, through the join column.
    TDynDoubleArr panelResp;
    panel->ReadColumnValues(panel->FindColumn("respid"), panelResp);
    const std::vector<double> respid = Column("respid");
    const std::vector<double> educ = Column("educ");
    // Maps a respondent's identifier to the record number in the first recordset, which is the
    // index into educ and sex.
    std::map<double, size_t> respondent;
    for (size_t r = 0; r < respid.size(); ++r)
        respondent[respid[r]] = r;

    auto expr = ReadClean("educ = higher or sex = female");
    const std::vector<double> sex = Column("sex");
    TDynByteArr members;
    TDynByteArr missing;
    ASSERT_TRUE(expr->EvaluateRoot(members, missing, *panel));
    ASSERT_EQ(static_cast<int>(members.size()), panel->GetRecCount());
    // An empty panel would make the comparison below pass without testing anything.
    ASSERT_GT(members.size(), 0u);
    int mismatches = 0;
    for (size_t k = 0; k < members.size(); ++k) {
        // A panel record whose respondent is not in the map makes at() throw, which fails the test
        // instead of comparing against a wrong row.
        const size_t r = respondent.at(panelResp[k]);
        const TTri expected = Or(In(educ[r], {4}), In(sex[r], {2}));
        if (members[k] != (expected == true ? 1 : 0) || missing[k] != (expected ? 0 : 1))
            ++mismatches;
    }
    EXPECT_EQ(mismatches, 0);
}

// ---------------------------------------------------------------------------------------
// Reading and writing

TEST_F(GroupExprDemo, TextsReadWriteAndReadBackToTheSameTree)
{
    // The tree and the written text are given separately, since writing adds or drops brackets
    // that the tree does not record as such. Messages holds the expected message names, empty when
    // the text is read without complaint.
    struct TCase {
        std::string Text;
        std::string Tree;    // Dump of the tree read
        std::string Written; // the statement written
        std::string Messages;
    };
    // Several cases pin down how the reader simplifies. Pairs of "not" cancel, so three of them
    // leave one. A lone leaf sits under an "and" root, which is why "sex = nobody or educ =
    // higher" ends as and(educ=higher) once the unknown response has emptied its leaf. An unknown
    // item takes away just its own part, and when nothing remains the expression is "all".
    const std::vector<TCase> cases = {
        {"all", "all", "expr = all;", {}},
        {"", "all", "expr = all;", {}},
        {"sex = male", "and(sex=male)", "expr = sex = male;", {}},
        {"not not sex = male", "and(sex=male)", "expr = sex = male;", {}},
        {"not not not sex = male", "not(sex=male)", "expr = not sex = male;", {}},
        {"not not not not sex = male and educ = higher", "and(sex=male, educ=higher)",
         "expr = sex = male and educ = higher;", {}},
        {"((sex = male))", "and(sex=male)", "expr = sex = male;", {}},
        {"sex in [male, female]", "and(sex=male|female)", "expr = sex in [male, female];", {}},
        {"sex = male and (educ = higher and region = north)",
         "and(sex=male, and(educ=higher, region=north))",
         "expr = sex = male and (educ = higher and region = north);", {}},
        {"sex = male and educ = higher or region = north",
         "or(and(sex=male, educ=higher), region=north)",
         "expr = (sex = male and educ = higher) or region = north;", {}},
        {"not (sex = male or educ in [primary, higher])",
         "not(or(sex=male, educ=primary|higher))",
         "expr = not (sex = male or educ in [primary, higher]);", {}},
        {"sex = male and not educ = higher", "and(sex=male, not(educ=higher))",
         "expr = sex = male and not educ = higher;", {}},
        {"sex = male and tvhours = hours in [1 : 5, 8]",
         "and(sex=male, tvhours=hours[1 : 5, 8])",
         "expr = sex = male and tvhours = hours in [1 : 5, 8];", {}},
        // The range dialog gives an empty list for an empty text: no value is in it.
        {"tvhours = hours in [] or sex = male", "or(tvhours=hours[], sex=male)",
         "expr = tvhours = hours in [] or sex = male;", {}},
        {"SEX = Male and Brands = rr1.Alfa", "and(sex=male, brands=rr1.alfa)",
         "expr = sex = male and brands = rr1.alfa;", {}},
        // A stray "(" after the expression, the token after it and a ")" are skipped.
        {"sex = male (x)", "and(sex=male)", "expr = sex = male;", {}},
        // A missing ")" is let pass.
        {"(sex = male or educ = higher", "or(sex=male, educ=higher)",
         "expr = sex = male or educ = higher;", {}},
        {"nosuch = x and sex = male", "and(sex=male)", "expr = sex = male;",
         "QuestionNotFound"},
        {"nosuch = x", "all", "expr = all;", "QuestionNotFound"},
        {"sex in [male, nobody]", "and(sex=male)", "expr = sex = male;",
         "ResponseNotFound"},
        {"sex = nobody or educ = higher", "and(educ=higher)", "expr = educ = higher;",
         "ResponseNotFound"},
        {"sex in [male, 5]", "and(sex=male)", "expr = sex = male;", "UnknownKey"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        TQORMsgList messages(100, 100);
        auto expr = Read(c.Text, messages);
        EXPECT_EQ(MsgNames(messages), c.Messages);
        EXPECT_EQ(Dump(expr->Root()), c.Tree);
        EXPECT_EQ(ShapeFault(expr->Root(), true), "");
        std::string written;
        expr->WriteExprStatement(written, 0);
        // The written statement ends with a line break, which the expected texts in the table
        // leave out.
        EXPECT_EQ(written, c.Written + "\r\n");

        // The written text reads back into the same tree and writes the same text.
        TQORMsgList again(100, 100);
        auto scanner = Scan(written, again);
        // Reading into a new expression makes sure that the result comes from the text alone.
        // Comparing the second writing as well shows that the written form is stable and does not
        // drift from one save to the next.
        TMURGroupExpr back(Survey);
        EXPECT_TRUE(back.ReadExprStatement(*scanner));
        EXPECT_EQ(again.Count(), 0) << MessagesText(again);
        EXPECT_EQ(Dump(back.Root()), c.Tree);
        std::string rewritten;
        back.WriteExprStatement(rewritten, 0);
        EXPECT_EQ(rewritten, written);
    }
}

// Checks the wording and the order of the messages, where the table above compares just their
// names. The language is set first because the texts depend on it.
TEST_F(GroupExprDemo, MessagesNameTheMissingQuestionOrResponse)
{
    ScopedLanguage english(LangENU);
    TQORMsgList messages(100, 100);
    Read("nosuch = x or sex = nobody", messages);
    ASSERT_EQ(messages.Count(), 2) << MessagesText(messages);
    EXPECT_EQ(messages.GetMsg(0)->GetText(), "Question with (ID: nosuch) not found.");
    // Columns count from 1. Read puts "expr = " in front of the text, which is 7 characters, so
    // "nosuch" begins in column 8.
    EXPECT_EQ(messages.GetMsg(0)->GetPos().Col, 8);
    EXPECT_EQ(messages.GetMsg(1)->GetText(), "Response (ID: nobody) not found in question (ID: sex).");
}

// Runs the same text twice, with questions qualified by the names of other surveys, to show that
// the scanner's flag alone decides between an exception and a fallback to this survey.
TEST_F(GroupExprDemo, QuestionsOfAnotherSurveyRaiseOnlyWhenTheScannerAsks)
{
    for (bool raise : {false, true}) {
        SCOPED_TRACE(raise);
        TQORMsgList messages(100, 100);
        auto scanner = Scan("expr = sex@demo2024@qordemo = male and educ@other@qordemo = higher;",
                            messages);
        // The flag has to be set before the statement is read, as the reader meets the qualified
        // names while it parses.
        scanner->RaiseOnOtherSurvey = raise;
        TMURGroupExpr expr(Survey);
        if (raise) {
            // The refusal comes as an exception and not as a message, so this round ends without
            // looking at the expression.
            EXPECT_THROW(expr.ReadExprStatement(*scanner), EMUZWrongSurveyException);
            continue;
        }
        // Otherwise the question of the same identifier in this survey is taken.
        EXPECT_TRUE(expr.ReadExprStatement(*scanner));
        EXPECT_EQ(Dump(expr.Root()), "and(sex=male, educ=higher)");
        EXPECT_EQ(messages.Count(), 0) << MessagesText(messages);
    }
}

// The display text differs from the written one: questions appear by their label, such as
// "Education" for educ, while responses keep their identifiers and the operators follow the
// current language.
TEST_F(GroupExprDemo, DisplayTextsFollowTheLanguages)
{
    auto expr = ReadClean("not (sex = male or educ in [primary, higher]) and tvhours = hours in [1 : 5]");
    {
        ScopedLanguage english(LangENU);
        EXPECT_EQ(expr->GetText(), "not (Sex = male or Education in [primary, higher]) and "
                                   "TV viewing (hours a day) = hours in [1 : 5]");
    }
    {
        // Just the operator words are looked for, so the Polish question labels can change without
        // breaking the test.
        ScopedLanguage polish(LangPLK);
        const std::string text = expr->GetText();
        EXPECT_NE(text.find("nie ("), std::string::npos) << text;
        EXPECT_NE(text.find(" lub "), std::string::npos) << text;
        EXPECT_NE(text.find(") i "), std::string::npos) << text;
    }
}

// Compares the two kinds of value, a code range and a single response, in their label, their code
// text and the response objects they give for selecting data.
TEST_F(GroupExprDemo, ValuesGiveLabelsAndResponsesThatSelectWhatTheyShow)
{
    ScopedLanguage english(LangENU);
    auto expr = ReadClean("tvhours = hours in [1 : 5] and sex = female");
    // These pointers belong to the tree, so expr has to stay alive until the last check.
    const TMURGroupVar* hours = expr->Root()->VarAt(0);
    const TMURGroupVar* sex = expr->Root()->VarAt(1);
    const TMURGroupVal* range = hours->Values->GetVal(0);
    const TMURGroupVal* single = sex->Values->GetVal(0);
    // The label names the response and its range, while AsString gives the bare codes: "1 : 5" for
    // the range and "2", the code of female, for the single value.
    EXPECT_EQ(range->AsLabel(), "hours: [1 : 5]");
    EXPECT_EQ(range->AsString(), "1 : 5");
    EXPECT_EQ(single->AsLabel(), "female");
    EXPECT_EQ(single->AsString(), "2");
    EXPECT_TRUE(sex->Values->ContainsResponse(Question("sex")->Responses().FindResponse("female")));
    EXPECT_FALSE(sex->Values->ContainsResponse(Question("sex")->Responses().FindResponse("male")));

    // The code range's response keeps the response's numeric codes and takes the range.
    std::unique_ptr<TMUZResponse> response = range->GetResponse();
    ASSERT_NE(response, nullptr);
    // The probes stand at and just outside both ends of 1 to 5, so a range that left out an end or
    // reached one too far would show.
    for (auto [value, matches] : {std::pair{0.0, false}, {1.0, true}, {5.0, true}, {6.0, false}})
        EXPECT_EQ(response->MatchesValue(value), matches) << value;
    std::unique_ptr<TMUBResponseList> list = sex->Values->GetResponses();
    ASSERT_EQ(list->GetCount(), 1);
    EXPECT_EQ(list->GetResponse(0)->GetID(), "female");
}

// Tests the depth limit from both sides: exactly MUVMaxBlockDepth levels are read, one more is
// refused. After a refusal the scanner must stand at the end of the statement, so that the next
// one can still be read.
TEST_F(GroupExprDemo, NestingPastTheLimitIsReportedAndTheStatementSkipped)
{
    auto repeat = [](const std::string& s, int n) {
        std::string text;
        for (int i = 0; i < n; ++i)
            text += s;
        return text;
    };
    struct TCase {
        std::string Text;
        bool Refused;
        std::string Tree;
    };
    // The accepted run of "not" dumps as and(sex=male) because the negations cancel in pairs,
    // which holds as long as MUVMaxBlockDepth is even. The last case nests 20000 levels without
    // closing them and starts with a valid condition, which must not survive the refusal.
    const std::vector<TCase> cases = {
        {repeat("not ", MUVMaxBlockDepth) + "sex = male", false, "and(sex=male)"},
        {repeat("not ", MUVMaxBlockDepth + 1) + "sex = male", true, "all"},
        {repeat("(", MUVMaxBlockDepth) + "sex = male" + repeat(")", MUVMaxBlockDepth), false,
         "and(sex=male)"},
        {repeat("(", MUVMaxBlockDepth + 1) + "sex = male" + repeat(")", MUVMaxBlockDepth + 1), true,
         "all"},
        {"educ = higher or " + repeat("not (", 20000) + "sex = male", true, "all"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text.substr(0, 40));
        TQORMsgList messages(100, 100);
        auto scanner = Scan("expr = " + c.Text + ";\r\nnext = 1;", messages);
        TMURGroupExpr expr(Survey);
        // The expression starts with an empty node as its root, which would dump as "and()". The
        // expected "all" thus proves that a refused read clears the old root instead of leaving it
        // in place.
        expr.SetRoot(std::make_unique<TMURGroupNode>(nullptr, OpAnd(), Survey));
        // ReadExpr expects the scanner behind "expr =" and leaves the separator unread, unlike
        // ReadExprStatement, which handles the whole statement. That is why the separator is
        // skipped separately below.
        ASSERT_TRUE(scanner->ReadKeyAssign("expr"));
        EXPECT_EQ(expr.ReadExpr(*scanner, Survey), !c.Refused);
        EXPECT_EQ(Dump(expr.Root()), c.Tree);
        EXPECT_EQ(MsgNames(messages), c.Refused ? "ExprNestedTooDeep" : "");
        // Reading goes on behind the statement.
        EXPECT_TRUE(scanner->SkipToken(TMUVTokenInstrSep));
        EXPECT_TRUE(scanner->SkipKeyword("next"));
    }
}

// ---------------------------------------------------------------------------------------
// Editing

// Finds an object by a path of child indices ("" the root, "1.0"), with ":k" for the k-th
// value of a leaf and "(" for the opening bracket of a node.
TMURGroupObject* At(TMURGroupExpr& expr, const std::string& path)
{
    // For an expression without a root the result is null whatever the path, which is what the
    // first step on "all" gets.
    TMURGroupObject* object = expr.Root();
    std::string rest = path;
    while (!rest.empty() && object) {
        // A bracket or a value ends the walk, so "(" and ":k" can stand just at the end of a path:
        // "1(" is the opening bracket of child 1, and "0:1" the second value of leaf 0.
        if (rest[0] == '(')
            return static_cast<TMURGroupNode*>(object)->OpenBracket();
        if (rest[0] == ':')
            return static_cast<TMURGroupVar*>(object)->Values->GetVal(std::stoi(rest.substr(1)));
        // stoi reports how many characters it used, so an index may have several digits. For
        // "0.1.0" the first round takes "0", drops the dot and goes on with "1.0".
        size_t used = 0;
        const int index = std::stoi(rest, &used);
        // The object is cast to a node without a check, so an index may follow only another node;
        // a path that steps into a leaf by index is not valid.
        object = static_cast<TMURGroupNode*>(object)->Children.Item(index);
        rest = rest.substr(used);
        if (!rest.empty() && rest[0] == '.')
            rest = rest.substr(1);
    }
    return object;
}

// Applies edits one after another to the same expression and compares the whole tree after each,
// so a step also tests the state left by the steps before it.
TEST_F(GroupExprDemo, EditSequencesKeepTheSimplifiedShape)
{
    // AddAnd and AddOr join the new leaf to the whole expression. The forms ending in At put it
    // next to the anchor found by the path, and AddOrTo appends it to the node at the path.
    enum class TOp { AddAnd, AddOr, AddAndAt, AddOrAt, AddOrTo, Negate, Delete };
    struct TStep {
        TOp Op;
        std::string Path;     // anchor, node or object
        std::string Question; // the new leaf
        std::string Response;
        std::string Tree; // the tree afterwards
    };
    struct TCase {
        std::string Start;
        std::vector<TStep> Steps;
    };
    // An anchored leaf with another operator than its node wraps the anchor: adding region at "1"
    // with "or" turns educ=higher into or(educ=higher, region=north). Deleting works the other way
    // round. Removing "1.0" leaves a bracket with one leaf, which moves up to give and(sex=male,
    // region=north), and removing the last value of a leaf removes the leaf.
    const std::vector<TCase> cases = {
        {"all",
         {{TOp::AddAnd, "", "sex", "male", "and(sex=male)"},
          {TOp::AddAnd, "", "educ", "higher", "and(sex=male, educ=higher)"},
          {TOp::AddOrAt, "1", "region", "north", "and(sex=male, or(educ=higher, region=north))"},
          {TOp::AddOr, "", "region", "south",
           "or(and(sex=male, or(educ=higher, region=north)), region=south)"},
          {TOp::AddAndAt, "0.1.0", "sex", "female",
           "or(and(sex=male, or(and(educ=higher, sex=female), region=north)), region=south)"}}},
        // A root with one leaf takes the other operator.
        {"sex = male", {{TOp::AddOr, "", "educ", "higher", "or(sex=male, educ=higher)"}}},
        // A leaf added to a given node.
        {"sex = male and (educ = higher or region = north)",
         {{TOp::AddOrTo, "1", "region", "south",
           "and(sex=male, or(educ=higher, region=north, region=south))"}}},
        // Against a negation the operator goes around it, or around the anchor inside it.
        {"not sex = male", {{TOp::AddAnd, "", "educ", "higher", "and(not(sex=male), educ=higher)"}}},
        {"not sex = male", {{TOp::AddAndAt, "0", "educ", "higher", "not(and(sex=male, educ=higher))"}}},
        {"sex = male and educ = higher",
         {{TOp::Negate, "0", "", "", "and(not(sex=male), educ=higher)"},
          {TOp::Negate, "0", "", "", "and(sex=male, educ=higher)"},
          {TOp::Negate, "", "", "", "not(and(sex=male, educ=higher))"},
          {TOp::Negate, "", "", "", "and(sex=male, educ=higher)"},
          // Values and bracket placeholders cannot be negated.
          {TOp::Negate, "0:0", "", "", "and(sex=male, educ=higher)"}}},
        {"sex = male", {{TOp::Negate, "", "", "", "not(sex=male)"},
                        {TOp::Negate, "", "", "", "and(sex=male)"}}},
        {"sex = male and (educ = higher or region = north)",
         {{TOp::Negate, "1(", "", "", "and(sex=male, or(educ=higher, region=north))"},
          {TOp::Negate, "1", "", "", "and(sex=male, not(or(educ=higher, region=north)))"}}},
        {"sex in [male, female] and educ = higher",
         {{TOp::Delete, "0:1", "", "", "and(sex=male, educ=higher)"},
          {TOp::Delete, "0:0", "", "", "and(educ=higher)"},
          {TOp::Delete, "0:0", "", "", "all"}}},
        {"sex = male and (educ = higher or region = north)",
         {{TOp::Delete, "1.0", "", "", "and(sex=male, region=north)"},
          {TOp::Delete, "0", "", "", "and(region=north)"}}},
        {"sex = male and (educ = higher or region = north)",
         {{TOp::Delete, "1", "", "", "and(sex=male)"}, {TOp::Delete, "0", "", "", "all"}}},
        {"sex = male and not (educ = higher or region = north)",
         {{TOp::Delete, "1.0.0", "", "", "and(sex=male, not(region=north))"},
          {TOp::Delete, "1.0", "", "", "and(sex=male)"}}},
        {"(sex = male or educ = higher) and region = north",
         {{TOp::Delete, "1", "", "", "or(sex=male, educ=higher)"},
          {TOp::Delete, "(", "", "", "or(sex=male, educ=higher)"},
          {TOp::Delete, "", "", "", "all"}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Start);
        auto expr = ReadClean(c.Start);
        for (const TStep& s : c.Steps) {
            SCOPED_TRACE(s.Tree);
            // The path is resolved anew in each step, because an earlier edit may have moved or
            // destroyed the object a kept pointer referred to.
            TMURGroupObject* object = At(*expr, s.Path);
            switch (s.Op) {
            case TOp::AddAnd:
                expr->AddVar(Leaf(s.Question, s.Response), OpAnd());
                break;
            case TOp::AddOr:
                expr->AddVar(Leaf(s.Question, s.Response), OpOr());
                break;
            case TOp::AddAndAt:
                expr->AddVar(Leaf(s.Question, s.Response), OpAnd(), object);
                break;
            case TOp::AddOrAt:
                expr->AddVar(Leaf(s.Question, s.Response), OpOr(), object);
                break;
            case TOp::AddOrTo:
                // The anchor is null here and the target node comes as the fourth argument, so the
                // leaf joins that node instead of wrapping one of its children.
                expr->AddVar(Leaf(s.Question, s.Response), OpOr(), nullptr,
                             static_cast<TMURGroupNode*>(object));
                break;
            case TOp::Negate:
                // The return values of the edits are not looked at. For objects that cannot be
                // negated or deleted, the expected tree is simply the same as before the step.
                expr->Negate(object);
                break;
            case TOp::Delete:
                expr->DeleteObject(object, true);
                break;
            }
            EXPECT_EQ(Dump(expr->Root()), s.Tree);
            EXPECT_EQ(ShapeFault(expr->Root(), true), "");
        }
    }
}

// The editor builds no expression deeper than the reader reads: a chain of brackets, each
// leaf added with the other operator next to the last one, nested to the limit by brackets
// alone or by brackets and a last "not", reads back equal; every edit one level further is
// refused and leaves the expression as it was.
TEST_F(GroupExprDemo, EditsNestNoDeeperThanTheReaderReads)
{
    struct TCase {
        const char* Name;
        int Brackets;     // levels of brackets built by adding leaves
        bool NegateLast;  // the last leaf negated: one level more
    };
    // Both cases end at the same depth: the second builds one bracket less and spends the spared
    // level on the negation.
    const std::vector<TCase> cases = {
        {"brackets", MURExprMaxDepth, false},
        {"brackets and not", MURExprMaxDepth - 1, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TMURGroupExpr expr(Survey);
        ASSERT_TRUE(expr.AddVar(Leaf("sex", "male"), OpAnd()));
        // Points to the leaf added last, which the tree owns; it serves as the anchor of the next
        // addition.
        TMURGroupObject* last = expr.Root()->Children.Item(0);
        // The first addition turns the root's operator; each one after it opens a level.
        for (int i = 0; i <= c.Brackets; ++i) {
            // The operators alternate because a leaf with the same operator would join the node
            // without nesting. After i = 0 the tree is or(sex=male, educ=higher), and after i = 1
            // it is or(sex=male, and(educ=higher, sex=female)), one bracket deep. Brackets + 1
            // additions therefore give the wanted number of levels.
            const TMUZExprOperator* op = i % 2 == 0 ? OpOr() : OpAnd();
            TQORMsgList messages(100, 100);
            ASSERT_TRUE(expr.AddVar(i % 2 == 0 ? Leaf("educ", "higher") : Leaf("sex", "female"), op,
                                    last, nullptr, &messages))
                << i;
            EXPECT_EQ(messages.Count(), 0);
            // The anchor may have been wrapped in a new node, so its holder is looked up again.
            // The new leaf is the last child there.
            TMURGroupNode* holder = expr.FindParentNode(last);
            ASSERT_NE(holder, nullptr);
            last = holder->Children.Item(holder->Count() - 1);
        }
        // Taken before the negation, since afterwards the parent of last would be the "not" node
        // and no longer the bracket.
        TMURGroupNode* innermost = expr.FindParentNode(last);
        if (c.NegateLast) {
            TQORMsgList messages(100, 100);
            EXPECT_TRUE(expr.Negate(last, &messages));
            EXPECT_EQ(messages.Count(), 0);
        }
        EXPECT_EQ(ShapeFault(expr.Root(), true), "");

        // At the limit the text reads back into the same tree.
        std::string written;
        expr.WriteExprStatement(written, 0);
        TQORMsgList again(100, 100);
        auto scanner = Scan(written, again);
        TMURGroupExpr back(Survey);
        EXPECT_TRUE(back.ReadExprStatement(*scanner));
        EXPECT_EQ(MsgNames(again), "");
        EXPECT_EQ(Dump(back.Root()), Dump(expr.Root()));

        // One level further: a leaf next to the last with the other operator than its node's,
        // or a negation of the innermost bracketed node.
        TQORMsgList messages(100, 100);
        // The operator must differ from that of the innermost node. With the same one the leaf
        // would join that node at the current depth, and the edit would rightly succeed.
        const TMUZExprOperator* other = innermost->Operator == OpAnd() ? OpOr() : OpAnd();
        EXPECT_FALSE(expr.AddVar(Leaf("region", "north"), other,
                                 innermost->Children.Item(innermost->Count() - 1), nullptr,
                                 &messages));
        EXPECT_FALSE(expr.Negate(innermost, &messages));
        // Each of the two refused edits leaves one message of its own in the list.
        EXPECT_EQ(MsgNames(messages), "ExprNestedTooDeep ExprNestedTooDeep");
        std::string unchanged;
        expr.WriteExprStatement(unchanged, 0);
        // Compared with the text written before the attempts, so an edit that changed the tree and
        // only then noticed the limit would fail here.
        EXPECT_EQ(unchanged, written);
        EXPECT_EQ(ShapeFault(expr.Root(), true), "");
    }
}

// The search covers nodes and leaves below the root. The root itself has no parent node, and the
// result for a child is its direct holder, even behind a negation.
TEST_F(GroupExprDemo, FindParentNodeSearchesTheTree)
{
    auto expr = ReadClean("sex = male and (educ = higher or not region = north)");
    TMURGroupNode* root = expr->Root();
    TMURGroupNode* orNode = root->NodeAt(1);
    TMURGroupNode* notNode = orNode->NodeAt(1);
    EXPECT_EQ(expr->FindParentNode(root), nullptr);
    EXPECT_EQ(expr->FindParentNode(root->Children.Item(0)), root);
    EXPECT_EQ(expr->FindParentNode(orNode), root);
    EXPECT_EQ(expr->FindParentNode(notNode->Children.Item(0)), notNode);
    // A value hangs on its leaf and is not a child of any node, so the search does not find it.
    EXPECT_EQ(expr->FindParentNode(root->VarAt(0)->Values->GetVal(0)), nullptr);
    auto other = ReadClean("sex = male");
    // The leaf from the other expression has the same content as one in this tree, so null shows
    // that objects are matched by identity and not by what they say.
    EXPECT_EQ(expr->FindParentNode(other->Root()->Children.Item(0)), nullptr);
}

TEST_F(GroupExprDemo, CopiesAreDeepAndIndependent)
{
    auto expr = ReadClean("sex = male and (educ in [primary, higher] or tvhours = hours in [1 : 3])");
    TMURGroupExpr copy(*expr);
    EXPECT_EQ(copy.GetExprText(), expr->GetExprText());
    EXPECT_EQ(ShapeFault(copy.Root(), true), "");
    // The original is destroyed before the copy is dumped, so the copy cannot still be leaning on
    // its nodes, leaves or code ranges.
    expr.reset();
    EXPECT_EQ(Dump(copy.Root()), "and(sex=male, or(educ=primary|higher, tvhours=hours[1 : 3]))");
}

// ---------------------------------------------------------------------------------------
// Random construction

TEST_F(GroupExprDemo, RandomExpressionsHaveTheShapeAndRoundTrip)
{
    // Collects the questions of the survey from which the random expressions are built.
    std::unique_ptr<TQORObjectList> questions;
    Survey->Data()->Root().CollectByClass(QuestionClassRef(), true, questions);
    ASSERT_NE(questions, nullptr);
    // The fixed seed makes each run build the same 200 expressions, so a failure can be repeated.
    TQORRandGenDefault gen(12345);
    int withRoot = 0;
    for (int i = 0; i < 200; ++i) {
        TMURGroupExpr expr(Survey);
        expr.CreateRandom(*questions, gen);
        // The shape is asserted and not just expected, because writing and reading back a
        // malformed tree would only bury the first fault under others.
        ASSERT_EQ(ShapeFault(expr.Root(), true), "") << Dump(expr.Root());
        if (expr.Root())
            ++withRoot;
        std::string written;
        expr.WriteExprStatement(written, 0);
        TQORMsgList messages(100, 100);
        auto scanner = Scan(written, messages);
        TMURGroupExpr back(Survey);
        ASSERT_TRUE(back.ReadExprStatement(*scanner));
        EXPECT_EQ(messages.Count(), 0) << written << MessagesText(messages);
        EXPECT_EQ(Dump(back.Root()), Dump(expr.Root())) << written;
    }
    // CreateRandom may leave an expression without a root, which passes the checks above
    // trivially. More than 150 of the 200 must have one for the test to mean something.
    EXPECT_GT(withRoot, 150);
}

// ---------------------------------------------------------------------------------------
// Tree presentation

class TFakeGroupTree : public TMUZObjectTreeSink {
public:
    // One row of the fake tree view. Parent is an index into Nodes, with -1 at the top level, and
    // Data is a borrowed pointer. Image stays -1 until SetImageIndex is called.
    struct TNode {
        int Parent;
        std::string Caption;
        TQORObject* Data;
        bool Expanded = false;
        int Image = -1;
    };

    TMUZTreeNode* AddObjectNode(TMUZTreeNode* parent, const std::string& caption, TQORObject* data) override
    {
        // A null parent gives the index -1. The handle returned stands for a position in Nodes, so
        // it stays valid when the vector grows, but rows must not be removed or reordered.
        Nodes.push_back({Index(parent), caption, data});
        return Handle(static_cast<int>(Nodes.size()) - 1);
    }
    TMUZTreeNode* AddNode(TMUZTreeNode* parent, const std::string& caption, TMUZSimpleDataObject* data) override
    {
        return AddObjectNode(parent, caption, data);
    }
    void SetSelectedIndex(TMUZTreeNode*, int) override {}
    void UseDataImages() override {}
    void BeginUpdate() override {}
    void EndUpdate() override {}
    void SetExpanded(TMUZTreeNode* node, bool expanded) override { Nodes[Index(node)].Expanded = expanded; }
    // Asked about no node, it answers 7, a value that differs from the initial -1, so the test can
    // tell that the new rows were given this image.
    int GetImageIndex(TMUZTreeNode* node) const override { return node ? Nodes[Index(node)].Image : 7; }
    void SetImageIndex(TMUZTreeNode* node, int index) override { Nodes[Index(node)].Image = index; }
    TQORObject* GetNodeObject(TMUZTreeNode* node) const override { return Nodes[Index(node)].Data; }
    void SetNodeText(TMUZTreeNode* node, const std::string& text) override { Nodes[Index(node)].Caption = text; }

    // Each node on a line, indented by its depth; "-" marks a collapsed node with children.
    std::string Outline() const
    {
        // Rows are printed in the order in which they were added, so the outline looks right only
        // if each subtree is added completely before the next row on its parent's level.
        std::string text;
        for (size_t i = 0; i < Nodes.size(); ++i) {
            int depth = 0;
            // Walks up the parents until -1; the number of steps is the depth, and each level
            // indents by two spaces.
            for (int p = Nodes[i].Parent; p >= 0; p = Nodes[static_cast<size_t>(p)].Parent)
                ++depth;
            bool hasChildren = false;
            for (const TNode& n : Nodes)
                hasChildren = hasChildren || n.Parent == static_cast<int>(i);
            text += std::string(static_cast<size_t>(depth) * 2, ' ') +
                    (hasChildren && !Nodes[i].Expanded ? "-" : "") + Nodes[i].Caption + "\n";
        }
        return text;
    }
    // Handles are numbers dressed as pointers and must never be dereferenced. Adding 1 keeps the
    // first row from looking like null: index 0 becomes 1, and null converts back to -1.
    static TMUZTreeNode* Handle(int index) { return reinterpret_cast<TMUZTreeNode*>(static_cast<intptr_t>(index + 1)); }
    static int Index(TMUZTreeNode* node) { return static_cast<int>(reinterpret_cast<intptr_t>(node)) - 1; }

    std::vector<TNode> Nodes;
};

// Follows an expression into the tree view and then through collapsing and expanding, checking
// both the caption of the row and the Expanded flag of the object behind it.
TEST_F(GroupExprDemo, TreePresentationShowsOperatorsBracketsAndValues)
{
    ScopedLanguage english(LangENU);
    auto expr = ReadClean("sex = male and not (educ in [primary, higher] or region = north) and "
                          "(region = south or tvhours = hours in [1 : 3])");
    // The second bracketed node starts collapsed.
    expr->Root()->NodeAt(2)->Expanded = 0;
    TFakeGroupTree tree;
    expr->AddToTree(tree, nullptr);
    // Operators are rows between their operands, on the same level. The negation is a row with its
    // content beneath it and no brackets, while a bracketed node appears as "(" with the closing
    // ")" as its last child.
    EXPECT_EQ(tree.Outline(),
              "Sex\n"
              "  male\n"
              "and\n"
              "not\n"
              "  Education\n"
              "    primary\n"
              "    higher\n"
              "  or\n"
              "  Region\n"
              "    North\n"
              "and\n"
              "-(\n"
              "  Region\n"
              "    South\n"
              "  or\n"
              "  TV viewing (hours a day)\n"
              "    hours: [1 : 3]\n"
              "  )\n");
    for (const auto& node : tree.Nodes)
        EXPECT_EQ(node.Image, 7);

    // Collapsing shows the whole text of a leaf, a bracket or a negation and clears the
    // flag; expanding brings the short caption back.
    auto find = [&](const std::string& caption) {
        // Returns the first row with exactly this caption. "Region" occurs twice and would give
        // the first one, and a row whose caption has changed is no longer found under the old one.
        for (size_t i = 0; i < tree.Nodes.size(); ++i)
            if (tree.Nodes[i].Caption == caption)
                return TFakeGroupTree::Handle(static_cast<int>(i));
        // Records the failure and returns the first row, so the calls that follow still get a
        // usable handle.
        ADD_FAILURE() << caption;
        return TFakeGroupTree::Handle(0);
    };
    TMUZTreeNode* sexNode = find("Sex");
    GroupTreeNodeCollapsing(tree, sexNode, true);
    EXPECT_EQ(tree.Nodes[TFakeGroupTree::Index(sexNode)].Caption, "Sex = male");
    EXPECT_EQ(expr->Root()->VarAt(0)->Expanded, 0);
    GroupTreeNodeExpanding(Survey, tree, sexNode, true);
    EXPECT_EQ(tree.Nodes[TFakeGroupTree::Index(sexNode)].Caption, "Sex");
    EXPECT_EQ(expr->Root()->VarAt(0)->Expanded, 1);

    TMUZTreeNode* notNode = find("not");
    GroupTreeNodeCollapsing(tree, notNode, true);
    EXPECT_EQ(tree.Nodes[TFakeGroupTree::Index(notNode)].Caption,
              "not (Education in [primary, higher] or Region = North)");
    GroupTreeNodeCollapsing(tree, find("("), false); // not allowed: nothing changes
    // Finding "(" once more also proves that the disallowed collapse before it left the caption
    // alone.
    TMUZTreeNode* open = find("(");
    GroupTreeNodeCollapsing(tree, open, true);
    // A collapsed bracket shows its content without the brackets, whereas the collapsed negation
    // above keeps its "not (...)".
    EXPECT_EQ(tree.Nodes[TFakeGroupTree::Index(open)].Caption,
              "Region = South or TV viewing (hours a day) = hours in [1 : 3]");
    EXPECT_EQ(expr->Root()->NodeAt(2)->Expanded, 0);
    GroupTreeNodeExpanding(Survey, tree, open, true);
    EXPECT_EQ(tree.Nodes[TFakeGroupTree::Index(open)].Caption, "(");
    EXPECT_EQ(expr->Root()->NodeAt(2)->Expanded, 1);
}

// Uses a small list sink to check which response is picked when the selection mixes plain
// responses, responses with numeric codes and objects of other kinds.
TEST_F(GroupExprDemo, FindSelectedCodedResponseTakesTheFirstSelectedResponseWithNumericCodes)
{
    // The current index and the selection marks are kept apart, so a case can mark items as
    // selected while the list reports no current item.
    struct TList : TMURSelectListSink {
        std::vector<std::pair<bool, TMUZSimpleDataObject*>> Items; // selected, data
        int Selected = -1;
        int ItemCount() const override { return static_cast<int>(Items.size()); }
        int SelectedIndex() const override { return Selected; }
        bool IsItemSelected(int index) const override { return Items[static_cast<size_t>(index)].first; }
        TMUZSimpleDataObject* ItemData(int index) const override { return Items[static_cast<size_t>(index)].second; }
    };
    TMUZResponse* male = Question("sex")->Responses().FindResponse("male");
    TMUZResponse* hours = Question("tvhours")->Responses().FindResponse("hours");
    TMUZQuestion* educ = Question("educ");
    struct TCase {
        std::vector<std::pair<bool, TMUZSimpleDataObject*>> Items;
        int Selected;
        TMUZResponse* Found;
    };
    // Here hours is the response that counts, while male and the question educ are passed over
    // even when selected. An unselected hours does not count either. With the index -1 the result
    // is null although the item is marked, and an empty list gives null too.
    const std::vector<TCase> cases = {
        {{{true, male}, {true, hours}}, 0, hours},
        {{{true, hours}, {false, male}}, 0, hours},
        {{{false, hours}, {true, male}}, 1, nullptr},
        {{{true, educ}, {false, hours}, {true, hours}}, 0, hours},
        {{{true, hours}}, -1, nullptr},
        {{}, -1, nullptr},
    };
    for (const TCase& c : cases) {
        TList list;
        list.Items = c.Items;
        list.Selected = c.Selected;
        EXPECT_EQ(FindSelectedCodedResponse(list), c.Found);
    }
}

} // namespace
