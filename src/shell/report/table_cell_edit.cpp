/*
 * Decides how a table's result cell can be edited and writes an accepted edit back into the plan
 * behind it. The cell's elements are first reduced to one title with its indicator, prices and
 * insertions, and that combination tells a price cell from an insertion count cell; limit cells
 * are recognised by the result itself. MURCellEditorOf offers the editor and its price choices,
 * MURCellEditText gives the starting text, and MURTakeCellEdit stores the outcome. After a change
 * the dependent cells of the analysis's tables are recalculated before the edited cell gets its
 * new value.
 */
#include "shell/report/table_cell_edit.h"

#include "datakit/media/press_inds.h"
#include "datakit/undefined_values.h"
#include "framework/delphi.h"
#include "framework/gui/grid.h"
#include "framework/lang.h"
#include "framework/weekdays.h"
#include "parameters/opt_criteria.h"
#include "parameters/par_list.h"
#include "parameters/prices.h"
#include "reports/rep_analysis.h"
#include "reports/rep_table.h"
#include "results/gen_elems.h"
#include "results/press_elems.h"
#include "results/res_cell.h"

namespace {

// What the editing rules read of a result cell: its one title (with the weekdays chosen for
// it), its indicator, its price and insertion sub-parameters.
struct TPlanParts {
    // Null unless the cell stands for exactly one title. It points into the result's own title
    // list, so it must not outlive a change of that list.
    const TMURPressTitleDays* Entry = nullptr;
    const TMUZPressInd* Ind = nullptr;
    // This and Inserts lead to the objects an edit writes to, not to copies.
    TMURSubParPrices* Prices = nullptr;
    TMURSubParInsertsPress* Inserts = nullptr;
};

TPlanParts PlanPartsOf(TMURRes& res)
{
    TPlanParts parts;
    TMURResElemList& elems = res.Elems();
    // An edit needs one unambiguous target, so a cell with several title elements yields empty
    // parts and counts as neither price nor insertion cell.
    if (CountResElems(elems, TMURResPressTitles::MetaClass()) != 1)
        return parts;
    auto* titles = dynamic_cast<TMURResPressTitles*>(FindResElem(elems, TMURResPressTitles::MetaClass()));
    if (!titles)
        return parts;
    const TMURPressTitleDays* single = nullptr;
    for (const TMURPressTitleDays& entry : titles->Titles) {
        // Entries without a title are passed over: an empty entry followed by title A gives A,
        // while A followed by B gives no parts at all.
        if (!entry.Title)
            continue;
        if (single)
            return parts;
        single = &entry;
    }
    parts.Entry = single;
    if (auto* ind = dynamic_cast<TMURResPressInd*>(FindResElem(elems, TMURResPressInd::MetaClass())))
        parts.Ind = ind->Ind();
    if (auto* prices = dynamic_cast<TMURResPressPrices*>(FindResElem(elems, TMURResPressPrices::MetaClass())))
        parts.Prices = prices->Prices;
    if (auto* inserts = dynamic_cast<TMURResPressInserts*>(FindResElem(elems, TMURResPressInserts::MetaClass())))
        parts.Inserts = inserts->Plan;
    return parts;
}

template <class Kind>
bool IsInd(const TMUZPressInd* ind)
{
    // The class objects are compared by address, so an indicator of a derived class does not
    // match.
    return ind && &ind->GetClass() == &Kind::StaticClass();
}

bool IsCpiCell(const TPlanParts& parts) { return parts.Entry && IsInd<TMUZPressInd_CPI>(parts.Ind) && parts.Prices; }
bool IsNoiCell(const TPlanParts& parts) { return parts.Entry && IsInd<TMUZPressInd_NOI>(parts.Ind) && parts.Inserts; }

TMURRes* ResultAt(const TMURRepElemTable& table, int col, int row)
{
    return dynamic_cast<TMURRes*>(table.GetCellObject(col, row));
}

TMURParDefOpt* OptParOf(const TMURRepElemTable& table)
{
    const TMURRepElemAnalysis* analysis = table.GetAnalysis();
    return analysis ? dynamic_cast<TMURParDefOpt*>(analysis->ParList().FindNthOfClass(TMURParDefOpt::MetaClass(), false, 0))
                    : nullptr;
}

// The text without the thousands separators the cells show (the grid's own rule).
std::string WithoutThousandSeparators(const std::string& text)
{
    return QORRemoveThousandSeparators(QString::fromStdString(text)).toStdString();
}

std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    // For " 12 " first is 1 and the last kept position is 2, so 2 - 1 + 1 = 2 characters remain.
    // The search from the end cannot fail here, as a character to keep was already found.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The number the text reads as; def when it reads as none (thousands separators that group
// no thousands make no number).
double ReadNumber(const std::string& text, double def)
{
    double v = 0;
    return QORReadNumber(QString::fromStdString(Trimmed(text)), v) ? v : def;
}

// The whole number the text reads as; def when it reads as none.
std::int32_t ReadCount(const std::string& text, std::int32_t def)
{
    const std::string trimmed = Trimmed(text);
    // Grouping is checked while the separators are still there; with a comma as separator, "1,2"
    // would otherwise be stripped and read as 12.
    if (!QORGroupsThousands(QString::fromStdString(trimmed)))
        return def;
    return StrToIntDef(WithoutThousandSeparators(trimmed), def);
}

// Every table of the analysis recomputes the cells that depend on the edited one.
void RecalcDependents(const TMURRepElemTable& table, TMURRes& edited)
{
    for (TMURRepElemTable* t : MURAnalysisTables(table))
        t->RecalcDependentCells(&edited);
}

} // namespace

std::vector<TMURRepElemTable*> MURAnalysisTables(const TMURRepElemTable& table)
{
    std::vector<TMURRepElemTable*> tables = MURTablesOf(table.GetAnalysis());
    // The list is never empty: a table for which no analysis tables are found stands for itself.
    // The const_cast lets callers recalculate it like the others.
    if (tables.empty())
        tables.push_back(const_cast<TMURRepElemTable*>(&table));
    return tables;
}

TMURCellEditor MURCellEditorOf(const TMURRepElemTable& table, int col, int row)
{
    TMURCellEditor editor;
    TMURRes* res = ResultAt(table, col, row);
    if (!res || res->IsOptLimitItem())
        return editor;
    const TPlanParts parts = PlanPartsOf(*res);
    if (!IsCpiCell(parts))
        return editor;
    // A price cell can be typed into even without a catalogue or price list for its title; the
    // combo replaces this kind only when at least one price fits.
    editor.Kind = QORGridEditFloat;
    const TMURPrices* catalogue = GetSurveyPrices(res->Survey());
    const TMURPriceList* list = catalogue ? catalogue->FindPriceList(parts.Entry->Title) : nullptr;
    if (!list)
        return editor;
    const TQORDaySet days = parts.Entry->Days;
    const TFormatSettings& fs = GetLangManager().FormatSettings();
    for (int i = 0; i < list->Count(); ++i) {
        TMURPrice* price = list->GetPrice(i);
        // Zero on either side puts no limit on the days. Otherwise the masks must share a bit:
        // price days 011 against title days 100 give 0 and the price is left out, while 110
        // against 100 is offered.
        if (price->Days != 0 && days != 0 && (price->Days & days) == 0)
            continue;
        std::string text = price->FormatPrice(fs);
        if (!price->Name.empty())
            text += " (" + price->Name + ")";
        // Items and Prices grow together, so the index of a chosen text finds its price.
        editor.Items.push_back(std::move(text));
        editor.Prices.push_back(price);
    }
    if (!editor.Items.empty())
        editor.Kind = QORGridEditCombo;
    return editor;
}

std::string MURCellEditText(const TMURRepElemTable& table, int col, int row, int kind)
{
    // Without the blanks that keep the place of a mark.
    const std::string text = Trimmed(table.GetCellText(col, row));
    if (kind == QORGridEditCombo || kind == QORGridEditFloat)
        return WithoutThousandSeparators(text);
    return text;
}

// Returns false only when the criterion refuses a limit; changed tells whether the edit was
// stored. A cell that cannot take the edit returns true with changed left false.
bool MURTakeCellEdit(TMURRepElemTable& table, int col, int row, const std::string& typed,
                     const TMURPrice* chosen, bool& changed)
{
    changed = false;
    TMURRes* res = ResultAt(table, col, row);
    if (!res)
        return true;
    const TFormatSettings& fs = GetLangManager().FormatSettings();
    // The chosen price is formatted afresh because its combo text may carry a name in brackets,
    // which would not read as a number.
    std::string text = chosen ? chosen->FormatPrice(fs) : typed;
    const TPlanParts parts = PlanPartsOf(*res);
    if (res->IsOptLimitItem()) {
        TMURParDefOpt* opt = OptParOf(table);
        if (!opt)
            return true;
        if (!Trimmed(text).empty()) {
            if (!opt->SetLimit(text, res->ColElems(), res->RowElems())) {
                // The criterion stays as it was: the cell shows it again.
                table.SetCellValue(col, row, table.GetCellValue(col, row));
                return false;
            }
        } else {
            // Blank text removes the limit, and the cleared text then makes the cell take
            // MUZEmptyValue at the end.
            opt->DeleteLimits(res->ColElems(), res->RowElems());
            text.clear();
        }
        changed = true;
    } else if (IsCpiCell(parts)) {
        const int day = GetFirstDay(parts.Entry->Days, 0);
        TMURSubElemPrice* price = parts.Prices->FindPrice(parts.Entry->Title, day);
        if (!price)
            return true;
        // The present price is the fallback, so unreadable text compares equal below and leaves
        // the plan alone.
        const double value = ReadNumber(text, price->GetPrice());
        if (value != price->GetPrice()) {
            price->SetPrice(value);
            changed = true;
        }
        // The text is read back from the price object, so the cell gets what was stored and not
        // what was typed.
        text = price->GetPriceText(fs);
    } else if (IsNoiCell(parts)) {
        const int day = GetFirstDay(parts.Entry->Days, 0);
        TMURSubElemInsertsPress* insert = parts.Inserts->FindPressElem(parts.Entry->Title, day);
        if (!insert)
            return true;
        // As with prices, an unreadable count falls back to the present one: with 5 stored, "abc"
        // gives 5 and no change.
        const std::int32_t count = ReadCount(text, insert->GetCount());
        if (count != insert->GetCount()) {
            insert->SetCount(count);
            changed = true;
        }
        text = std::to_string(insert->GetCount());
    } else {
        return true;
    }
    // An unchanged value ends here, which spares the recalculation of the analysis's tables.
    if (!changed)
        return true;
    // The plan already holds the new value at this point, which the dependent cells need when they
    // are recomputed.
    RecalcDependents(table, *res);
    // The number and its text as the cell formats it (a limit cell shows its limit).
    table.SetCellValue(col, row, ReadNumber(text, MUZEmptyValue));
    return true;
}
