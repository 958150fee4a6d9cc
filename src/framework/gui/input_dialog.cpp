/*
 * Asks the user for one line of text in a modal dialog and hands it back through the caller's
 * string. Each change of the field or of the empty-text setting recomputes whether the accept
 * action is enabled.
 */
#include "framework/gui/input_dialog.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TQORDialogInputForm::TQORDialogInputForm(QWidget* owner) : TQORDialogForm(owner)
{
    setObjectName("QORDialogInputForm");
    auto* layout = new QVBoxLayout(MainPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    PromptLabel = new QLabel(MainPanel);
    PromptLabel->setObjectName("PromptLabel");
    ValueEdit = new QLineEdit(MainPanel);
    ValueEdit->setObjectName("ValueEdit");
    PromptLabel->setBuddy(ValueEdit);
    layout->addWidget(PromptLabel);
    layout->addWidget(ValueEdit);
    layout->addStretch(1);
    resize(360, 110);
    connect(ValueEdit, &QLineEdit::textChanged, this, [this] { UpdateAcceptAction(); });
    // The field starts empty without emitting textChanged, so the first state is set by hand.
    UpdateAcceptAction();
}

void TQORDialogInputForm::SetAllowEmpty(bool allow)
{
    AllowEmpty_ = allow;
    UpdateAcceptAction();
}

void TQORDialogInputForm::UpdateAcceptAction()
{
    // Blanks alone count as empty here, though an accepted text is returned untrimmed.
    AcceptAction->setEnabled(AllowEmpty_ || !ValueEdit->text().trimmed().isEmpty());
}

int ShowInputDialog(QWidget* owner, const std::string& caption, const std::string& prompt, std::string& value,
                    bool allowEmpty)
{
    auto form = CreateForm<TQORDialogInputForm>(owner);
    form->setWindowTitle(QString::fromStdString(caption));
    form->PromptLabel->setText(QString::fromStdString(prompt));
    form->ValueEdit->setText(QString::fromStdString(value));
    form->SetAllowEmpty(allowEmpty);
    const int result = form->exec();
    // On any other result the caller's value stays as it was.
    if (result == QDialog::Accepted)
        value = form->ValueEdit->text().toStdString();
    return result;
}
