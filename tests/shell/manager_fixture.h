#pragma once
// Surveys of the survey-manager tests, written with the survey-file writer into a scratch
// folder and opened as the windows open them: a question, waves W1.. (one respondent each)
// and, on request, information pages, a press section (titles "a" without weekdays and with
// the workbook "a.xlsx", "b" on Monday, Wednesday and Friday with "b.xlsx", "c" without a
// workbook, in the folder "Weekly"; regions north, south and east) with or without distribution data.
#include "datakit/media/press.h"
#include "datakit/waves.h"
#include "framework/shell.h"
#include "panes/win_survey.h"
#include "parameters/press_audit.h"
#include "parameters/press_pars.h"
#include "parameters/rw_object_files.h"
#include "support/msg_dump.h"
#include "support/scratch_folder.h"
#include "surveywriter/survey_file_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

struct TManagerSurvey {
    std::string SurveyKeys;  // more statements of the "survey" block (information pages)
    bool Press = false;
    bool Distribution = false;
    int Waves = 2;
    std::uint8_t Version = MURSurveyFileVersion;
};

inline std::string ManagerDefinition(const TManagerSurvey& s)
{
    std::string text = "def environ languages = plk, enu; end;\r\n"
                       "def survey namespace = tests; id = mgr; name = \"<PLK>Badanie<ENU>Survey\";\r\n"
                       "  owner = \"<PLK>Właściciel<ENU>Owner\"; wizards = general;\r\n" +
                       s.SurveyKeys +
                       "end;\r\n"
                       "def recordset id = resp; name = \"Respondents\";\r\n"
                       "  def files colSpec = \"r.col\"; dataFile = \"r.dat\"; end; end;\r\n"
                       "def waves\r\n";
    for (int w = 1; w <= s.Waves; ++w)
        text += "  def wave id = w" + std::to_string(w) + "; name = \"W" + std::to_string(w) +
                "\"; dateStart = 2024/1/1; dateEnd = 2024/1/31; end;\r\n";
    text += "end;\r\n"
            "def data\r\n"
            "  def module id = media; name = \"Media\"; end;\r\n"
            "  def question id = sex; name = \"Sex\";\r\n"
            "    def responseList column = sex;\r\n"
            "      def response id = m; name = \"M\"; code = 1; end;\r\n"
            "      def response id = f; name = \"F\"; code = 2; end;\r\n"
            "    end;\r\n"
            "  end;\r\n"
            "end;\r\n";
    if (s.Press)
        text += std::string("def press\r\n  hook = media; distributionData = ") + (s.Distribution ? "1" : "0") +
                ";\r\n"
                "  def regions def region id = north; name = \"North\"; end; def region id = south; name = \"South\"; "
                "end; def region id = east; name = \"East\"; end; end;\r\n"
                "  def indicators\r\n"
                "    def indicator id = ar; name = \"Readership\"; columnPrefix = ar_; numeric = 0:1; end;\r\n"
                "  end;\r\n"
                "  def title id = a; name = \"Title A\"; code = 1; file = \"a.xlsx\"; regions = all; end;\r\n"
                "  def title id = b; name = \"Title B\"; code = 2; file = \"b.xlsx\"; regions = all; days = mon, wed, fri; end;\r\n"
                "  def module id = weekly; name = \"Weekly\";\r\n"
                "    def title id = c; name = \"Title C\"; code = 3; regions = all; end;\r\n"
                "  end;\r\n"
                "end;\r\n";
    return text;
}

class ManagerSurveyTest : public TScratchFolderTest {
protected:
    ManagerSurveyTest() : TScratchFolderTest("qor-manager") {}

    void SetUp() override
    {
        TScratchFolderTest::SetUp();
        RegisterAppSurveyClasses();
        RegisterRWObjectClasses();
        SavedOpener_ = SetShellOpener([this](const std::string& target, bool) {
            Opened.push_back(target);
            return true;
        });
    }
    void TearDown() override
    {
        Survey.reset();
        SetShellOpener(SavedOpener_);
        TScratchFolderTest::TearDown();
    }

    // Writes "survey.wsv" and opens it; the messages of a failed open fail the test.
    TMURWinSurvey& Open(const TManagerSurvey& options)
    {
        TSurveyFileData data;
        data.Version = options.Version;
        data.Picture = Picture;
        data.DefinitionText = ManagerDefinition(options);
        data.Date = 45000.5;
        std::vector<TColumns> blocks;
        for (int w = 0; w < options.Waves; ++w)
            blocks.push_back({{"respid", {double(w + 1)}}, {"sex", {1}}, {"ar_a", {0.5}}, {"ar_b", {0.5}}, {"ar_c", {0.5}}});
        data.Recsets.push_back(MakeRecset("resp", blocks));
        return OpenData(data);
    }
    // Writes the data to "survey.wsv" and opens it.
    TMURWinSurvey& OpenData(const TSurveyFileData& data)
    {
        const std::string file = Path("survey.wsv");
        WriteSurveyFile(file, data);
        TQORMsgList messages(100, 100);
        Survey = TMUBSurvey::Create<TMURWinSurvey>(file);
        try {
            Survey->Open(file, messages);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what() << "\n" << DumpMsgs(messages);
        }
        Survey->AfterOpen();
        return *Survey;
    }

    TMUZPressTitle* Title(const std::string& id) const
    {
        return dynamic_cast<TMUZPressTitle*>(
            GetSurveyPress(Survey.get())->PressRoot().FindObject(DataClassOf<TMUZPressTitle>(), id));
    }
    TMUZWave* Wave(int index) const { return Survey->WaveList()->GetItem(index); }
    TMURZKDP& Audit() const { return *dynamic_cast<TMURZKDP*>(Survey->CirculationData()); }

    std::unique_ptr<TMURWinSurvey> Survey;
    // The survey picture of the next file (the data page's logo); none when empty.
    TDynByteArr Picture;
    // What went to the desktop.
    std::vector<std::string> Opened;

private:
    TQORShellOpener SavedOpener_;
};
