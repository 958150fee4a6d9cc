#pragma once
// Panes: forms embedded in another window as child widgets (the status bar, the toolbar, the
// master and detail panes), and the helpers that put actions and menus on tool buttons.
#include "framework/gui/form.h"

#include <QFrame>

class QAction;
class QMenu;
class QToolButton;

// The base of all panes: a borderless form that lives inside another window.
class TQORPaneForm : public QFrame, public TQORFormForm {
    Q_OBJECT
public:
    explicit TQORPaneForm(QWidget* parent = nullptr);
};

// The main window's empty toolbar frame; the application adds its tool buttons to the inner
// panel's layout.
class TQORToolbar_Frame : public TQORPaneForm {
    Q_OBJECT
public:
    explicit TQORToolbar_Frame(QWidget* parent = nullptr);

    QFrame* MainPanel() const { return Main_Panel_; }
    QFrame* InnerPanel() const { return Inner_Panel_; }

private:
    QFrame* Main_Panel_;
    QFrame* Inner_Panel_;
};

// Binds the action to the button (clicks trigger it, its state and hints follow it) while the
// button keeps its own icon, also after the action changes, and shows no text.
void BindToolButton(QToolButton* button, QAction* action);
// Makes the menu the button's drop-down menu.
void SetToolButtonMenu(QToolButton* button, QMenu* menu);
