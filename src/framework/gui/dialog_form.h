#pragma once
// The base of the program's modal dialogs: a main panel for the dialog's own controls above a
// button panel with OK (the default button), Cancel (Esc) and Help (F1, shown only while the
// dialog has a help topic).
#include "framework/gui/form.h"

#include <QDialog>

#include <string>

class QAction;
class QFrame;
class QPushButton;

class TQORDialogForm : public QDialog, public TQORFormForm {
    Q_OBJECT
public:
    explicit TQORDialogForm(QWidget* owner = nullptr);

    // The base texts, then the captions of OK, Cancel and Help.
    void SetTexts() override;
    // The help page of the dialog's help context, else of its help keyword.
    virtual void ShowHelp();

    void SetHelpContext(int context);
    int HelpContext() const { return HelpContext_; }
    void SetHelpKeyword(const std::string& keyword);
    const std::string& HelpKeyword() const { return HelpKeyword_; }

    QFrame* MainPanel;
    QFrame* ButtonPanel;
    QPushButton* AcceptButton;
    QPushButton* CancelButton;
    QPushButton* HelpButton;
    QAction* HelpAction;
    QAction* AcceptAction;
    QAction* CancelAction;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void UpdateHelpAction();
    void FocusFirstContentControl();

    bool FirstShown_ = false;
    int HelpContext_ = 0;
    std::string HelpKeyword_;
};

// Makes the button show the action's caption, enabled and visible state, and trigger it.
void BindPushButton(QPushButton* button, QAction* action);

// Creates the dialog (owned by owner) through its creation step, shows it modally, frees it
// and returns its result (QDialog::Accepted or QDialog::Rejected).
template <class F, class... A>
int ShowModalForm(QWidget* owner, A&&... args)
{
    auto form = CreateForm<F>(owner, std::forward<A>(args)...);
    return form->exec();
}
