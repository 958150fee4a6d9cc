// The media-plan optimiser checked against figures worked out here from the demo survey's
// reading-probability and weight columns: the cost-per-point, gross-impression and readership
// criteria a plan scores, cells over different titles sharing one manager, thresholds of many
// contacts, searches over a plan small enough to try every count (budget and insertion limits,
// a minimum reach at the lowest cost, plans of equal fitness), chart points per generation, the
// bred share, the order in which criteria are tested, a stop that is declined, criteria read
// from definitions, and settings read over values already set.
#include "results/optimizer.h"
#include "results/optimizer_settings.h"

#include "framework/prompt.h"
#include "framework/settings.h"
#include "results/mpopt_fixture.h"
#include "results/res_manager.h"
#include "support/msg_dump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

TMURMPOptParams SearchParams(int popSize, int loops, double genFactor)
{
    TMURMPOptParams params;
    params.PopSize = popSize;
    params.Loops = loops;
    params.GenFactor = genFactor;
    params.LifeFactor = 0.1;
    return params;
}

// One title-day of a plan: its reading-probability column and the price the test gives it.
struct TUnit {
    const char* Title;
    int Day;
    double Price;
};

// What a plan gives over a set of title-days, per respondent the number of contacts being the
// sum over the title-days of binomials (insertions, probability of reading that day's issue).
struct TFigures {
    double Base = 0;             // sum of weights
    std::vector<double> AtLeast; // k: weighted fraction with k or more contacts
    double Contacts = 0;         // weighted mean of the expected contacts
    double Readership = 0;       // weighted mean of the insertion-weighted reading probability
    bool HasReadership = false;  // some title-day has insertions
    double Cost = 0;             // insertions times prices
    int Insertions = 0;
    double AfContacts = 0;       // unweighted sums of the expected contacts
    double AfReached = 0;        // and of the chance of any contact
};

class OptimizerSearchTest : public TMPOptDemo {
protected:
    // Reading probabilities of the units, per record, and the weights.
    static const std::vector<double>& Probabilities(const TUnit& unit)
    {
        const std::string name =
            "ard_" + std::string(QORDayKeywords[static_cast<std::size_t>(unit.Day)]) + "_" + unit.Title;
        static std::map<std::string, std::vector<double>> columns;
        if (!columns.count(name))
            columns[name] = Column(name);
        return columns.at(name);
    }

    static TFigures Figures(const std::vector<TUnit>& units, const std::vector<std::int32_t>& counts)
    {
        std::vector<const std::vector<double>*> probs;
        for (const TUnit& u : units)
            probs.push_back(&Probabilities(u));
        static const std::vector<double> weights = Column("weight");
        TFigures f;
        f.AtLeast.assign(12, 0.0);
        int total = 0;
        for (std::size_t u = 0; u < units.size(); ++u) {
            total += counts[u];
            f.Cost += counts[u] * units[u].Price;
        }
        f.Insertions = total;
        f.HasReadership = total > 0;
        for (std::size_t r = 0; r < weights.size(); ++r) {
            const double w = weights[r];
            EXPECT_TRUE(IsDefinedValue(w)) << "record " << r;
            // The distribution of contacts: one title-day after the other.
            std::vector<double> dist{1.0};
            double expected = 0;
            for (std::size_t u = 0; u < units.size(); ++u) {
                const double p = (*probs[u])[r];
                EXPECT_TRUE(p >= 0 && p <= 1) << "record " << r;
                const int a = counts[u];
                expected += a * p;
                std::vector<double> next(dist.size() + static_cast<std::size_t>(a), 0.0);
                double binom = 1; // a over k
                for (int k = 0; k <= a; ++k) {
                    const double pk = binom * std::pow(p, k) * std::pow(1 - p, a - k);
                    for (std::size_t i = 0; i < dist.size(); ++i)
                        next[i + static_cast<std::size_t>(k)] += dist[i] * pk;
                    binom = binom * (a - k) / (k + 1);
                }
                dist = next;
            }
            f.Base += w;
            double below = 0;
            for (std::size_t k = 0; k < f.AtLeast.size(); ++k) {
                f.AtLeast[k] += w * (1 - below);
                below += k < dist.size() ? dist[k] : 0.0;
            }
            f.Contacts += w * expected;
            f.AfContacts += expected;
            f.AfReached += 1 - dist[0];
            if (total > 0)
                f.Readership += w * expected / total;
        }
        for (double& v : f.AtLeast)
            v /= f.Base;
        f.Contacts /= f.Base;
        f.Readership /= f.Base;
        return f;
    }

    static std::unique_ptr<TMURSubParPrices> PriceList(const std::vector<TUnit>& units)
    {
        auto prices = std::make_unique<TMURSubParPrices>(Survey, nullptr);
        for (const TUnit& u : units) {
            auto elem = std::make_unique<TMURSubElemPrice>(nullptr, u.Day, MPOptTitle(Survey, u.Title));
            elem->SetPrice(u.Price);
            prices->Elems().AddNew(std::move(elem));
        }
        return prices;
    }

    // The catalogue's indicator, or one made here for the kinds the demo survey does not
    // define: the gross kinds read the columns grp reads.
    TMUZPressInd* Indicator(const std::string& id)
    {
        if (auto* ind = dynamic_cast<TMUZPressInd*>(GetSurveyPress(Survey)->PressIndList().FindByID(id)))
            return ind;
        const std::map<std::string, std::function<std::unique_ptr<TMUZPressInd>()>> kinds = {
            {"cppg", [&] { return std::make_unique<TMUZPressInd_CPPG>(Survey, nullptr, id); }},
            {"cpp", [&] { return std::make_unique<TMUZPressInd_CPPG>(Survey, nullptr, id); }},
            {"cpmg", [&] { return std::make_unique<TMUZPressInd_CPMG>(Survey, nullptr, id); }},
            {"gi", [&] { return std::make_unique<TMUZPressInd_GI>(Survey, nullptr, id); }},
            {"cppr", [&] { return std::make_unique<TMUZPressInd_CPPR>(Survey, nullptr, id); }},
            {"cpper", [&] { return std::make_unique<TMUZPressInd_CPPER>(Survey, nullptr, id); }},
            {"cpmr", [&] { return std::make_unique<TMUZPressInd_CPMR>(Survey, nullptr, id); }},
            {"cpmer", [&] { return std::make_unique<TMUZPressInd_CPMER>(Survey, nullptr, id); }},
        };
        auto made = kinds.at(id)();
        if (dynamic_cast<TMUZPressInd_GRP*>(made.get())) {
            const auto* grp = dynamic_cast<TMUZPressInd*>(GetSurveyPress(Survey)->PressIndList().FindByID("grp"));
            made->NumericCodes = std::unique_ptr<TMUVCodeList>(
                static_cast<TMUVCodeList*>(grp->NumericCodes->CreateCopy().release()));
            made->ColumnMask = grp->ColumnMask;
            made->IndependentColumns = grp->IndependentColumns;
        }
        Made.push_back(std::move(made));
        return Made.back().get();
    }

    std::vector<std::unique_ptr<TMUZPressInd>> Made;

    // The plan of the table replaced by one element per unit, each with one insertion.
    static void SetPlan(TMPOptTable& table, const std::vector<TUnit>& units)
    {
        table.Plan->Elems().Clear();
        for (const TUnit& u : units)
            table.Plan->Elems().AddNew(std::make_unique<TMURSubElemInsertsPress>(1, u.Day, MPOptTitle(Survey, u.Title)));
    }

    // The titles of the criterion just added keep the days they are published on, as a
    // titles parameter gives them.
    static void KeepPublicationDays(TMPOptTable& table)
    {
        auto& titles = dynamic_cast<TMURResPressTitles&>(*table.Elems[table.Elems.size() - 2]);
        for (auto& entry : titles.Titles)
            entry.Days = entry.Title->Days;
    }

    // The fitness the plan's counts score, each criterion's cell computed with a manager.
    static double Score(TMPOptTable& table, const std::vector<std::int32_t>& counts, bool& rejected)
    {
        TMURMPOpt opt(table.List, nullptr, SearchParams(10, 1, 0.1), *table.Plan, {}, {});
        const std::vector<int> before = table.PlanCounts();
        opt.WriteCounts(counts);
        TMURResManager manager(Survey, &table.BasedOn);
        table.OptItem->SetIndex(0);
        rejected = false;
        const double fitness = MURMPOptFitness(table.CriteriaList(), table.CellList(), &manager, rejected);
        table.OptItem->SetIndex(1);
        for (const auto& cell : table.Cells)
            cell->Manager = nullptr;
        opt.WriteCounts(std::vector<std::int32_t>(before.begin(), before.end()));
        return fitness;
    }
};

// The default plan of the fixture: gaz Monday to Saturday, tyg Monday, dom Thursday.
const std::vector<TUnit> FixtureUnits = {{"gaz", 0, 24000}, {"gaz", 1, 24000}, {"gaz", 2, 24000},
                                         {"gaz", 3, 24000}, {"gaz", 4, 24000}, {"gaz", 5, 31000},
                                         {"tyg", 0, 21000}, {"dom", 3, 16500}};

// Three weeklies, one publication day each: tyg Monday, dom Thursday, tvt Friday.
const std::vector<TUnit> WeeklyUnits = {{"tyg", 0, 21000}, {"dom", 3, 16500}, {"tvt", 4, 17300}};

std::string LimitText(const char* op, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%s %.0f", op, value);
    return text;
}

// Every plan with 0 to max insertions in each of n title-days.
std::vector<std::vector<std::int32_t>> AllPlans(std::size_t n, int max)
{
    std::vector<std::vector<std::int32_t>> plans{{}};
    for (std::size_t i = 0; i < n; ++i) {
        std::vector<std::vector<std::int32_t>> longer;
        for (const auto& plan : plans)
            for (int c = 0; c <= max; ++c) {
                longer.push_back(plan);
                longer.back().push_back(c);
            }
        plans = longer;
    }
    return plans;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Figures of the criteria

TEST_F(OptimizerSearchTest, CostPerPointAndReadershipCriteriaScoreThePlansFigures)
{
    // The population of the weight.
    const double P = Survey->WeightList()->FindByID("wpop")->Population;
    ASSERT_GT(P, 0);
    using F = const TFigures&;
    struct TCase {
        std::vector<const char*> Titles;
        const char* Ind;
        const char* Params;
        // The figure; NAN where the plan has no such figure and is rejected.
        std::function<double(F all, F tyg)> Expected;
    };
    const auto none = std::nan("");
    const std::vector<TCase> cases = {
        // Cost over gross rating points, contacts per hundred of the population.
        {{"gaz", "tyg", "dom"}, "cppg", "", [&](F f, F) { return f.Contacts > 0 ? f.Cost / (100 * f.Contacts) : none; }},
        {{"gaz", "tyg", "dom"}, "cpp", "", [&](F f, F) { return f.Contacts > 0 ? f.Cost / (100 * f.Contacts) : none; }},
        // Cost per thousand contacts.
        {{"gaz", "tyg", "dom"}, "cpmg", "", [&](F f, F) { return f.Contacts > 0 ? f.Cost / (f.Contacts * P / 1000) : none; }},
        // Cost per reach point and per thousand reached, also from a threshold of contacts.
        {{"gaz", "tyg", "dom"}, "cppr", "", [&](F f, F) { return f.AtLeast[1] > 0 ? f.Cost / (100 * f.AtLeast[1]) : none; }},
        {{"gaz", "tyg", "dom"}, "cpper", "3", [&](F f, F) { return f.AtLeast[3] > 0 ? f.Cost / (100 * f.AtLeast[3]) : none; }},
        {{"gaz", "tyg", "dom"}, "cpmr", "", [&](F f, F) { return f.AtLeast[1] > 0 ? f.Cost / (f.AtLeast[1] * P / 1000) : none; }},
        {{"gaz", "tyg", "dom"}, "cpmer", "2", [&](F f, F) { return f.AtLeast[2] > 0 ? f.Cost / (f.AtLeast[2] * P / 1000) : none; }},
        // Gross impressions in thousands.
        {{"gaz", "tyg", "dom"}, "gi", "", [&](F f, F) { return f.Contacts * P / 1000; }},
        // Readership of an average insertion, in percent.
        {{"gaz", "tyg", "dom"}, "ar", "", [&](F f, F) { return f.HasReadership ? 100 * f.Readership : none; }},
        // One title on one day: its readership whatever its count, even without insertions;
        // its gross rating points follow the count, 0 without insertions.
        {{"tyg"}, "ar", "", [&](F, F t) { return 100 * t.AtLeast[1]; }},
        {{"tyg"}, "grp", "", [&](F, F t) { return 100 * t.Contacts; }},
        {{"tyg"}, "cppg", "", [&](F, F t) { return t.Contacts > 0 ? t.Cost / (100 * t.Contacts) : none; }},
    };
    const std::vector<std::vector<std::int32_t>> plans = {
        {2, 0, 1, 3, 0, 1, 2, 1}, {0, 0, 0, 0, 0, 0, 3, 0}, {5, 5, 5, 5, 5, 5, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}};
    auto prices = PriceList(FixtureUnits);
    for (const auto& counts : plans) {
        SCOPED_TRACE(testing::Message() << "plan " << testing::PrintToString(counts));
        const TFigures all = Figures(FixtureUnits, counts);
        // tyg alone, with one insertion where the plan has none (its readership).
        const std::vector<TUnit> tygUnit{FixtureUnits[6]};
        const TFigures tyg = Figures(tygUnit, {counts[6]});
        const TFigures tygOnce = Figures(tygUnit, {1});
        TMPOptTable table(Survey);
        table.Prices = prices.get();
        for (const TCase& c : cases)
            table.Add(c.Titles, Indicator(c.Ind), "max", c.Params);
        // Each criterion alone, the cells sharing one manager as in a search.
        TMURMPOpt opt(table.List, nullptr, SearchParams(10, 1, 0.1), *table.Plan, {}, {});
        opt.WriteCounts(counts);
        TMURResManager manager(Survey, &table.BasedOn);
        table.OptItem->SetIndex(0);
        for (std::size_t j = 0; j < cases.size(); ++j) {
            const TCase& c = cases[j];
            SCOPED_TRACE(testing::Message() << c.Ind << " (" << c.Params << ") over " << c.Titles.size() << " titles");
            const double expected = c.Expected(all, std::string(c.Ind) == "ar" ? tygOnce : tyg);
            bool rejected = false;
            const double fitness =
                MURMPOptFitness({table.Criteria[j].get()}, {table.Cells[j].get()}, &manager, rejected);
            if (std::isnan(expected)) {
                EXPECT_TRUE(rejected);
                EXPECT_EQ(fitness, MURMPOptRejected);
            } else {
                EXPECT_FALSE(rejected);
                EXPECT_NEAR(fitness, expected, 1e-6 * std::abs(expected) + 1e-9);
            }
        }
        table.OptItem->SetIndex(1);
        for (const auto& cell : table.Cells)
            cell->Manager = nullptr;
    }
}

// Contact distributions of cells over different titles, one manager serving them all for plan
// after plan, as in a search: each cell counts the contacts of its own titles.
TEST_F(OptimizerSearchTest, DistributionCellsOverDifferentTitlesShareOneManager)
{
    const std::vector<std::vector<std::int32_t>> plans = {
        {2, 0, 1, 3, 0, 1, 2, 1}, {0, 0, 0, 0, 0, 0, 4, 7}, {1, 1, 1, 1, 1, 1, 1, 1}, {9, 0, 0, 2, 0, 12, 0, 3}};
    const auto units = [](std::initializer_list<std::size_t> indices) {
        std::vector<TUnit> list;
        for (std::size_t i : indices)
            list.push_back(FixtureUnits[i]);
        return list;
    };
    const auto counts = [](const std::vector<std::int32_t>& plan, std::initializer_list<std::size_t> indices) {
        std::vector<std::int32_t> list;
        for (std::size_t i : indices)
            list.push_back(plan[i]);
        return list;
    };
    TMPOptTable table(Survey);
    table.Add({"dom"}, "reach", "max");
    table.Add({"tyg", "dom"}, "fdplus", "max 2", "2");
    table.Add({"gaz", "tyg", "dom"}, "reach", "max 3");
    table.Add({"gaz"}, "af", "max 0.5");
    TMURMPOpt opt(table.List, nullptr, SearchParams(10, 1, 0.1), *table.Plan, {}, {});
    TMURResManager manager(Survey, &table.BasedOn);
    table.OptItem->SetIndex(0);
    for (const auto& plan : plans) {
        SCOPED_TRACE(testing::PrintToString(plan));
        const TFigures dom = Figures(units({7}), counts(plan, {7}));
        const TFigures weeklies = Figures(units({6, 7}), counts(plan, {6, 7}));
        const TFigures all = Figures(FixtureUnits, plan);
        const TFigures gaz = Figures(units({0, 1, 2, 3, 4, 5}), counts(plan, {0, 1, 2, 3, 4, 5}));
        double expected = 100 * dom.AtLeast[1] + 2 * 100 * weeklies.AtLeast[2] + 3 * 100 * all.AtLeast[1];
        const bool gazReached = gaz.AfReached >= 1e-8;
        if (gazReached)
            expected += 0.5 * gaz.AfContacts / gaz.AfReached;
        opt.WriteCounts(plan);
        bool rejected = false;
        const double fitness = MURMPOptFitness(table.CriteriaList(), table.CellList(), &manager, rejected);
        // Without insertions in gaz its average frequency has no value.
        EXPECT_EQ(rejected, !gazReached);
        if (gazReached) {
            EXPECT_NEAR(fitness, expected, 1e-6 * expected);
        }
    }
    table.OptItem->SetIndex(1);
    for (const auto& cell : table.Cells)
        cell->Manager = nullptr;
}

// ---------------------------------------------------------------------------------------
// Breeding

// The bred share is every index below (1 - GenFactor) x PopSize, also when that is no whole
// number; the rest are random plans.
TEST_F(OptimizerSearchTest, BreedingFillsEveryIndexBelowTheBredShare)
{
    struct TCase {
        int PopSize;
        double GenFactor;
        int Bred;
    };
    const TCase cases[] = {{15, 0.3, 11}, {10, 0.25, 8}, {20, 0.5, 10}, {11, 0.1, 10}, {12, 0, 12}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "PopSize " << c.PopSize << " GenFactor " << c.GenFactor);
        TMPOptTable table(Survey);
        TMURMPOpt opt(table.List, nullptr, SearchParams(c.PopSize, 1, c.GenFactor), *table.Plan, {}, {});
        opt.Seed = 2;
        opt.Run(); // no criteria; readies the run's count lists
        TMURMPOptGeneration source(opt, c.PopSize), target(opt, c.PopSize);
        // Parents hand down counts of 20 and more, random plans stay below 5.
        for (int i = 0; i < c.PopSize; ++i) {
            auto& plan = static_cast<TMURMPOptElement&>(*source.Item(i));
            std::fill(plan.Counts.begin(), plan.Counts.end(), 20 + i);
            plan.SetFitness(i);
        }
        source.Breed(target);
        for (int i = 0; i < c.PopSize; ++i) {
            const auto& plan = static_cast<const TMURMPOptElement&>(*target.Item(i));
            const int highest = *std::max_element(plan.Counts.begin(), plan.Counts.end());
            EXPECT_EQ(highest >= 19, i < c.Bred) << "plan " << i << ": " << testing::PrintToString(plan.Counts);
        }
    }
}

// Contact counts beyond what a distribution holds (100) are refused or clamped: such a criterion
// scores no figure above the whole base.
TEST_F(OptimizerSearchTest, ContactThresholdsBeyondTheDistributionAreRefusedOrClamped)
{
    const std::vector<std::int32_t> counts = {100, 100, 100, 100, 100, 100, 100, 100};
    const struct {
        const char* Ind;
        const char* Params;
    } cases[] = {{"fdplus", "150"}, {"fdplus", "101"}, {"fd", "0 : 120"}, {"fd", "250"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Ind << " " << c.Params);
        TMPOptTable table(Survey);
        table.Add({"gaz", "tyg", "dom"}, c.Ind, "max", c.Params);
        bool rejected = false;
        const double fitness = Score(table, counts, rejected);
        if (!rejected) {
            EXPECT_GE(fitness, 0);
            EXPECT_LE(fitness, 100 + 1e-9);
        }
    }
}

// The share with at least L contacts as the distribution is accumulated title-day by title-day:
// tables of single precision, the cells below L summed, cell L the rest, a rest below 1e-5
// taken as none.
double AccumulatedAtLeast(const std::vector<TUnit>& units, const std::vector<std::int32_t>& counts, int L,
                          const std::function<const std::vector<double>&(const TUnit&)>& probabilities,
                          const std::vector<double>& weights)
{
    double value = 0, base = 0;
    for (std::size_t r = 0; r < weights.size(); ++r) {
        std::vector<double> D(static_cast<std::size_t>(L) + 1, 0.0);
        D[0] = 1;
        for (std::size_t u = 0; u < units.size(); ++u) {
            const int a = counts[u];
            const double p = probabilities(units[u])[r];
            if (a == 0 || p == 0)
                continue;
            std::vector<double> t(static_cast<std::size_t>(a) + 1);
            double binom = 1;
            for (int k = 0; k <= a; ++k) {
                t[static_cast<std::size_t>(k)] = static_cast<float>(binom * std::pow(p, k) * std::pow(1 - p, a - k));
                binom = binom * (a - k) / (k + 1);
            }
            std::vector<double> S(D.size(), 0.0);
            double below = 0;
            for (int i = 0; i < L; ++i) {
                for (int j = 0; j <= i; ++j)
                    if (i - j <= a)
                        S[static_cast<std::size_t>(i)] += D[static_cast<std::size_t>(j)] * t[static_cast<std::size_t>(i - j)];
                below += S[static_cast<std::size_t>(i)];
            }
            S[static_cast<std::size_t>(L)] = 1 - below;
            if (S[static_cast<std::size_t>(L)] < 1e-5)
                S[static_cast<std::size_t>(L)] = 0;
            D = S;
        }
        value += weights[r] * D[static_cast<std::size_t>(L)];
        base += weights[r];
    }
    return 100 * value / base;
}

// Thresholds of many contacts, up to more than a plan can give, on heavy plans.
TEST_F(OptimizerSearchTest, ThresholdsOfManyContactsScoreTheAccumulatedDistribution)
{
    const std::vector<std::vector<std::int32_t>> plans = {{3, 3, 3, 3, 3, 3, 3, 3}, {1, 0, 1, 0, 1, 0, 9, 9}, {10, 10, 10, 10, 10, 10, 0, 0}};
    const std::vector<double> weights = Column("weight");
    for (const auto& counts : plans) {
        for (const int L : {1, 8, 15, 25}) {
            SCOPED_TRACE(testing::Message() << testing::PrintToString(counts) << " at least " << L);
            TMPOptTable table(Survey);
            table.Add({"gaz", "tyg", "dom"}, L == 1 ? "reach" : "fdplus", "max", L == 1 ? "" : std::to_string(L));
            bool rejected = true;
            const double fitness = Score(table, counts, rejected);
            EXPECT_FALSE(rejected);
            const double expected = AccumulatedAtLeast(FixtureUnits, counts, L, Probabilities, weights);
            EXPECT_NEAR(fitness, expected, 1e-6 * expected + 1e-9);
        }
    }
}

// ---------------------------------------------------------------------------------------
// Searches over every plan of three weeklies with 0 to 2 insertions each

// A constraint of at most two insertions on each title makes every random plan one of the 27,
// and with GenFactor 1 every generation is random: a few hundred plans meet each of them.
TEST_F(OptimizerSearchTest, TheSearchFindsTheBestPlanWithinTheLimits)
{
    const std::vector<std::vector<std::int32_t>> plans = AllPlans(WeeklyUnits.size(), 2);
    std::vector<TFigures> figures;
    for (const auto& plan : plans)
        figures.push_back(Figures(WeeklyUnits, plan));
    // A minimum reach in between: that of one insertion in each title.
    const double minReach = std::floor(100 * Figures(WeeklyUnits, {1, 1, 1}).AtLeast[1]);

    struct TCase {
        const char* Name;
        std::vector<std::pair<const char*, std::string>> Criteria; // indicator over all three, limit
        std::function<bool(const TFigures&)> Admits;
        std::function<double(const TFigures&)> Fitness;
    };
    const std::vector<TCase> cases = {
        {"reach within a budget",
         {{"reach", "max"}, {"coi", "<= 60000"}},
         [](const TFigures& f) { return f.Cost <= 60000; },
         [](const TFigures& f) { return 100 * f.AtLeast[1]; }},
        {"reach within a budget and four insertions",
         {{"coi", "<= 80000"}, {"reach", "max"}, {"noi", "<= 4"}},
         [](const TFigures& f) { return f.Cost <= 80000 && f.Insertions <= 4; },
         [](const TFigures& f) { return 100 * f.AtLeast[1]; }},
        {"the lowest cost at a minimum reach",
         {{"reach", LimitText(">=", minReach)}, {"coi", "min"}},
         [&](const TFigures& f) { return 100 * f.AtLeast[1] >= minReach; },
         [](const TFigures& f) { return -f.Cost; }},
        {"weighted objectives",
         {{"grp", "max 2"}, {"coi", "min 0.001"}, {"fdplus", ">= 5"}},
         [](const TFigures& f) { return 100 * f.AtLeast[2] >= 5; },
         [](const TFigures& f) { return 2 * 100 * f.Contacts - 0.001 * f.Cost; }},
    };
    auto prices = PriceList(WeeklyUnits);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The best plan of all, by trying each.
        int best = -1;
        double bestFitness = 0, second = -1e300;
        for (std::size_t i = 0; i < plans.size(); ++i) {
            if (!c.Admits(figures[i]))
                continue;
            const double fitness = c.Fitness(figures[i]);
            if (best < 0 || fitness > bestFitness) {
                second = best < 0 ? second : bestFitness;
                best = static_cast<int>(i);
                bestFitness = fitness;
            } else {
                second = std::max(second, fitness);
            }
        }
        ASSERT_GE(best, 0);
        // No other plan comes close.
        ASSERT_GT(bestFitness - second, 1e-6 * std::abs(bestFitness));

        TMPOptTable table(Survey);
        SetPlan(table, WeeklyUnits);
        table.Prices = prices.get();
        for (const auto& [ind, limit] : c.Criteria) {
            table.Add({"tyg", "dom", "tvt"}, ind, limit, std::string(ind) == "fdplus" ? "2" : "");
            KeepPublicationDays(table);
        }
        for (const char* id : {"tyg", "dom", "tvt"}) {
            table.Add({id}, "noi", "<= 2");
            KeepPublicationDays(table);
        }
        TRecordingMPOptView view;
        TMURMPOpt opt(table.List, &view, SearchParams(100, 3, 1), *table.Plan, table.CriteriaList(), table.CellList());
        opt.Seed = 17;
        opt.Run();

        ASSERT_NE(opt.BestList().Best(), nullptr);
        const auto& found = static_cast<const TMURMPOptElement&>(opt.BestList().Best()->Element());
        EXPECT_EQ(found.Counts, plans[static_cast<std::size_t>(best)]);
        EXPECT_NEAR(found.Fitness(), bestFitness, 1e-6 * std::abs(bestFitness));
        ASSERT_FALSE(view.BestPlans.empty());
        EXPECT_EQ(view.BestPlans.back(), plans[static_cast<std::size_t>(best)]);

        // Every plan scores its own figure or is rejected, as it lies within the limits.
        for (std::size_t i = 0; i < plans.size(); ++i) {
            SCOPED_TRACE(testing::PrintToString(plans[i]));
            bool rejected = false;
            const double fitness = Score(table, plans[i], rejected);
            EXPECT_EQ(rejected, !c.Admits(figures[i]));
            if (!rejected) {
                EXPECT_NEAR(fitness, c.Fitness(figures[i]), 1e-6 * std::abs(c.Fitness(figures[i])) + 1e-9);
            }
        }
    }
}

// Many plans reach the highest number of insertions within the budget: the overall best is the
// first generation's best that reached it, later equals do not replace it.
TEST_F(OptimizerSearchTest, AmongPlansOfEqualFitnessTheFirstFoundStaysBest)
{
    auto prices = PriceList(WeeklyUnits);
    for (const std::int32_t seed : {1, 2, 3}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        TMPOptTable table(Survey);
        SetPlan(table, WeeklyUnits);
        table.Prices = prices.get();
        table.Add({"tyg", "dom", "tvt"}, "noi", "max");
        KeepPublicationDays(table);
        table.Add({"tyg", "dom", "tvt"}, "coi", "<= 60000");
        KeepPublicationDays(table);
        for (const char* id : {"tyg", "dom", "tvt"}) {
            table.Add({id}, "noi", "<= 2");
            KeepPublicationDays(table);
        }
        // At most two of each: four insertions cost at least 2 x 16500 + 2 x 17300 = 67600.
        TMURMPOpt opt(table.List, nullptr, SearchParams(30, 6, 0.5), *table.Plan, table.CriteriaList(),
                      table.CellList());
        opt.Seed = seed;
        opt.Run();
        const TQORGABestElementList& bests = opt.BestList();
        ASSERT_EQ(bests.Count(), 6);
        int first = -1;
        for (int g = 0; g < bests.Count(); ++g)
            if (bests.Item(g)->Element().Fitness() == 3 && first < 0)
                first = g;
        ASSERT_GE(first, 0);
        EXPECT_EQ(bests.Best(), bests.Item(first));
        const auto& plan = static_cast<const TMURMPOptElement&>(bests.Best()->Element());
        int insertions = 0;
        double cost = 0;
        for (std::size_t u = 0; u < WeeklyUnits.size(); ++u) {
            insertions += plan.Counts[u];
            cost += plan.Counts[u] * WeeklyUnits[u].Price;
        }
        EXPECT_EQ(insertions, 3);
        EXPECT_LE(cost, 60000);
    }
}

// Notes the plans of every generation with the fitness each got.
class TGenerationNotingOpt : public TMURMPOpt {
public:
    using TMURMPOpt::TMURMPOpt;
    struct TScored {
        std::vector<std::int32_t> Counts;
        double Fitness;
    };
    std::vector<std::vector<TScored>> Generations;

    std::unique_ptr<TQORGAGeneration> CreateGeneration() override
    {
        return std::make_unique<TGeneration>(*this, PopulationSize());
    }

private:
    class TGeneration : public TMURMPOptGeneration {
    public:
        TGeneration(TGenerationNotingOpt& opt, int size) : TMURMPOptGeneration(opt, size), Opt_(opt) {}
        void ElementEvaluated(TQORGAElement& element) override
        {
            const auto& plan = static_cast<const TMURMPOptElement&>(element);
            if (Opt_.Generations.size() < static_cast<std::size_t>(GenerationNumber()))
                Opt_.Generations.resize(static_cast<std::size_t>(GenerationNumber()));
            Opt_.Generations[static_cast<std::size_t>(GenerationNumber() - 1)].push_back({plan.Counts, plan.Fitness()});
            TMURMPOptGeneration::ElementEvaluated(element);
        }

    private:
        TGenerationNotingOpt& Opt_;
    };
};

// The lowest cost at a minimum reach, which most plans miss: each generation's chart points
// are its best plan's fitness, the best so far and the share of its plans outside the limits,
// from the first generation that found a plan within them.
TEST_F(OptimizerSearchTest, ChartPointsShowEachGenerationsBestAndItsShareOutsideTheLimits)
{
    const double minReach = std::floor(100 * Figures(WeeklyUnits, {2, 2, 1}).AtLeast[1]);
    auto prices = PriceList(WeeklyUnits);
    TMPOptTable table(Survey);
    SetPlan(table, WeeklyUnits);
    table.Prices = prices.get();
    table.Add({"tyg", "dom", "tvt"}, "coi", "min");
    KeepPublicationDays(table);
    table.Add({"tyg", "dom", "tvt"}, "reach", LimitText(">=", minReach));
    KeepPublicationDays(table);
    constexpr int PopSize = 20, Loops = 5;
    TRecordingMPOptView view;
    TGenerationNotingOpt opt(table.List, &view, SearchParams(PopSize, Loops, 0.5), *table.Plan,
                             table.CriteriaList(), table.CellList());
    opt.Seed = 4;
    opt.Run();
    ASSERT_EQ(opt.Generations.size(), static_cast<std::size_t>(Loops));

    std::map<std::vector<std::int32_t>, TFigures> figures;
    double overall = MURMPOptRejected;
    std::vector<TRecordingMPOptView::TPoint> expected;
    for (int g = 0; g < Loops; ++g) {
        SCOPED_TRACE(testing::Message() << "generation " << g + 1);
        const auto& plans = opt.Generations[static_cast<std::size_t>(g)];
        ASSERT_EQ(plans.size(), static_cast<std::size_t>(PopSize));
        int outside = 0;
        double best = MURMPOptRejected;
        for (const auto& plan : plans) {
            if (!figures.count(plan.Counts))
                figures[plan.Counts] = Figures(WeeklyUnits, plan.Counts);
            const TFigures& f = figures.at(plan.Counts);
            const bool within = 100 * f.AtLeast[1] >= minReach;
            outside += !within;
            EXPECT_EQ(plan.Fitness == MURMPOptRejected, !within) << testing::PrintToString(plan.Counts);
            if (within) {
                EXPECT_NEAR(plan.Fitness, -f.Cost, 1e-6 * f.Cost) << testing::PrintToString(plan.Counts);
            }
            best = std::max(best, plan.Fitness);
        }
        overall = std::max(overall, best);
        if (TMURMPOpt::IsAcceptable(overall) || !expected.empty())
            expected.push_back({g + 1, best, overall, 100.0 * outside / PopSize});
    }
    // Some generation had plans on both sides of the limit.
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(view.Points.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "point " << i);
        EXPECT_EQ(view.Points[i].Generation, expected[i].Generation);
        EXPECT_EQ(view.Points[i].GenerationBest, expected[i].GenerationBest);
        EXPECT_EQ(view.Points[i].OverallBest, expected[i].OverallBest);
        EXPECT_DOUBLE_EQ(view.Points[i].Rejected, expected[i].Rejected);
    }
    EXPECT_TRUE(std::any_of(expected.begin(), expected.end(),
                            [](const auto& p) { return p.Rejected > 0 && p.Rejected < 100; }));
}

// The best plan is shown again only when a generation found a better one; the current plan
// shown is each generation's best. Also when every plan breaks the limits.
TEST_F(OptimizerSearchTest, TheBestPlanIsShownWhenItChangesAndTheCurrentOneEachGeneration)
{
    for (const char* limit : {"<= 12", "200 : 300"}) {
        SCOPED_TRACE(limit);
        TMPOptTable table(Survey);
        table.Add({"gaz", "tyg", "dom"}, "reach", "max");
        table.Add({"gaz", "tyg", "dom"}, "noi", limit);
        TRecordingMPOptView view;
        TMURMPOpt opt(table.List, &view, SearchParams(10, 8, 0.1), *table.Plan, table.CriteriaList(), table.CellList());
        opt.Seed = 6;
        opt.Run();
        const TQORGABestElementList& bests = opt.BestList();
        ASSERT_EQ(bests.Count(), 8);
        std::vector<std::vector<std::int32_t>> changes;
        std::vector<double> current;
        double best = 0;
        for (int g = 0; g < bests.Count(); ++g) {
            const auto& plan = static_cast<const TMURMPOptElement&>(bests.Item(g)->Element());
            if (g == 0 || plan.Fitness() > best) {
                best = plan.Fitness();
                changes.push_back(plan.Counts);
            }
            current.push_back(plan.Fitness());
        }
        EXPECT_EQ(view.BestPlans, changes);
        EXPECT_EQ(view.CurrentFitness, current);
    }
}

// A criterion without operator or codes (an emptied limit) adds nothing, but its cell must have
// a value like every other criterion's.
TEST_F(OptimizerSearchTest, AnEmptyCriterionOnlyAsksItsCellForAValue)
{
    const std::vector<std::int32_t> counts = {2, 0, 1, 3, 0, 1, 2, 1};
    const double reach = 100 * Figures(FixtureUnits, counts).AtLeast[1];
    auto prices = PriceList(FixtureUnits);
    for (const bool priced : {true, false}) {
        SCOPED_TRACE(priced ? "costed" : "no prices: no cost");
        TMPOptTable table(Survey);
        table.Add({"gaz", "tyg", "dom"}, "reach", "max");
        if (priced)
            table.Prices = prices.get();
        table.Add({"gaz", "tyg", "dom"}, "coi", "");
        ASSERT_EQ(table.Criteria.back()->Operator, nullptr);
        ASSERT_EQ(table.Criteria.back()->Codes, nullptr);
        bool rejected = false;
        const double fitness = Score(table, counts, rejected);
        EXPECT_EQ(rejected, !priced);
        if (priced) {
            EXPECT_NEAR(fitness, reach, 1e-6 * reach);
        } else {
            EXPECT_EQ(fitness, MURMPOptRejected);
        }
        // A search over it keeps the order and restores the plan.
        const std::vector<int> before = table.PlanCounts();
        TMURMPOpt opt(table.List, nullptr, SearchParams(10, 2, 0.1), *table.Plan, table.CriteriaList(),
                      table.CellList());
        opt.Seed = 1;
        opt.Run();
        EXPECT_EQ(table.PlanCounts(), before);
        EXPECT_EQ(TMURMPOpt::IsAcceptable(opt.BestList().Best()->Element().Fitness()), priced);
    }
}

// ---------------------------------------------------------------------------------------
// The order of the criteria

// Constraints that need no pass over the respondents come first, then those of a plain pass,
// then those of the contact distribution, and the objectives last; the order comes from
// exchanging each criterion with any later one of a lower rank, so equal ranks do not keep
// their order.
TEST_F(OptimizerSearchTest, CriteriaAreTestedCheapestFirstInTheOrderOfTheirExchanges)
{
    TMPOptTable table(Survey);
    auto prices = PriceList(FixtureUnits);
    table.Prices = prices.get();
    const std::vector<const char*> all{"gaz", "tyg", "dom"};
    table.Add(all, "reach", "max");              // A: objective
    table.Add(all, "grp", "<= 100000");          // B: a pass over the respondents
    table.Add(all, "fdplus", ">= 0", "2");       // C: the contact distribution
    table.Add(all, "noi", "<= 1000");            // D: no pass
    table.Add({"tyg"}, "ar", ">= 0");            // E: a pass over the respondents
    table.Add(all, "coi", "<= 100000000");       // F: no pass
    table.Add(all, "coi", "min 0.000001");       // G: objective
    const std::vector<TMUROptElem*> criteria = table.CriteriaList();
    TMURMPOpt opt(table.List, nullptr, SearchParams(10, 1, 0.1), *table.Plan, criteria, table.CellList());
    opt.Seed = 1;
    opt.Run();
    // Ranks 3 1 2 0 1 0 3 exchanged: D F E B C A G.
    const std::vector<std::size_t> order{3, 5, 4, 1, 2, 0, 6};
    ASSERT_EQ(opt.Criteria().size(), order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(opt.Criteria()[i], criteria[order[i]]) << "position " << i;
        EXPECT_EQ(opt.Cells()[i], table.Cells[order[i]].get()) << "position " << i;
    }
}

// ---------------------------------------------------------------------------------------
// Stopping

TEST_F(OptimizerSearchTest, AStopThatIsDeclinedLetsTheSearchRunToItsLoops)
{
    TMPOptTable table(Survey);
    table.Add({"gaz", "tyg", "dom"}, "reach", "max");
    TRecordingMPOptView view;
    TMURMPOpt opt(table.List, &view, SearchParams(10, 3, 0.1), *table.Plan, table.CriteriaList(), table.CellList());
    opt.Seed = 1;
    TQORScriptedPrompt prompt;
    prompt.Answer(QORIdNo, "Stop optimization?");
    TQORScopedPrompt scoped(prompt);
    view.OnMessages = [&](int n) {
        if (n == 4) {
            EXPECT_FALSE(opt.AskStop());
        }
    };
    opt.Run();
    EXPECT_EQ(prompt.Remaining(), 0u);
    EXPECT_FALSE(opt.StopRequested());
    EXPECT_EQ(opt.BestList().Count(), 3);
}

// ---------------------------------------------------------------------------------------
// Criteria in definitions

// A statement of another key, in a criterion's block or in the parameter's body, is reported
// and skipped; every criterion is read with its weight or codes.
TEST_F(OptimizerSearchTest, UnknownKeysAmongTheCriteriaAreReportedAndSkipped)
{
    TMURParDefOpt par(Survey);
    for (const char* limit : {"max 2.5", "<= 10000", "min"}) {
        std::string text = limit;
        par.Criteria().AddNew(TMUROptElem::Create(Survey, nullptr, nullptr, text));
    }
    std::string out;
    par.WriteBody(out, 0);
    ASSERT_NE(out.find("expr = max 2.5;"), std::string::npos) << out;
    ASSERT_NE(out.find("expr = <= 10000;"), std::string::npos) << out;
    // An unknown key inside the second criterion and one between the criteria.
    std::string text = out;
    const std::size_t second = text.find("expr = <= 10000;") + std::string("expr = <= 10000;").size();
    text.insert(second, " colour = \"red\";");
    const std::size_t third = text.find("def element", text.find("def element", text.find("def element") + 1));
    ASSERT_NE(third, std::string::npos) << out;
    text.insert(third, "shade = 3; ");
    TQORMsgList messages(100, 100);
    auto scanner = TQORScanner::CreateFromText<TMUVScanner>(text + "end;", &messages);
    scanner->NextToken();
    TMURParDefOpt back(Survey);
    back.ReadBody(*scanner, Survey);
    EXPECT_EQ(MsgNames(messages), "UnknownKey UnknownKey") << text;
    ASSERT_EQ(back.Criteria().Count(), 3) << text;
    const char* texts[] = {"max 2.5", "<= 10000", "min"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(back.Criteria().GetOptElem(i)->GetDefText(), texts[i]);
    EXPECT_TRUE(back.Criteria().GetOptElem(0)->WeightGiven);
    EXPECT_EQ(back.Criteria().GetOptElem(0)->Weight, 2.5);
}

// A criterion whose limit cannot be read is reported where it stands; the criteria after it
// are read all the same.
TEST_F(OptimizerSearchTest, ACriterionThatCannotBeReadIsReportedAndTheOthersAreKept)
{
    const char* text = "def element expr = min 3 4; end;\n"
                       "def element expr = >= 5; end;\n"
                       "def element expr = max 2; end;\n"
                       "end;";
    TQORMsgList messages(100, 100);
    auto scanner = TQORScanner::CreateFromText<TMUVScanner>(text, &messages);
    scanner->NextToken();
    TMURParDefOpt back(Survey);
    EXPECT_NO_THROW(back.ReadBody(*scanner, Survey));
    EXPECT_NE(DumpMsgs(messages), "");
    EXPECT_EQ(DumpMsgs(messages).find("@2:"), std::string::npos) << DumpMsgs(messages);
    std::vector<std::string> read;
    for (int i = 0; i < back.Criteria().Count(); ++i)
        read.push_back(back.Criteria().GetOptElem(i)->GetDefText());
    EXPECT_NE(std::find(read.begin(), read.end(), ">= 5"), read.end()) << testing::PrintToString(read);
    EXPECT_NE(std::find(read.begin(), read.end(), "max 2"), read.end()) << testing::PrintToString(read);
}

// ---------------------------------------------------------------------------------------
// Settings

// A value the section lacks, or a factor that is not a number, keeps the value already set.
TEST(OptimizerSearchSettingsTest, MissingOrUnreadableValuesKeepTheCurrentOnes)
{
    IQORSettingsStorePtr owned = TQORRegistry::CreateInMemory();
    IQORSettingsStore& store = *owned;
    ASSERT_TRUE(store.OpenKey("Root\\", MUROptimizerSection, true));
    store.WriteInteger("Loops", 25);
    store.WriteString("LifeFactor", "abc");
    store.WriteString("GenFactor", "");
    store.CloseKey();
    MURMPOptSettings() = {0.5, 0.2, 0.3, 400, 12};
    ReadOptimizerSettings(store, "Root\\");
    EXPECT_EQ(MURMPOptSettings().PopSize, 400);
    EXPECT_EQ(MURMPOptSettings().Loops, 25);
    EXPECT_DOUBLE_EQ(MURMPOptSettings().LifeFactor, 0.3);
    EXPECT_DOUBLE_EQ(MURMPOptSettings().GenFactor, 0.2);
    EXPECT_DOUBLE_EQ(MURMPOptSettings().MaxMemUsage, 0.5);
    MURMPOptSettings() = TMURMPOptParams();
}

// The counts are integers and the factors "%g" texts.
TEST(OptimizerSearchSettingsTest, WrittenValuesHaveTheirStoredForms)
{
    IQORSettingsStorePtr owned = TQORRegistry::CreateInMemory();
    IQORSettingsStore& store = *owned;
    MURMPOptSettings() = {0.75, 0.00001, 1, 10, 0};
    WriteOptimizerSettings(store, "Root\\");
    ASSERT_TRUE(store.OpenKey("Root\\", MUROptimizerSection, false));
    EXPECT_EQ(store.ReadInteger("PopSize", -1), 10);
    EXPECT_EQ(store.ReadInteger("Loops", -1), 0);
    EXPECT_EQ(store.ReadString("LifeFactor", ""), "1");
    EXPECT_EQ(store.ReadString("GenFactor", ""), "1e-05");
    EXPECT_EQ(store.ReadString("MaxMemUsage", ""), "0.75");
    store.CloseKey();
    MURMPOptSettings() = TMURMPOptParams();
    ReadOptimizerSettings(store, "Root\\");
    EXPECT_DOUBLE_EQ(MURMPOptSettings().GenFactor, 0.00001);
    EXPECT_DOUBLE_EQ(MURMPOptSettings().LifeFactor, 1);
    MURMPOptSettings() = TMURMPOptParams();
}
