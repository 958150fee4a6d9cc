#pragma once
// The insertion-prices pane: one price per title, weekday and sub-parameter of the prices
// parameter, typed in or picked from the title's global price list, with buttons to put the
// global defaults back, to add the typed prices to the global lists and to open them.
#include "panes/grids/grid_pane.h"

#include <vector>

class QPushButton;
class TMURPrice;
class TMURPrices;

class TMURParPanePrices_Pane : public TMURParPaneGridPane {
    Q_OBJECT
    QOR_PANE_CLASS(TMURParPanePrices_Pane)
public:
    TMURParPanePrices_Pane(QWidget* owner, TMURRWObject& object);

    void FillCells() override;
    // A number editor; a drop-down of the title's prices that apply to the row when the
    // survey's lists hold any. The kind is remembered.
    int SubParListGridGetEditorType(int col, int row) override;
    QStringList SubParListGridComboItems(int col, int row) override;
    void SubParListGridCellValidate(int col, int row, const QString& text, int choice) override;

    void UpdateGlobalButtonClick();
    void RevertToGlobalButtonClick();
    void EditGlobalButtonClick();

    // The survey's global price lists; null when it has none.
    TMURPrices* GlobalPrices() const;
    // The prices of the row's title that apply to its day, in list order.
    std::vector<TMURPrice*> RowPrices(int row) const;

    QPushButton* UpdateGlobalButton;
    QPushButton* RevertToGlobalButton;
    QPushButton* EditGlobalButton;

protected:
    void SetTexts() override;

private:
    int EditorKind_ = 0;
    // The drop-down's prices, held while its editor lives.
    std::vector<TMURPrice*> ComboPrices_;
};
