/*
 * Shows HTML pages from one folder in a text browser, under a bar that offers the contents page, a
 * generated index and a word search. Followed links, pictures and the window's own page requests
 * go through InsideFolder, which turns a URL into a canonical path, or into an empty string that
 * callers treat as a refusal. The folder has to be set first, as until then no page resolves and
 * the lists come out empty. Index and search results are HTML built in memory, whose links are
 * bare file names that return through FollowLink when clicked.
 */
#include "framework/gui/help_window.h"

#include "framework/files.h"
#include "framework/lang.h"
#include "framework/shell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Looks for the title in the first 64 KiB only. A missing or blank title, or an unreadable file,
// falls back to the file name without its last extension, so "intro.html" gives "intro".
QString PageTitle(const QString& path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QString text = QString::fromUtf8(file.read(64 * 1024));
        const QRegularExpressionMatch m =
            QRegularExpression("<title>(.*?)</title>", QRegularExpression::CaseInsensitiveOption |
                                                           QRegularExpression::DotMatchesEverythingOption)
                .match(text);
        if (m.hasMatch() && !m.captured(1).trimmed().isEmpty())
            return m.captured(1).trimmed();
    }
    return QFileInfo(path).completeBaseName();
}

// Parsing the page as a document drops the tags and decodes the entities, so a search sees the
// words a reader sees. An unreadable file gives an empty text, which contains no search word.
QString PlainText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QTextDocument document;
    document.setHtml(QString::fromUtf8(file.readAll()));
    return document.toPlainText();
}

} // namespace

// ---- the browser ---------------------------------------------------------------------------

TQORHelpBrowser::TQORHelpBrowser(QWidget* parent) : QTextBrowser(parent)
{
    setObjectName("HelpBrowser");
    // With link opening off, a click only emits anchorClicked, which leaves FollowLink to decide
    // what happens.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &TQORHelpBrowser::FollowLink);
}

void TQORHelpBrowser::SetFolder(const QString& folder)
{
    // A folder that does not exist has an empty canonical path and so counts as no folder at all.
    Folder_ = folder.isEmpty() ? QString() : QFileInfo(folder).canonicalFilePath();
    setSearchPaths(Folder_.isEmpty() ? QStringList() : QStringList{Folder_});
}

QString TQORHelpBrowser::InsideFolder(const QUrl& url) const
{
    if (Folder_.isEmpty())
        return {};
    QString path;
    if (url.isLocalFile())
        path = url.toLocalFile();
    else if (url.scheme().isEmpty())
        path = url.path();
    else
        return {};
    // A relative link starts from the folder of the current source: "b.html" on a page in "sub"
    // means "sub/b.html". The help folder is the base when the source is not a local file.
    if (QFileInfo(path).isRelative()) {
        const QUrl current = source();
        const QString base = current.isLocalFile() ? QFileInfo(current.toLocalFile()).absolutePath() : Folder_;
        path = QDir(base).filePath(path);
    }
    // Links and ".." are resolved before the folder check, so a path is judged by where it really
    // ends. A missing file has an empty canonical path and is refused here.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty() || !QFileInfo(canonical).isFile())
        return {};
    if (!IsPathInsideFolder(canonical.toStdString(), Folder_.toStdString()))
        return {};
    return canonical;
}

QVariant TQORHelpBrowser::loadResource(int type, const QUrl& name)
{
    // Only what lies inside the help folder, never a file elsewhere on the disk.
    const QString path = InsideFolder(name);
    if (path.isEmpty())
        return {};
    return QTextBrowser::loadResource(type, QUrl::fromLocalFile(path));
}

void TQORHelpBrowser::FollowLink(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == "http" || scheme == "https" || scheme == "mailto") {
        ShellOpen(url.toString().toStdString());
        return;
    }
    // A link such as "#top" scrolls within the current text. It must be caught before
    // InsideFolder, where its empty path would resolve to a folder and be refused.
    if (url.path().isEmpty() && url.hasFragment()) {
        scrollToAnchor(url.fragment());
        return;
    }
    const QString path = InsideFolder(url);
    if (path.isEmpty())
        return;
    // The resolved path carries no fragment, so it is copied over to open "b.html#use" at its
    // anchor.
    QUrl target = QUrl::fromLocalFile(path);
    target.setFragment(url.fragment());
    setSource(target);
}

// ---- the window ----------------------------------------------------------------------------

TQORHelpWindow::TQORHelpWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName("HelpWindow");
    resize(760, 560);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto* contents = new QPushButton(this);
    contents->setObjectName("HelpContentsButton");
    contents->setText(QString::fromStdString(Tr("<PLK>Spis treści<ENU>Contents")));
    auto* index = new QPushButton(this);
    index->setObjectName("HelpIndexButton");
    index->setText(QString::fromStdString(Tr("<PLK>Indeks<ENU>Index")));
    SearchEdit_ = new QLineEdit(this);
    SearchEdit_->setObjectName("HelpSearchEdit");
    SearchEdit_->setClearButtonEnabled(true);
    bar->addWidget(contents);
    bar->addWidget(index);
    bar->addWidget(SearchEdit_, 1);
    layout->addLayout(bar);
    Browser_ = new TQORHelpBrowser(this);
    layout->addWidget(Browser_, 1);
    connect(contents, &QPushButton::clicked, this, [this] { ShowContents(); });
    connect(index, &QPushButton::clicked, this, &TQORHelpWindow::ShowIndex);
    connect(SearchEdit_, &QLineEdit::returnPressed, this, [this] { ShowSearch(SearchEdit_->text()); });
}

void TQORHelpWindow::SetFolder(const QString& folder) { Browser_->SetFolder(folder); }

QStringList TQORHelpWindow::Pages() const
{
    // An empty path would make QDir list the working directory.
    if (Folder().isEmpty())
        return {};
    QStringList pages = QDir(Folder()).entryList({"*.html", "*.htm"}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    return pages;
}

bool TQORHelpWindow::ShowFile(const QString& fileName)
{
    const QString path = Browser_->InsideFolder(QUrl::fromLocalFile(QDir(Folder()).filePath(fileName)));
    if (path.isEmpty())
        return false;
    Browser_->setSource(QUrl::fromLocalFile(path));
    return true;
}

bool TQORHelpWindow::ShowContents() { return ShowFile("index.html"); }

// Searching the listed names lets "Intro" find "intro.html" on a case-sensitive file system too,
// since ShowFile then gets the name as it is on disk. Pages ending in ".htm" are not matched.
bool TQORHelpWindow::ShowKeyword(const QString& keyword)
{
    const QString wanted = keyword + ".html";
    for (const QString& page : Pages())
        if (page.compare(wanted, Qt::CaseInsensitive) == 0)
            return ShowFile(page);
    return false;
}

void TQORHelpWindow::ShowIndex()
{
    QString html = "<html><body><h2>" + QString::fromStdString(Tr("<PLK>Indeks<ENU>Index")).toHtmlEscaped() + "</h2><ul>";
    QList<QPair<QString, QString>> entries;
    for (const QString& page : Pages())
        entries.append({PageTitle(QDir(Folder()).filePath(page)), page});
    // Pages come sorted by file name, so they are sorted again by the title shown.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.first.compare(b.first, Qt::CaseInsensitive) < 0; });
    for (const auto& [title, page] : entries)
        html += "<li><a href=\"" + page.toHtmlEscaped() + "\">" + title.toHtmlEscaped() + "</a></li>";
    html += "</ul></body></html>";
    Browser_->clearHistory();
    Browser_->setHtml(html);
}

void TQORHelpWindow::ShowSearch(const QString& text)
{
    // Setting the text does not emit returnPressed, so this cannot start the search again.
    SearchEdit_->setText(text);
    SearchEdit_->setFocus();
    if (text.trimmed().isEmpty())
        return;
    // Simplifying first trims the ends and collapses runs of blanks, so the split yields no empty
    // words: " print  page " gives "print" and "page".
    const QStringList words = text.simplified().split(' ');
    QString html = "<html><body><h2>" + text.toHtmlEscaped() + "</h2><ul>";
    int found = 0;
    for (const QString& page : Pages()) {
        const QString path = QDir(Folder()).filePath(page);
        const QString plain = PlainText(path);
        // A page must contain every word, in any order and also as part of a longer word: "page"
        // is found in "pages".
        bool all = true;
        for (const QString& word : words)
            all = all && plain.contains(word, Qt::CaseInsensitive);
        if (!all)
            continue;
        ++found;
        html += "<li><a href=\"" + page.toHtmlEscaped() + "\">" + PageTitle(path).toHtmlEscaped() + "</a></li>";
    }
    html += "</ul>";
    if (found == 0)
        html += "<p>-</p>";
    html += "</body></html>";
    Browser_->setHtml(html);
}

QString TQORHelpWindow::CurrentPage() const
{
    const QUrl source = Browser_->source();
    return source.isLocalFile() ? QFileInfo(source.toLocalFile()).fileName() : QString();
}
