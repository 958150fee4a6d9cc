#pragma once
// Value ranges: the dialog in which the user types the values and ranges of a numeric answer
// in the notation of code lists ("1, 3 : 5", "min : 2", "7 :"), and the routines that check
// such a text and turn it into a code list. The text is shown and read with the same format
// settings (decimal and list separator of the language manager), so that a list shown in the
// dialog reads back equal.
#include "framework/gui/dialog_form.h"
#include "framework/lang.h"

#include <memory>
#include <string>

class QFrame;
class QLabel;
class QLineEdit;
class TMUVCodeList;

// "Notation example: " and a sample list under the rules in force, written with the
// settings' decimal and list separators.
std::string GetRangeNotationExample(bool intOnly, bool openEndsAllowed, const TFormatSettings& settings);

// Reads the text (numbers and lists written with the settings' separators) as a code list.
// True when it reads without an error and keeps the rules: no open end unless allowed (so an
// empty text is refused then; allowed, it gives the empty list), only integral codes when
// intOnly. With store and a true answer, result receives the normalised list; otherwise result
// is left as it was.
bool ParseRangeText(const std::string& text, bool store, std::unique_ptr<TMUVCodeList>& result,
                    bool intOnly, bool openEndsAllowed, const TFormatSettings& settings);

class TMURWinSelRangeForm : public TQORDialogForm {
    Q_OBJECT
public:
    // The available codes (not owned, may be null) are shown for reference; the initial
    // selection (may be null) is copied into the edit as text. Open ends are never allowed
    // together with integers only.
    TMURWinSelRangeForm(QWidget* owner, const TMUVCodeList* availableCodes, const TMUVCodeList* initial,
                        bool intOnly, bool openEndsAllowed);
    ~TMURWinSelRangeForm() override;

    void SetTexts() override;
    // Whether the edit's text reads under the dialog's rules; with store, the list read
    // becomes the result.
    virtual bool Validate(bool store);
    // The list stored by OK; null before. The caller owns it from then on.
    std::unique_ptr<TMUVCodeList> TakeResult();

    bool IntOnly() const { return IntOnly_; }
    bool OpenEndsAllowed() const { return OpenEndsAllowed_; }
    const std::string& InitialText() const { return InitialText_; }

    QFrame* NumValsPanel;
    QLabel* AvailableNumValsLabel;
    QLineEdit* AvailableNumValsEdit;
    QLabel* NumValsSampleLabel;
    QLabel* MinMaxAllowedLabel;
    QLabel* IntOnlyLabel;
    QLabel* SelectedNumValsLabel;
    QLineEdit* SelectedNumValsEdit;

public slots:
    // Stores the list read from the edit, then closes with OK; nothing when the text does not
    // read.
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;
    // OK follows the text: enabled exactly when it reads; nothing is stored.
    void UpdateAcceptAction();

private:
    std::unique_ptr<TMUVCodeList> Result_;
    bool IntOnly_;
    bool OpenEndsAllowed_;
    std::string InitialText_;
};

// Shows the dialog modally: the list typed after OK (the caller's), null after Cancel.
std::unique_ptr<TMUVCodeList> ExecuteSelRange(QWidget* owner, const TMUVCodeList* availableCodes,
                                              const TMUVCodeList* initial, bool intOnly, bool openEndsAllowed);
