/*
 * Takes an application's one project through opening, open, closing and not open, and shows each
 * step in the status bar and the project manager window. OpenProject closes the current project
 * first, then loads the new one; a failed load is handed to CloseProject, which cleans up and
 * returns to not open. Both change the state through SetProjectState, which refreshes both
 * displays. Settings and the recent list are updated along the way, and NotedOpen_ remembers
 * whether the recent list was told of an opening that still needs its closing. Once Terminating_
 * is set, closing asks no questions and the manager is no longer refreshed.
 */
#include "framework/gui/app_project_form.h"

#include "framework/cmdline.h"
#include "framework/dialogs.h"
#include "framework/files.h"
#include "framework/lang.h"
#include "framework/prompt.h"
#include "framework/recents.h"
#include "framework/services.h"
#include "framework/settings.h"
#include "framework/status.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMdiSubWindow>

#include <filesystem>

namespace fs = std::filesystem;

// ---- wait cursor ---------------------------------------------------------------------------

TQORWaitCursor::TQORWaitCursor()
{
    // An override cursor needs a full QApplication. Without one the cast gives null, Active_ stays
    // false and Restore does nothing.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        Active_ = true;
    }
}

void TQORWaitCursor::Restore()
{
    // Qt keeps override cursors on a stack, so each one set must be taken off exactly once. The
    // flag makes an early Restore followed by the destructor count as one.
    if (Active_) {
        Active_ = false;
        QApplication::restoreOverrideCursor();
    }
}

// ---- project manager -----------------------------------------------------------------------

TQORProjectManagerForm::TQORProjectManagerForm(QWidget* parent) : TQORChildMDIForm(parent)
{
    setObjectName("QORProjectManagerForm");
    FileCloseAction->setEnabled(false);
}

TQORProjectManagerForm::~TQORProjectManagerForm()
{
    // The cast gives null when the main form is not a project form, or when its own destructor has
    // finished and only its base classes are still being torn down.
    if (auto* main = dynamic_cast<TQORAppProjectForm*>(GetMainGUIForm()))
        main->ProjectManagerClosed();
}

// ---- construction --------------------------------------------------------------------------

TQORAppProjectForm::TQORAppProjectForm()
{
    setObjectName("QORAppProjectForm");
    auto action = [this](const char* name, QKeySequence shortcut = {}) {
        auto* a = new QAction(this);
        a->setObjectName(name);
        a->setProperty("category", QStringLiteral("Project"));
        a->setShortcut(shortcut);
        // Adding the action to the window itself lets its shortcut work even when no menu or
        // toolbar holds it.
        addAction(a);
        return a;
    };
    ProjectOpenAction = action("ProjectOpenAction");
    ProjectCloseAction = action("ProjectCloseAction");
    ProjectManagerShowAction = action("ProjectManagerShowAction", QKeySequence(Qt::Key_F11));
    ProjectManagerHideAction = action("ProjectManagerHideAction");
    ProjectManagerToggleAction = action("ProjectManagerToggleAction");
    ProjectManagerToggleAction->setCheckable(true);
    connect(ProjectOpenAction, &QAction::triggered, this, [this] { OpenProjectDialog(); });
    connect(ProjectCloseAction, &QAction::triggered, this, [this] { CloseProject(); });
    connect(ProjectManagerShowAction, &QAction::triggered, this, [this] { ShowProjectManager(); });
    connect(ProjectManagerHideAction, &QAction::triggered, this, [this] { HideProjectManager(); });
    connect(ProjectManagerToggleAction, &QAction::triggered, this, [this] { ToggleProjectManager(); });
}

TQORAppProjectForm::~TQORAppProjectForm() = default;

void TQORAppProjectForm::FormCreate()
{
    TQORAppMDIForm::FormCreate();
    // Assigned directly and shown by hand, because SetProjectState returns early when the state is
    // unchanged and would leave the first display empty.
    ProjectState_ = QORProject_NotOpen;
    UpdateProjectManager();
    UpdateProjectStatus();
}

// Has to run while the derived form still exists, since CloseProject ends in the pure virtual
// ReleaseProject. A second call skips the project part.
void TQORAppProjectForm::FormDestroy()
{
    if (!ProjectDestroyed_) {
        ProjectDestroyed_ = true;
        // Set before CloseProject so that it can neither ask a question nor be refused.
        Terminating_ = true;
        CloseProject();
    }
    TQORAppMDIForm::FormDestroy();
}

// ---- texts ---------------------------------------------------------------------------------

std::string TQORAppProjectForm::GetAlreadyOpenText() const
{
    return Tr("<PLK>Projekt jest już otwarty.<ENU>Project is already opened.");
}

std::string TQORAppProjectForm::GetNotOpenText(int kind) const
{
    (void)kind;
    return Tr("<PLK>Projekt nie otwarty<ENU>Project not opened");
}

std::string TQORAppProjectForm::GetClosingText(int kind) const
{
    (void)kind;
    return Tr("<PLK>Zamykam projekt...<ENU>Closing project...");
}

std::string TQORAppProjectForm::GetProjectTitle(int kind) const
{
    (void)kind;
    return ProjectFileName_;
}

std::string TQORAppProjectForm::GetOpeningText(int kind) const
{
    // Kind 0 goes to the status bar and carries the Esc hint; kind 1 goes to the project manager.
    // Any other kind gives an empty text.
    switch (kind) {
    case 0: return Tr("<PLK>Otwieram projekt (naciśnij [Esc] aby przerwać)...<ENU>Opening project (press [Esc] to cancel)...");
    case 1: return Tr("<PLK>Otwieram projekt...<ENU>Opening project...");
    default: return {};
    }
}

std::string TQORAppProjectForm::StateText(int kind) const
{
    switch (ProjectState_) {
    case QORProject_Open: return GetProjectTitle(kind);
    case QORProject_Closing: return GetClosingText(kind);
    case QORProject_Opening: return GetOpeningText(kind);
    default: return GetNotOpenText(kind);
    }
}

// ---- states --------------------------------------------------------------------------------

void TQORAppProjectForm::SetProjectState(std::uint8_t state)
{
    if (state == ProjectState_)
        return;
    // Stored before the two updates, because both read the member to choose their text.
    ProjectState_ = state;
    UpdateProjectManager();
    UpdateProjectStatus();
}

void TQORAppProjectForm::UpdateProjectStatus()
{
    // Resizing and language changes lead here as well, so a window without a status bar is passed
    // over.
    if (!Statusbar())
        return;
    // Path mode is switched off first, so that only the states showing the project title can turn
    // it on and the fixed messages are not treated as file names.
    SetProgressPathMode(false);
    switch (ProjectState_) {
    case QORProject_NotOpen: SetProgressText(GetNotOpenText(0)); break;
    case QORProject_Open:
        SetProgressPathMode(IsProjectTextPath());
        SetProgressText(GetProjectTitle(0));
        break;
    case QORProject_Closing: ShowStatusText(GetClosingText(0), QORColorWindowText, false, false); break;
    // Two texts are shown at once here: the title as progress text and the opening message as
    // status text.
    case QORProject_Opening:
        SetProgressPathMode(IsProjectTextPath());
        SetProgressText(GetProjectTitle(0));
        ShowStatusText(GetOpeningText(0), QORColorWindowText, false, false);
        break;
    default: break;
    }
}

void TQORAppProjectForm::UpdateProjectManager()
{
    if (Terminating_ || !ProjectManager_)
        return;
    ProjectManager_->UpdateProjectView(ProjectFileName_, StateText(1), ProjectState_);
}

// ---- opening and closing -------------------------------------------------------------------

void TQORAppProjectForm::CheckOpenAbort()
{
    if (IsOpenAbortable())
        CheckEscAbort("<PLK>Czy anulować otwieranie projektu?<ENU>Should opening of the project be aborted?");
}

// Opens a project in place of the current one. The outcome is read from ProjectState: open on
// success, not open after a failure, and still open with the old project when the user refused to
// close it.
void TQORAppProjectForm::OpenProject(const std::string& fileName)
{
    const std::string expanded = ExpandRecentFileName(fileName);
    // Changed before any check, so even a request for the project already open moves the dialog
    // folder. FirstIdle saves and restores the folder for this reason.
    SetLastDialogDir(fs::path(expanded).parent_path().string());
    if (ProjectState_ == QORProject_Open && expanded == ProjectFileName_) {
        ShowMsgBox(GetAlreadyOpenText(), Tr("<PLK>Informacja<ENU>Information"), QORMB_OK | QORMB_IconInformation);
        return;
    }
    CloseProject();
    // CloseProject returns nothing; a refusal shows only in the state, which is then still open,
    // and the old project stays as it was.
    if (ProjectState_ != QORProject_NotOpen)
        return;
    TQORWaitCursor cursor;
    std::string error;
    bool failed = false;
    try {
        // The name has to be in place before the state changes, because the status bar and the
        // manager show it as soon as opening starts.
        ProjectFileName_ = expanded;
        SetProjectState(QORProject_Opening);
        if (LoadProject(expanded)) {
            // Noted before the settings are read. If reading them throws, NotedOpen_ is already
            // true and CloseProject can tell the recent list that the project is closed again.
            NoteProjectOpened();
            Prefs_.LastName = ProjectFileName_;
            LoadProjectSettings();
            SetProjectState(QORProject_Open);
            if (Prefs_.ShowManager)
                ShowProjectManager();
        } else {
            failed = true;
        }
    } catch (const EEscKeyPressed&) {
        // The error text stays empty, so an opening stopped with Esc closes without a message box,
        // just like a LoadProject that returns false.
        failed = true;
    } catch (const EInOutError& e) {
        failed = true;
        error = IOErrorText(e.ErrorCode());
    } catch (const std::exception& e) {
        failed = true;
        error = ExceptionMessage(e);
    }
    // Restored by hand so that the message box below does not appear under the wait cursor.
    cursor.Restore();
    if (!error.empty())
        ShowMsgBox(Tr("<PLK>Błąd otwarcia projektu.<ENU>Project open error.") + "\n\n" + error,
                   Tr("<PLK>Błąd<ENU>Error"), QORMB_OK | QORMB_IconExclamation);
    // After a failed load the state is still opening, so CloseProject asks nothing and saves no
    // project settings, but it does call ReleaseProject, which must therefore cope with a
    // half-loaded project.
    if (failed)
        CloseProject();
}

// Closes the project from whatever state it is in. When the user refuses, it returns with the
// state unchanged, so callers must check the state afterwards.
void TQORAppProjectForm::CloseProject()
{
    if (ProjectState_ == QORProject_NotOpen)
        return;
    // Only a fully open project asks, and the windows are closed only after CanCloseProject has
    // agreed. Either answer of false leaves the project open.
    if (ProjectState_ == QORProject_Open && !Terminating_ && (!CanCloseProject() || !CloseProjectWindows()))
        return;
    // Kept because the next state change overwrites it, and the steps below differ between a
    // project that was open and one that was still opening.
    const std::uint8_t entry = ProjectState_;
    TQORWaitCursor cursor;
    SetProjectState(QORProject_Closing);
    try {
        if (entry == QORProject_Open) {
            NoteProjectClosed();
            SaveProjectSettings();
        } else if (NotedOpen_) {
            // An open that failed after the project was noted opened: it is offered again.
            NoteProjectClosed();
        }
    } catch (const std::exception& e) {
        // The project still closes, but the user learns that what its settings keep (the
        // files it loads with it, among others) was not written.
        ShowErrorBox(ExceptionMessage(e));
    } catch (...) {
    }
    // An exception from the release is swallowed so that the state still reaches not open;
    // otherwise it would stay at closing, and closeEvent refuses to close the window in that
    // state.
    try {
        ReleaseProject();
    } catch (...) {
    }
    SetProjectState(QORProject_NotOpen);
}

// ---- project manager -----------------------------------------------------------------------

void TQORAppProjectForm::ShowProjectManager()
{
    if (!ProjectManager_) {
        ProjectManager_ = CreateProjectManager();
        // A new window has missed the earlier state changes, so it is filled at once.
        // CreateProjectManager may return null, as the base version does, and the update then does
        // nothing.
        UpdateProjectManager();
        return;
    }
    if (ProjectManager_->IsMinimizedChild()) {
        ProjectManager_->SetInitialState();
        if (QMdiSubWindow* sub = ProjectManager_->SubWindow())
            ProjectManager_->InitialMaximized() ? sub->showMaximized() : sub->showNormal();
        ActivateChild(ProjectManager_);
    } else {
        ActivateChild(ProjectManager_);
    }
}

void TQORAppProjectForm::CloseProjectManager()
{
    if (TQORProjectManagerForm* manager = ProjectManager_) {
        // Cleared before the window closes, so that nothing run during the closing finds the
        // manager through this pointer.
        ProjectManager_ = nullptr;
        manager->CloseWindow(false);
    }
}

void TQORAppProjectForm::HideProjectManager() { CloseProjectManager(); }

void TQORAppProjectForm::ToggleProjectManager()
{
    if (ProjectManager_)
        HideProjectManager();
    else
        ShowProjectManager();
    // Clicking a checkable action flips its mark by itself. The mark is set again from the
    // pointer, since the manager may not have been created.
    ProjectManagerToggleAction->setChecked(ProjectManager_ != nullptr);
}

void TQORAppProjectForm::ProjectManagerClosed() { ProjectManager_ = nullptr; }

// ---- recent files --------------------------------------------------------------------------

void TQORAppProjectForm::CreateRecents() { SetRecents(TQORRecents_Handler::CreateTwoLevel()); }

void TQORAppProjectForm::NoteFileClosed(const std::string& fileName)
{
    // Level 1 of the recent list holds documents; level 0, used by the two project methods below,
    // holds projects.
    if (Recents())
        Recents()->NoteFileClosed(1, fileName);
}

void TQORAppProjectForm::NoteFileOpened(const std::string& fileName)
{
    if (Recents())
        Recents()->NoteFileOpened(1, fileName);
}

void TQORAppProjectForm::NoteProjectOpened()
{
    // Set even when there is no recent list, because CloseProject relies on the flag alone after a
    // failed opening.
    NotedOpen_ = true;
    if (Recents())
        Recents()->NoteFileOpened(0, ExpandRecentFileName(ProjectFileName_));
}

void TQORAppProjectForm::NoteProjectClosed()
{
    NotedOpen_ = false;
    if (Recents())
        Recents()->NoteFileClosed(0, ExpandRecentFileName(ProjectFileName_));
}

// ---- settings ------------------------------------------------------------------------------

void TQORAppProjectForm::ReadSettings(IQORSettingsStore& store)
{
    TQORAppMDIForm::ReadSettings(store);
    QORWithSettingsKey(store, GetSettingsKey(), GetProjectSection(), true, [&] {
        const int autoOpen = store.ReadInteger("AutoOpen", 1);
        // The range is checked before the narrowing cast: a stored 3 becomes 1, and so does 256,
        // which the cast alone would have turned into 0.
        Prefs_.AutoOpen = static_cast<std::uint8_t>(autoOpen >= 0 && autoOpen <= 2 ? autoOpen : 1);
        Prefs_.GivenName = store.ReadString("GivenName", "");
        Prefs_.LastName = store.ReadString("LastName", "");
        Prefs_.ShowManager = store.ReadBool("ShowManager", true);
    });
}

void TQORAppProjectForm::WriteSettings(IQORSettingsStore& store)
{
    TQORAppMDIForm::WriteSettings(store);
    QORWithSettingsKey(store, GetSettingsKey(), GetProjectSection(), true, [&] {
        store.WriteInteger("AutoOpen", Prefs_.AutoOpen);
        store.WriteString("GivenName", Prefs_.GivenName);
        store.WriteString("LastName", Prefs_.LastName);
        store.WriteBool("ShowManager", Prefs_.ShowManager);
    });
}

IQORSettingsStorePtr TQORAppProjectForm::CreateProjectSettingsStore() { return CreateSettingsStore(); }

void TQORAppProjectForm::LoadProjectSettings()
{
    if (!UsesProjectSettings())
        return;
    // A settings folder that cannot be written does not stop the project from opening.
    if (IQORSettingsStorePtr store = CreateProjectSettingsStore()) {
        TQORReadingSettingsStore reading(store);
        ReadProjectSettings(reading);
    }
}

// An exception from the store is passed on to CloseProject, which shows it and goes on closing.
void TQORAppProjectForm::SaveProjectSettings()
{
    if (!UsesProjectSettings())
        return;
    if (IQORSettingsStorePtr store = CreateProjectSettingsStore())
        WriteProjectSettings(*store);
}

// ---- first idle, language, idle ------------------------------------------------------------

void TQORAppProjectForm::FirstIdle()
{
    TQORAppMDIForm::FirstIdle();
    // The window may have been closed during the base steps, and no project should be opened after
    // that.
    if (Terminating_)
        return;
    // Arguments on the command line suppress the automatic opening, whatever the preference says.
    if (GetCommandLineArgs().empty() && Prefs_.AutoOpen != 0) {
        const std::string savedDir = GetLastDialogDir();
        if (Prefs_.AutoOpen == 1 && !Prefs_.LastName.empty())
            OpenProject(Prefs_.LastName);
        else if (Prefs_.AutoOpen == 2 && !Prefs_.GivenName.empty())
            OpenProject(Prefs_.GivenName);
        SetLastDialogDir(savedDir);
    }
    // The manager is shown even when no project was opened. If OpenProject has already created it,
    // this call only brings it to the front.
    if (Prefs_.ShowManager) {
        ShowProjectManager();
        QCoreApplication::processEvents();
    }
}

void TQORAppProjectForm::LanguageChanged()
{
    TQORAppMDIForm::LanguageChanged();
    UpdateProjectStatus();
    UpdateProjectManager();
    // The manager's header shows the survey's texts, set again only now.
    GrowChildrenToContents();
}

void TQORAppProjectForm::ApplicationEventsIdle()
{
    TQORAppMDIForm::ApplicationEventsIdle();
    ProjectCloseAction->setEnabled(ProjectState_ == QORProject_Open);
    TQORChildMDIForm* active = ActiveChild();
    const bool managerActive = ProjectManager_ && active == ProjectManager_.data();
    // Showing is offered unless the manager is already active and not minimised. With no manager,
    // managerActive is false and the pointer is not followed.
    ProjectManagerShowAction->setEnabled(!managerActive || ProjectManager_->IsMinimizedChild());
    ProjectManagerHideAction->setEnabled(managerActive);
    ProjectManagerToggleAction->setChecked(ProjectManager_ != nullptr);
}

// ---- events --------------------------------------------------------------------------------

void TQORAppProjectForm::closeEvent(QCloseEvent* event)
{
    if (ProjectState_ == QORProject_NotOpen && Prefs_.AutoOpen == 1)
        Prefs_.LastName.clear(); // closed before the end: not re-opened at the next start
    // Refused until every question is answered: a question that fails (a file that cannot be
    // written) keeps the window open, whereas an event left accepted would close it unasked.
    event->ignore();
    if (ProjectState_ == QORProject_Closing || ProjectState_ == QORProject_Opening ||
        (ProjectState_ == QORProject_Open && !CanCloseProject()))
        return;
    // Accepted again before the base step, which may still refuse. Only an event that comes back
    // accepted marks the program as terminating, and FormDestroy then closes the project without
    // repeating the question asked here.
    event->accept();
    TQORAppMDIForm::closeEvent(event);
    if (event->isAccepted())
        Terminating_ = true;
}

void TQORAppProjectForm::resizeEvent(QResizeEvent* event)
{
    TQORAppMDIForm::resizeEvent(event);
    UpdateProjectStatus();
}
