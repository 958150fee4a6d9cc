#pragma once
// The modal editors of read/write objects: ExecuteObjectDialog edits a working copy in a
// dialog that hosts the pane registered for the object's class and carries the copy back
// unless the user cancels. Parameters get the parameter dialog, with the switch between the
// simple and the complex pane and, in wizard steps, the question whether the report is to be
// made at once with the parameters as they are.
#include "framework/gui/dialog_form.h"

#include <memory>
#include <string>

class QHBoxLayout;
class QPushButton;
class TMURPar;
class TMURRWObject;
class TMURRWObjectPanel_Frame;
class TMURWiz;

// Modal results of the object dialogs and wizard steps: OK goes on, Cancel ends the flow,
// Retry is the Back button, Ignore makes the report at once with the parameters as they are.
constexpr int MURResultOK = 1;
constexpr int MURResultCancel = 2;
constexpr int MURResultRetry = 4;
constexpr int MURResultIgnore = 5;

// The definitions load/save dialog as the object dialogs use it.
class IMURDefsLoadSaveDialog {
public:
    virtual ~IMURDefsLoadSaveDialog() = default;
    // Shows the definitions of the object's class in the file. Load mode: the selected
    // definition's object when the dialog closes with OK and one is selected, else null.
    // Save mode: the dialog writes the file itself when it closes with OK; answers null.
    virtual std::unique_ptr<TMURRWObject> Execute(bool save, TMURRWObject& object, const std::string& fileName) = 0;
};
// Installs the dialog the Load and Save buttons show (not owned); answers the one before. The
// standard one is installed from the start.
IMURDefsLoadSaveDialog* SetDefsLoadSaveDialog(IMURDefsLoadSaveDialog* dialog);
// The definitions load/save dialog of general/load_save.h.
IMURDefsLoadSaveDialog& MURStandardDefsLoadSaveDialog();

class TMURRWObjectDialog_Form : public TQORDialogForm {
    Q_OBJECT
public:
    TMURRWObjectDialog_Form(QWidget* owner, bool finalStep, bool keepOKCaption, TMURRWObject& object,
                            const std::string& titlePrefix);
    ~TMURRWObjectDialog_Form() override;

    // The framework's creation step, then the pane, the texts and the buttons; no pane when
    // the object's class has none built.
    virtual void DialogCreate();
    void SetTexts() override;
    // Enabling of OK, Cancel and Save from the pane.
    void ApplicationEventsIdle() override;

    // Takes over a definition read from a definitions file: the content, then the pane shows
    // it.
    virtual void ApplyLoadedObject(const TMURRWObject& loaded);
    // Executes the accept action as if OK were pressed (nothing while it is disabled).
    void RequestAccept();
    // Closes with the result (Esc and the title bar's close give Cancel) once the pane agrees.
    void done(int result) override;

    TMURRWObjectPanel_Frame* Pane() const { return Pane_.get(); }
    TMURRWObject& Object() const { return Object_; }
    bool FinalStep() const { return FinalStep_; }

    QPushButton* Save_Button;
    QPushButton* Load_Button;
    QPushButton* Back_Button;

protected:
    // What the dialog does once the pane agreed to close: the result to close with, or 0 to
    // stay open. The plain dialog closes as asked: its panes wrote while the user worked.
    virtual int ResultOnClose(int result);
    // Makes the pane for the object, places it in the main panel and binds it.
    void MakePane();
    void UpdateActions();

    QHBoxLayout* ButtonLayout;

private:
    void LoadClicked();
    void SaveClicked();
    // The definitions file of the object's class, asked for when none exists; empty when the
    // user cancels.
    std::string DefinitionsFileName(bool save) const;

    bool FinalStep_;
    bool KeepOKCaption_;
    TMURRWObject& Object_;
    std::string TitlePrefix_;
    std::unique_ptr<TMURRWObjectPanel_Frame> Pane_;
    friend class TMURParDialogForm;
};

class TMURParDialogForm : public TMURRWObjectDialog_Form {
    Q_OBJECT
public:
    using TMURRWObjectDialog_Form::TMURRWObjectDialog_Form;

    // The switch button shows for classes with a complex form, Save and Load for parameters
    // that are saved and loaded.
    void DialogCreate() override;
    void SetTexts() override;
    void ApplicationEventsIdle() override;
    // Clears the choice, takes the content over keeping the form mode, and moves to the
    // complex pane when the content does not fit the simple one.
    void ApplyLoadedObject(const TMURRWObject& loaded) override;

    // The pane's remembered layout, then the parameter re-initialised from a copy of itself
    // (its name kept), then the pane shows it.
    void ShowObject();
    // Replaces the pane by the one of the other form; refused while the complex content does
    // not fit the simple form.
    void SwitchForm();
    void UpdateSimpleComplexButton();

    TMURPar& Par() const;

    QPushButton* SimpleComplexButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    // OK, Back and Ignore store the pane's layout and write it into the parameter; Cancel in
    // a wizard step asks whether to make the report with the parameters as they are.
    int ResultOnClose(int result) override;

private:
    bool ObjectShown_ = false;
};

// A parameter dialog for a parameter, otherwise the plain object dialog; owned by the caller,
// its window owned by the main form.
std::unique_ptr<TMURRWObjectDialog_Form> CreateObjectDialog(TMURRWObject& object, const std::string& titlePrefix,
                                                            bool finalStep, bool keepOKCaption);
// The pane of the object's class in the survey's pane registry, in the form the parameter's
// content and form mode ask for (the form mode corrected to the pane found); null when the
// class has no pane or its pane is not built.
TMURRWObjectPanel_Frame* CreateObjectPane(TMURRWObject& object, QWidget* dialog);
// Runs the dialog for the working copy; a parameter copy stands in its list in place of the
// source while the dialog runs. A class without a pane opens no dialog: an error box names
// its kind and the result is Cancel.
int ExecuteParDialog(TMURRWObject& copy, const std::string& titlePrefix, bool finalStep, bool keepOKCaption,
                     TMURWiz* wizard, TMURRWObject* source);
// Edits a copy of the object; unless the result is Cancel the object takes over the copy's
// content (its name included) and is told its content changed.
int ExecuteObjectDialog(TMURRWObject& object, const std::string& titlePrefix, bool finalStep, bool keepOKCaption,
                        TMURWiz* wizard);

// The target takes over the source's content through AssignContent, and the source's name and
// whether it is default: AssignContent itself marks the name default.
void MURAssignContentKeepingName(TMURRWObject& target, const TMURRWObject& source);
