#pragma once
// The analysis element: the top-level element of a report. It owns the analysis's parameter
// list (with the record-set choice and the weight) and holds the tables that place those
// parameters; it says whether its tables must be computed again before they are shown.
#include "deflang/messages.h"
#include "parameters/wizards.h" // IMURRepWizard
#include "reports/rep_elems.h"

#include <memory>
#include <string>
#include <vector>

class TMURParList;
class TMURRepElemAnalysis;
class TMURRepElemTable;

// A parameter block whose keyword names no registered parameter class: the parameter cannot
// be read, nor can the tables that place it, so reading ends here.
QOR_MSG_CLASS(TMURFatal_Report_UnknownParClass, TQORMsg::Class, TQORMsgKind_FatalError,
              "<PLK>Nieznana klasa parametru \"%s\".<ENU>Unknown parameter class \"%s\".");

class TMURRepElemAnalysis : public TMURRepElem {
public:
    // Under the root with an empty parameter list; not yet among the root's children.
    TMURRepElemAnalysis(TMURRepElem* root, TMURSurvey* survey);
    ~TMURRepElemAnalysis() override;
    // A copy read from a block that WriteDef wrote (Windows-1250 text); a text holding no
    // "analysis" block leaves the new element as created. Reading messages go to the list
    // when one is given, else they are dropped.
    static std::unique_ptr<TMURRepElemAnalysis> CreateFromStream(TMURRepElem* root,
                                                                 const std::string& defText,
                                                                 TMURSurvey* survey,
                                                                 TQORMsgList* messages = nullptr);

    // The element itself or its nearest ancestor that is an analysis; null when none.
    static TMURRepElemAnalysis* FindElemAnalysis(TMURRepElem* elem);

    // The parameters copied from the wizard's list; the wizard then builds the tables.
    void BuildFromWizard(IMURRepWizard& wizard);
    // The rest of an "analysis" block after its keyword, up to and including "end;". A block
    // without record-set choice or weight gets the survey's first one, is marked for
    // recalculation and the replacement is reported.
    void ReadDef(TMUVScanner& scanner);
    // The parameter has left the list and is about to be freed: the tables' sort keys and
    // chart series, the optimisation criteria and the other parameters' selectors let go of
    // it.
    void ForgetPar(const TMURPar& par);

    std::string GetKindCaption() const override;
    std::string GetKindName(bool shortForm) const override;
    std::string GetKeyword() const override;
    bool IsPrintable() const override { return true; }
    // "Recordset: ..." (only with more than one record set in the survey), then
    // "Data weighting: ...".
    std::string GetComments(int style) const override;
    void ExportToText(std::vector<std::string>& lines, bool withMarks) const override;
    void ExportToExcel(TQORExcel& workbook, TQORWorksheet* tocSheet, bool withMarks,
                       int tocIndex, TQORWorksheet*& sheet) const override;
    bool PrintPage(TMURRepPrinter& printer) override;
    void WriteKeys(std::string& out, int indent) const override;

    TMURParList& ParList() const { return *ParList_; }

    bool NeedsRecalc = false;
    // Set while the pivot toolbox edits the placement of the parameters.
    bool PivotMode = false;

protected:
    void ReadDefBody(TMUVScanner& scanner) override;

private:
    void ReadParameters(TMUVScanner& scanner);
    void CompleteDataBasedOnAndWeight(TMUVScanner& scanner);

    std::unique_ptr<TMURParList> ParList_;
};

// The tables among the analysis's elements, in their order; none without an analysis.
std::vector<TMURRepElemTable*> MURTablesOf(const TMURRepElemAnalysis* analysis);

// Texts of the analysis (bilingual).
extern const char* const SMURRepAnalysis_Kind;
extern const char* const SMURRepAnalysis_Recordset;
extern const char* const SMURRepAnalysis_DataWeighting;
// A missing or unknown record-set choice or weight replaced; arguments: the identifier used.
extern const char* const SMURRepAnalysis_RecsetReplaced;
extern const char* const SMURRepAnalysis_WeightReplaced;
