#pragma once
// The one-line input dialog: a prompt above an edit, with OK and Cancel.
#include "framework/gui/dialog_form.h"

#include <string>

class QLabel;
class QLineEdit;

class TQORDialogInputForm : public TQORDialogForm {
    Q_OBJECT
public:
    explicit TQORDialogInputForm(QWidget* owner = nullptr);

    // OK is enabled always when empty text is allowed, else only for a text that is not blank.
    void UpdateAcceptAction();
    void SetAllowEmpty(bool allow);

    QLabel* PromptLabel;
    QLineEdit* ValueEdit;

private:
    bool AllowEmpty_ = false;
};

// Shows the dialog with the caption, prompt and value (both texts as given, already
// translated); on OK the edited text is written back to value. The modal result.
int ShowInputDialog(QWidget* owner, const std::string& caption, const std::string& prompt, std::string& value,
                    bool allowEmpty);
