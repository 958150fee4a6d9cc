// The Qt widget tests need one application object for the whole run, in English.
#include "framework/lang.h"

#include "framework/gui/app_gui.h"
#include "parameters/app_survey.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    ::testing::InitGoogleTest(&argc, argv);
    TQORQtApplication app(argc, argv);
    RegisterAppSurveyClasses(); // as the program's entry does
    GetLangManager().SetLanguage(LangENU);
    return RUN_ALL_TESTS();
}
