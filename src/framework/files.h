#pragma once
// File-name and file-system helpers: dialog filters, file sizes, shortened and relative paths,
// whether a path lies inside a folder, backup copies before a file is overwritten, the
// bilingual texts of input/output error codes, and the safe writer through which every file
// of the program is written.
//
// Paths use "/". File names compare exactly (the file system is case-sensitive); file
// extensions compare without regard to ASCII case, so "REPORT.WRP" is still a report file.
#include "framework/kernel.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>

// ---- Dialog filters ------------------------------------------------------------------------

// "*" + the extension when it starts with ".", else "*." + the extension.
std::string ExtToMask(const std::string& ext);

// One "description (mask)|mask" entry per pair, joined by "|"; with allFiles set, a last
// entry for all files ("*.*") with its description translated. Empty when the two arrays
// differ in length.
std::string BuildFileFilter(const TDynStringArr& descriptions, const TDynStringArr& masks,
                            bool allFiles);

// ---- File names ----------------------------------------------------------------------------

// The extension with its dot: the text from the last "." of the name part (after the last
// "/"); empty when the name part has no ".".
std::string ExtractFileExt(const std::string& fileName);

// Whether two extensions are the same, ignoring ASCII case (".wsv" and ".WSV").
bool SameFileExt(const std::string& a, const std::string& b);

// The backup name: the extension replaced by ".~" + the old extension without its dot
// ("report.wrp" gives "report.~wrp"); a name without extension gets ".~" appended.
std::string GetBackupFileName(const std::string& fileName);

// The path without the base folder at its start (the base taken with a trailing "/"),
// otherwise the path unchanged. Compared exactly.
std::string MakeRelativePath(const std::string& path, const std::string& baseDir);
// MakeRelativePath with the current working folder as base.
std::string MakeRelativeToCurrentDir(const std::string& path);

// Whether the path lies inside the folder, at any depth. Both are made absolute and resolved
// (symbolic links followed, "." and ".." taken out; a part that does not exist is taken as
// written) and compared folder by folder, so that "/a/bc" is not inside "/a/b" and a link
// inside the folder that leads out of it is not inside. The folder itself is not inside; an
// empty path or folder is inside nothing.
bool IsPathInsideFolder(const std::string& path, const std::string& folder);

// The path shortened to at most maxLen characters (UTF-8 characters, not bytes) for narrow
// displays: leading folders are replaced by "..." one by one ("/.../Reports/a.wsv" for an
// absolute path, ".../file" for a relative one), and the result is finally cut to maxLen.
std::string ShortenPath(const std::string& path, int maxLen);

// ---- Input/output errors -------------------------------------------------------------------

// The error code that the program uses for an operating-system error number. Numbers without
// a counterpart in the error table give IOErrErrnoBase + the number, which reads as
// "Unknown error: <code>." EIO gives the read or the write error as asked.
constexpr int IOErrErrnoBase = 10000;
int IOErrorCodeFromErrno(int err, bool writing = false);

// "IOErr" + the code as four digits when the error table has that code, else "Unknown".
std::string IOErrorKey(int code);
// Empty for 0; the translated table text for a code in the table; otherwise the translated
// "Unknown error: <code>." text.
std::string IOErrorText(int code);

// An input/output failure with its error code and, when known, the file it concerns. Its
// message is the error table's text of the code (or the unknown-error text).
class EInOutError : public EQORException {
public:
    explicit EInOutError(int code, std::string fileName = "");
    // The error of an operating-system error number (errno).
    static EInOutError FromErrno(int err, const std::string& fileName = "", bool writing = false);

    int ErrorCode() const noexcept { return ErrorCode_; }
    const std::string& FileName() const noexcept { return FileName_; }

private:
    int ErrorCode_;
    std::string FileName_;
};

// Raises EQORException with the error table's text of the failure's code, or the
// unknown-error text with the decimal code as its argument.
[[noreturn]] void RaiseIOError(const EInOutError& e);
// The same for a failure of the standard library (std::filesystem, streams with errno codes).
[[noreturn]] void RaiseIOError(const std::system_error& e);

// ---- Reading whole files -------------------------------------------------------------------

// Appends the whole file to text; 0, or the errno of a failure (ENOENT for a missing file).
int ReadWholeFile(const std::string& name, std::string& text);

// ---- Sizes and backups ---------------------------------------------------------------------

// The size in bytes of the file; raises EInOutError when it cannot be opened for reading
// (a folder counts as access denied).
std::int64_t GetFileSizeByName(const std::string& fileName);

// Keeps the current contents of a file under its backup name before the file is rewritten:
// nothing when the file exists and is empty; otherwise an older backup is deleted and, when
// the file exists, it is copied (copy set) or moved to the backup name. Failures are not
// reported: a file that stayed in place is simply overwritten by the writer.
void BackupFile(const std::string& fileName, bool copy);

// ---- Safe writing --------------------------------------------------------------------------

// Writes a file so that a failure never leaves it half-written: the data goes to a temporary
// file in the same folder, which is flushed to disk and then renamed over the target. With
// backup set, the old contents are kept under the backup name first (as BackupFile does; the
// target stays in place until the rename; the older backup is replaced in one rename, so one
// whole backup exists at every moment). A failure raises EInOutError, removes the temporary
// file and leaves the old file whole. A symbolic link as target is followed, so the link stays.
// The temporary file (".<name>.<8 characters>.tmp") stays locked while it is written; a new
// save of the target removes those that no running save holds, left by a killed save.
class TQORSafeFileWriter {
public:
    explicit TQORSafeFileWriter(const std::string& fileName, bool backup = false);
    ~TQORSafeFileWriter();
    TQORSafeFileWriter(const TQORSafeFileWriter&) = delete;
    TQORSafeFileWriter& operator=(const TQORSafeFileWriter&) = delete;

    // The stream over the temporary file. Its failures are checked at Commit.
    std::ostream& Stream();
    void Write(std::string_view bytes);

    // Flushes and syncs the data, makes the backup when asked and renames the temporary file
    // over the target. Without a successful Commit the target is left untouched.
    void Commit();

    const std::string& FileName() const { return FileName_; }
    const std::string& TempFileName() const { return TempName_; }

    // Called with the temporary file's name after it is complete and synced, just before the
    // backup and the rename; a hook that raises aborts the write. For tests of crash safety.
    using TBeforeRenameHook = std::function<void(const std::string& tempName)>;
    static void SetBeforeRenameHook(TBeforeRenameHook hook);

private:
    class TFdBuf;
    void Discard() noexcept;
    void ReplaceBackup() noexcept;

    std::string FileName_;
    std::string TempName_;
    bool Backup_;
    int KeepMode_ = -1; // the old file's permissions, given to the new one at Commit
    int Fd_ = -1;
    bool Committed_ = false;
    std::unique_ptr<TFdBuf> Buf_;
    std::unique_ptr<std::ostream> Stream_;
};

// Writes the bytes through TQORSafeFileWriter.
void WriteFileAtomic(const std::string& fileName, std::string_view bytes, bool backup = false);
