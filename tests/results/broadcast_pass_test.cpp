// The radio and television passes on a small survey (tests/results/broadcast_fixture.h): one
// table of cells, each with its stations, indicator and optional quarter-hours, places,
// sources, weekdays and waves, against values worked out by hand from the fixture's data.
#include "results/radio_elems.h"
#include "results/radio_pass.h"
#include "results/res_cell.h"
#include "results/res_manager.h"
#include "results/tv_elems.h"
#include "results/tv_pass.h"

#include "broadcast_cells.h"
#include "broadcast_fixture.h"
#include "datakit/stat_kinds.h"
#include "datakit/waves.h"
#include "datakit/weights.h"
#include "parameters/analysis_recsets.h"
#include "parameters/radio_pars.h"
#include "results/cell_elems.h"
#include "support/lang_fixture.h"
#include "support/msg_dump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

class BroadcastPassTest : public TSuiteSurveyTest<BroadcastPassTest>, protected TBroadcastCells {
protected:
    void SetUp() override
    {
        RegisterResultElements();
        ASSERT_TRUE(OpenOnce("broadcast.wsv", BroadcastSurveyData));
        ASSERT_NE(GetSurveyRadio(Survey), nullptr) << DumpMsgs(*Messages);
        ASSERT_NE(GetSurveyTV(Survey), nullptr) << DumpMsgs(*Messages);
        Attach(Survey);
    }
    ScopedLanguage Language{"ENU"};
};

constexpr TQORDaySet Sat = 32;
// Marks a cell that is not computable ("--").
constexpr double NotComputable = -1;

} // namespace

TEST_F(BroadcastPassTest, CellsOfTheRadioAndTelevisionPasses)
{
    ASSERT_NE(Survey, nullptr);
    const double W = 1 + 2 + 1 + 3 + 1 + 2; // all respondents
    const double D = 21;                    // days of both waves
    struct TCase {
        const char* Name;
        std::function<std::unique_ptr<TMURRes>()> Make;
        double Value; // NotComputable for "--"
        bool Partial;
    };
    auto pct = [&] { return Stat(TMUZStatMediaIndCol::Class()); };
    const TCase cases[] = {
        // Radio: respondent 1 listened to r01 and r02 in Q1, so half of it goes to each.
        {"share r01 in Q1", [&] { return Cell({RadioStations({"r01"})}, {pct(), RadioInd("share"), RadioQs({1})}); },
         (0.5 * 1 + 1 * 2 + 1 * 1) / (1 + 2 + 1), false},
        // r02 lacks its Q1 column in wave 2: respondent 5 (who listened in Q1) is removed.
        {"share r02 in Q1", [&] { return Cell({RadioStations({"r02"})}, {pct(), RadioInd("share"), RadioQs({1})}); },
         0.5 / (1 + 2 + 1 - 1), true},
        {"meanTime, nobody listened", [&] {
             return Cell({RadioStations({"r02"})}, {pct(), RadioInd("meanTime"), RadioQs({4})});
         }, NotComputable, false},
        {"meanTime r01 in Q1, Q2", [&] {
             return Cell({RadioStations({"r01"})}, {pct(), RadioInd("meanTime"), RadioQs({1, 2})});
         }, ((0.5 + 1) * 15 * 1 + 2 * 15 * 2 + 1 * 15 * 1) / (1 + 2 + 1), false},
        // Respondent 1 listened in 2 of the 4 quarter-hours: 0.5 x weight.
        {"avgQ r01 over Q1..Q4", [&] {
             return Cell({RadioStations({"r01"})}, {pct(), RadioInd("avgQ"), RadioQs({1, 2, 3, 4})});
         }, (2.0 / 4 * 1 + 2.0 / 4 * 2 + 1.0 / 4 * 1) / W, false},
        {"avgQ with no quarter-hours", [&] {
             return Cell({RadioStations({"r01"})}, {pct(), RadioInd("avgQ"), RadioQs({})});
         }, NotComputable, false},
        {"qs r02 in Q1, wave 2 missing", [&] {
             return Cell({RadioStations({"r02"})}, {pct(), RadioInd("qs"), RadioQs({1})});
         }, 1 / W, false},
        {"qs r01 in Q1, Q2", [&] {
             return Cell({RadioStations({"r01"})}, {pct(), RadioInd("qs"), RadioQs({1, 2})});
         }, (1 + 2 + 1) / W, false},
        // In the car: respondent 1's Q1 at home and respondent 5's do not count.
        {"qs r01 in the car", [&] {
             return Cell({RadioStations({"r01"})},
                         {pct(), RadioInd("qs"), RadioQs({1, 2}), Set<TMURResRadioPlaces>(4)});
         }, (1 + 2) / W, false},
        {"share r01 in the car", [&] {
             return Cell({RadioStations({"r01"})},
                         {pct(), RadioInd("share"), RadioQs({1, 2}), Set<TMURResRadioPlaces>(4)});
         }, (1.0 * 1 + 2.0 * 2) / (2 * 1 + 2 * 2 + 1 * 1), false},
        // Source code 3 is cable ("cab", bit 3), 4 satellite ("sat", bit 2).
        {"qs r01 by cable", [&] {
             return Cell({RadioStations({"r01"})},
                         {pct(), RadioInd("qs"), RadioQs({1, 2}), Set<TMURResRadioSources>(8)});
         }, 1 / W, false},
        {"qs r01 by satellite", [&] {
             return Cell({RadioStations({"r01"})},
                         {pct(), RadioInd("qs"), RadioQs({1, 2}), Set<TMURResRadioSources>(4)});
         }, 2 / W, false},
        {"day r01, Saturday layer", [&] {
             return Cell({RadioStations({"r01"})}, {pct(), RadioInd("day")}, {RadioDays(Sat)});
         }, (2.0 + 1) / (2 + 1), false},
        // Aided awareness does not depend on weekdays: the weekday layer narrows nothing.
        {"awa r01, Saturday layer", [&] {
             return Cell({RadioStations({"r01"})}, {pct(), RadioInd("awa")}, {RadioDays(Sat)});
         }, (1 + 2 + 1 + 2) / W, false},
        {"two radio stations elements", [&] {
             return Cell({RadioStations({"r01"}), RadioStations({"r02"})}, {pct(), RadioInd("share")});
         }, NotComputable, false},
        {"insertions indicator", [&] { return Cell({RadioStations({"r01"})}, {pct(), RadioInd("noi")}); },
         NotComputable, false},
        // Television over both waves (21 days), 96 quarter-hours.
        {"amr tv1", [&] { return Cell({TVStations({"tv1"})}, {pct(), TVInd("amr")}); },
         (30.0 * 1 + 10 * 2 + 15 * 1) / 15 / 96 / D / W, false},
        {"amr tv1 on Saturdays", [&] { return Cell({TVStations({"tv1"})}, {pct(), TVInd("amr"), TVDays(Sat)}); },
         (10.0 * 2 + 15 * 1) / 15 / 96 / 3 / W, false},
        // Saturday over the 14 days of wave 1 (starting on a Monday): D = 2.
        {"amr tv1 on Saturdays of wave 1", [&] {
             return Cell({TVStations({"tv1"})}, {pct(), TVInd("amr"), TVDays(Sat), FirstWave()});
         }, (10.0 * 2 + 15 * 1) / 15 / 96 / 2 / W, false},
        {"amr tv1 in Q80", [&] { return Cell({TVStations({"tv1"})}, {pct(), TVInd("amr"), TVQs({80})}); },
         (30.0 * 1 + 15 * 1) / 15 / 1 / D / W, false},
        {"amr with no quarter-hours", [&] { return Cell({TVStations({"tv1"})}, {pct(), TVInd("amr"), TVQs({})}); },
         NotComputable, false},
        // Station code 300 matches as a value.
        {"atv tv2", [&] { return Cell({TVStations({"tv2"})}, {pct(), TVInd("atv")}); },
         (15.0 * 1 + 20 * 1) / D / 24 / W, false},
        // Minutes unweighted; respondents without a record in Q80..Q81 are removed.
        {"shr tv1 in Q80, Q81", [&] { return Cell({TVStations({"tv1"})}, {pct(), TVInd("shr"), TVQs({80, 81})}); },
         (30.0 + 15) / (30 + 15 + 15 + 15), true},
        {"rch tv1", [&] { return Cell({TVStations({"tv1"})}, {pct(), TVInd("rch")}); }, (1 + 2 + 1) / W, false},
        {"rch tv2", [&] { return Cell({TVStations({"tv2"})}, {pct(), TVInd("rch")}); }, (1 + 1) / W, false},
        {"rch tv2 in Q80", [&] { return Cell({TVStations({"tv2"})}, {pct(), TVInd("rch"), TVQs({80})}); }, 0, false},
        {"two tv stations elements, amr", [&] {
             return Cell({TVStations({"tv1"}), TVStations({"tv2"})}, {pct(), TVInd("amr")});
         }, NotComputable, false},
        {"two tv stations elements, atv", [&] {
             return Cell({TVStations({"tv1"}), TVStations({"tv2"})}, {pct(), TVInd("atv")});
         }, NotComputable, false},
        {"two tv stations elements, shr", [&] {
             return Cell({TVStations({"tv1"}), TVStations({"tv2"})}, {pct(), TVInd("shr")});
         }, NotComputable, false},
    };
    // All cells with one manager, as a table computes them.
    TMURResManager manager(Survey, BasedOn.get());
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<TMURRes> cell = c.Make();
        cell->Compute(&manager);
        if (c.Value == NotComputable) {
            EXPECT_TRUE(cell->NotComputable) << cell->Value;
            continue;
        }
        EXPECT_FALSE(cell->NotComputable);
        EXPECT_FALSE(cell->NotDefined);
        EXPECT_NEAR(cell->Value, c.Value, 1e-12);
        EXPECT_EQ(cell->Partial, c.Partial);
    }
}

// A station's row base (row indicator) and layer base (layer indicator) are its listeners or
// viewers under the quarter-hours, weekdays, places and sources that stand in the layers and
// rows; those in the columns narrow only the cell. The cells of one table are computed in
// order with one manager, as the table pane does, so a layer base built for one column would
// show in the next.
TEST_F(BroadcastPassTest, BasesTakeTheMediaConditionsOfTheirOwnLines)
{
    ASSERT_NE(Survey, nullptr);
    struct TColumn {
        TMURResElem* Elem;
        double Value;
    };
    struct TCase {
        const char* Name;
        std::vector<TMURResElem*> Rows;
        std::vector<TMURResElem*> Layers;
        std::vector<TColumn> Columns;
    };
    TMURResElem* qs = RadioInd("qs");
    TMURResElem* rowInd = Stat(TMUZStatMediaIndRow::Class());
    TMURResElem* layerInd = Stat(TMUZStatMediaIndLayer::Class());
    TMURResElem* r01 = RadioStations({"r01"});
    TMURResElem* r02 = RadioStations({"r02"});
    TMURResElem* rch = TVInd("rch");
    TMURResElem* tv1 = TVStations({"tv1"});
    TMURResElem* tv2 = TVStations({"tv2"});
    // Listeners of r01 over the day: respondents 1, 2 and 5 (weight 4). Of r02: 1 and 3
    // (weight 2), as wave 2 lacks r02's Q1 column and so its respondents are missing.
    const TCase cases[] = {
        {"r01 rows by quarter-hours", {r01}, {rowInd, qs},
         {{RadioQs({2}), (1.0 + 2) / 4}, {RadioQs({1}), (1.0 + 2 + 1) / 4}, {RadioQs({3, 4}), 0}}},
        {"r02 rows by quarter-hours", {r02}, {rowInd, qs},
         {{RadioQs({1}), 1.0 / 2}, {RadioQs({3}), 1.0 / 2}, {RadioQs({4}), 0}}},
        // Car: respondents 1 (Q2) and 2; home: 1 (Q1) and 5.
        {"r01 rows by places", {r01}, {rowInd, qs},
         {{Set<TMURResRadioPlaces>(4), (1.0 + 2) / 4}, {Set<TMURResRadioPlaces>(1), (1.0 + 1) / 4}}},
        // Cable: respondent 1 (Q2); satellite: 2.
        {"r01 rows by sources", {r01}, {rowInd, qs},
         {{Set<TMURResRadioSources>(8), 1.0 / 4}, {Set<TMURResRadioSources>(4), 2.0 / 4}}},
        // Quarter-hours in the layers narrow the row base: r01 in Q2 is respondents 1 and 2.
        {"r01 rows in Q2 by places", {r01}, {rowInd, qs, RadioQs({2})},
         {{Set<TMURResRadioPlaces>(4), 1.0}, {Set<TMURResRadioPlaces>(1), 0}}},
        {"r01 layer by quarter-hours", {}, {layerInd, qs, r01},
         {{RadioQs({2}), (1.0 + 2) / 4}, {RadioQs({1}), (1.0 + 2 + 1) / 4}}},
        // Viewers of tv1 on any day: respondents 1 (Mon Q80), 2 (Sat Q2) and 5 (Sat Q80),
        // weight 4; of tv2: 1 (Mon Q81) and 3 (Tue Q90), weight 2.
        {"tv1 rows by quarter-hours and weekdays", {tv1}, {rowInd, rch},
         {{TVQs({80}), (1.0 + 1) / 4}, {TVQs({2}), 2.0 / 4}, {TVDays(Sat), (2.0 + 1) / 4}}},
        {"tv2 rows by quarter-hours", {tv2}, {rowInd, rch}, {{TVQs({81}), 1.0 / 2}, {TVQs({80}), 0}}},
        {"tv1 layer by quarter-hours and weekdays", {}, {layerInd, rch, tv1},
         {{TVQs({80}), (1.0 + 1) / 4}, {TVDays(Sat), (2.0 + 1) / 4}}},
    };
    for (const TCase& c : cases) {
        TMURResManager manager(Survey, BasedOn.get());
        for (const TColumn& col : c.Columns) {
            SCOPED_TRACE(std::string(c.Name) + ", column " + std::to_string(&col - c.Columns.data()));
            std::unique_ptr<TMURRes> cell = Cell(c.Rows, {col.Elem}, c.Layers);
            cell->Compute(&manager);
            EXPECT_FALSE(cell->NotComputable);
            EXPECT_FALSE(cell->NotDefined);
            EXPECT_NEAR(cell->Value, col.Value, 1e-12);
        }
    }
}

// A station in the layers makes the layer its listeners or viewers by the cell's indicator:
// an indicator that counts respondents narrows the layer by its own column, and one that does
// not leaves it whole. The cells are computed in order with one manager, as when the
// indicators stand in the columns of one table, so a layer built for one would show in the
// next.
TEST_F(BroadcastPassTest, AStationInTheLayersGivesEachIndicatorItsOwnLayer)
{
    ASSERT_NE(Survey, nullptr);
    TMURResElem* layerInd = Stat(TMUZStatMediaIndLayer::Class());
    TSelectPar select{nullptr};
    // Interviews of Monday to Wednesday: respondents 1, 3 and 4 (weight 5).
    TMURResElem* early = Own(std::make_unique<TRangeElem>(Survey, &select, "iday", 1, 3));
    TMURResElem* r01 = RadioStations({"r01"});
    TMURResElem* tv1 = TVStations({"tv1"});
    // Of r01: listened yesterday and over the day respondents 1, 2 and 5 (weight 4), aided
    // awareness 1, 2, 3 and 6 (weight 6). Of the quarter-hours: respondent 1 shares Q1 with
    // r02 and has Q2 alone, respondent 3 listened to r02 in Q3. Television: viewers of tv1 are
    // 1, 2 and 5 (weight 4); respondent 1 viewed it 30 minutes, over both waves' 21 days.
    struct TStep {
        TMURResElem* Stations;
        TMURResElem* Ind;
        double Value;
    } steps[] = {
        {r01, RadioInd("day"), 1.0 / 4},
        {r01, RadioInd("share"), 1.5 / (2 + 1)},
        {r01, RadioInd("avgQ"), 2.0 / 96 / 5},
        {r01, RadioInd("qs"), 1.0 / 4},
        {r01, RadioInd("meanTime"), 1.5 * 15},
        {r01, RadioInd("awa"), (1.0 + 1) / 6},
        {tv1, TVInd("rch"), 1.0 / 4},
        {tv1, TVInd("atv"), 30.0 / 21 / 24 / 5},
    };
    TMURResManager manager(Survey, BasedOn.get());
    for (const TStep& step : steps) {
        SCOPED_TRACE(std::to_string(&step - steps));
        std::unique_ptr<TMURRes> cell = Cell({early}, {step.Ind}, {layerInd, step.Stations});
        cell->Compute(&manager);
        EXPECT_FALSE(cell->NotComputable);
        EXPECT_FALSE(cell->NotDefined);
        EXPECT_NEAR(cell->Value, step.Value, 1e-12);
    }
}

TEST_F(BroadcastPassTest, WeekdayUseOfTheIndicatorRebuildsTheLayer)
{
    ASSERT_NE(Survey, nullptr);
    TMURResElem* stations = RadioStations({"r01"});
    TMURResElem* saturday = RadioDays(Sat);
    TMURResElem* pct = Stat(TMUZStatMediaIndCol::Class());
    TMURResElem* day = RadioInd("day");
    TMURResElem* awa = RadioInd("awa");
    TMURResManager manager(Survey, BasedOn.get());
    struct TStep {
        TMURResElem* Ind;
        double Value;
        int Builds;
    };
    const TStep steps[] = {{day, 1.0, 1}, {day, 1.0, 1}, {awa, 6.0 / 10, 2}, {day, 1.0, 3}};
    for (const TStep& step : steps) {
        auto cell = Cell({stations}, {pct, step.Ind}, {saturday});
        cell->Compute(&manager);
        EXPECT_NEAR(cell->Value, step.Value, 1e-12);
        EXPECT_EQ(manager.LayerBuildCount(), step.Builds);
    }
}

TEST_F(BroadcastPassTest, AShareAfterAnAverageQuarterHourOfOtherQuartersUsesItsOwnQuarters)
{
    ASSERT_NE(Survey, nullptr);
    auto pct = [&] { return Stat(TMUZStatMediaIndCol::Class()); };
    auto cell = [&](const char* ind, std::initializer_list<int> quarters) {
        return Cell({RadioStations({"r01"})}, {pct(), RadioInd(ind), RadioQs(quarters)});
    };
    // Respondent 1 listened to r01 and r02 in Q1, so half of it goes to each; Q2 is listened
    // to alone.
    const double shareQ1 = (0.5 * 1 + 1 * 2 + 1 * 1) / (1 + 2 + 1);
    // One run over cells whose quarter-hours change between the indicators: the average
    // quarter-hour, which needs no listened quarter-hours per record, comes between the two
    // shares.
    TMURResManager manager(Survey, BasedOn.get());
    auto first = cell("share", {1, 2});
    first->Compute(&manager);
    EXPECT_NEAR(first->Value, (0.5 * 1 + 1 * 2 + 1 * 1 + 1 * 1 + 1 * 2) / (2 * 1 + 2 * 2 + 1),
                1e-12);
    cell("avgQ", {1})->Compute(&manager);
    auto second = cell("share", {1});
    second->Compute(&manager);
    EXPECT_NEAR(second->Value, shareQ1, 1e-12);
    EXPECT_NEAR(second->NW, 1 + 2 + 1, 1e-12);
}

TEST_F(BroadcastPassTest, QuarterCountsAreRecountedForEveryChangeOfTheSelection)
{
    ASSERT_NE(Survey, nullptr);
    TMURRadioCaches caches;
    TMUBRecset& recset = *Survey->RecsetList()[0];
    TMUZQuarterSet q12 = Quarters({1, 2});
    caches.LoadQuarterCols(recset, q12, true);
    EXPECT_EQ(caches.QuarterCount(), 2);
    EXPECT_EQ(caches.QuarterSum(), (TDynByteArr{2, 2, 0, 0, 1, 0}));
    caches.LoadQuarterCols(recset, q12, true);
    EXPECT_EQ(caches.QuarterSumCounts(), 1);
    // A change outside 1..96 is a change too.
    TMUZQuarterSet outside = q12;
    outside.set(100);
    caches.LoadQuarterCols(recset, outside, true);
    EXPECT_EQ(caches.QuarterSumCounts(), 2);
    EXPECT_EQ(caches.QuarterCount(), 2);
    caches.LoadQuarterCols(recset, Quarters({3}), false);
    EXPECT_EQ(caches.QuarterCount(), 1);
    EXPECT_EQ(caches.QuarterSumCounts(), 2);
    // Codes to sets: places by position, sources by meaning; 0 and 8 are in none.
    const std::pair<int, int> places[] = {{0, -1}, {1, 0}, {2, 1}, {3, 2}, {4, 3}, {8, -1}};
    for (auto [code, bit] : places)
        EXPECT_EQ(RadioPlaceBit(static_cast<std::uint8_t>(code)), bit) << code;
    const std::pair<int, int> sources[] = {{0, -1}, {1, 0}, {2, 1}, {3, 3}, {4, 2}, {8, -1}};
    for (auto [code, bit] : sources)
        EXPECT_EQ(RadioSourceBit(static_cast<std::uint8_t>(code)), bit) << code;
    // Runs of a column absent from a block: one missing run over the block.
    TMUZColRunArr runs;
    ReadColumnBlockRuns(recset, 1, "r02__240", runs);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].Value, MUZColMissingByte);
    EXPECT_EQ(runs[0].Count, 2);
    ReadColumnBlockRuns(recset, 0, "r02__240", runs);
    int total = 0;
    for (const TMUZColRun& run : runs)
        total += run.Count;
    EXPECT_EQ(total, 4);
}
