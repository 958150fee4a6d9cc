// The ways a table leaves the program: the text of a range (clipboard copy and text export),
// the formatted worksheet of the workbook export, and the printed pages. All of them render
// the visible view.
#include "reports/rep_table_output.h"

#include "framework/lang.h"
#include "framework/workbook.h"
#include "parameters/app_survey.h"
#include "parameters/par_list.h"
#include "parameters/stats_par.h"
#include "reports/rep_analysis.h"
#include "reports/rep_print.h"
#include "reports/rep_settings.h"
#include "reports/rep_table.h"
#include "results/res_cell.h"
#include "results/res_elems.h"

#include <algorithm>
#include <cstddef>

// ---------------------------------------------------------------------------------------
// Run-wide values

std::uint8_t& MURCopyOptions()
{
    static std::uint8_t options = MUROutAll;
    return options;
}

namespace {

class TMemoryClipboard : public IMURClipboardSink {
public:
    void SetText(const std::string& text) override { Text = text; }
    std::string Text;
};

TMemoryClipboard& MemoryClipboard()
{
    static TMemoryClipboard sink;
    return sink;
}

IMURClipboardSink*& ClipboardSlot()
{
    static IMURClipboardSink* sink = nullptr;
    return sink;
}

TMURScreenPpiProvider& PpiProvider()
{
    static TMURScreenPpiProvider provider;
    return provider;
}

} // namespace

IMURClipboardSink& MURClipboard()
{
    IMURClipboardSink* sink = ClipboardSlot();
    return sink ? *sink : MemoryClipboard();
}

void SetMURClipboard(IMURClipboardSink* sink) { ClipboardSlot() = sink; }

const std::string& MURMemoryClipboardText() { return MemoryClipboard().Text; }

void SetMURScreenPpiProvider(TMURScreenPpiProvider provider) { PpiProvider() = std::move(provider); }

std::pair<double, double> MURScreenPpi()
{
    std::pair<double, double> ppi{96, 96};
    if (PpiProvider())
        ppi = PpiProvider()();
    if (!(ppi.first > 0))
        ppi.first = 96;
    if (!(ppi.second > 0))
        ppi.second = 96;
    return ppi;
}

// ---------------------------------------------------------------------------------------
// Texts

std::string MURFieldText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue; // the LF that follows becomes the one blank
        out += (ch == '\t' || ch == '\r' || ch == '\n') ? ' ' : ch;
    }
    const std::size_t first = out.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

namespace {

// The text split into whole UTF-8 characters.
std::vector<std::string> Utf8Chars(const std::string& text)
{
    std::vector<std::string> chars;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if ((b & 0xC0) == 0x80 && !chars.empty())
            chars.back() += text[i];
        else
            chars.emplace_back(1, text[i]);
    }
    return chars;
}

std::string JoinChars(const std::vector<std::string>& chars, std::size_t count)
{
    std::string s;
    for (std::size_t i = 0; i < count && i < chars.size(); ++i)
        s += chars[i];
    return s;
}

} // namespace

std::string MURShortenText(const std::string& text, int width,
                           const std::function<int(const std::string&)>& measure)
{
    if (measure(text) <= width)
        return text;
    std::vector<std::string> body = Utf8Chars(text);
    if (!body.empty())
        body.pop_back();
    int dots = 3;
    auto current = [&] { return JoinChars(body, body.size()) + std::string(static_cast<std::size_t>(dots), '.'); };
    std::string s = current();
    while (!s.empty() && measure(s) > width) {
        // A short text loses its last character, dots included.
        if (body.size() + static_cast<std::size_t>(dots) < 5) {
            if (dots > 0)
                --dots;
            else
                body.pop_back();
        } else if (!body.empty())
            body.pop_back();
        else
            --dots;
        s = current();
    }
    return s;
}

namespace {

// The text split into lines at every line break: CR LF, a lone CR or a lone LF (notes typed in
// the report window break their lines with LF alone), so that every line of the output ends
// the same way.
void AppendText(std::vector<std::string>& lines, const std::string& text)
{
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", from);
        if (end == std::string::npos) {
            lines.push_back(text.substr(from));
            return;
        }
        lines.push_back(text.substr(from, end - from));
        from = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
}

// The mark a result cell shows after its value: "*" for data of another record set, "+" or
// "-" for a significant difference; empty for none.
std::string CellMark(const TMURParStats* stats, const TMURRes& res)
{
    if (!stats)
        return {};
    if (stats->RecsetDiff && res.UsesOtherRecset())
        return "*";
    if (stats->SigPct || stats->SigMeans) {
        if (res.SigMark == 1)
            return "+";
        if (res.SigMark == -1)
            return "-";
    }
    return {};
}

// Whether the element is an item of the parameter (or of the axis parameter it splits into).
// A row-header column also heads the lines of other parameters (the statistics of a margin
// block), whose item numbers mean nothing to this one.
bool IsElemOfPar(const TMURResElem& elem, const TMURPar& par)
{
    for (const TMURPar* p = elem.GetPar(); p; p = p->ParentPar)
        if (p == &par)
            return true;
    return false;
}

// The position of the element in the parameter's swapped grid, where group headers are counted
// among the items: a heading element carries its position, an item element its item number,
// which is the number of positions before it that head no group.
int SwappedPosition(const TMURPar& par, const TMURResElem& elem, const TMURItemFlags& flags)
{
    const int index = elem.GetIndex();
    if (elem.IsHeading() || index < 0)
        return index;
    const int positions = par.GetItemDimsSwapped(flags).Depth;
    for (int p = 0, items = 0; p < positions; ++p)
        if (!par.IsGroupHeader(p, flags.Listed, flags.Expansion, flags.GroupHeads) && items++ == index)
            return p;
    return index;
}

} // namespace

// ---------------------------------------------------------------------------------------
// The range text

void TMURRepElemTable::GetRangeText(std::vector<std::string>& lines, const TMURTableRange& range,
                                    bool spreadsheetMode, bool allComments, int options) const
{
    std::string text;
    const bool headers = (options & MUROutHeaders) != 0;
    const int firstDataCol = FirstDataCol_, firstDataRow = FirstDataRow_;
    if (headers) {
        text += GetFullCaption() + "\r\n\r\n";
        for (int r = 1; r < firstDataRow; ++r) {
            std::string line(static_cast<std::size_t>(std::max(firstDataCol - 1, 0)), '\t');
            for (int c = range.Left; c <= range.Right; ++c) {
                std::string cell = MURFieldText(GetCellText(c, r));
                for (int k = c - 1; c == range.Left && cell.empty() && k >= firstDataCol; --k)
                    cell = MURFieldText(GetCellText(k, r));
                if (c > range.Left)
                    line += '\t';
                line += cell;
            }
            text += line + "\r\n";
        }
    }

    // A trailing row without any result in the range (a heading row) is left out.
    int bottom = range.Bottom;
    if (bottom >= range.Top) {
        bool anyResult = false;
        for (int c = range.Left; c <= range.Right && !anyResult; ++c)
            anyResult = dynamic_cast<TMURRes*>(GetCellObject(c, bottom)) != nullptr;
        if (!anyResult)
            --bottom;
    }

    TMURParStats* stats = GetStatsPar();
    const bool marks = (options & MUROutMarks) && stats;
    const TFormatSettings& settings = GetLangManager().FormatSettings();
    for (int r = range.Top; r <= bottom; ++r) {
        std::string line;
        if (headers) {
            for (int h = 1; h < firstDataCol; ++h) {
                std::string cell = GetCellText(h, r);
                if (r == range.Top) {
                    // The row parameter whose header columns cover h, none outside them.
                    const int parIndex = GetRowParAt(h, false);
                    TMURPar* par = parIndex >= 0 ? RowParams_->GetPar(parIndex) : nullptr;
                    const bool groups = par && par->GetGroupCount() >= 1;
                    if (cell.empty() || groups) {
                        int above = r - 1;
                        while (above >= firstDataRow && GetCellText(h, above).empty())
                            --above;
                        if (above >= firstDataRow) {
                            auto* elem = dynamic_cast<TMURResElem*>(GetCellObject(h, above));
                            if (groups && elem && IsElemOfPar(*elem, *par)) {
                                const TMURItemFlags flags = LevelOptions(true, parIndex, nullptr);
                                line += MURFieldText(par->GetGroupHeaderLabel(
                                            SwappedPosition(*par, *elem, flags), flags.Listed,
                                            flags.Expansion, flags.GroupHeads)) +
                                        "\r\n" + std::string(static_cast<std::size_t>(h - 1), '\t');
                            }
                            if (cell.empty())
                                cell = GetCellText(h, above);
                        }
                    }
                }
                line += MURFieldText(cell) + '\t';
            }
        }
        for (int c = range.Left; c <= range.Right; ++c) {
            if (c > range.Left)
                line += '\t';
            // A result cell shows two blanks of room for its mark even before it holds a
            // figure (a table not calculated yet): blank is empty here, so that no figure is
            // written where the grid shows none.
            const std::string cellText = GetCellText(c, r);
            if (MURFieldText(cellText).empty())
                continue;
            auto* res = dynamic_cast<TMURRes*>(GetCellObject(c, r));
            if (!res) {
                line += MURFieldText(cellText);
                continue;
            }
            std::string value = MURFieldText(res->FormatCellValue(
                settings, spreadsheetMode ? MUZCellTextRaw : MUZCellTextDisplay,
                (options & MUROutFullPrecision) != 0, (options & MUROutPctSigns) != 0,
                GetCellValue(c, r)));
            if (marks) {
                const std::string mark = CellMark(stats, *res);
                if (!mark.empty())
                    value += " " + mark;
            }
            line += value;
        }
        text += line + "\r\n";
    }

    if (options & (MUROutComments | MUROutNotes))
        text = MURTrimTrailingLineBreaks(text) + "\r\n\r\n";
    if ((options & MUROutNotes) && !Notes.empty())
        text += Tr(SMURRep_Notes) + "\r\n" + MURTrimTrailingLineBreaks(Notes) + "\r\n\r\n";
    if (options & MUROutComments) {
        const std::string comments = allComments ? GetAllComments(0) : GetComments(0);
        if (!comments.empty())
            text += Tr(SMURRep_Comments) + "\r\n" + MURTrimTrailingLineBreaks(comments) +
                    "\r\n\r\n";
    }
    AppendText(lines, text);
}

void TMURRepElemTable::CopySelectionToClipboard(const TMURTableRange& range, int options) const
{
    std::vector<std::string> lines;
    if ((options & MUROutHeaders) && Survey())
        Survey()->GetSummaryLines(lines);
    GetRangeText(lines, range, false, true, options);
    MURClipboard().SetText(MURRepLinesToText(lines));
}

void TMURRepElemTable::ExportToText(std::vector<std::string>& lines, bool withMarks) const
{
    const TMURTableRange range{FirstDataCol_, FirstDataRow_, GetVisibleColCount() - 1,
                               GetVisibleRowCount() - 1};
    GetRangeText(lines, range, false, false, withMarks ? MUROutAll : MUROutAll & ~MUROutMarks);
}

// ---------------------------------------------------------------------------------------
// The worksheet

namespace {

// Sheet positions of visible cells: row r on row r + 2, column c on column c.
constexpr int SheetRowOffset = 2;

} // namespace

void TMURRepElemTable::ExportToExcel(TQORExcel& workbook, TQORWorksheet* tocSheet, bool withMarks,
                                     int tocIndex, TQORWorksheet*& sheet) const
{
    const std::string name = GetPathName(false);
    sheet = workbook.AddWorksheet(name);
    TQORWorksheet* ws = sheet;
    const TFormatSettings& settings = GetLangManager().FormatSettings();
    const int lastCol = GetVisibleColCount() - 1;
    const int lastRow = GetVisibleRowCount() - 1;
    const int fdc = FirstDataCol_, fdr = FirstDataRow_;
    // Formatting stops at the sheet's limits; whatever lies beyond stays as pasted.
    const int colLimit = std::min(lastCol, QORExcelMaxCols);
    const int rowLimit = std::min(lastRow, QORExcelMaxRows - SheetRowOffset);
    auto range = [&](int c1, int r1, int c2, int r2) -> TQOROptRange {
        if (c2 < c1 || r2 < r1)
            return std::nullopt;
        return workbook.GetRange(ws, c1, r1 + SheetRowOffset, c2 - c1 + 1, r2 - r1 + 1);
    };

    // The text, pasted cell by cell.
    std::vector<std::string> lines;
    GetRangeText(lines, {fdc, fdr, lastCol, lastRow}, true, false,
                 MUROutHeaders | MUROutComments | MUROutNotes | MUROutFullPrecision | MUROutPctSigns);
    workbook.PasteTextAt(ws, 1, 1, MURRepLinesToText(lines), settings);

    // The caption cell with the sheet's defined name.
    const TQOROptRange a1 = workbook.GetRange(ws, 1, 1);
    workbook.SetBold(a1, true);
    workbook.SetFontSize(a1, 12);
    workbook.Select(a1);
    workbook.AddName(name, ws, 1, 1);

    const TMURPrefsGrid& grid = MURPrefsGrid();
    const bool colHeaders = fdr > 1, rowHeaders = fdc > 1;
    const TQOROptRange colHeaderBlock = colHeaders ? range(1, 1, colLimit, fdr - 1) : std::nullopt;
    const TQOROptRange rowHeaderBlock = rowHeaders ? range(1, 1, fdc - 1, rowLimit) : std::nullopt;
    workbook.SetAlignment(colHeaderBlock, xlCenter, xlCenter);
    workbook.SetAlignment(rowHeaderBlock, xlLeft, xlCenter);

    const TQOROptRange dataBlock = range(fdc, fdr, colLimit, rowLimit);
    if (grid.ResultsCellColor != clWindow)
        workbook.SetInteriorColor(dataBlock, grid.ResultsCellColor);
    if (grid.ResultsFontColor != clWindowText)
        workbook.SetFontColor(dataBlock, grid.ResultsFontColor);
    workbook.SetAlignment(dataBlock, xlRight, xlCenter);

    if (colHeaders && rowHeaders)
        workbook.MergeRange(range(1, 1, fdc - 1, fdr - 1));

    auto headerColours = [&](const TQOROptRange& r) {
        workbook.SetInteriorColor(r, grid.FixedCellColor);
        if (grid.FixedFontColor != clWindowText)
            workbook.SetFontColor(r, grid.FixedFontColor);
    };
    // Horizontal spans.
    for (int r = 1; r <= rowLimit; ++r)
        for (int c = 1; c <= colLimit;) {
            int end = c;
            while (end < lastCol && IsMergedWithRight(end, r))
                ++end;
            if (end > c) {
                if (r < fdr)
                    workbook.MergeRange(range(c, r, end, r));
                else if (c < fdc) {
                    workbook.MergeRange(range(c, r, std::min(end, fdc - 1), r));
                    if (end >= fdc - 1)
                        headerColours(range(c, r, std::min(end, colLimit), r));
                }
            }
            c = end + 1;
        }
    // Vertical spans.
    for (int c = 1; c <= colLimit; ++c)
        for (int r = 1; r <= rowLimit;) {
            int end = r;
            while (end < lastRow && IsMergedWithBelow(c, end))
                ++end;
            if (end > r)
                workbook.MergeRange(range(c, r, c, std::min(end, rowLimit)));
            r = end + 1;
        }
    headerColours(colHeaderBlock);
    headerColours(rowHeaderBlock);

    for (int r = 1; r <= rowLimit; ++r)
        for (int c = 1; c <= colLimit; ++c) {
            if (GetCellFontStyle(c, r) == 1)
                workbook.SetBold(range(c, r, c, r), true);
            if (c >= fdc && r >= fdr) {
                const TColor colour = GetCellColor(c, r), font = GetCellFontColor(c, r);
                if (colour != grid.ResultsCellColor)
                    workbook.SetInteriorColor(range(c, r, c, r), colour);
                if (font != grid.ResultsFontColor)
                    workbook.SetFontColor(range(c, r, c, r), font);
            }
        }

    // Number formats in runs along the lines the statistics run along.
    TMURParStats* stats = GetStatsPar();
    const bool alongRows = stats && RowParams_->IndexOf(stats) >= 0;
    auto maskAt = [&](int c, int r) -> std::string {
        auto* res = dynamic_cast<TMURRes*>(GetCellObject(c, r));
        if (!res || !res->Stat)
            return {};
        return res->GetNumberMask(settings);
    };
    const int outerLast = alongRows ? rowLimit : colLimit, outerFirst = alongRows ? fdr : fdc;
    const int innerLast = alongRows ? colLimit : rowLimit, innerFirst = alongRows ? fdc : fdr;
    for (int o = outerFirst; o <= outerLast; ++o)
        for (int i = innerFirst; i <= innerLast;) {
            auto at = [&](int k) { return alongRows ? maskAt(k, o) : maskAt(o, k); };
            const std::string mask = at(i);
            int end = i;
            while (end < innerLast && at(end + 1) == mask)
                ++end;
            if (!mask.empty()) {
                const std::string format = ConvertNumberFormat(mask, settings);
                workbook.SetNumberFormat(alongRows ? range(i, o, end, o) : range(o, i, o, end), format);
            }
            i = end + 1;
        }

    // Marks as literal text of the number format, so that the value stays a number.
    if (withMarks && stats && (stats->SigPct || stats->SigMeans || stats->RecsetDiff))
        for (int c = fdc; c <= colLimit; ++c)
            for (int r = fdr; r <= rowLimit; ++r) {
                auto* res = dynamic_cast<TMURRes*>(GetCellObject(c, r));
                if (!res)
                    continue;
                const std::string mark = CellMark(stats, *res);
                if (mark.empty())
                    continue;
                std::string format = workbook.GetNumberFormat(ws, c, r + SheetRowOffset);
                // An empty format extended by the mark would hide the number.
                if (format.empty())
                    format = "General";
                format += mark == "*" ? "\\ \\*" : mark == "-" ? "\\ -" : "\\ +";
                workbook.SetNumberFormat(range(c, r, c, r), format);
            }

    // Columns as wide as the table's texts in their formats, the marks included. The caption
    // above the table and the comments and notes below it run over the empty cells beside
    // them, and labels merged across columns over their span: none of them widens a column.
    workbook.FitColumns(ws, 1, colLimit, 1 + SheetRowOffset, rowLimit + SheetRowOffset);

    const TQOROptRange firstData = range(fdc, fdr, fdc, fdr);
    workbook.Select(firstData);
    if (firstData)
        workbook.FreezePanes(ws, fdc, fdr + SheetRowOffset);

    // Borders.
    const TMURPrefsBorders& borders = MURPrefsBorders();
    auto line = [&](const TQOROptRange& r, int edge, TColor colour) {
        workbook.SetBorder(r, edge, xlContinuous, xlThin, colour);
    };
    auto levelColour = [&](int level) { return level == 2 ? borders.MajorColor : borders.MinorColor; };
    if (borders.MajorVisibleInRows || borders.MinorVisibleInRows)
        line(range(1, 1, colLimit, 1), xlEdgeTop,
             borders.MajorVisibleInRows ? borders.MajorColor : borders.MinorColor);
    for (int r = 1; r <= rowLimit; ++r)
        for (int c = 1; c <= colLimit;) {
            const int level = GetBottomBorder(c, r);
            int end = c;
            while (end < colLimit && GetBottomBorder(end + 1, r) == level)
                ++end;
            if (level > 0)
                line(range(c, r, end, r), xlEdgeBottom, levelColour(level));
            c = end + 1;
        }
    if (borders.MajorVisibleInCols || borders.MinorVisibleInCols)
        line(range(1, 1, 1, rowLimit), xlEdgeLeft,
             borders.MajorVisibleInCols ? borders.MajorColor : borders.MinorColor);
    for (int c = 1; c <= colLimit; ++c)
        for (int r = 1; r <= rowLimit;) {
            const int level = GetRightBorder(c, r);
            int end = r;
            while (end < rowLimit && GetRightBorder(c, end + 1) == level)
                ++end;
            if (level > 0)
                line(range(c, r, c, end), xlEdgeRight, levelColour(level));
            r = end + 1;
        }

    if (tocSheet) {
        const int row = tocIndex + 3;
        workbook.AddHyperlink(tocSheet, 1, row, " ", name, " ", GetFullCaption());
        workbook.SetText(tocSheet, 2, row, name);
    }
}

// ---------------------------------------------------------------------------------------
// Printing

void TMURRepElemTable::BeginPrint()
{
    TMURRepElem::BeginPrint();
    ResizeWidthsAndHeights();
    PrintWidthsFitted_ = false;
    PrintNextCol_ = FirstDataCol_;
    PrintNextRow_ = FirstDataRow_;
    const auto [ppiX, ppiY] = MURScreenPpi();
    const int cols = GetVisibleColCount(), rows = GetVisibleRowCount();
    PrintColInches_.assign(static_cast<std::size_t>(std::max(cols, 0)), 0);
    PrintRowInches_.assign(static_cast<std::size_t>(std::max(rows, 0)), 0);
    for (int c = 0; c < cols; ++c) {
        const auto stored = static_cast<std::size_t>(GetDataCol(c));
        PrintColInches_[static_cast<std::size_t>(c)] = stored < ColWidths.size() ? ColWidths[stored] / ppiX : 0;
    }
    for (int r = 0; r < rows; ++r) {
        const auto stored = static_cast<std::size_t>(GetDataRow(r));
        PrintRowInches_[static_cast<std::size_t>(r)] = stored < RowHeights.size() ? RowHeights[stored] / ppiY : 0;
    }
}

void TMURRepElemTable::FitPrintWidths(IMURPrintEngine& engine, int printableWidth)
{
    const int cols = GetVisibleColCount(), rows = GetVisibleRowCount();
    const int resX = engine.ResolutionX();
    if (resX <= 0 || static_cast<int>(PrintColInches_.size()) != cols)
        return;
    engine.SetFont("Arial", 8, false);
    const int pad = engine.TextWidth("Ag") / 4;
    // Room for the text and the cell's padding on both sides; no column wider than half the
    // printable width, so that the row labels and at least one data column share a page.
    const int least = engine.TextWidth("000") + 2 * pad;
    const int most = std::max(least, printableWidth / 2);
    std::vector<int> widths(static_cast<std::size_t>(std::max(cols, 0)), least);
    for (int row = 1; row < rows; ++row)
        for (int col = 1; col < cols;) {
            // A text spanning joined cells to the right shares its width among them.
            int span = 1;
            while (col + span < cols && IsMergedWithRight(col + span - 1, row))
                ++span;
            const std::string text = GetCellText(col, row);
            if (!text.empty()) {
                engine.SetFont("Arial", 8, GetCellFontStyle(col, row) == 1);
                const int share = (engine.TextWidth(text) + 2 * pad + span - 1) / span;
                for (int k = col; k < col + span; ++k)
                    widths[static_cast<std::size_t>(k)] =
                        std::max(widths[static_cast<std::size_t>(k)], std::min(share, most));
            }
            col += span;
        }
    for (int col = 1; col < cols; ++col)
        PrintColInches_[static_cast<std::size_t>(col)] =
            static_cast<double>(widths[static_cast<std::size_t>(col)]) / resX;
}

void TMURRepElemTable::StoreSizes(const std::vector<int>& colWidths, const std::vector<int>& rowHeights)
{
    ResizeWidthsAndHeights();
    for (std::size_t c = 0; c < colWidths.size(); ++c) {
        const auto stored = static_cast<std::size_t>(GetDataCol(static_cast<int>(c)));
        if (stored < ColWidths.size())
            ColWidths[stored] = colWidths[c];
    }
    for (std::size_t r = 0; r < rowHeights.size(); ++r) {
        const auto stored = static_cast<std::size_t>(GetDataRow(static_cast<int>(r)));
        if (stored < RowHeights.size())
            RowHeights[stored] = rowHeights[r];
    }
    WidthsStored = true;
}

namespace {

// The page being printed: the printed columns with their x, the rows with their y.
struct TPrintPage {
    std::vector<int> Cols;    // visible columns in printing order
    std::vector<int> ColX;    // left edge of each, one more for the right edge of the last
    std::vector<int> Rows;    // visible rows in printing order
    std::vector<int> RowY;    // top edge of each, one more for the bottom edge of the last
    int StripLast = 0;        // the strip's last data column
    int FirstDataRow = 0;     // the page's first data row
    int LastDataRow = -1;     // the page's last data row
};

} // namespace

bool TMURRepElemTable::PrintPage(TMURRepPrinter& printer)
{
    TMURRepElem::PrintPage(printer);
    const std::string comments = GetComments(0);
    if (!comments.empty())
        PrintTextBlock(printer, Tr(SMURRep_Comments), comments);
    SetTextFont(printer);
    IMURPrintEngine& engine = printer.Engine();

    const int cols = GetVisibleColCount(), rows = GetVisibleRowCount();
    if (PrintColInches_.size() != static_cast<std::size_t>(cols) ||
        PrintRowInches_.size() != static_cast<std::size_t>(rows))
        BeginPrint();
    const int resX = engine.ResolutionX(), resY = engine.ResolutionY();
    const int left = printer.Margins().Left;
    const int right = engine.PageWidth() - printer.Margins().Right;
    if (!WidthsStored && !PrintWidthsFitted_) {
        FitPrintWidths(engine, right - left);
        PrintWidthsFitted_ = true;
    }
    auto width = [&](int c) { return static_cast<int>(PrintColInches_[static_cast<std::size_t>(c)] * resX + 0.5); };
    auto height = [&](int r) { return static_cast<int>(PrintRowInches_[static_cast<std::size_t>(r)] * resY + 0.5); };
    const int bottomLimit = printer.BottomLimit();

    // The strip: the row-header columns, then data columns from the next one while they fit
    // (its first column always).
    TPrintPage page;
    int x = left;
    for (int c = 1; c < FirstDataCol_ && c < cols; ++c) {
        page.Cols.push_back(c);
        page.ColX.push_back(x);
        x += width(c);
    }
    page.StripLast = FirstDataCol_ - 1;
    for (int c = PrintNextCol_; c < cols; ++c) {
        if (c > PrintNextCol_ && x + width(c) > right)
            break;
        page.Cols.push_back(c);
        page.ColX.push_back(x);
        x += width(c);
        page.StripLast = c;
    }
    page.ColX.push_back(x);

    // The header rows, then the data rows that fit (the page's first always).
    int y = printer.Y;
    for (int r = 1; r < FirstDataRow_ && r < rows; ++r) {
        page.Rows.push_back(r);
        page.RowY.push_back(y);
        y += height(r);
    }
    page.FirstDataRow = PrintNextRow_;
    int r = PrintNextRow_;
    for (; r < rows; ++r) {
        if (r > PrintNextRow_ && y + height(r) > bottomLimit)
            break;
        page.Rows.push_back(r);
        page.RowY.push_back(y);
        y += height(r);
        page.LastDataRow = r;
    }
    page.RowY.push_back(y);

    const TMURPrefsBorders& borders = MURPrefsBorders();
    const bool colLines = borders.MajorVisibleInCols || borders.MinorVisibleInCols;
    const bool rowLines = borders.MajorVisibleInRows || borders.MinorVisibleInRows;
    const TColor colLineColour = borders.MajorVisibleInCols ? borders.MajorColor : borders.MinorColor;
    const TColor rowLineColour = borders.MajorVisibleInRows ? borders.MajorColor : borders.MinorColor;
    auto levelColour = [&](int level) { return level == 2 ? borders.MajorColor : borders.MinorColor; };
    TMURParStats* stats = GetStatsPar();
    const bool marksShown = stats && (stats->SigPct || stats->SigMeans || stats->RecsetDiff);
    const int pad = engine.TextWidth("Ag") / 4;

    const int nCols = static_cast<int>(page.Cols.size()), nRows = static_cast<int>(page.Rows.size());
    for (int ri = 0; ri < nRows; ++ri) {
        const int row = page.Rows[static_cast<std::size_t>(ri)];
        const int top = page.RowY[static_cast<std::size_t>(ri)];
        const bool pageFirst = row == page.FirstDataRow;
        if (colLines && nCols > 0)
            engine.DrawLine(page.ColX[0], top, page.ColX[0], page.RowY[static_cast<std::size_t>(ri) + 1],
                            colLineColour);
        for (int ci = 0; ci < nCols; ++ci) {
            const int col = page.Cols[static_cast<std::size_t>(ci)];
            const bool dataCol = col >= FirstDataCol_;
            // Cells covered by a span printed before them are skipped.
            const bool joinedLeft = ci > 0 && page.Cols[static_cast<std::size_t>(ci) - 1] == col - 1 &&
                                    IsMergedWithRight(col - 1, row);
            const bool joinedAbove = ri > 0 && page.Rows[static_cast<std::size_t>(ri) - 1] == row - 1 &&
                                     IsMergedWithBelow(col, row - 1) && !(dataCol && row >= FirstDataRow_);
            if (joinedLeft || joinedAbove)
                continue;
            std::string text = GetCellText(col, row);
            if (!dataCol && row >= FirstDataRow_ && pageFirst && text.empty())
                for (int k = row - 1; k >= FirstDataRow_ && text.empty(); --k)
                    text = GetCellText(col, k);
            if (dataCol && row < FirstDataRow_ && col == PrintNextCol_ && text.empty())
                for (int k = col - 1; k >= FirstDataCol_ && text.empty(); --k)
                    text = GetCellText(k, row);
            // The span: right neighbours and the cells below while joined and on the page.
            int ce = ci;
            while (ce + 1 < nCols && page.Cols[static_cast<std::size_t>(ce) + 1] == page.Cols[static_cast<std::size_t>(ce)] + 1 &&
                   IsMergedWithRight(page.Cols[static_cast<std::size_t>(ce)], row))
                ++ce;
            int re = ri;
            while (re + 1 < nRows && page.Rows[static_cast<std::size_t>(re) + 1] == page.Rows[static_cast<std::size_t>(re)] + 1 &&
                   IsMergedWithBelow(col, page.Rows[static_cast<std::size_t>(re)]) &&
                   !(dataCol && page.Rows[static_cast<std::size_t>(re)] + 1 >= FirstDataRow_))
                ++re;
            const int x1 = page.ColX[static_cast<std::size_t>(ci)], x2 = page.ColX[static_cast<std::size_t>(ce) + 1];
            const int y1 = top, y2 = page.RowY[static_cast<std::size_t>(re) + 1];
            const int lastColOfCell = page.Cols[static_cast<std::size_t>(ce)];
            const int lastRowOfCell = page.Rows[static_cast<std::size_t>(re)];

            engine.SetFont("Arial", 8, GetCellFontStyle(col, row) == 1);
            const int available = x2 - x1 - 2 * pad;
            text = MURShortenText(text, available, [&](const std::string& s) { return engine.TextWidth(s); });
            if (!text.empty()) {
                const int w = engine.TextWidth(text);
                int tx = x1 + pad;
                switch (GetCellAlignment(col, row)) {
                case 1:
                    tx = x2 - pad - w;
                    break;
                case 2:
                    tx = x1 + (x2 - x1 - w) / 2;
                    break;
                default:
                    break;
                }
                engine.TextOut(tx, y1 + (y2 - y1 - engine.TextHeight(text)) / 2, text);
            }
            if (marksShown && dataCol && row >= FirstDataRow_)
                if (auto* res = dynamic_cast<TMURRes*>(GetCellObject(col, row)); res && res->BaseOpt == 0) {
                    const std::string mark = CellMark(stats, *res);
                    if (!mark.empty())
                        engine.TextOut(x2 - engine.TextWidth("  ") / 2 - engine.TextWidth(mark),
                                       y1 + (y2 - y1 - engine.TextHeight(mark)) / 2, mark);
                }

            // Lines: above row 1 and the page's first data row, right and bottom by the borders.
            if (rowLines && (row == 1 || pageFirst))
                engine.DrawLine(x1, y1, x2, y1, rowLineColour);
            int rightLevel = GetRightBorder(lastColOfCell, row);
            if (rightLevel == 0 && lastColOfCell == page.StripLast)
                rightLevel = borders.MajorVisibleInCols ? 2 : borders.MinorVisibleInCols ? 1 : 0;
            if (rightLevel > 0)
                engine.DrawLine(x2, y1, x2, y2, levelColour(rightLevel));
            int bottomLevel = GetBottomBorder(col, lastRowOfCell);
            if (bottomLevel == 0 && lastRowOfCell == page.LastDataRow)
                bottomLevel = borders.MajorVisibleInRows ? 2 : borders.MinorVisibleInRows ? 1 : 0;
            if (bottomLevel > 0)
                engine.DrawLine(x1, y2, x2, y2, levelColour(bottomLevel));
        }
    }
    printer.Y = y;
    printer.X = left;

    if (page.StripLast >= cols - 1)
        PrintNextRow_ = r;
    PrintNextCol_ = page.StripLast + 1;
    if (PrintNextCol_ >= cols)
        PrintNextCol_ = FirstDataCol_;
    return PrintNextRow_ < rows;
}
