#pragma once
// The copy options dialog: six check boxes, one per output option of a copied range. It starts
// from the run's copy options and, when accepted, replaces them with the checked boxes.
#include "framework/gui/dialog_form.h"

#include <cstdint>

class QCheckBox;

class TMURCopyDialogForm : public TQORDialogForm {
    Q_OBJECT
public:
    explicit TMURCopyDialogForm(QWidget* owner = nullptr);

    // The framework's creation step, then each box whose option is set is checked.
    void FormCreate();
    void SetTexts() override;
    // The run's copy options.
    static std::uint8_t GetCopyOptions();

    QCheckBox* CopyHeadersCheckBox;
    QCheckBox* CopyCommentsCheckBox;
    QCheckBox* CopyNotesCheckBox;
    QCheckBox* CopyFullPrecisionCheckBox;
    QCheckBox* CopyPctCharsCheckBox;
    QCheckBox* CopySigCharsCheckBox;

public slots:
    // After the framework's step: the options become the sum of the checked boxes' bits.
    void AcceptActionExecute();

private:
    QCheckBox* Boxes_[6];
};
