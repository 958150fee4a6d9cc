#pragma once
// The report file (extension "wrp"). TMURRep's SaveToStream, WriteBody, LoadFromStream,
// SaveToFile and LoadFromFile (declared with the report in rep_elems.h) are built here.
//
// Head: two comment lines, an empty line, "signature" (the report GUID), "version = 1;", an
// empty line; then the "report" block with the survey's identifier, the data signature, the
// title and the report window's state, and one "analysis" block per analysis holding its
// "parameters", its "table" blocks and their "chart" blocks.
//
// Reading: the signature and version statements are optional (a wrong GUID raises ESIGErr,
// a version outside 0..1 EVERErr); the "report" block must follow, for the open survey, else
// reading ends with a fatal message. Every block goes through the shared block loop: the end
// of the text is fatal, an unknown block is reported and skipped whole, an unknown key is
// reported and skipped to its ";". A report saved against other survey data (another
// "dataSignature") marks every analysis for recalculation. A parameter of a class the program
// does not know ends reading with a fatal message; LoadFromFile then raises an exception whose
// message names the file, the class and its line.
#include "deflang/messages.h"
#include "reports/rep_elems.h"

#include <memory>
#include <string>

QOR_MSG_CLASS(TMURFatal_Report_NotDefined, TQORMsg::Class, TQORMsgKind_FatalError,
              "<PLK>Brak definicji raportu (\"def report\").<ENU>Report definition missing "
              "(\"def report\").");

// The number of errors after which reading a report gives up.
inline constexpr int MURRepFileErrorLimit = 100;
// A message list for reading a report: no capacity limit, the report error limit.
std::unique_ptr<TQORMsgList> MURCreateReportMsgList();

// The file-dialog filter of report files ("Report files (*.wrp)" and all files).
std::string GetReportFileFilter();

extern const char* const SMURRepFile_Filter;
