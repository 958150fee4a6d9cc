#pragma once
// A report-window test on a small demo survey (700 and 500 respondents) in the test's folder,
// opened as the windows open it, whose parameters are edited in their real dialogs.
#include "rep_window_fixture.h"

#include "demo_survey/demo_survey.h"
#include "panes/object_dialogs.h"
#include "panes/win_survey.h"
#include "shell/analysis/wiz_runner.h"
#include "shell/mur_register.h"
#include "surveywriter/survey_file_writer.h"

#include <memory>
#include <string>

class TRepWindowDemoTest : public RepWindowTest {
protected:
    void SetUp() override
    {
        RepWindowTest::SetUp();
        MURRegisterProgramClasses();
        const std::string file = Folder.File("demo.wsv");
        WriteSurveyFile(file, DemoSurveyData(700, 500));
        Demo = TMUBSurvey::Create<TMURWinSurvey>(file);
        Demo->Open(file);
        Demo->AfterOpen();
        SavedDialog_ = SetMURObjectDialog(
            [](TMURPar& par, const std::string& title, bool last, bool keep, TMURWiz* wiz) {
                return ExecuteObjectDialog(par, title, last, keep, wiz);
            });
    }
    void TearDown() override
    {
        SetMURObjectDialog(SavedDialog_);
        RepWindowTest::TearDown();
        Demo.reset();
    }

    std::unique_ptr<TMURWinSurvey> Demo;

private:
    TMURObjectDialogFunc SavedDialog_;
};
