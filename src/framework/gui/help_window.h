#pragma once
// The help window: the per-language HTML help pages in one non-modal browser window.
//
// Pages are read only from the help folder: links and pictures that lead outside it are not
// followed, web and mail addresses go to the desktop's programs.
#include <QTextBrowser>
#include <QWidget>

class QLineEdit;

class TQORHelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit TQORHelpBrowser(QWidget* parent = nullptr);

    void SetFolder(const QString& folder);
    const QString& Folder() const { return Folder_; }
    // The canonical path of a page or picture inside the help folder; empty for anything else.
    QString InsideFolder(const QUrl& url) const;

    QVariant loadResource(int type, const QUrl& name) override;

private:
    void FollowLink(const QUrl& url);

    QString Folder_;
};

class TQORHelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit TQORHelpWindow(QWidget* parent = nullptr);

    void SetFolder(const QString& folder);
    QString Folder() const { return Browser_->Folder(); }
    TQORHelpBrowser* Browser() const { return Browser_; }

    // "index.html".
    bool ShowContents();
    // The page "<keyword>.html", its name matched without regard to case.
    bool ShowKeyword(const QString& keyword);
    // A list of every page by its title.
    void ShowIndex();
    // The pages whose text contains the words (without regard to case); an empty text shows
    // the search field.
    void ShowSearch(const QString& text = QString());
    // The page now shown (its file name), empty for the generated lists.
    QString CurrentPage() const;

private:
    bool ShowFile(const QString& fileName);
    QStringList Pages() const;

    TQORHelpBrowser* Browser_;
    QLineEdit* SearchEdit_;
};
