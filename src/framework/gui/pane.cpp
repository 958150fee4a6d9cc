/*
 * Builds the frames that panes and the toolbar stand in, and ties actions and menus to tool
 * buttons. The toolbar nests an inner panel in a sunken main panel; Qt parents own all of them.
 */
#include "framework/gui/pane.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

// The QFrame base is constructed first, so the form base receives a reference to a finished
// widget.
TQORPaneForm::TQORPaneForm(QWidget* parent) : QFrame(parent, Qt::Widget), TQORFormForm(static_cast<QWidget&>(*this))
{
    setFrameShape(QFrame::NoFrame);
}

TQORToolbar_Frame::TQORToolbar_Frame(QWidget* parent) : TQORPaneForm(parent)
{
    setObjectName("QORToolbar_Frame");
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Main_Panel_ = new QFrame(this);
    Main_Panel_->setObjectName("Main_Panel");
    Main_Panel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    outer->addWidget(Main_Panel_);
    auto* mainLayout = new QHBoxLayout(Main_Panel_);
    mainLayout->setContentsMargins(1, 1, 1, 1);
    Inner_Panel_ = new QFrame(Main_Panel_);
    Inner_Panel_->setObjectName("Inner_Panel");
    mainLayout->addWidget(Inner_Panel_);
    auto* innerLayout = new QHBoxLayout(Inner_Panel_);
    innerLayout->setContentsMargins(0, 0, 0, 0);
    innerLayout->setSpacing(0);
    innerLayout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void BindToolButton(QToolButton* button, QAction* action)
{
    if (!button || !action)
        return;
    // Read before setDefaultAction, which overwrites the button's icon with the action's.
    const QIcon own = button->icon();
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setIcon(own);
    // The button copies the action's icon whenever the action changes; the button is told
    // before the action's changed signal runs, so the own icon is put back here.
    QObject::connect(action, &QAction::changed, button, [button, own] {
        if (button->defaultAction() && button->icon().cacheKey() != own.cacheKey())
            button->setIcon(own);
    });
}

void SetToolButtonMenu(QToolButton* button, QMenu* menu)
{
    if (!button)
        return;
    button->setMenu(menu);
    // Only the arrow part opens the menu; a click on the rest still triggers the button's action.
    button->setPopupMode(QToolButton::MenuButtonPopup);
}
