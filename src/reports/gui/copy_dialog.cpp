/*
 * Lets the user pick which of six options apply when a table range is copied. One index ties the
 * parts together: box i takes name i and caption i and stands for bit i of the shared options
 * byte. FormCreate loads that byte into the boxes, and the accept handler writes it back, so
 * cancelling leaves the options as they were.
 */
#include "reports/gui/copy_dialog.h"

#include "framework/lang.h"
#include "reports/rep_table_output.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QVBoxLayout>

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The order is that of the option bits; it must match BoxCaptions and the named pointers set in
// the constructor.
const char* const BoxNames[6] = {"CopyHeadersCheckBox",       "CopyCommentsCheckBox", "CopyNotesCheckBox",
                                 "CopyFullPrecisionCheckBox", "CopyPctCharsCheckBox", "CopySigCharsCheckBox"};
const char* const BoxCaptions[6] = {
    "<PLK>Kopiuj &nagłówki kolumn i wierszy<ENU>Copy row and column hea&ders",
    "<PLK>Kopiuj &uwagi<ENU>Copy &comments",
    "<PLK>Kopiuj no&tatki<ENU>Copy &notes",
    "<PLK>Kopiuj &liczby z pełną dokładnością<ENU>Copy numbers with &full precision",
    "<PLK>Kopiuj &znaki %<ENU>Copy % cha&racters",
    "<PLK>Kopiuj znaczniki &istotności<ENU>Copy &significance markers",
};

} // namespace

TMURCopyDialogForm::TMURCopyDialogForm(QWidget* owner) : TQORDialogForm(owner)
{
    setObjectName("MURCopyDialogForm");
    SetHelpKeyword("TableCopy");
    auto* layout = new QVBoxLayout(MainPanel);
    for (int i = 0; i < 6; ++i) {
        Boxes_[i] = new QCheckBox(MainPanel);
        Boxes_[i]->setObjectName(BoxNames[i]);
        layout->addWidget(Boxes_[i]);
    }
    layout->addStretch(1);
    CopyHeadersCheckBox = Boxes_[0];
    CopyCommentsCheckBox = Boxes_[1];
    CopyNotesCheckBox = Boxes_[2];
    CopyFullPrecisionCheckBox = Boxes_[3];
    CopyPctCharsCheckBox = Boxes_[4];
    CopySigCharsCheckBox = Boxes_[5];
    // Connected after the framework's own handler, so that it runs after it.
    connect(AcceptAction, &QAction::triggered, this, &TMURCopyDialogForm::AcceptActionExecute);
}

void TMURCopyDialogForm::FormCreate()
{
    TQORDialogForm::FormCreate();
    const std::uint8_t options = MURCopyOptions();
    // With options 5 (binary 000101), boxes 0 and 2 are checked: headers and notes.
    for (int i = 0; i < 6; ++i)
        Boxes_[i]->setChecked((options >> i) & 1);
}

void TMURCopyDialogForm::SetTexts()
{
    TQORDialogForm::SetTexts();
    setWindowTitle(Q(Tr("<PLK>Kopiuj tabelę<ENU>Copy table")));
    for (int i = 0; i < 6; ++i)
        Boxes_[i]->setText(Q(Tr(BoxCaptions[i])));
}

std::uint8_t TMURCopyDialogForm::GetCopyOptions() { return MURCopyOptions(); }

void TMURCopyDialogForm::AcceptActionExecute()
{
    // Starting from zero drops the bits of unchecked boxes; boxes 1 and 3 alone give 2 + 8 = 10.
    std::uint8_t options = 0;
    for (int i = 0; i < 6; ++i)
        if (Boxes_[i]->isChecked())
            options = static_cast<std::uint8_t>(options | (1 << i));
    MURCopyOptions() = options;
}
