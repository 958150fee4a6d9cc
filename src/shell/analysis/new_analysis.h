#pragma once
// The new-analysis flow: the wizard is chosen in the new-analysis dialog (or given), its steps
// run, the finishing dialog places the analysis, and the analysis is built from the wizard,
// inserted into a new or the active report window, calculated and shown.
//
//   choose -> steps -> finish -> build
//   Back from the first step returns to choose; Back in the finishing dialog reruns the steps
//   from the last one; Cancel anywhere ends the flow; a run completed early builds the report
//   without the wizard's after-calculation step.
#include <memory>
#include <string>

class QWidget;
class IMURWizStepRunner;
class TMURRep;
class TMURRepElemAnalysis;
class TMURRepWindow_Form;
class TMURSurvey;
class TMURWiz;

// What the flow needs of the main window.
class IMURNewAnalysisWindows {
public:
    virtual ~IMURNewAnalysisWindows() = default;
    // The active report window; none when the active window is none.
    virtual TMURRepWindow_Form* ActiveReportWindow() = 0;
    // A new untitled report window showing the report (taken).
    virtual TMURRepWindow_Form* NewReportWindow(std::unique_ptr<TMURRep> report) = 0;
};

// Runs the flow for the survey. wizard: the wizard to preselect (or to use at once when start
// is off and the survey offers at most one record set and one weight); newReportDefault: the
// finishing dialog proposes a new report. Answers the new analysis; none when the flow ended
// without one.
TMURRepElemAnalysis* MURNewAnalysis(QWidget* owner, TMURSurvey& survey, IMURNewAnalysisWindows& windows,
                                    IMURWizStepRunner& runner, TMURWiz* wizard, bool newReportDefault, bool start);

// A new analysis of the report (not yet among its elements) built from the wizard: with the
// title when titled, else with the number only, so that its caption follows the language.
std::unique_ptr<TMURRepElemAnalysis> MURBuildAnalysisFromWizard(TMURRep& report, TMURWiz& wizard, bool titled,
                                                                 const std::string& title, int number);

// Inserts the analysis into the window's report at the index among the analyses (negative: at
// the end), its first element shown; every table is calculated, then the wizard's
// after-calculation step runs (not when the steps completed early) and the tables are shown
// again. With stopOnCancel, a calculation the user stopped with Esc raises EEscKeyPressed
// before the wizard's step, the analysis left in the report.
TMURRepElemAnalysis& MURInsertNewAnalysis(TMURRepWindow_Form& window, std::unique_ptr<TMURRepElemAnalysis> analysis,
                                          int index, TMURWiz& wizard, bool completedEarly,
                                          bool stopOnCancel = false);

