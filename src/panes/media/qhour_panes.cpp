/*
 * Offers the day as a list of quarter-hour bands and puts the selected ones into a sub-parameter.
 * The time unit and start hour determine the list: changing either rebuilds it in FillAvailable,
 * which then reapplies the radio choice, and AddAvailableToSubPar stores both values before the
 * base class merges the bands. Muted_ keeps the two change handlers quiet while RestoreLastLayout
 * sets the controls. The radio and television panes differ in the element class NewQuarter creates
 * and in their layout class.
 */
#include "panes/media/qhour_panes.h"

#include "datakit/media/quarter_hours.h"
#include "framework/gui/controls.h"
#include "framework/lang.h"
#include "panes/media/multi_sel_layouts.h"
#include "panes/media/short_lists.h"
#include "panes/media/updown_edit.h"
#include "parameters/radio_pars.h"
#include "parameters/tv_pars.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>

TMURParPaneQsPane::TMURParPaneQsPane(QWidget* owner, TMURRWObject& object)
    : TMURParMultiSelPane_Pane(owner, object)
{
    Options_Panel = new QFrame(Available_TabSheet);
    Options_Panel->setObjectName("Options_Panel");
    auto* grid = new QGridLayout(Options_Panel);
    grid->setContentsMargins(8, 4, 8, 4);
    StartHour_Label = new QLabel(Options_Panel);
    StartHour_Label->setObjectName("StartHour_Label");
    StartHour_Edit = new QLineEdit(Options_Panel);
    StartHour_Edit->setObjectName("StartHour_Edit");
    StartHour_Edit->setMaximumWidth(48);
    StartHour_UpDown = new TQORUpDown(StartHour_Edit, Options_Panel);
    StartHour_UpDown->setObjectName("StartHour_UpDown");
    StartHour_UpDown->SetRange(0, 23);
    StartHour_UpDown->SetPosition(2);
    StartHour_Label->setBuddy(StartHour_Edit);
    Segment_Label = new QLabel(Options_Panel);
    Segment_Label->setObjectName("Segment_Label");
    Segment_ComboBox = new QComboBox(Options_Panel);
    Segment_ComboBox->setObjectName("Segment_ComboBox");
    Segment_ComboBox->setMaxVisibleItems(static_cast<int>(MURQuarterUnitLengths.size()));
    // Each item carries its band length as data for ChosenBandLength; the captions stay empty
    // until SetTexts fills them by position.
    for (int length : MURQuarterUnitLengths)
        Segment_ComboBox->addItem(QString(), length);
    Segment_ComboBox->setCurrentIndex(0);
    Segment_Label->setBuddy(Segment_ComboBox);
    grid->addWidget(StartHour_Label, 0, 0);
    auto* hour = new QHBoxLayout();
    hour->setSpacing(0);
    hour->addWidget(StartHour_Edit);
    hour->addWidget(StartHour_UpDown);
    hour->addStretch(1);
    grid->addLayout(hour, 0, 1);
    grid->addWidget(Segment_Label, 1, 0);
    grid->addWidget(Segment_ComboBox, 1, 1);
    AvailableLayout->addWidget(Options_Panel);

    // Connected after the controls have their initial values, so no handler runs during
    // construction, when the pure virtual NewQuarter has no override in place yet.
    connect(Segment_ComboBox, &QComboBox::currentIndexChanged, this, [this] { Segment_ComboBoxChange(); });
    connect(StartHour_Edit, &QLineEdit::textChanged, this, [this] { StartHour_EditChange(); });
}

void TMURParPaneQsPane::SetTexts()
{
    TMURParMultiSelPane_Pane::SetTexts();
    All_RadioButton->setText(QString::fromStdString(Tr("<PLK>W&szystkie kwadranse<ENU>&All quarters")));
    Sel_RadioButton->setText(QString::fromStdString(Tr("<PLK>Wy&brane kwadranse<ENU>&Selected quarters")));
    StartHour_Label->setText(QString::fromStdString(Tr("<PLK>&Godz. pocz.<ENU>S&tart hour")));
    Segment_Label->setText(QString::fromStdString(Tr("<PLK>&Jednostka czasu<ENU>Time &unit")));
    for (int i = 0; i < Segment_ComboBox->count(); ++i)
        Segment_ComboBox->setItemText(i, QString::fromStdString(GetQuarterPeriodName(i)));
}

int TMURParPaneQsPane::ChosenBandLength() const
{
    const int index = Segment_ComboBox->currentIndex();
    return index >= 0 ? Segment_ComboBox->itemData(index).toInt() : 1;
}

std::unique_ptr<TMURSubElem> TMURParPaneQsPane::CreateSubElem(const QTreeWidgetItem* item)
{
    return NewQuarter(ItemValue(item));
}

bool TMURParPaneQsPane::IsSameItem(const QTreeWidgetItem* item, const TMURSubElem& elem)
{
    // Only the first quarter is compared, not the length: an element with Q 9 matches the band 9
    // to 12 as well as the band 9 alone.
    const auto* q = dynamic_cast<const TMURSubElemTVQ*>(&elem);
    return q && q->Q == ItemValue(item);
}

void TMURParPaneQsPane::FillAvailable()
{
    List_ListView->clear();
    // With length 4 and start hour 2 the item values run 9, 13 and so on up to 93, then 1 and 5,
    // 24 items in all.
    for (const TMURQuarterBand& band : MURQuarterBands(ChosenBandLength(), StartHour_UpDown->Position()))
        AddListItem(band.Caption, band.First);
    ApplyAllSelChoice();
}

TMURSubParTVQs* TMURParPaneQsPane::CurrentQs() const
{
    return dynamic_cast<TMURSubParTVQs*>(NodeSubPar(GetCurrentSubParNode()));
}

bool TMURParPaneQsPane::CanAppend()
{
    const TMURSubParTVQs* qs = CurrentQs();
    // The start hour is not compared, so appending with another hour is allowed and
    // AddAvailableToSubPar overwrites the stored one. A different length is refused because
    // storing it would change what the existing elements cover.
    return qs && qs->SegSize == ChosenBandLength();
}

void TMURParPaneQsPane::AddAvailableToSubPar(TMURSubPar& subPar, QTreeWidgetItem* node)
{
    auto* qs = dynamic_cast<TMURSubParTVQs*>(&subPar);
    if (!qs)
        return;
    // Must precede the relabelling and the merge: with length 1 an element at Q 9 covers that
    // quarter alone, with length 4 it covers 9 to 12.
    qs->SetSegSize(ChosenBandLength());
    qs->StartHour = StartHour_UpDown->Position();
    // The elements already there are read with the band length just stored: their nodes
    // show the bands they stand for now.
    for (int i = 0; node && i < node->childCount(); ++i) {
        const int index = qs->Elems().IndexOf(ItemObject(node->child(i)));
        if (index >= 0)
            node->child(i)->setText(0, QString::fromStdString(qs->GetTreeElemText(index)));
    }
    TMURParMultiSelPane_Pane::AddAvailableToSubPar(subPar, node);
}

void TMURParPaneQsPane::Segment_ComboBoxChange()
{
    if (Muted_)
        return;
    FillAvailable();
    // The simple form's sub-parameter takes the new band length at once (its elements are
    // then read with it); with everything chosen it also gets the new bands.
    if (IsSimpleForm()) {
        ApplyAllSelChoice();
        AddSelected();
    }
}

void TMURParPaneQsPane::StartHour_EditChange()
{
    if (Muted_)
        return;
    FillAvailable();
    // In both forms: with everything chosen the bands from the new hour are added (a new
    // sub-parameter in the complex form); with the selection chosen nothing is selected, and
    // the simple form's sub-parameter only takes the new start hour.
    ApplyAllSelChoice();
    AddSelected();
}

void TMURParPaneQsPane::SaveLastLayout()
{
    TMURParMultiSelPane_Pane::SaveLastLayout();
    auto& layout = static_cast<TMURParQsLastDlgLayout&>(GetLastLayout());
    layout.StartHour = StartHour_UpDown->Position();
    // The position is remembered, not the length, so the order of MURQuarterUnitLengths decides
    // which unit a kept layout brings back.
    layout.UnitIndex = Segment_ComboBox->currentIndex();
}

void TMURParPaneQsPane::RestoreLastLayout()
{
    TMURParMultiSelPane_Pane::RestoreLastLayout();
    const auto& layout = static_cast<TMURParQsLastDlgLayout&>(GetLastLayout());
    // Unmuted, a changed start hour would run StartHour_EditChange, whose AddSelected could alter
    // the parameter during a mere restore. The list is rebuilt once below, when both values are in
    // place.
    Muted_ = true;
    StartHour_UpDown->SetPosition(layout.StartHour);
    if (layout.UnitIndex >= 0 && layout.UnitIndex < Segment_ComboBox->count())
        Segment_ComboBox->setCurrentIndex(layout.UnitIndex);
    Muted_ = false;
    FillAvailable();
}

void TMURParPaneQsPane::LoadFromObject()
{
    TMURParMultiSelPane_Pane::LoadFromObject();
    const auto& par = static_cast<const TMURParMulti&>(GetPar());
    if (!IsSimpleForm())
        return;
    for (int i = 0; i < par.SubPars().Count(); ++i) {
        const auto* sub = dynamic_cast<const TMURSubParTVQs*>(par.SubPars().GetSubPar(i));
        // Each sub-parameter is tested alone: 24 one-hour elements without overlap give 24 * 4 =
        // 96, but two sub-parameters covering half a day each do not count together.
        if (sub && CountQuarters(sub->GetQuarterSet()) == 96) {
            // CheckButton does not run the click handler, so the list selection is set explicitly
            // and the parameter stays as loaded.
            CheckButton(All_RadioButton);
            ApplyAllSelChoice();
            break;
        }
    }
}

std::unique_ptr<TMURSubElem> TMURParPaneRadioQsPane::NewQuarter(int q) const
{
    return std::make_unique<TMURSubElemRadioQ>(q);
}

std::unique_ptr<TMURSubElem> TMURParPaneTVQsPane::NewQuarter(int q) const
{
    return std::make_unique<TMURSubElemTVQ>(q);
}

// SaveLastLayout and RestoreLastLayout cast the layout to TMURParQsLastDlgLayout without a check,
// so the class named here must derive from it.
QOR_PANE_CLASS_IMPL(TMURParPaneRadioQsPane, TMURParRadioQsLastDlgLayout)
QOR_PANE_CLASS_IMPL(TMURParPaneTVQsPane, TMURParTVQsLastDlgLayout)
