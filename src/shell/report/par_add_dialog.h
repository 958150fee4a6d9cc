#pragma once
// The question where a parameter newly added to an analysis goes in one of its tables: the
// columns, the rows, the layers, or nowhere yet. The answer of the last question is proposed
// at the next one, for as long as the program runs.
#include "framework/gui/dialog_form.h"

class QLabel;
class QRadioButton;
class TMURRepElemTable;

// The dialog's result for its All button: the choice holds for the remaining tables.
inline constexpr int MURModalYesToAll = 10;

class TMURParAddDialog_Form : public TQORDialogForm {
    Q_OBJECT
public:
    TMURParAddDialog_Form(QWidget* owner, TMURRepElemTable& table);

    void SetTexts() override;
    // 0 columns, 1 rows, 2 layers, 3 nowhere: the button that is on (2 when none is).
    int Choice() const;
    // The choice the next question proposes (initially the layers).
    static int& RememberedChoice();

    QLabel* AddToLabel;
    QRadioButton* AddToColsRadioButton;
    QRadioButton* AddToRowsRadioButton;
    QRadioButton* AddToLayersRadioButton;
    QRadioButton* AddNowhereRadioButton;
    QPushButton* YesToAllButton;

    void done(int result) override;
    // Cancel, Esc and the window's close button answer MURModalCancel, which stops the
    // questions for the tables left.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TMURRepElemTable& Table_;
};
