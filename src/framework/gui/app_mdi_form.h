#pragma once
// The multiple-document main window: the child windows live in a QMdiArea; the form keeps its
// own order of them (used by Ctrl+Tab, Ctrl+Shift+Tab and the window tab bar), merges the
// actions of the active child into its menus and toolbar by action name, builds the Window
// menu, refuses to open a file twice and asks every child before the program closes.
#include "framework/gui/app_gui_form.h"
#include "framework/gui/pane.h"

#include <QHash>
#include <QList>
#include <QPointer>

class QMdiArea;
class QMdiSubWindow;
class QTabBar;
class TQORChildFileForm;
class TQORChildMDIForm;

// The window tab bar: one tab per child window in the main window's order, the active one
// selected; clicking a tab activates its window, dragging a tab moves its window in the order.
class TQORToolbarMDIChildListPane : public TQORToolbar_Frame {
    Q_OBJECT
public:
    explicit TQORToolbarMDIChildListPane(QWidget* parent = nullptr);

    void LanguageChanged() override;
    // Brings the tabs in step with the main window's children; with none, the single tab
    // "No windows".
    void UpdateTabs();

    QTabBar* TabControl;

private:
    void TabSelected(int index);
    void TabMoved(int from, int to);

    bool Updating_ = false;
};

class TQORAppMDIForm : public TQORAppGUIForm {
    Q_OBJECT
public:
    TQORAppMDIForm();
    ~TQORAppMDIForm() override;

    // The base creation, then the Window menu.
    void FormCreate();

    void SetTexts() override;
    // Every child action unbound, the base first-idle steps, then AfterFirstIdle.
    void FirstIdle() override;
    // The base steps, then every child window and the tab bar.
    void LanguageChanged() override;
    // The base idle step, then the child actions' states and the tabs.
    void ApplicationEventsIdle() override;
    bool AcceptsDroppedFiles() const override { return true; }
    // A file that a window shows already is not opened again: the user is asked whether to go
    // to its window (Cancel sets abort).
    void OpenFile(const std::string& fileName, bool& abort) override;
    void ReadSettings(IQORSettingsStore& store) override;
    void WriteSettings(IQORSettingsStore& store) override;
    void SetupTopBars() override;
    void CheckFileTimes() override;

    virtual void UnbindChildAction(QAction* mainAction);
    virtual void BindChildAction(QAction* mainAction, QAction* childAction);
    virtual void ExecuteChildAction(QAction* mainAction);
    virtual TQORToolbarMDIChildListPane* CreateChildListToolbar();
    virtual void SetupChildListToolbar();
    virtual bool ShowChildListToolbarByDefault() const { return true; }
    virtual void UpdateWindowActions();
    virtual void ShowWindowList();
    virtual void CreateWindowMenu();
    virtual void AfterFirstIdle() {}
    virtual void WindowMenuClick();
    virtual bool UsesViewMenu() const { return false; }
    virtual void ActivateNextChild();
    virtual void ActivatePrevChild();
    virtual void UnregisterChild(TQORChildMDIForm* child);
    virtual void RegisterChild(TQORChildMDIForm* child);
    virtual int NextUntitledNumber();
    virtual void MergeChildActions(const QList<QAction*>& childActions);
    virtual void UnmergeChildActions();
    virtual TQORChildFileForm* FindChildByFileName(const std::string& fileName) const;

    // The state of a bound main child action follows its child action.
    void ChildActionListUpdate(QAction* mainAction);
    // ChildActionListUpdate of every main child action, after the active child updated its own.
    void UpdateChildActions();
    // Restores a minimised child, else brings it to the front.
    void ActivateChild(TQORChildMDIForm* child);
    // The children that are not minimised in rows (horizontal) or columns (vertical).
    void TileChildren(Qt::Orientation orientation);
    // The minimised children lined up along the bottom of the area.
    void ArrangeIcons();
    // Moves a child in the order list.
    void MoveChild(int from, int to);

    QMdiArea* MDIArea() const { return MDIArea_; }
    const QList<TQORChildMDIForm*>& ChildOrder() const { return ChildOrder_; }
    // Every child window of the MDI area, in the order list's order.
    QList<TQORChildMDIForm*> MDIChildren() const;
    TQORChildMDIForm* ActiveChild() const;
    TQORToolbarMDIChildListPane* ChildListToolbar() const { return ChildListToolbar_; }
    QMenu* WindowMenu() const { return WindowMenu_; }
    // The child action bound to the main action, or none.
    QAction* BoundChildAction(QAction* mainAction) const;
    const QList<QAction*>& MainChildActions() const { return ChildActionList_; }

    // Called by a child window that is freed without closing.
    void ForgetChild(TQORChildMDIForm* child);
    // Called by a child window that stops being active (it was closed): its actions are
    // unmerged when they are the merged ones.
    void ChildDeactivating(TQORChildMDIForm* child);

protected:
    // A main action carried out by the active child's action of the same name (for a
    // descendant's own menus); unbound it stays disabled.
    QAction* AddMainChildAction(const char* name, const char* category, QKeySequence shortcut = {});
    // Widens and heightens each child window (neither maximized nor minimized) that is smaller
    // than its contents need, so that captions made longer by a language switch show whole.
    void GrowChildrenToContents();

    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    QAction* WindowArrangeAction;
    QAction* WindowCascadeAction;
    QAction* WindowListAction;
    QAction* WindowNextAction;
    QAction* WindowPrevAction;
    QAction* WindowTileHorizAction;
    QAction* WindowTileVertAction;
    QAction* FileNewAction;
    QAction* FileOpenAction;
    QAction* FileImportAction;
    QAction* FileSaveAllAction;
    QAction* FileCloseAllAction;
    QAction* ToolbarMDIChildListToggleAction;
    QAction* FileSaveAction;
    QAction* FileSaveAsAction;
    QAction* FileExportAction;
    QAction* FilePageSetupAction;
    QAction* FilePrinterSetupAction;
    QAction* FilePrintPreviewAction;
    QAction* FilePrintAction;
    QAction* FileCloseAction;

private:
    QAction* NewMDIAction(const char* name, const char* category, QKeySequence shortcut = {});
    void SubWindowActivated(QMdiSubWindow* window);
    void ShowListDialog(int mode);
    void ToggleChildListToolbar();
    void FillWindowMenuList();
    void ConnectMenus();

    QMdiArea* MDIArea_ = nullptr;
    QList<TQORChildMDIForm*> ChildOrder_;
    QList<QAction*> ChildActionList_;
    QHash<QAction*, QPointer<QAction>> Bound_;
    QPointer<TQORChildMDIForm> CurrentChild_;
    int UntitledCounter_ = 0;
    TQORToolbarMDIChildListPane* ChildListToolbar_ = nullptr;
    QMenu* WindowMenu_ = nullptr;
    QList<QAction*> WindowListItems_;
    QList<QPointer<QMenu>> ConnectedMenus_;
    bool ChildListVisible_ = true;
    bool ClosingAll_ = false;
};
