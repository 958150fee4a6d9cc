/*
 * Turns the text of a settings file into a tree of keys and back, and runs the stores on that
 * tree. TQORSettingsFile owns the tree, fills it from the file on first use and writes it out in
 * Save. A TQORRegistry remembers only the path of its open key and looks the node up again for
 * each read or write, because stores over one file share the tree. Changes set a modified flag and
 * reach the disk when a key is closed, on Flush, on destruction, or at once for a move or delete
 * made with no key open.
 */
#include "framework/settings.h"

#include "framework/files.h"
#include "framework/kernel.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <pwd.h>
#include <unistd.h>

namespace fs = std::filesystem;

// One value of a key, or a line of the file that could not be read and is kept as it is.
struct TQORSettingsEntry {
    // A raw entry keeps its place among the values, so a comment is written back between the same
    // neighbours. Lookups by name must skip it, since its Name is a whole line; Type and Data stay
    // empty.
    bool Raw = false;
    std::string Name; // the value name, or the whole line of a kept line
    std::string Type;
    // Name and Data of a value are held decoded; Encode is applied only when the text is written.
    std::string Data;
};

struct TQORSettingsKeyNode {
    std::string Name;
    std::vector<TQORSettingsEntry> Entries;
    // Held by pointer, so a node's address stays valid while siblings are added or erased around
    // it. FindSub, FindNode and MakeNode hand out such addresses.
    std::vector<std::unique_ptr<TQORSettingsKeyNode>> SubKeys;

    // A deep copy: the sub-keys are owned through unique_ptr, so each one has to be cloned in
    // turn. The copy shares nothing with the source, which may then be deleted.
    std::unique_ptr<TQORSettingsKeyNode> Clone() const
    {
        auto copy = std::make_unique<TQORSettingsKeyNode>();
        copy->Name = Name;
        copy->Entries = Entries;
        for (const auto& sub : SubKeys)
            copy->SubKeys.push_back(sub->Clone());
        return copy;
    }
    // Raw lines do not count: a key that holds only comments has no values for KeyIsEmpty, yet
    // WriteNode still writes its section.
    bool HasValues() const
    {
        for (const TQORSettingsEntry& e : Entries)
            if (!e.Raw)
                return true;
        return false;
    }
};

namespace {

const char* const TypeInt = "int";
const char* const TypeStr = "str";
const char* const TypeFloat = "float";
const char* const TypeTime = "time";

// Only the letters A to Z are folded, whatever the locale. Bytes of non-ASCII UTF-8 characters
// must match exactly, so "Left" equals "LEFT" but "Ł" differs from "ł".
bool SameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// The non-empty "\"-separated components of a key path.
std::vector<std::string> SplitKey(const std::string& path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string::npos)
            end = path.size();
        // Empty components are dropped, so leading, trailing and doubled separators do no harm:
        // "\A\\B\" gives A and B. An empty path gives no components, which the lookups take as the
        // top of the store.
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Whether the path "inner" is "outer" or lies below it.
bool IsWithin(const std::vector<std::string>& inner, const std::vector<std::string>& outer)
{
    // Comparing whole components keeps "A\BC" out of "A\B", which a plain text prefix test would
    // let in. An empty outer path contains every path.
    if (inner.size() < outer.size())
        return false;
    for (size_t i = 0; i < outer.size(); ++i)
        if (!SameName(inner[i], outer[i]))
            return false;
    return true;
}

// Returns the first sub-key of that name, or nullptr; index is written only on a hit.
TQORSettingsKeyNode* FindSub(TQORSettingsKeyNode& node, const std::string& name, size_t* index = nullptr)
{
    for (size_t i = 0; i < node.SubKeys.size(); ++i)
        if (SameName(node.SubKeys[i]->Name, name)) {
            if (index)
                *index = i;
            return node.SubKeys[i].get();
        }
    return nullptr;
}

// Walks down one component at a time and stops at the first one missing. An empty path returns the
// root itself, so the result is never null for it.
TQORSettingsKeyNode* FindNode(TQORSettingsKeyNode& root, const std::vector<std::string>& path)
{
    TQORSettingsKeyNode* node = &root;
    for (const std::string& part : path) {
        node = FindSub(*node, part);
        if (!node)
            return nullptr;
    }
    return node;
}

// Like FindNode, but adds each missing component on the way. Existing keys keep the spelling they
// were created with. It does not mark the file as modified, because ParseText uses it too; callers
// that change the store must do so themselves.
TQORSettingsKeyNode& MakeNode(TQORSettingsKeyNode& root, const std::vector<std::string>& path)
{
    TQORSettingsKeyNode* node = &root;
    for (const std::string& part : path) {
        TQORSettingsKeyNode* sub = FindSub(*node, part);
        if (!sub) {
            node->SubKeys.push_back(std::make_unique<TQORSettingsKeyNode>());
            sub = node->SubKeys.back().get();
            sub->Name = part;
        }
        node = sub;
    }
    return *node;
}

// The pointer goes into the Entries vector, so adding or erasing an entry of the node makes it
// invalid.
TQORSettingsEntry* FindEntry(TQORSettingsKeyNode& node, const std::string& name)
{
    for (TQORSettingsEntry& e : node.Entries)
        if (!e.Raw && SameName(e.Name, name))
            return &e;
    return nullptr;
}

// ---- The file's text ------------------------------------------------------------------------

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string Trim(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

// Escapes what the parser would otherwise drop or misread; name adds the characters that have a
// meaning in headers and in front of "=". For example "50%" becomes "50%25", " a" becomes "%20a",
// and the name "a=b" becomes "a%3Db".
std::string Encode(const std::string& s, bool name)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Unsigned, so that bytes from 0x80 up are not taken for control characters and the shift
        // below gives a valid digit index.
        unsigned char c = static_cast<unsigned char>(s[i]);
        bool escape = c < 0x20 || c == 0x7F || c == '%' ||
                      (c == ' ' && (i == 0 || i + 1 == s.size())) ||
                      (name && (c == '=' || c == '[' || c == ']' || c == '\\' || c == ';' || c == '#'));
        if (escape) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// "%" and two hexadecimal digits give a byte; any other "%" stays as it is.
std::string Decode(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            int h = HexDigitValue(s[i + 1]), l = HexDigitValue(s[i + 2]);
            if (h >= 0 && l >= 0) {
                out += static_cast<char>(h * 16 + l);
                // Skips the two digits; the decoded byte is not looked at again, so "%2541" gives
                // "%41" and not "A".
                i += 2;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// Accepts any run of lower-case letters, not just the four types used here. A line with an unknown
// type is therefore kept as a value with its type and is written back, while the typed reads
// ignore it.
bool IsTypeName(const std::string& s)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (c < 'a' || c > 'z')
            return false;
    return true;
}

// Adds the text's keys and values to root. Lines ahead of the first section header belong to the
// root, and a header met twice continues the same key.
void ParseText(TQORSettingsKeyNode& root, const std::string& text)
{
    TQORSettingsKeyNode* node = &root;
    size_t pos = 0;
    // A UTF-8 byte order mark is skipped, as it would otherwise become part of the first line. It
    // is not written back.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        pos = 3;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        // Accepts lines that end in CR LF; FileText writes a plain LF.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string trimmed = Trim(line);
        if (trimmed.empty())
            continue;
        if (trimmed.front() == '[' && trimmed.back() == ']') {
            // Split first and decoded afterwards, so that an escaped "\" inside a key name does
            // not count as a separator: "A%5CB\C" gives the components "A\B" and "C".
            std::vector<std::string> path = SplitKey(trimmed.substr(1, trimmed.size() - 2));
            for (std::string& part : path)
                part = Decode(part);
            node = &MakeNode(root, path);
            continue;
        }
        // The first "=" ends the name, since Encode escapes that character in names. The data may
        // hold more of them.
        size_t eq = trimmed.find('=');
        if (trimmed.front() != ';' && trimmed.front() != '#' && eq != std::string::npos) {
            // Trimmed before decoding, so blanks that were written as "%20" survive.
            std::string name = Decode(Trim(trimmed.substr(0, eq)));
            std::string rest = Trim(trimmed.substr(eq + 1));
            size_t colon = rest.find(':');
            // An empty name is the key's unnamed (default) value, written as "=type:data".
            if (colon != std::string::npos && IsTypeName(rest.substr(0, colon))) {
                TQORSettingsEntry entry;
                entry.Name = name;
                entry.Type = rest.substr(0, colon);
                entry.Data = Decode(rest.substr(colon + 1));
                // A repeated name, in any letter case, replaces the earlier value at its old
                // place, so the last line wins.
                if (TQORSettingsEntry* old = FindEntry(*node, name))
                    *old = std::move(entry);
                else
                    node->Entries.push_back(std::move(entry));
                continue;
            }
        }
        TQORSettingsEntry raw;
        raw.Raw = true;
        // The untrimmed line is kept, with its indentation. It belongs to the section being read,
        // so a comment just above a header stays with the section before that header.
        raw.Name = line;
        node->Entries.push_back(std::move(raw));
    }
}

void WriteEntries(const TQORSettingsKeyNode& node, std::string& out)
{
    for (const TQORSettingsEntry& e : node.Entries) {
        if (e.Raw)
            out += e.Name;
        else
            out += Encode(e.Name, true) + "=" + e.Type + ":" + Encode(e.Data, false);
        out += '\n';
    }
}

void WriteNode(const TQORSettingsKeyNode& node, const std::string& path, std::string& out)
{
    // A key with values gets its section; so does an empty key, so that it keeps existing.
    // Keys that only hold sub-keys come back through their sub-keys' sections.
    if (!node.Entries.empty() || node.SubKeys.empty()) {
        if (!out.empty())
            out += '\n';
        out += "[" + path + "]\n";
        WriteEntries(node, out);
    }
    // The path passed down is already encoded; only the new component is encoded here, or "%"
    // would be escaped again at each level.
    for (const auto& sub : node.SubKeys)
        WriteNode(*sub, path + "\\" + Encode(sub->Name, true), out);
}

std::string FileText(const TQORSettingsKeyNode& root)
{
    std::string out;
    // The root's entries have no header and must come first: after any section they would be read
    // back as part of that section.
    WriteEntries(root, out);
    for (const auto& sub : root.SubKeys)
        WriteNode(*sub, Encode(sub->Name, true), out);
    return out;
}

// A whole decimal 32-bit integer, with an optional sign.
bool ParseInt32(const std::string& text, std::int32_t& value)
{
    const char* first = text.data();
    const char* last = first + text.size();
    // std::from_chars does not take a leading "+", so it is skipped here; the second test keeps
    // "+-5" from passing as -5.
    if (first != last && *first == '+') {
        ++first;
        if (first != last && *first == '-')
            return false;
    }
    if (first == last)
        return false;
    auto [ptr, ec] = std::from_chars(first, last, value);
    // Everything must have been consumed and fit: "12a" and "2147483648" are both refused.
    return ec == std::errc() && ptr == last;
}

std::string NoKeyOpenMessage()
{
    return "<PLK>Nie można zapisać ustawienia \"%s\": żaden klucz ustawień nie jest "
           "otwarty.<ENU>Cannot write the setting \"%s\": no settings key is open.";
}

} // namespace

// ---- TQORSettingsFile -------------------------------------------------------------------------

TQORSettingsFile::TQORSettingsFile()
    : Loaded_(true), Root_(std::make_unique<TQORSettingsKeyNode>())
{
}

TQORSettingsFile::TQORSettingsFile(std::string fileName)
    : FileName_(std::move(fileName)), FileBacked_(true),
      Root_(std::make_unique<TQORSettingsKeyNode>())
{
}

// Defined here, where TQORSettingsKeyNode is complete; the header only declares it, and unique_ptr
// needs the full type to delete it.
TQORSettingsFile::~TQORSettingsFile() = default;

std::shared_ptr<TQORSettingsFile> TQORSettingsFile::Open(const std::string& fileName)
{
    static std::mutex mutex;
    static std::map<std::string, std::weak_ptr<TQORSettingsFile>> open;
    std::string key = fileName;
    // Different spellings of one path must find the same object: "/a/./s.ini" and "/a/s.ini" share
    // a key. An empty name stays empty, because Save recognises the unknown settings folder by it.
    if (!key.empty()) {
        std::error_code ec;
        fs::path p = fs::absolute(fileName, ec);
        if (!ec)
            key = p.lexically_normal().string();
    }
    std::lock_guard<std::mutex> lock(mutex);
    // The table holds weak pointers, so it does not keep files alive; entries whose stores are all
    // gone are swept out here.
    for (auto it = open.begin(); it != open.end();)
        it = it->second.expired() ? open.erase(it) : std::next(it);
    if (auto it = open.find(key); it != open.end())
        if (auto file = it->second.lock())
            return file;
    auto file = std::make_shared<TQORSettingsFile>(key);
    open[key] = file;
    return file;
}

void TQORSettingsFile::EnsureLoaded()
{
    if (Loaded_)
        return;
    // Set before reading, so the file is tried once even if reading fails.
    Loaded_ = true;
    if (FileName_.empty())
        return;
    std::string text;
    int err = ReadWholeFile(FileName_, text);
    if (err == 0)
        ParseText(*Root_, text);
    else if (err != ENOENT)
        LoadError_ = IOErrorCodeFromErrno(err);
}

TQORSettingsKeyNode& TQORSettingsFile::Root()
{
    EnsureLoaded();
    return *Root_;
}

void TQORSettingsFile::SetText(const std::string& text)
{
    // Marks the tree as loaded, so that a later Root call does not parse the file on top of this
    // text.
    Loaded_ = true;
    LoadError_ = 0;
    Root_ = std::make_unique<TQORSettingsKeyNode>();
    ParseText(*Root_, text);
    Modified_ = true;
}

std::string TQORSettingsFile::GetText()
{
    return FileText(Root());
}

void TQORSettingsFile::Save()
{
    if (!Modified_ || !FileBacked_)
        return;
    if (FileName_.empty())
        throw EInOutError(3); // no home folder to keep the settings in
    if (LoadError_ != 0)
        throw EInOutError(LoadError_, FileName_);
    std::error_code ec;
    fs::path dir = fs::path(FileName_).parent_path();
    if (!dir.empty())
        fs::create_directories(dir, ec);
    if (ec)
        throw EInOutError(IOErrorCodeFromErrno(ec.value(), true), FileName_);
    WriteFileAtomic(FileName_, FileText(Root()));
    // Cleared only after the write succeeded; when an exception leaves Save earlier, the changes
    // stay pending for the next attempt.
    Modified_ = false;
}

// ---- TQORRegistry -----------------------------------------------------------------------------

TQORRegistry::TQORRegistry(std::shared_ptr<TQORSettingsFile> file) : File_(std::move(file))
{
    // File_ is never null after this, so the other methods use it without a test.
    if (!File_)
        File_ = std::make_shared<TQORSettingsFile>();
}

TQORRegistry::~TQORRegistry()
{
    try {
        File_->Save();
    } catch (...) {
        // Nothing may leave a destructor; the owner calls CloseKey or Flush to see failures.
    }
}

IQORSettingsStorePtr TQORRegistry::Create()
{
    return CreateForFile(GetSettingsFileName());
}

IQORSettingsStorePtr TQORRegistry::CreateForFile(const std::string& fileName)
{
    return std::make_shared<TQORRegistry>(TQORSettingsFile::Open(fileName));
}

IQORSettingsStorePtr TQORRegistry::CreateInMemory(std::shared_ptr<TQORSettingsFile> file)
{
    return std::make_shared<TQORRegistry>(file ? std::move(file) : std::make_shared<TQORSettingsFile>());
}

// Looks the open key up by path each time, since another store over the same file may have deleted
// it. The result is then nullptr, as with no open key: reads give their default and SetValue
// raises.
TQORSettingsKeyNode* TQORRegistry::CurrentNode()
{
    if (!KeyOpen_)
        return nullptr;
    return FindNode(File_->Root(), CurrentKey_);
}

// With a key open, the write waits for CloseKey, so a series of changes costs one write. Without
// one no CloseKey need follow, so the change is saved now.
void TQORRegistry::SaveUnlessOpen()
{
    if (!KeyOpen_)
        File_->Save();
}

void TQORRegistry::Flush()
{
    File_->Save();
}

void TQORRegistry::CloseKey()
{
    // The key is closed before saving, so a failing Save cannot leave it open.
    KeyOpen_ = false;
    CurrentKey_.clear();
    File_->Save();
}

bool TQORRegistry::OpenKey(const std::string& root, const std::string& section, bool canCreate)
{
    // The two parts are joined as text, so the "\" at the end of root matters: "A" and "B" would
    // name the single key "AB".
    std::vector<std::string> path = SplitKey(root + section);
    TQORSettingsKeyNode& top = File_->Root();
    if (!FindNode(top, path)) {
        if (!canCreate)
            return false;
        MakeNode(top, path);
        // A newly created key is a change in itself and is saved even if no value follows.
        File_->SetModified();
    }
    KeyOpen_ = true;
    CurrentKey_ = std::move(path);
    return true;
}

bool TQORRegistry::KeyExists(const std::string& key)
{
    return FindNode(File_->Root(), SplitKey(key)) != nullptr;
}

bool TQORRegistry::KeyIsEmpty(const std::string& key)
{
    TQORSettingsKeyNode* node = FindNode(File_->Root(), SplitKey(key));
    return !node || (node->SubKeys.empty() && !node->HasValues());
}

void TQORRegistry::MoveKey(const std::string& oldKey, const std::string& newKey, bool deleteOld)
{
    std::vector<std::string> from = SplitKey(oldKey);
    std::vector<std::string> to = SplitKey(newKey);
    TQORSettingsKeyNode& top = File_->Root();
    TQORSettingsKeyNode* source = FindNode(top, from);
    // A key cannot be moved into itself: the copy would never end and the delete would take
    // the copy with it.
    if (!source || FindNode(top, to) || IsWithin(to, from))
        return;
    std::unique_ptr<TQORSettingsKeyNode> copy = source->Clone();
    copy->Name = to.back();
    std::vector<std::string> parentPath(to.begin(), to.end() - 1);
    // Creates the missing parents of the new key. The parent cannot lie inside the source, as
    // IsWithin has ruled that out.
    MakeNode(top, parentPath).SubKeys.push_back(std::move(copy));
    File_->SetModified();
    if (deleteOld)
        DeleteKeyTree(oldKey);
    else
        SaveUnlessOpen();
}

void TQORRegistry::DeleteKeyTree(const std::string& key)
{
    std::vector<std::string> path = SplitKey(key);
    TQORSettingsKeyNode& top = File_->Root();
    TQORSettingsKeyNode* node = FindNode(top, path);
    if (!node)
        return;
    if (path.empty()) {
        // The top of the store stays; everything below it goes.
        if (node->SubKeys.empty())
            return;
        node->SubKeys.clear();
    } else {
        std::vector<std::string> parentPath(path.begin(), path.end() - 1);
        TQORSettingsKeyNode* parent = FindNode(top, parentPath);
        size_t index = 0;
        // Cannot miss, because FindNode has just reached this key through the same parent; the
        // call serves to get the index.
        FindSub(*parent, path.back(), &index);
        parent->SubKeys.erase(parent->SubKeys.begin() + static_cast<std::ptrdiff_t>(index));
    }
    File_->SetModified();
    // An open key that went with the tree is closed (the top of the store itself stays).
    if (KeyOpen_ && IsWithin(CurrentKey_, path) && !(path.empty() && CurrentKey_.empty())) {
        KeyOpen_ = false;
        CurrentKey_.clear();
    }
    SaveUnlessOpen();
}

bool TQORRegistry::DeleteValue(const std::string& name)
{
    TQORSettingsKeyNode* node = CurrentNode();
    if (!node)
        return false;
    for (auto it = node->Entries.begin(); it != node->Entries.end(); ++it)
        if (!it->Raw && SameName(it->Name, name)) {
            node->Entries.erase(it);
            // Only marked here; the file is written when the key is closed or on Flush.
            File_->SetModified();
            return true;
        }
    return false;
}

// Returns the data of a value whose type is one of the two given, type2 being optional; a value of
// another type counts as missing. The pointer is good only until the key's entries change.
const std::string* TQORRegistry::FindValue(const std::string& name, const char* type1,
                                           const char* type2)
{
    TQORSettingsKeyNode* node = CurrentNode();
    if (!node)
        return nullptr;
    TQORSettingsEntry* e = FindEntry(*node, name);
    if (!e || (e->Type != type1 && (!type2 || e->Type != type2)))
        return nullptr;
    return &e->Data;
}

void TQORRegistry::SetValue(const std::string& name, const char* type, std::string data)
{
    TQORSettingsKeyNode* node = CurrentNode();
    if (!node)
        throw EQORException(NoKeyOpenMessage(), {name});
    // An existing value is changed in place, type included, so it keeps its line position and the
    // spelling of its name.
    if (TQORSettingsEntry* e = FindEntry(*node, name)) {
        e->Type = type;
        e->Data = std::move(data);
    } else {
        TQORSettingsEntry entry;
        entry.Name = name;
        entry.Type = type;
        entry.Data = std::move(data);
        node->Entries.push_back(std::move(entry));
    }
    File_->SetModified();
}

std::int32_t TQORRegistry::ReadInteger(const std::string& name, std::int32_t def)
{
    const std::string* data = FindValue(name, TypeInt, nullptr);
    std::int32_t value;
    // Text that is no valid 32-bit integer, for instance after editing by hand, gives the default
    // just like a missing value.
    return data && ParseInt32(*data, value) ? value : def;
}

bool TQORRegistry::ReadBool(const std::string& name, bool def)
{
    const std::string* data = FindValue(name, TypeInt, nullptr);
    std::int32_t value;
    return data && ParseInt32(*data, value) ? value != 0 : def;
}

std::string TQORRegistry::ReadString(const std::string& name, const std::string& def)
{
    const std::string* data = FindValue(name, TypeStr, nullptr);
    return data ? *data : def;
}

double TQORRegistry::ReadFloat(const std::string& name, double def)
{
    const std::string* data = FindValue(name, TypeFloat, TypeTime);
    double value;
    // Expects "$" and 16 hexadecimal digits, 17 characters in all. A decimal number typed into the
    // file, such as "float:0.05", gives the default.
    if (!data || data->size() != 17 || (*data)[0] != '$' || !HexToDouble(data->substr(1), value))
        return def;
    return value;
}

double TQORRegistry::ReadDateTime(const std::string& name, double def)
{
    return ReadFloat(name, def);
}

void TQORRegistry::WriteBool(const std::string& name, bool value)
{
    SetValue(name, TypeInt, value ? "1" : "0");
}

void TQORRegistry::WriteInteger(const std::string& name, std::int32_t value)
{
    SetValue(name, TypeInt, std::to_string(value));
}

void TQORRegistry::WriteString(const std::string& name, const std::string& value)
{
    SetValue(name, TypeStr, value);
}

void TQORRegistry::WriteFloat(const std::string& name, double value)
{
    SetValue(name, TypeFloat, DoubleToHex("$", value));
}

void TQORRegistry::WriteDateTime(const std::string& name, double value)
{
    SetValue(name, TypeTime, DoubleToHex("$", value));
}

// ---- TQORReadingSettingsStore ------------------------------------------------------------------

void TQORReadingSettingsStore::CloseKey()
{
    try {
        Store_->CloseKey();
    } catch (const EInOutError&) {
        // The key is closed; only its saving failed.
    }
}

// TQORRegistry saves as the last step of a move or deletion, so when the error arrives here the
// keys in memory have already changed and only the write is pending. Other exceptions pass
// through.
void TQORReadingSettingsStore::MoveKey(const std::string& oldKey, const std::string& newKey, bool deleteOld)
{
    try {
        Store_->MoveKey(oldKey, newKey, deleteOld);
    } catch (const EInOutError&) {
    }
}

void TQORReadingSettingsStore::DeleteKeyTree(const std::string& key)
{
    try {
        Store_->DeleteKeyTree(key);
    } catch (const EInOutError&) {
    }
}

// ---- Where the settings live ------------------------------------------------------------------

std::string GetSettingsFolder()
{
    // A variable that is set but empty counts as not set.
    if (const char* dir = std::getenv("QOR_SETTINGS_DIR"); dir && *dir)
        return dir;
    std::string base;
    // Only an absolute path is accepted, as the XDG base directory rules ask; a relative one falls
    // back to the home folder.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        std::string home;
        if (const char* h = std::getenv("HOME"); h && *h)
            home = h;
        else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir)
            home = pw->pw_dir;
        if (home.empty())
            return "";
        base = home + "/.config";
    }
    return base + "/QOR Software/QOR Data Analyzer";
}

std::string GetSettingsFileName()
{
    std::string dir = GetSettingsFolder();
    // An unknown folder must stay an empty name; appending to it would give "/settings.ini" at the
    // root of the file system.
    return dir.empty() ? "" : dir + "/settings.ini";
}
