/*
 * Edits a given press price or, when none is given, makes a new one. The constructor fills the
 * fields; accepting goes through done to FormCloseQuery, which checks the entries and only then
 * writes them to the price. A new price stays owned by the dialog until TakeNewPrice hands it
 * over.
 */
#include "panes/grids/price_edit.h"

#include "datakit/media/press.h"
#include "framework/gui/grid.h"
#include "framework/lang.h"
#include "framework/prompt.h"
#include "framework/strutils.h"
#include "framework/weekdays.h"
#include "parameters/prices.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

// A null price means adding. Weekdays can be chosen only if there is a title and it has days set.
TMURPriceEditDialog::TMURPriceEditDialog(QWidget* owner, TMURPrice* price, TMUZPressTitle* title)
    : TQORDialogForm(owner), Price_(price), Title_(title), DaysEnabled_(title && title->Days != 0)
{
    SetHelpKeyword("MURPriceEditDialog");
    auto* layout = new QFormLayout(MainPanel);
    auto label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(name);
        return l;
    };
    NameLabel = label("NameLabel");
    NameEdit = new QLineEdit(this);
    NameEdit->setObjectName("NameEdit");
    PriceLabel = label("PriceLabel");
    PriceEdit = new QLineEdit(this);
    PriceEdit->setObjectName("PriceEdit");
    DaysLabel = label("DaysLabel");
    DaysListBox = new QListWidget(this);
    DaysListBox->setObjectName("DaysListBox");
    DaysListBox->setSelectionMode(QAbstractItemView::MultiSelection);
    DefaultCheckBox = new QCheckBox(this);
    DefaultCheckBox->setObjectName("DefaultCheckBox");
    NameLabel->setBuddy(NameEdit);
    PriceLabel->setBuddy(PriceEdit);
    DaysLabel->setBuddy(DaysListBox);
    layout->addRow(NameLabel, NameEdit);
    layout->addRow(PriceLabel, PriceEdit);
    layout->addRow(DaysLabel, DaysListBox);
    layout->addRow(QString(), DefaultCheckBox);

    // Only the title's own days are listed, so a list row is not a day number and each item
    // carries its day as data: title days 21 give rows 0, 1 and 2 for days 0, 2 and 4.
    if (DaysEnabled_)
        for (int d = 0; d < QORDayCount; ++d)
            if (Title_->Days & (1u << d)) {
                auto* item = new QListWidgetItem(QString::fromStdString(GetDayName(d)), DaysListBox);
                item->setData(Qt::UserRole, d);
            }
    DaysLabel->setEnabled(DaysEnabled_);
    DaysListBox->setEnabled(DaysEnabled_);

    if (Price_) {
        NameEdit->setText(QString::fromStdString(Price_->Name));
        PriceEdit->setText(
            QORRemoveThousandSeparators(QString::fromStdString(Price_->FormatPrice(GetLangManager().FormatSettings()))));
        if (DaysEnabled_)
            for (int i = 0; i < DaysListBox->count(); ++i) {
                QListWidgetItem* item = DaysListBox->item(i);
                item->setSelected(Price_->Days & (1u << item->data(Qt::UserRole).toInt()));
            }
        DefaultCheckBox->setChecked(Price_->Default);
    }
}

TMURPriceEditDialog::~TMURPriceEditDialog() = default;

void TMURPriceEditDialog::SetTexts()
{
    TQORDialogForm::SetTexts();
    setWindowTitle(QString::fromStdString(
        Tr(Price_ ? "<PLK>Edytuj cenę<ENU>Edit price" : "<PLK>Dodaj cenę<ENU>Add price")));
    NameLabel->setText(QString::fromStdString(Tr("<PLK>&Nazwa<ENU>&Name")));
    PriceLabel->setText(QString::fromStdString(Tr("<PLK>C&ena<ENU>&Price")));
    DaysLabel->setText(
        QString::fromStdString(Tr("<PLK>&Dni tygodnia (dla dzienników)<ENU>&Days of the week (for dailies)")));
    DefaultCheckBox->setText(QString::fromStdString(Tr("<PLK>D&omyślna<ENU>De&fault")));
}

// For an added price this is null until the entries have been accepted, and null again once
// TakeNewPrice has moved it out.
TMURPrice* TMURPriceEditDialog::Price() const { return Price_ ? Price_ : NewPrice_.get(); }

std::unique_ptr<TMURPrice> TMURPriceEditDialog::TakeNewPrice() { return std::move(NewPrice_); }

void TMURPriceEditDialog::done(int result)
{
    // Returning without the inherited call keeps the dialog open after a refused entry. Cancelling
    // skips the check and so writes nothing.
    if (result == QDialog::Accepted && !FormCloseQuery())
        return;
    TQORDialogForm::done(result);
}

// All checks come before the first write, so a refused entry leaves an edited price untouched.
bool TMURPriceEditDialog::FormCloseQuery()
{
    const std::string name = NameEdit->text().trimmed().toStdString();
    if (name.empty()) {
        ShowErrorBox("<PLK>Proszę wpisać nazwę dla tej ceny.<ENU>Enter a name for this price.");
        NameEdit->setFocus();
        return false;
    }
    double value = 0;
    // Zero is refused along with negative numbers and text that can't be read.
    if (!QORReadNumber(PriceEdit->text(), value) || value <= 0) {
        ShowErrorBox("<PLK>Wprowadzona cena jest nieprawidłowa.<ENU>Entered price is invalid.");
        PriceEdit->setFocus();
        return false;
    }
    TMURPrice* target = Price_;
    if (!target) {
        NewPrice_ = std::make_unique<TMURPrice>();
        target = NewPrice_.get();
    }
    target->Name = name;
    target->SetPrice(value);
    // Builds the set anew from the selected items: with days 0, 2 and 4 listed, selecting the last
    // two gives 4 + 16 = 20, and selecting none gives 0. With the list disabled, the price keeps
    // the days it had.
    if (DaysEnabled_) {
        TQORDaySet days = 0;
        for (int i = 0; i < DaysListBox->count(); ++i)
            if (DaysListBox->item(i)->isSelected())
                days |= static_cast<TQORDaySet>(1u << DaysListBox->item(i)->data(Qt::UserRole).toInt());
        target->Days = days;
    }
    target->Default = DefaultCheckBox->isChecked();
    return true;
}
