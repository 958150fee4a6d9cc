/*
 * Tests the recent-files menu, the list box and the path shortening behind them against a real
 * handler and real files on disk. Each fixture test tells the handler which files were opened and
 * closed, has a menu or box filled from it, and reads back the actions or rows. Order matters in
 * these calls: the file closed last is listed first, and a file that is open has no line in the
 * box. The last parts compare FitRecentPath with a slow reference loop and count how often the box
 * is really refilled.
 */
#include "framework/gui/recents_menu.h"

#include "framework/files.h"
#include "framework/prompt.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QListWidget>
#include <QMenu>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Gives each test its own temporary folder, so that entries point to files that exist. A file
// missing from the disk gets no row in the list box, which some tests use by removing one on
// purpose.
class RecentsMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the six X characters, so it needs this writable
        // string and not a literal. If it fails, the fatal assertion in SetUp keeps the test body
        // from running.
        std::string tmpl = (fs::temp_directory_path() / "qor-recents-menu-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        Dir_ = tmpl;
    }
    void TearDown() override
    {
        // With an error code, remove_all reports a failure here instead of throwing out of the
        // tear-down.
        std::error_code ec;
        fs::remove_all(Dir_, ec);
    }
    // The stream is a temporary that closes at the end of its statement, so the file is complete
    // on disk before the path is returned. An existing file of that name is overwritten.
    std::string File(const std::string& name)
    {
        std::string path = (Dir_ / name).string();
        std::ofstream(path) << "x";
        return path;
    }
    // Tells file entries from separators, the remove commands and the "[no files]" line by their
    // data: a file entry carries a list, in which item 1 is the full path.
    static QList<QAction*> EntryActions(QMenu& menu)
    {
        QList<QAction*> entries;
        for (QAction* action : menu.actions())
            if (action->data().typeId() == QMetaType::QVariantList)
                entries << action;
        return entries;
    }
    // Opens the menu as the user would and waits until it is on screen.
    static void Open(QMenu& menu)
    {
        // popup returns at once, where exec would block until the menu closes, so the test can go
        // on to click. A failed assertion below leaves this helper only; the calling test runs on.
        menu.popup(QPoint(10, 10));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    }

    fs::path Dir_;
};

// The click handler of an item changes the lists while that item still runs; the items are
// rebuilt when the menu opens next and the old ones freed later.
TEST_F(RecentsMenuTest, ClickedItemThatChangesTheListsRunsCleanAndTheNextMenuShowsTheChange)
{
    auto handler = TQORRecents_Handler::CreateOneLevel();
    // b.wsv is closed last and so comes first in the menu. The third file exists from the start
    // but enters the lists only during the click.
    handler->NoteFileClosed(0, File("a.wsv"));
    handler->NoteFileClosed(0, File("b.wsv"));
    const std::string other = File("other.wsv");

    QMenu menu;
    std::vector<std::string> clicked;
    AttachRecentsMenu(&menu, *handler, [] { return 0; }, [&](int level, const std::string& fileName) {
        EXPECT_EQ(level, 0);
        clicked.push_back(fileName);
        // Opening and then closing the file puts it at the top of the list while the clicked
        // action is still being handled.
        handler->NoteFileOpened(0, other);
        handler->NoteFileClosed(0, other);
    });
    // A page that refills the same menu on every change, as a careless window might.
    handler->SetOnChange([&](TQORRecents_Handler& h) {
        // Rebuilds the very menu whose item is running, so the old action must outlive this call.
        // The callback is set after the two files above were noted, so it first runs during the
        // click.
        BuildRecentsMenu(&menu, h, 0, {});
    });

    Open(menu);
    QList<QAction*> entries = EntryActions(menu);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_TRUE(entries[0]->text().startsWith("&A    "));
    EXPECT_TRUE(entries[0]->text().contains("b.wsv"));
    // A mouse click at the item's position goes through the menu's own event handling, unlike a
    // direct trigger of the action.
    QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(entries[0]).center());
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0], (Dir_ / "b.wsv").string());
    // Carries out pending deleteLater calls now, so the old items are gone before the menu is
    // opened again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // With the callback gone, it is the opening of the menu that must bring in the change:
    // other.wsv, b.wsv and a.wsv, three entries where there were two.
    handler->SetOnChange({});
    Open(menu);
    entries = EntryActions(menu);
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0]->data().toList().at(1).toString().toStdString(), other);
    EXPECT_TRUE(entries[0]->text().startsWith("&A    "));
    menu.hide();
}

TEST_F(RecentsMenuTest, EmptyMenuAndRemoveItems)
{
    auto handler = TQORRecents_Handler::CreateTwoLevel();
    QMenu menu;
    // No survey open: the report level has no list.
    BuildRecentsMenu(&menu, *handler, 1, {});
    ASSERT_EQ(menu.actions().size(), 1);
    EXPECT_EQ(menu.actions()[0]->text().trimmed(), "[no files]");
    EXPECT_FALSE(menu.actions()[0]->isEnabled());

    handler->NoteFileClosed(0, File("a.wsv"));
    // Level -1 shows the file that was closed at level 0.
    BuildRecentsMenu(&menu, *handler, -1, {});
    // Frees whatever the first build left for later deletion, so that the count below covers the
    // second build alone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QList<QAction*> actions = menu.actions();
    ASSERT_EQ(actions.size(), 4); // entry, separator, remove obsolete, remove all
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_TRUE(actions[1]->text().isEmpty()); // a styled menu would draw a separator's text
    EXPECT_EQ(actions[3]->text(), "Remove all..." + QString(10, ' '));

    // The scripted answer must be in place before the trigger, because the question is asked while
    // the action runs. Being declared second, the scoped installer is destroyed before the prompt
    // it refers to.
    TQORScriptedPrompt prompt;
    TQORScopedPrompt installed(prompt);
    prompt.Answer(QORIdYes, "Remove all recent file entries?");
    actions[3]->trigger();
    EXPECT_TRUE(handler->TopList().Empty());
}

TEST_F(RecentsMenuTest, ListBoxShortensLongPathsToItsWidth)
{
    // Four nested folders below the temporary one make a path too wide for the 220-pixel box.
    fs::path deep = Dir_;
    for (const char* folder : {"surveys", "market research", "quarterly waves", "archive 2024"})
        deep /= folder;
    fs::create_directories(deep);
    auto handler = TQORRecents_Handler::CreateOneLevel();
    const std::string path = (deep / "media-survey.wsv").string();
    std::ofstream(path) << "x";
    handler->NoteFileClosed(0, path);
    // This file is opened and not closed, so it gets no row and the count below stays at 1.
    handler->NoteFileOpened(0, File("open.wsv"));

    QListWidget box;
    box.resize(220, 100);
    FillRecentsListBox(&box, *handler, 0);
    ASSERT_EQ(box.count(), 1);
    const QString text = box.item(0)->text();
    EXPECT_TRUE(text.endsWith("/media-survey.wsv")) << text.toStdString();
    EXPECT_TRUE(text.contains("...")) << text.toStdString();
    // The width left for text once a scroll bar and two more pixels are taken off: a contents
    // width of 218 and a scroll bar of 16 would leave 200.
    const int available = box.contentsRect().width() - box.style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 2;
    EXPECT_LE(box.fontMetrics().horizontalAdvance(text), available);
    // The row keeps the full path in its data, since the shortened text no longer names the file.
    EXPECT_EQ(box.item(0)->data(QORRecentFileRole).toString().toStdString(), path);

    // Once the file is gone the box falls back to a placeholder row. That row has no path in its
    // data, which tells it from a real entry.
    fs::remove(path);
    FillRecentsListBox(&box, *handler, 0);
    ASSERT_EQ(box.count(), 1);
    EXPECT_EQ(box.item(0)->text(), "[no files]");
    EXPECT_FALSE(box.item(0)->data(QORRecentFileRole).isValid());
}

// The rule the list box shortened its lines by, one character at a time.
QString FitOneByOne(const QFontMetrics& metrics, const std::string& text, const std::string& caption, int available)
{
    // The full text is tried first; the caption comes into play only when that text is too wide. A
    // text that fits is therefore returned as it is, even if the caption differs.
    QString shown = QString::fromStdString(text);
    // Stops at two units even when they are still too wide, which also ends the loop for a zero or
    // negative width.
    while (shown.size() > 2 && metrics.horizontalAdvance(shown) > available) {
        // Counts whole code points: a character outside the basic plane takes two units in a
        // QString but counts as one here, so each pass asks for one character less.
        const int shorter = static_cast<int>(shown.toStdU32String().size()) - 1;
        shown = QString::fromStdString(ShortenPath(caption, shorter));
    }
    return shown;
}

TEST(RecentPathFit, GivesTheTextsOfShorteningOneCharacterAtATime)
{
    // Text is shown when it fits, Caption is what gets shortened when it does not. The two may
    // differ, and the caption may even be the longer one.
    struct TCase {
        const char* Name;
        std::string Text, Caption;
    };
    const TCase cases[] = {
        {"absolute", "/home/user/surveys/market research/quarterly waves/archive 2024/media-survey.wsv",
         "/home/user/surveys/market research/quarterly waves/archive 2024/media-survey.wsv"},
        {"relative caption", "/home/user/surveys/market research/2024/readers.wrp", "market research/2024/readers.wrp"},
        {"short folders grow into \"...\"", "/i/j/k/l/m/n/o/p/q/file name.wrp", "i/j/k/l/m/n/o/p/q/file name.wrp"},
        {"absolute short folders", "/i/j/k/l/m/n/o/p/q/r.wrp", "/i/j/k/l/m/n/o/p/q/r.wrp"},
        {"folder named with dots", "/data/waves.../w1/w2/w3/report.wrp", "/data/waves.../w1/w2/w3/report.wrp"},
        {"no folders", "a report with a very long name and no folders at all.wrp",
         "a report with a very long name and no folders at all.wrp"},
        {"caption longer than the text", "/r/x.wrp", "../../../../../../elsewhere/and/further/x.wrp"},
        {"Polish letters", "/dane/badania/Łódź i Gdańsk/źródła/żółty raport.wrp",
         "/dane/badania/Łódź i Gdańsk/źródła/żółty raport.wrp"},
        {"outside the basic plane", "/data/\U0001F600\U0001F600 folder/\U0001F4CA charts/\U0001F4C8.wrp",
         "/data/\U0001F600\U0001F600 folder/\U0001F4CA charts/\U0001F4C8.wrp"},
        {"folder at the end", "/data/reports/2024/", "/data/reports/2024/"},
        {"two characters", "ab", "ab"},
        {"root file", "/report-with-a-long-name.wrp", "/report-with-a-long-name.wrp"},
    };
    QFont font = QApplication::font();
    for (const int pointSize : {9, 14}) {
        font.setPointSize(pointSize);
        const QFontMetrics metrics(font);
        for (const TCase& c : cases) {
            const int full = metrics.horizontalAdvance(QString::fromStdString(c.Text));
            // Starts below zero and ends near the full width plus 3, so both hopeless and ample
            // widths are covered. Widths up to 40 are tried one by one, then in steps of 7: 39,
            // 40, 47, 54.
            for (int available = -3; available <= full + 3; available += available < 40 ? 1 : 7) {
                SCOPED_TRACE(std::string(c.Name) + ", " + std::to_string(pointSize) + " pt, width " +
                             std::to_string(available));
                EXPECT_EQ(FitRecentPath(metrics, c.Text, c.Caption, available).toStdString(),
                          FitOneByOne(metrics, c.Text, c.Caption, available).toStdString());
            }
        }
    }
}

// The list box is filled again only when what it shows would change: its lines (files opened,
// closed, added or gone), its width or its font; a report opened and closed at a level the box
// does not show, or one not yet in the box opened, leaves it alone.
TEST_F(RecentsMenuTest, ListBoxIsFilledAgainOnlyWhenItsLinesOrWidthChange)
{
    auto handler = TQORRecents_Handler::CreateTwoLevel();
    const std::string project = File("project.wsv");
    const std::string other = File("other.wsv");
    handler->NoteFileClosed(0, other);
    // A project has to be open before a report is noted at level 1, because without one that level
    // has no list.
    handler->NoteFileOpened(0, project);
    const std::string report = File("report.wrp");
    handler->NoteFileClosed(1, report);

    QListWidget projects, reports;
    // Clearing a list widget resets its model, so the number of resets tells how often each box
    // was filled.
    int fills[2] = {0, 0};
    QObject::connect(projects.model(), &QAbstractItemModel::modelReset, [&] { ++fills[0]; });
    QObject::connect(reports.model(), &QAbstractItemModel::modelReset, [&] { ++fills[1]; });
    for (QListWidget* box : {&projects, &reports})
        box->resize(400, 100);
    // Asks for both boxes each time and returns the running totals, so an expected pair such as 1,
    // 2 means that only the reports were filled again since 1, 1.
    const auto fill = [&] {
        FillRecentsListBox(&projects, *handler, 0);
        FillRecentsListBox(&reports, *handler, 1);
        return std::vector<int>{fills[0], fills[1]};
    };
    using TFills = std::vector<int>;
    EXPECT_EQ(fill(), (TFills{1, 1}));
    EXPECT_EQ(fill(), (TFills{1, 1}));
    ASSERT_EQ(projects.count(), 1);
    EXPECT_EQ(projects.item(0)->data(QORRecentFileRole).toString().toStdString(), other);

    const std::string fresh = File("fresh.wrp");
    // The file has no line in the box yet, so opening it changes nothing there; closing it adds a
    // line at the top and costs one fill.
    handler->NoteFileOpened(1, fresh);
    EXPECT_EQ(fill(), (TFills{1, 1}));
    handler->NoteFileClosed(1, fresh);
    EXPECT_EQ(fill(), (TFills{1, 2}));
    ASSERT_EQ(reports.count(), 2);
    EXPECT_EQ(reports.item(0)->data(QORRecentFileRole).toString().toStdString(), fresh);

    // Opening a listed report takes its line away and closing it brings the line back, so each
    // step costs a fill.
    handler->NoteFileOpened(1, report);
    EXPECT_EQ(fill(), (TFills{1, 3}));
    EXPECT_EQ(reports.count(), 1);
    handler->NoteFileClosed(1, report);
    EXPECT_EQ(fill(), (TFills{1, 4}));

    reports.resize(300, 100);
    EXPECT_EQ(fill(), (TFills{1, 5}));
    QFont bigger = projects.font();
    bigger.setPointSize(bigger.pointSize() + 4);
    projects.setFont(bigger);
    EXPECT_EQ(fill(), (TFills{2, 5}));

    // No handler call goes with this removal, so the fill itself has to notice that the file is
    // gone.
    fs::remove(other);
    EXPECT_EQ(fill(), (TFills{3, 5}));
    ASSERT_EQ(projects.count(), 1);
    EXPECT_EQ(projects.item(0)->text(), "[no files]");
    // Emptied by someone else, the box is filled again.
    reports.clear();
    // The clear above resets the model too and so may raise the counter; the total is read after
    // it, and just one more fill is expected.
    const int cleared = fills[1];
    EXPECT_EQ(fill(), (TFills{3, cleared + 1}));
    EXPECT_EQ(reports.count(), 2);
}

} // namespace
