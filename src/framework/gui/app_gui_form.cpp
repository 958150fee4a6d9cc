/*
 * Builds the main window of the GUI application and runs it from creation to closing. FormCreate
 * first settles whether another instance takes the command line, then creates the recent files,
 * the bars, the settings, the help folder and the Help menu in an order where each step finds what
 * it needs. FirstIdle continues once the event loop is idle, with the version check, the splash,
 * the question about changes and the files of the command line. An accepted close runs
 * FormDestroy, which saves the settings under the sections that ReadSettings reads. Progress and
 * status texts arrive through the status sink and go on to the status bar, if there is one.
 */
#include "framework/gui/app_gui_form.h"

#include "framework/cmdline.h"
#include "framework/delphi.h"
#include "framework/dialogs.h"
#include "framework/kernel.h"
#include "framework/lang.h"
#include "framework/prompt.h"
#include "framework/settings.h"
#include "framework/shell.h"
#include "framework/gui/app_gui.h"
#include "framework/gui/app_instances.h"
#include "framework/gui/esc_abort.h"
#include "framework/gui/help_window.h"
#include "framework/gui/logo_form.h"
#include "framework/gui/recents_menu.h"
#include "framework/gui/statusbar.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStatusTipEvent>
#include <QThread>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Serves both as the prefix of the old settings key and as a key of its own, which LoadSettings
// deletes once nothing is left under it.
const char* const OldMakerKey = "Software\\QOR Data Systems\\";

// The first window constructed; it is not owned here. Windows made later do not replace it, and
// its destructor sets it back to null.
TQORAppGUIForm* MainGUIForm = nullptr;

// A folder counts as help when it holds an index.html that is a file; a missing folder simply
// gives false.
bool HasPages(const QString& folder)
{
    return QFileInfo(QDir(folder).filePath("index.html")).isFile();
}

} // namespace

// Splits a hint at its first bar: "Open|Opens a file" gives the tool tip "Open" and the status tip
// "Opens a file". Without a bar both get the whole text, and a null action is ignored.
void SetActionHint(QAction* action, const QString& hint)
{
    if (!action)
        return;
    const qsizetype bar = hint.indexOf('|');
    action->setToolTip(bar < 0 ? hint : hint.left(bar));
    action->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

// Keeps at most one translator for Qt's own texts (standard buttons and the like). The previous
// one is removed first, so that going from Polish to another language brings back the texts built
// into Qt. Without an application object nothing happens, since there is nothing to install into.
void InstallQtTranslations(const std::string& code)
{
    static QTranslator* translator = nullptr;
    if (!QCoreApplication::instance())
        return;
    if (translator) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
        translator = nullptr;
    }
    if (LowerCase(code) != "plk")
        return;
    // The static pointer takes the translator only after a successful load; when the file is not
    // found the object is freed and Qt's built-in texts stay.
    auto* loaded = new QTranslator;
    if (loaded->load(QLocale(QLocale::Polish), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(loaded);
        translator = loaded;
    } else {
        delete loaded;
    }
}

// ---- construction --------------------------------------------------------------------------

TQORAppGUIForm* GetMainGUIForm() { return MainGUIForm; }

// Makes the frame, an empty client area and the actions without captions. The bars, the menu and
// the texts follow in FormCreate, so Statusbar_, Toolbar_ and HelpMenu_ have to be tested for null
// by code that may run earlier.
TQORAppGUIForm::TQORAppGUIForm() : TQORFormForm(static_cast<QWidget&>(*this))
{
    if (!MainGUIForm)
        MainGUIForm = this;
    setObjectName("QORAppGUIForm");
    resize(1024, 700);
    menuBar()->setObjectName("MainMenu");
    auto* frame = new QWidget(this);
    frame->setObjectName("MainFrame");
    Frame_ = new QVBoxLayout(frame);
    Frame_->setContentsMargins(0, 0, 0, 0);
    Frame_->setSpacing(0);
    Client_ = new QWidget(frame);
    Client_->setObjectName("ClientArea");
    // The stretch of 1 gives the client area the height that the bars above and below leave free.
    Frame_->addWidget(Client_, 1);
    setCentralWidget(frame);

    StatusbarToggleAction = NewAction("StatusbarToggleAction", "Views");
    ToolbarToggleAction = NewAction("ToolbarToggleAction", "Views");
    HelpAboutAction = NewAction("HelpAboutAction", "Help");
    HelpChangesAction = NewAction("HelpChangesAction", "Help");
    HelpContentsAction = NewAction("HelpContentsAction", "Help", QKeySequence(Qt::Key_F1));
    HelpFavoriteAction = NewAction("HelpFavoriteAction", "Help", {}, false);
    HelpGlossaryAction = NewAction("HelpGlossaryAction", "Help");
    HelpIndexAction = NewAction("HelpIndexAction", "Help");
    HelpSearchAction = NewAction("HelpSearchAction", "Help", {}, false);
    ProgramExitAction = NewAction("ProgramExitAction", "Program", QKeySequence(Qt::ALT | Qt::Key_F4));
    HelpShortcutsAction = NewAction("HelpShortcutsAction", "Help");
    HelpToolButtonsAction = NewAction("HelpToolButtonsAction", "Help", {}, false);
    HelpCompanyhttpAction = NewAction("HelpCompanyhttpAction", "Help");
    HelpSystemhttpAction = NewAction("HelpSystemhttpAction", "Help");
    HelpProducthttpAction = NewAction("HelpProducthttpAction", "Help");
    HelpSupportmailtoAction = NewAction("HelpSupportmailtoAction", "Help");
    StatusbarToggleAction->setCheckable(true);
    ToolbarToggleAction->setCheckable(true);

    // A hidden bar is to be shown, so isHidden() is already the wanted new state; the other bar's
    // present state is passed through unchanged. The triggered signal is used because it comes
    // from the user and not from the setChecked calls in ApplyViews, which would otherwise lead
    // back here.
    connect(StatusbarToggleAction, &QAction::triggered, this, [this] {
        if (Statusbar_)
            ApplyViews(Statusbar_->isHidden(), Toolbar_ && !Toolbar_->isHidden());
    });
    connect(ToolbarToggleAction, &QAction::triggered, this, [this] {
        if (Toolbar_)
            ApplyViews(Statusbar_ && !Statusbar_->isHidden(), Toolbar_->isHidden());
    });
    connect(HelpAboutAction, &QAction::triggered, this, [this] { ShowAbout(); });
    connect(HelpChangesAction, &QAction::triggered, this, [this] { ShowChanges(); });
    connect(HelpContentsAction, &QAction::triggered, this, [this] { ShowHelpContents(); });
    connect(HelpGlossaryAction, &QAction::triggered, this, [this] { ShowHelp("Glossary"); });
    connect(HelpShortcutsAction, &QAction::triggered, this, [this] { ShowHelp("Shortcuts"); });
    connect(HelpToolButtonsAction, &QAction::triggered, this, [this] { ShowHelp("ToolButtons"); });
    connect(HelpIndexAction, &QAction::triggered, this, [this] {
        if (TQORHelpWindow* help = EnsureHelpWindow())
            help->ShowIndex();
    });
    connect(HelpSearchAction, &QAction::triggered, this, [this] {
        if (TQORHelpWindow* help = EnsureHelpWindow())
            help->ShowSearch();
    });
    connect(HelpCompanyhttpAction, &QAction::triggered, this, [this] { OpenWeb(QORInfo_CompanyHost, "http://"); });
    connect(HelpSystemhttpAction, &QAction::triggered, this, [this] { OpenWeb(QORInfo_SystemPage, "http://"); });
    connect(HelpProducthttpAction, &QAction::triggered, this, [this] { OpenWeb(QORInfo_ProductPage, "http://"); });
    connect(HelpSupportmailtoAction, &QAction::triggered, this, [this] { OpenWeb(QORInfo_SupportMail, "mailto:"); });
    connect(ProgramExitAction, &QAction::triggered, this, [this] { close(); });
}

// Does not save anything: that is the work of FormDestroy, run from closeEvent. Here the global
// pointers to this window are withdrawn, each only if it still points to this window.
TQORAppGUIForm::~TQORAppGUIForm()
{
    if (MainGUIForm == this)
        MainGUIForm = nullptr;
    if (GetStatusSink() == this)
        SetStatusSink(nullptr);
    // The logo form holds a reference to the LogoForm_ field and clears it when it dies, so it has
    // to go while the field still exists. Left to Qt's deletion of child widgets, it would go
    // after the members of this class.
    delete LogoForm_;
}

// The action belongs to the window. Its object name and category are fixed identifiers and are not
// translated; caption and hint come from SetTexts, so a new action needs an entry there too.
QAction* TQORAppGUIForm::NewAction(const char* name, const char* category, QKeySequence shortcut, bool visible)
{
    auto* action = new QAction(this);
    action->setObjectName(name);
    action->setProperty("category", QString::fromLatin1(category));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    action->setVisible(visible);
    addAction(action); // shortcuts work without the menu being built
    return action;
}

void TQORAppGUIForm::FormCreate()
{
    // A second start hands its command line to the running program and ends.
    Instances_ = new TQORAppInstances(GetInstanceName(), this);
    // Failing to listen is taken as a sign that another instance holds the name. If the command
    // line cannot be handed over either, the start goes on as a normal one, without receiving
    // later command lines.
    if (!Instances_->Listen()) {
        QStringList args;
        for (const std::string& arg : GetCommandLineArgs())
            args << Q(arg);
        if (Instances_->SendToRunning(args, QDir::currentPath())) {
            QuitProcess(QORExit_OK);
            return;
        }
    }
    connect(Instances_, &TQORAppInstances::CmdLineReceived, this, &TQORAppGUIForm::CmdLineReceived);

    // The recent files must exist before LoadSettings, which fills them, and the language list is
    // checked before LoadSettings sets a language.
    CreateRecents();
    if (!CheckLanguages())
        return;
    // The bars come before LoadSettings because ReadSettings ends in ApplyViews, which shows or
    // hides bars that exist and sets the check marks to match.
    SetupTopBars();
    SetupStatusbar();
    LoadSettings();
    TQORFormForm::FormCreate();
    setWindowIcon(QApplication::windowIcon());
    // Runs after LoadSettings, as the folder depends on the language chosen there. BuildHelpMenu
    // follows and sets the window's texts in that language.
    SetHelpFile();
    BuildHelpMenu();
    setAcceptDrops(AcceptsDroppedFiles());
    if (Statusbar_) {
        SetStatusSink(this);
        ShowReadyText();
    }
    // FirstRun_ is set by ReadSettings when no language section was found; the call comes last so
    // that it meets a window that is fully set up.
    if (FirstRun_)
        FirstRun();
}

// Saves the settings and frees what the window made. The recent files are freed after
// SaveSettings, because WriteSettings still stores their list.
void TQORAppGUIForm::FormDestroy()
{
    if (Destroyed_)
        return;
    // Set before the work starts, so that a second close, or one after a failed save, does not
    // save again.
    Destroyed_ = true;
    CloseHelp();
    // A failed save must not keep the recent files and the logo form alive. They are freed, and
    // the exception goes on to the caller; TQORQtApplication::notify turns one that leaves an
    // event handler into an error box.
    try {
        SaveSettings();
    } catch (...) {
        FreeRecents();
        FreeLogoForm();
        throw;
    }
    FreeRecents();
    FreeLogoForm();
}

// ---- texts ---------------------------------------------------------------------------------

QString TQORAppGUIForm::ProductTitle() const
{
    // The product name may be written over two lines for the logo; in a title the line break
    // becomes a space.
    return Q(GetInfo(QORInfo_ProductName)).replace("\r\n", " ") + " " + Q(GetInfo(QORInfo_FullVersion));
}

// Can run again at any time, for instance after a change of language. It also settles which Help
// actions are visible, and it skips the menu and its separator as long as BuildHelpMenu has not
// made them.
void TQORAppGUIForm::SetTexts()
{
    TQORFormForm::SetTexts();
    // The caption names the product itself. No application display name is set: the window
    // system would append it to the title of every window, this one included.
    setWindowTitle(ProductTitle());

    // These hints have no bar, so SetActionHint uses the same text as tool tip and status tip.
    auto set = [](QAction* action, const char* caption, const char* hint) {
        action->setText(Q(Tr(caption)));
        SetActionHint(action, Q(Tr(hint)));
    };
    set(ProgramExitAction, "<PLK>Konie&c<ENU>E&xit", "<PLK>Zakończ pracę z programem<ENU>Exit program");
    set(HelpAboutAction, "<PLK>&O programie...<ENU>&About...",
        "<PLK>Garść informacji o tym fantastycznym programie<ENU>Some information about this fantastic program");
    set(HelpChangesAction, "<PLK>Z&miany...<ENU>C&hanges...",
        "<PLK>Lista zmian względem poprzednich wersji<ENU>A list of changes from the previous versions");
    set(HelpContentsAction, "<PLK>Z&awartość...<ENU>&Contents...",
        "<PLK>Spis treści systemu pomocy<ENU>Contents of this help system");
    set(HelpFavoriteAction, "<PLK>&Ulubione...<ENU>&Favorite...",
        "<PLK>Wyświetla ulubione tematy pomocy<ENU>Displays favorite help topics");
    set(HelpGlossaryAction, "<PLK>&Glosariusz...<ENU>&Glossary...",
        "<PLK>Lista terminów wraz z definicjami z zakresu badań rynku<ENU>A list of research and survey specific "
        "terms with definitions");
    set(HelpIndexAction, "<PLK>&Indeks...<ENU>&Index...", "<PLK>Indeks systemu pomocy<ENU>Index of this help system");
    set(HelpSearchAction, "<PLK>Z&najdź...<ENU>S&earch...",
        "<PLK>Znajdź dany temat lub zestaw słów w systemie pomocy<ENU>Find the given topic or a combination of words "
        "in this help system");
    set(HelpShortcutsAction, "<PLK>&Skróty klawiszowe...<ENU>&Shortcuts...",
        "<PLK>Opisuje skróty klawiszowe uruchamiające często wykonywane operacje<ENU>Describes available shortcuts "
        "of frequent operations");
    set(HelpToolButtonsAction, "<PLK>&Przyciski narzędziowe...<ENU>&Tool buttons...",
        "<PLK>Opisuje funkcjonalność przycisków paska narzędziowego aplikacji<ENU>Describes the functionality of the "
        "application's tool buttons");
    set(HelpSupportmailtoAction, "<PLK>Wyślij e-mail do pomocy technicznej...<ENU>Mail product support...",
        "<PLK>Otwiera domyślny program pocztowy aby wysłać list do pomocy technicznej<ENU>Opens the default mailing "
        "program to send a message to product support");
    set(StatusbarToggleAction, "<PLK>Pasek &stanu<ENU>&Status bar",
        "<PLK>Pokazuje i chowa pasek stanu<ENU>Shows and hides the status bar");
    set(ToolbarToggleAction, "<PLK>Pasek &narzędzi<ENU>&Toolbar",
        "<PLK>Pokazuje i chowa pasek narzędzi<ENU>Shows and hides the toolbar");
    HelpChangesAction->setVisible(HasChangesTopic());

    // The web pages: (page kind, name kind).
    const struct {
        QAction* Action;
        TQORAppInfoKind Page;
        TQORAppInfoKind Name;
    } webs[] = {
        {HelpCompanyhttpAction, QORInfo_CompanyHost, QORInfo_CompanyName},
        {HelpSystemhttpAction, QORInfo_SystemPage, QORInfo_SystemName},
        {HelpProducthttpAction, QORInfo_ProductPage, QORInfo_ProductName},
    };
    // A web action needs both a page to open and a name to put in place of %s in its caption; if
    // either is empty the action is hidden. The mail action below depends on its address alone.
    for (const auto& web : webs) {
        const std::string page = GetInfo(web.Page);
        const std::string name = GetInfo(web.Name);
        web.Action->setVisible(!page.empty() && !name.empty());
        web.Action->setText(Q(FillPlaceholders(Tr("<PLK>%s w internecie...<ENU>%s on the internet..."), {name})));
        SetActionHint(web.Action, Q(FillPlaceholders(Tr("<PLK>Otwiera domyślną przeglądarkę internetową na stronach "
                                                        "%s<ENU>Opens the default internet browser on %s pages"),
                                                     {name})));
    }
    HelpSupportmailtoAction->setVisible(!GetInfo(QORInfo_SupportMail).empty());
    // The separator divides the web and mail actions from About, so it goes when none of the four
    // is visible.
    if (WebSeparator_)
        WebSeparator_->setVisible(HelpCompanyhttpAction->isVisible() || HelpSystemhttpAction->isVisible() ||
                                  HelpProducthttpAction->isVisible() || HelpSupportmailtoAction->isVisible());
    if (HelpMenu_) {
        HelpMenu_->setTitle(Q(Tr("<PLK>Pomo&c<ENU>&Help")));
        SetActionHint(HelpMenu_->menuAction(),
                      Q(Tr("<PLK>Jeżeli masz problemy z programem lub chcesz się dowiedzieć czegoś więcej...<ENU>If "
                           "you have problems with this program or you would like to know a bit more...")));
    }
}

// Adds the menu with an empty title and fills it. Hidden actions are added as well, so that
// SetTexts can change their visibility later without rebuilding the menu. Without help the topic
// actions are left out of the menu.
void TQORAppGUIForm::BuildHelpMenu()
{
    HelpMenu_ = menuBar()->addMenu(QString());
    HelpMenu_->setObjectName("HelpMenu");
    if (HasHelp()) {
        for (QAction* action : {HelpContentsAction, HelpIndexAction, HelpSearchAction, HelpFavoriteAction})
            HelpMenu_->addAction(action);
        AddMenuSeparator(HelpMenu_);
        for (QAction* action : {HelpGlossaryAction, HelpShortcutsAction, HelpToolButtonsAction, HelpChangesAction})
            HelpMenu_->addAction(action);
        AddMenuSeparator(HelpMenu_);
    }
    for (QAction* action : {HelpCompanyhttpAction, HelpSystemhttpAction, HelpProducthttpAction, HelpSupportmailtoAction})
        HelpMenu_->addAction(action);
    // Kept in a field because SetTexts shows or hides it together with the web actions.
    WebSeparator_ = AddMenuSeparator(HelpMenu_);
    HelpMenu_->addAction(HelpAboutAction);
    // Comes after HelpMenu_ and WebSeparator_ are set, as SetTexts skips them while they are null,
    // and before PadMenu, so that the captions are in place by then.
    SetTexts();
    PadMenu(HelpMenu_);
}

// Expects the new language to be set already, as ChangeLanguage does. The help window is closed
// before SetHelpFile looks for the folder of the new language, so no page of the old one stays
// open.
void TQORAppGUIForm::LanguageChanged()
{
    TQORFormForm::LanguageChanged();
    CloseHelp();
    SetHelpFile();
    if (Statusbar_)
        Statusbar_->LanguageChanged();
    if (Toolbar_)
        Toolbar_->LanguageChanged();
}

// Gives the text in the current language, or an empty string when there is no application object.
std::string TQORAppGUIForm::GetInfo(TQORAppInfoKind kind) const
{
    const TQORApp* app = GetApp();
    return app ? Tr(app->GetInfo(kind)) : std::string();
}

// ---- first idle moment ---------------------------------------------------------------------

void TQORAppGUIForm::FirstIdle()
{
    // The splash is shown without waiting for it, so the question and the opening of files go on
    // while it is there. The files come last because opening them can take long or show dialogs.
    TQORFormForm::FirstIdle();
    if (auto* app = dynamic_cast<TQORAppGUI*>(GetApp()))
        app->CheckVersion();
    ShowSplash();
    CheckWhatsNew();
    OpenParamFiles();
}

// Asks once after an upgrade. It stays silent on a first run and when no version was stored; in
// both cases WriteSettings stores the present version on exit, and a later upgrade has something
// to compare with.
void TQORAppGUIForm::CheckWhatsNew()
{
    if (FirstRun_ || !HasHelp() || !HasChangesTopic() || HelpVersion_.empty())
        return;
    // WriteSettings makes the same comparison with the arguments in the same order; both act on a
    // result above zero, so they have to be changed together.
    if (CompareVersions(HelpVersion_, GetInfo(QORInfo_Version)) <= 0)
        return;
    if (AskYesNo("<PLK>Otworzyłeś(aś) tę wersję aplikacji po raz pierwszy.\\nCzy chcesz teraz przejść do tematu "
                 "\"Zmiany\" w pliku pomocy\\naby zobaczyć co zostało dodane lub zmienione w programie?<ENU>You have "
                 "opened this version of the application for the first time.\\nWould you like to go now to the "
                 "\"Changes\" topic in the help file\\nto see what has been added or changed in the program?") ==
        QORIdYes)
        ShowChanges();
}

void TQORAppGUIForm::OpenParamFiles()
{
    if (!AcceptsParamFiles())
        return;
    for (const std::string& arg : GetCommandLineArgs()) {
        bool abort = false;
        std::error_code ec;
        // Relative names are taken from the current folder: "data/../a.txt" in /home/u becomes
        // /home/u/a.txt. If the folder cannot be determined, the error code keeps this from
        // throwing and the argument is passed as typed.
        fs::path full = fs::absolute(fs::path(arg), ec);
        OpenFile(ec ? arg : full.lexically_normal().string(), abort);
        if (abort)
            break;
    }
}

// An abort of true tells the loops in OpenFiles and OpenParamFiles to leave out the remaining
// files. This implementation leaves the value alone, so they go through their whole list.
void TQORAppGUIForm::OpenFile(const std::string& fileName, bool& abort)
{
    (void)abort;
    DoOpenFile(fileName);
}

void TQORAppGUIForm::OpenRecentFile(int level, const std::string& fileName)
{
    (void)level;
    bool abort = false;
    OpenFile(fileName, abort);
}

void TQORAppGUIForm::OpenFiles(const QStringList& fileNames)
{
    for (const QString& name : fileNames) {
        bool abort = false;
        OpenFile(name.toStdString(), abort);
        if (abort)
            break;
    }
}

void TQORAppGUIForm::CmdLineReceived(const QStringList& args)
{
    // Long work that processes events (a table being calculated, a survey being opened) would
    // have its survey or report closed under it: the files wait until it has ended. So they do
    // while a modal dialog runs its own event loop: the question of such work (Esc pressed),
    // the optimiser's run or an editor of a working copy all have the survey's objects in use.
    // A dialog's loop still runs for a moment after the dialog has closed (timers due at its
    // closing fire inside it): any loop nested in the program's own waits as well.
    if (TQOREscAbortCheck::IsProcessingEvents() || QApplication::activeModalWidget() ||
        QThread::currentThread()->loopLevel() > 1) {
        // The main event loop has level 1 and a dialog run from it level 2, hence the test above
        // for more than 1. The arguments are copied into the timer's call, which tests all the
        // conditions again after 50 ms and is dropped if the window is destroyed before then.
        QTimer::singleShot(50, this, [this, args] { CmdLineReceived(args); });
        return;
    }
    // Switches and names that are no existing file are left out. An empty list is fine: the window
    // still comes forward.
    QStringList files;
    for (const QString& arg : args)
        if (QFileInfo(arg).isFile())
            files << arg;
    OpenFiles(files);
    // The user started the program again: bring the running window forward.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

// ---- splash and about ----------------------------------------------------------------------

TQORLogoForm* TQORAppGUIForm::CreateLogoForm(bool autoClose)
{
    // WantsSplash decides about the splash alone; the about box (autoClose false) is made
    // regardless. The caller gets a bare pointer and has to free the form, which is done through
    // LogoForm_.
    if (autoClose && !WantsSplash())
        return nullptr;
    return CreateForm<TQORLogoBlueForm>(this, autoClose).release();
}

void TQORAppGUIForm::FreeLogoForm()
{
    delete LogoForm_; // clears the field itself
    LogoForm_ = nullptr;
}

// Only the splash closes by itself. The about box is left alone, since this runs whenever the main
// window is activated.
void TQORAppGUIForm::HideLogoForm()
{
    if (LogoForm_ && LogoForm_->AutoClose())
        LogoForm_->hide();
}

void TQORAppGUIForm::ShowSplash()
{
    TQORLogoForm* form = CreateLogoForm(true);
    if (!form)
        return;
    LogoForm_ = form;
    // Gives the form the address of the field, so that a form destroyed on its own leaves null
    // there and not a dangling pointer.
    LogoForm_->SetOwnerRef(&LogoForm_);
    LogoForm_->show();
    // Paints at once: the next steps of FirstIdle run before control returns to the event loop,
    // which would otherwise do the painting.
    LogoForm_->repaint();
}

void TQORAppGUIForm::ShowAbout()
{
    // A splash may still be held in the field; it is freed before the field is used for the about
    // box.
    FreeLogoForm();
    LogoForm_ = CreateLogoForm(false);
    if (!LogoForm_)
        return;
    LogoForm_->SetOwnerRef(&LogoForm_);
    LogoForm_->setWindowFlag(Qt::WindowStaysOnTopHint, false);
    try {
        LogoForm_->exec();
    } catch (...) {
        FreeLogoForm();
        throw;
    }
    FreeLogoForm(); // already freed and cleared when the box was closed
}

// ---- help ----------------------------------------------------------------------------------

std::string TQORAppGUIForm::GetDataFolder() const
{
    // For a program in /usr/bin the shared folder tried is /usr/share/qor-analyzer. If that is no
    // folder, the data is expected beside the program, in /usr/bin itself.
    const fs::path program(GetProgramPath());
    const fs::path folder = program.parent_path();
    std::error_code ec;
    const fs::path shared = folder / ".." / "share" / "qor-analyzer";
    if (fs::is_directory(shared, ec))
        return shared.lexically_normal().string();
    return folder.string();
}

// Looks for pages in help/<language> first, such as help/plk, then in help itself. An empty
// HelpFolder_ afterwards means that no help was found, which EnsureHelpWindow reports when the
// user asks for it.
void TQORAppGUIForm::SetHelpFile()
{
    if (!HasHelp())
        return;
    const QDir base(Q(GetDataFolder()));
    const QString language = Q(LowerCase(GetLangManager().Language()));
    HelpFolder_.clear();
    for (const QString& candidate : {base.filePath("help/" + language), base.filePath("help")}) {
        if (!language.isEmpty() && HasPages(candidate)) {
            HelpFolder_ = QFileInfo(candidate).canonicalFilePath();
            break;
        }
    }
    if (HelpWindow_)
        HelpWindow_->SetFolder(HelpFolder_);
}

void TQORAppGUIForm::CloseHelp()
{
    if (HasHelp() && HelpWindow_)
        HelpWindow_->close();
}

// Makes the window on first use and reuses it later. Folder and title are set on each call, as the
// language may have changed in between. Null means that the user has already been told, so callers
// just return.
TQORHelpWindow* TQORAppGUIForm::EnsureHelpWindow()
{
    if (HelpFolder_.isEmpty()) {
        ShowInfoBox("<PLK>Pomoc nie jest zainstalowana.<ENU>Help is not installed.");
        return nullptr;
    }
    if (!HelpWindow_) {
        HelpWindow_ = new TQORHelpWindow(this);
        HelpWindow_->setWindowIcon(windowIcon());
    }
    HelpWindow_->SetFolder(HelpFolder_);
    HelpWindow_->setWindowTitle(Q(Tr("<PLK>Pomoc<ENU>Help")) + " - " + windowTitle());
    HelpWindow_->show();
    HelpWindow_->raise();
    return HelpWindow_;
}

// An empty keyword, or one the help does not know, leads to the contents page, so the user gets a
// page in either case.
void TQORAppGUIForm::ShowHelp(const std::string& keyword)
{
    TQORHelpWindow* help = EnsureHelpWindow();
    if (!help)
        return;
    if (keyword.empty() || !help->ShowKeyword(Q(keyword)))
        help->ShowContents();
}

void TQORAppGUIForm::ShowHelpContents() { ShowHelp(HelpKeyword_); }

void TQORAppGUIForm::ShowChanges() { ShowHelp("Changes"); }

void TQORAppGUIForm::OpenWeb(TQORAppInfoKind kind, const char* scheme)
{
    const std::string target = GetInfo(kind);
    if (!target.empty())
        ShellOpen(scheme + target);
}

// ---- languages -----------------------------------------------------------------------------

void TQORAppGUIForm::SetLanguage(const std::string& nameOrCode)
{
    // Switches the program's texts and Qt's own together. The window's captions are not touched:
    // ChangeLanguage calls LanguageChanged for that, and at start BuildHelpMenu sets them.
    GetLangManager().SetLanguage(nameOrCode);
    InstallQtTranslations(GetLangManager().Language());
}

// False means that QuitProcess has been called and FormCreate must stop.
bool TQORAppGUIForm::CheckLanguages()
{
    if (!GetLangManager().Languages().empty())
        return true;
    ShowErrorBox("<PLK>Błąd aplikacji w obsłudze języków (brak plików językowych).<ENU>Error in application "
                 "language support (no language files found).");
    QuitProcess(QORExit_NoLanguages);
    return false;
}

bool TQORAppGUIForm::IsLanguageAvailable(const std::string& code) const
{
    for (const std::string& language : GetLangManager().Languages())
        if (LowerCase(language) == LowerCase(code))
            return true;
    return false;
}

// Codes are compared without regard to case. The current language and an unknown one are ignored,
// so the help window is not closed for nothing.
void TQORAppGUIForm::ChangeLanguage(const std::string& code)
{
    if (LowerCase(code) == LowerCase(GetLangManager().Language()) || !IsLanguageAvailable(code))
        return;
    SetLanguage(code);
    LanguageChanged();
}

// ---- recent files --------------------------------------------------------------------------

void TQORAppGUIForm::CreateRecents() { Recents_ = TQORRecents_Handler::CreateOneLevel(); }

void TQORAppGUIForm::FreeRecents() { Recents_.reset(); }

// The list has a single level, hence the 0. Recents_ is null before FormCreate and after
// FormDestroy; notes made then are dropped.
void TQORAppGUIForm::NoteFileClosed(const std::string& fileName)
{
    if (Recents_)
        Recents_->NoteFileClosed(0, fileName);
}

void TQORAppGUIForm::NoteFileOpened(const std::string& fileName)
{
    if (Recents_)
        Recents_->NoteFileOpened(0, fileName);
}

// ---- settings ------------------------------------------------------------------------------

IQORSettingsStorePtr TQORAppGUIForm::CreateSettingsStore() { return TQORRegistry::Create(); }

// Ends in a backslash, as the section names are passed separately. The names come through Tr in
// GetInfo, so the key is the same in every language only as long as those names are.
std::string TQORAppGUIForm::GetSettingsKey() const
{
    return "Software\\" + GetInfo(QORInfo_CompanyName) + "\\" + GetInfo(QORInfo_ProductName) + "\\";
}

std::string TQORAppGUIForm::GetOldSettingsKey() const
{
    return std::string(OldMakerKey) + GetInfo(QORInfo_ProductName) + "\\";
}

void TQORAppGUIForm::LoadSettings()
{
    if (!UsesSettings())
        return;
    IQORSettingsStorePtr created = CreateSettingsStore();
    if (!created)
        return;
    // Reading goes on when the settings folder cannot be written; saving on exit reports it.
    auto store = std::make_shared<TQORReadingSettingsStore>(created);
    // Settings under the old key are moved before anything is read, so that ReadSettings finds
    // them and does not take an upgrade for a first run.
    const std::string old = GetOldSettingsKey();
    if (!old.empty() && store->KeyExists(old)) {
        store->MoveKey(old, GetSettingsKey(), true);
        if (store->KeyIsEmpty(OldMakerKey))
            store->DeleteKeyTree(OldMakerKey);
    }
    ReadSettings(*store);
}

void TQORAppGUIForm::SaveSettings()
{
    if (!UsesSettings())
        return;
    if (IQORSettingsStorePtr store = CreateSettingsStore())
        WriteSettings(*store);
}

// Returns the rectangle unchanged if any part of it lies on some screen's usable area. Otherwise
// it goes to the top left of the primary screen, cut to its size: 800x600 at 3000,100 with a
// single 1920x1040 area at 0,0 becomes 800x600 at 0,0.
QRect TQORAppGUIForm::OntoScreen(const QRect& rect)
{
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(rect))
            return rect;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return rect;
    const QRect area = primary->availableGeometry();
    QRect fitted(area.topLeft(), QSize(std::min(rect.width(), area.width()), std::min(rect.height(), area.height())));
    return fitted;
}

void TQORAppGUIForm::ReadSettings(IQORSettingsStore& store)
{
    const std::string root = GetSettingsKey();
    // Opened with false, so that a missing section is noticed. This has to come before the next
    // block, which opens the same section with true.
    FirstRun_ = !store.OpenKey(root, "Language", false);
    if (!FirstRun_)
        store.CloseKey();
    QORWithSettingsKey(store, root, "Language", true, [&] {
        SetLanguage(store.ReadString("Current", GetLangManager().Language()));
    });
    const bool opened = QORWithSettingsKey(store, root, "MainWindow", true, [&] {
        const QRect current = geometry();
        // Stored figures are kept within what a window can measure, so that the rectangle's
        // right and bottom edges stay within an int; a placement that far out lies off every
        // screen and is moved onto one.
        auto limited = [&](const char* name, int def, int lowest) {
            return std::clamp(store.ReadInteger(name, def), lowest, QWIDGETSIZE_MAX);
        };
        const int width = store.ReadInteger("Width", current.width());
        const int height = store.ReadInteger("Height", current.height());
        // A width or height of zero or less marks the stored placement as unusable, and the window
        // keeps the size given in the constructor. With the limits, the right edge is at most
        // 16777215 + 16777215 - 1 = 33554429, well within an int.
        if (width > 0 && height > 0) {
            const QRect placed(limited("Left", current.left(), -QWIDGETSIZE_MAX),
                               limited("Top", current.top(), -QWIDGETSIZE_MAX),
                               std::min(width, QWIDGETSIZE_MAX), std::min(height, QWIDGETSIZE_MAX));
            setGeometry(OntoScreen(placed));
        }
        // Only noted here; showEvent applies it, so the rectangle set above remains the size to
        // which the window is restored.
        InitialMaximized_ = store.ReadBool("Maximized", true);
    });
    if (!opened)
        InitialMaximized_ = true;
    if (HasHelp() && HasChangesTopic())
        QORWithSettingsKey(store, root, "Help", true, [&] { HelpVersion_ = store.ReadString("Version", ""); });
    bool statusbar = true, toolbar = true;
    QORWithSettingsKey(store, root, "Views", true, [&] {
        statusbar = store.ReadBool("Statusbar", true);
        toolbar = store.ReadBool("Toolbar", true);
    });
    // Called even if the section could not be read: both bars are then shown and the check marks
    // set to match.
    ApplyViews(statusbar, toolbar);
    if (Recents_)
        Recents_->Load(store, root);
    LoadLastDialogDir(store, root);
}

// Counterpart of ReadSettings: section and value names must stay the same in both.
void TQORAppGUIForm::WriteSettings(IQORSettingsStore& store)
{
    const std::string root = GetSettingsKey();
    QORWithSettingsKey(store, root, "Language", true, [&] { store.WriteString("Current", GetLangManager().Language()); });
    QORWithSettingsKey(store, root, "MainWindow", true, [&] {
        // For a maximized window this is the placement it returns to when restored. Saving
        // geometry() in its place would store the full screen as the normal size.
        QRect normal = normalGeometry();
        if (!normal.isValid())
            normal = geometry();
        store.WriteInteger("Left", normal.left());
        store.WriteInteger("Top", normal.top());
        store.WriteInteger("Width", normal.width());
        store.WriteInteger("Height", normal.height());
        store.WriteBool("Maximized", isMaximized());
    });
    const std::string version = GetInfo(QORInfo_Version);
    // The version is written when none is stored or the comparison is above zero, so in other
    // cases the stored one stays as it is.
    if (HasHelp() && HasChangesTopic() && (HelpVersion_.empty() || CompareVersions(HelpVersion_, version) > 0))
        QORWithSettingsKey(store, root, "Help", true, [&] { store.WriteString("Version", version); });
    QORWithSettingsKey(store, root, "Views", true, [&] {
        // isHidden tells whether the bar itself was switched off; isVisible would also be false
        // while the whole window is not shown. A bar that does not exist leaves its stored value
        // alone.
        if (Statusbar_)
            store.WriteBool("Statusbar", !Statusbar_->isHidden());
        if (Toolbar_)
            store.WriteBool("Toolbar", !Toolbar_->isHidden());
    });
    if (Recents_)
        Recents_->Save(store, root);
    SaveLastDialogDir(store, root);
}

// ---- bars ----------------------------------------------------------------------------------

TQORStatusbarPane* TQORAppGUIForm::CreateStatusbar()
{
    auto* pane = new TQORStatusbarPane(centralWidget());
    pane->FormCreate();
    return pane;
}

TQORToolbar_Frame* TQORAppGUIForm::CreateToolbar()
{
    auto* pane = new TQORToolbar_Frame(centralWidget());
    pane->FormCreate();
    return pane;
}

void TQORAppGUIForm::SetupStatusbar()
{
    // CreateStatusbar may give null for a window without a status bar; the methods below that use
    // Statusbar_ then do nothing with it.
    Statusbar_ = CreateStatusbar();
    if (!Statusbar_)
        return;
    Statusbar_->setObjectName("Statusbar");
    Statusbar_->setFocusPolicy(Qt::NoFocus);
    Frame_->addWidget(Statusbar_);
    Statusbar_->setVisible(true);
}

void TQORAppGUIForm::SetupToolbar()
{
    Toolbar_ = CreateToolbar();
    if (!Toolbar_)
        return;
    Toolbar_->setObjectName("Toolbar");
    Toolbar_->setFocusPolicy(Qt::NoFocus);
    // Index 0 puts the toolbar above the client area, while the status bar is appended at the end,
    // so the two can be set up in either order.
    Frame_->insertWidget(0, Toolbar_);
    Toolbar_->setVisible(true);
}

void TQORAppGUIForm::SetupTopBars() { SetupToolbar(); }

// The one place that sets the bars' visibility and their check marks together. A bar that does not
// exist is shown as unchecked, whatever was asked for.
void TQORAppGUIForm::ApplyViews(bool statusbar, bool toolbar)
{
    if (Statusbar_)
        Statusbar_->setVisible(statusbar);
    if (Toolbar_)
        Toolbar_->setVisible(toolbar);
    StatusbarToggleAction->setChecked(Statusbar_ && statusbar);
    ToolbarToggleAction->setChecked(Toolbar_ && toolbar);
}

// Takes ownership of the widget and deletes the one it replaces, so pointers to the old client
// widget are invalid afterwards. Passing the present client again does nothing, as it would
// otherwise be deleted.
void TQORAppGUIForm::SetClientWidget(QWidget* widget)
{
    if (!widget || widget == Client_)
        return;
    // The new widget is inserted before the old one is removed, so the index still holds: with a
    // toolbar at 0 and the client at 1, the new widget takes 1 and the old one moves to 2.
    const int index = Frame_->indexOf(Client_);
    widget->setParent(centralWidget());
    Frame_->insertWidget(index, widget, 1);
    Frame_->removeWidget(Client_);
    delete Client_;
    Client_ = widget;
}

std::string TQORAppGUIForm::GetReadyText() const { return Tr("<PLK>Gotów<ENU>Ready"); }

// Shows the hint of the action under the mouse, or the ready text when there is none. Runs on a
// change of hint and again at idle moments, so a text set in between gives way to it unless the
// status bar holds that text.
void TQORAppGUIForm::ShowHintText()
{
    if (!CurrentHint_.isEmpty())
        ShowStatusText(CurrentHint_.toStdString(), QORColorWindowText, false, false);
    else
        ShowStatusText(GetReadyText(), QORColorWindowText, false, true);
}

// ---- the status sink -----------------------------------------------------------------------

void TQORAppGUIForm::ShowStatusText(const std::string& text, TQORColor colour, bool held, bool weak)
{
    if (!Statusbar_)
        return;
    // The window text colour is a marker, replaced by the palette's colour so that it suits the
    // user's theme. Of other colours the low 24 bits are read as red, green and blue: 0xFF0000 is
    // red.
    const QColor shown = colour == QORColorWindowText ? palette().color(QPalette::WindowText)
                                                      : QColor::fromRgb(static_cast<QRgb>(colour & 0xFFFFFFu));
    Statusbar_->ShowText(Q(text), shown, held, weak);
}

void TQORAppGUIForm::SetProgressRange(int minimum, int maximum)
{
    if (!Statusbar_)
        return;
    // The minimum is first set no higher than the new maximum, so that the maximum is not set
    // below it. The last call then gives the minimum asked for: 10 and 5 lead to minimum 5,
    // maximum 5, minimum 10.
    Statusbar_->SetProgressMin(std::min(minimum, maximum));
    Statusbar_->SetProgressMax(maximum);
    Statusbar_->SetProgressMin(minimum);
}

void TQORAppGUIForm::SetProgressPosition(int position)
{
    if (Statusbar_)
        Statusbar_->SetProgressPosition(position);
}

void TQORAppGUIForm::SetProgressVisible(bool visible)
{
    if (Statusbar_)
        Statusbar_->SetProgressVisible(visible);
}

void TQORAppGUIForm::SetProgressText(const std::string& text)
{
    if (Statusbar_)
        Statusbar_->SetProgressText(Q(text));
}

void TQORAppGUIForm::SetProgressPathMode(bool asPath)
{
    if (Statusbar_)
        Statusbar_->SetPathFlag(asPath);
}

// ---- events --------------------------------------------------------------------------------

void TQORAppGUIForm::ApplicationEventsIdle()
{
    TQORFormForm::ApplicationEventsIdle();
    ShowHintText();
}

bool TQORAppGUIForm::event(QEvent* event)
{
    switch (event->type()) {
    // Qt sends the hint when the mouse enters an action and an empty one when it leaves, which
    // brings the ready text back. Returning true keeps the event from QMainWindow, which would
    // look for a status bar of its own kind.
    case QEvent::StatusTip:
        CurrentHint_ = static_cast<QStatusTipEvent*>(event)->tip();
        ShowHintText();
        return true;
    case QEvent::WindowActivate:
        HideLogoForm();
        break;
    default:
        break;
    }
    return QMainWindow::event(event);
}

void TQORAppGUIForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Applied on the first showing alone, so a window that the user has restored is not maximized
    // again when it is hidden and shown later.
    if (!InitialStateApplied_) {
        InitialStateApplied_ = true;
        if (InitialMaximized_)
            setWindowState(windowState() | Qt::WindowMaximized);
    }
}

// The base class decides first; if the event was refused, the window stays open and must keep its
// recent files and settings.
void TQORAppGUIForm::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        FormDestroy();
}

void TQORAppGUIForm::dragEnterEvent(QDragEnterEvent* event)
{
    if (AcceptsDroppedFiles() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TQORAppGUIForm::dropEvent(QDropEvent* event)
{
    if (!AcceptsDroppedFiles() || !event->mimeData()->hasUrls())
        return;
    // A drag is accepted as soon as it carries addresses of any kind; only here are those that are
    // no local files left out. If none remains, OpenFiles gets an empty list and opens nothing.
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    event->acceptProposedAction();
    OpenFiles(files);
}

// FormCreate listens under this name, so starts that use the same name are handed to one running
// window.
QString TQORAppGUIForm::GetInstanceName() const { return TQORAppInstances::DefaultName(); }

TQORHelpWindow* TQORAppGUIForm::HelpWindow() const { return HelpWindow_.data(); }
