#pragma once
// The desktop shell: file-type associations, opening documents and addresses, and the path
// of the running program.
//
// An association is a desktop entry (applications/<name>.desktop) and a shared-mime-info
// package (mime/packages/<name>.xml) in the user's data folder ($XDG_DATA_HOME, by default
// ~/.local/share). <name> comes from the programmatic identifier: "QOR.wsv" gives "qor-wsv"
// and the MIME type "application/x-qor-wsv". Nothing is written without the user's consent:
// start-up only offers the registration.
#include <functional>
#include <string>
#include <vector>

// Registers the extension (with its dot) for the program. The description names the entry
// (the program's file name when empty); an empty icon leaves the desktop's default.
// False when nothing was written (bad arguments or a failed write); the files are then
// unchanged.
bool RegisterFileType(const std::string& ext, const std::string& progId,
                      const std::string& description, const std::string& programPath,
                      const std::string& icon);

// Removes this system's association of the extension when it runs the program (the running
// program when the path is empty).
void UnregisterFileType(const std::string& ext, const std::string& programPath = "");

// The open command that the user's or the system's desktop data registers for the extension,
// or empty.
std::string GetFileTypeCommand(const std::string& ext);

// For each extension without an open command, asks whether to associate it with the program
// and registers it on Yes ("QOR" + extension as programmatic identifier). Returns how many
// were registered.
// The entry is named by the description (the program's file name when empty); makeIcon, when
// given, runs once on the first Yes and returns the icon for the entries (empty: none). The
// extensions the user answered No to are added to declined when it is given.
int OfferFileTypeRegistration(const std::vector<std::string>& extensions,
                              const std::string& programPath, const std::string& description = "",
                              const std::function<std::string()>& makeIcon = {},
                              std::vector<std::string>* declined = nullptr);

// Opens a web address (http, https), a mail address (mailto) or, after the user agreed, a
// local document (an absolute path of an existing, non-executable regular file). Anything else
// is refused. True when the opener accepted the target.
bool ShellOpen(const std::string& target);
// The same for a local document the user has just agreed to open in the caller's own
// question: the checks of ShellOpen without asking again.
bool ShellOpenAgreed(const std::string& target);

// Hands a target to the desktop. The GUI installs one; without it nothing is opened.
using TQORShellOpener = std::function<bool(const std::string& target, bool isLocalFile)>;
TQORShellOpener SetShellOpener(TQORShellOpener opener);

// The full path of the running program.
std::string GetProgramPath();

// The user's data folder and the system's data folders of the desktop.
std::string GetXdgDataHome();
std::vector<std::string> GetXdgDataDirs();

// The program path as the first argument of a desktop entry's Exec line: always in double
// quotes, with the characters the format reserves escaped.
std::string QuoteDesktopExecArg(const std::string& path);
