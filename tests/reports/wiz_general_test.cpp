// The general wizards as created: their parameters in step order with qualifiers, hints,
// complex mode and the grid-only flag, their statistics and margins, nothing hidden; and the
// merging of two target-group parameters.
#include "wiz_fixture.h"

#include "demo_survey/demo_survey.h"
#include "framework/lang.h"
#include "parameters/question_par.h"
#include "parameters/stats_par.h"
#include "parameters/target_groups.h"
#include "reports/rep_analysis.h"
#include "reports/rep_table.h"
#include "reports/wiz_general.h"

#include <gtest/gtest.h>

namespace {

// "Class[ complex][ gridOnly][ hidden][ hint]: caption" of each parameter, one per line.
std::string Describe(const TMURParList& list)
{
    // The flags are appended in a fixed order and the parameters in list order, so one string
    // comparison covers classes, flags, captions and step order together, and a mismatch prints
    // the whole list.
    std::string s;
    for (int i = 0; i < list.Count(); ++i) {
        const TMURPar* par = list.GetPar(i);
        s += par->ClassType().Name;
        if (par->GetComplexMode())
            s += " complex";
        // GridOnly exists on question parameters alone, so the cast gives null for other kinds and
        // they get no such mark.
        if (const auto* q = dynamic_cast<const TMURParDefQuestions*>(par); q && q->GridOnly)
            s += " gridOnly";
        if (par->WizardFixed)
            s += " hidden";
        // Only the presence of a hint is recorded; its wording is not compared.
        if (!par->GetWizardHint().empty())
            s += " hint";
        // The caption goes in unchanged, trailing blank included, which is why expected texts such
        // as "Questions 1 - in columns " end with a space before the newline.
        s += ": " + par->GetCaption() + "\n";
    }
    return s;
}

// Gives the class names of the statistics in their order, separated by spaces. The two flags are
// written only when a statistics parameter is found, so the caller has to set them beforehand.
std::string Stats(const TMURParList& list, bool& colMargins, bool& rowMargins)
{
    std::string s;
    for (int i = 0; i < list.Count(); ++i)
        if (const auto* stats = dynamic_cast<const TMURParStats*>(list.GetPar(i))) {
            // The separator goes before every name but the first: two statistics give
            // "TMUZStatCntW TMUZStatPctCol", with no blank at either end.
            for (int k = 0; k < stats->Stats.Count(); ++k)
                s += (k ? " " : "") + stats->Stats.GetItem(k)->ClassType().Name;
            colMargins = stats->ColMargins;
            rowMargins = stats->RowMargins;
        }
    return s;
}

class WizGeneral : public TWizSurveyTest {};

// Creates each wizard on two surveys. The demo survey has several waves and so puts a waves
// parameter in front; the catalogue survey has one wave and must give the same list without it.
TEST_F(WizGeneral, ParametersStatisticsAndMarginsOfEachWizard)
{
    const std::string file = Folder.File("demo.wsv");
    WriteSurveyFile(file, DemoSurveyData(60, 40));
    auto demo = OpenSurvey(file, Messages);
    auto oneWave = Open(CatalogueSurvey({}, 1, true, "general"));

    const std::string waves = "TMURParWaves: Waves\n";
    const std::string groups = "TMURParGroups: Target groups\n";
    const std::string questions = "TMURParDefQuestions: Questions\n";
    const std::string stats = "TMURParStats: Statistics\n";
    // Shared by the two wizards that compare target groups and the one that compares waves, so a
    // change of their default statistics is made here once.
    const std::string compare = "TMUZStatPctCol TMUZStatCntW TMUZStatEst TMUZStatIndex TMUZStatMeanCol";
    // Pars leaves the waves line out so that the same text serves both surveys: it is compared as
    // it stands for one wave, and with the waves line put in front for the demo survey.
    const struct {
        const TMURWizClass* Class;
        std::string Pars; // without the waves parameter
        std::string Stats;
        bool ColMargins;
        bool RowMargins;
        int Image;
        std::string Name;
    } cases[] = {
        {&TMURWizGenTable1D::MetaClass(), groups + questions + stats, "TMUZStatCntW TMUZStatPctCol", true, false, 0,
         "Frequencies"},
        {&TMURWizGenCmpGroupsTwo::MetaClass(),
         "TMURParGroups: Target groups 1\nTMURParGroups: Target groups 2\n" + questions + stats, compare, true, true, 3,
         "Compare two target groups"},
        {&TMURWizGenCmpGroupsMany::MetaClass(), "TMURParGroups complex: Target groups\n" + questions + stats, compare,
         true, true, 3, "Compare target groups"},
        {&TMURWizGenTable2D::MetaClass(),
         groups + "TMURParDefQuestions: Questions 1 - in columns \nTMURParDefQuestions: Questions 2 - in rows \n" + stats,
         "TMUZStatPctRow TMUZStatPctCol TMUZStatCntW TMUZStatEst TMUZStatIndex TMUZStatMeanRow TMUZStatMeanCol", true,
         true, 1, "Cross-tabs"},
        {&TMURWizGenCrossBann::MetaClass(),
         groups + "TMURParDefQuestions hint: Questions 1 - in columns \nTMURParDefQuestions: Questions 2 - in rows \n" +
             stats,
         "TMUZStatPctRow TMUZStatMeanRow", true, true, 1, "Cross-tabs + means"},
        {&TMURWizGenCmpWaves::MetaClass(), groups + questions + stats, compare, true, true, 2, "Compare waves"},
        {&TMURWizGenComplex::MetaClass(), groups + "TMURParDefQuestions gridOnly hint: Questions\n" + stats,
         "TMUZStatPctRow TMUZStatCntW TMUZStatEst TMUZStatMeanRow", false, false, 15, "Complex questions"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Class->Name);
        std::unique_ptr<TMURWiz> wiz = c.Class->Create(*demo);
        // Stops here on null, since the lines below dereference the wizard.
        ASSERT_TRUE(wiz);
        // Classes are compared by address: MetaClass() hands out a reference to the class's own
        // object, so equal addresses mean the same class.
        EXPECT_EQ(&wiz->WizClass(), c.Class);
        EXPECT_EQ(Describe(wiz->ParList()), waves + c.Pars);
        // Both start as false, which is also what the last case expects. There the comparison of
        // the statistics' names is what shows that a statistics parameter was really found.
        bool col = false, row = false;
        EXPECT_EQ(Stats(wiz->ParList(), col, row), c.Stats);
        EXPECT_EQ(col, c.ColMargins);
        EXPECT_EQ(row, c.RowMargins);
        EXPECT_EQ(wiz->GetImageIndex(), c.Image);
        EXPECT_EQ(wiz->GetName(), c.Name);
        EXPECT_EQ(wiz->GetGroupCaption(), "General analyses");
        // Asks only for a description of more than one line, not for a particular text.
        EXPECT_NE(wiz->GetDescription().find('\n'), std::string::npos);

        // One wave: no waves parameter, the rest as before.
        std::unique_ptr<TMURWiz> single = c.Class->Create(*oneWave);
        EXPECT_EQ(Describe(single->ParList()), c.Pars);

        // A copy: the same class, parameters of its own with their texts.
        auto copy = CopyObject(*wiz);
        EXPECT_EQ(&copy->WizClass(), c.Class);
        EXPECT_EQ(Describe(copy->ParList()), Describe(wiz->ParList()));
        EXPECT_NE(copy->ParList().GetPar(0), wiz->ParList().GetPar(0));
    }

    // The wizard is created and its texts are read while this object is in scope, so all of them
    // are expected in Polish.
    ScopedLanguage polish{"plk"};
    // With the waves parameter at 0 and the target groups at 1, index 2 is the first of the two
    // question parameters, the one for the columns.
    auto cross = TMURWizGenTable2D::MetaClass().Create(*demo);
    EXPECT_EQ(cross->ParList().GetPar(2)->GetCaption(), cross->ParList().GetPar(2)->GetKindName() + " 1 - w kolumnach ");
    EXPECT_EQ(cross->GetName(), "Tabele dwuwymiarowe");
    EXPECT_EQ(cross->GetGroupCaption(), "Analizy ogólne");
    // The length counts bytes, not letters: the text has 20 characters, but "ą" takes two bytes in
    // UTF-8, which makes 21. A shorter cut would split off the final blank.
    EXPECT_EQ(cross->GetDescription().substr(0, 21), "Oblicza standardową ");
}

TEST_F(WizGeneral, FrequenciesWithOneWaveAndNoTargetGroupHaveNoLayers)
{
    auto survey = Open(CatalogueSurvey({}, 1, false, "general"));
    auto wiz = TMURWizGenTable1D::MetaClass().Create(*survey);
    // With one wave there is no waves parameter, so the target groups are at 0 and the questions
    // at 1; the unchecked cast relies on that order. The target groups are left empty on purpose,
    // as the case under test.
    static_cast<TMURParDefQuestions&>(*wiz->ParList().GetPar(1)).Questions = {survey->Data()->FindQuestion("sex", false)};
    TMURRep report(survey.get());
    auto owned = std::make_unique<TMURRepElemAnalysis>(&report.Root(), survey.get());
    // The reference is taken before the pointer is moved into the report. The move changes the
    // owner, not the object's address, so the reference stays valid.
    TMURRepElemAnalysis& analysis = *owned;
    report.Root().AddChild(std::move(owned));
    analysis.BuildFromWizard(*wiz);
    ASSERT_EQ(analysis.ChildCount(), 1);
    auto& table = static_cast<TMURRepElemTable&>(*analysis.GetChild(0));
    // Neither waves nor target groups are left to place, so the statistics make up the columns,
    // the questions the rows, and the layers stay empty.
    EXPECT_EQ(table.LayerParams().Count(), 0);
    ASSERT_EQ(table.ColParams().Count(), 1);
    EXPECT_EQ(&table.ColParams().GetPar(0)->ClassType(), &TMURParStats::MetaClass());
    ASSERT_EQ(table.RowParams().Count(), 1);
    EXPECT_EQ(&table.RowParams().GetPar(0)->ClassType(), &TMURParDefQuestions::MetaClass());
    // The empty target-group parameter went with the building.
    EXPECT_EQ(analysis.ParList().CountOfClass(TMURParGroups::MetaClass(), false), 0);
}

// A target-groups parameter with n groups named prefix1.., in the mode.
std::unique_ptr<TMURParGroups> GroupsPar(TMURSurvey& survey, const std::string& prefix, int n, int mode)
{
    // Groups are numbered from 1, so prefix "a" with n = 2 gives a1 and a2, and n = 0 gives a
    // parameter without groups. The mode is set last, when the groups are already in.
    auto par = std::make_unique<TMURParGroups>(&survey);
    for (int i = 1; i <= n; ++i) {
        auto group = par->CreateSubPar(false);
        group->SetName(prefix + std::to_string(i));
        par->SubPars().AddNew(std::move(group));
    }
    par->SetComplexMode(static_cast<std::uint8_t>(mode));
    return par;
}

TEST_F(WizGeneral, MergeGroupsParams)
{
    auto survey = Open(CatalogueSurvey({}, 1, false, "general"));
    // Groups lists the names joined by "|", so "|" alone stands for two unnamed groups and "a1|"
    // for a1 followed by an unnamed one.
    const struct {
        int First, Second;
        int FirstMode, SecondMode;
        std::string Groups; // after the merge; "" a new empty group
        int Mode;
    } cases[] = {
        {0, 0, 0, 0, "|", 1},        // two new empty groups: no longer simple
        {1, 0, 0, 0, "a1|", 1},      // the second gets an empty group, which is moved
        {0, 1, 0, 0, "|b1", 1},
        {1, 1, 0, 0, "a1|b1", 1},
        {2, 0, 0, 0, "a1|a2", 1},    // two groups in the first, none in the second: kept
        {2, 1, 0, 0, "a1|a2|b1", 1},
        {0, 2, 0, 0, "|b1|b2", 1},
        {1, 2, 0, 0, "a1|b1|b2", 1},
        {2, 2, 0, 0, "a1|a2|b1|b2", 1},
        {2, 0, 1, 0, "a1|a2", 1},
        {1, 1, 0, 1, "a1|b1", 1},    // the second's mode, read before it goes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.First) + " " + std::to_string(c.Second) + " " + std::to_string(c.FirstMode) +
                     std::to_string(c.SecondMode));
        TMURParList list(survey.get(), true);
        // The questions before and the statistics after show that the merge leaves the neighbours
        // in place; the two target-group parameters start at 1 and 2.
        list.AddPar(std::make_unique<TMURParDefQuestions>(survey.get()));
        // The list owns the parameter; the plain pointer is kept to check that the first one
        // survives the merge as the same object.
        TMURPar* first = list.AddPar(GroupsPar(*survey, "a", c.First, c.FirstMode));
        list.AddPar(GroupsPar(*survey, "b", c.Second, c.SecondMode));
        list.AddPar(std::make_unique<TMURParStats>(survey.get()));
        TMURWiz::MergeGroupsParams(list);
        // Four parameters went in and the second target-group parameter is gone.
        ASSERT_EQ(list.Count(), 3);
        EXPECT_EQ(list.GetPar(1), first);
        EXPECT_EQ(list.CountOfClass(TMURParGroups::MetaClass(), false), 1);
        auto& groups = static_cast<TMURParGroups&>(*first);
        std::string names;
        for (int i = 0; i < groups.SubPars().Count(); ++i) {
            // A default name is written as nothing, so the check does not depend on how unnamed
            // groups are called. A named group followed by an unnamed one gives "a1" + "|" + "" =
            // "a1|".
            names += (i ? "|" : "") + (groups.SubPars().GetSubPar(i)->NameIsDefault ? "" : groups.SubPars().GetSubPar(i)->Name());
            // Groups that came from the second parameter must now point to the first, because the
            // second is no longer in the list.
            EXPECT_EQ(groups.SubPars().GetSubPar(i)->Owner, &groups);
        }
        EXPECT_EQ(names, c.Groups);
        EXPECT_EQ(groups.GetComplexMode(), c.Mode);
    }

    // One target-group parameter, or none: nothing changes.
    TMURParList single(survey.get(), true);
    // One group in mode 0 goes in and must come out the same, whereas merging two parameters in
    // mode 0 ends in mode 1.
    single.AddPar(GroupsPar(*survey, "a", 1, 0));
    TMURWiz::MergeGroupsParams(single);
    EXPECT_EQ(single.Count(), 1);
    EXPECT_EQ(static_cast<TMURParGroups*>(single.GetPar(0))->SubPars().Count(), 1);
    EXPECT_EQ(single.GetPar(0)->GetComplexMode(), 0);
}

} // namespace
