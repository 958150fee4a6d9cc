#pragma once
// The application's main window: the open survey is its project.
#include "framework/gui/app_project_form.h"

#include <memory>

class TMURSurvey;

class TMURAppForm : public TQORAppProjectForm {
    Q_OBJECT
public:
    TMURAppForm();
    ~TMURAppForm() override;

    void SetTexts() override;
    // Every file given to the program opens as a survey; the reader refuses what is none.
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

private:
    std::unique_ptr<TMURSurvey> Survey_;
};
