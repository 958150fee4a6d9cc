/*
 * Keeps a tree of recently used files, describes it as menu and list-box items, and stores it in
 * the settings. Current_ holds one non-owning pointer per level; the pointer of one level selects
 * the sub-list that serves as the next level's list, so lower levels are reachable only through
 * the open file above them. Opening or closing a file goes through AddFile, which reorders and
 * trims the list, and then through Changed, which drops pointers to entries that are gone before
 * it notifies the listener. Code that removes entries must end in Changed too, or Current_ could
 * keep pointing at freed entries.
 */
#include "framework/recents.h"

#include "framework/files.h"
#include "framework/lang.h"
#include "framework/prompt.h"
#include "framework/strutils.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace {

const char* const RecentsKey = "Recents";
const char* const NoFilesText = "<PLK>[brak plików]<ENU>[no files]";

bool FileExists(const std::string& fileName)
{
    // With the error code, a path that cannot be examined counts as missing instead of raising.
    std::error_code ec;
    return !fileName.empty() && fs::exists(fs::path(fileName), ec);
}

// The entries of a list, for range loops.
std::vector<TQORRecents_File*> Entries(const TQORRecents_List& list)
{
    // A snapshot of plain pointers: the list still owns the entries, so the result must not
    // outlive a removal.
    std::vector<TQORRecents_File*> entries;
    for (int i = 0; i < list.Count(); ++i)
        entries.push_back(list.Item(i));
    return entries;
}

} // namespace

std::string ExpandRecentFileName(const std::string& fileName)
{
    if (fileName.empty())
        return fileName;
    std::error_code ec;
    fs::path full = fs::absolute(fs::path(fileName), ec);
    if (ec || full.empty())
        return fileName;
    // The normalization works on the text alone, so it also serves files that no longer exist:
    // "/work/a/../b.txt" becomes "/work/b.txt". One spelling per path is what lets AddFile find
    // duplicates by plain comparison.
    std::string result = full.lexically_normal().string();
    return result.empty() ? fileName : result;
}

// ---- entries and lists ---------------------------------------------------------------------

TQORRecents_File::TQORRecents_File(std::string fileName)
    : FileName(std::move(fileName)), SubList_(std::make_unique<TQORRecents_List>())
{
}

// Defined here because the header only forward-declares the list class before this one, and the
// unique_ptr needs the complete type to destroy it.
TQORRecents_File::~TQORRecents_File() = default;

void TQORRecents_List::RemoveObsolete()
{
    // Going backwards keeps the indexes still to be visited valid after a Delete.
    for (int i = Count() - 1; i >= 0; --i) {
        TQORRecents_File* entry = Item(i);
        if (!FileExists(entry->FileName))
            Delete(i);
        else if (!entry->SubList().Empty())
            entry->SubList().RemoveObsolete();
    }
}

// ---- the handler ---------------------------------------------------------------------------

TQORRecents_Handler::TQORRecents_Handler(std::vector<char> firstAccelerators, std::vector<int> maxCounts)
    : MaxCounts_(std::move(maxCounts)), Accelerators_(std::move(firstAccelerators)),
      TopList_(std::make_unique<TQORRecents_List>())
{
    // Compares the members, since the parameters have already been moved from.
    if (Accelerators_.size() != MaxCounts_.size())
        throw std::invalid_argument("recent-file levels need as many accelerators as maximum counts");
    Current_.assign(MaxCounts_.size(), nullptr);
}

TQORRecents_Handler::~TQORRecents_Handler() = default;

std::unique_ptr<TQORRecents_Handler> TQORRecents_Handler::CreateOneLevel()
{
    return std::make_unique<TQORRecents_Handler>(std::vector<char>{'A'}, std::vector<int>{26});
}

std::unique_ptr<TQORRecents_Handler> TQORRecents_Handler::CreateTwoLevel()
{
    // The maximum counts keep the accelerators in range: '1' + 9 - 1 is '9' and 'A' + 26 - 1 is
    // 'Z'.
    return std::make_unique<TQORRecents_Handler>(std::vector<char>{'1', 'A'}, std::vector<int>{9, 26});
}

// Must go from the top level down: LevelList dereferences the current entry of the level above,
// which the previous pass has just confirmed. A pointer that may be stale is only compared through
// IndexOf, not followed. Opening another file at level 0 is also settled here, because the old
// Current_[1] is not in the new entry's sub-list and is cleared.
void TQORRecents_Handler::Changed()
{
    // An entry removed from a list may have been the current one of its level; the levels
    // below a lost current entry have no list any more.
    for (int level = 0; level < LevelCount(); ++level) {
        TQORRecents_List* list = LevelList(level);
        TQORRecents_File* current = Current_[static_cast<size_t>(level)];
        if (current && (!list || list->IndexOf(current) < 0)) {
            ClearCurrentFrom(level);
            break;
        }
    }
    if (OnChange_)
        OnChange_(*this);
}

void TQORRecents_Handler::ClearCurrentFrom(int level)
{
    for (size_t i = static_cast<size_t>(std::max(level, 0)); i < Current_.size(); ++i)
        Current_[i] = nullptr;
}

TQORRecents_List* TQORRecents_Handler::LevelList(int level) const
{
    if (level < 0 || level >= LevelCount())
        return nullptr;
    if (level == 0)
        return TopList_.get();
    TQORRecents_File* above = Current_[static_cast<size_t>(level - 1)];
    return above ? &above->SubList() : nullptr;
}

std::vector<int> TQORRecents_Handler::LevelsFor(int level) const
{
    std::vector<int> levels;
    if (level == -1) {
        // Stops at the first level without a list. With two levels this gives {0} while no top
        // file is current and {0, 1} once one is.
        for (int l = 0; l < LevelCount() && LevelList(l); ++l)
            levels.push_back(l);
    } else if (LevelList(level)) {
        levels.push_back(level);
    }
    return levels;
}

TQORRecents_List* TQORRecents_Handler::AddFile(int level, const std::string& fileName)
{
    if (fileName.empty())
        return nullptr;
    const std::string path = ExpandRecentFileName(fileName);
    TQORRecents_List* list = LevelList(level);
    if (!list)
        return nullptr;
    for (int i = 0; i < list->Count(); ++i) {
        // An exact, case-sensitive comparison of expanded paths.
        if (list->Item(i)->FileName == path) {
            list->Item(i)->FileName = path;
            // Moving the existing entry, rather than inserting a new one, keeps its sub-list and
            // any Current_ pointer to it.
            list->Move(i, 0);
            return list;
        }
    }
    list->Insert(0, std::make_unique<TQORRecents_File>(path));
    // The trimmed entry may be a current one. NoteFileOpened and NoteFileClosed call Changed
    // afterwards, which clears such a pointer; AddFile itself notifies nobody.
    while (list->Count() > MaxCount(level))
        list->Delete(list->Count() - 1);
    return list;
}

void TQORRecents_Handler::Clear()
{
    TopList_->Clear();
    // The entries are gone, so the pointers are reset before Changed lets the listener look at the
    // handler.
    ClearCurrentFrom(0);
    Changed();
}

std::string TQORRecents_Handler::GetEntryCaption(const TQORRecents_File& entry) const
{
    return MakeRelativeToCurrentDir(entry.FileName);
}

// Shows the full stored path, where the caption shows the relative one.
std::string TQORRecents_Handler::GetEntryHint(const TQORRecents_File& entry) const
{
    return FillPlaceholders(Tr("<PLK>Otwiera plik %s<ENU>Opens file %s"), {entry.FileName});
}

int TQORRecents_Handler::GetEntryImageIndex(const TQORRecents_File&) const { return -1; }

void TQORRecents_Handler::AfterLevelItems(std::vector<TQORRecentsMenuItem>&, int) {}

TDynStringArr TQORRecents_Handler::FillStrings(int level)
{
    TDynStringArr strings;
    // LevelsFor returns only levels that have a list, so the result of LevelList can be
    // dereferenced here and in the other loops of this form.
    for (int l : LevelsFor(level))
        for (const TQORRecents_File* entry : Entries(*LevelList(l)))
            strings.push_back(GetEntryCaption(*entry));
    return strings;
}

void TQORRecents_Handler::NoteFileClosed(int level, const std::string& fileName)
{
    // AddFile leaves the file in front, so First is its entry. Closing therefore also makes the
    // file the most recent one; Current_ is not reset, and the level below stays reachable.
    if (TQORRecents_List* list = AddFile(level, fileName))
        list->First()->Opened = false;
    Changed();
}

void TQORRecents_Handler::NoteFileOpened(int level, const std::string& fileName)
{
    if (TQORRecents_List* list = AddFile(level, fileName)) {
        TQORRecents_File* entry = list->First();
        entry->Opened = true;
        // From here on the sub-list of this entry is the list of the next level. Its entries start
        // as not open, so that menus and list boxes offer them again.
        Current_[static_cast<size_t>(level)] = entry;
        for (TQORRecents_File* sub : Entries(entry->SubList()))
            sub->Opened = false;
    }
    Changed();
}

std::vector<TQORRecentsListItem> TQORRecents_Handler::FillListBox(int level)
{
    std::vector<TQORRecentsListItem> items;
    for (int l : LevelsFor(level)) {
        for (TQORRecents_File* entry : Entries(*LevelList(l))) {
            // Missing files are left out here, while BuildMenu keeps them as disabled items.
            if (entry->Opened || !FileExists(entry->FileName))
                continue;
            items.push_back({entry->FileName, GetEntryCaption(*entry), l, entry->FileName});
        }
    }
    // The empty file name makes HasFile false, which marks this line as a message and not a
    // choice.
    if (items.empty())
        items.push_back({Tr(NoFilesText), "", 0, ""});
    return items;
}

std::vector<TQORRecentsMenuItem> TQORRecents_Handler::BuildMenu(int level)
{
    std::vector<TQORRecentsMenuItem> items;
    bool any = false;
    for (int l : LevelsFor(level)) {
        int number = 0;
        for (TQORRecents_File* entry : Entries(*LevelList(l))) {
            if (entry->Opened)
                continue;
            // Counts only the entries shown, so the accelerators run without gaps: with '1' as the
            // first, the third visible entry gets '3' even if an open file was skipped before it.
            ++number;
            TQORRecentsMenuItem item;
            item.Kind = TQORRecentsMenuItem::Entry;
            // The first "&" marks the accelerator; those within the caption are doubled so that
            // they are shown as characters.
            item.Caption = std::string("&") + static_cast<char>(FirstAccelerator(l) + number - 1) +
                           "    " + DoubleSubstr(GetEntryCaption(*entry), "&");
            item.Hint = GetEntryHint(*entry);
            item.ImageIndex = GetEntryImageIndex(*entry);
            item.Enabled = FileExists(entry->FileName);
            item.Level = l;
            item.FileName = entry->FileName;
            items.push_back(std::move(item));
        }
        // Runs before the separator is added, so items appended by an override stand above it, and
        // runs even for a level that showed no entries.
        AfterLevelItems(items, l);
        if (number > 0) {
            TQORRecentsMenuItem separator;
            separator.Kind = TQORRecentsMenuItem::Separator;
            separator.Caption = "-";
            separator.Level = l;
            items.push_back(std::move(separator));
            any = true;
        }
    }
    // Also reached when every entry is open or the level has no list. Clearing discards whatever
    // AfterLevelItems added.
    if (!any) {
        items.clear();
        TQORRecentsMenuItem none;
        none.Kind = TQORRecentsMenuItem::NoFiles;
        none.Caption = Tr(NoFilesText);
        none.Hint = Tr("<PLK>Nie ma ostatnio otwieranych plików<ENU>There are no recently opened files");
        none.Enabled = false;
        items.push_back(std::move(none));
        return items;
    }
    // A menu over all levels offers to clean up the top list.
    const int removeLevel = level < 0 ? 0 : level;
    TQORRecentsMenuItem obsolete;
    obsolete.Kind = TQORRecentsMenuItem::RemoveObsolete;
    obsolete.Caption = Tr("<PLK>Usuń nieaktualne...<ENU>Remove obsolete...");
    obsolete.Hint = Tr("<PLK>Usuń nieaktualne elementy listy - te, które już nie wskazują na istniejące "
                       "pliki<ENU>Remove obsolete entries from the list - these, that do not point to "
                       "files anymore");
    obsolete.Level = removeLevel;
    items.push_back(std::move(obsolete));
    TQORRecentsMenuItem all;
    all.Kind = TQORRecentsMenuItem::RemoveAll;
    all.Caption = Tr("<PLK>Usuń wszystkie...<ENU>Remove all...");
    all.Hint = Tr("<PLK>Usuń wszystkie elementy listy<ENU>Remove all entries from the list");
    all.Level = removeLevel;
    items.push_back(std::move(all));
    return items;
}

void TQORRecents_Handler::RemoveAll(int level)
{
    // Level 0 goes through the virtual Clear, so an override of it takes effect here too. Level -1
    // has no list and changes nothing.
    if (level == 0) {
        Clear();
        return;
    }
    TQORRecents_List* list = LevelList(level);
    if (!list)
        return;
    list->Clear();
    ClearCurrentFrom(level);
    Changed();
}

void TQORRecents_Handler::RemoveObsolete(int level)
{
    TQORRecents_List* list = LevelList(level);
    if (!list)
        return;
    // May free current entries at this level or below; the Changed that follows clears their
    // pointers.
    list->RemoveObsolete();
    Changed();
}

bool TQORRecents_Handler::ConfirmRemoveObsolete(int level)
{
    // Any answer but Yes leaves the list alone. True means the user agreed, even if no entry
    // turned out to be obsolete.
    if (AskYesNo("<PLK>Usunąć nieaktualne pliki z listy ostatnio używanych?<ENU>Remove obsolete recent "
                 "file entries?") != QORIdYes)
        return false;
    RemoveObsolete(level);
    return true;
}

bool TQORRecents_Handler::ConfirmRemoveAll(int level)
{
    if (AskYesNo("<PLK>Usunąć wszystkie pliki z listy ostatnio używanych?<ENU>Remove all recent file "
                 "entries?") != QORIdYes)
        return false;
    RemoveAll(level);
    return true;
}

void TQORRecents_Handler::LoadList(IQORSettingsStore& store, const std::string& root,
                                   const std::string& key, int level, TQORRecents_List& list)
{
    if (!store.OpenKey(root, key, false))
        return;
    // Limits a stored count to what the level allows: with a maximum of 26, 500 is read as 26 and
    // -3 as 0.
    int count = std::clamp(store.ReadInteger("Count", 0), 0, MaxCount(level));
    for (int n = 0; n < count; ++n)
        list.AddNew(std::make_unique<TQORRecents_File>(store.ReadString("File" + std::to_string(n), "")));
    // All values are read and the key is closed before the recursion, which opens other keys on
    // the same store.
    store.CloseKey();
    if (level + 1 >= LevelCount())
        return;
    for (int n = 0; n < count; ++n) {
        // Sub-lists lie in nested keys named after the entry's index, such as "Recents\Files0" for
        // the entry in value "File0". Item(n) matches only because the list was empty and each
        // index added an entry, even one with an empty name.
        const std::string sub = key + "\\Files" + std::to_string(n);
        if (store.KeyExists(root + sub))
            LoadList(store, root, sub, level + 1, list.Item(n)->SubList());
    }
}

void TQORRecents_Handler::Load(IQORSettingsStore& store, const std::string& root)
{
    // Clear already notifies the listener once, with empty lists; the closing Changed notifies it
    // again with the loaded ones. No loaded entry is current, so only level 0 has a list until a
    // file is opened.
    Clear();
    try {
        LoadList(store, root, RecentsKey, 0, *TopList_);
    } catch (const std::exception&) {
        // Settings that cannot be read leave the lists empty.
        TopList_->Clear();
        // The failure may have come while a key was open. An error from closing it is dropped as
        // well, so Load still reaches Changed.
        try {
            store.CloseKey();
        } catch (const std::exception&) {
        }
    }
    Changed();
}

void TQORRecents_Handler::SaveList(IQORSettingsStore& store, const std::string& root,
                                   const std::string& key, int level, const TQORRecents_List& list)
{
    store.OpenKey(root, key, true);
    const int count = std::min(list.Count(), MaxCount(level));
    store.WriteInteger("Count", count);
    for (int n = 0; n < count; ++n)
        store.WriteString("File" + std::to_string(n), list.Item(n)->FileName);
    store.CloseKey();
    if (level + 1 >= LevelCount())
        return;
    // Empty sub-lists get no key, which LoadList detects with KeyExists. As in loading, this
    // level's key is closed before a nested one is opened.
    for (int n = 0; n < count; ++n)
        if (!list.Item(n)->SubList().Empty())
            SaveList(store, root, key + "\\Files" + std::to_string(n), level + 1, list.Item(n)->SubList());
}

void TQORRecents_Handler::Save(IQORSettingsStore& store, const std::string& root)
{
    // Deleting the tree first keeps values and nested keys of a formerly longer list from
    // surviving. The root is joined directly to the key name, so it has to bring its own
    // separator. Unlike in Load, exceptions from the store reach the caller.
    store.DeleteKeyTree(root + RecentsKey);
    SaveList(store, root, RecentsKey, 0, *TopList_);
}
