/*
 * Builds a demo survey of 1200 respondents in two waves, opens it as a survey file and checks what
 * the reader makes of it, from raw columns up to generated press, radio and television questions.
 * The fixture opens the survey once and the tests share it, so a test must leave it as it found
 * it. The tree walkers gather questions, responses and media objects for the structural checks,
 * while CountMatching evaluates a response over the respondents for the checks on shares. The last
 * test needs no open survey and compares the generated data directly.
 */
#include "demo_survey/demo_survey.h"

#include "datakit/media/press.h"
#include "datakit/question_tree.h"
#include "datakit/questions.h"
#include "datakit/media/radio.h"
#include "datakit/responses.h"
#include "datakit/media/tv.h"
#include "datakit/waves.h"
#include "datakit/weights.h"
#include "framework/files.h"
#include "framework/lang.h"
#include "parameters/app_survey.h"
#include "demo_survey_suite.h"
#include "support/msg_dump.h"
#include "survey_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <stdexcept>

namespace {

// A smaller demo survey than make-demo-survey writes, so that the tests stay quick.
constexpr int Wave1 = 700;
// Together with the first wave this gives 1200 respondents, the figure behind the record counts,
// shares and panel checks below.
constexpr int Wave2 = 500;

// The demo survey written and opened once for all tests of the suite.
class DemoSurvey : public TDemoSurveySuite<Wave1, Wave2> {
protected:
    // Record set 0 holds the respondents; the tests take the viewing panel from record set 1.
    static TMURRecset* Resp() { return Survey->GetRecset(0); }

    static TMUZQuestion* Question(const std::string& id)
    {
        return Survey->Data()->FindQuestion(id, false);
    }

    // The respondents whose answers match one response of a question.
    static int CountMatching(const std::string& questionID, const std::string& responseID)
    {
        TMUZQuestion* question = Question(questionID);
        if (!question) {
            ADD_FAILURE() << "no question " << questionID;
            // The failure is already recorded; -1 also gives a negative share, which falls below
            // every lower bound in the share test, even 0.0.
            return -1;
        }
        TMUZResponse* response = question->Responses().FindResponse(responseID);
        if (!response) {
            ADD_FAILURE() << "no response " << responseID << " in " << questionID;
            return -1;
        }
        // The order matters: the response first names the columns it needs, LoadAll then reads
        // them, and only after that can the records be evaluated against them.
        TMUBRecsetColList loaded(Survey);
        response->AddColumnsTo(loaded);
        loaded.LoadAll();
        TDynByteArr matches, noAnswer;
        response->EvaluateRecords(matches, noAnswer, true, loaded, *Resp());
        loaded.ReleaseAll();
        // A record counts only when its byte is exactly 1. The noAnswer array is filled by the
        // same call but plays no part in the count.
        return static_cast<int>(std::count(matches.begin(), matches.end(), 1));
    }
};

// Calls visit for every question below the object, depth first.
void ForEachQuestion(const TMUZSimpleDataObject& object,
                     const std::function<void(TMUZQuestion&)>& visit)
{
    // An object that is no container, or has no child list, ends the walk here without a visit.
    const auto* node = dynamic_cast<const TMUZDataObject*>(&object);
    if (!node || !node->Children())
        return;
    for (int i = 0; i < node->Children()->Count(); ++i) {
        TMUZSimpleDataObject* child = node->Children()->GetItem(i);
        // A question ends the descent on its branch: it is visited, but its own children are not
        // searched.
        if (TMUZQuestion* question = child->AsQuestion())
            visit(*question);
        else
            ForEachQuestion(*child, visit);
    }
}

// Calls visit for every response of a response list, through nested lists.
void ForEachResponse(const TMUZSimpleDataObject& object,
                     const std::function<void(const TMUZResponse&)>& visit)
{
    // The object passed in may itself be a response, so the test comes before the look at
    // children; this is what lets the recursion below pass every child on unchecked.
    if (const auto* response = dynamic_cast<const TMUZResponse*>(&object)) {
        visit(*response);
        return;
    }
    const auto* node = dynamic_cast<const TMUZDataObject*>(&object);
    if (!node || !node->Children())
        return;
    for (int i = 0; i < node->Children()->Count(); ++i)
        ForEachResponse(*node->Children()->GetItem(i), visit);
}

// The identifiers of the media objects below a media root, depth first.
template <class T>
std::vector<const T*> MediaObjects(const TMUZDataObject& root)
{
    // The pointers refer to objects in the survey's tree and are not owned by the caller. They
    // come in tree order, which the expected title and station strings rely on.
    std::vector<const T*> found;
    if (!root.Children())
        return found;
    for (int i = 0; i < root.Children()->Count(); ++i) {
        TMUZSimpleDataObject* child = root.Children()->GetItem(i);
        // An object of the wanted type is collected without looking below it; only other
        // containers are searched further.
        if (const auto* object = dynamic_cast<const T*>(child))
            found.push_back(object);
        else if (const auto* module = dynamic_cast<const TMUZDataObject*>(child)) {
            // T occurs only in the return type, so it cannot be deduced and must be named in the
            // recursive call.
            const auto below = MediaObjects<T>(*module);
            found.insert(found.end(), below.begin(), below.end());
        }
    }
    return found;
}

} // namespace

TEST_F(DemoSurvey, OpensWithoutAnyMessage)
{
    ASSERT_NE(Survey, nullptr);
    // On failure the messages themselves are printed, which shows what the reader objected to.
    EXPECT_EQ(Messages->Count(), 0) << MsgLines(*Messages);
}

TEST_F(DemoSurvey, HoldsTheRespondentsOfBothWavesAndEveryColumnHasData)
{
    ASSERT_NE(Survey->Data(), nullptr);
    for (const char* id : {"sex", "agegrp", "region", "educ", "brands", "tvhours"})
        EXPECT_NE(Question(id), nullptr) << id;

    ASSERT_EQ(Resp()->GetRecCount(), Wave1 + Wave2);
    EXPECT_EQ(Survey->WaveList()->GetItem(0)->RecCount(Resp()), Wave1);
    EXPECT_EQ(Survey->WaveList()->GetItem(1)->RecCount(Resp()), Wave2);
    ASSERT_NE(Survey->WeightList()->FindByID("wpop"), nullptr);
    EXPECT_NE(Survey->WeightList()->FindByID("off"), nullptr);

    // Columns that are all missing would make questions over them empty.
    for (TMURRecset* recset : {Resp(), Survey->GetRecset(1)}) {
        // Both record sets are checked, since the television questions depend on the panel's
        // columns as much as the others do on the respondents'.
        ASSERT_NE(recset, nullptr);
        const auto names = recset->GetColumnsMatching("*");
        ASSERT_TRUE(names.has_value());
        TDynDoubleArr values;
        for (const std::string& name : *names) {
            recset->ReadColumn(name, values);
            EXPECT_TRUE(std::any_of(values.begin(), values.end(),
                                    [](double v) { return v != MUZColMissingValue; }))
                << name;
        }
    }
    TDynDoubleArr values;
    Resp()->ReadColumn("respid", values);
    // Respondent numbers run on across the waves instead of starting again: the first record has 1
    // and the last 700 + 500 = 1200.
    EXPECT_EQ(values.front(), 1);
    EXPECT_EQ(values.back(), Wave1 + Wave2);

    // The population weight adds up to the population.
    Resp()->ReadColumn("weight", values);
    double total = 0;
    for (double w : values)
        total += w;
    // The tolerance is 5 percent of 31,000,000, so totals from 29,450,000 to 32,550,000 pass.
    EXPECT_NEAR(total, 31000000.0, 31000000.0 * 0.05);
}

TEST_F(DemoSurvey, HasThePressRadioAndTelevisionModulesWithTheirMedia)
{
    auto* press = dynamic_cast<TMUZPress*>(Survey->Press());
    ASSERT_NE(press, nullptr);
    // The same identifier is used further down to find the module that holds the generated press
    // questions.
    EXPECT_EQ(press->HookModule()->ID, "readership");
    std::string titles;
    for (const TMUZPressTitle* title : MediaObjects<TMUZPressTitle>(press->PressRoot()))
        titles += title->ID + " ";
    // Each identifier is followed by a space, hence the one at the end. The comparison fixes the
    // order of the titles as well as their presence.
    EXPECT_EQ(titles, "gaz kur spt tyg dom tvt ");
    EXPECT_EQ(press->PressRoot().Children()->Count(), 2); // dailies and weeklies
    ASSERT_NE(press->PressRegions(), nullptr);
    EXPECT_EQ(press->PressRegions()->Count(), 5);
    EXPECT_EQ(press->GroupLists().Count(), 2);
    // tom, spo, rr, ar, rdw and the eight media-plan indicators.
    EXPECT_EQ(press->PressIndList().Count(), 13);

    auto* radio = dynamic_cast<TMUZRadio*>(Survey->Radio());
    ASSERT_NE(radio, nullptr);
    EXPECT_EQ(radio->HookModule()->ID, "listening");
    std::string stations;
    for (const TMUZRadioStation* station : MediaObjects<TMUZRadioStation>(*radio->RadioRoot()))
        stations += station->IDSuffix() + " ";
    EXPECT_EQ(stations, "01 02 03 04 05 ");
    ASSERT_NE(radio->DayColumn(), nullptr);
    EXPECT_EQ(radio->DayColumn()->Name(), "iday");
    // The day column must resolve to the respondents' record set, because the panel test compares
    // its values with the day stored in each viewing record.
    EXPECT_EQ(radio->DayColumn()->Recset(), Resp());
    EXPECT_NE(Resp()->FindColumn("iday"), nullptr);
    EXPECT_EQ(radio->Indicators()->Count(), 8);
    EXPECT_FALSE(radio->GetPlaceName(2).empty());
    EXPECT_FALSE(radio->GetSourceName(1).empty());

    auto* tv = dynamic_cast<TMUBTV*>(Survey->TV());
    ASSERT_NE(tv, nullptr);
    std::set<int> codes;
    for (const TMUBTVStation* station : MediaObjects<TMUBTVStation>(*tv->TVRoot()))
        codes.insert(station->Code);
    // Being a set, this compares the codes whatever the order of the stations. The panel test
    // accepts the same range, 1 to 6, in its station column.
    EXPECT_EQ(codes, (std::set<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(tv->Indicators()->Count(), 4);
    TMURRecset* panel = Survey->GetRecset(1);
    // These four must belong to the panel and not to the respondents, and each must also exist in
    // the file under its name.
    for (TMUBRecsetCol* col : {tv->StationsCol(), tv->MinutesCol(), tv->DaysCol(), tv->QsCol()}) {
        ASSERT_NE(col, nullptr);
        EXPECT_EQ(col->Recset(), panel) << col->Name();
        EXPECT_NE(panel->FindColumn(col->Name()), nullptr) << col->Name();
    }
}

// The reading-by-issue-day questions name each title's day in both languages.
TEST_F(DemoSurvey, NamesTheIssueDayQuestionsInBothLanguages)
{
    const struct {
        const char* id;
        const char* polish;
        const char* english;
    } cases[] = {
        {"airdw.mon.gaz", "Gazeta Codzienna (Pon)", "Daily Gazette (Mon)"},
        {"airdw.sat.gaz", "Gazeta Codzienna (Sob)", "Daily Gazette (Sat)"},
    };
    // One name string carries both languages, and the manager picks out the one asked for.
    TQORLangManager lang;
    lang.Init("enu");
    for (const auto& c : cases) {
        TMUZQuestion* question = Question(c.id);
        ASSERT_NE(question, nullptr) << c.id;
        EXPECT_EQ(lang.TranslateTo(question->Name, "plk"), c.polish);
        EXPECT_EQ(lang.TranslateTo(question->Name, "enu"), c.english);
    }
}

// Every question the press and radio modules generate reads columns the file has: a column
// that is not there would read as missing and the question would count nobody.
TEST_F(DemoSurvey, EveryGeneratedQuestionFindsItsColumns)
{
    for (const char* hook : {"readership", "listening"}) {
        // The cast gives null both when nothing is found and when the object found is no module,
        // so one assertion covers both.
        auto* module = dynamic_cast<TMUZModule*>(
            Survey->Data()->Root().FindObject(DataClassOf<TMUZModule>(), hook));
        ASSERT_NE(module, nullptr) << hook;
        int questions = 0;
        ForEachQuestion(*module, [&](TMUZQuestion& question) {
            ++questions;
            // Counted per question over all its responses, so a single response may have an empty
            // column list as long as the question reads something.
            int columns = 0;
            ForEachResponse(question.Responses(), [&](const TMUZResponse& response) {
                // A fatal assertion returns only from this lambda; the walk goes on with the next
                // response, which is then checked as usual.
                ASSERT_NE(response.Columns, nullptr) << question.ID << " " << response.ID;
                for (int c = 0; c < response.Columns->Count(); ++c) {
                    const TMUBRecsetCol* col = response.Columns->GetItem(c);
                    ++columns;
                    EXPECT_EQ(col->Recset(), Resp()) << question.ID << " " << col->Name();
                    EXPECT_NE(Resp()->FindColumn(col->Name()), nullptr)
                        << question.ID << " " << response.ID << " " << col->Name();
                }
            });
            EXPECT_GT(columns, 0) << question.ID;
        });
        // Without this, a module that generated nothing would pass, as the checks above would
        // never run.
        EXPECT_GT(questions, 0) << hook;
    }
    // A few of the generated questions by name.
    for (const char* id : {"press.tom", "press.spo", "press.ar", "press.rr.kur", "press.rdw.gaz",
                           "press.rdw.tvt", "R00__050", "RPL__050", "RSO__050", "RNN__050",
                           "R01__SPO", "R02__AWA", "R03__WEE", "R04__DAY", "Avg.05", "R05__WEB",
                           "Qs.01"})
        EXPECT_NE(Question(id), nullptr) << id;
    // Weekly titles get reading flags for their publication day only.
    EXPECT_EQ(Question("press.rdw.tyg")->Responses().GetIDs(), "mon");
}

// Evaluates generated questions through CountMatching and holds each share of respondents against
// a range, which catches questions that open correctly but count the wrong people.
TEST_F(DemoSurvey, GeneratedQuestionsCountPlausibleShares)
{
    struct TCase {
        const char* Question;
        const char* Response;
        double Min; // share of the respondents
        double Max;
    };
    const TCase cases[] = {
        // Press: the daily everybody knows is named first most often; certain readers.
        {"press.tom", "press.tom.gaz", 0.15, 0.6},
        {"press.spo", "press.spo.tvt", 0.15, 0.7},
        // The readership question takes every reading probability within 0 : 1.
        {"press.ar", "press.ar.gaz", 0.3, 0.9},
        {"press.rr.gaz", "never", 0.45, 0.85},
        {"press.rr.kur", "most", 0.01, 0.2},
        {"press.rdw.dom", "thu", 0.03, 0.3},
        // Radio: awareness above weekly above yesterday's listening.
        {"R01__AWA", "y", 0.85, 1.0},
        {"R01__WEE", "y", 0.3, 0.65},
        {"R01__DAY", "y", 0.15, 0.45},
        {"R01__SPO", "y", 0.4, 0.7},
        // Local stations are heard in their regions only.
        {"R04__WEE", "y", 0.03, 0.15},
        // The morning peak against the night.
        {"R00__070", "RRange1", 0.1, 0.5},
        {"R00__260", "RRange1", 0.0, 0.05},
        {"Qs.01", "Qs073", 0.03, 0.3},
        {"RSO__080", "RSource1", 0.1, 0.5},
        {"R02__WEB", "y", 0.01, 0.2},
    };
    // Held as a double so that the divisions below keep their fractions; with integers, 180 / 1200
    // would be 0 instead of 0.15.
    const double count = Resp()->GetRecCount();
    for (const TCase& c : cases) {
        const int matching = CountMatching(c.Question, c.Response);
        // Both bounds are inclusive: 0.15 to 0.6 of 1200 respondents accepts counts from 180 to
        // 720.
        EXPECT_GE(matching / count, c.Min) << c.Question << " " << c.Response << " " << matching;
        EXPECT_LE(matching / count, c.Max) << c.Question << " " << c.Response << " " << matching;
    }
    // Compares two times of day for the same place, so it holds whatever the exact shares are.
    EXPECT_GT(CountMatching("RPL__080", "RPlaces3"), CountMatching("RPL__260", "RPlaces3"));
}

// The viewing panel: every record belongs to its respondent, and holds a known station, the
// respondent's diary day, a quarter-hour and at most a quarter's minutes.
TEST_F(DemoSurvey, TheViewingPanelIsJoinedWhole)
{
    TMURRecset* panel = Survey->GetRecset(1);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Join, "respid");
    ASSERT_GT(panel->GetRecCount(), Wave1 + Wave2);
    ASSERT_EQ(panel->GetBlockCount(), 2);
    // The join is asked for by the panel's record set index, the same 1 as above.
    const TMUBRespInPanels* join = Survey->GetRespInPanels(1);
    ASSERT_NE(join, nullptr);
    EXPECT_EQ(join->UnassignedCount(), 0);
    // There is one range per respondent, including those without viewing records, so r indexes the
    // ranges and the respondents' columns alike.
    ASSERT_EQ(join->Ranges().size(), static_cast<size_t>(Wave1 + Wave2));

    TDynDoubleArr respid, iday, panelResp, station, minutes, day, quarter;
    Resp()->ReadColumn("respid", respid);
    Resp()->ReadColumn("iday", iday);
    panel->ReadColumn("respid", panelResp);
    panel->ReadColumn("tvst", station);
    panel->ReadColumn("tvmin", minutes);
    panel->ReadColumn("tvday", day);
    panel->ReadColumn("tvq", quarter);
    std::int64_t joined = 0;
    int viewers = 0;
    for (size_t r = 0; r < join->Ranges().size(); ++r) {
        // The range gives panel record numbers with both ends included, hence the <= in the loop.
        const TMUBCaseRange range = join->Ranges()[r];
        joined += range.Count();
        // The comparison adds 1 for a respondent with at least one viewing record and 0 otherwise.
        viewers += range.Count() > 0;
        for (std::int32_t k = range.First; k <= range.Last; ++k) {
            const auto i = static_cast<size_t>(k);
            // Fatal, unlike the checks after it: once a record sits with the wrong respondent,
            // comparing its day with that respondent's means nothing.
            ASSERT_EQ(panelResp[i], respid[r]) << k;
            EXPECT_TRUE(station[i] >= 1 && station[i] <= 6) << k;
            EXPECT_TRUE(minutes[i] >= 1 && minutes[i] <= 15) << k;
            EXPECT_EQ(day[i], iday[r]) << k;
            // A day has 24 * 4 = 96 quarter-hours, numbered from 1.
            EXPECT_TRUE(quarter[i] >= 1 && quarter[i] <= 96) << k;
        }
    }
    // The range lengths must add up to the whole panel; a record left out or counted twice would
    // change the sum.
    EXPECT_EQ(joined, panel->GetRecCount());
    // More than 600 of the 1200 respondents must have viewing records.
    EXPECT_GT(viewers, (Wave1 + Wave2) / 2);
}

TEST(DemoSurveyData, IsTheSameEveryTimeAndRefusesNegativeCounts)
{
    // Two separate builds must match byte for byte, so the generator may not depend on the clock
    // or on state left by an earlier call.
    EXPECT_EQ(BuildSurveyFile(DemoSurveyData(30, 20)).Bytes,
              BuildSurveyFile(DemoSurveyData(30, 20)).Bytes);
    EXPECT_THROW(DemoSurveyData(-1, 5), std::invalid_argument);
}
