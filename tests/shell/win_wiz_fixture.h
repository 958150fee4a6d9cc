#pragma once
// The demo survey of the wizard tests opened again as the windows open it, with the panes of
// the parameter classes registered, and a new report on it.
#include "reports/wiz_fixture.h"

#include "panes/pane_class.h"
#include "panes/win_survey.h"

class TWinWizDemoTest : public TWizDemoTest {
protected:
    void SetUp() override
    {
        TWizDemoTest::SetUp();
        RegisterPaneClasses();
        Report.reset();
        const std::string file = Folder.File("demo.wsv");
        auto survey = TMUBSurvey::Create<TMURWinSurvey>(file);
        survey->Open(file, Messages);
        ASSERT_TRUE(survey->AfterOpen());
        Survey = std::move(survey);
        Report = std::make_unique<TMURRep>(Survey.get());
    }
};
