// A media-plan optimisation from the wizard's table in a report window to the plan added to
// the analysis: the optimiser started from the table's command, its best plan added and the
// table recalculated on it; the table then shows the figures the optimiser scored the plan by.
#include "modal_script.h"
#include "rep_window_fixture.h"

#include "parameters/opt_criteria.h"
#include "parameters/press_pars.h"
#include "parameters/wizards.h"
#include "reports/rep_register.h"
#include "reports/wiz_press.h"
#include "reports/wiz_steps.h"
#include "results/gui/opt_dialog_form.h"
#include "results/optimizer.h"
#include "results/optimizer_settings.h"
#include "results/press_elems.h"
#include "results/res_cell.h"
#include "shell/analysis/wiz_runner.h"
#include "shell/report/rep_panes.h"
#include "shell/report/table_commands.h"
#include "shell/report/table_pane.h"

#include <QAction>
#include <QApplication>
#include <QTimer>

namespace {

class OptimizerRunTest : public RepWindowTest {
protected:
    void SetUp() override
    {
        RepWindowTest::SetUp();
        RegisterReports();
        if (!DemoReportSurvey().WizList()) {
            ASSERT_TRUE(DemoReportSurvey().AfterOpen());
        }
        MURMPOptSettings() = TMURMPOptParams();
    }
    void TearDown() override
    {
        MURMPOptSettings() = TMURMPOptParams();
        RepWindowTest::TearDown();
    }

    // The wizard's optimisation of gaz, tyg and dom with its preset of a minimum reach.
    TMURRepWindow_Form* OpenOptimisation(double minReach)
    {
        TMURWiz* wizard = nullptr;
        TMURWizList& wizards = *DemoReportSurvey().WizList();
        for (int i = 0; i < wizards.Count(); ++i)
            if (&wizards.GetItem(i)->WizClass() == &TMURWizPressMediaPlanOpt::MetaClass())
                wizard = wizards.GetItem(i);
        if (!wizard)
            throw std::runtime_error("no optimisation wizard");
        wizard->DataBasedOn = DemoReportSurvey().DataBasedOnList().Item(0);
        wizard->Weight = DemoReportSurvey().WeightList()->FindByID("wpop");
        const auto targets = [minReach](TMURPar& par) {
            static_cast<TMURParDefOpt&>(par).PresetMinReach = minReach;
            static_cast<TMURParDefOpt&>(par).PresetMaxBudget = -1;
        };
        TMURScriptedWizSteps steps({{"def subpar list = w1; end;"}, {}, {"def subpar list = gaz, tyg, dom; end;"}, {}, {}, {"", targets}});
        const int outcome = steps.RunWizardSteps(*wizard, false);
        auto report = std::make_unique<TMURRep>(&DemoReportSurvey());
        if (!NewAnalysisFromWizard(*report, *wizard, outcome, 1))
            throw std::runtime_error("no optimisation analysis");
        return Open(std::move(report));
    }
    static TMURRepElemAnalysis& Analysis(TMURRepWindow_Form& window)
    {
        return static_cast<TMURRepElemAnalysis&>(*window.Report().Root().GetChild(0));
    }
    static TMURRepElemTable& TableOf(TMURRepWindow_Form& window)
    {
        return static_cast<TMURRepElemTable&>(*Analysis(window).GetChild(0));
    }
    static TMURRepPaneTable_Frame& Pane(TMURRepWindow_Form& window, TMURRepElemTable& table)
    {
        window.SelectElement(&table);
        auto* pane = dynamic_cast<TMURRepPaneTable_Frame*>(table.Pane);
        if (!pane)
            throw std::runtime_error("no table pane");
        return *pane;
    }
    // The press indicator of a cell, "" for none.
    static std::string IndicatorOf(TMURRes& cell)
    {
        for (int i = 0; i < cell.Elems().Count(); ++i)
            if (auto* ind = dynamic_cast<const TMURResPressInd*>(GetTargetAt(cell.Elems(), i)))
                return ind->Ind() ? ind->Ind()->GetID() : "";
        return "";
    }
};

} // namespace

// The wizard's reach of at least 40 %, at most twelve insertions and the most gross rating
// points: the dialog's best plan, added, is what the table shows afterwards, with the figures
// it was scored by.
TEST_F(OptimizerRunTest, TheBestPlanAddedIsShownByTheTableWithTheFiguresItScored)
{
    // Value and Limit in the columns, or in a layer.
    for (const bool inLayers : {false, true}) {
        SCOPED_TRACE(inLayers ? "in a layer" : "in the columns");
        TMURRepWindow_Form* window = OpenOptimisation(40);
        TMURRepElemTable& table = TableOf(*window);
        TMURRepPaneTable_Frame& pane = Pane(*window, table);
        TMURParList& list = Analysis(*window).ParList();
        auto& opt = static_cast<TMURParDefOpt&>(*list.FindNthOfClass(TMURParDefOpt::MetaClass(), true, 0));
        if (inLayers) {
            // Value and Limit in a layer of their own, on Limit.
            table.ColParams().Remove(&opt);
            table.LayerParams().AddRef(&opt);
            pane.AddLayerHeader(opt, table.LayerParams().Count() - 1);
            pane.ArrangeLayerHeaders();
            table.Selections().SetSelected(opt, 1);
            pane.Recalculate(true);
        }

        // The sub-total row's cells of an indicator, on the Value or the Limit item.
        const int subTotal = [&] {
            for (int row = 0; row < table.GetVisibleRowCount(); ++row)
                if (table.GetCellText(1, row) == "Sub-total")
                    return row;
            return -1;
        }();
        ASSERT_GE(subTotal, 0);
        const auto cellOf = [&](const std::string& ind, bool limit) -> TMURRes* {
            for (int col = 0; col < table.GetVisibleColCount(); ++col)
                if (auto* cell = dynamic_cast<TMURRes*>(table.GetCellObject(col, subTotal)))
                    if (IndicatorOf(*cell) == ind && cell->IsOptLimitItem() == limit)
                        return cell;
            return nullptr;
        };
        TMURRes* coiLimit = cellOf("coi", true);
        TMURRes* grpLimit = cellOf("grp", true);
        TMURRes* noiLimit = cellOf("noi", true);
        ASSERT_TRUE(coiLimit && grpLimit && noiLimit);
        // The analysis has no prices: the cost is no criterion.
        opt.DeleteLimits(coiLimit->ColElems(), coiLimit->RowElems());
        for (const auto& [cell, limit] : {std::pair{grpLimit, "max"}, std::pair{noiLimit, "<= 12"}}) {
            std::string text = limit;
            ASSERT_TRUE(opt.SetLimit(text, cell->ColElems(), cell->RowElems()));
        }

        MURMPOptSettings().PopSize = 20;
        MURMPOptSettings().Loops = 4;
        std::vector<std::int32_t> bestCounts;
        double bestFitness = 0;
        TModalScript script({[&](QWidget* modal) {
            auto* dialog = qobject_cast<TMURMPOptDialogForm*>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->Seed = 3;
            dialog->AcceptActionExecute();
            const TQORGABestElement* best = CurrentMPOpt()->BestList().Best();
            ASSERT_NE(best, nullptr);
            bestCounts = static_cast<const TMURMPOptElement&>(best->Element()).Counts;
            bestFitness = best->Element().Fitness();
            Prompt.AnswerInput("Best");
            dialog->AddBestButtonClick();
            dialog->close();
        }});
        pane.Commands->OptimizeAction->trigger();
        EXPECT_TRUE(script.Done());
        ASSERT_FALSE(bestCounts.empty());
        ASSERT_TRUE(TMURMPOpt::IsAcceptable(bestFitness));
        EXPECT_EQ(Prompt.Remaining(), 0u);

        // The table shows the plan added.
        auto* inserts = static_cast<TMURParInserts*>(list.FindNthOfClass(TMURParInserts::MetaClass(), false, 0));
        ASSERT_NE(inserts, nullptr);
        const int shown = table.Selections().GetSelected(*inserts);
        ASSERT_GE(shown, 0);
        TMURSubPar* plan = inserts->SubPars().GetSubPar(shown);
        EXPECT_EQ(plan->GetName(), "Best");
        ASSERT_EQ(plan->Elems().Count(), static_cast<int>(bestCounts.size()));
        int insertions = 0;
        for (int k = 0; k < plan->Elems().Count(); ++k) {
            const int count = static_cast<const TMURSubElemInsertsPress*>(plan->Elems().Item(k))->GetCount();
            EXPECT_EQ(count, bestCounts[static_cast<std::size_t>(k)]);
            insertions += count;
        }
        if (inLayers) {
            // The Value item shows the figures.
            table.Selections().SetSelected(opt, 0);
            pane.Recalculate(true);
        }
        // Its figures: the gross rating points it was scored by, the reach and insertions within the
        // limits.
        const auto shownValue = [&](const std::string& ind) {
            TMURRes* cell = cellOf(ind, false);
            EXPECT_NE(cell, nullptr) << ind;
            if (!cell)
                return 0.0;
            EXPECT_TRUE(cell->HasValue()) << ind;
            double value = cell->Value;
            cell->BindMediaIndicator();
            if (cell->Stat)
                cell->Stat->ScaleValue(value);
            return value;
        };
        EXPECT_NEAR(shownValue("grp"), bestFitness, 1e-9 * bestFitness);
        EXPECT_GE(shownValue("reach"), 40);
        EXPECT_EQ(shownValue("noi"), insertions);
        EXPECT_LE(insertions, 12);
        if (inLayers) {
            table.Selections().SetSelected(opt, 1);
            pane.Recalculate(true);
        }
        // The Limit cells show their limits again.
        for (const auto& [ind, limit] : {std::pair{"grp", "max"}, std::pair{"noi", "<= 12"}, std::pair{"reach", ">= 40"}}) {
            bool found = false;
            for (int col = 0; col < table.GetVisibleColCount(); ++col)
                if (auto* cell = dynamic_cast<TMURRes*>(table.GetCellObject(col, subTotal)))
                    if (IndicatorOf(*cell) == ind && cell->IsOptLimitItem()) {
                        found = true;
                        // The text is padded for the significance markers.
                        std::string text = table.GetCellText(col, subTotal);
                        text.erase(text.find_last_not_of(' ') + 1);
                        EXPECT_EQ(text, limit) << ind;
                    }
            EXPECT_TRUE(found) << ind;
        }
    }
}
