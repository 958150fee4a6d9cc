#pragma once
// Lists of recently used files, kept per level: level 0 holds the most recent top-level files
// (the surveys), and each entry may carry a list of the next level (the reports used with that
// survey). Each level has a current entry (the file now open), a maximum length and the first
// accelerator character of its menu entries. The lists are kept in the settings store.
//
// The handler knows nothing of menus or list controls: it describes what a menu or list should
// show (TQORRecentsMenuItem, TQORRecentsListItem) and the GUI layer puts that on screen.
#include "framework/kernel.h"
#include "framework/objects.h"
#include "framework/settings.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TQORRecents_List;

class TQORRecents_File : public TQORObject {
public:
    explicit TQORRecents_File(std::string fileName);
    ~TQORRecents_File() override;

    bool Opened = false;
    // The entries of the next level that belong to this one.
    TQORRecents_List& SubList() { return *SubList_; }
    const TQORRecents_List& SubList() const { return *SubList_; }
    std::string FileName;

private:
    std::unique_ptr<TQORRecents_List> SubList_;
};

class TQORRecents_List : public TQORTypedList<TQORRecents_File> {
public:
    TQORRecents_List() : TQORTypedList<TQORRecents_File>(true) {}
    // From the last entry to the first: drops every entry whose file no longer exists and
    // does the same in the sub-lists of the remaining ones.
    virtual void RemoveObsolete();
};

// One item of a recent-files menu as the handler describes it.
struct TQORRecentsMenuItem {
    enum TKind { Entry, Separator, NoFiles, RemoveObsolete, RemoveAll };
    TKind Kind = Entry;
    std::string Caption; // translated
    std::string Hint;    // translated
    int ImageIndex = -1;
    bool Enabled = true;
    // Entry items: the level and the file; remove items: the level they act on.
    int Level = 0;
    std::string FileName;
};

// One line of a recent-files list box: the full path (to be shortened to the box's width)
// and the caption to shorten it from. A line without a file is the "[no files]" line.
struct TQORRecentsListItem {
    std::string Text;
    std::string Caption;
    int Level = 0;
    std::string FileName;
    bool HasFile() const { return !FileName.empty(); }
};

class TQORRecents_Handler : public TQORObject {
public:
    using TChangeEvent = std::function<void(TQORRecents_Handler&)>;

    // The number of levels follows from the two arrays, which must be as long as each other.
    TQORRecents_Handler(std::vector<char> firstAccelerators, std::vector<int> maxCounts);
    ~TQORRecents_Handler() override;

    // The main window's handler: one level of 26 entries lettered from "A".
    static std::unique_ptr<TQORRecents_Handler> CreateOneLevel();
    // The project window's handler: 9 entries numbered from "1", each with 26 lettered ones.
    static std::unique_ptr<TQORRecents_Handler> CreateTwoLevel();

    // Puts the file (expanded to a full path) in front of the list of the level, moving it
    // when already there and dropping the oldest entries beyond the level's maximum. Returns
    // that list, or nullptr when the name is empty or the level has no list now.
    virtual TQORRecents_List* AddFile(int level, const std::string& fileName);
    virtual void Clear();
    // The file name relative to the current working folder.
    virtual std::string GetEntryCaption(const TQORRecents_File& entry) const;
    virtual std::string GetEntryHint(const TQORRecents_File& entry) const;
    virtual int GetEntryImageIndex(const TQORRecents_File& entry) const;
    // Runs after the entries of each level were added to a menu's items; nothing here.
    virtual void AfterLevelItems(std::vector<TQORRecentsMenuItem>& items, int level);
    // The captions of the level's entries, or of every level along the current entries
    // (level -1); empty for a level that has no list now.
    virtual TDynStringArr FillStrings(int level);
    virtual void NoteFileClosed(int level, const std::string& fileName);
    virtual void NoteFileOpened(int level, const std::string& fileName);
    // The entries that are not open and whose files exist; the single "[no files]" line when
    // there are none.
    virtual std::vector<TQORRecentsListItem> FillListBox(int level);
    // The items of a recent-files menu for the level (-1: all levels along the current
    // entries): the entries, separators, then the two remove items; or the single disabled
    // "[no files]" item.
    virtual std::vector<TQORRecentsMenuItem> BuildMenu(int level);
    virtual void RemoveAll(int level);
    virtual void RemoveObsolete(int level);
    // Settings that cannot be read leave the lists empty.
    virtual void Load(IQORSettingsStore& store, const std::string& root);
    // Rewrites the whole "Recents" key.
    virtual void Save(IQORSettingsStore& store, const std::string& root);

    // What the menu's remove items do: ask with the Yes/No box, then remove; whether removed.
    bool ConfirmRemoveObsolete(int level);
    bool ConfirmRemoveAll(int level);

    int LevelCount() const { return static_cast<int>(MaxCounts_.size()); }
    int MaxCount(int level) const { return MaxCounts_.at(static_cast<size_t>(level)); }
    char FirstAccelerator(int level) const { return Accelerators_.at(static_cast<size_t>(level)); }
    TQORRecents_File* Current(int level) const { return Current_.at(static_cast<size_t>(level)); }
    TQORRecents_List& TopList() { return *TopList_; }
    // The list of the level: the top list for level 0, else the sub-list of the current entry
    // of the level above; nullptr when the level is out of range or has no list now.
    TQORRecents_List* LevelList(int level) const;
    // The levels a menu or list for the given level shows: the level itself when it has a
    // list, for -1 the levels from 0 down while the level above has a current entry.
    std::vector<int> LevelsFor(int level) const;

    void SetOnChange(TChangeEvent event) { OnChange_ = std::move(event); }

protected:
    void Changed();

private:
    void LoadList(IQORSettingsStore& store, const std::string& root, const std::string& key,
                  int level, TQORRecents_List& list);
    void SaveList(IQORSettingsStore& store, const std::string& root, const std::string& key,
                  int level, const TQORRecents_List& list);
    void ClearCurrentFrom(int level);

    TChangeEvent OnChange_;
    std::vector<int> MaxCounts_;
    std::vector<char> Accelerators_;
    std::vector<TQORRecents_File*> Current_;
    std::unique_ptr<TQORRecents_List> TopList_;
};

// The full path of a file name as the recent-file lists keep it: absolute and with "." and
// ".." resolved; the name unchanged when it cannot be expanded.
std::string ExpandRecentFileName(const std::string& fileName);
