/*
 * Gives child windows their life cycle inside the main window, and adds saving, reloading and
 * closing rules for windows that show a file. FormCreate puts a constructed child into the MDI
 * area, registers it and shows it; closeEvent asks CloseQuery, and on consent ChildDestroy
 * unmerges and unregisters the window. File windows share their name, untitled flag, modified flag
 * and stored file time between these steps: OpenFile, Save and SaveAs update them, while
 * CloseQuery and CheckFileTime decide from them whether to ask the user.
 */
#include "framework/gui/child_mdi.h"

#include "framework/app.h"
#include "framework/dialogs.h"
#include "framework/files.h"
#include "framework/kernel.h"
#include "framework/lang.h"
#include "framework/prompt.h"
#include "framework/recents.h"
#include "framework/gui/app_mdi_form.h"

#include <QAction>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

#include <system_error>

namespace fs = std::filesystem;

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The error box with a text already translated and filled in.
void ShowFilledError(const std::string& text)
{
    ShowMsgBox(text, Tr("<PLK>Błąd<ENU>Error"), QORMB_OK | QORMB_IconExclamation);
}

int AskFilled(const std::string& text, unsigned buttons)
{
    return ShowMsgBox(text, Tr("<PLK>Potwierdź<ENU>Confirm"), buttons | QORMB_IconQuestion);
}

// Uses the error_code overload, so a missing file gives false instead of an exception. On failure
// time is overwritten too, so it has a meaning only when the result is true.
bool ReadFileTime(const std::string& fileName, fs::file_time_type& time)
{
    std::error_code ec;
    time = fs::last_write_time(fs::path(fileName), ec);
    return !ec;
}

} // namespace

// The cast gives null both when there is no main window and when it is not an MDI form, which is
// why the callers test the result.
TQORAppMDIForm* GetMainMDIForm() { return dynamic_cast<TQORAppMDIForm*>(GetMainGUIForm()); }

// ---- redraw lock ---------------------------------------------------------------------------

TQORMainRedrawLock::TQORMainRedrawLock()
{
    if (TQORAppMDIForm* main = GetMainMDIForm()) {
        Main_ = main;
        // The earlier state is remembered so that locks can nest: an inner lock finds updates
        // already off and leaves them off, and the outer one turns them on again.
        WasEnabled_ = main->updatesEnabled();
        main->setUpdatesEnabled(false);
    }
}

TQORMainRedrawLock::~TQORMainRedrawLock()
{
    if (Main_ && WasEnabled_)
        Main_->setUpdatesEnabled(true);
}

void DiscardChildForm(TQORChildMDIForm* form)
{
    if (!form)
        return;
    // Read before the form is deleted, because the sub-window is found through the form's parent.
    QMdiSubWindow* sub = form->SubWindow();
    if (TQORAppMDIForm* main = GetMainMDIForm())
        main->ForgetChild(form);
    // The form goes first: its destructor takes it out of the sub-window's children, so deleting
    // the sub-window does not free it a second time.
    delete form;
    delete sub;
}

// ---- MDI child -----------------------------------------------------------------------------

TQORChildMDIForm::TQORChildMDIForm(QWidget* parent) : QWidget(parent), TQORFormForm(static_cast<QWidget&>(*this))
{
    setObjectName("QORChildMDIForm");
    FileCloseAction = AddChildAction("FileCloseAction", "File");
    FilePageSetupAction = AddChildAction("FilePageSetupAction", "File");
    FilePrinterSetupAction = AddChildAction("FilePrinterSetupAction", "File");
    FilePrintPreviewAction = AddChildAction("FilePrintPreviewAction", "File");
    FilePrintAction = AddChildAction("FilePrintAction", "File");
    // Page setup and printing do nothing here: they stay disabled, so that the main window's
    // commands are unavailable, until a window that prints connects and enables them.
    for (QAction* action :
         {FilePageSetupAction, FilePrinterSetupAction, FilePrintPreviewAction, FilePrintAction})
        action->setEnabled(false);
    connect(FileCloseAction, &QAction::triggered, this, [this] { CloseWindow(); });
}

TQORChildMDIForm::~TQORChildMDIForm()
{
    // A window closed in the normal way has already unregistered in ChildDestroy. This covers one
    // deleted without having been closed, so that the main window keeps no pointer to it.
    if (!Destroyed_)
        if (TQORAppMDIForm* main = GetMainMDIForm())
            main->ForgetChild(this);
}

QAction* TQORChildMDIForm::AddChildAction(const char* name, const char* category)
{
    // The window is the parent of the action and frees it; ChildActions_ just refers to it, in
    // order of creation, for merging into the main window.
    auto* action = new QAction(this);
    action->setObjectName(name);
    action->setProperty("category", QString::fromLatin1(category));
    ChildActions_.append(action);
    return action;
}

void TQORChildMDIForm::FormCreate()
{
    TQORFormForm::FormCreate();
    TQORAppMDIForm* main = GetMainMDIForm();
    QMdiSubWindow* sub = nullptr;
    if (main) {
        sub = main->MDIArea()->addSubWindow(this);
        // Closing the sub-window frees it together with this form, which is its child widget.
        // Without an MDI area the form carries the attribute itself.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        // The main window's actions own the shortcuts (Ctrl+F4 closes through FileCloseAction).
        if (QMenu* menu = sub->systemMenu())
            for (QAction* action : menu->actions())
                action->setShortcut(QKeySequence());
    } else {
        setAttribute(Qt::WA_DeleteOnClose);
    }
    // Done before the window is shown and made active, so that the main window can still report
    // the previously active child, whose state is copied.
    SetInitialState();
    RegisterWithMain();
    QWidget* shown = sub ? static_cast<QWidget*>(sub) : this;
    if (InitialMaximized_)
        shown->showMaximized();
    else
        shown->showNormal();
    if (sub)
        main->MDIArea()->setActiveSubWindow(sub);
}

void TQORChildMDIForm::SetInitialState()
{
    // The first child opens maximised. With a normal-sized child active, the new one opens
    // normal-sized as well.
    InitialMaximized_ = true;
    if (TQORAppMDIForm* main = GetMainMDIForm())
        if (TQORChildMDIForm* active = main->ActiveChild(); active && active != this)
            InitialMaximized_ = active->IsMaximizedChild();
}

void TQORChildMDIForm::RegisterWithMain()
{
    if (TQORAppMDIForm* main = GetMainMDIForm()) {
        main->RegisterChild(this);
        Registered_ = true;
    }
}

void TQORChildMDIForm::UnregisterFromMain()
{
    if (TQORAppMDIForm* main = GetMainMDIForm())
        main->UnregisterChild(this);
    Registered_ = false;
}

void TQORChildMDIForm::MergeActions()
{
    if (TQORAppMDIForm* main = GetMainMDIForm())
        main->MergeChildActions(ChildActions_);
}

void TQORChildMDIForm::UnmergeActions()
{
    if (TQORAppMDIForm* main = GetMainMDIForm())
        main->ChildDeactivating(this);
}

void TQORChildMDIForm::Activated() { MergeActions(); }

void TQORChildMDIForm::Deactivated() { UnmergeActions(); }

// Null when the window has no parent or its parent is some other widget; callers then work on the
// form itself.
QMdiSubWindow* TQORChildMDIForm::SubWindow() const { return qobject_cast<QMdiSubWindow*>(parentWidget()); }

bool TQORChildMDIForm::IsMinimizedChild() const
{
    const QWidget* w = SubWindow() ? static_cast<const QWidget*>(SubWindow()) : this;
    return w->isMinimized();
}

bool TQORChildMDIForm::IsMaximizedChild() const
{
    const QWidget* w = SubWindow() ? static_cast<const QWidget*>(SubWindow()) : this;
    return w->isMaximized();
}

bool TQORChildMDIForm::CloseWindow(bool query)
{
    // close() takes no argument, so the flag tells closeEvent to skip CloseQuery. It holds for
    // this one call and is reset below, so that a later close asks again.
    QueryAnswered_ = !query;
    QWidget* w = SubWindow() ? static_cast<QWidget*>(SubWindow()) : this;
    // Deletion on close is deferred to the event loop, so the members can still be used after this
    // returns.
    const bool closed = w->close();
    QueryAnswered_ = false;
    return closed;
}

void TQORChildMDIForm::ActivateWindow()
{
    // In an MDI main window the activation is left to the main window; the rest serves a
    // free-standing child, which is restored if minimised and then raised.
    if (TQORAppMDIForm* main = GetMainMDIForm()) {
        main->ActivateChild(this);
        return;
    }
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

void TQORChildMDIForm::closeEvent(QCloseEvent* event)
{
    // The order matters: a window already taken down, or one whose query is answered, is accepted
    // without running CloseQuery, which may show a question.
    if (Destroyed_ || QueryAnswered_ || CloseQuery()) {
        event->accept();
        ChildDestroy();
    } else {
        event->ignore();
    }
}

// Runs from closeEvent and not from the destructor, so the virtual unmerge and unregister steps
// still reach overrides in derived classes. Destroyed_ makes a second call do nothing and tells
// the destructor that the main window has already been informed.
void TQORChildMDIForm::ChildDestroy()
{
    if (Destroyed_)
        return;
    UnmergeActions();
    if (Registered_)
        UnregisterFromMain();
    Destroyed_ = true;
}

void TQORChildMDIForm::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

// ---- file window ---------------------------------------------------------------------------

TQORChildFileForm::TQORChildFileForm(QWidget* parent) : TQORChildMDIForm(parent)
{
    setObjectName("QORChildFileForm");
    FileReopenAction = AddChildAction("FileReopenAction", "File");
    FileSaveAction = AddChildAction("FileSaveAction", "File");
    FileSaveAsAction = AddChildAction("FileSaveAsAction", "File");
    FileExportAction = AddChildAction("FileExportAction", "File");
    // The handlers call virtual methods when triggered, so a derived window's own Reopen, Save or
    // SaveAs is the one that runs.
    connect(FileReopenAction, &QAction::triggered, this, [this] { Reopen(); });
    connect(FileSaveAction, &QAction::triggered, this, [this] { Save(); });
    connect(FileSaveAsAction, &QAction::triggered, this, [this] { SaveAs(); });
}

void TQORChildFileForm::SetTexts()
{
    TQORChildMDIForm::SetTexts();
    UpdateCaption();
}

void TQORChildFileForm::FirstIdle()
{
    TQORChildMDIForm::FirstIdle();
    UpdateCaption();
}

void TQORChildFileForm::LanguageChanged()
{
    // An untitled name is itself translated text, so it is built again with the same number:
    // "BezNazwy 3" becomes "NoName 3". The name of a real file is left alone.
    TQORChildMDIForm::LanguageChanged();
    if (GetUntitled())
        MakeUntitled(UntitledNumber_);
}

void TQORChildFileForm::Activated()
{
    // Actions are merged before the time check, because that check may open a question or reload
    // the document.
    TQORChildMDIForm::Activated();
    CheckFileTime();
}

void TQORChildFileForm::UpdateCaption()
{
    // A modified untitled window with number 2 reads "NoName 2 (modified)" in English.
    std::string caption = GetFileName();
    if (GetModified())
        caption += " " + Tr("<PLK>(zmieniony)<ENU>(modified)");
    setWindowTitle(Q(caption));
}

void TQORChildFileForm::SetModified(bool modified)
{
    if (modified == Modified_)
        return;
    Modified_ = modified;
    UpdateCaption();
}

void TQORChildFileForm::SetFileName(const std::string& fileName)
{
    FileName_ = fileName;
    UpdateCaption();
}

void TQORChildFileForm::FileSaved()
{
    SetModified(false);
    // The time is read after the file was written, so that CheckFileTime does not take the
    // window's own save for a change from outside.
    StoreFileTime();
}

std::string TQORChildFileForm::GetSaveTitle() const { return Tr("<PLK>Zapisz plik<ENU>Save file"); }

void TQORChildFileForm::StoreFileTime()
{
    if (GetUntitled())
        return;
    fs::file_time_type time;
    // When the time cannot be read, the one stored earlier stays in force.
    if (ReadFileTime(GetFileName(), time)) {
        FileTime_ = time;
        HasFileTime_ = true;
    }
}

void TQORChildFileForm::MakeUntitled(int number)
{
    SetUntitled(true);
    UntitledNumber_ = number;
    SetFileName(Tr("<PLK>BezNazwy<ENU>NoName") + " " + std::to_string(number));
}

void TQORChildFileForm::OpenFile(const std::string& fileName)
{
    // Loading comes first: if it throws, the window keeps its former name and stored time.
    LoadFromFile(fileName);
    SetFileName(fileName);
    StoreFileTime();
}

void TQORChildFileForm::Reopen()
{
    if (GetUntitled())
        return;
    SetModified(false);
    OpenFile(GetFileName());
}

bool TQORChildFileForm::Save()
{
    // Text still in an open editor must reach the document before it is written, as the save
    // command takes no focus from the editor.
    CommitPendingEdits();
    // SaveAs clears the untitled flag before it calls Save again, so the two do not call each
    // other endlessly.
    if (GetUntitled())
        return SaveAs();
    const std::string fileName = GetFileName();
    try {
        // The inner handlers pass I/O and system errors to RaiseIOError. An exception leaving them
        // is caught by the outer handler when it derives from std::exception, and is shown in one
        // common error box.
        try {
            // The document goes into a temporary file beside the target; only a whole file
            // replaces the old one (kept as the backup first).
            TQORSafeFileWriter writer(fileName, WantsBackup());
            SaveToFile(writer.TempFileName());
            writer.Commit();
        } catch (const EInOutError& e) {
            RaiseIOError(e);
        } catch (const std::system_error& e) {
            RaiseIOError(e);
        }
        FileSaved();
        return true;
    } catch (const std::exception& e) {
        ShowFilledError(FillPlaceholders(
            Tr("<PLK>Błąd zapisywania pliku:\n\"%s\".\n\n%s.<ENU>Error saving file:\n\"%s\".\n\n%s."),
            {fileName, ExceptionMessage(e)}));
        // Set even if the document was unmodified before, since CloseQuery reads this flag after
        // Save to learn whether the window may close.
        SetModified(true);
        return false;
    }
}

bool TQORChildFileForm::SaveAs()
{
    std::string chosen;
    if (!ShowSaveFileDialog(GetSaveTitle(), GetFileFilter(), GetDefaultExt(), GetFileName(), &chosen, nullptr))
        return false;
    // Expanded before the search for another window with this file, so that the lookup, the window
    // and the recent-file list all use the same form of the name.
    chosen = ExpandRecentFileName(chosen);
    if (TQORAppMDIForm* main = GetMainMDIForm()) {
        TQORChildFileForm* other = main->FindChildByFileName(chosen);
        // Choosing the window's own file again is allowed; a file shown in another window is
        // refused unless RefuseOpenTarget says otherwise.
        if (other && other != this && RefuseOpenTarget()) {
            ShowErrorBox("<PLK>Nie można zapisać do otwartego pliku.<ENU>Cannot save to an opened file.");
            return false;
        }
    }
    const std::string oldName = GetFileName();
    const bool wasUntitled = GetUntitled();
    // The new name and the titled state must be in place before Save, which writes to
    // GetFileName() and would return here for an untitled window.
    SetFileName(chosen);
    SetUntitled(false);
    SetModified(true);
    if (!Save()) {
        // The document stays what it was: its old name, untitled state and recent-file entry.
        SetUntitled(wasUntitled);
        SetFileName(oldName);
        SetModified(true);
        return false;
    }
    if (TQORAppGUIForm* main = GetMainGUIForm()) {
        // An untitled document had no file to report as closed, so just the new name is noted.
        if (!wasUntitled)
            main->NoteFileClosed(oldName);
        main->NoteFileOpened(chosen);
    }
    return true;
}

void TQORChildFileForm::CheckFileTime()
{
    if (GetUntitled() || !WatchFileTime())
        return;
    fs::file_time_type time;
    if (!ReadFileTime(GetFileName(), time))
        return;
    // Kept for the catch-all handler, as FileTime_ is changed before the question is shown.
    const fs::file_time_type stored = FileTime_;
    const bool hadTime = HasFileTime_;
    try {
        // With no stored time yet there is nothing to compare, and the current one is simply
        // stored below.
        if (HasFileTime_ && time > FileTime_) {
            std::string text = Tr("<PLK>Data pliku uległa zmianie:\n\"%s\".\n\nWczytać plik ponownie?<ENU>File's "
                                  "time/date has changed:\n\"%s\".\n\nReopen file?");
            if (GetModified())
                text += "\n\n" + Tr("<PLK>Ostrzeżenie: obecne zmiany wprowadzone do pliku zostaną utracone.<ENU>Warning: "
                                    "any current changes made to the file will be lost.");
            // Stored first, so that a question shown again while this one is open (the window
            // activated anew) does not ask twice.
            FileTime_ = time;
            HasFileTime_ = true;
            if (AskFilled(FillPlaceholders(text, {GetFileName()}), QORMB_YesNo) == QORIdYes)
                Reopen();
        }
    } catch (const EQORUnexpectedPrompt&) {
        // Has to come before the catch-all handler, which would swallow it.
        throw;
    } catch (...) {
        FileTime_ = stored; // a failed reload keeps the stored time
        HasFileTime_ = hadTime;
        return;
    }
    // Reached after either answer and when no question was needed. With 10:00 stored and 10:05 on
    // the file, answering No stores 10:05, so the same change is not asked about again. An older
    // stamp, say 09:00, is also taken over without a question.
    FileTime_ = time;
    HasFileTime_ = true;
}

bool TQORChildFileForm::CloseQuery()
{
    if (!GetModified())
        return true;
    if (!GetUntitled() && AutoSaveOnClose()) {
        Save();
        // The flag decides: a failed save or a cancelled Save As leaves the document modified, and
        // the window stays open.
        return !GetModified();
    }
    const int answer = AskFilled(
        FillPlaceholders(Tr("<PLK>Zmiany w pliku nie zostały zapisane:\n\"%s\".\n\nZapisać teraz?<ENU>Changes in file "
                            "not saved:\n\"%s\".\n\nSave now?"),
                         {GetFileName()}),
        QORMB_YesNoCancel);
    if (answer == QORIdCancel)
        return false;
    if (answer == QORIdYes) {
        Save();
        return !GetModified();
    }
    // The user answered No: the window closes and the changes are dropped.
    return true;
}

// ---- counting ------------------------------------------------------------------------------

int CountMDIChildren(bool (*isOfClass)(QWidget*))
{
    TQORAppMDIForm* main = GetMainMDIForm();
    if (!main)
        return 0;
    int count = 0;
    // Without a test function all children are counted.
    for (TQORChildMDIForm* child : main->MDIChildren())
        if (!isOfClass || isOfClass(child))
            ++count;
    return count;
}

int CountModifiedFileWindows()
{
    return CountMDIChildren([](QWidget* w) { return IsModifiedFileWindow(w); });
}

bool IsModifiedFileWindow(QWidget* form)
{
    // The cast gives null for a null pointer and for a window that shows no file, so both count as
    // not modified.
    auto* file = dynamic_cast<TQORChildFileForm*>(form);
    return file && file->GetModified();
}
