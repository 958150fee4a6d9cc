/*
 * Lets the user choose between no restriction on the days and a set of selected days, passed in
 * and out as a bit set. The constructor only builds the widgets; the first SetTexts fills the list
 * and applies the chosen days, and later calls only rename the rows. Changes in the list switch
 * the choice to Selected and decide whether OK is enabled. The set is rebuilt from the rows when
 * the dialog closes with OK.
 */
#include "panes/media/day_sel.h"

#include "framework/lang.h"

#include <QAction>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Each row carries its day number, because rows and days need not match: with only days 0 and 5
// offered, row 1 is day 5.
constexpr int DayRole = Qt::UserRole + 2;

} // namespace

TMURDaySelDialog::TMURDaySelDialog(QWidget* owner, TQORDaySet availableDays, TQORDaySet chosenDays)
    : TQORDialogForm(owner), AvailableDays_(availableDays), ChosenDays_(chosenDays)
{
    setObjectName("MURDaySelDialog");
    auto* layout = new QVBoxLayout(MainPanel);
    layout->setContentsMargins(4, 4, 4, 4);
    AllRadioButton = new QRadioButton(MainPanel);
    AllRadioButton->setObjectName("AllRadioButton");
    SelRadioButton = new QRadioButton(MainPanel);
    SelRadioButton->setObjectName("SelRadioButton");
    SelListBox = new QListWidget(MainPanel);
    SelListBox->setObjectName("SelListBox");
    SelListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(AllRadioButton);
    layout->addWidget(SelRadioButton);
    layout->addWidget(SelListBox, 1);
    setFixedHeight(300);
    setMinimumWidth(220);

    connect(AllRadioButton, &QRadioButton::toggled, this, [this] { UpdateAcceptAction(); });
    connect(SelListBox, &QListWidget::itemSelectionChanged, this, [this] {
        // The user's selection in the list, with the mouse or the keys, means the selected days.
        if (!Filling_)
            SelRadioButton->setChecked(true);
        UpdateAcceptAction();
    });
    // Pressing a row that is already selected may change no selection, so the signal above would
    // not come; the press alone must also switch to Selected.
    connect(SelListBox, &QListWidget::itemPressed, this, [this] { SelRadioButton->setChecked(true); });
}

void TMURDaySelDialog::SetTexts()
{
    TQORDialogForm::SetTexts();
    setWindowTitle(Q(Tr("<PLK>Dni tygodnia<ENU>Days of the week")));
    AllRadioButton->setText(Q(Tr("<PLK>&Wszystkie<ENU>&All")));
    SelRadioButton->setText(Q(Tr("<PLK>Wy&brane<ENU>&Selected")));
    if (SelListBox->count() > 0) {
        // A language switch: the names only.
        for (int i = 0; i < SelListBox->count(); ++i)
            SelListBox->item(i)->setText(Q(GetDayName(SelListBox->item(i)->data(DayRole).toInt())));
        return;
    }
    const bool selected = ChosenDays_ != 0;
    (selected ? SelRadioButton : AllRadioButton)->setChecked(true);
    Filling_ = true;
    // A chosen day that is not offered gets no row, so it is not in the set rebuilt on OK.
    for (int day = 0; day < QORDayCount; ++day) {
        if (!(AvailableDays_ & (1u << day)))
            continue;
        auto* item = new QListWidgetItem(Q(GetDayName(day)), SelListBox);
        item->setData(DayRole, day);
        if (selected && (ChosenDays_ & (1u << day)))
            item->setSelected(true);
    }
    Filling_ = false;
    UpdateAcceptAction();
}

void TMURDaySelDialog::UpdateAcceptAction()
{
    AcceptAction->setEnabled(AllRadioButton->isChecked() || !SelListBox->selectedItems().isEmpty());
}

void TMURDaySelDialog::done(int result)
{
    // Both OK and Cancel come through here; on Cancel the set keeps its earlier value.
    if (result == QDialog::Accepted) {
        ChosenDays_ = 0;
        // Under All the set stays 0, whatever is still selected in the list. Under Selected each
        // row adds its bit: days 0 and 2 give 1 + 4 = 5.
        if (SelRadioButton->isChecked())
            for (const QListWidgetItem* item : SelListBox->selectedItems())
                ChosenDays_ |= static_cast<TQORDaySet>(1u << item->data(DayRole).toInt());
    }
    TQORDialogForm::done(result);
}

bool MURExecuteDaySel(QWidget* owner, TQORDaySet availableDays, TQORDaySet& chosenDays)
{
    auto form = CreateForm<TMURDaySelDialog>(owner, availableDays, chosenDays);
    if (form->exec() != QDialog::Accepted)
        return false;
    chosenDays = form->ChosenDays();
    return true;
}
