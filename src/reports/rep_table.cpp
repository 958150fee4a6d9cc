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
    const TMURRepElemAnalysis* analysis =
        TMURRepElemAnalysis::FindElemAnalysis(const_cast<TMURRepElem*>(&elem));
    return analysis ? analysis->GetCaption() + " - " + elem.GetCaption() : elem.GetCaption();
}

// The statements of a block: the common keys; every other statement and nested block (but
// those readDef takes) skipped without a message.
template <class FDef>
void ReadElemBlock(TMURRepElem& elem, TMUVScanner& scanner, FDef&& readDef)
{
    MUZReadBlockStatements(
        scanner,
        [&] {
            const TQORTextPos defPos = scanner.Token()->StartPos();
            scanner.NextToken();
            if (!readDef()) {
                const bool reporting = scanner.Reporting();
                scanner.SetReporting(false);
                scanner.SkipDefinition(defPos);
                scanner.SetReporting(reporting);
            }
        },
        [&] {
            if (!elem.ReadKey(scanner))
                scanner.SkipStatement(false);
            return true;
        });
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

void TMURRepElemTable::ReadDef(TMUVScanner& scanner) { ReadDefBody(scanner); }

void TMURRepElemTable::ReadDefBody(TMUVScanner& scanner)
{
    ReadElemBlock(*this, scanner, [&] {
        if (!MUZKeyStandsHere(scanner, "chart"))
            return false;
        scanner.NextToken();
        auto chart = std::make_unique<TMURRepElemChart>(this, Survey());
        chart->ReadDef(scanner);
        AddChild(std::move(chart));
        return true;
    });
}

std::string TMURRepElemTable::GetKindCaption() const { return SMURRepTable_Kind; }

std::string TMURRepElemTable::GetKindName(bool shortForm) const
{
    return shortForm ? "<PLK>T<ENU>T" : SMURRepTable_Kind;
}

std::string TMURRepElemTable::GetKeyword() const { return "table"; }

std::string TMURRepElemTable::GetFullCaption() const { return CaptionBelowAnalysis(*this); }
