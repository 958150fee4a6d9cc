// Contact frequencies of a plan over three titles of the demo survey, per region, against an
// independent computation from the decoded probability columns.
#include "results/press_dist.h"
#include "results/press_pass.h"

#include "datakit/media/press.h"
#include "parameters/group_demo_fixture.h"
#include "parameters/press_pars.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

namespace {

class PressDemoTest : public TGroupDemoSurvey {
protected:
    static TMUZPressTitle* Title(const std::string& id)
    {
        return dynamic_cast<TMUZPressTitle*>(
            GetSurveyPress(Survey)->PressRoot().FindObject(DataClassOf<TMUZPressTitle>(), id));
    }
};

// Per respondent the exact distribution of contacts by direct dynamic programming.
std::vector<double> DirectDistribution(const std::vector<std::pair<int, double>>& units)
{
    std::vector<double> dist{1.0};
    for (const auto& [a, p] : units) {
        std::vector<double> next(dist.size() + static_cast<std::size_t>(a), 0.0);
        for (std::size_t i = 0; i < dist.size(); ++i)
            for (int k = 0; k <= a; ++k) {
                const double binom = std::tgamma(a + 1) / (std::tgamma(k + 1) * std::tgamma(a - k + 1)) *
                                     std::pow(p, k) * std::pow(1 - p, a - k);
                next[i + static_cast<std::size_t>(k)] += dist[i] * binom;
            }
        dist = next;
    }
    return dist;
}

} // namespace

TEST_F(PressDemoTest, PlanOverThreeTitlesByRegionEqualsTheDirectDistribution)
{
    // The plan: (title, weekday, insertions); Friday of kur has none.
    const std::vector<std::tuple<const char*, int, int>> plan = {
        {"gaz", 0, 2}, {"gaz", 5, 1}, {"kur", 2, 3}, {"kur", 4, 0}, {"tyg", 0, 1}};

    // The engine: probabilities read from the reading-day questions into the caches, one
    // table per slot and count.
    TMURPressCaches caches;
    caches.SetRecordCount(Resp()->GetRecCount());
    std::vector<TMURPressUnit> units;
    for (const auto& [id, day, count] : plan) {
        TMUZPressTitle* title = Title(id);
        ASSERT_NE(title, nullptr) << id;
        const int slot = TMURPressCaches::Slot(caches.AddTitle(title), day);
        std::vector<double> values;
        ASSERT_TRUE(ReadReadingProbabilities(*Survey, *title, day, values)) << id << day;
        ASSERT_EQ(values.size(), static_cast<std::size_t>(caches.RecordCount()));
        caches.LoadProbabilities(slot, values.data());
        if (count == 0)
            continue;
        caches.BuildTable(slot, count);
        units.push_back({count, caches.Probabilities(slot), caches.Table(slot, count)});
    }

    // The independent side: the decoded columns.
    const std::vector<double> region = Column("region");
    const std::vector<double> weight = Column("weight");
    std::vector<std::vector<double>> probs;
    for (const auto& [id, day, count] : plan)
        probs.push_back(Column("ard_" + std::string(QORDayKeywords[static_cast<std::size_t>(day)]) + "_" + id));

    struct TKind {
        const char* Name;
        TMURContactKind Kind;
        int Limit;
        const char* Codes;
    };
    const TKind kinds[] = {
        {"reach", TMURContactKind::FDPlus, 1, ""}, {"fd {1}", TMURContactKind::FD, 2, "1"},
        {"fd {2}", TMURContactKind::FD, 3, "2"},   {"fd {3}", TMURContactKind::FD, 4, "3"},
        {"fdplus 2", TMURContactKind::FDPlus, 2, ""}, {"af", TMURContactKind::AF, 1, ""},
    };
    int reached = 0;
    for (int reg = 1; reg <= 5; ++reg) {
        std::vector<std::uint8_t> flags(region.size());
        for (std::size_t r = 0; r < region.size(); ++r)
            flags[r] = region[r] == reg ? 1 : 0;
        for (const TKind& k : kinds) {
            SCOPED_TRACE(std::string(k.Name) + " region " + std::to_string(reg));
            std::unique_ptr<TMUVCodeList> codes;
            if (*k.Codes) {
                auto scanner = TQORScanner::CreateFromText<TMUVScanner>(std::string(k.Codes) + ";", nullptr);
                scanner->NextToken();
                codes = std::make_unique<TMUVCodeList>();
                ReadCodeList(*codes, *scanner, &TMUVTokenInstrSep);
            }
            TMURPressContactPass pass(k.Kind, k.Limit, codes.get());
            pass.Units() = units;
            const TMURContactSums engine = pass.Compute(flags.data(), weight.data(), static_cast<int>(flags.size()));

            double value = 0, nw = 0, num = 0, den = 0;
            int n = 0;
            for (std::size_t r = 0; r < region.size(); ++r) {
                if (region[r] != reg)
                    continue;
                std::vector<std::pair<int, double>> own;
                double expected = 0;
                for (std::size_t u = 0; u < plan.size(); ++u) {
                    const int count = std::get<2>(plan[u]);
                    if (count > 0 && probs[u][r] > 0) {
                        own.emplace_back(count, probs[u][r]);
                        expected += count * probs[u][r];
                    }
                }
                const std::vector<double> dist = DirectDistribution(own);
                auto atLeast = [&](int m) {
                    double s = 0;
                    for (std::size_t i = static_cast<std::size_t>(m); i < dist.size(); ++i)
                        s += dist[i];
                    return s;
                };
                ++n;
                nw += weight[r];
                if (k.Kind == TMURContactKind::AF) {
                    den += 1 - dist[0]; // unweighted
                    num += expected;
                } else if (k.Kind == TMURContactKind::FD) {
                    const int code = std::atoi(k.Codes);
                    value += weight[r] * (static_cast<std::size_t>(code) < dist.size() ? dist[static_cast<std::size_t>(code)] : 0.0);
                } else {
                    value += weight[r] * atLeast(k.Limit);
                }
            }
            if (k.Kind == TMURContactKind::AF)
                value = num / den * nw;
            EXPECT_EQ(engine.N, n);
            EXPECT_EQ(engine.RemovedN, 0);
            EXPECT_NEAR(engine.NW, nw, 1e-9 * nw);
            EXPECT_FALSE(engine.NotComputable);
            EXPECT_NEAR(engine.Value / engine.NW, value / nw, 1e-6 * std::abs(value / nw));
            if (k.Kind == TMURContactKind::FDPlus && k.Limit == 1 && value > 0)
                ++reached;
        }
    }
    EXPECT_EQ(reached, 5); // the plan reaches somebody in every region
}

TEST_F(PressDemoTest, EveryIssueReadershipEqualsTheWeightedShareOfTheColumn)
{
    auto* rr = dynamic_cast<TMUZPressInd*>(GetSurveyPress(Survey)->PressIndList().FindByID("rr"));
    ASSERT_NE(rr, nullptr);
    TMURSubElemPressInd selection(rr);
    auto list = std::make_unique<TMUBResponseList>(Survey, nullptr);
    list->AddChild(std::unique_ptr<TMUZSimpleDataObject>(
        static_cast<TMUZSimpleDataObject*>(rr->ResponseList->FindResponse("every")->CreateCopy().release())));
    selection.Responses = std::move(list);
    const std::vector<double> weight = Column("weight");
    for (const char* id : {"gaz", "kur", "spt", "tyg", "dom", "tvt"}) {
        SCOPED_TRACE(id);
        TMURResPressTitles titles(Survey, -1, nullptr);
        titles.Titles.push_back({Title(id), 0});
        std::vector<std::uint8_t> flags(weight.size(), 1);
        ASSERT_EQ(ApplyPressTitlesFilter(*Survey, titles, selection, flags), TMURPressPassResult::Applied);
        const std::vector<double> column = Column(std::string("rr_") + id);
        double engine = 0, direct = 0, total = 0;
        for (std::size_t r = 0; r < weight.size(); ++r) {
            engine += flags[r] ? weight[r] : 0;
            direct += column[r] == 1 ? weight[r] : 0;
            total += weight[r];
        }
        EXPECT_GT(direct, 0);
        EXPECT_NEAR(engine / total, direct / total, 1e-12);
    }
}

TEST_F(PressDemoTest, ReadershipAndGrpMeansEqualTheDecodedColumns)
{
    auto plan = std::make_unique<TMURSubParInsertsPress>(Survey, nullptr);
    plan->Elems().AddNew(std::make_unique<TMURSubElemInsertsPress>(2, 0, Title("gaz")));
    plan->Elems().AddNew(std::make_unique<TMURSubElemInsertsPress>(1, 5, Title("gaz")));
    plan->Elems().AddNew(std::make_unique<TMURSubElemInsertsPress>(3, 3, Title("dom")));
    TMURResPressTitles titles(Survey, -1, nullptr);
    titles.Titles = {{Title("gaz"), 0x21}, {Title("dom"), 0}}; // gaz Monday and Saturday
    const std::vector<double> weight = Column("weight");
    const std::vector<double> region = Column("region");
    const std::vector<std::tuple<const char*, int, int>> units = {{"gaz", 0, 2}, {"gaz", 5, 1}, {"dom", 3, 3}};
    std::vector<std::vector<double>> probs;
    for (const auto& [id, day, count] : units)
        probs.push_back(Column("ard_" + std::string(QORDayKeywords[static_cast<std::size_t>(day)]) + "_" + id));
    std::vector<std::uint8_t> flags(weight.size());
    for (std::size_t r = 0; r < flags.size(); ++r)
        flags[r] = region[r] == 3 ? 1 : 0;

    for (const char* id : {"ar", "grp"}) {
        SCOPED_TRACE(id);
        auto* ind = dynamic_cast<TMUZPressInd*>(GetSurveyPress(Survey)->PressIndList().FindByID(id));
        ASSERT_NE(ind, nullptr);
        TMURSubElemPressInd selection(ind);
        TMURContactSums sums;
        ASSERT_EQ(ComputePressMeanSums(*Survey, titles, selection, plan.get(), flags, weight, sums),
                  TMURPressPassResult::Applied);
        const bool grp = std::string(id) == "grp";
        double value = 0, nw = 0;
        for (std::size_t r = 0; r < flags.size(); ++r) {
            if (!flags[r])
                continue;
            double sum = 0, count = 0;
            for (std::size_t u = 0; u < units.size(); ++u) {
                // Readership weights each title-day by its insertions only when it uses them.
                const double q = ind->UsesNOI() ? std::get<2>(units[u]) : 1;
                sum += q * probs[u][r];
                count += q;
            }
            nw += weight[r];
            value += weight[r] * (grp ? sum : sum / count);
        }
        EXPECT_FALSE(sums.NotComputable);
        EXPECT_EQ(sums.RemovedN, 0);
        EXPECT_NEAR(sums.NW, nw, 1e-9 * nw);
        EXPECT_NEAR(sums.Value / sums.NW, value / nw, 1e-9 * value / nw);
    }
}

TEST_F(PressDemoTest, WeekdayReadingCountsOnlyTheChosenWeekdays)
{
    auto* rdw = dynamic_cast<TMUZPressInd*>(GetSurveyPress(Survey)->PressIndList().FindByID("rdw"));
    ASSERT_NE(rdw, nullptr);
    TMURSubElemPressInd selection(rdw);
    auto list = std::make_unique<TMUBResponseList>(Survey, nullptr);
    for (const char* day : {"mon", "sat"})
        list->AddChild(std::unique_ptr<TMUZSimpleDataObject>(
            static_cast<TMUZSimpleDataObject*>(rdw->ResponseList->FindResponse(day)->CreateCopy().release())));
    selection.Responses = std::move(list);
    const std::vector<double> mon = Column("rdw_mon_gaz"), sat = Column("rdw_sat_gaz");
    struct TCase {
        TQORDaySet Days;
        bool Mon, Sat;
    };
    for (const TCase c : {TCase{0x01, true, false}, TCase{0x20, false, true}, TCase{0, true, true}, TCase{0x21, true, true}}) {
        TMURResPressTitles titles(Survey, -1, nullptr);
        titles.Titles.push_back({Title("gaz"), c.Days});
        std::vector<std::uint8_t> flags(mon.size(), 1);
        ASSERT_EQ(ApplyPressTitlesFilter(*Survey, titles, selection, flags), TMURPressPassResult::Applied);
        int engine = 0, direct = 0;
        for (std::size_t r = 0; r < mon.size(); ++r) {
            engine += flags[r];
            direct += (c.Mon && mon[r] == 1) || (c.Sat && sat[r] == 1) ? 1 : 0;
        }
        EXPECT_GT(direct, 0);
        EXPECT_EQ(engine, direct) << int(c.Days);
    }
    // An indicator that does not use weekdays cannot be restricted to them.
    auto* rr = dynamic_cast<TMUZPressInd*>(GetSurveyPress(Survey)->PressIndList().FindByID("rr"));
    TMURSubElemPressInd rrSelection(rr);
    TMURResPressTitles titles(Survey, -1, nullptr);
    titles.Titles.push_back({Title("gaz"), 0x01});
    std::vector<std::uint8_t> flags(mon.size(), 1);
    EXPECT_EQ(ApplyPressTitlesFilter(*Survey, titles, rrSelection, flags),
              rr->UsesDays() ? TMURPressPassResult::Applied : TMURPressPassResult::NotComputable);
}
