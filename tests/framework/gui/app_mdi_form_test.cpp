/*
 * Drives a main window and its MDI child windows through saving, closing, reloading, switching,
 * printing and listing, and checks both the windows and the files on disk. Each test gets its own
 * temporary folder, holding its files and the settings file, and a fresh main window. Message
 * boxes and file dialogs are answered from scripts, so a test queues its answers before the step
 * that asks. Tab texts and the enabled state of the main window's actions are read after a pass of
 * the idle hub, which the tests run by hand.
 */
#include "framework/gui/app_mdi_form.h"

#include "framework/dialogs.h"
#include "framework/files.h"
#include "framework/prompt.h"
#include "framework/recents.h"
#include "framework/gui/child_mdi.h"
#include "framework/gui/child_mdi_list.h"
#include "framework/gui/recents_menu.h"
#include "support/lang_fixture.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

namespace fs = std::filesystem;

namespace {

// Read in binary, so comparisons see the exact bytes. A file that cannot be opened gives an empty
// string.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The temporary stream is closed at the end of the statement, so the text is on disk before the
// caller goes on.
void WriteAll(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A small text-file window: the document is the editor's text.
class TTextForm : public TQORChildFileForm {
public:
    TTextForm()
    {
        Editor = new QPlainTextEdit(this);
        Editor->setObjectName("Editor");
        // setPlainText raises textChanged as typing does; Loading_ tells the two apart. Type()
        // leaves the flag alone and so counts as an edit.
        connect(Editor, &QPlainTextEdit::textChanged, this, [this] {
            if (!Loading_)
                SetModified(true);
        });
    }
    void LoadFromFile(const std::string& fileName) override
    {
        Loading_ = true;
        Editor->setPlainText(QString::fromStdString(ReadAll(fileName)));
        Loading_ = false;
    }
    // Writes straight to the name it is given. Backup, temporary file and rename are no concern of
    // this method, and Saves counts its calls even if the write fails.
    void SaveToFile(const std::string& fileName) override
    {
        ++Saves;
        std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
        out << Editor->toPlainText().toStdString();
    }
    bool WatchFileTime() const override { return true; }
    std::string GetDefaultExt() const override { return "txt"; }
    std::string Text() const { return Editor->toPlainText().toStdString(); }
    void Type(const std::string& text) { Editor->setPlainText(QString::fromStdString(text)); }

    QPlainTextEdit* Editor;
    int Saves = 0;

private:
    bool Loading_ = false;
};

// A text window whose typing, as a cell's, is taken only when its editor is left.
class TPendingTextForm : public TTextForm {
public:
    void CommitPendingEdits() override
    {
        // exchange empties Pending before Type runs, so a second commit types nothing again. With
        // nothing pending, the text and the modified flag stay as they are.
        if (!Pending.empty())
            Type(std::exchange(Pending, {}));
    }
    std::string Pending;
};

// A child that is no file window.
class TPlainChild : public TQORChildMDIForm {
public:
    explicit TPlainChild(const QString& caption) { setWindowTitle(caption); }
    bool Refuse = false;
    bool CloseQuery() override { return !Refuse; }
};

// The main window reads this through its overrides, and the fixture creates it without arguments,
// so the folder must be set before CreateForm.
fs::path SettingsDir;

class TTestMDIForm : public TQORAppMDIForm {
public:
    IQORSettingsStorePtr CreateSettingsStore() override
    {
        // The path is the same for every main window of a test, so a second window reads what the
        // first one stored.
        return TQORRegistry::CreateForFile((SettingsDir / "settings.ini").string());
    }
    std::string GetInfo(TQORAppInfoKind kind) const override
    {
        // The company and product names also form the settings key that the last test opens:
        // "Software\QOR Software\QOR Data Analyzer\".
        switch (kind) {
        case QORInfo_ProductName: return "QOR Data Analyzer";
        case QORInfo_CompanyName: return "QOR Software";
        case QORInfo_Version: return "2.13";
        default: return "";
        }
    }
    std::string GetDataFolder() const override { return (SettingsDir / "data").string(); }
    QString GetInstanceName() const override
    {
        // The process id keeps test processes running side by side apart, and the counter keeps
        // apart the windows made within one process.
        return QString("qor-mdi-test-%1-%2").arg(QCoreApplication::applicationPid()).arg(++Made);
    }
    void DoOpenFile(const std::string& fileName) override
    {
        // Recorded before the window exists, so Opened counts the files that got as far as this
        // call, not the ones turned away by a question in OpenFiles.
        Opened.push_back(fileName);
        TTextForm* form = CreateChildForm<TTextForm>();
        form->OpenFile(fileName);
        NoteFileOpened(fileName);
    }
    // Gives null for a name the main window does not have.
    QAction* Action(const char* name) const { return findChild<QAction*>(name); }

    std::vector<std::string> Opened;
    static inline int Made = 0;
};

class AppMDIFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string tmpl = (fs::temp_directory_path() / "qor-mdi-XXXXXX").string();
        // mkdtemp fills in the name inside tmpl, so Dir_ is taken from it only after the call.
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        Dir_ = tmpl;
        SettingsDir = Dir_;
        Main_ = CreateForm<TTestMDIForm>();
        Main_->show();
        TQORIdleHub::Get().RunIdle();
    }
    void TearDown() override
    {
        // The hook is static and outlives the fixture; left in place, it would make the saves of
        // the next test fail.
        TQORSafeFileWriter::SetBeforeRenameHook(nullptr);
        // Null when the test has closed and released the main window itself.
        if (Main_) {
            // A modified file window would ask whether to save, and no answer is queued for that.
            // Clearing the flag first lets the close pass without a question.
            for (TQORChildMDIForm* child : Main_->MDIChildren())
                if (auto* file = dynamic_cast<TQORChildFileForm*>(child))
                    file->SetModified(false);
            Main_->close();
            Main_.reset();
        }
        std::error_code ec;
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not fail the test.
        fs::remove_all(Dir_, ec);
    }

    fs::path File(const std::string& name, const std::string& text)
    {
        fs::path path = Dir_ / name;
        WriteAll(path, text);
        return path;
    }
    // Goes past OpenFiles and its question about files already shown. Relies on the new window
    // becoming the active one; the result is null if the active child is no text window.
    TTextForm* Open(const fs::path& path)
    {
        Main_->DoOpenFile(path.string());
        return dynamic_cast<TTextForm*>(Main_->ActiveChild());
    }
    TTextForm* Untitled()
    {
        TTextForm* form = CreateChildForm<TTextForm>();
        form->MakeUntitled(Main_->NextUntitledNumber());
        return form;
    }
    QTabBar* Tabs() const { return Main_->findChild<QTabBar*>("TabControl"); }
    void Idle() { TQORIdleHub::Get().RunIdle(); }
    bool RecentVisible(const fs::path& path)
    {
        // Compares the path as text, so it must be spelled just as it was when the file was
        // opened.
        for (const TQORRecentsListItem& item : Main_->Recents()->FillListBox(0))
            if (item.FileName == path.string())
                return true;
        return false;
    }

    ScopedLanguage Language_{"enu"};
    fs::path Dir_;
    TQORScriptedPrompt Prompt_;
    TQORScopedPrompt InstalledPrompt_{Prompt_};
    TQORScriptedFileDialog Dialogs_;
    TQORScopedFileDialogService InstalledDialogs_{Dialogs_};
    // Declared last and so destroyed first, while the prompt and the dialog service it asks
    // through are still installed.
    std::unique_ptr<TTestMDIForm> Main_;
};

TEST_F(AppMDIFormTest, SaveKeepsABackupSaveAsMovesTheNameAndReopenReadsTheFile)
{
    const fs::path a = File("a.txt", "old");
    TTextForm* form = Open(a);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Text(), "old");
    EXPECT_EQ(form->windowTitle().toStdString(), a.string());
    form->Type("new");
    EXPECT_EQ(form->windowTitle().toStdString(), a.string() + " (modified)");
    Main_->Action("FileSaveAction")->trigger();
    EXPECT_EQ(ReadAll(a), "new");
    // The backup's name puts a tilde before the extension, a.txt giving a.~txt, and holds the text
    // from before the save.
    EXPECT_EQ(ReadAll(Dir_ / "a.~txt"), "old");
    EXPECT_FALSE(form->GetModified());

    const fs::path b = Dir_ / "b.txt";
    Dialogs_.Choose(TQORFileDialogRequest::Save, {b.string()});
    Main_->Action("FileSaveAsAction")->trigger();
    EXPECT_EQ(form->GetFileName(), b.string());
    EXPECT_EQ(ReadAll(b), "new");
    EXPECT_FALSE(form->GetModified());
    EXPECT_TRUE(RecentVisible(a));  // the old file was closed
    EXPECT_FALSE(RecentVisible(b)); // the new one is open

    WriteAll(b, "changed on disk");
    Main_->Action("FileReopenAction"); // the main window has no reopen action of its own
    // The window is unmodified at this point, so reopening drops no edits and asks nothing, as the
    // empty prompt list at the end confirms.
    form->FileReopenAction->trigger();
    EXPECT_EQ(form->Text(), "changed on disk");
    EXPECT_FALSE(form->GetModified());
    EXPECT_TRUE(Prompt_.Shown().empty());
}

TEST_F(AppMDIFormTest, AFailedWriteLeavesTheOldFileAndItsBackupAndTheWindowModified)
{
    const fs::path a = File("a.txt", "old");
    // An older backup lies there beforehand, so the test can tell whether a failed save has
    // already replaced it.
    WriteAll(Dir_ / "a.~txt", "older");
    TTextForm* form = Open(a);
    form->Type("new");
    // Throws just before the new file would take the old one's place, the last moment at which
    // both old files must still be whole.
    TQORSafeFileWriter::SetBeforeRenameHook([](const std::string&) { throw std::runtime_error("disk full"); });
    Prompt_.Answer(QORIdOK, "Error saving file:\n\"" + a.string() + "\".\n\ndisk full");
    EXPECT_FALSE(form->Save());
    EXPECT_EQ(Prompt_.Remaining(), 0u);
    EXPECT_EQ(ReadAll(a), "old");
    EXPECT_EQ(ReadAll(Dir_ / "a.~txt"), "older");
    EXPECT_TRUE(form->GetModified());
    for (const auto& entry : fs::directory_iterator(Dir_))
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path(); // no temporary file left

    // A failed Save As keeps the old name and untitled state and notes nothing.
    TTextForm* untitled = Untitled();
    untitled->Type("draft");
    const fs::path target = Dir_ / "c.txt";
    Dialogs_.Choose(TQORFileDialogRequest::Save, {target.string()});
    // The hook set above is still active, so this save fails as well.
    Prompt_.Answer(QORIdOK, target.string());
    EXPECT_FALSE(untitled->SaveAs());
    EXPECT_TRUE(untitled->GetUntitled());
    // Number 1 although a.txt is open: a window that shows a file takes no number.
    EXPECT_EQ(untitled->GetFileName(), "NoName 1");
    EXPECT_TRUE(untitled->GetModified());
    EXPECT_FALSE(fs::exists(target));
    // The window must not be found under the target's name either, or a later attempt to open or
    // save that file would meet a window that does not hold it.
    EXPECT_EQ(Main_->FindChildByFileName(target.string()), nullptr);
    TQORSafeFileWriter::SetBeforeRenameHook(nullptr);
    // Saved once the fault is gone: now under the new name.
    Dialogs_.Choose(TQORFileDialogRequest::Save, {target.string()});
    EXPECT_TRUE(untitled->SaveAs());
    EXPECT_EQ(ReadAll(target), "draft");
    EXPECT_FALSE(untitled->GetUntitled());
}

TEST_F(AppMDIFormTest, SaveAsOntoAFileAnotherWindowShowsIsRefused)
{
    const fs::path a = File("a.txt", "A");
    const fs::path b = File("b.txt", "B");
    TTextForm* first = Open(a);
    TTextForm* second = Open(b);
    Dialogs_.Choose(TQORFileDialogRequest::Save, {a.string()});
    // The refusal comes after the dialog, once the name is known, and before anything is written.
    Prompt_.Answer(QORIdOK, "Cannot save to an opened file.");
    EXPECT_FALSE(second->SaveAs());
    EXPECT_EQ(second->GetFileName(), b.string());
    EXPECT_EQ(ReadAll(a), "A");
    // Its own file: saved.
    Dialogs_.Choose(TQORFileDialogRequest::Save, {(Dir_ / "." / "a.txt").string()});
    // The chosen path spells the window's own file with a "." step, so it differs from the
    // window's name as text. The refusal is meant for files of other windows only.
    first->Type("A2");
    EXPECT_TRUE(first->SaveAs());
    EXPECT_EQ(ReadAll(a), "A2");
    EXPECT_EQ(Prompt_.Remaining(), 0u);
}

TEST_F(AppMDIFormTest, UntitledWindowsAreNumberedInTheCurrentLanguage)
{
    Untitled();
    Untitled();
    TTextForm* third = Untitled();
    EXPECT_EQ(third->windowTitle(), "NoName 3");
    Main_->ChangeLanguage("plk");
    // The title is made anew from the number when the language changes, so 3 stays 3 while the
    // word in front is replaced.
    EXPECT_EQ(third->windowTitle(), "BezNazwy 3");
    Idle();
    // A tab follows the new language only after an idle pass, and its text ends in a space that
    // the window title does not have.
    EXPECT_EQ(Tabs()->tabText(Main_->ChildOrder().indexOf(third)), "BezNazwy 3 ");
    Main_->ChangeLanguage("enu");
    EXPECT_EQ(third->GetFileName(), "NoName 3");
}

TEST_F(AppMDIFormTest, CloseQueriesKeepModifiedWindowsUntilAnswered)
{
    const fs::path a = File("a.txt", "A");
    TTextForm* form = Open(a);
    form->Type("A2");
    TQORSafeFileWriter::SetBeforeRenameHook([](const std::string&) { throw std::runtime_error("disk full"); });
    Prompt_.Answer(QORIdYes, "Changes in file not saved:\n\"" + a.string() + "\".\n\nSave now?");
    // Yes starts a save, the hook makes it fail, and the error needs an answer of its own. Part of
    // the message is enough to match it. A failed save counts as a refusal to close.
    Prompt_.Answer(QORIdOK, "disk full");
    EXPECT_FALSE(form->CloseWindow());
    EXPECT_EQ(Main_->MDIChildren().size(), 1);
    TQORSafeFileWriter::SetBeforeRenameHook(nullptr);

    TTextForm* other = Untitled();
    other->Type("draft");
    // The main window asks each child in order; Cancel on the second keeps everything open.
    Prompt_.Answer(QORIdNo, a.string()).Answer(QORIdCancel, "NoName 1");
    EXPECT_FALSE(Main_->close());
    EXPECT_EQ(Main_->MDIChildren().size(), 2);
    EXPECT_TRUE(Main_->isVisible());
    // The No given for the first window took no effect, since the Cancel that followed stopped the
    // whole close: its edit is still there.
    EXPECT_TRUE(form->GetModified());

    // A new attempt asks about both windows again; answers from the cancelled one are not
    // remembered.
    Prompt_.Answer(QORIdNo, a.string()).Answer(QORIdNo, "NoName 1");
    EXPECT_TRUE(Main_->close());
    EXPECT_TRUE(Main_->MDIChildren().isEmpty());
    // No save went through: the first one failed and the later answers were No.
    EXPECT_EQ(ReadAll(a), "A");
    EXPECT_EQ(Prompt_.Remaining(), 0u);
    // Released here, so TearDown finds no main window to close.
    Main_.reset();
}

TEST_F(AppMDIFormTest, AFileChangedOnDiskIsOfferedForReloadingOncePerChange)
{
    const fs::path a = File("a.txt", "A");
    const fs::path b = File("b.txt", "B");
    TTextForm* first = Open(a);
    TTextForm* second = Open(b);
    ASSERT_EQ(Main_->ActiveChild(), second);
    auto touch = [&](int seconds) {
        WriteAll(a, "A" + std::to_string(seconds));
        // The date is set ahead of the clock by hand, so the change shows even if both writes fall
        // within one tick of the file time. touch(10) leaves the text "A10".
        fs::last_write_time(a, fs::file_time_type::clock::now() + std::chrono::seconds(seconds));
    };
    touch(10);
    Prompt_.Answer(QORIdNo, "File's time/date has changed:\n\"" + a.string() + "\".\n\nReopen file?");
    // The file changed while the other window was active; the question comes when its own window
    // is activated.
    Main_->ActivateChild(first);
    EXPECT_EQ(Prompt_.Remaining(), 0u);
    EXPECT_EQ(first->Text(), "A");
    // The No holds for this file time, so leaving the window and coming back must not ask again.
    Main_->ActivateChild(second);
    Main_->ActivateChild(first); // no change since: no question
    EXPECT_EQ(Prompt_.Shown().size(), 1u);

    touch(20);
    // An unsaved edit adds the warning about lost changes to the question. The window is already
    // active, so it has to be left and activated again before it asks.
    first->Type("edited");
    Main_->ActivateChild(second);
    Prompt_.Answer(QORIdYes, "Warning: any current changes made to the file will be lost.");
    Main_->ActivateChild(first);
    // Yes drops "edited" and reads the file as touch(20) left it.
    EXPECT_EQ(first->Text(), "A20");
    EXPECT_FALSE(first->GetModified());
    EXPECT_EQ(Prompt_.Remaining(), 0u);
}

TEST_F(AppMDIFormTest, CtrlTabFollowsTheOrderListAndTheTabBar)
{
    EXPECT_EQ(Tabs()->count(), 1);
    EXPECT_EQ(Tabs()->tabText(0), "No windows");
    // With no windows the bar shows a placeholder tab, and a click on it must do no harm although
    // no window belongs to it.
    QTest::mouseClick(Tabs(), Qt::LeftButton, {}, Tabs()->tabRect(0).center());

    auto* one = CreateChildForm<TPlainChild>("one");
    Idle();
    // With a single window the next one is the window itself.
    QTest::keyClick(one, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(Main_->ActiveChild(), one);
    EXPECT_EQ(Tabs()->count(), 1);
    EXPECT_EQ(Tabs()->tabText(0), "one ");

    auto* two = CreateChildForm<TPlainChild>("two");
    auto* three = CreateChildForm<TPlainChild>("three");
    Main_->ActivateChild(one);
    auto* between = CreateChildForm<TPlainChild>("between"); // placed after the active window
    ASSERT_EQ(Main_->ChildOrder(), (QList<TQORChildMDIForm*>{one, between, two, three}));
    Idle();
    EXPECT_EQ(Tabs()->count(), 4);
    // The new window is active and second in the order, so the current tab has index 1.
    EXPECT_EQ(Tabs()->currentIndex(), 1);

    // Sends the key to whichever child is active at the time and returns the one active
    // afterwards, so the calls below walk on from each other.
    auto key = [&](Qt::KeyboardModifiers mods) {
        QTest::keyClick(Main_->ActiveChild(), Qt::Key_Tab, mods);
        return Main_->ActiveChild();
    };
    // From "between" the order one, between, two, three leads to two, then three, then round to
    // one; with Shift it goes back from one round to three.
    EXPECT_EQ(key(Qt::ControlModifier), two);
    EXPECT_EQ(key(Qt::ControlModifier), three);
    EXPECT_EQ(key(Qt::ControlModifier), one);
    EXPECT_EQ(key(Qt::ControlModifier | Qt::ShiftModifier), three);

    Tabs()->moveTab(0, 3); // "one" dragged to the end
    EXPECT_EQ(Main_->ChildOrder(), (QList<TQORChildMDIForm*>{between, two, three, one}));
    // Moving a tab changes the order but not the active window. It is still three, whose successor
    // is now one, and after one the walk wraps to between.
    EXPECT_EQ(key(Qt::ControlModifier), one);
    EXPECT_EQ(key(Qt::ControlModifier), between);

    QTest::mouseClick(Tabs(), Qt::LeftButton, {}, Tabs()->tabRect(2).center());
    EXPECT_EQ(Main_->ActiveChild(), three);
}

// After Save As the tab names the window's new file: its name as text, its full path as hint,
// also when only the folder changed.
TEST_F(AppMDIFormTest, TheTabNamesTheFileSavedAs)
{
    fs::create_directory(Dir_ / "other");
    TTextForm* form = Open(File("a.txt", "A"));
    ASSERT_NE(form, nullptr);
    Idle();
    // The cases run in turn on the same window: a.txt becomes b.txt, then other/b.txt. The second
    // leaves the tab's text as it was, so only the hint can show that the tab was updated.
    const struct {
        const char* Case;
        fs::path Target;
    } cases[] = {
        {"another name", Dir_ / "b.txt"},
        {"the same name in another folder", Dir_ / "other" / "b.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        Dialogs_.Choose(TQORFileDialogRequest::Save, {c.Target.string()});
        ASSERT_TRUE(form->SaveAs());
        Idle();
        ASSERT_EQ(Tabs()->count(), 1);
        EXPECT_EQ(Tabs()->tabText(0).toStdString(), c.Target.filename().string() + " ");
        EXPECT_EQ(Tabs()->tabToolTip(0).toStdString(), c.Target.string());
    }
}

// A file whose name holds an ampersand keeps it on its tab and in the recent-file menu: read as
// an access-key mark, it vanished from the name shown and took Alt and the next letter for itself.
TEST_F(AppMDIFormTest, AnAmpersandInAFileNameIsShownAndMarksNoAccessKey)
{
    // What a tab or a menu item shows of its text: "&&" is an ampersand, "&" before another
    // character only underlines it.
    auto shown = [](const QString& text) {
        QString result;
        for (qsizetype i = 0; i < text.size(); ++i) {
            // Skips the mark and takes the character after it: "R&&D" gives "R&D", while an
            // unescaped "R&D" would give "RD". An ampersand at the very end is kept.
            if (text[i] == '&' && i + 1 < text.size())
                ++i;
            result += text[i];
        }
        return result;
    };
    TTextForm* form = Open(File("R&D.txt", "x"));
    ASSERT_NE(form, nullptr);
    Idle();
    ASSERT_EQ(Tabs()->count(), 1);
    const QString tab = Tabs()->tabText(0);
    // A file appears among the recent ones once its window is closed, so the tab's text is taken
    // before this.
    form->CloseWindow();
    QMenu menu;
    BuildRecentsMenu(&menu, *Main_->Recents(), 0, {});
    ASSERT_FALSE(menu.actions().isEmpty());
    const QString item = menu.actions().first()->text();

    struct TCase {
        const char* Place;
        QString Text;
        QKeySequence AccessKey;
    };
    // The menu item has an access key of its own, A, in front of the file name; the tab has none.
    // An unescaped ampersand in the name would give Alt+D.
    const TCase cases[] = {
        {"tab", tab, QKeySequence()},
        {"recent-file menu", item, QKeySequence(Qt::ALT | Qt::Key_A)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Place);
        EXPECT_TRUE(shown(c.Text).trimmed().endsWith("R&D.txt")) << c.Text.toStdString();
        EXPECT_EQ(QKeySequence::mnemonic(c.Text).toString().toStdString(), c.AccessKey.toString().toStdString()) << c.Text.toStdString();
    }
}

// The print commands of the main window are available only while the active window prints:
// a window without print handlers leaves them disabled, one that connects and enables its
// print action gets the main window's Print.
TEST_F(AppMDIFormTest, PrintCommandsNeedAWindowThatPrints)
{
    const char* const printNames[] = {"FilePageSetupAction", "FilePrinterSetupAction",
                                      "FilePrintPreviewAction", "FilePrintAction"};
    auto* plain = CreateChildForm<TPlainChild>("plain");
    Idle();
    for (const char* name : printNames) {
        SCOPED_TRACE(name);
        QAction* action = Main_->Action(name);
        // Main window and child use the same object names, and the main action is bound to the
        // child's action of that name even while that one is disabled.
        EXPECT_EQ(Main_->BoundChildAction(action), plain->findChild<QAction*>(name));
        EXPECT_FALSE(action->isEnabled());
    }
    EXPECT_TRUE(Main_->Action("FileCloseAction")->isEnabled());

    auto* printing = CreateChildForm<TPlainChild>("printing");
    int prints = 0;
    // Connecting alone is not enough; the child's action must also be enabled before the main
    // window offers Print. Preview, left untouched, stays disabled.
    QObject::connect(printing->FilePrintAction, &QAction::triggered, printing,
                     [&prints] { ++prints; });
    printing->FilePrintAction->setEnabled(true);
    Idle();
    QAction* print = Main_->Action("FilePrintAction");
    EXPECT_TRUE(print->isEnabled());
    EXPECT_FALSE(Main_->Action("FilePrintPreviewAction")->isEnabled());
    // Triggers the main window's action, yet the handler connected to the child's action runs, and
    // just once.
    print->trigger();
    EXPECT_EQ(prints, 1);

    Main_->ActivateChild(plain);
    Idle();
    EXPECT_FALSE(print->isEnabled());
}

TEST_F(AppMDIFormTest, MainChildActionsRunTheActiveChildsActions)
{
    QAction* save = Main_->Action("FileSaveAction");
    QAction* close = Main_->Action("FileCloseAction");
    EXPECT_FALSE(save->isEnabled());
    TTextForm* text = Open(File("a.txt", "A"));
    Idle();
    EXPECT_TRUE(save->isEnabled());
    EXPECT_EQ(Main_->BoundChildAction(save), text->FileSaveAction);
    EXPECT_EQ(save->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    // The shortcut is held by the main window's action alone. Qt treats one shortcut on two
    // enabled actions within reach as ambiguous and triggers neither.
    EXPECT_TRUE(text->FileSaveAction->shortcut().isEmpty());

    auto* plain = CreateChildForm<TPlainChild>("plain");
    Idle();
    EXPECT_FALSE(save->isEnabled()); // the plain window has no save action
    EXPECT_EQ(Main_->BoundChildAction(close), plain->FileCloseAction);
    EXPECT_EQ(Main_->findChild<QAction*>("HelpContentsAction")->shortcut(), QKeySequence());

    Main_->ActivateChild(text);
    Idle();
    EXPECT_TRUE(save->isEnabled());
    text->Type("B");
    save->trigger();
    EXPECT_EQ(text->Saves, 1);
    // Disabling the child's own action is enough to disable the main one after the next idle pass,
    // though the active window has not changed.
    text->FileSaveAction->setEnabled(false);
    Idle();
    EXPECT_FALSE(save->isEnabled());

    // The save above left the window unmodified, so it closes without a question. The binding then
    // moves to the remaining window, here without an idle pass.
    close->trigger();
    EXPECT_EQ(Main_->MDIChildren(), (QList<TQORChildMDIForm*>{plain}));
    EXPECT_EQ(Main_->BoundChildAction(close), plain->FileCloseAction);
}

TEST_F(AppMDIFormTest, OpeningAShownFileAsksAndCancelStopsTheList)
{
    const fs::path a = File("a.txt", "A");
    const fs::path c = File("c.txt", "C");
    TTextForm* first = Open(a);
    auto* plain = CreateChildForm<TPlainChild>("plain");
    ASSERT_EQ(Main_->ActiveChild(), plain);
    Prompt_.Answer(QORIdNo, "Selected file is already opened.");
    // The folder "x" does not exist, but the path still has to be recognized as a.txt, which a
    // window shows.
    Main_->OpenFiles({QString::fromStdString((Dir_ / "x" / ".." / "a.txt").string())});
    EXPECT_EQ(Main_->ActiveChild(), plain);
    Prompt_.Answer(QORIdYes, "Switch to its window?");
    Main_->OpenFiles({QString::fromStdString(a.string())});
    EXPECT_EQ(Main_->ActiveChild(), first);
    Prompt_.Answer(QORIdCancel);
    Main_->OpenFiles({QString::fromStdString(a.string()), QString::fromStdString(c.string())});
    // The one entry comes from the first Open. No and Yes never reach DoOpenFile, and Cancel also
    // drops the names after the current one.
    EXPECT_EQ(Main_->Opened.size(), 1u); // c was not opened
    // Another letter case is another file here.
    const fs::path upper = File("A.txt", "upper");
    Main_->OpenFiles({QString::fromStdString(upper.string())});
    // The second entry is A.txt, opened without a question although a.txt is shown.
    EXPECT_EQ(Main_->Opened.size(), 2u);
    EXPECT_EQ(Prompt_.Remaining(), 0u);
}

TEST_F(AppMDIFormTest, TheWindowListInItsThreeModes)
{
    TTextForm* a = Open(File("a.txt", "A"));
    TTextForm* b = Open(File("b.txt", "B"));
    auto* plain = CreateChildForm<TPlainChild>("plain");
    b->Type("B2");

    struct TCase {
        // 0 lists all windows, 1 the file windows and 2 the modified files. Of a, b and plain,
        // just b is modified.
        int Mode;
        QStringList Rows;
    };
    const TCase cases[] = {
        {0, {a->windowTitle(), b->windowTitle(), "plain"}},
        {1, {a->windowTitle(), b->windowTitle()}},
        {2, {b->windowTitle()}},
    };
    for (const TCase& c : cases) {
        auto list = CreateForm<TQORChildMDIListForm>(Main_.get(), c.Mode);
        list->show();
        Idle();
        QStringList rows;
        for (int i = 0; i < list->WindowsListView->topLevelItemCount(); ++i)
            rows << list->WindowsListView->topLevelItem(i)->text(0);
        EXPECT_EQ(rows, c.Rows) << c.Mode;
        EXPECT_EQ(list->WindowsListView->currentItem(), list->WindowsListView->topLevelItem(0));
        EXPECT_TRUE(list->SaveAllButton->isEnabled());
        // Save depends on the current row, the first one: the unmodified a.txt in modes 0 and 1,
        // the modified b.txt in mode 2. Save all is enabled in all three, because b is still
        // modified somewhere.
        EXPECT_EQ(list->SaveButton->isEnabled(), c.Mode == 2) << c.Mode;
        EXPECT_EQ(list->WindowsListView->topLevelItem(0)->text(1), c.Mode == 2 ? "(modified)" : "");
        if (c.Mode == 2) {
            // Saving removes the row in mode 2, where b was the only one, and an empty list
            // disables all the buttons. As b is unmodified from then on, this mode has to come
            // last.
            QTest::mouseClick(list->SaveButton, Qt::LeftButton);
            EXPECT_FALSE(b->GetModified());
            EXPECT_EQ(list->WindowsListView->topLevelItemCount(), 0);
            for (QPushButton* button : {list->GotoButton, list->ActivateButton, list->SaveButton, list->SaveAllButton,
                                        list->CloseButton, list->CloseAllButton})
                EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
        }
        list->close();
    }

    // Close all stops at the window that refuses to close.
    plain->Refuse = true;
    auto list = CreateForm<TQORChildMDIListForm>(Main_.get(), 0);
    list->show();
    Idle();
    list->WindowsListView->setCurrentItem(list->WindowsListView->topLevelItem(0));
    Main_->ActivateChild(plain);
    // Created while plain is active and so placed right after it, making the order a, b, plain,
    // last.
    auto* last = CreateChildForm<TPlainChild>("last");
    // The list was filled before "last" existed and is filled again to take it in.
    list->FillList(0);
    ASSERT_EQ(list->WindowsListView->topLevelItemCount(), 4);
    QTest::mouseClick(list->CloseAllButton, Qt::LeftButton);
    // a and b were closed before plain refused; "last" comes after it and was not asked.
    EXPECT_EQ(Main_->MDIChildren(), (QList<TQORChildMDIForm*>{plain, last}));
    EXPECT_EQ(list->WindowsListView->topLevelItemCount(), 2);
    // Without this, plain would also refuse the close in TearDown.
    plain->Refuse = false;
}

// Save, save as and save all take what is still being typed in a window first: the window
// list of save all shows it modified, and the file gets the typed text.
TEST_F(AppMDIFormTest, SavingTakesWhatIsStillBeingTyped)
{
    const struct {
        const char* Command;
        bool ChoosesFile;
    } cases[] = {{"FileSaveAction", false}, {"FileSaveAsAction", true}, {"FileSaveAllAction", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Command);
        const fs::path file = File(std::string(c.Command) + ".txt", "old");
        auto* form = CreateChildForm<TPendingTextForm>();
        // Called on the form itself, since the main window's DoOpenFile would create a plain
        // TTextForm without pending text.
        form->OpenFile(file.string());
        form->Pending = "typed";
        // Pending text alone does not mark the window as modified, so a command that looked at the
        // flag before committing would find nothing to save.
        ASSERT_FALSE(form->GetModified());
        const fs::path written = c.ChoosesFile ? Dir_ / (std::string(c.Command) + "-as.txt") : file;
        if (c.ChoosesFile)
            Dialogs_.Choose(TQORFileDialogRequest::Save, {written.string()});
        // Save all's window list, answered as it shows.
        int listed = -1;
        // Save all shows a modal list, and trigger() does not return until it closes. A timer
        // still fires inside the dialog's own event loop and can press its buttons from there.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* list = qobject_cast<TQORChildMDIListForm*>(QApplication::activeModalWidget());
            // The list is not up yet, so the next tick tries again. For the other two commands it
            // never appears, and listed stays -1.
            if (!list)
                return;
            // Stopped first, so that no further tick enters this handler while it works on the
            // list.
            poll.stop();
            Idle();
            listed = list->WindowsListView->topLevelItemCount();
            QTest::mouseClick(list->SaveAllButton, Qt::LeftButton);
            // Closes the list, which lets the waiting trigger() go on.
            list->reject();
        });
        poll.start(5);
        Idle();
        Main_->Action(c.Command)->trigger();
        QApplication::processEvents();
        if (std::string(c.Command) == "FileSaveAllAction") {
            EXPECT_EQ(listed, 1);
        }
        EXPECT_EQ(ReadAll(written), "typed");
        EXPECT_FALSE(form->GetModified());
        EXPECT_EQ(Dialogs_.Remaining(), 0u);
        // Takes the form along with its frame, so the next round starts without windows and its
        // list can hold exactly one row.
        delete form->SubWindow();
    }
}

TEST_F(AppMDIFormTest, TheWindowMenuListsTheWindowsAndTheTabBarSettingIsKept)
{
    QMenu* menu = Main_->WindowMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), "WindowMenu");
    const QList<QAction*> top = Main_->menuBar()->actions();
    ASSERT_GE(top.size(), 2);
    // The last entry of the menu bar is Help, so the one before it has index size - 2.
    EXPECT_EQ(top[top.size() - 2], menu->menuAction()); // directly before Help
    // Ten windows are one more than the nine numbered items can hold, which brings up the item for
    // the full list.
    for (int i = 0; i < 10; ++i)
        CreateChildForm<TPlainChild>(QString("w%1").arg(i));
    // The items are made when the menu is about to show. It is never shown here, so the signal is
    // sent by hand.
    emit menu->aboutToShow();
    for (int i = 1; i <= 9; ++i) {
        QAction* item = menu->findChild<QAction*>(QString("WindowListItem%1").arg(i));
        ASSERT_NE(item, nullptr) << i;
        EXPECT_TRUE(item->text().startsWith(QString("&%1 ").arg(i)));
        EXPECT_EQ(item->statusTip(), "Activate the indicated window");
    }
    EXPECT_EQ(menu->findChild<QAction*>("WindowListItem10"), nullptr);
    QAction* more = menu->findChild<QAction*>("WindowListMore");
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->statusTip(), "Shows a list of open windows");
    menu->findChild<QAction*>("WindowListItem3")->trigger();
    // Items count from 1 and the order list from 0, so item 3 is index 2.
    EXPECT_EQ(Main_->ActiveChild(), Main_->ChildOrder()[2]);

    Main_->findChild<QAction*>("WindowTileVertAction")->trigger();
    const QList<TQORChildMDIForm*> children = Main_->ChildOrder();
    // Tiled vertically, the windows stand side by side: the same top edge, with the left edge
    // moving right.
    EXPECT_LT(children[0]->SubWindow()->x(), children[1]->SubWindow()->x());
    EXPECT_EQ(children[0]->SubWindow()->y(), children[1]->SubWindow()->y());

    Main_->findChild<QAction*>("ToolbarMDIChildListToggleAction")->trigger();
    EXPECT_TRUE(Tabs()->isHidden() || !Tabs()->parentWidget()->isVisible());
    Main_->close();
    // The window is closed and released before the settings file is read, so what it stores on
    // closing is already there.
    Main_.reset();
    auto store = TQORRegistry::CreateForFile((SettingsDir / "settings.ini").string());
    ASSERT_TRUE(store->OpenKey("Software\\QOR Software\\QOR Data Analyzer\\", "Views", false));
    // The default passed is true, so false can only come from a stored value.
    EXPECT_FALSE(store->ReadBool("ToolbarMDIChildList", true));
    store->CloseKey();
    // A second main window on the same settings file must start with the bar hidden; TearDown
    // closes this one.
    Main_ = CreateForm<TTestMDIForm>();
    EXPECT_TRUE(Main_->ChildListToolbar()->isHidden());
}

} // namespace
