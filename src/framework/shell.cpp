/*
 * Ties file extensions to a program through files in the user's XDG data folder, looks up the
 * command an extension already has, and hands documents and addresses to an installed opener.
 * Registration writes a MIME package and a desktop entry, then runs the database tools; lookup
 * goes from extension to MIME type and from there to the Exec value of an entry listing that type.
 * OfferFileTypeRegistration joins the two and asks about extensions for which the lookup found
 * nothing. The opener held by Opener() is the shared state: until SetShellOpener installs one,
 * ShellOpen and ShellOpenAgreed return false.
 */
#include "framework/shell.h"

#include "framework/kernel.h"
#include "framework/lang.h"
#include "framework/prompt.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// RunTool passes this on, so that the tools see the same PATH and XDG variables as the program.
extern char** environ;

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string s)
{
    // ASCII letters only, whatever the locale; the bytes of a UTF-8 sequence pass unchanged.
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool StartsWithNoCase(const std::string& s, const std::string& prefix)
{
    return s.size() >= prefix.size() && Lower(s.substr(0, prefix.size())) == prefix;
}

bool HasControlChars(const std::string& s)
{
    // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed and would
    // count as control characters.
    return std::any_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

bool IsAlnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// ".wsv": a dot followed by letters, digits, "_", "-" or "+".
bool IsValidExtension(const std::string& ext)
{
    // The length includes the dot. A second dot is refused, so ".tar.gz" fails, and so is "/",
    // which keeps names built from the extension inside their folder.
    if (ext.size() < 2 || ext.size() > 32 || ext[0] != '.')
        return false;
    return std::all_of(ext.begin() + 1, ext.end(),
                       [](char c) { return IsAlnum(c) || c == '_' || c == '-' || c == '+'; });
}

bool IsValidProgId(const std::string& id)
{
    // No "/" can pass, so the file names that EntryName derives stay inside the target folder.
    return !id.empty() && id.size() <= 64 &&
           std::all_of(id.begin(), id.end(),
                       [](char c) { return IsAlnum(c) || c == '.' || c == '_' || c == '-'; });
}

// "QOR.wsv" -> "qor-wsv"
std::string EntryName(const std::string& progId)
{
    // UnregisterFileType rebuilds the file names through this function, so a change here would
    // orphan the files already registered.
    std::string s = Lower(progId);
    std::replace(s.begin(), s.end(), '.', '-');
    return s;
}

std::string MimeTypeFor(const std::string& progId) { return "application/x-" + EntryName(progId); }

std::string XmlEscape(const std::string& s)
{
    std::string out;
    // One pass over the input, so the "&" of an inserted entity is not escaped again: "R&D" gives
    // "R&amp;D".
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
    return out;
}

// A desktop-entry string value: control characters become blanks, "\" is doubled.
std::string DesktopString(const std::string& s)
{
    std::string out;
    for (char c : s) {
        // A line break left in the value would end it and start another key of the entry.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            out += ' ';
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

bool ReadFile(const fs::path& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    // An empty file sets the failbit of ss here, but str() still gives an empty text and the read
    // counts as successful.
    ss << in.rdbuf();
    text = ss.str();
    return true;
}

// Writes through a temporary file in the same folder renamed over the target, so that a
// failed write leaves the old file whole.
bool WriteFileReplacing(const fs::path& path, const std::string& text)
{
    std::error_code ec;
    // The result is judged by ec, because create_directories also returns false when the folder
    // already exists.
    fs::create_directories(path.parent_path(), ec);
    if (ec)
        return false;
    std::string tempName = ".";
    tempName += path.filename().string();
    // With this suffix the temporary name does not end in ".xml" or ".desktop", so the folder
    // scans of the lookup pass over it.
    tempName += ".XXXXXX";
    std::string tmpl = (path.parent_path() / tempName).string();
    // mkstemp replaces the X characters in place and needs a writable, zero-terminated buffer;
    // afterwards the buffer holds the real name for rename and unlink.
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0)
        return false;
    bool ok = true;
    size_t done = 0;
    while (ok && done < text.size()) {
        // write may take fewer bytes than asked: if 6 of 10 go out, the next round sends the
        // remaining 4 from offset 6.
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0)
            ok = false;
        else
            done += static_cast<size_t>(n);
    }
    // mkstemp creates the file readable by its owner only, hence the fchmod. The fsync comes
    // before the rename so that the new name does not reach the disk ahead of its contents.
    ok = ok && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
    // close stands first in the condition so that the descriptor is released even after an earlier
    // failure.
    ok = (::close(fd) == 0) && ok;
    if (ok)
        ok = ::rename(name.data(), path.c_str()) == 0;
    if (!ok)
        ::unlink(name.data());
    return ok;
}

// Runs a desktop database tool on a folder when it is installed; its failure is ignored.
void RunTool(const char* tool, const std::string& folder)
{
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return;
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // argv takes pointers to non-const char, so the arguments are copied into local strings that
    // outlive the spawn.
    std::string toolArg = tool;
    std::string folderArg = folder;
    char* argv[] = {toolArg.data(), folderArg.data(), nullptr};
    pid_t pid = 0;
    // The tool is searched for in PATH. Waiting for it leaves no zombie process and lets the
    // refresh finish before the caller goes on; a wait broken by a signal is repeated.
    if (posix_spawnp(&pid, tool, &actions, nullptr, argv, environ) == 0) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    posix_spawn_file_actions_destroy(&actions);
}

void RefreshDesktopDatabases(const fs::path& dataHome)
{
    // The overloads with ec report a missing folder as false instead of throwing, and the tool is
    // then skipped.
    std::error_code ec;
    if (fs::is_directory(dataHome / "mime", ec))
        RunTool("update-mime-database", (dataHome / "mime").string());
    if (fs::is_directory(dataHome / "applications", ec))
        RunTool("update-desktop-database", (dataHome / "applications").string());
}

// The value of a key in the [Desktop Entry] group.
std::string DesktopEntryValue(const std::string& text, const std::string& key)
{
    // Returns the first match as it stands in the file, with its escapes, which is what lets
    // UnregisterFileType compare it with a freshly built ExecLine. A missing key and an empty
    // value both give an empty string.
    std::istringstream in(text);
    std::string line;
    bool inGroup = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '[') {
            // Leaving the group matters because action groups further down can have an Exec key of
            // their own.
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        // The "=" belongs to the comparison, so "Name" does not match a translated "Name[pl]="
        // line.
        if (inGroup && line.compare(0, key.size() + 1, key + "=") == 0)
            return line.substr(key.size() + 1);
    }
    return {};
}

// Whether a glob pattern is exactly "*" + the extension (case-insensitive).
bool GlobIsExtension(const std::string& pattern, const std::string& ext)
{
    std::string wanted = "*";
    wanted += Lower(ext);
    return Lower(pattern) == wanted;
}

// The MIME type of the extension from a shared-mime-info package (XML).
std::string MimeTypeFromPackage(const std::string& xml, const std::string& ext)
{
    size_t pos = 0;
    // A plain text scan, not an XML parser. Each type is cut out as a block first, so that a
    // pattern is credited to the type around it and not to a neighbour.
    while ((pos = xml.find("<mime-type", pos)) != std::string::npos) {
        size_t end = xml.find("</mime-type>", pos);
        std::string block = xml.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        // The search resumes at the closing tag, which the search text does not match because of
        // its slash. Without a closing tag the block runs to the end and the loop stops.
        pos = end == std::string::npos ? xml.size() : end;
        size_t t = block.find("type=\"");
        if (t == std::string::npos)
            continue;
        size_t te = block.find('"', t + 6);
        if (te == std::string::npos)
            continue;
        // 6 is the length of the searched text up to and including the quote. With t = 11 and the
        // closing quote at 20, the value starts at 17 and is 20 - 11 - 6 = 3 characters long.
        std::string type = block.substr(t + 6, te - t - 6);
        size_t g = 0;
        while ((g = block.find("pattern=\"", g)) != std::string::npos) {
            size_t ge = block.find('"', g + 9);
            if (ge == std::string::npos)
                break;
            if (GlobIsExtension(block.substr(g + 9, ge - g - 9), ext))
                return type;
            g = ge;
        }
    }
    return {};
}

// The MIME type of the extension from a compiled glob list ("weight:type:pattern" in globs2,
// "type:pattern" in globs).
std::string MimeTypeFromGlobs(const std::string& text, const std::string& ext, bool weighted)
{
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        std::istringstream ls(line);
        std::string f;
        while (std::getline(ls, f, ':'))
            fields.push_back(f);
        // "50:application/x-qor-wsv:*.wsv" splits into three fields with the type at 1 and the
        // pattern at 2; without the weight they are at 0 and 1. Further fields are ignored.
        const size_t t = weighted ? 1 : 0;
        if (fields.size() >= t + 2 && GlobIsExtension(fields[t + 1], ext))
            return fields[t];
    }
    return {};
}

std::string FindMimeType(const std::vector<fs::path>& dataDirs, const std::string& ext)
{
    std::error_code ec;
    // The order of the folders is their priority: the first one that knows the extension decides.
    for (const fs::path& dir : dataDirs) {
        std::string text;
        // Packages first: the compiled lists may not have been refreshed yet.
        std::vector<fs::path> packages;
        // A folder that is missing or cannot be read sets ec and ends the loop, so it counts as
        // having no packages.
        for (fs::directory_iterator it(dir / "mime" / "packages", ec), end; !ec && it != end; it.increment(ec))
            if (it->path().extension() == ".xml")
                packages.push_back(it->path());
        // Directory order is unspecified; sorting makes the same package win on every run.
        std::sort(packages.begin(), packages.end());
        for (const fs::path& p : packages)
            if (ReadFile(p, text)) {
                std::string type = MimeTypeFromPackage(text, ext);
                if (!type.empty())
                    return type;
            }
        if (ReadFile(dir / "mime" / "globs2", text)) {
            std::string type = MimeTypeFromGlobs(text, ext, true);
            if (!type.empty())
                return type;
        }
        if (ReadFile(dir / "mime" / "globs", text)) {
            std::string type = MimeTypeFromGlobs(text, ext, false);
            if (!type.empty())
                return type;
        }
    }
    return {};
}

std::string FindOpenCommand(const std::vector<fs::path>& dataDirs, const std::string& mimeType)
{
    std::error_code ec;
    for (const fs::path& dir : dataDirs) {
        std::vector<fs::path> entries;
        for (fs::directory_iterator it(dir / "applications", ec), end; !ec && it != end; it.increment(ec))
            if (it->path().extension() == ".desktop")
                entries.push_back(it->path());
        std::sort(entries.begin(), entries.end());
        for (const fs::path& p : entries) {
            std::string text;
            // A hidden entry counts as deleted and is passed over, but the search goes on with the
            // other entries and folders.
            if (!ReadFile(p, text) || DesktopEntryValue(text, "Hidden") == "true")
                continue;
            std::istringstream types(DesktopEntryValue(text, "MimeType"));
            std::string type;
            // The usual closing semicolon adds no empty item: "a/b;c/d;" gives two types.
            while (std::getline(types, type, ';')) {
                if (type == mimeType) {
                    std::string exec = DesktopEntryValue(text, "Exec");
                    if (!exec.empty())
                        return exec;
                }
            }
        }
    }
    return {};
}

std::vector<fs::path> AllDataDirs()
{
    std::vector<fs::path> dirs;
    // The user's folder goes first, so that the user's own associations win over the system's.
    std::string home = GetXdgDataHome();
    if (!home.empty())
        dirs.emplace_back(home);
    for (const std::string& d : GetXdgDataDirs())
        dirs.emplace_back(d);
    return dirs;
}

std::string ExecLine(const std::string& programPath)
{
    // RegisterFileType writes this text and UnregisterFileType compares against it, so both must
    // get it from here. The launcher puts the document's path in place of %f.
    return QuoteDesktopExecArg(programPath) + " %f";
}

TQORShellOpener& Opener()
{
    // Created on first use, so an opener can be set even while other static objects are still
    // being constructed.
    static TQORShellOpener opener;
    return opener;
}

// Asks a Yes/No question whose translated text gets the arguments afterwards, so that a
// file name is shown exactly as it is.
bool Confirm(const std::string& message, const TDynStringArr& args)
{
    return ShowMsgBox(FillPlaceholders(Tr(message), args), Tr("<PLK>Potwierdź<ENU>Confirm"),
                      QORMB_YesNo | QORMB_IconQuestion) == QORIdYes;
}

} // namespace

std::string GetXdgDataHome()
{
    const char* v = std::getenv("XDG_DATA_HOME");
    // A relative value is ignored like an unset one. With XDG_DATA_HOME "data" and HOME "/home/u"
    // the result is "/home/u/.local/share"; without a usable HOME it is empty and the callers give
    // up.
    if (v && *v == '/')
        return v;
    const char* home = std::getenv("HOME");
    if (home && *home == '/')
        return std::string(home) + "/.local/share";
    return {};
}

std::vector<std::string> GetXdgDataDirs()
{
    const char* v = std::getenv("XDG_DATA_DIRS");
    std::string list = (v && *v) ? v : "/usr/local/share/:/usr/share/";
    std::vector<std::string> dirs;
    std::istringstream in(list);
    std::string d;
    // Empty and relative parts are dropped: "/a::b:/c" gives "/a" and "/c". The default list
    // replaces an unset or empty variable, not one whose parts were all dropped.
    while (std::getline(in, d, ':'))
        if (!d.empty() && d[0] == '/')
            dirs.push_back(d);
    return dirs;
}

std::string GetProgramPath()
{
    std::error_code ec;
    // This link exists on Linux; where it cannot be read the result is empty.
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

std::string QuoteDesktopExecArg(const std::string& path)
{
    // Inside double quotes '"', '`', '$' and '\' take a backslash; "%" is doubled as every
    // literal percent sign of an Exec line. The string-value escaping of "\" comes on top.
    std::string quoted = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$')
            quoted += std::string("\\") + c;
        else if (c == '\\')
            quoted += "\\\\";
        else if (c == '%')
            quoted += "%%";
        else
            quoted += c;
    }
    quoted += '"';
    // The second pass doubles the backslashes of the first: "$" becomes "\$" and then "\\$", and a
    // single backslash in the path ends up as four.
    return DesktopString(quoted);
}

bool RegisterFileType(const std::string& ext, const std::string& progId,
                      const std::string& description, const std::string& programPath,
                      const std::string& icon)
{
    // Checked before anything is written. Control characters in the path are refused because
    // DesktopString would turn them into blanks and the entry would name another file.
    if (!IsValidExtension(ext) || !IsValidProgId(progId) || programPath.empty() ||
        programPath[0] != '/' || HasControlChars(programPath) || HasControlChars(icon))
        return false;
    const std::string home = GetXdgDataHome();
    if (home.empty())
        return false;
    try {
        const fs::path dataHome(home);
        const std::string name = EntryName(progId);
        const std::string mimeType = MimeTypeFor(progId);
        const std::string title = description.empty() ? fs::path(programPath).filename().string() : description;

        std::string package = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                              "  <mime-type type=\"" + mimeType + "\">\n"
                              "    <comment>" + XmlEscape(title) + "</comment>\n"
                              "    <glob pattern=\"*" + XmlEscape(ext) + "\"/>\n"
                              "  </mime-type>\n"
                              "</mime-info>\n";
        // The MimeType value must equal the type in the package above, as it is the only link
        // between the two files. NoDisplay keeps the entry out of the menus.
        std::string entry = "[Desktop Entry]\n"
                            "Type=Application\n"
                            "Name=" + DesktopString(title) + "\n"
                            "Exec=" + ExecLine(programPath) + "\n"
                            "MimeType=" + mimeType + ";\n"
                            "NoDisplay=true\n"
                            "Terminal=false\n";
        if (!icon.empty())
            entry += "Icon=" + DesktopString(icon) + "\n";

        if (!WriteFileReplacing(dataHome / "mime" / "packages" / (name + ".xml"), package))
            return false;
        if (!WriteFileReplacing(dataHome / "applications" / (name + ".desktop"), entry)) {
            std::error_code ec;
            // The package was written first and now names a type that no entry opens, so it is
            // taken back. With ec a failed removal does not throw.
            fs::remove(dataHome / "mime" / "packages" / (name + ".xml"), ec);
            return false;
        }
        // Runs after both files are in place, since the tools read whole folders. Success does not
        // depend on them: GetFileTypeCommand reads the packages and entries directly.
        RefreshDesktopDatabases(dataHome);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void UnregisterFileType(const std::string& ext, const std::string& programPath)
{
    if (!IsValidExtension(ext))
        return;
    const std::string home = GetXdgDataHome();
    if (home.empty())
        return;
    try {
        const fs::path dataHome(home);
        // The identifier is rebuilt as "QOR" + extension, the form OfferFileTypeRegistration uses;
        // an entry registered under another identifier is not found.
        const std::string name = EntryName("QOR" + ext);
        const fs::path entryPath = dataHome / "applications" / (name + ".desktop");
        // If the program's own path cannot be read, the comparison below fails, because
        // RegisterFileType writes no entry with an empty path.
        const std::string program = programPath.empty() ? GetProgramPath() : programPath;
        std::string text;
        // Only an entry that runs this program is ours to remove.
        if (!ReadFile(entryPath, text) || DesktopEntryValue(text, "Exec") != ExecLine(program))
            return;
        std::error_code ec;
        fs::remove(entryPath, ec);
        fs::remove(dataHome / "mime" / "packages" / (name + ".xml"), ec);
        RefreshDesktopDatabases(dataHome);
    } catch (const std::exception&) {
    }
}

std::string GetFileTypeCommand(const std::string& ext)
{
    if (!IsValidExtension(ext))
        return {};
    try {
        // Both steps use the same list, but the type and the entry may come from different
        // folders, such as a system type with a user's entry.
        const std::vector<fs::path> dirs = AllDataDirs();
        const std::string mimeType = FindMimeType(dirs, ext);
        if (mimeType.empty())
            return {};
        return FindOpenCommand(dirs, mimeType);
    } catch (const std::exception&) {
        return {};
    }
}

int OfferFileTypeRegistration(const std::vector<std::string>& extensions,
                              const std::string& programPath, const std::string& description,
                              const std::function<std::string()>& makeIcon,
                              std::vector<std::string>* declined)
{
    int registered = 0;
    bool iconMade = false;
    std::string icon;
    for (const std::string& ext : extensions) {
        // Invalid extensions are skipped without being counted or declined. The lookup runs anew
        // for each item, so one listed twice is not asked about again once it is registered.
        if (!IsValidExtension(ext) || !GetFileTypeCommand(ext).empty())
            continue;
        if (!Confirm("<PLK>Pliki %s nie są skojarzone z żadnym programem.\\nCzy skojarzyć je z tym programem?"
                     "<ENU>Files %s are not associated with any program.\\nWould you like to open them with this program?",
                     {ext})) {
            if (declined)
                declined->push_back(ext);
            continue;
        }
        // A flag rather than a test for an empty icon, because makeIcon may return an empty string
        // and must still not run twice.
        if (!iconMade && makeIcon) {
            iconMade = true;
            icon = makeIcon();
        }
        if (RegisterFileType(ext, "QOR" + ext, description, programPath, icon))
            ++registered;
    }
    return registered;
}

TQORShellOpener SetShellOpener(TQORShellOpener opener)
{
    // The previous opener is returned so that a caller can put it back later.
    TQORShellOpener old = std::move(Opener());
    Opener() = std::move(opener);
    return old;
}

namespace {

bool OpenTarget(const std::string& target, bool ask)
{
    if (target.empty() || HasControlChars(target))
        return false;
    const TQORShellOpener& opener = Opener();
    // Addresses go to the opener without a question, even when ask is set, and with false for "not
    // a local file".
    if (StartsWithNoCase(target, "http://") || StartsWithNoCase(target, "https://") ||
        StartsWithNoCase(target, "mailto:"))
        return opener ? opener(target, false) : false;
    if (target[0] != '/')
        return false;
    // A local document: an existing regular file that nobody may execute and that is no
    // desktop entry (the desktop would run those instead of showing them).
    struct stat st {};
    // stat follows symbolic links, so the mode is that of the file behind them. One execute bit is
    // enough to refuse: 0755 & 0111 is not 0, 0644 & 0111 is.
    if (::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 0111) != 0)
        return false;
    if (Lower(fs::path(target).extension().string()) == ".desktop")
        return false;
    // Asked after the checks, so the user is not questioned about a file they have already ruled
    // out.
    if (ask && !Confirm("<PLK>Czy otworzyć plik \"%s\"?<ENU>Open the file \"%s\"?", {target}))
        return false;
    return opener ? opener(target, true) : false;
}

} // namespace

bool ShellOpen(const std::string& target) { return OpenTarget(target, true); }

bool ShellOpenAgreed(const std::string& target) { return OpenTarget(target, false); }
