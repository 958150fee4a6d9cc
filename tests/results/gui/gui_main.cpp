// The Qt tests of the result library need one application object for the whole run, in
// English.
#include "framework/lang.h"

#include "framework/gui/app_gui.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    ::testing::InitGoogleTest(&argc, argv);
    TQORQtApplication app(argc, argv);
    GetLangManager().SetLanguage(LangENU);
    return RUN_ALL_TESTS();
}
