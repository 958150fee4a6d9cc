// The main window on its own: the command line, the commands that need a survey, the recent
// files, the wizard menus rebuilt from their own click, and reports that fail while opening.
#include "main_form_fixture.h"

#include "framework/gui/grid.h"
#include "shell/main_form.h"
#include "shell/mur_app.h"

#include "demo_survey/demo_survey.h"
#include "framework/cmdline.h"
#include "framework/prompt.h"
#include "framework/recents.h"
#include "framework/services.h"
#include "framework/gui/app_gui.h"
#include "framework/gui/app_instances.h"
#include "panes/general/load_save.h"
#include "panes/pane_class.h"
#include "parameters/rw_object_files.h"
#include "parameters/user_def.h"
#include "reports/rep_elems.h"
#include "reports/rep_register.h"
#include "reports/rep_table.h"
#include "reports/rep_table_output.h"
#include "framework/dialogs.h"
#include "datakit/question_tree.h"
#include "datakit/survey.h"
#include "parameters/question_par.h"
#include "parameters/app_survey.h"
#include "parameters/par_list.h"
#include "parameters/stats_par.h"
#include "reports/rep_analysis.h"
#include "results/media_hooks.h"
#include "results/res_cell.h"
#include "datakit/weights.h"
#include "datakit/survey_info.h"
#include "shell/analysis/wiz_beg_dialog.h"
#include "shell/analysis/wiz_fin_dialog.h"
#include "shell/analysis/wiz_runner.h"
#include "access_keys.h"
#include "modal_script.h"
#include "shell/report/rep_window.h"
#include "support/lang_fixture.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <set>

namespace fs = std::filesystem;

namespace {

using MainFormTest = TMainFormTest;

// Only a survey file in the first place of the command line opens; a report there, or a
// survey further back, is left for the user.
TEST_F(MainFormTest, TheCommandLineOpensOnlyASurveyNamedFirst)
{
    const fs::path report = Root_ / "first.wrp";
    const fs::path spaced = Root_ / "Moje badanie zażółć Ś.WSV";
    const fs::path folder = Root_ / "folder.wsv";
    const struct {
        std::vector<std::string> Args;
        fs::path Opens;        // the survey open afterwards, none when empty
        const char* Box = "";  // the error box shown first
    } cases[] = {
        {{Demo_.string()}, Demo_},
        {{"-lang:enu", Demo_.string()}, Demo_},
        {{spaced.string()}, spaced},
        {{(Root_ / "DEMO.WSV").string()}, {}, "Project open error."}, // no such file
        {{folder.string()}, {}, "Project open error."},
        {{"-unknown", Demo_.string()}, {}},
        {{report.string()}, {}},
        {{report.string(), Demo_.string()}, {}},
        {{}, {}},
    };
    fs::copy_file(Demo_, Root_ / "other.wsv");
    fs::copy_file(Demo_, spaced);
    fs::create_directory(folder);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args.empty() ? std::string("(none)") : c.Args.front());
        SetCommandLineArgs(c.Args);
        TQORScriptedPrompt prompt;
        TQORScopedPrompt installed(prompt);
        if (&c == &cases[0])
            prompt.Answer(QORIdNo, ".wsv");
        if (*c.Box)
            prompt.Answer(QORIdOK, c.Box);
        std::string opened;
        int windows = -1;
        Run(
            [&](TMURAppForm& main) {
                opened = main.ProjectState() == QORProject_Open ? main.ProjectFileName() : "";
                windows = static_cast<int>(ReportWindows(main).size());
                // The next start opens nothing by itself.
                main.ProjectPrefs().AutoOpen = 0;
            },
            [&](TMURAppForm& main) {
                // A failed open has shown its box and is over.
                return !c.Opens.empty() ? main.ProjectState() == QORProject_Open
                                        : prompt.Remaining() == 0 && main.ProjectState() == QORProject_NotOpen;
            });
        EXPECT_EQ(opened, c.Opens.string());
        EXPECT_EQ(windows, 0);
        EXPECT_EQ(prompt.Remaining(), 0u);
        FreeApp();
    }
}

// Reports are made and read over the open survey: without one the new-analysis, new-by-type,
// new-report and open-report commands are off, and the report Recent menu lists nothing.
TEST_F(MainFormTest, TheReportCommandsNeedAnOpenSurvey)
{
    SetCommandLineArgs(std::vector<std::string>{Demo_.string()});
    TQORScriptedPrompt prompt;
    TQORScopedPrompt installed(prompt);
    prompt.Answer(QORIdNo, ".wsv");
    const fs::path report = Root_ / "readers.wrp";
    std::vector<std::string> seen;
    auto state = [&](TMURAppForm& main, const std::string& when) {
        TQORIdleHub::Get().RunIdle();
        std::string s = when + ":";
        for (const char* name : {"AnalysisNewAction", "FileNewAction", "FileOpenAction"})
            s += main.findChild<QAction*>(name)->isEnabled() ? " on" : " off";
        s += main.AnalysisKindMenu->menuAction()->isEnabled() ? " on" : " off";
        // The Recent submenu as the report menu fills it when it opens.
        emit main.ReportMenu->aboutToShow();
        for (QAction* item : main.ReportRecentsMenu->actions())
            if (!item->isSeparator())
                s += " [" + item->text().trimmed().toStdString() + (item->isEnabled() ? "]" : " (off)]");
        seen.push_back(s);
    };
    Run(
        [&](TMURAppForm& main) {
            {
                TMURRep empty(main.Survey());
                empty.Title = "Readers";
                empty.SaveToFile(report.string());
            }
            bool abort = false;
            TMURRepWindow_Form* window = main.OpenReport(report.string(), abort);
            ASSERT_NE(window, nullptr);
            window->CloseWindow();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            state(main, "open");
            main.CloseProject();
            state(main, "closed");
        },
        true);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].substr(0, 21), "open: on on on on [&A");
    EXPECT_NE(seen[0].find("readers.wrp"), std::string::npos) << seen[0];
    EXPECT_EQ(seen[1], "closed: off off off off [[no files] (off)]");
    EXPECT_EQ(prompt.Remaining(), 0u);
}

// The print commands of the Report menu and the tool bar work on the active report window;
// while the survey manager is active they are all unavailable.
TEST_F(MainFormTest, ThePrintCommandsFollowTheActiveWindow)
{
    SetCommandLineArgs(std::vector<std::string>{Demo_.string()});
    TQORScriptedPrompt prompt;
    TQORScopedPrompt installed(prompt);
    prompt.Answer(QORIdNo, ".wsv");
    const fs::path report = Root_ / "printed.wrp";
    std::vector<std::string> seen;
    auto state = [&](TMURAppForm& main, const std::string& when) {
        TQORIdleHub::Get().RunIdle();
        std::string s = when + ":";
        for (const char* name : {"FilePrintPreviewAction", "FilePrintPreviewSelAction",
                                 "FilePrintAction", "FilePrintSelAction"})
            s += main.findChild<QAction*>(name)->isEnabled() ? " on" : " off";
        seen.push_back(s);
    };
    Run(
        [&](TMURAppForm& main) {
            {
                TMURRep empty(main.Survey());
                empty.SaveToFile(report.string());
            }
            bool abort = false;
            TMURRepWindow_Form* window = main.OpenReport(report.string(), abort);
            ASSERT_NE(window, nullptr);
            state(main, "report");
            main.ShowProjectManager();
            ASSERT_NE(main.ProjectManager(), nullptr);
            ASSERT_EQ(main.ActiveChild(), main.ProjectManager());
            state(main, "manager");
            main.ActivateChild(window);
            state(main, "report again");
            window->SetModified(false);
            window->CloseWindow();
        },
        true);
    EXPECT_EQ(seen, (std::vector<std::string>{"report: on on on on", "manager: off off off off",
                                              "report again: on on on on"}));
    EXPECT_EQ(prompt.Remaining(), 0u);
}

// A report window opens with its contents active: the keys go to the tree, and the title, first
// in the tab order, reads as a caption bar until it is entered.
TEST_F(MainFormTest, AReportWindowOpensWithItsContentsActive)
{
    SetCommandLineArgs(std::vector<std::string>{Demo_.string()});
    TQORScriptedPrompt prompt;
    TQORScopedPrompt installed(prompt);
    prompt.Answer(QORIdNo, ".wsv");
    const fs::path report = Root_ / "focused.wrp";
    Run(
        [&](TMURAppForm& main) {
            {
                TMURRep empty(main.Survey());
                empty.SaveToFile(report.string());
            }
            bool abort = false;
            TMURRepWindow_Form* window = main.OpenReport(report.string(), abort);
            ASSERT_NE(window, nullptr);
            QApplication::processEvents();
            EXPECT_EQ(window->focusWidget(), window->TOC_TreeView);
            const QPalette& app = QApplication::palette();
            const struct {
                const char* Name;
                QWidget* Focus;
                QPalette::ColorRole Base;
                QPalette::ColorRole Text;
                QPalette::ColorRole Placeholder;
            } cases[] = {
                {"opened", nullptr, QPalette::Highlight, QPalette::HighlightedText,
                 QPalette::HighlightedText},
                {"entered", window->Title_Edit, QPalette::Base, QPalette::Text,
                 QPalette::PlaceholderText},
                {"left", window->TOC_TreeView, QPalette::Highlight, QPalette::HighlightedText,
                 QPalette::HighlightedText},
            };
            for (const auto& c : cases) {
                SCOPED_TRACE(c.Name);
                if (c.Focus) {
                    c.Focus->setFocus();
                    QApplication::processEvents();
                }
                const QPalette title = window->Title_Edit->palette();
                EXPECT_EQ(title.color(QPalette::Base), app.color(c.Base));
                EXPECT_EQ(title.color(QPalette::Text), app.color(c.Text));
                EXPECT_EQ(title.color(QPalette::PlaceholderText), app.color(c.Placeholder));
            }
            window->CloseWindow();
        },
        true);
    EXPECT_EQ(prompt.Remaining(), 0u);
}

// The main window of the first start whose surveys come with the program in a folder of
// their own.
class TFolderForm : public TMURAppForm {
public:
    std::string GetDataFolder() const override { return Folder(); }
    static std::string& Folder()
    {
        static std::string folder;
        return folder;
    }
};

class TFolderApp : public TMURApp {
public:
    void CreateForms() override
    {
        TQORAppGUI::CreateForms();
        AddForm(CreateForm<TFolderForm>());
    }
};

// On the first start the program's own surveys are offered in the survey recents by their full
// paths, so that they open whatever folder is current later.
TEST_F(MainFormTest, TheFirstStartOffersTheProgramsSurveysByTheirFullPaths)
{
    const fs::path program = Root_ / "program";
    const fs::path elsewhere = Root_ / "elsewhere";
    fs::create_directories(program / "folder.wsv");
    fs::create_directories(elsewhere);
    for (const char* name : {"demo.wsv", "SAMPLE.WSV", "notes.txt"})
        fs::copy_file(Demo_, program / name);
    TFolderForm::Folder() = program.string();
    const fs::path current = fs::current_path();
    fs::current_path(elsewhere);
    SetCommandLineArgs(std::vector<std::string>{});
    TQORScriptedPrompt prompt;
    TQORScopedPrompt installed(prompt);
    prompt.Answer(QORIdNo, ".wsv");
    std::set<std::string> offered;
    Run<TFolderApp>(
        [&](TMURAppForm& main) {
            TQORRecents_List* surveys = main.Recents()->LevelList(0);
            ASSERT_NE(surveys, nullptr);
            for (int i = 0; i < surveys->Count(); ++i)
                offered.insert(surveys->Item(i)->FileName);
        },
        false);
    fs::current_path(current);
    EXPECT_EQ(offered, (std::set<std::string>{(program / "demo.wsv").string(), (program / "SAMPLE.WSV").string()}));
}

// A wizard item whose click rebuilds the wizard menus (the survey's languages switched while its
// flow runs) is still whole when its click ends; the old items go afterwards.
TEST_F(MainFormTest, AWizardItemRebuildingItsMenuOutlivesItsClick)
{
    SetCommandLineArgs(std::vector<std::string>{Demo_.string()});
    TQORScriptedPrompt prompt;
    TQORScopedPrompt installed(prompt);
    prompt.Answer(QORIdNo, ".wsv");
    bool aliveAfterClick = false, goneLater = false;
    QStringList before, after;
    Run(
        [&](TMURAppForm& main) {
            for (QMenu* menu : {main.AnalysisKindMenu, main.AnalysisNewPopupMenu})
                ASSERT_FALSE(menu->actions().isEmpty()) << menu->objectName().toStdString();
            for (QAction* item : main.AnalysisKindMenu->actions())
                before << item->text();
            QPointer<QAction> item = main.AnalysisKindMenu->actions().value(1);
            QObject::connect(item, &QAction::triggered, &main, [&main] { main.SetLanguages("enu", ""); });
            // The wizard's own flow stops at its first dialog.
            QTimer::singleShot(0, [] {
                if (QWidget* modal = QApplication::activeModalWidget())
                    modal->close();
            });
            item->trigger();
            aliveAfterClick = !item.isNull();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            goneLater = item.isNull();
            for (QAction* again : main.AnalysisKindMenu->actions())
                after << again->text();
        },
        true);
    EXPECT_TRUE(aliveAfterClick);
    EXPECT_TRUE(goneLater);
    EXPECT_EQ(after, before);
}

// The survey is named in the title in the survey's own language, whatever the program's is.
TEST_F(MainFormTest, TheTitleNamesTheSurveyInTheSurveysLanguage)
{
    SetCommandLineArgs(std::vector<std::string>{Demo_.string()});
    TQORScriptedPrompt prompt;
    TQORScopedPrompt installed(prompt);
    prompt.Answer(QORIdNo, ".wsv");
    const struct {
        const char* Program;
        const char* Survey;
        const char* Name;
        const char* Other;
    } cases[] = {
        {"enu", "plk", "Badanie demonstracyjne 2024", "Demo survey 2024"},
        {"plk", "enu", "Demo survey 2024", "Badanie demonstracyjne 2024"},
        {"plk", "plk", "Badanie demonstracyjne 2024", "Demo survey 2024"},
        {"enu", "enu", "Demo survey 2024", "Badanie demonstracyjne 2024"},
    };
    std::vector<std::string> titles;
    Run(
        [&](TMURAppForm& main) {
            for (const auto& c : cases) {
                main.SetLanguages(c.Program, c.Survey);
                titles.push_back(main.windowTitle().toStdString());
            }
        },
        true);
    ASSERT_EQ(titles.size(), std::size(cases));
    for (std::size_t i = 0; i < titles.size(); ++i) {
        SCOPED_TRACE(std::string(cases[i].Program) + "/" + cases[i].Survey);
        EXPECT_NE(titles[i].find(std::string(" - ") + cases[i].Name), std::string::npos) << titles[i];
        EXPECT_EQ(titles[i].find(cases[i].Other), std::string::npos) << titles[i];
    }
}

// A figure typed into a cell whose editor is still open when the survey closes (a menu
// command takes no focus from it) is taken before the survey asks what to save.
TEST_F(MainFormTest, ClosingTheSurveyTakesAFigureTypedButNotConfirmed)
{
    SetCommandLineArgs(std::vector<std::string>{Demo_.string()});
    TQORScriptedPrompt prompt;
    TQORScopedPrompt installed(prompt);
    prompt.Answer(QORIdNo, ".wsv");
    QString taken;
    bool editing = true;
    Run(
        [&](TMURAppForm& main) {
            auto* grid = new TQORGrid(main.centralWidget());
            auto* model = new QStandardItemModel(1, 1, grid);
            auto* item = new QStandardItem("7");
            item->setData(QORGridEditPositive, QORGridEditorRole);
            model->setItem(0, 0, item);
            grid->setModel(model);
            grid->show();
            grid->setCurrentIndex(model->index(0, 0));
            ASSERT_TRUE(grid->OpenEditor(true));
            auto* editor = qobject_cast<QLineEdit*>(grid->CellEditor());
            ASSERT_NE(editor, nullptr);
            editor->setText("42");
            EXPECT_TRUE(main.CanCloseProject());
            taken = model->item(0, 0)->text();
            editing = grid->IsEditing();
            delete grid;
        },
        true);
    EXPECT_EQ(taken, "42");
    EXPECT_FALSE(editing);
}

// The survey manager opens by itself at every start while "ShowManager" is on, also after the
// user closed it in the run before, with the survey and without one.
TEST_F(MainFormTest, TheSurveyManagerOpensAtEachStartWhileItsOptionIsOn)
{
    const struct {
        const char* Step;
        bool CommandLine;  // the survey on the command line, else the last survey reopens
        bool CloseManager; // the user closes the manager during the run
        bool ShowManager;  // the option left for the next start
        int AutoOpen;      // the opening mode left for the next start
        bool Opens;        // whether the survey opens at this start
    } starts[] = {
        {"survey named", true, true, true, 1, true},
        {"survey reopened", false, false, false, 1, true},
        {"option off", false, false, true, 0, true},
        {"no survey", false, false, true, 0, false},
    };
    std::vector<std::string> seen;
    for (const auto& s : starts) {
        SCOPED_TRACE(s.Step);
        SetCommandLineArgs(s.CommandLine ? std::vector<std::string>{Demo_.string()} : std::vector<std::string>{});
        TQORScriptedPrompt prompt;
        TQORScopedPrompt installed(prompt);
        if (&s == &starts[0])
            prompt.Answer(QORIdNo, ".wsv");
        Run(
            [&](TMURAppForm& main) {
                const bool open = main.ProjectState() == QORProject_Open;
                seen.push_back(std::string(s.Step) + ": " + (open ? "survey" : "none") +
                               (main.ProjectManager() ? ", manager" : ""));
                if (s.CloseManager && main.ProjectManager())
                    main.CloseProjectManager();
                main.ProjectPrefs().ShowManager = s.ShowManager;
                main.ProjectPrefs().AutoOpen = s.AutoOpen;
            },
            [&](TMURAppForm& main) { return !s.Opens || main.ProjectState() == QORProject_Open; });
        EXPECT_EQ(prompt.Remaining(), 0u);
        FreeApp();
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"survey named: survey, manager", "survey reopened: survey, manager",
                                              "option off: survey", "no survey: none, manager"}));
}

// The idle passes keep the commands in step with the survey; a pass in which nothing changed
// neither changes a command (text, enabling, check) nor makes menu items anew, so that no menu
// or tool bar is rebuilt or redrawn on every pass.
TEST_F(MainFormTest, AnIdlePassWithNothingChangedChangesNoCommand)
{
    SetCommandLineArgs(std::vector<std::string>{Demo_.string()});
    TQORScriptedPrompt prompt;
    TQORScopedPrompt installed(prompt);
    prompt.Answer(QORIdNo, ".wsv");
    std::vector<std::string> changed;
    Run(
        [&](TMURAppForm& main) {
            for (bool open : {true, false}) {
                if (!open)
                    main.CloseProject();
                // Closing frees the wizard items once control is back in the event loop.
                TQORIdleHub::Get().RunIdle();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                std::vector<QMetaObject::Connection> watched;
                for (QAction* action : main.findChildren<QAction*>())
                    watched.push_back(QObject::connect(action, &QAction::changed, [&changed, action, open] {
                        changed.push_back((open ? "open: " : "closed: ") + action->objectName().toStdString());
                    }));
                const QList<QAction*> before = main.findChildren<QAction*>();
                for (int pass = 0; pass < 3; ++pass) {
                    TQORIdleHub::Get().RunIdle();
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                }
                for (const auto& connection : watched)
                    QObject::disconnect(connection);
                if (main.findChildren<QAction*>() != before)
                    changed.push_back(std::string(open ? "open" : "closed") + ": commands made anew");
            }
        },
        true);
    EXPECT_EQ(changed, std::vector<std::string>{});
}

// Alt with a letter reaches one item in every menu: no two items shown in one menu (nor two
// menus of the bar) share their access key, in either language of the program.
TEST_F(MainFormTest, NoTwoItemsOfAMenuShareTheirAccessKey)
{
    SetCommandLineArgs(std::vector<std::string>{Demo_.string()});
    TQORScriptedPrompt prompt;
    TQORScopedPrompt installed(prompt);
    prompt.Answer(QORIdNo, ".wsv");
    TAccessKeyCheck keys;
    Run(
        [&](TMURAppForm& main) {
            for (const char* language : {"enu", "plk"}) {
                main.SetLanguages(language, "");
                keys.Menu(language, main.menuBar()->actions());
            }
            main.SetLanguages("enu", "");
        },
        true);
    EXPECT_GT(keys.Groups, 10);
    EXPECT_EQ(keys.Shared, std::vector<std::string>{});
}

// Media hooks that fail every cell they are asked about: a calculation that raises.
class TRaisingHooks : public TMURMediaHooks {
public:
    bool IsPressCellValid(TMURRes&) override { throw EQORException("<PLK>Błąd komórki<ENU>Broken element"); }
};

// A report whose table fails in the calculation its window runs while opening (the data
// changed since it was saved): the window that owns the report goes, the box names the
// failure, and the window open before is untouched. Under AddressSanitizer nothing is freed
// twice.
TEST_F(MainFormTest, AReportFailingInItsFirstCalculationShowsTheBoxAndFreesItOnce)
{
    SetCommandLineArgs(std::vector<std::string>{Demo_.string()});
    TQORScriptedPrompt prompt;
    TQORScopedPrompt installed(prompt);
    prompt.Answer(QORIdNo, ".wsv").Answer(QORIdOK, "recalculated").Answer(QORIdOK, "Broken element");
    const fs::path kept = Root_ / "kept.wrp";
    const fs::path broken = Root_ / "broken.wrp";
    std::vector<std::string> seen;
    Run(
        [&](TMURAppForm& main) {
            TMURSurvey& survey = *main.Survey();
            {
                TMURRep report(&survey);
                report.Title = "Kept";
                report.SaveToFile(kept.string());
            }
            {
                TMURRep report(&survey);
                auto analysis = std::make_unique<TMURRepElemAnalysis>(&report.Root(), &survey);
                TMURParList& pars = analysis->ParList();
                pars.DataBasedOn = survey.DataBasedOnList().Item(0);
                pars.Weight = survey.WeightList()->FindByID("wpop");
                auto sex = std::make_unique<TMURParDefQuestions>(&survey);
                sex->Questions = {survey.Data()->FindQuestion("sex", false)};
                TMURPar* rows = pars.AddPar(std::move(sex));
                auto region = std::make_unique<TMURParDefQuestions>(&survey);
                region->Questions = {survey.Data()->FindQuestion("region", false)};
                TMURPar* cols = pars.AddPar(std::move(region));
                auto stats = std::make_unique<TMURParStats>(&survey);
                stats->Stats.AddRef(survey.Info()->StatList().GetItem(0));
                TMURPar* layers = pars.AddPar(std::move(stats));
                auto table = std::make_unique<TMURRepElemTable>(analysis.get(), &survey);
                table->AddRowParam(rows, false);
                table->AddColParam(cols, false);
                table->AddLayerParam(layers, false);
                table->BuildGrid(true);
                analysis->AddChild(std::move(table));
                report.Root().AddChild(std::move(analysis));
                // Saved over other data: opening recalculates it.
                const double signature = survey.DataSignature;
                survey.DataSignature = signature + 1;
                report.SaveToFile(broken.string());
                survey.DataSignature = signature;
            }
            bool abort = false;
            TMURRepWindow_Form* first = main.OpenReport(kept.string(), abort);
            ASSERT_NE(first, nullptr);
            TRaisingHooks raising;
            SetMediaHooks(&raising);
            TMURRepWindow_Form* failed = main.OpenReport(broken.string(), abort);
            SetMediaHooks(nullptr);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            std::string s = failed ? "window" : "none";
            for (TMURRepWindow_Form* window : ReportWindows(main))
                s += "; " + window->Report().Title + (window == first ? " (first)" : "");
            seen.push_back(s);
            TQORIdleHub::Get().RunIdle();
        },
        true);
    EXPECT_EQ(seen, std::vector<std::string>{"none; Kept (first)"});
    EXPECT_EQ(prompt.Remaining(), 0u);
    ASSERT_EQ(prompt.Shown().size(), 3u);
    EXPECT_EQ(prompt.Shown()[2].Text, "Broken element");
}

// Adds an analysis of one table, sex in the rows, weighted by "wpop", to the report.
void AddSexAnalysis(TMURRep& report, TMURSurvey& survey)
{
    auto analysis = std::make_unique<TMURRepElemAnalysis>(&report.Root(), &survey);
    analysis->ParList().DataBasedOn = survey.DataBasedOnList().Item(0);
    analysis->ParList().Weight = survey.WeightList()->FindByID("wpop");
    auto sex = std::make_unique<TMURParDefQuestions>(&survey);
    sex->Questions = {survey.Data()->FindQuestion("sex", false)};
    TMURPar* rows = analysis->ParList().AddPar(std::move(sex));
    auto table = std::make_unique<TMURRepElemTable>(analysis.get(), &survey);
    table->AddRowParam(rows, false);
    analysis->AddChild(std::move(table));
    report.Root().AddChild(std::move(analysis));
}

// A report holding a parameter of a class the program does not know opens no window: the box
// names the file and the class, and the file is left as it was.
TEST_F(MainFormTest, AReportWithAnUnknownParameterClassIsRefusedByName)
{
    SetCommandLineArgs(std::vector<std::string>{Demo_.string()});
    TQORScriptedPrompt prompt;
    TQORScopedPrompt installed(prompt);
    prompt.Answer(QORIdNo, ".wsv").Answer(QORIdOK, "\"varLists\"");
    const fs::path file = Root_ / "renamed.wrp";
    std::string bytes;
    int windows = -1;
    TMURRepWindow_Form* opened = nullptr;
    Run(
        [&](TMURAppForm& main) {
            TMURSurvey& survey = *main.Survey();
            TMURRep report(&survey);
            AddSexAnalysis(report, survey);
            report.SaveToStream(bytes);
            const std::size_t at = bytes.find("def varList");
            ASSERT_NE(at, std::string::npos);
            bytes.replace(at, 11, "def varLists");
            std::ofstream(file, std::ios::binary) << bytes;
            bool abort = false;
            opened = main.OpenReport(file.string(), abort);
            windows = static_cast<int>(ReportWindows(main).size());
        },
        true);
    EXPECT_EQ(opened, nullptr);
    EXPECT_EQ(windows, 0);
    EXPECT_EQ(prompt.Remaining(), 0u);
    ASSERT_EQ(prompt.Shown().size(), 2u);
    EXPECT_NE(prompt.Shown()[1].Text.find(file.string()), std::string::npos) << prompt.Shown()[1].Text;
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
}

// A report saved over another survey opens no window, says so, and the file stays as it was.
TEST_F(MainFormTest, AReportOfAnotherSurveyIsRefusedAndLeftAsItIs)
{
    SetCommandLineArgs(std::vector<std::string>{Demo_.string()});
    TQORScriptedPrompt prompt;
    TQORScopedPrompt installed(prompt);
    prompt.Answer(QORIdNo, ".wsv")
        .Answer(QORIdOK, "A report from another survey, not a report file\nor corrupted/invalid report definition.");
    const fs::path file = Root_ / "other survey.wrp";
    std::string bytes;
    int windows = -1;
    TMURRepWindow_Form* opened = nullptr;
    Run(
        [&](TMURAppForm& main) {
            TMURSurvey& survey = *main.Survey();
            TMURRep report(&survey);
            AddSexAnalysis(report, survey);
            report.SaveToStream(bytes);
            const std::string own = "survey = " + survey.GetFullID() + ";";
            const std::size_t at = bytes.find(own);
            ASSERT_NE(at, std::string::npos);
            bytes.replace(at, own.size(), "survey = demo2023@qordemo;");
            std::ofstream(file, std::ios::binary) << bytes;
            bool abort = false;
            opened = main.OpenReport(file.string(), abort);
            windows = static_cast<int>(ReportWindows(main).size());
        },
        true);
    EXPECT_EQ(opened, nullptr);
    EXPECT_EQ(windows, 0);
    EXPECT_EQ(prompt.Remaining(), 0u);
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
}

// The errors and warnings of reading a report are listed before it shows, as the elements that
// the survey lacks are: a damaged block is left out of the report, and the user must know
// before a save drops it from the file.
TEST_F(MainFormTest, AReportsReadProblemsAreListedWhenItOpens)
{
    SetCommandLineArgs(std::vector<std::string>{Demo_.string()});
    TQORScriptedPrompt prompt;
    TQORScopedPrompt installed(prompt);
    prompt.Answer(QORIdNo, ".wsv");
    const struct {
        const char* Name;
        const char* From; // the second occurrence is replaced, when it is given
        const char* To;
        const char* Listed; // nullptr: no list is shown
        int Analyses;
    } cases[] = {
        {"intact", nullptr, nullptr, nullptr, 2},
        {"damaged block", "def analysis", "def analysys", "Unknown key", 1},
        {"unknown weight", "wpop", "wnone", "the weight \"", 2},
    };
    // Saved before their tables were computed, the reports ask for their recalculation.
    for (std::size_t k = 0; k < std::size(cases); ++k)
        prompt.Answer(QORIdOK, "recalculat");
    std::vector<std::string> seen;
    Run(
        [&](TMURAppForm& main) {
            TMURSurvey& survey = *main.Survey();
            TMURRep report(&survey);
            for (int k = 0; k < 2; ++k)
                AddSexAnalysis(report, survey);
            std::string intact;
            report.SaveToStream(intact);
            for (const auto& c : cases) {
                std::string bytes = intact;
                if (c.From) {
                    const std::size_t first = bytes.find(c.From);
                    const std::size_t second = bytes.find(c.From, first + 1);
                    ASSERT_NE(second, std::string::npos) << c.Name;
                    bytes.replace(second, std::strlen(c.From), c.To);
                }
                const fs::path file = Root_ / (std::string(c.Name) + ".wrp");
                std::ofstream(file, std::ios::binary) << bytes;
                std::string listed = "none";
                QTimer watch;
                QObject::connect(&watch, &QTimer::timeout, [&] {
                    if (auto* list = qobject_cast<TMURErrorListDialog_Form*>(QApplication::activeModalWidget())) {
                        listed = list->ErrorList_Memo->toPlainText().toStdString();
                        list->accept();
                    }
                });
                watch.start(10);
                bool abort = false;
                TMURRepWindow_Form* window = main.OpenReport(file.string(), abort);
                watch.stop();
                std::string s = std::string(c.Name) + ": ";
                if (!c.Listed)
                    s += listed;
                else
                    s += listed.find(c.Listed) != std::string::npos ? "listed" : "not listed: " + listed;
                s += window ? ", " + std::to_string(window->Report().Root().Children().Count()) : ", no window";
                seen.push_back(s);
                if (window) {
                    window->SetModified(false);
                    window->CloseWindow();
                }
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
        },
        true);
    std::vector<std::string> expected;
    for (const auto& c : cases)
        expected.push_back(std::string(c.Name) + ": " + (c.Listed ? "listed" : "none") + ", " +
                           std::to_string(c.Analyses));
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(prompt.Remaining(), 0u);
}

// In an unattended run the read problems of a report go to the user prompt, as every box does:
// nothing waits for a person.
TEST_F(MainFormTest, AnUnattendedRunGivesAReportsReadProblemsToThePrompt)
{
    SetCommandLineArgs(std::vector<std::string>{Demo_.string()});
    TQORScriptedPrompt prompt;
    TQORScopedPrompt installed(prompt);
    prompt.Answer(QORIdNo, ".wsv").Answer(QORIdOK, "Unknown key");
    bool opened = false;
    Run(
        [&](TMURAppForm& main) {
            TMURSurvey& survey = *main.Survey();
            TMURRep report(&survey);
            AddSexAnalysis(report, survey);
            std::string bytes;
            report.SaveToStream(bytes);
            bytes.replace(bytes.find("def table"), 9, "def tablx");
            const fs::path file = Root_ / "damaged.wrp";
            std::ofstream(file, std::ios::binary) << bytes;
            SetTestMode(true);
            bool abort = false;
            TMURRepWindow_Form* window = main.OpenReport(file.string(), abort);
            SetTestMode(false);
            opened = window != nullptr;
            if (window) {
                window->SetModified(false);
                window->CloseWindow();
            }
        },
        true);
    EXPECT_TRUE(opened);
    EXPECT_EQ(prompt.Remaining(), 0u);
}

// What the main window puts in place for reports (the system clipboard, its screen, its
// parameter dialogs) ends with the window: copies made afterwards go to memory again, and no
// parameter dialog is left installed.
TEST_F(MainFormTest, TheHooksTheWindowInstallsEndWithIt)
{
    TQORScriptedPrompt prompt;
    TQORScopedPrompt installed(prompt);
    prompt.Answer(QORIdNo, ".wsv");
    std::string during;
    Run(
        [&](TMURAppForm&) {
            MURClipboard().SetText("during");
            during = MURMemoryClipboardText();
        },
        false);
    EXPECT_NE(during, "during") << "the window copies to the system clipboard";
    FreeApp();
    MURClipboard().SetText("after");
    EXPECT_EQ(MURMemoryClipboardText(), "after");
    EXPECT_FALSE(SetMURObjectDialog({})) << "parameter dialogs would still show";
}

// Quitting while user definitions are unsaved: when the name chosen for them cannot be written,
// the user is told and nothing closes, neither the program nor a modified report, whose
// question would otherwise never be asked.
TEST_F(MainFormTest, AFailedSaveOfUserDefinitionsWhileQuittingKeepsEverythingOpen)
{
    SetCommandLineArgs(std::vector<std::string>{Demo_.string()});
    TQORScriptedPrompt prompt;
    TQORScopedPrompt installed(prompt);
    prompt.Answer(QORIdNo, ".wsv");
    TQORScriptedFileDialog files;
    TQORScopedFileDialogService useFiles(files);
    // The folder chosen for the definitions is a file: nothing can be written there.
    const fs::path blocked = Root_ / "blocked";
    std::ofstream(blocked) << "a file, not a folder";
    const std::string target = (blocked / "defs.wqt").string();
    const fs::path report = Root_ / "kept.wrp";
    bool stayed = false, reportOpen = false, surveyOpen = false;
    std::string error;
    Run(
        [&](TMURAppForm& main) {
            {
                TMURRep empty(main.Survey());
                empty.SaveToFile(report.string());
            }
            bool abort = false;
            TMURRepWindow_Form* window = main.OpenReport(report.string(), abort);
            ASSERT_NE(window, nullptr);
            window->SetModified(true);
            auto file =
                std::make_unique<TMURRWObjectFile>(main.Survey(), MURRWObjectFileKind_Parameters);
            file->Elems().AddNew(
                TMURRWObjectFileElem::CreateFor(std::make_unique<TMURUserDef>(main.Survey())));
            main.Survey()->UserDefFiles().AddNew(std::move(file));

            prompt.Answer(QORIdYes, "User question definitions are not saved yet.");
            files.Choose(TQORFileDialogRequest::Save, {target});
            prompt.Answer(QORIdOK); // the error
            stayed = !main.close();
            if (prompt.Shown().size() == 3)
                error = prompt.Shown().back().Caption + ": " + prompt.Shown().back().Text;
            reportOpen =
                ReportWindows(main).size() == 1 && ReportWindows(main).front()->GetModified();
            surveyOpen = main.ProjectState() == QORProject_Open;
            // The close at the end of the run: the definitions and the report are let go.
            prompt.Answer(QORIdNo, "User question definitions are not saved yet.");
            prompt.Answer(QORIdNo, "Changes in file not saved");
        },
        true);
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(reportOpen);
    EXPECT_TRUE(surveyOpen);
    EXPECT_EQ(error.rfind("Error: ", 0), 0u) << error;
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(prompt.Remaining(), 0u);
    EXPECT_EQ(files.Remaining(), 0u);
}

// A survey named by a second start while a table calculates waits until the calculation has
// ended: the survey and the report stay as they are under it, and the table ends calculated.
TEST_F(MainFormTest, ASurveyOfASecondStartWaitsForTheCalculation)
{
    SetCommandLineArgs(std::vector<std::string>{Demo_.string()});
    TQORScriptedPrompt prompt;
    TQORScopedPrompt installed(prompt);
    prompt.Answer(QORIdNo, ".wsv");
    const fs::path other = Root_ / "other.wsv";
    WriteSurveyFile(other.string(), DemoSurveyData(30, 30));
    const fs::path file = Root_ / "sexes.wrp";
    std::string during, after;
    std::size_t windows = 0;
    bool calculated = false;
    Run(
        [&](TMURAppForm& main) {
            {
                TMURRep report(main.Survey());
                AddSexAnalysis(report, *main.Survey());
                report.SaveToFile(file.string());
            }
            prompt.Answer(QORIdOK, "recalculated");
            bool abort = false;
            TMURRepWindow_Form* window = main.OpenReport(file.string(), abort);
            ASSERT_NE(window, nullptr);
            auto& table =
                static_cast<TMURRepElemTable&>(*window->Report().Root().GetChild(0)->GetChild(0));
            table.ValuesLoaded = false;
            TQORAppInstances second(TQORAppInstances::DefaultName());
            ASSERT_TRUE(second.SendToRunning({QString::fromStdString(other.string())}, QString()));
            window->CalculateTableElem(table);
            during = main.ProjectFileName();
            windows = ReportWindows(main).size();
            calculated = windows == 1 && table.Calculated;
            if (windows == 1)
                window->SetModified(false);
            // Afterwards the survey opens.
            (void)QTest::qWaitFor([&] { return main.ProjectFileName() != Demo_.string(); }, 5000);
            after = main.ProjectFileName();
        },
        true);
    EXPECT_EQ(during, Demo_.string());
    EXPECT_EQ(windows, 1u);
    EXPECT_TRUE(calculated);
    EXPECT_EQ(after, other.string());
    EXPECT_EQ(prompt.Remaining(), 0u);
}

// A second start hands over its whole command line: its report files open as reports over the
// open survey, in their order, and what is no file (a switch, a missing name, a folder) opens
// nothing and asks nothing.
TEST_F(MainFormTest, ASecondStartOpensItsReportsAndNothingElse)
{
    SetCommandLineArgs(std::vector<std::string>{Demo_.string()});
    TQORScriptedPrompt prompt;
    TQORScopedPrompt installed(prompt);
    prompt.Answer(QORIdNo, ".wsv");
    const fs::path first = Root_ / "Raport ąęś Ż.wrp";
    const fs::path second = Root_ / "sub dir" / "second.WRP";
    fs::create_directories(Root_ / "sub dir" / "folder.wrp");
    std::vector<std::string> opened;
    std::string survey;
    Run(
        [&](TMURAppForm& main) {
            for (const fs::path& file : {first, second}) {
                TMURRep report(main.Survey());
                AddSexAnalysis(report, *main.Survey());
                report.SaveToFile(file.string());
            }
            // Each report was saved uncalculated.
            prompt.Answer(QORIdOK, "recalculated").Answer(QORIdOK, "recalculated");
            TQORAppInstances other(TQORAppInstances::DefaultName());
            ASSERT_TRUE(other.SendToRunning({"-lang:plk", "-testAAA", QString::fromStdString(first.string()),
                                             "missing.wrp", "sub dir/folder.wrp", "sub dir/second.WRP"},
                                            QString::fromStdString(Root_.string())));
            (void)QTest::qWaitFor([&] { return ReportWindows(main).size() >= 2; }, 5000);
            QCoreApplication::processEvents();
            for (TMURRepWindow_Form* window : ReportWindows(main)) {
                opened.push_back(window->GetFileName());
                window->SetModified(false);
            }
            survey = main.ProjectFileName();
        },
        true);
    EXPECT_EQ(opened, (std::vector<std::string>{first.string(), second.string()}));
    EXPECT_EQ(survey, Demo_.string());
    EXPECT_EQ(prompt.Remaining(), 0u);
}

// Answers the calculation's Esc question as the program's message box does: a modal dialog
// runs its own event loop for a moment before the answer (No) is given; every other box is
// noted and answered No.
class TModalEscQuestion : public IQORUserPrompt {
public:
    int ShowMsgBox(const std::string& text, const std::string&, unsigned) override
    {
        Shown.push_back(text);
        if (text.find("Cancel current calculations?") != std::string::npos) {
            QDialog box;
            box.setModal(true);
            QTimer::singleShot(500, &box, &QDialog::reject);
            box.exec();
        }
        return QORIdNo;
    }
    std::vector<std::string> Shown;
};

// A dialog's event loop goes on for a moment after the dialog has closed: timers due at its
// closing (the retry of a command line handed over meanwhile) still fire inside it, while the
// work that asked the question is still under way. A survey named by a second start waits
// until every nested event loop has ended.
TEST_F(MainFormTest, ASurveyOfASecondStartWaitsForANestedEventLoopToEnd)
{
    SetCommandLineArgs(std::vector<std::string>{Demo_.string()});
    TModalEscQuestion prompt; // No to every question
    TQORScopedPrompt installed(prompt);
    const fs::path other = Root_ / "other.wsv";
    WriteSurveyFile(other.string(), DemoSurveyData(30, 30));
    std::string during, after;
    Run(
        [&](TMURAppForm& main) {
            TQORAppInstances second(TQORAppInstances::DefaultName());
            ASSERT_TRUE(second.SendToRunning({QString::fromStdString(other.string())}, QString()));
            QEventLoop loop;
            QTimer::singleShot(600, &loop, &QEventLoop::quit);
            loop.exec();
            during = main.ProjectFileName();
            (void)QTest::qWaitFor([&] { return main.ProjectFileName() != Demo_.string(); }, 5000);
            after = main.ProjectFileName();
        },
        true);
    EXPECT_EQ(during, Demo_.string());
    EXPECT_EQ(after, other.string());
}

// A survey named by a second start while the Esc question of a calculation is open waits until
// the calculation has ended: the question's dialog runs an event loop of its own, and the
// survey and report under the calculation stay as they are.
TEST_F(MainFormTest, ASurveyOfASecondStartWaitsForTheEscQuestionOfACalculation)
{
    SetCommandLineArgs(std::vector<std::string>{Demo_.string()});
    TModalEscQuestion prompt;
    TQORScopedPrompt installed(prompt);
    const fs::path other = Root_ / "other.wsv";
    WriteSurveyFile(other.string(), DemoSurveyData(30, 30));
    const fs::path file = Root_ / "sexes.wrp";
    std::string during, after;
    std::size_t windows = 0;
    bool calculated = false;
    Run(
        [&](TMURAppForm& main) {
            {
                TMURRep report(main.Survey());
                AddSexAnalysis(report, *main.Survey());
                report.SaveToFile(file.string());
            }
            bool abort = false;
            TMURRepWindow_Form* window = main.OpenReport(file.string(), abort);
            ASSERT_NE(window, nullptr);
            auto& table =
                static_cast<TMURRepElemTable&>(*window->Report().Root().GetChild(0)->GetChild(0));
            table.ValuesLoaded = false;
            prompt.Shown.clear();
            TQORAppInstances second(TQORAppInstances::DefaultName());
            ASSERT_TRUE(second.SendToRunning({QString::fromStdString(other.string())}, QString()));
            // The user presses Esc while the table calculates, and the question comes up.
            QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            window->CalculateTableElem(table);
            during = main.ProjectFileName();
            windows = ReportWindows(main).size();
            calculated = windows == 1 && table.Calculated;
            if (windows == 1)
                window->SetModified(false);
            (void)QTest::qWaitFor([&] { return main.ProjectFileName() != Demo_.string(); }, 5000);
            after = main.ProjectFileName();
        },
        true);
    ASSERT_FALSE(prompt.Shown.empty());
    EXPECT_NE(prompt.Shown.front().find("Cancel current calculations?"), std::string::npos);
    EXPECT_EQ(during, Demo_.string());
    EXPECT_EQ(windows, 1u);
    EXPECT_TRUE(calculated);
    EXPECT_EQ(after, other.string());
}

} // namespace
