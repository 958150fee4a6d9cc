#pragma once
// The application's main window: the open survey is its project. It builds the Survey, Report,
// Analysis and Edit menus with their toolbar, opens and closes surveys and reports, starts the
// new-analysis flow and the preferences, and reads and writes the program's settings sections.
#include "framework/gui/app_project_form.h"
#include "framework/gui/pane.h"
#include "shell/analysis/new_analysis.h"

#include <memory>

class QMenu;
class QToolButton;
class TMURRepWindow_Form;
class TMURSurvey;
class TMURWiz;

// The main window's toolbar: buttons bound to the main form's actions, three of them with a
// drop-down menu.
class TMURToolbarForm : public TQORToolbar_Frame {
    Q_OBJECT
public:
    explicit TMURToolbarForm(QWidget* parent = nullptr);

    QToolButton* ProjectOpenToolButton;
    QToolButton* ProjectManagerShowToolButton;
    QToolButton* AnalysisNewToolButton;
    QToolButton* ReportOpenToolButton;
    QToolButton* ReportSaveToolButton;
    QToolButton* ReportPrintPreviewToolButton;
    QToolButton* ReportPrintToolButton;
};

class TMURAppForm : public TQORAppProjectForm, private IMURNewAnalysisWindows {
    Q_OBJECT
public:
    TMURAppForm();
    ~TMURAppForm() override;

    void SetTexts() override;
    // The base steps, then the chart texts and the wizard menus in the new language.
    void LanguageChanged() override;
    // The base idle step, then Main_ActionListUpdate.
    void ApplicationEventsIdle() override;
    // The base first-idle steps, then the print system made once (so that the first print
    // does not wait for it).
    void FirstIdle() override;
    // A ".wsv" file opens as the survey; any other file as a report while a survey is open
    // and is ignored otherwise.
    void DoOpenFile(const std::string& fileName) override;
    // On the first run, every survey file of the program's data folder is offered in the
    // survey recents, by its full path.
    void FirstRun() override;
    // The first parameter opens when it names a survey file; the others are ignored.
    void OpenParamFiles() override;
    // A test run of the command line listens under a name of its own, so that it neither hands
    // its switches to a program already running nor takes the files of a later start.
    QString GetInstanceName() const override;
    // The base help menu without the glossary.
    void BuildHelpMenu() override;
    TQORToolbar_Frame* CreateToolbar() override;
    // The base values, then the sections "Statistics", "Grid", "Borders", "CustomColors",
    // "Optimizer" and "Parameter.Files", in this order.
    void ReadSettings(IQORSettingsStore& store) override;
    void WriteSettings(IQORSettingsStore& store) override;

    // The window tab bar starts hidden.
    bool ShowChildListToolbarByDefault() const override { return false; }

    // Opens the survey file: the window survey is made, kept and opened; anything raised frees
    // it again and passes on.
    bool LoadProject(const std::string& fileName) override;
    // The survey's own settings, then its set-up after the open; on closing, its settings.
    void ReadProjectSettings(IQORSettingsStore& store) override;
    void WriteProjectSettings(IQORSettingsStore& store) override;
    void ReleaseProject() override;
    bool CanCloseProject() override;
    void OpenProjectDialog() override;
    std::string GetNotOpenText(int kind) const override;
    std::string GetClosingText(int kind) const override;
    std::string GetOpeningText(int kind) const override;
    std::string GetAlreadyOpenText() const override;
    // The survey's name in the survey's own language.
    std::string GetProjectTitle(int kind) const override;
    bool IsProjectTextPath() const override;
    std::string GetProjectSection() const override { return "Surveys"; }
    std::string GetProjectSettingsKey() const override { return GetSettingsKey() + "Surveys\\"; }
    void SetProjectState(std::uint8_t state) override;
    TQORProjectManagerForm* CreateProjectManager() override;

    TMURSurvey* Survey() const { return Survey_.get(); }

    // Opens the report file over the open survey in a new report window and answers it; the
    // window already showing the file when the user switches to it; none when the file is
    // not opened (a refusal is shown) or the user answers No. Cancel sets abort.
    TMURRepWindow_Form* OpenReport(const std::string& fileName, bool& abort);
    // The open-report dialog: each chosen file in turn until one sets abort.
    void FileOpenActionExecute();
    // Closes every report window, the last first; false when the user kept one open.
    bool CloseProjectWindows() override;

    // The new-analysis flow over the open survey: the wizard preselected (or used at once when
    // start is off and the survey has no record-set or weight choice), the finishing dialog
    // proposing a new report when newReportDefault is set.
    void NewAnalysis(TMURWiz* wizard, bool newReportDefault, bool start);
    void AnalysisNewActionExecute() { NewAnalysis(nullptr, false, false); }
    void FileNewActionExecute() { NewAnalysis(nullptr, true, false); }
    // The preferences dialog; on OK the chosen languages are switched to.
    void EditPrefsActionExecute();
    // Switches the application language (when available) and the open survey's language
    // (when it differs), then sets every text again.
    void SetLanguages(const std::string& appLanguage, const std::string& surveyLanguage);
    // The new-analysis, new-by-type, new-report and open-report commands work only while a
    // survey is open.
    void Main_ActionListUpdate();
    // "New by type" and the new-analysis drop-down: per wizard group an item that opens the
    // new-analysis dialog on its first wizard, then an item per wizard of the group that starts
    // that wizard.
    void BuildAnalysisKindMenus();
    void ClearAnalysisKindMenus();
    // The hidden quality-assurance item: the active report, saved when modified, written as
    // text beside its file.
    void QAReportExportMenuClick();

    QMenu* SurveyMenu = nullptr;
    QMenu* SurveyRecentsMenu = nullptr;
    QMenu* SurveyFavoritesMenu = nullptr;
    QMenu* SurveyDemosMenu = nullptr;
    QAction* SurveyFindMenu = nullptr;
    QMenu* ReportMenu = nullptr;
    QMenu* ReportRecentsMenu = nullptr;
    QMenu* AnalysisMenu = nullptr;
    QMenu* AnalysisKindMenu = nullptr;
    QMenu* EditMenu = nullptr;
    QMenu* QAMenu = nullptr;
    QAction* QAAutoGenMenu = nullptr;
    QAction* QAReportExportMenu = nullptr;
    QMenu* SurveyRecentsPopupMenu = nullptr;
    QMenu* ReportRecentsPopupMenu = nullptr;
    QMenu* AnalysisNewPopupMenu = nullptr;
    QAction* AnalysisNewAction = nullptr;
    QAction* EditPrefsAction = nullptr;
    QAction* FilePrintPreviewSelAction = nullptr;
    QAction* FilePrintSelAction = nullptr;
    QAction* RepCalcLockAction = nullptr;
    QAction* RepCalcAction = nullptr;
    QAction* EditNotesDelAllAction = nullptr;

protected:
    // The survey, report, analysis and edit menus stand before the window menu.
    void CreateWindowMenu() override;

private:
    TMURRepWindow_Form* ActiveReportWindow() override;
    TMURRepWindow_Form* NewReportWindow(std::unique_ptr<TMURRep> report) override;
    // The recent surveys (level 0) or, while a survey is open, its recent reports (level 1).
    void FillRecentsMenu(QMenu* menu, bool reports);
    QMenu* NewMenu(const char* name);
    // Whether the survey is read and open (not while it is being opened or closed).
    bool IsSurveyOpen() const;

    std::unique_ptr<TMURSurvey> Survey_;
};
