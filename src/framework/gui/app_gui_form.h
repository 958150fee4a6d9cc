#pragma once
// The base of every main window: recent files, languages, the toolbar and status bar, the
// settings of the window, the help window, the about box, files named on the command line,
// dropped on the window or handed in by a second start of the program.
//
// Created in two steps (CreateForm): the constructor builds the widgets and actions, FormCreate
// runs the creation hooks in order. Closing the window (when accepted) runs FormDestroy, which
// saves the settings.
#include "framework/app.h"
#include "framework/gui/form.h"
#include "framework/recents.h"
#include "framework/settings.h"
#include "framework/status.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>
#include <string>

class QAction;
class QMenu;
class QVBoxLayout;
class TQORAppInstances;
class TQORHelpWindow;
class TQORLogoForm;
class TQORStatusbarPane;
class TQORToolbar_Frame;

class TQORAppGUIForm : public QMainWindow, public TQORFormForm, public IQORStatusSink {
    Q_OBJECT
public:
    TQORAppGUIForm();
    ~TQORAppGUIForm() override;

    // The creation hooks in their order; see the class comment.
    void FormCreate();
    // Saves the settings and frees the recent files and the logo form; runs once.
    virtual void FormDestroy();

    void SetTexts() override;
    // The caption the window starts from: the product's name and its full version.
    QString ProductTitle() const;
    // The version check, the splash, the changes question and the command-line files.
    void FirstIdle() override;
    // Texts again, then the help file of the new language and the bars' texts.
    void LanguageChanged() override;
    // The base form's idle step, then the hint or ready text.
    void ApplicationEventsIdle() override;

    virtual bool AcceptsDroppedFiles() const { return false; }
    virtual void DoOpenFile(const std::string& fileName) { (void)fileName; }
    // Opens one file; setting abort stops the opening of a list of files.
    virtual void OpenFile(const std::string& fileName, bool& abort);
    virtual void OpenRecentFile(int level, const std::string& fileName);
    virtual void ShowAbout();
    virtual void CheckWhatsNew();
    virtual void ShowChanges();
    virtual bool HasChangesTopic() const { return true; }
    virtual void ShowHelpContents();
    // The help folder for the current language: help/<language>/ in the program's data folder,
    // else help/; none when neither has pages.
    virtual void SetHelpFile();
    virtual void CloseHelp();
    virtual bool HasHelp() const { return true; }
    virtual void BuildHelpMenu();
    virtual void ShowHintText();
    // Makes the best match of the name or code current (texts are not set again).
    virtual void SetLanguage(const std::string& nameOrCode);
    // Ends the program with exit code 6 when no language is registered; whether one is.
    virtual bool CheckLanguages();
    virtual TQORLogoForm* CreateLogoForm(bool autoClose);
    virtual void FreeLogoForm();
    virtual void HideLogoForm();
    virtual void ShowSplash();
    virtual bool WantsSplash() const { return false; }
    virtual void FirstRun() {}
    virtual bool AcceptsParamFiles() const { return true; }
    virtual void OpenParamFiles();
    virtual void FreeRecents();
    virtual void CreateRecents();
    virtual void ReadSettings(IQORSettingsStore& store);
    virtual void WriteSettings(IQORSettingsStore& store);
    virtual IQORSettingsStorePtr CreateSettingsStore();
    virtual std::string GetSettingsKey() const;
    virtual std::string GetOldSettingsKey() const;
    virtual void LoadSettings();
    virtual bool UsesSettings() const { return true; }
    virtual void SaveSettings();
    virtual TQORStatusbarPane* CreateStatusbar();
    std::string GetReadyText() const override;
    virtual void SetupStatusbar();
    virtual TQORToolbar_Frame* CreateToolbar();
    virtual void SetupToolbar();
    virtual void SetupTopBars();
    virtual void CheckFileTimes() {}
    virtual void ChangeLanguage(const std::string& code);
    virtual bool IsLanguageAvailable(const std::string& code) const;
    virtual void NoteFileClosed(const std::string& fileName);
    virtual void NoteFileOpened(const std::string& fileName);

    // The product information of the running application (empty without one), translated.
    virtual std::string GetInfo(TQORAppInfoKind kind) const;
    // The folder of the program's data: ../share/qor-analyzer beside the program when there,
    // else the program's folder.
    virtual std::string GetDataFolder() const;
    // The name the single-instance socket is made from.
    virtual QString GetInstanceName() const;
    // The command line received from a second start: each existing file in order.
    void CmdLineReceived(const QStringList& args);
    // Opens the files in order until one sets the abort flag.
    void OpenFiles(const QStringList& fileNames);

    // The area between the top bars and the status bar, for the client widget.
    void SetClientWidget(QWidget* widget);
    QWidget* ClientWidget() const { return Client_; }

    TQORRecents_Handler* Recents() const { return Recents_.get(); }
    TQORStatusbarPane* Statusbar() const { return Statusbar_; }
    TQORToolbar_Frame* Toolbar() const { return Toolbar_; }
    TQORHelpWindow* HelpWindow() const;
    TQORAppInstances* Instances() const { return Instances_; }
    QMenu* HelpMenu() const { return HelpMenu_; }
    const QString& HelpFolder() const { return HelpFolder_; }
    bool IsFirstRun() const { return FirstRun_; }
    const std::string& HelpVersion() const { return HelpVersion_; }
    bool InitialMaximized() const { return InitialMaximized_; }
    // The help keyword of the form, for the contents command; empty for the contents page.
    void SetHelpKeyword(const std::string& keyword) { HelpKeyword_ = keyword; }
    // Opens the help window on the keyword's page (the contents for an empty keyword or a
    // keyword without a page), or says that help is not installed.
    void ShowHelpTopic(const std::string& keyword) { ShowHelp(keyword); }
    // The page of a numbered help topic: the number is its keyword.
    void ShowHelpContext(int context) { ShowHelp(std::to_string(context)); }

    // IQORStatusSink
    void ShowStatusText(const std::string& text, TQORColor colour, bool held, bool weak) override;
    void SetProgressRange(int minimum, int maximum) override;
    void SetProgressPosition(int position) override;
    void SetProgressVisible(bool visible) override;
    void SetProgressText(const std::string& text) override;
    void SetProgressPathMode(bool asPath) override;

protected:
    // Replaces the recent-files handler (CreateRecents of a descendant).
    void SetRecents(std::unique_ptr<TQORRecents_Handler> recents) { Recents_ = std::move(recents); }
    // The layout that stacks the top bars, the client area and the status bar.
    QVBoxLayout* FrameLayout() const { return Frame_; }

    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    QAction* StatusbarToggleAction;
    QAction* ToolbarToggleAction;
    QAction* HelpAboutAction;
    QAction* HelpChangesAction;
    QAction* HelpContentsAction;
    QAction* HelpFavoriteAction;
    QAction* HelpGlossaryAction;
    QAction* HelpIndexAction;
    QAction* HelpSearchAction;
    QAction* ProgramExitAction;
    QAction* HelpShortcutsAction;
    QAction* HelpToolButtonsAction;
    QAction* HelpCompanyhttpAction;
    QAction* HelpSystemhttpAction;
    QAction* HelpProducthttpAction;
    QAction* HelpSupportmailtoAction;

private:
    QAction* NewAction(const char* name, const char* category, QKeySequence shortcut = {}, bool visible = true);
    // Opens the help window on the keyword's page (the contents for an empty keyword), or says
    // that help is not installed.
    void ShowHelp(const std::string& keyword);
    TQORHelpWindow* EnsureHelpWindow();
    void OpenWeb(TQORAppInfoKind kind, const char* scheme);
    void ApplyViews(bool statusbar, bool toolbar);
    // Fits the restored rectangle onto a screen: one that lies on no screen's available area
    // moves and shrinks onto the primary screen.
    static QRect OntoScreen(const QRect& rect);

    bool InitialMaximized_ = false;
    bool InitialStateApplied_ = false;
    bool FirstRun_ = false;
    std::string HelpVersion_;
    std::string HelpKeyword_;
    QMenu* HelpMenu_ = nullptr;
    QAction* WebSeparator_ = nullptr;
    TQORLogoForm* LogoForm_ = nullptr;
    std::unique_ptr<TQORRecents_Handler> Recents_;
    TQORStatusbarPane* Statusbar_ = nullptr;
    TQORToolbar_Frame* Toolbar_ = nullptr;
    QVBoxLayout* Frame_ = nullptr;
    QWidget* Client_ = nullptr;
    QPointer<TQORHelpWindow> HelpWindow_;
    QString HelpFolder_;
    TQORAppInstances* Instances_ = nullptr;
    QString CurrentHint_;
    bool Destroyed_ = false;
    IQORStatusSink* SavedSink_ = nullptr;
    bool SinkInstalled_ = false;
};

// The application's main window: the first main window made that still exists, or none.
TQORAppGUIForm* GetMainGUIForm();

// Hints written "short|long": the short part becomes the tooltip, the long part the status
// tip (the whole hint both when it has no "|").
void SetActionHint(QAction* action, const QString& hint);

// Loads Qt's own translations (standard buttons and dialogs) for the language code; English
// needs none.
void InstallQtTranslations(const std::string& code);
