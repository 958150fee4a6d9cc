/*
 * Runs the panes that offer a short fixed list under a group of radio buttons. A click on a button
 * selects the matching rows through SelectForChoice; in the simple form the result then replaces
 * the parameter's content at once, while in the complex form it waits to be added. Subclasses fill
 * the list, say which rows a button stands for, and supply CreateSubElem and IsSameItem, which tie
 * a row to an element by the number stored in the row. The list has to be filled before a choice
 * is applied, since applying it only selects rows that exist.
 */
#include "panes/media/multi_sel_panes.h"

#include "datakit/media/radio.h"
#include "datakit/survey.h"
#include "framework/gui/controls.h"
#include "framework/lang.h"
#include "framework/weekdays.h"
#include "panes/last_layouts.h"
#include "panes/media/multi_sel_layouts.h"
#include "parameters/radio_pars.h"
#include "parameters/tv_pars.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelection>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

// ---- the family base -----------------------------------------------------------------------

TMURParMultiSelPane_Pane::TMURParMultiSelPane_Pane(QWidget* owner, TMURRWObject& object)
    : TMURParMultiPane_Pane(owner, object)
{
    Buttons_Panel = new QFrame(Available_TabSheet);
    Buttons_Panel->setObjectName("Buttons_Panel");
    auto* buttons = new QVBoxLayout(Buttons_Panel);
    buttons->setContentsMargins(4, 4, 4, 4);
    RadioGroup = new QButtonGroup(this);
    // SelectForChoice and the button tests rely on at most one button being on at a time.
    RadioGroup->setExclusive(true);
    All_RadioButton = new QRadioButton(Buttons_Panel);
    All_RadioButton->setObjectName("All_RadioButton");
    Sel_RadioButton = new QRadioButton(Buttons_Panel);
    Sel_RadioButton->setObjectName("Sel_RadioButton");
    AddRadioButton(All_RadioButton, nullptr, 0);
    AddRadioButton(Sel_RadioButton, nullptr, 1);
    AvailableLayout->addWidget(Buttons_Panel);

    ListMain_Panel = new QFrame(Available_TabSheet);
    ListMain_Panel->setObjectName("ListMain_Panel");
    auto* listLayout = new QHBoxLayout(ListMain_Panel);
    listLayout->setContentsMargins(8, 0, 8, 0);
    List_ListView = new QTreeWidget(ListMain_Panel);
    List_ListView->setObjectName("List_ListView");
    List_ListView->setHeaderHidden(true);
    List_ListView->setRootIsDecorated(false);
    List_ListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    List_ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listLayout->addWidget(List_ListView);
    // The stretch factor gives the list the height the buttons leave over.
    AvailableLayout->addWidget(ListMain_Panel, 1);

    // Nothing is chosen until the user or a subclass says otherwise.
    CheckButton(Sel_RadioButton);

    // Fires for selections made by the program too; ApplyingChoice_ tells the two apart.
    connect(List_ListView, &QTreeWidget::itemSelectionChanged, this, [this] { List_ListViewChange(); });
    connect(List_ListView, &QTreeWidget::itemDoubleClicked, this, [this] { AddSelected(); });
}

// With a row given, the row widget goes into the layout and the button only joins the group, so
// other controls can sit beside it. The position is an index in the button panel's layout.
void TMURParMultiSelPane_Pane::AddRadioButton(QRadioButton* button, QWidget* row, int position)
{
    static_cast<QVBoxLayout*>(Buttons_Panel->layout())->insertWidget(position, row ? row : button);
    RadioGroup->addButton(button);
    // Only a choice by mouse or keys: setChecked emits toggled, never clicked. A click on the
    // button already chosen changes no choice and does nothing (in the simple form it emptied
    // the parameter): every click, by mouse, key or program, is pressed first.
    connect(button, &QRadioButton::pressed, this,
            [this, button] { PressedChosen_ = button->isChecked(); });
    // By the time clicked arrives the button is on in either case, so only the state noted at the
    // press separates a repeat from a real change. The exchange also clears the note for the next
    // click.
    connect(button, &QRadioButton::clicked, this, [this] {
        if (!std::exchange(PressedChosen_, false))
            Avail_RadioButtonClick();
    });
}

// The index of Sel_RadioButton is looked up on each call, so added buttons stand between the first
// choice and the last, in the order of the calls.
void TMURParMultiSelPane_Pane::InsertRadioButton(QRadioButton* button, QWidget* row)
{
    auto* layout = static_cast<QVBoxLayout*>(Buttons_Panel->layout());
    AddRadioButton(button, row, layout->indexOf(Sel_RadioButton));
}

// Does not count as a click: the list and the parameter stay as they are until the caller applies
// the choice. Null is ignored.
void TMURParMultiSelPane_Pane::CheckButton(QRadioButton* button)
{
    if (button)
        button->setChecked(true);
}

bool TMURParMultiSelPane_Pane::IsSimpleForm() const { return !IsComplexForm(); }

// A missing item or one without a value gives 0, which the lists filled below never use, as their
// values start at 1.
int TMURParMultiSelPane_Pane::ItemValue(const QTreeWidgetItem* item)
{
    return item ? item->data(0, Qt::UserRole).toInt() : 0;
}

// The list owns the item. ItemValue reads the number back from the same column and role.
QTreeWidgetItem* TMURParMultiSelPane_Pane::AddListItem(const std::string& caption, int value)
{
    auto* item = new QTreeWidgetItem(List_ListView, QStringList(QString::fromStdString(caption)));
    item->setData(0, Qt::UserRole, value);
    return item;
}

// Goes row by row, so the result is in list order whatever order the rows were picked in.
std::vector<QTreeWidgetItem*> TMURParMultiSelPane_Pane::SelectedItems() const
{
    std::vector<QTreeWidgetItem*> items;
    for (int i = 0; i < List_ListView->topLevelItemCount(); ++i)
        if (List_ListView->topLevelItem(i)->isSelected())
            items.push_back(List_ListView->topLevelItem(i));
    return items;
}

// Flags go by row: rows beyond the vector end up unselected, and flags beyond the last row are
// ignored.
void TMURParMultiSelPane_Pane::SelectItems(const std::vector<bool>& selected)
{
    QItemSelection selection;
    QAbstractItemModel* model = List_ListView->model();
    for (int i = 0; i < static_cast<int>(selected.size()) && i < model->rowCount(); ++i)
        if (selected[static_cast<size_t>(i)])
            selection.select(model->index(i, 0), model->index(i, model->columnCount() - 1));
    // Replaces the old selection in a single step, where selecting item by item would signal a
    // change for each row.
    List_ListView->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

// Does nothing here; a subclass can override it to follow the selection. It runs after each
// applied choice and after each selection change by the user.
void TMURParMultiSelPane_Pane::ListSelectionChanged() {}

// When a subclass's own button is on, neither branch applies and the rows stay as they were, so
// the subclass has to select them in its override.
void TMURParMultiSelPane_Pane::SelectForChoice()
{
    if (All_RadioButton->isChecked())
        SelectItemsWhere([](int, QTreeWidgetItem*) { return true; });
    else if (Sel_RadioButton->isChecked())
        List_ListView->clearSelection();
}

void TMURParMultiSelPane_Pane::ApplyAllSelChoice()
{
    // The selection changes in one step; the summary follows once, not per item.
    ApplyingChoice_ = true;
    SelectForChoice();
    ApplyingChoice_ = false;
    // Called directly, because the signals raised meanwhile were held back; it runs even when the
    // selection came out unchanged.
    ListSelectionChanged();
}

void TMURParMultiSelPane_Pane::List_ListViewChange()
{
    if (!ApplyingChoice_)
        ListSelectionChanged();
}

void TMURParMultiSelPane_Pane::Avail_RadioButtonClick()
{
    // While the pane is being created a click must not alter the parameter.
    if (IsCreating())
        return;
    ApplyAllSelChoice();
    // In the simple form the new choice takes the place of the old content, so that is cleared
    // before the rows are added.
    if (IsSimpleForm()) {
        ClearSelection();
        // Choosing Sel_RadioButton has just emptied the selection, so nothing is added until the
        // user picks rows.
        if (!SelectedItems().empty())
            AddSelected();
    }
}

// In the simple form the other buttons add on the click itself, which leaves adding to
// Sel_RadioButton with rows selected. In the complex form any other button is enough, and
// Sel_RadioButton again needs a selected row.
bool TMURParMultiSelPane_Pane::CanAdd()
{
    const bool anySelected = !List_ListView->selectedItems().isEmpty();
    if (IsSimpleForm())
        return Sel_RadioButton->isChecked() && anySelected;
    return !Sel_RadioButton->isChecked() || anySelected;
}

// In the simple form a button such as All_RadioButton stands for the parameter's content; clearing
// under it would leave the button showing a choice no longer held. CanDelete keeps the same rule.
bool TMURParMultiSelPane_Pane::CanClear()
{
    return TMURParMultiPane_Pane::CanClear() && (!IsSimpleForm() || Sel_RadioButton->isChecked());
}

bool TMURParMultiSelPane_Pane::CanDelete()
{
    return TMURParMultiPane_Pane::CanDelete() && (!IsSimpleForm() || Sel_RadioButton->isChecked());
}

void TMURParMultiSelPane_Pane::UpdateButtons()
{
    TMURParMultiPane_Pane::UpdateButtons();
    // Disabling the panel disables the list inside it, so the rows cannot drift from a fixed
    // choice.
    ListMain_Panel->setEnabled(Sel_RadioButton->isChecked());
}

// Keeps which button is on, not which rows are selected. The cast is unchecked, so every pane of
// the family needs a layout derived from TMURParPaneMultiSelLayout.
void TMURParMultiSelPane_Pane::SaveLastLayout()
{
    auto& layout = static_cast<TMURParPaneMultiSelLayout&>(GetLastLayout());
    layout.AllChecked = All_RadioButton->isChecked();
    layout.SelChecked = Sel_RadioButton->isChecked();
}

void TMURParMultiSelPane_Pane::RestoreLastLayout()
{
    // In the simple form the remembered choice is left aside, as it could contradict what the
    // parameter holds.
    if (IsSimpleForm())
        return;
    const auto& layout = static_cast<TMURParPaneMultiSelLayout&>(GetLastLayout());
    if (layout.AllChecked)
        CheckButton(All_RadioButton);
    // If both flags are set this one wins, since the group is exclusive and the later button turns
    // the earlier off.
    if (layout.SelChecked)
        CheckButton(Sel_RadioButton);
    // The list was filled before the layout came back: it shows the restored choice.
    ApplyAllSelChoice();
}

// Only adds, never removes: an element whose row is unselected stays. Example: the elements are 2
// and 5, and rows 1 and 3 are selected. Row 1 goes in at 0, row 2 matches at 1, row 3 goes in at 2
// and row 5 matches at 3, giving 1, 2, 3, 5.
void TMURParMultiSelPane_Pane::AddAvailableToSubPar(TMURSubPar& subPar, QTreeWidgetItem* parentNode)
{
    TMURSubElemList& elems = subPar.Elems();
    // The cursor walks the elements as far as they follow the list's order; an element out
    // of that order (moved, read from a file, chosen from another list) is still found
    // wherever it stands.
    int cursor = 0;
    for (int i = 0; i < List_ListView->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = List_ListView->topLevelItem(i);
        if (cursor < elems.Count() && IsSameItem(item, *elems.GetElem(cursor))) {
            ++cursor;
            continue;
        }
        // Searches all elements, not just those from the cursor on, so that one standing out of
        // order is not added twice.
        bool present = false;
        for (int e = 0; e < elems.Count() && !present; ++e)
            present = IsSameItem(item, *elems.GetElem(e));
        if (present || !item->isSelected())
            continue;
        std::unique_ptr<TMURSubElem> elem = CreateSubElem(item);
        if (!elem)
            continue;
        TMURSubElem* added = elem.get();
        const int at = cursor < elems.Count() ? cursor : elems.Count();
        // The element must be in the list before its node is made, because GetTreeElemText looks
        // it up by index.
        elems.Insert(at, std::move(elem));
        ++cursor;
        if (parentNode) {
            // The node goes where its element went: before the cursor's node.
            QTreeWidgetItem* node = AddElemNode(parentNode, subPar.GetTreeElemText(at), added);
            // removeChild detaches the node without deleting it, so the same node can go back in
            // at the right index. The cap below uses the child count after the removal.
            parentNode->removeChild(node);
            parentNode->insertChild(std::min(at, parentNode->childCount()), node);
        }
    }
}

// ---- days ----------------------------------------------------------------------------------

TMURParPaneDaysPane::TMURParPaneDaysPane(QWidget* owner, TMURRWObject& object)
    : TMURParMultiSelPane_Pane(owner, object)
{
    Weekdays_RadioButton = new QRadioButton(Buttons_Panel);
    Weekdays_RadioButton->setObjectName("Weekdays_RadioButton");
    Weekends_RadioButton = new QRadioButton(Buttons_Panel);
    Weekends_RadioButton->setObjectName("Weekends_RadioButton");
    // Sel_RadioButton starts at index 1: the weekdays button takes 1 and moves it to 2, then the
    // weekend button takes 2, giving all, weekdays, weekend, selected.
    InsertRadioButton(Weekdays_RadioButton);
    InsertRadioButton(Weekends_RadioButton);
    CheckButton(Sel_RadioButton);
}

void TMURParPaneDaysPane::SetTexts()
{
    TMURParMultiSelPane_Pane::SetTexts();
    // The letter after & is the button's keyboard shortcut; the four letters have to differ within
    // each language.
    All_RadioButton->setText(QString::fromStdString(Tr("<PLK>W&szystkie dni<ENU>&All days")));
    Weekdays_RadioButton->setText(QString::fromStdString(Tr("<PLK>Dn&i powszednie<ENU>Weekda&ys")));
    Weekends_RadioButton->setText(QString::fromStdString(Tr("<PLK>Week&end<ENU>&Weekends")));
    Sel_RadioButton->setText(QString::fromStdString(Tr("<PLK>Wy&brane dni<ENU>&Selected days")));
}

std::unique_ptr<TMURSubElem> TMURParPaneDaysPane::CreateSubElem(const QTreeWidgetItem* item)
{
    // The kind of day element is the only thing the radio and television panes decide for
    // themselves.
    return NewDay(ItemValue(item));
}

// The one cast serves both panes, so a radio day is recognised only as long as its class derives
// from TMURSubElemTVDay. An element of another type is no match.
bool TMURParPaneDaysPane::IsSameItem(const QTreeWidgetItem* item, const TMURSubElem& elem)
{
    const auto* day = dynamic_cast<const TMURSubElemTVDay*>(&elem);
    return day && day->Day == ItemValue(item);
}

void TMURParPaneDaysPane::FillAvailable()
{
    List_ListView->clear();
    // Names are looked up from 0 but the stored values run from 1 to 7, the numbering that
    // IsSameItem compares with Day.
    for (int day = 0; day < 7; ++day)
        AddListItem(GetDayName(day), day + 1);
    // Clearing the list lost its selection, so the button's choice is applied to the new rows.
    ApplyAllSelChoice();
}

// The base handles all and selected; values 1 to 5 are the weekdays, 6 and 7 the weekend.
void TMURParPaneDaysPane::SelectForChoice()
{
    TMURParMultiSelPane_Pane::SelectForChoice();
    if (Weekdays_RadioButton->isChecked())
        SelectItemsWhere([](int, QTreeWidgetItem* item) { return ItemValue(item) >= 1 && ItemValue(item) <= 5; });
    else if (Weekends_RadioButton->isChecked())
        SelectItemsWhere([](int, QTreeWidgetItem* item) { return ItemValue(item) >= 6; });
}

// In the simple form the button is worked out from the first sub-parameter. An empty parameter, or
// one whose first sub-parameter holds no days, leaves the button alone.
void TMURParPaneDaysPane::LoadFromObject()
{
    TMURParMultiSelPane_Pane::LoadFromObject();
    const auto& par = static_cast<const TMURParMulti&>(GetPar());
    if (!IsSimpleForm() || par.SubPars().Count() == 0)
        return;
    const auto* days = dynamic_cast<const TMURSubParTVDays*>(par.SubPars().GetSubPar(0));
    if (!days)
        return;
    QRadioButton* chosen = nullptr;
    // The mask has one bit per day: 31 is the five lowest bits (1+2+4+8+16), 96 the next two
    // (32+64) and 127 all seven. Another mask, such as 3, matches no button and changes nothing.
    switch (days->GetDayMask()) {
    case 31:
        chosen = Weekdays_RadioButton;
        break;
    case 96:
        chosen = Weekends_RadioButton;
        break;
    case 127:
        chosen = All_RadioButton;
        break;
    default:
        return;
    }
    CheckButton(chosen);
    // The list shows the days of the choice, as after a click; the parameter already holds them.
    ApplyAllSelChoice();
}

void TMURParPaneDaysPane::SaveLastLayout()
{
    TMURParMultiSelPane_Pane::SaveLastLayout();
    // Unchecked cast: both day panes are paired with a layout derived from
    // TMURParDaysLastDlgLayout at the end of this section.
    auto& layout = static_cast<TMURParDaysLastDlgLayout&>(GetLastLayout());
    layout.WeekdaysChecked = Weekdays_RadioButton->isChecked();
    layout.WeekendChecked = Weekends_RadioButton->isChecked();
}

void TMURParPaneDaysPane::RestoreLastLayout()
{
    TMURParMultiSelPane_Pane::RestoreLastLayout();
    if (IsSimpleForm())
        return;
    const auto& layout = static_cast<TMURParDaysLastDlgLayout&>(GetLastLayout());
    if (layout.WeekdaysChecked)
        CheckButton(Weekdays_RadioButton);
    if (layout.WeekendChecked)
        CheckButton(Weekends_RadioButton);
    // The base applied the choice before the weekday and weekend buttons were restored, so the
    // rows are brought into line again.
    ApplyAllSelChoice();
}

std::unique_ptr<TMURSubElem> TMURParPaneRadioDaysPane::NewDay(int day) const
{
    return std::make_unique<TMURSubElemRadioDay>(day);
}

std::unique_ptr<TMURSubElem> TMURParPaneTVDaysPane::NewDay(int day) const
{
    return std::make_unique<TMURSubElemTVDay>(day);
}

// Each pane is paired with its layout class here; changing the pairing must keep to the type that
// saving and restoring cast to.
QOR_PANE_CLASS_IMPL(TMURParPaneRadioDaysPane, TMURParRadioDaysLastDlgLayout)
QOR_PANE_CLASS_IMPL(TMURParPaneTVDaysPane, TMURParTVDaysLastDlgLayout)

// ---- places and sources --------------------------------------------------------------------

std::unique_ptr<TMURSubElem> TMURParPaneRadioPlacesBase::CreateSubElem(const QTreeWidgetItem* item)
{
    if (IsSources())
        return std::make_unique<TMURSubElemRadioSource>(ItemValue(item));
    return std::make_unique<TMURSubElemRadioPlace>(ItemValue(item));
}

// Serves sources as well, so TMURSubElemRadioSource has to derive from TMURSubElemRadioPlace for
// its elements to be found again.
bool TMURParPaneRadioPlacesBase::IsSameItem(const QTreeWidgetItem* item, const TMURSubElem& elem)
{
    const auto* place = dynamic_cast<const TMURSubElemRadioPlace*>(&elem);
    return place && place->Value == ItemValue(item);
}

// Adds a row for every key even without a survey or radio data; the caption is then empty but the
// value still holds.
void TMURParPaneRadioPlacesBase::FillAvailable()
{
    List_ListView->clear();
    TMUBSurvey* survey = GetPar().Survey();
    const auto* radio = survey ? dynamic_cast<const TMUZRadio*>(survey->Radio()) : nullptr;
    const TQORLangManager* lang = survey ? survey->GetLangManager() : nullptr;
    const auto& ids = IsSources() ? MUZRadioSourceIDs : MUZRadioPlaceIDs;
    for (int i = 0; i < static_cast<int>(ids.size()); ++i) {
        // The item is found by its fixed key; its caption is whatever name the survey gives.
        const int index = IsSources() ? TMUZRadio::FindSource(ids[static_cast<size_t>(i)])
                                      : TMUZRadio::FindPlace(ids[static_cast<size_t>(i)]);
        std::string name;
        // A negative index means the key was not found, and the name stays empty.
        if (radio && index >= 0)
            name = IsSources() ? radio->GetSourceName(index) : radio->GetPlaceName(index);
        // The value is the key's place in the fixed table plus one, not the index found above: the
        // third key gives 3 wherever the survey keeps its name.
        AddListItem(lang ? lang->TranslateCurrent(name) : name, i + 1);
    }
    ApplyAllSelChoice();
}

void TMURParPaneRadioPlaces_Pane::SetTexts()
{
    // The base goes first, so the captions set here are the ones that stay.
    TMURParPaneRadioPlacesBase::SetTexts();
    All_RadioButton->setText(QString::fromStdString(Tr("<PLK>W&szystkie miejsca<ENU>&All places")));
    Sel_RadioButton->setText(QString::fromStdString(Tr("<PLK>Wy&brane miejsca<ENU>&Selected places")));
}

void TMURParPaneRadioSources_Pane::SetTexts()
{
    TMURParPaneRadioPlacesBase::SetTexts();
    All_RadioButton->setText(QString::fromStdString(Tr("<PLK>W&szystkie źródła<ENU>&All sources")));
    Sel_RadioButton->setText(QString::fromStdString(Tr("<PLK>Wy&brane źródła<ENU>&Selected sources")));
}

// These panes have no buttons beyond the base's two, so the base layout holds all they remember.
QOR_PANE_CLASS_IMPL(TMURParPaneRadioPlaces_Pane, TMURParPaneMultiSelLayout)
QOR_PANE_CLASS_IMPL(TMURParPaneRadioSources_Pane, TMURParPaneMultiSelLayout)
