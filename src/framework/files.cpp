#include "framework/files.h"

#include "framework/lang.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <random>
#include <streambuf>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct TIOErrEntry {
    int Code;
    const char* Text;
};

// The bilingual texts of the input/output error codes, in code order.
const TIOErrEntry IOErrTable[] = {
    {2, "<PLK>Plik nie został znaleziony.<ENU>File not found."},
    {3, "<PLK>Katalog nie został znaleziony.<ENU>Path not found."},
    {4, "<PLK>Za dużo otwartych plików.<ENU>Too many open files."},
    {5, "<PLK>Brak dostępu.<ENU>Access denied."},
    {6, "<PLK>Nieprawidłowy uchwyt.<ENU>Invalid handle."},
    {8, "<PLK>Za mało pamięci.<ENU>Not enough memory."},
    {10, "<PLK>Nieprawidłowe środowisko.<ENU>Invalid environment."},
    {11, "<PLK>Nieprawidłowy format.<ENU>Invalid format."},
    {12, "<PLK>Nieprawidłowy kod dostępu.<ENU>Invalid access code."},
    {15, "<PLK>Nieprawidłowy numer dysku.<ENU>Invalid drive number."},
    {16, "<PLK>Nie można usunąć aktualnego katalogu.<ENU>Cannot remove current directory."},
    {17, "<PLK>Nie można zmienić nazwy między dyskami.<ENU>Cannot rename across drives."},
    {18, "<PLK>Nie ma więcej plików.<ENU>No more files."},
    {21, "<PLK>Brak dysku w kieszeni.<ENU>No disk in drive."},
    {32, "<PLK>Brak dostępu - prawdopodobnie plik używany przez inną aplikację.<ENU>File access denied - possibly in use by another application."},
    {100, "<PLK>Błąd czytania z dysku.<ENU>Disk read error."},
    {101, "<PLK>Błąd pisania na dysk.<ENU>Disk write error."},
    {102, "<PLK>Plik nie został przypisany.<ENU>File not assigned."},
    {103, "<PLK>Plik nie został otwarty.<ENU>File not open."},
    {104, "<PLK>Plik nie został otwarty do czytania.<ENU>File not open for input."},
    {105, "<PLK>Plik nie został otwarty do pisania.<ENU>File not open for output."},
    {106, "<PLK>Nieprawidłowy format numeryczny.<ENU>Invalid numeric format."},
    {112, "<PLK>Prawdopodobnie brak miejsca na dysku.<ENU>Probably disk out of space."},
    {150, "<PLK>Dysk jest zabezpieczony przed pisaniem.<ENU>Disk is write-protected."},
    {151, "<PLK>Zła struktura żądania do dysku.<ENU>Bad drive request structure length."},
    {152, "<PLK>Dysk nie jest gotowy.<ENU>Drive not ready."},
    {154, "<PLK>Błąd CRC w danych.<ENU>CRC error in data."},
    {156, "<PLK>Błąd szukania na dysku.<ENU>Disk seek error."},
    {157, "<PLK>Nieznany typ nośnika.<ENU>Unknown media type."},
    {158, "<PLK>Sektor nie został znaleziony.<ENU>Sector not found."},
    {161, "<PLK>Nieprawidłowa nazwa ścieżki.<ENU>Invalid path name."},
};

const char* const UnknownIOErrText = "<PLK>Nieznany błąd: %s.<ENU>Unknown error: %s.";

const char* FindIOErrText(int code)
{
    for (const TIOErrEntry& e : IOErrTable)
        if (e.Code == code)
            return e.Text;
    return nullptr;
}

// The untranslated message and arguments of an error code.
std::pair<std::string, TDynStringArr> IOErrMessage(int code)
{
    if (const char* text = FindIOErrText(code))
        return {text, {}};
    return {UnknownIOErrText, {std::to_string(code)}};
}

char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// UTF-8 characters: every byte that is not a continuation byte starts one.
size_t Utf8Length(const std::string& s)
{
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

std::string Utf8Head(const std::string& s, size_t chars)
{
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (n == chars)
                return s.substr(0, i);
            ++n;
        }
    }
    return s;
}

// Steps 1 to 3 of a backup: false when nothing more is to be done (an empty file keeps the
// older backup; a missing file only loses it).
bool PrepareBackup(const std::string& fileName, std::string& backupName)
{
    struct stat st {};
    bool exists = ::stat(fileName.c_str(), &st) == 0;
    if (exists && S_ISREG(st.st_mode) && st.st_size == 0)
        return false;
    if (exists && !S_ISREG(st.st_mode))
        return false; // only files are backed up, never a folder or a device
    backupName = GetBackupFileName(fileName);
    std::error_code ec;
    fs::remove(backupName, ec);
    return exists;
}

void CopyToBackup(const std::string& fileName, const std::string& backupName)
{
    std::error_code ec;
    fs::copy_file(fileName, backupName, fs::copy_options::overwrite_existing, ec);
}

std::mutex HookMutex;
TQORSafeFileWriter::TBeforeRenameHook BeforeRenameHook;

std::string RandomSuffix()
{
    static std::mutex m;
    static std::mt19937_64 gen{std::random_device{}() ^ static_cast<std::uint64_t>(::getpid())};
    static const char chars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::lock_guard<std::mutex> lock(m);
    std::string s;
    for (int i = 0; i < 8; ++i)
        s += chars[gen() % (sizeof(chars) - 1)];
    return s;
}

// Creates a new temporary file prefix + random + ".tmp" and locks it for as long as it is
// open, so that another save of the same target can tell it from one that a killed save
// left behind. Answers -1 with errno set when no name could be had.
int CreateLockedTemp(const std::string& prefix, std::string& name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = prefix + RandomSuffix() + ".tmp";
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        // A cleaner may have taken the file for stale between the open and the lock: the
        // name then no longer leads to this file, and another name is tried.
        struct stat byFd {}, byName {};
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &byFd) == 0 && ::stat(name.c_str(), &byName) == 0 &&
            byFd.st_dev == byName.st_dev && byFd.st_ino == byName.st_ino)
            return fd;
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

// Removes the temporary files of the target's saves ("." + name + ".<8 characters>.tmp")
// that no running save holds locked: those that a killed save left behind.
void RemoveStaleTemps(const std::string& dir, const std::string& base)
{
    const std::string head = "." + base + ".";
    std::error_code ec;
    fs::directory_iterator it(dir.empty() ? fs::path(".") : fs::path(dir), ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() != head.size() + 8 + 4 || name.compare(0, head.size(), head) != 0 ||
            name.compare(name.size() - 4, 4, ".tmp") != 0)
            continue;
        const std::string path = it->path().string();
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.c_str());
        ::close(fd);
    }
}

void SyncFolder(const std::string& dir)
{
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

// ---- Dialog filters ------------------------------------------------------------------------

std::string ExtToMask(const std::string& ext)
{
    if (!ext.empty() && ext[0] == '.')
        return "*" + ext;
    return "*." + ext;
}

std::string BuildFileFilter(const TDynStringArr& descriptions, const TDynStringArr& masks,
                            bool allFiles)
{
    if (descriptions.size() != masks.size())
        return "";
    std::string result;
    auto add = [&result](const std::string& description, const std::string& mask) {
        if (!result.empty())
            result += "|";
        result += description + " (" + mask + ")|" + mask;
    };
    for (size_t i = 0; i < masks.size(); ++i)
        add(descriptions[i], masks[i]);
    if (allFiles)
        add(Tr("<PLK>Wszystkie pliki<ENU>All files"), "*.*");
    return result;
}

// ---- File names ----------------------------------------------------------------------------

std::string ExtractFileExt(const std::string& fileName)
{
    size_t dot = fileName.rfind('.');
    size_t slash = fileName.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    return fileName.substr(dot);
}

bool SameFileExt(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

std::string GetBackupFileName(const std::string& fileName)
{
    std::string ext = ExtractFileExt(fileName);
    if (ext.empty())
        return fileName + ".~";
    return fileName.substr(0, fileName.size() - ext.size()) + ".~" + ext.substr(1);
}

std::string MakeRelativePath(const std::string& path, const std::string& baseDir)
{
    // An empty base would make every absolute path lose its leading "/".
    if (baseDir.empty())
        return path;
    std::string base = baseDir;
    if (base.back() != '/')
        base += '/';
    if (path.compare(0, base.size(), base) == 0)
        return path.substr(base.size());
    return path;
}

std::string MakeRelativeToCurrentDir(const std::string& path)
{
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    if (ec)
        return path;
    return MakeRelativePath(path, cwd.string());
}

namespace {

// The path absolute and resolved as far as it exists, without a trailing "/"; empty when the
// file system cannot tell.
fs::path ResolvedPath(const std::string& path)
{
    std::error_code ec;
    fs::path resolved = fs::absolute(fs::path(path), ec);
    if (!ec)
        resolved = fs::weakly_canonical(resolved, ec);
    if (ec)
        return {};
    while (!resolved.has_filename() && resolved.has_relative_path())
        resolved = resolved.parent_path();
    return resolved;
}

} // namespace

bool IsPathInsideFolder(const std::string& path, const std::string& folder)
{
    if (path.empty() || folder.empty())
        return false;
    const fs::path base = ResolvedPath(folder);
    const fs::path real = ResolvedPath(path);
    if (base.empty() || real.empty())
        return false;
    auto part = real.begin();
    for (const fs::path& basePart : base) {
        if (part == real.end() || *part != basePart)
            return false;
        ++part;
    }
    return part != real.end();
}

std::string ShortenPath(const std::string& path, int maxLen)
{
    const size_t limit = maxLen > 0 ? static_cast<size_t>(maxLen) : 0;
    std::string s = path;
    while (Utf8Length(s) > limit) {
        size_t dots = s.find(".../");
        if (dots != std::string::npos) {
            // Drop the folder right after ".../".
            size_t start = dots + 4;
            size_t next = s.find('/', start);
            if (next == std::string::npos)
                break;
            s.erase(start, next - start + 1);
            continue;
        }
        size_t first = s.find('/');
        if (first == std::string::npos)
            break;
        if (first > 0) {
            // A relative path: its first folder becomes "...".
            s = "..." + s.substr(first);
            continue;
        }
        // An absolute path: the folder after the root becomes "...".
        size_t second = s.find('/', 1);
        if (second == std::string::npos)
            break;
        s = "/..." + s.substr(second);
    }
    return Utf8Head(s, limit);
}

// ---- Input/output errors -------------------------------------------------------------------

int IOErrorCodeFromErrno(int err, bool writing)
{
    switch (err) {
    case 0:
        return 0;
    case ENOENT:
        return 2;
    case ENOTDIR:
        return 3;
    case EMFILE:
    case ENFILE:
        return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
        return 5;
    case EBADF:
        return 6;
    case ENOMEM:
        return 8;
    case EXDEV:
        return 17;
    case ENOMEDIUM:
        return 21;
    case EBUSY:
    case ETXTBSY:
        return 32;
    case EIO:
        return writing ? 101 : 100;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return 112;
    case EROFS:
        return 150;
    case ESPIPE:
        return 156;
    case EMEDIUMTYPE:
        return 157;
    case ENAMETOOLONG:
    case ELOOP:
        return 161;
    default:
        return IOErrErrnoBase + err;
    }
}

std::string IOErrorKey(int code)
{
    if (!FindIOErrText(code))
        return "Unknown";
    char buf[16];
    std::snprintf(buf, sizeof buf, "IOErr%.4d", code);
    return buf;
}

std::string IOErrorText(int code)
{
    if (code == 0)
        return "";
    auto [raw, args] = IOErrMessage(code);
    return FillPlaceholders(Tr(raw), args);
}

EInOutError::EInOutError(int code, std::string fileName)
    : EQORException(IOErrMessage(code).first, IOErrMessage(code).second), ErrorCode_(code),
      FileName_(std::move(fileName))
{
}

EInOutError EInOutError::FromErrno(int err, const std::string& fileName, bool writing)
{
    // A missing folder on the way to the file is a missing path, not a missing file.
    if (err == ENOENT && !fileName.empty()) {
        std::string dir = fs::path(fileName).parent_path().string();
        struct stat st {};
        if (!dir.empty() && ::stat(dir.c_str(), &st) != 0)
            return EInOutError(3, fileName);
    }
    return EInOutError(IOErrorCodeFromErrno(err, writing), fileName);
}

void RaiseIOError(const EInOutError& e)
{
    auto [raw, args] = IOErrMessage(e.ErrorCode());
    throw EQORException(raw, args);
}

void RaiseIOError(const std::system_error& e)
{
    const std::error_code& ec = e.code();
    int code;
    if (ec.category() == std::generic_category() || ec.category() == std::system_category())
        code = IOErrorCodeFromErrno(ec.value());
    else
        code = ec.value();
    RaiseIOError(EInOutError(code));
}

// ---- Sizes and backups ---------------------------------------------------------------------

std::int64_t GetFileSizeByName(const std::string& fileName)
{
    int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw EInOutError::FromErrno(errno, fileName);
    struct stat st {};
    int rc = ::fstat(fd, &st);
    int err = errno;
    ::close(fd);
    if (rc != 0)
        throw EInOutError::FromErrno(err, fileName);
    if (S_ISDIR(st.st_mode))
        throw EInOutError::FromErrno(EISDIR, fileName);
    return static_cast<std::int64_t>(st.st_size);
}

void BackupFile(const std::string& fileName, bool copy)
{
    std::string backupName;
    if (!PrepareBackup(fileName, backupName))
        return;
    if (copy) {
        CopyToBackup(fileName, backupName);
    } else {
        std::error_code ec;
        fs::rename(fileName, backupName, ec);
    }
}

// ---- Safe writing --------------------------------------------------------------------------

// A stream buffer over a file descriptor that remembers the first write error.
class TQORSafeFileWriter::TFdBuf : public std::streambuf {
public:
    explicit TFdBuf(int fd) : Fd_(fd), Buffer_(64 * 1024)
    {
        setp(Buffer_.data(), Buffer_.data() + Buffer_.size());
    }
    int Error() const { return Error_; }
    bool FlushBuffer()
    {
        bool ok = WriteAll(pbase(), static_cast<size_t>(pptr() - pbase()));
        setp(Buffer_.data(), Buffer_.data() + Buffer_.size());
        return ok;
    }

protected:
    int_type overflow(int_type ch) override
    {
        if (!FlushBuffer())
            return traits_type::eof();
        if (!traits_type::eq_int_type(ch, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(ch);
            pbump(1);
        }
        return traits_type::not_eof(ch);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        if (n <= epptr() - pptr()) {
            std::memcpy(pptr(), s, static_cast<size_t>(n));
            pbump(static_cast<int>(n));
            return n;
        }
        if (!FlushBuffer() || !WriteAll(s, static_cast<size_t>(n)))
            return 0;
        return n;
    }
    int sync() override { return FlushBuffer() ? 0 : -1; }

private:
    bool WriteAll(const char* p, size_t n)
    {
        if (Error_ != 0)
            return false;
        while (n > 0) {
            ssize_t w = ::write(Fd_, p, n);
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                Error_ = errno;
                return false;
            }
            p += w;
            n -= static_cast<size_t>(w);
        }
        return true;
    }

    int Fd_;
    int Error_ = 0;
    std::vector<char> Buffer_;
};

TQORSafeFileWriter::TQORSafeFileWriter(const std::string& fileName, bool backup)
    : FileName_(fileName), Backup_(backup)
{
    struct stat lst {};
    if (::lstat(FileName_.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
        std::error_code ec;
        fs::path real = fs::weakly_canonical(FileName_, ec);
        if (!ec)
            FileName_ = real.string();
    }
    struct stat st {};
    bool exists = ::stat(FileName_.c_str(), &st) == 0;
    // Only a file is replaced: renaming over a folder, a device or a pipe would destroy it.
    if (exists && !S_ISREG(st.st_mode))
        throw EInOutError::FromErrno(EISDIR, fileName, true);

    fs::path target(FileName_);
    std::string dir = target.parent_path().string();
    // The temporary name stays within the length limit of a name even for a long target.
    std::string base = target.filename().string().substr(0, 200);
    std::string prefix = (dir.empty() ? std::string() : dir + "/") + "." + base + ".";
    RemoveStaleTemps(dir, base);
    std::string name;
    int fd = CreateLockedTemp(prefix, name);
    // A missing folder is a missing path; a folder that exists but takes no new file (as in
    // /proc) is not.
    if (fd < 0)
        throw EInOutError::FromErrno(errno, fileName, true);
    Fd_ = fd;
    TempName_ = name;
    // The new file takes the old one's permissions only once it is complete: a writer that
    // fills the temporary file by its name must still be able to open it when the old file
    // is read-only.
    if (exists && S_ISREG(st.st_mode))
        KeepMode_ = static_cast<int>(st.st_mode & 07777);
    Buf_ = std::make_unique<TFdBuf>(Fd_);
    Stream_ = std::make_unique<std::ostream>(Buf_.get());
}

TQORSafeFileWriter::~TQORSafeFileWriter()
{
    if (!Committed_)
        Discard();
}

std::ostream& TQORSafeFileWriter::Stream()
{
    return *Stream_;
}

void TQORSafeFileWriter::Write(std::string_view bytes)
{
    Stream_->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void TQORSafeFileWriter::Discard() noexcept
{
    if (Fd_ >= 0) {
        ::close(Fd_);
        Fd_ = -1;
    }
    if (!TempName_.empty()) {
        ::unlink(TempName_.c_str());
        TempName_.clear();
    }
}

void TQORSafeFileWriter::Commit()
{
    if (Committed_)
        return;
    if (Fd_ < 0)
        throw EInOutError(103, FileName_); // discarded after an earlier failure
    auto fail = [this](int err) {
        Discard();
        throw EInOutError::FromErrno(err, FileName_, true);
    };
    try {
        if (!Buf_->FlushBuffer() || Buf_->Error() != 0)
            fail(Buf_->Error() != 0 ? Buf_->Error() : EIO);
        if (Stream_->bad())
            fail(EIO);
        if (KeepMode_ >= 0)
            ::fchmod(Fd_, static_cast<mode_t>(KeepMode_));
        if (::fsync(Fd_) != 0)
            fail(errno);
        // The file stays open, and so locked, until it has its final name: another save
        // must not take it for one a killed save left.
        TBeforeRenameHook hook;
        {
            std::lock_guard<std::mutex> lock(HookMutex);
            hook = BeforeRenameHook;
        }
        if (hook)
            hook(TempName_);
        if (Backup_)
            ReplaceBackup();
        if (::rename(TempName_.c_str(), FileName_.c_str()) != 0)
            fail(errno);
        int fd = Fd_;
        Fd_ = -1;
        TempName_.clear();
        if (::close(fd) != 0)
            fail(errno);
    } catch (...) {
        Discard();
        throw;
    }
    Committed_ = true;
    std::string dir = fs::path(FileName_).parent_path().string();
    SyncFolder(dir.empty() ? "." : dir);
}

void TQORSafeFileWriter::ReplaceBackup() noexcept
{
    // The old contents get the backup name in one rename, over the older backup: at every
    // moment one whole backup exists. They come from a hard link to the target (which stays
    // in place until the new file is renamed over it), or a copy where links are not possible,
    // made under a locked temporary name of the target's own saves.
    struct stat st {};
    const std::string backupName = GetBackupFileName(FileName_);
    if (::stat(FileName_.c_str(), &st) != 0) {
        // A new file: a backup of an earlier file of that name would be taken for its own.
        ::unlink(backupName.c_str());
        return;
    }
    if (!S_ISREG(st.st_mode) || st.st_size == 0)
        return;
    // A save killed between its two renames left the backup as a second name of the file:
    // it holds the old contents already, and renaming a link over another link of the same
    // file would leave the link behind.
    struct stat backup {};
    if (::stat(backupName.c_str(), &backup) == 0 && backup.st_dev == st.st_dev && backup.st_ino == st.st_ino)
        return;
    const std::string prefix = TempName_.substr(0, TempName_.size() - 8 - 4);
    std::string name;
    int fd = CreateLockedTemp(prefix, name);
    if (fd < 0)
        return;
    bool made = ::unlink(name.c_str()) == 0 && ::link(FileName_.c_str(), name.c_str()) == 0;
    if (!made) {
        std::error_code ec;
        made = fs::copy_file(FileName_, name, fs::copy_options::overwrite_existing, ec) && !ec;
    }
    if (made && ::rename(name.c_str(), backupName.c_str()) == 0) {
        ::close(fd);
        return;
    }
    ::unlink(name.c_str());
    ::close(fd);
}

void TQORSafeFileWriter::SetBeforeRenameHook(TBeforeRenameHook hook)
{
    std::lock_guard<std::mutex> lock(HookMutex);
    BeforeRenameHook = std::move(hook);
}

void WriteFileAtomic(const std::string& fileName, std::string_view bytes, bool backup)
{
    TQORSafeFileWriter writer(fileName, backup);
    writer.Write(bytes);
    writer.Commit();
}

int ReadWholeFile(const std::string& name, std::string& text)
{
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            int err = errno;
            ::close(fd);
            return err;
        }
        if (n == 0)
            break;
        text.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return 0;
}
