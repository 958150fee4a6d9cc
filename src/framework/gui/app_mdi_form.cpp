/*
 * Runs a main window that holds child windows in a QMdiArea and keeps its own order list of them,
 * ChildOrder_. The tab bar, Ctrl+Tab, the numbered items of the window menu and the closing
 * sequence all follow that list, and dragging a tab changes it. Menu commands for the current
 * child are forwarded: MergeChildActions pairs main actions with child actions by object name in
 * Bound_, a trigger goes to the bound child action, and its state is copied back on idle and
 * before a menu opens. SubWindowActivated moves CurrentChild_ from one child to the next, telling
 * the old one before the new one. Since Qt has no update event for actions or tabs, much of the
 * display is refreshed by polling in ApplicationEventsIdle.
 */
#include "framework/gui/app_mdi_form.h"

#include "framework/lang.h"
#include "framework/prompt.h"
#include "framework/recents.h"
#include "framework/settings.h"
#include "framework/status.h"
#include "framework/gui/controls.h"
#include "framework/gui/child_mdi.h"
#include "framework/gui/child_mdi_list.h"
#include "framework/gui/statusbar.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace {

// fromStdString decodes UTF-8, so the file names and translated texts passed through here must be
// UTF-8.
QString Q(const std::string& s) { return QString::fromStdString(s); }
// The texts carry their languages inline, as in "<PLK>...<ENU>...", and the choice is made at the
// call. A result that is kept goes stale when the language changes, which is why SetTexts and
// UpdateTabs fetch theirs anew.
QString T(const char* text) { return Q(Tr(text)); }

// Nine is the most that one-digit access keys starting at 1 can serve; FillWindowMenuList leads to
// the list dialog for the rest.
constexpr int MaxListedWindows = 9;

} // namespace

// ---- window tab bar ------------------------------------------------------------------------

TQORToolbarMDIChildListPane::TQORToolbarMDIChildListPane(QWidget* parent) : TQORToolbar_Frame(parent)
{
    setObjectName("QORToolbarMDIChildListPane");
    InnerPanel()->setFixedHeight(26);
    TabControl = new QTabBar(InnerPanel());
    TabControl->setObjectName("TabControl");
    TabControl->setMovable(true);
    TabControl->setTabsClosable(false);
    TabControl->setDrawBase(false);
    TabControl->setExpanding(false);
    TabControl->setFocusPolicy(Qt::NoFocus);
    InnerPanel()->layout()->addWidget(TabControl);
    // Two signals lead to the same slot on purpose. tabBarClicked also fires for the tab that is
    // already current, which currentChanged does not; currentChanged also covers a change made
    // without a click, including those made by UpdateTabs, which Updating_ filters out.
    connect(TabControl, &QTabBar::tabBarClicked, this, &TQORToolbarMDIChildListPane::TabSelected);
    connect(TabControl, &QTabBar::currentChanged, this, &TQORToolbarMDIChildListPane::TabSelected);
    connect(TabControl, &QTabBar::tabMoved, this, &TQORToolbarMDIChildListPane::TabMoved);
}

void TQORToolbarMDIChildListPane::LanguageChanged()
{
    TQORToolbar_Frame::LanguageChanged();
    // The placeholder text is translated, so it has to be compared and replaced after a change of
    // language.
    UpdateTabs();
}

// Brings the tabs in line with the main form's order list so that tab i stands for order[i]. It
// runs on idle, so it compares first and writes only what differs; unchanged tabs are not touched
// and cause no repaint.
void TQORToolbarMDIChildListPane::UpdateTabs()
{
    TQORAppMDIForm* main = GetMainMDIForm();
    if (!main)
        return;
    // Adding, removing and selecting tabs below makes the tab bar emit currentChanged. While this
    // flag is set TabSelected ignores it; otherwise a refresh would activate windows by itself.
    // Each way out after this point has to clear the flag.
    Updating_ = true;
    const QList<TQORChildMDIForm*>& order = main->ChildOrder();
    if (order.isEmpty()) {
        const QString placeholder = T("<PLK>Brak okien<ENU>No windows");
        // The placeholder is recognised by carrying no child in its tab data. If it already stands
        // alone with the right text nothing is done, which spares a rebuild on each idle while no
        // window is open.
        const bool lone = TabControl->count() == 1 && !TabControl->tabData(0).value<QObject*>() &&
                          TabControl->tabText(0) == placeholder;
        if (!lone) {
            while (TabControl->count() > 0)
                TabControl->removeTab(TabControl->count() - 1);
            TabControl->addTab(placeholder);
            TabControl->setTabToolTip(0, QString());
            TabControl->setTabData(0, QVariant());
        }
        Updating_ = false;
        return;
    }
    TQORChildMDIForm* active = main->ActiveChild();
    for (int i = 0; i < order.size(); ++i) {
        TQORChildMDIForm* child = order[i];
        QString text, hint;
        if (auto* file = dynamic_cast<TQORChildFileForm*>(child)) {
            // A file window shows only the name without its folder; the full path goes into the
            // hint. Other windows use their title and have an empty hint.
            text = QFileInfo(Q(file->GetFileName())).fileName() + " ";
            hint = Q(file->GetFileName());
        } else {
            text = child->windowTitle() + " ";
        }
        // A tab reads "&" as the mark of an access key: the name's own ampersands are doubled,
        // so that they are shown and take no key.
        text.replace('&', "&&");
        const QVariant tag = QVariant::fromValue<QObject*>(child);
        if (i < TabControl->count()) {
            // The hint counts too: a window saved under the same name in another folder keeps
            // its text, but its tab must name the new file.
            if (TabControl->tabData(i).value<QObject*>() != child || TabControl->tabText(i) != text ||
                TabControl->tabToolTip(i) != hint) {
                // Tabs are reused by position, not by window. With A, B, C open and B closed, tab
                // 1 is rewritten to stand for C and the old tab 2 is cut off after the loop. The
                // placeholder becomes the first window's tab in the same way.
                TabControl->setTabText(i, text);
                TabControl->setTabToolTip(i, hint);
                TabControl->setTabData(i, tag);
            }
        } else {
            if (TabControl->count() == 1 && !TabControl->tabData(0).value<QObject*>())
                TabControl->removeTab(0);
            const int index = TabControl->addTab(text);
            TabControl->setTabToolTip(index, hint);
            TabControl->setTabData(index, tag);
        }
        if (child == active)
            TabControl->setCurrentIndex(i);
    }
    // Tabs beyond the end of the order list are left over from closed windows. They are taken from
    // the end, so the indexes of the tabs already set do not shift.
    while (TabControl->count() > order.size())
        TabControl->removeTab(TabControl->count() - 1);
    Updating_ = false;
}

void TQORToolbarMDIChildListPane::TabSelected(int index)
{
    // currentChanged reports -1 when the bar has no tabs left.
    if (Updating_ || index < 0)
        return;
    // The placeholder has no child in its data, so a click on it ends here.
    auto* child = qobject_cast<TQORChildMDIForm*>(TabControl->tabData(index).value<QObject*>());
    if (!child)
        return;
    child->ActivateWindow();
}

// The tab bar has already moved the tab itself when this arrives. Making the same move in the
// order list keeps both alike; without it the next UpdateTabs would put the old order back.
void TQORToolbarMDIChildListPane::TabMoved(int from, int to)
{
    if (Updating_)
        return;
    if (TQORAppMDIForm* main = GetMainMDIForm())
        main->MoveChild(from, to);
}

// ---- construction --------------------------------------------------------------------------

TQORAppMDIForm::TQORAppMDIForm()
{
    setObjectName("QORAppMDIForm");
    MDIArea_ = new QMdiArea;
    MDIArea_->setObjectName("MDIArea");
    // The area's own tabbed view stays off, because the tabs come from
    // TQORToolbarMDIChildListPane, which follows the order list.
    MDIArea_->setViewMode(QMdiArea::SubWindowView);
    MDIArea_->setActivationOrder(QMdiArea::CreationOrder);
    MDIArea_->setBackground(palette().brush(QPalette::Dark));
    SetClientWidget(MDIArea_);
    connect(MDIArea_, &QMdiArea::subWindowActivated, this, &TQORAppMDIForm::SubWindowActivated);

    WindowArrangeAction = NewMDIAction("WindowArrangeAction", "Windows");
    WindowCascadeAction = NewMDIAction("WindowCascadeAction", "Windows");
    WindowListAction = NewMDIAction("WindowListAction", "Windows", QKeySequence(Qt::ALT | Qt::Key_0));
    WindowNextAction = NewMDIAction("WindowNextAction", "Windows", QKeySequence(Qt::CTRL | Qt::Key_Tab));
    WindowPrevAction = NewMDIAction("WindowPrevAction", "Windows", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab));
    WindowTileHorizAction = NewMDIAction("WindowTileHorizAction", "Windows");
    WindowTileVertAction = NewMDIAction("WindowTileVertAction", "Windows");
    FileNewAction = NewMDIAction("FileNewAction", "File", QKeySequence(Qt::CTRL | Qt::Key_N));
    FileOpenAction = NewMDIAction("FileOpenAction", "File", QKeySequence(Qt::CTRL | Qt::Key_O));
    FileImportAction = NewMDIAction("FileImportAction", "File");
    FileSaveAllAction = NewMDIAction("FileSaveAllAction", "File");
    FileCloseAllAction = NewMDIAction("FileCloseAllAction", "File");
    ToolbarMDIChildListToggleAction = NewMDIAction("ToolbarMDIChildListToggleAction", "Views");
    ToolbarMDIChildListToggleAction->setCheckable(true);

    // Actions made through this helper join ChildActionList_ and are carried out by the current
    // child. Their object names are the keys for matching in MergeChildActions, so renaming one
    // here breaks its link to child actions of the same name.
    auto childAction = [this](const char* name, QKeySequence shortcut = {}) {
        return AddMainChildAction(name, "File", shortcut);
    };
    FileSaveAction = childAction("FileSaveAction", QKeySequence(Qt::CTRL | Qt::Key_S));
    FileSaveAsAction = childAction("FileSaveAsAction");
    FileExportAction = childAction("FileExportAction");
    FilePageSetupAction = childAction("FilePageSetupAction");
    FilePrinterSetupAction = childAction("FilePrinterSetupAction");
    FilePrintPreviewAction = childAction("FilePrintPreviewAction");
    FilePrintAction = childAction("FilePrintAction", QKeySequence(Qt::CTRL | Qt::Key_P));
    FileCloseAction = childAction("FileCloseAction", QKeySequence(Qt::CTRL | Qt::Key_F4));

    connect(WindowArrangeAction, &QAction::triggered, this, [this] { ArrangeIcons(); });
    connect(WindowCascadeAction, &QAction::triggered, this, [this] { MDIArea_->cascadeSubWindows(); });
    connect(WindowListAction, &QAction::triggered, this, [this] { ShowWindowList(); });
    connect(WindowNextAction, &QAction::triggered, this, [this] { ActivateNextChild(); });
    connect(WindowPrevAction, &QAction::triggered, this, [this] { ActivatePrevChild(); });
    connect(WindowTileHorizAction, &QAction::triggered, this, [this] { TileChildren(Qt::Horizontal); });
    connect(WindowTileVertAction, &QAction::triggered, this, [this] { TileChildren(Qt::Vertical); });
    // The number selects the purpose of the list dialog: 0 shows the list, 1 closes all and 2
    // saves all.
    connect(FileSaveAllAction, &QAction::triggered, this, [this] { ShowListDialog(2); });
    connect(FileCloseAllAction, &QAction::triggered, this, [this] { ShowListDialog(1); });
    connect(ToolbarMDIChildListToggleAction, &QAction::triggered, this, [this] { ToggleChildListToolbar(); });

    // Ctrl+Tab moves through the order list, never through the MDI area's own activation order.
    qApp->installEventFilter(this);
}

TQORAppMDIForm::~TQORAppMDIForm()
{
    // Taken off first, so that events sent while the children are being deleted no longer reach
    // this form's filter.
    qApp->removeEventFilter(this);
    // The children go while this form is still whole; they no longer unregister themselves.
    ChildOrder_.clear();
    Bound_.clear();
    // subWindowList returns a list of its own, so deleting the windows does not disturb the loop.
    for (QMdiSubWindow* sub : MDIArea_->subWindowList())
        delete sub;
}

// Makes a main action whose work is done by the current child: a trigger goes through
// ExecuteChildAction to whatever Bound_ holds at that moment. An action added after a merge takes
// part from the next MergeChildActions on.
QAction* TQORAppMDIForm::AddMainChildAction(const char* name, const char* category, QKeySequence shortcut)
{
    QAction* action = NewMDIAction(name, category, shortcut);
    ChildActionList_.append(action);
    connect(action, &QAction::triggered, this, [this, action] { ExecuteChildAction(action); });
    return action;
}

QAction* TQORAppMDIForm::NewMDIAction(const char* name, const char* category, QKeySequence shortcut)
{
    auto* action = new QAction(this);
    action->setObjectName(name);
    action->setProperty("category", QString::fromLatin1(category));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    // Qt handles a shortcut only for actions that belong to a widget. Adding the action to the
    // form makes its keys work even if it is in no menu or toolbar.
    addAction(action);
    return action;
}

void TQORAppMDIForm::FormCreate()
{
    TQORAppGUIForm::FormCreate();
    // CreateWindowMenu looks up the help menu, the toolbars and the status bar to decide what to
    // insert and where, so it comes after the base class has done its creation.
    CreateWindowMenu();
}

// ---- texts ---------------------------------------------------------------------------------

void TQORAppMDIForm::SetTexts()
{
    TQORAppGUIForm::SetTexts();
    struct TText {
        QAction* Action;
        const char* Caption;
        const char* Hint;
    };
    // The table holds the untranslated texts with their language marks, and T picks the language
    // in the loop below. This is why calling SetTexts again is enough to change the language of
    // all the actions listed.
    const TText texts[] = {
        {FileNewAction, "<PLK>&Nowy...<ENU>&New...", "<PLK>Nowy plik|Utwórz nowy plik<ENU>New file|Create a new file"},
        {FileOpenAction, "<PLK>&Otwórz...<ENU>&Open...",
         "<PLK>Otwórz plik|Otwórz istniejący plik<ENU>Open file|Open an existing file"},
        {FileImportAction, "<PLK>&Importuj...<ENU>I&mport...",
         "<PLK>Importuj plik|Importuj plik z innych formatów<ENU>Import file|Import file from other formats"},
        {FileSaveAction, "<PLK>Zapi&sz<ENU>&Save", "<PLK>Zapisz plik|Zapisz aktualny plik<ENU>Save file|Save the current file"},
        {FileSaveAsAction, "<PLK>Zapisz j&ako...<ENU>Save &as...",
         "<PLK>Zapisz aktualny plik pod inną nazwą<ENU>Save the current file under a different name"},
        {FileSaveAllAction, "<PLK>Zapisz &wszystkie<ENU>Save a&ll", "<PLK>Zapisz wszystkie otwarte pliki<ENU>Save all opened files"},
        {FileExportAction, "<PLK>E&ksportuj...<ENU>Expor&t...",
         "<PLK>Eksportuj plik do innych formatów<ENU>Export file to other formats"},
        {FilePageSetupAction, "<PLK>&Ustawienia strony...<ENU>Page set&up...",
         "<PLK>Ustawienia opcji drukowania<ENU>Setup print options"},
        {FilePrinterSetupAction, "<PLK>Ustawienia d&rukarki...<ENU>Pri&nter setup...",
         "<PLK>Ustawienia opcji drukarki<ENU>Setup printer options"},
        {FilePrintPreviewAction, "<PLK>&Podgląd wydruku<ENU>Print pre&view",
         "<PLK>Podgląd wydruku pliku|Podgląd aktualnego pliku przed wydrukiem<ENU>File print preview|Preview the "
         "current file before printing"},
        {FilePrintAction, "<PLK>&Drukuj...<ENU>&Print...", "<PLK>Drukuj plik|Drukuj aktualny plik<ENU>Print file|Print the current file"},
        {FileCloseAction, "<PLK>&Zamknij<ENU>&Close", "<PLK>Zamknij aktualny plik<ENU>Close the current file"},
        {FileCloseAllAction, "<PLK>Za&mknij wszystkie<ENU>Clos&e all", "<PLK>Zamknij wszystkie otwarte pliki<ENU>Close all opened files"},
        {WindowCascadeAction, "<PLK>&Kaskada<ENU>&Cascade", "<PLK>Kaskada otwartych okien<ENU>Cascades all open windows"},
        {WindowTileHorizAction, "<PLK>Ułóż p&oziomo<ENU>Tile &horizontally",
         "<PLK>Rozmieszcza otwarte okna poziomo<ENU>Tiles all open windows horizontally"},
        {WindowTileVertAction, "<PLK>Ułóż p&ionowo<ENU>Tile &vertically",
         "<PLK>Rozmieszcza otwarte okna pionowo<ENU>Tiles all open windows vertically"},
        {WindowArrangeAction, "<PLK>&Rozmieść ikony<ENU>&Arrange icons",
         "<PLK>Układa ikony zminimalizowanych okien<ENU>Arranges icons of minimized windows"},
        {WindowPrevAction, "<PLK>&Poprzednie<ENU>&Previous",
         "<PLK>Przechodzi do poprzedniego okna<ENU>Moves the focus to the previous window"},
        {WindowNextAction, "<PLK>Nas&tępne<ENU>&Next", "<PLK>Przechodzi do następnego okna<ENU>Moves the focus to the next window"},
        {WindowListAction, "<PLK>&Lista...<ENU>&List...", "<PLK>Pokazuje listę otwartych okien<ENU>Shows a list of open windows"},
        {ToolbarToggleAction, "<PLK>Pasek &narzędzi<ENU>Main &toolbar",
         "<PLK>Pokazuje i chowa pasek narzędzi<ENU>Shows and hides the main toolbar"},
        {ToolbarMDIChildListToggleAction, "<PLK>P&asek z listą okien<ENU>Win&dow list toolbar",
         "<PLK>Pokazuje pasek narzędziowy z zakładkami opisującymi otwarte okna<ENU>Shows a toolbar with open "
         "windows as tabs"},
    };
    for (const TText& t : texts) {
        t.Action->setText(T(t.Caption));
        SetActionHint(t.Action, T(t.Hint));
    }
    // SetTexts can run before CreateWindowMenu has made the menu; the title is then set by the
    // call at the end of CreateWindowMenu.
    if (WindowMenu_) {
        if (UsesViewMenu()) {
            WindowMenu_->setTitle(T("<PLK>Wido&k<ENU>&View"));
            SetActionHint(WindowMenu_->menuAction(),
                          T("<PLK>Pokaż / ukryj elementy interfejsu<ENU>Hide / show interface elements"));
        } else {
            WindowMenu_->setTitle(T("<PLK>O&kno<ENU>&Window"));
            SetActionHint(WindowMenu_->menuAction(), T("<PLK>Funkcje obsługujące okna<ENU>Window handling functions"));
        }
    }
}

// The order matters: the children change first, because the tab bar takes its texts from their
// titles, and sizes are adjusted last, when the new captions are in place.
void TQORAppMDIForm::LanguageChanged()
{
    TQORAppGUIForm::LanguageChanged();
    for (TQORChildMDIForm* child : MDIChildren())
        child->LanguageChanged();
    if (ChildListToolbar_)
        ChildListToolbar_->LanguageChanged();
    GrowChildrenToContents();
}

// Enlarges child windows whose captions became longer and never shrinks one. A window of 300x200
// with a minimum hint of 340x180 becomes 340x200, as expandedTo takes the larger value for each
// side. Maximized and minimized windows are left out, since their size is not their normal one.
void TQORAppMDIForm::GrowChildrenToContents()
{
    // The layouts pass the new sizes of their captions up only as they handle their requests.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (TQORChildMDIForm* child : MDIChildren()) {
        QMdiSubWindow* sub = child->SubWindow();
        if (!sub || sub->isMaximized() || sub->isMinimized())
            continue;
        const QSize needed = sub->size().expandedTo(sub->minimumSizeHint());
        if (needed != sub->size())
            sub->resize(needed);
    }
}

// ---- first idle and idle -------------------------------------------------------------------

void TQORAppMDIForm::FirstIdle()
{
    // A new QAction starts out enabled, so the actions that depend on a child are disabled here
    // until one is merged. Called later, this would also cut off bindings already made.
    UnmergeChildActions();
    TQORAppGUIForm::FirstIdle();
    // Comes after the base class's first idle work, so that menus added to the menu bar by then
    // are connected too.
    ConnectMenus();
    AfterFirstIdle();
}

// Only the menus directly on the menu bar are connected. ConnectedMenus_ remembers those already
// done, so a repeated call picks up new menus without connecting an old one twice, which would run
// the updates twice at each opening.
void TQORAppMDIForm::ConnectMenus()
{
    // Qt actions have no update event: the states are brought up to date before a menu opens.
    for (QAction* top : menuBar()->actions()) {
        QMenu* menu = top->menu();
        if (!menu || ConnectedMenus_.contains(menu))
            continue;
        ConnectedMenus_.append(menu);
        connect(menu, &QMenu::aboutToShow, this, [this] {
            UpdateChildActions();
            UpdateWindowActions();
        });
    }
}

// Polls the states that have no change signal here: child actions, window commands and tab texts.
// A file renamed or a window closed is therefore shown at the next idle at the latest, as long as
// the bar is visible.
void TQORAppMDIForm::ApplicationEventsIdle()
{
    TQORAppGUIForm::ApplicationEventsIdle();
    UpdateChildActions();
    UpdateWindowActions();
    // These two commands work on file windows, so windows of other kinds do not enable them.
    const bool anyFile = CountMDIChildrenOf<TQORChildFileForm>() > 0;
    FileSaveAllAction->setEnabled(anyFile);
    FileCloseAllAction->setEnabled(anyFile);
    if (ChildListToolbar_ && ChildListToolbar_->isVisible())
        ChildListToolbar_->UpdateTabs();
}

// ---- bars and settings ---------------------------------------------------------------------

void TQORAppMDIForm::SetupTopBars()
{
    TQORAppGUIForm::SetupTopBars();
    SetupChildListToolbar();
}

TQORToolbarMDIChildListPane* TQORAppMDIForm::CreateChildListToolbar()
{
    auto* pane = new TQORToolbarMDIChildListPane(centralWidget());
    pane->FormCreate();
    return pane;
}

// A null result from CreateChildListToolbar means a main window without the tab bar. The pointer
// then stays null, which is why its other uses test it first.
void TQORAppMDIForm::SetupChildListToolbar()
{
    ChildListToolbar_ = CreateChildListToolbar();
    if (!ChildListToolbar_)
        return;
    ChildListToolbar_->setObjectName("ToolbarMDIChildList");
    ChildListToolbar_->setFocusPolicy(Qt::NoFocus);
    // Below the toolbar, above the MDI area.
    FrameLayout()->insertWidget(FrameLayout()->indexOf(ClientWidget()), ChildListToolbar_);
    ChildListToolbar_->setVisible(true);
    ChildListToolbar_->UpdateTabs();
}

// Triggering a checkable action flips its check mark by itself, so the mark is set again from the
// real state of the bar to keep the two together.
void TQORAppMDIForm::ToggleChildListToolbar()
{
    if (!ChildListToolbar_)
        return;
    // isHidden tells whether the bar itself was hidden; isVisible would also be false while the
    // main window is not shown.
    const bool visible = ChildListToolbar_->isHidden();
    ChildListToolbar_->setVisible(visible);
    ToolbarMDIChildListToggleAction->setChecked(visible);
    // Idle updates skip a hidden bar, so its tabs may be out of date when it comes back.
    if (visible)
        ChildListToolbar_->UpdateTabs();
}

void TQORAppMDIForm::ReadSettings(IQORSettingsStore& store)
{
    TQORAppGUIForm::ReadSettings(store);
    bool visible = true;
    // The default from ShowChildListToolbarByDefault is handed over as the fallback for the stored
    // value. The result is applied to the bar and to the check mark together, and without a bar
    // the mark stays off.
    QORWithSettingsKey(store, GetSettingsKey(), "Views", true,
              [&] { visible = store.ReadBool("ToolbarMDIChildList", ShowChildListToolbarByDefault()); });
    if (ChildListToolbar_)
        ChildListToolbar_->setVisible(visible);
    ToolbarMDIChildListToggleAction->setChecked(ChildListToolbar_ && visible);
}

void TQORAppMDIForm::WriteSettings(IQORSettingsStore& store)
{
    TQORAppGUIForm::WriteSettings(store);
    // The bar's own hidden flag is saved, not isVisible, so writing the settings while the main
    // window is closed or hidden does not store the bar as switched off.
    if (ChildListToolbar_)
        QORWithSettingsKey(store, GetSettingsKey(), "Views", true,
                  [&] { store.WriteBool("ToolbarMDIChildList", !ChildListToolbar_->isHidden()); });
}

// ---- children ------------------------------------------------------------------------------

QList<TQORChildMDIForm*> TQORAppMDIForm::MDIChildren() const
{
    QList<TQORChildMDIForm*> result = ChildOrder_;
    // Children of the area that never registered come last, in the area's order.
    for (QMdiSubWindow* sub : MDIArea_->subWindowList())
        if (auto* child = qobject_cast<TQORChildMDIForm*>(sub->widget()); child && !result.contains(child))
            result.append(child);
    return result;
}

// Asks the area and not CurrentChild_. currentSubWindow keeps its answer while the program is in
// the background, where activeSubWindow would give null; CurrentChild_ follows only when
// SubWindowActivated runs.
TQORChildMDIForm* TQORAppMDIForm::ActiveChild() const
{
    QMdiSubWindow* sub = MDIArea_->currentSubWindow();
    return sub ? qobject_cast<TQORChildMDIForm*>(sub->widget()) : nullptr;
}

// A new child goes right after the active one: with A, B, C open and B active, D gives A, B, D, C.
// If no listed child is active, for instance because the new child itself already is, the index is
// -1 and it goes to the end. A second registration changes nothing.
void TQORAppMDIForm::RegisterChild(TQORChildMDIForm* child)
{
    if (!child || ChildOrder_.contains(child))
        return;
    const int active = ChildOrder_.indexOf(ActiveChild());
    if (!ChildOrder_.isEmpty() && active >= 0)
        ChildOrder_.insert(active + 1, child);
    else
        ChildOrder_.append(child);
}

// Reports the file as closed and takes the child off the order list. The child must still be
// whole: once its TQORChildFileForm part is destroyed, the dynamic_cast gives null and the file is
// not reported. Untitled windows have no file to report.
void TQORAppMDIForm::UnregisterChild(TQORChildMDIForm* child)
{
    if (auto* file = dynamic_cast<TQORChildFileForm*>(child); file && !file->GetUntitled())
        NoteFileClosed(file->GetFileName());
    ChildOrder_.removeAll(child);
}

void TQORAppMDIForm::ForgetChild(TQORChildMDIForm* child)
{
    ChildOrder_.removeAll(child);
    for (auto it = Bound_.begin(); it != Bound_.end(); ++it)
        if (it.value() && it.value()->parent() == child)
            UnbindChildAction(it.key());
    // A forgotten child must not stay current, or the next SubWindowActivated could still call
    // Deactivated on it.
    if (CurrentChild_ == child)
        CurrentChild_ = nullptr;
}

// Counts up before returning, and closing an untitled window does not give its number back.
int TQORAppMDIForm::NextUntitledNumber() { return ++UntitledCounter_; }

// Takes the element out and puts it back at the target index, as QTabBar does: moving 0 to 2 in A,
// B, C gives B, C, A. The range test covers tabs that are out of step with the list for a moment.
void TQORAppMDIForm::MoveChild(int from, int to)
{
    if (from < 0 || from >= ChildOrder_.size() || to < 0 || to >= ChildOrder_.size())
        return;
    ChildOrder_.move(from, to);
}

TQORChildFileForm* TQORAppMDIForm::FindChildByFileName(const std::string& fileName) const
{
    // Both names go through ExpandRecentFileName before they are compared, so two spellings that
    // it expands to the same text count as one file. The comparison itself is exact, including
    // letter case.
    const std::string wanted = ExpandRecentFileName(fileName);
    for (TQORChildMDIForm* child : MDIChildren()) {
        auto* file = dynamic_cast<TQORChildFileForm*>(child);
        if (file && !file->GetUntitled() && ExpandRecentFileName(file->GetFileName()) == wanted)
            return file;
    }
    return nullptr;
}

// Offers to switch when the file is already open, so that it does not get a second window. Yes and
// No both end this file only, while Cancel sets abort to tell the caller to stop. abort is never
// cleared here, so the caller has to set it to false beforehand.
void TQORAppMDIForm::OpenFile(const std::string& fileName, bool& abort)
{
    if (TQORChildFileForm* shown = FindChildByFileName(fileName)) {
        switch (AskYesNoCancel("<PLK>Wybrany plik jest już otwarty.\nPrzejść do jego okna?<ENU>Selected file is "
                               "already opened.\nSwitch to its window?")) {
        case QORIdYes: ActivateChild(shown); break;
        case QORIdCancel: abort = true; break;
        default: break;
        }
        return;
    }
    DoOpenFile(fileName);
}

void TQORAppMDIForm::CheckFileTimes()
{
    TQORAppGUIForm::CheckFileTimes();
    for (TQORChildMDIForm* child : MDIChildren())
        if (auto* file = dynamic_cast<TQORChildFileForm*>(child))
            file->CheckFileTime();
}

// Passes the current role from one child to another. Repeated reports for the same child end
// early, so Activated and Deactivated run once per real change. When the last window goes, child
// is null and only the old one is told.
void TQORAppMDIForm::SubWindowActivated(QMdiSubWindow* window)
{
    // The area reports no active window also when only the main window lost the focus; the
    // current child stays active then.
    if (!window && MDIArea_->currentSubWindow())
        return;
    auto* child = window ? qobject_cast<TQORChildMDIForm*>(window->widget()) : nullptr;
    if (child == CurrentChild_)
        return;
    // A separate copy of the pointer is used because CurrentChild_ can be reset by
    // ChildDeactivating in the meantime.
    if (TQORChildMDIForm* old = CurrentChild_)
        old->Deactivated();
    // Set before Activated is called, so that an UpdateChildActions caused by it already asks the
    // new child.
    CurrentChild_ = child;
    if (child)
        child->Activated();
    if (ChildListToolbar_ && ChildListToolbar_->isVisible())
        ChildListToolbar_->UpdateTabs();
}

// Lifts the merge only if some binding points to one of this child's own actions. If another child
// has merged its actions by then, those bindings stay.
void TQORAppMDIForm::ChildDeactivating(TQORChildMDIForm* child)
{
    bool merged = false;
    for (auto it = Bound_.cbegin(); it != Bound_.cend(); ++it)
        if (it.value() && child->ChildActionList().contains(it.value().data()))
            merged = true;
    if (merged)
        UnmergeChildActions();
    if (CurrentChild_ == child)
        CurrentChild_ = nullptr;
}

// ---- merging -------------------------------------------------------------------------------

void TQORAppMDIForm::BindChildAction(QAction* mainAction, QAction* childAction)
{
    // A main action has one target at a time: binding it again replaces the previous child action.
    Bound_.insert(mainAction, childAction);
}

// With no target the command could do nothing, so it is disabled as well. Calling this for an
// action that is not bound is allowed; remove then finds nothing.
void TQORAppMDIForm::UnbindChildAction(QAction* mainAction)
{
    mainAction->setEnabled(false);
    Bound_.remove(mainAction);
}

void TQORAppMDIForm::ExecuteChildAction(QAction* mainAction)
{
    if (QAction* child = BoundChildAction(mainAction))
        child->trigger();
}

// For an action that is not bound, value() yields an empty entry and the result is null, which
// callers take as "nothing to do".
QAction* TQORAppMDIForm::BoundChildAction(QAction* mainAction) const { return Bound_.value(mainAction).data(); }

void TQORAppMDIForm::MergeChildActions(const QList<QAction*>& childActions)
{
    // F1 is released while a child is merged, so that a child action using it does not make the
    // key ambiguous. UnmergeChildActions gives it back.
    HelpContentsAction->setShortcut(QKeySequence());
    using TNamed = std::vector<std::pair<std::string, QAction*>>;
    auto sorted = [](const QList<QAction*>& actions) {
        TNamed named;
        for (QAction* a : actions)
            named.emplace_back(a->objectName().toStdString(), a);
        // Ordinal and case-sensitive: names that differ only in letter case are different.
        std::stable_sort(named.begin(), named.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        return named;
    };
    const TNamed mains = sorted(ChildActionList_);
    const TNamed childs = sorted(childActions);
    size_t m = 0, c = 0;
    // Walks both sorted lists once. With mains FileCloseAction, FilePrintAction, FileSaveAction
    // and child actions EditCopyAction, FilePrintAction: EditCopyAction sorts first and is
    // skipped, FileCloseAction has no partner and is unbound, FilePrintAction is bound, and
    // FileSaveAction is unbound by the loop that follows. Both lists must be sorted by the same
    // comparison, or partners would be passed over.
    while (m < mains.size() && c < childs.size()) {
        const int cmp = mains[m].first.compare(childs[c].first);
        if (cmp == 0) {
            BindChildAction(mains[m].second, childs[c].second);
            ++m;
            ++c;
        } else if (cmp < 0) {
            UnbindChildAction(mains[m].second);
            ++m;
        } else {
            ++c;
        }
    }
    for (; m < mains.size(); ++m)
        UnbindChildAction(mains[m].second);
    // Binding alone does not enable an action that an earlier unbind disabled. The states are
    // copied at once instead of waiting for the next idle.
    UpdateChildActions();
}

void TQORAppMDIForm::UnmergeChildActions()
{
    HelpContentsAction->setShortcut(QKeySequence(Qt::Key_F1));
    for (QAction* action : ChildActionList_)
        UnbindChildAction(action);
}

// Copies the state of the bound child action to the main action. setChecked emits toggled but not
// triggered, so copying a check mark does not run the command. For a hidden child action only the
// visibility is taken over.
void TQORAppMDIForm::ChildActionListUpdate(QAction* mainAction)
{
    QAction* child = BoundChildAction(mainAction);
    if (!child)
        return; // unbound actions stay disabled
    mainAction->setVisible(child->isVisible());
    if (child->isVisible()) {
        mainAction->setEnabled(child->isEnabled());
        mainAction->setCheckable(child->isCheckable());
        mainAction->setChecked(child->isChecked());
    }
}

// The child refreshes its own actions first, and only then are they copied; the other way round
// the menu would lag one update behind.
void TQORAppMDIForm::UpdateChildActions()
{
    if (TQORChildMDIForm* active = CurrentChild_)
        active->UpdateChildActions();
    for (QAction* action : ChildActionList_)
        ChildActionListUpdate(action);
}

// ---- window commands -----------------------------------------------------------------------

void TQORAppMDIForm::ActivateChild(TQORChildMDIForm* child)
{
    QMdiSubWindow* sub = child ? child->SubWindow() : nullptr;
    if (!sub)
        return;
    // A minimized window is restored before it is activated, as otherwise the focus would go to a
    // mere title bar.
    if (sub->isMinimized()) {
        sub->showNormal();
        MDIArea_->setActiveSubWindow(sub);
        return;
    }
    TQORUpdatesLock lock(this);
    MDIArea_->setActiveSubWindow(sub);
    sub->raise();
}

// Steps through the order list and wraps around: with three windows, index 2 leads to 0. If the
// active child is not in the list, the index is -1 and the step leads to the first one.
void TQORAppMDIForm::ActivateNextChild()
{
    if (ChildOrder_.size() < 2)
        return;
    const int index = ChildOrder_.indexOf(ActiveChild());
    ActivateChild(ChildOrder_[index + 1 >= ChildOrder_.size() ? 0 : index + 1]);
}

void TQORAppMDIForm::ActivatePrevChild()
{
    if (ChildOrder_.size() < 2)
        return;
    const int index = ChildOrder_.indexOf(ActiveChild());
    // The test for index <= 0 covers two cases, the first window and an active child that is not
    // in the list (-1); both lead to the last one.
    ActivateChild(ChildOrder_[index <= 0 ? ChildOrder_.size() - 1 : index - 1]);
}

// Minimized windows are counted apart, because cascading and tiling need at least one window that
// is not minimized and moving between windows needs two. With one open and one minimized window,
// only arranging icons, cascading, tiling and the list are available.
void TQORAppMDIForm::UpdateWindowActions()
{
    int minimized = 0, other = 0;
    for (TQORChildMDIForm* child : MDIChildren())
        ++(child->IsMinimizedChild() ? minimized : other);
    WindowCascadeAction->setEnabled(other > 0);
    WindowTileHorizAction->setEnabled(other > 0);
    WindowTileVertAction->setEnabled(other > 0);
    WindowArrangeAction->setEnabled(minimized > 0);
    WindowPrevAction->setEnabled(other > 1);
    WindowNextAction->setEnabled(other > 1);
    WindowListAction->setEnabled(minimized + other > 0);
}

void TQORAppMDIForm::TileChildren(Qt::Orientation orientation)
{
    QList<QMdiSubWindow*> subs;
    for (TQORChildMDIForm* child : MDIChildren())
        if (QMdiSubWindow* sub = child->SubWindow(); sub && !sub->isMinimized())
            subs.append(sub);
    // The division by n below relies on at least one window being there.
    if (subs.isEmpty())
        return;
    TQORUpdatesLock lock(this);
    const QRect area = MDIArea_->viewport()->rect();
    const int n = static_cast<int>(subs.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* sub = subs[i];
        // setGeometry is meant for the normal state, so a maximized window is brought back to it
        // first.
        if (sub->isMaximized())
            sub->showNormal();
        QRect r;
        if (orientation == Qt::Horizontal) { // one row each, the full width
            // Both edges are computed from the whole height, so rounding leaves neither gap nor
            // overlap. With height 100 and three windows the edges are 0, 33, 66 and 100, which
            // gives rows of 33, 33 and 34.
            const int top = area.height() * i / n, bottom = area.height() * (i + 1) / n;
            r = QRect(0, top, area.width(), bottom - top);
        } else { // one column each, the full height
            const int left = area.width() * i / n, right = area.width() * (i + 1) / n;
            r = QRect(left, 0, right - left, area.height());
        }
        sub->setGeometry(r);
    }
}

// Lays out minimized windows from the bottom left, row by row upwards. In an area of 400x300 with
// icons of 160x30, the first two go to (0, 270) and (160, 270); the third would end at 480, so it
// starts a new row at (0, 240).
void TQORAppMDIForm::ArrangeIcons()
{
    const QRect area = MDIArea_->viewport()->rect();
    int x = 0;
    int y = area.height();
    for (TQORChildMDIForm* child : MDIChildren()) {
        QMdiSubWindow* sub = child->SubWindow();
        if (!sub || !sub->isMinimized())
            continue;
        const QSize size = sub->size();
        // The test for x > 0 lets an icon wider than the area stay at the start of its row instead
        // of leaving an empty row below it.
        if (x > 0 && x + size.width() > area.width()) {
            x = 0;
            y -= size.height();
        }
        sub->move(x, y - size.height());
        x += size.width();
    }
}

void TQORAppMDIForm::ShowWindowList() { ShowListDialog(0); }

void TQORAppMDIForm::ShowListDialog(int mode)
{
    // What is still being typed in a window counts: the list shows the window as modified and
    // offers to save it (saving all lists only the modified windows).
    for (TQORChildMDIForm* child : MDIChildren())
        child->CommitPendingEdits();
    auto form = CreateForm<TQORChildMDIListForm>(this, mode);
    form->exec();
}

// ---- window menu ---------------------------------------------------------------------------

void TQORAppMDIForm::CreateWindowMenu()
{
    WindowMenu_ = new QMenu(this);
    WindowMenu_->setObjectName(UsesViewMenu() ? "ViewMenu" : "WindowMenu");
    // The menu goes just before Help, but a help menu may exist without being on the menu bar, and
    // then this one is added at the end.
    QAction* before = HelpMenu() ? HelpMenu()->menuAction() : nullptr;
    if (before && menuBar()->actions().contains(before))
        menuBar()->insertMenu(before, WindowMenu_);
    else
        menuBar()->addMenu(WindowMenu_);
    // In the view menu variant only the toggles for the main toolbar and the status bar are
    // offered; window commands, the tab bar toggle and the list of windows are left out.
    if (!UsesViewMenu()) {
        for (QAction* action : {WindowCascadeAction, WindowTileHorizAction, WindowTileVertAction, WindowArrangeAction})
            WindowMenu_->addAction(action);
        AddMenuSeparator(WindowMenu_);
        for (QAction* action : {WindowPrevAction, WindowNextAction, WindowListAction})
            WindowMenu_->addAction(action);
    }
    if ((Statusbar() || Toolbar() || ChildListToolbar_) && !UsesViewMenu())
        AddMenuSeparator(WindowMenu_);
    if (Toolbar())
        WindowMenu_->addAction(ToolbarToggleAction);
    if (ChildListToolbar_ && !UsesViewMenu())
        WindowMenu_->addAction(ToolbarMDIChildListToggleAction);
    if (Statusbar())
        WindowMenu_->addAction(StatusbarToggleAction);
    connect(WindowMenu_, &QMenu::aboutToShow, this, [this] { WindowMenuClick(); });
    // Called again here because the menu title can only be set now that the menu exists. The
    // captions are padded after that, as SetTexts would write them over.
    SetTexts();
    PadMenuCaptions(WindowMenu_);
}

// The check marks are read from the bars themselves each time the menu opens, so they are right
// even if a bar was shown or hidden by other means than its action.
void TQORAppMDIForm::WindowMenuClick()
{
    UpdateWindowActions();
    ToolbarToggleAction->setChecked(Toolbar() && !Toolbar()->isHidden());
    ToolbarMDIChildListToggleAction->setChecked(ChildListToolbar_ && !ChildListToolbar_->isHidden());
    StatusbarToggleAction->setChecked(Statusbar() && !Statusbar()->isHidden());
    FillWindowMenuList();
}

void TQORAppMDIForm::FillWindowMenuList()
{
    for (QAction* item : WindowListItems_) {
        WindowMenu_->removeAction(item);
        // deleteLater puts the deletion off until control is back in the event loop, so an item is
        // not destroyed while its own handler is still running.
        item->deleteLater();
    }
    WindowListItems_.clear();
    if (UsesViewMenu() || !WindowMenu_)
        return;
    const QList<TQORChildMDIForm*> children = MDIChildren();
    if (children.isEmpty())
        return;
    // The separator is recorded with the items, so that the next refill removes it too and
    // separators do not pile up.
    WindowListItems_.append(AddMenuSeparator(WindowMenu_));
    TQORChildMDIForm* active = ActiveChild();
    const QString hint = T("<PLK>Przejdź do wskazywanego okna<ENU>Activate the indicated window");
    for (int i = 0; i < std::min<int>(MaxListedWindows, static_cast<int>(children.size())); ++i) {
        TQORChildMDIForm* child = children[i];
        QString title = child->windowTitle();
        title.replace('&', "&&");
        // The item may outlive its window. The guarded pointer then turns null and choosing the
        // item does nothing.
        QPointer<TQORChildMDIForm> target(child);
        // For the third window, titled "R&D", the caption is "&3 R&&D" and the number 65282. The
        // title is inserted by the last arg call, so a "%1" within it is left as it is.
        QAction* item = CreateMenuItem(WindowMenu_, QString("&%1 %2").arg(i + 1).arg(title), 65280 + i, nullptr,
                                       [this, target] {
                                           if (target)
                                               ActivateChild(target);
                                       });
        item->setObjectName(QString("WindowListItem%1").arg(i + 1));
        item->setCheckable(true);
        item->setChecked(child == active);
        item->setStatusTip(hint);
        WindowListItems_.append(item);
    }
    // With ten windows, nine are listed and this item is added. The listed items use at most 65280
    // + 8 = 65288, so 65289 does not clash; raising MaxListedWindows would make them overlap.
    if (children.size() > MaxListedWindows) {
        QAction* more = CreateMenuItem(WindowMenu_, T("<PLK>&Więcej okien...<ENU>&More windows..."), 65289, nullptr,
                                       [this] { ShowWindowList(); });
        more->setObjectName("WindowListMore");
        more->setStatusTip(T("<PLK>Pokazuje listę otwartych okien<ENU>Shows a list of open windows"));
        WindowListItems_.append(more);
    }
}

// ---- events --------------------------------------------------------------------------------

bool TQORAppMDIForm::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sits on the application and sees the events of all its objects. The conditions
    // below narrow it to Ctrl+Tab, with or without Shift, for widgets in this window and while no
    // modal dialog is open. Tab controls and editors therefore do not get this key.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        const Qt::KeyboardModifiers mods = key->modifiers();
        auto* widget = qobject_cast<QWidget*>(watched);
        if (tab && (mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) && widget && widget->window() == this &&
            !QApplication::activeModalWidget()) {
            // Qt asks with ShortcutOverride before it looks for shortcuts. Accepting it makes the
            // key arrive as an ordinary key press, so the shortcuts of WindowNextAction and
            // WindowPrevAction do not fire in addition to the step below.
            if (event->type() == QEvent::ShortcutOverride) {
                event->accept(); // the key press below is the only handling
                return true;
            }
            // Shift+Tab usually arrives as Key_Backtab, so either sign of Shift counts as going
            // back.
            if ((mods & Qt::ShiftModifier) || key->key() == Qt::Key_Backtab)
                ActivatePrevChild();
            else
                ActivateNextChild();
            return true;
        }
    }
    return TQORAppGUIForm::eventFilter(watched, event);
}

bool TQORAppMDIForm::event(QEvent* event)
{
    // Files may have been changed by other programs while this window was in the background, so
    // they are checked when it becomes active again. Activation during creation is skipped.
    if (event->type() == QEvent::WindowActivate && !IsCreating())
        CheckFileTimes();
    return TQORAppGUIForm::event(event);
}

void TQORAppMDIForm::showEvent(QShowEvent* event)
{
    TQORAppGUIForm::showEvent(event);
    // Idle updates leave out the bar while the window is not visible, so the tabs are brought up
    // to date as it appears.
    if (ChildListToolbar_ && !ChildListToolbar_->isHidden())
        ChildListToolbar_->UpdateTabs();
}

void TQORAppMDIForm::closeEvent(QCloseEvent* event)
{
    // Every child is asked first, in the order list; one refusal keeps all windows open.
    const QList<TQORChildMDIForm*> children = MDIChildren();
    // All questions come before the first window is closed. With A, B and C open and B refusing, C
    // is no longer asked and none of the three is closed.
    for (TQORChildMDIForm* child : children) {
        if (!child->CloseQuery()) {
            event->ignore();
            return;
        }
    }
    // Uses the list taken at the start, because closing may take children off ChildOrder_ while
    // the loop runs.
    for (TQORChildMDIForm* child : children)
        child->CloseWindow(false);
    TQORAppGUIForm::closeEvent(event);
}
