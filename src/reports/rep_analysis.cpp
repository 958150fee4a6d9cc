/*
 * Keeps one analysis of a report: an owned parameter list, which also holds the chosen record set
 * and weight, and the child tables that refer to those parameters. It is filled either by
 * BuildFromWizard, which copies the wizard's parameters before the tables are built, or by
 * ReadDefBody, which reads nested blocks and keys and then completes a missing record set or
 * weight. WriteKeys writes the parameters and both choices in the form ReadDefBody reads. When
 * reading had to replace something, NeedsRecalc is set. Text export, workbook export and printing
 * share the comments that GetComments composes.
 */
#include "reports/rep_analysis.h"

#include "datakit/datakit_messages.h"
#include "datakit/read_helpers.h"
#include "datakit/weights.h"
#include "deflang/def_scanner.h"
#include "deflang/writer.h"
#include "framework/delphi.h"
#include "framework/lang.h"
#include "framework/workbook.h"
#include "parameters/app_survey.h"
#include "parameters/par_list.h"
#include "parameters/rw_object_files.h"
#include "reports/rep_print.h"
#include "reports/rep_table.h"

const char* const SMURRepAnalysis_Kind = "<PLK>Analiza<ENU>Analysis";
const char* const SMURRepAnalysis_Recordset = "<PLK>Zbiór danych<ENU>Recordset";
const char* const SMURRepAnalysis_DataWeighting = "<PLK>Ważenie danych<ENU>Data weighting";
const char* const SMURRepAnalysis_RecsetReplaced =
    "<PLK>Analiza nie wskazuje znanego zbioru danych; użyto zbioru \"%s\"."
    "<ENU>The analysis names no known record set; the record set \"%s\" is used.";
const char* const SMURRepAnalysis_WeightReplaced =
    "<PLK>Analiza nie wskazuje znanego ważenia; użyto ważenia \"%s\"."
    "<ENU>The analysis names no known weight; the weight \"%s\" is used.";

namespace {

TQORMsgKinds RepOutInfoKinds() { return TQORMsgKinds{&TMUBMsgKind_RepOutInfo}; }

// Without a message list the count is 0 both before and after reading, so ReadParameters then sees
// no change.
int CountRepOutInfo(const TMUVScanner& scanner)
{
    return scanner.MsgList() ? scanner.MsgList()->CountOfKinds(RepOutInfoKinds()) : 0;
}

// The bilingual text with its "%s" place filled in both languages.
std::string FillPlace(const char* text, const std::string& value)
{
    // The search goes on behind the inserted value, so an ID that itself contains the placeholder
    // is not filled again and cannot keep the loop running.
    std::string result = text;
    for (std::size_t pos = result.find("%s"); pos != std::string::npos;
         pos = result.find("%s", pos + value.size()))
        result.replace(pos, 2, value);
    return result;
}

} // namespace

TMURRepElemAnalysis::TMURRepElemAnalysis(TMURRepElem* root, TMURSurvey* survey)
    : TMURRepElem(root, survey), ParList_(std::make_unique<TMURParList>(survey, true))
{
}

TMURRepElemAnalysis::~TMURRepElemAnalysis()
{
    // The tables refer to the parameters: they go first.
    while (ChildCount() > 0)
        Children().Delete(ChildCount() - 1);
}

std::unique_ptr<TMURRepElemAnalysis> TMURRepElemAnalysis::CreateFromStream(TMURRepElem* root,
                                                                           const std::string& defText,
                                                                           TMURSurvey* survey,
                                                                           TQORMsgList* messages)
{
    auto analysis = std::make_unique<TMURRepElemAnalysis>(root, survey);
    analysis->ReadFromCopiedText(defText, messages);
    return analysis;
}

TMURRepElemAnalysis* TMURRepElemAnalysis::FindElemAnalysis(TMURRepElem* elem)
{
    return FindAncestorOfClass<TMURRepElemAnalysis>(elem);
}

// The tables come in child order, children of other classes are left out, and a null analysis
// gives an empty list. The pointers stay owned by the analysis and are valid only while those
// children exist.
std::vector<TMURRepElemTable*> MURTablesOf(const TMURRepElemAnalysis* analysis)
{
    std::vector<TMURRepElemTable*> tables;
    for (int i = 0; analysis && i < analysis->ChildCount(); ++i)
        if (auto* table = dynamic_cast<TMURRepElemTable*>(analysis->GetChild(i)))
            tables.push_back(table);
    return tables;
}

void TMURRepElemAnalysis::BuildFromWizard(IMURRepWizard& wizard)
{
    // ParList_ is null from here until the copy is assigned, so nothing called in between may ask
    // this analysis for its parameters.
    ParList_.reset();
    TMURParList& source = wizard.ParList();
    source.PrepareAll();
    ParList_ = source.CreateListCopy();
    ParList_->PrepareAll();
    // The wizard texts are cleared in the copy only; the wizard's own list keeps them.
    for (int i = 0; i < ParList_->Count(); ++i)
        ParList_->GetPar(i)->ClearWizardTexts();
    // The copied list must be in place by now, because the tables have to refer to this analysis's
    // parameters and not to the wizard's, which have their own lifetime. The list is prepared once
    // more afterwards, as the wizard gets the whole analysis to modify.
    wizard.BuildAnalysis(*this);
    ParList_->PrepareAll();
}

void TMURRepElemAnalysis::ReadDef(TMUVScanner& scanner)
{
    ReadDefBody(scanner);
}

void TMURRepElemAnalysis::ReadDefBody(TMUVScanner& scanner)
{
    TMURSurvey* survey = Survey();
    auto readDef = [&] {
        // Taken before the scanner moves on, so that an unknown block can be handled from its very
        // start.
        const TQORTextPos defPos = scanner.Token()->StartPos();
        scanner.NextToken();
        if (MUZKeyStandsHere(scanner, "parameters")) {
            scanner.NextToken();
            ReadParameters(scanner);
        } else if (MUZKeyStandsHere(scanner, "table")) {
            scanner.NextToken();
            // The table gets this analysis as its parent before it is read, and joins the children
            // only once reading has finished. If reading throws, the half-read table is destroyed
            // and the analysis does not contain it.
            auto table = std::make_unique<TMURRepElemTable>(this, survey);
            table->ReadDef(scanner);
            AddChild(std::move(table));
        } else {
            MUZSkipUnknownBlock(scanner, defPos);
        }
    };
    // The inherited keys are tried first. Every path returns true, so a key this class does not
    // know is skipped here and never refused.
    auto readKey = [&] {
        if (ReadKey(scanner))
            return true;
        std::string id;
        if (MUZKeyStandsHere(scanner, "dataBasedOn") && scanner.ReadKeyAssign("dataBasedOn")) {
            const TQORTextPos valuePos = scanner.Token()->StartPos();
            if (scanner.ParseIdentifier(id)) {
                // Cleared first, so an unknown ID leaves no earlier choice standing; the null is
                // then replaced at the end of the block. IDs are compared without regard to case,
                // and if several match, the last one wins.
                ParList_->DataBasedOn = nullptr;
                if (survey)
                    for (int i = 0; i < survey->DataBasedOnList().Count(); ++i)
                        if (AnsiSameText(survey->DataBasedOnList().Item(i)->ID, id))
                            ParList_->DataBasedOn = survey->DataBasedOnList().Item(i);
                if (!ParList_->DataBasedOn)
                    scanner.AddMsgAt(TMUVMsgError_UnknownKey, valuePos);
                scanner.ExpectToken(TMUVTokenInstrSep, TMUVMsgError_InstrSepExpected, false);
            }
            return true;
        }
        if (MUZKeyStandsHere(scanner, "weight") && scanner.ReadKeyAssign("weight")) {
            const TQORTextPos valuePos = scanner.Token()->StartPos();
            if (scanner.ParseIdentifier(id)) {
                // Without a survey or a weight list the ID cannot be resolved and counts as
                // unknown, just like an ID that is not in the list.
                ParList_->Weight =
                    survey && survey->WeightList() ? survey->WeightList()->FindByID(id) : nullptr;
                if (!ParList_->Weight)
                    scanner.AddMsgAt(TMUVMsgError_UnknownKey, valuePos);
                scanner.ExpectToken(TMUVTokenInstrSep, TMUVMsgError_InstrSepExpected, false);
            }
            return true;
        }
        if (MUZKeyStandsHere(scanner, "dataBasedOn") || MUZKeyStandsHere(scanner, "weight"))
            return true; // "=" was missing: reported and skipped by ReadKeyAssign
        // Keys of other versions are passed over without a message.
        scanner.SkipStatement(false);
        return true;
    };
    MUZReadBlockStatements(scanner, readDef, readKey);
    // Runs only after the whole block, because the two keys may stand anywhere in it, before or
    // after the parameters and tables.
    CompleteDataBasedOnAndWeight(scanner);
}

void TMURRepElemAnalysis::ReadParameters(TMUVScanner& scanner)
{
    TMURSurvey* survey = Survey();
    // Remembered so that only messages added by this block count. With 2 before and 3 after, one
    // came from these parameters and the analysis is marked for recalculation; 2 and 2 leave the
    // mark as it was.
    const int infoBefore = CountRepOutInfo(scanner);
    while (scanner.Token()->IsA(TMUVTokenDefStart)) {
        scanner.NextToken();
        const TMURParClass* cls = nullptr;
        // A token that is not an identifier leaves cls null and so ends the reading in the same
        // way as an unknown class name.
        if (scanner.Token()->IsA(TQORTokenIdentifier::Class))
            cls = dynamic_cast<const TMURParClass*>(FindRWObjectClass(scanner.Token()->GetText()));
        if (!cls) {
            // Left out, the parameter would be missing from every table that places it, and
            // the next save would write the analysis without it: reading ends here.
            const std::string name = scanner.Token()->GetText();
            scanner.AddMsgFmtAt(TMURFatal_Report_UnknownParClass, scanner.Token()->StartPos(), {name});
            // A scanner that reports nothing raises no fatal message either.
            throw EMsgList_FatalError(std::string(TMURFatal_Report_UnknownParClass.Text), {name});
        }
        scanner.NextToken();
        // The parameter is created with its future list at hand but added only after its body has
        // been read, so the list does not hold a half-read parameter.
        std::unique_ptr<TMURPar> par = cls->CreatePar(survey, ParList_.get());
        par->ReadBody(scanner, survey);
        ParList_->AddNew(std::move(par));
    }
    if (scanner.Token()->IsA(TMUVTokenDefEnd))
        MUZReadBlockEnd(scanner);
    else
        scanner.AddMsg(TMUVMsgError_DefEndExpected);
    if (CountRepOutInfo(scanner) > infoBefore)
        NeedsRecalc = true;
    // Relinking waits until the whole list is read, since a parameter may refer to one that stands
    // later in the block.
    ParList_->NotifyParListChanged();
    for (int i = 0; i < ParList_->Count(); ++i)
        ParList_->GetPar(i)->RelinkToParList(*ParList_);
}

// Drops every reference to a parameter that is going away, first in the tables and then in the
// remaining parameters. The parameter must still be alive during the call, but should already be
// out of ParList_, or relinking could find it again.
void TMURRepElemAnalysis::ForgetPar(const TMURPar& par)
{
    for (TMURRepElemTable* table : MURTablesOf(this))
        table->ForgetPar(par);
    // The others' selectors let go of it and find their parameters again among those left,
    // as after reading.
    for (int i = 0; i < ParList_->Count(); ++i) {
        ParList_->GetPar(i)->ForgetPar(par);
        ParList_->GetPar(i)->RelinkToParList(*ParList_);
    }
}

// Gives an analysis without a usable record set or weight the first entry of the survey's list,
// marks it for recalculation and warns. For example, if the weight key names X and the list holds
// W1 and W2, readKey has already reported X as an unknown key and left null; here W1 is taken and
// named in the warning. With an empty list the choice stays null, so the code that uses it checks
// for null.
void TMURRepElemAnalysis::CompleteDataBasedOnAndWeight(TMUVScanner& scanner)
{
    TMURSurvey* survey = Survey();
    if (!survey)
        return;
    // A missing key has no position of its own, so both warnings point to the end of the last
    // token read.
    const TQORTextPos pos = MUZEndOfLastToken(scanner);
    if (!ParList_->DataBasedOn && survey->DataBasedOnList().Count() > 0) {
        ParList_->DataBasedOn = survey->DataBasedOnList().Item(0);
        NeedsRecalc = true;
        scanner.AddTextMsgAt(pos, TQORMsgKind_Warning,
                             FillPlace(SMURRepAnalysis_RecsetReplaced, ParList_->DataBasedOn->ID));
    }
    if (!ParList_->Weight && survey->WeightList() && survey->WeightList()->Count() > 0) {
        ParList_->Weight = survey->WeightList()->GetItem(0);
        NeedsRecalc = true;
        scanner.AddTextMsgAt(pos, TQORMsgKind_Warning,
                             FillPlace(SMURRepAnalysis_WeightReplaced, ParList_->Weight->GetID()));
    }
}

std::string TMURRepElemAnalysis::GetKindCaption() const { return SMURRepAnalysis_Kind; }

std::string TMURRepElemAnalysis::GetKindName(bool shortForm) const
{
    return shortForm ? "<PLK>A<ENU>A" : SMURRepAnalysis_Kind;
}

std::string TMURRepElemAnalysis::GetKeyword() const { return "analysis"; }

std::string TMURRepElemAnalysis::GetComments(int style) const
{
    (void)style;
    std::string comments;
    const TMURSurvey* survey = Survey();
    const TMURDataBasedOn* choice = ParList_->DataBasedOn;
    // The record set is named only when the survey has more than one to choose from. The weighting
    // line is added in any case, with an empty name when there is no weight, so the result is
    // never empty.
    if (survey && choice && survey->GetRecsets() && survey->GetRecsets()->Count() > 1)
        comments += Tr(SMURRepAnalysis_Recordset) + ": " + choice->GetName() + "\r\n";
    comments += Tr(SMURRepAnalysis_DataWeighting) + ": " +
                (ParList_->Weight ? ParList_->Weight->GetName() : std::string());
    return comments;
}

void TMURRepElemAnalysis::ExportToText(std::vector<std::string>& lines, bool withMarks) const
{
    (void)withMarks;
    lines.push_back(GetFullCaption() + "\r\n");
    // Line breaks at the end of the notes are trimmed and one is added back, so the spacing before
    // the next section does not depend on how the user ended the text. The comments below are
    // treated alike.
    if (!Notes.empty())
        lines.push_back(Tr(SMURRep_Notes) + "\r\n" + MURTrimTrailingLineBreaks(Notes) + "\r\n");
    const std::string comments = GetComments(0);
    if (!comments.empty())
        lines.push_back(Tr(SMURRep_Comments) + "\r\n" + MURTrimTrailingLineBreaks(comments) +
                        "\r\n");
}

void TMURRepElemAnalysis::ExportToExcel(TQORExcel& workbook, TQORWorksheet* tocSheet,
                                        bool withMarks, int tocIndex, TQORWorksheet*& sheet) const
{
    // One path name serves the worksheet, the defined name on its first cell and the entry in the
    // contents, which ties the three together.
    const std::string name = GetPathName(false);
    sheet = workbook.AddWorksheet(name);
    std::vector<std::string> lines;
    ExportToText(lines, withMarks);
    workbook.PasteTextAt(sheet, 1, 1, MURRepLinesToText(lines));
    workbook.AddName(name, sheet, 1, 1);
    if (tocSheet) {
        // The first two rows of the contents sheet stay free of entries: index 0 goes to row 3,
        // index 4 to row 7.
        const int row = tocIndex + 3;
        workbook.AddHyperlink(tocSheet, 1, row, " ", name, " ", GetFullCaption());
        workbook.SetText(tocSheet, 2, row, name);
    }
}

bool TMURRepElemAnalysis::PrintPage(TMURRepPrinter& printer)
{
    TMURRepElem::PrintPage(printer);
    const std::string comments = GetComments(0);
    if (!comments.empty())
        PrintTextBlock(printer, Tr(SMURRep_Comments), comments);
    return false;
}

void TMURRepElemAnalysis::WriteKeys(std::string& out, int indent) const
{
    TMURRepElem::WriteKeys(out, indent);
    // Each level works on its own copy of the indent, so the keys after the block are written at
    // the caller's indent whatever the nested writing does to the copies.
    int inner = indent;
    WriteDefStart(out, inner, "parameters");
    for (int i = 0; i < ParList_->Count(); ++i) {
        const TMURPar* par = ParList_->GetPar(i);
        int parIndent = inner;
        // ReadParameters looks the class up by this key, and an unknown key there ends the reading
        // of the analysis, so a key already used in saved files must stay resolvable.
        WriteDefStart(out, parIndent, par->ClassType().GetFileKey());
        par->WriteBody(out, parIndent);
        WriteDefEnd(out, parIndent);
    }
    WriteDefEnd(out, inner);
    // A null choice writes no key; on the next reading the survey's first entry is then taken,
    // with a warning and a recalculation.
    if (ParList_->DataBasedOn)
        WriteDefIdentifier(out, indent, "dataBasedOn", "", ParList_->DataBasedOn->ID);
    if (ParList_->Weight)
        WriteDefIdentifier(out, indent, "weight", "", ParList_->Weight->GetID());
}
