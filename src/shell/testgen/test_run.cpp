/*
 * Runs a test named on the command line without a user and turns its outcome into an exit code.
 * MURPrepareTestRun installs a prompt and a file dialog service that answer by themselves;
 * MURRunCommandLineTest then opens the survey and either generates reports or exports the
 * reference reports as text. Both steps read the same switch and do nothing without one. Prompt,
 * run and exit code share one state record, so the prompt has to be installed before the run and
 * MURTestRunExitCode asked after it.
 */
#include "shell/testgen/test_run.h"

#include "framework/app.h"
#include "framework/cmdline.h"
#include "framework/delphi.h"
#include "framework/dialogs.h"
#include "framework/lang.h"
#include "framework/services.h"
#include "parameters/app_survey.h"
#include "reports/rep_analysis.h"
#include "reports/rep_elems.h"
#include "framework/gui/app_project_form.h"
#include "shell/report/rep_panes.h"
#include "shell/report/rep_window.h"
#include "shell/testgen/backward_check_dialog.h"

#include <QApplication>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

const char* const SMURTestRun_SurveyMissing = "<PLK>Brak badania: %s<ENU>Survey missing: %s";

namespace {

// Ran stays false in an ordinary session, which leaves the application's exit code untouched.
struct TTestRunState {
    bool Ran = false;
    bool SurveyMissing = false;
    int Errors = 0;
};

TTestRunState& RunState()
{
    static TTestRunState state;
    return state;
}

// Every file dialog of a test run is cancelled.
class TNoFileDialogs : public IQORFileDialogService {
public:
    bool Execute(const TQORFileDialogRequest&, TQORFileDialogResult&) override { return false; }
};

// The argument at the 1-based position; empty beyond the end.
std::string Arg(const std::vector<std::string>& args, std::size_t position)
{
    return position <= args.size() ? args[position - 1] : std::string();
}

// The reference reports of the folder whose names start with the name, in name order.
std::vector<fs::path> ReferenceReports(const std::string& folder, const std::string& name)
{
    std::vector<fs::path> files;
    std::error_code ec;
    // With the error code a missing folder gives an empty list instead of an exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec))
        if (!entry.is_directory() && MatchesFilterPattern(entry.path().filename().string(), name + "*.wrp"))
            files.push_back(entry.path());
    // Directory iteration has no defined order; sorting makes runs comparable.
    std::sort(files.begin(), files.end());
    return files;
}

void ExportReference(const TMURTestRunHost& host, const fs::path& file, const std::string& output,
                     const std::string& switchText)
{
    bool abort = false;
    TMURRepWindow_Form* window = host.OpenReport(file.string(), abort);
    QApplication::processEvents();
    // Without a window there is nothing to export or close.
    if (!window)
        return;
    try {
        if (switchText == "-testAAB") {
            TMURRepElemRoot& root = window->Report().Root();
            for (int i = 0; i < root.ChildCount(); ++i) {
                auto* analysis = dynamic_cast<TMURRepElemAnalysis*>(root.GetChild(i));
                if (!analysis)
                    continue;
                // The recalculation is a method of the analysis pane, so each analysis directly
                // below the root has to be shown first.
                TMURRepPane_Frame* pane = window->ShowElementPane(*analysis, window->Analysis_Panel, true);
                QApplication::processEvents();
                if (auto* gen = dynamic_cast<TMURRepPaneAnalysisGen_Frame*>(pane))
                    gen->RecalculateAnalysis();
            }
        } else if (switchText == "-testAAC") {
            window->LanguageChanged();
        }
        // For the output "Reports/r1/demo/" the file "abc-1.wrp" becomes
        // "Reports/r1/demo/abc-1.txt".
        const fs::path text = fs::path(output) / fs::path(file.filename()).replace_extension(".txt");
        MURExportReportText(window->Report(), text.string());
        std::error_code ec;
        // The error code keeps a file that cannot be removed from failing the report.
        fs::remove(fs::path(text).replace_extension(".~txt"), ec);
    } catch (...) {
        MURCloseTestWindow(*window);
        throw;
    }
    MURCloseTestWindow(*window);
}

void RunReferenceReports(const TMURTestRunHost& host, const std::vector<std::string>& args)
{
    // These paths and the survey's are relative, so the run depends on the current folder being
    // the one that holds "Data" and "Reports".
    const std::string reference = "Reports/Reference/" + Arg(args, 3) + "/";
    const std::string output = "Reports/" + Arg(args, 1) + "/" + Arg(args, 3) + "/";
    fs::create_directories(output);
    for (const fs::path& file : ReferenceReports(reference, Arg(args, 6))) {
        // One report that fails is reported; the others follow.
        try {
            ExportReference(host, file, output, Arg(args, 2));
        } catch (const std::exception& e) {
            ShowErrorBox(file.string() + ": " + ExceptionMessage(e));
        }
    }
}

void RunTest(const TMURTestRunHost& host, const std::vector<std::string>& args, TMURTestSwitch sw)
{
    SetTestMode(true);
    // Arguments 3 and 6 being "demo" and "abc" give "Data/demo/abc.wsv".
    const std::string survey = "Data/" + Arg(args, 3) + "/" + Arg(args, 6) + ".wsv";
    std::error_code ec;
    if (!fs::is_regular_file(survey, ec)) {
        RunState().SurveyMissing = true;
        ShowErrorBox(Format(Tr(SMURTestRun_SurveyMissing), {"\"" + survey + "\""}));
        return;
    }
    host.Form.OpenProject(survey);
    TMURSurvey* opened = host.Survey();
    if (!opened)
        return; // the open reported why
    host.SetLanguages(Arg(args, 4), Arg(args, 5));
    QApplication::processEvents();
    if (sw == TMURTestSwitch::Generate) {
        // Passing argument 3 as the folder name puts the generated reports where
        // RunReferenceReports later looks for them.
        auto dialog = CreateForm<TMURBackwardCheckDialog_Form>(&host.Form, Arg(args, 3) + "/", *opened);
        // Shown without exec, since nobody is there to press OK; the next call generates with the
        // dialog's initial settings.
        dialog->show();
        dialog->AcceptActionExecute();
    } else {
        RunReferenceReports(host, args);
    }
}

} // namespace

TMURTestSwitch MURTestSwitchOf(const std::vector<std::string>& args)
{
    const std::string sw = Arg(args, 2);
    // Counts only with exactly six arguments; otherwise it ends as None, because the table below
    // does not hold it.
    if (args.size() == 6 && SameText(sw, "-testGenerate"))
        return TMURTestSwitch::Generate;
    const struct {
        const char* Text;
        TMURTestSwitch Switch;
    } others[] = {{"-testAAA", TMURTestSwitch::AAA},
                  {"-testAAB", TMURTestSwitch::AAB},
                  {"-testAAD", TMURTestSwitch::AAD},
                  {"-testAAC", TMURTestSwitch::AAC}};
    for (const auto& other : others)
        if (SameText(sw, other.Text))
            return other.Switch;
    return TMURTestSwitch::None;
}

int TMURTestRunPrompt::ShowMsgBox(const std::string& text, const std::string& caption, unsigned flags)
{
    // Only exclamation and stop messages count as errors; questions and information leave the exit
    // code alone.
    const unsigned icon = flags & QORMB_IconMask;
    if (icon == QORMB_IconExclamation || icon == QORMB_IconStop)
        ++RunState().Errors;
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    // No answer that saves: OK where it is the only button, else No.
    return MsgBoxHasButton(flags, QORIdOK) ? QORIdOK : QORIdNo;
}

void MURPrepareTestRun()
{
    if (MURTestSwitchOf(GetCommandLineArgs()) == TMURTestSwitch::None)
        return;
    // Static because the services are installed by address and are used after this function
    // returns.
    static TMURTestRunPrompt prompt;
    static TNoFileDialogs dialogs;
    SetUserPrompt(&prompt);
    SetFileDialogService(&dialogs);
}

bool MURRunCommandLineTest(const TMURTestRunHost& host)
{
    const std::vector<std::string> args = GetCommandLineArgs();
    const TMURTestSwitch sw = MURTestSwitchOf(args);
    if (sw == TMURTestSwitch::None)
        return false;
    // Cleared and marked before the test starts, so a run that fails early still decides the exit
    // code.
    RunState() = {};
    RunState().Ran = true;
    try {
        RunTest(host, args, sw);
    } catch (const std::exception& e) {
        ShowErrorBox(ExceptionMessage(e));
    }
    // Reached after a reported exception too, so a failed run does not leave the main window open.
    host.Form.close();
    return true;
}

int MURTestRunExitCode(int appCode)
{
    const TTestRunState& state = RunState();
    if (!state.Ran)
        return appCode;
    // A missing survey wins over everything else, then the application's own code: 5 stays 5 even
    // with errors counted, while 0 with three errors becomes 1.
    if (state.SurveyMissing)
        return 2;
    if (appCode != 0)
        return appCode;
    return state.Errors > 0 ? 1 : 0;
}
