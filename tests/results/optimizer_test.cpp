// The media-plan optimiser on the demo survey: every plan scored as its cells computed afresh
// and the columns a run decodes, breeding shares and parents, runs of a few generations, a
// scripted stop, plans that are all rejected, counts restricted by a constraint, the same and
// another seed, a failing cell, the memory limit, and the settings section; the figures each
// criterion scores and the limits a search keeps, against the plan's contacts, insertions and
// costs computed directly from the decoded reading-probability columns.
#include "results/optimizer.h"
#include "results/optimizer_settings.h"

#include "framework/prompt.h"
#include "framework/settings.h"
#include "parameters/analysis_recsets.h"
#include "results/mpopt_fixture.h"
#include "results/press_hooks.h"
#include "results/res_manager.h"
#include "results/thread_count.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <utility>

#include <unistd.h>

namespace {

class OptimizerTest : public TMPOptDemo {};

TMURMPOptParams Params(int popSize, int loops, double genFactor = 0.1, double lifeFactor = 0.1)
{
    TMURMPOptParams params;
    params.PopSize = popSize;
    params.Loops = loops;
    params.GenFactor = genFactor;
    params.LifeFactor = lifeFactor;
    return params;
}

// An optimiser whose memory figures are given.
class TMemoryOpt : public TMURMPOpt {
public:
    using TMURMPOpt::TMURMPOpt;
    std::uint64_t Physical = 0;
    std::uint64_t Allocated = 0;

protected:
    std::uint64_t ReadPhysicalMemory() const override { return Physical; }
    std::uint64_t AllocatedMemory() const override { return Allocated; }
};

// The plans of a run's best list, with their generation numbers and fitness.
struct TBestEntry {
    int Generation;
    double Fitness;
    std::vector<std::int32_t> Counts;
    bool operator==(const TBestEntry&) const = default;
};

std::vector<TBestEntry> BestEntries(const TMURMPOpt& opt)
{
    std::vector<TBestEntry> entries;
    for (int i = 0; i < opt.BestList().Count(); ++i) {
        const TQORGABestElement& best = *opt.BestList().Item(i);
        const auto& plan = static_cast<const TMURMPOptElement&>(best.Element());
        entries.push_back({best.GenerationNumber(), plan.Fitness(), plan.Counts});
    }
    return entries;
}

// Notes every plan a run evaluates with the fitness it got, and the rejected count of every
// generation.
class TNotingOpt : public TMURMPOpt {
public:
    using TMURMPOpt::TMURMPOpt;
    struct TScored {
        std::vector<std::int32_t> Counts;
        double Fitness;
    };
    std::vector<TScored> Scored;
    std::vector<int> Rejected;

    std::unique_ptr<TQORGAGeneration> CreateGeneration() override
    {
        return std::make_unique<TGeneration>(*this, PopulationSize());
    }
    void GenerationDone() override
    {
        Rejected.push_back(RejectedCount());
        TMURMPOpt::GenerationDone();
    }

private:
    class TGeneration : public TMURMPOptGeneration {
    public:
        TGeneration(TNotingOpt& opt, int size) : TMURMPOptGeneration(opt, size), Opt_(opt) {}
        void ElementEvaluated(TQORGAElement& element) override
        {
            const auto& plan = static_cast<const TMURMPOptElement&>(element);
            Opt_.Scored.push_back({plan.Counts, plan.Fitness()});
            TMURMPOptGeneration::ElementEvaluated(element);
        }

    private:
        TNotingOpt& Opt_;
    };
};

// The number of columns decoded while fn runs, every record set's kept column let go first.
template <class F>
std::int64_t ColumnDecodesOf(TMUBSurvey& survey, F&& fn)
{
    for (int i = 0; i < survey.RecsetList().Count(); ++i)
        if (auto* recset = dynamic_cast<TMURRecset*>(survey.RecsetList().GetItem(i)))
            recset->ReleaseCachedColumn();
    const std::int64_t before = MURColumnDecodes();
    fn();
    return MURColumnDecodes() - before;
}

} // namespace

TEST_F(OptimizerTest, EveryPlanScoresAsItsCellsComputedAfreshAndColumnsAreDecodedOncePerRun)
{
    TMPOptTable table(Survey);
    table.Add({"gaz", "tyg", "dom"}, "reach", "max");
    table.Add({"gaz", "tyg", "dom"}, "noi", "<= 12");
    constexpr int PopSize = 20;
    TNotingOpt opt(table.List, nullptr, Params(PopSize, 4), *table.Plan, table.CriteriaList(),
                   table.CellList());
    // The columns of one computation of the cells, the plan as it stands (accepted).
    table.OptItem->SetIndex(0);
    const std::int64_t coldDecodes = ColumnDecodesOf(*Survey, [&] {
        TMURResManager manager(Survey, &table.BasedOn);
        bool rejected = true;
        MURMPOptFitness(table.CriteriaList(), table.CellList(), &manager, rejected);
        EXPECT_FALSE(rejected);
        for (const auto& cell : table.Cells)
            cell->Manager = nullptr;
    });
    table.OptItem->SetIndex(1);
    opt.Seed = 1;
    const std::int64_t runDecodes = ColumnDecodesOf(*Survey, [&] { opt.Run(); });

    ASSERT_EQ(opt.Scored.size(), 4u * PopSize);
    std::map<std::vector<std::int32_t>, double> fresh;
    for (const auto& scored : opt.Scored)
        fresh.emplace(scored.Counts, 0.0);
    // Bred plans repeat their parents: the run meets plans again.
    ASSERT_LT(fresh.size(), opt.Scored.size());

    // Each plan's cells computed with a manager of their own, in the run's order.
    const std::vector<int> before = table.PlanCounts();
    table.OptItem->SetIndex(0);
    for (auto& [counts, fitness] : fresh) {
        TMURResManager manager(Survey, &table.BasedOn);
        opt.WriteCounts(counts);
        bool rejected = false;
        fitness = MURMPOptFitness(opt.Criteria(), opt.Cells(), &manager, rejected);
    }
    for (TMURRes* cell : opt.Cells())
        cell->Manager = nullptr;
    table.OptItem->SetIndex(1);
    opt.WriteCounts(std::vector<std::int32_t>(before.begin(), before.end()));

    std::vector<int> rejected(4, 0);
    for (std::size_t i = 0; i < opt.Scored.size(); ++i) {
        const auto& scored = opt.Scored[i];
        const double expected = fresh.at(scored.Counts);
        EXPECT_EQ(std::memcmp(&scored.Fitness, &expected, sizeof expected), 0)
            << "plan " << i << ": " << scored.Fitness << " against " << expected;
        rejected[i / PopSize] += scored.Fitness == MURMPOptRejected;
    }
    // Plans met again count as rejected again.
    EXPECT_EQ(opt.Rejected, rejected);
    // The whole run decodes no more columns than one computation of the cells.
    EXPECT_GT(runDecodes, 0);
    EXPECT_LE(runDecodes, coldDecodes);
}

TEST_F(OptimizerTest, BreedingFillsTheBredShareFromTheBestAndTheRestAtRandom)
{
    // Plan i of the sorted source holds the count i at every position, so that a bred count
    // names its parent (within a mutation step); random plans never exceed 4.
    struct TCase {
        double GenFactor;
        double LifeFactor;
        int Bred;
        int LowestParent; // the lowest count a parent of a bred plan may hand down
    };
    const TCase cases[] = {{0.1, 0.1, 90, 90}, {0, 0.1, 100, 90}, {1, 0.1, 0, 0}, {0.1, 0, 90, 99},
                           {0.25, 0.5, 75, 50}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "GenFactor " << c.GenFactor << " LifeFactor " << c.LifeFactor);
        TMPOptTable table(Survey);
        TMURMPOpt opt(table.List, nullptr, Params(100, 1, c.GenFactor, c.LifeFactor), *table.Plan, {}, {});
        opt.Seed = 7;
        opt.Run(); // no criteria: every plan has fitness 0; this fills the count lists
        TMURMPOptGeneration source(opt, 100), target(opt, 100);
        for (int i = 0; i < 100; ++i) {
            auto& plan = static_cast<TMURMPOptElement&>(*source.Item(i));
            std::fill(plan.Counts.begin(), plan.Counts.end(), i);
            plan.SetFitness(i);
        }
        source.Breed(target);
        std::set<int> parents;
        for (int i = 0; i < 100; ++i) {
            const auto& plan = static_cast<const TMURMPOptElement&>(*target.Item(i));
            const auto [lo, hi] = std::minmax_element(plan.Counts.begin(), plan.Counts.end());
            if (i < c.Bred) {
                EXPECT_GE(*lo, c.LowestParent - 1) << "plan " << i;
                EXPECT_GT(*hi, 4) << "plan " << i;
                parents.insert(plan.Counts.begin(), plan.Counts.end());
            } else {
                EXPECT_LE(*hi, 4) << "plan " << i;
            }
        }
        // Parents come from the half share as well as the whole one.
        if (c.Bred > 0 && c.LifeFactor > 0) {
            EXPECT_TRUE(std::any_of(parents.begin(), parents.end(),
                                    [&](int v) { return v < 100 - 100 * c.LifeFactor / 2 - 1; }));
        }
    }
}

TEST_F(OptimizerTest, RunsShowTheirGenerationsAndLeavePlanAndCellsAsTheyWere)
{
    struct TCase {
        const char* Name;
        const char* Constraint; // on noi of tyg
        int Loops;
        int StopAtMessage; // 0: no stop
        int Generations;   // entries of the best list
        bool Points;       // chart points shown
    };
    const TCase cases[] = {
        {"three loops", "2 : 4", 3, 0, 3, true},
        {"loops 0 until a stop", "2 : 4", 0, 65, 3, true},
        {"all rejected", "200 : 300", 2, 0, 2, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TMPOptTable table(Survey);
        table.Add({"gaz", "tyg", "dom"}, "reach", "max");
        table.Add({"tyg"}, "noi", c.Constraint);
        const std::vector<int> before = table.PlanCounts();
        TRecordingMPOptView view;
        TMURMPOpt opt(table.List, &view, Params(20, c.Loops), *table.Plan, table.CriteriaList(),
                      table.CellList());
        opt.Seed = 1;
        TQORScriptedPrompt prompt;
        TQORScopedPrompt scoped(prompt);
        if (c.StopAtMessage) {
            prompt.Answer(QORIdYes, "Stop optimization?");
            view.OnMessages = [&](int n) {
                if (n == c.StopAtMessage) {
                    EXPECT_TRUE(opt.AskStop());
                }
            };
        }
        opt.Run();

        EXPECT_EQ(prompt.Remaining(), 0u);
        ASSERT_EQ(opt.BestList().Count(), c.Generations);
        for (int g = 0; g < c.Generations; ++g)
            EXPECT_EQ(opt.BestList().Item(g)->GenerationNumber(), g + 1);
        EXPECT_EQ(view.CurrentFitness.size(), static_cast<std::size_t>(c.Generations));
        if (c.Points) {
            ASSERT_EQ(view.Points.size(), static_cast<std::size_t>(c.Generations));
            for (int g = 0; g < c.Generations; ++g) {
                const auto& p = view.Points[static_cast<std::size_t>(g)];
                EXPECT_EQ(p.Generation, g + 1);
                EXPECT_GE(p.Rejected, 0);
                EXPECT_LE(p.Rejected, 100);
                EXPECT_GE(p.OverallBest, p.GenerationBest);
                // A reach in percent.
                EXPECT_GT(p.OverallBest, 0);
                EXPECT_LE(p.OverallBest, 100);
            }
            EXPECT_TRUE(TMURMPOpt::IsAcceptable(opt.BestList().Best()->Element().Fitness()));
        } else {
            EXPECT_TRUE(view.Points.empty());
            EXPECT_FALSE(TMURMPOpt::IsAcceptable(opt.BestList().Best()->Element().Fitness()));
            EXPECT_EQ(opt.RejectedCount(), 20);
        }
        // The plan, the cells' optimisation item and their manager are back.
        EXPECT_EQ(table.PlanCounts(), before);
        EXPECT_EQ(table.OptItem->GetIndex(), 1);
        EXPECT_EQ(opt.Manager(), nullptr);
        for (const auto& cell : table.Cells)
            EXPECT_EQ(cell->Manager, nullptr);
    }
}

// Keys and clicks during a run are the view's to serve (Esc asks before it stops the run). The
// search does not poll the program's Esc check between plans: that check takes the pending
// input of the windows, so a click on Stop or Add best could be lost, and an Esc ended the run
// without the question.
TEST_F(OptimizerTest, TheSearchLeavesKeysAndClicksToItsView)
{
    // The program's Esc check, with an Esc pending from the fifth message on.
    struct TEscPending : IQORAbortCheck {
        bool Pending = false;
        bool AbortRequested() override { return std::exchange(Pending, false); }
    } esc;
    TQORScopedAbortCheck scopedEsc(esc);
    TMPOptTable table(Survey);
    table.Add({"gaz", "tyg", "dom"}, "reach", "max");
    TRecordingMPOptView view;
    view.OnMessages = [&](int n) {
        if (n >= 5)
            esc.Pending = true;
    };
    TMURMPOpt opt(table.List, &view, Params(20, 3), *table.Plan, table.CriteriaList(),
                  table.CellList());
    opt.Seed = 1;
    opt.Run();
    EXPECT_EQ(opt.BestList().Count(), 3);
    EXPECT_FALSE(opt.StopRequested());
}

TEST_F(OptimizerTest, AConstraintOnOneTitleRestrictsItsRandomCountsAndTheAcceptedPlans)
{
    TMPOptTable table(Survey);
    table.Add({"gaz", "tyg", "dom"}, "reach", "max");
    table.Add({"tyg"}, "noi", "2 : 4");
    // A constraint on a title the plan does not hold restricts nothing.
    table.Add({"kur"}, "noi", "7");
    TMURMPOpt opt(table.List, nullptr, Params(20, 2), *table.Plan, table.CriteriaList(), table.CellList());
    opt.Seed = 3;
    opt.Run();

    const int tyg = table.PlanIndex("tyg", 0);
    const int dom = table.PlanIndex("dom", 3);
    ASSERT_GE(tyg, 0);
    std::set<int> tygCounts, domCounts;
    TMURMPOptElement plan(opt);
    for (int i = 0; i < 400; ++i) {
        plan.Randomize();
        tygCounts.insert(plan.Counts[static_cast<std::size_t>(tyg)]);
        domCounts.insert(plan.Counts[static_cast<std::size_t>(dom)]);
    }
    // 0 only where a fresh plan leaves every element but one empty.
    EXPECT_EQ(tygCounts, (std::set<int>{0, 2, 3, 4}));
    EXPECT_EQ(domCounts, (std::set<int>{0, 1, 2, 3, 4}));
    const auto& best = static_cast<const TMURMPOptElement&>(opt.BestList().Best()->Element());
    EXPECT_GE(best.Counts[static_cast<std::size_t>(tyg)], 2);
    EXPECT_LE(best.Counts[static_cast<std::size_t>(tyg)], 4);
    // Objectives are evaluated last.
    ASSERT_EQ(opt.Criteria().size(), 3u);
    EXPECT_NE(opt.Criteria().back()->Operator, nullptr);
}

TEST_F(OptimizerTest, TheSameSeedRepeatsTheBestPlansAndAnotherSeedDiffers)
{
    auto run = [](std::int32_t seed) {
        TMPOptTable table(Survey);
        table.Add({"gaz", "tyg", "dom"}, "reach", "max");
        table.Add({"gaz", "tyg", "dom"}, "noi", "<= 12");
        TMURMPOpt opt(table.List, nullptr, Params(20, 3), *table.Plan, table.CriteriaList(),
                      table.CellList());
        opt.Seed = seed;
        opt.Run();
        return BestEntries(opt);
    };
    const std::vector<TBestEntry> first = run(1);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(run(1), first);
    EXPECT_NE(run(2), first);
}

TEST_F(OptimizerTest, ACellThatFailsLeavesPlanCellsAndManagerAsTheyWere)
{
    TMPOptTable table(Survey);
    table.Add({"gaz", "tyg", "dom"}, "reach", "max");
    TMURRes& failing = table.Add({"tyg"}, "reach", "max");
    TSelectPar select(nullptr);
    auto range = std::make_unique<TRangeElem>(Survey, &select, "region", 1, 2);
    range->Throws = true;
    failing.AddRowElem(std::make_unique<TMURResElemRef>(Survey, range.get()));
    const std::vector<int> before = table.PlanCounts();

    TMURMPOpt opt(table.List, nullptr, Params(10, 2), *table.Plan, table.CriteriaList(), table.CellList());
    opt.Seed = 1;
    EXPECT_THROW(opt.Run(), std::runtime_error);
    EXPECT_EQ(table.PlanCounts(), before);
    EXPECT_EQ(table.OptItem->GetIndex(), 1);
    EXPECT_EQ(opt.Manager(), nullptr);
    for (const auto& cell : table.Cells)
        EXPECT_EQ(cell->Manager, nullptr);
}

TEST_F(OptimizerTest, ContactTablesAreDroppedOnlyAboveTheMemoryLimit)
{
    constexpr std::uint64_t GiB = 1024ull * 1024 * 1024;
    struct TCase {
        std::uint64_t Physical;
        std::uint64_t Allocated;
        int Drops;
    };
    // 16 GiB of memory is more than any 32-bit count holds.
    const TCase cases[] = {{16 * GiB, 1 * GiB, 0}, {5 * GiB, 3 * GiB, 0}, {1 * GiB, 1 * GiB, 3}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Physical << " " << c.Allocated);
        TMPOptTable table(Survey);
        table.Add({"gaz", "tyg", "dom"}, "reach", "max");
        TMemoryOpt opt(table.List, nullptr, Params(10, 3), *table.Plan, table.CriteriaList(),
                       table.CellList());
        opt.Physical = c.Physical;
        opt.Allocated = c.Allocated;
        opt.Seed = 1;
        opt.Run();
        EXPECT_EQ(opt.PhysicalMemory(), c.Physical);
        EXPECT_EQ(opt.TableDrops(), c.Drops);
    }
    EXPECT_GT(MURPhysicalMemory(), 0u);
}

// ---------------------------------------------------------------------------------------
// Settings

TEST(OptimizerSettingsTest, ValuesAreClampedAndFactorsReadWithPointOrComma)
{
    struct TCase {
        const char* Name;
        std::int32_t PopSize;
        std::int32_t Loops;
        const char* LifeFactor;
        int ExpectedPopSize;
        int ExpectedLoops;
        double ExpectedLife;
    };
    const TCase cases[] = {
        {"point", 250, 7, "0.25", 250, 7, 0.25},
        {"comma", 250, 7, "0,25", 250, 7, 0.25},
        {"too small", 5, -3, "1.7", 10, 0, 1},
        {"two billion plans", 2000000000, 0, "-1", 100000, 0, 0},
        {"no number", 100, 0, "abc", 100, 0, 0.1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        IQORSettingsStorePtr owned = TQORRegistry::CreateInMemory();
        IQORSettingsStore& store = *owned;
        ASSERT_TRUE(store.OpenKey("Root\\", MUROptimizerSection, true));
        store.WriteInteger("PopSize", c.PopSize);
        store.WriteInteger("Loops", c.Loops);
        store.WriteString("LifeFactor", c.LifeFactor);
        store.CloseKey();
        MURMPOptSettings() = TMURMPOptParams();
        ReadOptimizerSettings(store, "Root\\");
        EXPECT_EQ(MURMPOptSettings().PopSize, c.ExpectedPopSize);
        EXPECT_EQ(MURMPOptSettings().Loops, c.ExpectedLoops);
        EXPECT_DOUBLE_EQ(MURMPOptSettings().LifeFactor, c.ExpectedLife);
        EXPECT_DOUBLE_EQ(MURMPOptSettings().GenFactor, 0.1);
    }
    MURMPOptSettings() = TMURMPOptParams();
}

// Closing the section writes the settings file; a write that fails (here its folder is a
// file) is raised to the caller rather than ending the program from a destructor.
TEST(OptimizerSettingsTest, AFailedWriteOfTheSettingsFileIsRaised)
{
    const std::filesystem::path blocker =
        std::filesystem::temp_directory_path() / ("qor-opt-settings-" + std::to_string(::getpid()));
    std::ofstream(blocker) << "a file, not a folder";
    IQORSettingsStorePtr owned = TQORRegistry::CreateForFile((blocker / "settings.ini").string());
    const std::function<void()> steps[] = {
        [&] { WriteOptimizerSettings(*owned, "Root\\"); },
        [&] { ReadOptimizerSettings(*owned, "Fresh\\"); }, // the section is made, so written
    };
    for (const auto& step : steps)
        EXPECT_THROW(step(), std::exception);
    owned.reset();
    std::filesystem::remove(blocker);
    MURMPOptSettings() = TMURMPOptParams();
}

TEST(OptimizerSettingsTest, WrittenValuesReadBackWithAPoint)
{
    IQORSettingsStorePtr owned = TQORRegistry::CreateInMemory();
    IQORSettingsStore& store = *owned;
    MURMPOptSettings() = {0.5, 0.125, 0.3, 400, 12};
    WriteOptimizerSettings(store, "Root\\");
    ASSERT_TRUE(store.OpenKey("Root\\", MUROptimizerSection, false));
    EXPECT_EQ(store.ReadString("GenFactor", ""), "0.125");
    EXPECT_EQ(store.ReadString("MaxMemUsage", ""), "0.5");
    store.CloseKey();
    MURMPOptSettings() = TMURMPOptParams();
    ReadOptimizerSettings(store, "Root\\");
    EXPECT_EQ(MURMPOptSettings().PopSize, 400);
    EXPECT_EQ(MURMPOptSettings().Loops, 12);
    EXPECT_DOUBLE_EQ(MURMPOptSettings().LifeFactor, 0.3);
    EXPECT_DOUBLE_EQ(MURMPOptSettings().GenFactor, 0.125);
    EXPECT_DOUBLE_EQ(MURMPOptSettings().MaxMemUsage, 0.5);
    MURMPOptSettings() = TMURMPOptParams();
}

// ---------------------------------------------------------------------------------------
// Figures of the criteria against a direct computation over the decoded columns

namespace {

// The plan of the fixture: gaz Monday to Saturday, tyg Monday, dom Thursday, in this order,
// each with its reading-probability column and the price the tests give it.
struct TPlanUnit {
    const char* Title;
    int Day;
    double Price;
};
constexpr TPlanUnit PlanUnits[] = {{"gaz", 0, 24000}, {"gaz", 1, 24000}, {"gaz", 2, 24000},
                                   {"gaz", 3, 24000}, {"gaz", 4, 24000}, {"gaz", 5, 31000},
                                   {"tyg", 0, 21000}, {"dom", 3, 16500}};

// What a plan gives, from the columns: per respondent the number of contacts is the sum over
// the title-days of binomials (insertions, probability of reading the day's issue).
struct TPlanFigures {
    double Base = 0;                  // sum of weights
    std::vector<double> AtLeast;      // k: weighted share with k or more contacts, percent
    std::vector<double> Exactly;      // k: weighted share with exactly k contacts, percent
    double Grp = 0;                   // weighted mean of the expected contacts, times 100
    double Af = 0;                    // expected contacts over the chance of any, unweighted
    double Noi = 0;                   // insertions
    double Cost = 0;                  // insertions times prices
};

class OptimizerFiguresTest : public TMPOptDemo {
protected:
    void SetUp() override
    {
        TMPOptDemo::SetUp();
        if (!Probs.empty())
            return;
        for (const TPlanUnit& u : PlanUnits)
            Probs.push_back(Column("ard_" + std::string(QORDayKeywords[static_cast<std::size_t>(u.Day)]) +
                                   "_" + u.Title));
        Weights = Column("weight");
        for (double& w : Weights)
            if (!IsDefinedValue(w))
                w = 0;
    }

    // The figures of the counts (in the plan's order) over the units of the titles.
    static TPlanFigures Figures(const std::vector<std::int32_t>& counts, const std::set<std::string>& titles)
    {
        TPlanFigures f;
        std::vector<double> atLeast(102, 0), exactly(102, 0);
        double afNum = 0, afDen = 0;
        for (std::size_t r = 0; r < Weights.size(); ++r) {
            std::vector<double> dist{1.0};
            double expected = 0;
            for (std::size_t u = 0; u < std::size(PlanUnits); ++u) {
                if (!titles.count(PlanUnits[u].Title))
                    continue;
                const int a = counts[u];
                const double p = Probs[u][r];
                EXPECT_TRUE(p >= 0 && p <= 1) << "record " << r << " unit " << u;
                if (a == 0 || p == 0)
                    continue;
                expected += a * p;
                std::vector<double> next(dist.size() + static_cast<std::size_t>(a), 0.0);
                for (std::size_t i = 0; i < dist.size(); ++i)
                    for (int k = 0; k <= a; ++k)
                        next[i + static_cast<std::size_t>(k)] +=
                            dist[i] * std::tgamma(a + 1) / (std::tgamma(k + 1) * std::tgamma(a - k + 1)) *
                            std::pow(p, k) * std::pow(1 - p, a - k);
                dist = next;
            }
            const double w = Weights[r];
            f.Base += w;
            double tail = 1;
            for (std::size_t k = 0; k < atLeast.size(); ++k) {
                const double pk = k < dist.size() ? dist[k] : 0.0;
                atLeast[k] += w * tail;
                exactly[k] += w * pk;
                tail -= pk;
            }
            f.Grp += w * expected;
            afNum += expected;
            afDen += 1 - dist[0];
        }
        for (std::size_t k = 0; k < atLeast.size(); ++k) {
            f.AtLeast.push_back(100 * atLeast[k] / f.Base);
            f.Exactly.push_back(100 * exactly[k] / f.Base);
        }
        f.Grp = 100 * f.Grp / f.Base;
        f.Af = afDen > 0 ? afNum / afDen : 0;
        for (std::size_t u = 0; u < std::size(PlanUnits); ++u)
            if (titles.count(PlanUnits[u].Title)) {
                f.Noi += counts[u];
                f.Cost += counts[u] * PlanUnits[u].Price;
            }
        return f;
    }

    // The price list of the plan's title-days.
    static std::unique_ptr<TMURSubParPrices> PriceList()
    {
        auto prices = std::make_unique<TMURSubParPrices>(Survey, nullptr);
        for (const TPlanUnit& u : PlanUnits) {
            auto elem = std::make_unique<TMURSubElemPrice>(nullptr, u.Day, MPOptTitle(Survey, u.Title));
            elem->SetPrice(u.Price);
            prices->Elems().AddNew(std::move(elem));
        }
        return prices;
    }

    // The cell's value as a plan's criterion sees it: its objective "max" alone scores the
    // scaled value; the cell computed with a manager of its own.
    static double CriterionValue(TMPOptTable& table, std::size_t j, bool& rejected)
    {
        TMURResManager manager(Survey, &table.BasedOn);
        table.OptItem->SetIndex(0);
        const double value = MURMPOptFitness({table.Criteria[j].get()}, {table.Cells[j].get()}, &manager, rejected);
        table.OptItem->SetIndex(1);
        table.Cells[j]->Manager = nullptr;
        return value;
    }

    static inline std::vector<std::vector<double>> Probs;
    static inline std::vector<double> Weights;
};

const std::set<std::string> AllTitles{"gaz", "tyg", "dom"};

// A limit text of a code list with the number written with a point.
std::string LimitText(const char* op, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%s %.0f", op, value);
    return text;
}

} // namespace

TEST_F(OptimizerFiguresTest, EachCriterionScoresThePlansFigureAndEachLimitAdmitsExactlyIt)
{
    struct TCase {
        std::vector<const char*> Titles;
        const char* Ind;
        const char* Params;
        std::function<double(const TPlanFigures&)> Expected;
    };
    const std::vector<TCase> cases = {
        {{"gaz", "tyg", "dom"}, "reach", "", [](const TPlanFigures& f) { return f.AtLeast[1]; }},
        {{"tyg"}, "reach", "", [](const TPlanFigures& f) { return f.AtLeast[1]; }},
        {{"gaz", "dom"}, "reach", "", [](const TPlanFigures& f) { return f.AtLeast[1]; }},
        {{"gaz", "tyg", "dom"}, "fdplus", "2", [](const TPlanFigures& f) { return f.AtLeast[2]; }},
        {{"gaz", "tyg", "dom"}, "fdplus", "3", [](const TPlanFigures& f) { return f.AtLeast[3]; }},
        {{"gaz", "tyg", "dom"}, "fdplus", "5", [](const TPlanFigures& f) { return f.AtLeast[5]; }},
        {{"gaz", "tyg", "dom"}, "fdplus", "10", [](const TPlanFigures& f) { return f.AtLeast[10]; }},
        {{"gaz", "tyg", "dom"}, "fd", "0", [](const TPlanFigures& f) { return f.Exactly[0]; }},
        {{"gaz", "tyg", "dom"}, "fd", "1 : 2", [](const TPlanFigures& f) { return f.Exactly[1] + f.Exactly[2]; }},
        {{"gaz", "tyg", "dom"}, "grp", "", [](const TPlanFigures& f) { return f.Grp; }},
        {{"gaz"}, "grp", "", [](const TPlanFigures& f) { return f.Grp; }},
        {{"gaz", "tyg", "dom"}, "af", "", [](const TPlanFigures& f) { return f.Af; }},
        {{"gaz", "tyg", "dom"}, "noi", "", [](const TPlanFigures& f) { return f.Noi; }},
        {{"tyg"}, "noi", "", [](const TPlanFigures& f) { return f.Noi; }},
        {{"gaz", "tyg", "dom"}, "coi", "", [](const TPlanFigures& f) { return f.Cost; }},
        {{"gaz"}, "coi", "", [](const TPlanFigures& f) { return f.Cost; }},
        {{"gaz", "tyg", "dom"}, "cpi", "", [](const TPlanFigures& f) { return f.Cost / f.Noi; }},
    };
    // Plans: mixed counts with empty title-days, one title only, heavy counts.
    const std::vector<std::vector<std::int32_t>> plans = {
        {2, 0, 1, 3, 0, 1, 2, 1}, {0, 0, 0, 0, 0, 0, 4, 0}, {1, 1, 1, 1, 1, 1, 1, 1}, {30, 0, 12, 0, 0, 7, 100, 55}};
    auto prices = PriceList();
    for (const auto& counts : plans) {
        SCOPED_TRACE(testing::Message() << "plan " << testing::PrintToString(counts));
        TMPOptTable table(Survey);
        table.Prices = prices.get();
        for (const TCase& c : cases)
            table.Add(c.Titles, c.Ind, "max", c.Params);
        TMURMPOpt opt(table.List, nullptr, Params(10, 1), *table.Plan, {}, {});
        opt.WriteCounts(counts);
        std::map<std::vector<const char*>, TPlanFigures> figures;
        for (std::size_t j = 0; j < cases.size(); ++j) {
            const TCase& c = cases[j];
            SCOPED_TRACE(testing::Message() << c.Ind << " (" << c.Params << ") over " << c.Titles.size() << " titles");
            if (!figures.count(c.Titles))
                figures[c.Titles] = Figures(counts, {c.Titles.begin(), c.Titles.end()});
            const double expected = c.Expected(figures.at(c.Titles));
            bool rejected = true;
            const double value = CriterionValue(table, j, rejected);
            ASSERT_FALSE(rejected);
            EXPECT_NEAR(value, expected, 1e-5 * std::abs(expected) + 1e-9);

            // Limits around the figure: those that hold it admit the plan, the others reject it
            // (a figure at a hair from a whole number is too close to tell).
            if (expected != std::round(expected) && std::abs(expected - std::round(expected)) < 1e-3)
                continue;
            const struct {
                std::string Text;
                bool Admits;
            } limits[] = {{LimitText(">=", std::floor(expected)), true},
                          {LimitText("<=", std::ceil(expected)), true},
                          {LimitText("<", std::floor(expected)), false},
                          {LimitText(">", std::ceil(expected)), false}};
            for (const auto& limit : limits) {
                SCOPED_TRACE(limit.Text);
                std::string text = limit.Text;
                table.Criteria[j] = TMUROptElem::Create(Survey, nullptr, nullptr, text);
                ASSERT_NE(table.Criteria[j], nullptr);
                bool limitRejected = false;
                const double fitness = CriterionValue(table, j, limitRejected);
                EXPECT_EQ(limitRejected, !limit.Admits);
                EXPECT_EQ(fitness, limit.Admits ? 0 : MURMPOptRejected);
            }
        }
        EXPECT_EQ(table.PlanCounts(), std::vector<int>(counts.begin(), counts.end()));
    }
}

TEST_F(OptimizerFiguresTest, TheSearchAdmitsExactlyThePlansWithinTheLimitsAndShowsTheBestAsItsTableDoes)
{
    struct TRun {
        std::vector<TNotingOpt::TScored> Scored;
        std::vector<TBestEntry> Best;
        std::vector<std::vector<std::int32_t>> ShownBest;
        double TableReach = 0;
    };
    auto prices = PriceList();
    const auto run = [&](int threads) {
        const TThreads scope(threads);
        TMPOptTable table(Survey);
        table.Prices = prices.get();
        // Ordered cheap constraints first, the run's first cell is the one of tyg alone.
        table.Add({"gaz", "tyg", "dom"}, "reach", "max");
        table.Add({"tyg"}, "noi", "1 : 3");
        table.Add({"gaz", "tyg", "dom"}, "noi", "<= 12");
        table.Add({"gaz", "tyg", "dom"}, "coi", "<= 250000");
        table.Add({"gaz", "tyg", "dom"}, "fdplus", ">= 10", "3");
        TRecordingMPOptView view;
        TNotingOpt opt(table.List, &view, Params(30, 6), *table.Plan, table.CriteriaList(), table.CellList());
        opt.Seed = 5;
        opt.Run();
        TRun result{opt.Scored, BestEntries(opt), view.BestPlans, 0};
        // The table of the best plan: its reach cell computed as a table computes it.
        if (opt.BestList().Best()) {
            const std::vector<int> before = table.PlanCounts();
            opt.WriteCounts(static_cast<const TMURMPOptElement&>(opt.BestList().Best()->Element()).Counts);
            TMURResManager manager(Survey, &table.BasedOn);
            table.OptItem->SetIndex(0);
            TMURRes& reach = *table.Cells.front();
            reach.Compute(&manager);
            reach.BindMediaIndicator();
            EXPECT_TRUE(reach.HasValue());
            result.TableReach = reach.Value;
            if (reach.Stat)
                reach.Stat->ScaleValue(result.TableReach);
            reach.Manager = nullptr;
            table.OptItem->SetIndex(1);
            opt.WriteCounts(std::vector<std::int32_t>(before.begin(), before.end()));
        }
        return result;
    };
    const TRun one = run(1);
    ASSERT_EQ(one.Scored.size(), 6u * 30);

    const int tyg = 6;
    int admitted = 0;
    std::map<std::vector<std::int32_t>, TPlanFigures> figures;
    for (const auto& scored : one.Scored) {
        SCOPED_TRACE(testing::PrintToString(scored.Counts));
        if (!figures.count(scored.Counts))
            figures[scored.Counts] = Figures(scored.Counts, AllTitles);
        const TPlanFigures& f = figures.at(scored.Counts);
        if (std::abs(f.AtLeast[3] - 10) < 1e-3)
            continue;
        const bool within = f.Noi <= 12 && f.Cost <= 250000 && scored.Counts[tyg] >= 1 &&
                            scored.Counts[tyg] <= 3 && f.AtLeast[3] >= 10;
        EXPECT_EQ(scored.Fitness != MURMPOptRejected, within)
            << "noi " << f.Noi << " cost " << f.Cost << " effective reach " << f.AtLeast[3];
        if (within && scored.Fitness != MURMPOptRejected) {
            ++admitted;
            EXPECT_NEAR(scored.Fitness, f.AtLeast[1], 1e-5 * f.AtLeast[1]);
        }
    }
    // Both kinds of plan were met.
    EXPECT_GT(admitted, 0);
    EXPECT_LT(admitted, static_cast<int>(one.Scored.size()));

    // The best plan shown is the run's best; its reach is the table's and the columns'.
    ASSERT_FALSE(one.Best.empty());
    ASSERT_FALSE(one.ShownBest.empty());
    const auto best = std::max_element(one.Best.begin(), one.Best.end(),
                                       [](const TBestEntry& a, const TBestEntry& b) { return a.Fitness < b.Fitness; });
    EXPECT_EQ(one.ShownBest.back(), best->Counts);
    EXPECT_TRUE(TMURMPOpt::IsAcceptable(best->Fitness));
    EXPECT_EQ(one.TableReach, best->Fitness);
    const TPlanFigures f = Figures(best->Counts, AllTitles);
    EXPECT_NEAR(best->Fitness, f.AtLeast[1], 1e-5 * f.AtLeast[1]);
    EXPECT_LE(f.Noi, 12);
    EXPECT_LE(f.Cost, 250000);
    EXPECT_GE(f.AtLeast[3], 10);

    // Eight threads search the same plans to the last bit.
    const TRun eight = run(8);
    ASSERT_EQ(eight.Scored.size(), one.Scored.size());
    for (std::size_t i = 0; i < one.Scored.size(); ++i) {
        EXPECT_EQ(eight.Scored[i].Counts, one.Scored[i].Counts) << "plan " << i;
        EXPECT_EQ(std::memcmp(&eight.Scored[i].Fitness, &one.Scored[i].Fitness, sizeof(double)), 0) << "plan " << i;
    }
    EXPECT_EQ(eight.Best, one.Best);
    EXPECT_EQ(eight.ShownBest, one.ShownBest);
}

TEST_F(OptimizerFiguresTest, ObjectivesAddTheirWeightedFiguresUnlessAConstraintFails)
{
    const std::vector<std::int32_t> counts = {2, 0, 1, 3, 0, 1, 2, 1};
    const TPlanFigures all = Figures(counts, AllTitles);
    const TPlanFigures tyg = Figures(counts, {"tyg"});
    struct TCase {
        const char* ReachLimit; // over all titles
        const char* CostLimit;  // over all titles
        const char* TygLimit;   // grp of tyg
        double Expected;
    };
    const TCase cases[] = {
        {"max 2", "min 0.001", "max", 2 * all.AtLeast[1] - 0.001 * all.Cost + tyg.Grp},
        {"max", "min", "min 3", all.AtLeast[1] - all.Cost - 3 * tyg.Grp},
        {"min 0.5", "<= 250000", "", -0.5 * all.AtLeast[1]},
        {"max", "< 200000", "max", MURMPOptRejected},
    };
    auto prices = PriceList();
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ReachLimit << " / " << c.CostLimit << " / " << c.TygLimit);
        TMPOptTable table(Survey);
        table.Prices = prices.get();
        table.Add({"gaz", "tyg", "dom"}, "reach", c.ReachLimit);
        table.Add({"gaz", "tyg", "dom"}, "coi", c.CostLimit);
        table.Add({"tyg"}, "grp", c.TygLimit);
        TMURMPOpt opt(table.List, nullptr, Params(10, 1), *table.Plan, {}, {});
        opt.WriteCounts(counts);
        TMURResManager manager(Survey, &table.BasedOn);
        table.OptItem->SetIndex(0);
        bool rejected = false;
        const double fitness = MURMPOptFitness(table.CriteriaList(), table.CellList(), &manager, rejected);
        table.OptItem->SetIndex(1);
        for (const auto& cell : table.Cells)
            cell->Manager = nullptr;
        EXPECT_EQ(rejected, c.Expected == MURMPOptRejected);
        EXPECT_NEAR(fitness, c.Expected, 1e-5 * std::abs(c.Expected));
    }
}

// Dropping the contact tables for the memory limit after every generation changes no figure:
// the next plans build the tables they need again.
TEST_F(OptimizerFiguresTest, PlansAfterTheContactTablesWereDroppedScoreTheirFigures)
{
    class TDroppingOpt : public TNotingOpt {
    public:
        using TNotingOpt::TNotingOpt;

    protected:
        std::uint64_t ReadPhysicalMemory() const override { return 1024; }
        std::uint64_t AllocatedMemory() const override { return 1024 * 1024; }
    };
    TMPOptTable table(Survey);
    table.Add({"gaz", "tyg", "dom"}, "reach", "max");
    table.Add({"gaz", "tyg", "dom"}, "fdplus", "max 0.5", "2");
    TDroppingOpt opt(table.List, nullptr, Params(20, 4), *table.Plan, table.CriteriaList(), table.CellList());
    opt.Seed = 11;
    opt.Run();
    EXPECT_EQ(opt.TableDrops(), 4);
    ASSERT_EQ(opt.Scored.size(), 4u * 20);
    std::map<std::vector<std::int32_t>, double> expected;
    for (const auto& scored : opt.Scored) {
        if (!expected.count(scored.Counts)) {
            const TPlanFigures f = Figures(scored.Counts, AllTitles);
            expected[scored.Counts] = f.AtLeast[1] + 0.5 * f.AtLeast[2];
        }
        const double e = expected.at(scored.Counts);
        EXPECT_NEAR(scored.Fitness, e, 1e-5 * e + 1e-9) << testing::PrintToString(scored.Counts);
    }
}

// As estimates, the figures are the weighted shares of the population in thousands; the
// insertion figures have no estimate, so that a criterion on one rejects every plan.
TEST_F(OptimizerFiguresTest, EstimateCriteriaScoreThousandsOfThePopulation)
{
    const std::vector<std::int32_t> counts = {2, 0, 1, 3, 0, 1, 2, 1};
    const TPlanFigures f = Figures(counts, AllTitles);
    TMPOptTable table(Survey);
    static_cast<TStatElem&>(*table.Layer.back()).Kind = TMUZStatEst::Class().CreateStat();
    ASSERT_NE(table.Weight, nullptr);
    const double thousands = table.Weight->Population / 1000;
    ASSERT_GT(thousands, 0);
    const struct {
        const char* Ind;
        const char* Params;
        double Expected; // the rejection value: no figure
    } cases[] = {
        {"reach", "", f.AtLeast[1] / 100 * thousands},
        {"fdplus", "3", f.AtLeast[3] / 100 * thousands},
        {"grp", "", f.Grp / 100 * thousands},
        {"noi", "", MURMPOptRejected},
        {"af", "", MURMPOptRejected},
    };
    for (const auto& c : cases)
        table.Add({"gaz", "tyg", "dom"}, c.Ind, "max", c.Params);
    TMURMPOpt opt(table.List, nullptr, Params(10, 1), *table.Plan, {}, {});
    opt.WriteCounts(counts);
    for (std::size_t j = 0; j < std::size(cases); ++j) {
        SCOPED_TRACE(cases[j].Ind);
        bool rejected = false;
        const double value = CriterionValue(table, j, rejected);
        EXPECT_EQ(rejected, cases[j].Expected == MURMPOptRejected);
        EXPECT_NEAR(value, cases[j].Expected, 1e-5 * std::abs(cases[j].Expected));
    }
}
