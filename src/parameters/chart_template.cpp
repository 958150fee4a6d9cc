/*
 * Keeps a chart's text form under a name and moves it to and from definition text. ReadBody runs
 * the shared key loop, whose statements ReadKey handles; WriteBody puts out the base's statements
 * and then the chart text. ReadKey and WriteBody mirror each other in the doubled ">>", so the two
 * must change together.
 */
#include "parameters/chart_template.h"

#include "datakit/read_helpers.h"
#include "deflang/def_scanner.h"
#include "deflang/writer.h"
#include "framework/strutils.h"

QOR_RW_OBJECT_IMPL(TMURChartTemplate, TMURRWObject)

TMURChartTemplate::TMURChartTemplate(TMUBSurvey* survey) : TMURRWObject(survey) {}

void TMURChartTemplate::CopyFrom(const TMURRWObject& source)
{
    TMURRWObject::CopyFrom(source);
    ChartText = static_cast<const TMURChartTemplate&>(source).ChartText;
}

std::string TMURChartTemplate::GetKindName() const { return GetFileKey(); }

bool TMURChartTemplate::IsSurveySpecific() const { return false; }

void TMURChartTemplate::ReadBody(TMUVScanner& scanner, TMUBSurvey* survey)
{
    (void)survey;
    ReadKeysToEnd(scanner);
}

bool TMURChartTemplate::ReadKey(TMUVScanner& scanner)
{
    if (TMURRWObject::ReadKey(scanner))
        return true;
    if (!MUZKeyStandsHere(scanner, "object"))
        return false;
    scanner.NextToken();
    const TQORToken* token = scanner.Token();
    if (token->IsA(TQORTokenStringMultiLine::Class)) {
        // The long text exactly as it stands between "<<" and ">>", its doubled ">>" undone:
        // the scanner's own text would drop comment-like lines and change line ends. The
        // writer puts the text on lines of its own, which are not part of it.
        const std::string source = scanner.SourceText(token->StartPos(), token->EndPos());
        // Two characters are cut at each end, so "<<ab>>" (6 characters) gives "ab"; a source
        // under 4 characters gives an empty text.
        std::string text = source.size() >= 4 ? source.substr(2, source.size() - 4) : std::string();
        text = UndoubleSubstr(text, ">>");
        // In front just line breaks are trimmed, so the first line keeps its indentation; at the
        // end blanks go too.
        const std::size_t begin = text.find_first_not_of("\r\n");
        const std::size_t end = text.find_last_not_of(" \t\r\n");
        ChartText = begin == std::string::npos || end == std::string::npos || end < begin
                        ? std::string()
                        : text.substr(begin, end - begin + 1);
        scanner.NextToken();
    } else if (token->IsA(TQORTokenString::Class)) {
        ChartText = token->GetText();
        scanner.NextToken();
    } else {
        // The key was recognized, so the answer is true; ChartText keeps its earlier value.
        scanner.AddMsgAt(TMUVMsgError_StringExpected, token->StartPos());
        scanner.SkipStatement(false);
        return true;
    }
    scanner.ExpectToken(TMUVTokenInstrSep, TMUVMsgError_InstrSepExpected, true);
    return true;
}

void TMURChartTemplate::WriteBody(std::string& out, int indent) const
{
    TMURRWObject::WriteBody(out, indent);
    WriteDefObject(out, indent, "", "", DoubleSubstr(ChartText, ">>"));
}
