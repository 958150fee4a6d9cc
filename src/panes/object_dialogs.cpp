/*
 * Edits a report object in a modal dialog by way of a working copy. ExecuteObjectDialog makes the
 * copy, ExecuteParDialog puts it in the object's place in the parameter list while the dialog
 * runs, and after a result other than Cancel the content goes back to the object. The pane inside
 * comes from the survey's registry, looked up by class and by simple or complex form; switching
 * the form drops the pane and builds another on the same copy. Closing passes through done(),
 * which asks the pane and then ResultOnClose, where a parameter pane writes its last state into
 * the copy.
 */
#include "panes/object_dialogs.h"

#include "framework/delphi.h"
#include "framework/dialogs.h"
#include "framework/files.h"
#include "framework/lang.h"
#include "framework/prompt.h"
#include "framework/gui/app_gui_form.h"
#include "panes/pane_class.h"
#include "panes/pane_frames.h"
#include "parameters/app_survey.h"
#include "parameters/pane_registry.h"
#include "parameters/par_list.h"
#include "parameters/params.h"
#include "parameters/rw_object_files.h"
#include "parameters/wizards.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <utility>

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The definitions load/save dialog unless another one is installed.
IMURDefsLoadSaveDialog*& DefsDialog()
{
    // One slot for the whole program, returned by reference so that SetDefsLoadSaveDialog can
    // replace the pointer. Null may be installed, so LoadClicked and SaveClicked test it before
    // use.
    static IMURDefsLoadSaveDialog* dialog = &MURStandardDefsLoadSaveDialog();
    return dialog;
}

// Runs the step when the scope ends, however it ends.
template <class F>
class TScopeGuard {
public:
    explicit TScopeGuard(F step) : Step_(std::move(step)) {}
    // The step runs in a destructor, so it must not let an exception out: that would end the
    // program.
    ~TScopeGuard() { Step_(); }
    // A copied guard would run the step twice.
    TScopeGuard(const TScopeGuard&) = delete;
    TScopeGuard& operator=(const TScopeGuard&) = delete;

private:
    F Step_;
};

// Puts the object at the index of the list without freeing the one it replaces, then tells
// the list's parameters.
void PutWithoutFreeing(TMURParList& list, int index, TMURPar* par)
{
    // Ownership is switched off around Put because the object being replaced is still needed: the
    // source returns to the list later, and the copy belongs to the caller. The old flag is put
    // back, not simply true, since a list may not own its objects.
    const bool owns = list.OwnsObjects();
    list.SetOwnsObjects(false);
    list.Put(index, std::unique_ptr<TQORObject>(par));
    list.SetOwnsObjects(owns);
    list.NotifyParListChanged();
}

// A pane may set the selected item of the copy it edits (the statistics panel selects the kind
// it added last). The source takes that item over when the dialog did not cancel; the copy's
// entry goes either way, since the copy is freed and a later object may reuse its address.
void TakeOverSelection(TMURRWObject& object, const TMURRWObject& copy, bool accepted)
{
    auto* source = dynamic_cast<TMURPar*>(&object);
    const auto* copyPar = dynamic_cast<const TMURPar*>(&copy);
    TMURParSelections* selections = copyPar ? copyPar->Selections : nullptr;
    if (!source || !selections)
        return;
    const auto& entries = selections->Entries();
    // Without an entry for the copy the pane has selected nothing, and the source keeps the
    // selected item it had.
    if (std::none_of(entries.begin(), entries.end(), [&](const auto& entry) { return entry.Par == copyPar; }))
        return;
    if (accepted)
        selections->SetSelected(*source, selections->GetSelected(*copyPar));
    // This depends on ExecuteParDialog having put the source back. The copy is no longer in the
    // list by now, so its entry counts as missing and is dropped.
    if (copyPar->OwnerList)
        selections->RemoveMissing(*copyPar->OwnerList);
}

// The working copy takes content over without telling its list's other parameters: they follow
// the edits only with the dialog's result, when the source takes the copy's content over. Told
// at once, the insertions that follow the titles dropped the counts of the titles the copy
// lacked, and Cancel could not give them back. The copy itself still follows its list.
template <class F>
void AssignToCopy(TMURPar& copy, F assign)
{
    TMURParList* list = std::exchange(copy.OwnerList, nullptr);
    {
        // The inner block ends before ParListChanged, so the copy has its list again when it
        // follows it. As a guard, it also relinks the copy when the assignment throws.
        TScopeGuard relink([&] { copy.OwnerList = list; });
        assign();
    }
    if (list)
        copy.ParListChanged();
}

const char* const SNoPane = "<PLK>Brak okna edycji dla: %s.<ENU>There is no editor for: %s.";

} // namespace

// The dialog is not owned: it has to live as long as it is installed. The returned pointer lets
// the caller put the former one back.
IMURDefsLoadSaveDialog* SetDefsLoadSaveDialog(IMURDefsLoadSaveDialog* dialog)
{
    IMURDefsLoadSaveDialog* old = DefsDialog();
    DefsDialog() = dialog;
    return old;
}

// The name kept is the source's. A default name is passed on as the flag alone, without fixing its
// present text in the target; a name that was given goes through SetName.
void MURAssignContentKeepingName(TMURRWObject& target, const TMURRWObject& source)
{
    const bool nameIsDefault = source.NameIsDefault;
    const std::string name = source.Name();
    target.AssignContent(source);
    if (nameIsDefault)
        target.NameIsDefault = true;
    else
        target.SetName(name);
}

// ---------------------------------------------------------------------------------------
// Object dialog

TMURRWObjectDialog_Form::TMURRWObjectDialog_Form(QWidget* owner, bool finalStep, bool keepOKCaption,
                                                 TMURRWObject& object, const std::string& titlePrefix)
    : TQORDialogForm(owner), FinalStep_(finalStep), KeepOKCaption_(keepOKCaption), Object_(object),
      TitlePrefix_(titlePrefix)
{
    setObjectName("MURRWObjectDialog_Form");
    auto* panelLayout = new QVBoxLayout(MainPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    // Relies on the base form's button panel having, as its second item, the horizontal layout
    // that holds the OK button. A change of that panel has to be followed here, as the buttons
    // below are inserted into this layout.
    ButtonLayout = qobject_cast<QHBoxLayout*>(ButtonPanel->layout()->itemAt(1)->layout());
    auto button = [this](const char* name, int index) {
        auto* b = new QPushButton(ButtonPanel);
        b->setObjectName(name);
        b->setFixedSize(75, 25);
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then
        // press one of these instead of OK.
        b->setAutoDefault(false);
        ButtonLayout->insertWidget(index, b);
        return b;
    };
    Save_Button = button("Save_Button", 0);
    Load_Button = button("Load_Button", 1);
    // Back stands before OK (after the stretch that follows Save and Load).
    Back_Button = button("Back_Button", ButtonLayout->indexOf(AcceptButton));
    // Back is not a Cancel: with this result the parameter pane still writes its state, and
    // ExecuteObjectDialog carries the edits over to the object.
    connect(Back_Button, &QPushButton::clicked, this, [this] { done(MURResultRetry); });
    connect(Save_Button, &QPushButton::clicked, this, [this] { SaveClicked(); });
    connect(Load_Button, &QPushButton::clicked, this, [this] { LoadClicked(); });
    resize(640, 480);
}

TMURRWObjectDialog_Form::~TMURRWObjectDialog_Form() = default;

// Kept out of the constructor because it is virtual and calls virtual methods, which would not
// reach TMURParDialogForm while the base is being built. CreateObjectDialog calls it right after
// construction, and the dialog has no pane before that.
void TMURRWObjectDialog_Form::DialogCreate()
{
    FormCreate();
    MakePane();
    Back_Button->setVisible(!FinalStep_);
    SetTexts();
    UpdateActions();
}

void TMURRWObjectDialog_Form::MakePane()
{
    // The result is null when the object has no fitting survey or no pane class is found. The
    // dialog then stands without a pane, its OK, Cancel and Save disabled, and ExecuteParDialog
    // reports an error instead of showing it.
    Pane_.reset(CreateObjectPane(Object_, MainPanel));
    if (!Pane_)
        return;
    MainPanel->layout()->addWidget(Pane_.get());
    Pane_->setVisible(true);
    Pane_->OnAcceptRequest = [this] { RequestAccept(); };
    SetHelpKeyword(Pane_->HelpKeyword);
}

void TMURRWObjectDialog_Form::SetTexts()
{
    TQORDialogForm::SetTexts();
    const std::string caption = Tr(Object_.GetCaption());
    setWindowTitle(Q(TitlePrefix_.empty() ? caption : Format("%s: %s", {Tr(TitlePrefix_), caption})));
    Save_Button->setText(Q(Tr("<PLK>Z&apisz<ENU>Sa&ve")));
    Load_Button->setText(Q(Tr("<PLK>&Otwórz<ENU>&Load")));
    Back_Button->setText(Q(Tr("<PLK>&Powrót<ENU>&Back")));
    if (!KeepOKCaption_)
        AcceptAction->setText(Q(Tr("<PLK>&Dalej<ENU>Ne&xt")));
}

void TMURRWObjectDialog_Form::ApplicationEventsIdle()
{
    TQORDialogForm::ApplicationEventsIdle();
    UpdateActions();
}

// The pane does not report its changes; it is asked here, on creation and again in idle time.
// CanAccept and the other questions therefore run often, and should stay quick and open no
// dialogs.
void TMURRWObjectDialog_Form::UpdateActions()
{
    AcceptAction->setEnabled(Pane_ && Pane_->CanAccept());
    CancelAction->setEnabled(Pane_ && Pane_->CanCancel());
    Save_Button->setEnabled(Pane_ && Pane_->CanSave());
    Load_Button->setEnabled(true);
}

void TMURRWObjectDialog_Form::ApplyLoadedObject(const TMURRWObject& loaded)
{
    Object_.AssignContent(loaded);
    if (Pane_)
        Pane_->LoadFromObject();
}

// Triggering the action instead of calling done() keeps the pane's request subject to the same
// rule as the button: a disabled action does nothing.
void TMURRWObjectDialog_Form::RequestAccept() { AcceptAction->trigger(); }

void TMURRWObjectDialog_Form::done(int result)
{
    // Esc and the title bar's close reject the dialog: that is Cancel.
    if (result == QDialog::Rejected)
        result = MURResultCancel;
    // With Cancel disabled, Esc and the title bar must not close the dialog either.
    if (result == MURResultCancel && !CancelAction->isEnabled())
        return;
    if (Pane_ && !Pane_->CanCloseWithResult(result))
        return;
    // ResultOnClose may replace the result, or return 0 to keep the dialog open. The 0 is free for
    // this because QDialog::Rejected, which has that value, was turned into Cancel above.
    result = ResultOnClose(result);
    if (result != 0)
        TQORDialogForm::done(result);
}

int TMURRWObjectDialog_Form::ResultOnClose(int result) { return result; }

// When the definitions file of the object's class exists, it is used without asking. Otherwise the
// user picks a file, with the class's name as the suggestion. An empty result means that none was
// chosen, and both callers then stop.
std::string TMURRWObjectDialog_Form::DefinitionsFileName(bool save) const
{
    std::string fileName = GetRWObjectClassFileName(Object_.ClassType());
    if (!fileName.empty() && std::filesystem::is_regular_file(fileName))
        return fileName;
    const std::string filter = GetParFileFilter();
    bool chosen = false;
    if (save)
        chosen = ShowSaveFileDialog(Tr("<PLK>Zapisz do pliku<ENU>Save to file"), filter, ".wqt", fileName, &fileName,
                                    nullptr);
    else
        chosen = ShowOpenFileDialog(Tr("<PLK>Otwórz z pliku<ENU>Load from file"), filter, ".wqt", fileName, &fileName,
                                    nullptr, nullptr);
    return chosen ? fileName : std::string();
}

void TMURRWObjectDialog_Form::LoadClicked()
{
    const std::string fileName = DefinitionsFileName(false);
    if (fileName.empty() || !DefsDialog())
        return;
    std::unique_ptr<TMURRWObject> loaded = DefsDialog()->Execute(false, Object_, fileName);
    if (!loaded)
        return;
    ApplyLoadedObject(*loaded);
    Object_.Modified = true;
}

void TMURRWObjectDialog_Form::SaveClicked()
{
    const std::string fileName = DefinitionsFileName(true);
    if (fileName.empty() || !DefsDialog())
        return;
    DefsDialog()->Execute(true, Object_, fileName);
}

// ---------------------------------------------------------------------------------------
// Parameter dialog

TMURPar& TMURParDialogForm::Par() const { return static_cast<TMURPar&>(Object()); }

void TMURParDialogForm::DialogCreate()
{
    // Created before the base step, which calls SetTexts and through it sets this button's text.
    // SetTexts tests the pointer for calls that come earlier.
    SimpleComplexButton = new QPushButton(ButtonPanel);
    SimpleComplexButton->setObjectName("SimpleComplexButton");
    SimpleComplexButton->setFixedSize(75, 25);
    SimpleComplexButton->setAutoDefault(false);
    ButtonLayout->insertWidget(0, SimpleComplexButton);
    connect(SimpleComplexButton, &QPushButton::clicked, this, [this] { SwitchForm(); });
    TMURRWObjectDialog_Form::DialogCreate();
    SimpleComplexButton->setVisible(Par().ClassType().HasComplexForm());
    const bool saveLoad = Par().CanSaveLoad();
    Save_Button->setVisible(saveLoad);
    Load_Button->setVisible(saveLoad);
    // Called once more because the text and the enabled state depend on whether the button is
    // shown, which was settled just above.
    UpdateSimpleComplexButton();
}

void TMURParDialogForm::SetTexts()
{
    TMURRWObjectDialog_Form::SetTexts();
    if (SimpleComplexButton)
        UpdateSimpleComplexButton();
}

void TMURParDialogForm::ApplicationEventsIdle()
{
    TMURRWObjectDialog_Form::ApplicationEventsIdle();
    UpdateSimpleComplexButton();
}

void TMURParDialogForm::UpdateSimpleComplexButton()
{
    if (!SimpleComplexButton->isVisibleTo(this) || !Pane()) {
        SimpleComplexButton->setText(Q(Tr("<PLK>Pros&te<ENU>S&imple")));
        return;
    }
    // The button names the form it leads to. In the complex form it reads Simple and works only
    // while the parameter can be told in the simple form; the way to the complex form is open at
    // any time.
    if (Par().GetComplexMode() == 1) {
        SimpleComplexButton->setEnabled(Par().IsSimple());
        SimpleComplexButton->setText(Q(Tr("<PLK>Pros&te<ENU>S&imple")));
    } else {
        SimpleComplexButton->setEnabled(true);
        SimpleComplexButton->setText(Q(Tr("<PLK>&Złożone<ENU>Co&mplex")));
    }
}

void TMURParDialogForm::showEvent(QShowEvent* event)
{
    TMURRWObjectDialog_Form::showEvent(event);
    // A dialog can get further show events, for instance after being minimised. Loading again then
    // would run over the edits made so far, so the flag is set before the first load and stays
    // set.
    if (ObjectShown_ || !Pane())
        return;
    ObjectShown_ = true;
    ShowObject();
}

void TMURParDialogForm::ShowObject()
{
    if (!Pane())
        return;
    auto* pane = static_cast<TMURParPanel_Frame*>(Pane());
    // The pane's own show step fills the Available side before a layout is restored on it.
    pane->EnsureShown();
    // Restoring the layout can make the pane write its remembered choice into the parameter. The
    // content is therefore copied first and assigned back afterwards, and LoadFromObject shows
    // that content in the restored layout.
    std::unique_ptr<TMURPar> copy = CopyObject(Par());
    pane->RestoreLastLayout();
    AssignToCopy(Par(), [&] { MURAssignContentKeepingName(Par(), *copy); });
    copy.reset();
    pane->LoadFromObject();
}

void TMURParDialogForm::SwitchForm()
{
    if (!Pane())
        return;
    if (Par().GetComplexMode() == 1 && !Par().IsSimple())
        return;
    // Saved while the old pane still exists; ShowObject restores the layout on the new one.
    static_cast<TMURParPanel_Frame*>(Pane())->SaveLastLayout();
    setUpdatesEnabled(false);
    TScopeGuard updates([this] { setUpdatesEnabled(true); });
    // The old pane goes before the mode changes, so it does not have to work with a parameter in a
    // form it was not built for.
    Pane_.reset();
    Par().SetComplexMode(Par().GetComplexMode() == 1 ? 0 : 1);
    // The mode may change again in here: when no complex pane is registered, CreateObjectPane sets
    // it back to 0 and builds the simple one. The button is updated after this for that reason.
    MakePane();
    if (Pane())
        Pane()->HelpKeyword = Par().GetHelpKeyword();
    ShowObject();
    UpdateSimpleComplexButton();
    if (Pane())
        SetHelpKeyword(Pane()->HelpKeyword);
}

void TMURParDialogForm::ApplyLoadedObject(const TMURRWObject& loaded)
{
    auto* pane = static_cast<TMURParPanel_Frame*>(Pane());
    if (pane)
        pane->ClearChoice(false);
    // The assignment may bring the loaded object's mode along, but the pane on the screen was
    // built for the present one, so that is put back.
    const std::uint8_t mode = Par().GetComplexMode();
    AssignToCopy(Par(), [&] { Par().AssignContent(loaded); });
    Par().SetComplexMode(mode);
    if (mode == 0 && Par().ClassType().HasComplexForm() && !Par().IsSimple()) {
        ShowInfoBox("<PLK>Otwierany parametr nie jest w prostej postaci - program przejdzie do dialogu definicji "
                    "złożonych.<ENU>The opened parameter is not in the simple form - the application will change "
                    "to the complex definitions dialog.");
        // SwitchForm destroys the pane that the local pointer refers to, so it must not be used
        // afterwards. The new pane needs no load here either, as SwitchForm ends in ShowObject,
        // which does it.
        SwitchForm();
    } else if (pane) {
        pane->LoadFromObject();
    }
}

int TMURParDialogForm::ResultOnClose(int result)
{
    if (result == MURResultCancel && !FinalStep()) {
        const int answer = AskYesNoCancel(
            "<PLK>Czy chcesz utworzyć raport używając parametrów takich jakimi są w tej chwili?\\n\\nRaport może być "
            "niekompletny.<ENU>Would you like to create report using parameters as they like in this moment?\\n\\n"
            "Report may not be completed.");
        // Cancel here withdraws the closing itself: the 0 makes done() leave the dialog open. Yes
        // turns the result into Ignore, which keeps the edits, and No leaves it a Cancel.
        if (answer == QORIdCancel)
            return 0;
        result = answer == QORIdYes ? MURResultIgnore : MURResultCancel;
    }
    // Ignore carries the copy back as OK and Back do: the panes that write only now must
    // have written.
    if ((result == MURResultOK || result == MURResultRetry || result == MURResultIgnore) && Pane()) {
        auto* pane = static_cast<TMURParPanel_Frame*>(Pane());
        pane->SaveLastLayout();
        pane->SaveToObject();
    }
    return result;
}

// ---------------------------------------------------------------------------------------
// Entry points

std::unique_ptr<TMURRWObjectDialog_Form> CreateObjectDialog(TMURRWObject& object, const std::string& titlePrefix,
                                                            bool finalStep, bool keepOKCaption)
{
    QWidget* owner = GetMainGUIForm();
    std::unique_ptr<TMURRWObjectDialog_Form> dialog;
    if (dynamic_cast<TMURPar*>(&object))
        dialog = std::make_unique<TMURParDialogForm>(owner, finalStep, keepOKCaption, object, titlePrefix);
    else
        dialog = std::make_unique<TMURRWObjectDialog_Form>(owner, finalStep, keepOKCaption, object, titlePrefix);
    dialog->DialogCreate();
    return dialog;
}

TMURRWObjectPanel_Frame* CreateObjectPane(TMURRWObject& object, QWidget* dialog)
{
    const auto* survey = dynamic_cast<const TMURSurvey*>(object.Survey());
    if (!survey)
        return nullptr;
    const TMURParPaneRegList& registry = survey->PaneRegList();
    const TMURRWObjectClass& cls = object.ClassType();
    std::string key;
    auto* par = dynamic_cast<TMURPar*>(&object);
    if (!par) {
        key = registry.FindPaneClass(cls, 0);
    } else {
        // The simple pane is for a class without a complex form, or for a parameter that is simple
        // and not in complex mode. A simple parameter with mode 1 thus still gets the complex
        // pane, which is what lets SwitchForm go there.
        const bool simple = !cls.HasComplexForm() || (par->IsSimple() && par->GetComplexMode() != 1);
        if (!simple) {
            par->SetComplexMode(1);
            key = registry.FindPaneClass(cls, 1);
        }
        // Also the way back when no complex pane is registered. In both branches the mode is set
        // to match the pane, since the dialog's button and SwitchForm go by the mode.
        if (simple || key.empty()) {
            par->SetComplexMode(0);
            key = registry.FindPaneClass(cls, 0);
        }
    }
    const TMURPaneClass* paneClass = FindPaneClassByKey(key);
    return paneClass ? paneClass->Create(dialog, object) : nullptr;
}

int ExecuteParDialog(TMURRWObject& copy, const std::string& titlePrefix, bool finalStep, bool keepOKCaption,
                     TMURWiz* wizard, TMURRWObject* source)
{
    auto* par = dynamic_cast<TMURPar*>(&copy);
    TMURParList* list = par ? par->OwnerList : nullptr;
    auto* sourcePar = dynamic_cast<TMURPar*>(source);
    // The index is -1 for an object that is no parameter, has no list or is not found in it; then
    // nothing is swapped, neither here nor at the end. Otherwise the list holds the copy while the
    // dialog runs, so what looks through the list finds the edited state.
    const int index = list && sourcePar ? list->IndexOf(sourcePar) : -1;
    if (index >= 0)
        PutWithoutFreeing(*list, index, par);
    // The source goes back to its place whatever happens below.
    TScopeGuard putBack([&] {
        if (index >= 0)
            PutWithoutFreeing(*list, index, sourcePar);
    });
    if (par)
        par->Wizard = wizard;
    // Declared after putBack and so destroyed before it runs: the dialog and its pane are gone by
    // the time the source returns to the list.
    std::unique_ptr<TMURRWObjectDialog_Form> dialog = CreateObjectDialog(copy, titlePrefix, finalStep, keepOKCaption);
    if (!dialog->Pane()) {
        ShowErrorBox(Format(Tr(SNoPane), {Tr(copy.GetKindName())}));
        return MURResultCancel;
    }
    dialog->SetHelpKeyword(copy.GetHelpKeyword());
    return dialog->exec();
}

int ExecuteObjectDialog(TMURRWObject& object, const std::string& titlePrefix, bool finalStep, bool keepOKCaption,
                        TMURWiz* wizard)
{
    std::unique_ptr<TMURRWObject> copy = CopyObject(object);
    const int result = ExecuteParDialog(*copy, titlePrefix, finalStep, keepOKCaption, wizard, &object);
    if (result != MURResultCancel)
        MURAssignContentKeepingName(object, *copy);
    // Has to stand after ExecuteParDialog, when the source is in the list again, and before the
    // copy is freed at the end of this function.
    TakeOverSelection(object, *copy, result != MURResultCancel);
    // Told last, so whoever reacts finds both the new content and the selected item in place.
    if (result != MURResultCancel)
        object.ContentChanged();
    return result;
}
