#pragma once
// Windows made of pages: a master pane shows one detail pane at a time, as tabs
// (TQORMasterTabsPane) or beside a tree of contents (TQORMasterTOCTreeViewPane). A detail
// refreshes its content when it becomes the active page after it went out of date (created,
// language switched). TQORDetailBrowserPane shows HTML text, a local page or an address.
#include "framework/gui/pane.h"

#include <QTextBrowser>

#include <functional>
#include <string>

class QLabel;
class QListWidget;
class QSplitter;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

class TQORDetailPane : public TQORPaneForm {
    Q_OBJECT
public:
    explicit TQORDetailPane(QWidget* parent = nullptr);

    virtual std::string GetPageCaption() const { return {}; }
    virtual void UpdateContent() {}
    // UpdateContent, then the content is up to date.
    virtual void PageActivated();
    void LanguageChanged() override;

    bool ContentOutOfDate() const { return OutOfDate_; }

protected:
    bool OutOfDate_ = true;
};

class TQORMasterPane : public TQORPaneForm {
    Q_OBJECT
public:
    explicit TQORMasterPane(QWidget* parent = nullptr) : TQORPaneForm(parent) {}

    virtual TQORDetailPane* GetActiveDetail() const = 0;
    virtual int GetActiveIndex() const = 0;
    virtual void SetActiveIndex(int index) = 0;
    virtual int GetDetailCount() const = 0;
    virtual TQORDetailPane* GetDetail(int index) const = 0;
    virtual void AddDetail(TQORDetailPane* detail, TQORDetailPane* parentDetail = nullptr) = 0;
    // The base steps, then every detail's.
    void LanguageChanged() override;
};

class TQORMasterTabsPane : public TQORMasterPane {
    Q_OBJECT
public:
    explicit TQORMasterTabsPane(QWidget* parent = nullptr);

    TQORDetailPane* GetActiveDetail() const override;
    int GetActiveIndex() const override;
    void SetActiveIndex(int index) override;
    int GetDetailCount() const override;
    TQORDetailPane* GetDetail(int index) const override;
    // A new tab holding the detail; the active tab stays active.
    void AddDetail(TQORDetailPane* detail, TQORDetailPane* parentDetail = nullptr) override;
    void LanguageChanged() override;

    QTabWidget* DetailPageControl;
};

class TQORMasterTOCTreeViewPane : public TQORMasterPane {
    Q_OBJECT
public:
    explicit TQORMasterTOCTreeViewPane(QWidget* parent = nullptr);

    TQORDetailPane* GetActiveDetail() const override;
    int GetActiveIndex() const override;
    void SetActiveIndex(int index) override;
    int GetDetailCount() const override;
    TQORDetailPane* GetDetail(int index) const override;
    // A node under the parent detail's node (top level without one); the detail stays hidden.
    void AddDetail(TQORDetailPane* detail, TQORDetailPane* parentDetail = nullptr) override;
    void LanguageChanged() override;
    // Empties the tree and frees every detail.
    void ClearDetails();
    // Expands every node, lets selections take effect and selects the first node.
    void EndBuild();

    QFrame* TOCPanel;
    QSplitter* TOCSplitter;
    QFrame* MainPanel;
    QTreeWidget* TOCTreeView;

private:
    void TOCTreeViewChange(QTreeWidgetItem* node);
    QList<QTreeWidgetItem*> Nodes() const;

    QTreeWidgetItem* CurrentNode_ = nullptr;
    bool ChangesEnabled_ = false;
};

// The browser of a detail page: pictures and styles load only from inside the page's folder;
// a clicked link goes to the desktop only when it is a web or mail address or a document inside
// that folder (the desktop opener asks first); anything else is refused.
class TQORPageBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit TQORPageBrowser(QWidget* parent = nullptr);

    // The folder that local pictures and links must lie in; none: no local file at all.
    void SetBaseFolder(const QString& folder);
    const QString& BaseFolder() const { return BaseFolder_; }
    // The local file a reference names when it lies inside the base folder, else empty.
    QString LocalTarget(const QUrl& url) const;

    QVariant loadResource(int type, const QUrl& name) override;

private:
    void LinkClicked(const QUrl& url);

    QString BaseFolder_;
};

class TQORDetailBrowserPane : public TQORDetailPane {
    Q_OBJECT
public:
    explicit TQORDetailBrowserPane(QWidget* parent = nullptr);

    // A local file shows only when it lies inside the base folder (when one is set); any
    // other shows the not-found page.
    void SetLocation(const std::string& location, bool openExternally, bool localFile);
    void SetHtmlText(const std::string& text);
    // The folder of the HTML text's pictures and links, and the folder a local location
    // must lie in.
    void SetBaseFolder(const std::string& folder);
    // Whether the file lies inside the base folder (links resolved); true without one.
    bool InsideBaseFolder(const std::string& file) const;
    virtual std::string GetLocation() const { return Location_; }
    virtual std::string GetHtmlText() const { return HtmlText_; }

    // Shows the HTML text, else the location (see the class comment of TQORPageBrowser).
    void UpdateContent() override;
    // Refreshes only when out of date.
    void PageActivated() override;
    void LanguageChanged() override;

    TQORPageBrowser* WebBrowser;

private:
    std::string Location_;
    std::string HtmlText_;
    std::string BaseFolder_;
    bool OpenExternally_ = false;
    bool LocalFile_ = false;
};

// The welcome page: links for a new, an opened and an imported project (each shown only when
// its handler is set) and the list of recent projects, which opens an entry on a double click
// or Enter once the list's event has returned.
class TQORDetailWelcomePane : public TQORDetailPane {
    Q_OBJECT
public:
    using THandler = std::function<void(TQORDetailWelcomePane&)>;

    explicit TQORDetailWelcomePane(QWidget* parent = nullptr);
    // Takes its routine out of the recent-files handler, always.
    ~TQORDetailWelcomePane() override;

    std::string GetPageCaption() const override;
    void SetTexts() override;
    // The recent-files level listed: 0, the projects.
    virtual int GetRecentsLevel() const { return 0; }
    // Opens the chosen project in the main window.
    virtual void OpenRecentEntry(const std::string& fileName);
    virtual bool IsDemoNoticeShown() const { return false; }
    // Shows the links of the set handlers and fills the list from the recent files.
    void UpdateLayout();
    void FillRecentList();

    THandler OnProjectNew;
    THandler OnProjectOpen;
    THandler OnProjectImport;

    QLabel* ProjectNewLinkLabel;
    QLabel* ProjectNewInfoLabel;
    QLabel* ProjectOpenLinkLabel;
    QLabel* ProjectOpenInfoLabel;
    QLabel* ProjectRecentLinkLabel;
    QLabel* ProjectRecentInfoLabel;
    QLabel* ProjectImportLinkLabel;
    QLabel* ProjectImportInfoLabel;
    QLabel* DemoLabel;
    QListWidget* ProjectRecentListBox;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ChooseSelected();

    std::string ChosenFile_;
    bool Installed_ = false;
};

// The page frame around HTML text: a UTF-8 document.
std::string MakeDetailPage(const std::string& body);
// The text with "&", "<", ">" and the quotation mark written as entities.
std::string EscapeHtml(const std::string& text);
