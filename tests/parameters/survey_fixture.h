#pragma once
// Survey files for the tests, written with the survey-file writer into a temporary folder.
#include "parameters/app_survey.h"
#include "support/msg_dump.h"
#include "surveywriter/survey_file_writer.h"

#include <gtest/gtest.h>

#include <exception>
#include <filesystem>
#include <unistd.h>
#include <map>
#include <string>
#include <vector>

// A folder of its own for each test, removed at the end.
class TTempFolder {
public:
    TTempFolder()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name)
            if (c == '/')
                c = '_';
        Path_ = std::filesystem::temp_directory_path() /
                ("qor_parameters_" + std::to_string(::getpid()) + "_" + name);
        std::filesystem::remove_all(Path_);
        std::filesystem::create_directories(Path_);
    }
    ~TTempFolder() { std::filesystem::remove_all(Path_); }
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    std::string File(const std::string& name) const { return (Path_ / name).string(); }

private:
    std::filesystem::path Path_;
};

// A definition with a respondent record set, optionally a panel joined by "respid", two
// waves and one question on the column "sex".
inline std::string SmallDefinition(bool withPanel)
{
    std::string text =
        "def environ languages = plk, enu; end;\r\n"
        "def survey namespace = tests; id = small; name = \"<PLK>Mała<ENU>Small\";\r\n"
        "  wizards = general; end;\r\n"
        "def recordset id = resp; name = \"<PLK>Respondenci<ENU>Respondents\";\r\n"
        "  def files colSpec = \"r.col\"; dataFile = \"r.dat\"; end; end;\r\n";
    if (withPanel)
        text += "def recordset id = panel; name = \"Panel\"; join = respid;\r\n"
                "  def files colSpec = \"p.col\"; dataFile = \"p.dat\"; end; end;\r\n";
    text += "def waves\r\n"
            "  def wave id = w1; name = \"W1\"; dateStart = 2024/1/1; dateEnd = 2024/6/30; end;\r\n"
            "  def wave id = w2; name = \"W2\"; dateStart = 2024/7/1; dateEnd = 2024/12/31; end;\r\n"
            "end;\r\n"
            "def data\r\n"
            "  def question id = sex; name = \"<PLK>Płeć<ENU>Sex\";\r\n"
            "    def responseList column = sex;\r\n"
            "      def response id = m; name = \"M\"; code = 1; end;\r\n"
            "      def response id = f; name = \"F\"; code = 2; end;\r\n"
            "    end;\r\n"
            "  end;\r\n"
            "end;\r\n";
    return text;
}

// The small survey: respondents 1..5 (3 in wave 1, 2 in wave 2), "sex" absent from wave 2's
// block; with the panel, 2 + 1 + 2 + 0 + 1 panel records per respondent.
inline TSurveyFileData SmallSurveyData(bool withPanel)
{
    TSurveyFileData data;
    data.DefinitionText = SmallDefinition(withPanel);
    data.Date = 45000.5;
    data.Recsets.push_back(MakeRecset(
        "resp", {{{"respid", {1, 2, 3}}, {"sex", {1, 2, 2}}, {"age", {20, 30, 40}}},
                 {{"respid", {4, 5}}, {"age", {50, 60}}}}));
    if (withPanel)
        data.Recsets.push_back(MakeRecset(
            "panel", {{{"respid", {1, 1, 2, 3, 3}}, {"minutes", {10, 20, 30, 40, 50}}},
                      {{"respid", {5}}, {"minutes", {60}}}}));
    return data;
}

// Opens the file as the application does; the survey is freed when the open fails.
inline std::unique_ptr<TMURSurvey> OpenSurvey(const std::string& fileName, TQORMsgList& messages)
{
    RegisterAppSurveyClasses();
    auto survey = TMUBSurvey::Create<TMURSurvey>(fileName);
    survey->Open(fileName, messages);
    return survey;
}

// A survey written and opened once for a test suite (by the suite's first test, as the
// temporary folder is named after it) and freed after the suite. Suite: the fixture class, so
// that each fixture keeps a survey of its own.
template <class Suite>
class TSuiteSurveyTest : public ::testing::Test {
protected:
    // Unless the suite has its survey, writes the data that makeData gives to the file of that
    // name in the suite's folder and opens it; a failure to open is reported with the messages.
    // Answers whether the suite has its survey.
    template <class MakeData>
    static bool OpenOnce(const std::string& name, const MakeData& makeData)
    {
        if (Survey)
            return true;
        Folder = new TTempFolder;
        Messages = new TQORMsgList(100, 100);
        const std::string file = Folder->File(name);
        WriteSurveyFile(file, makeData());
        try {
            Survey = OpenSurvey(file, *Messages).release();
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what() << "\n" << DumpMsgs(*Messages);
        }
        return Survey != nullptr;
    }
    static void TearDownTestSuite()
    {
        delete Survey;
        delete Messages;
        delete Folder;
        Survey = nullptr;
        Messages = nullptr;
        Folder = nullptr;
    }

    static inline TTempFolder* Folder = nullptr;
    static inline TQORMsgList* Messages = nullptr;
    static inline TMURSurvey* Survey = nullptr;
};
