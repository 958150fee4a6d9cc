/*
 * Tests the panes that switch between details, by tabs or by a tree, and two kinds of detail: the
 * browser page and the welcome page. A detail is refreshed when it is activated while out of date,
 * so small subclasses count the calls of UpdateContent to catch missing or repeated refreshes. The
 * browser and welcome tests share a fixture with a temporary folder and a shell opener that only
 * records its targets, so no link reaches the desktop.
 */
#include "framework/gui/master_detail.h"

#include "framework/gui/app_gui_form.h"

#include "framework/shell.h"
#include "framework/prompt.h"
#include "support/lang_fixture.h"

#include <QApplication>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QLabel>
#include <QListWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// A detail that counts its updates.
class TCountingDetail : public TQORDetailPane {
public:
    explicit TCountingDetail(std::string caption) : Caption(std::move(caption)) {}
    std::string GetPageCaption() const override { return Caption; }
    void UpdateContent() override { ++Updates; }
    std::string Caption;
    int Updates = 0;
};

// Counts the refreshes and still passes each one on, so the real page is loaded and its text can
// be checked.
class TCountingBrowser : public TQORDetailBrowserPane {
public:
    void UpdateContent() override
    {
        ++Updates;
        TQORDetailBrowserPane::UpdateContent();
    }
    int Updates = 0;
};

} // namespace

TEST(MasterDetailTest, AddingATabKeepsTheActiveTab)
{
    TQORMasterTabsPane master;
    auto* first = new TCountingDetail("First");
    auto* second = new TCountingDetail("Second");
    master.AddDetail(first);
    master.SetActiveIndex(0);
    master.AddDetail(second);
    EXPECT_EQ(master.GetActiveIndex(), 0);
    EXPECT_EQ(master.GetActiveDetail(), first);
    EXPECT_EQ(master.GetDetailCount(), 2);
    EXPECT_EQ(master.DetailPageControl->tabText(1), "Second");
    master.SetActiveIndex(1);
    // Activating the tab refreshes it exactly once and clears its out-of-date mark.
    EXPECT_EQ(second->Updates, 1);
    EXPECT_FALSE(second->ContentOutOfDate());
    // The first tab is not the active one now, so the language change has to mark it for a later
    // refresh.
    master.LanguageChanged();
    EXPECT_TRUE(first->ContentOutOfDate());
}

TEST(MasterDetailTest, TheTreeShowsNothingUntilEndBuildThenTheFirstDetailOnce)
{
    TQORMasterTOCTreeViewPane master;
    master.resize(600, 400);
    master.show();
    auto* top = new TCountingDetail("Top");
    auto* child = new TCountingDetail("Child");
    auto* other = new TCountingDetail("Other");
    master.AddDetail(top);
    master.AddDetail(other);
    // Added last but placed under top, the child comes before other: the indexes run through the
    // tree as top 0, child 1, other 2.
    master.AddDetail(child, top);
    EXPECT_EQ(master.GetDetailCount(), 3);
    EXPECT_EQ(master.GetDetail(1), child); // under its parent, in tree order
    EXPECT_EQ(master.GetActiveDetail(), nullptr);
    for (auto* d : {top, child, other})
        EXPECT_FALSE(d->isVisible());
    master.SetActiveIndex(2); // no change before EndBuild
    EXPECT_EQ(other->Updates, 0);

    // With no current item, EndBuild cannot lean on a selection left from building and has to
    // choose the first detail itself.
    master.TOCTreeView->setCurrentItem(nullptr);
    master.EndBuild();
    EXPECT_EQ(master.GetActiveDetail(), top);
    EXPECT_TRUE(top->isVisible());
    EXPECT_EQ(top->Updates, 1);
    master.SetActiveIndex(1);
    EXPECT_TRUE(child->isVisible());
    EXPECT_FALSE(top->isVisible());
    EXPECT_EQ(master.GetActiveIndex(), 1);

    master.ClearDetails();
    EXPECT_EQ(master.GetDetailCount(), 0);
    // No events are processed after ClearDetails, so panes merely queued for deletion under
    // MainPanel would still be found here.
    EXPECT_TRUE(master.MainPanel->findChildren<TQORDetailPane*>().isEmpty());
}

class BrowserPaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so it needs a writable string, and
        // Dir_ is taken from it only afterwards.
        std::string tmpl = (fs::temp_directory_path() / "qor-browser-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        Dir_ = tmpl;
        fs::create_directories(Dir_ / "pages");
        Saved_ = SetShellOpener([this](const std::string& target, bool isLocal) {
            Opened.push_back(target);
            (void)isLocal;
            return true;
        });
    }
    void TearDown() override
    {
        // The recording opener captures the fixture, so it must be replaced before the fixture is
        // destroyed.
        SetShellOpener(Saved_);
        // With an error code, a failed removal does not throw out of TearDown.
        std::error_code ec;
        fs::remove_all(Dir_, ec);
    }

    fs::path Dir_;
    TQORShellOpener Saved_;
    std::vector<std::string> Opened;
    // Set up with the fixture itself, before SetUp runs; the error page is later searched for the
    // English "Error!".
    ScopedLanguage Language_{"enu"};
};

TEST_F(BrowserPaneTest, AMissingPageNamesItsPathEscapedAndAPageUpdatesOncePerLanguage)
{
    TCountingBrowser pane;
    // The file name holds a tag on purpose: put into the page unescaped, "<b>" would be read as
    // markup and vanish from the visible text.
    const std::string missing = (Dir_ / "<b>missing.html").string();
    pane.SetLocation(missing, false, true);
    pane.PageActivated();
    // Nothing has changed since the first activation, so the count stays at 1; only the language
    // change below raises it to 2.
    pane.PageActivated();
    EXPECT_EQ(pane.Updates, 1);
    const QString shown = pane.WebBrowser->toPlainText();
    EXPECT_TRUE(shown.contains("Error!"));
    EXPECT_TRUE(shown.contains(QString::fromStdString("\"" + missing + "\""))) << shown.toStdString();
    EXPECT_TRUE(pane.WebBrowser->toHtml().contains("&lt;b&gt;missing"));
    pane.LanguageChanged();
    pane.PageActivated();
    EXPECT_EQ(pane.Updates, 2);

    std::ofstream(Dir_ / "pages" / "info.html") << "<html><body><p>Za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87</p></body></html>";
    TCountingBrowser page;
    // The literal is split before the d because a hex escape takes in all hex digits that follow
    // it, and d is one.
    page.SetHtmlText("<html><p>\xc5\x81\xc3\xb3""d\xc5\xba</p>");
    page.PageActivated();
    EXPECT_EQ(page.WebBrowser->toPlainText(), QString::fromUtf8("\xc5\x81\xc3\xb3""d\xc5\xba"));
}

TEST_F(BrowserPaneTest, LinksReachTheDesktopOnlyForWebMailAndDocumentsOfThePageFolder)
{
    const fs::path page = Dir_ / "pages" / "info.html";
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the pane reads it.
    std::ofstream(page) << "<html><body>Info</body></html>";
    std::ofstream(Dir_ / "pages" / "report.pdf") << "%PDF";
    // This file exists but lies one level above the page's folder, so a refusal comes from its
    // place and not from its absence.
    std::ofstream(Dir_ / "secret.txt") << "secret";
    TQORDetailBrowserPane pane;
    pane.SetLocation(page.string(), false, true);
    pane.PageActivated();
    EXPECT_TRUE(pane.WebBrowser->toPlainText().contains("Info"));

    TQORScriptedPrompt prompt;
    TQORScopedPrompt installed(prompt);
    // Opening the document asks first. The script holds one Yes for a question about "report.pdf",
    // and Remaining() at zero shows that it was used.
    prompt.Answer(QORIdYes, "report.pdf");
    for (const char* link : {"http://www.example.com/", "mailto:support@example.com", "report.pdf",
                             "file:///etc/passwd", "../secret.txt", "javascript:alert(1)", "ftp://example.com/x"})
        emit pane.WebBrowser->anchorClicked(QUrl(link));
    // Of the seven links three get through, in the order clicked. The document arrives as a
    // resolved path, hence canonical(), as the temporary folder may itself be reached through a
    // symbolic link.
    const std::vector<std::string> expected = {"http://www.example.com/", "mailto:support@example.com",
                                               fs::canonical(Dir_ / "pages" / "report.pdf").string()};
    EXPECT_EQ(Opened, expected);
    EXPECT_EQ(prompt.Remaining(), 0u);
    // Images are fetched through loadResource without any click, so the folder limit has to hold
    // here too. The report passes because its place counts, not whether it is a picture.
    EXPECT_FALSE(pane.WebBrowser->loadResource(QTextDocument::ImageResource, QUrl("../secret.txt")).isValid());
    EXPECT_FALSE(pane.WebBrowser->loadResource(QTextDocument::ImageResource, QUrl("file:///etc/passwd")).isValid());
    EXPECT_TRUE(pane.WebBrowser->loadResource(QTextDocument::ImageResource, QUrl("report.pdf")).isValid());
}

namespace {

// A main window with recent files and no settings.
class TRecentsMain : public TQORAppGUIForm {
public:
    bool UsesSettings() const override { return false; }
    std::string GetDataFolder() const override { return "/nonexistent-qor-data"; }
    QString GetInstanceName() const override
    {
        // The process id keeps parallel test runs apart, and the counter gives a new name on each
        // call within one run.
        return QString("qor-welcome-test-%1-%2").arg(QCoreApplication::applicationPid()).arg(++Made);
    }
    static inline int Made = 0;
};

class TRecordingWelcome : public TQORDetailWelcomePane {
public:
    void OpenRecentEntry(const std::string& fileName) override { Opened.push_back(fileName); }
    std::vector<std::string> Opened;
};

} // namespace

TEST_F(BrowserPaneTest, TheWelcomePageOpensARecentEntryAfterTheKeyEventAndLetsGoOfTheRecentFiles)
{
    auto main = CreateForm<TRecentsMain>();
    // The welcome page is created without being given this form, so it can reach the recent files
    // only if this is the registered main form.
    ASSERT_EQ(GetMainGUIForm(), main.get());
    const std::string project = (Dir_ / "one.prj").string();
    std::ofstream(project) << "x";
    // Noting the file as closed puts it among the recent files, which gives the list its single
    // entry.
    main->NoteFileClosed(project);

    auto welcome = CreateForm<TRecordingWelcome>();
    welcome->show();
    // No handler is set yet, so these links have nothing to run and must stay hidden.
    for (QLabel* hidden : {welcome->ProjectNewLinkLabel, welcome->ProjectOpenLinkLabel, welcome->ProjectImportLinkLabel,
                           welcome->DemoLabel})
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
    EXPECT_TRUE(welcome->ProjectRecentListBox->isVisible());
    ASSERT_EQ(welcome->ProjectRecentListBox->count(), 1);

    QTest::keyClick(welcome->ProjectRecentListBox, Qt::Key_Return); // nothing selected
    QCoreApplication::processEvents();
    EXPECT_TRUE(welcome->Opened.empty());
    welcome->ProjectRecentListBox->setCurrentRow(0);
    // keyClick returns after the key has been handled, so a list still empty right after it shows
    // that the opening was queued; processEvents then carries it out.
    QTest::keyClick(welcome->ProjectRecentListBox, Qt::Key_Return);
    EXPECT_TRUE(welcome->Opened.empty()); // not inside the key event
    QCoreApplication::processEvents();
    EXPECT_EQ(welcome->Opened, std::vector<std::string>{project});

    // A handler set shows its link; a click runs it.
    int news = 0;
    welcome->OnProjectNew = [&](TQORDetailWelcomePane&) { ++news; };
    // Assigning the handler does not by itself show the link; the layout has to be updated
    // afterwards.
    welcome->UpdateLayout();
    EXPECT_TRUE(welcome->ProjectNewLinkLabel->isVisible());
    emit welcome->ProjectNewLinkLabel->linkActivated("#");
    EXPECT_EQ(news, 1);

    // Freed, the page no longer hears of the recent files.
    welcome.reset();
    // The main form outlives the page, so a registration left behind would make these calls reach
    // a freed object. There is no expectation; getting through them is the test.
    main->NoteFileOpened(project);
    main->NoteFileClosed(project);
}
