#pragma once
// The wizard runner: one parameter dialog per wizard step with Back, Next and Cancel, and the
// routine that adds one new parameter to a list through its dialog.
//
// The dialogs are the modal object dialogs of the parameter panes; the runner reaches them
// through one function (SetMURObjectDialog) so that the dialog in use can be put in place
// where the program starts, and tests can script it.
#include "reports/wiz_steps.h"

#include <functional>
#include <string>

class TMURPar;
class TMURParClass;
class TMURParList;
class TMURParSelections;
class TMURWiz;

// Modal results of a parameter dialog.
inline constexpr int MURModalOK = 1;
inline constexpr int MURModalCancel = 2;
inline constexpr int MURModalRetry = 4;  // the dialog's Back button
inline constexpr int MURModalIgnore = 5; // build the report now with the parameters as they are

// Runs the modal dialog of the parameter (which it edits in place on OK) and answers the modal
// result. finalStep: the last dialog of a run; keepOkCaption: OK keeps its own caption; wizard:
// the wizard whose step it is, or none.
using TMURObjectDialogFunc = std::function<int(TMURPar& par, const std::string& title, bool finalStep,
                                               bool keepOkCaption, TMURWiz* wizard)>;
// Installs the dialog function; answers the one installed before. Without one every dialog
// answers Cancel.
TMURObjectDialogFunc SetMURObjectDialog(TMURObjectDialogFunc dialog);

// Runs the installed dialog of the parameter, titled, as the one step of an edit (its accept
// button keeps the OK caption: no step follows); answers its modal result.
int MURRunObjectDialog(TMURPar& par, const std::string& title);

// Sets the parameter's placement context (the lists of its table and that table's selections);
// with all four none it is cleared.
void MURSetPlacementContext(TMURPar& par, TMURParList* cols, TMURParSelections* selections, TMURParList* layers,
                            TMURParList* rows);

// Steps through the parameters of the list from the first (the last with resume) parameter
// not hidden in the wizard to the last one; each with a step shows its dialog. Outcomes as
// IMURWizStepRunner. The placement context of every parameter of the list is cleared however
// the run ends, also when a dialog raises.
int RunParSteps(TMURParList& list, const std::string& title, TMURParList* cols, TMURParSelections* selections,
                TMURParList* layers, TMURParList* rows, bool resume, TMURWiz* wizard);

// The runner of the windows: the wizard's list takes its record-set choice and weight, every
// step is titled with the wizard's name and the list stands in as the column list.
class TMURWizDialogRunner : public IMURWizStepRunner {
public:
    int RunWizardSteps(TMURWiz& wizard, bool resume) override;
};

// A new parameter of the class appended to the list, edited in its dialog when the class is
// editable and moved behind the last earlier one of its class; none when the list does not
// allow the class (an error box says so), or the dialog is cancelled or leaves it empty, in
// which cases nothing stays in the list (also when the dialog raises).
TMURPar* AddParWithDialog(TMURParList& list, const TMURParClass& cls, TMURParList* cols,
                          TMURParSelections* selections, TMURParList* layers, TMURParList* rows);

extern const char* const SMURWiz_IllegalPar;
extern const char* const SMURWiz_AddTitle;
