#pragma once
// What the report fuzz target and its seeds share: the small demo survey, written and opened
// once per process, with the program's parameter classes and result elements registered.
#include "parameters/app_survey.h"

#include <string>
#include <utility>
#include <vector>

class TMURRep;

// The demo survey at a few records per wave, opened from a scratch file on the first call.
TMURSurvey& FuzzReportSurvey();

// The report's whole file text.
std::string SaveReportText(const TMURRep& report);

// Seed reports as (file name, text): an empty report, and one of two analyses with nested
// rows, margins, a layer selection, sort keys, a hidden row, widths, two charts and notes.
std::vector<std::pair<std::string, std::string>> ReportSeeds();
