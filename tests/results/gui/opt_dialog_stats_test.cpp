// The optimiser dialog's statistics after a run: memory in megabytes, the running time and the
// average per loop as clock times, for how many loops the best plan has stayed best, and the
// charts' generation axis set to the loops of the run.
#include "results/gui/opt_chart.h"
#include "results/gui/opt_dialog_form.h"

#include "framework/gui/form.h"
#include "framework/prompt.h"
#include "results/mpopt_fixture.h"
#include "results/optimizer_settings.h"

#include <QChart>
#include <QLabel>
#include <QValueAxis>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

struct TNoTable : IMURMPOptTable {
    int LayerSelection(const TMURPar&) const override { return -1; }
    void RecalculateTablesUsing(TMURPar&) override {}
};

class OptDialogStatsTest : public TMPOptDemo {
protected:
    void TearDown() override
    {
        MURMPOptSettings() = TMURMPOptParams();
        TMPOptDemo::TearDown();
    }
};

} // namespace

TEST_F(OptDialogStatsTest, StatisticsShowMemoryTimesAndTheLoopsTheBestHasStayedBest)
{
    // Several seeds, so that the best is found in the last loop as well as earlier.
    std::set<int> bestFor;
    for (const std::int32_t seed : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        TMPOptTable table(Survey);
        table.Add({"gaz", "tyg", "dom"}, "reach", "max");
        table.Add({"gaz", "tyg", "dom"}, "noi", "<= 6");
        MURMPOptSettings().PopSize = 10;
        MURMPOptSettings().Loops = 6;
        TNoTable pane;
        TQORScriptedPrompt prompt;
        TQORScopedPrompt scoped(prompt);
        auto dialog = CreateForm<TMURMPOptDialogForm>(nullptr, table.CriteriaList(), table.CellList(), table.List, pane);
        dialog->Seed = seed;
        dialog->AcceptActionExecute();
        ASSERT_NE(CurrentMPOpt(), nullptr);
        const TQORGABestElementList& bests = CurrentMPOpt()->BestList();
        ASSERT_EQ(bests.Count(), 6);
        ASSERT_NE(bests.Best(), nullptr);
        // Generations from the best's to the last, both counted.
        const int loops = 6 - bests.Best()->GenerationNumber() + 1;
        bestFor.insert(loops);
        EXPECT_EQ(dialog->BestForLabel->text().toStdString(), "Best for " + std::to_string(loops) + " loop(s)");
        const QString memory = dialog->MemoryUsageLabel->text();
        EXPECT_TRUE(QRegularExpression("^Memory usage: \\d+\\.\\d\\d MB$").match(memory).hasMatch())
            << memory.toStdString();
        const QString running = dialog->RunningTimeLabel->text();
        EXPECT_TRUE(QRegularExpression("^Running time: \\d\\d:\\d\\d:\\d\\d$").match(running).hasMatch())
            << running.toStdString();
        const QString average = dialog->AvgPerLoopLabel->text();
        EXPECT_TRUE(QRegularExpression("^Avg\\. per loop: \\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d$").match(average).hasMatch())
            << average.toStdString();
        dialog.reset();
    }
    EXPECT_GT(bestFor.size(), 1u);
}

// With a number of loops both charts span them from the start, also when no point is shown.
TEST_F(OptDialogStatsTest, TheChartsSpanTheLoopsOfTheRun)
{
    for (const char* limit : {"<= 6", "200 : 300"}) {
        SCOPED_TRACE(limit);
        TMPOptTable table(Survey);
        table.Add({"gaz", "tyg", "dom"}, "reach", "max");
        table.Add({"gaz", "tyg", "dom"}, "noi", limit);
        MURMPOptSettings().PopSize = 10;
        MURMPOptSettings().Loops = 5;
        TNoTable pane;
        TQORScriptedPrompt prompt;
        TQORScopedPrompt scoped(prompt);
        auto dialog = CreateForm<TMURMPOptDialogForm>(nullptr, table.CriteriaList(), table.CellList(), table.List, pane);
        dialog->Seed = 1;
        dialog->AcceptActionExecute();
        for (TMURMPOptChart* chart : {dialog->ProgressChart, dialog->RejectionRatioChart}) {
            auto* x = qobject_cast<QValueAxis*>(chart->chart()->axes(Qt::Horizontal).front());
            ASSERT_NE(x, nullptr);
            EXPECT_DOUBLE_EQ(x->min(), 1);
            EXPECT_DOUBLE_EQ(x->max(), 5);
        }
        dialog.reset();
    }
}
