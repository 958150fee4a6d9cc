/*
 * Shows insertion prices in a grid, with titles and their days as rows and sub-parameters as
 * columns, and exchanges them with the survey's global price lists. Editing a cell passes through
 * three steps that share state: SubParListGridGetEditorType sets EditorKind_,
 * SubParListGridComboItems fills ComboPrices_ for a drop-down, and SubParListGridCellValidate uses
 * both to store the result. The buttons copy default prices from the global lists, add the entered
 * prices to them, or open them in their own dialog.
 */
#include "panes/grids/prices_pane.h"

#include "framework/gui/grid.h"
#include "framework/lang.h"
#include "framework/prompt.h"
#include "panes/grids/global_prices_pane.h"
#include "panes/last_layouts.h"
#include "panes/object_dialogs.h"
#include "parameters/prices.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QOR_PANE_CLASS_IMPL(TMURParPanePrices_Pane, TMURLastParDlgLayout)


TMURParPanePrices_Pane::TMURParPanePrices_Pane(QWidget* owner, TMURRWObject& object)
    : TMURParPaneGridPane(owner, object)
{
    auto button = [this](const char* name, void (TMURParPanePrices_Pane::*click)()) {
        auto* b = new QPushButton(SubParListPanel);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, [this, click] { (this->*click)(); });
        return b;
    };
    UpdateGlobalButton = button("UpdateGlobalButton", &TMURParPanePrices_Pane::UpdateGlobalButtonClick);
    RevertToGlobalButton = button("RevertToGlobalButton", &TMURParPanePrices_Pane::RevertToGlobalButtonClick);
    EditGlobalButton = button("EditGlobalButton", &TMURParPanePrices_Pane::EditGlobalButtonClick);
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(UpdateGlobalButton);
    buttons->addWidget(RevertToGlobalButton);
    buttons->addWidget(EditGlobalButton);
    buttons->addStretch(1);
    // The cast relies on SubParListPanel having a vertical layout; the row of buttons goes below
    // what it already holds.
    static_cast<QVBoxLayout*>(SubParListPanel->layout())->addLayout(buttons);
    // The drop-down's prices are let go when its editor closes, however it closes.
    connect(&SubParListGrid->Delegate(), &QAbstractItemDelegate::closeEditor, this, [this] { ComboPrices_.clear(); });
}

void TMURParPanePrices_Pane::SetTexts()
{
    TMURParPaneGridPane::SetTexts();
    SubParListLabel->setText(QString::fromStdString(Tr("<PLK>Ceny &wejść<ENU>&Insertion prices")));
    UpdateGlobalButton->setText(
        QString::fromStdString(Tr("<PLK>Akt&ualizuj cennik globalny<ENU>&Update global price list")));
    RevertToGlobalButton->setText(QString::fromStdString(Tr("<PLK>P&rzywróć ceny domyślne<ENU>&Revert to defaults")));
    EditGlobalButton->setText(QString::fromStdString(Tr("<PLK>&Edytuj cennik globalny<ENU>&Edit global price list")));
}

// The result can be null, so callers test it before use.
TMURPrices* TMURParPanePrices_Pane::GlobalPrices() const { return GetSurveyPrices(GetPar().Survey()); }

// Each cell gets the price's text and the price element itself, which SubParListGridCellValidate
// reads back from the cell to store an edit. Where a title and day have no element, the text is
// empty, the object is null and an edit is ignored.
void TMURParPanePrices_Pane::FillCells()
{
    const TFormatSettings& fs = GetLangManager().FormatSettings();
    for (int c = 1; c < Cells_->Cols(); ++c) {
        auto* sub = dynamic_cast<TMURSubParPrices*>(ColumnSubPar(c));
        if (!sub)
            continue;
        for (int r = 1; r < Cells_->Rows(); ++r) {
            // RowRecs_ runs parallel to the grid's rows, row 0 included, so r indexes both.
            const TMURParPaneGridRowRec& rec = RowRecs_[static_cast<std::size_t>(r)];
            if (!rec.Title)
                continue;
            TMURSubElemPrice* elem = sub->FindPrice(rec.Title, ElemDay(rec));
            SetValueCell(c, r, elem ? QString::fromStdString(elem->GetPriceText(fs)) : QString(), elem);
        }
    }
    Cells_->Changed();
}

// The pointers still belong to the global lists. Row 0, a row out of range, a row without a title
// and a title without a list give an empty result, which makes SubParListGridGetEditorType choose
// the number editor.
std::vector<TMURPrice*> TMURParPanePrices_Pane::RowPrices(int row) const
{
    std::vector<TMURPrice*> prices;
    TMURPrices* lists = GlobalPrices();
    if (!lists || row < 1 || row >= static_cast<int>(RowRecs_.size()))
        return prices;
    const TMURParPaneGridRowRec& rec = RowRecs_[static_cast<std::size_t>(row)];
    const TMURPriceList* list = rec.Title ? lists->FindPriceList(rec.Title) : nullptr;
    if (!list)
        return prices;
    for (int i = 0; i < list->Count(); ++i) {
        TMURPrice* price = list->GetPrice(i);
        // A day set has one bit per day, and 0 sets no limit. For rec.Day = 2 the mask is 1 << 2 =
        // 4: a price with Days = 6 (binary 110) is offered, one with Days = 3 (binary 011) is
        // skipped.
        if (rec.Title->Days != 0 && price->Days != 0 && !(price->Days & (1u << rec.Day)))
            continue;
        prices.push_back(price);
    }
    return prices;
}

int TMURParPanePrices_Pane::SubParListGridGetEditorType(int, int row)
{
    EditorKind_ = RowPrices(row).empty() ? QORGridEditFloat : QORGridEditCombo;
    return EditorKind_;
}

QStringList TMURParPanePrices_Pane::SubParListGridComboItems(int, int row)
{
    const TFormatSettings& fs = GetLangManager().FormatSettings();
    // Kept in the order of the items, so the chosen position leads back to its price even when two
    // items read the same.
    ComboPrices_ = RowPrices(row);
    QStringList items;
    for (const TMURPrice* price : ComboPrices_) {
        std::string text = price->FormatPrice(fs);
        if (!price->Name.empty())
            text += " (" + price->Name + ")";
        items << QString::fromStdString(text);
    }
    return items;
}

void TMURParPanePrices_Pane::SubParListGridCellValidate(int col, int row, const QString& text, int choice)
{
    if (row == 0) {
        TMURParPaneGridPane::SubParListGridCellValidate(col, row, text, choice);
        FitColumns();
        return;
    }
    TMURGridCells::TCell& cell = Cells_->Cell(col, row);
    auto* elem = dynamic_cast<TMURSubElemPrice*>(cell.Object);
    if (!elem)
        return;
    // A choice outside the list, as when no item was picked, falls through to reading the text as
    // a number.
    if (EditorKind_ == QORGridEditCombo && choice >= 0 && choice < static_cast<int>(ComboPrices_.size())) {
        elem->SetPrice(ComboPrices_[static_cast<std::size_t>(choice)]->GetPrice());
    } else {
        double value = 0;
        // Text that is not a number leaves the element unchanged, and the cell shows the old price
        // again because its text is rebuilt from the element.
        if (QORReadNumber(text, value))
            elem->SetPrice(value);
    }
    cell.Text = QString::fromStdString(elem->GetPriceText(GetLangManager().FormatSettings()));
    FitColumns();
}

// Changes the prices of the current sub-parameter; the other columns and the global lists keep
// theirs.
void TMURParPanePrices_Pane::RevertToGlobalButtonClick()
{
    SubParListGrid->EndEdit();
    if (AskYesNo("<PLK>Ceny wpisane w tym parametrze\\nzostaną zastąpione ich domyślnymi wartościami\\nna podstawie "
                 "globalnego cennika.\\n\\nKontynuować?<ENU>Prices entered in this parameter\\nwill be changed to their "
                 "default values\\nbased on the global price list.\\n\\nContinue?") != QORIdYes)
        return;
    TMURPrices* lists = GlobalPrices();
    auto* sub = dynamic_cast<TMURSubParPrices*>(CurrentSubPar());
    if (!lists || !sub)
        return;
    for (int r = 1; r < Cells_->Rows(); ++r) {
        const TMURParPaneGridRowRec& rec = RowRecs_[static_cast<std::size_t>(r)];
        if (!rec.Title)
            continue;
        if (TMURSubElemPrice* elem = sub->FindPrice(rec.Title, ElemDay(rec))) {
            const TMURPrice* def = lists->FindDefaultPrice(rec.Title, ElemDay(rec));
            // A title and day without a default price get 0.
            elem->SetPrice(def ? def->GetPrice() : 0);
        }
    }
    FillCells();
    FitColumns();
    ShowInfoBox("<PLK>Ceny domyślne zostały przywrócone.<ENU>Default prices restored.");
}

// Walks the price elements of the whole parameter, not just the current column. An element whose
// price is already listed for its title and day reuses that entry instead of adding another.
void TMURParPanePrices_Pane::UpdateGlobalButtonClick()
{
    SubParListGrid->EndEdit();
    if (AskYesNo("<PLK>Ceny wpisane w tym parametrze\\nzostaną dodane do globalnego cennika.\\n\\nKontynuować?<ENU>"
                 "Prices entered in this parameter\\nwill be added to the global price list.\\n\\nContinue?") != QORIdYes)
        return;
    TMURPrices* lists = GlobalPrices();
    if (!lists)
        return;
    lists->Modified = true;
    const std::string noname = Tr("<PLK>bez nazwy<ENU>noname");
    for (int s = 0; s < Multi().SubPars().Count(); ++s) {
        auto* sub = dynamic_cast<TMURSubParPrices*>(Multi().SubPars().GetSubPar(s));
        if (!sub)
            continue;
        for (int e = 0; e < sub->Elems().Count(); ++e) {
            TMURSubElemPrice* elem = sub->GetPriceElem(e);
            // An element without a title has no list to go to, and a price of 0 or less is not
            // added.
            if (!elem || !elem->Title || elem->GetPrice() <= 0)
                continue;
            TMURPriceList* list = lists->FindPriceList(elem->Title);
            if (!list)
                list = lists->AddPriceList(elem->Title);
            const bool daily = elem->Title->Days != 0;
            TMURPrice* entry = nullptr;
            for (int i = 0; i < list->Count() && !entry; ++i) {
                TMURPrice* p = list->GetPrice(i);
                // For a title with weekdays the entry must also cover the element's day: Day = 3
                // gives the mask 8, which fits Days = 8 or 0 but not 4. For other titles the price
                // alone decides.
                if (p->GetPrice() == elem->GetPrice() &&
                    (!daily || p->Days == 0 || (p->Days & (1u << elem->Day))))
                    entry = p;
            }
            if (!entry)
                entry = list->AddUniquePrice(noname, daily ? static_cast<TQORDaySet>(1u << elem->Day) : 0, 0,
                                             elem->GetPrice());
            entry->Default = true;
        }
    }
    if (AskYesNo("<PLK>Globalny cennik został zaktualizowany.\\nPrzejść teraz do globalnego cennika?<ENU>Global price "
                 "list updated.\\nView global price definitions now?") == QORIdYes)
        EditGlobalButtonClick();
}

void TMURParPanePrices_Pane::EditGlobalButtonClick()
{
    // The editor is ended before the dialog opens, since its drop-down holds pointers to prices
    // that can be changed there.
    SubParListGrid->EndEdit();
    TMURPrices* lists = GlobalPrices();
    if (!lists)
        return;
    const int row = SubParListGrid->currentIndex().row();
    // Tells the global prices pane which title to open with: that of the current row, or null when
    // no row is current.
    TMURParPaneGlobalPrices_Pane::OpeningTitle() =
        row >= 0 && row < static_cast<int>(RowRecs_.size()) ? RowRecs_[static_cast<std::size_t>(row)].Title : nullptr;
    ExecuteObjectDialog(*lists, "", true, true, nullptr);
    // Cleared once the dialog returns, so the title does not carry over to a later opening from
    // elsewhere.
    TMURParPaneGlobalPrices_Pane::OpeningTitle() = nullptr;
}
