/*
 * Tests the file helpers, mostly on real files in a scratch folder: error codes and their texts,
 * filter strings, names and paths, backups, and saves that replace a file as a whole. A save
 * writes a temporary file in the target's folder and renames it over the target on Commit; a
 * writer destroyed without Commit leaves the target alone. The tests therefore compare contents
 * and also list the folder, so that a forgotten temporary file makes them fail. One test kills a
 * saving child process at random moments to check the same promise from outside.
 */
#include "framework/files.h"
#include "support/lang_fixture.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <random>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A fresh folder below the system's temporary folder, removed with its contents afterwards.
class FilesTest : public TScratchFolderTest {
protected:
    FilesTest() : TScratchFolderTest("qor-files") {}
    void TearDown() override
    {
        // The hook is static and would stay set for the next test if a check failed before the
        // test cleared it.
        TQORSafeFileWriter::SetBeforeRenameHook(nullptr);
        TScratchFolderTest::TearDown();
    }
    void Put(const std::string& name, const std::string& data) const
    {
        // The stream is a temporary object, closed at the end of the statement, so the data is in
        // the file before the caller's next step.
        std::ofstream(Path(name), std::ios::binary) << data;
    }
    std::string Get(const std::string& name) const
    {
        // A file that cannot be opened gives an empty string, just as an empty file does. Tests
        // where the difference matters check Exists first.
        std::ifstream in(Path(name), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // symlink_status looks at the name itself, so a link counts as existing even when its target
    // is gone.
    bool Exists(const std::string& name) const { return fs::exists(fs::symlink_status(Path(name))); }
};

TEST(IOErrorTexts, KeysAndTextsOfKnownAndUnknownCodes)
{
    ScopedLanguage lang("enu");
    // Known codes give a key padded to four digits, 2 becoming "IOErr0002". Other codes, negative
    // ones included, share the key "Unknown" and show their number in the text. Code 0 means no
    // error and has an empty text.
    struct Case {
        int code;
        const char* key;
        const char* text;
    } cases[] = {
        {2, "IOErr0002", "File not found."},
        {3, "IOErr0003", "Path not found."},
        {17, "IOErr0017", "Cannot rename across drives."},
        {32, "IOErr0032", "File access denied - possibly in use by another application."},
        {101, "IOErr0101", "Disk write error."},
        {112, "IOErr0112", "Probably disk out of space."},
        {161, "IOErr0161", "Invalid path name."},
        {0, "Unknown", ""},
        {1, "Unknown", "Unknown error: 1."},
        {999, "Unknown", "Unknown error: 999."},
        {-7, "Unknown", "Unknown error: -7."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IOErrorKey(c.code), c.key) << c.code;
        EXPECT_EQ(IOErrorText(c.code), c.text) << c.code;
    }
}

TEST(IOErrorTexts, FollowTheCurrentLanguage)
{
    // Both the table texts and the text for unknown codes change with the language; the number is
    // filled in either way.
    ScopedLanguage lang("plk");
    EXPECT_EQ(IOErrorText(2), "Plik nie został znaleziony.");
    EXPECT_EQ(IOErrorText(999), "Nieznany błąd: 999.");
}

TEST(IOErrorTexts, OperatingSystemErrorsMapToTableCodes)
{
    // The writing flag changes the result for EIO, which is 100 when reading and 101 when writing.
    // Several errors may share one code, as EMFILE and ENFILE do. ENOTEMPTY has no entry, so it is
    // moved up by IOErrErrnoBase and keeps its number.
    struct Case {
        int err;
        bool writing;
        int code;
    } cases[] = {
        {0, false, 0},
        {ENOENT, false, 2},
        {ENOTDIR, false, 3},
        {EMFILE, false, 4},
        {ENFILE, false, 4},
        {EACCES, false, 5},
        {EPERM, true, 5},
        {EISDIR, false, 5},
        {EBADF, false, 6},
        {ENOMEM, false, 8},
        {EXDEV, true, 17},
        {EBUSY, false, 32},
        {ETXTBSY, true, 32},
        {EIO, false, 100},
        {EIO, true, 101},
        {ENOSPC, true, 112},
        {EDQUOT, true, 112},
        {EROFS, true, 150},
        {ENAMETOOLONG, false, 161},
        {ENOTEMPTY, false, IOErrErrnoBase + ENOTEMPTY},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IOErrorCodeFromErrno(c.err, c.writing), c.code) << c.err;

    // An errno without a counterpart never borrows the text of an unrelated table entry.
    ScopedLanguage lang("enu");
    EXPECT_EQ(IOErrorText(IOErrorCodeFromErrno(ENOTEMPTY)),
              "Unknown error: " + std::to_string(IOErrErrnoBase + ENOTEMPTY) + ".");
}

TEST(IOErrorTexts, RaiseIOErrorGivesTheFrameworkException)
{
    ScopedLanguage lang("enu");
    // The raw message holds both languages and an unfilled "%s"; the message is the part for the
    // current language with the value put in, so "Unknown error: %s." becomes "Unknown error:
    // 999."
    struct Case {
        std::function<void()> raise;
        const char* raw;
        const char* message;
    } cases[] = {
        {[] { RaiseIOError(EInOutError(32, "a.wrp")); },
         "<PLK>Brak dostępu - prawdopodobnie plik używany przez inną aplikację.<ENU>File access "
         "denied - possibly in use by another application.",
         "File access denied - possibly in use by another application."},
        {[] { RaiseIOError(EInOutError(999)); }, "<PLK>Nieznany błąd: %s.<ENU>Unknown error: %s.",
         "Unknown error: 999."},
        {[] { RaiseIOError(std::system_error(ENOENT, std::generic_category())); },
         "<PLK>Plik nie został znaleziony.<ENU>File not found.", "File not found."},
        {[] { RaiseIOError(fs::filesystem_error("x", std::make_error_code(std::errc::no_space_on_device))); },
         "<PLK>Prawdopodobnie brak miejsca na dysku.<ENU>Probably disk out of space.",
         "Probably disk out of space."},
    };
    for (const Case& c : cases) {
        try {
            c.raise();
            // Reached only when nothing was thrown; without it a silent return would pass as
            // success.
            ADD_FAILURE() << "nothing raised for " << c.message;
        } catch (const EInOutError&) {
            ADD_FAILURE() << "the runtime error passed through for " << c.message;
        } catch (const EQORException& e) {
            EXPECT_EQ(e.RawMessage(), c.raw);
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

TEST(FileFilters, MasksAndFilters)
{
    ScopedLanguage lang("enu");
    // The dot is optional in the argument. An empty extension gives "*.", not a mask for all
    // files.
    EXPECT_EQ(ExtToMask(".wrp"), "*.wrp");
    EXPECT_EQ(ExtToMask("wrp"), "*.wrp");
    EXPECT_EQ(ExtToMask(""), "*.");

    // Each description is followed by its mask in parentheses, and the entry for all files comes
    // last. In the last case the two lists differ in length, so the result is empty even though
    // that entry was asked for.
    struct Case {
        TDynStringArr descriptions;
        TDynStringArr masks;
        bool allFiles;
        const char* filter;
    } cases[] = {
        {{"Reports"}, {"*.wrp"}, true, "Reports (*.wrp)|*.wrp|All files (*.*)|*.*"},
        {{"Reports", "Charts"}, {"*.wrp", "*.wct"}, false, "Reports (*.wrp)|*.wrp|Charts (*.wct)|*.wct"},
        {{}, {}, true, "All files (*.*)|*.*"},
        {{}, {}, false, ""},
        {{"Reports", "Charts"}, {"*.wrp"}, true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildFileFilter(c.descriptions, c.masks, c.allFiles), c.filter);

    // Nested in the English scope above; the two are destroyed in reverse order, so each undoes
    // its own change.
    ScopedLanguage polish("plk");
    EXPECT_EQ(BuildFileFilter({"Raporty"}, {"*.wrp"}, true),
              "Raporty (*.wrp)|*.wrp|Wszystkie pliki (*.*)|*.*");
}

TEST(FileNames, ExtensionsAndBackupNames)
{
    // The extension starts at the last dot of the last path part and includes that dot, so the dot
    // in "dir.d/report" does not count. The backup name has "~" right after the dot: "b.tar.gz"
    // gives "b.tar.~gz". A name without a dot gets ".~" at its end.
    struct Case {
        const char* name;
        const char* ext;
        const char* backup;
    } cases[] = {
        {"report.wrp", ".wrp", "report.~wrp"},
        {"/data/Report.WRP", ".WRP", "/data/Report.~WRP"},
        {"report", "", "report.~"},
        {"dir.d/report", "", "dir.d/report.~"},
        {"/a/b.tar.gz", ".gz", "/a/b.tar.~gz"},
        {"name.", ".", "name.~"},
        {"a/.hidden", ".hidden", "a/.~hidden"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExtractFileExt(c.name), c.ext) << c.name;
        EXPECT_EQ(GetBackupFileName(c.name), c.backup) << c.name;
    }

    // Extensions match without regard to case; whole names never do.
    EXPECT_TRUE(SameFileExt(".wsv", ".WSV"));
    EXPECT_TRUE(SameFileExt(ExtractFileExt("/x/SURVEY.Wsv"), ".wsv"));
    EXPECT_FALSE(SameFileExt(".wsv", ".wsvx"));
    EXPECT_FALSE(SameFileExt(".wsv", ".wrp"));
    // "/Data" and "/data" are different folders here, so the path is returned unchanged.
    EXPECT_EQ(MakeRelativePath("/Data/a.wsv", "/data"), "/Data/a.wsv");
}

TEST(FileNames, RelativePaths)
{
    // The base may end in a slash or not. When the path does not lie below the base, equals it, or
    // the base is empty, the path comes back as it was.
    struct Case {
        const char* path;
        const char* base;
        const char* result;
    } cases[] = {
        {"/home/u/data/a.wsv", "/home/u", "data/a.wsv"},
        {"/home/u/data/a.wsv", "/home/u/", "data/a.wsv"},
        {"/home/user/a.wsv", "/home/u", "/home/user/a.wsv"}, // a longer folder name is no prefix
        {"/other/a.wsv", "/home/u", "/other/a.wsv"},
        {"/home/u/a.wsv", "", "/home/u/a.wsv"},
        {"/home/u", "/home/u", "/home/u"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeRelativePath(c.path, c.base), c.result) << c.path << " / " << c.base;

    std::string cwd = fs::current_path().string();
    EXPECT_EQ(MakeRelativeToCurrentDir(cwd + "/x/y.wrp"), "x/y.wrp");
}

TEST(FileNames, ShortenPath)
{
    // Leading folders give way to "..." until the rest fits. With a limit of 20,
    // "/.../Data/Reports/a.wsv" has 23 characters and is too long, while "/.../Reports/a.wsv" has
    // 18 and is taken. If even the bare file name is too long, the end is cut: a limit of 8 leaves
    // "/.../a.w". A limit of zero or less gives an empty string.
    struct Case {
        const char* path;
        int max;
        const char* result;
    } cases[] = {
        {"/Program Files/Data/Reports/a.wsv", 20, "/.../Reports/a.wsv"},
        {"/Program Files/Data/Reports/a.wsv", 100, "/Program Files/Data/Reports/a.wsv"},
        {"/Program Files/Data/Reports/a.wsv", 14, "/.../a.wsv"},
        {"/Program Files/Data/Reports/a.wsv", 8, "/.../a.w"},
        {"/a.txt", 3, "/a."},
        {"dir1/dir2/file", 9, ".../file"},
        {"dir1/dir2/file", 5, ".../f"},
        {"ab/cdefgh/ij", 11, ".../ij"}, // a short first folder still gives way to "..."
        {"abcdef", 3, "abc"},
        {"/a/b", 0, ""},
        {"/a/b", -5, ""},
        {"", 3, ""},
        // Lengths count characters, and a cut never splits one.
        {"/zażółć/gęślą/jaźń.txt", 15, "/.../jaźń.txt"},
        {"/zażółć/gęślą/jaźń.txt", 7, "/.../ja"},
        {"/zażółć/gęślą/jaźń.txt", 8, "/.../jaź"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShortenPath(c.path, c.max), c.result) << c.path << " " << c.max;
}

TEST_F(FilesTest, FileSizeAndItsFailures)
{
    // The length is given because a string built from the literal alone would stop at the null
    // character, after two bytes.
    Put("five.bin", std::string("ab\0de", 5));
    Put("empty.bin", "");
    EXPECT_EQ(GetFileSizeByName(Path("five.bin")), 5);
    EXPECT_EQ(GetFileSizeByName(Path("empty.bin")), 0);

    // The system reports ENOENT both for a missing file and for a missing folder on the way to it,
    // yet the codes differ: 2 for the file, 3 for the folder. A file used as a folder also gives
    // 3, and asking for the size of a folder gives 5.
    struct Case {
        std::string name;
        int code;
    } cases[] = {
        {Path("missing.bin"), 2},
        {Path("no-such-dir/missing.bin"), 3},
        {Path("five.bin/inner"), 3},
        {Dir_.string(), 5},
    };
    for (const Case& c : cases) {
        try {
            GetFileSizeByName(c.name);
            ADD_FAILURE() << "no error for " << c.name;
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.ErrorCode(), c.code) << c.name;
            EXPECT_EQ(e.FileName(), c.name);
        }
    }
}

TEST_F(FilesTest, BackupFile)
{
    // An empty file never replaces an older backup, since that would trade good data for nothing.
    // A missing file removes the older backup, so afterwards neither name exists.
    struct Case {
        const char* what;
        const char* file;      // nullptr: the file does not exist
        const char* oldBackup; // nullptr: no older backup
        bool copy;
        const char* fileAfter;
        const char* backupAfter;
    } cases[] = {
        {"move", "new", "old", false, nullptr, "new"},
        {"copy", "new", "old", true, "new", "new"},
        {"move without older backup", "new", nullptr, false, nullptr, "new"},
        {"empty file keeps the older backup", "", "old", false, "", "old"},
        {"empty file, copy", "", "old", true, "", "old"},
        {"missing file loses the older backup", nullptr, "old", false, nullptr, nullptr},
        {"nothing at all", nullptr, nullptr, true, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both names are cleared first, because the files left by one case would change the
        // outcome of the next.
        std::error_code ec;
        fs::remove(Path("r.wrp"), ec);
        fs::remove(Path("r.~wrp"), ec);
        if (c.file)
            Put("r.wrp", c.file);
        if (c.oldBackup)
            Put("r.~wrp", c.oldBackup);
        BackupFile(Path("r.wrp"), c.copy);
        // Existence is checked before the contents, since Get returns "" for a missing file too
        // and could not tell it from the empty one.
        ASSERT_EQ(Exists("r.wrp"), c.fileAfter != nullptr);
        if (c.fileAfter) {
            EXPECT_EQ(Get("r.wrp"), c.fileAfter);
        }
        ASSERT_EQ(Exists("r.~wrp"), c.backupAfter != nullptr);
        if (c.backupAfter) {
            EXPECT_EQ(Get("r.~wrp"), c.backupAfter);
        }
    }
}

TEST_F(FilesTest, BackupFileLeavesFoldersAlone)
{
    // The name has an extension like a report's, so only the check for a folder keeps it from
    // being moved.
    fs::create_directory(Path("d.wrp"));
    BackupFile(Path("d.wrp"), false);
    EXPECT_TRUE(fs::is_directory(Path("d.wrp")));
    EXPECT_FALSE(Exists("d.~wrp"));
}

TEST_F(FilesTest, SafeWriteReplacesWholeFiles)
{
    WriteFileAtomic(Path("a.txt"), "first");
    EXPECT_EQ(Get("a.txt"), "first");
    ::chmod(Path("a.txt").c_str(), 0640);

    std::string big(300000, 'x'); // larger than the stream buffer
    // A null byte in the middle shows that the data is written by its length and not as a C
    // string.
    big[12345] = '\0';
    WriteFileAtomic(Path("a.txt"), big);
    EXPECT_EQ(Get("a.txt"), big);
    struct stat st {};
    ASSERT_EQ(::stat(Path("a.txt").c_str(), &st), 0);
    // The target is now a new file, so its permissions are the old ones only because the writer
    // carried them over. The mask drops the bits for the file type.
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // Stream and Write can be mixed and keep their order. The writer is still alive when the
    // folder is listed below, so it is Commit that makes the temporary file disappear, not the
    // destructor.
    TQORSafeFileWriter w(Path("b.txt"));
    w.Stream() << "line " << 1 << "\r\n";
    w.Write("line 2\r\n");
    w.Commit();
    EXPECT_EQ(Get("b.txt"), "line 1\r\nline 2\r\n");
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt", "b.txt"}));
}

// A producer that writes the temporary file by its name (as the workbook library does) must be
// able to open it for writing also when the file it replaces is read-only; the new file takes
// the old one's permissions once it is complete.
TEST_F(FilesTest, SafeWriteByNameReplacesAReadOnlyFile)
{
    Put("r.xlsx", "old");
    ASSERT_EQ(::chmod(Path("r.xlsx").c_str(), 0444), 0);
    {
        TQORSafeFileWriter w(Path("r.xlsx"), true);
        struct stat temp {};
        ASSERT_EQ(::stat(w.TempFileName().c_str(), &temp), 0);
        // Checks the permission bits themselves, because a test run as root could open the file
        // for writing without them.
        EXPECT_NE(temp.st_mode & S_IWUSR, 0u) << std::oct << (temp.st_mode & 07777);
        // This separate stream is closed at the end of the statement, so the data is complete
        // before Commit renames the file.
        std::ofstream(w.TempFileName(), std::ios::binary) << "new";
        w.Commit();
    }
    EXPECT_EQ(Get("r.xlsx"), "new");
    EXPECT_EQ(Get("r.~xlsx"), "old");
    struct stat st {};
    ASSERT_EQ(::stat(Path("r.xlsx").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
}

TEST_F(FilesTest, SafeWriteKeepsBackupAsAsked)
{
    // Without an old file the save removes the older backup, as BackupFile does. When no backup is
    // asked for, the older one stays untouched.
    struct Case {
        const char* what;
        const char* old; // nullptr: no file yet
        bool backup;
        const char* backupAfter;
        bool backupIsTheFile = false; // else the backup before holds "older"
    } cases[] = {
        {"backup of a non-empty file", "old", true, "old"},
        {"no backup asked", "old", false, "older"},
        {"empty file keeps the older backup", "", true, "older"},
        {"new file", nullptr, true, nullptr},
        // A save killed between making the backup and renaming its new file leaves the
        // backup as a second name of the file itself.
        {"backup already the file", "old", true, "old", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        fs::remove(Path("r.wrp"), ec);
        fs::remove(Path("r.~wrp"), ec);
        if (c.old)
            Put("r.wrp", c.old);
        if (c.backupIsTheFile)
            fs::create_hard_link(Path("r.wrp"), Path("r.~wrp"));
        else
            Put("r.~wrp", "older");
        WriteFileAtomic(Path("r.wrp"), "new", c.backup);
        EXPECT_EQ(Get("r.wrp"), "new");
        ASSERT_EQ(Exists("r.~wrp"), c.backupAfter != nullptr);
        if (c.backupAfter) {
            EXPECT_EQ(Get("r.~wrp"), c.backupAfter);
        }
        // Nothing else is left in the folder.
        EXPECT_EQ(Names().size(), c.backupAfter ? 2u : 1u);
    }
}

TEST_F(FilesTest, FailedWriteLeavesOldFileWhole)
{
    Put("r.wrp", "old contents");
    Put("r.~wrp", "older");

    // A failure after the data is written but before the rename.
    std::string seenTemp;
    // Throws at the last moment before the new file would take the target's name, and notes the
    // temporary name on the way.
    TQORSafeFileWriter::SetBeforeRenameHook([&seenTemp](const std::string& temp) {
        seenTemp = temp;
        throw std::runtime_error("crash");
    });
    EXPECT_THROW(WriteFileAtomic(Path("r.wrp"), "new contents", true), std::runtime_error);
    // Cleared at once because the writer below must run without it.
    TQORSafeFileWriter::SetBeforeRenameHook(nullptr);
    // A name was seen, so the hook did run and the exception came from there.
    EXPECT_FALSE(seenTemp.empty());
    EXPECT_EQ(Get("r.wrp"), "old contents");
    EXPECT_EQ(Get("r.~wrp"), "older");
    // The expected names are in byte order, where "~" comes after the letters.
    EXPECT_EQ(Names(), (std::vector<std::string>{"r.wrp", "r.~wrp"}));

    // A writer given up without Commit (its producer raised half-way).
    {
        // The inner block ends the writer's life before the checks, since its destructor removes
        // the temporary file.
        TQORSafeFileWriter w(Path("r.wrp"));
        w.Write("half");
    }
    EXPECT_EQ(Get("r.wrp"), "old contents");
    EXPECT_EQ(Names(), (std::vector<std::string>{"r.wrp", "r.~wrp"}));
}

TEST_F(FilesTest, SafeWriteErrors)
{
    fs::create_directory(Path("folder"));
    // A pipe has no reader here, so opening it for writing would block, and renaming over it would
    // replace it with a plain file. The save has to refuse it before either happens.
    ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
    struct Case {
        std::string name;
        int code;
    } cases[] = {
        {Path("no-such-dir/a.txt"), 3},
        {Path("folder"), 5},
        {Path("pipe"), 5},
        // A folder that exists but where no file can be created is no missing folder.
        {"/proc/qor-safe-write.txt", 2},
    };
    for (const Case& c : cases) {
        try {
            WriteFileAtomic(c.name, "data");
            ADD_FAILURE() << "no error for " << c.name;
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.ErrorCode(), c.code) << c.name;
        }
    }
    EXPECT_TRUE(fs::is_directory(Path("folder")));
    EXPECT_TRUE(fs::is_fifo(Path("pipe")));
    // The refused saves left no temporary files behind.
    EXPECT_EQ(Names(), (std::vector<std::string>{"folder", "pipe"}));

    // A name at the length limit still gets its temporary file.
    std::string longName(255, 'n');
    WriteFileAtomic(Path(longName), "data");
    EXPECT_EQ(Get(longName), "data");
}

TEST_F(FilesTest, SafeWriteThroughSymbolicLinkKeepsTheLink)
{
    fs::create_directory(Path("real"));
    Put("real/a.txt", "old");
    fs::create_symlink(Path("real/a.txt"), Path("link.txt"));
    // A rename onto the link's own name would replace the link, so the link has to be followed to
    // the real file first.
    WriteFileAtomic(Path("link.txt"), "new");
    EXPECT_TRUE(fs::is_symlink(Path("link.txt")));
    EXPECT_EQ(Get("real/a.txt"), "new");
}

// The folder "base" holds "sub/a.txt" and a link "out" to the sibling "basement"; "base-link"
// is a link to "base".
TEST_F(FilesTest, PathInsideFolder)
{
    fs::create_directories(Path("base/sub"));
    fs::create_directory(Path("basement"));
    Put("base/sub/a.txt", "a");
    Put("basement/b.txt", "b");
    fs::create_directory_symlink(Path("basement"), Path("base/out"));
    fs::create_directory_symlink(Path("base"), Path("base-link"));
    // Dots and links are resolved on both sides before comparing, so "base-link" works as the path
    // or as the folder. Inside means strictly below: a folder is not inside itself, however it is
    // spelled. Parts that do not exist yet are accepted.
    struct Case {
        const char* path;
        const char* folder;
        bool inside;
    } cases[] = {
        {"base/sub/a.txt", "base", true},
        {"base/sub", "base", true},
        {"base/sub/new/c.txt", "base", true}, // not there yet
        {"base/./sub/a.txt", "base/", true},
        {"base-link/sub/a.txt", "base", true},
        {"base/sub/a.txt", "base-link", true},
        {"base", "base", false},
        {"base/", "base", false},
        {"base/sub/..", "base", false},
        {"base/../basement/b.txt", "base", false},
        {"base/sub/../../basement/b.txt", "base", false},
        {"base/out/b.txt", "base", false}, // a link that leads out
        {"basement/b.txt", "base", false}, // a sibling whose name starts alike
        {"base/sub/a.txt", "base/sub/a.txt", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPathInsideFolder(Path(c.path), Path(c.folder)), c.inside) << c.path << " in " << c.folder;
    // An empty path or folder is never a match.
    EXPECT_FALSE(IsPathInsideFolder("", Path("base")));
    EXPECT_FALSE(IsPathInsideFolder(Path("base/sub/a.txt"), ""));
}

} // namespace

namespace {

// The contents of the k-th save in the kill test: about 2 MB that tell whether they are whole.
std::string KillTestContents(int k)
{
    const std::string head = "save " + std::to_string(k) + "\n";
    // The number stands at both ends, so a cut or mixed file is noticed. It is also needed to tell
    // saves apart, as the letters repeat after 26: saves 1 and 27 are both filled with "b".
    return head + std::string(2'000'000, static_cast<char>('a' + k % 26)) + "\nend " + std::to_string(k) + "\n";
}

// Whether the text is one save's whole contents.
bool IsWholeSave(const std::string& text)
{
    int k = -1;
    // Reads the number from the first line and builds the whole text again for comparison.
    // Negative numbers are turned away first, as no save has one.
    return std::sscanf(text.c_str(), "save %d\n", &k) == 1 && k >= 0 && text == KillTestContents(k);
}

} // namespace

// A save killed at any moment leaves the target whole (old or new) and a whole backup once a
// save completed; the next save removes what the killed ones left behind. The first round
// waits for one save to complete, however slow the machine is, so that the backup is checked
// in every round; the kills then fall within about two saves of that length.
TEST_F(FilesTest, SavesKilledAtRandomMomentsLoseNothing)
{
    const std::string target = Path("r.wrp");
    // The target must exist before the first kill, or a kill during the very first save could
    // rightly leave no target.
    WriteFileAtomic(target, KillTestContents(0));
    // The fixed seed repeats the generator's sequence, but the delays still depend on the range
    // measured in the first round.
    std::mt19937 random(20261215);
    int completed = 0;
    int longestKillMs = 400;
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE("kill " + std::to_string(round));
        // The child sends one byte for each completed save. Bytes already in the pipe survive its
        // death, so the parent can count them afterwards.
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            try {
                // The child never returns into the test: it is killed or leaves by _exit, which
                // skips the fixture's clean-up in the child, where it would act on the folder the
                // parent still uses. Exit code 2 means a failed save, 3 a failed write to the
                // pipe.
                for (int k = 1;; ++k) {
                    WriteFileAtomic(target, KillTestContents(k), true);
                    const char done = 1;
                    // Sent after the save has returned, so the count can fall short by one when
                    // the kill comes in between, but is never too high.
                    if (::write(fds[1], &done, 1) != 1)
                        ::_exit(3);
                }
            } catch (...) {
                ::_exit(2);
            }
        }
        ::close(fds[1]);
        if (round == 0) {
            const auto start = std::chrono::steady_clock::now();
            // poll waits for the byte without reading it, so it is still counted in the loop
            // below.
            pollfd first{fds[0], POLLIN, 0};
            EXPECT_EQ(::poll(&first, 1, 600'000), 1) << "no save completed within ten minutes";
            const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
            // A save of 900 ms raises the limit to 1800 ms; one of 50 ms leaves it at 400.
            longestKillMs = std::max(longestKillMs, 2 * static_cast<int>(took.count()));
        }
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::uniform_int_distribution<int>(1, longestKillMs)(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is really gone, so that nothing changes the files while they are
        // checked.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status)) << "the saving child ended by itself: " << status;
        char buffer[256];
        // Ends when the pipe is empty and has no writer left, which needs both the child's death
        // and the parent's own writing end closed above.
        for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
            completed += static_cast<int>(n);
        ::close(fds[0]);

        EXPECT_TRUE(IsWholeSave(Get("r.wrp"))) << "target of " << Get("r.wrp").size() << " bytes";
        // The count runs on over all rounds: once a single save has completed, every later round
        // must find a whole backup.
        if (completed > 0) {
            ASSERT_TRUE(Exists("r.~wrp")) << completed << " saves completed";
            EXPECT_TRUE(IsWholeSave(Get("r.~wrp"))) << "backup of " << Get("r.~wrp").size() << " bytes";
        }
    }
    // Without a completed save the backup checks would have been skipped, and the test would prove
    // less than it claims.
    EXPECT_GT(completed, 0);
    std::printf("%d saves completed between the kills\n", completed);
    WriteFileAtomic(target, KillTestContents(1), true);
    EXPECT_EQ(Names(), (std::vector<std::string>{"r.wrp", "r.~wrp"}));
}

// A save does not take the temporary file of another save of the same target, still running,
// for one that a killed save left.
TEST_F(FilesTest, ASaveLeavesTheTemporaryFileOfARunningSave)
{
    Put("r.wrp", "old");
    // This name has the form of a temporary file for this target and no running save behind it.
    // The next one goes on after ".tmp" and must be left alone.
    Put(".r.wrp.abcdefgh.tmp", "left by a killed save");
    Put(".r.wrp.notours.tmp.x", "another name");
    TQORSafeFileWriter running(Path("r.wrp"), true);
    running.Write("first");
    // The leftover is gone before Commit, so the clean-up happens early, at the latest with the
    // first write.
    EXPECT_FALSE(Exists(".r.wrp.abcdefgh.tmp"));
    // This save goes through its own clean-up while the first writer is still open, which is the
    // moment that could cost the first writer its file.
    WriteFileAtomic(Path("r.wrp"), "second", true);
    EXPECT_TRUE(fs::exists(running.TempFileName()));
    // The last Commit wins: "second" was the target until now and becomes the backup, replacing
    // "old".
    running.Commit();
    EXPECT_EQ(Get("r.wrp"), "first");
    EXPECT_EQ(Get("r.~wrp"), "second");
    EXPECT_EQ(Names(), (std::vector<std::string>{".r.wrp.notours.tmp.x", "r.wrp", "r.~wrp"}));
}
