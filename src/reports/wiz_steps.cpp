/*
 * Walks a wizard's parameters with a script in place of a user, then turns a completed wizard into
 * a calculated analysis in the report. RunWizardSteps links the parameters to the list and the
 * wizard, applies the script entries and unlinks them again; NewAnalysisFromWizard takes the
 * outcome and decides by it whether to build. The script position and the record of shown steps
 * live in the runner and carry over from one run to the next.
 */
#include "reports/wiz_steps.h"

#include "deflang/def_scanner.h"
#include "parameters/par_list.h"
#include "parameters/wizards.h"
#include "reports/rep_analysis.h"
#include "reports/rep_elems.h"
#include "reports/rep_table.h"
#include "reports/rep_table_calc.h"

bool MURParHasWizardStep(const TMURPar& par)
{
    return !par.WizardFixed && par.ParClass().HasWizardStep();
}

int TMURScriptedWizSteps::RunWizardSteps(TMURWiz& wizard, bool resume)
{
    TMURParList& list = wizard.ParList();
    list.DataBasedOn = wizard.DataBasedOn;
    list.Weight = wizard.Weight;
    int first = -1, last = -1;
    for (int i = 0; i < list.Count(); ++i) {
        TMURPar* par = list.GetPar(i);
        par->ColList = &list;
        par->LayerList = nullptr;
        par->RowList = nullptr;
        par->Selections = nullptr;
        par->Wizard = &wizard;
        if (!par->WizardFixed) {
            if (first < 0)
                first = i;
            last = i;
        }
    }

    int outcome = MURWizCompleted;
    // If all parameters are fixed, first and last stay -1, the loop is skipped and the run counts
    // as completed.
    int current = resume ? last : first;
    while (first >= 0 && current >= first && current <= last) {
        TMURPar* par = list.GetPar(current);
        if (!MURParHasWizardStep(*par)) {
            ++current;
            continue;
        }
        Shown.push_back(par);
        TStep step;
        if (Next_ < Steps.size())
            step = Steps[Next_++];
        if (step.End != TEnd::Cancel) {
            if (!step.Body.empty()) {
                auto scanner = TQORScanner::CreateFromText<TMUVScanner>(step.Body + " end;", &Messages);
                scanner->NextToken();
                par->ReadBody(*scanner, list.Survey());
                par->ContentChanged();
            }
            if (step.Edit)
                step.Edit(*par);
        }
        if (step.End == TEnd::Next) {
            ++current;
            continue;
        }
        // The entry's body and edit are already applied, and Next_ is not rewound: the step
        // returned to takes the next entry. With steps only at 0 and 2, Back from 2 lands on 0.
        if (step.End == TEnd::Back) {
            int back = current - 1;
            while (back >= 0 && !MURParHasWizardStep(*list.GetPar(back)))
                --back;
            if (back >= 0) {
                current = back;
                continue;
            }
            outcome = MURWizBackFromFirst;
        } else {
            outcome = step.End == TEnd::Cancel ? MURWizCancelled : MURWizCompletedEarly;
        }
        break;
    }

    for (int i = 0; i < list.Count(); ++i) {
        TMURPar* par = list.GetPar(i);
        par->ColList = nullptr;
        par->LayerList = nullptr;
        par->RowList = nullptr;
        par->Selections = nullptr;
        par->Wizard = nullptr;
    }
    return outcome;
}

TMURRepElemAnalysis* NewAnalysisFromWizard(TMURRep& report, TMURWiz& wizard, int outcome, int number)
{
    if (outcome != MURWizCompleted && outcome != MURWizCompletedEarly)
        return nullptr;
    wizard.ParList().PrepareAll();
    auto owned = std::make_unique<TMURRepElemAnalysis>(&report.Root(), report.Survey());
    // Taken before the move, after which owned is null and the report tree holds the analysis.
    TMURRepElemAnalysis* analysis = owned.get();
    report.Root().AddChild(std::move(owned));
    analysis->BuildFromWizard(wizard);
    analysis->Number = number;
    for (TMURRepElemTable* table : MURTablesOf(analysis)) {
        table->BuildGrid(true);
        MURCalculateTable(*table);
    }
    // Placed after the loop so that all tables are calculated before the wizard works on them.
    if (outcome != MURWizCompletedEarly)
        wizard.AfterCalculate(*analysis);
    return analysis;
}
