// Radio and television cells of the demo survey, by region, against a direct computation over
// the decoded columns: the quarter-hour reach of every station over a morning block on Monday
// to Friday, its share and average quarter-hour, and the television reach, average rating and
// share of every station over the viewing panel joined by "respid".
#include "results/radio_elems.h"
#include "results/res_cell.h"
#include "results/res_manager.h"
#include "results/tv_elems.h"

#include "datakit/stat_kinds.h"
#include "datakit/undefined_values.h"
#include "datakit/waves.h"
#include "datakit/weights.h"
#include "parameters/analysis_recsets.h"
#include "parameters/demo_survey_suite.h"
#include "parameters/radio_pars.h"
#include "results/cell_elems.h"
#include "support/cross_table.h"
#include "support/lang_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

// The tolerance scales with the expected value: 0.02 allows 2e-11 either way. The small absolute
// term keeps the band above zero when the expected value is 0. A NaN on either side fails, so a
// region with no base (0 / 0) is reported and doesn't pass by chance.
void ExpectNear(double actual, double expected, const std::string& what)
{
    // Relative: the ratings are small numbers.
    EXPECT_NEAR(actual, expected, 1e-9 * std::fabs(expected) + 1e-15) << what;
}

// Fixture that sets up the two sides of each check: the decoded columns, from which a test
// computes its expected value, and the elements and parameters from which the result cell is
// built. The elements hold plain pointers to the parameters and data kept here, so both must live
// as long as the cells that use them.
class BroadcastDemoTest : public TDemoSurveySuite<1500, 1300> {
protected:
    void SetUp() override
    {
        // Must come first: every line after the registration reads Survey.
        TDemoSurveySuite::SetUp();
        RegisterResultElements();
        Recset = Survey->RecsetList()[0];
        BasedOn = std::make_unique<TMURDataBasedOn>(Recset);
        DaysPar = std::make_unique<TMURParRadioDays>(Survey);
        Weight = Survey->WeightList()->FindByID("wpop");
        // A fatal failure in SetUp also keeps the test body from running, so the tests can use
        // Weight, W and Region without checking them.
        ASSERT_NE(Weight, nullptr);
        W = Column(0, "weight");
        Region = Column(0, "region");
    }
    // Returns a fresh array with one value per record of the recordset, sized before the read.
    // Columns of the same recordset line up by index, so W[r], Region[r] and any other respondent
    // column at r belong to one respondent. Indexes of different recordsets don't match; the
    // television test joins them by "respid".
    TDynDoubleArr Column(int recset, const std::string& name)
    {
        TMUBRecset* rs = Survey->RecsetList()[recset];
        TDynDoubleArr values(static_cast<std::size_t>(rs->GetRecCount()));
        rs->ReadColumn(name, values);
        return values;
    }
    // Takes ownership and returns the plain pointer that the cell builders want. Growth of Owned
    // moves only the unique_ptrs, not the elements, so pointers returned earlier stay valid until
    // the fixture is destroyed.
    template <class T>
    T* Own(std::unique_ptr<T> elem)
    {
        T* raw = elem.get();
        Owned.push_back(std::move(elem));
        return raw;
    }
    // The code is both the lower and the upper bound, so the range holds one region: code 3 gives
    // 3 to 3.
    TMURResElem* RegionElem(int code)
    {
        return Own(std::make_unique<TRangeElem>(Survey, &Select, "region", code, code));
    }
    // Puts the station element alone in the rows; the caller chooses columns and layers. The
    // weight and BasedOn are fixed here, and the tests build their manager on that same BasedOn.
    std::unique_ptr<TMURRes> Cell(TMURResElem* stations, const std::vector<TMURResElem*>& cols,
                                  const std::vector<TMURResElem*>& layers)
    {
        return RefCell(Survey, Weight, BasedOn.get(), {stations}, cols, layers);
    }

    ScopedLanguage Language{"enu"};
    TSelectPar Select{nullptr};
    TPlainPar Plain{nullptr};
    TMUBRecset* Recset = nullptr;
    std::unique_ptr<TMURDataBasedOn> BasedOn;
    std::unique_ptr<TMURParRadioDays> DaysPar;
    TMUZWeight* Weight = nullptr;
    TDynDoubleArr W, Region;
    // Declared last so that it is destroyed first: the elements point to Select, Plain and
    // DaysPar, which must still exist then.
    std::vector<std::unique_ptr<TMURResElem>> Owned;
};

} // namespace

TEST_F(BroadcastDemoTest, RadioByRegionEqualsTheDecodedColumns)
{
    TMUZRadio* radio = GetSurveyRadio(Survey);
    ASSERT_NE(radio, nullptr);
    // 07:00 to 08:59 on Monday to Friday.
    std::vector<int> block;
    // Quarter-hours are numbered from 1 at midnight, so 07:00 is 7 * 4 + 1 = 29 and the one
    // starting at 08:45 is 36: eight in all.
    for (int q = 29; q <= 36; ++q)
        block.push_back(q);
    auto* qs = Own(std::make_unique<TMURResRadioQs>(Survey, -1, nullptr));
    for (int q : block)
        qs->Quarters.set(static_cast<std::size_t>(q));
    auto* weekdays = Own(std::make_unique<TMURResRadioDays>(Survey, -1, DaysPar.get()));
    // One bit per day with Monday lowest: 1 + 2 + 4 + 8 + 16 = 31 is Monday to Friday. It must
    // select the same days as the test on the day column below.
    weekdays->Days = 31;
    // Uses EXPECT, not ASSERT, because a fatal assertion needs a function returning void and this
    // one returns the element. An unknown id is reported by name and the test goes on.
    auto indicator = [&](const char* id) {
        auto elem = std::make_unique<TMURResRadioInd>(Survey, -1, nullptr);
        elem->Ind = dynamic_cast<TMUZRadioInd*>(radio->Indicators()->FindByIDIgnoreCase(id));
        EXPECT_NE(elem->Ind, nullptr) << id;
        return Own(std::move(elem));
    };
    TMURResElem* reach = indicator("qs");
    TMURResElem* share = indicator("share");
    TMURResElem* avgQ = indicator("avgQ");
    TMURResElem* stat = Own(std::make_unique<TStatElem>(Survey, &Plain, TMUZStatMediaIndLayer::Class(), true));

    // The decoded columns: interview day, the number of stations per quarter-hour and each
    // station's listening per quarter-hour.
    const TDynDoubleArr day = Column(0, "iday");
    std::map<int, TDynDoubleArr> counts;
    for (int q : block)
        counts[q] = Column(0, "RNN__" + FormatQuarterCode(q));
    std::unique_ptr<TQORObjectList> list;
    radio->RadioRoot()->CollectByClass(DataClassOf<TMUZRadioStation>(), true, list);
    // Also keeps the test from passing with nothing compared, should the list come back empty.
    ASSERT_TRUE(list && list->Count() >= 5);

    TMURResManager manager(Survey, BasedOn.get());
    const std::size_t n = W.size();
    for (int i = 0; i < list->Count(); ++i) {
        auto* station = static_cast<TMUZRadioStation*>(list->Item(i));
        auto* stations = Own(std::make_unique<TMURResRadioStations>(Survey, -1, nullptr));
        stations->Stations.push_back(station);
        // Read once per station, outside the region loop, since the columns don't depend on the
        // region.
        std::map<int, TDynDoubleArr> listened;
        for (int q : block)
            listened[q] = Column(0, "R" + station->IDSuffix() + "__" + FormatQuarterCode(q));
        for (int region = 1; region <= 5; ++region) {
            const std::string what = station->GetID() + " in region " + std::to_string(region);
            // Direct: the weekday respondents of the region; reached when listening in a
            // quarter-hour of the block; the share of the quarter-hours listened (each shared
            // among the stations listened to in it); quarter-hours listened / 8.
            double base = 0, reached = 0, shareValue = 0, shareBase = 0, avgValue = 0;
            for (std::size_t r = 0; r < n; ++r) {
                // Written as a negated range so that a missing day, even a NaN, is left out along
                // with the weekend.
                if (Region[r] != region || !(day[r] >= 1 && day[r] <= 5))
                    continue;
                // Counts listeners and non-listeners alike; reach and average quarter-hour are
                // divided by this.
                base += W[r];
                // Example with weight 1: the station is heard in three quarter-hours with 1, 2 and
                // 2 stations, and only another station in a fourth. Then own = 3, anyQuarters = 4
                // and s = 1 + 0.5 + 0.5 = 2, so the share is 2 / 4 = 0.5 and the average
                // quarter-hour 3 / 8 = 0.375.
                int own = 0, anyQuarters = 0;
                double s = 0;
                for (int q : block) {
                    const double count = counts[q][r];
                    if (count != 0)
                        ++anyQuarters;
                    if (listened[q][r] == 1) {
                        ++own;
                        // Avoids dividing by zero where the station is marked but the count is 0;
                        // such a quarter-hour still counts in own.
                        if (count != 0)
                            s += 1.0 / count;
                    }
                }
                if (own > 0)
                    reached += W[r];
                shareValue += s * W[r];
                shareBase += anyQuarters * W[r];
                // The cast comes before the division; in integers 3 / 8 would be 0.
                avgValue += static_cast<double>(own) / block.size() * W[r];
            }
            TMURResElem* regionElem = RegionElem(region);
            const std::pair<TMURResElem*, double> cells[] = {
                {reach, reached / base}, {share, shareValue / shareBase}, {avgQ, avgValue / base}};
            for (auto [ind, expected] : cells) {
                auto cell = Cell(stations, {stat, ind, qs}, {regionElem, weekdays});
                cell->Compute(&manager);
                // Fatal, so Value is compared only for a cell that could be computed.
                ASSERT_FALSE(cell->NotComputable) << what;
                ExpectNear(cell->Value, expected, what + " " + GetTargetElem(ind)->ClassType().Name);
            }
        }
    }
}

// The quarter-hours table of the radio wizard: stations in the rows, single quarter-hours of
// 06:00 to 07:59 in the columns, the quarter-hour reach as a row indicator. A row's base is
// the station's listeners over the whole day (respondents missing in any of its quarter-hour
// columns are out); a cell is those who listened in the column's quarter-hour.
TEST_F(BroadcastDemoTest, QuarterHourRowIndicatorIsThePartOfTheDaysListeners)
{
    TMUZRadio* radio = GetSurveyRadio(Survey);
    ASSERT_NE(radio, nullptr);
    auto* reach = Own(std::make_unique<TMURResRadioInd>(Survey, -1, nullptr));
    reach->Ind = dynamic_cast<TMUZRadioInd*>(radio->Indicators()->FindByIDIgnoreCase("qs"));
    ASSERT_NE(reach->Ind, nullptr);
    TMURResElem* stat = Own(std::make_unique<TStatElem>(Survey, &Plain, TMUZStatMediaIndRow::Class(), true));
    TMURResManager manager(Survey, BasedOn.get());
    const std::size_t n = W.size();
    for (const char* id : {"r01", "r02"}) {
        auto* station = dynamic_cast<TMUZRadioStation*>(
            radio->RadioRoot()->FindObject(DataClassOf<TMUZRadioStation>(), id));
        ASSERT_NE(station, nullptr) << id;
        auto* stations = Own(std::make_unique<TMURResRadioStations>(Survey, -1, nullptr));
        stations->Stations.push_back(station);
        // One slot more than there are quarter-hours, so that the index is the quarter-hour
        // number; slot 0 stays empty.
        std::vector<TDynDoubleArr> listened(MUZQuarterCount + 1);
        for (int q = 1; q <= MUZQuarterCount; ++q)
            listened[static_cast<std::size_t>(q)] =
                Column(0, "R" + station->IDSuffix() + "__" + FormatQuarterCode(q));
        std::vector<bool> inBase(n, false);
        double base = 0;
        for (std::size_t r = 0; r < n; ++r) {
            bool hit = false, missing = false;
            // Runs over the whole day, not just the table's columns. Someone who heard the station
            // only in the afternoon is in the base and lowers each cell of the row.
            for (int q = 1; q <= MUZQuarterCount; ++q) {
                const double v = listened[static_cast<std::size_t>(q)][r];
                hit = hit || v == 1;
                missing = missing || (v != 0 && v != 1);
            }
            inBase[r] = hit && !missing;
            if (inBase[r])
                base += W[r];
        }
        ASSERT_GT(base, 0) << id;
        // 06:00 is 6 * 4 + 1 = 25, and 32 starts at 07:45.
        for (int q = 25; q <= 32; ++q) {
            const std::string what = std::string(id) + " at " + FormatQuarterTime(q, true, false);
            double reached = 0;
            // Tests inBase again, so that a listener dropped for a missing value elsewhere in the
            // day is out of the numerator too.
            for (std::size_t r = 0; r < n; ++r)
                if (inBase[r] && listened[static_cast<std::size_t>(q)][r] == 1)
                    reached += W[r];
            auto* quarter = Own(std::make_unique<TMURResRadioQs>(Survey, -1, nullptr));
            quarter->Quarters.set(static_cast<std::size_t>(q));
            auto cell = Cell(stations, {quarter}, {stat, reach});
            cell->Compute(&manager);
            ASSERT_FALSE(cell->NotComputable) << what;
            ExpectNear(cell->Value, reached / base, what);
            // Were the base taken from the column's own quarter-hour, its listeners would be
            // divided by themselves and the cell would be 1.
            EXPECT_LT(cell->Value, 1) << what;
        }
    }
}

TEST_F(BroadcastDemoTest, TelevisionByRegionEqualsTheViewingPanel)
{
    TMUBTV* tv = GetSurveyTV(Survey);
    ASSERT_NE(tv, nullptr);
    auto indicator = [&](const char* id) {
        auto elem = std::make_unique<TMURResTVInd>(Survey, -1, nullptr);
        elem->Ind = dynamic_cast<TMUBTVInd*>(tv->Indicators()->FindByIDIgnoreCase(id));
        EXPECT_NE(elem->Ind, nullptr) << id;
        return Own(std::move(elem));
    };
    TMURResElem* rch = indicator("rch");
    TMURResElem* amr = indicator("amr");
    TMURResElem* shr = indicator("shr");
    TMURResElem* stat = Own(std::make_unique<TStatElem>(Survey, &Plain, TMUZStatMediaIndLayer::Class(), true));

    // The viewing panel joined by "respid": each respondent's records.
    const TDynDoubleArr respid = Column(0, "respid");
    const TDynDoubleArr panelResp = Column(1, "respid"), station = Column(1, "tvst"),
                        minutes = Column(1, "tvmin");
    // Lists the panel record indexes of each respondent. The keys are doubles compared exactly, so
    // an id must decode to the same value in both recordsets.
    std::map<double, std::vector<std::size_t>> viewing;
    for (std::size_t i = 0; i < panelResp.size(); ++i)
        viewing[panelResp[i]].push_back(i);
    // Every day of both waves.
    double days = 0;
    // Both end dates count: 1 to 14 January is 13 + 1 = 14 days.
    for (int w = 0; w < Survey->WaveList()->Count(); ++w)
        days += std::trunc(Survey->WaveList()->GetItem(w)->DateEnd - Survey->WaveList()->GetItem(w)->DateStart + 1);
    ASSERT_GT(days, 300);

    std::unique_ptr<TQORObjectList> list;
    tv->TVRoot()->CollectByClass(DataClassOf<TMUBTVStation>(), true, list);
    ASSERT_TRUE(list && list->Count() >= 4);
    TMURResManager manager(Survey, BasedOn.get());
    const std::size_t n = W.size();
    for (int i = 0; i < list->Count(); ++i) {
        auto* st = static_cast<TMUBTVStation*>(list->Item(i));
        auto* stations = Own(std::make_unique<TMURResTVStations>(Survey, -1, nullptr));
        stations->Stations.push_back(st);
        for (int region = 1; region <= 5; ++region) {
            const std::string what = st->GetID() + " in region " + std::to_string(region);
            double base = 0, reached = 0, rating = 0, total = 0, own = 0;
            for (std::size_t r = 0; r < n; ++r) {
                if (Region[r] != region)
                    continue;
                // Added before the panel lookup, so respondents without viewing records stay in
                // the base and lower reach and rating.
                base += W[r];
                bool seen = false;
                const auto it = viewing.find(respid[r]);
                if (it == viewing.end())
                    continue;
                for (std::size_t k : it->second) {
                    // Added before the station test, since the share is taken of viewing to all
                    // stations. Both total and own are plain minutes, without the weight that
                    // base, reached and rating carry.
                    total += minutes[k];
                    if (station[k] != st->Code)
                        continue;
                    seen = true;
                    own += minutes[k];
                    // Minutes become quarter-hours, then a part of the day's 96, then an average
                    // per day. With 400 days, 60 minutes give 4 / 96 / 400, about 0.0001 before
                    // weighting.
                    rating += minutes[k] / 15 / 96 / days * W[r];
                }
                // Outside the record loop, so a respondent's weight is added once however many
                // records name the station.
                if (seen)
                    reached += W[r];
            }
            TMURResElem* regionElem = RegionElem(region);
            const std::pair<TMURResElem*, double> cells[] = {
                {rch, reached / base}, {amr, rating / base}, {shr, own / total}};
            for (auto [ind, expected] : cells) {
                // No day or quarter-hour element is given, which matches a direct sum over all
                // records of the respondent.
                auto cell = Cell(stations, {stat, ind}, {regionElem});
                cell->Compute(&manager);
                ASSERT_FALSE(cell->NotComputable) << what;
                ExpectNear(cell->Value, expected, what + " " + GetTargetElem(ind)->ClassType().Name);
            }
        }
    }
}
