/*
 * Shows a parameter's base options as a ticked list the user can reorder, with one three-state
 * check box below it. LoadFromObject turns the options into list items, each carrying its option
 * kind in the item data. Ticks and moves then change the widgets alone, and SaveToObject writes
 * order, kinds and ticks back, so the parameter keeps its old values until saving. CanAccept and
 * the idle handler read the same list to decide whether the pane may be accepted and which move
 * buttons are enabled.
 */
#include "panes/general/base_pane.h"

#include "framework/lang.h"
#include "panes/last_layouts.h"
#include "parameters/base_par.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The item role holding the option kind.
constexpr int KindRole = Qt::UserRole + 2;

// A count kind gets its short caption in brackets: "Cases" with the short caption "N" would show
// as "Cases (N)". Other kinds show their caption alone.
QString OptionCaption(std::uint8_t kind)
{
    std::string caption = GetBaseOptCaption(kind);
    if (IsBaseCountOpt(kind))
        caption += " (" + GetBaseOptShortCaption(kind) + ")";
    return Q(caption);
}

} // namespace

std::uint8_t MURCheckStateValue(Qt::CheckState state)
{
    switch (state) {
    case Qt::Unchecked: return 0;
    case Qt::Checked: return 1;
    default: return 2;
    }
}

// Inverse of MURCheckStateValue for 0, 1 and 2. A value such as 7 loads as grayed and is saved
// back as 2.
Qt::CheckState MURCheckStateOfValue(std::uint8_t value)
{
    switch (value) {
    case 0: return Qt::Unchecked;
    case 1: return Qt::Checked;
    default: return Qt::PartiallyChecked;
    }
}

QOR_PANE_CLASS_IMPL(TMURParPaneBaseForm, TMURLastParDlgLayout)

TMURParPaneBaseForm::TMURParPaneBaseForm(QWidget* owner, TMURRWObject& object) : TMURParPanel_Frame(owner, object)
{
    setObjectName("MURParPaneBaseForm");
    MainPanel = new QFrame(this);
    MainPanel->setObjectName("MainPanel");
    auto* main = new QVBoxLayout(MainPanel);
    main->setContentsMargins(8, 8, 8, 8);
    main->setSpacing(4);

    BaseOptLabel = new QLabel(MainPanel);
    BaseOptLabel->setObjectName("BaseOptLabel");
    main->addWidget(BaseOptLabel);

    auto* row = new QHBoxLayout;
    BaseOptCheckListBox = new QListWidget(MainPanel);
    BaseOptCheckListBox->setObjectName("BaseOptCheckListBox");
    BaseOptCheckListBox->setSelectionMode(QAbstractItemView::SingleSelection);
    // The buddy link makes the label's "&" shortcut move the focus to the list.
    BaseOptLabel->setBuddy(BaseOptCheckListBox);
    row->addWidget(BaseOptCheckListBox, 1);

    BaseOptToolBar = new QFrame(MainPanel);
    BaseOptToolBar->setObjectName("BaseOptToolBar");
    auto* bar = new QVBoxLayout(BaseOptToolBar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(2);
    MoveUpToolButton = new QToolButton(BaseOptToolBar);
    MoveUpToolButton->setObjectName("MoveUpToolButton");
    MoveUpToolButton->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    MoveDownToolButton = new QToolButton(BaseOptToolBar);
    MoveDownToolButton->setObjectName("MoveDownToolButton");
    MoveDownToolButton->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    bar->addWidget(MoveUpToolButton);
    bar->addWidget(MoveDownToolButton);
    bar->addStretch(1);
    row->addWidget(BaseOptToolBar);
    main->addLayout(row, 1);

    BaseDiffCheckBox = new QCheckBox(MainPanel);
    BaseDiffCheckBox->setObjectName("BaseDiffCheckBox");
    // Without the third state a user who clicked the box could not get back to the stored value 2.
    BaseDiffCheckBox->setTristate(true);
    main->addWidget(BaseDiffCheckBox);
    PaneLayout->addWidget(MainPanel, 1);

    connect(MoveUpToolButton, &QToolButton::clicked, this, [this] { MoveUp(); });
    connect(MoveDownToolButton, &QToolButton::clicked, this, [this] { MoveDown(); });
}

void TMURParPaneBaseForm::SetTexts()
{
    TMURParPanel_Frame::SetTexts();
    BaseOptLabel->setText(Q(Tr("<PLK>Wyświetlane &elementy<ENU>&Elements shown")));
    MoveUpToolButton->setToolTip(Q(Tr("<PLK>Przesuń element do góry<ENU>Move element up")));
    MoveDownToolButton->setToolTip(Q(Tr("<PLK>Przesuń element w dół<ENU>Move element down")));
    BaseDiffCheckBox->setText(Q(Tr("<PLK>&Schowaj podstawę gdy nie ma braków danych<ENU>Hide &base when no missing data")));
    // Captions are made again from the kind kept in each item, not from the parameter, so order
    // and ticks not yet saved survive a change of texts.
    for (int i = 0; i < BaseOptCheckListBox->count(); ++i) {
        QListWidgetItem* item = BaseOptCheckListBox->item(i);
        item->setText(OptionCaption(static_cast<std::uint8_t>(item->data(KindRole).toInt())));
    }
}

TMURParDefBase& TMURParPaneBaseForm::Base() const { return static_cast<TMURParDefBase&>(GetPar()); }

void TMURParPaneBaseForm::LoadFromObject()
{
    TMURParPanel_Frame::LoadFromObject();
    BaseOptCheckListBox->clear();
    for (const TMURBaseOpt& option : Base().Options) {
        auto* item = new QListWidgetItem(OptionCaption(option.Kind), BaseOptCheckListBox);
        // The kind travels with the item when it is moved; SaveToObject relies on this to write
        // the new order.
        item->setData(KindRole, static_cast<int>(option.Kind));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(option.Show ? Qt::Checked : Qt::Unchecked);
    }
    if (BaseOptCheckListBox->count() > 0)
        BaseOptCheckListBox->setCurrentRow(0);
    BaseDiffCheckBox->setCheckState(MURCheckStateOfValue(Base().BaseDiff));
}

void TMURParPaneBaseForm::SaveToObject()
{
    TMURParPanel_Frame::SaveToObject();
    TMURBaseOptArr& options = Base().Options;
    // Takes the shorter of the two lengths, so neither side is read or written past its end;
    // options beyond the last item keep their values.
    const int count = std::min(BaseOptCheckListBox->count(), static_cast<int>(options.size()));
    for (int i = 0; i < count; ++i) {
        const QListWidgetItem* item = BaseOptCheckListBox->item(i);
        options[static_cast<std::size_t>(i)].Kind = static_cast<std::uint8_t>(item->data(KindRole).toInt());
        options[static_cast<std::size_t>(i)].Show = item->checkState() == Qt::Checked ? 1 : 0;
    }
    Base().BaseDiff = MURCheckStateValue(BaseDiffCheckBox->checkState());
}

bool TMURParPaneBaseForm::CanAccept()
{
    for (int i = 0; i < BaseOptCheckListBox->count(); ++i)
        if (BaseOptCheckListBox->item(i)->checkState() == Qt::Checked)
            return true;
    return false;
}

void TMURParPaneBaseForm::ApplicationEventsIdle()
{
    TMURParPanel_Frame::ApplicationEventsIdle();
    // An item can be current without being selected; it then counts as no item (-1) and both
    // buttons go off. In a list of four, row 0 can only move down and row 3 only up.
    const int index = BaseOptCheckListBox->currentItem() && BaseOptCheckListBox->currentItem()->isSelected()
                          ? BaseOptCheckListBox->currentRow()
                          : -1;
    MoveUpToolButton->setEnabled(index > 0);
    MoveDownToolButton->setEnabled(index >= 0 && index < BaseOptCheckListBox->count() - 1);
}

void TMURParPaneBaseForm::MoveUp() { MoveSelected(-1); }

void TMURParPaneBaseForm::MoveDown() { MoveSelected(1); }

void TMURParPaneBaseForm::MoveSelected(int step)
{
    const QList<QListWidgetItem*> selected = BaseOptCheckListBox->selectedItems();
    if (selected.isEmpty())
        return;
    const int from = BaseOptCheckListBox->row(selected.front());
    const int to = from + step;
    if (to < 0 || to >= BaseOptCheckListBox->count())
        return;
    // takeItem hands the item over with its data and tick, and insertItem gives it back to the
    // list. The target row needs no correction for the removal: moving B down in A, B, C leaves A,
    // C, and inserting at 2 gives A, C, B.
    QListWidgetItem* item = BaseOptCheckListBox->takeItem(from);
    BaseOptCheckListBox->insertItem(to, item);
    // Taking the item out lost its selection and current place; both are set again so that
    // repeated clicks go on moving the same item.
    BaseOptCheckListBox->setCurrentItem(item);
    item->setSelected(true);
}
