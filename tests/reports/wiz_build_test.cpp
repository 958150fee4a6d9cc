// Analyses built by the general wizards on the demo survey with scripted steps: the placements
// of their parameters and the computed figures against a direct weighted pass over the
// decoded columns; the run outcomes; the sort steps.
#include "demo_pass.h"
#include "wiz_fixture.h"

#include "datakit/undefined_values.h"
#include "datakit/weights.h"
#include "demo_survey/demo_survey.h"
#include "parameters/analysis_recsets.h"
#include "parameters/question_par.h"
#include "parameters/stats_par.h"
#include "parameters/target_groups.h"
#include "parameters/waves_par.h"
#include "reports/rep_analysis.h"
#include "reports/rep_table.h"
#include "reports/wiz_general.h"
#include "reports/wiz_steps.h"
#include "results/res_cell.h"
#include "results/res_sort.h"
#include "results/selectors.h"
#include "support/msg_dump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

namespace {

// Adds nothing to the demo fixture: it gives the tests that need no expected figures their own
// suite, so they skip the column decoding done in WizBuildFigures::SetUp.
class WizBuild : public TWizDemoTest {};

// The waves parameter is the first step of the wizards run here, so this body stands first in
// their scripts.
const std::string Wave1 = "def subpar list = w1; end;";

// "layers: A, B; cols: C; rows: D" with the placed parameters' captions.
std::string Placements(const TMURRepElemTable& t)
{
    return PlacedPars(t, [](const TMURPar& par) { return par.GetLongCaption(); });
}

// Throws instead of returning null, because the callers bind the result to a reference at once;
// the test framework reports the exception as a failure of that test.
TMURRepElemTable& FirstTable(TMURRepElemAnalysis* analysis)
{
    // The order of the conditions matters: a null analysis or one without children never reaches
    // GetChild(0). A first child of another class ends as null through the dynamic_cast.
    auto* table = analysis && analysis->ChildCount() > 0 ? dynamic_cast<TMURRepElemTable*>(analysis->GetChild(0)) : nullptr;
    if (!table)
        throw std::runtime_error("no table");
    return *table;
}

const std::string Men = "def subpar name = \"Men\"; expr = sex = male; end;";
const std::string Women = "def subpar name = \"Women\"; expr = sex = female; end;";
// Adjacent literals join into one body with three groups. Each merges whole age classes, so
// "Middle" covers 35 to 59 years; CompareTargetGroups relies on these limits.
const std::string AgeGroups = "def subpar name = \"Young\"; expr = agegrp = a15_24 or agegrp = a25_34; end;"
                              "def subpar name = \"Middle\"; expr = agegrp = a35_44 or agegrp = a45_59; end;"
                              "def subpar name = \"Old\"; expr = agegrp = a60p; end;";

// Holds the expected side of the comparisons: each map goes from a label as the table prints it to
// the condition that selects its records. The tests combine these maps into the rows and columns
// of a TExpectedTable.
class WizBuildFigures : public WizBuild {
protected:
    void SetUp() override
    {
        WizBuild::SetUp();
        // The base SetUp has to run first, since the columns are read from the survey it provides.
        D = std::make_unique<TDemoColumns>(*Survey);
        // Captures the fixture, not the columns, so D is looked up at each call and must be alive
        // then.
        Wave1Only = [this](std::size_t i) { return D->Wave[i] == 1; };
        Sex = {{"male", D->Code("sex", 1)}, {"female", D->Code("sex", 2)}};
        // The wizards are given the grouped question agegrp, while these lines go back to the age
        // in years, so the grouping is checked as well. The last class is open at the top, hence
        // the huge upper limit.
        Age = {{"15-24", D->Range("age", 15, 24)}, {"25-34", D->Range("age", 25, 34)},
               {"35-44", D->Range("age", 35, 44)}, {"45-59", D->Range("age", 45, 59)},
               {"60+", D->Range("age", 60, 1e300)}};
        const char* regions[] = {"North", "South", "East", "West", "Centre"};
        // Codes start at 1 and the array at 0: code 3 belongs to regions[2], "East".
        for (int k = 1; k <= 5; ++k)
            Region[regions[k - 1]] = D->Code("region", k);
        const char* educ[] = {"primary", "vocational", "secondary", "higher"};
        for (int k = 1; k <= 4; ++k)
            Educ[educ[k - 1]] = D->Code("educ", k);
    }
    // The first map is taken by value and serves as the result. On an equal label insert keeps the
    // entry of the first map, so the two label sets must not overlap, as with sexes and age
    // classes.
    static std::map<std::string, TLine> Join(std::map<std::string, TLine> a, const std::map<std::string, TLine>& b)
    {
        a.insert(b.begin(), b.end());
        return a;
    }

    // A pointer because the columns can only be created in SetUp, once the survey exists.
    std::unique_ptr<TDemoColumns> D;
    std::function<bool(std::size_t)> Wave1Only;
    std::map<std::string, TLine> Sex, Age, Region, Educ;
};

TEST_F(WizBuildFigures, Frequencies)
{
    // A script has one entry per step, in the order of the wizard's parameters: waves, target
    // groups, questions. An empty entry leaves its step as it stands, and the statistics step,
    // left out here, keeps its defaults.
    TMURRepElemTable& t = FirstTable(Build(TMURWizGenTable1D::MetaClass(), {{Wave1}, {}, {"list = sex, agegrp;"}}));
    EXPECT_EQ(Placements(t), "layers: Waves; cols: Statistics; rows: Questions");
    TExpectedTable e{*D, Wave1Only, Join(Sex, Age), {{"CntW", {}}, {"Col %", {}}}, {}};
    // A line without a condition takes in the whole base, here all records of wave 1.
    e.Rows["Total"] = {};
    // In the percent column the Total row shows the base of the column and not 100 percent, so
    // that one cell needs its own kind of figure.
    e.Show = [](const std::string& row, const std::string& col) {
        return col == "CntW" ? TShow::CntW : row == "Total" ? TShow::ColN : TShow::PctCol;
    };
    // Check returns how many cells it compared, so missing cells cannot pass unnoticed: 2 sexes, 5
    // age classes and Total make 8 rows, times 2 statistics.
    EXPECT_EQ(e.Check(t), 2 * 8);
}

TEST_F(WizBuildFigures, CrossTabs)
{
    // The statistics lie in the layers, showing the first: row percents.
    TMURRepElemTable& t =
        FirstTable(Build(TMURWizGenTable2D::MetaClass(), {{Wave1}, {}, {"list = region;"}, {"list = educ;"}}));
    // The first question step (region) lands in the columns and the second (educ) in the rows; the
    // expected table below takes its rows and columns accordingly.
    EXPECT_EQ(Placements(t), "layers: Waves, Statistics; cols: Questions 1; rows: Questions 2");
    TExpectedTable e{*D, Wave1Only, Educ, Region, {}};
    e.Rows["Total"] = {};
    e.Cols[""] = {}; // the margin column under its merged "N =" label
    e.Show = [](const std::string&, const std::string& col) { return col.empty() ? TShow::RowN : TShow::PctRow; };
    // 5 regions and the margin make 6 columns; 4 education levels and Total make 5 rows.
    EXPECT_EQ(e.Check(t), 6 * 5);

    // A second run starts from the first run's choices. With the rows step emptied, its
    // parameter goes and only the columns remain.
    const auto clear = [](TMURPar& par) { static_cast<TMURParDefQuestions&>(par).Questions.clear(); };
    // The empty entries keep wave 1 and region from the run above. With a single question
    // parameter left, its caption also loses the number: "Questions 1" becomes "Questions".
    TMURRepElemTable& cols = FirstTable(Build(TMURWizGenTable2D::MetaClass(), {{}, {}, {}, {"", clear}}));
    EXPECT_EQ(Placements(cols), "layers: Waves, Statistics; cols: Questions; rows: ");
    // The single row left has no label and no condition, so each region's row percent is its share
    // of the whole wave. Columns and Show carry over from the first table, giving 5 regions plus
    // the margin.
    e.Rows = {{"", {}}};
    EXPECT_EQ(e.Check(cols), 6);
}

TEST_F(WizBuildFigures, CrossTabsAndMeans)
{
    // The statistics step leaves the records without education out of the bases.
    const auto exclude = [](TMURPar& par) { static_cast<TMURParStats&>(par).ExcludeSysMis = true; };
    TMURRepElemTable& t = FirstTable(
        Build(TMURWizGenCrossBann::MetaClass(), {{Wave1}, {}, {"list = educ;"}, {"list = region;"}, {"", exclude}}));
    EXPECT_EQ(Placements(t), "layers: Waves; cols: Statistics, Questions 1; rows: Questions 2");
    // Rows and columns are swapped against CrossTabs: this wizard puts its first question step,
    // educ, in the columns too, but the bases now lack the records with missing answers.
    TExpectedTable e{*D, Wave1Only, Region, Educ, {}};
    e.ExcludeMissing = true;
    e.Rows["Total"] = {};
    e.Cols[""] = {}; // the margin column under its merged "N =" label
    e.Show = [](const std::string&, const std::string& col) { return col.empty() ? TShow::RowN : TShow::PctRow; };
    // The row percents of education by region. The mean column holds the row means; an
    // ordinal question's responses carry no mean (its column group has no codes, "[--]"), so
    // every mean there is not computable.
    e.SkipCols = {"[--]"};
    // 5 regions and Total make 6 rows; 4 education levels and the margin make 5 columns. The
    // skipped mean column is examined by the loop below.
    EXPECT_EQ(e.Check(t), 6 * 5);
    int means = 0;
    for (int r = t.FirstDataRow(); r < t.GetRowCount(); ++r) {
        // The mean is the last stored column. Cells there may have no result or no statistic, so
        // both pointers are tested before the class is compared.
        const TMURRes* res = t.StoredResult(t.GetColCount() - 1, r);
        if (res && res->Stat && &res->Stat->ClassType() == &TMUZStatMeanRow::Class()) {
            ++means;
            EXPECT_TRUE(res->NotComputable) << r;
        }
    }
    // One mean per region and one for Total. Without this count the loop would also pass if it met
    // no mean cell at all.
    EXPECT_EQ(means, 6);

    // TV hours, a numeric question of the interval scale: the mean column holds each region's
    // weighted mean of the hours, over the wave's records that have both answers.
    // The second run starts from the first run's choices: the question steps are set anew.
    const auto only = [this](const char* id) {
        // Assigns the list instead of adding to it, so the question kept from the first run is
        // replaced. The captured id is a bare pointer, which is fine for the string literals
        // passed below.
        return [this, id](TMURPar& par) {
            static_cast<TMURParDefQuestions&>(par).Questions = {Survey->Data()->FindQuestion(id, false)};
        };
    };
    TMURRepElemTable& hours = FirstTable(Build(TMURWizGenCrossBann::MetaClass(),
                                               {{}, {}, {"", only("tvhours")}, {"", only("region")}, {"", exclude}}));
    TDynDoubleArr tv(D->N);
    D->Recset->ReadColumn("tvhours", tv);
    // Weighted mean, the sum of hours times weight over the sum of weights: 2 hours with weight 1
    // and 4 hours with weight 3 give 14 / 4 = 3.5. Records without a region are left out to match
    // the exclusion set in the statistics step.
    const auto meanOf = [&](const std::function<bool(std::size_t)>& in) {
        double sumX = 0, sumW = 0;
        for (std::size_t i = 0; i < D->N; ++i)
            if (D->Wave[i] == 1 && in(i) && IsDefinedValue(tv[i]) && D->Defined("region", i)) {
                sumX += tv[i] * D->W[i];
                sumW += D->W[i];
            }
        return sumX / sumW;
    };
    int checked = 0;
    for (int r = hours.FirstDataRow(); r < hours.GetRowCount(); ++r) {
        const TMURRes* res = hours.StoredResult(hours.GetColCount() - 1, r);
        if (!res || !res->Stat || &res->Stat->ClassType() != &TMUZStatMeanRow::Class())
            continue;
        // The row label stands in the last column before the data.
        const std::string label = hours.StoredCell(hours.FirstDataCol() - 1, r).Text;
        const auto region = Region.find(label);
        // An unknown label is reported and skipped, because the lookup for the expected value
        // would otherwise go through the end iterator.
        if (label != "Total" && region == Region.end()) {
            ADD_FAILURE() << "row " << label;
            continue;
        }
        const double expected = label == "Total" ? meanOf([](std::size_t) { return true; }) : meanOf(region->second.In);
        // The tolerance is relative for means above 1 and absolute below: an expected 2.5 allows
        // 2.5e-9, an expected 0.2 allows 1e-9.
        EXPECT_NEAR(res->Value, expected, 1e-9 * std::max(1.0, std::fabs(expected))) << label;
        ++checked;
    }
    EXPECT_EQ(checked, 6);
}

TEST_F(WizBuildFigures, CompareWaves)
{
    TMURRepElemTable& t = FirstTable(Build(TMURWizGenCmpWaves::MetaClass(),
                                           {{"def subpar list = w1; end; def subpar list = w2; end;"}, {}, {"list = agegrp;"}}));
    EXPECT_EQ(Placements(t), "layers: Statistics; cols: Waves; rows: Questions");
    // No wave filter in the base here: the waves are the columns, and Total spans both of them.
    TExpectedTable e{*D, [](std::size_t) { return true; }, Age, {}, {}};
    e.Rows["N ="] = {};
    e.Cols["Total"] = {};
    // Column labels come from the survey's own wave names, while the records are picked by wave
    // number. The empty second member means the line is tied to no question column.
    e.Cols[Survey->WaveList()->GetItem(0)->GetName()] = {[this](std::size_t i) { return D->Wave[i] == 1; }, ""};
    e.Cols[Survey->WaveList()->GetItem(1)->GetName()] = {[this](std::size_t i) { return D->Wave[i] == 2; }, ""};
    e.Show = [](const std::string& row, const std::string&) { return row == "N =" ? TShow::ColN : TShow::PctCol; };
    // 5 age classes and the "N =" row, times Total and two waves.
    EXPECT_EQ(e.Check(t), 6 * 3);
}

TEST_F(WizBuildFigures, CompareTwoTargetGroups)
{
    TMURRepElemTable& t =
        FirstTable(Build(TMURWizGenCmpGroupsTwo::MetaClass(), {{Wave1}, {Men}, {Women}, {"list = agegrp;"}}));
    EXPECT_EQ(Placements(t), "layers: Waves, Statistics; cols: Target groups; rows: Questions");
    // Men and Women are entered in two separate steps, yet the built analysis must hold a single
    // groups parameter with both.
    EXPECT_EQ(t.GetAnalysis()->ParList().CountOfClass(TMURParGroups::MetaClass(), false), 1);
    TExpectedTable e{*D, Wave1Only, Age, {{"Total", {}}, {"Men", D->Code("sex", 1)}, {"Women", D->Code("sex", 2)}}, {}};
    // Code() ties a line to the column it reads. The groups are conditions and not answers to a
    // tabulated question, so the condition stays and the column name is cleared.
    e.Cols["Men"].Column = e.Cols["Women"].Column = "";
    e.Rows["N ="] = {};
    e.Show = [](const std::string& row, const std::string&) { return row == "N =" ? TShow::ColN : TShow::PctCol; };
    EXPECT_EQ(e.Check(t), 6 * 3);
}

TEST_F(WizBuildFigures, CompareTargetGroups)
{
    TMURWiz& wiz = Wizard(TMURWizGenCmpGroupsMany::MetaClass());
    // Parameter 1 is the target groups step. Its mode is checked before any script has run, so it
    // comes from the wizard and not from an entered body.
    EXPECT_EQ(wiz.ParList().GetPar(1)->GetComplexMode(), 1);
    TMURRepElemTable& t = FirstTable(Build(TMURWizGenCmpGroupsMany::MetaClass(), {{Wave1}, {AgeGroups}, {"list = sex;"}}));
    EXPECT_EQ(Placements(t), "layers: Waves, Statistics; cols: Target groups; rows: Questions");
    // Keeps only the condition of the age range and drops its column, as for the groups of the
    // two-group test.
    const auto ages = [this](double lo, double hi) { return TLine{D->Range("age", lo, hi).In, ""}; };
    TExpectedTable e{*D, Wave1Only, Sex,
                     {{"Total", {}}, {"Young", ages(15, 34)}, {"Middle", ages(35, 59)}, {"Old", ages(60, 1e300)}}, {}};
    e.Rows["N ="] = {};
    e.Show = [](const std::string& row, const std::string&) { return row == "N =" ? TShow::ColN : TShow::PctCol; };
    // male, female and "N =" make 3 rows; Total and the three groups make 4 columns.
    EXPECT_EQ(e.Check(t), 3 * 4);
}

TEST_F(WizBuildFigures, ComplexQuestions)
{
    TMURRepElemTable& t = FirstTable(
        Build(TMURWizGenComplex::MetaClass(), {{Wave1}, {}, {"list = brands; splitResponseAxes = 1;"}}));
    EXPECT_EQ(Placements(t), "layers: Waves, Statistics; cols: Questions - Rating; rows: Questions - Brand");
    std::map<std::string, TLine> brands, ratings;
    // A brand's line is its column; a rating's line the code in that column, set per cell.
    for (const char* b : {"Alfa", "Beta", "Gamma"})
        brands[b] = {};
    // The position in this list gives the code: "3" is at index 2 and so has code 3.
    const char* labels[] = {"1 - very poor", "2", "3", "4", "5 - very good"};
    int checked = 0;
    for (int c = t.FirstDataCol(); c < t.GetColCount(); ++c)
        for (int r = t.FirstDataRow(); r < t.GetRowCount(); ++r) {
            if (!t.StoredResult(c, r))
                continue;
            std::string brand = t.StoredCell(t.FirstDataCol() - 1, r).Text;
            const std::string rating = t.StoredCell(c, t.FirstDataRow() - 1).Text;
            // A label not in the list yields the end position and so code 6, which the check
            // against 5 below turns into a failure.
            const int code = static_cast<int>(std::find(std::begin(labels), std::end(labels), rating) - std::begin(labels)) + 1;
            // Column names are in lower case: "Alfa" leads to rate_alfa. The cast to unsigned char
            // is needed because tolower is undefined for negative character values.
            for (char& ch : brand)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            ASSERT_TRUE(D->Cols.count("rate_" + brand)) << brand;
            ASSERT_LE(code, 5) << rating;
            const TLine line = D->Code("rate_" + brand, code);
            // The stored value is a fraction, not multiplied by 100. The denominator is the whole
            // of wave 1, including records that gave this brand no rating.
            const double expected = D->Sum([&](std::size_t i) { return Wave1Only(i) && line.In(i); }) /
                                    D->Sum([&](std::size_t i) { return Wave1Only(i); });
            EXPECT_NEAR(t.StoredCell(c, r).Value, expected, 1e-9) << brand << " / " << rating;
            ++checked;
        }
    EXPECT_EQ(checked, 3 * 5);
}

TEST_F(WizBuildFigures, GridQuestionBringsItsAxesOnlyWhenSplit)
{
    // A grid question left whole is one parameter of "brand - rating" items; only a split one
    // gets a parameter for its rating axis, placed right behind it.
    const struct {
        // A pointer, since the metaclass objects are taken by address and an aggregate of
        // references could not be handled as freely in this table.
        const TMURWizClass* Class;
        std::vector<TStep> Steps;
        std::string Placements;
        int AxisPars;
    } cases[] = {
        {&TMURWizGenTable1D::MetaClass(),
         {{Wave1}, {}, {"list = brands;"}},
         "layers: Waves; cols: Statistics; rows: Questions",
         0},
        {&TMURWizGenTable2D::MetaClass(),
         {{Wave1}, {}, {"list = brands;"}, {"list = sex;"}},
         "layers: Waves, Statistics; cols: Questions 1; rows: Questions 2",
         0},
        {&TMURWizGenCmpWaves::MetaClass(),
         {{"def subpar list = w1; end; def subpar list = w2; end;"},
          {},
          {"list = brands; splitResponseAxes = 1;"}},
         "layers: Statistics; cols: Waves; rows: Questions - Brand, Questions - Rating",
         1},
    };
    for (const auto& c : cases) {
        TMURRepElemAnalysis* analysis = Build(*c.Class, c.Steps);
        EXPECT_EQ(Placements(FirstTable(analysis)), c.Placements) << c.Placements;
        // The count confirms what the captions suggest: a whole grid adds no axis parameter, and a
        // split one adds exactly one.
        EXPECT_EQ(analysis->ParList().CountOfClass(TMURParDefResponseAxis::MetaClass(), false),
                  c.AxisPars)
            << c.Placements;
    }
}

TEST_F(WizBuildFigures, QualifiersStayWithTheWizard)
{
    TMURRepElemAnalysis* analysis =
        Build(TMURWizGenCrossBann::MetaClass(), {{Wave1}, {}, {"list = educ;"}, {"list = region;"}});
    // Fetched after the run, so the checks below compare the wizard's own parameters with those
    // the analysis received.
    TMURWiz& wiz = Wizard(TMURWizGenCrossBann::MetaClass());
    const TMURParList& own = wiz.ParList();
    // The wizard's caption tells the user where the questions will go; the analysis gets the bare
    // "Questions 1" and no hint.
    EXPECT_EQ(own.GetPar(2)->GetCaption(), "Questions 1 - in columns ");
    EXPECT_FALSE(own.GetPar(2)->GetWizardHint().empty());
    const TMURParList& built = analysis->ParList();
    TMURPar* first = built.FindNthOfClass(TMURParDefQuestions::MetaClass(), true, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetCaption(), "Questions 1");
    EXPECT_TRUE(first->GetWizardHint().empty());
    // The analysis must own separate parameter objects without a link to the wizard, or a later
    // run of the wizard would change an analysis already built.
    for (int i = 0; i < built.Count(); ++i) {
        EXPECT_EQ(built.GetPar(i)->Wizard, nullptr);
        EXPECT_NE(built.GetPar(i), own.GetPar(i));
    }
    // The wizard's links of a step run only while it runs.
    for (int i = 0; i < own.Count(); ++i) {
        EXPECT_EQ(own.GetPar(i)->Wizard, nullptr);
        EXPECT_EQ(own.GetPar(i)->ColList, nullptr);
    }
    EXPECT_EQ(analysis->Number, 1);
    EXPECT_EQ(analysis->ParentElem(), &Report->Root());
    EXPECT_EQ(analysis->ParList().Weight, Survey->WeightList()->FindByID("wpop"));
    EXPECT_EQ(analysis->ParList().DataBasedOn, Survey->DataBasedOnList().Item(0));
    EXPECT_TRUE(FirstTable(analysis).Calculated);
}

// A frequencies wizard that counts its after-calculation steps and can sort its table.
class TCountingWiz : public TMURWizGenTable1D {
public:
    using TMURWizGenTable1D::TMURWizGenTable1D;
    // Counts first and then passes on to the base, so the wizard behaves as it would without the
    // counter.
    void AfterCalculate(TMURRepElemAnalysis& analysis) override
    {
        ++Calls;
        TMURWizGenTable1D::AfterCalculate(analysis);
    }
    int Calls = 0;
};

TEST_F(WizBuild, RunOutcomes)
{
    // Created by hand, so the test itself must finish the construction and set the data base and
    // the weight. The one wizard serves all cases: the wave and question set by the first case are
    // still there when later scripts leave those steps empty.
    TCountingWiz wiz(Survey.get());
    wiz.AfterConstruction();
    wiz.DataBasedOn = Survey->DataBasedOnList().Item(0);
    wiz.Weight = Survey->WeightList()->FindByID("wpop");
    // Steps: waves, target groups, questions, statistics.
    using TEnd = TMURScriptedWizSteps::TEnd;
    const auto setQuestions = [](TMURPar& par) {
        auto& q = static_cast<TMURParDefQuestions&>(par);
        q.Questions = {q.Survey()->Data()->FindQuestion("sex", false)};
    };
    // In "back and on" the third step answers Back, so parameter 1 is shown again and then 2 and
    // 3: 0, 1, 2, 1, 2, 3. An early completion still builds the analysis but skips the
    // after-calculation step.
    const struct {
        const char* Name;
        std::vector<TStep> Script;
        bool Resume;
        int Outcome;
        std::vector<int> Shown; // parameter indexes in the order shown
        bool Built;
        int AfterCalculate;
    } cases[] = {
        {"all steps", {{Wave1}, {}, {"", setQuestions}}, false, MURWizCompleted, {0, 1, 2, 3}, true, 1},
        {"cancel", {{}, {"", {}, TEnd::Cancel}}, false, MURWizCancelled, {0, 1}, false, 0},
        {"back from the first", {{"", {}, TEnd::Back}}, false, MURWizBackFromFirst, {0}, false, 0},
        {"back and on", {{}, {}, {"", {}, TEnd::Back}, {}, {}, {}}, false, MURWizCompleted, {0, 1, 2, 1, 2, 3}, true, 1},
        {"completed early", {{}, {"", {}, TEnd::CompletedEarly}}, false, MURWizCompletedEarly, {0, 1}, true, 0},
        {"resumed at the last step", {{"", {}, TEnd::Back}, {}}, true, MURWizCompleted, {3, 2, 3}, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        wiz.Calls = 0;
        TMURScriptedWizSteps runner(c.Script);
        const int outcome = runner.RunWizardSteps(wiz, c.Resume);
        EXPECT_EQ(outcome, c.Outcome);
        std::vector<int> shown;
        // The runner records pointers to the wizard's parameters; their positions are easier to
        // compare with the expected order.
        for (TMURPar* par : runner.Shown)
            shown.push_back(wiz.ParList().IndexOf(par));
        EXPECT_EQ(shown, c.Shown);
        // Holds for every outcome, cancelled runs included.
        EXPECT_EQ(wiz.ParList().Weight, wiz.Weight);
        // The analyses of earlier cases stay in the report, so only the growth in this case can be
        // checked.
        const int before = Report->Root().ChildCount();
        TMURRepElemAnalysis* analysis = NewAnalysisFromWizard(*Report, wiz, outcome, 7);
        EXPECT_EQ(analysis != nullptr, c.Built);
        EXPECT_EQ(Report->Root().ChildCount(), before + (c.Built ? 1 : 0));
        EXPECT_EQ(wiz.Calls, c.AfterCalculate);
    }

    // A cancelled step leaves its parameter as it was; a hidden parameter gets no step.
    auto& questions = static_cast<TMURParDefQuestions&>(*wiz.ParList().GetPar(2));
    TMURScriptedWizSteps cancelled({{}, {}, {"list = region;", {}, TEnd::Cancel}});
    EXPECT_EQ(cancelled.RunWizardSteps(wiz, false), MURWizCancelled);
    ASSERT_EQ(questions.Questions.size(), 1u);
    EXPECT_EQ(questions.Questions[0]->GetID(), "sex");
    // With parameters 1 and 3 hidden, 0 and 2 remain. Resuming starts at 2, and as nothing visible
    // follows, the run completes after that one step.
    wiz.ParList().GetPar(1)->WizardFixed = true;
    wiz.ParList().GetPar(3)->WizardFixed = true;
    TMURScriptedWizSteps hidden;
    EXPECT_EQ(hidden.RunWizardSteps(wiz, true), MURWizCompleted);
    ASSERT_EQ(hidden.Shown.size(), 1u); // resumed at the last step not hidden
    EXPECT_EQ(hidden.Shown[0], &questions);
}

TEST_F(WizBuild, SortSteps)
{
    // Joins the label column of the visible rows, so the result shows the order as displayed and
    // not as stored.
    const auto labels = [](const TMURRepElemTable& t) {
        std::string s;
        for (int r = t.FirstDataRow(); r < t.GetVisibleRowCount(); ++r)
            s += (s.empty() ? "" : "|") + t.GetCellText(1, r);
        return s;
    };
    // Sorting moves answers only within their question: Total, Sex and Age keep their places in
    // each expected order.
    const struct {
        TMURWizSort Step;
        std::vector<int> HiddenCols; // stored columns hidden before the step
        bool Applied;
        std::string Rows;
    } cases[] = {
        {TMURWizSort::Alphabetical, {}, true, "Total|Sex|female|male|Age|15-24|25-34|35-44|45-59|60+"},
        {TMURWizSort::Ranking, {}, true, "Total|Sex|female|male|Age|60+|45-59|35-44|25-34|15-24"},
        // Two visible columns: no ranking, the alphabetical order still.
        {TMURWizSort::Ranking, {2, 3}, false, "Total|Sex|male|female|Age|15-24|25-34|35-44|45-59|60+"},
        {TMURWizSort::Alphabetical, {2, 3}, true, "Total|Sex|female|male|Age|15-24|25-34|35-44|45-59|60+"},
        // Ranking by the visible second column, here the column percents.
        {TMURWizSort::Ranking, {2}, true, "Total|Sex|female|male|Age|60+|45-59|35-44|25-34|15-24"},
    };
    // Question bodies add to the questions chosen before: each run sets them anew.
    const auto sexAndAge = [](TMURPar& par) {
        auto& q = static_cast<TMURParDefQuestions&>(par);
        q.Questions = {q.Survey()->Data()->FindQuestion("sex", false), q.Survey()->Data()->FindQuestion("agegrp", false)};
    };
    for (const auto& c : cases) {
        // A fresh analysis per case, so that hidden columns and sort keys of the case before have
        // no influence.
        TMURRepElemAnalysis* analysis = Build(TMURWizGenTable1D::MetaClass(), {{Wave1}, {}, {"", sexAndAge}});
        TMURRepElemTable& t = FirstTable(analysis);
        for (int col : c.HiddenCols)
            t.SetColHidden(col, true);
        // Fixes the starting order, so that a changed order afterwards can only come from the sort
        // step.
        ASSERT_EQ(labels(t), "Total|Sex|male|female|Age|15-24|25-34|35-44|45-59|60+");
        EXPECT_EQ(MURWizSortStep(*analysis, c.Step), c.Applied);
        EXPECT_EQ(labels(t), c.Rows);
        // An applied step leaves one column key in the sort parameters; a refused one must leave
        // none.
        EXPECT_EQ(t.SortParams().ColKeys->Count(), c.Applied ? 1 : 0);
    }

    // Without a table, or before the table is laid out, nothing happens.
    TMURRepElemAnalysis empty(&Report->Root(), Survey.get());
    EXPECT_FALSE(MURWizSortStep(empty, TMURWizSort::Alphabetical));
    // Now there is a table, but it has never been calculated, so it has no rows to sort. Both
    // kinds of step must decline.
    empty.AddChild(std::make_unique<TMURRepElemTable>(&empty, Survey.get()));
    EXPECT_FALSE(MURWizSortStep(empty, TMURWizSort::Alphabetical));
    EXPECT_FALSE(MURWizSortStep(empty, TMURWizSort::Ranking));
}

} // namespace
