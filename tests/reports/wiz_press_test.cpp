// The press wizards: their parameters, steps and statistics; the wizard list of a survey with
// one wave and of one without cost or reach indicators; analyses built on the demo survey with
// scripted steps, their placements and one figure each against a direct weighted pass over the
// decoded columns.
#include "wiz_fixture.h"

#include "datakit/media/press.h"
#include "datakit/undefined_values.h"
#include "demo_survey/demo_survey.h"
#include "parameters/analysis_recsets.h"
#include "framework/prompt.h"
#include "parameters/opt_criteria.h"
#include "parameters/press_pars.h"
#include "parameters/question_par.h"
#include "parameters/stats_par.h"
#include "parameters/waves_par.h"
#include "reports/rep_analysis.h"
#include "reports/rep_table.h"
#include "reports/wiz_press.h"
#include "reports/wiz_steps.h"
#include "results/gen_elems.h"
#include "results/res_cell.h"
#include "support/msg_dump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>

namespace {

// Checks the survey's press wizards twice over: once by the parameters they hold, and once by the
// tables they build. Helpers flatten a parameter list, its statistics or its indicators into one
// comma-separated string, so a single comparison checks both membership and order. For figures,
// TPressColumns reads the raw columns of the first recset and hands out conditions on a record
// index, which Share turns into the expected cell value. Analyses come from Build with one script
// per wizard step, and TableAt picks the table to examine. Several tests also compare the
// whole-table calculation with a cell-by-cell one.
std::string ParNames(const TMURParList& list, bool stepsOnly)
{
    std::string s;
    for (int i = 0; i < list.Count(); ++i)
        if (!stepsOnly || MURParHasWizardStep(*list.GetPar(i)))
            s += std::string(s.empty() ? "" : ", ") + list.GetPar(i)->ClassType().Name;
    return s;
}

// The cast passes a null on and also gives null for another class, so the parameter test asserts
// the result before reading from it.
const TMURParStats* StatsOf(const TMURParList& list)
{
    return dynamic_cast<const TMURParStats*>(list.FindNthOfClass(TMURParStats::MetaClass(), true, 0));
}

std::string StatIDs(const TMURParStats& stats)
{
    std::string s;
    for (int i = 0; i < stats.Stats.Count(); ++i)
        s += std::string(s.empty() ? "" : ", ") + stats.Stats.Item(i)->ClassType().GetID();
    return s;
}

// Reads the first sub-parameter only. Without an indicator parameter, or with one that has no
// sub-parameters, the result is an empty string, so a missing preset shows up as a text mismatch.
std::string IndIDs(const TMURParList& list)
{
    auto* inds = dynamic_cast<const TMURParPressInds*>(list.FindNthOfClass(TMURParPressInds::MetaClass(), true, 0));
    std::string s;
    if (!inds || inds->SubPars().Count() == 0)
        return s;
    const TMURSubPar& sub = *inds->SubPars().GetSubPar(0);
    // The unchecked cast relies on an indicator parameter holding nothing but TMURSubElemPressInd
    // elements.
    for (int i = 0; i < sub.Elems().Count(); ++i)
        s += std::string(s.empty() ? "" : ", ") + static_cast<TMURSubElemPressInd*>(sub.Elems().GetElem(i))->Ind->ID;
    return s;
}

// "layers: A, B; cols: C; rows: D" with the placed parameters' class names.
std::string Placements(const TMURRepElemTable& t)
{
    return PlacedPars(t, [](const TMURPar& par) { return par.ClassType().Name; });
}

// Adds nothing to the fixture; TEST_F takes the suite's name from the class, so this keeps the
// press tests in a suite of their own.
class WizPressDemo : public TWizDemoTest {};

// One row per wizard: parameter classes in creation order, those with a step, the statistics,
// margins.
struct TPressCase {
    const TMURWizClass* Class;
    // Pars and Steps are suffixes that begin with ", " because they are appended to the three
    // class names shared by the rows. A new row must keep that leading separator.
    const char* Pars;
    const char* Steps;
    const char* Stats;
    // One flag stands for both the column and the row margins, so a wizard that sets only one of
    // them fails the comparison.
    bool Margins;
};

TEST_F(WizPressDemo, ParametersStepsAndStatistics)
{
    // These three parameters have a step in each wizard of the table, so the same prefix serves
    // the full list and the step list. The wizard with two target groups has TMURParGroups twice
    // and doesn't fit the prefix, which is why it is checked apart.
    const std::string common = "TMURParWaves, TMURParGroups, TMURParPressTitles";
    // The statistics parameter is in each Pars and in no Steps: the wizard fixes it and the user
    // is not asked. The order of the statistics matters too: the two structure wizards differ here
    // only in whether indCol or indRow comes first.
    const TPressCase cases[] = {
        {&TMURWizPressReadership::MetaClass(), ", TMURParPressInds, TMURParStats", ", TMURParPressInds", "indLayer, cntW, est", false},
        {&TMURWizPressRanking::MetaClass(), ", TMURParPressInds, TMURParStats", ", TMURParPressInds", "indLayer, cntW, est", false},
        {&TMURWizPressCmpGroupsMany::MetaClass(), ", TMURParPressInds, TMURParStats", ", TMURParPressInds", "indCol, cntW, est, index", true},
        {&TMURWizPressStructureCol::MetaClass(), ", TMURParDefQuestions, TMURParPressInds, TMURParStats",
         ", TMURParDefQuestions, TMURParPressInds", "indCol, indRow, cntW, est, index", true},
        {&TMURWizPressStructureRow::MetaClass(), ", TMURParDefQuestions, TMURParPressInds, TMURParStats",
         ", TMURParDefQuestions, TMURParPressInds", "indRow, indCol, cntW, est, index", true},
        {&TMURWizPressCoreadership::MetaClass(), ", TMURParPressInds, TMURParStats", ", TMURParPressInds", "indRow, indCol, cntW, est", true},
        {&TMURWizPressCmpWaves::MetaClass(), ", TMURParPressInds, TMURParStats", ", TMURParPressInds", "indCol, cntW, est, index", true},
        {&TMURWizPressPrices::MetaClass(), ", TMURParPrices, TMURParPressInds, TMURParStats",
         ", TMURParPrices, TMURParPressInds", "indLayer", false},
        {&TMURWizPressMediaPlan::MetaClass(), ", TMURParPrices, TMURParInsertsPress, TMURParPressInds, TMURParStats",
         ", TMURParPrices, TMURParInsertsPress, TMURParPressInds", "indLayer", false},
        // The optimiser finds the insertions: they get no step.
        {&TMURWizPressMediaPlanOpt::MetaClass(),
         ", TMURParPrices, TMURParInsertsPress, TMURParPressInds, TMURParStats, TMURParDefOpt",
         ", TMURParPrices, TMURParPressInds, TMURParDefOpt", "indLayer", false},
    };
    for (const TPressCase& c : cases) {
        SCOPED_TRACE(c.Class->Name);
        TMURWiz* wiz = FindWizard(*Survey, *c.Class);
        // A missing wizard ends the whole test, because the lines below dereference the pointer;
        // the remaining rows are then not checked.
        ASSERT_NE(wiz, nullptr);
        EXPECT_EQ(ParNames(wiz->ParList(), false), common + c.Pars);
        EXPECT_EQ(ParNames(wiz->ParList(), true), common + c.Steps);
        const TMURParStats* stats = StatsOf(wiz->ParList());
        ASSERT_NE(stats, nullptr);
        EXPECT_TRUE(stats->WizardFixed);
        EXPECT_EQ(StatIDs(*stats), c.Stats);
        EXPECT_EQ(stats->ColMargins, c.Margins);
        EXPECT_EQ(stats->RowMargins, c.Margins);
    }
    // Two target groups.
    TMURWiz* two = FindWizard(*Survey, TMURWizPressCmpGroupsTwo::MetaClass());
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(ParNames(two->ParList(), false),
              "TMURParWaves, TMURParGroups, TMURParGroups, TMURParPressTitles, TMURParPressInds, TMURParStats");

    // The media plan: indicators preset in order from those the survey has, a statistic
    // that hides nothing, its own tab.
    TMURWiz* plan = FindWizard(*Survey, TMURWizPressMediaPlan::MetaClass());
    EXPECT_EQ(IndIDs(plan->ParList()), "noi, cpi, coi, ar, grp, af, reach");
    EXPECT_EQ(IndIDs(FindWizard(*Survey, TMURWizPressPrices::MetaClass())->ParList()), "cpi, coi, grp, reach");
    EXPECT_EQ(StatsOf(plan->ParList())->HideRowsCols, 0);
    EXPECT_EQ(plan->GetGroupCaption(), "Press media-plan");
    EXPECT_EQ(FindWizard(*Survey, TMURWizPressRanking::MetaClass())->GetGroupCaption(), "Press readership analyses");
}

} // namespace

namespace {

// Scripts handed to wizard steps. Each "def subpar ... end;" block defines one sub-parameter, so a
// script with several blocks, such as AgeGroups, produces several columns or rows.
const std::string Wave1 = "def subpar list = w1; end;";
const std::string Titles3 = "def subpar list = gaz, tyg, dom; end;";
const std::string Men = "def subpar name = \"Men\"; expr = sex = male; end;";
const std::string Women = "def subpar name = \"Women\"; expr = sex = female; end;";
// The three groups don't overlap. Young joins two age codes and has to cover the same respondents
// as the 15 to 34 range the demo test applies to the age column.
const std::string AgeGroups = "def subpar name = \"Young\"; expr = agegrp = a15_24 or agegrp = a25_34; end;"
                              "def subpar name = \"Middle\"; expr = agegrp = a35_44 or agegrp = a45_59; end;"
                              "def subpar name = \"Old\"; expr = agegrp = a60p; end;";
// The first "end;" closes the indicator and the second the sub-parameter: Ind("spo") gives "def
// subpar def ind id = spo; end; end;".
std::string Ind(const std::string& id) { return "def subpar def ind id = " + id + "; end; end;"; }

// Throws instead of returning null, so callers can bind a reference straight away; the test
// framework reports the exception as a failure of that test. A null analysis, an index past the
// last child and a child that is not a table all end here.
TMURRepElemTable& TableAt(TMURRepElemAnalysis* analysis, int index)
{
    auto* table = analysis && analysis->ChildCount() > index ? dynamic_cast<TMURRepElemTable*>(analysis->GetChild(index)) : nullptr;
    if (!table)
        throw std::runtime_error("no table");
    return *table;
}

} // namespace

// The demo survey's decoded columns: weights, waves, sex, age and the spontaneous awareness
// mentions.
struct TPressColumns {
    // Reads everything once, at construction. A condition on a further column needs its name added
    // to this list, since the lookups go through at(), which throws for an unknown name.
    explicit TPressColumns(TMURSurvey& survey)
    {
        TMUBRecset* recset = survey.RecsetList()[0];
        N = static_cast<std::size_t>(recset->GetRecCount());
        for (const char* name : {"sex", "age", "spo_1", "spo_2", "spo_3", "weight"}) {
            TDynDoubleArr v(N);
            recset->ReadColumn(name, v);
            Cols[name] = v;
        }
        // A record with an undefined weight gets weight 0 and so adds nothing to either sum in
        // Share. The other columns keep their undefined values, and Is tests for them itself.
        for (double& x : Cols["weight"])
            if (!IsDefinedValue(x))
                x = 0;
        // Numbers the records by wave from 1, relying on the recset storing the waves one after
        // another: counts of 3 and 2 give 1, 1, 1, 2, 2. The conditions index this vector by
        // record, so it must be as long as the columns.
        for (int k = 0; k < survey.WaveList()->Count(); ++k)
            Wave.insert(Wave.end(), static_cast<std::size_t>(survey.WaveList()->GetItem(k)->RecCount(recset)), k + 1);
    }
    using TTest = std::function<bool(std::size_t)>;
    // A title's spontaneous awareness: one of the mentions holds its code.
    TTest Aware(int code) const
    {
        // The condition captures this object by pointer, so the TPressColumns must outlive every
        // condition made from it. A code found in more than one mention still counts the
        // respondent once.
        return [this, code](std::size_t i) {
            for (const char* c : {"spo_1", "spo_2", "spo_3"})
                if (Cols.at(c)[i] == code)
                    return true;
            return false;
        };
    }
    // Both bounds are inclusive, so equal bounds select a single code. The column name is kept as
    // a bare pointer and must outlive the condition; the callers pass literals.
    TTest Is(const char* column, double lo, double hi) const
    {
        return [this, column, lo, hi](std::size_t i) {
            const double v = Cols.at(column)[i];
            return IsDefinedValue(v) && v >= lo && v <= hi;
        };
    }
    // The weighted share of the base's records that meet the condition.
    double Share(const TTest& base, const TTest& cond) const
    {
        // Only records of the base count, in the numerator as well: with weights 2, 1 and 1 in the
        // base and only the first meeting the condition, the share is 2 / 4 = 0.5.
        double all = 0, in = 0;
        for (std::size_t i = 0; i < N; ++i)
            if (base(i)) {
                all += Cols.at("weight")[i];
                in += cond(i) ? Cols.at("weight")[i] : 0;
            }
        // The result is a fraction, not a percentage. A base without any weight gives 0 / 0, which
        // is not a number and fails a later EXPECT_NEAR instead of passing unnoticed.
        return in / all;
    }
    std::size_t N;
    std::map<std::string, TDynDoubleArr> Cols;
    std::vector<int> Wave;
};

// Every result cell holds a defined value.
void ExpectAllDefined(const TMURRepElemTable& t)
{
    // Starts past the label columns and rows. Positions without a stored result are skipped, so
    // this check alone does not prove that a cell was calculated.
    for (int c = t.FirstDataCol(); c < t.GetColCount(); ++c)
        for (int r = t.FirstDataRow(); r < t.GetRowCount(); ++r)
            if (t.StoredResult(c, r)) {
                // Finiteness is tested as well as definedness, so that an infinity or a
                // not-a-number result is caught too. The table is dumped on failure to show the
                // neighbouring cells.
                EXPECT_TRUE(IsDefinedValue(t.StoredCell(c, r).Value) && std::isfinite(t.StoredCell(c, r).Value))
                    << c << ", " << r << "\n" << DumpTable(t);
            }
}

TEST_F(WizPressDemo, AnalysesOnTheDemoSurvey)
{
    const TPressColumns d(*Survey);
    const auto wave1 = [&d](std::size_t i) { return d.Wave[i] == 1; };
    // Copies both conditions into the new one, so the combination stays usable after the
    // temporaries passed in are gone.
    const auto both = [](const TPressColumns::TTest& a, const TPressColumns::TTest& b) {
        return [a, b](std::size_t i) { return a(i) && b(i); };
    };
    // The codes under which the three titles appear in the mention columns; the order matches
    // Titles3.
    const auto gaz = d.Aware(1), tyg = d.Aware(4), dom = d.Aware(5);
    const auto male = d.Is("sex", 1, 1);
    const auto young = d.Is("age", 15, 34);
    const std::string spo = Ind("spo");

    struct TCase {
        const TMURWizClass* Class;
        // One entry per step, in the order of the wizard's step list. The comparison of two groups
        // therefore has five: waves, two groups, titles and indicators. An empty entry gives that
        // step no script.
        std::vector<TStep> Steps;
        const char* Placements;
        const char* Row;
        const char* Col;
        // Worked out from the raw columns while the table is set up, before any analysis is built,
        // so it owes nothing to the report code.
        double Expected;
    };
    // The two structure wizards share placements and the examined cell but not the base. If 100
    // respondents know the Gazette, 60 of them men, out of 150 men, the column version expects 60
    // / 100 = 0.6 and the row version 60 / 150 = 0.4. Co-readership likewise takes the row's title
    // as its base.
    const TCase cases[] = {
        {&TMURWizPressReadership::MetaClass(), {{Wave1}, {}, {Titles3}, {spo}},
         "layers: TMURParWaves, TMURParStats; cols: TMURParPressInds; rows: TMURParPressTitles",
         "Home and Garden", "Spontaneous awareness", d.Share(wave1, dom)},
        {&TMURWizPressRanking::MetaClass(), {{Wave1}, {}, {Titles3}, {spo}},
         "layers: TMURParWaves, TMURParStats; cols: TMURParPressInds; rows: TMURParPressTitles",
         "Opinion Weekly", "Spontaneous awareness", d.Share(wave1, tyg)},
        {&TMURWizPressCmpGroupsTwo::MetaClass(), {{Wave1}, {Men}, {Women}, {Titles3}, {spo}},
         "layers: TMURParWaves, TMURParPressInds, TMURParStats; cols: TMURParGroups; rows: TMURParPressTitles",
         "Daily Gazette", "Men", d.Share(both(wave1, male), gaz)},
        {&TMURWizPressCmpGroupsMany::MetaClass(), {{Wave1}, {AgeGroups}, {Titles3}, {spo}},
         "layers: TMURParWaves, TMURParPressInds, TMURParStats; cols: TMURParGroups; rows: TMURParPressTitles",
         "Daily Gazette", "Young", d.Share(both(wave1, young), gaz)},
        {&TMURWizPressStructureCol::MetaClass(), {{Wave1}, {}, {Titles3}, {"list = sex;"}, {spo}},
         "layers: TMURParWaves, TMURParPressInds, TMURParStats; cols: TMURParPressTitles; rows: TMURParDefQuestions",
         "male", "Daily Gazette", d.Share(both(wave1, gaz), male)},
        {&TMURWizPressStructureRow::MetaClass(), {{Wave1}, {}, {Titles3}, {"list = sex;"}, {spo}},
         "layers: TMURParWaves, TMURParPressInds, TMURParStats; cols: TMURParPressTitles; rows: TMURParDefQuestions",
         "male", "Daily Gazette", d.Share(both(wave1, male), gaz)},
        {&TMURWizPressCoreadership::MetaClass(), {{Wave1}, {}, {Titles3}, {spo}},
         "layers: TMURParWaves, TMURParPressInds, TMURParStats; cols: TMURParPressTitles; rows: TMURParPressTitles",
         "Opinion Weekly", "Daily Gazette", d.Share(both(wave1, tyg), gaz)},
        {&TMURWizPressCmpWaves::MetaClass(), {{"def subpar list = w1; end; def subpar list = w2; end;"}, {}, {Titles3}, {spo}},
         "layers: TMURParPressInds, TMURParStats; cols: TMURParWaves; rows: TMURParPressTitles",
         "Home and Garden", "Wave 2 (Jul-Dec 2024)", d.Share([&d](std::size_t i) { return d.Wave[i] == 2; }, dom)},
        // A moving average by 2 over the two waves: one window pooling every respondent.
        {&TMURWizPressReadership::MetaClass(), {{"def subpar all = 1; rolled = 2; end;"}, {}, {Titles3}, {spo}},
         "layers: TMURParWaves, TMURParStats; cols: TMURParPressInds; rows: TMURParPressTitles",
         "Home and Garden", "Spontaneous awareness", d.Share([](std::size_t) { return true; }, dom)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Class->Name);
        // The table belongs to the analysis just built, so the reference is used only within this
        // turn of the loop. TableAt also catches a failed build.
        TMURRepElemTable& t = TableAt(Build(*c.Class, c.Steps), 0);
        EXPECT_EQ(Placements(t), c.Placements);
        ExpectAllDefined(t);
        EXPECT_NEAR(CellValue(t, c.Row, c.Col), c.Expected, 1e-9);
        // Goes through the four combinations of the two flags. Only the first pair spells out its
        // type; the others take theirs from it.
        for (const auto& [rows, cols] : {std::pair{false, false}, {true, false}, {false, true}, {true, true}})
            ExpectCalculationEqualsCellsOneByOne(t, rows, cols);
    }
}

// Beside an indicator that uses weekdays the titles are shown by day: a weekly has only its
// day's line, and the sub-total carries every publication day. No weekday was chosen there,
// so awareness is counted as on the whole title; a daily's day line stays not computable.
TEST_F(WizPressDemo, AwarenessOfWeekliesAndTheSubTotalBesideReadershipByDay)
{
    const TPressColumns d(*Survey);
    const auto wave1 = [&d](std::size_t i) { return d.Wave[i] == 1; };
    const auto gaz = d.Aware(1), tyg = d.Aware(4), dom = d.Aware(5);
    // The sub-total counts a respondent once however many of the titles they know, so its share is
    // not the sum of the titles' shares.
    const auto any = [&](std::size_t i) { return gaz(i) || tyg(i) || dom(i); };
    // The sub-total is switched on for the whole titles parameter, ahead of its sub-parameter. The
    // second indicator, ar, is there only to bring in the split by day; the assertions read the
    // awareness column.
    TMURRepElemTable& t = TableAt(Build(TMURWizPressReadership::MetaClass(),
                                        {{Wave1}, {}, {"subTotal = 1; " + Titles3},
                                         {"def subpar def ind id = spo; end; def ind id = ar; end; end;"}}),
                                  0);
    const struct {
        const char* Row;
        std::function<bool(std::size_t)> Aware; // none: not computable
    } cases[] = {
        {"Sub-total", any},
        {"Daily Gazette", gaz},
        {"Daily Gazette (Mon)", nullptr},
        {"Opinion Weekly (Mon)", tyg},
        {"Home and Garden (Thu)", dom},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Row);
        const double value = CellValue(t, c.Row, "Spontaneous awareness");
        // An empty function converts to false, which turns the null entry into a check that the
        // cell is undefined. Comparing by distance would not do there, as there is no expected
        // number.
        if (c.Aware)
            EXPECT_NEAR(value, d.Share(wave1, c.Aware), 1e-9);
        else
            EXPECT_FALSE(IsDefinedValue(value)) << value;
    }
}

TEST_F(WizPressDemo, MediaPlanTablesWithTheSubTotal)
{
    // Six steps: waves, groups, titles, prices, insertions and indicators. The empty last entry
    // leaves the indicators without a script, and only the insertion in dom names its day.
    TMURRepElemAnalysis* a = Build(TMURWizPressMediaPlan::MetaClass(),
                                   {{Wave1},
                                    {},
                                    {Titles3},
                                    {},
                                    {"def subpar def inserts objectID = gaz; noi = 1; end; def inserts objectID = tyg; "
                                     "noi = 1; end; def inserts objectID = dom; noi = 1; day = thu; end; end;"},
                                    {}});
    ASSERT_NE(a, nullptr);
    // The loop below pairs titles and placements with the children by position, so the number of
    // tables is settled first.
    ASSERT_EQ(a->ChildCount(), 3);
    const char* titles[] = {"Media-plan table", "Media-plan comparison", "Media-plan indicators"};
    // The price lists, empty without a global price list, are deleted.
    const char* placements[] = {
        "layers: TMURParWaves, TMURParPressInds, TMURParStats; cols: TMURParInsertsPress; rows: TMURParPressTitles",
        "layers: TMURParWaves, TMURParPressTitles, TMURParStats; cols: TMURParInsertsPress; rows: TMURParPressInds",
        "layers: TMURParWaves, TMURParInsertsPress, TMURParStats; cols: TMURParPressInds; rows: TMURParPressTitles"};
    for (int k = 0; k < 3; ++k) {
        TMURRepElemTable& t = TableAt(a, k);
        EXPECT_EQ(t.Title(), titles[k]);
        EXPECT_EQ(Placements(t), placements[k]);
        for (const auto& [rows, cols] : {std::pair{false, false}, {true, false}, {false, true}, {true, true}})
            ExpectCalculationEqualsCellsOneByOne(t, rows, cols);
    }
    // Titles3 says nothing about a sub-total, so finding it switched on here shows that it comes
    // from the media-plan wizard and not from the script.
    const TMURPar* par = a->ParList().FindNthOfClass(TMURParPressTitles::MetaClass(), false, 0);
    ASSERT_NE(par, nullptr);
    EXPECT_TRUE(par->SubTotal);
}

// Readership and mean indicators by title and region, calculated the way a window calculates
// them: the margin lines carry no title element, and their cells still get their records.
TEST_F(WizPressDemo, ReadershipByTitleAndRegionCalculatesAsItsCellsOneByOne)
{
    // The first element is spelled out as std::string so that the list is one of strings; a bare
    // literal beside the results of Ind would not give a common type.
    for (const std::string& inds :
         {std::string("def subpar def ind id = rr; parameters = every; end; end;"), Ind("ar"), Ind("grp"), Ind("reach")}) {
        SCOPED_TRACE(inds);
        // Each indicator gets a freshly built analysis, so the region added below does not pile up
        // from one turn to the next.
        TMURRepElemTable& t = TableAt(Build(TMURWizPressReadership::MetaClass(), {{Wave1}, {}, {Titles3}, {inds}}), 0);
        auto region = std::make_unique<TMURParDefQuestions>(Survey.get());
        region->Questions.push_back(Survey->Data()->FindQuestion("region", false));
        // The analysis's parameter list takes ownership first, and the table is then given the
        // pointer that AddPar returns. After the move the local region is null and must not be
        // used.
        t.AddRowParam(t.GetAnalysis()->ParList().AddPar(std::move(region)), false);
        for (const auto& [rows, cols] : {std::pair{false, false}, {true, false}, {false, true}, {true, true}})
            ExpectCalculationEqualsCellsOneByOne(t, rows, cols);
    }
}

// A title moved into the layers makes the layer its readers by each column's indicator: a
// readership column after a spontaneous-awareness column is computed over all respondents of
// the region, not over those aware of the title.
TEST_F(WizPressDemo, TitleInTheLayersWithSeveralIndicatorsCalculatesAsItsCellsOneByOne)
{
    // Runs both orders, with the readership indicator after awareness and before it, so a base
    // left over from the preceding column would show in one of them.
    for (const char* inds : {"def subpar def ind id = spo; end; def ind id = ar; end; def ind id = reach; end; end;",
                             "def subpar def ind id = ar; end; def ind id = spo; end; end;"}) {
        SCOPED_TRACE(inds);
        TMURRepElemAnalysis* a =
            Build(TMURWizPressReadership::MetaClass(), {{Wave1}, {}, {"def subpar list = gaz; end;"}, {inds}});
        TMURRepElemTable& t = TableAt(a, 0);
        TMURPar* titles = t.RowParams().GetPar(0);
        // Confirms that the first row parameter really is the titles before it is taken out; a
        // changed default placement stops the test here.
        ASSERT_NE(dynamic_cast<TMURParPressTitles*>(titles), nullptr);
        // Taken off the rows before it goes into the layers. The pointer is used again right
        // after, so this relies on the row list only referring to the parameter while the analysis
        // keeps it.
        t.RowParams().Delete(0);
        t.AddLayerParam(titles, false);
        auto region = std::make_unique<TMURParDefQuestions>(Survey.get());
        region->Questions.push_back(Survey->Data()->FindQuestion("region", false));
        t.AddRowParam(a->ParList().AddPar(std::move(region)), false);
        for (const auto& [rows, cols] : {std::pair{false, false}, {true, true}})
            ExpectCalculationEqualsCellsOneByOne(t, rows, cols);
    }
}

// The wizard list of a small survey with a press module, one wave and no cost or reach
// indicator.
class WizPressSmall : public TWizSurveyTest {};

TEST_F(WizPressSmall, OneWaveAndPresetIndicatorsTheSurveyLacks)
{
    auto survey = Open(CatalogueSurvey({true, false, false}, 1, false, "general, press"));
    // The wizard list is read only after AfterOpen has succeeded; the messages are printed if it
    // has not.
    ASSERT_TRUE(survey->AfterOpen()) << DumpMsgs(Messages);
    ASSERT_NE(survey->WizList(), nullptr);
    // With a single wave there is nothing to compare, so the wave comparison must not be offered.
    EXPECT_EQ(FindWizard(*survey, TMURWizPressCmpWaves::MetaClass()), nullptr);
    int press = 0;
    for (int i = 0; i < survey->WizList()->Count(); ++i) {
        TMURWiz* wiz = survey->WizList()->GetItem(i);
        // The survey also has a general module, so wizards that are not press wizards are left out
        // of the count and of the waves check.
        if (!dynamic_cast<TMURWizPress*>(wiz))
            continue;
        ++press;
        EXPECT_EQ(wiz->ParList().FindNthOfClass(TMURParWaves::MetaClass(), false, 0), nullptr) << wiz->WizClass().Name;
    }
    // The demo survey's tests use eleven press wizards: ten in the parameter table and the one for
    // two target groups. Without the wave comparison ten remain. A new press wizard that this
    // small survey can offer changes the number.
    EXPECT_EQ(press, 10);
    // Of the media plan's preset indicators the survey has only the readership.
    TMURWiz* plan = FindWizard(*survey, TMURWizPressMediaPlan::MetaClass());
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(IndIDs(plan->ParList()), "ar");
}

TEST_F(WizPressDemo, ReadershipAlphabeticalRankingByTheFirstIndicator)
{
    // Joins the texts of column 1 from the first data row to the last visible one, so the
    // comparison covers the order of the titles and also a missing or extra row.
    const auto labels = [](const TMURRepElemTable& t) {
        std::string s;
        for (int r = t.FirstDataRow(); r < t.GetVisibleRowCount(); ++r)
            s += (s.empty() ? "" : "|") + t.GetCellText(1, r);
        return s;
    };
    // Awareness: gaz 39.2, kur 18.9, spt 29.8; readership: gaz 25.2, kur 14.4, spt 15.8.
    const std::string titles = "def subpar list = kur, spt, gaz; end;";
    // Sport Today and Southern Courier tell the two wizards apart: by name "Southern" comes before
    // "Sport", while by awareness 29.8 comes before 18.9. The last case adds a second indicator
    // and expects the same order, as the first one decides.
    struct TCase {
        const TMURWizClass* Class;
        std::string Inds;
        const char* Rows;
    } cases[] = {
        {&TMURWizPressReadership::MetaClass(), Ind("spo"), "Daily Gazette|Southern Courier|Sport Today"},
        {&TMURWizPressRanking::MetaClass(), Ind("spo"), "Daily Gazette|Sport Today|Southern Courier"},
        {&TMURWizPressRanking::MetaClass(), "def subpar def ind id = spo; end; def ind id = tom; end; end;",
         "Daily Gazette|Sport Today|Southern Courier"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Class->Name + " " + c.Inds);
        TMURRepElemTable& t = TableAt(Build(*c.Class, {{Wave1}, {}, {titles}, {c.Inds}}), 0);
        EXPECT_EQ(labels(t), c.Rows);
    }
}

TEST_F(WizPressDemo, CoreadershipPairsWithFullDiagonal)
{
    TMURRepElemTable& t = TableAt(Build(TMURWizPressCoreadership::MetaClass(), {{Wave1}, {}, {Titles3}, {Ind("spo")}}), 0);
    // On the diagonal the base and the condition are the same title, so everyone in the base meets
    // the condition and the share is 1. The tolerance leaves room for rounding only.
    for (const char* title : {"Daily Gazette", "Opinion Weekly", "Home and Garden"})
        EXPECT_NEAR(CellValue(t, title, title), 1.0, 1e-12) << title;
}

TEST_F(WizPressDemo, MediaPlanSubTotalReachAndFrequency)
{
    TMURRepElemAnalysis* a = Build(TMURWizPressMediaPlan::MetaClass(),
                                   {{Wave1},
                                    {},
                                    {Titles3},
                                    {},
                                    {"def subpar def inserts objectID = gaz; noi = 1; end; def inserts objectID = tyg; "
                                     "noi = 1; end; def inserts objectID = dom; noi = 1; day = thu; end; end;"},
                                    {}});
    // The third table has the indicators in its columns and the titles in its rows, which is what
    // the lookups by "Sub-total" and an indicator's name need.
    const TMURRepElemTable& t = TableAt(a, 2);

    // One insertion each: the chance of a contact with any, and the contacts expected, per
    // respondent from the reading probabilities of the insertions' days.
    TMUBRecset* recset = Survey->RecsetList()[0];
    const auto n = static_cast<std::size_t>(recset->GetRecCount());
    const auto column = [&](const char* name) {
        TDynDoubleArr v(n);
        recset->ReadColumn(name, v);
        // Undefined and negative entries become 0: as a weight they drop the respondent from the
        // weighted sums, as a reading probability they mean no chance of a contact.
        for (double& x : v)
            if (!IsDefinedValue(x) || x < 0)
                x = 0;
        return v;
    };
    const TDynDoubleArr w = column("weight");
    // One column per insertion, picked by title and day. The Thursday column goes with the day
    // given in the script for dom; the other two insertions name no day and are expected on
    // Monday.
    const TDynDoubleArr p[] = {column("ard_mon_gaz"), column("ard_mon_tyg"), column("ard_thu_dom")};
    // The first wave's records are taken as the leading ones of the recset, the same wave order
    // that TPressColumns relies on.
    const auto wave1 = static_cast<std::size_t>(Survey->WaveList()->GetItem(0)->RecCount(recset));
    // The average frequency counts respondents unweighted, as the contact engine does.
    double all = 0, reached = 0, reachedN = 0, contacts = 0;
    for (std::size_t i = 0; i < wave1; ++i) {
        // Treats the insertions as independent. With probabilities 0.5, 0.2 and 0 the chance of no
        // contact is 0.5 * 0.8 * 1 = 0.4, so the chance of at least one is 0.6 and the expected
        // number of contacts is 0.7.
        double none = 1, sum = 0;
        for (const auto& col : p) {
            none *= 1 - col[i];
            sum += col[i];
        }
        all += w[i];
        reached += w[i] * (1 - none);
        // Kept apart from the weighted sum above, because the frequency divides by it. Dividing
        // unweighted contacts by the weighted reach would mix two scales.
        reachedN += 1 - none;
        contacts += sum;
    }
    EXPECT_NEAR(CellValue(t, "Sub-total", "Reach"), reached / all, 1e-6);
    // Contacts per person reached: the respondent with 0.7 expected contacts and a 0.6 chance of
    // any would alone give about 1.17.
    EXPECT_NEAR(CellValue(t, "Sub-total", "Average frequency"), contacts / reachedN, 1e-6);
    // A count of insertions, one in each of three titles, so no tolerance is allowed.
    EXPECT_NEAR(CellValue(t, "Sub-total", "Number of insertions"), 3, 0);
}

// The optimiser presets the limits of the definition's targets on the sub-total's cost and
// reach Limit cells; a limit the definition refuses leaves its cell's text alone.
TEST_F(WizPressDemo, OptimiserPresetsTheSubTotalLimits)
{
    struct TCase {
        const char* Name;
        // A negative target means none. A target on one side turns the other into the goal: a
        // minimum reach makes the cost cell read "min", and a maximum budget makes the reach cell
        // read "max".
        double MinReach;
        double MaxBudget;
        bool DropCost;
        const char* Cost;  // the cost cell's text; null: no limit
        const char* Reach; // the reach cell's text; null: no limit
    } cases[] = {
        {"minimum reach", 40, -1, false, "min", ">= 40"},
        {"budget", -1, 5000, false, "<= 5000", "max"},
        // Every digit of the budget and the reach is kept.
        {"large budget", -1, 1234567, false, "<= 1234567", "max"},
        {"fractional reach", 33.3333333, -1, false, "min", ">= 33.3333333"},
        {"neither", -1, -1, false, nullptr, nullptr},
        // ">= inf" is refused (with an error box): the reach cell keeps its own text.
        {"refused limit", std::numeric_limits<double>::infinity(), -1, false, "min", nullptr},
        // Last: the wizard keeps the indicators chosen for the runs after it.
        {"no cost indicator", 40, -1, true, nullptr, ">= 40"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Applied to the parameter of the last step in place of a script, so the targets are set
        // before the analysis is built from them. The unchecked cast holds as long as that step is
        // the optimiser definition's.
        const auto targets = [&c](TMURPar& par) {
            auto& def = static_cast<TMURParDefOpt&>(par);
            def.PresetMinReach = c.MinReach;
            def.PresetMaxBudget = c.MaxBudget;
        };
        const auto inds = [&c](TMURPar& par) {
            if (!c.DropCost)
                return;
            TMURSubPar& sub = *static_cast<TMURParPressInds&>(par).SubPars().GetSubPar(0);
            // Runs backwards because deleting an element moves the later ones down; going forwards
            // would skip the one after each deletion.
            for (int i = sub.Elems().Count() - 1; i >= 0; --i)
                if (static_cast<TMURSubElemPressInd*>(sub.Elems().GetElem(i))->Ind->ID == "coi")
                    sub.Elems().Delete(i);
        };
        TQORScriptedPrompt prompt;
        // Installed for one case only, so an answer left over from one case cannot serve the next.
        TQORScopedPrompt scoped(prompt);
        // The answer is queued only for the case that expects the error box. Together with the
        // check that none remain, this proves that the box really came up.
        if (std::string(c.Name) == "refused limit")
            prompt.Answer(QORIdOK, "Invalid limit specification.");
        // The insertions have no step here, so the fifth entry belongs to the indicators and the
        // sixth to the optimiser definition.
        TMURRepElemAnalysis* a =
            Build(TMURWizPressMediaPlanOpt::MetaClass(), {{Wave1}, {}, {Titles3}, {}, {"", inds}, {"", targets}});
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(prompt.Remaining(), 0u);
        TMURRepElemTable& t = TableAt(a, 0);
        auto* def = dynamic_cast<TMURParDefOpt*>(a->ParList().FindNthOfClass(TMURParDefOpt::MetaClass(), true, 0));
        ASSERT_NE(def, nullptr);

        // Every cell with a limit: the sub-total row, cost or reach, showing the limit.
        // No cell shows a limit the definition refused.
        for (int col = 1; col < t.GetVisibleColCount(); ++col)
            for (int r = 1; r < t.GetVisibleRowCount(); ++r)
                EXPECT_EQ(t.GetCellText(col, r).find("inf"), std::string::npos) << col << ", " << r;
        // Counted because the checks inside the loop run only for cells that are found: without
        // the total, a table with no limit cells at all would pass.
        int limits = 0;
        for (int col = 1; col < t.GetVisibleColCount(); ++col)
            for (int r = 1; r < t.GetVisibleRowCount(); ++r) {
                auto* cell = dynamic_cast<TMURRes*>(t.GetCellObject(col, r));
                if (!cell)
                    continue;
                // Limit cells only: the Value cells of the same title and indicator share the
                // criterion.
                bool limitCell = false;
                for (int k = 0; k < cell->ColElems().Count(); ++k) {
                    const TMURResElem* e = cell->ColElems().Item(k);
                    // Follows references to the element they finally stand for, since the type
                    // test below would not recognise a reference.
                    while (auto* ref = dynamic_cast<const TMURResElemRef*>(e))
                        e = ref->Target();
                    // Once one column element qualifies the flag stays set, whatever elements
                    // follow. Index 1 is the Limit column, which sets it apart from the Value
                    // column.
                    limitCell = limitCell || (dynamic_cast<const TMURResElemOpt*>(e) && e->GetIndex() == 1);
                }
                TMUROptElem* limit = def->FindLimit(cell->ColElems(), cell->RowElems());
                if (!limit || !limitCell)
                    continue;
                ++limits;
                const TMUZMediaInd* ind = limit->Selector ? limit->Selector->GetPressIndicator() : nullptr;
                ASSERT_NE(ind, nullptr);
                // Only cost and reach may carry a limit. Any other indicator, or one for which the
                // case expects no limit, gives null and fails on the next line.
                const char* expected = ind->GetID() == "coi" ? c.Cost : ind->GetID() == "reach" ? c.Reach : nullptr;
                ASSERT_NE(expected, nullptr) << ind->GetID();
                std::string text = t.GetCellText(col, r);
                // Trailing blanks in the cell's text are dropped so that only the limit itself is
                // compared; the criterion's own text is compared as it stands.
                while (!text.empty() && text.back() == ' ')
                    text.pop_back();
                EXPECT_EQ(text, expected) << ind->GetID();
                EXPECT_EQ(limit->GetText(), expected);
                // The column just before the data holds the row's label, which shows that the
                // limit sits on the sub-total and not on a single title.
                EXPECT_EQ(t.GetCellText(t.FirstDataCol() - 1, r), "Sub-total");
            }
        // One cell for each expected text: the minimum reach case needs two, the case without a
        // cost indicator one, and the case with neither target none.
        EXPECT_EQ(limits, (c.Cost ? 1 : 0) + (c.Reach ? 1 : 0));
    }
}
