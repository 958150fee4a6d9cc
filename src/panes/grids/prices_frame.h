#pragma once
// The editor of one press title's price list within the survey's global price lists: a list
// of the title's prices (description, days, price, the default mark) with actions to add,
// edit, delete, mark as default and move them. Every change marks the price lists modified.
#include "framework/weekdays.h"
#include "panes/pane_frames.h"

#include <functional>
#include <string>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QToolBar;
class QTreeWidget;
class TMURPrice;
class TMURPriceEditDialog;
class TMURPriceList;
class TMURPrices;
class TMUZPressTitle;

class TMURPanePrices_Frame : public TMURRWObjectPanel_Frame {
    Q_OBJECT
    QOR_PANE_CLASS(TMURPanePrices_Frame)
public:
    TMURPanePrices_Frame(QWidget* owner, TMURRWObject& object);

    void PaneCreate() override;
    // The description column takes the width the days and price columns leave.
    void ArrangeControls() override;
    void LoadFromObject() override;
    void ApplicationEventsIdle() override;

    // Shows the title's list (none: the request to select a title) with the price at the index
    // selected and focused (-1: none selected, the focus left where it is).
    void SetTitle(TMUZPressTitle* title, int index = 0);
    TMUZPressTitle* Title() const { return Title_; }
    TMURPrices& Prices() const;
    // The title's list; null when it has none.
    TMURPriceList* PriceList() const;

    // Refills the list and selects the price at the index (-1: none).
    virtual void FillPriceList(int index);
    // Refills the list, selecting none, when the title's prices are no longer those it shows
    // (the lists were edited elsewhere, as the object dialog writes back its copy); true then.
    bool ShowChangedList();
    // Enabling of the actions by the selection.
    void Prices_ActionListUpdate();
    // The indexes of the selected prices, in list order.
    std::vector<int> SelectedIndexes() const;
    void SelectIndexes(const std::vector<int>& indexes);

    void PriceAddActionExecute();
    void PriceEditActionExecute();
    void PriceDelActionExecute();
    void PriceDefaultActionExecute();
    void PriceMoveUpActionExecute();
    void PriceMoveDownActionExecute();

    // Runs the price dialog modally; tests put a script in its place.
    std::function<int(TMURPriceEditDialog&)> ExecuteDialog;

    QFrame* NoPress_Panel;
    QLabel* NoPress_Label;
    QFrame* Prices_Panel;
    QLabel* PriceListLabel;
    QToolBar* Prices_ToolBar;
    QTreeWidget* Prices_ListView;
    QAction* PriceAddAction;
    QAction* PriceEditAction;
    QAction* PriceDelAction;
    QAction* PriceDefaultAction;
    QAction* PriceMoveUpAction;
    QAction* PriceMoveDownAction;

protected:
    void SetTexts() override;
    // Ctrl+A selects all prices, Delete deletes, F2 edits, Insert adds (each when enabled).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int RunDialog(TMURPriceEditDialog& dialog);
    // Another price of the list with exactly the name (the excluded one aside); -1 for none.
    int FindSameName(const TMURPriceList& list, const std::string& name, const TMURPrice* excluded) const;
    bool AskReplace() const;
    void MoveSelected(int delta);

    TMUZPressTitle* Title_ = nullptr;
    // The prices the list shows, as they were when it was filled.
    struct TShownPrice {
        const TMURPrice* Price;
        std::string Name;
        TQORDaySet Days;
        double Value;
        bool Default;
        bool operator==(const TShownPrice&) const = default;
    };
    std::vector<TShownPrice> Shown_;
    // Set while an action runs: its dialogs and questions let idle steps run meanwhile.
    bool Acting_ = false;
    std::vector<TShownPrice> CurrentPrices() const;
};
