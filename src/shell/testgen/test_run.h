#pragma once
// The unattended test runs of the command line:
//
//   qor-analyzer OUT -testGenerate FOLDER APPLANG SURVEYLANG NAME
//   qor-analyzer OUT -testAAA|-testAAB|-testAAC|-testAAD FOLDER APPLANG SURVEYLANG NAME
//
// Both open the survey Data/FOLDER/NAME.wsv below the current folder. "-testGenerate" writes
// the reference reports with the test generator; the others open every report of
// Reports/Reference/FOLDER/ whose name starts with NAME (in name order) and export it as text
// into Reports/OUT/FOLDER/: "-testAAB" recalculates its analyses first, "-testAAC" refreshes
// its panes through a language change. The main window then closes.
//
// A test run never waits for a person: every message box is written to standard error and
// answered at once without an answer that writes a file (OK, else No), and file dialogs are
// cancelled. The process's exit code tells the outcome: 0 when all went well, 1 when any error
// or warning was reported, 2 when the survey is missing.
//
// A test run is a program of its own: it hands its command line to no program already running
// (the main window listens under a name of its own during a run).
#include "framework/prompt.h"

#include <functional>
#include <string>
#include <vector>

class TMURRepWindow_Form;
class TMURSurvey;
class TQORAppProjectForm;

// What a test run needs of the main window: the window itself (opening the survey, the
// close), its open survey, its opening of a report file (none when the file is not opened;
// abort as the main window sets it), and its switch of the application and survey languages.
struct TMURTestRunHost {
    TQORAppProjectForm& Form;
    std::function<TMURSurvey*()> Survey;
    std::function<TMURRepWindow_Form*(const std::string& fileName, bool& abort)> OpenReport;
    std::function<void(const std::string& appLanguage, const std::string& surveyLanguage)> SetLanguages;
};

// The switches of the test runs.
enum class TMURTestSwitch { None, Generate, AAA, AAB, AAD, AAC };

// The test switch of the command line (the arguments after the program name): the second
// argument, compared without regard to case, is "-testGenerate" with exactly six arguments,
// or "-testAAA", "-testAAB", "-testAAD" or "-testAAC" with any number.
TMURTestSwitch MURTestSwitchOf(const std::vector<std::string>& args);

// The prompt of a test run: the console prompt's output, answers that never save anything,
// and a count of the errors and warnings shown.
class TMURTestRunPrompt : public TQORConsolePrompt {
public:
    int ShowMsgBox(const std::string& text, const std::string& caption, unsigned flags) override;
};

// Called before the application is made: on a test command line, installs the test run's
// prompt and its file-dialog service for the whole process, so that nothing at start-up waits
// either.
void MURPrepareTestRun();

// Runs the test mode of the command line on the main window and closes it; false, doing
// nothing, when the command line asks for no test run. The survey opens in the languages of
// the fourth and fifth arguments. The run's messages go to the prompt that MURPrepareTestRun
// installed.
bool MURRunCommandLineTest(const TMURTestRunHost& host);

// The process's exit code after the application ended with appCode: after a test run, 2 for
// a missing survey, 1 when an error or warning was reported (or appCode when it is not 0).
int MURTestRunExitCode(int appCode);

// The message of a missing survey file (bilingual); argument: the path in double quotes.
extern const char* const SMURTestRun_SurveyMissing;
