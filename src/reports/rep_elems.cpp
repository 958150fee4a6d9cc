/*
 * Gives report elements their shared behaviour: captions, printing, notes and the text block they
 * are saved in, plus the tree and report objects that hold them. WriteDef walks the tree and puts
 * an element's WriteKeys output inside its block, while ReadFromCopiedText scans such a block and
 * hands its keys to ReadKey, so the two key methods must agree. BeginPrint has to run before a new
 * printing, since PrintPage remembers that the notes are out; the print helpers share the
 * printer's position and page state. The report owns the tree and passes work on to the root,
 * which recurses into the children.
 */
#include "reports/rep_elems.h"

#include "datakit/data_objects.h"
#include "datakit/read_helpers.h"
#include "deflang/def_scanner.h"
#include "deflang/writer.h"
#include "framework/codepage.h"
#include "framework/lang.h"
#include "framework/prompt.h"
#include "framework/strutils.h"
#include "parameters/app_survey.h"
#include "reports/rep_analysis.h"
#include "reports/rep_print.h"

#include <algorithm>

// These texts hold a Polish and an English variant behind language marks, so they go through Tr
// before they are shown or printed.
const char* const SMURRep_RecalcNeeded =
    "<PLK>W otwieranym raporcie znajdują się analizy, które wymagają ponownego przeliczenia.\\n"
    "Przeliczenie nastąpi automatycznie po otwarciu raportu."
    "<ENU>In the report being opened there are analyses, which should be recalculated.\\n"
    "Recalculation will begin after the report is opened.";
const char* const SMURRep_Warning = "<PLK>Ostrzeżenie<ENU>Warning";
const char* const SMURRep_Notes = "<PLK>Notatki<ENU>Notes";
const char* const SMURRep_Comments = "<PLK>Uwagi<ENU>Comments";
const char* const SMURRep_Continued = "<PLK>(c.d.)<ENU>(cont.)";

// The last line gets a line break too: "a" and "b" give "a\r\nb\r\n", and an empty list gives an
// empty text.
std::string MURRepLinesToText(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// Strips any run of CR and LF at the end, in whatever order, and leaves inner breaks alone; a text
// made only of breaks becomes empty.
std::string MURTrimTrailingLineBreaks(const std::string& text)
{
    std::size_t end = text.size();
    while (end > 0 && (text[end - 1] == '\r' || text[end - 1] == '\n'))
        --end;
    return text.substr(0, end);
}

std::string MURSingleLine(const std::string& text)
{
    std::string line;
    line.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A CR LF pair counts as one break, so "a\r\nb" becomes "a b" with a single space, while a
        // lone CR or LF is replaced on its own.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        line += text[i] == '\r' || text[i] == '\n' ? ' ' : text[i];
    }
    return line;
}

// The result tells whether the key stood here, not whether a value was read. After a failed read
// it is still true, so that the caller does not try the statement as another key, and text keeps
// what it held.
bool MURReadRawText(TMUVScanner& scanner, const char* key, std::string& text)
{
    if (!MUZKeyStandsHere(scanner, key))
        return false;
    if (!scanner.ReadKeyAssign(key))
        return true;
    if (!scanner.ExpectToken(TQORTokenString::Class, TMUVMsgError_StringExpected, true))
        return true;
    const TQORToken* token = scanner.PrevToken();
    text = token->GetText();
    if (token->IsA(TQORTokenStringMultiLine::Class)) {
        // A multi-line string is taken again from the source text, between its << and >> marks,
        // instead of from the token's own text. Doubled ">>" inside it become single and lone line
        // feeds become CR LF. The minimum of four characters keeps the two marks from overlapping.
        const std::string source = scanner.SourceText(token->StartPos(), token->EndPos());
        if (source.size() >= 4 && source.compare(0, 2, "<<") == 0 &&
            source.compare(source.size() - 2, 2, ">>") == 0)
            text = TMUVScanner::LoneLineFeedsToCrLf(
                UndoubleSubstr(source.substr(2, source.size() - 4), ">>"));
    }
    scanner.ExpectToken(TMUVTokenInstrSep, TMUVMsgError_InstrSepExpected, false);
    return true;
}

void MURWriteRawText(std::string& out, int indent, const char* key, const std::string& text)
{
    // A CR LF pair selects the long text form; any other text goes out as an ordinary string.
    if (text.find("\r\n") == std::string::npos)
        WriteDefString(out, indent, key, "", text);
    else
        WriteDefLongText(out, indent, key, "", text);
}

// ---------------------------------------------------------------------------------------
// TMURRepElem

TMURRepElem::TMURRepElem(TMURRepElem* parent, TMURSurvey* survey)
    : TQORTreeNode(parent), Survey_(survey)
{
    // Expanded is the starting state, which lets WriteKeys leave the key out unless the element is
    // collapsed.
    SetExpanded(true);
}

TMURRepElem::~TMURRepElem() = default;

TMURRepElem* TMURRepElem::ParentElem() const { return dynamic_cast<TMURRepElem*>(Parent()); }

// Climbs to the topmost element and asks its tree, so an element whose topmost ancestor is in no
// report tree gets null.
TMURRep* TMURRepElem::GetReport() const
{
    const TMURRepElem* top = this;
    while (top->ParentElem())
        top = top->ParentElem();
    auto* tree = dynamic_cast<TMURRepElemTree*>(top->Tree());
    return tree ? tree->Report() : nullptr;
}

TMURRepElem* TMURRepElem::GetChild(int index) const
{
    return dynamic_cast<TMURRepElem*>(Children().GetNode(index));
}

bool TMURRepElem::CanExportToText() const { return true; }
bool TMURRepElem::CanExportToExcel() const { return true; }

// A title wins over the number. Without one, a kind caption "Table" with Number 3 gives "Table 3",
// and with Number 0 just "Table".
std::string TMURRepElem::GetCaption() const
{
    if (!Title_.empty())
        return Title_;
    std::string caption = Tr(GetKindCaption());
    if (Number > 0)
        caption += " " + std::to_string(Number);
    return caption;
}

void TMURRepElem::PrintTextBlock(TMURRepPrinter& printer, const std::string& heading,
                                 const std::string& text)
{
    if (text.empty())
        return;
    PrintSectionHeading(printer, heading, true);
    // A heading that opened a fresh page gets at least one line below it, whatever fits, so
    // that a page too short for a heading and a line still ends the printing.
    bool lineDue = printer.HeadingAtBodyTop;
    // The lines are broken after the heading is printed because PrintSectionHeading leaves the
    // engine set to the text font.
    const std::vector<std::string> lines = printer.Engine().BreakLines(text, printer.PrintWidth());
    std::size_t i = 0;
    while (i < lines.size()) {
        if (lineDue || printer.Y + printer.LineHeight() <= printer.BottomLimit()) {
            printer.Print(lines[i++]);
            printer.LineFeed();
            lineDue = false;
            continue;
        }
        // The index does not advance here: the line that did not fit is printed on the new page,
        // below the title and the heading marked as continued.
        printer.NewPage();
        PrintTitle(printer);
        PrintSectionHeading(printer, heading, false);
        lineDue = true;
    }
    printer.LineFeed();
}

void TMURRepElem::SetExpanded(bool expanded)
{
    if (Expanded_ != expanded)
        Expanded_ = expanded;
}

void TMURRepElem::SetTitle(const std::string& title)
{
    // A title pasted with line breaks would end its quoted string in the element's block, and
    // the block would not read back.
    const std::string line = MURSingleLine(title);
    if (Title_ != line)
        Title_ = line;
}

void TMURRepElem::SetHeadingFont(TMURRepPrinter& printer) const
{
    printer.Engine().SetFont("Arial", 10, true);
}

void TMURRepElem::SetTextFont(TMURRepPrinter& printer) const
{
    printer.Engine().SetFont("Arial", 8, false);
}

void TMURRepElem::SetTitleFont(TMURRepPrinter& printer) const
{
    printer.Engine().SetFont("Arial", 12, true);
}

void TMURRepElem::WriteKeys(std::string& out, int indent) const
{
    // Title and number exclude each other in the block. The number is written even when it is 0,
    // whereas the expanded state and the notes appear only when they differ from their defaults.
    if (!Title_.empty())
        MURWriteRawText(out, indent, "title", Title_);
    else
        WriteDefInteger(out, indent, "number", "", Number);
    if (!Expanded_)
        WriteDefBoolean(out, indent, "expanded", "", false);
    if (CanHaveNotes() && !Notes.empty())
        WriteDefLongText(out, indent, "notes", "", Notes);
}

std::string TMURRepElem::GetComments(int style) const
{
    (void)style;
    return {};
}

std::string TMURRepElem::GetAllComments(int style) const
{
    std::string result;
    try {
        for (const TMURRepElem* elem = this; elem; elem = elem->ParentElem()) {
            std::string comments;
            // A failure in one element drops only that element's comments; the climb to its
            // ancestors goes on.
            try {
                comments = elem->GetComments(style);
            } catch (...) {
                comments.clear();
            }
            if (comments.empty())
                continue;
            // Ancestors are put in front, so the text runs from the outermost element down to this
            // one: a table's "T" under an analysis's "A" gives "A\r\nT".
            result = result.empty() ? comments : comments + "\r\n" + result;
        }
    } catch (...) {
    }
    return result;
}

std::string TMURRepElem::GetKindName(bool shortForm) const
{
    (void)shortForm;
    return {};
}

void TMURRepElem::ExportToText(std::vector<std::string>& lines, bool withMarks) const
{
    (void)lines;
    (void)withMarks;
}

void TMURRepElem::ExportToExcel(TQORExcel& workbook, TQORWorksheet* tocSheet, bool withMarks,
                                int tocIndex, TQORWorksheet*& sheet) const
{
    (void)workbook;
    (void)tocSheet;
    (void)withMarks;
    (void)tocIndex;
    sheet = nullptr;
}

std::string TMURRepElem::GetKeyword() const { return {}; }
bool TMURRepElem::CanBeEmpty() const { return false; }
bool TMURRepElem::IsPrintable() const { return false; }

// Without this reset a second printing of the same element would leave its notes out.
void TMURRepElem::BeginPrint() { NotesPrinted = false; }

bool TMURRepElem::PrintPage(TMURRepPrinter& printer)
{
    PrintTitle(printer);
    if (Survey_ && Survey_->Info() && Survey_->Info()->Demo)
        PrintTextBlock(printer, Tr(SMURRep_Warning), Tr(SMURSurvey_DemoWarning));
    // The flag keeps the notes to the first page of a printing, while the title, and the warning
    // of a demo survey, come again on each call.
    if (!NotesPrinted) {
        PrintTextBlock(printer, Tr(SMURRep_Notes), Notes);
        NotesPrinted = true;
    }
    return false;
}

void TMURRepElem::PrintSectionHeading(TMURRepPrinter& printer, const std::string& heading, bool first)
{
    SetHeadingFont(printer);
    const bool atBodyTop = printer.AtPageBodyTop();
    // On a page that holds nothing but the title the heading is printed whatever fits: a new
    // page would be no taller.
    if (!atBodyTop && printer.Y + 2 * printer.LineHeight() > printer.BottomLimit()) {
        printer.NewPage();
        PrintTitle(printer);
        PrintSectionHeading(printer, heading, first);
        return;
    }
    // PrintTextBlock reads this right after the heading to decide whether one line must be printed
    // regardless of the space left.
    printer.HeadingAtBodyTop = atBodyTop;
    printer.X = printer.Margins().Left;
    printer.Print(first ? heading : heading + " " + Tr(SMURRep_Continued));
    printer.LineFeed();
    SetTextFont(printer);
}

void TMURRepElem::RefreshPanes()
{
    if (Pane)
        Pane->RefreshPane();
    for (int i = 0; i < ChildCount(); ++i)
        GetChild(i)->RefreshPanes();
}

bool TMURRepElem::CanHaveNotes() const { return true; }
bool TMURRepElem::CanRename() const { return true; }
std::string TMURRepElem::GetFullCaption() const { return GetCaption(); }

// Builds the name from the ancestors' short kind names and positions, counted from 1 among all
// siblings. An element without a parent adds nothing. With kind names "An" and "Table", the first
// child of the third element under the root becomes "An3_Table1"; a direct child of the root gets
// its long name and position, as in "Analysis_3". Spaces become underscores at every level.
std::string TMURRepElem::GetPathName(bool asAncestor) const
{
    const TMURRepElem* parent = ParentElem();
    if (!parent)
        return {};
    const std::string parentPath = parent->GetPathName(true);
    const std::string position = std::to_string(parent->Children().IndexOf(this) + 1);
    std::string name;
    if (asAncestor)
        name = parentPath + Tr(GetKindName(true)) + position;
    else if (!parentPath.empty())
        name = parentPath + " " + Tr(GetKindName(false)) + position;
    else
        name = Tr(GetKindName(false)) + " " + position;
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

// Children are written between the parent's keys and its end, at the same indent. An element with
// an empty keyword writes no block or keys of its own, only its children.
void TMURRepElem::WriteDef(std::string& out, int indent) const
{
    const std::string keyword = GetKeyword();
    if (!keyword.empty()) {
        WriteDefStart(out, indent, keyword);
        WriteKeys(out, indent);
    }
    for (int i = 0; i < ChildCount(); ++i)
        GetChild(i)->WriteDef(out, indent);
    if (!keyword.empty())
        WriteDefEnd(out, indent);
}

bool TMURRepElem::CanExportTo(int kind) const
{
    // Kind 0 is text and kind 1 is Excel; any other number is refused.
    switch (kind) {
    case 0:
        return CanExportToText();
    case 1:
        return CanExportToExcel();
    default:
        return false;
    }
}

std::string TMURRepElem::GetNewChildTitle(const std::string& kindCaption) const
{
    return Tr(kindCaption) + " " + std::to_string(GetFreeNumber(kindCaption));
}

// Finds the lowest free number by comparing whole captions of the direct children, so gaps are
// filled: with "Table 1" and "Table 3" present the result is 2. The search ends because the
// captions are finite in number.
int TMURRepElem::GetFreeNumber(const std::string& kindCaption) const
{
    const std::string stem = Tr(kindCaption) + " ";
    std::vector<std::string> captions;
    for (int i = 0; i < ChildCount(); ++i)
        captions.push_back(Tr(GetChild(i)->GetCaption()));
    for (int n = 1;; ++n)
        if (std::find(captions.begin(), captions.end(), stem + std::to_string(n)) == captions.end())
            return n;
}

TMUZTreeNode* TMURRepElem::AddToTreeView(TMUZObjectTreeSink& treeView, TMUZTreeNode* parentNode)
{
    TMUZTreeNode* node = treeView.AddObjectNode(parentNode, GetCaption(), this);
    for (int i = 0; i < ChildCount(); ++i)
        GetChild(i)->AddToTreeView(treeView, node);
    treeView.SetExpanded(node, Expanded_);
    return node;
}

void TMURRepElem::ClearNotes()
{
    Notes.clear();
    for (int i = 0; i < ChildCount(); ++i)
        GetChild(i)->ClearNotes();
}

// Tries the known keys in turn and returns true once one was consumed; false tells the block
// reader that the key is not known here. A derived element can handle its own keys and fall back
// on this method.
bool TMURRepElem::ReadKey(TMUVScanner& scanner)
{
    std::string text;
    if (MURReadRawText(scanner, "title", text)) {
        Title_ = text;
        return true;
    }
    if (MURReadRawText(scanner, "notes", text)) {
        Notes = text;
        return true;
    }
    // A value of the wrong type is reported by the reader; the key still counts as read.
    if (MUZKeyStandsHere(scanner, "number")) {
        scanner.ReadInteger("number", Number);
        return true;
    }
    if (MUZKeyStandsHere(scanner, "expanded")) {
        bool expanded = Expanded_;
        scanner.ReadBoolean("expanded", expanded);
        SetExpanded(expanded);
        return true;
    }
    // These two keys are still accepted, but their values are thrown away and WriteKeys does not
    // write them.
    std::string dropped;
    return MURReadRawText(scanner, "defaultLangSection", dropped) ||
           MURReadRawText(scanner, "defaultLangKey", dropped);
}

// True when this is the only child of a parent that may not stay empty. A parent without a parent
// of its own, such as the root, is never reported.
bool TMURRepElem::MustDeleteParent() const
{
    const TMURRepElem* parent = ParentElem();
    return parent && parent->ParentElem() && !parent->CanBeEmpty() && parent->ChildCount() < 2;
}

void TMURRepElem::PrintTitle(TMURRepPrinter& printer) const
{
    // Taken before printing moves Y. Only a title that began at the top margin defines where the
    // page body starts, which PrintSectionHeading relies on to recognise a page holding nothing
    // but the title.
    const bool atTop = printer.Y <= printer.Margins().Top;
    SetTitleFont(printer);
    printer.X = printer.Margins().Left;
    const TMURRep* report = GetReport();
    const std::string reportTitle = report ? report->Title : std::string();
    const std::string caption = GetFullCaption();
    std::string line = reportTitle;
    if (!reportTitle.empty() && !caption.empty())
        line += " - ";
    printer.Print(line + caption);
    printer.LineFeed();
    printer.LineFeed();
    if (atTop)
        printer.PageBodyTop = printer.Y;
}

void TMURRepElem::ReadFromCopiedText(const std::string& defText, TQORMsgList* messages)
{
    // Callers without a list still need one for the scanner; its messages end with this call.
    TQORMsgList dropped;
    TQORMsgList& list = messages ? *messages : dropped;
    auto scanner = TQORScanner::CreateFromText<TMUVScanner>(Win1250ToUtf8(defText), &list);
    try {
        scanner->NextToken();
        // A text that starts with another block's keyword leaves the element as it was created.
        if (scanner->SkipDefStart(GetKeyword()))
            ReadDefBody(*scanner);
    } catch (const EMsgList_FatalError&) {
        // The copy keeps what was read; the message that ended reading is in the list.
    } catch (const std::exception& e) {
        // The copy keeps what was read; the failure counts as an error of the reading.
        list.Add(std::make_unique<TQORMsg>(TQORMsgKind_Error, e.what(), TQORTextPos{}));
    }
}

void TMURRepElem::ReadDefBody(TMUVScanner& scanner)
{
    // Nested blocks are skipped as unknown at this level, so an element that has child blocks must
    // override this method to read them.
    MUZReadBlockStatements(scanner, [&] { MUZSkipUnknownDef(scanner); },
                           [&] { return ReadKey(scanner); });
}

// ---------------------------------------------------------------------------------------
// The tree and the report

TMURRepElemTree::TMURRepElemTree(TMURRep* report) : TQORTree(nullptr), Report_(report)
{
    // The root is created here with this exact type, and the static_cast in RootElem depends on
    // that.
    SetRoot(std::make_unique<TMURRepElemRoot>());
}

TMURRepElemRoot* TMURRepElemTree::RootElem() const { return static_cast<TMURRepElemRoot*>(Root()); }

std::unique_ptr<TMURRepElemList> TMURRepElemTree::GetElemList() const
{
    auto list = std::make_unique<TMURRepElemList>();
    // Starting at the node after the root leaves the root itself out of the list.
    for (TQORTreeNode* node = Root()->GetNext(); node; node = node->GetNext())
        list->AddRef(node);
    return list;
}

// The root gets no node of its own: its children are attached directly to the given node.
void TMURRepElemTree::FillTreeView(TMUZObjectTreeSink& treeView, TMUZTreeNode* node)
{
    TMURRepElemRoot* root = RootElem();
    for (int i = 0; i < root->ChildCount(); ++i)
        root->GetChild(i)->AddToTreeView(treeView, node);
}

void TMURRepElemTree::RefreshPanes() { RootElem()->RefreshPanes(); }

void TMURRepElemTree::WriteDefs(std::string& out, int indent) const { RootElem()->WriteDef(out, indent); }

TMURRep::TMURRep(TMURSurvey* survey)
    : Survey_(survey), Tree_(std::make_unique<TMURRepElemTree>(this))
{
}

TMURRep::~TMURRep() = default;

std::string TMURRep::GetNewElemTitle(const std::string& kindCaption) const
{
    return Root().GetNewChildTitle(kindCaption);
}

// The result is worked out anew on each call, but the message box appears at most once per report
// object. A changed data signature is enough by itself; otherwise the first analysis directly
// under the root that needs recalculating ends the search.
bool TMURRep::WarnIfRecalcNeeded()
{
    bool needed = DataSignatureChanged;
    for (int i = 0; !needed && i < Root().ChildCount(); ++i) {
        const auto* analysis = dynamic_cast<const TMURRepElemAnalysis*>(Root().GetChild(i));
        needed = analysis && analysis->NeedsRecalc;
    }
    if (!needed)
        return false;
    if (!RecalcWarned_) {
        RecalcWarned_ = true;
        ShowInfoBox(Tr(SMURRep_RecalcNeeded));
    }
    return true;
}

void TMURRep::FillTreeView(TMUZObjectTreeSink& treeView, TMUZTreeNode* parentNode)
{
    Tree_->FillTreeView(treeView, parentNode);
}

void TMURRep::DeleteAllNotes() { Root().ClearNotes(); }

void TMURRep::RefreshPanes() { Root().RefreshPanes(); }
