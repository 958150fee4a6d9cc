// Radio cells of the demo survey with every indicator, weighted by "wpop", with a target group
// and weekdays in the layer and with quarter-hours, listening places and signal sources in the
// columns, against a direct pass over the decoded radio columns. The per-quarter place codes
// 1..4 (home, work, car, elsewhere) are the place bits 0..3; the source codes name aerial,
// Internet, cable and satellite, whose bits are those of "rso", "web", "cab" and "sat"; the
// number of stations per quarter-hour is the "RNN" column.
#include "results/radio_elems.h"
#include "results/res_cell.h"
#include "results/res_manager.h"

#include "datakit/media/quarter_hours.h"
#include "datakit/stat_kinds.h"
#include "datakit/undefined_values.h"
#include "datakit/weights.h"
#include "parameters/analysis_recsets.h"
#include "parameters/demo_survey_suite.h"
#include "parameters/radio_pars.h"
#include "results/cell_elems.h"
#include "support/cross_table.h"
#include "support/lang_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

class RadioDemoTest : public TDemoSurveySuite<1500, 1300> {
protected:
    void SetUp() override
    {
        TDemoSurveySuite::SetUp();
        RegisterResultElements();
        Radio = GetSurveyRadio(Survey);
        ASSERT_NE(Radio, nullptr);
        BasedOn = std::make_unique<TMURDataBasedOn>(Survey->RecsetList()[0]);
        DaysPar = std::make_unique<TMURParRadioDays>(Survey);
        Weight = Survey->WeightList()->FindByID("wpop");
        ASSERT_NE(Weight, nullptr);
        W = Column("weight");
        Day = Column("iday");
        for (int q = 1; q <= MUZQuarterCount; ++q) {
            Count.push_back(Column("RNN__" + FormatQuarterCode(q)));
            Place.push_back(Column("RPL__" + FormatQuarterCode(q)));
            Source.push_back(Column("RSO__" + FormatQuarterCode(q)));
        }
    }
    TDynDoubleArr Column(const std::string& name)
    {
        TMUBRecset* rs = Survey->RecsetList()[0];
        TDynDoubleArr values(static_cast<std::size_t>(rs->GetRecCount()));
        rs->ReadColumn(name, values);
        return values;
    }
    template <class T>
    T* Own(std::unique_ptr<T> elem)
    {
        T* raw = elem.get();
        Owned.push_back(std::move(elem));
        return raw;
    }
    TMUZRadioStation* Station(const char* id)
    {
        auto* st = dynamic_cast<TMUZRadioStation*>(Radio->RadioRoot()->FindObject(DataClassOf<TMUZRadioStation>(), id));
        EXPECT_NE(st, nullptr) << id;
        return st;
    }
    TMURResElem* Stations(const std::vector<const char*>& ids)
    {
        auto elem = std::make_unique<TMURResRadioStations>(Survey, -1, nullptr);
        for (const char* id : ids)
            elem->Stations.push_back(Station(id));
        return Own(std::move(elem));
    }
    TMURResElem* Ind(const char* id)
    {
        auto elem = std::make_unique<TMURResRadioInd>(Survey, -1, nullptr);
        elem->Ind = dynamic_cast<TMUZRadioInd*>(Radio->Indicators()->FindByIDIgnoreCase(id));
        EXPECT_NE(elem->Ind, nullptr) << id;
        return Own(std::move(elem));
    }
    TMURResElem* Quarters(int first, int last)
    {
        auto elem = std::make_unique<TMURResRadioQs>(Survey, -1, nullptr);
        for (int q = first; q <= last; ++q)
            elem->Quarters.set(static_cast<std::size_t>(q));
        return Own(std::move(elem));
    }
    TMURResElem* Days(unsigned days)
    {
        auto elem = std::make_unique<TMURResRadioDays>(Survey, -1, DaysPar.get());
        elem->Days = static_cast<decltype(elem->Days)>(days);
        return Own(std::move(elem));
    }
    template <class T>
    TMURResElem* Set(unsigned set)
    {
        auto elem = std::make_unique<T>(Survey, -1, nullptr);
        elem->Set = static_cast<std::uint8_t>(set);
        return Own(std::move(elem));
    }
    TMURResElem* Stat(const TMUZStatClass& kind) { return Own(std::make_unique<TStatElem>(Survey, &Plain, kind, true)); }
    TMURResElem* Range(const char* column, double lo, double hi)
    {
        return Own(std::make_unique<TRangeElem>(Survey, &Select, column, lo, hi));
    }

    ScopedLanguage Language{"enu"};
    TSelectPar Select{nullptr};
    TPlainPar Plain{nullptr};
    TMUZRadio* Radio = nullptr;
    std::unique_ptr<TMURDataBasedOn> BasedOn;
    std::unique_ptr<TMURParRadioDays> DaysPar;
    TMUZWeight* Weight = nullptr;
    TDynDoubleArr W, Day;
    std::vector<TDynDoubleArr> Count, Place, Source; // index quarter - 1
    std::vector<std::unique_ptr<TMURResElem>> Owned;
};

// What a cell selects, for the direct computation.
struct TSelection {
    std::vector<const char*> Stations;
    unsigned Days = 0;      // bit 0 Monday; 0: no weekdays element
    int First = 1, Last = 96; // the quarter-hours
    unsigned Places = 0;    // 0: no places element
    unsigned Sources = 0;   // 0: no sources element
};

} // namespace

// Each indicator over a cell whose base is the women aged 25 to 59 (a target group in the
// layer), on Monday to Friday, between 06:00 and 09:59, listened in a car and over the aerial
// or the Internet. Computed directly: the summary questions count a respondent who said yes for
// any of the stations; the quarter-hour reach counts one who listened to any of them in a
// chosen quarter-hour at a chosen place and source; the share divides each such quarter-hour
// among the stations heard in it and relates it to all chosen quarter-hours the respondent
// listened to any radio in; the mean time is 15 minutes per shared quarter-hour among those
// with any; the average quarter-hour is the stations' quarter-hours over the number chosen.
TEST_F(RadioDemoTest, EveryIndicatorEqualsTheDecodedColumns)
{
    const TDynDoubleArr sex = Column("sex"), age = Column("age");
    TMURResElem* women = Range("sex", 2, 2);
    TMURResElem* ages = Range("age", 25, 59);
    TMURResElem* stat = Stat(TMUZStatMediaIndLayer::Class());
    const std::size_t n = W.size();

    const TSelection selections[] = {
        {{"r01"}},
        {{"r01", "r02", "r04"}},
        {{"r02"}, 0x1F, 25, 40},
        {{"r01", "r03"}, 0x60, 33, 48, 0, 0},
        {{"r01", "r02"}, 0x1F, 25, 40, 1u << 2, 0},
        {{"r01", "r02", "r03"}, 0x7F, 1, 96, 0, (1u << 0) | (1u << 1)},
        {{"r05"}, 0x1F, 29, 36, (1u << 0) | (1u << 2), 1u << 0},
        {{"r01", "r02", "r03"}, 0x7F, 1, 96, (1u << 0) | (1u << 3), 1u << 2},
        {{"r01", "r02", "r03"}, 0x7F, 1, 96, 0, (1u << 3) | (1u << 1)},
    };
    const char* const indicators[] = {"spo", "awa", "week", "day", "qs", "share", "meanTime", "avgQ"};
    TMURResManager manager(Survey, BasedOn.get());
    for (const TSelection& sel : selections) {
        std::string what;
        for (const char* id : sel.Stations)
            what += std::string(id) + " ";
        what += "days " + std::to_string(sel.Days) + " Q" + std::to_string(sel.First) + "-" +
                std::to_string(sel.Last) + " places " + std::to_string(sel.Places) + " sources " +
                std::to_string(sel.Sources);
        SCOPED_TRACE(what);
        std::vector<std::vector<TDynDoubleArr>> quarters; // per station, per quarter - 1
        std::vector<std::map<std::string, TDynDoubleArr>> summary;
        for (const char* id : sel.Stations) {
            const std::string suffix = Station(id)->IDSuffix();
            quarters.emplace_back();
            for (int q = 1; q <= MUZQuarterCount; ++q)
                quarters.back().push_back(Column("R" + suffix + "__" + FormatQuarterCode(q)));
            summary.emplace_back();
            for (const char* question : {"SPO", "AWA", "WEE", "DAY"})
                summary.back()[question] = Column("R" + suffix + "__" + question);
        }
        // Whether a listened quarter-hour of the record counts at the chosen places and sources.
        const auto counts = [&](std::size_t r, int q) {
            const auto k = static_cast<std::size_t>(q - 1);
            const auto in = [](double code, unsigned set, const int (&bits)[4]) {
                return code >= 1 && code <= 4 && (set & (1u << bits[static_cast<int>(code) - 1])) != 0;
            };
            static const int placeBits[4] = {0, 1, 2, 3}, sourceBits[4] = {0, 1, 3, 2};
            return (sel.Places == 0 || in(Place[k][r], sel.Places, placeBits)) &&
                   (sel.Sources == 0 || in(Source[k][r], sel.Sources, sourceBits));
        };
        const auto quarterCount = static_cast<double>(sel.Last - sel.First + 1);

        for (const char* id : indicators) {
            SCOPED_TRACE(id);
            const std::string ind = id;
            const bool byQuarters = ind == "qs" || ind == "share" || ind == "meanTime" || ind == "avgQ";
            // Weekdays narrow the base only for the indicators that depend on them.
            const bool byDays = ind != "spo" && ind != "awa" && ind != "week";
            double base = 0, value = 0, listened = 0, listeners = 0;
            for (std::size_t r = 0; r < n; ++r) {
                if (sex[r] != 2 || age[r] < 25 || age[r] > 59)
                    continue;
                if (sel.Days != 0 && byDays && (Day[r] < 1 || Day[r] > 7 || !(sel.Days & (1u << (static_cast<int>(Day[r]) - 1)))))
                    continue;
                base += W[r];
                if (!byQuarters) {
                    const char* question = ind == "spo" ? "SPO" : ind == "awa" ? "AWA" : ind == "week" ? "WEE" : "DAY";
                    bool any = false;
                    for (auto& columns : summary)
                        any = any || columns[question][r] == 1;
                    value += any ? W[r] : 0;
                    continue;
                }
                bool reached = false;
                double shared = 0, own = 0, anyRadio = 0;
                for (int q = sel.First; q <= sel.Last; ++q) {
                    const auto k = static_cast<std::size_t>(q - 1);
                    if (Count[k][r] != 0)
                        ++anyRadio;
                    for (auto& station : quarters)
                        if (station[k][r] == 1 && counts(r, q)) {
                            reached = true;
                            ++own;
                            if (Count[k][r] != 0)
                                shared += 1 / Count[k][r];
                        }
                }
                if (ind == "qs")
                    value += reached ? W[r] : 0;
                else if (ind == "share") {
                    value += shared * W[r];
                    listened += anyRadio * W[r];
                } else if (ind == "meanTime") {
                    if (anyRadio > 0 && shared > 0) {
                        value += shared * 15 * W[r];
                        listeners += W[r];
                    }
                } else
                    value += own / quarterCount * W[r];
            }
            const double expected = ind == "share" ? value / listened : ind == "meanTime" ? value / listeners : value / base;
            ASSERT_TRUE(std::isfinite(expected)) << "the selection leaves nobody";

            std::vector<TMURResElem*> cols = {Ind(id)};
            if (sel.First != 1 || sel.Last != 96)
                cols.push_back(Quarters(sel.First, sel.Last));
            if (sel.Places)
                cols.push_back(Set<TMURResRadioPlaces>(sel.Places));
            if (sel.Sources)
                cols.push_back(Set<TMURResRadioSources>(sel.Sources));
            std::vector<TMURResElem*> layers = {women, ages, stat};
            if (sel.Days)
                layers.push_back(Days(sel.Days));
            auto cell = RefCell(Survey, Weight, BasedOn.get(), {Stations(sel.Stations)}, cols, layers);
            cell->Compute(&manager);
            ASSERT_FALSE(cell->NotComputable);
            ASSERT_FALSE(cell->NotDefined);
            EXPECT_NEAR(cell->Value, expected, 1e-9 * std::fabs(expected) + 1e-12);
        }
    }
}
