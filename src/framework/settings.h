#pragma once
// The settings store: typed values read and written by key path and value name.
//
// Key paths are "\"-separated ("Software\QOR Software\QOR Data Analyzer\MainWindow"); key and
// value names compare without regard to ASCII case and keep the case they were created with.
// TQORRegistry keeps the keys of the current user in one INI-style file,
// $XDG_CONFIG_HOME/QOR Software/QOR Data Analyzer/settings.ini (~/.config when XDG_CONFIG_HOME
// is not set); the environment variable QOR_SETTINGS_DIR names another folder for that file.
//
// The file holds one section per key, named by its full path, and one line per value:
//   [Software\QOR Software\QOR Data Analyzer\MainWindow]
//   Left=int:120
//   Maximized=int:1
//   LastDir=str:/home/user/surveys
//   Level=float:$9A9999999999A93F
//   =str:the key's unnamed value
// A line without a name holds the key's unnamed (default) value, the value named "". Types:
// "int" (32-bit integers and booleans as 0 or 1), "str", "float" and "time" (the 16
// hexadecimal digits of the double's bytes, exact). Control characters, "%", leading and
// trailing blanks, and in names also "=", "[", "]", "\", ";" and "#" are written as "%" and two
// hexadecimal digits, so any UTF-8 text survives. Lines that cannot be read (comments among
// them) are kept as they are and written back.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IQORSettingsStore {
public:
    virtual ~IQORSettingsStore() = default;

    // Closes the open key. A file-backed store writes its pending changes here and passes a
    // write failure on (EInOutError) after the key is closed.
    virtual void CloseKey() = 0;
    // Deletes a value of the open key; whether it existed.
    virtual bool DeleteValue(const std::string& name) = 0;
    virtual bool KeyExists(const std::string& key) = 0;
    // True when the key has neither sub-keys nor values, and when it does not exist.
    virtual bool KeyIsEmpty(const std::string& key) = 0;
    // Copies the old key with its values and sub-keys to the new path, only when the old key
    // exists and the new one does not (and is not inside the old one); then deletes the old
    // key when asked.
    virtual void MoveKey(const std::string& oldKey, const std::string& newKey, bool deleteOld) = 0;
    // Opens the key root + section (the root ends with "\") for the following reads and
    // writes, creating it when asked; whether it is open.
    virtual bool OpenKey(const std::string& root, const std::string& section, bool canCreate) = 0;
    // Reads of the open key: the default when there is no open key, the value is missing or
    // it is of another type.
    virtual bool ReadBool(const std::string& name, bool def) = 0;
    virtual std::int32_t ReadInteger(const std::string& name, std::int32_t def) = 0;
    virtual std::string ReadString(const std::string& name, const std::string& def) = 0;
    // Deletes the key with all its sub-keys; nothing when it does not exist.
    virtual void DeleteKeyTree(const std::string& key) = 0;
    // Writes into the open key; without an open key they raise EQORException.
    virtual void WriteBool(const std::string& name, bool value) = 0;
    virtual void WriteInteger(const std::string& name, std::int32_t value) = 0;
    virtual void WriteString(const std::string& name, const std::string& value) = 0;
    // Exact doubles and date-times (days since 1899-12-30); either reads the other's values.
    virtual double ReadFloat(const std::string& name, double def) = 0;
    virtual void WriteFloat(const std::string& name, double value) = 0;
    virtual double ReadDateTime(const std::string& name, double def) = 0;
    virtual void WriteDateTime(const std::string& name, double value) = 0;
};

// Opens the key root + section (creating it when asked), runs body on it and closes the key
// again, also when body throws (a failure to close is then dropped so that body's exception
// goes on); whether the key could be opened.
template <class F>
bool QORWithSettingsKey(IQORSettingsStore& store, const std::string& root,
                        const std::string& section, bool canCreate, F&& body)
{
    if (!store.OpenKey(root, section, canCreate))
        return false;
    try {
        body();
    } catch (...) {
        try {
            store.CloseKey();
        } catch (...) {
        }
        throw;
    }
    store.CloseKey();
    return true;
}

// A store is handed out shared and freed with its last reference.
using IQORSettingsStorePtr = std::shared_ptr<IQORSettingsStore>;

struct TQORSettingsKeyNode;

// The keys and values of one settings file, or of memory only. Stores over the same file
// share one object, so that what one writes the others read.
class TQORSettingsFile {
public:
    // Keys in memory only; saving does nothing.
    TQORSettingsFile();
    // Keys of the file, read when first needed. An empty name stands for a settings folder
    // that could not be determined: reads give defaults and saving raises.
    explicit TQORSettingsFile(std::string fileName);
    ~TQORSettingsFile();
    TQORSettingsFile(const TQORSettingsFile&) = delete;
    TQORSettingsFile& operator=(const TQORSettingsFile&) = delete;

    // The object shared by every store over that file while one of them lives.
    static std::shared_ptr<TQORSettingsFile> Open(const std::string& fileName);

    bool InMemory() const { return !FileBacked_; }
    const std::string& FileName() const { return FileName_; }

    // Replaces the keys by those of a text in the file's format.
    void SetText(const std::string& text);
    // The keys in the file's format.
    std::string GetText();

    bool Modified() const { return Modified_; }
    void SetModified() { Modified_ = true; }
    // Writes the file when there are changes, through the safe writer: a failure raises
    // EInOutError and leaves the file on disk as it was. A file that existed but could not be
    // read is never overwritten.
    void Save();

    TQORSettingsKeyNode& Root();

private:
    void EnsureLoaded();

    std::string FileName_;
    bool FileBacked_ = false;
    bool Loaded_ = false;
    int LoadError_ = 0; // error code of a file that could not be read
    bool Modified_ = false;
    std::unique_ptr<TQORSettingsKeyNode> Root_;
};

class TQORRegistry : public IQORSettingsStore {
public:
    explicit TQORRegistry(std::shared_ptr<TQORSettingsFile> file);
    // Saves pending changes; a failure here is dropped (call CloseKey or Flush to see it).
    ~TQORRegistry() override;

    // The current user's store (GetSettingsFileName).
    static IQORSettingsStorePtr Create();
    static IQORSettingsStorePtr CreateForFile(const std::string& fileName);
    // A store over keys in memory; pass the same object to several stores to share them.
    static IQORSettingsStorePtr CreateInMemory(std::shared_ptr<TQORSettingsFile> file = nullptr);

    void CloseKey() override;
    bool DeleteValue(const std::string& name) override;
    bool KeyExists(const std::string& key) override;
    bool KeyIsEmpty(const std::string& key) override;
    void MoveKey(const std::string& oldKey, const std::string& newKey, bool deleteOld) override;
    bool OpenKey(const std::string& root, const std::string& section, bool canCreate) override;
    bool ReadBool(const std::string& name, bool def) override;
    std::int32_t ReadInteger(const std::string& name, std::int32_t def) override;
    std::string ReadString(const std::string& name, const std::string& def) override;
    void DeleteKeyTree(const std::string& key) override;
    void WriteBool(const std::string& name, bool value) override;
    void WriteInteger(const std::string& name, std::int32_t value) override;
    void WriteString(const std::string& name, const std::string& value) override;
    double ReadFloat(const std::string& name, double def) override;
    void WriteFloat(const std::string& name, double value) override;
    double ReadDateTime(const std::string& name, double def) override;
    void WriteDateTime(const std::string& name, double value) override;

    // Writes pending changes now.
    void Flush();
    const std::shared_ptr<TQORSettingsFile>& File() const { return File_; }

private:
    TQORSettingsKeyNode* CurrentNode();
    const std::string* FindValue(const std::string& name, const char* type1, const char* type2);
    void SetValue(const std::string& name, const char* type, std::string data);
    void SaveUnlessOpen();

    std::shared_ptr<TQORSettingsFile> File_;
    bool KeyOpen_ = false;
    std::vector<std::string> CurrentKey_; // the components of the open key's path
};

// A store for a pass that reads settings: it forwards every operation to the given store, but
// a failure to save what the pass changed (sections created on opening, keys moved from an old
// place) is dropped, so that an unwritable settings folder still lets every value be read.
// The changes stay in the shared keys, and the next writing pass saves them or reports why not.
class TQORReadingSettingsStore : public IQORSettingsStore {
public:
    explicit TQORReadingSettingsStore(IQORSettingsStorePtr store) : Store_(std::move(store)) {}

    void CloseKey() override;
    bool DeleteValue(const std::string& name) override { return Store_->DeleteValue(name); }
    bool KeyExists(const std::string& key) override { return Store_->KeyExists(key); }
    bool KeyIsEmpty(const std::string& key) override { return Store_->KeyIsEmpty(key); }
    void MoveKey(const std::string& oldKey, const std::string& newKey, bool deleteOld) override;
    bool OpenKey(const std::string& root, const std::string& section, bool canCreate) override
    {
        return Store_->OpenKey(root, section, canCreate);
    }
    bool ReadBool(const std::string& name, bool def) override { return Store_->ReadBool(name, def); }
    std::int32_t ReadInteger(const std::string& name, std::int32_t def) override
    {
        return Store_->ReadInteger(name, def);
    }
    std::string ReadString(const std::string& name, const std::string& def) override
    {
        return Store_->ReadString(name, def);
    }
    void DeleteKeyTree(const std::string& key) override;
    void WriteBool(const std::string& name, bool value) override { Store_->WriteBool(name, value); }
    void WriteInteger(const std::string& name, std::int32_t value) override { Store_->WriteInteger(name, value); }
    void WriteString(const std::string& name, const std::string& value) override
    {
        Store_->WriteString(name, value);
    }
    double ReadFloat(const std::string& name, double def) override { return Store_->ReadFloat(name, def); }
    void WriteFloat(const std::string& name, double value) override { Store_->WriteFloat(name, value); }
    double ReadDateTime(const std::string& name, double def) override { return Store_->ReadDateTime(name, def); }
    void WriteDateTime(const std::string& name, double value) override { Store_->WriteDateTime(name, value); }

private:
    IQORSettingsStorePtr Store_;
};

// The folder of the user's settings file: QOR_SETTINGS_DIR when set, otherwise
// $XDG_CONFIG_HOME (or ~/.config) + "/QOR Software/QOR Data Analyzer"; empty when no home
// folder is known.
std::string GetSettingsFolder();
// The settings file in that folder ("settings.ini"); empty when the folder is unknown.
std::string GetSettingsFileName();
