/*
 * Tests the lists of recently used files, kept on one level or on two, where each top entry has
 * its own sub-list. Noting a file as opened makes it the current entry of its level, and level 1
 * then means the sub-list under the current entry of level 0, so the order of the calls decides
 * where a file lands. From these lists the tests build menus, list box lines and plain string
 * lists, remove entries with and without confirmation, and save to and load from a settings store.
 * Files are created in a scratch folder when a test depends on whether they exist.
 */
#include "framework/recents.h"

#include "framework/prompt.h"
#include "framework/settings.h"
#include "support/lang_fixture.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Ends in a backslash because key names are appended to it directly.
const std::string Root = "Software\\QOR Software\\QOR Data Analyzer\\";

// A temporary folder with numbered files that exist, removed afterwards.
class RecentsTest : public TScratchFolderTest {
protected:
    RecentsTest() : TScratchFolderTest("qor-recents") {}

    // The full path of file n, created on disk unless asked not to.
    std::string File(int n, bool create = true)
    {
        std::string path = (Dir_ / ("file" + std::to_string(n) + ".wsv")).string();
        // The temporary stream is closed at the end of the statement, so the file is complete on
        // disk when the path is returned.
        if (create)
            std::ofstream(path) << "x";
        return path;
    }

    static std::vector<std::string> Names(const TQORRecents_List& list)
    {
        std::vector<std::string> names;
        for (int i = 0; i < list.Count(); ++i)
            names.push_back(list.Item(i)->FileName);
        return names;
    }

    static std::vector<TQORRecentsMenuItem> EntryItems(const std::vector<TQORRecentsMenuItem>& items)
    {
        std::vector<TQORRecentsMenuItem> entries;
        // Separators, the remove commands and the "no files" item are dropped, leaving the lines
        // that stand for files.
        for (const TQORRecentsMenuItem& item : items)
            if (item.Kind == TQORRecentsMenuItem::Entry)
                entries.push_back(item);
        return entries;
    }

    // Holds the language at English for the whole test, since captions and hints are compared with
    // English text.
    ScopedLanguage Language_{"enu"};
};

TEST_F(RecentsTest, ReopenedFileMovesToFrontAndLongListsKeepTheMostRecent)
{
    auto handler = TQORRecents_Handler::CreateOneLevel();
    // 27 names are noted and the list holds 26. The files need not exist: noting a file does not
    // depend on the disk.
    for (int n = 0; n < 27; ++n)
        handler->NoteFileClosed(0, File(n, false));
    ASSERT_EQ(handler->TopList().Count(), 26);
    EXPECT_EQ(handler->TopList().First()->FileName, File(26, false));
    EXPECT_EQ(handler->TopList().Last()->FileName, File(1, false)); // file 0 was the oldest

    // Opening file 5 again, spelled through "..", moves it to the front without a duplicate.
    const std::string respelled = (Dir_ / "sub" / ".." / "file5.wsv").string();
    handler->NoteFileOpened(0, respelled);
    EXPECT_EQ(handler->TopList().Count(), 26);
    EXPECT_EQ(handler->TopList().First()->FileName, File(5, false));
    EXPECT_TRUE(handler->TopList().First()->Opened);
    // Opening a file also makes its entry the current one of the level, which closing does not do.
    EXPECT_EQ(handler->Current(0), handler->TopList().First());
    int copies = 0;
    for (const std::string& name : Names(handler->TopList()))
        copies += name == File(5, false);
    EXPECT_EQ(copies, 1);

    // A name in another letter case is another file.
    handler->NoteFileClosed(0, (Dir_ / "FILE5.wsv").string());
    // The new entry goes to the front, so file 5 moves to index 1, and the oldest entry drops out
    // to keep the count at 26.
    EXPECT_EQ(handler->TopList().Count(), 26);
    EXPECT_EQ(handler->TopList().Item(1)->FileName, File(5, false));
}

TEST_F(RecentsTest, MenuLeavesOutTheOpenFileAndLettersFromTheLevelsFirstCharacter)
{
    struct TCase {
        const char* Name;
        bool TwoLevel;
        int Level;
        std::vector<std::string> Accelerators;
    };
    // In a one-level handler the entries are lettered; in a two-level handler level 0 is numbered
    // from 1 and level 1 lettered from A. Level -1 stands for all levels one after the other, each
    // with its own sequence.
    const TCase cases[] = {
        {"one level", false, 0, {"&A", "&B"}},
        {"two levels, level 0", true, 0, {"&1", "&2"}},
        {"two levels, level 1", true, 1, {"&A"}},
        {"two levels, all levels", true, -1, {"&1", "&2", "&A"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto handler = c.TwoLevel ? TQORRecents_Handler::CreateTwoLevel() : TQORRecents_Handler::CreateOneLevel();
        handler->NoteFileClosed(0, File(1));
        handler->NoteFileClosed(0, File(2));
        // File 3 becomes the current entry, so the level 1 files below are stored under it. It is
        // itself left out of the menu, which leaves files 2 and 1, and for the same reason file 10
        // is missing from level 1.
        handler->NoteFileOpened(0, File(3)); // the open survey
        if (c.TwoLevel) {
            handler->NoteFileOpened(1, File(10));
            handler->NoteFileClosed(1, File(11));
        }
        std::vector<TQORRecentsMenuItem> items = handler->BuildMenu(c.Level);
        std::vector<TQORRecentsMenuItem> entries = EntryItems(items);
        ASSERT_EQ(entries.size(), c.Accelerators.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            // The caption starts with the accelerator, followed by spaces and the file name, so
            // the part before the first space is the accelerator alone.
            EXPECT_EQ(entries[i].Caption.substr(0, entries[i].Caption.find(' ')), c.Accelerators[i]);
            EXPECT_NE(entries[i].FileName, File(3));
            EXPECT_NE(entries[i].FileName, File(10));
            EXPECT_TRUE(entries[i].Enabled);
        }
        EXPECT_EQ(entries[0].Caption, c.Accelerators[0] + "    " + entries[0].FileName);
        EXPECT_EQ(entries[0].Hint, "Opens file " + entries[0].FileName);
        ASSERT_GE(items.size(), 2u);
        // The menu ends with a separator, the command for obsolete entries and the command for all
        // entries, so these are found by counting from the back.
        EXPECT_EQ(items[items.size() - 2].Caption, "Remove obsolete...");
        EXPECT_EQ(items.back().Caption, "Remove all...");
        EXPECT_EQ(items[items.size() - 3].Kind, TQORRecentsMenuItem::Separator);
    }
}

TEST_F(RecentsTest, MissingFilesAreDisabledInMenusAndLeftOutOfListBoxes)
{
    auto handler = TQORRecents_Handler::CreateOneLevel();
    handler->NoteFileClosed(0, File(1));
    handler->NoteFileClosed(0, File(2, false));
    handler->NoteFileOpened(0, File(3));
    std::vector<TQORRecentsMenuItem> entries = EntryItems(handler->BuildMenu(0));
    // The newest comes first: entry 0 is file 2, which is not on disk and therefore disabled, and
    // entry 1 is file 1. File 3 is open and not listed.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_FALSE(entries[0].Enabled);
    EXPECT_TRUE(entries[1].Enabled);

    std::vector<TQORRecentsListItem> lines = handler->FillListBox(0);
    // Of the three entries file 2 is missing and file 3 is open, so file 1 alone is left.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].FileName, File(1));

    // Closing file 3 makes it eligible again. With both files then deleted no entry exists on
    // disk, and the box gets a single placeholder line that has no file.
    handler->NoteFileClosed(0, File(3));
    fs::remove(File(1));
    fs::remove(File(3));
    lines = handler->FillListBox(0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_FALSE(lines[0].HasFile());
    EXPECT_EQ(lines[0].Text, "[no files]");
}

// Levels that have no list now give the empty result instead of reading outside the levels.
TEST_F(RecentsTest, LevelsWithoutAListGiveTheEmptyResult)
{
    struct TCase {
        const char* Name;
        bool TwoLevel;
        int Level;
    };
    // Level -1 is valid and means all levels, so -2 is the first one too low. In the last case
    // level 1 does exist, but file 1 was closed and not opened, so level 0 has no current entry
    // whose sub-list could be used.
    const TCase cases[] = {
        {"below -1", false, -2},
        {"beyond the last level", false, 1},
        {"far beyond", true, 7},
        {"under a level without a current entry", true, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto handler = c.TwoLevel ? TQORRecents_Handler::CreateTwoLevel() : TQORRecents_Handler::CreateOneLevel();
        handler->NoteFileClosed(0, File(1));
        std::vector<TQORRecentsMenuItem> items = handler->BuildMenu(c.Level);
        // The placeholder stands alone, without the separator and the remove commands.
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].Kind, TQORRecentsMenuItem::NoFiles);
        EXPECT_EQ(items[0].Caption, "[no files]");
        EXPECT_EQ(items[0].Hint, "There are no recently opened files");
        EXPECT_FALSE(items[0].Enabled);
        std::vector<TQORRecentsListItem> lines = handler->FillListBox(c.Level);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_FALSE(lines[0].HasFile());
        EXPECT_TRUE(handler->FillStrings(c.Level).empty());
        // Adding to such a level returns null, and the two removals below must do nothing: the top
        // list still has its one entry.
        EXPECT_EQ(handler->AddFile(c.Level, File(2)), nullptr);
        handler->RemoveAll(c.Level);
        handler->RemoveObsolete(c.Level);
        EXPECT_EQ(handler->TopList().Count(), 1);
    }
}

TEST_F(RecentsTest, FillStringsWalksTheLevelsAlongTheCurrentEntries)
{
    auto handler = TQORRecents_Handler::CreateTwoLevel();
    handler->NoteFileClosed(0, File(1));
    handler->NoteFileOpened(0, File(2));
    handler->NoteFileClosed(1, File(20));
    // Unlike the menu, this includes the current entry: file 2 leads the top list, then comes file
    // 1, then file 20 from the sub-list under file 2.
    EXPECT_EQ(handler->FillStrings(-1), (TDynStringArr{File(2), File(1), File(20)}));
    EXPECT_EQ(handler->FillStrings(1), (TDynStringArr{File(20)}));
}

// The remove items of a menu over all levels act on the top list.
TEST_F(RecentsTest, RemoveItemsOfAnAllLevelsMenuActOnLevelZero)
{
    auto handler = TQORRecents_Handler::CreateTwoLevel();
    handler->NoteFileClosed(0, File(1));
    // Neither file 2 nor file 20 is created, so both are obsolete, and file 20 sits under file 2
    // because that is the current entry.
    handler->NoteFileOpened(0, File(2, false));
    handler->NoteFileClosed(1, File(20, false));
    std::vector<TQORRecentsMenuItem> items = handler->BuildMenu(-1);
    // These references point into the vector, which must stay unchanged while they are used.
    const TQORRecentsMenuItem& obsolete = items[items.size() - 2];
    const TQORRecentsMenuItem& all = items.back();
    ASSERT_EQ(obsolete.Kind, TQORRecentsMenuItem::RemoveObsolete);
    ASSERT_EQ(all.Kind, TQORRecentsMenuItem::RemoveAll);
    EXPECT_EQ(obsolete.Level, 0);
    EXPECT_EQ(all.Level, 0);

    TQORScriptedPrompt prompt;
    TQORScopedPrompt installed(prompt);
    // The answers are taken in order: the first call is refused, returns false and leaves both
    // entries, and the second removes. The fragment also checks that the right question is asked.
    prompt.Answer(QORIdNo, "Remove obsolete").Answer(QORIdYes, "Remove obsolete");
    EXPECT_FALSE(handler->ConfirmRemoveObsolete(obsolete.Level));
    EXPECT_EQ(handler->TopList().Count(), 2);
    EXPECT_TRUE(handler->ConfirmRemoveObsolete(obsolete.Level));
    // The open survey's file is gone, so it was dropped together with its reports.
    EXPECT_EQ(Names(handler->TopList()), (std::vector<std::string>{File(1)}));
    EXPECT_EQ(handler->Current(0), nullptr);
    EXPECT_EQ(handler->Current(1), nullptr);
    // Without a current entry on level 0 there is no sub-list to add, so just file 1 remains in
    // the menu.
    EXPECT_EQ(EntryItems(handler->BuildMenu(-1)).size(), 1u);

    prompt.Answer(QORIdYes, "Remove all");
    EXPECT_TRUE(handler->ConfirmRemoveAll(all.Level));
    EXPECT_TRUE(handler->TopList().Empty());
    EXPECT_EQ(prompt.Remaining(), 0u);
}

TEST_F(RecentsTest, RemoveAllOfASubLevelEmptiesTheCurrentEntrysList)
{
    auto handler = TQORRecents_Handler::CreateTwoLevel();
    handler->NoteFileOpened(0, File(1));
    handler->NoteFileOpened(1, File(10));
    int changes = 0;
    // Installed after the files are noted, so the count covers the removal alone; emptying a list
    // must report one change.
    handler->SetOnChange([&](TQORRecents_Handler&) { ++changes; });
    handler->RemoveAll(1);
    EXPECT_EQ(changes, 1);
    // The current top entry itself stays and remains current; just its sub-list is emptied, and
    // with it goes the current entry of level 1.
    EXPECT_TRUE(handler->TopList().First()->SubList().Empty());
    EXPECT_EQ(handler->Current(0), handler->TopList().First());
    EXPECT_EQ(handler->Current(1), nullptr);
}

TEST_F(RecentsTest, ListsSurviveSaveAndLoadThroughASettingsFile)
{
    const std::string settings = (Dir_ / "settings.ini").string();
    {
        auto handler = TQORRecents_Handler::CreateTwoLevel();
        handler->NoteFileOpened(0, File(1));
        // Files 10 and 11 are noted while file 1 is current, so they belong to its sub-list.
        handler->NoteFileClosed(1, File(10));
        handler->NoteFileClosed(1, File(11));
        // Closing file 1 ends its role as current entry but keeps its sub-list, which is expected
        // again after loading.
        handler->NoteFileClosed(0, File(1));
        handler->NoteFileClosed(0, File(2));
        // The store and the handler go out of scope before the file is read again, so the second
        // handler can get its lists from the settings file alone.
        auto store = TQORRegistry::CreateForFile(settings);
        handler->Save(*store, Root);
    }
    auto handler = TQORRecents_Handler::CreateTwoLevel();
    {
        auto store = TQORRegistry::CreateForFile(settings);
        handler->Load(*store, Root);
    }
    EXPECT_EQ(Names(handler->TopList()), (std::vector<std::string>{File(2), File(1)}));
    // File 2 was closed last and is first, so file 1 with its two sub-entries is at index 1.
    EXPECT_EQ(Names(handler->TopList().Item(1)->SubList()), (std::vector<std::string>{File(11), File(10)}));
    EXPECT_TRUE(handler->TopList().Item(0)->SubList().Empty());
    EXPECT_EQ(handler->Current(0), nullptr);

    // Entries removed since loading disappear from the settings too.
    handler->NoteFileOpened(0, File(1));
    handler->RemoveAll(1);
    {
        auto store = TQORRegistry::CreateForFile(settings);
        handler->Save(*store, Root);
        // The number in the key is the index of the owning entry. The earlier save put the
        // sub-list of file 1 under Files1; saving again must remove that key and not write an
        // empty Files0 in its place.
        EXPECT_FALSE(store->KeyExists(Root + "Recents\\Files1"));
        EXPECT_FALSE(store->KeyExists(Root + "Recents\\Files0"));
        ASSERT_TRUE(store->OpenKey(Root, "Recents", false));
        // The default of -1 tells a missing value apart from a stored count of zero.
        EXPECT_EQ(store->ReadInteger("Count", -1), 2);
        EXPECT_EQ(store->ReadString("File0", ""), File(1));
        EXPECT_EQ(store->ReadString("File1", ""), File(2));
        store->CloseKey();
    }
}

TEST_F(RecentsTest, StoredCountAboveTheMaximumReadsTheMaximum)
{
    auto store = TQORRegistry::CreateInMemory();
    ASSERT_TRUE(store->OpenKey(Root, "Recents", true));
    // A count higher than the 26 entries a list can hold, with a file name stored for every index
    // up to 39.
    store->WriteInteger("Count", 40);
    for (int n = 0; n < 40; ++n)
        store->WriteString("File" + std::to_string(n), File(n, false));
    store->CloseKey();
    // Sub-lists deeper than the handler's levels are not read.
    ASSERT_TRUE(store->OpenKey(Root, "Recents\\Files0", true));
    store->WriteInteger("Count", 1);
    store->WriteString("File0", File(99, false));
    store->CloseKey();

    auto handler = TQORRecents_Handler::CreateOneLevel();
    handler->Load(*store, Root);
    EXPECT_EQ(handler->TopList().Count(), 26);
    // Loading keeps the stored order, file 0 first, and stops after file 25. Noting the files one
    // by one would have put the last one in front.
    EXPECT_EQ(handler->TopList().First()->FileName, File(0, false));
    EXPECT_EQ(handler->TopList().Last()->FileName, File(25, false));
    EXPECT_TRUE(handler->TopList().First()->SubList().Empty());

    auto missing = TQORRegistry::CreateInMemory();
    // The handler still holds 26 entries here. Loading from a store without the key must clear
    // them, so a load replaces the lists and does not add to them.
    handler->Load(*missing, Root);
    EXPECT_TRUE(handler->TopList().Empty());
}

} // namespace
