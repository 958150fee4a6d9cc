// The optimiser dialog's statistics after a run: memory in megabytes, the running time and the
// average per loop as clock times, for how many loops the best plan has stayed best, and the
// charts' generation axis set to the loops of the run; plans picked on the charts by the
// generation of the point, the later among equal bests.
#include "results/gui/opt_chart.h"
#include "results/gui/opt_dialog_form.h"

#include "framework/gui/form.h"
#include "framework/prompt.h"
#include "results/mpopt_fixture.h"
#include "results/optimizer_settings.h"

#include <QChart>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QValueAxis>

#include <set>
#include <vector>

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

namespace {

// The counts the results grid shows.
std::vector<std::int32_t> GridCounts(const TMURMPOptDialogForm& dialog)
{
    std::vector<std::int32_t> counts;
    for (int row = 0; row < dialog.ResultsModel->rowCount(); ++row) {
        const QStandardItem* item = dialog.ResultsModel->item(row, 1);
        counts.push_back(item ? item->text().toInt() : -1);
    }
    return counts;
}

} // namespace

// Many plans reach three insertions within the budget: a point of the best chart picks the
// latest generation best of that fitness up to the point, Add best the first one found.
TEST_F(OptDialogStatsTest, TheBestChartPicksTheLaterOfEqualBestsAndAddBestTheFirst)
{
    // Three weeklies, one day each, at most two insertions each.
    const struct {
        const char* Title;
        int Day;
        double Price;
    } units[] = {{"tyg", 0, 21000}, {"dom", 3, 16500}, {"tvt", 4, 17300}};
    auto prices = std::make_unique<TMURSubParPrices>(Survey, nullptr);
    for (const auto& u : units) {
        auto elem = std::make_unique<TMURSubElemPrice>(nullptr, u.Day, MPOptTitle(Survey, u.Title));
        elem->SetPrice(u.Price);
        prices->Elems().AddNew(std::move(elem));
    }
    bool distinct = false;
    for (const std::int32_t seed : {1, 2, 3, 4, 5, 6}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        TMPOptTable table(Survey);
        table.Plan->Elems().Clear();
        for (const auto& u : units)
            table.Plan->Elems().AddNew(std::make_unique<TMURSubElemInsertsPress>(1, u.Day, MPOptTitle(Survey, u.Title)));
        table.Prices = prices.get();
        const auto keepDays = [&] {
            auto& titles = dynamic_cast<TMURResPressTitles&>(*table.Elems[table.Elems.size() - 2]);
            for (auto& entry : titles.Titles)
                entry.Days = entry.Title->Days;
        };
        table.Add({"tyg", "dom", "tvt"}, "noi", "max");
        keepDays();
        table.Add({"tyg", "dom", "tvt"}, "coi", "<= 60000");
        keepDays();
        for (const char* id : {"tyg", "dom", "tvt"}) {
            table.Add({id}, "noi", "<= 2");
            keepDays();
        }
        MURMPOptSettings().PopSize = 20;
        MURMPOptSettings().Loops = 6;
        MURMPOptSettings().GenFactor = 0.5;
        TNoTable pane;
        TQORScriptedPrompt prompt;
        TQORScopedPrompt scoped(prompt);
        auto dialog = CreateForm<TMURMPOptDialogForm>(nullptr, table.CriteriaList(), table.CellList(), table.List, pane);
        dialog->Seed = seed;
        dialog->AcceptActionExecute();
        const TQORGABestElementList& bests = CurrentMPOpt()->BestList();
        ASSERT_EQ(bests.Count(), 6);
        const auto counts = [&](int i) { return static_cast<const TMURMPOptElement&>(bests.Item(i)->Element()).Counts; };
        // The later of the generation bests with the highest fitness up to each point.
        const std::vector<TMURMPOptChart::TPoint>& points = dialog->ProgressChart->Points(1);
        ASSERT_FALSE(points.empty());
        for (std::size_t n = 0; n < points.size(); ++n) {
            int later = -1;
            for (int i = 0; i < bests.Count() && bests.Item(i)->GenerationNumber() <= points[n].X; ++i)
                if (later < 0 || bests.Item(i)->Element().Fitness() >= bests.Item(later)->Element().Fitness())
                    later = i;
            dialog->ChartClickSeries(1, static_cast<int>(n), false);
            EXPECT_EQ(GridCounts(*dialog), counts(later)) << "point " << n;
            if (bests.Item(later) != bests.Best())
                distinct = distinct || counts(later) != static_cast<const TMURMPOptElement&>(bests.Best()->Element()).Counts;
        }
        prompt.AnswerInput("Best");
        dialog->AddBestButtonClick();
        EXPECT_EQ(GridCounts(*dialog), static_cast<const TMURMPOptElement&>(bests.Best()->Element()).Counts);
        ASSERT_EQ(table.Inserts->SubPars().Count(), 2);
        const TMURSubPar* added = table.Inserts->SubPars().GetSubPar(1);
        for (int k = 0; k < added->Elems().Count(); ++k)
            EXPECT_EQ(static_cast<const TMURSubElemInsertsPress*>(added->Elems().Item(k))->GetCount(),
                      static_cast<const TMURMPOptElement&>(bests.Best()->Element()).Counts[static_cast<std::size_t>(k)]);
        dialog.reset();
    }
    // Some run had equal bests with different plans.
    EXPECT_TRUE(distinct);
}

// Where the first generations found nothing within the limits, the charts begin later: a point
// picks the plan of its own generation.
TEST_F(OptDialogStatsTest, PointsOfChartsThatBeginLatePickTheirOwnGeneration)
{
    bool late = false;
    for (std::int32_t seed = 1; seed <= 12 && !late; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        TMPOptTable table(Survey);
        table.Add({"gaz", "tyg", "dom"}, "reach", "max");
        // Random plans seldom hold so many insertions.
        table.Add({"gaz", "tyg", "dom"}, "noi", ">= 25");
        MURMPOptSettings().PopSize = 10;
        MURMPOptSettings().Loops = 8;
        MURMPOptSettings().GenFactor = 1;
        TNoTable pane;
        TQORScriptedPrompt prompt;
        TQORScopedPrompt scoped(prompt);
        auto dialog = CreateForm<TMURMPOptDialogForm>(nullptr, table.CriteriaList(), table.CellList(), table.List, pane);
        dialog->Seed = seed;
        dialog->AcceptActionExecute();
        const TQORGABestElementList& bests = CurrentMPOpt()->BestList();
        const std::vector<TMURMPOptChart::TPoint>& points = dialog->ProgressChart->Points(0);
        if (points.empty() || points.front().X == 1) {
            dialog.reset();
            continue;
        }
        late = true;
        const int first = points.front().X;
        EXPECT_FALSE(TMURMPOpt::IsAcceptable(bests.Item(first - 2)->Element().Fitness()));
        ASSERT_TRUE(TMURMPOpt::IsAcceptable(bests.Item(first - 1)->Element().Fitness()));
        EXPECT_EQ(points.size(), static_cast<std::size_t>(8 - first + 1));
        for (std::size_t n = 0; n < points.size(); ++n) {
            const int generation = first + static_cast<int>(n);
            EXPECT_EQ(points[n].X, generation);
            dialog->ChartClickSeries(0, static_cast<int>(n), false);
            const auto& plan = static_cast<const TMURMPOptElement&>(bests.Item(generation - 1)->Element());
            if (TMURMPOpt::IsAcceptable(plan.Fitness())) {
                EXPECT_EQ(GridCounts(*dialog), plan.Counts) << "point " << n;
            } else {
                // A generation that found nothing leaves a gap; its best is not shown.
                EXPECT_FALSE(points[n].Y.has_value());
                EXPECT_EQ(dialog->CurrentFitnessLabel->text().toStdString(), "Not found");
                EXPECT_EQ(dialog->ResultsModel->rowCount(), 1);
            }
        }
        dialog.reset();
    }
    EXPECT_TRUE(late);
}

// A best plan not added to the analysis is asked about once: declining at Start runs nothing;
// the next Start runs without asking, and after that run closing asks again.
TEST_F(OptDialogStatsTest, AStartDeclinedForAnUnaddedPlanRunsNothingAndIsAskedOnce)
{
    TMPOptTable table(Survey);
    table.Add({"gaz", "tyg", "dom"}, "reach", "max");
    table.Add({"tyg"}, "noi", "2 : 4");
    MURMPOptSettings().PopSize = 10;
    MURMPOptSettings().Loops = 2;
    TNoTable pane;
    TQORScriptedPrompt prompt;
    TQORScopedPrompt scoped(prompt);
    auto dialog = CreateForm<TMURMPOptDialogForm>(nullptr, table.CriteriaList(), table.CellList(), table.List, pane);
    dialog->Seed = 1;
    dialog->AcceptActionExecute();
    ASSERT_EQ(dialog->ProgressChart->Points(1).size(), 2u);
    ASSERT_TRUE(TMURMPOpt::IsAcceptable(CurrentMPOpt()->BestList().Best()->Element().Fitness()));

    dialog->LoopsEdit->setText("3");
    prompt.Answer(QORIdNo, "Solution not added to the media-plan.");
    dialog->AcceptActionExecute();
    EXPECT_EQ(prompt.Remaining(), 0u);
    EXPECT_FALSE(dialog->Running());
    EXPECT_EQ(dialog->ProgressChart->Points(1).size(), 2u);
    EXPECT_EQ(CurrentMPOpt()->BestList().Count(), 2);

    // Asked already: this start runs.
    dialog->AcceptActionExecute();
    EXPECT_EQ(dialog->ProgressChart->Points(1).size(), 3u);
    EXPECT_EQ(CurrentMPOpt()->BestList().Count(), 3);
    EXPECT_EQ(prompt.Shown().size(), 1u);

    // The new run's best, not added either, is asked about on closing.
    dialog->show();
    prompt.Answer(QORIdYes, "Solution not added to the media-plan.");
    dialog->reject();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(prompt.Remaining(), 0u);
    EXPECT_FALSE(dialog->PlanAdded());
    dialog.reset();
}
