/*
 * Runs a project form through opening, closing, reopening and failed loads, then checks the Esc
 * test that long work makes. The scripted form replaces loading, releasing and project settings
 * with recorded calls and switches: a test sets a switch, calls the form and reads the records.
 * The fixture gives each test a new temporary folder with two project files, and a prompt whose
 * answers are queued before the call that shows the box. The form finds that folder through a
 * variable outside the fixture, which has to be set before a form is made. The Esc tests need no
 * form: they post events to real widgets or hand them to the filter directly.
 */
#include "framework/gui/app_project_form.h"

#include "framework/files.h"
#include "framework/prompt.h"
#include "framework/recents.h"
#include "framework/services.h"
#include "framework/gui/esc_abort.h"
#include "framework/gui/statusbar.h"
#include "support/lang_fixture.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QPaintEvent>
#include <QTimerEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace {

// Set in SetUp and read by the form's overrides, which cannot see the fixture. It holds one folder
// at a time.
fs::path SettingsDir;

// A project form whose LoadProject follows a script.
class TScriptedProjectForm : public TQORAppProjectForm {
public:
    // Each store is made on the same file in the test's folder, so a later form, and ReadLastName,
    // find what an earlier form wrote.
    IQORSettingsStorePtr CreateSettingsStore() override
    {
        return TQORRegistry::CreateForFile((SettingsDir / "settings.ini").string());
    }
    // Both names appear again in the key path that ReadLastName opens; changed here alone, that
    // read would no longer find the key.
    std::string GetInfo(TQORAppInfoKind kind) const override
    {
        switch (kind) {
        case QORInfo_ProductName: return "QOR Data Analyzer";
        case QORInfo_CompanyName: return "QOR Software";
        default: return "";
        }
    }
    std::string GetDataFolder() const override { return (SettingsDir / "data").string(); }
    // The counter goes up with each call, not with each form, and the process id keeps test
    // programs that run at the same time apart.
    QString GetInstanceName() const override
    {
        return QString("qor-project-test-%1-%2").arg(QCoreApplication::applicationPid()).arg(++Made);
    }
    // The base class goes first, so the text recorded is the one shown after the change of state.
    // Without a status bar only the state is recorded, so the two lists may differ in length.
    void SetProjectState(std::uint8_t state) override
    {
        TQORAppProjectForm::SetProjectState(state);
        States.push_back(state);
        if (Statusbar())
            StatusTexts.push_back(Statusbar()->GetProgressText().toStdString());
    }
    // The name is recorded before the script runs, so a load that fails or throws is counted too.
    // Without a script the load succeeds.
    bool LoadProject(const std::string& fileName) override
    {
        Loaded.push_back(fileName);
        return Load ? Load() : true;
    }
    void ReleaseProject() override { ++Released; }
    bool CanCloseProject() override { return CanClose; }
    // The message carries both languages; under the fixture's "enu" the tests expect the part
    // after the ENU tag in the box.
    void ReadProjectSettings(IQORSettingsStore&) override
    {
        if (FailSettings)
            throw EQORException("<PLK>Zepsute<ENU>Broken settings");
    }

    void WriteProjectSettings(IQORSettingsStore&) override
    {
        if (FailSettingsWrite)
            throw EQORException("<PLK>Niezapisane<ENU>Settings not written");
    }

    // Runs in the middle of OpenProject, so a script can act on the form while it is still
    // opening.
    std::function<bool()> Load;
    bool CanClose = true;
    bool FailSettings = false;
    bool FailSettingsWrite = false;
    // State values in the order they were set: a good load leaves 3, 1 and a failed one 3, 2, 0.
    std::vector<int> States;
    std::vector<std::string> StatusTexts;
    std::vector<std::string> Loaded;
    int Released = 0;
    static inline int Made = 0;
};

class ProjectFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X's, so it needs a writable buffer, and tmpl
        // holds the real path only after the call.
        std::string tmpl = (fs::temp_directory_path() / "qor-project-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        Dir_ = tmpl;
        SettingsDir = Dir_;
        Project_ = (Dir_ / "one.prj").string();
        std::ofstream(Project_) << "x";
        Other_ = (Dir_ / "two.prj").string();
        std::ofstream(Other_) << "y";
    }
    void TearDown() override
    {
        // Form_ is null if the test closed the form itself. The form goes before its folder does,
        // so that closing still finds the settings file's place.
        if (Form_)
            Close();
        // With an error code remove_all reports a failure instead of throwing out of the teardown.
        std::error_code ec;
        fs::remove_all(Dir_, ec);
    }
    // The reference is good until Close. A test that needs a second form calls Close first, or the
    // old form would be destroyed without being closed.
    TScriptedProjectForm& Make()
    {
        Form_ = CreateForm<TScriptedProjectForm>();
        Form_->ProjectPrefs().ShowManager = false;
        return *Form_;
    }
    // The result of close() is not looked at: the form is destroyed even if it refuses.
    void Close()
    {
        Form_->close();
        Form_.reset();
    }
    bool RecentVisible(const std::string& path)
    {
        for (const TQORRecentsListItem& item : Form_->Recents()->FillListBox(0))
            if (item.FileName == path)
                return true;
        return false;
    }
    // Opens a store of its own, so it sees what reached the file and not what the form holds in
    // memory. The marker text tells a missing key or value from a stored one.
    std::string ReadLastName()
    {
        auto store = TQORRegistry::CreateForFile((Dir_ / "settings.ini").string());
        if (!store->OpenKey("Software\\QOR Software\\QOR Data Analyzer\\", "Project", false))
            return "<missing>";
        std::string value = store->ReadString("LastName", "<missing>");
        store->CloseKey();
        return value;
    }

    ScopedLanguage Language_{"enu"};
    fs::path Dir_;
    std::string Project_, Other_;
    // Installed_ refers to Prompt_, and Form_ comes last, so destruction in reverse order removes
    // the form while the prompt and the language are still there.
    TQORScriptedPrompt Prompt_;
    TQORScopedPrompt Installed_{Prompt_};
    std::unique_ptr<TScriptedProjectForm> Form_;
};

// An abort check that reports Esc once.
class TEscOnce : public IQORAbortCheck {
public:
    // The flag is cleared as it is read, so a second question in the same load finds no Esc; the
    // test sets it again for the next case.
    bool AbortRequested() override { return std::exchange(Pending, false); }
    bool Pending = true;
};

TEST_F(ProjectFormTest, OpeningRunsThroughTheStatesAndReportsFailuresOnce)
{
    struct TCase {
        const char* Name;
        std::function<bool()> Load;
        std::vector<int> States;
        std::string Error; // expected fragment of the error box, empty for none
        bool Opened;
    };
    TEscOnce esc;
    const TCase cases[] = {
        {"true", [] { return true; }, {3, 1}, "", true},
        {"false", [] { return false; }, {3, 2, 0}, "", false},
        {"io", []() -> bool { throw EInOutError(2, "x"); }, {3, 2, 0}, "Project open error.\n\nFile not found.", false},
        {"other", []() -> bool { throw EQORException("<PLK>Zły plik<ENU>Bad file"); }, {3, 2, 0},
         "Project open error.\n\nBad file", false},
        {"esc", [&]() -> bool {
             // The check is installed for this load alone. With the answer Yes, CheckOpenAbort
             // leaves by an exception, so the return below is not reached and the opening counts
             // as failed.
             TQORScopedAbortCheck check(esc);
             Form_->CheckOpenAbort();
             return true;
         },
         {3, 2, 0}, "", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TScriptedProjectForm& form = Make();
        // Making the form may already have set a state; only those of the opening are to be
        // compared.
        form.States.clear();
        form.StatusTexts.clear();
        form.Load = c.Load;
        if (!c.Error.empty())
            Prompt_.Answer(QORIdOK, c.Error);
        if (std::string(c.Name) == "esc")
            Prompt_.Answer(QORIdYes, "Should opening of the project be aborted?");
        form.OpenProject(Project_);
        EXPECT_EQ(form.States, c.States);
        // No answer left over means that each expected box was really shown.
        EXPECT_EQ(Prompt_.Remaining(), 0u);
        EXPECT_EQ(form.ProjectState(), c.Opened ? 1 : 0);
        EXPECT_EQ(form.StatusTexts.back(), c.Opened ? Project_ : "Project not opened");
        EXPECT_EQ(form.Released, c.Opened ? 0 : 1);
        if (c.Opened) {
            EXPECT_EQ(form.ProjectPrefs().LastName, Project_);
        }
        // The wait cursor must be gone on each way out, also when the load threw.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        Close();
        EXPECT_EQ(ReadLastName(), c.Opened ? Project_ : "");
        esc.Pending = true;
    }
}

TEST_F(ProjectFormTest, AFailedProjectSettingsReadLeavesTheProjectInTheRecentFiles)
{
    TScriptedProjectForm& form = Make();
    form.FailSettings = true;
    Prompt_.Answer(QORIdOK, "Broken settings");
    form.OpenProject(Project_);
    EXPECT_EQ(form.ProjectState(), 0);
    EXPECT_TRUE(RecentVisible(Project_));
}

// Settings that cannot be written when the project closes are reported; the project still
// closes and is released.
TEST_F(ProjectFormTest, AFailedProjectSettingsWriteIsReportedAndTheProjectStillCloses)
{
    TScriptedProjectForm& form = Make();
    form.OpenProject(Project_);
    ASSERT_EQ(form.ProjectState(), 1);
    // Set only after the opening, so that the write made while closing is the one that fails.
    form.FailSettingsWrite = true;
    Prompt_.Answer(QORIdOK, "Settings not written");
    form.CloseProject();
    EXPECT_EQ(form.ProjectState(), 0);
    EXPECT_EQ(form.Released, 1);
    EXPECT_EQ(Prompt_.Remaining(), 0u);
}

TEST_F(ProjectFormTest, TheOpenProjectIsNotOpenedAgainAndARefusedCloseKeepsIt)
{
    TScriptedProjectForm& form = Make();
    form.OpenProject(Project_);
    Prompt_.Answer(QORIdOK, "Project is already opened.");
    // The folder "sub" is never created, so the two spellings can match only if the ".." is
    // resolved without it.
    form.OpenProject((Dir_ / "sub" / ".." / "one.prj").string());
    EXPECT_EQ(form.Loaded.size(), 1u);

    // Opening another project has to close the current one first; the refusal comes before the
    // load, so Loaded stays at one name.
    form.CanClose = false;
    form.OpenProject(Other_);
    EXPECT_EQ(form.ProjectFileName(), Project_);
    EXPECT_EQ(form.ProjectState(), 1);
    EXPECT_EQ(form.Loaded.size(), 1u);
    // Nor does the program close.
    EXPECT_FALSE(form.close());
    form.CanClose = true;
    form.OpenProject(Other_);
    EXPECT_EQ(form.ProjectFileName(), Other_);
    EXPECT_TRUE(RecentVisible(Project_));
    EXPECT_EQ(Prompt_.Remaining(), 0u);
}

TEST_F(ProjectFormTest, TheLastProjectIsReopenedAtStartUp)
{
    {
        TScriptedProjectForm& form = Make();
        form.show();
        // Reopening is idle work that follows show(), so the test runs it by hand. The settings
        // are still new here and name no project.
        TQORIdleHub::Get().RunIdle();
        form.OpenProject(Project_);
        Close(); // open at the end: kept
    }
    {
        TScriptedProjectForm& form = Make();
        form.show();
        TQORIdleHub::Get().RunIdle();
        EXPECT_EQ(form.Loaded, std::vector<std::string>{Project_});
        form.CloseProject();
        Close(); // closed before the end: forgotten
    }
    TScriptedProjectForm& form = Make();
    form.show();
    TQORIdleHub::Get().RunIdle();
    EXPECT_TRUE(form.Loaded.empty());
}

TEST_F(ProjectFormTest, ClosingTheWindowWhileOpeningIsIgnored)
{
    TScriptedProjectForm& form = Make();
    // Starts as true, so the test also fails if the script never runs.
    bool closed = true;
    form.Load = [&] {
        closed = form.close();
        return true;
    };
    form.OpenProject(Project_);
    EXPECT_FALSE(closed);
    EXPECT_EQ(form.ProjectState(), 1);
}

TEST(EscAbortTest, KeysAreSwallowedUpToTheEscAndTheQuestionDecides)
{
    ScopedLanguage language("enu");
    TQOREscAbortCheck check;
    TQORScopedAbortCheck installed(check);
    QWidget window;
    auto* edit = new QLineEdit(&window);
    QMenu menu;
    int triggered = 0;
    QAction* item = menu.addAction("Item");
    QObject::connect(item, &QAction::triggered, [&] { ++triggered; });
    window.show();
    menu.show();

    // The queue owns posted events and keeps them until events are processed, which here is left
    // to CheckEscAbort.
    auto post = [&](Qt::Key key, const QString& text = {}) {
        QCoreApplication::postEvent(edit, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
    };
    // Nothing typed: no abort.
    EXPECT_NO_THROW(CheckEscAbort("<PLK>Przerwać?<ENU>Stop?"));
    post(Qt::Key_A, "a");
    post(Qt::Key_Escape);
    const QPoint at = menu.actionGeometry(item).center();
    QCoreApplication::postEvent(&menu, new QMouseEvent(QEvent::MouseButtonPress, at, menu.mapToGlobal(at),
                                                       Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(&menu, new QMouseEvent(QEvent::MouseButtonRelease, at, menu.mapToGlobal(at),
                                                       Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    TQORScriptedPrompt prompt;
    TQORScopedPrompt prompted(prompt);
    prompt.Answer(QORIdNo, "Stop?");
    EXPECT_NO_THROW(CheckEscAbort("<PLK>Przerwać?<ENU>Stop?"));
    EXPECT_EQ(edit->text(), "");
    // The click was posted after the Esc and still must not have set off the menu item when the
    // check returns.
    EXPECT_EQ(triggered, 0);

    post(Qt::Key_Escape);
    prompt.Answer(QORIdYes, "Stop?");
    EXPECT_THROW(CheckEscAbort("<PLK>Przerwać?<ENU>Stop?"), EEscKeyPressed);
    post(Qt::Key_Escape);
    EXPECT_THROW(CheckEscAbort(""), EEscKeyPressed);
    EXPECT_EQ(prompt.Remaining(), 0u);
}

// What reaches the windows while long work checks for Esc: input and requests that could close
// or open something (a click, a close, a file dropped from another program) wait the check out;
// painting and timers go on.
TEST(EscAbortTest, InputAndDropsAreHeldBackPaintingGoesOn)
{
    // The using-declaration makes the filter callable from here, so events can be passed to it
    // without an event loop.
    struct TCheck : TQOREscAbortCheck {
        using TQOREscAbortCheck::eventFilter;
    } check;
    QWidget target;
    // The drag events keep only a pointer to this data, so it has to outlive them.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/tmp/other.wsv")});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QDragMoveEvent move(QPoint(5, 5), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCloseEvent close;
    QPaintEvent paint(QRect(0, 0, 5, 5));
    QTimerEvent timer(1);
    // An input method delivers text without key presses, so holding back keys alone would let it
    // through.
    QInputMethodEvent typed;
    typed.setCommitString("a");
    // Held is the filter's result: true stops the event before it gets to the widget, false lets
    // it pass.
    const struct {
        const char* Name;
        QEvent* Event;
        bool Held;
    } cases[] = {
        {"drag enter", &enter, true}, {"drag move", &move, true}, {"drop", &drop, true},
        {"click", &click, true},      {"close", &close, true},    {"paint", &paint, false},
        {"timer", &timer, false},     {"text of an input method", &typed, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(check.eventFilter(&target, c.Event), c.Held);
    }
}

} // namespace
