// User-defined questions on the demo survey: responses select the members of their groups, a
// leaf over several responses combines them, and definitions survive the trip through a
// question and through the question parameter's "userDef" block.
#include "parameters/user_def.h"

#include "group_demo_fixture.h"
#include "parameters/question_par.h"
#include "framework/dialogs.h"
#include "framework/prompt.h"
#include "support/lang_fixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

namespace {

// Fixture for user-defined questions on the shared demo survey, with one ready definition whose
// groups the tests know by position.
class UserDef : public TGroupDemoSurvey {
protected:
    // A definition of three groups: female, higher education, not 60+.
    std::unique_ptr<TMURUserDef> Definition()
    {
        auto def = std::make_unique<TMURUserDef>(Survey);
        def->SetName("Mine");
        for (const char* text : {"sex = female", "educ = higher", "not agegrp = a60p"}) {
            // CreateSubPar returns the general parameter type, so the cast is needed to reach the
            // expression. The reference stays valid only while the group lives, which the
            // definition takes over when the group is moved into its list.
            auto group = def->CreateSubPar(false);
            auto& g = static_cast<TMURGroup&>(*group);
            g.Expr() = *ReadClean(text);
            def->SubPars().AddNew(std::move(group));
        }
        return def;
    }
    // A member and not a local, so English holds for the whole of each test, including the default
    // names such as "Response 1".
    ScopedLanguage English{"enu"};
};

TEST_F(UserDef, ResponsesSelectTheirGroupsAndLeavesCombineThem)
{
    auto def = Definition();
    // Each group of the definition becomes one response, in the same order; groups without a name
    // get a numbered one.
    auto question = def->CreateQuestion();
    ASSERT_EQ(question->Responses().GetCount(), 3);
    EXPECT_EQ(question->Responses().GetResponse(0)->GetName(), "Response 1");
    EXPECT_EQ(question->Responses().GetResponse(2)->GetName(), "Response 3");
    EXPECT_EQ(question->GetImageIndex(), 10);

    const std::vector<double> sex = Column("sex");
    const std::vector<double> educ = Column("educ");
    const std::vector<double> age = Column("age");
    auto missing = [](double v) { return v == MUZMissingValue; };
    struct TExpect {
        bool Member, Missing;
    };
    // The order must follow Definition(), as k picks both the response and its check. The third
    // condition is on agegrp but is checked through age: a60p has to start at 60, so 59 is a
    // member and 60 is not.
    const std::vector<std::function<TExpect(std::size_t)>> groups = {
        [&](std::size_t i) { return TExpect{sex[i] == 2, missing(sex[i])}; },
        [&](std::size_t i) { return TExpect{!missing(educ[i]) && educ[i] == 4, missing(educ[i])}; },
        [&](std::size_t i) { return TExpect{!missing(age[i]) && age[i] < 60, missing(age[i])}; },
    };
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        TMUBResponseList one(Survey, nullptr);
        // The list takes ownership of what it is given, so it gets a copy and the question keeps
        // its own response.
        one.AddChild(std::unique_ptr<TMUZSimpleDataObject>(
            static_cast<TMUZSimpleDataObject*>(question->Responses().GetResponse(k)->CreateCopy().release())));
        TDynByteArr matches, noAnswer;
        question->EvaluateResponses(one, matches, *Resp(), noAnswer);
        // The loop below indexes the result by record, so a wrong size has to stop the test here.
        ASSERT_EQ(matches.size(), sex.size());
        int mismatches = 0, members = 0;
        for (std::size_t i = 0; i < sex.size(); ++i) {
            const TExpect e = groups[static_cast<std::size_t>(k)](i);
            // A record with a missing answer counts as no member, even under the "not" of the
            // third group: with age missing it must be 0 in matches and 1 in noAnswer.
            members += e.Member && !e.Missing;
            if (matches[i] != (e.Member && !e.Missing) || noAnswer[i] != e.Missing)
                ++mismatches;
        }
        EXPECT_EQ(mismatches, 0);
        // Guards against a check that passes because nobody was selected on either side.
        EXPECT_GT(members, 0);
    }

    // "userq in [r1, r2]": female or higher; missing where neither holds and educ is missing.
    TMURGroupExpr expr(Survey);
    // The leaf refers to the question and its responses through plain pointers, so the question
    // has to outlive the expression; here it is declared first and is therefore destroyed last.
    auto leaf = std::make_unique<TMURGroupVar>(nullptr, Survey);
    leaf->Question = question.get();
    leaf->Values->AddSingle(question->Responses().GetResponse(0));
    leaf->Values->AddSingle(question->Responses().GetResponse(1));
    expr.AddVar(std::move(leaf), OpAnd());
    TDynByteArr member, miss;
    ASSERT_TRUE(expr.EvaluateRoot(member, miss, *Resp()));
    int mismatches = 0;
    for (std::size_t i = 0; i < sex.size(); ++i) {
        const bool female = sex[i] == 2;
        const bool higher = !missing(educ[i]) && educ[i] == 4;
        const bool isMember = female || higher;
        // Membership wins over a missing answer: sex 2 with educ missing is a member and not
        // missing, while sex 1 with educ missing is missing.
        const bool isMissing = !isMember && missing(educ[i]);
        if (member[i] != isMember || miss[i] != isMissing)
            ++mismatches;
    }
    EXPECT_EQ(mismatches, 0);

    // An empty list selects nothing.
    TMUBResponseList none(Survey, nullptr);
    TDynByteArr m, n;
    question->EvaluateResponses(none, m, *Resp(), n);
    EXPECT_EQ(std::count(m.begin(), m.end(), 1), 0);
}

TEST_F(UserDef, DefinitionsSurviveQuestionsAndTheQuestionParameter)
{
    auto def = Definition();
    auto question = def->CreateQuestion();
    auto back = question->CreateUserDef();
    EXPECT_EQ(back->GetName(), "Mine");
    // Both GUIDs must come through the question unchanged; a new one would make the definition
    // that comes back look like a different one.
    EXPECT_EQ(back->DefGuid, def->DefGuid);
    EXPECT_EQ(back->VerGuid, def->VerGuid);
    ASSERT_EQ(back->SubPars().Count(), 3);
    // The groups that come back are compared by expression text.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(static_cast<TMURGroup*>(back->SubPars().GetSubPar(i))->Expr().GetExprText(),
                  static_cast<TMURGroup*>(def->SubPars().GetSubPar(i))->Expr().GetExprText());
    // Copies of the question share the groups; freeing them leaves the question whole.
    {
        // The braces free the copy at once, so the check after them runs on a question whose
        // shared groups have already lost one holder.
        auto copy = CopyObject(static_cast<const TQORObject&>(*question));
    }
    EXPECT_EQ(question->CreateUserDef()->SubPars().Count(), 3);

    // A question parameter holding the question writes a "userDef" block and reads it back.
    TMURParDefQuestions par(Survey);
    // Questions lists all questions by plain pointer, those of the survey and the inline ones
    // alike, while UserQuestions owns the inline ones.
    par.Questions = {Question("sex")};
    // Must come before the move on the next line, after which question is empty and get() would
    // give null.
    par.Questions.push_back(question.get());
    par.UserQuestions.AddNew(std::move(question));
    std::string out;
    par.WriteBody(out, 0);
    EXPECT_NE(out.find("def userDef"), std::string::npos) << out;
    TQORMsgList msgs;
    // WriteBody writes the body without its closing "end;", which ReadBody needs to find where to
    // stop, so it is added here.
    auto scanner = Scan(out + "end;", msgs);
    TMURParDefQuestions read(Survey);
    read.ReadBody(*scanner, Survey);
    EXPECT_EQ(msgs.Count(), 0) << MessagesText(msgs);
    ASSERT_EQ(read.Questions.size(), 2u);
    EXPECT_EQ(read.UserQuestions.Count(), 1);
    std::string again;
    read.WriteBody(again, 0);
    EXPECT_EQ(again, out);
    // The copy points at its own inline question.
    auto copy = CopyObject(static_cast<const TMURRWObject&>(read));
    auto& copied = static_cast<TMURParDefQuestions&>(*copy);
    // A copied parameter has to point at the question in its own UserQuestions. If it kept the
    // pointer of the original, it would be left with a freed question once the original is gone.
    EXPECT_NE(copied.Questions[1], read.Questions[1]);
    EXPECT_EQ(copied.UserQuestions.Item(0), copied.Questions[1]);
    std::string copiedText;
    copied.WriteBody(copiedText, 0);
    EXPECT_EQ(copiedText, out);
}

} // namespace

namespace {

TEST_F(UserDef, QueryUnsavedFilesStepByStep)
{
    // One run of the unsaved-files questions over two files without names: the answers given, the
    // save dialogs that follow each Yes, and what must have happened by the end.
    struct TCase {
        const char* Name;
        std::vector<int> Answers;      // the boxes' answers, in order
        std::vector<bool> DialogSaves; // per Yes: a name chosen (true) or the dialog cancelled
        bool Result;
        bool FirstSaved;
        bool Unwritable = false; // the name chosen cannot be written: the write raises
    };
    // A single No ends the questions for both files and still counts as success. After a Cancel or
    // a cancelled dialog a second box is shown, and the result is false. A failed write raises at
    // once, so only one box appears.
    const TCase cases[] = {
        {"No stops asking", {QORIdNo}, {}, true, false},
        {"Yes with a name, then No", {QORIdYes, QORIdNo}, {true}, true, true},
        {"Yes with the dialog cancelled, then Cancel", {QORIdYes, QORIdCancel}, {false}, false, false},
        {"Cancel twice", {QORIdCancel, QORIdCancel}, {}, false, false},
        {"Yes with a name that cannot be written", {QORIdYes}, {true}, false, false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Made anew for each case under the same path, as it is named after the test; the former
        // one is removed at the end of its round, so a file found at the target was written in
        // this round.
        TTempFolder folder;
        std::string target = folder.File("defs.wqt");
        if (c.Unwritable) {
            // Its folder is a file.
            std::ofstream(target) << "a file, not a folder";
            // The path now leads through an ordinary file, which fails for every user, unlike a
            // permission that an administrator can pass over.
            target += "/defs.wqt";
        }
        TMURUserDefFileList files(Survey);
        for (int i = 0; i < 2; ++i) {
            auto file = std::make_unique<TMURRWObjectFile>(Survey, 0);
            file->Elems().AddNew(TMURRWObjectFileElem::CreateFor(Definition()));
            files.AddNew(std::move(file));
        }
        TQORScriptedPrompt prompt;
        // Every box expected is scripted beforehand with its answer; the dialogs below are
        // scripted the same way, one for each Yes.
        for (int answer : c.Answers)
            prompt.Answer(answer, "not saved yet");
        TQORScriptedFileDialog dialog;
        for (bool save : c.DialogSaves) {
            if (save)
                dialog.Choose(TQORFileDialogRequest::Save, {target});
            else
                dialog.Cancel(TQORFileDialogRequest::Save);
        }
        // The former prompt is put back after the call. The exception is caught in between, so the
        // restoring line is reached in the failing case too and no pointer to the local prompt is
        // left installed.
        IQORUserPrompt* saved = SetUserPrompt(&prompt);
        bool result = false;
        bool raised = false;
        {
            TQORScopedFileDialogService scoped(dialog);
            try {
                result = files.QueryUnsaved();
            } catch (const std::exception&) {
                raised = true;
            }
        }
        SetUserPrompt(saved);
        EXPECT_EQ(raised, c.Unwritable);
        EXPECT_EQ(result, c.Result);
        // Together with the checks on what remains, this shows that neither more nor fewer boxes
        // and dialogs appeared than were scripted.
        EXPECT_EQ(prompt.Shown().size(), c.Answers.size());
        EXPECT_EQ(prompt.Remaining(), 0u);
        EXPECT_EQ(dialog.Remaining(), 0u);
        EXPECT_EQ(std::filesystem::exists(target), c.FirstSaved);
        // A file takes on its name only when the write succeeded; after a cancelled dialog or a
        // failed write it must still count as unnamed.
        EXPECT_EQ(files.GetFile(0)->FileName().empty(), !c.FirstSaved);
        EXPECT_TRUE(files.GetFile(1)->FileName().empty());
    }
    TMURUserDefFileList empty(Survey);
    // An index outside the list becomes -1, the value for no current file.
    empty.SetCurrentFileIndex(5);
    EXPECT_EQ(empty.GetCurrentFileIndex(), -1);
}

// Every change is written to every named file at once: a file that cannot be written must not
// keep the files after it from being written, and the failure still reaches the caller.
TEST_F(UserDef, SaveAllWritesTheOtherFilesWhenOneCannotBeWritten)
{
    TTempFolder folder;
    const std::string blocked = folder.File("blocked");
    std::ofstream(blocked) << "a file, not a folder";
    // The first path goes through an ordinary file and cannot be created. It stands first on
    // purpose of the check: a loop that stopped at the first failure would leave the other two
    // unwritten.
    const std::string names[] = {blocked + "/first.wqt", folder.File("second.wqt"), folder.File("third.wqt")};
    TMURUserDefFileList files(Survey);
    for (const std::string& name : names) {
        auto file = std::make_unique<TMURRWObjectFile>(Survey, 0);
        file->Elems().AddNew(TMURRWObjectFileElem::CreateFor(Definition()));
        // Sets the name without writing anything, so the files found later can only come from
        // SaveAll.
        file->SetFileName(name);
        files.AddNew(std::move(file));
    }
    EXPECT_ANY_THROW(files.SaveAll());
    EXPECT_TRUE(std::filesystem::exists(names[1]));
    EXPECT_TRUE(std::filesystem::exists(names[2]));
}

} // namespace

namespace {

// A definitions file written and read back gives the same definitions: names with quotes,
// Polish letters and the definition language's own words, long nested conditions, code
// ranges and answers for all cases; a damaged definition between them is kept as it stands.
TEST_F(UserDef, DefinitionsFilesKeepNamesAndConditionsExactly)
{
    RegisterRWObjectClasses();
    std::string longCondition = "not (sex = male and agegrp in [a15_24, a60p])";
    // Four education levels by five regions add twenty "or" branches to the opening "not", each
    // with a nested "not" and a range with a decimal bound.
    for (const char* educ : {"primary", "vocational", "secondary", "higher"})
        for (const char* region : {"north", "south", "east", "west", "centre"})
            longCondition += std::string(" or (educ = ") + educ + " and region = " + region +
                             " and not tvhours = hours in [0 : 2.5])";
    // Quotes, semicolons and the words "end" and "def" would close the definition early if the
    // name were not written with its quotes escaped.
    const std::string name = "Pytanie \"cudzysłów\" – źdźbło ąęłńóśżć ĄĘŁŃÓŚŻŹĆ; end; def";
    auto def = std::make_unique<TMURUserDef>(Survey);
    def->SetName(name);
    // The second answer has no name and must be read back as "Response 2"; the third has no
    // condition and must come back with a null root. Its angle brackets resemble the language
    // marks used in names.
    const std::vector<std::pair<std::string, std::string>> answers = {
        {"Grupa \"A\"; end;", longCondition},
        {"", "tvhours = hours in [3 : 24] and not sex = male"},
        {"Wszyscy <<razem>>", ""},
    };
    for (const auto& [answerName, condition] : answers) {
        auto group = def->CreateSubPar(false);
        if (!answerName.empty())
            group->SetName(answerName);
        if (!condition.empty())
            static_cast<TMURGroup&>(*group).Expr() = *ReadClean(condition);
        def->SubPars().AddNew(std::move(group));
    }
    // The text to compare with is taken now, because the definition is moved into the file below.
    std::string expected;
    def->WriteBody(expected, 0);
    ASSERT_NE(expected.find("hours in [0 : 2.5]"), std::string::npos) << expected;

    TTempFolder folder;
    const std::string path = folder.File("mine.wqt");
    {
        TMURRWObjectFile file(Survey, MURRWObjectFileKind_Parameters);
        file.Elems().AddNew(TMURRWObjectFileElem::CreateFor(std::move(def)));
        file.SaveToFile(path);
    }
    // A damaged definition after the good one: its expression stops short.
    const std::string damaged = "def userDef\r\n  name = \"Broken\";\r\n  def subpar expr = sex = ; end;\r\nend;";
    {
        // Binary mode keeps the line ends as they are written here, and appending leaves the good
        // definition untouched.
        std::ofstream out(path, std::ios::binary | std::ios::app);
        out << damaged << "\r\n";
    }
    std::string written;
    {
        std::ifstream in(path, std::ios::binary);
        written.assign(std::istreambuf_iterator<char>(in), {});
    }
    TMURRWObjectFile read(Survey, MURRWObjectFileKind_Parameters);
    read.LoadFromFile(path, &TMURUserDef::MetaClass());
    // Both definitions are counted, the damaged one too: it stays as an element with messages but
    // without an object.
    ASSERT_EQ(read.Elems().Count(), 2);
    auto* back = dynamic_cast<TMURUserDef*>(read.Elems().Item(0)->Object());
    ASSERT_NE(back, nullptr) << MessagesText(read.Elems().Item(0)->Messages()) << written;
    EXPECT_EQ(read.Elems().Item(0)->Messages().Count(), 0) << MessagesText(read.Elems().Item(0)->Messages());
    EXPECT_EQ(back->GetName(), name);
    ASSERT_EQ(back->SubPars().Count(), 3);
    EXPECT_EQ(back->SubPars().GetSubPar(0)->GetName(), answers[0].first);
    EXPECT_EQ(back->SubPars().GetSubPar(1)->GetName(), "Response 2");
    EXPECT_EQ(back->SubPars().GetSubPar(2)->GetName(), answers[2].first);
    EXPECT_EQ(static_cast<TMURGroup*>(back->SubPars().GetSubPar(2))->Expr().Root(), nullptr);
    // The answers' own GUIDs are not kept in definitions files: each read gives new ones.
    const auto withoutAnswerGuids = [](const std::string& text) {
        std::string out;
        std::size_t from = 0;
        while (from < text.size()) {
            std::size_t end = text.find('\n', from);
            // The line break stays with its line, and a last line without one runs to the end of
            // the text, so joining the kept lines gives the text back unchanged.
            end = end == std::string::npos ? text.size() : end + 1;
            const std::string line = text.substr(from, end - from);
            // Asks whether the line starts with the prefix, with its two spaces. A "defGuid" line
            // does not match, so the definition's own GUIDs are still compared.
            if (line.rfind("  GUID = ", 0) != 0)
                out += line;
            from = end;
        }
        return out;
    };
    std::string again;
    back->WriteBody(again, 0);
    EXPECT_EQ(withoutAnswerGuids(again), withoutAnswerGuids(expected));
    EXPECT_NE(again.find("defGuid"), std::string::npos);
    EXPECT_EQ(read.Elems().Item(1)->Object(), nullptr);
    EXPECT_NE(read.FirstReadError(TMURUserDef::MetaClass()), "");
    // Written again, the file is the same, the damaged definition with it.
    const std::string copy = folder.File("copy.wqt");
    // The comparison is byte for byte, which also requires the good definition to be written in
    // the same form as the first time.
    read.SaveToFile(copy);
    std::ifstream in(copy, std::ios::binary);
    const std::string rewritten((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(rewritten, written);
}

} // namespace
