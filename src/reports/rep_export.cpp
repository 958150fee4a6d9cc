/*
 * Turns chosen report elements into a UTF-8 text file or a workbook. Both exports begin with the
 * survey's summary lines, add a table of contents on request, then pass one shared target through
 * the elements in list order: a growing vector of lines for text, the workbook and its current
 * sheet for the other. The output file is written only after the last element has added its part,
 * and both writes go through WriteOutput, which turns a missing folder into an error naming that
 * folder. The workbook's product details come from a hook kept for the whole process. The closing
 * functions propose and adjust output file names.
 */
#include "reports/rep_export.h"

#include "framework/dialogs.h"
#include "framework/files.h"
#include "framework/lang.h"
#include "framework/workbook.h"
#include "parameters/app_survey.h"
#include "reports/rep_elems.h"

#include <cstdlib>
#include <filesystem>
#include <utility>

const char* const SMURExport_Contents = "<PLK>Spis treści<ENU>Table of contents";
const char* const SMURExport_Introduction = "<PLK>Wstęp<ENU>Introduction";
const char* const SMURExport_NoFolder =
    "<PLK>Katalog nie został znaleziony:\n\"%s\".<ENU>Folder not found:\n\"%s\".";

namespace {

TMURProductInfoHook& ProductInfoHook()
{
    // Created on first use, so a hook can be installed even while other static objects are still
    // being initialised.
    static TMURProductInfoHook hook;
    return hook;
}

std::vector<std::string> SummaryLines(const TMURRep& report)
{
    // A report without a survey gives an empty list, which both exports treat as a summary of no
    // lines.
    std::vector<std::string> lines;
    if (report.Survey())
        report.Survey()->GetSummaryLines(lines);
    return lines;
}

// The text split at CR LF (a lone LF also ends a line).
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    if (text.empty())
        return lines;
    std::size_t from = 0;
    for (;;) {
        const std::size_t lf = text.find('\n', from);
        std::string line = text.substr(from, lf == std::string::npos ? std::string::npos : lf - from);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        // The piece after the last LF is kept even when empty, so "a\r\nb" gives two lines and
        // "a\r\n" gives "a" and "". The workbook export trims trailing breaks first for this
        // reason.
        if (lf == std::string::npos)
            break;
        from = lf + 1;
    }
    return lines;
}

// The text with every line break as CR LF: texts typed in the program's edit boxes (notes)
// break their lines with a lone LF.
std::string WithCrLf(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The test looks at the source text, not at the output, so an existing CR LF is not
        // doubled: "a\nb\r\n" becomes "a\r\nb\r\n", and "\n\n" becomes two full CR LF pairs.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += text[i];
    }
    return out;
}

// A missing folder on the way to the output file, named: the bare "path not found" of the
// input/output error leaves the user guessing which path is meant.
class EMURExportNoFolder : public EInOutError {
public:
    EMURExportNoFolder(const std::string& fileName, std::string folder)
        : EInOutError(3, fileName), Folder_(std::move(folder))
    {
        // While the base constructor runs, a virtual call cannot reach this class's BuildMessage
        // and Folder_ does not exist yet. The message is therefore built again here, once the
        // folder is stored.
        RebuildMessage();
    }
    std::string BuildMessage() const override
    {
        return FillPlaceholders(Tr(SMURExport_NoFolder), {Folder_});
    }

private:
    std::string Folder_;
};

// Runs the writing of the output file, naming the folder when it does not exist.
template <class TWrite>
void WriteOutput(const std::string& fileName, TWrite write)
{
    try {
        write();
    } catch (const EInOutError& e) {
        // Code 3 is the missing path; other input/output errors go on unchanged with their own
        // type and message.
        if (e.ErrorCode() != 3)
            throw;
        const std::string folder = std::filesystem::path(fileName).parent_path().string();
        // A bare file name has no parent path, so the current folder is shown as "." instead of an
        // empty pair of quotes.
        throw EMURExportNoFolder(fileName, folder.empty() ? std::string(".") : folder);
    }
}

} // namespace

TMURProductInfoHook SetMURProductInfoHook(TMURProductInfoHook hook)
{
    // Handing back the previous hook lets a caller restore it later.
    return std::exchange(ProductInfoHook(), std::move(hook));
}

std::string MURProductInfo(TQORAppInfoKind kind)
{
    // An installed hook has the final word: an empty answer from it does not fall through to the
    // application object.
    if (ProductInfoHook())
        return ProductInfoHook()(kind);
    if (TQORApp* app = GetApp())
        return app->GetInfo(kind);
    return {};
}

std::vector<std::string> MURReportTextLines(const TMURRep& report, const std::vector<TMURRepElem*>& elems,
                                            bool withContents, bool withMarks,
                                            const TMURExportProgress& progress)
{
    std::vector<std::string> lines = SummaryLines(report);
    if (withContents) {
        lines.push_back(Tr(SMURExport_Contents));
        lines.emplace_back();
        // The number shown here is the one passed to progress below, so both follow the order of
        // elems. The pointers are dereferenced unchecked and must not be null.
        for (std::size_t i = 0; i < elems.size(); ++i)
            lines.push_back(std::to_string(i + 1) + ".\t" + elems[i]->GetFullCaption());
        lines.emplace_back();
    }
    for (std::size_t i = 0; i < elems.size(); ++i) {
        if (progress)
            progress(elems[i]->GetFullCaption(), static_cast<int>(i + 1));
        elems[i]->ExportToText(lines, withMarks);
    }
    return lines;
}

void ExportReportToText(const std::string& fileName, const TMURRep& report,
                        const std::vector<TMURRepElem*>& elems, bool withContents, bool withMarks,
                        const TMURExportProgress& progress)
{
    // Returns before any writing, so an existing file of that name stays as it is. The workbook
    // export has no such exit and still saves its introduction for an empty list.
    if (elems.empty())
        return;
    const std::vector<std::string> lines = MURReportTextLines(report, elems, withContents, withMarks, progress);
    // The safe writer keeps a non-empty old file as the backup only once the new one is
    // complete, so a failed write leaves both the old file and the old backup in place.
    WriteOutput(fileName,
                [&] { WriteFileAtomic(fileName, WithCrLf(MURRepLinesToText(lines)), true); });
}

void ExportReportToExcel(const std::string& fileName, const TMURRep& report,
                         const std::vector<TMURRepElem*>& elems, bool withContents, bool withMarks,
                         const TMURExportProgress& progress)
{
    TQORExcel workbook(xlWBATWorksheet);
    TQORWorksheet* intro = workbook.GetWorksheet(1);
    if (!intro)
        intro = workbook.AddWorksheet();
    workbook.RenameSheet(intro, "Intro");
    workbook.SetText(intro, 1, 1, Tr(SMURExport_Introduction));

    // Trailing blank lines of the summary are dropped, so the product stays two rows below
    // the last line that says something.
    const std::vector<std::string> summary =
        SplitLines(MURTrimTrailingLineBreaks(MURRepLinesToText(SummaryLines(report))));
    const int n = static_cast<int>(summary.size());
    // Cells are addressed column first, then row. Line k goes to row k + 2, leaving row 2 blank
    // under the heading: with n = 3 the summary fills rows 3 to 5, the product stands in row 7 and
    // the maker in row 8.
    for (int k = 1; k <= n; ++k)
        if (!summary[static_cast<std::size_t>(k - 1)].empty())
            workbook.SetText(intro, 1, k + 2, summary[static_cast<std::size_t>(k - 1)]);
    if (n > 0)
        workbook.SetAlignment(workbook.GetRange(intro, 1, n + 2), xlLeft, std::nullopt);
    workbook.SetText(intro, 1, n + 4,
                     MURProductInfo(QORInfo_ProductName) + " " + MURProductInfo(QORInfo_FullVersion));
    const std::string maker = MURProductInfo(QORInfo_CompanyName);
    if (!maker.empty())
        workbook.SetText(intro, 1, n + 5, maker);
    workbook.FitColumns(intro, 1);

    TQORWorksheet* toc = nullptr;
    if (withContents) {
        toc = workbook.GetWorksheet(2);
        if (!toc)
            toc = workbook.AddWorksheet();
        workbook.RenameSheet(toc, "TOC");
        workbook.SetText(toc, 1, 1, Tr(SMURExport_Contents));
        workbook.Select(workbook.GetRange(toc, 1, 3));
        workbook.FreezePanes(toc, 1, 3);
    }

    // Passed by reference to each element, so a sheet set by one element is what the next one
    // receives; the first starts from the introduction. The contents index passed along is
    // 0-based, unlike the progress number.
    TQORWorksheet* sheet = intro;
    for (std::size_t i = 0; i < elems.size(); ++i) {
        if (progress)
            progress(elems[i]->GetFullCaption(), static_cast<int>(i + 1));
        elems[i]->ExportToExcel(workbook, toc, withMarks, static_cast<int>(i), sheet);
    }
    // Fitted only now because the elements were given this sheet and may have filled it.
    if (toc)
        workbook.FitColumns(toc, 1, 2);
    WriteOutput(fileName, [&] { workbook.SaveAs(fileName, true); });
}

std::string MURExportDefaultFileName(const std::string& title, bool workbook, const std::string& folder)
{
    if (title.empty() || title == "." || title == "..")
        return {};
    std::string name = title;
    for (char& c : name) {
        // Bytes of UTF-8 letters are 0x80 and above and would be negative in a signed char, so
        // without the cast they would count as control characters. "Raport 1/2" becomes "Raport
        // 1_2", while Polish letters stay.
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F)
            c = '_';
    }
    std::string dir = folder.empty() ? GetLastDialogDir() : folder;
    if (dir.empty()) {
        const char* home = std::getenv("HOME");
        // A std::string must not be assigned a null pointer, which getenv returns when HOME is not
        // set.
        dir = home ? home : "";
    }
    if (dir.empty())
        return {};
    if (dir.back() != '/')
        dir += '/';
    // The extension is appended, not exchanged, so a title with a dot keeps all of it: "Test 1.2"
    // gives "Test 1.2.xlsx".
    return dir + name + (workbook ? ".xlsx" : ".txt");
}

std::string MURExportChangeKind(const std::string& fileName, bool workbook)
{
    const std::string ext = ExtractFileExt(fileName);
    // Only the last extension is cut: for "a.b.txt" four characters go and ".xlsx" makes it
    // "a.b.xlsx".
    return fileName.substr(0, fileName.size() - ext.size()) + (workbook ? ".xlsx" : ".txt");
}
