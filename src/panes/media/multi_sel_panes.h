#pragma once
// The panes of parameters whose items form a short fixed list: weekdays (radio and
// television), radio listening places and signal sources; the quarter-hour and waves panes
// derive from the same base. Above a plain multi-select list, radio buttons choose
// everything or a selection (and the subclasses' subsets); the chosen items become the
// elements of the current sub-parameter. In the simple form a choice by the user is applied
// to the parameter at once; in the complex form sub-parameters are built with Add, Replace
// and Append.
#include "panes/general/multi_pane.h"

#include <QTreeWidget>

#include <memory>
#include <vector>

class QButtonGroup;
class QRadioButton;

class TMURSubElem;
class TMURSubPar;

class TMURParMultiSelPane_Pane : public TMURParMultiPane_Pane {
    Q_OBJECT
public:
    TMURParMultiSelPane_Pane(QWidget* owner, TMURRWObject& object);

    // A new element for the list item.
    virtual std::unique_ptr<TMURSubElem> CreateSubElem(const QTreeWidgetItem* item) = 0;
    // Whether the element stands for the list item.
    virtual bool IsSameItem(const QTreeWidgetItem* item, const TMURSubElem& elem) = 0;
    // Runs after the list selection changed; nothing here.
    virtual void ListSelectionChanged();
    // Sets the list selection for the radio choice in one step (SelectForChoice), then
    // ListSelectionChanged once.
    virtual void ApplyAllSelChoice();

    // Complex form: any choice but the selection, or the selection with an item selected;
    // simple form: only the selection with an item selected.
    bool CanAdd() override;
    // The tree has nodes; in the simple form the selection choice must be on besides.
    bool CanClear() override;
    // A node is selected; in the simple form the selection choice must be on besides.
    bool CanDelete() override;
    // The list is enabled only while the selection choice is on.
    void UpdateButtons() override;
    void SaveLastLayout() override;
    // The stored choices that are on, in the complex form only, applied to the list.
    void RestoreLastLayout() override;
    // Merges the selected list items into the sub-parameter in list order: an item whose
    // element the sub-parameter holds anywhere is not added again; a new element goes before
    // the first element that follows it in the list.
    void AddAvailableToSubPar(TMURSubPar& subPar, QTreeWidgetItem* node) override;

    // The user chose a radio button: the choice applied to the list, and in the simple form
    // the parameter emptied and refilled from the selected items. Nothing while the pane is
    // being created; neither a setChecked made by the program nor a click on the button
    // already chosen comes here.
    void Avail_RadioButtonClick();

    // Whether the pane edits in the simple form.
    bool IsSimpleForm() const;
    // The list items that are selected, in list order.
    std::vector<QTreeWidgetItem*> SelectedItems() const;
    // The integer value an item carries.
    static int ItemValue(const QTreeWidgetItem* item);

    QFrame* Buttons_Panel;
    QRadioButton* All_RadioButton;
    QRadioButton* Sel_RadioButton;
    QFrame* ListMain_Panel;
    QTreeWidget* List_ListView;
    // The radio buttons of the family, one of them checked.
    QButtonGroup* RadioGroup;

protected:
    // Selects the items of the radio choice: every item with the everything choice, none
    // with the selection choice; other choices leave the selection alone here.
    virtual void SelectForChoice();
    // Selects exactly the items the predicate picks, in one step.
    template <class Pred>
    void SelectItemsWhere(Pred pred);
    void SelectItems(const std::vector<bool>& selected);
    // Adds an item with the caption and value to the list.
    QTreeWidgetItem* AddListItem(const std::string& caption, int value);
    // Puts a radio button of a subclass into the family, before the selection choice, alone
    // or in a row of controls that holds it; every button of the family runs
    // Avail_RadioButtonClick when clicked.
    void InsertRadioButton(QRadioButton* button, QWidget* row = nullptr);
    // Checks a button of the family without running the click handler.
    static void CheckButton(QRadioButton* button);

private:
    void AddRadioButton(QRadioButton* button, QWidget* row, int position);
    void List_ListViewChange();

    bool ApplyingChoice_ = false;
    // Whether the button being clicked was the chosen one when it was pressed.
    bool PressedChosen_ = false;
};

template <class Pred>
void TMURParMultiSelPane_Pane::SelectItemsWhere(Pred pred)
{
    std::vector<bool> selected;
    for (int i = 0; i < List_ListView->topLevelItemCount(); ++i)
        selected.push_back(pred(i, List_ListView->topLevelItem(i)));
    SelectItems(selected);
}

// ---- days ----------------------------------------------------------------------------------

// The seven weekdays, data 1 (Monday) to 7 (Sunday), with the weekdays and weekend choices
// between everything and the selection.
class TMURParPaneDaysPane : public TMURParMultiSelPane_Pane {
    Q_OBJECT
public:
    TMURParPaneDaysPane(QWidget* owner, TMURRWObject& object);

    std::unique_ptr<TMURSubElem> CreateSubElem(const QTreeWidgetItem* item) override;
    bool IsSameItem(const QTreeWidgetItem* item, const TMURSubElem& elem) override;
    void FillAvailable() override;
    // In the simple form the first sub-parameter's days choose the radio button: Monday to
    // Friday the weekdays, Saturday and Sunday the weekend, all seven everything; the list
    // then shows that choice. Other days leave the buttons and the list as they were.
    void LoadFromObject() override;
    void SaveLastLayout() override;
    void RestoreLastLayout() override;

    QRadioButton* Weekdays_RadioButton;
    QRadioButton* Weekends_RadioButton;

protected:
    void SelectForChoice() override;
    void SetTexts() override;
    // A new element of the parameter's day class.
    virtual std::unique_ptr<TMURSubElem> NewDay(int day) const = 0;
};

class TMURParPaneRadioDaysPane : public TMURParPaneDaysPane {
    Q_OBJECT
    QOR_PANE_CLASS(TMURParPaneRadioDaysPane)
public:
    using TMURParPaneDaysPane::TMURParPaneDaysPane;

protected:
    std::unique_ptr<TMURSubElem> NewDay(int day) const override;
};

class TMURParPaneTVDaysPane : public TMURParPaneDaysPane {
    Q_OBJECT
    QOR_PANE_CLASS(TMURParPaneTVDaysPane)
public:
    using TMURParPaneDaysPane::TMURParPaneDaysPane;

protected:
    std::unique_ptr<TMURSubElem> NewDay(int day) const override;
};

// ---- places and sources --------------------------------------------------------------------

// Four items, data 1..4, captioned with the names the survey's radio module gives them in
// the survey's own language (empty when the survey names none).
class TMURParPaneRadioPlacesBase : public TMURParMultiSelPane_Pane {
    Q_OBJECT
public:
    using TMURParMultiSelPane_Pane::TMURParMultiSelPane_Pane;

    std::unique_ptr<TMURSubElem> CreateSubElem(const QTreeWidgetItem* item) override;
    bool IsSameItem(const QTreeWidgetItem* item, const TMURSubElem& elem) override;
    void FillAvailable() override;

protected:
    virtual bool IsSources() const = 0;
};

class TMURParPaneRadioPlaces_Pane : public TMURParPaneRadioPlacesBase {
    Q_OBJECT
    QOR_PANE_CLASS(TMURParPaneRadioPlaces_Pane)
public:
    using TMURParPaneRadioPlacesBase::TMURParPaneRadioPlacesBase;

protected:
    bool IsSources() const override { return false; }
    void SetTexts() override;
};

class TMURParPaneRadioSources_Pane : public TMURParPaneRadioPlacesBase {
    Q_OBJECT
    QOR_PANE_CLASS(TMURParPaneRadioSources_Pane)
public:
    using TMURParPaneRadioPlacesBase::TMURParPaneRadioPlacesBase;

protected:
    bool IsSources() const override { return true; }
    void SetTexts() override;
};
