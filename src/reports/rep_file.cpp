// The report file: the report's window state, its analyses with their parameters, tables
// and charts, as definition-language text in Windows-1250 with CR LF line ends.
#include "reports/rep_file.h"

#include "datakit/datakit_messages.h"
#include "datakit/read_helpers.h"
#include "deflang/def_scanner.h"
#include "deflang/streams.h"
#include "deflang/writer.h"
#include "framework/codepage.h"
#include "framework/delphi.h"
#include "framework/files.h"
#include "framework/lang.h"
#include "framework/prompt.h"
#include "parameters/app_survey.h"
#include "reports/rep_analysis.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

const char* const SMURRepFile_Filter = "<PLK>Pliki raportów<ENU>Report files";
// The placeholders are filled by position with file name, class and line, so both languages must
// keep them in this order.
const char* const SMURRep_UnknownParClass =
    "<PLK>Raport \"%s\" zawiera parametr klasy \"%s\" (wiersz %s), której ten program nie zna. "
    "Raport nie zostanie otwarty, aby nie utracić żadnych jego danych.<ENU>The report \"%s\" holds a "
    "parameter of the class \"%s\" (line %s), which this program does not know. The report is not "
    "opened, so that none of its data is lost.";

namespace {

// Writer and reader share this one value. Changing the GUID would make the reader reject report
// files already saved.
const TQORGUIDSignature& ReportSignature()
{
    static const TQORGUIDSignature sig = [] {
        TQORGUIDSignature s;
        StringToGUID("{EB70CF26-15B3-4DB3-A59E-A6AB01C5CF16}", s.Guid);
        s.Version = 1;
        return s;
    }();
    return sig;
}

// Whether the identifier names the survey: its full identifier, or that with its "@" as
// ".", in any letter case.
bool NamesSurvey(const std::string& id, const TMURSurvey& survey)
{
    const std::string full = survey.GetFullID();
    std::string dotted = full;
    for (char& c : dotted)
        if (c == '@')
            c = '.';
    // With the full identifier "Lab@S1", both "lab@s1" and "LAB.S1" are accepted.
    return AnsiSameText(id, full) || AnsiSameText(id, dotted);
}

} // namespace

std::unique_ptr<TQORMsgList> MURCreateReportMsgList()
{
    return std::make_unique<TQORMsgList>(0, MURRepFileErrorLimit);
}

std::string GetReportFileFilter()
{
    return BuildFileFilter({Tr(SMURRepFile_Filter)}, {"*.wrp"}, true);
}

// ---------------------------------------------------------------------------------------
// Writing

void TMURRep::SaveToStream(std::string& out) const
{
    WriteDefLine(out, 0, "// QOR Data Analyzer report file.");
    WriteDoNotChangeLine(out);
    int indent = 0;
    WriteDefSignature(out, indent, ReportSignature());
    WriteBody(out, indent);
}

void TMURRep::WriteBody(std::string& out, int indent) const
{
    WriteDefStart(out, indent, "report");
    // A report without a survey writes "@" and a zero signature, so both statements are present in
    // every saved file.
    WriteDefIdentifier(out, indent, "survey", "", Survey_ ? Survey_->GetFullID() : std::string("@"));
    // Must come before the analyses: ReadBody decides whether an analysis needs recalculation at
    // the moment it meets its block, from what this statement has told it by then.
    WriteDefDouble(out, indent, "dataSignature", "", Survey_ ? Survey_->DataSignature : 0.0);
    MURWriteRawText(out, indent, "title", Title);
    // Written only when true; a new report starts with false, so a missing statement reads back as
    // false. The same holds for calcLocked.
    if (Zoomed)
        WriteDefBoolean(out, indent, "zoomed", "", true);
    WriteDefInteger(out, indent, "selectedIndex", "", SelectedIndex);
    WriteDefInteger(out, indent, "tocSplitter", "", TocSplitter);
    WriteDefInteger(out, indent, "analysisSplitter", "", AnalysisSplitter);
    if (CalcLocked)
        WriteDefBoolean(out, indent, "calcLocked", "", true);
    Tree_->WriteDefs(out, indent);
    WriteDefEnd(out, indent);
}

namespace {

const char* const SMURRep_TextOutsideCodePage =
    "<PLK>Tekst elementu \"%s\" zawiera znaki, których plik raportu nie może zapisać; "
    "zostaną zapisane jako \"?\".<ENU>A text of the element \"%s\" holds characters that "
    "the report file cannot hold; they are saved as \"?\".";
const char* const SMURRep_ReportTitle = "<PLK>Tytuł raportu<ENU>Report title";

// Converts there and back: a character the code page lacks returns as something else, so the texts
// differ. "ą" survives the trip, a Greek "Ω" does not.
bool FitsCodePage(const std::string& text) { return Win1250ToUtf8(Utf8ToWin1250(text)) == text; }

// The first element, in tree order, whose title or notes the file's code page cannot hold.
const TMURRepElem* FindElemOutsideCodePage(const TMURRepElem& elem)
{
    // The element is tested before its children, so the warning names the outermost one on the
    // first branch that has a problem. The root has no title and in practice just leads to the
    // analyses.
    if (!FitsCodePage(elem.Title()) || !FitsCodePage(elem.Notes))
        return &elem;
    for (int i = 0; i < elem.ChildCount(); ++i)
        if (const TMURRepElem* found = FindElemOutsideCodePage(*elem.GetChild(i)))
            return found;
    return nullptr;
}

} // namespace

void TMURRep::SaveToFile(const std::string& fileName) const
{
    // The file stays 8-bit: say once, before writing, what will not come back as typed.
    std::string outside;
    // One box names one place only, the report title before any element, even when several texts
    // are affected. The warning does not stop the save.
    if (!FitsCodePage(Title))
        outside = Tr(SMURRep_ReportTitle);
    else if (const TMURRepElem* elem = FindElemOutsideCodePage(Root()))
        outside = elem->GetFullCaption();
    if (!outside.empty())
        ShowWarningBox(FillPlaceholders(Tr(SMURRep_TextOutsideCodePage), {outside}));
    // The whole text is built in memory before the writer is created, so an exception while an
    // element writes its block leaves the file on disk untouched.
    std::string bytes;
    SaveToStream(bytes);
    TQORSafeFileWriter writer(fileName, true);
    writer.Write(bytes);
    // The new file takes the old one's place only here; if Write raises, this line is not reached.
    writer.Commit();
}

// ---------------------------------------------------------------------------------------
// Reading

void TMURRep::LoadFromStream(const std::string& bytes, TQORMsgList& messages)
{
    // The file's bytes are turned into UTF-8 before scanning, so titles and notes arrive in the
    // encoding the rest of the program uses.
    auto scanner = TQORScanner::CreateFromText<TMUVScanner>(Win1250ToUtf8(bytes), &messages);
    // The reading functions below test the current token, so the first one must be loaded before
    // them.
    scanner->NextToken();

    // The head: signature and version statements, each optional, in any order and number.
    for (;;) {
        if (scanner->ReadSignature("signature", ReportSignature()))
            continue;
        if (scanner->ReadVersion("version", 0, 1))
            continue;
        break;
    }
    if (!scanner->SkipDefStart("report")) {
        scanner->AddMsgAt(TMURFatal_Report_NotDefined, scanner->Token()->StartPos());
        // A list whose fatal kind does not raise still ends the reading here.
        return;
    }
    ReadBody(*scanner);
}

// Reads the block through two callbacks: readDef takes a nested block, readKey a "key = value;"
// statement. readKey answers true once it has recognised the key, even if the value was bad,
// because false would report the key as unknown as well.
void TMURRep::ReadBody(TMUVScanner& scanner)
{
    auto readDef = [&] {
        // Taken before the scanner moves on, so that an unknown block is identified by where it
        // starts.
        const TQORTextPos defPos = scanner.Token()->StartPos();
        scanner.NextToken();
        if (!MUZKeyStandsHere(scanner, "analysis")) {
            MUZSkipUnknownBlock(scanner, defPos);
            return;
        }
        scanner.NextToken();
        // The local pointer owns the analysis until it has been read completely. If ReadDef
        // raises, the half-read analysis is destroyed and never enters the tree. Until AddChild it
        // belongs to no tree, so its GetReport is null during the reading.
        auto analysis = std::make_unique<TMURRepElemAnalysis>(&Root(), Survey_);
        if (DataSignatureChanged)
            analysis->NeedsRecalc = true;
        analysis->ReadDef(scanner);
        Root().AddChild(std::move(analysis));
    };
    auto readKey = [&] {
        if (MUZKeyStandsHere(scanner, "survey")) {
            if (!scanner.ReadKeyAssign("survey"))
                return true;
            // Remembered before the identifier is parsed, since afterwards the current token is
            // already the one behind it and the message would point there.
            const TQORTextPos pos = scanner.Token()->StartPos();
            std::string id;
            if (!scanner.ParseIdentifier(id)) {
                scanner.SkipStatement(false);
                return true;
            }
            // A report created without a survey accepts any identifier. Otherwise a file of
            // another survey is a fatal error, which ends the reading when the list raises it.
            if (Survey_ && !NamesSurvey(id, *Survey_))
                scanner.AddMsgAt(TMUBFatal_IncorrectSurvey, pos);
            scanner.ExpectToken(TMUVTokenInstrSep, TMUVMsgError_InstrSepExpected, true);
            return true;
        }
        if (MUZKeyStandsHere(scanner, "dataSignature")) {
            // A value that cannot be read counts as different.
            TDynByteArr data;
            bool same = false;
            // The value must be exactly the eight bytes of a double. With no survey to compare
            // against it also counts as different.
            if (scanner.ReadBinData("dataSignature", data) && data.size() == sizeof(double) && Survey_) {
                double stored = 0;
                std::memcpy(&stored, data.data(), sizeof stored);
                // Compares the bit patterns, not the numbers, so even 0.0 and -0.0 differ, while a
                // NaN equals an identical NaN.
                same = std::memcmp(&stored, &Survey_->DataSignature, sizeof stored) == 0;
            }
            // The flag is only ever set here: if the statement occurs twice, a later match does
            // not take back an earlier mismatch.
            if (!same)
                DataSignatureChanged = true;
            return true;
        }
        // This reader checks for the key itself, so it needs no MUZKeyStandsHere before it.
        if (MURReadRawText(scanner, "title", Title))
            return true;
        if (MUZKeyStandsHere(scanner, "zoomed")) {
            scanner.ReadBoolean("zoomed", Zoomed);
            return true;
        }
        if (MUZKeyStandsHere(scanner, "calcLocked")) {
            scanner.ReadBoolean("calcLocked", CalcLocked);
            return true;
        }
        // Each std::pair deduces const char* and a pointer to std::int32_t, which gives the list
        // one element type despite keys of different length. A field of another type cannot join
        // this list.
        for (auto [key, field] : {std::pair{"selectedIndex", &SelectedIndex},
                                  std::pair{"tocSplitter", &TocSplitter},
                                  std::pair{"analysisSplitter", &AnalysisSplitter}})
            if (MUZKeyStandsHere(scanner, key)) {
                scanner.ReadInteger(key, *field);
                return true;
            }
        return false; // "Unknown key." and the statement skipped
    };
    MUZReadBlockStatements(scanner, readDef, readKey);
}

void TMURRep::LoadFromFile(const std::string& fileName, TQORMsgList& messages)
{
    // Binary mode hands over the bytes exactly as stored, including the CR LF line ends.
    std::ifstream in(fileName, std::ios::binary);
    // A failed open need not set errno, so zero is replaced by "no such file" to keep the error
    // meaningful.
    if (!in)
        throw EInOutError::FromErrno(errno ? errno : ENOENT, fileName);
    std::ostringstream bytes;
    // An empty file yields an empty string here, and LoadFromStream then reports that no report
    // block was found.
    bytes << in.rdbuf();
    if (in.bad())
        throw EInOutError::FromErrno(EIO, fileName);
    try {
        LoadFromStream(bytes.str(), messages);
    } catch (const EMsgList_FatalError&) {
        // A parameter class the program does not know is not a damaged file: the user is
        // told which file and class, and where, rather than only that the report is bad.
        const TQORMsg* last = messages.Count() > 0 ? messages.GetMsg(messages.Count() - 1) : nullptr;
        // The message that ended the reading is the last in the list. Only the unknown class with
        // its single argument is reworded, and the count check protects the Args()[0] below; any
        // other fatal error goes on unchanged.
        if (!last || !last->IsA(TMURFatal_Report_UnknownParClass) || last->Args().size() != 1)
            throw;
        throw EQORException(SMURRep_UnknownParClass,
                            {fileName, last->Args()[0], std::to_string(last->GetPos().Line)});
    }
}
