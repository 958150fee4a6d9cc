/*
 * Leads the user through the parameters of a list, one dialog per step, and adds single parameters
 * by the same route. The dialog itself is a function installed with SetMURObjectDialog, and its
 * modal result decides whether the walk goes on, back or ends. While dialogs run, the parameters
 * point to the lists they are being placed among; those pointers are cleared afterwards.
 */
#include "shell/analysis/wiz_runner.h"

#include "framework/lang.h"
#include "framework/prompt.h"
#include "parameters/par_list.h"
#include "parameters/params.h"
#include "parameters/wizards.h"

#include <utility>

const char* const SMURWiz_IllegalPar =
    "<PLK>Nie można dodać tego parametru do aktualnej listy parametrów.<ENU>It is illegal to add this "
    "parameter to the current parameter list.";
const char* const SMURWiz_AddTitle = "<PLK>Dodaj...<ENU>Add...";

namespace {

TMURObjectDialogFunc& ObjectDialog()
{
    // Being local, the static is constructed on first use, so a dialog may be installed even
    // during static initialisation.
    static TMURObjectDialogFunc dialog;
    return dialog;
}

int RunDialog(TMURPar& par, const std::string& title, bool finalStep, bool keepOkCaption, TMURWiz* wizard)
{
    const TMURObjectDialogFunc& dialog = ObjectDialog();
    // With no dialog installed each step counts as cancelled.
    return dialog ? dialog(par, title, finalStep, keepOkCaption, wizard) : MURModalCancel;
}

// Clears the placement context of every parameter of the list when it goes out of scope.
class TContextGuard {
public:
    explicit TContextGuard(TMURParList& list) : List_(list) {}
    ~TContextGuard()
    {
        // Runs on each way out of RunParSteps, exceptions included, so no parameter keeps pointers
        // to lists that may be gone later.
        for (int i = 0; i < List_.Count(); ++i) {
            MURSetPlacementContext(*List_.GetPar(i), nullptr, nullptr, nullptr, nullptr);
            List_.GetPar(i)->Wizard = nullptr;
        }
    }
    TContextGuard(const TContextGuard&) = delete;
    TContextGuard& operator=(const TContextGuard&) = delete;

private:
    TMURParList& List_;
};

} // namespace

TMURObjectDialogFunc SetMURObjectDialog(TMURObjectDialogFunc dialog)
{
    // The previous dialog is returned so that the caller can put it back.
    return std::exchange(ObjectDialog(), std::move(dialog));
}

// Sets no placement context; a caller whose dialog needs one has to set it beforehand.
int MURRunObjectDialog(TMURPar& par, const std::string& title)
{
    return RunDialog(par, title, true, true, nullptr);
}

// Overwrites all four pointers, null clearing them. Wizard isn't touched and has to be set or
// cleared separately.
void MURSetPlacementContext(TMURPar& par, TMURParList* cols, TMURParSelections* selections, TMURParList* layers,
                            TMURParList* rows)
{
    par.ColList = cols;
    par.Selections = selections;
    par.LayerList = layers;
    par.RowList = rows;
}

int RunParSteps(TMURParList& list, const std::string& title, TMURParList* cols, TMURParSelections* selections,
                TMURParList* layers, TMURParList* rows, bool resume, TMURWiz* wizard)
{
    TContextGuard guard(list);
    int first = -1, last = -1;
    for (int i = 0; i < list.Count(); ++i) {
        TMURPar* par = list.GetPar(i);
        MURSetPlacementContext(*par, cols, selections, layers, rows);
        par->Wizard = wizard;
        // Fixed parameters at either end are left out of the range: with 0 and 3 fixed out of
        // four, first is 1 and last is 2. If all are fixed, first stays -1 and the walk is
        // complete at once.
        if (!par->WizardFixed) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    int current = resume ? last : first;
    while (first >= 0 && current >= first && current <= last) {
        TMURPar* par = list.GetPar(current);
        if (!MURParHasWizardStep(*par)) {
            ++current;
            continue;
        }
        const int result = RunDialog(*par, title, false, false, wizard);
        if (result == MURModalOK) {
            ++current;
        } else if (result == MURModalRetry) {
            // Back passes over parameters without a step: from 3, with no step at 2 and 1, it
            // returns to 0. With none before it, the caller is told to go back beyond this list.
            int back = current - 1;
            while (back >= 0 && !MURParHasWizardStep(*list.GetPar(back)))
                --back;
            if (back < 0)
                return MURWizBackFromFirst;
            current = back;
        } else if (result == MURModalIgnore) {
            // Ends the walk as a success, without showing the remaining steps.
            return MURWizCompletedEarly;
        } else {
            return MURWizCancelled;
        }
    }
    return MURWizCompleted;
}

int TMURWizDialogRunner::RunWizardSteps(TMURWiz& wizard, bool resume)
{
    TMURParList& list = wizard.ParList();
    // The list takes over the wizard's record set and weight before the first dialog opens.
    list.DataBasedOn = wizard.DataBasedOn;
    list.Weight = wizard.Weight;
    return RunParSteps(list, wizard.GetName(), &list, nullptr, nullptr, nullptr, resume, &wizard);
}

TMURPar* AddParWithDialog(TMURParList& list, const TMURParClass& cls, TMURParList* cols,
                          TMURParSelections* selections, TMURParList* layers, TMURParList* rows)
{
    if (!cls.IsAllowedIn(list)) {
        ShowErrorBox(SMURWiz_IllegalPar);
        return nullptr;
    }
    // The parameter joins the list before its dialog runs, so each failure below has to take it
    // out again.
    TMURPar* par = list.AddPar(cls.CreatePar(list.Survey(), &list));
    MURSetPlacementContext(*par, cols, selections, layers, rows);
    bool keep = true;
    if (cls.IsEditable()) {
        try {
            // OK on a parameter left empty counts as a cancel. A class that isn't editable skips
            // the dialog and is kept.
            keep = RunDialog(*par, Tr(SMURWiz_AddTitle), true, true, nullptr) == MURModalOK && !par->IsEmpty();
        } catch (...) {
            // Without this an exception would leave a half-configured parameter in the list.
            list.RemoveAndFree(par);
            throw;
        }
    }
    if (!keep) {
        list.RemoveAndFree(par);
        return nullptr;
    }
    list.MoveLastBehindSiblings();
    MURSetPlacementContext(*par, nullptr, nullptr, nullptr, nullptr);
    return par;
}
