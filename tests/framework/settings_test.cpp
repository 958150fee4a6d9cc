/*
 * Exercises the settings store both over a settings.ini in a temporary folder and over an
 * in-memory tree whose whole text can be set and compared. A test opens a key, reads or writes
 * values through the store and closes the key; CloseKey is where the file tests expect the text to
 * reach the disk and save errors to appear. The fixture redirects QOR_SETTINGS_DIR before a test
 * body creates its first store, so the order of set-up matters. Most round trips release one store
 * and read with a new one, which shows what was really saved.
 */
#include "framework/settings.h"
#include "framework/files.h"
#include "support/lang_fixture.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Ends with a backslash, so a key name can be appended directly, as in Root + "MainWindow".
const std::string Root = "Software\\QOR Software\\QOR Data Analyzer\\";

// Sets an environment variable for the life of the object and restores the old state.
class ScopedEnv {
public:
    // A null value removes the variable, while "" sets it to empty text; the folder test needs
    // both states.
    ScopedEnv(const char* name, const char* value) : Name_(name)
    {
        // The old text is copied before the variable changes, because the pointer from getenv may
        // become invalid after setenv or unsetenv.
        if (const char* old = std::getenv(name))
            Old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (Old_)
            ::setenv(Name_.c_str(), Old_->c_str(), 1);
        else
            ::unsetenv(Name_.c_str());
    }

private:
    std::string Name_;
    // Stays without a value when the variable was not set, so the destructor removes it instead of
    // leaving an empty one behind.
    std::optional<std::string> Old_;
};

// The user's store pointed at a fresh temporary folder.
class SettingsFileTest : public TScratchFolderTest {
protected:
    SettingsFileTest() : TScratchFolderTest("qor-settings") {}
    void SetUp() override
    {
        // A fatal failure in the base set-up returns from here, so the variable is not pointed at
        // a folder that was never made.
        ASSERT_NO_FATAL_FAILURE(TScratchFolderTest::SetUp());
        Env_.emplace("QOR_SETTINGS_DIR", Dir_.c_str());
    }
    void TearDown() override
    {
        // The hook is static and outlives the test object. Clearing it here also covers a test
        // that stops early, which would otherwise make saves in later tests throw.
        TQORSafeFileWriter::SetBeforeRenameHook(nullptr);
        Env_.reset();
        TScratchFolderTest::TearDown();
    }
    std::string FileName() const { return (Dir_ / "settings.ini").string(); }
    std::string FileText() const
    {
        // Binary mode asks for the bytes as stored, without translation of line ends.
        std::ifstream in(FileName(), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Optional because the variable can be set only once SetUp has a folder, and must be restored
    // at a chosen point in TearDown.
    std::optional<ScopedEnv> Env_;
};

// Gives the bit pattern of a double for exact comparison. With == a NaN would differ from itself,
// and -0.0 would pass as 0.0. The copy through memcpy avoids reading a double through a pointer of
// another type.
std::uint64_t Bits(double d)
{
    std::uint64_t u;
    std::memcpy(&u, &d, 8);
    return u;
}

TEST_F(SettingsFileTest, ValuesSurviveTheFileExactly)
{
    // The texts imitate the file's own syntax: line breaks, equals signs, section headers, comment
    // marks, outer spaces, percent codes and a type prefix. Each would be cut, trimmed or misread
    // if it were written without protection. The control text has an explicit length of 6 so that
    // its zero byte and the letters after it are kept.
    const std::vector<std::pair<std::string, std::string>> strings = {
        {"Empty", ""},
        {"Plain", "plain text"},
        {"Lines", "line 1\nline 2\r\nline 3\r"},
        {"Equals", "a=b=c"},
        {"Brackets", "[Software\\Other]"},
        {"Semicolon", "; not a comment"},
        {"Hash", "# nor this"},
        {"Padded", "  padded\t "},
        {"Percent", "100% and %41"},
        {"Colon", "int:5"},
        {"Polish", "zażółć gęślą jaźń – ✓"},
        {"Controls", std::string("\x01\x7F\0end", 6)},
        {"Path", "C:\\Program Files\\a.wsv"},
        // Awkward value names survive as well.
        {"name=with=equals", "1"},
        {"[section]", "2"},
        {" lead and trail ", "3"},
        {"; semi", "4"},
        {"back\\slash", "5"},
        {"Ünïcödé", "6"},
    };
    // Both ends of the 32-bit range are included, since a parser that negates after reading the
    // digits fails on the minimum.
    const std::vector<std::pair<std::string, std::int32_t>> integers = {
        {"Zero", 0}, {"MinusOne", -1}, {"Min", INT32_MIN}, {"Max", INT32_MAX}};
    // Values that a short decimal form would lose or alter: the sign of zero, the largest finite
    // number, the smallest denormal, an infinity and a NaN.
    const std::vector<std::pair<std::string, double>> doubles = {
        {"Tenth", 0.1},
        {"NegZero", -0.0},
        {"Huge", 1.7976931348623157e308},
        {"Denormal", 4.9e-324},
        {"Inf", -std::numeric_limits<double>::infinity()},
        {"NaN", std::numeric_limits<double>::quiet_NaN()},
        {"Undefined", -1.600008e308},
    };
    // The key name itself contains ] and =, so a reader that ended the section header at the first
    // ] would open a different key.
    const std::string section = "Surveys\\demo@qor.pl\\odd]name=x";
    {
        IQORSettingsStorePtr store = TQORRegistry::Create();
        ASSERT_TRUE(store->OpenKey(Root, section, true));
        for (const auto& [name, value] : strings)
            store->WriteString(name, value);
        for (const auto& [name, value] : integers)
            store->WriteInteger(name, value);
        for (const auto& [name, value] : doubles)
            store->WriteFloat(name, value);
        store->WriteBool("True", true);
        store->WriteBool("False", false);
        store->WriteDateTime("When", 46000.75);
        store->CloseKey();
    }
    ASSERT_TRUE(fs::exists(FileName()));

    // The first store was released at the end of its block, so this one has to get the values from
    // settings.ini.
    IQORSettingsStorePtr store = TQORRegistry::Create();
    ASSERT_TRUE(store->OpenKey(Root, section, false));
    for (const auto& [name, value] : strings)
        EXPECT_EQ(store->ReadString(name, "default"), value) << name;
    // The default 12345 is not among the written values, so a failed read cannot pass unnoticed;
    // 1.5 plays the same part for the doubles.
    for (const auto& [name, value] : integers)
        EXPECT_EQ(store->ReadInteger(name, 12345), value) << name;
    for (const auto& [name, value] : doubles)
        EXPECT_EQ(Bits(store->ReadFloat(name, 1.5)), Bits(value)) << name;
    // Each default is the opposite of the stored value, so a read that fell back to it would be
    // caught.
    EXPECT_TRUE(store->ReadBool("True", false));
    EXPECT_FALSE(store->ReadBool("False", true));
    EXPECT_EQ(store->ReadDateTime("When", 0), 46000.75);
    store->CloseKey();
}

TEST_F(SettingsFileTest, LinesItCannotReadAreKept)
{
    {
        std::ofstream out(FileName(), std::ios::binary);
        // Imitates a file edited elsewhere: a UTF-8 byte order mark, CRLF line ends, spaces around
        // a name and its value, a value without a type, an unknown type and a line without an
        // equals sign.
        out << "\xEF\xBB\xBF; written by hand\r\n"
               "[Software\\Test]\r\n"
               "  Count = int:7  \r\n"
               "NoType=hello\r\n"
               "Future=blob:0102\r\n"
               "garbage line\r\n";
    }
    IQORSettingsStorePtr store = TQORRegistry::Create();
    ASSERT_TRUE(store->OpenKey("Software\\Test", "", false));
    EXPECT_EQ(store->ReadInteger("Count", 0), 7);
    // A value without a type and one of an unknown type both read as if they were missing, giving
    // the default "d".
    EXPECT_EQ(store->ReadString("NoType", "d"), "d");
    EXPECT_EQ(store->ReadString("Future", "d"), "d");
    // This change gives the store something to save; the lines it could not read must then come
    // through the rewrite.
    store->WriteInteger("Count", 8);
    store->CloseKey();

    std::string text = FileText();
    // The changed line appears as Count=int:8, without the spaces it had around the equals sign,
    // while the other lines keep their text.
    for (const char* kept : {"; written by hand", "NoType=hello", "Future=blob:0102", "garbage line", "Count=int:8"})
        EXPECT_NE(text.find(kept), std::string::npos) << kept << "\n" << text;
}

// The value with the empty name is the key's default value: it is written as "=type:data",
// reads back from the file, is replaced in place and can be deleted.
TEST_F(SettingsFileTest, ValueWithEmptyNameIsTheKeysDefaultValue)
{
    // One row for each value type. The two numbers stand for two different values, so the second
    // write shows replacement. The reading functions use defaults that differ from the expected
    // value; for bool the default is n != 1, the opposite of what was written.
    struct Case {
        const char* type;
        std::function<void(IQORSettingsStore&, int)> write; // writes value number 1 or 2
        std::function<bool(IQORSettingsStore&, int)> holds; // whether value number n reads back
    } cases[] = {
        {"str", [](IQORSettingsStore& s, int n) { s.WriteString("", n == 1 ? "first" : "=second"); },
         [](IQORSettingsStore& s, int n) { return s.ReadString("", "?") == (n == 1 ? "first" : "=second"); }},
        {"int", [](IQORSettingsStore& s, int n) { s.WriteInteger("", n == 1 ? -7 : 42); },
         [](IQORSettingsStore& s, int n) { return s.ReadInteger("", 0) == (n == 1 ? -7 : 42); }},
        {"bool", [](IQORSettingsStore& s, int n) { s.WriteBool("", n == 1); },
         [](IQORSettingsStore& s, int n) { return s.ReadBool("", n != 1) == (n == 1); }},
        {"float", [](IQORSettingsStore& s, int n) { s.WriteFloat("", n == 1 ? 0.1 : -2.5); },
         [](IQORSettingsStore& s, int n) { return s.ReadFloat("", 0) == (n == 1 ? 0.1 : -2.5); }},
        {"time", [](IQORSettingsStore& s, int n) { s.WriteDateTime("", n == 1 ? 46000.75 : 1.5); },
         [](IQORSettingsStore& s, int n) { return s.ReadDateTime("", 0) == (n == 1 ? 46000.75 : 1.5); }},
    };
    const std::string section = "Unnamed";
    // Lines of the file that hold a value with the empty name.
    auto unnamedLines = [this] {
        std::istringstream in(FileText());
        int count = 0;
        for (std::string line; std::getline(in, line);)
            count += !line.empty() && line[0] == '=';
        return count;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The first round creates the value and the second replaces it in a new store. The count
        // must be 1 both times; appending would make it 2.
        for (int n = 1; n <= 2; ++n) {
            {
                IQORSettingsStorePtr store = TQORRegistry::Create();
                ASSERT_TRUE(store->OpenKey(Root, section, true));
                c.write(*store, n);
                // A named neighbour in the same key shows that deleting the empty name removes
                // that value alone.
                store->WriteString("Named", "kept");
                store->CloseKey();
            }
            EXPECT_EQ(unnamedLines(), 1) << FileText();
            // A fresh store reads the file's text.
            IQORSettingsStorePtr store = TQORRegistry::Create();
            ASSERT_TRUE(store->OpenKey(Root, section, false));
            EXPECT_TRUE(c.holds(*store, n)) << FileText();
            store->CloseKey();
        }
        {
            IQORSettingsStorePtr store = TQORRegistry::Create();
            ASSERT_TRUE(store->OpenKey(Root, section, false));
            EXPECT_TRUE(store->DeleteValue(""));
            // The value is already gone, so the second call has nothing to delete and reports
            // false.
            EXPECT_FALSE(store->DeleteValue(""));
            store->CloseKey();
        }
        // A deletion alone must count as a change to be saved. It also leaves the file without an
        // unnamed line for the next row, as all rows share one file.
        EXPECT_EQ(unnamedLines(), 0) << FileText();
        IQORSettingsStorePtr store = TQORRegistry::Create();
        ASSERT_TRUE(store->OpenKey(Root, section, false));
        EXPECT_EQ(store->ReadString("", "gone"), "gone");
        EXPECT_EQ(store->ReadString("Named", ""), "kept");
        store->CloseKey();
    }
}

TEST(SettingsStore, WrongOrMissingValuesGiveDefaults)
{
    auto file = std::make_shared<TQORSettingsFile>();
    // The float is written as the eight bytes of the double after a dollar sign, lowest byte
    // first: 000000000000F03F is 1.0, whose bit pattern is 3FF0000000000000. The faulty lines drop
    // the dollar, some digits or the number itself, double the sign, or go one past the 32-bit
    // maximum of 2147483647.
    file->SetText("[K]\n"
                  "Str=str:12\n"
                  "StrTrue=str:true\n"
                  "Int=int:12\n"
                  "Float=float:$000000000000F03F\n"
                  "NotInt=int:abc\n"
                  "TooBig=int:2147483648\n"
                  "EmptyInt=int:\n"
                  "Signed=int:+7\n"
                  "Twice=int:+-7\n"
                  "ShortFloat=float:$00F03F\n"
                  "NoDollar=float:000000000000F03F\n");
    IQORSettingsStorePtr store = TQORRegistry::CreateInMemory(file);
    ASSERT_TRUE(store->OpenKey("K", "", false));
    // Reads do not convert between types: the string "12" gives the integer default 99, and the
    // integer 12 gives the string default "def". A boolean read does accept an integer. As asBool
    // is true in each row, just like the default, only the check of Zero after the loop tells the
    // two apart.
    struct Case {
        const char* name;
        std::int32_t asInt; // with the default 99
        bool asBool;        // with the default true
        const char* asString;
        double asFloat; // with the default 2.5
    } cases[] = {
        {"Str", 99, true, "12", 2.5},
        {"StrTrue", 99, true, "true", 2.5},
        {"Int", 12, true, "def", 2.5},
        {"Float", 99, true, "def", 1.0},
        {"NotInt", 99, true, "def", 2.5},
        {"TooBig", 99, true, "def", 2.5},
        {"EmptyInt", 99, true, "def", 2.5},
        {"Signed", 7, true, "def", 2.5},
        {"Twice", 99, true, "def", 2.5},
        {"ShortFloat", 99, true, "def", 2.5},
        {"NoDollar", 99, true, "def", 2.5},
        {"Missing", 99, true, "def", 2.5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(store->ReadInteger(c.name, 99), c.asInt) << c.name;
        EXPECT_EQ(store->ReadBool(c.name, true), c.asBool) << c.name;
        EXPECT_EQ(store->ReadString(c.name, "def"), c.asString) << c.name;
        EXPECT_EQ(store->ReadFloat(c.name, 2.5), c.asFloat) << c.name;
    }
    // An integer 0 is a false boolean, whatever the default.
    store->WriteInteger("Zero", 0);
    EXPECT_FALSE(store->ReadBool("Zero", true));

    // Without an open key reads give defaults and writes raise.
    store->CloseKey();
    EXPECT_EQ(store->ReadInteger("Int", 99), 99);
    // With no key open there is nothing to delete, so the call reports false instead of raising.
    EXPECT_FALSE(store->DeleteValue("Int"));
    // The message is compared word for word below, so the language has to be fixed first.
    ScopedLanguage lang("enu");
    try {
        store->WriteInteger("Left", 1);
        ADD_FAILURE() << "a write without an open key passed";
    } catch (const EQORException& e) {
        EXPECT_EQ(e.Message(), "Cannot write the setting \"Left\": no settings key is open.");
    }
}

TEST(SettingsStore, KeysAndValues)
{
    IQORSettingsStorePtr store = TQORRegistry::CreateInMemory();
    EXPECT_FALSE(store->OpenKey(Root, "MainWindow", false));
    EXPECT_FALSE(store->KeyExists(Root + "MainWindow"));
    // A missing key also counts as empty, so KeyIsEmpty alone does not tell whether a key exists.
    EXPECT_TRUE(store->KeyIsEmpty(Root + "MainWindow"));

    // Opening with true creates the key. It exists from then on, although it holds no value.
    ASSERT_TRUE(store->OpenKey(Root, "MainWindow", true));
    store->CloseKey();
    EXPECT_TRUE(store->KeyExists(Root + "MainWindow"));
    EXPECT_TRUE(store->KeyExists("Software\\QOR Software")); // parents exist with their children
    EXPECT_TRUE(store->KeyIsEmpty(Root + "MainWindow"));
    EXPECT_FALSE(store->KeyIsEmpty(Root)); // a sub-key only

    ASSERT_TRUE(store->OpenKey(Root, "MainWindow", false));
    store->WriteInteger("Left", 10);
    store->WriteInteger("LEFT", 20); // names ignore case
    // The second spelling replaced the first value: 10 was written as Left, then 20 as LEFT, and
    // one value remains.
    EXPECT_EQ(store->ReadInteger("left", 0), 20);
    store->CloseKey();
    EXPECT_FALSE(store->KeyIsEmpty(Root + "MAINWINDOW"));
    // Key paths ignore case as well as a backslash at either end.
    EXPECT_TRUE(store->KeyExists("\\software\\qor software\\qor data analyzer\\mainwindow\\"));

    ASSERT_TRUE(store->OpenKey(Root, "MainWindow", false));
    EXPECT_TRUE(store->DeleteValue("Left"));
    EXPECT_FALSE(store->DeleteValue("Left"));
    EXPECT_EQ(store->ReadInteger("Left", -1), -1);
    store->CloseKey();
    // Deleting the last value empties the key but does not need to remove it; here only its
    // emptiness is checked.
    EXPECT_TRUE(store->KeyIsEmpty(Root + "MainWindow"));
}

// A small tree: A\B with a value, A\B\C\D with a value, A\E empty.
std::shared_ptr<TQORSettingsFile> SampleTree()
{
    auto file = std::make_shared<TQORSettingsFile>();
    file->SetText("[A\\B]\nX=int:1\n[A\\B\\C\\D]\nY=str:deep\n[A\\E]\n");
    return file;
}

TEST(SettingsStore, MoveKey)
{
    // The expected text also fixes the output form: a blank line between sections, a header for an
    // empty key such as A\E, and none for a mere parent such as A.
    struct Case {
        const char* what;
        const char* from;
        const char* to;
        bool deleteOld;
        const char* text; // the whole tree afterwards
    } cases[] = {
        {"move", "A\\B", "Z\\B2", true,
         "[A\\E]\n\n[Z\\B2]\nX=int:1\n\n[Z\\B2\\C\\D]\nY=str:deep\n"},
        {"copy", "A\\B", "A\\F", false,
         "[A\\B]\nX=int:1\n\n[A\\B\\C\\D]\nY=str:deep\n\n[A\\E]\n\n[A\\F]\nX=int:1\n\n[A\\F\\C\\D]\nY=str:deep\n"},
        {"onto an existing key", "A\\B", "A\\E", true,
         "[A\\B]\nX=int:1\n\n[A\\B\\C\\D]\nY=str:deep\n\n[A\\E]\n"},
        {"onto an existing key in other case", "A\\B", "a\\e", true,
         "[A\\B]\nX=int:1\n\n[A\\B\\C\\D]\nY=str:deep\n\n[A\\E]\n"},
        {"a missing key", "A\\Q", "A\\R", true,
         "[A\\B]\nX=int:1\n\n[A\\B\\C\\D]\nY=str:deep\n\n[A\\E]\n"},
        {"into itself", "A\\B", "A\\B\\Sub", true,
         "[A\\B]\nX=int:1\n\n[A\\B\\C\\D]\nY=str:deep\n\n[A\\E]\n"},
    };
    for (const Case& c : cases) {
        auto file = SampleTree();
        IQORSettingsStorePtr store = TQORRegistry::CreateInMemory(file);
        // The source path is swapped for the target path in the whole subtree, so A\B\C\D becomes
        // Z\B2\C\D. The last four rows pass true for deleteOld yet expect an unchanged tree: when
        // the target exists, the source is missing or the target lies inside the source, nothing
        // may be deleted.
        store->MoveKey(c.from, c.to, c.deleteOld);
        EXPECT_EQ(file->GetText(), c.text) << c.what;
    }
}

TEST(SettingsStore, OldMakerKeyMovesToTheNewRoot)
{
    auto file = std::make_shared<TQORSettingsFile>();
    file->SetText("[Software\\QOR Data Systems\\QOR Data Analyzer\\Language]\nCurrent=str:plk\n"
                  "[Software\\QOR Data Systems\\QOR Data Analyzer\\Recents\\Files0]\nFile0=str:/a.wrp\n");
    IQORSettingsStorePtr store = TQORRegistry::CreateInMemory(file);
    const std::string oldRoot = "Software\\QOR Data Systems\\QOR Data Analyzer\\";
    ASSERT_TRUE(store->KeyExists(oldRoot));
    // Both paths end with a backslash, and the sub-keys keep their relative names: Language and
    // Recents\Files0 end up directly under Root.
    store->MoveKey(oldRoot, Root, true);
    EXPECT_TRUE(store->KeyIsEmpty("Software\\QOR Data Systems\\"));
    // Moving the inner key may leave its parent behind, so the old maker's key is removed
    // explicitly before its absence is checked.
    store->DeleteKeyTree("Software\\QOR Data Systems\\");
    EXPECT_FALSE(store->KeyExists("Software\\QOR Data Systems\\"));

    ASSERT_TRUE(store->OpenKey(Root, "Language", false));
    EXPECT_EQ(store->ReadString("Current", ""), "plk");
    // Opened while Language is still open: the following read must use the new key.
    ASSERT_TRUE(store->OpenKey(Root, "Recents\\Files0", false));
    EXPECT_EQ(store->ReadString("File0", ""), "/a.wrp");
}

TEST(SettingsStore, DeleteKeyTree)
{
    // Deleting A\B takes C\D with it, and a\b\c matches in any case although C is only a parent.
    // Deleting A leaves an empty text, and a missing key changes nothing.
    struct Case {
        const char* key;
        const char* text;
    } cases[] = {
        {"A\\B", "[A\\E]\n"},
        {"a\\b\\c", "[A\\B]\nX=int:1\n\n[A\\E]\n"},
        {"A", ""},
        {"A\\Missing", "[A\\B]\nX=int:1\n\n[A\\B\\C\\D]\nY=str:deep\n\n[A\\E]\n"},
    };
    for (const Case& c : cases) {
        auto file = SampleTree();
        IQORSettingsStorePtr store = TQORRegistry::CreateInMemory(file);
        store->DeleteKeyTree(c.key);
        EXPECT_EQ(file->GetText(), c.text) << c.key;
        EXPECT_EQ(store->KeyExists(c.key), false) << c.key;
    }

    // An open key that is deleted is closed: a write into it would be lost.
    IQORSettingsStorePtr store = TQORRegistry::CreateInMemory(SampleTree());
    // C can be opened without creating it, because it exists as the parent of D.
    ASSERT_TRUE(store->OpenKey("A\\B\\", "C", false));
    store->DeleteKeyTree("A\\B");
    // The open key lies below the deleted one, so closing has to reach descendants too. The failed
    // write must not bring the key back, which the next line checks.
    EXPECT_THROW(store->WriteInteger("Z", 1), EQORException);
    EXPECT_FALSE(store->KeyExists("A\\B\\C"));
}

TEST_F(SettingsFileTest, StoresOverOneFileShareTheirKeys)
{
    IQORSettingsStorePtr a = TQORRegistry::Create();
    IQORSettingsStorePtr b = TQORRegistry::Create();
    ASSERT_TRUE(a->OpenKey(Root, "Views", true));
    a->WriteBool("Toolbar", false);
    ASSERT_TRUE(b->OpenKey(Root, "Views", false));
    // The first store's key is still open here, so its value is visible to the second store before
    // the first one closes it.
    EXPECT_FALSE(b->ReadBool("Toolbar", true));
    b->WriteBool("Statusbar", false);
    b->CloseKey();
    // Closed last on purpose: if this store saved a private copy, it would drop the Statusbar
    // value written through the other one.
    a->CloseKey();
    a.reset();
    b.reset();

    IQORSettingsStorePtr c = TQORRegistry::Create();
    ASSERT_TRUE(c->OpenKey(Root, "Views", false));
    EXPECT_FALSE(c->ReadBool("Toolbar", true));
    EXPECT_FALSE(c->ReadBool("Statusbar", true));
}

TEST_F(SettingsFileTest, CrashDuringSaveLeavesTheOldFileReadable)
{
    {
        IQORSettingsStorePtr store = TQORRegistry::Create();
        ASSERT_TRUE(store->OpenKey(Root, "Help", true));
        store->WriteString("Version", "2.12");
        store->CloseKey();
    }
    const std::string before = FileText();

    // The hook runs before the rename, when the new text has not yet replaced settings.ini.
    // Throwing there stands for a crash at the last moment before the switch.
    TQORSafeFileWriter::SetBeforeRenameHook([](const std::string&) { throw std::runtime_error("power cut"); });
    {
        IQORSettingsStorePtr store = TQORRegistry::Create();
        ASSERT_TRUE(store->OpenKey(Root, "Help", true));
        store->WriteString("Version", "2.13");
        EXPECT_THROW(store->CloseKey(), std::runtime_error);
        // The store is released with its change unsaved; its last attempt fails quietly.
    }
    // Cleared only after the store's block has ended, so that the attempt made on release fails as
    // well and cannot save 2.13.
    TQORSafeFileWriter::SetBeforeRenameHook(nullptr);

    EXPECT_EQ(FileText(), before);
    // The interrupted save must leave no temporary file beside the settings.
    EXPECT_EQ(Names(), std::vector<std::string>{"settings.ini"});
    IQORSettingsStorePtr store = TQORRegistry::Create();
    ASSERT_TRUE(store->OpenKey(Root, "Help", false));
    EXPECT_EQ(store->ReadString("Version", ""), "2.12");
}

TEST_F(SettingsFileTest, FileThatCannotBeReadIsNeverOverwritten)
{
    // A folder under the file's name exists but cannot be read as a file, which differs from a
    // missing file that simply means no settings yet.
    fs::create_directory(FileName()); // reading it fails
    IQORSettingsStorePtr store = TQORRegistry::Create();
    ASSERT_TRUE(store->OpenKey(Root, "Views", true));
    // The failed read does not stop the program from working with defaults; the error comes out
    // when CloseKey tries to save.
    EXPECT_TRUE(store->ReadBool("Toolbar", true));
    store->WriteBool("Toolbar", false);
    try {
        store->CloseKey();
        ADD_FAILURE() << "the save passed";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode(), 5);
    }
    EXPECT_TRUE(fs::is_directory(FileName()));
}

TEST_F(SettingsFileTest, MissingFolderIsCreatedOnSave)
{
    // Overrides the fixture's folder for this test and gives it back before TearDown restores the
    // outer state. The temporary path lives only to the end of this statement, which is enough
    // because setenv copies the value.
    ScopedEnv env("QOR_SETTINGS_DIR", (Dir_ / "a" / "b").c_str());
    IQORSettingsStorePtr store = TQORRegistry::Create();
    // A lookup in a folder that does not exist reports a missing key and raises nothing.
    EXPECT_FALSE(store->KeyExists(Root));
    ASSERT_TRUE(store->OpenKey(Root, "Files", true));
    store->WriteString("LastDir", "/x");
    store->CloseKey();
    EXPECT_TRUE(fs::is_regular_file(Dir_ / "a" / "b" / "settings.ini"));
}

TEST(SettingsLocation, FolderFollowsTheEnvironment)
{
    // The rows give the order of choice: QOR_SETTINGS_DIR as it stands, then XDG_CONFIG_HOME, then
    // .config under HOME, the last two with the product's subfolders added. An empty variable
    // counts as unset, and a relative XDG_CONFIG_HOME is passed over. Null in a row means that the
    // variable is removed.
    struct Case {
        const char* settingsDir;
        const char* xdg;
        const char* home;
        const char* folder;
    } cases[] = {
        {"/tmp/qor-here", "/xdg", "/home/u", "/tmp/qor-here"},
        {nullptr, "/xdg", "/home/u", "/xdg/QOR Software/QOR Data Analyzer"},
        {"", "/xdg", "/home/u", "/xdg/QOR Software/QOR Data Analyzer"},
        {nullptr, nullptr, "/home/u", "/home/u/.config/QOR Software/QOR Data Analyzer"},
        {nullptr, "", "/home/u", "/home/u/.config/QOR Software/QOR Data Analyzer"},
        {nullptr, "relative/xdg", "/home/u", "/home/u/.config/QOR Software/QOR Data Analyzer"},
    };
    for (const Case& c : cases) {
        // These three objects restore the variables at the end of each round, so no row sees the
        // settings of the one before.
        ScopedEnv dir("QOR_SETTINGS_DIR", c.settingsDir);
        ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(GetSettingsFolder(), c.folder);
        EXPECT_EQ(GetSettingsFileName(), std::string(c.folder) + "/settings.ini");
    }
}

} // namespace
