// The television wizards' figures on the demo survey against a direct pass over the viewing
// panel: reach, average rating, average time viewed and share of viewing of channels, by
// weekdays, quarter-hours, waves, pairs of channels and a question.
#include "wiz_fixture.h"

#include "datakit/media/quarter_hours.h"
#include "datakit/undefined_values.h"
#include "datakit/waves.h"
#include "reports/rep_table.h"
#include "reports/wiz_tv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

namespace {

std::string List(const std::string& items) { return "def subpar list = " + items + "; end;"; }
const std::string Wave1 = List("w1");
const std::string Waves12 = "def subpar list = w1; end; def subpar list = w2; end;";
const std::string Channels = List("tv1, tv2, tvplus");

// One viewing record of the panel.
struct TView {
    int Station, Day, Quarter;
    double Minutes;
};

class WizTVFigures : public TWizDemoTest {
protected:
    void SetUp() override
    {
        TWizDemoTest::SetUp();
        TMUBRecset* resp = Survey->RecsetList()[0];
        TMUBRecset* panel = Survey->RecsetList()[1];
        const auto read = [](TMUBRecset* rs, const char* name) {
            TDynDoubleArr v(static_cast<std::size_t>(rs->GetRecCount()));
            rs->ReadColumn(name, v);
            return v;
        };
        const TDynDoubleArr ids = read(resp, "respid"), w = read(resp, "weight"),
                            sex = read(resp, "sex");
        const TDynDoubleArr pid = read(panel, "respid"), st = read(panel, "tvst"),
                            min = read(panel, "tvmin"), day = read(panel, "tvday"),
                            q = read(panel, "tvq");
        std::map<double, std::vector<TView>> views;
        for (std::size_t k = 0; k < pid.size(); ++k)
            views[pid[k]].push_back({static_cast<int>(st[k]), static_cast<int>(day[k]),
                                     static_cast<int>(std::lround(q[k])), min[k]});
        int wave = 0;
        std::int32_t left = Survey->WaveList()->GetItem(0)->RecCount(resp);
        for (std::size_t i = 0; i < ids.size(); ++i) {
            while (left == 0)
                left = Survey->WaveList()->GetItem(++wave)->RecCount(resp);
            --left;
            Resp.push_back({wave + 1, IsDefinedValue(w[i]) ? w[i] : 0, static_cast<int>(sex[i]),
                            views[ids[i]]});
        }
    }

    struct TResp {
        int Wave;
        double W;
        int Sex;
        std::vector<TView> Views;
    };
    using TFilter = std::function<bool(const TView&)>;

    // The number of dates of the wave whose weekday (Monday 1) passes the test.
    int Days(int wave, const std::function<bool(int)>& weekday) const
    {
        const TMUZWave* wv = Survey->WaveList()->GetItem(wave - 1);
        int days = 0;
        for (auto d = static_cast<long>(wv->DateStart); d <= static_cast<long>(wv->DateEnd); ++d)
            // Day 0 (1899-12-30) was a Saturday.
            days += weekday(static_cast<int>((d + 5) % 7) + 1) ? 1 : 0;
        return days;
    }

    // Weighted share of the respondents of the wave (and the condition) with a record passing
    // the filter.
    double Reach(int wave, const TFilter& f,
                 const std::function<bool(const TResp&)>& base = {}) const
    {
        double all = 0, in = 0;
        for (const TResp& r : Resp)
            if (r.Wave == wave && (!base || base(r))) {
                all += r.W;
                for (const TView& v : r.Views)
                    if (f(v)) {
                        in += r.W;
                        break;
                    }
            }
        return in / all;
    }
    // Sum over the records of the wave passing the filter of minutes x factor x the
    // respondent's weight, over the weighted base of all respondents of the wave.
    double PerBase(int wave, const TFilter& f, double factor) const
    {
        double nw = 0, value = 0;
        for (const TResp& r : Resp)
            if (r.Wave == wave) {
                nw += r.W;
                for (const TView& v : r.Views)
                    value += f(v) ? v.Minutes * factor * r.W : 0;
            }
        return value / nw;
    }
    // Minutes of the station over all minutes, of the records passing the filter.
    double Share(int wave, int station, const TFilter& f) const
    {
        double all = 0, own = 0;
        for (const TResp& r : Resp)
            if (r.Wave == wave)
                for (const TView& v : r.Views)
                    if (f(v)) {
                        all += v.Minutes;
                        own += v.Station == station ? v.Minutes : 0;
                    }
        return own / all;
    }

    TMURRepElemTable& Table(const TMURWizClass& cls, std::vector<TStep> steps)
    {
        TMURRepElemAnalysis* a = Build(cls, std::move(steps));
        auto* table =
            a && a->ChildCount() > 0 ? dynamic_cast<TMURRepElemTable*>(a->GetChild(0)) : nullptr;
        if (!table)
            throw std::runtime_error("no table");
        return *table;
    }

    std::vector<TResp> Resp;
};

std::function<bool(const TView&)> Station(int code)
{
    return [code](const TView& v) { return v.Station == code; };
}

TEST_F(WizTVFigures, AudienceOfChannels)
{
    TMURRepElemTable& t = Table(TMURWizTVAudience::MetaClass(),
                                {{Wave1}, {}, {Channels}, {List("amr, atv, shr, rch")}});
    const int d = Days(1, [](int) { return true; });
    const auto all = [](const TView&) { return true; };
    for (const auto& [name, code] :
         {std::pair{"Channel One", 1}, {"Channel Two", 2}, {"Plus TV", 3}}) {
        SCOPED_TRACE(name);
        EXPECT_NEAR(CellValue(t, name, "Reach"), Reach(1, Station(code)), 1e-9);
        EXPECT_NEAR(CellValue(t, name, "AMR"), PerBase(1, Station(code), 1.0 / 15 / 96 / d), 1e-12);
        EXPECT_NEAR(CellValue(t, name, "Average time viewed"),
                    PerBase(1, Station(code), 1.0 / d / 24), 1e-12);
        EXPECT_NEAR(CellValue(t, name, "Share of viewing"), Share(1, code, all), 1e-9);
    }
}

TEST_F(WizTVFigures, AudienceOverBothWaves)
{
    TMURRepElemTable& t = Table(TMURWizTVAudience::MetaClass(),
                                {{List("w1, w2")}, {}, {Channels}, {List("amr, rch")}});
    const int d = Days(1, [](int) { return true; }) + Days(2, [](int) { return true; });
    double nw = 0, value = 0;
    for (const TResp& r : Resp) {
        nw += r.W;
        for (const TView& v : r.Views)
            value += v.Station == 3 ? v.Minutes / 15 / 96 / d * r.W : 0;
    }
    EXPECT_NEAR(CellValue(t, "Plus TV", "AMR"), value / nw, 1e-12) << DumpTable(t);
}

TEST_F(WizTVFigures, AudienceByDaysQuartersAndBoth)
{
    const int mondays = Days(1, [](int wd) { return wd == 1; });
    const auto monday = [](const TView& v) { return v.Day == 1; };
    const auto q77 = [](const TView& v) { return v.Quarter == 77; };
    const auto one = Station(1);
    {
        TMURRepElemTable& t = Table(TMURWizTVDays::MetaClass(),
                                    {{Wave1}, {}, {Channels}, {List("mon, tue")}, {List("amr")}});
        EXPECT_NEAR(
            CellValue(t, "Channel One", "Monday"),
            PerBase(
                1, [&](const TView& v) { return one(v) && monday(v); }, 1.0 / 15 / 96 / mondays),
            1e-12);
    }
    {
        TMURRepElemTable& t = Table(TMURWizTVDays::MetaClass(),
                                    {{Wave1}, {}, {Channels}, {List("mon, tue")}, {List("shr")}});
        EXPECT_NEAR(CellValue(t, "Channel One", "Monday"), Share(1, 1, monday), 1e-9);
    }
    const std::string q77Label = FormatQuarterTime(77);
    {
        TMURRepElemTable& t = Table(TMURWizTVQs::MetaClass(),
                                    {{Wave1}, {}, {Channels}, {List("Q77, Q78")}, {List("amr")}});
        EXPECT_NEAR(CellValue(t, "Channel One", q77Label),
                    PerBase(
                        1, [&](const TView& v) { return one(v) && q77(v); },
                        1.0 / 15 / 1 / Days(1, [](int) { return true; })),
                    1e-12);
    }
    {
        // A segment of four quarter-hours on Mondays.
        TMURRepElemTable& t =
            Table(TMURWizTVDaysQs::MetaClass(), {{Wave1},
                                                 {},
                                                 {Channels},
                                                 {List("mon")},
                                                 {"def subpar list = Q77; segSize = 4; end;"},
                                                 {List("amr, shr")}});
        const auto evening = [](const TView& v) {
            return v.Day == 1 && v.Quarter >= 77 && v.Quarter <= 80;
        };
        EXPECT_NEAR(
            CellValue(t, "Channel One", "Monday"),
            PerBase(
                1, [&](const TView& v) { return one(v) && evening(v); }, 1.0 / 15 / 4 / mondays),
            1e-12)
            << DumpTable(t);
    }
    {
        TMURRepElemTable& t = Table(TMURWizTVQs::MetaClass(),
                                    {{Wave1}, {}, {Channels}, {List("Q77, Q78")}, {List("rch")}});
        EXPECT_NEAR(CellValue(t, "Plus TV", q77Label),
                    Reach(1, [&](const TView& v) { return v.Station == 3 && q77(v); }), 1e-9);
    }
}

TEST_F(WizTVFigures, WavesPairsAndStructure)
{
    {
        TMURRepElemTable& t =
            Table(TMURWizTVCmpWaves::MetaClass(), {{Waves12}, {}, {Channels}, {List("rch")}});
        const std::string w2 = t.StoredCell(t.FirstDataCol() + 1, t.FirstDataRow() - 1).Text;
        EXPECT_NEAR(CellValue(t, "Channel Two", w2), Reach(2, Station(2)), 1e-9) << w2;
    }
    {
        // The days of the column's wave alone divide the average rating.
        TMURRepElemTable& t =
            Table(TMURWizTVCmpWaves::MetaClass(), {{Waves12}, {}, {Channels}, {List("amr, atv")}});
        const std::string w2 = t.StoredCell(t.FirstDataCol() + 1, t.FirstDataRow() - 1).Text;
        const int d2 = Days(2, [](int) { return true; });
        EXPECT_NEAR(CellValue(t, "Channel Two", w2), PerBase(2, Station(2), 1.0 / 15 / 96 / d2),
                    1e-12)
            << DumpTable(t);
    }
    {
        TMURRepElemTable& t =
            Table(TMURWizTVCoviewing::MetaClass(), {{Wave1}, {}, {Channels}, {List("rch")}});
        // Among the viewers of the row's channel, those who viewed the column's too.
        const auto viewed = [](const TResp& r, int code) {
            for (const TView& v : r.Views)
                if (v.Station == code)
                    return true;
            return false;
        };
        EXPECT_NEAR(CellValue(t, "Channel One", "Plus TV"),
                    Reach(1, Station(3), [&](const TResp& r) { return viewed(r, 1); }), 1e-9)
            << DumpTable(t);
    }
    const auto viewedOne = [](const TResp& r) {
        for (const TView& v : r.Views)
            if (v.Station == 1)
                return true;
        return false;
    };
    {
        // The male share of the channel's viewers.
        TMURRepElemTable& t = Table(TMURWizTVStructureCol::MetaClass(),
                                    {{Wave1}, {}, {Channels}, {"list = sex;"}, {List("rch")}});
        double viewers = 0, men = 0;
        for (const TResp& r : Resp)
            if (r.Wave == 1 && viewedOne(r)) {
                viewers += r.W;
                men += r.Sex == 1 ? r.W : 0;
            }
        EXPECT_NEAR(CellValue(t, "male", "Channel One"), men / viewers, 1e-9) << DumpTable(t);
    }
    {
        // The channel's reach among men.
        TMURRepElemTable& t = Table(TMURWizTVStructureRow::MetaClass(),
                                    {{Wave1}, {}, {Channels}, {"list = sex;"}, {List("rch")}});
        EXPECT_NEAR(CellValue(t, "male", "Channel One"),
                    Reach(1, Station(1), [](const TResp& r) { return r.Sex == 1; }), 1e-9)
            << DumpTable(t);
    }
}

// Ranking by the first of two indicators, highest first; coviewing of two channels, a table
// of the four pairs.
TEST_F(WizTVFigures, RankingAndPairs)
{
    TMURRepElemTable& t =
        Table(TMURWizTVRanking::MetaClass(),
              {{Wave1}, {}, {List("tv1, tv2, tvplus, family, news24")}, {List("rch, shr")}});
    // Visible column 0 holds the row numbers, 1 the labels.
    const int label = t.GetDataCol(1), first = t.GetDataCol(2);
    ASSERT_EQ(t.StoredCell(first, t.FirstDataRow() - 1).Text, "Reach");
    std::vector<double> shown;
    for (int v = 0; v < t.GetVisibleRowCount(); ++v) {
        const int row = t.GetDataRow(v);
        if (row >= t.FirstDataRow())
            shown.push_back(t.StoredCell(first, row).Value);
        if (row >= t.FirstDataRow() && t.StoredCell(label, row).Text == "Family Channel") {
            EXPECT_NEAR(t.StoredCell(first, row).Value, Reach(1, Station(4)), 1e-9);
        }
    }
    ASSERT_EQ(shown.size(), 5u) << DumpTable(t);
    EXPECT_TRUE(std::is_sorted(shown.rbegin(), shown.rend())) << DumpTable(t);

    TMURRepElemTable& pairs = Table(TMURWizTVCoviewing::MetaClass(),
                                    {{Wave1}, {}, {List("tv2, news24")}, {List("rch, shr")}});
    int cells = 0;
    for (int col = pairs.FirstDataCol(); col < pairs.GetColCount(); ++col)
        for (int row = pairs.FirstDataRow(); row < pairs.GetRowCount(); ++row)
            cells += pairs.StoredResult(col, row) ? 1 : 0;
    EXPECT_EQ(cells, 4) << DumpTable(pairs);
}

} // namespace
