#pragma once
// The main window of an application that works on one project at a time (here the open
// survey): opening and closing the project through four states (0 not open, 1 open, 2
// closing, 3 opening), the state in the status bar and in the project manager window, the
// project re-opened at start-up, settings of the project, and recent files on two levels
// (projects and documents).
#include "framework/gui/app_mdi_form.h"
#include "framework/gui/child_mdi.h"

#include <QPointer>

#include <cstdint>
#include <string>

struct TQORProjectPrefs {
    std::uint8_t AutoOpen = 1; // 0 nothing, 1 the last project, 2 the given one
    std::string GivenName;
    std::string LastName;
    bool ShowManager = true;
};

constexpr std::uint8_t QORProject_NotOpen = 0;
constexpr std::uint8_t QORProject_Open = 1;
constexpr std::uint8_t QORProject_Closing = 2;
constexpr std::uint8_t QORProject_Opening = 3;

// The child window that shows the project; the application derives its own.
class TQORProjectManagerForm : public TQORChildMDIForm {
    Q_OBJECT
public:
    explicit TQORProjectManagerForm(QWidget* parent = nullptr);
    ~TQORProjectManagerForm() override;

    virtual void UpdateProjectView(const std::string& fileName, const std::string& text, int state)
    {
        (void)fileName;
        (void)text;
        (void)state;
    }
};

class TQORAppProjectForm : public TQORAppMDIForm {
    Q_OBJECT
public:
    TQORAppProjectForm();
    ~TQORAppProjectForm() override;

    // The MDI creation, then the not-open state shown.
    void FormCreate();
    // Closes the open project (without questions) before the settings are saved.
    void FormDestroy() override;

    void FirstIdle() override;
    void LanguageChanged() override;
    void ApplicationEventsIdle() override;
    void CreateRecents() override;
    void NoteFileClosed(const std::string& fileName) override;
    void NoteFileOpened(const std::string& fileName) override;
    void ReadSettings(IQORSettingsStore& store) override;
    void WriteSettings(IQORSettingsStore& store) override;

    virtual bool IsProjectTextPath() const { return true; }
    virtual std::string GetAlreadyOpenText() const;
    virtual void CloseProject();
    // Closes the project's document windows; false when one stays open.
    virtual bool CloseProjectWindows() { return true; }
    virtual bool CanCloseProject() { return true; }
    virtual void ReleaseProject() = 0;
    // Opens the project; whether it was opened.
    virtual bool LoadProject(const std::string& fileName) = 0;
    virtual void OpenProjectDialog() {}
    // For LoadProject to call between its steps: Esc asks whether to stop opening.
    virtual void CheckOpenAbort();
    virtual bool IsOpenAbortable() const { return true; }
    virtual std::string GetNotOpenText(int kind) const;
    virtual std::string GetClosingText(int kind) const;
    virtual std::string GetProjectTitle(int kind) const;
    virtual std::string GetOpeningText(int kind) const;
    virtual TQORProjectManagerForm* CreateProjectManager() { return nullptr; }
    virtual void CloseProjectManager();
    virtual void HideProjectManager();
    virtual void UpdateProjectManager();
    virtual void ShowProjectManager();
    virtual void ToggleProjectManager();
    virtual void NoteProjectOpened();
    virtual void NoteProjectClosed();
    virtual void ReadProjectSettings(IQORSettingsStore& store) { (void)store; }
    virtual void WriteProjectSettings(IQORSettingsStore& store) { (void)store; }
    virtual IQORSettingsStorePtr CreateProjectSettingsStore();
    virtual std::string GetProjectSettingsKey() const { return GetSettingsKey(); }
    virtual void LoadProjectSettings();
    virtual bool UsesProjectSettings() const { return true; }
    virtual void SaveProjectSettings();
    virtual void SetProjectState(std::uint8_t state);
    virtual void UpdateProjectStatus();
    virtual std::string GetProjectSection() const { return "Project"; }
    virtual void ProjectManagerClosed();
    virtual void OpenProject(const std::string& fileName);

    std::uint8_t ProjectState() const { return ProjectState_; }
    const std::string& ProjectFileName() const { return ProjectFileName_; }
    TQORProjectPrefs& ProjectPrefs() { return Prefs_; }
    TQORProjectManagerForm* ProjectManager() const { return ProjectManager_; }
    // Set once the main window's close has been accepted.
    bool IsTerminating() const { return Terminating_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    QAction* ProjectOpenAction;
    QAction* ProjectCloseAction;
    QAction* ProjectManagerShowAction;
    QAction* ProjectManagerHideAction;
    QAction* ProjectManagerToggleAction;

private:
    std::string StateText(int kind) const;

    std::uint8_t ProjectState_ = QORProject_NotOpen;
    QPointer<TQORProjectManagerForm> ProjectManager_;
    std::string ProjectFileName_;
    TQORProjectPrefs Prefs_;
    bool Terminating_ = false;
    bool NotedOpen_ = false;
    bool ProjectDestroyed_ = false;
};

// The hour-glass for the life of the object (or until Restore).
class TQORWaitCursor {
public:
    TQORWaitCursor();
    ~TQORWaitCursor() { Restore(); }
    TQORWaitCursor(const TQORWaitCursor&) = delete;
    TQORWaitCursor& operator=(const TQORWaitCursor&) = delete;
    void Restore();

private:
    bool Active_ = false;
};
