// The survey manager: which pages a survey shows, the header in the survey's language, the
// information pages (kept inside the survey's folder), the reports page and the price lists.
#include "manager_fixture.h"

#include "datakit/environ.h"
#include "demo_survey/demo_survey.h"
#include "datakit/survey_info.h"
#include "framework/gui/form.h"
#include "framework/gui/master_detail.h"
#include "framework/shell.h"
#include "panes/grids/global_prices_pane.h"
#include "panes/grids/prices_frame.h"
#include "shell/manager/survey_manager.h"
#include "support/lang_fixture.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QTreeWidget>

#include <algorithm>
#include <fstream>
#include <memory>

namespace {

// Builds the survey manager window over the base fixture's survey and checks its page tree, header
// and single pages. A test opens a survey with Open or OpenData where it needs one, calls Show,
// and then reads the tree through Pages or a pane through Page. The window's links do no real
// work: they append to Calls, which a test compares with the expected text. Tests that loop over
// cases drop the window before the survey, since information pages are built on a reference to
// that survey.
class SurveyManagerTest : public ManagerSurveyTest {
protected:
    void TearDown() override
    {
        // The window goes before the base fixture cleans up, because its links capture this
        // fixture and its pages are built over the survey.
        Manager.reset();
        ManagerSurveyTest::TearDown();
    }

    // A manager window over the fixture's survey, shown in the state.
    TMURSurveyManagerForm& Show(int state, const std::string& text = "Ready")
    {
        TMURSurveyManagerLinks links;
        // Read afresh at each call, so the window gets null when no survey is open.
        links.Survey = [this]() -> TMURSurvey* { return Survey.get(); };
        links.NewReport = [this] { Calls += "new;"; };
        links.OpenReportDialog = [this] { Calls += "open;"; };
        links.OpenReport = [this](const std::string& file) { Calls += "report " + file + ";"; };
        links.OpenSurvey = [this] { Calls += "survey;"; };
        // The new window is built before the assignment destroys the old one, so a second Show
        // without a reset has both alive for a moment. Tests that call Show in a loop reset
        // Manager at the end of each pass.
        Manager = std::make_unique<TMURSurveyManagerForm>(nullptr, std::move(links));
        Manager->FormCreate();
        // The state picks the pages: in these tests 1 gives the survey's pages, 0 the welcome page
        // and 3 none.
        Manager->UpdateProjectView(Survey ? Survey->FileName : "", text, state);
        return *Manager;
    }

    // The page captions in tree order, each sub-page behind ">" per level.
    std::string Pages() const
    {
        std::string text;
        for (QTreeWidgetItemIterator it(Manager->Master->TOCTreeView); *it; ++it) {
            // One ">" for each ancestor: Sample, under Method, under Survey information, has two
            // and comes out as ">>Sample;".
            for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent())
                text += ">";
            text += (*it)->text(0).toStdString() + ";";
        }
        return text;
    }

    // Null when the page at the index is of another type, so callers assert before using it. The
    // index counts sub-pages too, in tree order.
    template <class P>
    P* Page(int index) const
    {
        return dynamic_cast<P*>(Manager->Master->GetDetail(index));
    }

    std::unique_ptr<TMURSurveyManagerForm> Manager;
    // What the links were asked to do, in order, each entry ended by ";".
    std::string Calls;
    // The application's language, fixed because the expected captions are English.
    ScopedLanguage Language_{"enu"};
};

// One plain page and one page holding a sub-page, which gives two levels below Survey information.
// The second name carries both languages, so its caption shows which one was used.
const char* const InfoPages = "def infopage name = \"Intro\"; text = \"intro\"; end;\r\n"
                              "def infopage name = \"<PLK>Metoda<ENU>Method\";\r\n"
                              "  def infopage name = \"Sample\"; text = \"sample\"; end;\r\n"
                              "end;\r\n";

} // namespace

TEST_F(SurveyManagerTest, ThePagesFollowWhatTheSurveyHolds)
{
    // Rows that set the last two options to 2, 5 expect no User definitions page; rows that leave
    // them at their defaults expect one.
    const struct {
        const char* Name;
        TManagerSurvey Options;
        const char* Pages;
    } cases[] = {
        {"plain, old file", {"", false, false, 2, 5}, "Reports;Data;"},
        {"plain", {}, "Reports;Data;User definitions;"},
        {"information pages", {InfoPages, false, false, 2, 5},
         "Reports;Data;Survey information;>Intro;>Method;>>Sample;"},
        {"press", {"", true, false, 2, 5}, "Reports;Data;Price lists;"},
        {"press with distribution data", {"", true, true}, "Reports;Data;User definitions;Price lists;ZKDP data;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Open(c.Options);
        Show(1);
        EXPECT_EQ(Pages(), c.Pages);
        // isVisibleTo tells whether the icon would show if the window did, so the window itself
        // need not be on screen.
        EXPECT_TRUE(Manager->SurveyIconImage->isVisibleTo(Manager.get()));
        Manager.reset();
        Survey.reset();
    }
}

TEST_F(SurveyManagerTest, TheDemoSurveysPagesPutItsOwnPageBelowTheIntroduction)
{
    OpenData(DemoSurveyData(30, 30));
    Show(1);
    EXPECT_EQ(Pages(), "Reports;Data;Survey information;>About;User definitions;Price lists;");
    // Index 2 is the Survey information page itself; About, its sub-page, comes after it.
    auto* intro = Page<TMURDetailInfoPagePane>(2);
    ASSERT_NE(intro, nullptr);
    intro->PageActivated();
    EXPECT_TRUE(intro->WebBrowser->toPlainText().contains("contact the survey owner")) << intro->WebBrowser->toPlainText().toStdString();
}

TEST_F(SurveyManagerTest, WithoutASurveyTheWelcomePageOpensOneAndWhileOpeningThereIsNoPage)
{
    Show(0, "No survey");
    EXPECT_EQ(Pages(), "Welcome;");
    EXPECT_EQ(Manager->SurveyNameLabel->text(), "No survey");
    EXPECT_FALSE(Manager->SurveyIconImage->isVisibleTo(Manager.get()));
    auto* welcome = Page<TQORDetailWelcomePane>(0);
    ASSERT_NE(welcome, nullptr);
    EXPECT_EQ(welcome->ProjectOpenLinkLabel->text().contains("Open survey"), true);
    EXPECT_FALSE(welcome->ProjectNewLinkLabel->isVisibleTo(welcome));
    // The signal is emitted directly in place of a mouse click.
    emit welcome->ProjectOpenLinkLabel->linkActivated("#");
    EXPECT_EQ(Calls, "survey;");

    // The same window changes state and its pages are replaced, so welcome must not be used from
    // here on.
    Manager->UpdateProjectView("", "Opening", 3);
    EXPECT_EQ(Pages(), "");
}

TEST_F(SurveyManagerTest, TheHeaderFollowsTheSurveyLanguageAcrossAnApplicationLanguageSwitch)
{
    Open({InfoPages});
    // Set before Show, so that the survey speaks Polish while the application is still in English.
    Survey->Environ().LangManager().SetLanguage("plk");
    Show(1);
    for (const char* app : {"enu", "plk"}) {
        SCOPED_TRACE(app);
        ScopedLanguage language(app);
        // Refreshes the existing window after the switch; the header must stay Polish in both
        // passes while the program's own captions change.
        Manager->UpdateProjectView(Survey->FileName, "", 1);
        EXPECT_EQ(Manager->SurveyOwnerLabel->text().toStdString(), "Właściciel");
        EXPECT_EQ(Manager->SurveyNameLabel->text().toStdString(), "Badanie");
        // Page captions of survey texts in the survey language, the program's own in the
        // application's.
        EXPECT_EQ(Manager->Master->TOCTreeView->topLevelItem(2)->child(1)->text(0).toStdString(), "Metoda");
        EXPECT_EQ(Manager->Master->TOCTreeView->topLevelItem(0)->text(0).toStdString(),
                  std::string(app) == "enu" ? "Reports" : "Raporty");
    }
}

TEST_F(SurveyManagerTest, TheReportsPageRunsItsLinksAndShowsTheDemonstrationNotice)
{
    for (const bool demo : {false, true}) {
        SCOPED_TRACE(demo);
        Open({demo ? "demo = 1;\r\n" : ""});
        Show(1);
        auto* reports = Page<TMURDetailReportsPane>(0);
        ASSERT_NE(reports, nullptr);
        reports->UpdateLayout();
        EXPECT_EQ(reports->DemoLabel->isVisibleTo(reports), demo);
        EXPECT_EQ(reports->GetRecentsLevel(), 1);
        EXPECT_FALSE(reports->ProjectImportLinkLabel->isVisibleTo(reports));
        // Calls lives as long as the test, so without this the second pass would still hold the
        // first one's entries.
        Calls.clear();
        emit reports->ProjectNewLinkLabel->linkActivated("#");
        emit reports->ProjectOpenLinkLabel->linkActivated("#");
        reports->OpenRecentEntry("/r/report.wrp");
        EXPECT_EQ(Calls, "new;open;report /r/report.wrp;");
        Manager.reset();
        Survey.reset();
    }
}

// The notice on the reports page is the survey's own demonstration warning (the one of the
// table headers and of the data page), worded alike in either language.
TEST_F(SurveyManagerTest, TheReportsPageNoticeIsTheSurveysDemonstrationWarningInEitherLanguage)
{
    Open({"demo = 1;\r\n"});
    for (const char* app : {"enu", "plk"}) {
        SCOPED_TRACE(app);
        ScopedLanguage language(app);
        // A new window for each language, built while that language is in force.
        Show(1);
        auto* reports = Page<TMURDetailReportsPane>(0);
        ASSERT_NE(reports, nullptr);
        std::vector<std::string> lines;
        Survey->GetSummaryLines(lines);
        const std::string label = Tr("<PLK>Ostrzeżenie<ENU>Warning") + ": ";
        // rfind with position 0 can match only at the start of the line, which makes it a prefix
        // test.
        const auto warning = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.rfind(label, 0) == 0;
        });
        ASSERT_NE(warning, lines.end());
        // The warning takes two lines, so the one after the match must exist before it is read.
        // The check above comes first, as stepping past end() is undefined.
        ASSERT_NE(warning + 1, lines.end());
        EXPECT_EQ(reports->DemoLabel->text().toStdString(),
                  warning->substr(label.size()) + "\n" + *(warning + 1));
        Manager.reset();
    }
}

// The links a page does not offer take no room: the welcome page starts with its open link
// where the reports page starts with its new link, at the top margin.
TEST_F(SurveyManagerTest, ThePagesFirstLinkStandsAtTheTopMargin)
{
    Open({});
    // The member pointers are typed on the welcome pane and also serve the reports page, which the
    // cast below must find to be a welcome pane as well.
    const struct {
        int State;
        QLabel* TQORDetailWelcomePane::*FirstLink;
    } cases[] = {
        {1, &TQORDetailWelcomePane::ProjectNewLinkLabel},
        {0, &TQORDetailWelcomePane::ProjectOpenLinkLabel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.State);
        Show(c.State);
        auto* page = Page<TQORDetailWelcomePane>(0);
        ASSERT_NE(page, nullptr);
        page->UpdateLayout();
        // The window is never shown, so the layout is given a size by hand to make it place the
        // labels.
        page->layout()->setGeometry(QRect(0, 0, 400, 600));
        // A layout skips hidden widgets: with the new link hidden on the welcome page, the open
        // link moves up to the same 8 pixels.
        EXPECT_EQ((page->*c.FirstLink)->geometry().top(), 8);
        Manager.reset();
    }
}

TEST_F(SurveyManagerTest, AnInformationPageShowsItsTextElseOnlyAFileOfTheSurveyFolder)
{
    Open({});
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // pane reads it.
    std::ofstream(Path("page.htm")) << "<html><body>Inside</body></html>";
    // A file beside the survey's folder, which a page must not reach.
    const std::string outside = Path("../qor-manager-outside.htm");
    std::ofstream(outside) << "<html><body>Outside</body></html>";
    struct TPage {
        const char* Name;
        const char* Text;
        const char* Addr;
        bool IsFile;
        const char* Shown;
    };
    // The first row sets both text and address, and the text wins. The third names a file that
    // does exist, so "not found" there comes from its place and not from its absence.
    const TPage pages[] = {
        {"text and address", "<b>Own text</b>", "page.htm", true, "Own text"},
        {"file of the folder", "", "page.htm", true, "Inside"},
        {"file beside the folder", "", "../qor-manager-outside.htm", true, "not found"},
        {"missing file", "", "none.htm", true, "not found"},
    };
    for (const TPage& p : pages) {
        SCOPED_TRACE(p.Name);
        TMUBInfoPage page;
        page.Name = p.Name;
        page.Text = p.Text;
        page.Addr = p.Addr;
        page.IsFile = p.IsFile;
        TMURDetailInfoPagePane pane(nullptr, page, *Survey);
        pane.PageActivated();
        EXPECT_TRUE(pane.WebBrowser->toPlainText().contains(p.Shown)) << pane.WebBrowser->toPlainText().toStdString();
        EXPECT_FALSE(pane.WebBrowser->toPlainText().contains("Outside"));
    }
    // This file lies outside the survey's folder, so the test removes it itself. The checks in the
    // loop are EXPECTs, which do not leave the test, so a failure still gets here.
    std::remove(outside.c_str());
    EXPECT_TRUE(Opened.empty());
}

TEST_F(SurveyManagerTest, ThePriceListShowsOnlyWhileATitleIsChosen)
{
    // With 2, 5 there is no User definitions page, which puts Price lists at index 2, after
    // Reports and Data.
    Open({"", true, false, 2, 5});
    Show(1);
    auto* prices = Page<TMURDetailPricesPane>(2);
    ASSERT_NE(prices, nullptr);
    ASSERT_NE(prices->Prices, nullptr);
    QTreeWidget* tree = prices->Prices->Titles_TreeView;
    // The titles under their label; in place of the price list, until a title is chosen, the
    // request to choose one.
    ASSERT_NE(prices->TitlesLabel, nullptr);
    EXPECT_EQ(prices->TitlesLabel->text(), "&Titles");
    EXPECT_EQ(prices->TitlesLabel->buddy(), tree);
    EXPECT_TRUE(prices->TitlesLabel->isVisibleTo(prices));
    ASSERT_NE(prices->InfoPanelLabel, nullptr);
    EXPECT_EQ(prices->InfoPanelLabel->text(), "Select a title");
    EXPECT_TRUE(prices->InfoPanelLabel->isVisibleTo(prices));
    prices->Prices->SelectTitle(Title("a"));
    EXPECT_TRUE(prices->Prices->PricesFrame->isVisibleTo(prices));
    EXPECT_FALSE(prices->InfoPanelLabel->isVisibleTo(prices));
    EXPECT_EQ(prices->Prices->PricesFrame->Title(), Title("a"));
    // Without the recursive flag, findItems searches the top level only. Weekly is a folder and
    // not a title, so choosing it must bring the request back.
    const auto folder = tree->findItems("Weekly", Qt::MatchExactly);
    ASSERT_EQ(folder.size(), 1);
    tree->setCurrentItem(folder.front());
    EXPECT_FALSE(prices->Prices->PricesFrame->isVisibleTo(prices));
    EXPECT_TRUE(prices->InfoPanelLabel->isVisibleTo(prices));
}

TEST_F(SurveyManagerTest, TheDataPageShowsTheLogoAboveTheSurveyInformation)
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "BMP"));
    for (const bool logo : {true, false}) {
        SCOPED_TRACE(logo);
        // With no logo the range runs from end to end and leaves Picture empty. It is set before
        // Open, so that the survey is opened with it.
        Picture.assign(logo ? bmp.begin() : bmp.end(), bmp.end());
        Open({});
        Show(1);
        auto* data = Page<TMURDetailBrowserDataPane>(1);
        ASSERT_NE(data, nullptr);
        // The panel fits the 6 pixel high image plus its frame above and below, so a frame 1 wide
        // would give 8. Without a logo it shrinks to 0 and takes no room.
        EXPECT_EQ(data->LogoPanel->maximumHeight(), logo ? 6 + 2 * data->LogoPanel->frameWidth() : 0);
        EXPECT_EQ(data->LogoImage->pixmap().isNull(), !logo);
        data->PageActivated();
        EXPECT_TRUE(data->WebBrowser->toPlainText().contains("Survey")) << data->WebBrowser->toPlainText().toStdString();
        Manager.reset();
        Survey.reset();
    }
}
