/*
 * Builds the frame shared by the modal dialogs and keeps its three buttons in step with three
 * actions. The actions hold the state: captions, visibility and shortcuts are set on them, and the
 * buttons copy each change through BindPushButton. A click travels the other way, from button to
 * action to accept(), reject() or ShowHelp(). The constructor sets no captions, so SetTexts() has
 * to run before the dialog is shown. On the first showing the focus moves from the button panel
 * into the main panel.
 */
#include "framework/gui/dialog_form.h"

#include "framework/lang.h"
#include "framework/gui/app_gui_form.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

} // namespace

void BindPushButton(QPushButton* button, QAction* action)
{
    // With either pointer null nothing is bound and the button keeps its own state.
    if (!button || !action)
        return;
    auto sync = [button, action] {
        button->setText(action->text());
        button->setEnabled(action->isEnabled());
        button->setVisible(action->isVisible());
        button->setToolTip(action->toolTip());
    };
    // The changed signal reports only later changes, so the present state is copied once by hand.
    sync();
    // The button is the context object here and the action in the next connection, so neither
    // lambda can run after the object it belongs to is gone.
    QObject::connect(action, &QAction::changed, button, sync);
    QObject::connect(button, &QPushButton::clicked, action, [action] { action->trigger(); });
}

TQORDialogForm::TQORDialogForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                         Qt::WindowCloseButtonHint),
      TQORFormForm(static_cast<QWidget&>(*this))
{
    setObjectName("QORDialogForm");
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    MainPanel = new QFrame(this);
    MainPanel->setObjectName("MainPanel");
    MainPanel->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(MainPanel, 1);

    ButtonPanel = new QFrame(this);
    ButtonPanel->setObjectName("ButtonPanel");
    // The height is the sum of the parts laid out below: 2 for the bevel, 4 and 2 for the margins,
    // 25 for the buttons, 33 in all.
    ButtonPanel->setFixedHeight(33);
    auto* buttonsOuter = new QVBoxLayout(ButtonPanel);
    buttonsOuter->setContentsMargins(0, 0, 0, 0);
    buttonsOuter->setSpacing(0);
    auto* bevel = new QFrame(ButtonPanel);
    bevel->setObjectName("ButtonBevel");
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setFixedHeight(2);
    buttonsOuter->addWidget(bevel);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(4, 4, 4, 2);
    buttons->addStretch(1);
    buttonsOuter->addLayout(buttons);
    layout->addWidget(ButtonPanel);

    auto button = [&](const char* name) {
        auto* b = new QPushButton(ButtonPanel);
        b->setObjectName(name);
        b->setFixedSize(75, 25);
        // Buttons in a QDialog are auto-default unless told otherwise, and a focused one would
        // then take Enter from AcceptButton.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    AcceptButton = button("AcceptButton");
    CancelButton = button("CancelButton");
    HelpButton = button("HelpButton");
    AcceptButton->setDefault(true);

    auto action = [&](const char* name, QKeySequence shortcut = {}) {
        auto* a = new QAction(this);
        a->setObjectName(name);
        a->setShortcut(shortcut);
        // The shortcut works while the focus is in the dialog or a child of it, which also
        // requires the action to be added to the dialog.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        return a;
    };
    HelpAction = action("HelpAction", QKeySequence(Qt::Key_F1));
    AcceptAction = action("AcceptAction");
    CancelAction = action("CancelAction");
    connect(AcceptAction, &QAction::triggered, this, [this] { accept(); });
    connect(CancelAction, &QAction::triggered, this, [this] { reject(); });
    connect(HelpAction, &QAction::triggered, this, [this] { ShowHelp(); });
    BindPushButton(AcceptButton, AcceptAction);
    BindPushButton(CancelButton, CancelAction);
    BindPushButton(HelpButton, HelpAction);
    // Runs after the binding, so hiding the action hides the button too; a new dialog has context
    // 0 and no keyword.
    UpdateHelpAction();
}

void TQORDialogForm::SetTexts()
{
    TQORFormForm::SetTexts();
    AcceptAction->setText("O&K");
    CancelAction->setText(Q(Tr("<PLK>Anuluj<ENU>Cancel")));
    HelpAction->setText(Q(Tr("<PLK>Pomo&c<ENU>&Help")));
}

void TQORDialogForm::ShowHelp()
{
    TQORAppGUIForm* main = GetMainGUIForm();
    if (!main)
        return;
    // A non-zero context wins over the keyword; the keyword counts only while the context is 0.
    if (HelpContext_ != 0)
        main->ShowHelpContext(HelpContext_);
    else if (!HelpKeyword_.empty())
        main->ShowHelpTopic(HelpKeyword_);
}

void TQORDialogForm::SetHelpContext(int context)
{
    HelpContext_ = context;
    UpdateHelpAction();
}

void TQORDialogForm::SetHelpKeyword(const std::string& keyword)
{
    HelpKeyword_ = keyword;
    UpdateHelpAction();
}

void TQORDialogForm::UpdateHelpAction() { HelpAction->setVisible(HelpContext_ != 0 || !HelpKeyword_.empty()); }

void TQORDialogForm::showEvent(QShowEvent* event)
{
    UpdateHelpAction();
    QDialog::showEvent(event);
    if (!FirstShown_) {
        FirstShown_ = true;
        FocusFirstContentControl();
    }
}

void TQORDialogForm::FocusFirstContentControl()
{
    // The buttons are made before the controls that a dialog puts into its main panel, so they
    // come first in the focus chain; the cycle is right, but the dialog opens in its content,
    // at its first control, unless a control was already given the focus.
    QWidget* focus = focusWidget();
    // Focus inside the button panel counts as not yet chosen; focus anywhere else is respected.
    if (focus && !ButtonPanel->isAncestorOf(focus))
        return;
    // The focus chain is a ring, so coming back to the dialog ends the search, and the focus then
    // stays as it was.
    for (QWidget* next = nextInFocusChain(); next != this; next = next->nextInFocusChain())
        if (MainPanel->isAncestorOf(next) && (next->focusPolicy() & Qt::TabFocus) &&
            !next->focusProxy() && next->isVisibleTo(this) && next->isEnabled()) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
}
