// The radio and television wizards: their parameters, steps and statistics; analyses built on
// the demo survey with scripted steps, their placements, and figures against a direct weighted
// pass over the decoded columns and the viewing panel.
#include "wiz_fixture.h"

#include "datakit/media/quarter_hours.h"
#include "datakit/undefined_values.h"
#include "demo_survey/demo_survey.h"
#include "parameters/analysis_recsets.h"
#include "parameters/question_par.h"
#include "parameters/radio_pars.h"
#include "parameters/stats_par.h"
#include "parameters/tv_pars.h"
#include "parameters/waves_par.h"
#include "reports/rep_analysis.h"
#include "reports/rep_table.h"
#include "reports/wiz_radio.h"
#include "reports/wiz_steps.h"
#include "reports/wiz_tv.h"
#include "results/res_cell.h"
#include "support/msg_dump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace {

// The class names of the parameters, all or only those with a step, without the "TMURPar"
// prefix.
std::string ParNames(const TMURParList& list, bool stepsOnly)
{
    // Names are joined in list order with ", " between them, so comparing the result checks the
    // order of the parameters as well as which ones are present. An empty list gives an empty
    // string.
    std::string s;
    // The prefix "TMURPar" is seven characters long, hence substr(7): "TMURParWaves" becomes
    // "Waves". A class name shorter than that would make substr throw std::out_of_range.
    for (int i = 0; i < list.Count(); ++i)
        if (!stepsOnly || MURParHasWizardStep(*list.GetPar(i)))
            s += std::string(s.empty() ? "" : ", ") + list.GetPar(i)->ClassType().Name.substr(7);
    return s;
}

// Uses the same seven-character cut as ParNames, here as the naming callback of PlacedPars, so
// that a whole layout compares as one line such as "layers: Waves, Stats; cols: RadioInds; rows:
// RadioStations".
std::string Placements(const TMURRepElemTable& t)
{
    return PlacedPars(t, [](const TMURPar& par) { return par.ClassType().Name.substr(7); });
}

// Fixture whose Build hides the one of the base class and hands back the table itself. It throws
// rather than returning null, so a test can use the result in the same expression; gtest reports
// the exception as a failure of that test.
class WizBroadcastDemo : public TWizDemoTest {
protected:
    // Builds the wizard's analysis; a plan body is read into its insertions parameter first
    // (the insertions have no step).
    TMURRepElemTable& Build(const TMURWizClass& cls, std::vector<TStep> steps, const std::string& plan = {})
    {
        // The same wizard object is used for reading the plan and for the build below, so
        // insertions read here are part of the parameters the scripted steps run on.
        TMURWiz* wiz = &Wizard(cls);
        if (!plan.empty()) {
            // The insertions are looked up by class in the wizard's own list. This has to come
            // before the build, as no scripted step will fill them in later.
            TMURPar* inserts = wiz->ParList().FindNthOfClass(TMURParInsertsRadio::MetaClass(), true, 0);
            if (!inserts)
                throw std::runtime_error("no insertions");
            TQORMsgList messages{100, 100};
            // The plan text closes its own subparameters, and the "end;" added here closes the
            // body of the parameter around them. A caller that supplied this last "end;" as well
            // would leave a surplus one.
            auto scanner = TQORScanner::CreateFromText<TMUVScanner>(plan + " end;", &messages);
            // The first token is fetched beforehand, so ReadBody gets a scanner that already
            // stands on the start of the body.
            scanner->NextToken();
            inserts->ReadBody(*scanner, Survey.get());
            // A message from reading the plan fails the test and is printed in full, but the build
            // still goes on, so later mismatches show up too.
            EXPECT_EQ(messages.Count(), 0) << DumpMsgs(messages);
        }
        // The qualification is required: inside this class a plain Build means the one above,
        // which takes a wizard class and not a wizard.
        TMURRepElemAnalysis* a = TWizDemoTest::Build(*wiz, std::move(steps));
        // No analysis, an analysis without children and a first child of another type all end as a
        // null pointer here, and so share the one exception below.
        auto* table = a && a->ChildCount() > 0 ? dynamic_cast<TMURRepElemTable*>(a->GetChild(0)) : nullptr;
        if (!table)
            throw std::runtime_error("no table");
        // The table is a child of the analysis, so the reference is of use only as long as that
        // analysis exists.
        return *table;
    }
};

// One expected catalogue row. Pars and Steps leave out the leading "Waves, Groups, ", which the
// test puts in front before it compares.
struct TCatalogueCase {
    const TMURWizClass* Class;
    const char* Pars; // after waves and target groups
    // The part of Pars whose parameters have a wizard step, in the same order.
    const char* Steps;
    // Identifier of the single statistic the wizard sets.
    const char* Stat;
};

TEST_F(WizBroadcastDemo, ParametersStepsAndStatistics)
{
    // In each row Steps is Pars without Stats, since the statistic is fixed by the wizard; the
    // media plan also drops InsertsRadio. A new wizard with one group parameter needs a row here,
    // and one in the demo survey test below to have its table built.
    const TCatalogueCase cases[] = {
        {&TMURWizRadioAudience::MetaClass(), "RadioStations, RadioInds, Stats", "RadioStations, RadioInds", "indLayer"},
        {&TMURWizRadioRanking::MetaClass(), "RadioStations, RadioInds, Stats", "RadioStations, RadioInds", "indLayer"},
        {&TMURWizRadioCmpWaves::MetaClass(), "RadioStations, RadioInds, Stats", "RadioStations, RadioInds", "indCol"},
        {&TMURWizRadioCmpGroupsMany::MetaClass(), "RadioStations, RadioInds, Stats", "RadioStations, RadioInds", "indCol"},
        {&TMURWizRadioColistening::MetaClass(), "RadioStations, RadioInds, Stats", "RadioStations, RadioInds", "indRow"},
        {&TMURWizRadioStructureCol::MetaClass(), "RadioStations, DefQuestions, RadioInds, Stats",
         "RadioStations, DefQuestions, RadioInds", "indCol"},
        {&TMURWizRadioStructureRow::MetaClass(), "RadioStations, DefQuestions, RadioInds, Stats",
         "RadioStations, DefQuestions, RadioInds", "indRow"},
        {&TMURWizRadioDays::MetaClass(), "RadioStations, RadioDays, RadioInds, Stats", "RadioStations, RadioDays, RadioInds", "indRow"},
        {&TMURWizRadioQs::MetaClass(), "RadioStations, RadioQs, RadioInds, Stats", "RadioStations, RadioQs, RadioInds", "indRow"},
        {&TMURWizRadioPlaces::MetaClass(), "RadioStations, RadioPlaces, RadioInds, Stats", "RadioStations, RadioPlaces, RadioInds", "indRow"},
        {&TMURWizRadioSources::MetaClass(), "RadioStations, RadioSources, RadioInds, Stats",
         "RadioStations, RadioSources, RadioInds", "indRow"},
        // The insertions get no step: their class is not editable, they carry no flag.
        {&TMURWizRadioMediaPlan::MetaClass(), "RadioStations, RadioDays, RadioQs, InsertsRadio, RadioInds, Stats",
         "RadioStations, RadioDays, RadioQs, RadioInds", "indRow"},
        {&TMURWizTVAudience::MetaClass(), "TVStations, TVInds, Stats", "TVStations, TVInds", "indLayer"},
        {&TMURWizTVRanking::MetaClass(), "TVStations, TVInds, Stats", "TVStations, TVInds", "indLayer"},
        {&TMURWizTVCmpWaves::MetaClass(), "TVStations, TVInds, Stats", "TVStations, TVInds", "indCol"},
        {&TMURWizTVCmpGroupsMany::MetaClass(), "TVStations, TVInds, Stats", "TVStations, TVInds", "indCol"},
        {&TMURWizTVCoviewing::MetaClass(), "TVStations, TVInds, Stats", "TVStations, TVInds", "indRow"},
        {&TMURWizTVStructureCol::MetaClass(), "TVStations, DefQuestions, TVInds, Stats", "TVStations, DefQuestions, TVInds", "indCol"},
        {&TMURWizTVStructureRow::MetaClass(), "TVStations, DefQuestions, TVInds, Stats", "TVStations, DefQuestions, TVInds", "indRow"},
        {&TMURWizTVDays::MetaClass(), "TVStations, TVDays, TVInds, Stats", "TVStations, TVDays, TVInds", "indLayer"},
        {&TMURWizTVQs::MetaClass(), "TVStations, TVQs, TVInds, Stats", "TVStations, TVQs, TVInds", "indLayer"},
        {&TMURWizTVDaysQs::MetaClass(), "TVStations, TVDays, TVQs, TVInds, Stats", "TVStations, TVDays, TVQs, TVInds", "indLayer"},
    };
    for (const TCatalogueCase& c : cases) {
        // All rows run through the same assertions, so the class name in the trace is what tells
        // which wizard failed.
        SCOPED_TRACE(c.Class->Name);
        TMURWiz* wiz = FindWizard(*Survey, *c.Class);
        // The pointer is dereferenced next, so a missing wizard ends the whole test and the rows
        // after it are not checked.
        ASSERT_NE(wiz, nullptr);
        // Comparing the whole string catches missing, extra and reordered parameters at once. For
        // the radio audience it expects "Waves, Groups, RadioStations, RadioInds, Stats".
        EXPECT_EQ(ParNames(wiz->ParList(), false), std::string("Waves, Groups, ") + c.Pars);
        EXPECT_EQ(ParNames(wiz->ParList(), true), std::string("Waves, Groups, ") + c.Steps);
        auto* stats = dynamic_cast<const TMURParStats*>(wiz->ParList().FindNthOfClass(TMURParStats::MetaClass(), true, 0));
        ASSERT_NE(stats, nullptr);
        EXPECT_TRUE(stats->WizardFixed);
        // Has to be an ASSERT, because the next line reads item 0.
        ASSERT_EQ(stats->Stats.Count(), 1);
        EXPECT_EQ(stats->Stats.Item(0)->ClassType().GetID(), c.Stat);
        EXPECT_FALSE(stats->ColMargins);
        EXPECT_FALSE(stats->RowMargins);
    }
    // The two-group wizards have a second Groups parameter directly after the first, so they do
    // not fit the common "Waves, Groups, " start of the table above.
    for (const TMURWizClass* two : {&TMURWizRadioCmpGroupsTwo::MetaClass(), &TMURWizTVCmpGroupsTwo::MetaClass()}) {
        TMURWiz* wiz = FindWizard(*Survey, *two);
        ASSERT_NE(wiz, nullptr);
        // "Waves, Groups, Groups," is exactly 22 characters. Its last comma shows that more
        // parameters follow, but which ones is not compared here.
        EXPECT_EQ(ParNames(wiz->ParList(), false).substr(0, 22), "Waves, Groups, Groups,") << two->Name;
    }
    // These lookups are dereferenced directly because both wizards are rows of the table above,
    // where a null result would already have ended the test.
    EXPECT_EQ(FindWizard(*Survey, TMURWizTVAudience::MetaClass())->GetGroupCaption(), "TV audience analyses");
    EXPECT_EQ(FindWizard(*Survey, TMURWizRadioAudience::MetaClass())->GetGroupCaption(), "Radio audience analyses");
    // Television comes first in the survey's list.
    EXPECT_EQ(&Survey->WizList()->GetItem(0)->WizClass(), &TMURWizTVAudience::MetaClass());
}

// Bodies for the scripted steps. Each "def subpar ... end;" makes one choice of a multi parameter;
// the "end;" of the parameter itself is not part of the text.
const std::string Wave1 = "def subpar list = w1; end;";
// Two subparameters with one wave each, not one subparameter listing both, so that the waves stay
// separate elements to compare.
const std::string Waves12 = "def subpar list = w1; end; def subpar list = w2; end;";
const std::string Men = "def subpar name = \"Men\"; expr = sex = male; end;";
const std::string Women = "def subpar name = \"Women\"; expr = sex = female; end;";
// The three literals join into one body with three groups: the first two combine two age classes
// each with "or", the last takes a60p alone.
const std::string AgeGroups = "def subpar name = \"Young\"; expr = agegrp = a15_24 or agegrp = a25_34; end;"
                              "def subpar name = \"Middle\"; expr = agegrp = a35_44 or agegrp = a45_59; end;"
                              "def subpar name = \"Old\"; expr = agegrp = a60p; end;";
// Unlike the waves above, the stations share one subparameter with a list of three.
const std::string Radios = "def subpar list = r01, r02, r03; end;";
const std::string Channels = "def subpar list = tv1, tv2, tvplus; end;";
// Wraps items into a single subparameter: List("mon, tue") gives "def subpar list = mon, tue;
// end;".
std::string List(const std::string& items) { return "def subpar list = " + items + "; end;"; }

} // namespace

// Every wizard builds its table on the demo survey: the placements of its parameters, and
// every cell computed.
TEST_F(WizBroadcastDemo, AnalysesOnTheDemoSurvey)
{
    const std::string week = List("week"), rch = List("rch");
    struct TCase {
        const TMURWizClass* Class;
        // One entry per step, in the order of the wizard's steps. The two-group wizards therefore
        // take Men and Women as separate entries, and the radio media plan has six entries with
        // none for its insertions.
        std::vector<TStep> Steps;
        const char* Placements;
        // The default lets the other rows omit it; the radio media plan alone sets it, and an
        // empty text makes Build skip the insertions.
        std::string Plan = {};
    } cases[] = {
        {&TMURWizRadioAudience::MetaClass(), {{Wave1}, {}, {Radios}, {week}}, "layers: Waves, Stats; cols: RadioInds; rows: RadioStations"},
        {&TMURWizRadioRanking::MetaClass(), {{Wave1}, {}, {Radios}, {week}}, "layers: Waves, Stats; cols: RadioInds; rows: RadioStations"},
        {&TMURWizRadioCmpWaves::MetaClass(), {{Waves12}, {}, {Radios}, {week}}, "layers: Stats, RadioInds; cols: Waves; rows: RadioStations"},
        {&TMURWizRadioCmpGroupsTwo::MetaClass(), {{Wave1}, {Men}, {Women}, {Radios}, {week}},
         "layers: Waves, Stats, RadioInds; cols: Groups; rows: RadioStations"},
        {&TMURWizRadioCmpGroupsMany::MetaClass(), {{Wave1}, {AgeGroups}, {Radios}, {week}},
         "layers: Waves, Stats, RadioInds; cols: Groups; rows: RadioStations"},
        {&TMURWizRadioColistening::MetaClass(), {{Wave1}, {}, {Radios}, {week}},
         "layers: Waves, Stats, RadioInds; cols: RadioStations; rows: RadioStations"},
        {&TMURWizRadioStructureCol::MetaClass(), {{Wave1}, {}, {Radios}, {"list = sex;"}, {week}},
         "layers: Waves, Stats, RadioInds; cols: RadioStations; rows: DefQuestions"},
        {&TMURWizRadioStructureRow::MetaClass(), {{Wave1}, {}, {Radios}, {"list = sex;"}, {week}},
         "layers: Waves, Stats, RadioInds; cols: RadioStations; rows: DefQuestions"},
        {&TMURWizRadioDays::MetaClass(), {{Wave1}, {}, {Radios}, {List("mon, tue")}, {List("day")}},
         "layers: Waves, Stats, RadioInds; cols: RadioDays; rows: RadioStations"},
        {&TMURWizRadioQs::MetaClass(), {{Wave1}, {}, {Radios}, {List("Q29, Q30")}, {List("qs")}},
         "layers: Waves, Stats, RadioInds; cols: RadioQs; rows: RadioStations"},
        {&TMURWizRadioPlaces::MetaClass(), {{Wave1}, {}, {Radios}, {List("home, work")}, {List("day")}},
         "layers: Waves, Stats, RadioInds; cols: RadioPlaces; rows: RadioStations"},
        {&TMURWizRadioSources::MetaClass(), {{Wave1}, {}, {Radios}, {List("rso, web")}, {List("day")}},
         "layers: Waves, Stats, RadioInds; cols: RadioSources; rows: RadioStations"},
        {&TMURWizRadioMediaPlan::MetaClass(), {{Wave1}, {}, {Radios}, {List("mon")}, {List("Q29, Q30")}, {List("qs")}},
         "layers: Waves, Stats, RadioInds, RadioDays, RadioQs; cols: InsertsRadio; rows: RadioStations",
         "def subpar def inserts objectID = r01; Qs = 029; noi = 2; days = mon; end; end;"},
        {&TMURWizTVAudience::MetaClass(), {{Wave1}, {}, {Channels}, {rch}}, "layers: Waves, Stats; cols: TVInds; rows: TVStations"},
        {&TMURWizTVRanking::MetaClass(), {{Wave1}, {}, {Channels}, {rch}}, "layers: Waves, Stats; cols: TVInds; rows: TVStations"},
        {&TMURWizTVCmpWaves::MetaClass(), {{Waves12}, {}, {Channels}, {rch}}, "layers: Stats, TVInds; cols: Waves; rows: TVStations"},
        {&TMURWizTVCmpGroupsTwo::MetaClass(), {{Wave1}, {Men}, {Women}, {Channels}, {rch}},
         "layers: Waves, Stats, TVInds; cols: Groups; rows: TVStations"},
        {&TMURWizTVCmpGroupsMany::MetaClass(), {{Wave1}, {AgeGroups}, {Channels}, {rch}},
         "layers: Waves, Stats, TVInds; cols: Groups; rows: TVStations"},
        {&TMURWizTVCoviewing::MetaClass(), {{Wave1}, {}, {Channels}, {rch}}, "layers: Waves, Stats, TVInds; cols: TVStations; rows: TVStations"},
        {&TMURWizTVStructureCol::MetaClass(), {{Wave1}, {}, {Channels}, {"list = sex;"}, {rch}},
         "layers: Waves, Stats, TVInds; cols: TVStations; rows: DefQuestions"},
        {&TMURWizTVStructureRow::MetaClass(), {{Wave1}, {}, {Channels}, {"list = sex;"}, {rch}},
         "layers: Waves, Stats, TVInds; cols: TVStations; rows: DefQuestions"},
        {&TMURWizTVDays::MetaClass(), {{Wave1}, {}, {Channels}, {List("mon, tue")}, {rch}}, "layers: Waves, Stats, TVInds; cols: TVDays; rows: TVStations"},
        {&TMURWizTVQs::MetaClass(), {{Wave1}, {}, {Channels}, {List("Q77, Q78")}, {rch}}, "layers: Waves, Stats, TVInds; cols: TVQs; rows: TVStations"},
        {&TMURWizTVDaysQs::MetaClass(), {{Wave1}, {}, {Channels}, {List("mon, tue")}, {List("Q77, Q78")}, {rch}},
         "layers: Waves, Stats, TVInds; cols: TVDays; rows: TVQs, TVStations"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Class->Name);
        // Build takes the steps by value, so the const case is copied and the move inside Build
        // does not touch the table of cases.
        TMURRepElemTable& t = Build(*c.Class, c.Steps, c.Plan);
        EXPECT_EQ(Placements(t), c.Placements);
        // Counts the cells that were really checked, as the loops below pass silently over
        // positions without a stored result.
        int cells = 0;
        for (int col = t.FirstDataCol(); col < t.GetColCount(); ++col)
            for (int r = t.FirstDataRow(); r < t.GetRowCount(); ++r)
                if (t.StoredResult(col, r)) {
                    ++cells;
                    // The message carries the position and a dump of the table, since the value
                    // alone would not show which cell stayed undefined.
                    EXPECT_TRUE(IsDefinedValue(t.StoredCell(col, r).Value)) << col << ", " << r << "\n" << DumpTable(t);
                }
        // Without this a table with no results at all would pass, because the check inside the
        // loop would not run once.
        EXPECT_GT(cells, 0) << DumpTable(t);
        // Runs all four combinations of the two flags. The first pair is spelled out so that the
        // element type of the list can be deduced; the plain braces after it could not supply it.
        for (const auto& [rows, cols] : {std::pair{false, false}, {true, false}, {false, true}, {true, true}})
            ExpectCalculationEqualsCellsOneByOne(t, rows, cols);
    }
}

// Media tables calculated the way a window calculates them give each cell the figures it has
// when computed by itself: margin lines carry no station element, so their cells keep their
// sums and still need their records for the media passes.
TEST_F(WizBroadcastDemo, MediaTablesCalculateAsTheirCellsOneByOne)
{
    struct TCase {
        const char* Name;
        const TMURWizClass* Class;
        std::vector<TStep> Steps;
        bool RegionInRows; // region nested inside the stations in the rows
        bool WithoutLayer; // the waves taken off the layers
    } cases[] = {
        {"tv shr amr by station and region", &TMURWizTVAudience::MetaClass(),
         {{Wave1}, {}, {Channels}, {List("shr, amr")}}, true, false},
        {"tv reach without a layer", &TMURWizTVAudience::MetaClass(), {{Wave1}, {}, {Channels}, {List("rch")}}, false, true},
        {"tv stations in columns", &TMURWizTVStructureRow::MetaClass(),
         {{Wave1}, {}, {Channels}, {"list = sex;"}, {List("rch")}}, false, false},
        {"radio share by station and region", &TMURWizRadioAudience::MetaClass(),
         {{Wave1}, {}, {Radios}, {List("week, share")}}, true, false},
        {"radio week without a layer", &TMURWizRadioAudience::MetaClass(), {{Wave1}, {}, {Radios}, {List("week")}}, false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TMURRepElemTable& t = Build(*c.Class, c.Steps);
        if (c.RegionInRows) {
            // The question is added before the parameter is moved into the analysis, because the
            // local pointer is empty after the move. The row placement then uses what AddPar
            // returns.
            auto region = std::make_unique<TMURParDefQuestions>(Survey.get());
            region->Questions.push_back(Survey->Data()->FindQuestion("region", false));
            t.AddRowParam(t.GetAnalysis()->ParList().AddPar(std::move(region)), false);
        }
        if (c.WithoutLayer) {
            TMURPar* waves = t.GetAnalysis()->ParList().FindNthOfClass(TMURParWaves::MetaClass(), true, 0);
            // Checks that the waves really are a layer before their index goes to Delete. If the
            // wizard placed them elsewhere, the case would not test a table without that layer.
            ASSERT_GE(t.LayerParams().IndexOf(waves), 0);
            t.LayerParams().Delete(t.LayerParams().IndexOf(waves));
        }
        // The comparison runs after the layout changes above, so it covers the altered table and
        // not the one the wizard built.
        for (const auto& [rows, cols] : {std::pair{false, false}, {true, false}, {false, true}, {true, true}})
            ExpectCalculationEqualsCellsOneByOne(t, rows, cols);
    }
}

// Figures against the decoded columns: the radio week listening of a station among wave-1
// respondents, the colistening of a pair among one station's listeners, and the television
// reach of a channel (a viewing record in the panel) on a weekday.
TEST_F(WizBroadcastDemo, FiguresEqualTheDecodedColumns)
{
    TMUBRecset* resp = Survey->RecsetList()[0];
    const auto n = static_cast<std::size_t>(resp->GetRecCount());
    // Reads a whole column by name. The array is sized to the record count first, so index i means
    // record i in every column of the same recordset.
    const auto read = [](TMUBRecset* rs, const char* name) {
        TDynDoubleArr v(static_cast<std::size_t>(rs->GetRecCount()));
        rs->ReadColumn(name, v);
        return v;
    };
    TDynDoubleArr w = read(resp, "weight");
    // An undefined weight counts as zero; otherwise a single one would spoil both sums in share.
    for (double& x : w)
        if (!IsDefinedValue(x))
            x = 0;
    // The first wave's record count serves as an upper bound for the record index, which takes its
    // respondents to be the leading records of the recordset.
    const auto wave1 = static_cast<std::size_t>(Survey->WaveList()->GetItem(0)->RecCount(resp));
    // Weighted share of cond within base, computed without the table code. With weights 2, 1 and
    // 1, all in the base and the first meeting cond, it is 2 / 4 = 0.5. A base without weight
    // gives 0 / 0, a NaN that fails EXPECT_NEAR.
    const auto share = [&](const std::function<bool(std::size_t)>& base, const std::function<bool(std::size_t)>& cond) {
        double all = 0, in = 0;
        for (std::size_t i = 0; i < wave1 && i < n; ++i)
            if (base(i)) {
                all += w[i];
                in += cond(i) ? w[i] : 0;
            }
        return in / all;
    };
    const TDynDoubleArr r01 = read(resp, "r01__wee"), r02 = read(resp, "r02__wee");
    const auto any = [](std::size_t) { return true; };
    // A value other than 1, a missing one included, counts as not listening, yet the respondent
    // stays in a base such as any.
    const auto listens01 = [&r01](std::size_t i) { return r01[i] == 1; };
    const auto listens02 = [&r02](std::size_t i) { return r02[i] == 1; };

    TMURRepElemTable& audience = Build(TMURWizRadioAudience::MetaClass(), {{Wave1}, {}, {Radios}, {List("week")}});
    EXPECT_NEAR(CellValue(audience, "Radio Wave", "Listened last week"), share(any, listens02), 1e-9);
    TMURRepElemTable& pairs = Build(TMURWizRadioColistening::MetaClass(), {{Wave1}, {}, {Radios}, {List("week")}});
    // The statistic is a row percentage, so the row's station is the base: of those who hear Radio
    // Wave, the share who also hear Radio One. Swapping the two conditions would divide by the
    // other station's listeners.
    EXPECT_NEAR(CellValue(pairs, "Radio Wave", "Radio One"), share(listens02, listens01), 1e-9);
    // On the diagonal, base and condition are the same people, so the share is 1 whatever the
    // data.
    EXPECT_NEAR(CellValue(pairs, "Radio One", "Radio One"), 1.0, 1e-12);
    // By quarter-hours: the listeners in 06:00 to 06:14 among the station's listeners of the
    // whole day (those missing in any of its quarter-hour columns left out).
    std::vector<TDynDoubleArr> quarters01;
    // Quarter codes count from 1 and the vector from 0, so quarter q ends up at index q - 1.
    for (int q = 1; q <= MUZQuarterCount; ++q)
        quarters01.push_back(read(resp, ("r01__" + FormatQuarterCode(q)).c_str()));
    const auto dayListener01 = [&quarters01](std::size_t i) {
        bool hit = false;
        for (const TDynDoubleArr& v : quarters01) {
            // One value that is neither 0 nor 1 excludes the respondent, even if an earlier
            // quarter was a hit: 1, 0, missing gives false. This is why the loop does not stop at
            // the first hit.
            if (v[i] != 0 && v[i] != 1)
                return false;
            hit = hit || v[i] == 1;
        }
        return hit;
    };
    // Index 24 is quarter 25, which starts after 24 quarters of 15 minutes, that is 360 minutes or
    // 06:00.
    const auto at0600 = [&quarters01](std::size_t i) { return quarters01[24][i] == 1; };
    TMURRepElemTable& byQuarters = Build(TMURWizRadioQs::MetaClass(), {{Wave1}, {}, {Radios}, {List("Q25, Q26")}, {List("qs")}});
    const double morning = CellValue(byQuarters, "Radio One", FormatQuarterTime(25));
    EXPECT_NEAR(morning, share(dayListener01, at0600), 1e-9);
    // If the base were the listeners of the quarter-hour itself, the share would be 1; a smaller
    // value shows that the base is the whole day.
    EXPECT_LT(morning, 1);

    // The panel: the respondents with a record of the channel on Monday.
    TMUBRecset* panel = Survey->RecsetList()[1];
    // The panel has its own records, so positions do not match those of the respondents. The
    // respondent number is read from both sides to join them.
    const TDynDoubleArr ids = read(resp, "respid"), pid = read(panel, "respid"), st = read(panel, "tvst"),
                        day = read(panel, "tvday");
    // Sets count a respondent once, however many viewing records there are for the channel.
    std::set<double> anyDay, monday;
    for (std::size_t k = 0; k < pid.size(); ++k)
        if (st[k] == 1) {
            anyDay.insert(pid[k]);
            // Nested in the channel test, so Monday's viewers are a subset of the viewers on any
            // day.
            if (day[k] == 1)
                monday.insert(pid[k]);
        }
    // The returned condition keeps a reference to the set, so the set must outlive it. Both sets
    // used here live until the end of the test; a temporary would not.
    const auto viewed = [&](const std::set<double>& set) {
        return [&ids, &set](std::size_t i) { return set.count(ids[i]) > 0; };
    };
    TMURRepElemTable& tv = Build(TMURWizTVAudience::MetaClass(), {{Wave1}, {}, {Channels}, {List("rch")}});
    // Reach is taken over all wave-1 respondents, so those without any panel record still count in
    // the base.
    EXPECT_NEAR(CellValue(tv, "Channel One", "Reach"), share(any, viewed(anyDay)), 1e-9);
    TMURRepElemTable& days = Build(TMURWizTVDays::MetaClass(), {{Wave1}, {}, {Channels}, {List("mon, tue")}, {List("rch")}});
    // Uses the same base as the reach above: Monday's share is of all wave-1 respondents, not of
    // the channel's viewers.
    EXPECT_NEAR(CellValue(days, "Channel One", "Monday"), share(any, viewed(monday)), 1e-9);
}
