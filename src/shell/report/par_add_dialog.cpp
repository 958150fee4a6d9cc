/*
 * Asks where a new parameter goes in a table and hands the answer back through the dialog result
 * and Choice. The constructor builds four radio buttons and an extra push button, and SetTexts
 * fills in the texts and checks the button for the remembered choice. Every way out handled here
 * goes through done, which stores the current choice for the next dialog before the base class
 * closes this one.
 */
#include "shell/report/par_add_dialog.h"

#include "framework/delphi.h"
#include "framework/lang.h"
#include "reports/rep_table.h"
#include "shell/analysis/wiz_runner.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {
QString TrQ(const char* text) { return QString::fromStdString(Tr(text)); }
} // namespace

TMURParAddDialog_Form::TMURParAddDialog_Form(QWidget* owner, TMURRepElemTable& table)
    : TQORDialogForm(owner), Table_(table)
{
    setObjectName("ParAddDialog_Form");
    SetHelpKeyword("ParAdd");
    resize(405, 128 + 40);
    auto* layout = new QVBoxLayout(MainPanel);
    AddToLabel = new QLabel(MainPanel);
    AddToLabel->setObjectName("AddToLabel");
    layout->addWidget(AddToLabel);
    auto radio = [&](const char* name) {
        auto* button = new QRadioButton(MainPanel);
        button->setObjectName(name);
        // The filter is how a double click on a radio button reaches this form and confirms the
        // dialog.
        button->installEventFilter(this);
        layout->addWidget(button);
        return button;
    };
    AddToColsRadioButton = radio("AddToColsRadioButton");
    AddToRowsRadioButton = radio("AddToRowsRadioButton");
    AddToLayersRadioButton = radio("AddToLayersRadioButton");
    AddNowhereRadioButton = radio("AddNowhereRadioButton");
    YesToAllButton = new QPushButton(ButtonPanel);
    YesToAllButton->setObjectName("YesToAllButton");
    // Without autoDefault this button does not become the dialog's default when focused, so Enter
    // does not answer for all tables by accident.
    YesToAllButton->setAutoDefault(false);
    // Between OK and Cancel.
    for (QBoxLayout* row : ButtonPanel->findChildren<QBoxLayout*>())
        if (row->indexOf(CancelButton) >= 0)
            row->insertWidget(row->indexOf(CancelButton), YesToAllButton);
    connect(YesToAllButton, &QPushButton::clicked, this, [this] { done(MURModalYesToAll); });
}

// A function-local static handed out by reference: all instances of the dialog share it, and
// assigning to the result changes it.
int& TMURParAddDialog_Form::RememberedChoice()
{
    static int choice = 2;
    return choice;
}

// Besides the texts this sets the initial answer; the constructor leaves all four buttons off.
void TMURParAddDialog_Form::SetTexts()
{
    TQORDialogForm::SetTexts();
    AddToLabel->setText(TrQ("<PLK>Dodaj ten parametr do:<ENU>Add this parameter to:"));
    AddToColsRadioButton->setText(TrQ("<PLK>k&olumn<ENU>&columns"));
    AddToRowsRadioButton->setText(TrQ("<PLK>&wierszy<ENU>&rows"));
    AddToLayersRadioButton->setText(TrQ("<PLK>w&arstw<ENU>&layers"));
    AddNowhereRadioButton->setText(TrQ("<PLK>&nie dodawaj jeszcze do tabeli (ale dodaj do listy parametrów)"
                                       "<ENU>&don't add to the table yet (but add it to the list of parameters)"));
    YesToAllButton->setText(TrQ("<PLK>Wszys&tkie<ENU>&All"));
    QRadioButton* buttons[] = {AddToColsRadioButton, AddToRowsRadioButton, AddToLayersRadioButton,
                               AddNowhereRadioButton};
    // The stored number indexes the array, so a value outside 0 to 3 falls back to 2: a stored 7
    // checks the layers button.
    const int remembered = RememberedChoice();
    buttons[remembered >= 0 && remembered <= 3 ? remembered : 2]->setChecked(true);
    setWindowTitle(QString::fromStdString(
        Format(Tr("<PLK>Umiejscowienie w tabeli \"%s\"<ENU>Placement in table \"%s\""), {Table_.GetCaption()})));
}

// The layers button is not tested: 2 is what remains when none of the other three is on.
int TMURParAddDialog_Form::Choice() const
{
    if (AddToColsRadioButton->isChecked())
        return 0;
    if (AddToRowsRadioButton->isChecked())
        return 1;
    if (AddNowhereRadioButton->isChecked())
        return 3;
    return 2;
}

void TMURParAddDialog_Form::done(int result)
{
    // Whatever closes the dialog, the next question starts with this answer.
    RememberedChoice() = Choice();
    TQORDialogForm::done(result);
}

void TMURParAddDialog_Form::reject() { done(MURModalCancel); }

// The button is checked before done runs, because done reads Choice: a double click on the rows
// button remembers 1 and accepts.
bool TMURParAddDialog_Form::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick && qobject_cast<QRadioButton*>(watched)) {
        static_cast<QRadioButton*>(watched)->setChecked(true);
        done(QDialog::Accepted);
        return true;
    }
    return TQORDialogForm::eventFilter(watched, event);
}
