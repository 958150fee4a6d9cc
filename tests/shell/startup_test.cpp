/*
 * Runs the real program inside the test process and checks what a user would meet: titles, menus,
 * questions, file associations, exit codes and opened files. A typical test sets the command line,
 * installs scripted answers for the prompts, queues a timer callback and then calls
 * RunApplication, which blocks until the main window closes. The callback works inside that event
 * loop, copies what it sees into local variables and closes the window; the expectations follow
 * once the loop has ended. Tests that start the program repeatedly call FreeApp between rounds,
 * while settings written by one start stay visible to the next.
 */
#include "app_env_fixture.h"
#include "main_form_fixture.h"

#include "shell/mur_app.h"

#include "shell/main_form.h"
#include "framework/gui/child_mdi_list.h"
#include "reports/rep_elems.h"
#include "shell/report/rep_window.h"

#include "framework/cmdline.h"
#include "framework/dialogs.h"
#include "framework/kernel.h"
#include "framework/prompt.h"
#include "framework/shell.h"
#include "demo_survey/demo_survey.h"
#include "support/lang_fixture.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include "panes/win_survey.h"
#include "parameters/pane_registry.h"
#include "parameters/waves_par.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <regex>

namespace fs = std::filesystem;

namespace {

// A TMURApp is built directly here, without an event loop or a window, because the product
// information needs neither.
TEST(AnalysisApp, ProductInformationByKind)
{
    TMURApp app;
    const struct {
        TQORAppInfoKind Kind;
        const char* Pattern;
    } cases[] = {
        {QORInfo_SystemName, "QOR Data Kit"},
        {QORInfo_ProductName, "QOR Data Analyzer"},
        {QORInfo_FullVersion, R"(\d+(\.\d+)+[a-z])"},
        {QORInfo_ReleaseDate, R"(\d{4}-\d{2}-\d{2})"},
        {QORInfo_Version, R"(\d+\.\d+)"},
        {QORInfo_CompanyName, "QOR Software"},
        {QORInfo_CompanyHost, R"([a-z.-]+\.example(\.com)?)"},
        {QORInfo_ProductPage, R"(<PLK>[^<]*example\.com[^<]*<ENU>[^<]*example\.com.*)"},
        {QORInfo_SupportMail, R"([a-z]+@[a-z.-]*example(\.com)?)"},
        {12, ""},
        {255, ""},
    };
    // regex_match has to cover the whole answer, so a pattern such as \d+\.\d+ accepts "1.2" but
    // refuses "1.2.3", and the empty pattern of the kinds 12 and 255 accepts only an empty answer.
    for (const auto& c : cases)
        EXPECT_TRUE(std::regex_match(app.GetInfo(c.Kind), std::regex(c.Pattern)))
            << int(c.Kind) << ": " << app.GetInfo(c.Kind);
    // The short version is the start of the full version.
    EXPECT_EQ(app.GetInfo(QORInfo_FullVersion).rfind(app.GetInfo(QORInfo_Version) + ".", 0), 0u);
    // The list must hold exactly this one entry, with its leading dot; the association questions
    // in the later tests are recognised by the same ".wsv".
    EXPECT_EQ(app.GetFileExtensions(), TDynStringArr{".wsv"});
}

// The web pages are opened as "http://" followed by the address, so no address carries a
// scheme of its own.
TEST(AnalysisApp, WebAddressesTakeTheHttpSchemeInFront)
{
    TMURApp app;
    // An information text can hold a <PLK> and an <ENU> part, and Tr picks one by the current
    // language, so each address is checked once per language.
    for (const std::string language : {LangENU, LangPLK}) {
        ScopedLanguage scoped(language);
        for (TQORAppInfoKind kind : {QORInfo_CompanyHost, QORInfo_SystemPage, QORInfo_ProductPage}) {
            const std::string address = Tr(app.GetInfo(kind));
            SCOPED_TRACE(language + " " + std::to_string(kind) + ": " + address);
            EXPECT_EQ(address.find("://"), std::string::npos);
            // Strict mode makes a malformed address invalid, where Qt's tolerant default would
            // quietly encode a stray space and hide the mistake.
            const QUrl url(QString::fromStdString("http://" + address), QUrl::StrictMode);
            EXPECT_TRUE(url.isValid());
            EXPECT_EQ(url.scheme(), "http");
            EXPECT_FALSE(url.host().isEmpty());
            // A single bare word would pass as a valid, non-empty host, so a dot is asked for as
            // well.
            EXPECT_TRUE(url.host().contains('.'));
        }
    }
}

// Keeps the desktop data and the command line of a start in the test.
using StartupTest = TAppEnvTest;

// Two complete starts run in one process, one per language switch, and each must leave nothing
// behind that the next could find.
TEST_F(StartupTest, ShowsTheMainWindowInTheChosenLanguageAndClosesCleanly)
{
    ScopedLanguage restore("enu");
    const struct {
        const char* Switch;
        const char* HelpMenu;
    } cases[] = {
        {"-lang:plk", "Pomo&c"},
        {"-lang:enu", "&Help"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Switch);
        // The switch must be in place before RunApplication, because the start takes the language
        // from the command line.
        SetCommandLineArgs(std::vector<std::string>{c.Switch});
        TQORScriptedPrompt prompt;
        TQORScopedPrompt installed(prompt);
        // The address comparison marks the first round and works because c is a reference into the
        // array; with a copy it would not match. The refusal is kept in the settings, so an answer
        // scripted for the second round would stay unused and fail the Remaining check.
        if (&c == &cases[0])
            prompt.Answer(QORIdNo, ".wsv"); // the association is offered once, and declined

        // These are filled by the callback while the window is open and compared after the loop.
        // The initial values make the test fail if the callback never reached the window.
        QString title, help;
        bool visible = false;
        // Queued before the loop runs, the callback fires once RunApplication starts handling
        // events, by which time the main window has to exist.
        QTimer::singleShot(0, [&] {
            QWidget* main = FindTopLevel("TMURAppForm");
            ASSERT_NE(main, nullptr);
            visible = main->isVisible();
            title = main->windowTitle();
            if (auto* menu = main->findChild<QMenu*>("HelpMenu"))
                help = menu->title();
            // No separator of any menu carries a text: a styled menu would draw it.
            for (QMenu* menu : main->findChildren<QMenu*>()) {
                for (QAction* action : menu->actions()) {
                    if (action->isSeparator()) {
                        EXPECT_TRUE(action->text().isEmpty()) << menu->objectName().toStdString();
                    }
                }
            }
            // Closing the main window ends the event loop; without it RunApplication would not
            // return.
            main->close();
        });
        EXPECT_EQ(RunApplication(AppClassOf<TMURApp>()), QORExit_OK);
        EXPECT_TRUE(visible);
        EXPECT_EQ(title.toStdString(), "QOR Data Analyzer " + GetApp()->GetInfo(QORInfo_FullVersion));
        // The ampersand belongs to the expected title: it marks the keyboard mnemonic, which
        // differs between the two languages.
        EXPECT_EQ(help, c.HelpMenu);
        EXPECT_EQ(prompt.Remaining(), 0u);
        // GetApp is still used just above, so the application is freed only now. The window must
        // be gone afterwards, otherwise FindTopLevel could return the old one in the next round.
        FreeApp();
        EXPECT_EQ(FindTopLevel("TMURAppForm"), nullptr);
    }
}

// The title as the window system shows it: Qt appends the application's display name, when one
// was set, to every title that does not already end with it.
QString ShownTitle(const QWidget& window)
{
    const QString title = window.windowTitle();
    const QString display = QGuiApplication::applicationDisplayName();
    // When no display name was set, Qt returns the application name in its place, so equality
    // means that nothing is appended.
    if (display == QCoreApplication::applicationName() || title.endsWith(display))
        return title;
    // With the display name "Abc", the title "Window list" is shown as "Window list — Abc", and an
    // empty title as "Abc" alone.
    return title.isEmpty() ? display : title + QString::fromUtf8(" \u2014 ") + display;
}

// Titles are compared as shown on screen through ShownTitle, because windowTitle alone would miss
// a product name that Qt appends.
TEST_F(StartupTest, EveryWindowTitleIsItsOwnCaptionWithTheProductNamedOnce)
{
    ScopedLanguage restore("enu");
    const fs::path demo = Root_ / "demo.wsv";
    WriteSurveyFile(demo.string(), DemoSurveyData(30, 30));
    const struct {
        const char* Switch;
        const char* Survey;
        const char* Dialog;
        const char* Manager;
    } cases[] = {
        // The survey's name follows the survey's language, which the program's does not switch.
        {"-lang:enu", "Demo survey 2024", "Window list", "Survey manager"},
        {"-lang:plk", "Demo survey 2024", "Lista okien", "Menedżer badania"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Switch);
        SetCommandLineArgs(std::vector<std::string>{c.Switch});
        TQORScriptedPrompt prompt;
        TQORScopedPrompt installed(prompt);
        if (&c == &cases[0])
            prompt.Answer(QORIdNo, ".wsv");
        QString empty, withSurvey, dialog;
        QTimer::singleShot(0, [&] {
            // The cast gives access to OpenProject; a window of another class yields null and is
            // caught by the assertion.
            auto* main = dynamic_cast<TMURAppForm*>(FindTopLevel("TMURAppForm"));
            ASSERT_NE(main, nullptr);
            // Taken before OpenProject, this is the title of the program without a survey; the
            // same call afterwards gives the title with one.
            empty = ShownTitle(*main);
            main->OpenProject(demo.string());
            withSurvey = ShownTitle(*main);
            // The list form is created but not run, as its caption can be read without entering a
            // modal loop.
            auto list = CreateForm<TQORChildMDIListForm>(main, 0);
            dialog = ShownTitle(*list);
            // The form was created with the main window as its argument, so it is released before
            // that window closes.
            list.reset();
            main->close();
        });
        EXPECT_EQ(RunApplication(AppClassOf<TMURApp>()), QORExit_OK);
        const std::string product = "QOR Data Analyzer " + GetApp()->GetInfo(QORInfo_FullVersion);
        EXPECT_EQ(empty.toStdString(), product);
        // The survey manager opens with the survey, maximized: its caption follows in brackets.
        EXPECT_EQ(withSurvey.toStdString(), product + " - " + c.Survey + " - [" + c.Manager + "]");
        EXPECT_EQ(dialog.toStdString(), c.Dialog);
        // If a display name were appended to a title that already starts with the product, the
        // count would be 2.
        for (const QString& title : {empty, withSurvey})
            EXPECT_EQ(title.count("QOR Data Analyzer"), 1) << title.toStdString();
        FreeApp();
    }
}

// The open dialog asks for an existing file: a mistyped name is refused by the dialog and the
// open survey stays open.
TEST_F(StartupTest, AMistypedNameInTheOpenDialogLeavesTheSurveyOpen)
{
    // The command line carries no language switch here, while the expected message is English, so
    // the language is set beforehand.
    ScopedLanguage restore("enu");
    const fs::path demo = Root_ / "demo.wsv";
    WriteSurveyFile(demo.string(), DemoSurveyData(30, 30));
    SetCommandLineArgs(std::vector<std::string>{});
    TQORScriptedPrompt prompt;
    TQORScopedPrompt installed(prompt);
    // The answers are in the order of the questions: first the association at the start, then the
    // message about the mistyped file.
    prompt.Answer(QORIdNo, ".wsv").Answer(QORIdOK, "File " + (Root_ / "dmeo.wsv").string() + " not found.");
    TQORScriptedFileDialog dialogs;
    TQORScopedFileDialogService dialogsInstalled(dialogs);
    // The name is typed as "dmeo" without an extension, yet the message must name "dmeo.wsv", so
    // the extension is added before the file is looked up. After the refusal the dialog asks
    // again, and the second scripted reply cancels it.
    dialogs.Choose(TQORFileDialogRequest::Open, {(Root_ / "dmeo").string()}).Cancel(TQORFileDialogRequest::Open);
    QString title;
    QTimer::singleShot(0, [&] {
        auto* main = dynamic_cast<TMURAppForm*>(FindTopLevel("TMURAppForm"));
        ASSERT_NE(main, nullptr);
        main->OpenProject(demo.string());
        // An exception must not travel through Qt's event loop, so it is turned into a test
        // failure here.
        try {
            main->OpenProjectDialog();
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        // Read after the dialog was cancelled, the title shows whether the survey opened before it
        // is still the current one.
        title = main->windowTitle();
        main->close();
    });
    EXPECT_EQ(RunApplication(AppClassOf<TMURApp>()), QORExit_OK);
    // Guards the call of front() on the next line, which needs at least one recorded dialog.
    ASSERT_FALSE(dialogs.Shown().empty());
    EXPECT_TRUE(dialogs.Shown().front().Options & QORDlgFileMustExist);
    EXPECT_TRUE(title.contains(" - Demo survey 2024")) << title.toStdString();
    EXPECT_EQ(prompt.Remaining(), 0u);
    EXPECT_EQ(dialogs.Remaining(), 0u);
}

// No to the association question is kept in the settings: the next start asks nothing.
TEST_F(StartupTest, TheAssociationDeclinedOnceIsNotOfferedAgain)
{
    ScopedLanguage restore("enu");
    SetCommandLineArgs(std::vector<std::string>{});
    // Both starts share the settings of one test environment, which is how the refusal given in
    // the first reaches the second.
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        TQORScriptedPrompt prompt; // without answers a question fails the test
        TQORScopedPrompt installed(prompt);
        if (start == 1)
            prompt.Answer(QORIdNo, ".wsv");
        QTimer::singleShot(0, [] {
            if (QWidget* main = FindTopLevel("TMURAppForm"))
                main->close();
        });
        EXPECT_EQ(RunApplication(AppClassOf<TMURApp>()), QORExit_OK);
        EXPECT_EQ(prompt.Remaining(), 0u);
        // Remaining is 0 in both rounds, so the number of questions shown is what tells the asking
        // start from the silent one.
        EXPECT_EQ(prompt.Shown().size(), start == 1 ? 1u : 0u);
        FreeApp();
    }
    // Declining must leave no trace in the desktop data: neither an entry file nor a command
    // registered for the extension.
    EXPECT_FALSE(fs::exists(Root_ / "data" / "applications" / "qor-wsv.desktop"));
    EXPECT_EQ(GetFileTypeCommand(".wsv"), "");
}

// The association written on Yes names the product, shows its icon and starts this program.
TEST_F(StartupTest, TheAssociationNamesTheProductAndCarriesItsIcon)
{
    ScopedLanguage restore("enu");
    SetCommandLineArgs(std::vector<std::string>{});
    TQORScriptedPrompt prompt;
    TQORScopedPrompt installed(prompt);
    // Yes makes the program write the desktop entry below Root_, which is read back after the run.
    prompt.Answer(QORIdYes, ".wsv");
    QTimer::singleShot(0, [] {
        if (QWidget* main = FindTopLevel("TMURAppForm")) {
            EXPECT_FALSE(main->windowIcon().isNull());
            main->close();
        }
    });
    EXPECT_EQ(RunApplication(AppClassOf<TMURApp>()), QORExit_OK);
    std::ifstream file(Root_ / "data" / "applications" / "qor-wsv.desktop");
    std::stringstream text;
    text << file.rdbuf();
    const std::string entry = text.str();
    // The line breaks on both sides tie the match to a whole line, so "GenericName=" or a longer
    // product name would not satisfy it.
    EXPECT_NE(entry.find("\nName=QOR Data Analyzer\n"), std::string::npos) << entry;
    // The quotes keep a program path with spaces together, and %f is the desktop entry code for
    // the one file being opened.
    EXPECT_NE(entry.find("Exec=\"" + GetProgramPath() + "\" %f"), std::string::npos) << entry;
    const size_t icon = entry.find("\nIcon=");
    ASSERT_NE(icon, std::string::npos) << entry;
    // "\nIcon=" has 6 characters, so the value starts at icon + 6, and the search for its end
    // starts one past the leading line break. With icon at 10 and the next line break at 40, the
    // value is the 24 characters from position 16.
    const std::string iconPath = entry.substr(icon + 6, entry.find('\n', icon + 1) - icon - 6);
    EXPECT_TRUE(fs::is_regular_file(iconPath)) << iconPath;
    // rfind with position 0 tests for a prefix: the icon must lie in the test's own data
    // directory, not in one installed on the machine.
    EXPECT_EQ(iconPath.rfind((Root_ / "data" / "icons").string(), 0), 0u) << iconPath;
}

// The failing check is made by a hook, and the exit it causes is caught by a handler, so the test
// survives to look at the code.
TEST_F(StartupTest, AFailedVersionCheckOnTheFirstIdleMomentEndsWithFive)
{
    ScopedLanguage restore("enu");
    SetCommandLineArgs(std::vector<std::string>{});
    TQORScriptedPrompt prompt;
    TQORScopedPrompt installed(prompt);
    prompt.Answer(QORIdNo, ".wsv").Answer(QORIdOK, "Licence expired");
    // The hook throws only if it is given the right product name, so the test also covers the
    // information handed to the check. Of the two language parts the English one must appear in
    // the prompt.
    SetVersionCheckHook([](const TQORAppInfoFunc& info) {
        if (info(QORInfo_ProductName) == "QOR Data Analyzer")
            throw EVerErr("<PLK>Licencja wygasła<ENU>Licence expired");
    });
    std::vector<int> exits;
    // The handler stands in for the real process exit, which would end the test program. It
    // records the code and closes the window, so that RunApplication can return.
    TQORProcessExitHandler saved = SetProcessExitHandler([&](int code) {
        exits.push_back(code);
        if (QWidget* main = FindTopLevel("TMURAppForm"))
            main->close();
    });
    // Closes the window anyway if the check never comes.
    QTimer::singleShot(5000, [] {
        // If this closes the window, no exit code was recorded and the comparison below fails
        // instead of the test hanging.
        if (QWidget* main = FindTopLevel("TMURAppForm"))
            main->close();
    });
    RunApplication(AppClassOf<TMURApp>());
    // Both hooks are put back before the checks, because the exit handler refers to the local
    // vector and must not outlive it.
    SetProcessExitHandler(saved);
    SetVersionCheckHook(nullptr);
    // Comparing the whole vector also demands that the exit was requested exactly once.
    EXPECT_EQ(exits, std::vector<int>{QORExit_VersionCheck});
    EXPECT_EQ(prompt.Remaining(), 0u);
}

} // namespace

namespace {

// The program opens the survey named on the command line as its project; a missing, foreign or
// truncated file is reported with the reader's message.
TEST_F(StartupTest, OpensTheSurveyOnTheCommandLineAndReportsAFileItCannotRead)
{
    ScopedLanguage restore("enu");
    const fs::path good = Root_ / "demo.wsv";
    WriteSurveyFile(good.string(), DemoSurveyData(30, 30));
    std::ifstream in(good, std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const fs::path truncated = Root_ / "truncated.wsv";
    // A third of the bytes keeps the beginning of a real survey file but not its end. The
    // temporary stream closes at the end of the statement, so the file is complete on disk before
    // the program starts.
    std::ofstream(truncated, std::ios::binary) << bytes.substr(0, bytes.size() / 3);
    const fs::path foreign = Root_ / "notes.wsv";
    std::ofstream(foreign) << "not a survey\n";
    // This path is only named and never created.
    const fs::path missing = Root_ / "missing.wsv";

    const struct {
        fs::path File;
        bool Opens;
    } cases[] = {{good, true}, {missing, false}, {foreign, false}, {truncated, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File.string());
        SetCommandLineArgs(std::vector<std::string>{c.File.string()});
        TQORScriptedPrompt prompt;
        TQORScopedPrompt installed(prompt);
        const bool firstStart = &c == &cases[0];
        if (firstStart)
            prompt.Answer(QORIdNo, ".wsv");
        // The scripted text is only the heading of the box; the reader's own message follows it
        // and is checked after the run.
        if (!c.Opens)
            prompt.Answer(QORIdOK, "Project open error.\n\n");
        QString title;
        // The file is opened at a moment the test does not control, so the window is polled
        // instead of being looked at once.
        QTimer poll;
        int rounds = 0;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* main = FindTopLevel("TMURAppForm");
            if (!main)
                return;
            title = main->windowTitle();
            // The round ends when the survey's name is in the title or, for an unreadable file,
            // when the error box has been answered. After 300 rounds of 10 ms, about three
            // seconds, it gives up and leaves the failure to the checks below.
            if (++rounds > 300 || (c.Opens ? title.contains("Demo survey 2024") : prompt.Remaining() == 0)) {
                poll.stop();
                main->close();
            }
        });
        poll.start(10);
        EXPECT_EQ(RunApplication(AppClassOf<TMURApp>()), QORExit_OK);
        EXPECT_EQ(prompt.Remaining(), 0u);
        if (c.Opens) {
            EXPECT_TRUE(title.contains(" - Demo survey 2024")) << title.toStdString();
        } else {
            ASSERT_EQ(prompt.Shown().size(), firstStart ? 2u : 1u);
            const std::string& text = prompt.Shown().back().Text;
            // More than three characters must follow the heading, so a box without a reason fails.
            EXPECT_GT(text.size(), std::string("Project open error.\n\n").size() + 3) << text;
            // No survey named: at most the survey manager's caption follows the product.
            EXPECT_FALSE(title.contains("Demo survey")) << title.toStdString();
        }
        FreeApp();
    }
}

} // namespace

namespace {

// Reports open over the open survey from the report menu's dialog and from files handed to
// the program: one window per file, a damaged file refused with the reader's box.
TEST_F(StartupTest, ReportsOpenInReportWindowsOverTheOpenSurvey)
{
    ScopedLanguage restore("enu");
    const fs::path demo = Root_ / "demo.wsv";
    WriteSurveyFile(demo.string(), DemoSurveyData(30, 30));
    const fs::path report = Root_ / "first.wrp";
    const fs::path damaged = Root_ / "damaged.wrp";
    // Two definitions are opened and neither is closed, which gives the reader a recognisable
    // start and a broken end.
    std::ofstream(damaged, std::ios::binary) << "def report\r\n  def analysis\r\n";
    SetCommandLineArgs(std::vector<std::string>{demo.string()});
    TQORScriptedPrompt prompt;
    TQORScopedPrompt installed(prompt);
    // The answers follow the steps of the callback: the association, the report opened a second
    // time, opened a third time, and the damaged file.
    prompt.Answer(QORIdNo, ".wsv")
        .Answer(QORIdYes, "Selected file is already opened.\nSwitch to its window?")
        .Answer(QORIdCancel, "Selected file is already opened.\nSwitch to its window?")
        .Answer(QORIdOK, "");
    TQORScriptedFileDialog dialogs;
    TQORScopedFileDialogService dialogsInstalled(dialogs);
    dialogs.Choose(TQORFileDialogRequest::Open, {report.string()});
    // Each step adds a line with its outcome, and the whole log is compared after the run, so one
    // failure shows all the steps.
    std::vector<std::string> seen;
    QTimer poll;
    int rounds = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* main = dynamic_cast<TMURAppForm*>(FindTopLevel("TMURAppForm"));
        // Until the survey from the command line is open there is nothing to put a report over, so
        // the callback waits, for at most 300 rounds of 10 ms.
        if (!main || !main->windowTitle().contains("Demo survey 2024")) {
            if (++rounds > 300) {
                poll.stop();
                if (main)
                    main->close();
            }
            return;
        }
        // Stopped before the steps begin, so that an event loop running inside one of them cannot
        // start the sequence again.
        poll.stop();
        // The survey the window opens fills the pane registry the object dialogs look in.
        auto* winSurvey = dynamic_cast<TMURWinSurvey*>(main->Survey());
        ASSERT_NE(winSurvey, nullptr);
        EXPECT_EQ(winSurvey->PaneRegList().FindPaneClass(TMURParWaves::MetaClass(), 1), "TMURParPaneWaves_Pane");
        ASSERT_NE(main->SurveyMenu, nullptr);
        ASSERT_NE(main->ReportMenu, nullptr);
        auto* openReport = main->findChild<QAction*>("FileOpenAction");
        ASSERT_NE(openReport, nullptr);
        EXPECT_TRUE(openReport->isEnabled());
        EXPECT_TRUE(main->ReportMenu->actions().contains(openReport));
        {
            // The report file is written here because a report needs an open survey. Its title
            // "Readers" identifies the window later, and the block releases this object before the
            // file is opened.
            TMURRep empty(main->Survey());
            empty.Title = "Readers";
            empty.SaveToFile(report.string());
        }
        const auto windows = [main] { return ReportWindows(*main).size(); };
        // trigger runs the connected code before it returns, so the scripted dialog has been
        // answered and the window can be counted on the next line.
        openReport->trigger();
        seen.push_back("dialog: " + std::to_string(windows()));
        bool abort = false;
        // Yes to the question returns the window already open for the file, so the count stays at
        // 1 and abort stays false.
        TMURRepWindow_Form* again = main->OpenReport(report.string(), abort);
        seen.push_back(std::string("again: ") + (again ? again->Report().Title : "none") + ", " +
                       std::to_string(windows()) + (abort ? ", abort" : ""));
        // The "." in the path spells the same file differently; it must still be recognised as
        // open. Cancel is reported through abort.
        main->OpenReport((Root_ / "." / "first.wrp").string(), abort);
        seen.push_back(std::string("cancel: ") + std::to_string(windows()) + (abort ? ", abort" : ""));
        // Cancel has set the flag, so it is cleared before it is passed to the next call.
        abort = false;
        TMURRepWindow_Form* bad = main->OpenReport(damaged.string(), abort);
        seen.push_back(std::string("damaged: ") + (bad ? "window" : "none") + ", " + std::to_string(windows()));
        main->close();
    });
    poll.start(10);
    EXPECT_EQ(RunApplication(AppClassOf<TMURApp>()), QORExit_OK);
    EXPECT_EQ(seen, (std::vector<std::string>{"dialog: 1", "again: Readers, 1", "cancel: 1, abort",
                                              "damaged: none, 1"}));
    EXPECT_EQ(dialogs.Remaining(), 0u);
    // Guards the index 3 used below, and shows that each of the four expected questions came up.
    ASSERT_EQ(prompt.Shown().size(), 4u);
    EXPECT_NE(prompt.Shown()[3].Text.find("corrupted/invalid report definition"), std::string::npos)
        << prompt.Shown()[3].Text;
}

} // namespace
