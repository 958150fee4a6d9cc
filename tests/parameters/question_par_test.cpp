// The question and response-axis parameters: items in the one-dimensional, grid and swapped
// views, value lists, splitting a grid question into axis parameters, reading and writing.
#include "parameters/question_par.h"

#include "datakit/question_tree.h"
#include "datakit/responses.h"
#include "deflang/def_scanner.h"
#include "parameters/par_list.h"
#include "survey_fixture.h"
#include "support/lang_fixture.h"

#include <gtest/gtest.h>

namespace {

// What the parameters asked the element factory for.
class TElemRecord : public TMURResElemBasic {
public:
    // "var" for a question or axis as a whole, "val" for one response, "code" for one value of a
    // response; empty when no factory function made the record.
    std::string Kind;
    TMUZQuestion* Question = nullptr;
    TMUZResponseAxis* Axis = nullptr;
    TMUZResponse* Response = nullptr;
    double Code = 0;
    bool FirstCode = false;
    int Index = 0;
    // The parameter that asked for the element. For a split grid question this is not the question
    // parameter itself but one whose ParentPar points to it.
    TMURPar* Par = nullptr;
};

// Extends the small definition by a question with a nameless response (c of q3), a numeric
// question and a grid of three axes. The two stars of the grid's column mask are filled from the
// column texts of the first two axes, as in g_x_p; the third axis has codes instead.
std::string Definition()
{
    std::string text = SmallDefinition(false);
    const std::string questions =
        "  def question id = q3; name = \"Three\";\r\n"
        "    def responseList column = q3;\r\n"
        "      def response id = a; name = \"A\"; code = 1; end;\r\n"
        "      def response id = b; name = \"B\"; code = 2; end;\r\n"
        "      def response id = c; code = 3; end;\r\n"
        "    end;\r\n"
        "  end;\r\n"
        "  def question id = num; name = \"Number\";\r\n"
        "    def response id = n; name = \"N\"; column = num; numeric = 0 : 100; end;\r\n"
        "  end;\r\n"
        "  def question id = grid; name = \"Grid\";\r\n"
        "    def responseGrid columnMask = \"g_*_*\";\r\n"
        "      def responseAxis id = one; name = \"One\";\r\n"
        "        def response id = x; name = \"X\"; columnText = \"x\"; end;\r\n"
        "        def response id = y; name = \"Y\"; columnText = \"y\"; end;\r\n"
        "      end;\r\n"
        "      def responseAxis id = Two; name = \"Two\";\r\n"
        "        def response id = p; name = \"P\"; columnText = \"p\"; end;\r\n"
        "        def response id = q; name = \"Q\"; columnText = \"q\"; end;\r\n"
        "      end;\r\n"
        "      def responseAxis id = scale; name = \"Scale\";\r\n"
        "        def response id = s1; name = \"S1\"; code = 1; end;\r\n"
        "        def response id = s2; name = \"S2\"; code = 2; end;\r\n"
        "      end;\r\n"
        "    end;\r\n"
        "  end;\r\n";
    // The last "end;" closes the outermost block, so inserting in front of it places the new
    // questions inside the definition.
    text.insert(text.rfind("end;\r\n"), questions);
    return text;
}

class QuestionPar : public ::testing::Test {
protected:
    void SetUp() override
    {
        TSurveyFileData data;
        data.DefinitionText = Definition();
        data.Date = 45000.5;
        // Two blocks, of 3 and 2 records. The numeric column holds 5, 7, 5 and then 9, 11, so its
        // distinct values can be found only by reading both blocks and dropping the repeated 5.
        data.Recsets.push_back(MakeRecset(
            "resp", {{{"respid", {1, 2, 3}}, {"sex", {1, 2, 2}}, {"q3", {1, 2, 3}}, {"num", {5, 7, 5}},
                      {"g_x_p", {1, 2, 1}}, {"g_x_q", {1, 1, 1}}, {"g_y_p", {2, 2, 2}}, {"g_y_q", {1, 2, 2}}},
                     {{"respid", {4, 5}}, {"sex", {1, 1}}, {"q3", {2, 2}}, {"num", {9, 11}}, {"g_x_p", {1, 1}},
                      {"g_x_q", {1, 1}}, {"g_y_p", {1, 1}}, {"g_y_q", {2, 2}}}}));
        const std::string file = Folder.File("q.wsv");
        WriteSurveyFile(file, data);
        try {
            Survey = OpenSurvey(file, Messages);
        } catch (const std::exception& e) {
            // The exception alone seldom tells which line of the definition is wrong, so the
            // collected messages are added with their line numbers.
            std::string text;
            for (int i = 0; i < Messages.Count(); ++i)
                text += std::to_string(Messages.GetMsg(i)->GetPos().Line) + ": " + Messages.GetMsg(i)->GetText() + "\n";
            FAIL() << e.what() << "\n" << text;
        }
        ASSERT_NE(Q("grid"), nullptr) << Messages.Count();
        ASSERT_EQ(Q("grid")->Axes().Count(), 3);
        // The factory is one object shared by the whole program. It is copied before its functions
        // are replaced, and TearDown assigns the copy back so that later tests get their usual
        // elements.
        Saved = GetResElemFactory();
        TMURResElemFactory& f = GetResElemFactory();
        // The three replacements below only note their arguments, so a test can check what a
        // parameter asked for without depending on the elements normally made.
        f.CreateVar = [](TMUBSurvey*, TMUZResponseAxis* axis, TMUZQuestion* question, int index,
                         TMURPar* par) -> std::unique_ptr<TMURResElemBasic> {
            auto r = std::make_unique<TElemRecord>();
            r->Kind = "var";
            r->Axis = axis;
            r->Question = question;
            r->Index = index;
            r->Par = par;
            return r;
        };
        f.CreateVarVal = [](TMUBSurvey*, TMUZResponse* response, TMUZResponseAxis* axis, TMUZQuestion* question,
                            int index, TMURPar* par) -> std::unique_ptr<TMURResElemBasic> {
            auto r = std::make_unique<TElemRecord>();
            r->Kind = "val";
            r->Response = response;
            r->Axis = axis;
            r->Question = question;
            r->Index = index;
            r->Par = par;
            return r;
        };
        f.CreateVarValCode = [](TMUBSurvey*, bool first, double code, TMUZResponse* response, TMUZResponseAxis* axis,
                                TMUZQuestion* question, int index, TMURPar* par) -> std::unique_ptr<TMURResElemBasic> {
            auto r = std::make_unique<TElemRecord>();
            r->Kind = "code";
            r->FirstCode = first;
            r->Code = code;
            r->Response = response;
            r->Axis = axis;
            r->Question = question;
            r->Index = index;
            r->Par = par;
            return r;
        };
    }
    void TearDown() override { GetResElemFactory() = Saved; }

    TMUZQuestion* Q(const std::string& id) const { return Survey->Data()->FindQuestion(id, false); }

    // A null element or one of another class gives an empty record, so a check on Kind fails or
    // matches "" instead of crashing. The reference points into the element, so it must not be
    // used after the element is gone.
    static const TElemRecord& Rec(const std::unique_ptr<TMURResElemBasic>& elem)
    {
        static const TElemRecord none;
        const auto* r = dynamic_cast<const TElemRecord*>(elem.get());
        return r ? *r : none;
    }

    // Reads the body of a parameter block (up to its "end;").
    void Read(TMURPar& par, const std::string& body, TQORMsgList& msgs)
    {
        auto scanner = TQORScanner::CreateFromText<TMUVScanner>(body + " end;", &msgs);
        scanner->NextToken();
        par.ReadBody(*scanner, Survey.get());
    }

    // Members are destroyed in reverse order, so the survey goes before the message list it was
    // opened with and before the folder that holds its file.
    TTempFolder Folder;
    TQORMsgList Messages{100, 100};
    std::unique_ptr<TMURSurvey> Survey;
    TMURResElemFactory Saved;
    ScopedLanguage English{"enu"};
};

TEST_F(QuestionPar, ItemsOfTwoQuestionsInEveryView)
{
    TMURParDefQuestions par(Survey.get());
    par.Questions = {Q("q3"), Q("sex")};
    // Three responses of q3 and two of sex, one item each; the question headings do not count as
    // items.
    EXPECT_EQ(par.GetCount(), 5);
    const TMURItemDims dims = par.GetItemDims(true, false, true);
    EXPECT_EQ(dims.Count, 5);
    EXPECT_EQ(dims.Depth, 2);
    TMURItemFlags flags;
    const TMURItemDims swapped = par.GetItemDimsSwapped(flags);
    EXPECT_EQ(swapped.Count, 1);
    // Swapped, the items run downwards and each question's heading takes a row of its own: 5 items
    // and 2 headings make 7.
    EXPECT_EQ(swapped.Depth, 7);
    EXPECT_EQ(par.GetGroupCount(), 2);

    // Response c has no name, so its label is the question's name alone, without a colon.
    const std::vector<std::string> labels = {"Three: A", "Three: B", "Three", "Sex: M", "Sex: F"};
    EXPECT_EQ(par.GetItemLabels(), labels);
    // Listed item by item, two entries each: the heading, then the response. The heading appears
    // only at the first item of a question, so "B" has an empty entry before it, and the nameless
    // c is empty in both.
    const std::vector<std::string> grid = {"Three", "A", "", "B", "", "", "Sex", "M", "", "F"};
    EXPECT_EQ(par.GetItemLabelGrid(flags), grid);
    const std::vector<std::string> column = {"Three", "A", "B", "", "Sex", "M", "F"};
    EXPECT_EQ(par.GetItemLabelGridSwapped(flags), column);

    struct TCase {
        int Y;
        std::string Kind;
        std::string Response;
        bool Header;
    };
    // Rows of the swapped view: 0 is the heading of q3, 1 to 3 its responses, 4 the heading of
    // sex, 5 and 6 its responses. Row 7 is past the end and must give no element and no heading.
    const TCase cases[] = {{0, "var", "", true}, {1, "val", "a", false}, {3, "val", "c", false},
                           {4, "var", "", true},  {6, "val", "f", false}, {7, "", "", false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Y);
        auto elem = par.CreateResElemSwapped({0, c.Y}, flags);
        EXPECT_EQ(Rec(elem).Kind, c.Kind);
        if (!c.Response.empty()) {
            ASSERT_NE(Rec(elem).Response, nullptr);
            EXPECT_EQ(Rec(elem).Response->GetID(), c.Response);
        }
        EXPECT_EQ(par.IsGroupHeader(c.Y, true, true, false), c.Header);
    }
    // The grid: nothing for the heading row, the item below it.
    EXPECT_EQ(par.CreateResElem({3, 0}, true, true, false), nullptr);
    // Column 3 is the fourth item, the first response of sex, and row 1 lies just below the
    // heading row. The index passed to the factory counts over all questions, so it is 3 and not
    // 0.
    const auto item = par.CreateResElem({3, 1}, true, true, false);
    EXPECT_EQ(Rec(item).Question, Q("sex"));
    EXPECT_EQ(Rec(item).Axis, nullptr);
    EXPECT_EQ(Rec(item).Index, 3);
    EXPECT_EQ(Rec(item).Par, &par);
    // Every cell is counted, with or without an element: 5 items in 2 rows.
    EXPECT_EQ(par.CreateResElemGrid(true, false, true)->Count(), 10);
    EXPECT_EQ(par.GetItemDescription(0, 1), "Selected question and response: Three: B");
    // Item 5 is one past the last, which gives an empty text rather than an error.
    EXPECT_EQ(par.GetItemDescription(0, 5), "");
}

TEST_F(QuestionPar, ValueListGivesOneCodeItemPerDistinctValue)
{
    TMURParDefQuestions par(Survey.get());
    par.Questions = {Q("num")};
    // The single response N is spread over its distinct values in the data, in ascending order: 5,
    // 7, 9 and 11.
    ASSERT_EQ(par.GetCount(), 4);
    const std::vector<std::string> labels = {"Number: N [5]", "Number: N [7]", "Number: N [9]", "Number: N [11]"};
    EXPECT_EQ(par.GetItemLabels(), labels);
    const double values[] = {5, 7, 9, 11};
    for (int i = 0; i < 4; ++i) {
        auto elem = par.CreateResElemAt(i);
        EXPECT_EQ(Rec(elem).Kind, "code");
        EXPECT_EQ(Rec(elem).Code, values[i]);
        // Only the first value of the response is flagged.
        EXPECT_EQ(Rec(elem).FirstCode, i == 0);
    }
    EXPECT_EQ(par.GetItemDescription(0, 2), "Selected question and response: Number: N [9]");
    // Without the listed flag a response with a value list is one item.
    EXPECT_EQ(par.GetItemDims(false, true, true).Count, 1);
}

TEST_F(QuestionPar, SplittingAGridQuestion)
{
    TMURParList list(Survey.get(), true);
    auto* par = static_cast<TMURParDefQuestions*>(list.AddPar(std::make_unique<TMURParDefQuestions>(Survey.get())));
    par->Questions = {Q("grid")};
    // The three axes have two responses each, so 2 x 2 x 2 = 8 combinations.
    EXPECT_EQ(par->GetCount(), 8) << "all grid responses while not split";
    EXPECT_TRUE(par->HasRecordMasks());
    EXPECT_TRUE(par->SetSplitResponseAxes(true));
    // The question parameter itself keeps the first axis, so two of the three need a parameter of
    // their own.
    EXPECT_EQ(par->GetExtraAxisCount(), 2);
    EXPECT_FALSE(par->HasRecordMasks());
    const std::vector<std::string> labels = {"Grid - One: X", "Grid - One: Y"};
    EXPECT_EQ(par->GetItemLabels(), labels);
    // The record belongs to the temporary element, which lives until the end of this statement;
    // keeping the reference for later lines would leave it dangling.
    EXPECT_EQ(Rec(par->CreateResElemAt(1)).Axis, Q("grid")->Axes().GetItem(0));
    EXPECT_EQ(Rec(par->CreateResElemAt(1)).Par->ParentPar, par);

    // The question is split but the list has no axis parameters yet, so they are reported as
    // pending and not as present.
    par->ContentChanged();
    EXPECT_TRUE(par->AxisParsPending);
    EXPECT_FALSE(par->AxisParsPresent);
    // Axis numbers count from 0, and axis 0 stays with the question parameter, so the ones to
    // create are 1 and 2. Since each goes in directly behind the question parameter, the one
    // created last comes first.
    TMURPar* second = par->CreateAxisPar(1);
    TMURPar* third = par->CreateAxisPar(2);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetPar(1), third) << "each inserted right after the question parameter";
    EXPECT_EQ(list.GetPar(2), second);
    EXPECT_EQ(second->ParentPar, par);
    EXPECT_EQ(second->GetAxisIndex(), 1);
    EXPECT_EQ(second->GetLongCaption(), "Questions - Two");
    EXPECT_EQ(second->GetItemLabelAt(0), "Grid - Two: P");
    par->ContentChanged();
    EXPECT_FALSE(par->AxisParsPending);
    EXPECT_FALSE(par->AxisParsPresent);

    // A second question turns splitting off for good; the axis parameters are then stale.
    par->Questions.push_back(Q("sex"));
    // Questions is changed directly, without a call that tells the parameter, so the split setting
    // has to be checked against the number of questions. Taking the second question away again
    // does not bring it back.
    EXPECT_FALSE(par->GetSplitResponseAxes());
    par->ContentChanged();
    EXPECT_TRUE(par->AxisParsPresent);
    EXPECT_FALSE(par->AxisParsPending);
    par->Questions.pop_back();
    EXPECT_FALSE(par->GetSplitResponseAxes());
    EXPECT_EQ(par->CreateAxisPar(1) != nullptr, true) << "possible again, though not split";
}

TEST_F(QuestionPar, ReadingAndWriting)
{
    struct TCase {
        std::string Body;
        std::string Written;
        int Messages;
    };
    // An unknown question costs one message and the others are kept, each written in a statement
    // of its own. The key splitResponseAxi is accepted too but written as splitResponseAxes, and
    // the setting is not written without a question. An unknown nested block costs one message,
    // and the name after it is still read.
    const TCase cases[] = {
        {"list = q3, nosuch, sex;", "question = q3;\r\nquestion = sex;\r\n", 1},
        {"question = grid; splitResponseAxi = 1;", "splitResponseAxes = 1;\r\nquestion = grid;\r\n", 0},
        {"splitResponseAxes = 1;", "", 0},
        {"question = sex; def userX end; name = \"Mine\";", "name = \"Mine\";\r\nquestion = sex;\r\n", 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Body);
        TMURParDefQuestions par(Survey.get());
        TQORMsgList msgs;
        Read(par, c.Body, msgs);
        EXPECT_EQ(msgs.Count(), c.Messages);
        std::string out;
        par.WriteBody(out, 0);
        EXPECT_EQ(out, c.Written);
        // The copy writes the same.
        auto copy = CopyObject(static_cast<const TMURRWObject&>(par));
        std::string copied;
        copy->WriteBody(copied, 0);
        EXPECT_EQ(copied, out);
    }
}

TEST_F(QuestionPar, AxisParameterFindsItsQuestionParameterOrNothing)
{
    // Alone: no owner list, no axis.
    TMURParDefResponseAxis alone(Survey.get());
    // Without an owner list there is no question parameter to search, so even a valid identifier
    // leaves the axis null; the parameter then has no items and writes nothing.
    TQORMsgList msgs;
    Read(alone, "id = two;", msgs);
    EXPECT_EQ(alone.Axis, nullptr);
    EXPECT_EQ(alone.GetCount(), 0);
    EXPECT_EQ(alone.GetItemDims(true, false, true).Depth, 0);
    std::string out;
    alone.WriteBody(out, 0);
    EXPECT_EQ(out, "");

    struct TCase {
        bool Split;
        std::string ID;
        bool Found;
    };
    // Axis identifiers are kept in lower case by the survey; the look-up is exact.
    const TCase cases[] = {{true, "two", true}, {true, "Two", false}, {false, "two", false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.ID + (c.Split ? " split" : ""));
        TMURParList list(Survey.get(), true);
        auto* questions =
            static_cast<TMURParDefQuestions*>(list.AddPar(std::make_unique<TMURParDefQuestions>(Survey.get())));
        questions->Questions = {Q("grid")};
        questions->SetSplitResponseAxes(c.Split);
        TMURParDefResponseAxis axis(Survey.get());
        // The parameter is not in the list itself, so the link to it is set by hand. This must
        // come before reading, because the axis is looked up through the question parameter in
        // that list.
        axis.OwnerList = &list;
        TQORMsgList m;
        Read(axis, "id = " + c.ID + ";", m);
        // A look-up that fails is silent: the axis stays null and no message is added.
        EXPECT_EQ(m.Count(), 0);
        EXPECT_EQ(axis.Axis != nullptr, c.Found);
        if (c.Found) {
            EXPECT_EQ(axis.ParentPar, questions);
            std::string written;
            axis.WriteBody(written, 0);
            EXPECT_EQ(written, "id = two;\r\n");
            // The name keeps its capital letter, while the identifier written above is in lower
            // case.
            EXPECT_EQ(axis.GetKindName(), "Two");
            EXPECT_TRUE(axis.IsGroupHeader(0, true, true, false));
        }
    }
}

} // namespace
