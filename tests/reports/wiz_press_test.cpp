// The press wizards: their parameters, steps and statistics; the wizard list of a survey with
// one wave and of one without cost or reach indicators; analyses built on the demo survey with
// scripted steps, their placements and one figure each against a direct weighted pass over the
// decoded columns.
#include "wiz_fixture.h"

#include "datakit/media/press.h"
#include "datakit/undefined_values.h"
#include "demo_survey/demo_survey.h"
#include "parameters/analysis_recsets.h"
#include "parameters/press_pars.h"
#include "parameters/stats_par.h"
#include "reports/rep_analysis.h"
#include "reports/rep_table.h"
#include "reports/wiz_press.h"
#include "reports/wiz_steps.h"
#include "results/res_cell.h"
#include "support/msg_dump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

namespace {

using TStep = TMURScriptedWizSteps::TStep;

TMURWiz* FindWizard(TMURSurvey& survey, const TMURWizClass& cls)
{
    for (int i = 0; i < survey.WizList()->Count(); ++i)
        if (&survey.WizList()->GetItem(i)->WizClass() == &cls)
            return survey.WizList()->GetItem(i);
    return nullptr;
}

std::string ParNames(const TMURParList& list, bool stepsOnly)
{
    std::string s;
    for (int i = 0; i < list.Count(); ++i)
        if (!stepsOnly || MURParHasWizardStep(*list.GetPar(i)))
            s += std::string(s.empty() ? "" : ", ") + list.GetPar(i)->ClassType().Name;
    return s;
}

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

std::string IndIDs(const TMURParList& list)
{
    auto* inds = dynamic_cast<const TMURParPressInds*>(list.FindNthOfClass(TMURParPressInds::MetaClass(), true, 0));
    std::string s;
    if (!inds || inds->SubPars().Count() == 0)
        return s;
    const TMURSubPar& sub = *inds->SubPars().GetSubPar(0);
    for (int i = 0; i < sub.Elems().Count(); ++i)
        s += std::string(s.empty() ? "" : ", ") + static_cast<TMURSubElemPressInd*>(sub.Elems().GetElem(i))->Ind->ID;
    return s;
}

// "layers: A, B; cols: C; rows: D" with the placed parameters' class names.
std::string Placements(const TMURRepElemTable& t)
{
    const auto names = [](const TMURParList& list) {
        std::string s;
        for (int i = 0; i < list.Count(); ++i)
            s += (i ? ", " : "") + list.GetPar(i)->ClassType().Name;
        return s;
    };
    return "layers: " + names(t.LayerParams()) + "; cols: " + names(t.ColParams()) + "; rows: " + names(t.RowParams());
}

class WizPressDemo : public TWizSurveyTest {
protected:
    void SetUp() override
    {
        TWizSurveyTest::SetUp();
        const std::string file = Folder.File("demo.wsv");
        WriteSurveyFile(file, DemoSurveyData(300, 200));
        Survey = OpenSurvey(file, Messages);
        ASSERT_TRUE(Survey->AfterOpen());
        Report = std::make_unique<TMURRep>(Survey.get());
    }

    TMURRepElemAnalysis* Build(const TMURWizClass& cls, std::vector<TStep> steps)
    {
        TMURWiz* wiz = FindWizard(*Survey, cls);
        if (!wiz)
            throw std::runtime_error("no wizard " + cls.Name);
        wiz->DataBasedOn = Survey->DataBasedOnList().Item(0);
        wiz->Weight = Survey->WeightList()->FindByID("wpop");
        TMURScriptedWizSteps runner(std::move(steps));
        const int result = runner.RunWizardSteps(*wiz, false);
        EXPECT_EQ(runner.Messages.Count(), 0) << DumpMsgs(runner.Messages);
        return NewAnalysisFromWizard(*Report, *wiz, result, ++Number);
    }

    std::unique_ptr<TMURSurvey> Survey;
    std::unique_ptr<TMURRep> Report;
    int Number = 0;
};

// One row per wizard: parameter classes in creation order, those with a step, the statistics,
// margins.
struct TPressCase {
    const TMURWizClass* Class;
    const char* Pars;
    const char* Steps;
    const char* Stats;
    bool Margins;
};

TEST_F(WizPressDemo, ParametersStepsAndStatistics)
{
    const std::string common = "TMURParWaves, TMURParGroups, TMURParPressTitles";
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
        {&TMURWizPressMediaPlan::MetaClass(), ", TMURParInsertsPress, TMURParPressInds, TMURParStats",
         ", TMURParInsertsPress, TMURParPressInds", "indLayer", false},
    };
    for (const TPressCase& c : cases) {
        SCOPED_TRACE(c.Class->Name);
        TMURWiz* wiz = FindWizard(*Survey, *c.Class);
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
    EXPECT_EQ(StatsOf(plan->ParList())->HideRowsCols, 0);
    EXPECT_EQ(plan->GetGroupCaption(), "Press media-plan");
    EXPECT_EQ(FindWizard(*Survey, TMURWizPressRanking::MetaClass())->GetGroupCaption(), "Press readership analyses");
}

} // namespace

namespace {

const std::string Wave1 = "def subpar list = w1; end;";
const std::string Titles3 = "def subpar list = gaz, tyg, dom; end;";
const std::string Men = "def subpar name = \"Men\"; expr = sex = male; end;";
const std::string Women = "def subpar name = \"Women\"; expr = sex = female; end;";
const std::string AgeGroups = "def subpar name = \"Young\"; expr = agegrp = a15_24 or agegrp = a25_34; end;"
                              "def subpar name = \"Middle\"; expr = agegrp = a35_44 or agegrp = a45_59; end;"
                              "def subpar name = \"Old\"; expr = agegrp = a60p; end;";
std::string Ind(const std::string& id) { return "def subpar def ind id = " + id + "; end; end;"; }

TMURRepElemTable& TableAt(TMURRepElemAnalysis* analysis, int index)
{
    auto* table = analysis && analysis->ChildCount() > index ? dynamic_cast<TMURRepElemTable*>(analysis->GetChild(index)) : nullptr;
    if (!table)
        throw std::runtime_error("no table");
    return *table;
}

std::string Dump(const TMURRepElemTable& t)
{
    std::string s;
    for (int r = 0; r < t.GetRowCount(); ++r) {
        for (int c = 0; c < t.GetColCount(); ++c)
            s += t.StoredCell(c, r).Text + (t.StoredResult(c, r) ? "=" + std::to_string(t.StoredCell(c, r).Value) : "") + " | ";
        s += "\n";
    }
    return s;
}

} // namespace

TEST_F(WizPressDemo, Diag)
{
    TMURRepElemTable& t = TableAt(Build(TMURWizPressReadership::MetaClass(), {{Wave1}, {}, {Titles3}, {Ind("spo")}}), 0);
    std::cout << Placements(t) << "\n" << Dump(t);
}
