// The program entry: keeps the command line, runs the analysis application and ends with
// its exit code.
#include "framework/app.h"
#include "framework/cmdline.h"
#include "framework/prompt.h"
#include "shell/mur_app.h"
#include "shell/mur_register.h"
#include "shell/testgen/test_run.h"

int main(int argc, char** argv)
{
    SetCommandLineArgs(argc, argv);
    MURRegisterProgramClasses();
    MURPrepareTestRun();
    int code = QORExit_Failure;
    try {
        code = RunApplication(AppClassOf<TMURApp>());
    } catch (const std::exception& e) {
        // The application object could not even be made: say why on the console.
        ShowErrorBox(ExceptionMessage(e));
    } catch (...) {
        ShowErrorBox("<PLK>Nieznany błąd.<ENU>Unknown error.");
    }
    FreeApp();
    return MURTestRunExitCode(code);
}
