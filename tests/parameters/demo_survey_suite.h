#pragma once
// The demo survey at given wave sizes, written and opened once for a test suite and freed after it.
#include "demo_survey/demo_survey.h"
#include "parameters/survey_fixture.h"

#include <gtest/gtest.h>

#include <string>

template <int Wave1, int Wave2>
class TDemoSurveySuite : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (Survey)
            return;
        Folder = new TTempFolder;
        Messages = new TQORMsgList(100, 100);
        const std::string file = Folder->File("demo.wsv");
        WriteSurveyFile(file, DemoSurveyData(Wave1, Wave2));
        Survey = OpenSurvey(file, *Messages).release();
        ASSERT_NE(Survey, nullptr);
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
