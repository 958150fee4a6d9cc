// The sub-total line of press analyses on the demo survey: media plans of titles with and
// without insertions, a title left out of a plan, a daily on chosen weekdays and two plans,
// and readership of several titles, every indicator of the demo catalogue on the sub-total
// checked against a direct pass over the respondents' columns that follows the rules of the
// title-day units, the insertion weights, the contact distribution and the respondent filters.
#include "wiz_fixture.h"

#include "datakit/media/press.h"
#include "datakit/undefined_values.h"
#include "demo_survey/demo_survey.h"
#include "parameters/press_pars.h"
#include "parameters/prices.h"
#include "reports/wiz_press.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

const std::string Wave1 = "def subpar list = w1; end;";

// A title-day of the sub-total: title, weekday (0 Monday), the plan's count (nothing when the
// plan does not list it) and the price of one insertion (nothing without a price).
struct TUnit {
    std::string Title;
    int Day;
    std::optional<int> Count;
    std::optional<double> Price;
};

// The demo survey's first-wave respondents: weights and the press columns by name.
struct TPressData {
    explicit TPressData(TMURSurvey& survey)
    {
        Recset = survey.RecsetList()[0];
        Total = static_cast<std::size_t>(Recset->GetRecCount());
        N = static_cast<std::size_t>(survey.WaveList()->GetItem(0)->RecCount(Recset));
        W = Column("weight");
        for (double& x : W)
            if (!IsDefinedValue(x))
                x = 0;
    }
    TDynDoubleArr Column(const std::string& name) const
    {
        TDynDoubleArr v(Total);
        Recset->ReadColumn(name, v);
        return v;
    }
    TDynDoubleArr Probability(const TUnit& u) const
    {
        return Column("ard_" + std::string(QORDayKeywords[static_cast<std::size_t>(u.Day)]) + "_" +
                      u.Title);
    }
    // The weighted share of the first wave's respondents that meet the condition.
    template <class F>
    double Share(F&& in) const
    {
        double all = 0, sum = 0;
        for (std::size_t i = 0; i < N; ++i) {
            all += W[i];
            sum += in(i) ? W[i] : 0;
        }
        return sum / all;
    }

    TMUBRecset* Recset;
    std::size_t Total, N;
    TDynDoubleArr W;
};

// The figures of a plan over the sub-total's title-days, as the indicators define them.
struct TPlanFigures {
    double NOI = 0, COI = 0, CPI = 0, AR = 0, GRP = 0, Reach = 0, AF = 0, FD13 = 0, FDPlus2 = 0;
};

TPlanFigures Expected(const TPressData& d, const std::vector<TUnit>& units)
{
    TPlanFigures f;
    // Insertions: a title-day the plan does not list counts one. Costs: the price of each
    // title-day with a price, times its count when the plan lists it.
    for (const TUnit& u : units) {
        f.NOI += u.Count ? *u.Count : 1;
        if (u.Price)
            f.COI += (u.Count ? *u.Count : 1) * *u.Price;
    }
    f.CPI = f.COI / f.NOI;

    std::vector<TDynDoubleArr> p;
    for (const TUnit& u : units)
        p.push_back(d.Probability(u));
    double nw = 0, arW = 0, arSum = 0, grp = 0, reach = 0, fd13 = 0, fd2 = 0, afNum = 0, afDen = 0;
    for (std::size_t i = 0; i < d.N; ++i) {
        const double w = d.W[i];
        // Readership: each title-day weighted by its insertions (none for one the plan leaves
        // out), averaged per respondent; GRP: the weighted contacts, not averaged.
        double sum = 0, count = 0;
        // The exact number of contacts: the title-days' binomials convolved.
        std::vector<double> dist{1.0};
        for (std::size_t k = 0; k < units.size(); ++k) {
            const int a = units[k].Count.value_or(0);
            sum += a * p[k][i];
            count += a;
            afNum += a * p[k][i];
            std::vector<double> next(dist.size() + static_cast<std::size_t>(a), 0.0);
            for (std::size_t j = 0; j < dist.size(); ++j)
                for (int c = 0; c <= a; ++c)
                    next[j + static_cast<std::size_t>(c)] +=
                        dist[j] * std::tgamma(a + 1) /
                        (std::tgamma(c + 1) * std::tgamma(a - c + 1)) * std::pow(p[k][i], c) *
                        std::pow(1 - p[k][i], a - c);
            dist = next;
        }
        const auto at = [&](std::size_t c) { return c < dist.size() ? dist[c] : 0.0; };
        nw += w;
        if (count > 0) {
            arW += w;
            arSum += w * sum / count;
        }
        grp += w * sum;
        reach += w * (1 - at(0));
        fd13 += w * (at(1) + at(3));
        fd2 += w * (1 - at(0) - at(1));
        afDen += 1 - at(0);
    }
    f.AR = arSum / arW;
    f.GRP = grp / nw;
    f.Reach = reach / nw;
    f.FD13 = fd13 / nw;
    f.FDPlus2 = fd2 / nw;
    f.AF = afNum / afDen;
    return f;
}

double Price(const std::string& title, int day)
{
    for (const TDemoPressPrice& p : DemoPressPrices())
        if (title == p.TitleID && (p.Days == 0 || (p.Days & (1u << day)) != 0))
            return p.Price;
    return 0;
}

class WizPressSubTotal : public TWizDemoTest {
protected:
    void SetUp() override
    {
        TWizDemoTest::SetUp();
        TMURPrices* catalogue = GetSurveyPrices(Survey.get());
        ASSERT_NE(catalogue, nullptr);
        for (const TDemoPressPrice& p : DemoPressPrices()) {
            TMURPriceList* list = catalogue->FindPriceList(Title(p.TitleID));
            if (!list)
                list = catalogue->AddPriceList(Title(p.TitleID));
            list->AddNew(std::make_unique<TMURPrice>(p.Name, p.Days, p.Price, true));
        }
    }

    TMUZPressTitle* Title(const std::string& id) const
    {
        return dynamic_cast<TMUZPressTitle*>(GetSurveyPress(Survey.get())
                                                 ->PressRoot()
                                                 .FindObject(DataClassOf<TMUZPressTitle>(), id));
    }

    static TMURRepElemTable& TableAt(TMURRepElemAnalysis* a, int index)
    {
        auto* t = a && a->ChildCount() > index ? dynamic_cast<TMURRepElemTable*>(a->GetChild(index))
                                               : nullptr;
        if (!t)
            throw std::runtime_error("no table");
        return *t;
    }
};

const std::string PlanInds =
    "def subpar def ind id = noi; end; def ind id = coi; end; def ind id = cpi; end; "
    "def ind id = ar; end; def ind id = grp; end; def ind id = reach; end; "
    "def ind id = af; end; def ind id = fd; parameters = 1, 3; end; "
    "def ind id = fdplus; parameters = 2; end; end;";

// The media-plan comparison shows the sub-total of the titles (its layer's first item) by
// indicator and plan.
TEST_F(WizPressSubTotal, MediaPlanSubTotalOfEveryIndicator)
{
    const auto defaults = [](TMURPar& par) { par.ParListChanged(); };
    const struct {
        const char* Name;
        const char* Titles;
        const char* Plans;
        // Per plan, in plan order, the sub-total's title-days with their counts. The plans list
        // every title-day of the chosen titles, 0 where none was given, and drop those of days
        // not chosen.
        std::vector<std::vector<TUnit>> Units;
    } cases[] = {
        {"a title without insertions",
         "def subpar list = gaz, tyg, dom; end;",
         "def subpar name = \"A\"; def inserts objectID = gaz; noi = 2; day = mon; end; "
         "def inserts objectID = gaz; noi = 1; day = sat; end; def inserts objectID = tyg; noi = "
         "1; end; "
         "def inserts objectID = dom; noi = 0; day = thu; end; end; "
         "def subpar name = \"B\"; def inserts objectID = gaz; noi = 1; day = tue; end; "
         "def inserts objectID = tyg; noi = 3; end; end; def subpar name = \"C\"; end;",
         {{{"gaz", 0, 2, {}},
           {"gaz", 1, 0, {}},
           {"gaz", 2, 0, {}},
           {"gaz", 3, 0, {}},
           {"gaz", 4, 0, {}},
           {"gaz", 5, 1, {}},
           {"tyg", 0, 1, {}},
           {"dom", 3, 0, {}}},
          {{"gaz", 0, 0, {}},
           {"gaz", 1, 1, {}},
           {"gaz", 2, 0, {}},
           {"gaz", 3, 0, {}},
           {"gaz", 4, 0, {}},
           {"gaz", 5, 0, {}},
           {"tyg", 0, 3, {}},
           {"dom", 3, 0, {}}},
          {{"gaz", 0, 0, {}},
           {"gaz", 1, 0, {}},
           {"gaz", 2, 0, {}},
           {"gaz", 3, 0, {}},
           {"gaz", 4, 0, {}},
           {"gaz", 5, 0, {}},
           {"tyg", 0, 0, {}},
           {"dom", 3, 0, {}}}}},
        {"a daily on chosen weekdays",
         "def subpar list = gaz; days = mon, sat; end; def subpar list = kur, tvt; end;",
         "def subpar name = \"A\"; def inserts objectID = gaz; noi = 2; day = mon; end; "
         "def inserts objectID = gaz; noi = 4; day = tue; end; def inserts objectID = kur; noi = "
         "1; day = fri; end; "
         "def inserts objectID = tvt; noi = 2; day = fri; end; end; "
         "def subpar name = \"B\"; def inserts objectID = gaz; noi = 1; day = sat; end; "
         "def inserts objectID = kur; noi = 0; day = wed; end; end;",
         {{{"gaz", 0, 2, {}},
           {"gaz", 5, 0, {}},
           {"kur", 0, 0, {}},
           {"kur", 1, 0, {}},
           {"kur", 2, 0, {}},
           {"kur", 3, 0, {}},
           {"kur", 4, 1, {}},
           {"tvt", 4, 2, {}}},
          {{"gaz", 0, 0, {}},
           {"gaz", 5, 1, {}},
           {"kur", 0, 0, {}},
           {"kur", 1, 0, {}},
           {"kur", 2, 0, {}},
           {"kur", 3, 0, {}},
           {"kur", 4, 0, {}},
           {"tvt", 4, 0, {}}}}},
        {"a daily on other weekdays in two groups",
         "def subpar list = gaz; days = mon; end; def subpar list = gaz; days = sat; end;",
         "def subpar name = \"A\"; def inserts objectID = gaz; noi = 2; day = mon; end; "
         "def inserts objectID = gaz; noi = 1; day = sat; end; end;",
         {{{"gaz", 0, 2, {}}, {"gaz", 5, 1, {}}}}},
        // All on Monday: the title left out weighs nothing although its own line, one title on
        // one day, shows its readership.
        {"three titles on one weekday, one without insertions",
         "def subpar list = tyg; end; def subpar list = gaz, kur; days = mon; end;",
         "def subpar name = \"A\"; def inserts objectID = tyg; noi = 2; end; "
         "def inserts objectID = gaz; noi = 1; day = mon; end; end; "
         "def subpar name = \"B\"; def inserts objectID = kur; noi = 1; day = mon; end; end;",
         {{{"tyg", 0, 2, {}}, {"gaz", 0, 1, {}}, {"kur", 0, 0, {}}},
          {{"tyg", 0, 0, {}}, {"gaz", 0, 0, {}}, {"kur", 0, 1, {}}}}},
    };
    const TPressData d(*Survey);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TMURRepElemAnalysis* a =
            Build(TMURWizPressMediaPlan::MetaClass(),
                  {{Wave1}, {}, {c.Titles}, {"", defaults}, {c.Plans}, {PlanInds}});
        ASSERT_NE(a, nullptr);
        TMURRepElemTable& t = TableAt(a, 1);
        t.BuildGrid(true);
        ASSERT_EQ(MURCalculateTable(t), TMURTableCalcResult::Calculated);
        const char* plans[] = {"A", "B", "C"};
        for (std::size_t k = 0; k < c.Units.size(); ++k) {
            SCOPED_TRACE(plans[k]);
            std::vector<TUnit> units = c.Units[k];
            for (TUnit& u : units)
                u.Price = Price(u.Title, u.Day);
            const TPlanFigures f = Expected(d, units);
            const std::map<std::string, double> want = {{"Number of insertions", f.NOI},
                                                        {"Cost of insertions", f.COI},
                                                        {"Cost per insertion", f.CPI},
                                                        {"Readership (probability)", f.AR},
                                                        {"GRP", f.GRP},
                                                        {"Reach", f.Reach},
                                                        {"Average frequency", f.AF},
                                                        {"Contact distribution [1, 3]", f.FD13},
                                                        {"Contacts (at least) [2]", f.FDPlus2}};
            for (const auto& [ind, value] : want) {
                SCOPED_TRACE(ind);
                const double shown = CellValue(t, ind, plans[k]);
                // Nothing to average or divide by: the cell has no figure.
                if (std::isnan(value))
                    EXPECT_FALSE(IsDefinedValue(shown)) << shown;
                else
                    EXPECT_NEAR(shown, value, 1e-6 * std::max(1.0, std::fabs(value)))
                        << DumpTable(t);
            }
        }
    }
    // The plans' tables, sub-total first, read back from the report file with the same figures.
    ExpectTheReportReadBackCalculatesTheSame();
}

// Without insertions every title-day of the sub-total stands for one insertion: the price-list
// comparison costs each once and reads each once.
TEST_F(WizPressSubTotal, PriceListSubTotalOfEveryIndicator)
{
    const auto defaults = [](TMURPar& par) { par.ParListChanged(); };
    TMURRepElemAnalysis* a =
        Build(TMURWizPressPrices::MetaClass(),
              {{Wave1},
               {},
               {"def subpar list = gaz, tyg; end; def subpar list = dom; end;"},
               {"", defaults},
               {PlanInds}});
    ASSERT_NE(a, nullptr);
    TMURRepElemTable& t = TableAt(a, 1);
    t.BuildGrid(true);
    ASSERT_EQ(MURCalculateTable(t), TMURTableCalcResult::Calculated);
    std::vector<TUnit> units;
    for (int day = 0; day < 6; ++day)
        units.push_back({"gaz", day, 1, Price("gaz", day)});
    units.push_back({"tyg", 0, 1, Price("tyg", 0)});
    units.push_back({"dom", 3, 1, Price("dom", 3)});
    const TPlanFigures f = Expected(TPressData(*Survey), units);
    const std::string list = t.StoredCell(t.FirstDataCol(), t.FirstDataRow() - 1).Text;
    const std::map<std::string, double> want = {{"Number of insertions", f.NOI},
                                                {"Cost of insertions", f.COI},
                                                {"Cost per insertion", f.CPI},
                                                {"Readership (probability)", f.AR},
                                                {"GRP", f.GRP},
                                                {"Reach", f.Reach},
                                                {"Average frequency", f.AF},
                                                {"Contact distribution [1, 3]", f.FD13},
                                                {"Contacts (at least) [2]", f.FDPlus2}};
    for (const auto& [ind, value] : want)
        EXPECT_NEAR(CellValue(t, ind, list), value, 1e-6 * std::max(1.0, std::fabs(value)))
            << ind << "\n"
            << DumpTable(t);
}

// Readership of several titles: the sub-total counts a respondent who is a reader of any of
// its titles (reading frequency, which takes no responses, by its flag value 1: every issue) (on
// the chosen weekdays for reading by weekday) and averages the reading probabilities over all its
// title-days. Once a daily is limited to some of its days, the indicators that do not go by weekday
// have no sub-total.
TEST_F(WizPressSubTotal, ReadershipSubTotalOfEveryIndicator)
{
    const TPressData d(*Survey);
    const std::map<std::string, int> codes = {{"gaz", 1}, {"kur", 2}, {"spt", 3},
                                              {"tyg", 4}, {"dom", 5}, {"tvt", 6}};
    const auto day = [](int k) { return std::string(QORDayKeywords[static_cast<std::size_t>(k)]); };
    const std::string inds = "def subpar def ind id = tom; end; def ind id = spo; end; "
                             "def ind id = rr; end; def ind id = ar; end; "
                             "def ind id = rdw; parameters = mon, sat; end; end;";
    const struct {
        const char* Name;
        const char* Titles;
        // The sub-total's titles with their title-days (0 Monday).
        std::map<std::string, std::vector<int>> Units;
        bool DaysChosen;
    } cases[] = {
        {"whole titles",
         "def subpar list = gaz, kur, tyg; end;",
         {{"gaz", {0, 1, 2, 3, 4, 5}}, {"kur", {0, 1, 2, 3, 4}}, {"tyg", {0}}},
         false},
        {"titles on chosen weekdays",
         "def subpar list = gaz, kur; days = mon, sat; end; def subpar list = tyg; end;",
         {{"gaz", {0, 5}}, {"kur", {0}}, {"tyg", {0}}},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TMURRepElemAnalysis* a =
            Build(TMURWizPressReadership::MetaClass(),
                  {{Wave1}, {}, {std::string("subTotal = 1; ") + c.Titles}, {inds}});
        TMURRepElemTable& t = TableAt(a, 0);

        const TDynDoubleArr tom = d.Column("tom");
        std::vector<TDynDoubleArr> spo, rr, probs, rdw;
        for (const char* k : {"spo_1", "spo_2", "spo_3"})
            spo.push_back(d.Column(k));
        std::vector<double> titleCodes;
        for (const auto& [title, days] : c.Units) {
            titleCodes.push_back(codes.at(title));
            rr.push_back(d.Column("rr_" + title));
            for (int k : days) {
                probs.push_back(d.Column("ard_" + day(k) + "_" + title));
                if (k == 0 || k == 5)
                    rdw.push_back(d.Column("rdw_" + day(k) + "_" + title));
            }
        }
        const auto isTitle = [&](double v) {
            return std::find(titleCodes.begin(), titleCodes.end(), v) != titleCodes.end();
        };
        const auto any = [](const std::vector<TDynDoubleArr>& cols, std::size_t i, auto&& test) {
            for (const TDynDoubleArr& col : cols)
                if (IsDefinedValue(col[i]) && test(col[i]))
                    return true;
            return false;
        };
        double ar = 0, all = 0;
        for (std::size_t i = 0; i < d.N; ++i) {
            double sum = 0;
            for (const TDynDoubleArr& p : probs)
                sum += p[i];
            ar += d.W[i] * sum / static_cast<double>(probs.size());
            all += d.W[i];
        }
        const std::optional<double> byTitle[] = {
            d.Share([&](std::size_t i) { return IsDefinedValue(tom[i]) && isTitle(tom[i]); }),
            d.Share([&](std::size_t i) { return any(spo, i, isTitle); }),
            d.Share([&](std::size_t i) { return any(rr, i, [](double v) { return v == 1; }); }),
        };
        const std::map<std::string, std::optional<double>> want = {
            {"Top of mind", c.DaysChosen ? std::nullopt : byTitle[0]},
            {"Spontaneous awareness", c.DaysChosen ? std::nullopt : byTitle[1]},
            {"Reading frequency", c.DaysChosen ? std::nullopt : byTitle[2]},
            {"Readership (probability)", ar / all},
            {"Reading by weekday [Mon, Sat]",
             d.Share([&](std::size_t i) { return any(rdw, i, [](double v) { return v == 1; }); })},
        };
        // The shares, and as estimates the same shares of the weight's population.
        const double population = Survey->WeightList()->FindByID("wpop")->Population;
        TMURPar* stats = t.GetStatsPar();
        ASSERT_NE(stats, nullptr);
        for (const auto& [statItem, scale] : {std::pair{0, 1.0}, {2, population}}) {
            SCOPED_TRACE(statItem);
            t.Selections().SetSelected(*stats, statItem);
            t.BuildGrid(true);
            ASSERT_EQ(MURCalculateTable(t), TMURTableCalcResult::Calculated);
            for (const auto& [ind, value] : want) {
                SCOPED_TRACE(ind);
                const double shown = CellValue(t, "Sub-total", ind);
                if (value)
                    EXPECT_NEAR(shown, *value * scale, 1e-9 * scale) << DumpTable(t);
                else
                    EXPECT_FALSE(IsDefinedValue(shown)) << shown;
            }
        }
    }
}

} // namespace
