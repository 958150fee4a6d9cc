#include "shell/main_form.h"

#include "framework/cmdline.h"
#include "framework/dialogs.h"
#include "framework/recents.h"
#include "framework/lang.h"
#include "panes/win_survey.h"

#include <QAction>

namespace {

const char* const SurveyFilter = "<PLK>Pliki badań (*.wsv)|*.wsv|Wszystkie pliki (*.*)|*.*<ENU>Survey files (*.wsv)|*.wsv|All files (*.*)|*.*";

} // namespace

TMURAppForm::TMURAppForm()
{
    setObjectName("TMURAppForm");
    connect(FileOpenAction, &QAction::triggered, this, [this] { OpenProjectDialog(); });
}

TMURAppForm::~TMURAppForm() = default;

void TMURAppForm::SetTexts()
{
    TQORAppProjectForm::SetTexts();
    if (Survey_ && ProjectState() == QORProject_Open)
        setWindowTitle(windowTitle() + " - " + QString::fromStdString(GetProjectTitle(0)));
}

void TMURAppForm::SetProjectState(std::uint8_t state)
{
    TQORAppProjectForm::SetProjectState(state);
    SetTexts();
}

void TMURAppForm::DoOpenFile(const std::string& fileName) { OpenProject(fileName); }

void TMURAppForm::OpenParamFiles()
{
    if (!AcceptsParamFiles())
        return;
    for (const std::string& arg : GetCommandLineArgs()) {
        if (arg.empty() || arg[0] == '-')
            continue;
        bool abort = false;
        OpenFile(ExpandRecentFileName(arg), abort);
        if (abort)
            break;
    }
}

bool TMURAppForm::LoadProject(const std::string& fileName)
{
    CheckOpenAbort();
    Survey_ = TMUBSurvey::Create<TMURWinSurvey>(fileName);
    try {
        Survey_->Open(fileName);
        CheckOpenAbort();
    } catch (...) {
        Survey_.reset();
        throw;
    }
    return true;
}

void TMURAppForm::ReadProjectSettings(IQORSettingsStore& store)
{
    if (!Survey_)
        return;
    Survey_->LoadSettings(store, GetProjectSettingsKey());
    Survey_->AfterOpen();
}

void TMURAppForm::WriteProjectSettings(IQORSettingsStore& store)
{
    if (Survey_)
        Survey_->SaveSettings(store, GetProjectSettingsKey());
}

void TMURAppForm::ReleaseProject() { Survey_.reset(); }

bool TMURAppForm::CanCloseProject() { return !Survey_ || Survey_->CloseQuery(); }

void TMURAppForm::OpenProjectDialog()
{
    std::string fileName;
    // Only an existing file is taken: opening closes the open survey first, so a mistyped name
    // would leave the user without any.
    if (ShowOpenFileDialog(Tr("<PLK>Otwórz badanie<ENU>Open survey"), Tr(SurveyFilter), "wsv", "", &fileName, nullptr,
                           nullptr, QORDlgFileMustExist))
        OpenProject(fileName);
}

std::string TMURAppForm::GetNotOpenText(int) const { return Tr("<PLK>Badanie nie otwarte<ENU>No survey opened"); }

std::string TMURAppForm::GetClosingText(int) const { return Tr("<PLK>Zamykanie badania...<ENU>Closing survey..."); }

std::string TMURAppForm::GetOpeningText(int kind) const
{
    switch (kind) {
    case 0: return Tr("<PLK>Otwieranie badania (naciśnij [Esc] aby przerwać)...<ENU>Opening survey (press [Esc] to cancel)...");
    case 1: return Tr("<PLK>Otwieranie badania...<ENU>Opening survey...");
    default: return {};
    }
}

std::string TMURAppForm::GetAlreadyOpenText() const
{
    return Tr("<PLK>Badanie już jest otwarte.<ENU>Survey already opened.");
}

std::string TMURAppForm::GetProjectTitle(int) const
{
    if (Survey_ && Survey_->Info() && !Survey_->Info()->Name.empty())
        return Tr(Survey_->Info()->Name);
    return ProjectFileName();
}
