#pragma once
// The days-of-the-week dialog: All (no restriction) or the selected days among those offered.
#include "framework/gui/dialog_form.h"
#include "framework/weekdays.h"

class QListWidget;
class QRadioButton;

class TMURDaySelDialog : public TQORDialogForm {
    Q_OBJECT
public:
    // The days offered and those chosen so far (empty: no restriction).
    TMURDaySelDialog(QWidget* owner, TQORDaySet availableDays, TQORDaySet chosenDays);

    // The caption and the radio buttons; the first time also the list of the offered days,
    // Monday to Sunday, with the chosen ones selected under Selected.
    void SetTexts() override;
    // OK while All is chosen or a day is selected.
    void UpdateAcceptAction();

    // After OK: empty under All, else the selected days.
    TQORDaySet ChosenDays() const { return ChosenDays_; }

    QRadioButton* AllRadioButton;
    QRadioButton* SelRadioButton;
    QListWidget* SelListBox;

protected:
    void done(int result) override;

private:
    TQORDaySet AvailableDays_;
    TQORDaySet ChosenDays_;
    // Set while the list is filled: the chosen days selected then are not the user's choice.
    bool Filling_ = false;
};

// Shows the dialog modally; after OK the chosen set is written to chosenDays and true
// answered, after Cancel chosenDays is left alone.
bool MURExecuteDaySel(QWidget* owner, TQORDaySet availableDays, TQORDaySet& chosenDays);
