// Every wizard of the demo survey built from a run that stops early: the user answers Yes to
// building the report at once in any of its steps, or passes every step with nothing chosen.
// The analysis is built from what the parameters hold and its tables calculate.
#include "wiz_fixture.h"

#include "reports/rep_analysis.h"
#include "reports/rep_table.h"
#include "reports/rep_table_calc.h"
#include "reports/wiz_steps.h"

#include <gtest/gtest.h>

namespace {

using TEnd = TMURScriptedWizSteps::TEnd;

class WizEarly : public TWizDemoTest {};

TEST_F(WizEarly, EveryWizardBuildsFromAnyStepWithNothingChosen)
{
    for (int w = 0; w < Survey->WizList()->Count(); ++w) {
        TMURWiz& wiz = *Survey->WizList()->GetItem(w);
        wiz.DataBasedOn = Survey->DataBasedOnList().Item(0);
        wiz.Weight = Survey->WeightList()->FindByID("wpop");
        // The steps the user sees: the parameters not hidden that have a step.
        int steps = 0;
        for (int i = 0; i < wiz.ParList().Count(); ++i) {
            const TMURPar& par = *wiz.ParList().GetPar(i);
            steps += !par.WizardFixed && MURParHasWizardStep(par) ? 1 : 0;
        }
        for (int stop = 0; stop <= steps; ++stop) {
            SCOPED_TRACE(wiz.WizClass().Name + ", stopped at step " + std::to_string(stop));
            std::vector<TStep> script(static_cast<std::size_t>(stop));
            if (stop < steps)
                script.push_back({"", {}, TEnd::CompletedEarly});
            int outcome = 0;
            TMURRepElemAnalysis* analysis = Build(wiz, script, &outcome);
            EXPECT_EQ(outcome, stop < steps ? MURWizCompletedEarly : MURWizCompleted);
            ASSERT_NE(analysis, nullptr);
            ASSERT_GT(analysis->ChildCount(), 0);
        }
    }
}

} // namespace
