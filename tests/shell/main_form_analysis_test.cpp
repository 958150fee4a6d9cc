// New analyses from the main window: the Analysis menu and its wizard menu, Ctrl+N and
// Report > New, each analysis landing in a new or the active report window, calculated.
#include "app_env_fixture.h"
#include "main_form_fixture.h"
#include "modal_script.h"

#include "shell/main_form.h"
#include "shell/mur_app.h"
#include "shell/mur_register.h"

#include "datakit/question_tree.h"
#include "demo_survey/demo_survey.h"
#include "framework/cmdline.h"
#include "framework/dialogs.h"
#include "framework/prompt.h"
#include "framework/gui/app_gui.h"
#include "parameters/app_survey.h"
#include "parameters/question_par.h"
#include "parameters/wizards.h"
#include "reports/rep_analysis.h"
#include "reports/rep_elems.h"
#include "reports/rep_table.h"
#include "shell/analysis/wiz_beg_dialog.h"
#include "shell/analysis/wiz_fin_dialog.h"
#include "shell/analysis/wiz_runner.h"
#include "shell/report/rep_window.h"
#include "support/lang_fixture.h"

#include <QAction>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QRadioButton>
#include <QTabBar>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The program started inside the test (settings and desktop data of this test only), with
// what the program's entry registers.
class MainFormAnalysisTest : public TAppEnvTest {
protected:
    void SetUp() override
    {
        TAppEnvTest::SetUp();
        // The layout is reached through a free function and not through a dialog, so it is reset
        // here to keep this test independent of what an earlier one left.
        MURWizBegDialogLayout().Reset({});
        MURRegisterProgramClasses();
    }
    void TearDown() override
    {
        // The test body installs a replacement for the parameter dialogs. An empty one is put back
        // before the base class tears down, so the replacement does not outlast the test.
        SetMURObjectDialog({});
        TAppEnvTest::TearDown();
    }
};

// Joins the captions of the report's top-level elements with commas and no space, as in "Analysis
// 1,Analysis 2". An empty report gives an empty string.
std::string Captions(const TMURRep& report)
{
    std::string s;
    for (int i = 0; i < report.Root().ChildCount(); ++i)
        s += (i ? "," : "") + report.Root().GetChild(i)->GetCaption();
    return s;
}

// Chooses the first wizard of the tab.
TModalStep ChooseFirstOfTab(const QString& tab)
{
    // The step runs only when the dialog is up, long after this function has returned, so the
    // tab's name is captured by value.
    return [tab](QWidget* w) {
        auto* d = dynamic_cast<TMURWizBegDialog*>(w);
        ASSERT_NE(d, nullptr) << "expected the new-analysis dialog";
        for (int t = 0; t < d->WizTabControl->count(); ++t)
            if (d->WizTabControl->tabText(t) == tab)
                d->WizTabControl->setCurrentIndex(t);
        // The row is chosen after the tab, so that it counts in the list of that tab.
        d->WizListView->setCurrentRow(0);
        d->accept();
    };
}

// The flag is what the dialog is expected to propose. The radio button is only read, never set, so
// the program's own proposal decides where the analysis lands.
TModalStep Finish(bool newReport)
{
    return [newReport](QWidget* w) {
        auto* d = dynamic_cast<TMURWizFinDialog*>(w);
        ASSERT_NE(d, nullptr) << "expected the finishing dialog";
        EXPECT_EQ(d->NewReportRadioButton->isChecked(), newReport);
        d->AcceptAction->trigger();
    };
}

TEST_F(MainFormAnalysisTest, NewAnalysesGoIntoNewAndActiveReportWindows)
{
    ScopedLanguage restore("enu");
    const fs::path demo = Root_ / "demo.wsv";
    WriteSurveyFile(demo.string(), DemoSurveyData(30, 30));
    // The program opens the survey itself from its command line, so the body has to wait for it.
    SetCommandLineArgs(std::vector<std::string>{demo.string()});
    TQORScriptedPrompt prompt;
    TQORScopedPrompt installed(prompt);
    prompt.Answer(QORIdNo, ".wsv");

    // Filled inside the event loop by the timer's callback and compared once the run is over.
    std::vector<std::string> seen;
    QTimer poll;
    int rounds = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* main = dynamic_cast<TMURAppForm*>(FindTopLevel("TMURAppForm"));
        if (!main || !main->windowTitle().contains("Demo survey 2024")) {
            // At 10 ms a tick this gives the survey about three seconds before the test fails.
            if (++rounds > 300) {
                poll.stop();
                ADD_FAILURE() << "the survey did not open";
                if (main)
                    main->close();
            }
            return;
        }
        // Stopped before the checks: the dialogs opened below run event loops of their own, in
        // which another tick would start this body again.
        poll.stop();
        auto* fileNew = main->findChild<QAction*>("FileNewAction");
        ASSERT_NE(fileNew, nullptr);
        ASSERT_NE(main->AnalysisNewAction, nullptr);
        ASSERT_NE(main->AnalysisKindMenu, nullptr);
        // The shortcut belongs to the Analysis menu's command alone; Report > New must stay
        // without one.
        EXPECT_EQ(main->AnalysisNewAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
        EXPECT_TRUE(fileNew->shortcut().isEmpty());
        EXPECT_TRUE(fileNew->isVisible());
        EXPECT_TRUE(main->ReportMenu->actions().contains(fileNew));
        EXPECT_TRUE(main->AnalysisMenu->actions().contains(main->AnalysisNewAction));
        EXPECT_EQ(main->AnalysisMenu->title().toStdString(), "&Analysis");
        for (QAction* action : {main->AnalysisNewAction, fileNew, main->AnalysisKindMenu->menuAction()})
            EXPECT_TRUE(action->isEnabled()) << action->objectName().toStdString();

        // The wizard menu: each group, then its wizards indented.
        const TMURWizList& wizards = *main->Survey()->WizList();
        // A caption is expected wherever the group differs from that of the wizard before. Two
        // wizards of group A and one of B give A, two indented names, B and one indented name.
        std::vector<std::string> expected, items;
        std::string group;
        for (int i = 0; i < wizards.Count(); ++i) {
            if (wizards.GetItem(i)->GetGroupCaption() != group)
                expected.push_back(group = wizards.GetItem(i)->GetGroupCaption());
            expected.push_back("  " + wizards.GetItem(i)->GetName() + "...");
        }
        for (QAction* item : main->AnalysisKindMenu->actions()) {
            std::string text = item->text().toStdString();
            // Only trailing spaces are cut, since the leading two are the indent under test. A
            // text of spaces alone becomes empty, because npos + 1 wraps to 0.
            text.erase(text.find_last_not_of(' ') + 1); // the menus' padding
            items.push_back(text);
        }
        EXPECT_EQ(items, expected);

        // Stands in for the parameter dialogs: a questions parameter gets "sex", any other is
        // accepted as it is. The scripts below therefore list only the choosing and the finishing
        // dialog.
        SetMURObjectDialog([](TMURPar& par, const std::string&, bool, bool, TMURWiz*) {
            if (auto* questions = dynamic_cast<TMURParDefQuestions*>(&par))
                questions->Questions = {questions->Survey()->Data()->FindQuestion("sex", false)};
            return MURModalOK;
        });
        // Notes the step with every report window in the area's order, the active one marked by a
        // star.
        const auto state = [&](const char* step) {
            std::string s = step;
            // The window's caption says whether it is modified.
            for (TMURRepWindow_Form* w : ReportWindows(*main))
                s += std::string(" | ") + (w == main->ActiveChild() ? "*" : "") + w->windowTitle().toStdString() +
                     ": " + Captions(w->Report());
            seen.push_back(s);
        };
        {
            // No report window: a new one.
            TModalScript dialogs({ChooseFirstOfTab("General analyses"), Finish(true)});
            // The script has to be in place before this call, which returns only after the modal
            // dialogs have closed.
            main->AnalysisNewAction->trigger();
            EXPECT_TRUE(dialogs.Done());
            state("Ctrl+N");
        }
        {
            // Into the active report window.
            TModalScript dialogs({ChooseFirstOfTab("General analyses"), Finish(false)});
            main->AnalysisNewAction->trigger();
            EXPECT_TRUE(dialogs.Done());
            state("Ctrl+N again");
        }
        {
            // Report > New proposes a new report.
            TModalScript dialogs({ChooseFirstOfTab("General analyses"), Finish(true)});
            // A report window is active here too, yet the proposal must be a new report, unlike
            // with Ctrl+N just before.
            fileNew->trigger();
            EXPECT_TRUE(dialogs.Done());
            state("Report > New");
        }
        // Every table of the new analyses is calculated.
        for (TMURRepWindow_Form* w : ReportWindows(*main)) {
            for (int a = 0; a < w->Report().Root().ChildCount(); ++a) {
                const TMURRepElem& analysis = *w->Report().Root().GetChild(a);
                for (int t = 0; t < analysis.ChildCount(); ++t) {
                    // The tables sit two levels below the root, under their analysis; elements of
                    // other kinds are passed over.
                    if (auto* table = dynamic_cast<const TMURRepElemTable*>(analysis.GetChild(t))) {
                        EXPECT_TRUE(table->Calculated);
                    }
                }
            }
        }
        {
            // A wizard of the menu opens the choice dialog on it (the survey has choices).
            QAction* item = main->AnalysisKindMenu->actions().value(1);
            // Entry 0 is the first group's caption, so entry 1 is the first wizard. With fewer
            // entries value(1) gives null.
            ASSERT_NE(item, nullptr);
            std::string selected;
            TModalScript dialogs({[&](QWidget* w) {
                auto* d = dynamic_cast<TMURWizBegDialog*>(w);
                ASSERT_NE(d, nullptr);
                // Copied out while the dialog still exists; rejecting it then ends the flow
                // without a finishing dialog.
                selected = d->WizListView->currentItem()->text().toStdString();
                d->reject();
            }});
            item->trigger();
            EXPECT_TRUE(dialogs.Done());
            EXPECT_EQ("  " + selected + "...", expected[1]);
        }

        // Unmodified reports raise no question about saving, for which the prompt has no answer
        // prepared.
        for (TMURRepWindow_Form* w : ReportWindows(*main))
            w->SetModified(false);
        main->CloseProject();
        EXPECT_TRUE(main->AnalysisKindMenu->actions().isEmpty());
        for (QAction* action : {main->AnalysisNewAction, fileNew, main->AnalysisKindMenu->menuAction()})
            EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
        // Ends the event loop, so that RunApplication returns its exit code.
        main->close();
    });
    poll.start(10);
    EXPECT_EQ(RunApplication(AppClassOf<TMURApp>()), QORExit_OK);
    // Analyses are numbered within their report: the second window starts again at "Analysis 1",
    // while the first keeps its two.
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "Ctrl+N | *NoName 1 (modified): Analysis 1",
                        "Ctrl+N again | *NoName 1 (modified): Analysis 1,Analysis 2",
                        "Report > New | NoName 1 (modified): Analysis 1,Analysis 2 | *NoName 2 (modified): Analysis 1",
                    }));
    // The one prepared answer must have been used.
    EXPECT_EQ(prompt.Remaining(), 0u);
}

} // namespace
