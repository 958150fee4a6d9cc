/*
 * Builds the last step of a new analysis, where the user settles its title and its place in a
 * report. The constructor creates the widgets, and FormCreate then ticks a radio button, fills the
 * analysis list and writes the default title. UpdateTitle keeps the title, the analysis number and
 * the enabled state of the list in line with the radio buttons, and runs once more on Finish. The
 * results are therefore to be read after the dialog has closed: Title, TitleEdited and
 * AnalysisNumber, then NewReport and, for the current report, InsertIndex.
 */
#include "shell/analysis/wiz_fin_dialog.h"

#include "framework/kernel.h"
#include "framework/lang.h"
#include "framework/prompt.h"
#include "reports/rep_elems.h"
#include "shell/analysis/wiz_runner.h"
#include "shell/report/rep_window.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

const char* const SMURWizFin_CancelReport =
    "<PLK>Czy chcesz anulować ten raport?<ENU>Would you like to cancel this report?";

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
QString TrQ(const char* text) { return Q(Tr(text)); }

// The number after the last blank of the text; 0 when it is none.
int TrailingNumber(const std::string& text)
{
    // "Cross table 12" gives 12, while "Table 2b" gives 0 because of the letter. The limit of nine
    // digits keeps the value within int, so stoi cannot throw.
    const std::size_t blank = text.rfind(' ');
    const std::string tail = blank == std::string::npos ? text : text.substr(blank + 1);
    if (tail.empty() || tail.find_first_not_of("0123456789") != std::string::npos || tail.size() > 9)
        return 0;
    return std::stoi(tail);
}
} // namespace

TMURWizFinDialog::TMURWizFinDialog(QWidget* owner, bool newReportDefault, TMURRepWindow_Form* window,
                                   std::string defaultTitle, std::string wizardName)
    : TQORDialogForm(owner), NewReportDefault_(newReportDefault), Window_(window),
      DefaultTitle_(std::move(defaultTitle)), WizardName_(std::move(wizardName))
{
    setObjectName("WizFinDialog");
    SetHelpKeyword("WizFin");
    auto* layout = new QVBoxLayout(MainPanel);
    auto* intro = new QFrame(MainPanel);
    intro->setObjectName("IntroPanel");
    (new QVBoxLayout(intro))->addWidget(IntroLabel = new QLabel(intro));
    IntroLabel->setObjectName("IntroLabel");
    layout->addWidget(intro);
    TitleLabel = new QLabel(MainPanel);
    TitleLabel->setObjectName("TitleLabel");
    TitleEdit = new QLineEdit(MainPanel);
    TitleEdit->setObjectName("TitleEdit");
    // A buddy receives the focus when the label's mnemonic is pressed; the list gets the same
    // below.
    TitleLabel->setBuddy(TitleEdit);
    NewReportRadioButton = new QRadioButton(MainPanel);
    NewReportRadioButton->setObjectName("NewReportRadioButton");
    CurReportRadioButton = new QRadioButton(MainPanel);
    CurReportRadioButton->setObjectName("CurReportRadioButton");
    AnalysisLabel = new QLabel(MainPanel);
    AnalysisLabel->setObjectName("AnalysisLabel");
    AnalysisListView = new QListWidget(MainPanel);
    AnalysisListView->setObjectName("AnalysisListView");
    AnalysisLabel->setBuddy(AnalysisListView);
    for (QWidget* w : std::initializer_list<QWidget*>{TitleLabel, TitleEdit, NewReportRadioButton, CurReportRadioButton,
                                                      AnalysisLabel, AnalysisListView})
        layout->addWidget(w);
    BackButton = new QPushButton(ButtonPanel);
    BackButton->setObjectName("BackButton");
    BackButton->setFixedSize(75, 25);
    // Push buttons in a QDialog are auto-default, so without this Back could take over the Enter
    // key when focused.
    BackButton->setAutoDefault(false);
    // Before Finish in the row of buttons (its stretch comes first).
    for (QBoxLayout* row : ButtonPanel->findChildren<QBoxLayout*>())
        if (row->indexOf(AcceptButton) >= 0)
            row->insertWidget(row->indexOf(AcceptButton), BackButton);
    // Back calls done directly and so goes past accept and reject: the title isn't brought up to
    // date and no question is asked.
    connect(BackButton, &QPushButton::clicked, this, [this] { done(MURModalRetry); });
    // The clicked signal comes from the user's clicks and not from setChecked, which is why
    // FormCreate calls UpdateTitle itself.
    connect(NewReportRadioButton, &QRadioButton::clicked, this, [this] { UpdateTitle(); });
    connect(CurReportRadioButton, &QRadioButton::clicked, this, [this] {
        UpdateTitle();
        AnalysisListView->setFocus();
    });
}

void TMURWizFinDialog::FormCreate()
{
    TQORDialogForm::FormCreate();
    if (Window_) {
        (NewReportDefault_ ? NewReportRadioButton : CurReportRadioButton)->setChecked(true);
        UpdateTitle();
        // One row per child of the root, in the same order, so that a row number is also an insert
        // position. With three analyses they take rows 0 to 2, and the extra row 3, selected at
        // the start, stands for the end.
        TMURRepElemRoot& root = Window_->Report().Root();
        for (int i = 0; i < root.ChildCount(); ++i)
            AnalysisListView->addItem(Q(root.GetChild(i)->GetCaption()));
        AnalysisListView->addItem(TrQ("<PLK>(dodaj na koniec)<ENU>(add as last)"));
        AnalysisListView->setCurrentRow(AnalysisListView->count() - 1);
    } else {
        // Without a report window a new report is the one choice left, and the list stays empty.
        CurReportRadioButton->setEnabled(false);
        AnalysisLabel->setEnabled(false);
        AnalysisListView->setEnabled(false);
        NewReportRadioButton->setChecked(true);
        UpdateTitle();
    }
    TitleEdit->setText(Q(DefaultTitle_));
    // Until this is set, UpdateTitle reports the title as unedited whatever the field holds;
    // afterwards it also replaces a blank title.
    Created_ = true;
}

void TMURWizFinDialog::SetTexts()
{
    TQORDialogForm::SetTexts();
    // The wizard's name was passed in as finished text, so a later call translates only the part
    // after the colon.
    setWindowTitle(Q(WizardName_ + ": " + Tr("<PLK>Ostatnie ustawienia<ENU>Final settings")));
    IntroLabel->setText(TrQ("<PLK>Dla nowo zdefiniowanej analizy należy jeszcze podać jej tytuł\noraz określić, "
                            "do którego raportu ma zostać dodana.<ENU>For the newly defined analysis specify its "
                            "title\nand indicate where it should be placed."));
    // The mnemonic letters from here on differ within each language (T, U, D, A, P, Z and T, G, A,
    // E, B, F); a new caption needs a free one.
    TitleLabel->setText(TrQ("<PLK>&Tytuł analizy<ENU>Analysis &title"));
    NewReportRadioButton->setText(TrQ("<PLK>&Utwórz nowy raport dla tej analizy<ENU>&Generate a new report for this analysis"));
    CurReportRadioButton->setText(TrQ("<PLK>&Dodaj tę analizę do aktualnego raportu<ENU>&Add this analysis to the current report"));
    AnalysisLabel->setText(TrQ("<PLK>Dodaj przed &analizą:<ENU>Add befor&e the analysis:"));
    BackButton->setText(TrQ("<PLK>&Powrót<ENU>&Back"));
    AcceptAction->setText(TrQ("<PLK>&Zakończ<ENU>&Finish"));
}

// Swaps one default title for the other when the choice of report changes, but leaves the user's
// own title alone. With the default "Table 5", choosing a new report turns "Table 5" into "Table
// 1" and choosing the current one turns it back, while "My title" stays and counts as edited.
void TMURWizFinDialog::UpdateTitle()
{
    const bool cur = CurReportRadioButton->isChecked();
    AnalysisLabel->setEnabled(cur);
    AnalysisListView->setEnabled(cur);
    const std::string d = DefaultTitle_;
    const std::size_t blank = d.rfind(' ');
    // The last word is taken to be the number and gives way to 1; a default without a blank just
    // gets " 1" appended.
    const std::string newDefault = (blank == std::string::npos ? d : d.substr(0, blank)) + " 1";
    const std::string title = TitleEdit->text().toStdString();
    if (!cur) {
        if (title != d) {
            TitleEdited_ = title != newDefault;
        } else {
            TitleEdit->setText(Q(newDefault));
            TitleEdited_ = false;
        }
        AnalysisNumber_ = 1;
    } else {
        if (title != newDefault) {
            TitleEdited_ = title != d;
        } else {
            TitleEdit->setText(Q(d));
            TitleEdited_ = false;
        }
        // Read from the default and not from the edit field, so retitling the analysis doesn't
        // change its number.
        AnalysisNumber_ = TrailingNumber(d);
    }
    if (!Created_) {
        // A title of blanks alone counts as none: the default for the present choice comes back
        // and the edited mark is dropped.
        TitleEdited_ = false;
    } else if (TitleEdit->text().trimmed().isEmpty()) {
        TitleEdit->setText(Q(cur ? d : newDefault));
        TitleEdited_ = false;
    }
}

bool TMURWizFinDialog::NewReport() const { return NewReportRadioButton->isChecked(); }

// The text as typed; blanks around it are not removed.
std::string TMURWizFinDialog::Title() const { return TitleEdit->text().toStdString(); }

// Disabling the list doesn't clear its selection, so a row may be returned for a new report too;
// check NewReport first.
int TMURWizFinDialog::InsertIndex() const
{
    // The selected item, not the current one: Ctrl+click leaves the current item unselected, and
    // with nothing selected the analysis goes at the end.
    const QList<QListWidgetItem*> selected = AnalysisListView->selectedItems();
    return selected.isEmpty() ? -1 : AnalysisListView->row(selected.front());
}

void TMURWizFinDialog::accept()
{
    // Typing triggers no update, so changes made since the last radio click are taken in here;
    // otherwise TitleEdited could be stale and a blank title could get through.
    UpdateTitle();
    TQORDialogForm::accept();
}

void TMURWizFinDialog::reject()
{
    if (AskYesNo(SMURWizFin_CancelReport) == QORIdYes)
        TQORDialogForm::reject();
}
