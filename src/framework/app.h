#pragma once
// The application object and the start-up sequence.
//
// Every run of the program goes through one application object. The program entry hands the
// concrete application's class to RunApplication, which creates the object, keeps it as the
// current application and runs Init, Run and Done in one exception frame.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

// Product information kinds answered by TQORApp::GetInfo. An empty answer means that the
// information is not available.
using TQORAppInfoKind = std::uint8_t;
constexpr TQORAppInfoKind QORInfo_SystemName = 0;   // name of the underlying data system
constexpr TQORAppInfoKind QORInfo_ProductName = 1;  // product name
constexpr TQORAppInfoKind QORInfo_FullVersion = 2;  // dotted numbers followed by a letter
constexpr TQORAppInfoKind QORInfo_ReleaseDate = 3;  // year, month and day joined by "-"
constexpr TQORAppInfoKind QORInfo_Version = 4;      // major and minor number joined by "."
constexpr TQORAppInfoKind QORInfo_CompanyName = 5;
constexpr TQORAppInfoKind QORInfo_LegalNotice = 6;
constexpr TQORAppInfoKind QORInfo_Credits = 7;
// Kinds 8, 9 and 10 carry no scheme: the pages are opened as "http://" followed by them.
constexpr TQORAppInfoKind QORInfo_CompanyHost = 8;  // company web host, without a scheme
constexpr TQORAppInfoKind QORInfo_SystemPage = 9;   // web page of the data system, without a scheme
constexpr TQORAppInfoKind QORInfo_ProductPage = 10; // product web page, without a scheme
constexpr TQORAppInfoKind QORInfo_SupportMail = 11; // support mail address

// Exit codes of the process.
constexpr int QORExit_OK = 0;
constexpr int QORExit_Failure = 1;       // an exception escaped the start-up sequence
constexpr int QORExit_VersionCheck = 5;  // the version check stopped the program
constexpr int QORExit_NoLanguages = 6;   // no application language is registered

class TQORApp {
public:
    TQORApp() = default;
    virtual ~TQORApp() = default;
    TQORApp(const TQORApp&) = delete;
    TQORApp& operator=(const TQORApp&) = delete;

    // Receives an exception that escaped Init, Run or Done.
    virtual void HandleException(const std::exception& e) = 0;
    virtual void Run() = 0;
    virtual void Done() {}
    virtual void Init() {}
    virtual std::string GetInfo(TQORAppInfoKind kind) const = 0;

    // The code the process ends with once RunApplication returns.
    int ExitCode() const { return ExitCode_; }
    void SetExitCode(int code) { ExitCode_ = code; }

private:
    int ExitCode_ = QORExit_OK;
};

// The "class" handed to RunApplication: creates a new application object.
using TQORAppClass = std::function<std::unique_ptr<TQORApp>()>;

template <class T>
TQORAppClass AppClassOf()
{
    return [] { return std::unique_ptr<TQORApp>(std::make_unique<T>()); };
}

// Frees an earlier application object, creates a new one and runs Init, Run and Done on it.
// An exception (std::exception) escaping them goes to the object's HandleException and the
// result is then a non-zero exit code; otherwise the result is the object's ExitCode. Other
// thrown objects pass on unchanged. The object stays current until FreeApp.
int RunApplication(const TQORAppClass& appClass);

// The current application object, or nullptr.
TQORApp* GetApp();
// Frees the current application object and clears the reference.
void FreeApp();

// The message to show for an exception: a system exception is translated into the current
// language at display; any other shows its own text.
std::string ExceptionMessage(const std::exception& e);

// The version check run once on the main window's first idle moment. The hook receives the
// application's information operation and may raise EVerErr; it does nothing by default.
using TQORAppInfoFunc = std::function<std::string(TQORAppInfoKind)>;
using TQORVersionCheckHook = std::function<void(const TQORAppInfoFunc&)>;
void SetVersionCheckHook(TQORVersionCheckHook hook);
// Runs the hook for the application; when it raises EVerErr, shows the message in the error
// box and ends the process with QORExit_VersionCheck. Other exceptions pass on.
void CheckAppVersion(const TQORApp& app);

// Ends the process at once with the code. Tests replace the handler (which then returns).
using TQORProcessExitHandler = std::function<void(int code)>;
TQORProcessExitHandler SetProcessExitHandler(TQORProcessExitHandler handler);
void QuitProcess(int code);
