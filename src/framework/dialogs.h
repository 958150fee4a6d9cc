#pragma once
// The open and save file dialogs and the folder last used in them.
//
// The dialogs are shown by whichever IQORFileDialogService is installed: the GUI installs one
// built on QFileDialog, tests install a TQORScriptedFileDialog. Without a service every dialog
// is cancelled.
//
// Filters come as "description|mask|description|mask..."; a mask may list several patterns
// separated by ";" ("*.wrp;*.wqt"). "*.*" stands for every file, and an extension pattern
// matches the extension in any letter case ("REPORT.WRP" is a "*.wrp" file).
#include "framework/kernel.h"
#include "framework/settings.h"

#include <deque>
#include <string>
#include <vector>

// Options of the file dialogs.
using TQORDialogOptions = unsigned;
constexpr TQORDialogOptions QORDlgAllowMultiSelect = 0x01; // several files may be chosen
constexpr TQORDialogOptions QORDlgOverwritePrompt = 0x02;  // ask before an existing file is replaced
constexpr TQORDialogOptions QORDlgPathMustExist = 0x04;    // the chosen file's folder must exist
constexpr TQORDialogOptions QORDlgFileMustExist = 0x08;    // the chosen file must exist
constexpr TQORDialogOptions QORDlgCreatePrompt = 0x10;     // ask before a missing file is created

// One entry of a dialog filter: its description and its patterns ("*.wrp", "*" for all files).
struct TQORFileFilter {
    std::string Description;
    TDynStringArr Patterns;
};

// Splits a "description|mask|..." filter; "*.*" becomes "*". A trailing description without
// a mask is dropped.
std::vector<TQORFileFilter> ParseDialogFilter(const std::string& filter);
// Whether the file name (its part after the last "/") matches the pattern: "*" and "?" are
// wildcards, letters compare without regard to ASCII case.
bool MatchesFilterPattern(const std::string& fileName, const std::string& pattern);
bool MatchesFilter(const std::string& fileName, const TQORFileFilter& filter);

struct TQORFileDialogRequest {
    enum TKind { Open, Save };
    TKind Kind = Open;
    std::string Title;
    std::vector<TQORFileFilter> Filters;
    int FilterIndex = 1;     // 1-based, as callers store it
    std::string DefaultExt;  // without the dot ("wrp"); the service completes typed names with it
    std::string InitialDir;  // empty: the service's choice
    std::string InitialFileName;
    TQORDialogOptions Options = 0;
};

struct TQORFileDialogResult {
    TDynStringArr Files; // absolute paths; one unless multiple selection was allowed
    int FilterIndex = 1;
};

class IQORFileDialogService {
public:
    virtual ~IQORFileDialogService() = default;
    // Shows the dialog; whether the user confirmed. A service that can complete typed names
    // with the default extension before it asks about replacing a file does so.
    virtual bool Execute(const TQORFileDialogRequest& request, TQORFileDialogResult& result) = 0;
};

// Installs the service (not owned; nullptr: every dialog is cancelled); returns the old one.
IQORFileDialogService* SetFileDialogService(IQORFileDialogService* service);
IQORFileDialogService* GetFileDialogService();

// Installs a service for the lifetime of the object and restores the previous one.
class TQORScopedFileDialogService {
public:
    explicit TQORScopedFileDialogService(IQORFileDialogService& service)
        : Saved_(SetFileDialogService(&service))
    {
    }
    ~TQORScopedFileDialogService() { SetFileDialogService(Saved_); }
    TQORScopedFileDialogService(const TQORScopedFileDialogService&) = delete;
    TQORScopedFileDialogService& operator=(const TQORScopedFileDialogService&) = delete;

private:
    IQORFileDialogService* Saved_;
};

// Shows the open dialog (the path must exist, plus the options to add, minus those to remove)
// starting in the last dialog folder. On confirmation: with multiple selection the file list
// receives every chosen file, otherwise the file name the chosen one; the filter index the
// chosen filter; the last dialog folder follows the first chosen file. A file name without
// extension gets the default extension. Any result may be nullptr.
bool ShowOpenFileDialog(const std::string& title, const std::string& filter, const std::string& defaultExt,
                        const std::string& initialFileName, std::string* fileName, TDynStringArr* files,
                        int* filterIndex, TQORDialogOptions addOptions = 0, TQORDialogOptions removeOptions = 0);
// The save dialog likewise, asking before a file is replaced or created. When the chosen name
// is completed with the default extension only after the dialog and that file exists, the
// user is asked whether to replace it; No shows the dialog again.
bool ShowSaveFileDialog(const std::string& title, const std::string& filter, const std::string& defaultExt,
                        const std::string& initialFileName, std::string* fileName, int* filterIndex,
                        TQORDialogOptions addOptions = 0, TQORDialogOptions removeOptions = 0);

const std::string& GetLastDialogDir();
// Remembers the path when it is an existing folder, else its folder when that exists;
// otherwise keeps the old one.
void SetLastDialogDir(const std::string& path);
// "LastDir" in the section "Files" under the root.
void LoadLastDialogDir(IQORSettingsStore& store, const std::string& root);
void SaveLastDialogDir(IQORSettingsStore& store, const std::string& root);

// A file-dialog service for tests that answers from a script. Each dialog takes the next
// scripted answer; a dialog beyond the script or of the wrong kind raises
// EQORUnexpectedPrompt, so a test fails instead of blocking.
class TQORScriptedFileDialog : public IQORFileDialogService {
public:
    // The user chooses these files (or types this name) and confirms.
    TQORScriptedFileDialog& Choose(TQORFileDialogRequest::TKind kind, TDynStringArr files, int filterIndex = 0);
    // The user cancels.
    TQORScriptedFileDialog& Cancel(TQORFileDialogRequest::TKind kind);

    bool Execute(const TQORFileDialogRequest& request, TQORFileDialogResult& result) override;

    const std::vector<TQORFileDialogRequest>& Shown() const { return Shown_; }
    size_t Remaining() const { return Script_.size(); }

private:
    struct TScripted {
        TQORFileDialogRequest::TKind Kind;
        bool Confirm;
        TDynStringArr Files;
        int FilterIndex;
    };
    std::deque<TScripted> Script_;
    std::vector<TQORFileDialogRequest> Shown_;
};
