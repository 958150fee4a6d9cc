/*
 * Implements the main window of a survey program: its toolbar and menus, the opening and closing
 * of one survey, and the report windows that work over it. LoadProject creates the survey,
 * ReadProjectSettings completes it and fills the analysis menus from its wizards, and
 * ReleaseProject empties those menus before freeing it. Opening a report and starting an analysis
 * both depend on Survey_, and SetProjectState and idle time bring the actions in line with it. The
 * constructor also installs program-wide hooks for dialogs, clipboard and screen resolution, which
 * the destructor takes back.
 */
#include "shell/main_form.h"

#include "datakit/datakit_messages.h"
#include "datakit/environ.h"
#include "framework/app.h"
#include "framework/cmdline.h"
#include "framework/delphi.h"
#include "framework/dialogs.h"
#include "framework/files.h"
#include "framework/gui/app_gui.h"
#include "framework/gui/grid.h"
#include "framework/gui/recents_menu.h"
#include "framework/lang.h"
#include "framework/prompt.h"
#include "framework/recents.h"
#include "framework/services.h"
#include "panes/general/load_save.h"
#include "panes/object_dialogs.h"
#include "panes/win_survey.h"
#include "parameters/params.h"
#include "parameters/rw_object_files.h"
#include "parameters/wizards.h"
#include "reports/gui/output_hooks.h"
#include "reports/rep_elems.h"
#include "reports/rep_export.h"
#include "reports/rep_file.h"
#include "reports/rep_settings.h"
#include "reports/rep_table_output.h"
#include "results/optimizer_settings.h"
#include "shell/analysis/wiz_runner.h"
#include "shell/manager/survey_manager.h"
#include "shell/prefs/prefs_dialog.h"
#include "shell/report/rep_window.h"
#include "shell/survey_files.h"
#include "shell/testgen/qa_menu.h"
#include "shell/testgen/test_run.h"

#include <QAction>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPrinter>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

// ---- toolbar -------------------------------------------------------------------------------

TMURToolbarForm::TMURToolbarForm(QWidget* parent) : TQORToolbar_Frame(parent)
{
    setObjectName("TMURToolbarForm");
    auto* layout = qobject_cast<QBoxLayout*>(InnerPanel()->layout());
    if (!layout)
        layout = new QHBoxLayout(InnerPanel());
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(1);
    // Buttons appear in the order of these calls, with the spacings between them forming the
    // groups. A button made here has a name and an icon but no action; CreateToolbar ties it to
    // one.
    auto button = [&](const char* name, QStyle::StandardPixmap icon) {
        auto* b = new QToolButton(InnerPanel());
        b->setObjectName(name);
        b->setAutoRaise(true);
        b->setIcon(style()->standardIcon(icon));
        layout->addWidget(b);
        return b;
    };
    ProjectOpenToolButton = button("ProjectOpenToolButton", QStyle::SP_DirOpenIcon);
    ProjectManagerShowToolButton = button("ProjectManagerShowToolButton", QStyle::SP_FileDialogDetailedView);
    layout->addSpacing(6);
    AnalysisNewToolButton = button("AnalysisNewToolButton", QStyle::SP_FileDialogNewFolder);
    ReportOpenToolButton = button("ReportOpenToolButton", QStyle::SP_DialogOpenButton);
    ReportSaveToolButton = button("ReportSaveToolButton", QStyle::SP_DialogSaveButton);
    layout->addSpacing(6);
    ReportPrintPreviewToolButton = button("ReportPrintPreviewToolButton", QStyle::SP_FileDialogContentsView);
    ReportPrintToolButton = button("ReportPrintToolButton", QStyle::SP_FileIcon);
    layout->addStretch(1);
}

// ---- main form -----------------------------------------------------------------------------

QMenu* TMURAppForm::NewMenu(const char* name)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(name);
    return menu;
}

// Makes the actions that this window adds to the inherited ones and connects them. They have to
// exist before CreateWindowMenu and CreateToolbar place them in menus and on buttons; their
// captions come later from SetTexts.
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
    // Adding the action to the form itself makes its shortcut work across the window, whether or
    // not a menu holds it yet.
    addAction(AnalysisNewAction);
    connect(AnalysisNewAction, &QAction::triggered, this, [this] { AnalysisNewActionExecute(); });
    EditPrefsAction = new QAction(this);
    EditPrefsAction->setObjectName("EditPrefsAction");
    addAction(EditPrefsAction);
    connect(EditPrefsAction, &QAction::triggered, this, [this] { EditPrefsActionExecute(); });
    // Carried out by the active report window's actions of the same names.
    FilePrintPreviewSelAction = AddMainChildAction("FilePrintPreviewSelAction", "File");
    FilePrintSelAction = AddMainChildAction("FilePrintSelAction", "File");
    RepCalcLockAction = AddMainChildAction("RepCalcLockAction", "Report");
    RepCalcLockAction->setCheckable(true);
    RepCalcAction = AddMainChildAction("RepCalcAction", "Report");
    EditNotesDelAllAction = AddMainChildAction("EditNotesDelAllAction", "Edit");
    // The wizard runner and the report windows edit parameters in their object dialogs.
    SetMURObjectDialog([](TMURPar& par, const std::string& title, bool finalStep, bool keepOkCaption, TMURWiz* wizard) {
        return ExecuteObjectDialog(par, title, finalStep, keepOkCaption, wizard);
    });
    // What the output of reports needs from the program: its name for workbooks, the system
    // clipboard and the screen the grids are measured on.
    SetMURProductInfoHook([](TQORAppInfoKind kind) {
        const TQORApp* app = GetApp();
        return app ? Tr(app->GetInfo(kind)) : std::string();
    });
    MURInstallQtClipboard();
    MURInstallScreenPpi(this);
}

// Builds the menus and places them in the menu bar ahead of Help. The recent-files menus are
// refilled shortly before they show, while AnalysisKindMenu and AnalysisNewPopupMenu stay empty
// here until BuildAnalysisKindMenus finds a survey with wizards. The toolbar's drop-downs are
// attached last, as they need the pop-up menus made above.
void TMURAppForm::CreateWindowMenu()
{
    SurveyMenu = NewMenu("SurveyMenu");
    SurveyMenu->addAction(ProjectOpenAction);
    SurveyRecentsMenu = NewMenu("SurveyRecentsMenu");
    SurveyMenu->addMenu(SurveyRecentsMenu);
    SurveyFavoritesMenu = NewMenu("SurveyFavoritesMenu");
    SurveyMenu->addMenu(SurveyFavoritesMenu)->setVisible(false);
    SurveyDemosMenu = NewMenu("SurveyDemosMenu");
    SurveyMenu->addMenu(SurveyDemosMenu)->setVisible(false);
    SurveyFindMenu = SurveyMenu->addAction(QString());
    SurveyFindMenu->setObjectName("SurveyFindMenu");
    SurveyFindMenu->setVisible(false);
    AddMenuSeparator(SurveyMenu);
    SurveyMenu->addAction(ProjectManagerShowAction);
    AddMenuSeparator(SurveyMenu);
    SurveyMenu->addAction(ProjectCloseAction);
    // The parent menu's signal is used, so the submenu is already filled when the user gets to it.
    connect(SurveyMenu, &QMenu::aboutToShow, this, [this] { FillRecentsMenu(SurveyRecentsMenu, false); });

    ReportMenu = NewMenu("ReportMenu");
    ReportMenu->addAction(FileNewAction);
    ReportMenu->addAction(FileOpenAction);
    ReportRecentsMenu = NewMenu("ReportRecentsMenu");
    ReportMenu->addMenu(ReportRecentsMenu);
    AddMenuSeparator(ReportMenu);
    for (QAction* action : {FileSaveAction, FileSaveAsAction, FileSaveAllAction})
        ReportMenu->addAction(action);
    AddMenuSeparator(ReportMenu);
    ReportMenu->addAction(FileExportAction);
    AddMenuSeparator(ReportMenu);
    for (QAction* action : {FilePrintPreviewAction, FilePrintPreviewSelAction, FilePrintAction, FilePrintSelAction})
        ReportMenu->addAction(action);
    AddMenuSeparator(ReportMenu);
    ReportMenu->addAction(RepCalcLockAction);
    ReportMenu->addAction(RepCalcAction);
    AddMenuSeparator(ReportMenu);
    ReportMenu->addAction(FileCloseAction);
    ReportMenu->addAction(FileCloseAllAction);
    connect(ReportMenu, &QMenu::aboutToShow, this, [this] { FillRecentsMenu(ReportRecentsMenu, true); });

    AnalysisMenu = NewMenu("AnalysisMenu");
    AnalysisMenu->addAction(AnalysisNewAction);
    AnalysisKindMenu = NewMenu("AnalysisKindMenu");
    AnalysisMenu->addMenu(AnalysisKindMenu);

    EditMenu = NewMenu("EditMenu");
    EditMenu->addAction(EditNotesDelAllAction);
    AddMenuSeparator(EditMenu);
    EditMenu->addAction(EditPrefsAction);

    // Quality assurance; never shown.
    QAMenu = NewMenu("QAMenu");
    QAAutoGenMenu = QAMenu->addAction(QString());
    QAAutoGenMenu->setObjectName("QAAutoGenMenu");
    QAReportExportMenu = QAMenu->addAction(QString());
    QAReportExportMenu->setObjectName("QAReportExportMenu");
    QAMenu->menuAction()->setVisible(false);
    connect(QAAutoGenMenu, &QAction::triggered, this, [this] { MURQAAutoGenMenuClick(*this, Survey()); });
    connect(QAReportExportMenu, &QAction::triggered, this, [this] { QAReportExportMenuClick(); });

    // The toolbar's drop-down menus.
    SurveyRecentsPopupMenu = NewMenu("SurveyRecentsPopupMenu");
    connect(SurveyRecentsPopupMenu, &QMenu::aboutToShow, this,
            [this] { FillRecentsMenu(SurveyRecentsPopupMenu, false); });
    ReportRecentsPopupMenu = NewMenu("ReportRecentsPopupMenu");
    connect(ReportRecentsPopupMenu, &QMenu::aboutToShow, this,
            [this] { FillRecentsMenu(ReportRecentsPopupMenu, true); });
    AnalysisNewPopupMenu = NewMenu("AnalysisNewPopupMenu");

    // Each insertion goes directly before Help, so the loop's order is kept: Survey, Report,
    // Analysis, Edit, QA, Help. Without a Help menu in the bar the menus are appended in that same
    // order.
    QAction* before = HelpMenu() ? HelpMenu()->menuAction() : nullptr;
    for (QMenu* menu : {SurveyMenu, ReportMenu, AnalysisMenu, EditMenu, QAMenu}) {
        if (before && menuBar()->actions().contains(before))
            menuBar()->insertMenu(before, menu);
        else
            menuBar()->addMenu(menu);
    }
    TQORAppProjectForm::CreateWindowMenu();
    if (auto* toolbar = dynamic_cast<TMURToolbarForm*>(Toolbar())) {
        SetToolButtonMenu(toolbar->ProjectOpenToolButton, SurveyRecentsPopupMenu);
        SetToolButtonMenu(toolbar->AnalysisNewToolButton, AnalysisNewPopupMenu);
        SetToolButtonMenu(toolbar->ReportOpenToolButton, ReportRecentsPopupMenu);
    }
}

// Hands each button an action object that a menu also shows, so one QAction stands behind both.
// The drop-down menus are not attached here but in CreateWindowMenu, which makes them.
TQORToolbar_Frame* TMURAppForm::CreateToolbar()
{
    auto* toolbar = new TMURToolbarForm(centralWidget());
    toolbar->FormCreate();
    BindToolButton(toolbar->ProjectOpenToolButton, ProjectOpenAction);
    BindToolButton(toolbar->ProjectManagerShowToolButton, ProjectManagerShowAction);
    BindToolButton(toolbar->AnalysisNewToolButton, AnalysisNewAction);
    BindToolButton(toolbar->ReportOpenToolButton, FileOpenAction);
    BindToolButton(toolbar->ReportSaveToolButton, FileSaveAction);
    BindToolButton(toolbar->ReportPrintPreviewToolButton, FilePrintPreviewAction);
    BindToolButton(toolbar->ReportPrintToolButton, FilePrintAction);
    return toolbar;
}

// Rebuilds a recent-files menu from the stored lists: level 0 holds surveys and level 1 the
// reports of the open survey. A chosen item goes to OpenRecentFile with its level, so both kinds
// share one handler.
void TMURAppForm::FillRecentsMenu(QMenu* menu, bool reports)
{
    if (!menu || !Recents())
        return;
    // Without a survey there are no reports of it: the level asked for has no list.
    const bool open = IsSurveyOpen();
    // Levels count from 0, so LevelCount() is one past the last: with two levels, 0 and 1, a
    // request for reports without a survey becomes level 2.
    const int level = reports ? (open ? 1 : Recents()->LevelCount()) : 0;
    BuildRecentsMenu(menu, *Recents(), level, [this](int level, const std::string& fileName) {
        OpenRecentFile(level, fileName);
    });
}

void TMURAppForm::BuildHelpMenu()
{
    TQORAppProjectForm::BuildHelpMenu();
    HelpGlossaryAction->setVisible(false);
}

// With the dialog function emptied, a parameter dialog asked for after this point answers Cancel.
// The screen provider has to go as well, because it was installed with this form.
TMURAppForm::~TMURAppForm()
{
    // The hooks set up in the constructor serve this window only: later copies go to memory
    // again and no parameter dialog outlives it.
    SetMURObjectDialog({});
    SetMURProductInfoHook({});
    SetMURClipboard(nullptr);
    SetMURScreenPpiProvider({});
}

// Sets the caption and hint of actions and menus from one table, so a language change needs just
// another call. The strings carry a Polish and an English text behind PLK and ENU tags, and Tr
// picks the part for the program's language. The base class goes first, so the texts given here
// win for inherited actions.
void TMURAppForm::SetTexts()
{
    TQORAppProjectForm::SetTexts();
    struct TText {
        QAction* Action;
        const char* Caption;
        const char* Hint;
    };
    // A menu shows its caption through its menuAction, so menus and plain actions fit the same
    // table; a menu not made yet yields null and is skipped below.
    auto item = [](QMenu* menu) { return menu ? menu->menuAction() : nullptr; };
    const TText texts[] = {
        {item(SurveyMenu), "<PLK>&Badanie<ENU>&Survey", "<PLK>Funkcje obsługi badania<ENU>Survey handling functions"},
        {ProjectOpenAction, "<PLK>&Otwórz...<ENU>&Open...", "<PLK>Otwórz badanie<ENU>Open survey"},
        {item(SurveyRecentsMenu), "<PLK>Os&tatnie<ENU>&Recent",
         "<PLK>Lista ostatnio otwieranych badań<ENU>A list of recently opened surveys"},
        {item(SurveyFavoritesMenu), "<PLK>&Ulubione<ENU>Fa&vorite", "<PLK>Lista ulubionych badań<ENU>A list of favorites surveys"},
        {item(SurveyDemosMenu), "<PLK>&Demonstracyjne<ENU>&Demonstration",
         "<PLK>Lista badań demonstracyjnych<ENU>A list of demonstration surveys"},
        {SurveyFindMenu, "<PLK>&Znajdź...<ENU>&Find...", "<PLK>Szukaj plików badań<ENU>Search survey files"},
        {ProjectManagerShowAction, "<PLK>&Menedżer<ENU>&Manager", "<PLK>Pokaż menedżera badania<ENU>Show survey manager"},
        {ProjectCloseAction, "<PLK>&Zamknij<ENU>&Close", "<PLK>Zamknij badanie<ENU>Close survey"},
        {item(ReportMenu), "<PLK>&Raport<ENU>&Report", "<PLK>Obsługa raportów<ENU>Report handling"},
        {FileNewAction, "<PLK>&Nowy...<ENU>&New...", "<PLK>Zdefiniuj nowy raport<ENU>Define a new report"},
        {FileOpenAction, "<PLK>&Otwórz...<ENU>&Open...",
         "<PLK>Otwórz zapisany wcześniej raport<ENU>Open a previously saved report"},
        {item(ReportRecentsMenu), "<PLK>Os&tatnie<ENU>&Recent",
         "<PLK>Lista ostatnio otwieranych raportów w bieżącym badaniu<ENU>A list of recently opened reports in the "
         "current survey"},
        {FileSaveAction, "<PLK>Zapi&sz<ENU>&Save", "<PLK>Zapisz aktualny raport<ENU>Save the current report"},
        {FileSaveAsAction, "<PLK>Zapisz j&ako...<ENU>Save &as...",
         "<PLK>Zapisz aktualny raport pod nową nazwą<ENU>Save the current report under a new name"},
        {FileSaveAllAction, "<PLK>Zapisz &wszystkie<ENU>Save a&ll", "<PLK>Zapisz wszystkie otwarte raporty<ENU>Save all opened reports"},
        {FileExportAction, "<PLK>E&ksportuj...<ENU>E&xport...",
         "<PLK>Eksportuj wyniki wszystkich analiz aktualnego raportu do pliku z tabulatorami<ENU>Export results of all "
         "analyses in the current report to a tab-delimited file"},
        {FilePrintPreviewAction, "<PLK>Podg&ląd wydruku...<ENU>Print pre&view...",
         "<PLK>Podgląd wydruku|Podgląd aktualnego raportu przed wysłaniem do drukarki<ENU>Print preview|Preview the "
         "current report before sending output to the printer"},
        {FilePrintPreviewSelAction, "<PLK>Podgląd wyd&ruku zaznaczonych...<ENU>Pr&int preview selected...",
         "<PLK>Podgląd wydruku zaznaczonych|Podgląd zaznaczonych elementów aktualnego raportu przed wysłaniem do "
         "drukarki<ENU>Print preview selected|Preview selected elements of the current report before sending output "
         "to the printer"},
        {FilePrintAction, "<PLK>&Drukuj...<ENU>&Print...", "<PLK>Drukuj|Drukuj aktualny raport<ENU>Print|Print the current report"},
        {FilePrintSelAction, "<PLK>Drukuj zazna&czone...<ENU>Print selec&ted...",
         "<PLK>Drukuj zaznaczone|Drukuj zaznaczone elementy aktualnego raportu<ENU>Print selected|Print selected "
         "elements of the current report"},
        {RepCalcLockAction, "<PLK>&Blokuj obliczenia<ENU>Loc&k calculations",
         "<PLK>Włącz / wyłącz automatyczne obliczanie<ENU>Set automatic calculating on / off"},
        {RepCalcAction, "<PLK>&Przelicz<ENU>Recalc&ulate",
         "<PLK>Oblicz wszystkie nieobliczone analizy w raporcie<ENU>Calculate all uncalculated analyses in the report"},
        {FileCloseAction, "<PLK>&Zamknij<ENU>&Close", "<PLK>Zamknij aktualny raport<ENU>Close the current report"},
        {FileCloseAllAction, "<PLK>Za&mknij wszystkie<ENU>Clos&e all", "<PLK>Zamknij wszystkie otwarte raporty<ENU>Close all opened reports"},
        {item(AnalysisMenu), "<PLK>&Analiza<ENU>&Analysis", "<PLK>Obsługa analiz<ENU>Analysis handling"},
        {AnalysisNewAction, "<PLK>&Nowa...<ENU>&New...",
         "<PLK>Uruchom kreatora, aby zdefiniować nową analizę<ENU>Run a wizard to define a new analysis"},
        {item(AnalysisKindMenu), "<PLK>Nowa według &typu<ENU>New by &type",
         "<PLK>Wybierz rodzaj nowej analizy<ENU>Select new analysis kind"},
        {item(EditMenu), "<PLK>&Edycja<ENU>&Edit", "<PLK>Obsługa edycji<ENU>Editor handling"},
        {EditNotesDelAllAction, "<PLK>Usuń wszystkie &notatki<ENU>Delete all &notes",
         "<PLK>Usuwa wszystkie notatki aktualnego raportu<ENU>Deletes all notes in the current report"},
        {EditPrefsAction, "<PLK>&Preferencje...<ENU>Pre&ferences...",
         "<PLK>Edytuj ustawienia aplikacji<ENU>Edit application settings"},
        {item(QAMenu), "QA", ""},
        {QAAutoGenMenu, "<PLK>Generuj raporty testowe...<ENU>Generate test reports...", ""},
        {QAReportExportMenu, "<PLK>Eksportuj raport do tekstu<ENU>Export report to text", ""},
    };
    for (const TText& t : texts)
        if (t.Action) {
            t.Action->setText(QString::fromStdString(Tr(t.Caption)));
            SetActionHint(t.Action, QString::fromStdString(Tr(t.Hint)));
        }
    // Composed whole: the window's present title may already carry a maximized child's caption.
    if (IsSurveyOpen())
        setWindowTitle(ProductTitle() + " - " + QString::fromStdString(GetProjectTitle(0)));
}

// The items' texts are copied from the wizards when the menus are built, so a change of language
// has to build them anew.
void TMURAppForm::LanguageChanged()
{
    TQORAppProjectForm::LanguageChanged();
    BuildAnalysisKindMenus();
}

void TMURAppForm::ApplicationEventsIdle()
{
    TQORAppProjectForm::ApplicationEventsIdle();
    Main_ActionListUpdate();
}

void TMURAppForm::FirstIdle()
{
    TQORAppProjectForm::FirstIdle();
    // The print system answers slowly the first time it is asked.
    QPrinter warmUp;
}

// The base class goes first: the two calls after it read the project state through IsSurveyOpen,
// and would otherwise set the actions and the window title for the old state.
void TMURAppForm::SetProjectState(std::uint8_t state)
{
    TQORAppProjectForm::SetProjectState(state);
    Main_ActionListUpdate();
    SetTexts();
}

// LoadProject sets Survey_ before the survey has opened, so the pointer alone is no sign of an
// open one; the project state must agree.
bool TMURAppForm::IsSurveyOpen() const { return Survey_ && ProjectState() == QORProject_Open; }

bool TMURAppForm::IsProjectTextPath() const { return IsSurveyOpen(); }

// Gives the survey manager its way back to this window as a set of callbacks. They hold a
// QPointer, which turns null when the form is destroyed, so a call made afterwards does nothing,
// or answers that there is no survey and that the program is terminating.
TQORProjectManagerForm* TMURAppForm::CreateProjectManager()
{
    QPointer<TMURAppForm> form(this);
    TMURSurveyManagerLinks links;
    links.Survey = [form]() -> TMURSurvey* { return form ? form->Survey() : nullptr; };
    links.NewReport = [form] {
        if (form)
            form->FileNewActionExecute();
    };
    links.OpenReportDialog = [form] {
        if (form)
            form->FileOpenActionExecute();
    };
    links.OpenReport = [form](const std::string& fileName) {
        bool abort = false;
        if (form)
            form->OpenReport(fileName, abort);
    };
    links.OpenSurvey = [form] {
        if (form)
            form->OpenProjectDialog();
    };
    links.Terminating = [form] { return !form || form->IsTerminating(); };
    return MURCreateSurveyManager(std::move(links));
}

void TMURAppForm::Main_ActionListUpdate()
{
    // Reports are read and analyses made over the open survey.
    const bool open = IsSurveyOpen();
    for (QAction* action : {AnalysisNewAction, FileNewAction, FileOpenAction})
        if (action)
            action->setEnabled(open);
    // Disabling the submenu's entry bars its whole list at once; the null check covers a call made
    // before CreateWindowMenu.
    if (AnalysisKindMenu)
        AnalysisKindMenu->menuAction()->setEnabled(open);
}

// Starts a new analysis over the open survey, and does nothing without one. The kind menus pass
// start as true for a group heading and false for a single wizard. The runner lives on the stack,
// so MURNewAnalysis must not keep it beyond its return.
void TMURAppForm::NewAnalysis(TMURWiz* wizard, bool newReportDefault, bool start)
{
    if (!IsSurveyOpen())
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
    // A clicked item may be what rebuilds the menus: the old items go once control is back
    // in the event loop, the last first.
    for (QMenu* menu : {AnalysisKindMenu, AnalysisNewPopupMenu}) {
        if (!menu)
            continue;
        // A copy of the list, since removeAction changes the menu's own while the loop runs.
        // Removal takes effect at once, so a rebuild starts from an empty menu although the items
        // are freed later.
        const QList<QAction*> items = menu->actions();
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            menu->removeAction(*it);
            (*it)->deleteLater();
        }
    }
}

// Fills both analysis menus from the survey's wizards in list order; without a survey or a wizard
// list they stay empty. Old items are cleared first, as this also runs on a language change.
void TMURAppForm::BuildAnalysisKindMenus()
{
    ClearAnalysisKindMenus();
    if (!Survey_ || !Survey_->WizList())
        return;
    const TMURWizList& wizards = *Survey_->WizList();
    for (QMenu* menu : {AnalysisKindMenu, AnalysisNewPopupMenu}) {
        if (!menu)
            continue;
        std::string group;
        for (int i = 0; i < wizards.Count(); ++i) {
            TMURWiz* wizard = wizards.GetItem(i);
            // A heading is added where the group caption changes, so wizards of one group have to
            // be adjacent. Captions A, A, B give a heading A with two items and a heading B with
            // one; a later A would open a second heading A. A leading wizard with an empty caption
            // gets no heading, because group starts empty.
            if (wizard->GetGroupCaption() != group) {
                group = wizard->GetGroupCaption();
                // The group always opens the choice dialog, on the group's first wizard.
                QAction* item = menu->addAction(QString::fromStdString(group));
                connect(item, &QAction::triggered, this, [this, wizard] { NewAnalysis(wizard, false, true); });
            }
            QAction* item = menu->addAction(QString::fromStdString("  " + wizard->GetName() + "..."));
            // The handler keeps a plain pointer to a wizard of the survey's list, so the item must
            // not stay clickable once the survey is freed.
            connect(item, &QAction::triggered, this, [this, wizard] { NewAnalysis(wizard, false, false); });
        }
        PadMenuCaptions(menu);
    }
}

// Sorts a file by its extension: a .wsv file, in any letter case, is opened as a survey, and other
// files are taken for reports, which need an open survey and are otherwise ignored silently. The
// abort flag has no use with one file.
void TMURAppForm::DoOpenFile(const std::string& fileName)
{
    if (AnsiSameText(ExtractFileExt(fileName), ".wsv")) {
        OpenProject(fileName);
        return;
    }
    if (!IsSurveyOpen())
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
    // A file that fails to load does not stop the rest, but Cancel at the already-open question
    // does: with three files and the second one open, Cancel skips the third while No goes on to
    // it.
    for (const std::string& file : files) {
        bool abort = false;
        OpenReport(file, abort);
        if (abort)
            break;
    }
}

// Answers the window of the report, new or already there, or null when nothing was opened; errors
// raised while loading are shown in a box here and do not reach the caller. abort is set to true
// on Cancel but never reset, so the caller has to pass it in as false.
TMURRepWindow_Form* TMURAppForm::OpenReport(const std::string& fileName, bool& abort)
{
    if (!Survey_)
        return nullptr;
    const std::string expanded = ExpandRecentFileName(fileName);
    SetLastDialogDir(expanded);
    // One window per file, the paths compared exactly.
    if (TQORChildFileForm* shown = FindChildByFileName(expanded)) {
        switch (AskYesNoCancel("<PLK>Wybrany plik jest już otwarty.\nPrzejść do jego okna?<ENU>Selected file is "
                               "already opened.\nSwitch to its window?")) {
        case QORIdCancel:
            abort = true;
            return nullptr;
        // The file is not read again, so unsaved changes in the open window stay.
        case QORIdYes:
            ActivateChild(shown);
            return qobject_cast<TMURRepWindow_Form*>(shown);
        default:
            return nullptr;
        }
    }

    try {
        auto report = std::make_unique<TMURRep>(Survey_.get());
        TQORMsgList messages(100, 100);
        report->LoadFromFile(expanded, messages);
        // Elements that the survey does not have are listed before the report shows, and so
        // are the errors and warnings of its reading: a damaged block is left out of the
        // report, and would be gone from the file at its next save without a word.
        const TQORMsgKinds listed{&TMUBMsgKind_RepOutInfo, &TQORMsgKind_Error, &TQORMsgKind_Warning};
        if (messages.CountOfKinds(listed) > 0) {
            if (TestMode()) {
                // Unattended runs wait for no one: the list goes to the user prompt, as every box
                // does.
                const bool faults =
                    messages.CountOfKinds({&TQORMsgKind_Error, &TQORMsgKind_Warning}) > 0;
                // A list with an error or warning gets the exclamation icon; one that names just
                // missing elements gets the information icon.
                ShowMsgBox(TMURErrorListDialog_Form::ListedText(messages, listed),
                           TMURErrorListDialog_Form::Caption(),
                           QORMB_OK | (faults ? QORMB_IconExclamation : QORMB_IconInformation));
            } else {
                ShowModalForm<TMURErrorListDialog_Form>(this, messages, listed);
            }
        }
        // Asked before the move below, which leaves report empty; a true answer marks the fresh
        // window as modified although the user has changed nothing yet.
        const bool modified = report->WarnIfRecalcNeeded();
        // The window owns the report from here on, also when its first calculation fails:
        // it is then freed with the window, and only the box below remains to be shown.
        TMURRepWindow_Form* window = CreateChildForm<TMURRepWindow_Form>(nullptr, expanded, std::move(report));
        window->SetModified(modified);
        // Reached only once the window stands, so a file that failed to load is not noted.
        NoteFileOpened(expanded);
        return window;
    } catch (const EMsgList&) {
        // Handlers are tried in order, so EMsgList gets this general text in place of its own
        // message, whereas the handler below shows what the exception says.
        ShowErrorBox("<PLK>Raport z innego badania, plik nie będący raportem\nlub uszkodzona/błędna definicja "
                     "raportu.<ENU>A report from another survey, not a report file\nor corrupted/invalid report "
                     "definition.");
    } catch (const std::exception& e) {
        ShowErrorBox(ExceptionMessage(e));
    }
    return nullptr;
}

// Closes the report windows, last first, and stops at the first that refuses; windows closed until
// then stay closed. With three windows where the second refuses, the third is gone and the first
// untouched, and the answer is false. Other child windows are passed over.
bool TMURAppForm::CloseProjectWindows()
{
    const QList<TQORChildMDIForm*> children = MDIChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (auto* window = dynamic_cast<TMURRepWindow_Form*>(*it); window && !window->CloseWindow())
            return false;
    return true;
}

// The command-line parameters in their order, without the language switch "-lang:".
static TDynStringArr CommandLineParams()
{
    TDynStringArr params;
    // The switch's prefix is six characters long, and substr from 0 accepts shorter arguments too.
    // SameText ignores letter case, so -LANG:ENU is dropped as well.
    for (const std::string& arg : GetCommandLineArgs())
        if (!SameText(arg.substr(0, 6), "-lang:"))
            params.push_back(arg);
    return params;
}

void TMURAppForm::OpenParamFiles()
{
    // A test run takes over the start: when this answers true, the files on the command line are
    // not opened here. The survey is passed as a function, not a pointer, because Survey_ can
    // change while the run opens files.
    if (MURRunCommandLineTest({*this, [this] { return Survey(); },
                               [this](const std::string& file, bool& abort) { return OpenReport(file, abort); },
                               [this](const std::string& app, const std::string& survey) { SetLanguages(app, survey); }}))
        return;
    if (!AcceptsParamFiles())
        return;
    // With the language switch removed, -lang:ENU study.wsv still has the survey in first place.
    const TDynStringArr params = CommandLineParams();
    // Only a survey file in the first place opens; the others wait for the user.
    if (!params.empty() && AnsiSameText(ExtractFileExt(params[0]), ".wsv"))
        OpenProject(ExpandRecentFileName(params[0]));
}

// A test run gets a name of its own by adding the process id, so it is not taken for a second
// instance of a running program: name X in process 4120 becomes X-test-4120. Other starts keep the
// plain name.
QString TMURAppForm::GetInstanceName() const
{
    const QString name = TQORAppProjectForm::GetInstanceName();
    if (MURTestSwitchOf(GetCommandLineArgs()) == TMURTestSwitch::None)
        return name;
    // A running program would take the switches for files to open, while the run ended at
    // once with success and exported nothing.
    return name + QString("-test-%1").arg(QCoreApplication::applicationPid());
}

void TMURAppForm::FirstRun()
{
    TQORAppProjectForm::FirstRun();
    if (!Recents())
        return;
    // The surveys that come with the program, by their full paths: a bare name would later
    // open relative to whatever folder is current.
    std::vector<fs::path> surveys;
    std::error_code ec;
    // Errors of the iteration go to ec rather than being thrown: a missing data folder yields no
    // pass of the loop, and a failure midway ends it with the surveys found so far.
    for (fs::directory_iterator it(GetDataFolder(), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code kind;
        if (!it->is_directory(kind) && AnsiSameText(ExtractFileExt(it->path().filename().string()), ".wsv"))
            surveys.push_back(it->path());
    }
    // Directory iteration has no defined order, so sorting makes the same files enter the list in
    // the same order.
    std::sort(surveys.begin(), surveys.end());
    for (const fs::path& survey : surveys)
        Recents()->NoteFileClosed(0, fs::absolute(survey).lexically_normal().string());
}

// The groups of settings read here are the ones WriteSettings stores, under the same root key; a
// group added to one needs its partner in the other.
void TMURAppForm::ReadSettings(IQORSettingsStore& store)
{
    TQORAppProjectForm::ReadSettings(store);
    const std::string root = GetSettingsKey();
    LoadStatisticsSettings(store, root);
    LoadGridSettings(store, root);
    LoadBordersSettings(store, root);
    LoadCustomColors(store, root);
    ReadOptimizerSettings(store, root);
    LoadRWObjectClassFileNames(store, root, MURParameterFilesSection);
}

void TMURAppForm::WriteSettings(IQORSettingsStore& store)
{
    TQORAppProjectForm::WriteSettings(store);
    const std::string root = GetSettingsKey();
    SaveStatisticsSettings(store, root);
    SaveGridSettings(store, root);
    SaveBordersSettings(store, root);
    SaveCustomColors(store, root);
    WriteOptimizerSettings(store, root);
    SaveRWObjectClassFileNames(store, root, MURParameterFilesSection);
}

void TMURAppForm::EditPrefsActionExecute()
{
    auto dialog = CreateForm<TMURPrefsDialogForm>(this, Survey_.get());
    if (dialog->exec() != QDialog::Accepted)
        return;
    // The choices are copied and the dialog destroyed before the languages change, so
    // LanguageChanged does not run with the dialog still there.
    const std::string app = MURPrefsChosenAppLanguage();
    const std::string survey = MURPrefsChosenSurveyLanguage();
    dialog.reset();
    SetLanguages(app, survey);
}

// Changes the program's and the survey's language independently. An unavailable or unchanged
// program language is left as it is, and an empty survey language means keep the present one.
// LanguageChanged runs in either case, so the analysis menus are rebuilt also when just the
// survey's language changed.
void TMURAppForm::SetLanguages(const std::string& appLanguage, const std::string& surveyLanguage)
{
    if (!SameText(appLanguage, GetLangManager().Language()) && IsLanguageAvailable(appLanguage))
        SetLanguage(appLanguage);
    if (Survey_ && !surveyLanguage.empty()) {
        TMUZLangManager& lang = Survey_->Environ().LangManager();
        if (!SameText(surveyLanguage, lang.Language()))
            lang.SetLanguage(surveyLanguage);
    }
    LanguageChanged();
}

void TMURAppForm::QAReportExportMenuClick() { MURQAReportExportMenuClick(*this); }

// Answers true or leaves by exception. Survey_ is set before Open, so a failure or a cancel
// noticed after it has to reset the pointer, or the checks for Survey_ elsewhere would find a
// half-opened survey. The first CheckOpenAbort stands outside the try because nothing has been
// created yet.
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

// The survey first gets its stored settings, from the same key that WriteProjectSettings writes,
// and then finishes with AfterOpen. The analysis menus follow last because they are filled from
// its wizard list.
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

// The survey's own CloseQuery decides whether it may close, and without a survey there is nothing
// to object. findChildren goes through all levels, so grids inside child windows are reached too.
bool TMURAppForm::CanCloseProject()
{
    if (!Survey_)
        return true;
    // A figure typed into a cell but not confirmed yet counts as entered: choosing a menu
    // command takes no focus from the cell's editor, which would otherwise be dropped with the
    // survey before the survey asks what to save.
    for (TQORGrid* grid : findChildren<TQORGrid*>())
        grid->EndEdit();
    return Survey_->CloseQuery();
}

void TMURAppForm::OpenProjectDialog()
{
    std::string fileName;
    // Only an existing file is taken: opening closes the open survey first, so a mistyped name
    // would leave the user without any.
    if (ShowOpenFileDialog(Tr("<PLK>Otwórz badanie<ENU>Open survey"), GetSurveyFileFilter(), "wsv", "", &fileName,
                           nullptr, nullptr, QORDlgPathMustExist | QORDlgFileMustExist))
        OpenProject(fileName);
}

std::string TMURAppForm::GetNotOpenText(int) const { return Tr("<PLK>Badanie nie otwarte<ENU>No survey opened"); }

std::string TMURAppForm::GetClosingText(int) const { return Tr("<PLK>Zamykanie badania...<ENU>Closing survey..."); }

// Kind 0 names the Esc key, kind 1 is the same message without it, and other kinds give an empty
// text.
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

// Uses the name stored in the survey whatever the kind; the base class's title serves when there
// is no survey, no survey information or an empty name.
std::string TMURAppForm::GetProjectTitle(int kind) const
{
    // The survey's own texts follow the survey's language, not the program's.
    if (Survey_ && Survey_->Info() && !Survey_->Info()->Name.empty())
        return Survey_->Environ().LangManager().Translate(Survey_->Info()->Name);
    return TQORAppProjectForm::GetProjectTitle(kind);
}
