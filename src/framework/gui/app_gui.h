#pragma once
// The GUI application: prepares the Qt application object, lets the concrete application
// create its forms, offers the document associations and runs the event loop.
#include "framework/app.h"
#include "framework/kernel.h"
#include "framework/lang.h"

#include <QApplication>

#include <memory>
#include <vector>

class QWidget;
class TQORQtUserPrompt;
class TQORQtFileDialogService;
class TQOREscAbortCheck;

// The Qt application object. An exception that reaches the event loop is shown in the error
// box instead of ending the program.
class TQORQtApplication : public QApplication {
public:
    // Qt sets the C library to the user's locale; its numbers are set back to the point.
    TQORQtApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

class TQORAppGUI : public TQORApp {
public:
    // Creates the Qt application object unless one exists, and installs the Qt message boxes,
    // the Qt file dialogs, the desktop opener and the locale's format settings where nothing
    // else is installed.
    TQORAppGUI();
    // Frees the forms, then the Qt application object when this object made it.
    ~TQORAppGUI() override;

    // Shows the error box with the exception's message and ends with a failure code.
    void HandleException(const std::exception& e) override;
    // CreateForms, then RegisterFileTypes.
    void Init() override;
    // Shows the main form and runs the event loop until the main window closes.
    void Run() override;

    virtual void CreateForms() {}
    // The version check, on the main window's first idle moment.
    virtual void CheckVersion();
    // The document extensions (each with its dot) to associate with the program; none here.
    virtual TDynStringArr GetFileExtensions() const { return {}; }
    // Offers an association for every extension that has none yet; the desktop entry carries
    // the product name and the program's icon.
    void RegisterFileTypes();
    // Writes the application's window icon as a PNG picture under the user's icon folder
    // ($XDG_DATA_HOME/icons/hicolor/256x256/apps/<program>.png); its path, or empty.
    std::string WriteAppIconFile() const;

    // Takes over a form; the first one added is the main form.
    template <class F>
    F* AddForm(std::unique_ptr<F> form)
    {
        F* raw = form.get();
        AddFormWidget(std::unique_ptr<QWidget>(form.release()));
        return raw;
    }
    QWidget* MainForm() const;

private:
    void AddFormWidget(std::unique_ptr<QWidget> form);

    std::vector<std::string> QtArgStore_;
    std::vector<char*> QtArgv_;
    int QtArgc_ = 0;
    std::unique_ptr<QApplication> OwnApplication_;
    std::unique_ptr<TQORQtUserPrompt> Prompt_;
    std::unique_ptr<TQORQtFileDialogService> FileDialogs_;
    std::unique_ptr<TQOREscAbortCheck> EscCheck_;
    bool OwnsOpener_ = false;
    std::vector<std::unique_ptr<QWidget>> Forms_;
};

// The format settings and system language taken from the Qt locale.
TFormatSettings QtLocaleFormatSettings();
std::string QtSystemLanguage();
void InstallQtLocaleProviders();
