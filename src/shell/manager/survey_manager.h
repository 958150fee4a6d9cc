#pragma once
// The survey manager: the project-manager window of the main form. A header with the survey's
// owner, name and icon above a tree of pages (the survey's reports, its data description, its
// information pages, its user definitions, its price lists and its press-audit figures); a
// welcome page for opening a survey while none is open.
#include "framework/gui/app_project_form.h"
#include "framework/gui/master_detail.h"

#include <functional>
#include <string>

class QLabel;
class TMUBInfoPage;
class TMURAppForm;
class TMURParPaneGlobalPrices_Pane;
class TMURSurvey;

// What the manager asks of the main window. Every member may be empty.
struct TMURSurveyManagerLinks {
    // The main window's open survey (read whenever it is needed, never kept); null: none.
    std::function<TMURSurvey*()> Survey;
    // The new-analysis flow proposing a new report; the open-report dialog; opening one
    // report file; the open-survey dialog.
    std::function<void()> NewReport;
    std::function<void()> OpenReportDialog;
    std::function<void(const std::string& fileName)> OpenReport;
    std::function<void()> OpenSurvey;
    // Whether the application is ending (the pages are then only cleared).
    std::function<bool()> Terminating;
};

// The survey manager of the main window, in its MDI area; the main window's
// CreateProjectManager answers it.
TQORProjectManagerForm* MURCreateSurveyManager(TMURAppForm& main);
