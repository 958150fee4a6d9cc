/*
 * Runs the open and save dialogs through whichever service is installed and turns the answer into
 * the caller's results. Both public dialog functions go through one routine that builds a request,
 * shows it, checks the answer and shows the dialog again when the user must choose anew. The
 * installed service and the last used folder are shared by the whole process, so a service has to
 * be set before a dialog can succeed. The folder is updated by confirmed dialogs and can be loaded
 * from and saved to a settings store. A scripted service at the end replaces the user with queued
 * answers.
 */
#include "framework/dialogs.h"

#include "framework/files.h"
#include "framework/lang.h"
#include "framework/prompt.h"
#include "framework/delphi.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Returns a reference, so the getter and the setter work on the same pointer. The static inside
// the function is initialised before its first use, even when that comes from another static's
// constructor.
IQORFileDialogService*& CurrentService()
{
    static IQORFileDialogService* service = nullptr;
    return service;
}

std::string& LastDialogDir()
{
    static std::string dir;
    return dir;
}

// The error_code overload turns a failing lookup, such as a folder without access, into false
// instead of an exception. The same holds for the two helpers below.
bool IsFolder(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::is_directory(fs::path(path), ec);
}

bool Exists(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::exists(fs::path(path), ec);
}

bool IsExistingFile(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(fs::path(path), ec);
}

// Always yields at least one part and keeps empty ones: "a||b" gives "a", "" and "b", and an empty
// text gives one empty part. ParseDialogFilter relies on this to keep descriptions and masks
// paired.
TDynStringArr SplitOn(const std::string& text, char separator)
{
    TDynStringArr parts;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

// Bytes outside A to Z pass unchanged, so accented UTF-8 letters must match exactly.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Wildcard match of the whole name: "*" any run, "?" one byte.
bool WildMatch(const std::string& name, const std::string& pattern)
{
    // On a mismatch the scan returns to the last "*" and lets it take one more byte. For "a.b.c"
    // against "*.c", the first dot matches but "b" is not "c"; the star then grows until the
    // second dot and "c" fit.
    size_t n = 0, p = 0, star = std::string::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || LowerAscii(pattern[p]) == LowerAscii(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    // Once the name is used up, only stars may remain, since they also match nothing.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

// Callers may pass ".wrp" or "wrp"; the dot is put back when a name is completed.
std::string WithoutDot(const std::string& ext) { return !ext.empty() && ext[0] == '.' ? ext.substr(1) : ext; }

bool ShowFileDialog(TQORFileDialogRequest::TKind kind, const std::string& title, const std::string& filter,
                    const std::string& defaultExt, const std::string& initialFileName, std::string* fileName,
                    TDynStringArr* files, int* filterIndex, TQORDialogOptions addOptions,
                    TQORDialogOptions removeOptions)
{
    // Cleared up front, so a cancelled dialog leaves an empty list, while the file name and filter
    // index keep their old values.
    if (files)
        files->clear();
    TQORFileDialogRequest request;
    request.Kind = kind;
    request.Title = title;
    request.Filters = ParseDialogFilter(filter);
    request.DefaultExt = WithoutDot(defaultExt);
    request.InitialFileName = initialFileName;
    // The remembered folder may have gone since, or come unchecked from the settings; the service
    // then chooses where to start.
    if (IsFolder(LastDialogDir()))
        request.InitialDir = LastDialogDir();
    request.Options = kind == TQORFileDialogRequest::Open
                          ? QORDlgPathMustExist
                          : QORDlgOverwritePrompt | QORDlgPathMustExist | QORDlgCreatePrompt;
    // Removal is applied last, so an option that is both added and removed ends up off.
    request.Options = (request.Options | addOptions) & ~removeOptions;
    if (filterIndex)
        request.FilterIndex = *filterIndex;

    // Each pass shows the dialog once. A rejected choice changes only the suggested file name and
    // goes round again.
    for (;;) {
        IQORFileDialogService* service = GetFileDialogService();
        TQORFileDialogResult result;
        // A confirmation without files counts as a cancel, which also keeps front() below valid.
        if (!service || !service->Execute(request, result) || result.Files.empty())
            return false;
        const bool multi = (request.Options & QORDlgAllowMultiSelect) != 0;
        std::string chosen = result.Files.front();
        // A name typed without extension takes the default one. A service that completes the
        // name itself has asked about replacing the completed file; a name completed only here
        // is asked about here.
        bool completed = false;
        // Only a single choice is completed: "dir.v2/report" becomes "dir.v2/report.wrp", because
        // a dot in a folder name is no extension. "report." stays as it is, since its extension is
        // ".".
        if (!multi && !request.DefaultExt.empty() && ExtractFileExt(chosen).empty()) {
            chosen += "." + request.DefaultExt;
            completed = true;
        }
        if (completed && kind == TQORFileDialogRequest::Save && (request.Options & QORDlgOverwritePrompt) &&
            Exists(chosen) &&
            AskYesNo(FillPlaceholders(Tr("<PLK>Plik %s już istnieje.\\nCzy chcesz go zastąpić?<ENU>File %s "
                                         "already exists.\\nDo you want to replace it?"),
                                      {chosen})) != QORIdYes) {
            request.InitialFileName = chosen;
            continue;
        }
        // An open dialog for existing files takes no name of a missing one: the user is told
        // and chooses again, so that a mistyped name never reaches the caller.
        if (kind == TQORFileDialogRequest::Open && (request.Options & QORDlgFileMustExist)) {
            // A single name is checked after completion, several names just as the service
            // returned them. A folder counts as missing too.
            const TDynStringArr chosenFiles = multi ? result.Files : TDynStringArr{chosen};
            const auto missing = std::find_if(chosenFiles.begin(), chosenFiles.end(),
                                              [](const std::string& f) { return !IsExistingFile(f); });
            if (missing != chosenFiles.end()) {
                ShowErrorBox(FillPlaceholders(Tr("<PLK>Nie znaleziono pliku %s.\\nSprawdź nazwę pliku i spróbuj "
                                                 "ponownie.<ENU>File %s not found.\\nCheck the file name and try "
                                                 "again."),
                                              {*missing}));
                request.InitialFileName = *missing;
                continue;
            }
        }
        if (multi) {
            if (files)
                *files = result.Files;
        } else if (fileName) {
            *fileName = chosen;
        }
        if (filterIndex)
            *filterIndex = result.FilterIndex;
        SetLastDialogDir(result.Files.front());
        return true;
    }
}

} // namespace

std::vector<TQORFileFilter> ParseDialogFilter(const std::string& filter)
{
    std::vector<TQORFileFilter> filters;
    if (filter.empty())
        return filters;
    TDynStringArr parts = SplitOn(filter, '|');
    // Stepping by two pairs each description with its mask: "Reports|*.wrp;*.wqt|All|*.*" gives
    // one entry with two patterns and one with "*".
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        TQORFileFilter entry;
        entry.Description = parts[i];
        for (std::string pattern : SplitOn(parts[i + 1], ';')) {
            pattern = Trim(pattern);
            if (pattern.empty())
                continue;
            entry.Patterns.push_back(pattern == "*.*" ? "*" : pattern);
        }
        // An entry whose mask holds no pattern is still added, so the 1-based filter index keeps
        // counting the same entries.
        filters.push_back(std::move(entry));
    }
    return filters;
}

bool MatchesFilterPattern(const std::string& fileName, const std::string& pattern)
{
    size_t slash = fileName.rfind('/');
    const std::string name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    // "*.*" has to be replaced here as well for patterns that did not come through
    // ParseDialogFilter; otherwise a name without a dot, such as "Makefile", would not match.
    return WildMatch(name, pattern == "*.*" ? "*" : pattern);
}

bool MatchesFilter(const std::string& fileName, const TQORFileFilter& filter)
{
    for (const std::string& pattern : filter.Patterns)
        if (MatchesFilterPattern(fileName, pattern))
            return true;
    return false;
}

// The pointer is kept as it is, so the service must live until another one is installed. The
// returned one lets the caller restore it, as TQORScopedFileDialogService does.
IQORFileDialogService* SetFileDialogService(IQORFileDialogService* service)
{
    IQORFileDialogService* old = CurrentService();
    CurrentService() = service;
    return old;
}

IQORFileDialogService* GetFileDialogService() { return CurrentService(); }

bool ShowOpenFileDialog(const std::string& title, const std::string& filter, const std::string& defaultExt,
                        const std::string& initialFileName, std::string* fileName, TDynStringArr* files,
                        int* filterIndex, TQORDialogOptions addOptions, TQORDialogOptions removeOptions)
{
    return ShowFileDialog(TQORFileDialogRequest::Open, title, filter, defaultExt, initialFileName, fileName, files,
                          filterIndex, addOptions, removeOptions);
}

bool ShowSaveFileDialog(const std::string& title, const std::string& filter, const std::string& defaultExt,
                        const std::string& initialFileName, std::string* fileName, int* filterIndex,
                        TQORDialogOptions addOptions, TQORDialogOptions removeOptions)
{
    return ShowFileDialog(TQORFileDialogRequest::Save, title, filter, defaultExt, initialFileName, fileName, nullptr,
                          filterIndex, addOptions, removeOptions);
}

// The reference follows later changes; copy the string to keep the present value.
const std::string& GetLastDialogDir() { return LastDialogDir(); }

void SetLastDialogDir(const std::string& path)
{
    if (IsFolder(path)) {
        LastDialogDir() = path;
        return;
    }
    // Goes up one level only. A bare name such as "report.wrp" has an empty parent, so the
    // remembered folder stays.
    const std::string folder = fs::path(path).parent_path().string();
    if (IsFolder(folder))
        LastDialogDir() = folder;
}

void LoadLastDialogDir(IQORSettingsStore& store, const std::string& root)
{
    if (store.OpenKey(root, "Files", true)) {
        // Taken without checking that the folder exists; ShowFileDialog does that before using it.
        LastDialogDir() = store.ReadString("LastDir", "");
        store.CloseKey();
    }
}

void SaveLastDialogDir(IQORSettingsStore& store, const std::string& root)
{
    if (store.OpenKey(root, "Files", true)) {
        store.WriteString("LastDir", LastDialogDir());
        store.CloseKey();
    }
}

// ---- scripted dialogs ----------------------------------------------------------------------

TQORScriptedFileDialog& TQORScriptedFileDialog::Choose(TQORFileDialogRequest::TKind kind, TDynStringArr files,
                                                       int filterIndex)
{
    // Answers queue in call order, and returning the object allows calls to be chained.
    Script_.push_back({kind, true, std::move(files), filterIndex});
    return *this;
}

TQORScriptedFileDialog& TQORScriptedFileDialog::Cancel(TQORFileDialogRequest::TKind kind)
{
    Script_.push_back({kind, false, {}, 0});
    return *this;
}

bool TQORScriptedFileDialog::Execute(const TQORFileDialogRequest& request, TQORFileDialogResult& result)
{
    const char* kindName = request.Kind == TQORFileDialogRequest::Open ? "open" : "save";
    if (Script_.empty())
        throw EQORUnexpectedPrompt(std::string("unexpected ") + kindName + " dialog \"" + request.Title + "\"");
    // The answer is taken off before its kind is compared, so a dialog of the wrong kind uses it
    // up too.
    TScripted next = Script_.front();
    Script_.pop_front();
    if (next.Kind != request.Kind)
        throw EQORUnexpectedPrompt(std::string("a ") + kindName + " dialog \"" + request.Title +
                                   "\" where another kind was expected");
    // Cancelled dialogs are recorded as well. A dialog that ShowFileDialog shows again is recorded
    // again and needs its own answer.
    Shown_.push_back(request);
    if (!next.Confirm)
        return false;
    result.Files = next.Files;
    // A scripted index of 0 keeps the requested filter: with 2 requested, 0 gives 2 and 3 gives 3.
    result.FilterIndex = next.FilterIndex > 0 ? next.FilterIndex : request.FilterIndex;
    return true;
}
