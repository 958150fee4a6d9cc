// One parameter definitions file kept for two surveys (the demo survey and a later one under
// another identifier, whose region question is called "district"): saved from either, it
// keeps the other survey's definitions as they stand.
#include "parameters/rw_object_files.h"

#include "datakit/question_tree.h"
#include "demo_survey/demo_survey.h"
#include "deflang/def_scanner.h"
#include "deflang/streams.h"
#include "parameters/question_par.h"
#include "parameters/target_groups.h"
#include "survey_fixture.h"
#include "support/lang_fixture.h"

#include <gtest/gtest.h>

namespace {

// Both surveys come from the same data and differ in two identifiers. The members are destroyed in
// reverse order, so the surveys go before the language and the temporary folder that holds their
// files.
class SharedDefinitions : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterRWObjectClasses();
        TSurveyFileData data = DemoSurveyData(30, 20);
        First = Open("first.wsv", data);
        // The data is edited after the first survey was written and opened, so the first keeps
        // "demo2024" and "region", and the second gets "demo2025" and "district".
        data.DefinitionText = Replace(data.DefinitionText, "id = demo2024;", "id = demo2025;");
        data.DefinitionText = Replace(data.DefinitionText, "id = region;", "id = district;");
        Second = Open("second.wsv", data);
    }
    // Runs while both surveys are still alive, since the members are destroyed after TearDown.
    void TearDown() override { ClearRWObjectClasses(); }

    // Changes the first occurrence alone. If "from" is missing, the failure is recorded and the
    // text comes back unchanged; an ASSERT can't be used here because the function returns a
    // value.
    static std::string Replace(std::string text, const std::string& from, const std::string& to)
    {
        const std::size_t pos = text.find(from);
        EXPECT_NE(pos, std::string::npos) << from;
        if (pos != std::string::npos)
            text.replace(pos, from.size(), to);
        return text;
    }
    // Messages on opening count as a failure, so a definition text spoilt by the replacements
    // shows up here and not later as an odd comparison.
    std::unique_ptr<TMURSurvey> Open(const std::string& name, const TSurveyFileData& data)
    {
        WriteSurveyFile(Folder.File(name), data);
        TQORMsgList messages(100, 100);
        auto survey = OpenSurvey(Folder.File(name), messages);
        EXPECT_EQ(messages.Count(), 0) << DumpMsgs(messages);
        return survey;
    }

    // The survey's own definitions as the program writes them: its questions and a target
    // group over them; the file's text after its head.
    static std::string OwnDefinitions(TMURSurvey& survey, const char* regionID)
    {
        TMURRWObjectFile file(&survey, MURRWObjectFileKind_Parameters);
        auto questions = std::make_unique<TMURParDefQuestions>(&survey);
        // The survey's full identifier in the name makes the texts of the two surveys differ even
        // where the questions are alike.
        questions->SetName(std::string("Questions of ") + survey.GetFullID());
        questions->Questions = {survey.Data()->FindQuestion("sex", false), survey.Data()->FindQuestion(regionID, false)};
        file.Elems().AddNew(TMURRWObjectFileElem::CreateFor(std::move(questions)));
        auto groups = std::make_unique<TMURParGroups>(&survey);
        // The group is given its parent before it is added, so "groups" must exist first; it is
        // moved into the file only after the group has been read and handed over.
        auto group = std::make_unique<TMURGroup>(&survey, groups.get());
        TQORMsgList messages(100, 100);
        auto scanner = TQORScanner::CreateFromText<TMUVScanner>(std::string("sex = female and ") + regionID +
                                                                    " = north;",
                                                                &messages);
        // Brings up the first token, "sex", from which ReadExpr starts.
        scanner->NextToken();
        group->ReadExpr(*scanner, &survey);
        EXPECT_EQ(messages.Count(), 0) << DumpMsgs(messages);
        groups->SubPars().AddNew(std::move(group));
        file.Elems().AddNew(TMURRWObjectFileElem::CreateFor(std::move(groups)));
        const std::string bytes = file.SaveToBytes();
        // Cuts off the head by starting at the first "def ", so that the results for several
        // surveys can be joined under one Head().
        const std::size_t at = bytes.find("def ");
        EXPECT_NE(at, std::string::npos);
        return bytes.substr(at);
    }
    static std::string Head()
    {
        // A file without elements, and without a survey, saves as the bare head that the tests put
        // before the definitions.
        TMURRWObjectFile empty(nullptr, MURRWObjectFileKind_Parameters);
        return empty.SaveToBytes();
    }
    static std::unique_ptr<TMURRWObjectFile> Load(TMURSurvey& survey, const std::string& bytes)
    {
        auto file = std::make_unique<TMURRWObjectFile>(&survey, MURRWObjectFileKind_Parameters);
        TQORMemoryStream stream(bytes);
        file->LoadFromStream(stream, nullptr);
        return file;
    }
    // "parsed" or "raw" per definition.
    static std::string Kinds(const TMURRWObjectFile& file)
    {
        std::string kinds;
        // An element without an object is one kept as text. A space precedes all but the first
        // word, so two read and two kept definitions give "parsed parsed raw raw".
        for (int i = 0; i < file.Elems().Count(); ++i)
            kinds += std::string(i ? " " : "") + (file.Elems().Item(i)->Object() ? "parsed" : "raw");
        return kinds;
    }

    TTempFolder Folder;
    ScopedLanguage English{"enu"};
    std::unique_ptr<TMURSurvey> First;
    std::unique_ptr<TMURSurvey> Second;
};

TEST_F(SharedDefinitions, SavedFromEitherSurveyTheFileKeepsTheOthersDefinitions)
{
    // The order matters to the table below: elements 0 and 1 are the first survey's questions and
    // group, 2 and 3 the second's.
    const std::string shared = Head() + OwnDefinitions(*First, "region") + OwnDefinitions(*Second, "district");
    struct TCase {
        const char* Name;
        TMURSurvey* Survey;
        const char* Kinds;
    };
    const TCase cases[] = {
        {"the first survey", First.get(), "parsed parsed raw raw"},
        {"the second survey", Second.get(), "raw raw parsed parsed"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto file = Load(*c.Survey, shared);
        EXPECT_EQ(Kinds(*file), c.Kinds);
        // Holds for the raw elements too: a definition that belongs to another survey is kept
        // without a message.
        for (int i = 0; i < file->Elems().Count(); ++i)
            EXPECT_EQ(file->Elems().Item(i)->Messages().Count(), 0) << i << DumpMsgs(file->Elems().Item(i)->Messages());
        // The comparison is byte for byte, so the order, the spacing and the line ends must
        // survive as well as the content.
        EXPECT_EQ(file->SaveToBytes(), shared);
    }
    // Saved from one, opened in the other: still the same file.
    EXPECT_EQ(Load(*Second, Load(*First, shared)->SaveToBytes())->SaveToBytes(), shared);
}

// A definition that names no survey but whose questions are qualified with the second survey's
// identifier cannot be read in the first survey: kept there as it stands, it is the second
// survey's own when read there.
TEST_F(SharedDefinitions, QuestionsQualifiedForTheOtherSurveyKeepTheDefinitionRaw)
{
    // The two questions are qualified in different ways, one with "@" and one with dots, and both
    // forms must resolve in the second survey.
    const std::string definition = "def varList\r\n"
                                   "  name = \"Qualified\";\r\n"
                                   "  question = district@demo2025@qordemo;\r\n"
                                   "  question = sex.demo2025.qordemo;\r\n"
                                   "end;\r\n";
    const std::string shared = Head() + definition;
    auto first = Load(*First, shared);
    // "sex" exists in the first survey as well, but its qualifier names demo2025, so the
    // definition is not taken as the first survey's own.
    EXPECT_EQ(Kinds(*first), "raw");
    EXPECT_EQ(first->SaveToBytes(), shared);

    auto second = Load(*Second, shared);
    // Fatal on failure, because the lines below go through the object of element 0, which a raw
    // element does not have.
    ASSERT_EQ(Kinds(*second), "parsed");
    const auto* questions = dynamic_cast<const TMURParDefQuestions*>(second->Elems().Item(0)->Object());
    ASSERT_NE(questions, nullptr);
    ASSERT_EQ(questions->Questions.size(), 2u);
    // Compares pointers: the definition must refer to the second survey's own question objects, in
    // the order of the keys.
    EXPECT_EQ(questions->Questions[0], Second->Data()->FindQuestion("district", false));
    EXPECT_EQ(questions->Questions[1], Second->Data()->FindQuestion("sex", false));
}

} // namespace
