#pragma once
// Export of a report, or of chosen elements of it, to a text file or a workbook.
//
// Both exports write a short introduction about the survey, optionally a table of contents,
// and then let each element write its own part (TMURRepElem::ExportToText / ExportToExcel).
// The file is written through the safe writer: the new file is complete before an existing
// non-empty one becomes its backup (".~txt", ".~xlsx") and the new one takes its name; a
// failure leaves the old file and the old backup as they were.
#include "framework/app.h"

#include <functional>
#include <string>
#include <vector>

class TMURRep;
class TMURRepElem;

// Called before an element is written, with its full caption and its 1-based number.
using TMURExportProgress = std::function<void(const std::string& caption, int number)>;

// The product information written into a workbook's introduction (name, version, maker).
// The shell installs the hook; without one the current application object answers, and
// without that the information is empty. Returns the hook installed before.
using TMURProductInfoHook = std::function<std::string(TQORAppInfoKind kind)>;
TMURProductInfoHook SetMURProductInfoHook(TMURProductInfoHook hook);
std::string MURProductInfo(TQORAppInfoKind kind);

// The lines of the text export (each may hold line breaks of its own): the survey summary,
// the contents with "1.\t<full caption>" lines when asked for, then each element's text.
std::vector<std::string> MURReportTextLines(const TMURRep& report, const std::vector<TMURRepElem*>& elems,
                                            bool withContents, bool withMarks,
                                            const TMURExportProgress& progress = {});

// Writes the lines joined by CR LF in UTF-8; a lone LF inside a line (notes typed in the
// program) becomes CR LF too. An empty element list writes nothing. Errors of writing raise
// EInOutError; when the output file's folder does not exist, its message names the folder.
void ExportReportToText(const std::string& fileName, const TMURRep& report,
                        const std::vector<TMURRepElem*>& elems, bool withContents, bool withMarks,
                        const TMURExportProgress& progress = {});

// Writes a workbook: "Intro" (summary and product), "TOC" when asked for, then the sheets the
// elements add. Errors of the workbook or of writing raise EQORException (EInOutError naming
// the folder when the output file's folder does not exist).
void ExportReportToExcel(const std::string& fileName, const TMURRep& report,
                         const std::vector<TMURRepElem*>& elems, bool withContents, bool withMarks,
                         const TMURExportProgress& progress = {});

// Texts of the exports (bilingual).
extern const char* const SMURExport_Contents;
extern const char* const SMURExport_Introduction;

// The file name proposed for a report's export: the title as one file name (separators and
// control characters become "_"; an empty title, "." or ".." give none) with ".xlsx" or
// ".txt", in the folder (the last dialog folder when empty, else the home folder). Empty
// when there is no name or no folder.
std::string MURExportDefaultFileName(const std::string& title, bool workbook, const std::string& folder = "");
// The file name with its extension replaced by ".xlsx" or ".txt" (added when it has none).
std::string MURExportChangeKind(const std::string& fileName, bool workbook);
