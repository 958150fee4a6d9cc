// The press computations of result cells computed with a manager on the small press survey:
// insertion and cost indicators, contact frequencies and reach-based costs, means, the
// validity rule, the circulation audit and the plan cells the user may type into.
#include "results/press_hooks.h"
#include "results/res_cell_text.h"
#include "results/res_manager.h"

#include "datakit/media/press.h"
#include "datakit/undefined_values.h"
#include "parameters/analysis_recsets.h"
#include "parameters/press_fixture.h"
#include "parameters/rw_object_files.h"
#include "results/cell_elems.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>

namespace {

// The probabilities of title "a" (the fixture's ar_a column); b and c have no reading-day
// questions, so their probabilities are 0.
const double ProbA[] = {0.5, 0.2, 0, 1, 0.75, 0.1};

// Make hands these to TMURSubElemInsertsPress as count, day, title, which is not the field order
// here. Day is a weekday index, while the titles of a cell carry day masks: an entry for b on day
// 2 belongs to the mask 0x04, bit 2. Title a has no weekdays and uses day 0.
struct TInsert {
    const char* Title;
    int Day;
    int Count;
};

// What a cell is made of.
struct TCellSpec {
    // The second half of a pair is a mask with bit n for weekday n, so 0x15 = 1 + 4 + 16 chooses
    // days 0, 2 and 4. A mask of 0 chooses no single weekday; the circulation test expects it to
    // give the mean of all of b's days.
    std::vector<std::pair<const char*, TQORDaySet>> Titles{};
    // With null here, Make adds no indicator element and ignores Codes as well.
    const char* Ind = nullptr;
    // The code list as text without its closing separator, which Make appends. Empty leaves the
    // selection without a code list. It must not be null, because Make dereferences it to test for
    // empty.
    const char* Codes = "";
    std::vector<TInsert> Plan{}; // a plan element when not empty
    // Adds a plan element even though Plan is empty, as a cell needs that shares an earlier plan
    // and has no entries of its own.
    bool WithPlan = false;
    bool WithPrices = false;
    // Null leaves the statistic element out altogether.
    const TMUZStatClass* Stat = &TMUZStatMediaIndCol::Class();
    bool SecondTitles = false; // a second titles element
    // Read only when the cell gets a plan element at all. An earlier Make must have created a
    // plan, since the last one in Plans is taken. Entries given in Plan as well would be added to
    // that shared plan and so change the earlier cell too.
    bool SamePlan = false;     // the plan of the cell made before
    TMURPar* TitlesPar = nullptr; // the parameter of the titles element
};

// The fixture owns whatever the cells refer to. Make links its objects by raw pointer: cell to
// elements in Owned, elements to Selections, Plans and Prices. These must therefore live as long
// as the cells, and a test may keep several cells at once.
class PressHooksTest : public PressSurveyTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the price list below is built on Survey and looks
        // its titles up with Title.
        PressSurveyTest::SetUp();
        RegisterResultElements();
        Prices = std::make_unique<TMURSubParPrices>(Survey, nullptr);
        // Only the first entry spells out std::tuple; the braced ones take their types from it, so
        // its price has to be written as a double. b has prices for days 2 and 4 but none for day
        // 0, which limits the title-days a cost case can use.
        for (const auto& [id, day, price] : {std::tuple{"a", 0, 5.0}, {"b", 2, 10.0}, {"b", 4, 12.0}, {"c", 0, 7.0}}) {
            auto elem = std::make_unique<TMURSubElemPrice>(nullptr, day, Title(id));
            elem->SetPrice(price);
            Prices->Elems().AddNew(std::move(elem));
        }
    }

    // A cell so described, with a column of all respondents, computed with the manager.
    TMURRes& Make(const TCellSpec& spec)
    {
        // Titles go in the row, respondents in the column, and indicator, plan, prices and
        // statistic in the layer. Each is added as a reference to an element that Keep holds.
        auto titles = std::make_unique<TMURResPressTitles>(Survey, -1, spec.TitlesPar);
        for (const auto& [id, days] : spec.Titles)
            titles->Titles.push_back({Title(id), days});
        auto cell = std::make_unique<TMURRes>(Survey, nullptr, &BasedOnOf());
        cell->AddRowElem(std::make_unique<TMURResElemRef>(Survey, Keep(std::move(titles))));
        // The second element repeats title a whatever spec.Titles holds; the cases use it to show
        // that a cell with two titles elements is not computable.
        if (spec.SecondTitles) {
            auto second = std::make_unique<TMURResPressTitles>(Survey, -1, nullptr);
            second->Titles.push_back({Title("a"), 0});
            cell->AddRowElem(std::make_unique<TMURResElemRef>(Survey, Keep(std::move(second))));
        }
        if (spec.Ind) {
            // The selection is stored before its codes are read and before the indicator element
            // points at it. The vector holds unique_ptrs, so its growth in later calls moves the
            // pointers and not the selections.
            Selections.push_back(std::make_unique<TMURSubElemPressInd>(Ind(spec.Ind)));
            if (*spec.Codes) {
                // "1" is scanned as "1;", so that the list is followed by the separator token that
                // is handed to ReadCodeList below.
                auto scanner = TQORScanner::CreateFromText<TMUVScanner>(std::string(spec.Codes) + ";", nullptr);
                scanner->NextToken();
                Selections.back()->Codes = std::make_unique<TMUVCodeList>();
                ReadCodeList(*Selections.back()->Codes, *scanner, &TMUVTokenInstrSep);
            }
            auto ind = std::make_unique<TMURResPressInd>(Survey, -1, nullptr);
            ind->SetSelection(Selections.back().get());
            cell->AddLayerElem(std::make_unique<TMURResElemRef>(Survey, Keep(std::move(ind))));
        }
        if (spec.WithPlan || !spec.Plan.empty()) {
            // After this step the last plan is the right one in both cases: a new empty one, or
            // the one of the cell made before. The lines below rely on that.
            if (!spec.SamePlan)
                Plans.push_back(std::make_unique<TMURSubParInsertsPress>(Survey, nullptr));
            for (const TInsert& i : spec.Plan)
                Plans.back()->Elems().AddNew(std::make_unique<TMURSubElemInsertsPress>(i.Count, i.Day, Title(i.Title)));
            auto plan = std::make_unique<TMURResPressInserts>(Survey, -1, nullptr);
            plan->Plan = Plans.back().get();
            cell->AddLayerElem(std::make_unique<TMURResElemRef>(Survey, Keep(std::move(plan))));
        }
        if (spec.WithPrices) {
            auto prices = std::make_unique<TMURResPressPrices>(Survey, -1, nullptr);
            // All cells with prices share the fixture's one list, so a price edit would reach each
            // of them.
            prices->Prices = Prices.get();
            cell->AddLayerElem(std::make_unique<TMURResElemRef>(Survey, Keep(std::move(prices))));
        }
        if (spec.Stat)
            cell->AddLayerElem(std::make_unique<TMURResElemRef>(
                Survey, Keep(std::make_unique<TStatElem>(Survey, &Plain, *spec.Stat, false))));
        // The range 1 to 6 takes in six respondents, the number of entries in ProbA and the
        // divisor in Mean. The three have to change together.
        cell->AddColElem(std::make_unique<TMURResElemRef>(
            Survey, Keep(std::make_unique<TRangeElem>(Survey, &Select, "respid", 1, 6))));
        // Cells are held by unique_ptr, so the reference returned here stays valid when later
        // calls make the vector grow. The plan rule test compares three cells kept this way.
        Cells.push_back(std::move(cell));
        return *Cells.back();
    }
    // Takes ownership and returns the raw pointer for the reference element. The pointer stays
    // good until the fixture is destroyed, also when Owned reallocates.
    TMURResElem* Keep(std::unique_ptr<TMURResElem> elem)
    {
        Owned.push_back(std::move(elem));
        return Owned.back().get();
    }

    // Created on first use and then reused, so that the cells and the manager of a test are based
    // on the same object, whichever asks first.
    TMURDataBasedOn& BasedOnOf()
    {
        if (!BasedOn)
            BasedOn = std::make_unique<TMURDataBasedOn>(Survey->RecsetList()[0]);
        return *BasedOn;
    }

    // Members are destroyed in reverse order of declaration: Cells first, then the elements in
    // Owned, then the plans, selections and prices those point to. A new member that is pointed to
    // belongs before its users.
    std::unique_ptr<TMURDataBasedOn> BasedOn;
    std::unique_ptr<TMURSubParPrices> Prices;
    TPlainPar Plain{nullptr};
    TSelectPar Select{nullptr};
    std::vector<std::unique_ptr<TMURSubElemPressInd>> Selections;
    std::vector<std::unique_ptr<TMURSubParInsertsPress>> Plans;
    std::vector<std::unique_ptr<TMURResElem>> Owned;
    std::vector<std::unique_ptr<TMURRes>> Cells;
};

// The expected mean per respondent of a function of the reading probability. For f(p) = p it is
// (0.5 + 0.2 + 0 + 1 + 0.75 + 0.1) / 6 = 0.425. The divisor is fixed and must match the length of
// ProbA.
double Mean(double (*f)(double))
{
    double s = 0;
    for (double p : ProbA)
        s += f(p);
    return s / 6;
}

} // namespace

TEST_F(PressHooksTest, CellsOfEveryPressFamilyComputeTheirValue)
{
    // A respondent misses both insertions with probability (1 - p) squared and is reached
    // otherwise. The six terms 0.75, 0.36, 0, 1, 0.9375 and 0.19 add up to 3.2375, which gives
    // about 0.5396.
    const double reach2 = Mean([](double p) { return 1 - (1 - p) * (1 - p); });
    // The expected contacts per respondent from two insertions: 2 * 0.425 = 0.85. Divided by
    // reach2 this makes the af case about 1.575 contacts per person reached.
    const double expected2 = Mean([](double p) { return 2 * p; });
    // The last two correspond to separate flags of the cell. Both flags are checked for every
    // case, so a Value case also requires that neither is set.
    enum class TOut { Value, NotComputable, NotDefined };
    struct TCase {
        const char* Name;
        TCellSpec Spec;
        TOut Out;
        double Value;
    };
    const TMUZStatClass* count = &TMUZStatCntW::Class();
    // Without a plan each chosen title-day counts 1, so 0x15 and 0x07 give 3 + 3 = 6. The coi case
    // is 2 * 5 + 3 * 10 = 40, and cpi divides that by 5 insertions to get 8. For cppr two
    // insertions in a cost 10, divided by reach in percent, about 53.96. In the case with two
    // titles b's insertion leaves the reach at reach2, because b's probabilities are 0.
    const TCase cases[] = {
        // Insertions and costs, without a record pass.
        {"noi without plan: two titles of three chosen weekdays", {.Titles = {{"b", 0x15}, {"c", 0x07}}, .Ind = "noi"}, TOut::Value, 6},
        {"noi with plan", {.Titles = {{"a", 0}, {"b", 0x04}}, .Ind = "noi", .Plan = {{"a", 0, 2}, {"b", 2, 3}}}, TOut::Value, 5},
        {"noi: a unit the plan does not list counts 1", {.Titles = {{"a", 0}, {"b", 0x04}}, .Ind = "noi", .Plan = {{"a", 0, 2}}}, TOut::Value, 3},
        {"noi without a media-indicator statistic", {.Titles = {{"a", 0}}, .Ind = "noi", .Stat = count}, TOut::NotComputable, 0},
        {"noi with two titles elements", {.Titles = {{"a", 0}}, .Ind = "noi", .SecondTitles = true},
         TOut::NotComputable, 0},
        {"coi", {.Titles = {{"a", 0}, {"b", 0x04}}, .Ind = "coi", .Plan = {{"a", 0, 2}, {"b", 2, 3}}, .WithPrices = true}, TOut::Value, 40},
        {"coi without prices", {.Titles = {{"a", 0}}, .Ind = "coi", .Plan = {{"a", 0, 2}}}, TOut::NotComputable, 0},
        {"cpi", {.Titles = {{"a", 0}, {"b", 0x04}}, .Ind = "cpi", .Plan = {{"a", 0, 2}, {"b", 2, 3}}, .WithPrices = true}, TOut::Value, 8},
        {"cpi of no insertion on one title-day: its price", {.Titles = {{"b", 0x04}}, .Ind = "cpi", .Plan = {{"b", 2, 0}}, .WithPrices = true},
         TOut::Value, 10},
        {"cpi of no insertion on two titles", {.Titles = {{"a", 0}, {"b", 0x04}}, .Ind = "cpi", .Plan = {{"a", 0, 0}, {"b", 2, 0}}, .WithPrices = true},
         TOut::NotComputable, 0},
        // Contact frequencies (title a's probabilities; b's are 0).
        {"reach of one insertion", {.Titles = {{"a", 0}}, .Ind = "reach", .Codes = "1"}, TOut::Value, Mean([](double p) { return p; })},
        {"reach of two insertions", {.Titles = {{"a", 0}, {"b", 0}}, .Ind = "reach", .Codes = "1", .Plan = {{"a", 0, 2}, {"b", 2, 1}}}, TOut::Value, reach2},
        {"fd {2} of two insertions", {.Titles = {{"a", 0}}, .Ind = "fd", .Codes = "2", .Plan = {{"a", 0, 2}}}, TOut::Value, Mean([](double p) { return p * p; })},
        {"fd {0} of a plan without insertions: the full base", {.Titles = {{"a", 0}}, .Ind = "fd", .Codes = "0", .Plan = {{"a", 0, 0}}}, TOut::Value, 1},
        {"af", {.Titles = {{"a", 0}}, .Ind = "af", .Plan = {{"a", 0, 2}}}, TOut::Value, expected2 / reach2},
        {"af of nobody reached", {.Titles = {{"b", 0}}, .Ind = "af", .Plan = {{"b", 2, 1}}}, TOut::NotComputable, 0},
        {"reach with two titles elements", {.Titles = {{"a", 0}}, .Ind = "reach", .Codes = "1", .SecondTitles = true},
         TOut::NotComputable, 0},
        {"reach with a count statistic", {.Titles = {{"a", 0}}, .Ind = "reach", .Codes = "1", .Stat = count}, TOut::NotComputable, 0},
        {"cppr: cost per reach point", {.Titles = {{"a", 0}}, .Ind = "cppr", .Codes = "1", .Plan = {{"a", 0, 2}}, .WithPrices = true}, TOut::Value, 10 / (reach2 * 100)},
        {"cppr without prices", {.Titles = {{"a", 0}}, .Ind = "cppr", .Codes = "1", .Plan = {{"a", 0, 2}}}, TOut::NotComputable, 0},
        {"cpmr without a population", {.Titles = {{"a", 0}}, .Ind = "cpmr", .Codes = "1", .Plan = {{"a", 0, 2}}, .WithPrices = true}, TOut::NotComputable, 0},
        // Means.
        {"ar", {.Titles = {{"a", 0}}, .Ind = "ar"}, TOut::Value, Mean([](double p) { return p; })},
        {"grp adds the insertions up", {.Titles = {{"a", 0}}, .Ind = "grp", .Plan = {{"a", 0, 2}}}, TOut::Value, expected2},
        {"ar with two titles elements", {.Titles = {{"a", 0}}, .Ind = "ar", .SecondTitles = true},
         TOut::NotComputable, 0},
        {"ar with weekdays chosen", {.Titles = {{"b", 0x01}}, .Ind = "ar"}, TOut::NotComputable, 0},
        // Validity: press elements without an indicator.
        {"titles without an indicator", {.Titles = {{"a", 0}}}, TOut::NotDefined, 0},
    };
    // One manager serves all cases, so whatever it keeps from one cell is in place when the next
    // is computed.
    TMURResManager manager(Survey, &BasedOnOf());
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TMURRes& cell = Make(c.Spec);
        cell.Compute(&manager);
        EXPECT_EQ(cell.NotComputable, c.Out == TOut::NotComputable);
        EXPECT_EQ(cell.NotDefined, c.Out == TOut::NotDefined);
        if (c.Out == TOut::Value) {
            // The tolerance is absolute for values up to 1 and relative above that: 40 is allowed
            // to be off by 0.00004.
            EXPECT_NEAR(cell.Value, c.Value, 1e-6 * std::max(1.0, std::abs(c.Value)));
        }
    }
}

TEST_F(PressHooksTest, CirculationAuditIsTheMeanOfTheChosenDaysWithDistributionData)
{
    // Checked before the survey is touched, so that a failure here leaves nothing to restore.
    ASSERT_NE(Ind("circ"), nullptr);
    // The survey's audit data, made as the survey's set-up makes it for distribution data.
    const std::uint8_t kept = Press().DistributionData;
    RegisterRWObjectClasses();
    // The flag is set before the load, the same order as in the restoring lines at the end of the
    // test.
    Press().DistributionData = 1;
    Survey->LoadCirculationData();
    TMURZKDP* zkdp = GetSurveyZKDP(Survey);
    ASSERT_NE(zkdp, nullptr);
    // Day -1 marks the record of a title without weekdays; it becomes a null Day below. Title b
    // gets three different figures, so that each choice of its days has its own mean.
    for (const auto& [id, day, circulation] :
         {std::tuple{"b", 0, 100}, {"b", 2, 200}, {"b", 4, 600}, {"c", 0, 50}, {"a", -1, 70}}) {
        auto elem = std::make_unique<TMURZKDPElem>();
        elem->Title = Title(id);
        elem->Wave = Survey->WaveList()->GetItem(0);
        elem->Day = day >= 0 ? elem->Title->GetDays().FindDay(day) : nullptr;
        elem->Circulation = circulation;
        zkdp->Elems().AddNew(std::move(elem));
    }
    struct TCase {
        const char* Name;
        std::vector<std::pair<const char*, TQORDaySet>> Titles;
        bool Data;
        double Value; // negative: not computable
    };
    // For b, 0x15 gives (100 + 200 + 600) / 3 = 300 and 0x05 gives (100 + 200) / 2 = 150. With c's
    // 50 added the result is 200, where one mean over all three records would give about 117. The
    // mask 0x02 asks for day 1, for which c has no record.
    const TCase cases[] = {
        {"three chosen days", {{"b", 0x15}}, true, 300},
        {"every publication day", {{"b", 0}}, true, 300},
        {"two days", {{"b", 0x05}}, true, 150},
        {"a title without weekdays", {{"a", 0}}, true, 70},
        {"each title its own mean, then added up", {{"b", 0x05}, {"c", 0x01}}, true, 200},
        {"no record on the chosen day", {{"c", 0x02}}, true, -1},
        {"without distribution data", {{"b", 0x15}}, false, -1},
    };
    TMURResManager manager(Survey, &BasedOnOf());
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Press().DistributionData = c.Data;
        TCellSpec spec{.Titles = c.Titles, .Ind = "circ"};
        TMURRes& cell = Make(spec);
        // The cell is expected to be independent of the respondent data exactly when the survey
        // has distribution data, and this is asked before anything is computed.
        EXPECT_EQ(cell.IsDataIndependent(), c.Data);
        cell.Compute(&manager);
        EXPECT_EQ(cell.NotComputable, c.Value < 0);
        if (c.Value >= 0) {
            EXPECT_DOUBLE_EQ(cell.Value, c.Value);
        }
    }
    // The survey's own flag goes back first, so that the reload that follows runs under it and not
    // under the value of the last case.
    Press().DistributionData = kept;
    Survey->LoadCirculationData();
}

TEST_F(PressHooksTest, PressFilterPassesAndPlanRulesOfCells)
{
    TMURResElemList none(false);
    TMURRes bare(Survey);
    TMURRes& plain = Make({.Titles = {{"a", 0}}, .Ind = "ar"});
    // A cell without press elements, or without an indicator that counts respondents, has no
    // press filter pass, and neither has a list without titles.
    EXPECT_FALSE(PressHooks().HasFilterPasses(bare, bare.Elems()));
    EXPECT_FALSE(PressHooks().HasFilterPasses(plain, plain.Elems()));
    EXPECT_FALSE(PressHooks().HasFilterPasses(plain, none));

    // A noi cell with a plan over one title on one of its weekdays may be typed into; on
    // all its weekdays, or without a plan, it may not.
    struct TCase {
        TCellSpec Spec;
        bool Editable;
    };
    // Title a has no weekdays, so its mask 0 still means one unit, while b's mask 0 covers several
    // days. The cpi case has no plan: typing in a price needs only the price list.
    const TCase cases[] = {
        {{.Titles = {{"b", 0x04}}, .Ind = "noi", .Plan = {{"b", 2, 1}}}, true},
        {{.Titles = {{"b", 0}}, .Ind = "noi", .Plan = {{"b", 2, 1}}}, false},
        {{.Titles = {{"b", 0x04}}, .Ind = "noi"}, false},
        {{.Titles = {{"a", 0}}, .Ind = "cpi", .WithPrices = true}, true},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Make(c.Spec).IsEditable(), c.Editable);
    // The order of these three calls matters. samePlan takes the last plan made, which has to be
    // that of edited; otherPlan then creates its own. Its entry equals the edited plan's, so the
    // test shows that the plan object counts and not its contents.
    TMURRes& edited = Make({.Titles = {{"a", 0}}, .Ind = "noi", .Plan = {{"a", 0, 1}}});
    TMURRes& samePlan = Make({.Titles = {{"a", 0}, {"b", 0}}, .Ind = "noi", .WithPlan = true, .SamePlan = true});
    TMURRes& otherPlan = Make({.Titles = {{"a", 0}, {"b", 0}}, .Ind = "noi", .Plan = {{"a", 0, 1}}});
    // A noi edit changes the cells of the same plan only.
    EXPECT_TRUE(DependsOnPlanCell(samePlan, edited));
    EXPECT_FALSE(DependsOnPlanCell(otherPlan, edited));
}

TEST_F(PressHooksTest, TwoTitlesParametersEachReadTheirOwnProbabilities)
{
    // The first parameter lists c before a, the second a alone: in one manager both reach
    // cells of title a read a's probabilities.
    TMURParPressTitles first(Survey), second(Survey);
    // Title a is the second entry in one parameter and the first in the other. A column position
    // carried over from one to the other would pick the wrong title.
    for (auto [par, ids] : {std::pair{&first, std::vector<const char*>{"c", "a"}},
                            std::pair{&second, std::vector<const char*>{"a"}}}) {
        auto sub = std::make_unique<TMURSubParPressTitles>(Survey, par);
        for (const char* id : ids)
            sub->Elems().AddNew(std::make_unique<TMURSubElemPressTitle>(Title(id)));
        par->SubPars().AddNew(std::move(sub));
    }
    TMURResManager manager(Survey, &BasedOnOf());
    // Both cells are expected to give 0.425. Since c's probabilities are 0, reading c in place of
    // a would give 0 and fail.
    for (TMURParPressTitles* par : {&first, &second}) {
        TMURRes& cell = Make({.Titles = {{"a", 0}}, .Ind = "reach", .Codes = "1", .TitlesPar = par});
        cell.Compute(&manager);
        ASSERT_TRUE(cell.HasValue());
        EXPECT_NEAR(cell.Value, Mean([](double p) { return p; }), 1e-6);
    }
    EXPECT_EQ(PressCaches(manager).TitleCount(), 2);
}
