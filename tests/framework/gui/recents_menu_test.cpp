#include "framework/gui/recents_menu.h"

#include "framework/prompt.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class RecentsMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string tmpl = (fs::temp_directory_path() / "qor-recents-menu-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        Dir_ = tmpl;
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(Dir_, ec);
    }
    std::string File(const std::string& name)
    {
        std::string path = (Dir_ / name).string();
        std::ofstream(path) << "x";
        return path;
    }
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
    handler->NoteFileClosed(0, File("a.wsv"));
    handler->NoteFileClosed(0, File("b.wsv"));
    const std::string other = File("other.wsv");

    QMenu menu;
    std::vector<std::string> clicked;
    AttachRecentsMenu(&menu, *handler, [] { return 0; }, [&](int level, const std::string& fileName) {
        EXPECT_EQ(level, 0);
        clicked.push_back(fileName);
        handler->NoteFileOpened(0, other);
        handler->NoteFileClosed(0, other);
    });
    // A page that refills the same menu on every change, as a careless window might.
    handler->SetOnChange([&](TQORRecents_Handler& h) {
        BuildRecentsMenu(&menu, h, 0, {});
    });

    Open(menu);
    QList<QAction*> entries = EntryActions(menu);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_TRUE(entries[0]->text().startsWith("&A    "));
    EXPECT_TRUE(entries[0]->text().contains("b.wsv"));
    QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(entries[0]).center());
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0], (Dir_ / "b.wsv").string());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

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
    BuildRecentsMenu(&menu, *handler, -1, {});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QList<QAction*> actions = menu.actions();
    ASSERT_EQ(actions.size(), 4); // entry, separator, remove obsolete, remove all
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_TRUE(actions[1]->text().isEmpty()); // a styled menu would draw a separator's text
    EXPECT_EQ(actions[3]->text(), "Remove all..." + QString(10, ' '));

    TQORScriptedPrompt prompt;
    TQORScopedPrompt installed(prompt);
    prompt.Answer(QORIdYes, "Remove all recent file entries?");
    actions[3]->trigger();
    EXPECT_TRUE(handler->TopList().Empty());
}

TEST_F(RecentsMenuTest, ListBoxShortensLongPathsToItsWidth)
{
    fs::path deep = Dir_;
    for (const char* folder : {"surveys", "market research", "quarterly waves", "archive 2024"})
        deep /= folder;
    fs::create_directories(deep);
    auto handler = TQORRecents_Handler::CreateOneLevel();
    const std::string path = (deep / "media-survey.wsv").string();
    std::ofstream(path) << "x";
    handler->NoteFileClosed(0, path);
    handler->NoteFileOpened(0, File("open.wsv"));

    QListWidget box;
    box.resize(220, 100);
    FillRecentsListBox(&box, *handler, 0);
    ASSERT_EQ(box.count(), 1);
    const QString text = box.item(0)->text();
    EXPECT_TRUE(text.endsWith("/media-survey.wsv")) << text.toStdString();
    EXPECT_TRUE(text.contains("...")) << text.toStdString();
    const int available = box.contentsRect().width() - box.style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 2;
    EXPECT_LE(box.fontMetrics().horizontalAdvance(text), available);
    EXPECT_EQ(box.item(0)->data(QORRecentFileRole).toString().toStdString(), path);

    fs::remove(path);
    FillRecentsListBox(&box, *handler, 0);
    ASSERT_EQ(box.count(), 1);
    EXPECT_EQ(box.item(0)->text(), "[no files]");
    EXPECT_FALSE(box.item(0)->data(QORRecentFileRole).isValid());
}

} // namespace
