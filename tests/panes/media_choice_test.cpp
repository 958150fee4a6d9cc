// What the media tree keeps under a search text and a region or group filter, how an addition
// of press titles settles the weekday set, and the values a chosen range separates into.
#include "media_fixture.h"

#include "datakit/media/radio.h"
#include "deflang/code_lists.h"
#include "framework/delphi.h"
#include "panes/media/media_choice.h"
#include "parameters/press_pars.h"
#include "parameters/tv_pars.h"

#include <algorithm>
#include <set>

namespace {

class MediaChoiceTest : public TDemoPaneSuite<MediaChoiceTest> {
protected:
    void SetUp() override
    {
        Survey = OpenDemo();
        Press = GetSurveyPress(Survey.get());
        ASSERT_NE(Press, nullptr);
        ASSERT_NE(Press->RootModule(), nullptr);
    }

    // The identifiers of the kept objects, sorted.
    std::set<std::string> Kept(const TMURMediaFilter& filter) const
    {
        std::set<std::string> ids;
        for (const TQORObject* object : MURCollectMediaObjects(*Press->RootModule(), filter))
            ids.insert(static_cast<const TMUZSimpleDataObject*>(object)->ID);
        return ids;
    }

    TMUZPressTitle* Title(const std::string& id) const
    {
        return dynamic_cast<TMUZPressTitle*>(FindByID(*Press->RootModule(), id));
    }

    std::unique_ptr<TMURWinSurvey> Survey;
    TMUZPress* Press = nullptr;
};

using TIDs = std::vector<std::string>;

TEST_F(MediaChoiceTest, TheTreeKeepsTheMatchesAndWhatTheFilterLets)
{
    const std::set<std::string> all{"dailies", "gaz", "kur", "spt", "weeklies", "tyg", "dom", "tvt"};
    const struct {
        const char* Search;
        bool FoldersDown;
        bool PanelShown;
        std::optional<TIDs> Regions;
        std::optional<TIDs> Groups;
        std::set<std::string> Expected;
    } cases[] = {
        {"", false, false, {}, {}, all},
        // Another letter case finds the title; with the folders button up the rest of its
        // module comes along, with it down only the match.
        {"gAzEt", false, false, {}, {}, {"dailies", "gaz", "kur", "spt"}},
        {"gAzEt", true, false, {}, {}, {"dailies", "gaz"}},
        {"nothing such", false, false, {}, {}, {}},
        // Regions: the titles sold there and those sold everywhere; none chosen leaves only
        // the latter; a hidden panel filters nothing.
        {"", false, true, TIDs{"south"}, {}, all},
        {"", false, true, TIDs{"north"}, {}, {"dailies", "gaz", "spt", "weeklies", "tyg", "dom", "tvt"}},
        {"", false, true, TIDs{}, {}, {"dailies", "gaz", "spt", "weeklies", "tyg", "dom", "tvt"}},
        {"", false, false, TIDs{}, {}, all},
        // Groups alike; a module with nothing left is left out.
        {"", false, true, {}, TIDs{"sport"}, {"dailies", "spt"}},
        {"", false, true, {}, TIDs{"pub3", "sport"}, {"dailies", "spt", "weeklies", "dom", "tvt"}},
        {"", false, true, {}, TIDs{}, {}},
        // The search and the filter together: the module's other titles need not pass the filter.
        {"SPORT", false, true, {}, TIDs{"sport"}, {"dailies", "gaz", "kur", "spt"}},
    };
    for (const auto& c : cases) {
        TMURMediaFilter filter;
        filter.SearchUpper = AnsiUpperCase(c.Search);
        filter.FoldersDown = c.FoldersDown;
        filter.PanelShown = c.PanelShown;
        filter.RegionIDs = c.Regions;
        filter.GroupIDs = c.Groups;
        EXPECT_EQ(Kept(filter), c.Expected) << "search '" << c.Search << "' folders " << c.FoldersDown
                                            << " panel " << c.PanelShown;
    }
}

// Stations right under the radio root form its module: a match among them brings the others
// along while the folders button is up, only the match while it is down.
TEST_F(MediaChoiceTest, TheRootsOwnStationsComeAlongWithAMatchAmongThem)
{
    TMUZRadio* radio = GetSurveyRadio(Survey.get());
    ASSERT_NE(radio, nullptr);
    ASSERT_NE(radio->RootModule(), nullptr);
    const struct {
        const char* Search;
        bool FoldersDown;
        std::set<std::string> Expected;
    } cases[] = {
        {"wAvE", false, {"Radio One", "Radio Wave", "Music Radio"}},
        {"wAvE", true, {"Radio Wave"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.FoldersDown);
        TMURMediaFilter filter;
        filter.SearchUpper = AnsiUpperCase(c.Search);
        filter.FoldersDown = c.FoldersDown;
        std::set<std::string> names;
        for (const TQORObject* object : MURCollectMediaObjects(*radio->RootModule(), filter))
            names.insert(static_cast<const TMUZSimpleDataObject*>(object)->GetName());
        EXPECT_EQ(names, c.Expected);
    }
}

// Upper-casing the search text reaches beyond ASCII: "ł" finds "Ł".
TEST_F(MediaChoiceTest, TheSearchUpperCasesLettersBeyondAscii)
{
    Title("tyg")->Name = "Łódzki Tydzień";
    TMURMediaFilter filter;
    filter.FoldersDown = true;
    filter.SearchUpper = AnsiUpperCase("łódz");
    EXPECT_EQ(Kept(filter), (std::set<std::string>{"weeklies", "tyg"}));
}

TEST_F(MediaChoiceTest, AnAdditionOfTitlesSettlesTheDaySet)
{
    constexpr TQORDaySet mon = 0x01, sat = 0x20, monSat = 0x3F, monFri = 0x1F;
    TMURParPressTitles par(Survey.get());
    TMURSubParPressTitles withDailies(Survey.get(), &par);
    withDailies.Elems().Add(std::make_unique<TMURSubElemPressTitle>(Title("gaz")));
    withDailies.Days = sat;
    TMURSubParPressTitles plain(Survey.get(), &par);
    const struct {
        const char* Name;
        int Mode;
        const TMURSubParPressTitles* Target;
        TQORDaySet NewDays;
        bool NewDailies;
        bool Ask;
        TQORDaySet Offered;
        TQORDaySet Current;
        TQORDaySet Chosen;
    } cases[] = {
        {"new with dailies", 2, nullptr, monFri, true, true, monFri, 0, 0},
        {"replace with dailies", 1, &withDailies, monFri, true, true, monFri, 0, 0},
        {"append to dailies", 0, &withDailies, monFri, true, false, monSat, sat, sat},
        {"append dailies to none", 0, &plain, mon, true, true, mon, 0, 0},
        {"append no daily", 0, &withDailies, 0, false, false, monSat, sat, sat},
        {"new without dailies", 2, nullptr, 0, false, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const TMURDaysPlan plan = MURPlanDays(c.Mode, c.Target, c.NewDays, c.NewDailies);
        EXPECT_EQ(plan.Ask, c.Ask) << c.Name;
        if (plan.Ask) {
            EXPECT_EQ(plan.Offered, c.Offered) << c.Name;
            EXPECT_EQ(plan.Current, c.Current) << c.Name;
        }
        EXPECT_EQ(plan.Chosen, c.Chosen) << c.Name;
    }
}

TEST_F(MediaChoiceTest, DeletingTheLastTitleOfItsDaysClearsTheDaySet)
{
    TMURParPressTitles par(Survey.get());
    const struct {
        TIDs Left;
        TQORDaySet Days;
        TQORDaySet Expected;
    } cases[] = {
        {{"kur", "spt"}, 0x20, 0},     // no title left issued on Saturday
        {{"gaz", "kur"}, 0x20, 0x20},  // Daily Gazette still is
        {{"kur"}, 0x21, 0x21},         // Monday still shared
        {{}, 0x20, 0},
        {{"kur"}, 0, 0},
    };
    for (const auto& c : cases) {
        TMURSubParPressTitles subPar(Survey.get(), &par);
        for (const std::string& id : c.Left)
            subPar.Elems().Add(std::make_unique<TMURSubElemPressTitle>(Title(id)));
        subPar.Days = c.Days;
        MURCheckSubParDays(subPar);
        EXPECT_EQ(subPar.Days, c.Expected) << c.Left.size() << " titles, days " << int(c.Days);
    }
    EXPECT_EQ(MURTitlesDays({Title("kur"), Title("spt"), Press->RootModule()}), 0x1F);
}

std::unique_ptr<TMUVCodeList> Codes(std::initializer_list<std::pair<double, double>> ranges)
{
    auto list = std::make_unique<TMUVCodeList>();
    for (const auto& [low, high] : ranges) {
        if (low == high)
            list->Add(std::make_unique<TMUVCodeSingle>(low));
        else
            list->Add(std::make_unique<TMUVCodeRange>(low, high));
    }
    return list;
}

// A chosen range of any width separates into the values the indicator allows, at once.
TEST(SeparateValuesTest, OnlyValuesTheIndicatorAllowsAreTaken)
{
    std::vector<int> hundred(100);
    for (int i = 0; i < 100; ++i)
        hundred[static_cast<std::size_t>(i)] = i + 1;
    const struct {
        const char* Name;
        std::unique_ptr<TMUVCodeList> Chosen;
        std::unique_ptr<TMUVCodeList> Allowed;
        std::vector<int> Expected;
    } cases[] = {
        {"2 : 4, 7", Codes({{2, 4}, {7, 7}}), Codes({{1, 10}}), {2, 3, 4, 7}},
        {"1 : 2000000000", Codes({{1, 2000000000}}), Codes({{1, 100}}), hundred},
        {"outside", Codes({{200, 300}}), Codes({{1, 100}}), {}},
        {"0 : 3", Codes({{0, 3}}), Codes({{1, 10}}), {1, 2, 3}},
        {"overlapping allowed", Codes({{1, 5}}), Codes({{1, 3}, {2, 4}}), {1, 2, 3, 4}},
        {"open allowed", Codes({{5, 6}}), Codes({{CodeMin, CodeMax}}), {5, 6}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MURSeparateValues(*c.Chosen, *c.Allowed), c.Expected) << c.Name;
}

} // namespace
