/*
 * Leads the user from choosing a wizard to a calculated analysis in a report window. An outer loop
 * shows the choosing dialog and an inner one runs the wizard's steps and the finishing dialog, so
 * going back means repeating one of the two. The analysis is then built in full from the wizard,
 * handed to a window, calculated table by table and redrawn. Building and inserting are separate
 * functions that can be called without the dialogs.
 */
#include "shell/analysis/new_analysis.h"

#include "datakit/weights.h"
#include "framework/lang.h"
#include "framework/services.h"
#include "parameters/analysis_recsets.h"
#include "parameters/app_survey.h"
#include "parameters/wizards.h"
#include "reports/rep_analysis.h"
#include "reports/rep_elems.h"
#include "reports/rep_table.h"
#include "reports/rep_table_calc.h"
#include "reports/wiz_steps.h"
#include "shell/analysis/wiz_beg_dialog.h"
#include "shell/analysis/wiz_fin_dialog.h"
#include "shell/analysis/wiz_runner.h"
#include "shell/report/rep_window.h"

#include <vector>

std::unique_ptr<TMURRepElemAnalysis> MURBuildAnalysisFromWizard(TMURRep& report, TMURWiz& wizard, bool titled,
                                                                 const std::string& title, int number)
{
    auto analysis = std::make_unique<TMURRepElemAnalysis>(&report.Root(), report.Survey());
    analysis->BuildFromWizard(wizard);
    if (titled)
        analysis->SetTitle(title);
    else
        analysis->Number = number;
    return analysis;
}

TMURRepElemAnalysis& MURInsertNewAnalysis(TMURRepWindow_Form& window, std::unique_ptr<TMURRepElemAnalysis> analysis,
                                          int index, TMURWiz& wizard, bool completedEarly,
                                          bool stopOnCancel)
{
    // The reference is taken before the move empties the pointer; the analysis itself stays at the
    // same address once the window owns it.
    TMURRepElemAnalysis& added = *analysis;
    // An analysis without children is shown itself.
    TMURRepElem* first = added.ChildCount() > 0 ? added.GetChild(0) : &added;
    window.InsertElement(nullptr, std::move(analysis), index, first);
    // The same table pointers are used again after the wizard's step, so that step must not delete
    // tables.
    const std::vector<TMURRepElemTable*> tables = MURTablesOf(&added);
    // The calculation runs first in the condition, so each table reached is calculated. Without
    // stopOnCancel a cancelled table is passed over and the next one is tried.
    for (TMURRepElemTable* table : tables)
        if (window.CalculateTableElem(*table) == TMURTableCalcResult::Cancelled && stopOnCancel)
            throw EEscKeyPressed();
    if (!completedEarly)
        wizard.AfterCalculate(added);
    for (TMURRepElemTable* table : tables)
        window.RefreshTableElem(*table);
    return added;
}

TMURRepElemAnalysis* MURNewAnalysis(QWidget* owner, TMURSurvey& survey, IMURNewAnalysisWindows& windows,
                                    IMURWizStepRunner& runner, TMURWiz* wizard, bool newReportDefault, bool start)
{
    const TMUZWeightList* weights = survey.WeightList();
    // A wizard given for a survey without record-set or weight choices needs no choosing.
    bool choose = true;
    // A missing weight list counts as no choice. With start on, the dialog appears even when there
    // is nothing to choose.
    if (!start && wizard && survey.DataBasedOnList().Count() <= 1 && (!weights || weights->Count() <= 1)) {
        wizard->DataBasedOn = GetDataBasedOnItem(survey.DataBasedOnList(), 0);
        wizard->Weight = weights && weights->Count() > 0 ? weights->GetItem(0) : nullptr;
        choose = false;
    }
    for (;;) {
        if (choose) {
            auto dialog = CreateForm<TMURWizBegDialog>(owner, survey);
            // After going back, wizard is the one just used, so the dialog opens on it again.
            dialog->SelectWizard(wizard);
            if (dialog->exec() != QDialog::Accepted || !dialog->Wizard())
                return nullptr;
            wizard = dialog->Wizard();
        }
        // Skipping the dialog holds for the first round only; Back from the first step must have a
        // dialog to return to.
        choose = true;
        bool resume = false;
        for (;;) {
            const int outcome = runner.RunWizardSteps(*wizard, resume);
            // Leaves the inner loop only, and so returns to the choosing dialog.
            if (outcome == MURWizBackFromFirst)
                break;
            if (outcome != MURWizCompleted && outcome != MURWizCompletedEarly)
                return nullptr;

            // Asked for anew in each round, since the wizard's steps run in between.
            TMURRepWindow_Form* window = windows.ActiveReportWindow();
            const std::string title = window ? window->Report().GetNewElemTitle(SMURRepAnalysis_Kind)
                                             : Tr(SMURRepAnalysis_Kind) + " 1";
            // Without a report window the only possible target is a new report.
            auto finish =
                CreateForm<TMURWizFinDialog>(owner, window ? newReportDefault : true, window, title, wizard->GetName());
            const int result = finish->exec();
            if (result == MURModalRetry) {
                resume = true;
                continue;
            }
            if (result != QDialog::Accepted)
                return nullptr;

            // The analysis is built before a new window shows it: a build that fails leaves no
            // empty window behind.
            std::unique_ptr<TMURRep> created;
            // A set created marks the new-report case for the lines below.
            if (finish->NewReport() || !window)
                created = std::make_unique<TMURRep>(&survey);
            TMURRep& report = created ? *created : window->Report();
            auto analysis = MURBuildAnalysisFromWizard(report, *wizard, finish->TitleEdited(), finish->Title(),
                                                       finish->AnalysisNumber());
            // A new report has no positions to choose from, so the analysis goes to the end.
            const int index = created ? -1 : finish->InsertIndex();
            // Moving created passes on ownership without moving the report, so the analysis built
            // under its root stays valid.
            TMURRepWindow_Form* target = created ? windows.NewReportWindow(std::move(created)) : window;
            target->SetModified(true);
            return &MURInsertNewAnalysis(*target, std::move(analysis), index, *wizard,
                                         outcome == MURWizCompletedEarly);
        }
    }
}
