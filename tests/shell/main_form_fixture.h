#pragma once
// Tests of the main window inside a whole start of the program on the demo survey: the body
// runs once the window is ready, then the window closes and the program ends.
#include "app_env_fixture.h"

#include "shell/main_form.h"
#include "shell/mur_app.h"
#include "shell/mur_register.h"

#include "demo_survey/demo_survey.h"
#include "shell/report/rep_window.h"
#include "support/lang_fixture.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

#include <functional>
#include <vector>

// The report windows among the main window's MDI children, in the area's order.
inline std::vector<TMURRepWindow_Form*> ReportWindows(const TMURAppForm& main)
{
    std::vector<TMURRepWindow_Form*> windows;
    for (QMdiSubWindow* sub : main.MDIArea()->subWindowList())
        if (auto* window = qobject_cast<TMURRepWindow_Form*>(sub->widget()))
            windows.push_back(window);
    return windows;
}

class TMainFormTest : public TAppEnvTest {
protected:
    void SetUp() override
    {
        TAppEnvTest::SetUp();
        // What the program's entry registers: without the result elements a parameter's items
        // restrict no records.
        MURRegisterProgramClasses();
        Demo_ = Root_ / "demo.wsv";
        WriteSurveyFile(Demo_.string(), DemoSurveyData(30, 30));
    }

    // Runs the program until its main window has had its first idle moment and is ready (by
    // default: the survey is open), then the body, then closes the window.
    template <class App = TMURApp>
    int Run(const std::function<void(TMURAppForm&)>& body, bool waitForSurvey)
    {
        return Run<App>(body, [waitForSurvey](TMURAppForm& main) {
            return !waitForSurvey || main.ProjectState() == QORProject_Open;
        });
    }
    template <class App = TMURApp>
    int Run(const std::function<void(TMURAppForm&)>& body, const std::function<bool(TMURAppForm&)>& isReady)
    {
        QTimer poll;
        int rounds = 0;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* main = dynamic_cast<TMURAppForm*>(FindTopLevel("TMURAppForm"));
            if (!main)
                return;
            const bool ready = !main->IsFirstIdlePending() && isReady(*main);
            if (!ready && ++rounds < 300)
                return;
            poll.stop();
            body(*main);
            main->close();
        });
        poll.start(10);
        return RunApplication(AppClassOf<App>());
    }

    ScopedLanguage English_{"enu"};
    std::filesystem::path Demo_;
};

