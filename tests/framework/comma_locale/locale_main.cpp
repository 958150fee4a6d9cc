// The application object made where the user's locale writes numbers with a decimal comma, as
// a Polish desktop has it: the locale is named before the object is made, as the desktop
// session names it before the program starts.
#include "framework/gui/app_gui.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    setenv("LC_ALL", "pl_PL.UTF-8", 1);
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    ::testing::InitGoogleTest(&argc, argv);
    TQORQtApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
