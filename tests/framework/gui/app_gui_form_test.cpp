/*
 * Drives the main window and the hand-over between program starts with real Qt widgets, settings
 * files and local sockets. The fixture makes a temporary folder for each test, passes it to the
 * form through CurrentSetup and installs a scripted prompt; TTestForm keeps its settings there and
 * records the virtual calls it receives. Restart tests close one form and make another over the
 * same settings file, so the second reads what the first stored. The socket tests point
 * XDG_RUNTIME_DIR at a temporary folder before any socket path is formed, which keeps them apart
 * from other running programs.
 */
#include "framework/gui/app_gui_form.h"

#include "framework/gui/app_gui.h"
#include "framework/gui/app_instances.h"
#include "framework/gui/help_window.h"
#include "framework/gui/statusbar.h"
#include "framework/prompt.h"
#include "framework/status.h"
#include "support/lang_fixture.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMimeData>
#include <QProgressBar>
#include <QScreen>
#include <QStatusTipEvent>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <atomic>
#include <thread>

#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Contains the company and product names that TTestForm::GetInfo returns, so the helpers reach the
// keys the form uses. The trailing backslash lets a section name be appended directly.
const std::string Root = "Software\\QOR Software\\QOR Data Analyzer\\";

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : Name_(name)
    {
        // The old value is copied before setenv runs, because that call may invalidate the pointer
        // getenv returned.
        if (const char* old = std::getenv(name))
            Old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (Old_)
            ::setenv(Name_.c_str(), Old_->c_str(), 1);
        else
            ::unsetenv(Name_.c_str());
    }

private:
    std::string Name_;
    // Without a value when the variable was not set before. That differs from a variable set to an
    // empty string, so the destructor removes the variable in this case instead of restoring it.
    std::optional<std::string> Old_;
};

// What a test form is made with.
struct TFormSetup {
    fs::path Dir;             // settings.ini and the data folder live here
    std::string Version = "2.13";
    std::string AbortOn;      // OpenFile sets the abort flag for this file
};

// The form's constructor takes no arguments, so its setup arrives through this pointer. It must be
// set whenever a TTestForm is made; SetUp and TearDown of the fixture take care of that.
TFormSetup* CurrentSetup = nullptr;

class TTestForm : public TQORAppGUIForm {
public:
    TTestForm() : Setup_(*CurrentSetup) {}

    IQORSettingsStorePtr CreateSettingsStore() override
    {
        // The same file that the fixture's Store() opens, so a test can prepare settings before
        // the form exists and inspect them after it has closed.
        return TQORRegistry::CreateForFile((Setup_.Dir / "settings.ini").string());
    }
    std::string GetInfo(TQORAppInfoKind kind) const override
    {
        switch (kind) {
        case QORInfo_ProductName: return "QOR Data Analyzer";
        case QORInfo_CompanyName: return "QOR Software";
        // The short version is recorded in the settings under Help, while the full one, here
        // 2.13.0a, appears in the window title.
        case QORInfo_Version: return Setup_.Version;
        case QORInfo_FullVersion: return Setup_.Version + ".0a";
        default: return "";
        }
    }
    std::string GetDataFolder() const override { return (Setup_.Dir / "data").string(); }
    QString GetInstanceName() const override
    {
        // The process id and the counter give a new name at each call, so forms of one run or of
        // parallel runs do not meet on one socket. Calling this again does not return the name a
        // form already uses.
        return QString("qor-form-test-%1-%2").arg(QCoreApplication::applicationPid()).arg(++Made);
    }
    bool AcceptsDroppedFiles() const override { return true; }
    void FirstRun() override { ++FirstRunCalls; }
    void FirstIdle() override
    {
        ++FirstIdleCalls;
        // The base method does the actual first idle work, such as the version check, so it must
        // still run after the counting.
        TQORAppGUIForm::FirstIdle();
    }
    void OpenFile(const std::string& fileName, bool& abort) override
    {
        // The name is recorded before the abort flag is set, so the file that stops a batch is
        // itself in the list and those after it are not.
        Opened.push_back(fileName);
        abort = fileName == Setup_.AbortOn;
    }

    // A reference to the fixture's setup, so a test can change AbortOn while the form is open.
    TFormSetup& Setup_;
    int FirstRunCalls = 0;
    int FirstIdleCalls = 0;
    std::vector<std::string> Opened;
    static inline int Made = 0;
};

class AppGUIFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string tmpl = (fs::temp_directory_path() / "qor-appform-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs a writable buffer, and
        // afterwards tmpl holds the real folder name.
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        Setup_.Dir = tmpl;
        fs::create_directories(Setup_.Dir / "data");
        CurrentSetup = &Setup_;
    }
    void TearDown() override
    {
        CurrentSetup = nullptr;
        std::error_code ec;
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not fail the test.
        fs::remove_all(Setup_.Dir, ec);
    }

    std::unique_ptr<TTestForm> Make() { return CreateForm<TTestForm>(); }
    IQORSettingsStorePtr Store() { return TQORRegistry::CreateForFile((Setup_.Dir / "settings.ini").string()); }
    void Write(const char* section, const char* name, const std::string& value, const std::string& root = Root)
    {
        auto store = Store();
        // A failed ASSERT returns from this helper but not from the test that called it; the test
        // goes on and is marked as failed. The true argument creates the section when it does not
        // exist yet.
        ASSERT_TRUE(store->OpenKey(root, section, true));
        store->WriteString(name, value);
        store->CloseKey();
    }
    std::string Read(const char* section, const char* name)
    {
        auto store = Store();
        // A section that does not exist and a value that does not exist give the same marker,
        // which tests can tell from a stored empty value.
        if (!store->OpenKey(Root, section, false))
            return "<missing>";
        std::string value = store->ReadString(name, "<missing>");
        store->CloseKey();
        return value;
    }
    void WriteInt(const char* section, const char* name, int value)
    {
        auto store = Store();
        ASSERT_TRUE(store->OpenKey(Root, section, true));
        store->WriteInteger(name, value);
        store->CloseKey();
    }
    void Page(const std::string& relative, const std::string& html)
    {
        fs::path path = Setup_.Dir / "data" / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << html;
    }

    ScopedLanguage Language_{"enu"};
    TFormSetup Setup_;
    // Must stay declared before Installed_, which refers to it: members are destroyed in reverse
    // order, so the prompt is uninstalled while it still exists.
    TQORScriptedPrompt Prompt_;
    TQORScopedPrompt Installed_{Prompt_};
};

TEST_F(AppGUIFormTest, FirstStartOpensMaximisedAsksNothingAndRecordsTheVersion)
{
    {
        auto form = Make();
        EXPECT_TRUE(form->IsFirstRun());
        EXPECT_EQ(form->FirstRunCalls, 1);
        form->show();
        // No event loop runs here, so the idle work is started by hand. It has to come after show,
        // because the first idle work waits for the window to be shown.
        TQORIdleHub::Get().RunIdle();
        EXPECT_EQ(form->FirstIdleCalls, 1);
        EXPECT_TRUE(form->isMaximized());
        ASSERT_NE(form->Statusbar(), nullptr);
        ASSERT_NE(form->Toolbar(), nullptr);
        EXPECT_TRUE(form->Statusbar()->isVisible());
        EXPECT_TRUE(form->Toolbar()->isVisible());
        EXPECT_EQ(form->windowTitle(), "QOR Data Analyzer 2.13.0a");
        for (const char* name : {"HelpContentsAction", "ProgramExitAction", "StatusbarToggleAction", "HelpMenu", "MainMenu"})
            EXPECT_NE(form->findChild<QObject*>(name), nullptr) << name;
        EXPECT_EQ(form->findChild<QAction*>("HelpContentsAction")->shortcut(), QKeySequence(Qt::Key_F1));
        form->close();
    }
    // The form of the block above is closed and destroyed by now, so these values come from the
    // settings file.
    EXPECT_EQ(Read("Help", "Version"), "2.13");
    EXPECT_EQ(Read("Language", "Current"), "enu");

    auto again = Make();
    EXPECT_FALSE(again->IsFirstRun());
    EXPECT_EQ(again->FirstRunCalls, 0);
    again->show();
    TQORIdleHub::Get().RunIdle();
    again->close();
    // The prompt belongs to the fixture, so this covers both starts.
    EXPECT_TRUE(Prompt_.Shown().empty());
}

TEST_F(AppGUIFormTest, ANewVersionAsksForTheChangesOnce)
{
    Write("Language", "Current", "enu");
    // Older than the form's 2.13, so the start counts as an update and not as a first run.
    Write("Help", "Version", "2.12");
    {
        auto form = Make();
        // The answer has to be queued before the idle pass, since the question is asked there.
        Prompt_.Answer(QORIdNo, "\"Changes\" topic");
        form->show();
        TQORIdleHub::Get().RunIdle();
        // A second pass in the same run must not ask again.
        TQORIdleHub::Get().RunIdle();
        EXPECT_EQ(Prompt_.Shown().size(), 1u);
        form->close();
    }
    EXPECT_EQ(Read("Help", "Version"), "2.13");
    auto again = Make();
    again->show();
    TQORIdleHub::Get().RunIdle();
    again->close();
    // Still one: the list holds the questions of both starts, and the second start found 2.13
    // already recorded.
    EXPECT_EQ(Prompt_.Shown().size(), 1u);
}

TEST_F(AppGUIFormTest, PlacementOffEveryScreenIsRestoredOnThePrimaryScreen)
{
    Write("Language", "Current", "enu");
    WriteInt("MainWindow", "Left", 20000);
    WriteInt("MainWindow", "Top", 15000);
    WriteInt("MainWindow", "Width", 5000);
    WriteInt("MainWindow", "Height", 400);
    WriteInt("MainWindow", "Maximized", 0);
    auto form = Make();
    EXPECT_FALSE(form->InitialMaximized());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(area.contains(form->geometry())) << form->geometry().x() << "," << form->geometry().y();
    // The height fits the screen and must survive; just the position, and the width where it
    // exceeds the screen, may change.
    EXPECT_EQ(form->geometry().height(), 400);

    // A placement on the screen stays as it was.
    form->setGeometry(area.left() + 10, area.top() + 20, 300, 200);
    form->close();
    auto again = Make();
    EXPECT_EQ(again->geometry(), QRect(area.left() + 10, area.top() + 20, 300, 200));
    again->close();
}

// Placements at the far ends of the stored numbers leave the window whole on the primary
// screen; sizes that are no sizes leave the designed placement.
TEST_F(AppGUIFormTest, ExtremePlacementsEndOnThePrimaryScreen)
{
    Write("Language", "Current", "enu");
    QRect designed;
    {
        // No placement is stored yet, so this is the designed geometry that rejected sizes must
        // fall back to. Closing stores a placement, which each case below overwrites completely.
        auto form = Make();
        designed = form->geometry();
        form->close();
    }
    // Width and height decide whether a placement is applied: both positive means it is fitted to
    // the screen, zero or negative means it is ignored. The large values check the edge
    // arithmetic: a top of INT32_MAX - 100 with height 200 puts the bottom 100 beyond the 32-bit
    // range, which would overflow in plain int.
    struct Case {
        std::int32_t Left, Top, Width, Height;
        bool Applied;
    } cases[] = {
        {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, true},
        {INT32_MIN, INT32_MIN, 300, 200, true},
        {INT32_MIN, 0, INT32_MAX, 300, true},
        {0, INT32_MAX - 100, 300, 200, true},
        {10, 10, -300, -200, false},
        {10, 10, 0, 0, false},
    };
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Left << "," << c.Top << " " << c.Width << "x" << c.Height);
        WriteInt("MainWindow", "Left", c.Left);
        WriteInt("MainWindow", "Top", c.Top);
        WriteInt("MainWindow", "Width", c.Width);
        WriteInt("MainWindow", "Height", c.Height);
        WriteInt("MainWindow", "Maximized", 0);
        auto form = Make();
        const QRect got = form->geometry();
        if (c.Applied) {
            EXPECT_TRUE(area.contains(got)) << got.x() << "," << got.y() << " " << got.width() << "x" << got.height();
            EXPECT_GT(got.width(), 0);
            EXPECT_GT(got.height(), 0);
        } else {
            EXPECT_EQ(got, designed);
        }
        form->close();
    }
}

TEST_F(AppGUIFormTest, BarsKeepTheirVisibilityAcrossARestart)
{
    {
        auto form = Make();
        form->show();
        // Just the status bar is switched, so the toolbar check after the restart shows that the
        // two settings do not affect each other.
        form->findChild<QAction*>("StatusbarToggleAction")->trigger();
        EXPECT_FALSE(form->Statusbar()->isVisible());
        EXPECT_FALSE(form->findChild<QAction*>("StatusbarToggleAction")->isChecked());
        form->close();
    }
    auto again = Make();
    again->show();
    EXPECT_FALSE(again->Statusbar()->isVisible());
    EXPECT_TRUE(again->Toolbar()->isVisible());
    EXPECT_FALSE(again->findChild<QAction*>("StatusbarToggleAction")->isChecked());
    EXPECT_TRUE(again->findChild<QAction*>("ToolbarToggleAction")->isChecked());
    again->close();
}

TEST_F(AppGUIFormTest, SettingsUnderTheOldMakerKeyAreMoved)
{
    const std::string old = "Software\\QOR Data Systems\\QOR Data Analyzer\\";
    Write("Language", "Current", "enu", old);
    Write("Help", "Version", "2.13", old);
    auto form = Make();
    EXPECT_FALSE(form->IsFirstRun());
    EXPECT_EQ(form->HelpVersion(), "2.13");
    auto store = Store();
    // The old maker's whole key must be gone, not just the product key below it, and this holds
    // already while the form is open.
    EXPECT_FALSE(store->KeyExists("Software\\QOR Data Systems"));
    EXPECT_TRUE(store->KeyExists(Root + "Help"));
    form->close();
}

// A start-up question shown before the main window must not run the window's first idle
// work (version check, what's-new question, command-line files) under it.
class TFirstIdleApp : public TQORAppGUI {
public:
    std::string GetInfo(TQORAppInfoKind kind) const override
    {
        return kind == QORInfo_ProductName ? "QOR Data Analyzer" : "";
    }
    void CreateForms() override { AddForm(CreateForm<TTestForm>()); }
    // Takes the place of the usual event loop with a fixed sequence: a dialog before the window is
    // shown, then the window with two idle passes.
    void Run() override
    {
        auto* form = static_cast<TTestForm*>(MainForm());
        QDialog question;
        // The outer timer fires once the dialog's own event loop runs, and the 150 ms start from
        // there. That leaves idle work time to run under the dialog if it wrongly could.
        QTimer::singleShot(0, &question, [&] { QTimer::singleShot(150, &question, &QDialog::accept); });
        question.exec();
        BeforeShow = form->FirstIdleCalls;
        form->show();
        TQORIdleHub::Get().RunIdle();
        // With a second pass, a final count of 1 also shows that the first idle work is not
        // repeated.
        TQORIdleHub::Get().RunIdle();
        AfterShow = form->FirstIdleCalls;
        form->close();
    }
    // Static because the application object is already freed when the test reads the counts. The
    // value -1 means Run did not get that far.
    static inline int BeforeShow = -1;
    static inline int AfterShow = -1;
};

TEST_F(AppGUIFormTest, FirstIdleWaitsUntilTheWindowWasShown)
{
    int checks = 0;
    SetVersionCheckHook([&](const TQORAppInfoFunc&) { ++checks; });
    TFirstIdleApp::BeforeShow = TFirstIdleApp::AfterShow = -1;
    EXPECT_EQ(RunApplication([&] {
                  auto app = std::make_unique<TFirstIdleApp>();
                  return std::unique_ptr<TQORApp>(std::move(app));
              }),
              QORExit_OK);
    FreeApp();
    // The hook refers to the local counter, so it must be removed before this test returns.
    SetVersionCheckHook(nullptr);
    EXPECT_EQ(TFirstIdleApp::BeforeShow, 0);
    EXPECT_EQ(TFirstIdleApp::AfterShow, 1);
    EXPECT_EQ(checks, 1);
}

TEST_F(AppGUIFormTest, HelpPagesPerLanguageInTheHelpWindow)
{
    Page("help/enu/index.html", "<html><head><title>Contents</title></head><body>Welcome</body></html>");
    Page("help/enu/Changes.html", "<html><head><title>Changes</title></head><body>New in 2.13</body></html>");
    Page("help/plk/index.html", "<html><head><title>Spis</title></head><body>Witamy</body></html>");
    auto form = Make();
    form->show();
    form->activateWindow();
    // Qt delivers shortcuts to the active window, so F1 could be lost if the key were sent before
    // activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form.get(), Qt::Key_F1);
    TQORHelpWindow* help = form->HelpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->objectName(), "HelpWindow");
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->CurrentPage(), "index.html");
    EXPECT_TRUE(help->Folder().endsWith("/help/enu"));

    form->findChild<QAction*>("HelpChangesAction")->trigger();
    EXPECT_EQ(help->CurrentPage(), "Changes.html");
    // The page is called Changes, so this also shows that the keyword lookup ignores case.
    EXPECT_TRUE(help->ShowKeyword("CHANGES"));
    // Nothing outside the help folder is read.
    EXPECT_TRUE(help->Browser()->InsideFolder(QUrl("../../settings.ini")).isEmpty());
    // The counterpart to the check above: a method that refused all links would fail here.
    EXPECT_FALSE(help->Browser()->InsideFolder(QUrl("Changes.html")).isEmpty());

    form->ChangeLanguage("plk");
    EXPECT_FALSE(help->isVisible()); // closed with the language switch
    form->findChild<QAction*>("HelpContentsAction")->trigger();
    // HelpWindow() is asked again, because the window opened after the switch need not be the one
    // that was closed.
    EXPECT_TRUE(form->HelpWindow()->Folder().endsWith("/help/plk"));
    EXPECT_EQ(form->HelpWindow()->CurrentPage(), "index.html");
    form->ChangeLanguage("enu");
    form->close();

    // Without pages every help command says so.
    fs::remove_all(Setup_.Dir / "data" / "help");
    auto bare = Make();
    // One answer for each of the two commands below. None remaining afterwards proves that both of
    // them showed the message.
    Prompt_.Answer(QORIdOK, "Help is not installed.").Answer(QORIdOK, "Help is not installed.");
    bare->findChild<QAction*>("HelpContentsAction")->trigger();
    bare->findChild<QAction*>("HelpIndexAction")->trigger();
    EXPECT_EQ(Prompt_.Remaining(), 0u);
    EXPECT_EQ(bare->HelpWindow(), nullptr);
    bare->close();
}

TEST_F(AppGUIFormTest, SecondStartHandsItsFilesToTheRunningWindow)
{
    // Has to be set before a form is made, since the form starts listening while it is being
    // created.
    ScopedEnv runtime("XDG_RUNTIME_DIR", Setup_.Dir.string());
    const fs::path sender = Setup_.Dir / "sender";
    fs::create_directories(sender / "sub");
    std::ofstream(sender / "a.wsv") << "x";
    std::ofstream(sender / "sub" / "b.wsv") << "x";
    const std::string a = (sender / "a.wsv").string();
    const std::string b = (sender / "sub" / "b.wsv").string();

    for (const bool abortFirst : {false, true}) {
        SCOPED_TRACE(abortFirst);
        Setup_.AbortOn = abortFirst ? a : "";
        auto form = Make();
        ASSERT_TRUE(form->Instances()->IsListening());
        // The second start uses the running window's name.
        TQORAppInstances other(QFileInfo(form->Instances()->ServerPath()).completeBaseName());
        EXPECT_FALSE(other.Listen());
        // Relative names count from the sender's folder, so sub/b.wsv arrives as the full path in
        // b. The third file was never created and must not reach OpenFile.
        EXPECT_TRUE(other.SendToRunning({"a.wsv", "sub/b.wsv", "missing.wsv"}, QString::fromStdString(sender.string())));
        // The message arrives through the event loop, so it is polled for at most 100 times 10 ms,
        // about one second.
        for (int i = 0; i < 100 && form->Opened.empty(); ++i)
            QTest::qWait(10);
        // When the first file sets the abort flag, the second is not opened.
        const std::vector<std::string> expected = abortFirst ? std::vector<std::string>{a} : std::vector<std::string>{a, b};
        EXPECT_EQ(form->Opened, expected);
        form->close();
    }
}

TEST(AppInstances, StaleSocketIsTakenOverAndMessagesAreChecked)
{
    std::string tmpl = (fs::temp_directory_path() / "qor-instances-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    {
        ScopedEnv runtime("XDG_RUNTIME_DIR", tmpl);
        TQORAppInstances first("stale-test");
        const QString path = first.ServerPath();
        // The socket's path is the runtime folder, the instance name and the .sock suffix.
        EXPECT_EQ(path.toStdString(), tmpl + "/stale-test.sock");
        std::ofstream(path.toStdString()) << ""; // left by a program that crashed
        EXPECT_TRUE(first.Listen());
        TQORAppInstances second("stale-test");
        // The first object is still listening, so this time the path is in real use and must not
        // be taken over.
        EXPECT_FALSE(second.Listen());
    }
    fs::remove_all(tmpl);

    // The empty entry and the non-ASCII name check that entries are kept by length and encoding,
    // with nothing dropped or altered.
    const QStringList list{"/data/a.wsv", "", "zażółć.wsv"};
    const QByteArray data = TQORAppInstances::Encode(list);
    QStringList decoded;
    bool malformed = false;
    EXPECT_TRUE(TQORAppInstances::Decode(data, decoded, malformed));
    EXPECT_EQ(decoded, list);
    // Decode has three outcomes: true for a whole message, false with malformed unset when more
    // bytes are needed, and false with malformed set when more bytes would not help. One byte
    // short must give the second.
    EXPECT_FALSE(TQORAppInstances::Decode(data.left(data.size() - 1), decoded, malformed));
    EXPECT_FALSE(malformed); // incomplete, not broken
    EXPECT_FALSE(TQORAppInstances::Decode(QByteArray::fromHex("7fffffff"), decoded, malformed));
    EXPECT_TRUE(malformed);
}

// Two programs started at the same moment: one becomes the running program and the other
// finds it, however their steps interleave.
TEST(AppInstances, TwoStartsAtOnceMakeOneRunningProgram)
{
    std::string tmpl = (fs::temp_directory_path() / "qor-instances-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    {
        ScopedEnv runtime("XDG_RUNTIME_DIR", tmpl);
        for (int trial = 0; trial < 30; ++trial) {
            SCOPED_TRACE(trial);
            // A new name for each trial, so a socket from the trial before cannot influence the
            // result.
            const QString name = QString("together-%1").arg(trial);
            // Counts arrivals at two meeting points. Each thread adds one before Listen and one
            // after it: at 2 both enter Listen together, at 4 both have their result.
            std::atomic<int> step{0};
            std::atomic<bool> done{false};
            bool listening[2] = {false, false};
            auto start = [&](int i) {
                // Created inside the thread, because a QObject belongs to the thread that makes
                // it.
                TQORAppInstances instances(name);
                for (++step; step < 2;)
                    std::this_thread::yield();
                listening[i] = instances.Listen();
                // Both objects stay alive until the results are compared. If the winner went away
                // early, the other could take the free name and both would report success.
                for (++step; !done;)
                    std::this_thread::yield();
            };
            std::thread first(start, 0), second(start, 1);
            while (step < 4)
                std::this_thread::yield();
            // Reading the plain bools here is defined: each thread writes its own before raising
            // step, and step has been seen at 4. The check fails both for two winners and for
            // none.
            EXPECT_NE(listening[0], listening[1]);
            // Must come before the joins, since the threads spin until they see it.
            done = true;
            first.join();
            second.join();
        }
    }
    fs::remove_all(tmpl);
}

// The running program answers a command line with work that processes events (a survey being
// opened, a question), in which the sender's disconnection deletes its socket. So that work
// must not run inside the socket's signal that brought the command line (the signal would go
// on in a deleted socket): the command line is handled once every slot of that signal has run.
TEST(AppInstances, ACommandLineIsHandledAfterTheSocketsSignalHasBeenDelivered)
{
    std::string tmpl = (fs::temp_directory_path() / "qor-instances-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    {
        ScopedEnv runtime("XDG_RUNTIME_DIR", tmpl);
        TQORAppInstances running("nested-test");
        ASSERT_TRUE(running.Listen());
        std::vector<std::string> order;
        // After the program's own slots, each new socket's data is noted as delivered.
        auto* server = running.findChild<QLocalServer*>();
        ASSERT_NE(server, nullptr);
        // Qt calls slots in the order they were connected. This one therefore runs after the
        // program's own slot for the new connection, and the readyRead slot added below is called
        // after the program's own, so "delivered" is noted last within that signal.
        QObject::connect(server, &QLocalServer::newConnection, [&] {
            for (QLocalSocket* socket : running.findChildren<QLocalSocket*>())
                if (!socket->property("noted").toBool()) {
                    // Marks the socket, so a further connection does not give it a second slot and
                    // a second "delivered".
                    socket->setProperty("noted", true);
                    QObject::connect(socket, &QLocalSocket::readyRead, [&] { order.push_back("delivered"); });
                }
        });
        QObject::connect(&running, &TQORAppInstances::CmdLineReceived, [&](const QStringList& args) {
            order.push_back("handled " + args.join(",").toStdString());
            // As a survey being opened does, with its progress shown.
            QElapsedTimer busy;
            // For 300 ms events are processed inside the handler, which gives the sender's
            // disconnection time to arrive while the command line is still being handled.
            busy.start();
            while (busy.elapsed() < 300)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        });
        std::atomic<bool> sent{false};
        // A second start that connects and only then writes (a program slower to start than the
        // running one is to accept), then disconnects.
        std::thread sender([&] {
            // Lives entirely in this thread. The thread has no event loop, so the blocking waitFor
            // calls do the sending.
            QLocalSocket socket;
            socket.connectToServer(running.ServerPath());
            // Returning early leaves sent false, so a failed connection shows up in the check
            // below.
            if (!socket.waitForConnected(1000))
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            socket.write(TQORAppInstances::Encode({"/data/a.wsv"}));
            bool written = true;
            // One wait may write just a part, so it repeats until nothing is left or a wait fails.
            while (written && socket.bytesToWrite() > 0)
                written = socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            sent = written;
        });
        (void)QTest::qWaitFor([&] { return order.size() >= 2; }, 5000);
        // The sender is joined after the waiting, because this thread must process events for the
        // connection to be accepted.
        sender.join();
        QTest::qWait(100); // what the socket still has to deliver
        EXPECT_TRUE(sent);
        EXPECT_EQ(order, (std::vector<std::string>{"delivered", "handled /data/a.wsv"}));
    }
    fs::remove_all(tmpl);
}

// A program of another user that listens where ours would: in a shared folder such as /tmp
// anybody may make the socket first. It reports every byte it receives on a pipe.
class TForeignListener {
public:
    // Forks a child that changes to the given user, listens at the path and copies what it reads
    // into the Received_ pipe. The parent returns once the child has reported that it listens, or
    // has ended without doing so.
    TForeignListener(const std::string& path, uid_t uid)
    {
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(Received_) != 0)
            return;
        Pid_ = ::fork();
        if (Pid_ == 0) {
            ::close(ready[0]);
            ::close(Received_[0]);
            // The group goes first: once the user id has been given up, the process may no longer
            // change its group.
            if (::setgid(uid) != 0 || ::setuid(uid) != 0)
                ::_exit(1);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            // The address was zeroed and one byte is left out of the copy, so the path stays
            // terminated even when it is cut.
            std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
            if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
                ::chmod(path.c_str(), 0777) != 0 || ::listen(fd, 8) != 0)
                ::_exit(1);
            (void)!::write(ready[1], "r", 1);
            ::alarm(20);
            // Endless by design: the child ends by the kill in the destructor, or by the alarm
            // after 20 seconds if the parent is gone before that.
            for (;;) {
                const int peer = ::accept(fd, nullptr, nullptr);
                char buffer[256];
                // Reads one peer until it disconnects or fails, then closes it and accepts the
                // next. A failed accept skips the reading.
                for (ssize_t n; peer >= 0 && (n = ::read(peer, buffer, sizeof(buffer))) > 0;)
                    (void)!::write(Received_[1], buffer, static_cast<size_t>(n));
                if (peer >= 0)
                    ::close(peer);
            }
        }
        ::close(ready[1]);
        ::close(Received_[1]);
        char byte = 0;
        // A child that failed exits without writing, so the read returns 0 and Ready_ stays false.
        // This works because the parent has closed its own write end above; otherwise the read
        // would never see the end of the pipe.
        Ready_ = Pid_ > 0 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
    }
    ~TForeignListener()
    {
        // The test for a positive id matters: kill with -1 would signal every process this one may
        // signal. waitpid then collects the ended child.
        if (Pid_ > 0) {
            ::kill(Pid_, SIGKILL);
            ::waitpid(Pid_, nullptr, 0);
        }
        ::close(Received_[0]);
    }
    bool Ready() const { return Ready_; }
    // How many bytes arrived within a short while.
    size_t Received()
    {
        size_t total = 0;
        for (;;) {
            pollfd wait{Received_[0], POLLIN, 0};
            // Counting ends after 500 ms without data, which gives bytes still on their way
            // through the child time to arrive. A result of 0 therefore takes half a second.
            if (::poll(&wait, 1, 500) <= 0)
                return total;
            char buffer[256];
            const ssize_t n = ::read(Received_[0], buffer, sizeof(buffer));
            if (n <= 0)
                return total;
            total += static_cast<size_t>(n);
        }
    }

private:
    pid_t Pid_ = -1;
    int Received_[2] = {-1, -1};
    bool Ready_ = false;
};

TEST(AppInstances, CommandLineGoesToNoProgramOfAnotherUser)
{
    // The child can change to another user only when the test runs as root.
    if (::getuid() != 0)
        GTEST_SKIP() << "running a listener as another user needs the superuser";
    std::string tmpl = (fs::temp_directory_path() / "qor-instances-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    // mkdtemp gives access to the owner alone, so without this the other user could not create a
    // socket in the folder.
    ASSERT_EQ(::chmod(tmpl.c_str(), 01777), 0); // shared like /tmp
    {
        ScopedEnv runtime("XDG_RUNTIME_DIR", tmpl);
        TQORAppInstances start("foreign-test");
        TForeignListener foreign(start.ServerPath().toStdString(), 65534);
        ASSERT_TRUE(foreign.Ready());
        // A second start would hand over its files and end: none goes to the other user, and
        // the start goes on as the running program.
        EXPECT_FALSE(start.SendToRunning({"/home/user/private/zażółć.wsv"}, "/"));
        // Whether listening succeeds beside the foreign socket is left open here. If it fails, a
        // second attempt to send must be refused as well.
        if (!start.Listen()) {
            EXPECT_FALSE(start.SendToRunning({"/home/user/private/zażółć.wsv"}, "/"));
        }
        EXPECT_EQ(foreign.Received(), 0u);
    }
    fs::remove_all(tmpl);
}

TEST_F(AppGUIFormTest, DroppedLocalFilesOpenInOrder)
{
    auto form = Make();
    form->show();
    QMimeData mime;
    // The web address in the middle is not a local file; it must be passed over without ending the
    // list.
    mime.setUrls({QUrl::fromLocalFile("/data/first.wsv"), QUrl("http://example.com/page.wsv"),
                  QUrl::fromLocalFile("/data/second.wsv")});
    // A drag enters the window, then drops there.
    auto dropOnce = [&] {
        // The events are sent straight to the form, so no real drag is needed. The enter event
        // must be accepted, as otherwise Qt would not offer the drop to a window.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.get(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.get(), &drop);
    };
    dropOnce();
    EXPECT_EQ(form->Opened, (std::vector<std::string>{"/data/first.wsv", "/data/second.wsv"}));

    form->Opened.clear();
    // The form refers to this setup, so the new value applies to the next drop without making
    // another form.
    Setup_.AbortOn = "/data/first.wsv";
    dropOnce();
    EXPECT_EQ(form->Opened, (std::vector<std::string>{"/data/first.wsv"}));
    form->close();
}

TEST_F(AppGUIFormTest, StatusRoutinesWithoutQtReachTheStatusBar)
{
    auto form = Make();
    form->show();
    auto* bar = form->findChild<QProgressBar*>("ProgressBar");
    auto* status = form->findChild<QLabel*>("StatusLabel");
    ASSERT_NE(bar, nullptr);
    StartProgress("Reading the survey", 10, 50);
    SetProgressPos(20);
    EXPECT_TRUE(bar->isVisible());
    // The range reaches the bar unscaled: position 20 within 10 to 50 stays 20 and is not turned
    // into 25 percent.
    EXPECT_EQ(bar->minimum(), 10);
    EXPECT_EQ(bar->maximum(), 50);
    EXPECT_EQ(bar->value(), 20);
    EXPECT_EQ(status->text(), "Reading the survey");
    ShowProgressText("file.wsv");
    EXPECT_EQ(form->findChild<QLabel*>("ProgressLabel")->text(), "file.wsv");
    EndProgress();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(status->text(), "Ready");

    // Qt's status tips (a menu item under the mouse) show as hints; none gives the ready text.
    QStatusTipEvent tip("Opens a survey file");
    QApplication::sendEvent(form.get(), &tip);
    EXPECT_EQ(status->text(), "Opens a survey file");
    QStatusTipEvent none("");
    QApplication::sendEvent(form.get(), &none);
    EXPECT_EQ(status->text(), "Ready");
    form->close();
    // Destroying the form must also take it out as the status sink, or later status calls would go
    // to a deleted window.
    form.reset();
    EXPECT_EQ(GetStatusSink(), nullptr);
    StartProgress("Nobody listens", 0, 1); // does nothing without a window
}

TEST(AppGUIFormHelpers, HintsSplitIntoTooltipAndStatusTip)
{
    // Text before the bar becomes the tooltip, text after it the status tip. Without a bar both
    // get the whole hint, and with nothing before the bar the tooltip stays empty.
    const struct {
        const char* Hint;
        const char* Tip;
        const char* Status;
    } cases[] = {
        {"Open|Opens a survey file", "Open", "Opens a survey file"},
        {"Exit program", "Exit program", "Exit program"},
        {"|Only long", "", "Only long"},
    };
    for (const auto& c : cases) {
        // Made without a text, because Qt returns the action's text when its tooltip is empty,
        // which would hide the third case.
        QAction action;
        SetActionHint(&action, c.Hint);
        EXPECT_EQ(action.toolTip(), c.Tip) << c.Hint;
        EXPECT_EQ(action.statusTip(), c.Status) << c.Hint;
    }
}

TEST(AppGUIFormHelpers, QtOwnTextsFollowTheLanguage)
{
    InstallQtTranslations("plk");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Anuluj");
    // Translations are installed for the whole application, so switching back must take the Polish
    // ones out again; this also leaves English texts for tests that run later.
    InstallQtTranslations("enu");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
}

} // namespace
