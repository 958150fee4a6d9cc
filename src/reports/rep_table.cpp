/*
 * Creates and destroys a report's table element, starts its reading from text and answers its
 * captions and keyword. A new table has empty placement lists and no grid; parameters are placed
 * and the grid laid out afterwards.
 */
#include "reports/rep_table.h"

#include "datakit/read_helpers.h"
#include "deflang/def_scanner.h"
#include "parameters/app_survey.h"
#include "parameters/par_list.h"
#include "reports/rep_analysis.h"
#include "results/res_cell.h"
#include "results/res_sort.h"

const char* const SMURRepTable_Kind = "<PLK>Tabela<ENU>Table";

namespace {

// The analysis caption, " - " and the element's own caption.
std::string CaptionBelowAnalysis(const TMURRepElem& elem)
{
    // The cast only satisfies the lookup's parameter type; the element is not changed here. An
    // analysis "A" and a table "T" give "A - T"; without an analysis the table's caption stands
    // alone.
    const TMURRepElemAnalysis* analysis =
        TMURRepElemAnalysis::FindElemAnalysis(const_cast<TMURRepElem*>(&elem));
    return analysis ? analysis->GetCaption() + " - " + elem.GetCaption() : elem.GetCaption();
}

} // namespace

// ---------------------------------------------------------------------------------------
// Tables

TMURRepElemTable::TMURRepElemTable(TMURRepElem* analysis, TMURSurvey* survey)
    : TMURRepElem(analysis, survey),
      ColParams_(std::make_unique<TMURParList>(survey, false)),
      RowParams_(std::make_unique<TMURParList>(survey, false)),
      LayerParams_(std::make_unique<TMURParList>(survey, false)),
      Selections_(std::make_unique<TMURParSelections>()),
      SortParams_(std::make_unique<TMURTableSortParams>())
{
    Number = 1;
}

TMURRepElemTable::~TMURRepElemTable()
{
    // Cells and layer elements point into the parameters' content, so they go before the placement
    // lists. The destructor belongs here, where the classes the header only forward-declares are
    // complete, as unique_ptr needs.
    FreeCells();
    LayerElems_.clear();
}

std::unique_ptr<TMURRepElemTable> TMURRepElemTable::CreateFromStream(TMURRepElem* analysis,
                                                                     const std::string& defText,
                                                                     TMURSurvey* survey)
{
    auto table = std::make_unique<TMURRepElemTable>(analysis, survey);
    table->ReadFromCopiedText(defText);
    return table;
}

// Gives callers outside the class a way to the protected ReadDefBody.
void TMURRepElemTable::ReadDef(TMUVScanner& scanner) { ReadDefBody(scanner); }

std::string TMURRepElemTable::GetKindCaption() const { return SMURRepTable_Kind; }

std::string TMURRepElemTable::GetKindName(bool shortForm) const
{
    return shortForm ? "<PLK>T<ENU>T" : SMURRepTable_Kind;
}

std::string TMURRepElemTable::GetKeyword() const { return "table"; }

std::string TMURRepElemTable::GetFullCaption() const { return CaptionBelowAnalysis(*this); }
