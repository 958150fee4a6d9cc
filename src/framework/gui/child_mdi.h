#pragma once
// The windows that live inside the multiple-document main window: TQORChildMDIForm, the base of
// every such window, and TQORChildFileForm, a window that shows a document kept in a file
// (file name and modified state in the caption, untitled numbering, save, save as, reopen, a
// backup of the old file when saving and a watch on the file's time stamp).
//
// A child is made with CreateChildForm: the constructor builds its widgets, the creation step
// puts it into the main window's MDI area (when the main window is a TQORAppMDIForm) and
// registers it. Closing the window runs its close query and then frees it.
#include "framework/gui/form.h"

#include <QList>
#include <QWidget>

#include <filesystem>
#include <string>

class QAction;
class QMdiSubWindow;
class TQORAppMDIForm;

// The main window when it is a multiple-document one, else none.
TQORAppMDIForm* GetMainMDIForm();

class TQORChildMDIForm : public QWidget, public TQORFormForm {
    Q_OBJECT
public:
    explicit TQORChildMDIForm(QWidget* parent = nullptr);
    ~TQORChildMDIForm() override;

    // The base form's creation, then the window placed into the MDI area, SetInitialState,
    // RegisterWithMain and the window shown.
    void FormCreate();

    virtual void UnregisterFromMain();
    virtual void RegisterWithMain();
    virtual void MergeActions();
    virtual void UnmergeActions();
    // Maximised when the main window has no active child or its active child is maximised,
    // normal otherwise.
    virtual void SetInitialState();
    // Whether the window may close; asks the user where needed.
    virtual bool CloseQuery() { return true; }
    // The window became active in the main window: its actions are merged.
    virtual void Activated();
    // The window stopped being active: its actions are unmerged.
    virtual void Deactivated();
    // Lets the window set the states of its actions before the main window copies them.
    virtual void UpdateChildActions() {}
    // Takes what is still being typed in an open editor of the window into its document, as
    // leaving the editor would. Commands given from a menu, a shortcut or a tool button take
    // no focus from the editor, so whatever reads or writes the whole document calls this
    // first. Nothing here.
    virtual void CommitPendingEdits() {}

    // Closes the window; with query false its close query is taken as already answered.
    bool CloseWindow(bool query = true);
    // Shows the window: a minimised one is restored, any other brought to the front.
    void ActivateWindow();

    // The MDI sub-window that holds this window (none outside an MDI main window).
    QMdiSubWindow* SubWindow() const;
    bool IsMinimizedChild() const;
    bool IsMaximizedChild() const;
    const QList<QAction*>& ChildActionList() const { return ChildActions_; }
    bool InitialMaximized() const { return InitialMaximized_; }

    QAction* FileCloseAction;
    QAction* FilePageSetupAction;
    QAction* FilePrinterSetupAction;
    QAction* FilePrintPreviewAction;
    QAction* FilePrintAction;

protected:
    // A new action of the window's action list, named and categorised; the main window shows
    // its shortcut, so the child action has none.
    QAction* AddChildAction(const char* name, const char* category);
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // Unmerge and unregister, once.
    void ChildDestroy();

    QList<QAction*> ChildActions_;
    bool InitialMaximized_ = true;
    bool Registered_ = false;
    bool Destroyed_ = false;
    bool QueryAnswered_ = false;
};

// Constructs a child window and runs its creation step while the main window does not repaint
// (repainting comes back on every path). The window is owned by its MDI sub-window (or, outside
// an MDI main window, frees itself when closed).
template <class F, class... A>
F* CreateChildForm(A&&... args);

class TQORChildFileForm : public TQORChildMDIForm {
    Q_OBJECT
public:
    explicit TQORChildFileForm(QWidget* parent = nullptr);

    void SetTexts() override;
    void FirstIdle() override;
    // The base steps, then an untitled window takes its name in the new language.
    void LanguageChanged() override;
    void Activated() override;
    // A modified window asks whether to save (or saves itself, see AutoSaveOnClose).
    bool CloseQuery() override;

    // The caption: the file name, followed by "(modified)" when modified.
    virtual void UpdateCaption();
    virtual bool WantsBackup() const { return true; }
    // The save dialog's default extension (without the dot); none here.
    virtual std::string GetDefaultExt() const { return {}; }
    // Whether Save As refuses a file that another window shows.
    virtual bool RefuseOpenTarget() const { return true; }
    // Reads the document from the file.
    virtual void LoadFromFile(const std::string& fileName) { (void)fileName; }
    virtual bool GetModified() const { return Modified_; }
    virtual void SetModified(bool modified);
    virtual std::string GetFileName() const { return FileName_; }
    virtual void SetFileName(const std::string& fileName);
    virtual bool GetUntitled() const { return Untitled_; }
    virtual void SetUntitled(bool untitled) { Untitled_ = untitled; }
    // After a successful save: not modified, the file's time stored.
    virtual void FileSaved();
    virtual std::string GetFileFilter() const { return {}; }
    virtual std::string GetSaveTitle() const;
    // Whether a modified titled window is saved without asking when it closes.
    virtual bool AutoSaveOnClose() const { return false; }
    // Whether the file's time stamp is watched.
    virtual bool WatchFileTime() const { return false; }
    virtual void StoreFileTime();
    // Untitled with the number; the name "NoName <number>" in the current language.
    virtual void MakeUntitled(int number);
    virtual void OpenFile(const std::string& fileName);
    virtual void Reopen();
    // Writes the document through a temporary file in the target's folder that replaces the
    // file only when it was written whole (the old contents kept as the backup when
    // WantsBackup). A failure is shown in the error box and the window stays modified.
    // Whether the document was saved.
    virtual bool Save();
    // Asks for a new name and saves under it; a failed save keeps the old name.
    virtual bool SaveAs();
    // Writes the document into the file of the given name (the temporary file of a save).
    virtual void SaveToFile(const std::string& fileName) { (void)fileName; }
    // Offers to reload the file when its time stamp is later than the stored one.
    virtual void CheckFileTime();

    int UntitledNumber() const { return UntitledNumber_; }

    QAction* FileReopenAction;
    QAction* FileSaveAction;
    QAction* FileSaveAsAction;
    QAction* FileExportAction;

private:
    std::string FileName_;
    bool Modified_ = false;
    bool Untitled_ = false;
    int UntitledNumber_ = 0;
    bool HasFileTime_ = false;
    std::filesystem::file_time_type FileTime_{};
};

// The number of MDI children of the main window, of the class F (all with QWidget).
int CountMDIChildren(bool (*isOfClass)(QWidget*) = nullptr);
template <class F>
int CountMDIChildrenOf()
{
    return CountMDIChildren([](QWidget* w) { return dynamic_cast<F*>(w) != nullptr; });
}
// The number of MDI children that are modified file windows.
int CountModifiedFileWindows();
// Whether the form is a file window that is modified.
bool IsModifiedFileWindow(QWidget* form);

// ---- template definitions ------------------------------------------------------------------

class TQORMainRedrawLock {
public:
    TQORMainRedrawLock();
    ~TQORMainRedrawLock();
    TQORMainRedrawLock(const TQORMainRedrawLock&) = delete;
    TQORMainRedrawLock& operator=(const TQORMainRedrawLock&) = delete;

private:
    QWidget* Main_ = nullptr;
    bool WasEnabled_ = true;
};

// Frees a child whose creation step failed, with its sub-window.
void DiscardChildForm(TQORChildMDIForm* form);

template <class F, class... A>
F* CreateChildForm(A&&... args)
{
    TQORMainRedrawLock lock;
    F* form = new F(std::forward<A>(args)...);
    try {
        form->FormCreate();
    } catch (...) {
        DiscardChildForm(form);
        throw;
    }
    return form;
}
