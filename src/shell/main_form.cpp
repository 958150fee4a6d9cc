#include "shell/main_form.h"

#include "framework/cmdline.h"
#include "framework/dialogs.h"
#include "framework/recents.h"
#include "framework/lang.h"
#include "framework/files.h"
#include "framework/prompt.h"
#include "framework/delphi.h"
#include "framework/app.h"
#include "datakit/datakit_messages.h"
#include "panes/object_dialogs.h"
#include "parameters/params.h"
#include "panes/win_survey.h"
#include "reports/rep_elems.h"
#include "reports/rep_file.h"
#include "parameters/wizards.h"
#include "shell/analysis/wiz_runner.h"
#include "shell/report/rep_window.h"
#include "shell/testgen/qa_menu.h"
#include "shell/testgen/test_run.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>


namespace {

const char* const SurveyFilter = "<PLK>Pliki badań (*.wsv)|*.wsv|Wszystkie pliki (*.*)|*.*<ENU>Survey files (*.wsv)|*.wsv|All files (*.*)|*.*";

} // namespace

TMURAppForm::TMURAppForm()
{
    setObjectName("TMURAppForm");
    connect(FileOpenAction, &QAction::triggered, this, [this] { FileOpenActionExecute(); });
    // A new report comes with its first analysis; Ctrl+N starts a new analysis instead.
    FileNewAction->setShortcut(QKeySequence());
    connect(FileNewAction, &QAction::triggered, this, [this] { FileNewActionExecute(); });
    AnalysisNewAction = new QAction(this);
    AnalysisNewAction->setObjectName("AnalysisNewAction");
    AnalysisNewAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    addAction(AnalysisNewAction);
    connect(AnalysisNewAction, &QAction::triggered, this, [this] { AnalysisNewActionExecute(); });
    // The wizard runner and the report windows edit parameters in their object dialogs.
    SetMURObjectDialog([](TMURPar& par, const std::string& title, bool finalStep, bool keepOkCaption, TMURWiz* wizard) {
        return ExecuteObjectDialog(par, title, finalStep, keepOkCaption, wizard);
    });
    MURAddQAMenu(*this, [this] { return Survey(); });
}

void TMURAppForm::CreateWindowMenu()
{
    SurveyMenu = new QMenu(this);
    SurveyMenu->setObjectName("SurveyMenu");
    SurveyMenu->addAction(ProjectOpenAction);
    SurveyMenu->addAction(ProjectCloseAction);
    ReportMenu = new QMenu(this);
    ReportMenu->setObjectName("ReportMenu");
    for (QAction* action : {FileNewAction, FileOpenAction, FileSaveAction, FileSaveAsAction, FileSaveAllAction})
        ReportMenu->addAction(action);
    AddMenuSeparator(ReportMenu);
    ReportMenu->addAction(FileExportAction);
    AddMenuSeparator(ReportMenu);
    ReportMenu->addAction(FilePrintPreviewAction);
    ReportMenu->addAction(FilePrintAction);
    AddMenuSeparator(ReportMenu);
    ReportMenu->addAction(FileCloseAction);
    ReportMenu->addAction(FileCloseAllAction);
    AnalysisMenu = new QMenu(this);
    AnalysisMenu->setObjectName("AnalysisMenu");
    AnalysisMenu->addAction(AnalysisNewAction);
    AnalysisKindMenu = new QMenu(this);
    AnalysisKindMenu->setObjectName("AnalysisKindMenu");
    AnalysisMenu->addMenu(AnalysisKindMenu);
    QAction* before = HelpMenu() ? HelpMenu()->menuAction() : nullptr;
    for (QMenu* menu : {SurveyMenu, ReportMenu, AnalysisMenu}) {
        if (before && menuBar()->actions().contains(before))
            menuBar()->insertMenu(before, menu);
        else
            menuBar()->addMenu(menu);
    }
    TQORAppProjectForm::CreateWindowMenu();
}

TMURAppForm::~TMURAppForm() = default;

void TMURAppForm::SetTexts()
{
    TQORAppProjectForm::SetTexts();
    struct TText {
        QAction* Action;
        const char* Caption;
        const char* Hint;
    };
    const TText texts[] = {
        {SurveyMenu ? SurveyMenu->menuAction() : nullptr, "<PLK>&Badanie<ENU>&Survey",
         "<PLK>Funkcje obsługi badania<ENU>Survey handling functions"},
        {ProjectOpenAction, "<PLK>&Otwórz...<ENU>&Open...", "<PLK>Otwórz badanie<ENU>Open survey"},
        {ProjectCloseAction, "<PLK>&Zamknij<ENU>&Close", "<PLK>Zamknij badanie<ENU>Close survey"},
        {ReportMenu ? ReportMenu->menuAction() : nullptr, "<PLK>&Raport<ENU>&Report",
         "<PLK>Obsługa raportów<ENU>Report handling"},
        {FileNewAction, "<PLK>&Nowy...<ENU>&New...", "<PLK>Zdefiniuj nowy raport<ENU>Define a new report"},
        {FileOpenAction, "<PLK>&Otwórz...<ENU>&Open...",
         "<PLK>Otwórz zapisany wcześniej raport<ENU>Open a previously saved report"},
        {FileSaveAction, "<PLK>Zapi&sz<ENU>&Save", "<PLK>Zapisz aktualny raport<ENU>Save the current report"},
        {FileSaveAsAction, "<PLK>Zapisz j&ako...<ENU>Save &as...",
         "<PLK>Zapisz aktualny raport pod nową nazwą<ENU>Save the current report under a new name"},
        {FileSaveAllAction, "<PLK>Zapisz &wszystkie<ENU>Save a&ll", "<PLK>Zapisz wszystkie otwarte raporty<ENU>Save all opened reports"},
        {FileCloseAction, "<PLK>&Zamknij<ENU>&Close", "<PLK>Zamknij aktualny raport<ENU>Close the current report"},
        {FileCloseAllAction, "<PLK>Za&mknij wszystkie<ENU>Clos&e all", "<PLK>Zamknij wszystkie otwarte raporty<ENU>Close all opened reports"},
        {AnalysisMenu ? AnalysisMenu->menuAction() : nullptr, "<PLK>&Analiza<ENU>&Analysis",
         "<PLK>Obsługa analiz<ENU>Analysis handling"},
        {AnalysisNewAction, "<PLK>&Nowa...<ENU>&New...",
         "<PLK>Uruchom kreatora, aby zdefiniować nową analizę<ENU>Run a wizard to define a new analysis"},
        {AnalysisKindMenu ? AnalysisKindMenu->menuAction() : nullptr, "<PLK>Nowa według &typu<ENU>New by &type",
         "<PLK>Wybierz rodzaj nowej analizy<ENU>Select new analysis kind"},
    };
    for (const TText& t : texts)
        if (t.Action) {
            t.Action->setText(QString::fromStdString(Tr(t.Caption)));
            SetActionHint(t.Action, QString::fromStdString(Tr(t.Hint)));
        }
    if (Survey_ && ProjectState() == QORProject_Open)
        setWindowTitle(windowTitle() + " - " + QString::fromStdString(GetProjectTitle(0)));
}

void TMURAppForm::LanguageChanged()
{
    TQORAppProjectForm::LanguageChanged();
    BuildAnalysisKindMenus();
}

void TMURAppForm::SetProjectState(std::uint8_t state)
{
    TQORAppProjectForm::SetProjectState(state);
    UpdateAnalysisActions();
    SetTexts();
}

void TMURAppForm::UpdateAnalysisActions()
{
    // Reports are read and analyses made over the open survey.
    const bool open = Survey_ && ProjectState() == QORProject_Open;
    for (QAction* action : {AnalysisNewAction, FileNewAction, FileOpenAction})
        if (action)
            action->setEnabled(open);
    if (AnalysisKindMenu)
        AnalysisKindMenu->menuAction()->setEnabled(open);
}

void TMURAppForm::NewAnalysis(TMURWiz* wizard, bool newReportDefault, bool start)
{
    if (!Survey_ || ProjectState() != QORProject_Open)
        return;
    TMURWizDialogRunner runner;
    MURNewAnalysis(this, *Survey_, *this, runner, wizard, newReportDefault, start);
}

TMURRepWindow_Form* TMURAppForm::ActiveReportWindow() { return qobject_cast<TMURRepWindow_Form*>(ActiveChild()); }

TMURRepWindow_Form* TMURAppForm::NewReportWindow(std::unique_ptr<TMURRep> report)
{
    auto* window = CreateChildForm<TMURRepWindow_Form>(nullptr, std::string(), std::move(report));
    window->MakeUntitled(NextUntitledNumber());
    return window;
}

void TMURAppForm::ClearAnalysisKindMenus()
{
    // The items belong to the menu, which frees them.
    if (AnalysisKindMenu)
        AnalysisKindMenu->clear();
}

void TMURAppForm::BuildAnalysisKindMenus()
{
    ClearAnalysisKindMenus();
    if (!AnalysisKindMenu || !Survey_ || !Survey_->WizList())
        return;
    const TMURWizList& wizards = *Survey_->WizList();
    std::string group;
    for (int i = 0; i < wizards.Count(); ++i) {
        TMURWiz* wizard = wizards.GetItem(i);
        if (wizard->GetGroupCaption() != group) {
            group = wizard->GetGroupCaption();
            // The group always opens the choice dialog, on the group's first wizard.
            QAction* item = AnalysisKindMenu->addAction(QString::fromStdString(group));
            connect(item, &QAction::triggered, this, [this, wizard] { NewAnalysis(wizard, false, true); });
        }
        QAction* item = AnalysisKindMenu->addAction(QString::fromStdString("  " + wizard->GetName() + "..."));
        connect(item, &QAction::triggered, this, [this, wizard] { NewAnalysis(wizard, false, false); });
    }
    PadMenuCaptions(AnalysisKindMenu);
}

void TMURAppForm::DoOpenFile(const std::string& fileName)
{
    if (AnsiSameText(ExtractFileExt(fileName), ".wsv")) {
        OpenProject(fileName);
        return;
    }
    if (!Survey_ || ProjectState() != QORProject_Open)
        return;
    bool abort = false;
    OpenReport(fileName, abort);
}

void TMURAppForm::FileOpenActionExecute()
{
    if (!Survey_)
        return;
    TDynStringArr files;
    if (!ShowOpenFileDialog(Tr("<PLK>Otwórz raport<ENU>Open report"), GetReportFileFilter(), "wrp", "", nullptr,
                            &files, nullptr, QORDlgPathMustExist | QORDlgFileMustExist | QORDlgAllowMultiSelect))
        return;
    for (const std::string& file : files) {
        bool abort = false;
        OpenReport(file, abort);
        if (abort)
            break;
    }
}

TMURRepWindow_Form* TMURAppForm::OpenReport(const std::string& fileName, bool& abort)
{
    if (!Survey_)
        return nullptr;
    SetLastDialogDir(fileName);
    // One window per file.
    if (TQORChildFileForm* shown = FindChildByFileName(fileName)) {
        switch (AskYesNoCancel("<PLK>Wybrany plik jest już otwarty.\nPrzejść do jego okna?<ENU>Selected file is "
                               "already opened.\nSwitch to its window?")) {
        case QORIdCancel:
            abort = true;
            return nullptr;
        case QORIdYes:
            ActivateChild(shown);
            return qobject_cast<TMURRepWindow_Form*>(shown);
        default:
            return nullptr;
        }
    }

    auto report = std::make_unique<TMURRep>(Survey_.get());
    TQORMsgList messages(100, 100);
    try {
        report->LoadFromFile(fileName, messages);
    } catch (const EMsgList&) {
        ShowErrorBox("<PLK>Raport z innego badania, plik nie będący raportem\nlub uszkodzona/błędna definicja "
                     "raportu.<ENU>A report from another survey, not a report file\nor corrupted/invalid report "
                     "definition.");
        return nullptr;
    } catch (const std::exception& e) {
        ShowErrorBox(ExceptionMessage(e));
        return nullptr;
    }
    // Elements that the survey does not have are named before the report shows.
    std::string missing;
    for (int i = 0; i < messages.Count(); ++i)
        if (messages.GetMsg(i)->IsOfKind(TQORMsgKinds{&TMUBMsgKind_RepOutInfo}))
            missing += messages.GetMsg(i)->GetText() + "\n";
    if (!missing.empty())
        ShowInfoBox(missing);
    const bool modified = report->WarnIfRecalcNeeded();
    TMURRepWindow_Form* window = CreateChildForm<TMURRepWindow_Form>(nullptr, fileName, std::move(report));
    window->SetModified(modified);
    return window;
}

bool TMURAppForm::CloseProjectWindows()
{
    const QList<TQORChildMDIForm*> children = MDIChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (auto* window = dynamic_cast<TMURRepWindow_Form*>(*it); window && !window->CloseWindow())
            return false;
    return true;
}

void TMURAppForm::OpenParamFiles()
{
    if (MURRunCommandLineTest({*this, [this] { return Survey(); },
                               [this](const std::string& file, bool& abort) { return OpenReport(file, abort); }}))
        return;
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
    BuildAnalysisKindMenus();
}

void TMURAppForm::WriteProjectSettings(IQORSettingsStore& store)
{
    if (Survey_)
        Survey_->SaveSettings(store, GetProjectSettingsKey());
}

void TMURAppForm::ReleaseProject()
{
    // The menu items keep the survey's wizards.
    ClearAnalysisKindMenus();
    Survey_.reset();
}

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
