#pragma once
// The three base levels of every editor of a read/write object:
// - TMURRWObjectPanel_Frame: any read/write object, with the optional name panel;
// - TMURParPanel_Frame: an analysis parameter, with the wizard header, the selection hooks and
//   the remembered layout;
// - TMURParPanelWithTabs_Frame: the Available and Selected pages with the central Add/Delete
//   and Clear buttons and the search bar.
// A pane is made by its metaclass (pane_class.h): the constructor stores the edited object
// before anything else, then FormCreate and PaneCreate run the creation steps of every level.
#include "framework/gui/pane.h"
#include "panes/pane_class.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QVBoxLayout;
class TMURLastParDlgLayout;
class TMURPar;
class TMURRWObject;
class TMUZModule;

class TMURRWObjectPanel_Frame : public TQORPaneForm {
    Q_OBJECT
public:
    TMURRWObjectPanel_Frame(QWidget* owner, TMURRWObject& object);

    virtual const TMURPaneClass& PaneClassType() const = 0;

    // The creation step of the level; every level calls the inherited one first.
    virtual void PaneCreate();
    // Lays the controls out; on every resize and when the pane is shown. Nothing here.
    virtual void ArrangeControls();
    // Writes the controls into the object: here the trimmed name edit becomes the name of an
    // object with an editable name, unless it is blank.
    virtual void SaveToObject();
    virtual bool CanAccept();
    virtual bool CanCancel();
    // CanAccept and the object holds a choice.
    virtual bool CanSave();
    // Shows the object: here the name panel and the name of an object with an editable name.
    virtual void LoadFromObject();
    // Whether the host dialog may close now; true here.
    virtual bool CanClose();
    // Whether the host dialog may close now with the result (the dialogs' modal results);
    // CanClose here.
    virtual bool CanCloseWithResult(int result);

    // The object is marked modified.
    void SetModified();
    // Runs the show step unless it ran since the pane was made.
    void EnsureShown();

    TMURRWObject& Object() const { return Object_; }
    // Set by the host dialog: asks it to accept as if OK were pressed.
    std::function<void()> OnAcceptRequest;
    // The help topic the host dialog shows for the pane.
    std::string HelpKeyword;

    QFrame* NamePanel;
    QLabel* NameLabel;
    QLineEdit* NameEdit;
    QFrame* NameBevel;

protected:
    // The show step: ArrangeControls; levels add to it and call the inherited one.
    virtual void PaneShow();
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void SetTexts() override;

    // The pane's panels from top to bottom; levels append theirs.
    QVBoxLayout* PaneLayout;

private:
    TMURRWObject& Object_;
    bool ShowDone_ = false;
};

class TMURParPanel_Frame : public TMURRWObjectPanel_Frame {
    Q_OBJECT
public:
    TMURParPanel_Frame(QWidget* owner, TMURRWObject& object);

    // The header shows the parameter's wizard hint, hidden without one.
    void PaneCreate() override;
    void ArrangeControls() override;

    // Empties the parameter's choice; nothing here.
    virtual void ClearSelection();
    // Removes what is marked on the Selected side; nothing here.
    virtual void DeleteSelected();
    // (Re)builds the available items with the search text applied; nothing here.
    virtual void FillAvailable();
    // Adds what is marked on the Available side; nothing here.
    virtual void AddSelected();
    // Stores the layout choices in the remembered layout; nothing here.
    virtual void SaveLastLayout();
    // Re-applies them; nothing here.
    virtual void RestoreLastLayout();

    TMURPar& GetPar() const;
    // With ask, first the question "Clear current choice?" and nothing unless Yes; then
    // ClearSelection.
    void ClearChoice(bool ask);
    // The remembered layout of (this pane's class, the parameter's class) for the survey the
    // parameter belongs to.
    TMURLastParDlgLayout& GetLastLayout() const;

    QFrame* WizHeaderPanel;
    QFrame* WizHeaderInnerPanel;
    QLabel* WizHeaderLabel;
    QFrame* WizHeaderBevel;
};

class TMURParPanelWithTabs_Frame : public TMURParPanel_Frame {
    Q_OBJECT
public:
    TMURParPanelWithTabs_Frame(QWidget* owner, TMURRWObject& object);
    // Stops listening to the application's focus changes before the pane's parts go.
    ~TMURParPanelWithTabs_Frame() override;

    // The search action is offered only for survey files of version 6 on; the focus of the
    // application decides which side is active.
    void PaneCreate() override;
    // The two pages share the width left by the central panel; the buttons sit around the
    // central panel's middle.
    void ArrangeControls() override;
    void ApplicationEventsIdle() override;

    virtual bool CanAdd();
    virtual bool CanClear();
    virtual bool CanDelete();
    // Rebuilds the available items after the search text or the folder filter changed;
    // nothing here.
    virtual void RefreshAvailable();
    // Caption and enabling of the central button, enabling of Clear.
    virtual void UpdateButtons();

    // The trimmed search text while the search action is checked, else empty.
    std::string GetSearchText() const;
    bool SelectedSideActive() const { return SelectedSideActive_; }

    QFrame* Main_Panel;
    QTabWidget* Available_PageControl;
    QWidget* Available_TabSheet;
    QFrame* AvailablePanel;
    QToolButton* SearchToolButton;
    QComboBox* SearchComboBox;
    QToolButton* FoldersToolButton;
    QFrame* AddDelClearButtons_Panel;
    QPushButton* AddDel_Button;
    QPushButton* Clear_Button;
    QTabWidget* Selected_PageControl;
    QWidget* Selected_TabSheet;
    QAction* ParSearchAction;

protected:
    // The available items first, then the inherited show step.
    void PaneShow() override;
    void SetTexts() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The two pages are never narrower than this: the pane asks the central panel's width
    // beside them as its own minimum width.
    void SetMinimumPageWidth(int width);

    // Where subclasses put their views: below the search bar of the Available page, and on
    // the Selected page.
    QVBoxLayout* AvailableLayout;
    QVBoxLayout* SelectedLayout;

private:
    void FocusChanged(QWidget* now);
    void SearchTextChanged();

    bool SelectedSideActive_ = false;
    QMetaObject::Connection FocusConnection_;
};

// The module (folder) nodes of a question tree that the user left open, kept across the
// rebuilds of the tree after a search.
struct TMURExpandedNodes {
    std::vector<std::pair<TMUZModule*, bool>> Modules;
    bool Restoring = false;

    // Unless a restore runs: one pair per node of a module, in node order, expanded or
    // childless.
    void SaveExpandedModules(const QTreeWidget* tree);
    // The expanded state of each module node from the first pair of its module; nodes of
    // modules without a pair are left alone. Nothing when no pair is kept.
    void RestoreExpandedModules(QTreeWidget* tree);
};
