#pragma once
// The dialog that adds or edits one price of a title's price list: name, price, the weekdays
// it is valid on (for titles published on given weekdays) and whether it is a default. OK
// checks the input and stores it: into the edited price, or into a new price the caller takes.
#include "framework/gui/dialog_form.h"

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class TMURPrice;
class TMUZPressTitle;

class TMURPriceEditDialog : public TQORDialogForm {
    Q_OBJECT
public:
    // Edits the price, or adds one when price is null.
    TMURPriceEditDialog(QWidget* owner, TMURPrice* price, TMUZPressTitle* title);
    ~TMURPriceEditDialog() override;

    void SetTexts() override;
    // OK stays open with an error box while the input is invalid (FormCloseQuery).
    void done(int result) override;

    // The edited price, or the price made by the last OK when adding (null before).
    TMURPrice* Price() const;
    // The price made by the last OK when adding; the caller owns it.
    std::unique_ptr<TMURPrice> TakeNewPrice();
    bool DaysEnabled() const { return DaysEnabled_; }

    QLabel* NameLabel;
    QLineEdit* NameEdit;
    QLabel* PriceLabel;
    QLineEdit* PriceEdit;
    QLabel* DaysLabel;
    QListWidget* DaysListBox;
    QCheckBox* DefaultCheckBox;

private:
    // Checks the input and writes it into the price; false after an error box.
    bool FormCloseQuery();

    TMURPrice* Price_;
    TMUZPressTitle* Title_;
    bool DaysEnabled_;
    std::unique_ptr<TMURPrice> NewPrice_;
};
