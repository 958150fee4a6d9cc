/*
 * Shows a set of detail pages inside a master pane, one at a time, as tabs or as a tree of
 * contents beside the page. Choosing a tab or node leads to PageActivated of its page, which
 * builds the content in UpdateContent; a language change only marks pages out of date. The tree is
 * rebuilt in a fixed order: ClearDetails, AddDetail for the pages, then EndBuild, which turns page
 * changes on again. Of the ready-made pages, one shows HTML or a local file with its resources
 * bound to a base folder, the other starts projects through handlers and the main form's recent
 * list.
 */
#include "framework/gui/master_detail.h"

#include "framework/files.h"
#include "framework/lang.h"
#include "framework/recents.h"
#include "framework/shell.h"
#include "framework/kernel.h"
#include "framework/gui/controls.h"
#include "framework/gui/app_gui_form.h"
#include "framework/gui/app_project_form.h"
#include "framework/gui/internet.h"
#include "framework/gui/recents_menu.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Gives the parent a layout without margins on the first call and reuses it later, so a second
// child lands below the first.
void Fill(QWidget* parent, QWidget* child)
{
    if (!parent->layout()) {
        auto* layout = new QVBoxLayout(parent);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    child->setParent(parent);
    parent->layout()->addWidget(child);
}

} // namespace

// Works in a single pass, so the ampersands it writes are not escaped again, but text that was
// escaped before is escaped twice. The bytes of multi-byte UTF-8 characters match no case and pass
// unchanged.
std::string EscapeHtml(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// The body goes in as markup, so plain text inside it must have been through EscapeHtml.
std::string MakeDetailPage(const std::string& body)
{
    // The program's texts are UTF-8, so the page says so.
    return "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"></head><body>" + body +
           "</body></html>";
}

// ---- detail and master ---------------------------------------------------------------------

TQORDetailPane::TQORDetailPane(QWidget* parent) : TQORPaneForm(parent) { setObjectName("QORDetailPane"); }

// The base version rebuilds the page at each activation. The flag is cleared only after
// UpdateContent, which can therefore still see whether the page was out of date.
void TQORDetailPane::PageActivated()
{
    UpdateContent();
    OutOfDate_ = false;
}

void TQORDetailPane::LanguageChanged()
{
    TQORPaneForm::LanguageChanged();
    // Nothing is rebuilt here; the mark lasts until the next activation.
    OutOfDate_ = true;
}

void TQORMasterPane::LanguageChanged()
{
    TQORPaneForm::LanguageChanged();
    for (int i = 0; i < GetDetailCount(); ++i)
        if (TQORDetailPane* detail = GetDetail(i))
            detail->LanguageChanged();
}

// ---- tabs ----------------------------------------------------------------------------------

TQORMasterTabsPane::TQORMasterTabsPane(QWidget* parent) : TQORMasterPane(parent)
{
    setObjectName("QORMasterTabsPane");
    DetailPageControl = new QTabWidget(this);
    DetailPageControl->setObjectName("DetailPageControl");
    Fill(this, DetailPageControl);
    // Fires for a change by the user as well as by SetActiveIndex. With no tab left the index is
    // -1, GetActiveDetail gives null and nothing is activated.
    connect(DetailPageControl, &QTabWidget::currentChanged, this, [this] {
        if (TQORDetailPane* detail = GetActiveDetail())
            detail->PageActivated();
    });
}

TQORDetailPane* TQORMasterTabsPane::GetActiveDetail() const { return GetDetail(GetActiveIndex()); }

int TQORMasterTabsPane::GetActiveIndex() const { return DetailPageControl->currentIndex(); }

void TQORMasterTabsPane::SetActiveIndex(int index) { DetailPageControl->setCurrentIndex(index); }

int TQORMasterTabsPane::GetDetailCount() const { return DetailPageControl->count(); }

// Each tab holds a sheet and the detail is the sheet's direct child, so the search goes one level
// deep and does not find panes nested in the detail. An index out of range gives null.
TQORDetailPane* TQORMasterTabsPane::GetDetail(int index) const
{
    QWidget* page = DetailPageControl->widget(index);
    return page ? page->findChild<TQORDetailPane*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void TQORMasterTabsPane::AddDetail(TQORDetailPane* detail, TQORDetailPane* parentDetail)
{
    (void)parentDetail;
    // Remembered so that adding a page leaves the user's tab current; the new tab goes to the end,
    // so the index stays right.
    const int active = DetailPageControl->currentIndex();
    auto* sheet = new QWidget;
    sheet->setObjectName("MasterTabSheet");
    Fill(sheet, detail);
    // Fill gives the detail a new parent, and Qt hides a widget when its parent changes.
    detail->show();
    // Without this the first tab added, which becomes current by itself, would be activated while
    // the pages are still being built.
    const QSignalBlocker block(DetailPageControl);
    DetailPageControl->addTab(sheet, Q(detail->GetPageCaption()));
    if (active >= 0)
        DetailPageControl->setCurrentIndex(active);
}

void TQORMasterTabsPane::LanguageChanged()
{
    TQORMasterPane::LanguageChanged();
    for (int i = 0; i < GetDetailCount(); ++i)
        if (TQORDetailPane* detail = GetDetail(i))
            DetailPageControl->setTabText(i, Q(detail->GetPageCaption()));
}

// ---- tree of contents ----------------------------------------------------------------------

TQORMasterTOCTreeViewPane::TQORMasterTOCTreeViewPane(QWidget* parent) : TQORMasterPane(parent)
{
    setObjectName("QORMasterTOCTreeViewPane");
    TOCSplitter = new QSplitter(Qt::Horizontal, this);
    TOCSplitter->setObjectName("TOCSplitter");
    Fill(this, TOCSplitter);
    TOCPanel = new QFrame;
    TOCPanel->setObjectName("TOCPanel");
    TOCPanel->setMinimumSize(100, 100);
    MainPanel = new QFrame;
    MainPanel->setObjectName("MainPanel");
    MainPanel->setAutoFillBackground(true);
    // The base colour gives the area the same background as a text page, also where no page covers
    // it.
    MainPanel->setBackgroundRole(QPalette::Base);
    auto* mainLayout = new QVBoxLayout(MainPanel);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    TOCSplitter->addWidget(TOCPanel);
    TOCSplitter->addWidget(MainPanel);
    // Extra width goes to the page side; the tree keeps its own when the window grows.
    TOCSplitter->setStretchFactor(1, 1);
    TOCSplitter->setSizes({217, 400});
    TOCTreeView = new QTreeWidget;
    TOCTreeView->setObjectName("TOCTreeView");
    TOCTreeView->setHeaderHidden(true);
    TOCTreeView->setRootIsDecorated(false);
    TOCTreeView->setIndentation(19);
    TOCTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Fill(TOCPanel, TOCTreeView);
    connect(TOCTreeView, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* node) { TOCTreeViewChange(node); });
}

namespace {

// The role under which a node keeps its page. It is a plain pointer that does not own the page and
// is not reset when the page is deleted.
constexpr int DetailRole = Qt::UserRole + 1;

TQORDetailPane* NodeDetail(const QTreeWidgetItem* node)
{
    return node ? qobject_cast<TQORDetailPane*>(node->data(0, DetailRole).value<QObject*>()) : nullptr;
}

// Lists a node before its children. For A with children A1 and A2, followed by B, the order is A,
// A1, A2, B, so B has index 3.
void CollectNodes(QTreeWidgetItem* node, QList<QTreeWidgetItem*>& list)
{
    list.append(node);
    for (int i = 0; i < node->childCount(); ++i)
        CollectNodes(node->child(i), list);
}

} // namespace

// Built anew on each call; the position in this list is the page index used by the other methods.
// Adding a child to an early node therefore shifts the indexes of the nodes after it.
QList<QTreeWidgetItem*> TQORMasterTOCTreeViewPane::Nodes() const
{
    QList<QTreeWidgetItem*> list;
    for (int i = 0; i < TOCTreeView->topLevelItemCount(); ++i)
        CollectNodes(TOCTreeView->topLevelItem(i), list);
    return list;
}

// Goes by CurrentNode_, the node whose page is shown, while GetActiveIndex asks the tree. The two
// can differ while page changes are switched off.
TQORDetailPane* TQORMasterTOCTreeViewPane::GetActiveDetail() const { return NodeDetail(CurrentNode_); }

// Gives -1 when the tree has no current node.
int TQORMasterTOCTreeViewPane::GetActiveIndex() const { return Nodes().indexOf(TOCTreeView->currentItem()); }

void TQORMasterTOCTreeViewPane::SetActiveIndex(int index)
{
    const QList<QTreeWidgetItem*> nodes = Nodes();
    // An index out of range is ignored and the current page stays.
    if (index >= 0 && index < nodes.size())
        TOCTreeView->setCurrentItem(nodes[index]);
}

int TQORMasterTOCTreeViewPane::GetDetailCount() const { return static_cast<int>(Nodes().size()); }

// value() gives a null node for an index out of range, which NodeDetail turns into a null page.
TQORDetailPane* TQORMasterTOCTreeViewPane::GetDetail(int index) const { return NodeDetail(Nodes().value(index)); }

// Puts the page under the node of parentDetail. A null parent, or one not found in the tree, makes
// it a top-level node.
void TQORMasterTOCTreeViewPane::AddDetail(TQORDetailPane* detail, TQORDetailPane* parentDetail)
{
    QTreeWidgetItem* parentNode = nullptr;
    if (parentDetail)
        for (QTreeWidgetItem* node : Nodes())
            if (NodeDetail(node) == parentDetail) {
                parentNode = node;
                break;
            }
    // Keeps the tree from reporting a current node while nodes are being added.
    const QSignalBlocker block(TOCTreeView);
    auto* node = parentNode ? new QTreeWidgetItem(parentNode) : new QTreeWidgetItem(TOCTreeView);
    node->setText(0, Q(detail->GetPageCaption()));
    node->setData(0, DetailRole, QVariant::fromValue<QObject*>(detail));
    // Pages share one layout, so each starts hidden and TOCTreeViewChange shows the chosen one.
    detail->hide();
    MainPanel->layout()->addWidget(detail);
}

// The order matters: page changes go off and CurrentNode_ is reset before the nodes are freed, or
// it would point to a freed node. The nodes go before the pages, since they hold plain pointers to
// them.
void TQORMasterTOCTreeViewPane::ClearDetails()
{
    ChangesEnabled_ = false;
    CurrentNode_ = nullptr;
    {
        const QSignalBlocker block(TOCTreeView);
        TOCTreeView->clear();
    }
    // Deleting works on this copied list, so the panel's own list of children may shrink
    // meanwhile. The last child goes first.
    const QList<TQORDetailPane*> details = MainPanel->findChildren<TQORDetailPane*>(QString(), Qt::FindDirectChildrenOnly);
    for (auto it = details.crbegin(); it != details.crend(); ++it)
        delete *it;
}

void TQORMasterTOCTreeViewPane::EndBuild()
{
    TOCTreeView->expandAll();
    // Has to be set before the first node is chosen, as TOCTreeViewChange returns at once without
    // it.
    ChangesEnabled_ = true;
    if (TOCTreeView->topLevelItemCount() > 0) {
        QTreeWidgetItem* first = TOCTreeView->topLevelItem(0);
        // Setting the node that is already current emits no signal, so the handler is called
        // directly in that case; otherwise the signal calls it.
        if (TOCTreeView->currentItem() == first)
            TOCTreeViewChange(first);
        else
            TOCTreeView->setCurrentItem(first);
    }
}

void TQORMasterTOCTreeViewPane::TOCTreeViewChange(QTreeWidgetItem* node)
{
    // A repeated call for the shown node does nothing, so its page is not activated again.
    if (!ChangesEnabled_ || !node || node == CurrentNode_)
        return;
    TQORDetailPane* detail = NodeDetail(node);
    {
        // The new page is shown before the old one is hidden, both under the lock. The lock ends
        // with this block, before events are processed.
        TQORUpdatesLock lock(this);
        if (detail)
            detail->show();
        if (TQORDetailPane* old = NodeDetail(CurrentNode_))
            old->hide();
    }
    // Set before events run, so that a change of node arriving among them hides the right page.
    CurrentNode_ = node;
    // The events processed may rebuild the pages (a survey opening or closing meanwhile): the
    // page is activated only when it is still there and still current.
    const QPointer<TQORDetailPane> shown(detail);
    QCoreApplication::processEvents();
    // Say the user picks B while the events for A run: the inner call shows and activates B and
    // leaves CurrentNode_ at B, so A, hidden by now, is not activated here.
    if (shown && CurrentNode_ == node)
        shown->PageActivated();
}

// Nodes keep a copy of the caption, so it has to be fetched again in the new language.
void TQORMasterTOCTreeViewPane::LanguageChanged()
{
    TQORMasterPane::LanguageChanged();
    for (QTreeWidgetItem* node : Nodes())
        if (TQORDetailPane* detail = NodeDetail(node))
            node->setText(0, Q(detail->GetPageCaption()));
}

// ---- browser -------------------------------------------------------------------------------

TQORPageBrowser::TQORPageBrowser(QWidget* parent) : QTextBrowser(parent)
{
    setObjectName("WebBrowser");
    // The browser must not follow links by itself; they all arrive in LinkClicked, which decides
    // what is opened.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &TQORPageBrowser::LinkClicked);
}

// The canonical path has links and ".." resolved and is empty for a folder that does not exist.
// With an empty base folder LocalTarget accepts nothing.
void TQORPageBrowser::SetBaseFolder(const QString& folder)
{
    BaseFolder_ = folder.isEmpty() ? QString() : QFileInfo(folder).canonicalFilePath();
}

// Turns a link into a real file path, or into an empty string when it is not a file inside the
// base folder. With the base /docs/a, "img/x.png" gives /docs/a/img/x.png if that file exists,
// while "../b.png" leads to /docs/b.png and is refused.
QString TQORPageBrowser::LocalTarget(const QUrl& url) const
{
    if (BaseFolder_.isEmpty())
        return {};
    QString path;
    if (url.scheme() == "file")
        path = url.toLocalFile();
    else if (url.scheme().isEmpty())
        path = QDir(BaseFolder_).filePath(url.path());
    else
        return {};
    // Resolved before the comparison, so that a symbolic link or ".." counts by where it really
    // leads. A missing file gives an empty path.
    const QString real = QFileInfo(path).canonicalFilePath();
    if (real.isEmpty() || !IsPathInsideFolder(real.toStdString(), BaseFolder_.toStdString()))
        return {};
    return real;
}

// Images, style sheets and the page set by setSource are all loaded through here, so the base
// folder has to be set before the page is. A refused resource comes back empty.
QVariant TQORPageBrowser::loadResource(int type, const QUrl& name)
{
    const QString local = LocalTarget(name);
    if (local.isEmpty())
        return {};
    return QTextBrowser::loadResource(type, QUrl::fromLocalFile(local));
}

void TQORPageBrowser::LinkClicked(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == "http" || scheme == "https" || scheme == "mailto") {
        ShellOpen(url.toString().toStdString());
        return;
    }
    // Other schemes and files outside the base folder give an empty target, and the click has no
    // effect.
    const QString local = LocalTarget(url);
    if (!local.isEmpty())
        ShellOpen(local.toStdString()); // asks before a document is opened
}

TQORDetailBrowserPane::TQORDetailBrowserPane(QWidget* parent) : TQORDetailPane(parent)
{
    setObjectName("QORDetailBrowserPane");
    setMinimumSize(100, 100);
    WebBrowser = new TQORPageBrowser(this);
    Fill(this, WebBrowser);
}

// Only stores the values; the browser changes at the next UpdateContent, and the location counts
// only while GetHtmlText gives nothing.
void TQORDetailBrowserPane::SetLocation(const std::string& location, bool openExternally, bool localFile)
{
    Location_ = location;
    OpenExternally_ = openExternally;
    LocalFile_ = localFile;
}

void TQORDetailBrowserPane::SetHtmlText(const std::string& text) { HtmlText_ = text; }

void TQORDetailBrowserPane::SetBaseFolder(const std::string& folder) { BaseFolder_ = folder; }

// Without a base folder each file passes and its existence is not looked at. With one, the file
// must exist and lie inside; the error code keeps exists from throwing.
bool TQORDetailBrowserPane::InsideBaseFolder(const std::string& file) const
{
    if (BaseFolder_.empty())
        return true;
    std::error_code ec;
    return fs::exists(fs::path(file), ec) && IsPathInsideFolder(file, BaseFolder_);
}

void TQORDetailBrowserPane::PageActivated()
{
    // A page that is up to date is left as it is, so returning to it keeps the scroll position and
    // does not open an external document again.
    if (OutOfDate_)
        TQORDetailPane::PageActivated();
}

// Takes the HTML text first and the location only when there is none; with both empty the browser
// keeps what it shows.
void TQORDetailBrowserPane::UpdateContent()
{
    std::string html = GetHtmlText();
    if (!html.empty()) {
        // MakeDetailPage adds an html tag of its own, so the six characters of a leading one are
        // cut. It is recognised only in lower case at the very start.
        if (html.rfind("<html>", 0) == 0)
            html.erase(0, 6);
        WebBrowser->SetBaseFolder(Q(BaseFolder_));
        LoadHtmlString(WebBrowser, MakeDetailPage(html));
        return;
    }
    std::string location = GetLocation();
    if (location.empty())
        return;
    if (LocalFile_) {
        // The checks below need the expanded name, and the message shows it too.
        location = ExpandRecentFileName(location);
        if (!fs::is_regular_file(fs::path(location)) || !InsideBaseFolder(location)) {
            LoadHtmlString(WebBrowser,
                           MakeDetailPage("<font size=1>" +
                                          FillPlaceholders(Tr("<PLK><b>Błąd!</b><br><br>Pliku<br>\"%s\"<br>nie "
                                                              "znaleziono.<ENU><b>Error!</b><br><br>File<br>\"%s\"<br>not "
                                                              "found."),
                                                           {EscapeHtml(location)})));
            return;
        }
    }
    // Opened outside, the document leaves the pane's own content unchanged. A local file has
    // passed the checks above by now.
    if (OpenExternally_) {
        ShellOpen(location);
        QCoreApplication::processEvents();
        return;
    }
    if (LocalFile_) {
        const QFileInfo file(Q(location));
        // The file's own folder becomes the base, so pictures beside it load. Set first, because
        // setSource already asks loadResource for the page itself.
        WebBrowser->SetBaseFolder(file.absolutePath());
        WebBrowser->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
    } else if (const QUrl url(Q(location)); url.scheme() == "http" || url.scheme() == "https") {
        // A web address opens in the system browser; the pane shows no remote pages.
        ShellOpen(location);
    }
    QCoreApplication::processEvents();
}

void TQORDetailBrowserPane::LanguageChanged()
{
    TQORDetailPane::LanguageChanged();
    // The text in the old language goes at once; the new one comes with the next activation, as
    // the page was just marked out of date.
    WebBrowser->clear();
}

// ---- welcome -------------------------------------------------------------------------------

namespace {

// Looked up on each use and not kept, because the main form may be missing; callers must expect
// null.
TQORRecents_Handler* MainRecents()
{
    TQORAppGUIForm* main = GetMainGUIForm();
    return main ? main->Recents() : nullptr;
}

} // namespace

TQORDetailWelcomePane::TQORDetailWelcomePane(QWidget* parent) : TQORDetailPane(parent)
{
    setObjectName("QORDetailWelcomePane");
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(4);
    // Link labels take rich text and the mouse; the others show their text literally and wrap it.
    auto label = [&](const char* name, bool link) {
        auto* l = new QLabel(this);
        l->setObjectName(name);
        l->setTextFormat(link ? Qt::RichText : Qt::PlainText);
        l->setWordWrap(!link);
        if (link) {
            l->setCursor(Qt::PointingHandCursor);
            l->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        }
        layout->addWidget(l);
        return l;
    };
    // The gap below a link's info belongs to the info, so that a hidden link leaves no room.
    ProjectNewLinkLabel = label("ProjectNewLinkLabel", true);
    ProjectNewInfoLabel = label("ProjectNewInfoLabel", false);
    ProjectNewInfoLabel->setContentsMargins(0, 0, 0, 8);
    ProjectOpenLinkLabel = label("ProjectOpenLinkLabel", true);
    ProjectOpenInfoLabel = label("ProjectOpenInfoLabel", false);
    ProjectOpenInfoLabel->setContentsMargins(0, 0, 0, 8);
    // A heading despite its name: plain and bold, with nothing to click.
    ProjectRecentLinkLabel = label("ProjectRecentLinkLabel", false);
    QFont bold = ProjectRecentLinkLabel->font();
    bold.setBold(true);
    ProjectRecentLinkLabel->setFont(bold);
    ProjectRecentInfoLabel = label("ProjectRecentInfoLabel", false);
    ProjectRecentListBox = new QListWidget(this);
    ProjectRecentListBox->setObjectName("ProjectRecentListBox");
    ProjectRecentListBox->installEventFilter(this);
    layout->addWidget(ProjectRecentListBox);
    layout->addSpacing(8);
    ProjectImportLinkLabel = label("ProjectImportLinkLabel", true);
    ProjectImportInfoLabel = label("ProjectImportInfoLabel", false);
    ProjectImportInfoLabel->setContentsMargins(0, 0, 0, 8);
    DemoLabel = label("DemoLabel", false);
    DemoLabel->setFont(bold);
    DemoLabel->setStyleSheet("color: maroon");
    layout->addStretch(1);

    // Run with the handler as it is at the time of the click, so one assigned after construction
    // works, and an empty one is skipped.
    auto run = [this](const THandler& handler) {
        if (handler)
            handler(*this);
    };
    connect(ProjectNewLinkLabel, &QLabel::linkActivated, this, [this, run] { run(OnProjectNew); });
    connect(ProjectOpenLinkLabel, &QLabel::linkActivated, this, [this, run] { run(OnProjectOpen); });
    connect(ProjectImportLinkLabel, &QLabel::linkActivated, this, [this, run] { run(OnProjectImport); });
    connect(ProjectRecentListBox, &QListWidget::itemDoubleClicked, this, [this] { ChooseSelected(); });
    // Links whose handlers are still empty are hidden for now; showEvent repeats this call and
    // picks up handlers set since.
    UpdateLayout();
}

TQORDetailWelcomePane::~TQORDetailWelcomePane()
{
    // Removes the callback only if showEvent has set one, and only if the recent list can still be
    // reached.
    if (Installed_)
        if (TQORRecents_Handler* recents = MainRecents())
            recents->SetOnChange({});
}

std::string TQORDetailWelcomePane::GetPageCaption() const { return Tr("<PLK>Witamy<ENU>Welcome"); }

void TQORDetailWelcomePane::SetTexts()
{
    TQORDetailPane::SetTexts();
    auto link = [](QLabel* l, const char* text) {
        // The target "#" merely makes the label emit linkActivated, whose argument is ignored. Tr
        // must run before the escaping, since its language marks contain angle brackets.
        l->setText("<a href=\"#\">" + Q(EscapeHtml(Tr(text))) + "</a>");
    };
    link(ProjectNewLinkLabel, "<PLK>Nowy projekt<ENU>New project");
    ProjectNewInfoLabel->setText(Q(Tr("<PLK>Utwórz nowy projekt.<ENU>Create a new project.")));
    link(ProjectOpenLinkLabel, "<PLK>Otwórz projekt<ENU>Open project");
    ProjectOpenInfoLabel->setText(Q(Tr("<PLK>Otwórz plik projektu.<ENU>Open a project file.")));
    ProjectRecentLinkLabel->setText(Q(Tr("<PLK>Ostatnio otwierane projekty<ENU>Recently opened projects")));
    ProjectRecentInfoLabel->setText(Q(Tr("<PLK>Kliknij podwójnie na jeden z ostatnio otwieranych projektów aby go "
                                         "otworzyć.<ENU>Double click on one of the recently opened projects to open it.")));
    link(ProjectImportLinkLabel, "<PLK>Importuj projekt<ENU>Import project");
    ProjectImportInfoLabel->setText(Q(Tr("<PLK>Importuj projekt.<ENU>Import a project.")));
}

// A link and its info text appear only when there is a handler to run.
void TQORDetailWelcomePane::UpdateLayout()
{
    ProjectNewLinkLabel->setVisible(bool(OnProjectNew));
    ProjectNewInfoLabel->setVisible(bool(OnProjectNew));
    ProjectOpenLinkLabel->setVisible(bool(OnProjectOpen));
    ProjectOpenInfoLabel->setVisible(bool(OnProjectOpen));
    ProjectImportLinkLabel->setVisible(bool(OnProjectImport));
    ProjectImportInfoLabel->setVisible(bool(OnProjectImport));
    DemoLabel->setVisible(IsDemoNoticeShown());
}

// Also the callback for changes of the recent list, so it may run at moments this page did not
// choose. Without a main form the list is emptied.
void TQORDetailWelcomePane::FillRecentList()
{
    if (TQORRecents_Handler* recents = MainRecents())
        FillRecentsListBox(ProjectRecentListBox, *recents, GetRecentsLevel());
    else
        ProjectRecentListBox->clear();
}

void TQORDetailWelcomePane::showEvent(QShowEvent* event)
{
    TQORDetailPane::showEvent(event);
    UpdateLayout();
    if (TQORRecents_Handler* recents = MainRecents()) {
        // The guarded pointer turns null when the page is deleted, so a late callback does
        // nothing.
        QPointer<TQORDetailWelcomePane> self(this);
        recents->SetOnChange([self](TQORRecents_Handler&) {
            if (self)
                self->FillRecentList();
        });
        Installed_ = true;
    }
    // The callback reports later changes only, so the first filling is done here.
    FillRecentList();
}

bool TQORDetailWelcomePane::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ProjectRecentListBox && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return is the main key and Enter the one on the keypad. Returning true keeps the key
        // from the list itself.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ChooseSelected();
            return true;
        }
    }
    return TQORDetailPane::eventFilter(watched, event);
}

void TQORDetailWelcomePane::ChooseSelected()
{
    QListWidgetItem* item = ProjectRecentListBox->currentItem();
    // A list can have a current row that is not selected; such a row does not count as chosen.
    if (!item || !item->isSelected())
        return;
    const QString file = item->data(QORRecentFileRole).toString();
    if (file.isEmpty())
        return;
    ChosenFile_ = file.toStdString();
    // Opened after the list's event has returned.
    QMetaObject::invokeMethod(this, [this] {
        // Taken and emptied in one step. If two choices are queued before either runs, the first
        // call opens the latest file and the second finds an empty name. The local copy also stays
        // valid if opening the project changes this page.
        const std::string chosen = std::exchange(ChosenFile_, std::string());
        if (!chosen.empty())
            OpenRecentEntry(chosen);
    }, Qt::QueuedConnection);
}

void TQORDetailWelcomePane::OpenRecentEntry(const std::string& fileName)
{
    // A main form of another kind, or none at all, makes the cast null and the choice has no
    // effect.
    if (auto* main = dynamic_cast<TQORAppProjectForm*>(GetMainGUIForm()))
        main->OpenProject(fileName);
}
