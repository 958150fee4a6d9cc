#pragma once
// The application's main window: the open survey is its project.
#include "framework/gui/app_project_form.h"
#include "shell/analysis/new_analysis.h"

#include <memory>

class QMenu;
class TMURRepWindow_Form;
class TMURSurvey;
class TMURWiz;

class TMURAppForm : public TQORAppProjectForm, private IMURNewAnalysisWindows {
    Q_OBJECT
public:
    TMURAppForm();
    ~TMURAppForm() override;

    void SetTexts() override;
    // The base steps, then the wizard menus in the new language.
    void LanguageChanged() override;
    // A ".wsv" file opens as the survey; any other file as a report while a survey is open
    // and is ignored otherwise.
    void DoOpenFile(const std::string& fileName) override;
    // The files named on the command line; switches ("-lang:", "-test...") are no files.
    void OpenParamFiles() override;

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
    // The survey's name.
    std::string GetProjectTitle(int kind) const override;
    bool IsProjectTextPath() const override { return false; }
    std::string GetProjectSection() const override { return "Surveys"; }
    std::string GetProjectSettingsKey() const override { return GetSettingsKey() + "Surveys\\"; }
    void SetProjectState(std::uint8_t state) override;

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
    // The "New by type" menu: per wizard group an item that opens the new-analysis dialog on
    // its first wizard, then an item per wizard of the group that starts that wizard.
    void BuildAnalysisKindMenus();
    void ClearAnalysisKindMenus();

    QMenu* SurveyMenu = nullptr;
    QMenu* ReportMenu = nullptr;
    QMenu* AnalysisMenu = nullptr;
    QMenu* AnalysisKindMenu = nullptr;
    QAction* AnalysisNewAction = nullptr;

protected:
    // The survey and report menus stand before the window menu.
    void CreateWindowMenu() override;

private:
    TMURRepWindow_Form* ActiveReportWindow() override;
    TMURRepWindow_Form* NewReportWindow(std::unique_ptr<TMURRep> report) override;
    // The new-analysis commands work only while a survey is open.
    void UpdateAnalysisActions();

    std::unique_ptr<TMURSurvey> Survey_;
};
