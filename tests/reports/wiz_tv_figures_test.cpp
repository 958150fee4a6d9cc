// The television wizards' figures on the demo survey against a direct pass over the viewing
// panel: reach, average rating, average time viewed and share of viewing of channels, by
// weekdays, quarter-hours, waves, pairs of channels and a question; in target groups, for
// groups and the sub-total of channels, as estimates, with a channel or a weekday moved into
// the layers, with rows and columns swapped, and calculated again after the report is read back.
#include "wiz_fixture.h"

#include "datakit/media/quarter_hours.h"
#include "datakit/undefined_values.h"
#include "datakit/waves.h"
#include "parameters/question_par.h"
#include "parameters/tv_pars.h"
#include "reports/rep_file.h"
#include "reports/rep_table.h"
#include "reports/rep_table_calc.h"
#include "reports/wiz_tv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace {

// Writes one sublist in the report language, so List("w1") gives "def subpar list = w1; end;".
// Several results can be joined with +, each becoming a sublist of its own.
std::string List(const std::string& items) { return "def subpar list = " + items + "; end;"; }
const std::string Wave1 = List("w1");
// Two sublists make each wave an item of its own for the comparison of waves, whereas List("w1,
// w2") puts both waves into one item with a common base.
const std::string Waves12 = "def subpar list = w1; end; def subpar list = w2; end;";
const std::string Channels = List("tv1, tv2, tvplus");

// One viewing record of the panel.
struct TView {
    // Day runs from 1 for Monday to 7 for Sunday. Quarter counts the quarter-hours of the day from
    // 1 to 96, so 29 begins at 07:00 (28 x 15 = 420 minutes) and 77 at 19:00.
    int Station, Day, Quarter;
    double Minutes;
};

// Holds the demo survey as plain respondents with their viewing records and computes the expected
// figures from them, without the report engine. SetUp fills Resp, the helpers Reach, PerBase and
// Share pass over it, and Table runs a wizard whose cells the tests compare with those results.
class WizTVFigures : public TWizDemoTest {
protected:
    void SetUp() override
    {
        // The base class goes first, because the lines below already read Survey.
        TWizDemoTest::SetUp();
        // The first record set has one record per respondent, the second one record per viewing;
        // respid links the two.
        TMUBRecset* resp = Survey->RecsetList()[0];
        TMUBRecset* panel = Survey->RecsetList()[1];
        // ReadColumn fills a vector that is sized beforehand to the record count, so index k means
        // the same record in all the columns read from one record set.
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
        // The viewing records are grouped by respondent first, so that the loop below finds them
        // by key instead of searching the panel for each respondent. The key is a double, so the
        // join needs exactly equal ids in both columns.
        std::map<double, std::vector<TView>> views;
        for (std::size_t k = 0; k < pid.size(); ++k)
            views[pid[k]].push_back({static_cast<int>(st[k]), static_cast<int>(day[k]),
                                     static_cast<int>(std::lround(q[k])), min[k]});
        // A respondent's wave is not read from a column but follows from the position: the records
        // lie wave after wave. With waves of 3 and 2 respondents, records 0 to 2 get wave 1 and
        // records 3 and 4 get wave 2.
        int wave = 0;
        std::int32_t left = Survey->WaveList()->GetItem(0)->RecCount(resp);
        for (std::size_t i = 0; i < ids.size(); ++i) {
            // A loop and not a single step, so that a wave without respondents is passed over. The
            // counts of the waves must add up to the number of respondents, or the index would run
            // past the last wave.
            while (left == 0)
                left = Survey->WaveList()->GetItem(++wave)->RecCount(resp);
            --left;
            // An undefined weight becomes 0, which takes the respondent out of the weighted sums
            // and bases alike. For a respondent without viewing, views[...] yields an empty list;
            // the entry is still added, since such respondents belong to the base.
            Resp.push_back({wave + 1, IsDefinedValue(w[i]) ? w[i] : 0, static_cast<int>(sex[i]),
                            views[ids[i]]});
        }
    }

    struct TResp {
        // Counted from 1, while the survey's wave list counts from 0.
        int Wave;
        // 0 where the survey has no defined weight.
        double W;
        // 1 is male, as the tests on the sex question use it.
        int Sex;
        std::vector<TView> Views;
    };
    using TFilter = std::function<bool(const TView&)>;

    // The number of dates of the wave whose weekday (Monday 1) passes the test.
    int Days(int wave, const std::function<bool(int)>& weekday) const
    {
        // The wave number counts from 1, hence the step down to the list's index.
        const TMUZWave* wv = Survey->WaveList()->GetItem(wave - 1);
        int days = 0;
        // Both end dates belong to the wave. The formula below turns day 0 into 6 (Saturday), day
        // 1 into 7 and day 2 into 1 (Monday), the same numbering as TView::Day.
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
        // The filter decides who is in the numerator and the optional condition who is in the
        // base. An empty base gives 0 / 0, which is not a number.
        double all = 0, in = 0;
        for (const TResp& r : Resp)
            if (r.Wave == wave && (!base || base(r))) {
                all += r.W;
                for (const TView& v : r.Views)
                    if (f(v)) {
                        in += r.W;
                        // A respondent counts once, however many records pass; without the break
                        // the weight would be added for each of them and the reach could exceed 1.
                        break;
                    }
            }
        return in / all;
    }
    // Sum over the records of the wave passing the filter of minutes x factor x the
    // respondent's weight, over the weighted base of all respondents of the wave.
    double PerBase(int wave, const TFilter& f, double factor) const
    {
        // With respondents of weight 1 and 3, of whom only the second has 30 passing minutes, a
        // factor of 1/15 gives 30 / 15 x 3 / (1 + 3) = 1.5.
        double nw = 0, value = 0;
        for (const TResp& r : Resp)
            if (r.Wave == wave) {
                // Added outside the loop over the records, so respondents with no viewing at all
                // lower the average as they should.
                nw += r.W;
                for (const TView& v : r.Views)
                    value += f(v) ? v.Minutes * factor * r.W : 0;
            }
        return value / nw;
    }
    // Minutes of the station over all minutes, of the records passing the filter.
    double Share(int wave, int station, const TFilter& f) const
    {
        // The minutes are summed without the respondents' weights, unlike in Reach and PerBase.
        // The filter limits both sums, so it must hold days or quarter-hours but not the station;
        // with the station in it the result would be 1.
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

    // Runs the wizard with one text per pane and returns the table that is the first child of the
    // new analysis.
    TMURRepElemTable& Table(const TMURWizClass& cls, std::vector<TStep> steps)
    {
        TMURRepElemAnalysis* a = Build(cls, std::move(steps));
        auto* table =
            a && a->ChildCount() > 0 ? dynamic_cast<TMURRepElemTable*>(a->GetChild(0)) : nullptr;
        // The function returns a reference, so it can't hand back a null, and an ASSERT macro
        // can't be used in a function that returns a value. The exception ends the test here.
        if (!table)
            throw std::runtime_error("no table");
        return *table;
    }

    // One entry per respondent in the order of the records, filled by SetUp and only read
    // afterwards.
    std::vector<TResp> Resp;
};

std::function<bool(const TView&)> Station(int code)
{
    // The code is captured by value, so the filter stays valid after this function has returned.
    return [code](const TView& v) { return v.Station == code; };
}

TEST_F(WizTVFigures, AudienceOfChannels)
{
    // The empty second step is the pane of the target group, where later tests pass TVMen; left
    // empty, the whole wave is the base.
    TMURRepElemTable& t = Table(TMURWizTVAudience::MetaClass(),
                                {{Wave1}, {}, {Channels}, {List("amr, atv, shr, rch")}});
    const int d = Days(1, [](int) { return true; });
    const auto all = [](const TView&) { return true; };
    for (const auto& [name, code] :
         {std::pair{"Channel One", 1}, {"Channel Two", 2}, {"Plus TV", 3}}) {
        SCOPED_TRACE(name);
        EXPECT_NEAR(CellValue(t, name, "Reach"), Reach(1, Station(code)), 1e-9);
        // The rating is the viewed part of all quarter-hours of the wave: minutes / 15 gives
        // quarter-hours, and 96 x d of them were available. In a wave of 7 days, 30 minutes per
        // head give 2 / 672, about 0.003. Values this small need the tighter tolerance.
        EXPECT_NEAR(CellValue(t, name, "AMR"), PerBase(1, Station(code), 1.0 / 15 / 96 / d), 1e-12);
        // Minutes per day, divided further by 24: 168 minutes per head over 7 days give 168 / 7 /
        // 24 = 1.
        EXPECT_NEAR(CellValue(t, name, "Average time viewed"),
                    PerBase(1, Station(code), 1.0 / d / 24), 1e-12);
        EXPECT_NEAR(CellValue(t, name, "Share of viewing"), Share(1, code, all), 1e-9);
    }
}

TEST_F(WizTVFigures, AudienceOverBothWaves)
{
    TMURRepElemTable& t = Table(TMURWizTVAudience::MetaClass(),
                                {{List("w1, w2")}, {}, {Channels}, {List("amr, rch")}});
    // One item holding two waves has one common base, so the dates of both waves are added up.
    // PerBase handles a single wave, which is why the pass is written out here over all of Resp.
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
    // A weekday column is divided by the number of its own dates, not by the length of the wave: a
    // wave of 28 days has 4 Mondays, so the divisor is 4 x 96 quarter-hours.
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
        // A share is minutes over minutes, so the number of Mondays cancels out and only the
        // filter changes.
        EXPECT_NEAR(CellValue(t, "Channel One", "Monday"), Share(1, 1, monday), 1e-9);
    }
    // The column caption comes from the same formatting function as the product uses, so the test
    // doesn't fix the way a time is written.
    const std::string q77Label = FormatQuarterTime(77);
    {
        TMURRepElemTable& t = Table(TMURWizTVQs::MetaClass(),
                                    {{Wave1}, {}, {Channels}, {List("Q77, Q78")}, {List("amr")}});
        // The column covers one quarter-hour of each day, so 1 takes the place of the 96 in the
        // divisor, while the days are again those of the whole wave.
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
        // A segment size of 4 starting at Q77 covers the quarter-hours 77 to 80, both included.
        const auto evening = [](const TView& v) {
            return v.Day == 1 && v.Quarter >= 77 && v.Quarter <= 80;
        };
        // Four quarter-hours on each Monday make the divisor 15 x 4 x Mondays. No item of the
        // indicators is selected, so the cell shows the first one listed, the rating.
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
        // The quarter-hour limits the viewing but not the base: the reach is still taken over all
        // respondents of the wave.
        EXPECT_NEAR(CellValue(t, "Plus TV", q77Label),
                    Reach(1, [&](const TView& v) { return v.Station == 3 && q77(v); }), 1e-9);
    }
}

TEST_F(WizTVFigures, WavesPairsAndStructure)
{
    {
        TMURRepElemTable& t =
            Table(TMURWizTVCmpWaves::MetaClass(), {{Waves12}, {}, {Channels}, {List("rch")}});
        // The caption of the second wave is read from the line just above the data, in the second
        // data column, so that the test needs no wave name of its own.
        const std::string w2 = t.StoredCell(t.FirstDataCol() + 1, t.FirstDataRow() - 1).Text;
        EXPECT_NEAR(CellValue(t, "Channel Two", w2), Reach(2, Station(2)), 1e-9) << w2;
    }
    {
        // The days of the column's wave alone divide the average rating.
        TMURRepElemTable& t =
            Table(TMURWizTVCmpWaves::MetaClass(), {{Waves12}, {}, {Channels}, {List("amr, atv")}});
        const std::string w2 = t.StoredCell(t.FirstDataCol() + 1, t.FirstDataRow() - 1).Text;
        const int d2 = Days(2, [](int) { return true; });
        // The base, the minutes and the dates must all come from wave 2. Dividing by the days of
        // both waves, as in the table with one common item, would make the rating too low.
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
        // The row's channel forms the base and the column's channel the numerator: if the viewers
        // of Channel One weigh 40 and 10 of that also saw Plus TV, the cell is 0.25. Exchanging
        // the two channels changes the base and so the result.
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
        // Here the channel's viewers are the base, so the figures of the two sexes add up to 1; in
        // the next block men are the base.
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
        // The same question and indicator as above, but divided by all men of the wave, whether
        // they viewed or not.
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
    // Makes sure that the column found by its visible position really is the ranking indicator
    // before its values are checked.
    ASSERT_EQ(t.StoredCell(first, t.FirstDataRow() - 1).Text, "Reach");
    std::vector<double> shown;
    // The ranking shows in the order of the visible rows, so the walk goes over these and
    // GetDataRow leads from each to its stored row. Rows above the first data row are captions and
    // are skipped.
    for (int v = 0; v < t.GetVisibleRowCount(); ++v) {
        const int row = t.GetDataRow(v);
        if (row >= t.FirstDataRow())
            shown.push_back(t.StoredCell(first, row).Value);
        if (row >= t.FirstDataRow() && t.StoredCell(label, row).Text == "Family Channel") {
            EXPECT_NEAR(t.StoredCell(first, row).Value, Reach(1, Station(4)), 1e-9);
        }
    }
    // Checked before the order, because an empty or one-line list would count as sorted.
    ASSERT_EQ(shown.size(), 5u) << DumpTable(t);
    // Read from the back the values must not fall, which means that from the top they must not
    // rise; equal neighbours such as 0.6, 0.4, 0.4 pass.
    EXPECT_TRUE(std::is_sorted(shown.rbegin(), shown.rend())) << DumpTable(t);

    TMURRepElemTable& pairs = Table(TMURWizTVCoviewing::MetaClass(),
                                    {{Wave1}, {}, {List("tv2, news24")}, {List("rch, shr")}});
    int cells = 0;
    for (int col = pairs.FirstDataCol(); col < pairs.GetColCount(); ++col)
        for (int row = pairs.FirstDataRow(); row < pairs.GetRowCount(); ++row)
            cells += pairs.StoredResult(col, row) ? 1 : 0;
    // Two channels against themselves give 2 x 2 results; the second indicator must not add cells
    // of its own.
    EXPECT_EQ(cells, 4) << DumpTable(pairs);
}

} // namespace

namespace {

// What a television cell is conditioned on besides its channels and indicator.
struct TTVCond {
    int Wave = 1;       // 0: both waves
    int Sex = 0;        // 1 men, 2 women; 0 both
    std::set<int> Days; // empty: every day
    std::set<int> Qs;   // empty: all 96
};

// Computes the expected value of any cell from a TTVCond, a set of stations and an indicator, so
// that a test can check a whole table and not just chosen cells. Figure combines In, Passes,
// Weighted and D; the other helpers rearrange, select and recalculate tables.
class WizTVCells : public WizTVFigures {
protected:
    bool In(const TResp& r, const TTVCond& c) const
    {
        // Tests the respondent only; the days and quarter-hours of the condition concern single
        // records and are left to Passes.
        return (c.Wave == 0 || r.Wave == c.Wave) && (c.Sex == 0 || r.Sex == c.Sex);
    }
    static bool Passes(const TView& v, const TTVCond& c)
    {
        // Both conditions must hold for the same record: viewing on Monday at noon and on Sunday
        // evening is not viewing on Monday evening.
        return (c.Days.empty() || c.Days.count(v.Day)) && (c.Qs.empty() || c.Qs.count(v.Quarter));
    }
    double Weighted(const TTVCond& c, const std::set<int>& viewed = {}) const
    {
        double w = 0;
        for (const TResp& r : Resp)
            if (In(r, c)) {
                // Without stations everyone who fits the wave and sex counts, viewing or not, and
                // the days and quarter-hours play no part. With stations a respondent needs at
                // least one record on one of them that passes, and counts once.
                bool any = viewed.empty();
                for (const TView& v : r.Views)
                    any = any || (viewed.count(v.Station) && Passes(v, c));
                w += any ? r.W : 0;
            }
        return w;
    }
    // The days of the cell's waves on its weekdays.
    int D(const TTVCond& c) const
    {
        int d = 0;
        // With wave 0 the dates of both waves add up: 4 Mondays in each give 8.
        for (int wave : {1, 2})
            if (c.Wave == 0 || c.Wave == wave)
                d += Days(wave, [&](int wd) { return c.Days.empty() || c.Days.count(wd) > 0; });
        return d;
    }
    double Figure(const std::string& ind, const std::set<int>& stations, const TTVCond& c) const
    {
        // Days and quarter-hours limit the numerator only. The base is all respondents of the wave
        // and sex, so for a group of channels a person who saw several of them still counts once.
        if (ind == "rch")
            return Weighted(c, stations) / Weighted(c);
        if (ind == "shr") {
            double all = 0, own = 0;
            for (const TResp& r : Resp)
                if (In(r, c))
                    for (const TView& v : r.Views)
                        if (Passes(v, c)) {
                            all += v.Minutes;
                            own += stations.count(v.Station) ? v.Minutes : 0;
                        }
            // Not a number if nobody viewed anything in the cell's days and quarter-hours; the
            // test of the edge choices relies on this to expect a cell without a value.
            return own / all;
        }
        const double q = c.Qs.empty() ? 96 : static_cast<double>(c.Qs.size());
        // On 4 Mondays and the quarter-hours 77 to 80 the rating's factor is 1 / (15 x 4 x 4) =
        // 1/240, so 240 minutes for each respondent give a rating of 1. The average time is not
        // divided by the number of quarter-hours.
        const double factor = ind == "amr" ? 1.0 / 15 / q / D(c) : 1.0 / D(c) / 24;
        double value = 0;
        for (const TResp& r : Resp)
            if (In(r, c))
                for (const TView& v : r.Views)
                    value +=
                        stations.count(v.Station) && Passes(v, c) ? v.Minutes * factor * r.W : 0;
        return value / Weighted(c);
    }

    void Calculate(TMURRepElemTable& t)
    {
        // The grid is built anew first, because the tests change parameters, selections or
        // statistics before they call this. A failed ASSERT below leaves only this function; the
        // calling test goes on.
        t.BuildGrid(true);
        ASSERT_EQ(MURCalculateTable(t), TMURTableCalcResult::Calculated);
    }
    // Reads a parameter of the given type from its text and gives it to the table's analysis. The
    // added " end;" closes the parameter itself, after the sublists in the body have closed
    // theirs. The parameter has no place in the table until the caller adds it to the rows or
    // layers.
    template <class TPar>
    TMURPar& NewPar(TMURRepElemTable& t, const std::string& body)
    {
        auto par = std::make_unique<TPar>(Survey.get());
        TQORMsgList messages{100, 100};
        auto scanner = TQORScanner::CreateFromText<TMUVScanner>(body + " end;", &messages);
        // Moves the scanner onto the first token, from which ReadBody goes on.
        scanner->NextToken();
        par->ReadBody(*scanner, Survey.get());
        EXPECT_EQ(messages.Count(), 0) << DumpMsgs(messages);
        // The list of the analysis takes over ownership, so the reference returned is to the
        // parameter held there and not to the local pointer, which is empty after the move.
        return *t.GetAnalysis()->ParList().AddPar(std::move(par));
    }

    // The layer parameter of the indicators, or none.
    static TMURPar* IndicatorsLayer(TMURRepElemTable& t)
    {
        // The indicators are recognised by their type, as the layers may also hold days,
        // quarter-hours or channels in any position.
        for (int i = 0; i < t.LayerParams().Count(); ++i)
            if (dynamic_cast<TMURParTVInds*>(t.LayerParams().GetPar(i)))
                return t.LayerParams().GetPar(i);
        return nullptr;
    }
    // Shows each item of the indicators layer in turn, calculates the table and checks it.
    void ForEachIndicator(TMURRepElemTable& t, const std::function<void(const std::string&)>& check)
    {
        TMURPar* inds = IndicatorsLayer(t);
        ASSERT_NE(inds, nullptr);
        for (int item = 0; item < inds->GetCount(); ++item) {
            const std::string label = inds->GetItemLabelAt(item);
            SCOPED_TRACE(label);
            // The selection must be set before the calculation, since the table shows one
            // indicator at a time and its cells would otherwise still belong to the item shown
            // before.
            t.Selections().SetSelected(*inds, item);
            Calculate(t);
            check(label);
        }
    }
    // Each result cell of a table with the quarter-hours and the stations in its rows and the
    // days in its columns, with the captions of its quarter-hour, station and day.
    static void ForEachQuarterCell(const TMURRepElemTable& t,
                                   const std::function<void(const std::string&, const std::string&,
                                                            const std::string&, const TMURRes&)>& check)
    {
        std::string quarter;
        for (int row = t.FirstDataRow(); row < t.GetRowCount(); ++row) {
            const std::string q = t.StoredCell(t.FirstDataCol() - 2, row).Text;
            // The caption of a quarter-hour stands only in the first of its station lines. An
            // empty text therefore means that the last caption still holds, and it is carried down
            // until the next one.
            quarter = q.empty() ? quarter : q;
            for (int col = t.FirstDataCol(); col < t.GetColCount(); ++col) {
                const TMURRes* res = t.StoredResult(col, row);
                // Positions without a result are passed over in silence, so a test that must have
                // all the cells has to count the calls itself.
                if (!res)
                    continue;
                const std::string station = t.StoredCell(t.FirstDataCol() - 1, row).Text;
                const std::string day = t.StoredCell(col, t.FirstDataRow() - 1).Text;
                SCOPED_TRACE(quarter + " / " + station + " / " + day);
                check(quarter, station, day, *res);
            }
        }
    }
    // Moves the stations from the rows into the layers and puts the sex question in the rows.
    TMURPar* ChannelsToLayersSexToRows(TMURRepElemTable& t)
    {
        // The pointer is fetched before the rows let go of the parameter, as it is needed again
        // for the layers. The table has to be calculated again afterwards; that is left to the
        // caller.
        TMURPar* stations = t.RowParams().GetPar(0);
        t.RowParams().Delete(0);
        t.AddLayerParam(stations, false);
        auto sex = std::make_unique<TMURParDefQuestions>(Survey.get());
        sex->Questions.push_back(Survey->Data()->FindQuestion("sex", false));
        t.AddRowParam(t.GetAnalysis()->ParList().AddPar(std::move(sex)), false);
        return stations;
    }

    // Goes from the captions of channel rows, or the labels of layer items, to the station codes
    // behind them. The tests look captions up with at(), so an unexpected one throws instead of
    // passing unnoticed.
    std::map<std::string, std::set<int>> StationsOf{{"Channel One", {1}},
                                                    {"Channel Two", {2}},
                                                    {"Plus TV", {3}},
                                                    {"One and Plus", {1, 3}},
                                                    {"Selected stations [3]", {1, 2, 3}}};
    std::map<std::string, std::string> IndOf{{"AMR", "amr"},
                                             {"Average time viewed", "atv"},
                                             {"Share of viewing", "shr"},
                                             {"Reach", "rch"}};
};

const std::string AllTVInds = List("amr, atv, shr, rch");
// The second sublist is grouped and becomes one line for two channels. Both also stand alone in
// the first sublist, so overlapping items are tested in the same table.
const std::string ChannelsAndGroup =
    List("tv1, tv2, tvplus") +
    "def subpar list = tv1, tvplus; grouped = 1; name = \"One and Plus\"; end;";
const std::string TVMen = "def subpar name = \"Men\"; expr = sex = male; end;";

TEST_F(WizTVCells, TargetGroupAndChannelsTogether)
{
    TMURRepElemTable& t = Table(TMURWizTVAudience::MetaClass(),
                                {{List("w2")}, {TVMen}, {ChannelsAndGroup}, {AllTVInds}});
    TTVCond c;
    c.Wave = 2;
    c.Sex = 1;
    ExpectCells(t, [&](const std::string& row, const std::string& col) {
        return Figure(IndOf.at(col), StationsOf.at(row), c);
    });
}

TEST_F(WizTVCells, ChannelInTheLayers)
{
    TMURRepElemTable& t =
        Table(TMURWizTVAudience::MetaClass(), {{Wave1}, {}, {List("tv2")}, {AllTVInds}});
    ChannelsToLayersSexToRows(t);
    Calculate(t);
    ExpectCells(t, [&](const std::string& row, const std::string& col) {
        const std::string ind = IndOf.at(col);
        TTVCond c;
        c.Sex = row == "male" ? 1 : 2;
        // With the channel in the layers the reach has another base: all viewers of the channel
        // instead of all respondents of the row. If men among the viewers weigh 30 and women 20,
        // the rows show 0.6 and 0.4. The other indicators keep the row's respondents as their
        // base.
        if (ind != "rch")
            return Figure(ind, {2}, c);
        return Weighted(c, {2}) / Weighted(TTVCond(), {2});
    });
}

TEST_F(WizTVCells, DayInTheLayers)
{
    TMURRepElemTable& t =
        Table(TMURWizTVAudience::MetaClass(), {{Wave1}, {}, {ChannelsAndGroup}, {AllTVInds}});
    // Three sublists give three layer items: Monday, Saturday and the two together.
    TMURPar& days = NewPar<TMURParTVDays>(t, List("mon") + List("sat") + List("mon, sat"));
    t.AddLayerParam(&days, false);
    for (int item = 0; item < days.GetCount(); ++item) {
        const std::string label = days.GetItemLabelAt(item);
        SCOPED_TRACE(label);
        t.Selections().SetSelected(days, item);
        Calculate(t);
        ExpectCells(t, [&](const std::string& row, const std::string& col) {
            TTVCond c;
            // Searched for and not compared, because the label of the third item names both days;
            // it then fills the set with 1 and 6.
            if (label.find("Monday") != std::string::npos)
                c.Days.insert(1);
            if (label.find("Saturday") != std::string::npos)
                c.Days.insert(6);
            return Figure(IndOf.at(col), StationsOf.at(row), c);
        });
    }
}

TEST_F(WizTVCells, DaysWizardIndicatorsInTheLayers)
{
    TMURRepElemTable& t =
        Table(TMURWizTVDaysQs::MetaClass(),
              {{Wave1},
               {TVMen},
               {ChannelsAndGroup},
               {List("mon, sun")},
               {"def subpar list = Q77; segSize = 4; end; def subpar list = Q29; end;"},
               {AllTVInds}});
    ForEachIndicator(t, [&](const std::string& label) {
        ForEachQuarterCell(t, [&](const std::string& quarter, const std::string& station,
                                  const std::string& day, const TMURRes& res) {
            TTVCond c;
            c.Sex = 1;
            c.Days = {day == "Monday" ? 1 : 7};
            // The table has just two quarter-hour items, so whatever is not the single
            // quarter-hour Q29 is the segment from 77 to 80.
            c.Qs = quarter == "07:00 - 07:14" ? std::set<int>{29} : std::set<int>{77, 78, 79, 80};
            const double want = Figure(IndOf.at(label), StationsOf.at(station), c);
            ASSERT_TRUE(res.HasValue()) << DumpTable(t);
            // The tolerance is relative for values above 1 and absolute below, so small ratings
            // are not held to an impossible precision.
            EXPECT_NEAR(res.Value, want, 1e-9 * std::max(1.0, std::fabs(want))) << DumpTable(t);
        });
    });
}

// Estimates: the share of viewing takes out of the base the respondents without viewing in the
// cell's weekdays and quarter-hours.
TEST_F(WizTVCells, Estimates)
{
    TMURRepElemTable& t = Table(TMURWizTVAudience::MetaClass(),
                                {{List("w2")}, {TVMen}, {ChannelsAndGroup}, {AllTVInds}});
    TMURParStats& stats = *t.GetStatsPar();
    // The default statistics are removed first, so that the estimate is the one statistic left and
    // the cell value is a number of people.
    stats.Stats.Clear();
    stats.AddStatsOfClasses({&TMUZStatEst::Class()});
    Calculate(t);
    TTVCond c, w;
    c.Wave = 2;
    c.Sex = 1;
    w.Wave = 2;
    const double population = 31000000;
    ExpectCells(t, [&](const std::string& row, const std::string& col) {
        if (IndOf.at(col) == "shr") {
            double viewers = 0;
            for (const TResp& r : Resp)
                viewers += In(r, c) && !r.Views.empty() ? r.W : 0;
            // Men without any viewing leave both the numerator and the base. If the wave weighs
            // 1000, its men 480 and the viewers among them 400, the share is multiplied by 400 /
            // (1000 - 80), not by 480 / 1000. The table is not limited to days or quarter-hours,
            // so any record makes a viewer.
            return Figure("shr", StationsOf.at(row), c) * viewers /
                   (Weighted(w) - (Weighted(c) - viewers)) * population;
        }
        // The figure per head of the target group is scaled to the population: 0.25 among men
        // weighing 480 of 1000 gives 0.25 x 0.48 x 31000000 = 3720000.
        return Figure(IndOf.at(col), StationsOf.at(row), c) * Weighted(c) / Weighted(w) *
               population;
    });
}
TEST_F(WizTVCells, GroupOfChannelsInTheLayersDaysInTheRows)
{
    TMURRepElemTable& t =
        Table(TMURWizTVAudience::MetaClass(),
              {{Wave1},
               {},
               {"def subpar list = tv1, tvplus; grouped = 1; name = \"One and Plus\"; end;"},
               {AllTVInds}});
    TMURPar* stations = t.RowParams().GetPar(0);
    t.RowParams().Delete(0);
    t.AddLayerParam(stations, false);
    TMURPar& days = NewPar<TMURParTVDays>(t, List("mon") + List("sat, sun"));
    t.AddRowParam(&days, false);
    TMURPar& qs = NewPar<TMURParTVQs>(t, "def subpar list = Q77; segSize = 4; end;");
    t.AddLayerParam(&qs, false);
    Calculate(t);
    ExpectCells(t, [&](const std::string& row, const std::string& col) {
        const std::string ind = IndOf.at(col);
        TTVCond c;
        c.Days = {row == "Monday" ? 1 : row == "Saturday" ? 6 : 7};
        c.Qs = {77, 78, 79, 80};
        if (ind != "rch")
            return Figure(ind, {1, 3}, c);
        // The reach is based on the viewers of the layers, here the channel group in the
        // quarter-hours 77 to 80 on any day. The weekday stands in the rows and must stay out of
        // the base; as one person may view on several days, the rows can add up to more than 1.
        TTVCond layer;
        layer.Qs = c.Qs;
        return Weighted(c, {1, 3}) / Weighted(layer, {1, 3});
    });
}

TEST_F(WizTVCells, WavesGroupsAndWrappedQuarters)
{
    {
        TMURRepElemTable& t = Table(TMURWizTVCmpWaves::MetaClass(),
                                    {{Waves12}, {TVMen}, {ChannelsAndGroup}, {AllTVInds}});
        // One sublist with two days makes a single layer item, so each cell covers Saturday and
        // Sunday together.
        TMURPar& days = NewPar<TMURParTVDays>(t, List("sat, sun"));
        t.AddLayerParam(&days, false);
        const std::string w1 = t.StoredCell(t.FirstDataCol(), t.FirstDataRow() - 1).Text;
        ForEachIndicator(t, [&](const std::string& label) {
            ExpectCells(t, [&](const std::string& row, const std::string& col) {
                TTVCond c;
                c.Wave = col == w1 ? 1 : 2;
                c.Sex = 1;
                c.Days = {6, 7};
                return Figure(IndOf.at(label), StationsOf.at(row), c);
            });
        });
    }
    {
        TMURRepElemTable& t =
            Table(TMURWizTVQs::MetaClass(), {{Wave1},
                                             {},
                                             {ChannelsAndGroup},
                                             {"def subpar list = Q93, Q1; segSize = 8; end;"},
                                             {AllTVInds}});
        ForEachIndicator(t, [&](const std::string& label) {
            ExpectCells(t, [&](const std::string& row, const std::string& col) {
                TTVCond c;
                // The first band begins at 93 and runs over midnight: 93 to 96, then 1 to 4. The
                // second covers 1 to 8, so the quarter-hours 1 to 4 count in both. The caption's
                // beginning tells the two apart.
                c.Qs = col.rfind("23:00", 0) == 0 ? std::set<int>{93, 94, 95, 96, 1, 2, 3, 4}
                                                  : std::set<int>{1, 2, 3, 4, 5, 6, 7, 8};
                return Figure(IndOf.at(label), StationsOf.at(row), c);
            });
        });
    }
}

TEST_F(WizTVCells, StructureAndLayersTogether)
{
    for (const TMURWizClass* cls :
         {&TMURWizTVStructureCol::MetaClass(), &TMURWizTVStructureRow::MetaClass()}) {
        SCOPED_TRACE(cls->Name);
        TMURRepElemTable& t =
            Table(*cls, {{Wave1}, {}, {ChannelsAndGroup}, {"list = sex;"}, {AllTVInds}});
        TMURPar* inds = IndicatorsLayer(t);
        ASSERT_NE(inds, nullptr);
        for (int item = 0; item < inds->GetCount(); ++item) {
            const std::string label = inds->GetItemLabelAt(item);
            SCOPED_TRACE(label);
            t.Selections().SetSelected(*inds, item);
            // Margins would add total lines, which the check below would take for women, as it
            // knows only "male" and everything else.
            t.GetStatsPar()->RowMargins = false;
            t.GetStatsPar()->ColMargins = false;
            Calculate(t);
            ExpectCells(t, [&](const std::string& row, const std::string& col) {
                TTVCond c;
                c.Sex = row == "male" ? 1 : 2;
                const std::string ind = IndOf.at(label);
                if (ind != "rch")
                    return Figure(ind, StationsOf.at(col), c);
                // The two wizards differ in the base of the reach alone: the row structure divides
                // by everyone of the row's sex, the column structure by all viewers of the
                // column's channels.
                if (cls == &TMURWizTVStructureRow::MetaClass())
                    return Weighted(c, StationsOf.at(col)) / Weighted(c);
                return Weighted(c, StationsOf.at(col)) / Weighted(TTVCond(), StationsOf.at(col));
            });
            for (const auto& [rows, cols] :
                 {std::pair{false, false}, {true, false}, {false, true}, {true, true}})
                ExpectCalculationEqualsCellsOneByOne(t, rows, cols);
        }
    }
    {
        TMURRepElemTable& t =
            Table(TMURWizTVAudience::MetaClass(), {{Wave1}, {}, {List("tv2")}, {AllTVInds}});
        TMURPar* stations = t.RowParams().GetPar(0);
        t.RowParams().Delete(0);
        t.AddLayerParam(stations, false);
        TMURPar& days = NewPar<TMURParTVDays>(t, List("sat"));
        t.AddLayerParam(&days, false);
        auto sex = std::make_unique<TMURParDefQuestions>(Survey.get());
        sex->Questions.push_back(Survey->Data()->FindQuestion("sex", false));
        t.AddRowParam(t.GetAnalysis()->ParList().AddPar(std::move(sex)), false);
        Calculate(t);
        ExpectCells(t, [&](const std::string& row, const std::string& col) {
            const std::string ind = IndOf.at(col);
            TTVCond c;
            c.Sex = row == "male" ? 1 : 2;
            c.Days = {6};
            if (ind != "rch")
                return Figure(ind, {2}, c);
            // Channel and day are both in the layers, so both limit the base: viewers of the
            // channel on Saturdays, men and women together.
            TTVCond layer;
            layer.Days = {6};
            return Weighted(c, {2}) / Weighted(layer, {2});
        });
        for (const auto& [rows, cols] :
             {std::pair{false, false}, {true, false}, {false, true}, {true, true}})
            ExpectCalculationEqualsCellsOneByOne(t, rows, cols);
    }
}

TEST_F(WizTVCells, ReadBack)
{
    // The tables stay in the report and are written and read with the one below, so the reading
    // back covers a target group, days with quarter-hours past midnight and a channel moved into
    // the layers.
    Table(TMURWizTVAudience::MetaClass(), {{List("w2")}, {TVMen}, {ChannelsAndGroup}, {AllTVInds}});
    Table(TMURWizTVDaysQs::MetaClass(), {{Wave1},
                                         {},
                                         {ChannelsAndGroup},
                                         {List("mon, sun") + List("sat, sun")},
                                         {"def subpar list = Q93, Q1; segSize = 8; end;"},
                                         {AllTVInds}});
    TMURRepElemTable& t =
        Table(TMURWizTVAudience::MetaClass(), {{Wave1}, {}, {ChannelsAndGroup}, {AllTVInds}});
    TMURPar* stations = t.RowParams().GetPar(0);
    t.RowParams().Delete(0);
    t.AddLayerParam(stations, false);
    TMURPar& days = NewPar<TMURParTVDays>(t, List("sat"));
    t.AddRowParam(&days, false);
    Calculate(t);
    ExpectTheReportReadBackCalculatesTheSame();
}

TEST_F(WizTVCells, RowsAndColumnsSwapped)
{
    TMURRepElemTable& t =
        Table(TMURWizTVAudience::MetaClass(), {{Wave1}, {TVMen}, {ChannelsAndGroup}, {AllTVInds}});
    t.SwapRowAndColParams();
    Calculate(t);
    TTVCond c;
    c.Sex = 1;
    ExpectCells(t, [&](const std::string& row, const std::string& col) {
        // After the swap the rows carry the indicators and the columns the channels, so the two
        // lookups change places; the expected figures stay the same.
        return Figure(IndOf.at(row), StationsOf.at(col), c);
    });
    TMURRepElemTable& d = Table(TMURWizTVDays::MetaClass(),
                                {{Wave1}, {}, {ChannelsAndGroup}, {List("mon, sat")}, {AllTVInds}});
    d.SwapRowAndColParams();
    // The swap concerns rows and columns only; the indicators of the days wizard remain in the
    // layers and are still shown one at a time.
    TMURPar* inds = IndicatorsLayer(d);
    ASSERT_NE(inds, nullptr);
    for (int item = 0; item < inds->GetCount(); ++item) {
        const std::string label = inds->GetItemLabelAt(item);
        SCOPED_TRACE(label);
        d.Selections().SetSelected(*inds, item);
        Calculate(d);
        ExpectCells(d, [&](const std::string& row, const std::string& col) {
            TTVCond dc;
            dc.Days = {row == "Monday" ? 1 : 6};
            return Figure(IndOf.at(label), StationsOf.at(col), dc);
        });
    }
}

TEST_F(WizTVCells, SubTotalOfChannels)
{
    // The sub-total covers the three channels once each, although 1 and 3 also appear in the
    // group. The fixture is made anew for each test, so the added entry doesn't reach other tests.
    StationsOf["Sub-total"] = {1, 2, 3};
    TMURRepElemTable& t =
        Table(TMURWizTVAudience::MetaClass(), {{Wave1}, {TVMen}, {ChannelsAndGroup}, {AllTVInds}});
    // Set before the calculation, which builds the grid and with it the additional line.
    t.RowParams().GetPar(0)->SubTotal = true;
    Calculate(t);
    TTVCond c;
    c.Sex = 1;
    ExpectCells(t, [&](const std::string& row, const std::string& col) {
        return Figure(IndOf.at(col), StationsOf.at(row), c);
    });
}

TEST_F(WizTVCells, DaysWizardChannelInTheLayers)
{
    TMURRepElemTable& t = Table(TMURWizTVDays::MetaClass(),
                                {{Wave1}, {}, {ChannelsAndGroup}, {List("mon, sat")}, {AllTVInds}});
    TMURPar* stations = ChannelsToLayersSexToRows(t);
    TMURPar* inds = IndicatorsLayer(t);
    ASSERT_NE(inds, nullptr);
    for (int s = 0; s < stations->GetCount(); ++s)
        for (int item = 0; item < inds->GetCount(); ++item) {
            const std::string label = inds->GetItemLabelAt(item);
            const std::string station = stations->GetItemLabelAt(s);
            SCOPED_TRACE(label + " / " + station);

            // Both layers must be set before one calculation, so that the cells belong to this
            // pair of channel and indicator.
            t.Selections().SetSelected(*inds, item);
            t.Selections().SetSelected(*stations, s);
            Calculate(t);
            ExpectCells(t, [&](const std::string& row, const std::string& col) {
                TTVCond c;
                c.Sex = row == "male" ? 1 : 2;
                c.Days = {col == "Monday" ? 1 : 6};
                const std::string ind = IndOf.at(label);
                if (ind != "rch")
                    return Figure(ind, StationsOf.at(station), c);
                // The base is the viewers of the layer's channel on any day, because the weekday
                // stands in the columns and not in the layers.
                return Weighted(c, StationsOf.at(station)) /
                       Weighted(TTVCond(), StationsOf.at(station));
            });
        }
}

TEST_F(WizTVCells, TwoTargetGroups)
{
    const std::string women = "def subpar name = \"Women\"; expr = sex = female; end;";
    TMURRepElemTable& t = Table(TMURWizTVCmpGroupsTwo::MetaClass(),
                                {{Wave1}, {TVMen}, {women}, {ChannelsAndGroup}, {AllTVInds}});
    ForEachIndicator(t, [&](const std::string& label) {
        ExpectCells(t, [&](const std::string& row, const std::string& col) {
            TTVCond c;
            // Each column is a target group with a base of its own, so the figures of men and
            // women are independent and need not add up to 1.
            c.Sex = col == "Men" ? 1 : 2;
            return Figure(IndOf.at(label), StationsOf.at(row), c);
        });
    });
}

// The estimate base is the wave's, not the layer's viewers: a channel in the layers gives the
// same estimates as in the rows.
TEST_F(WizTVCells, EstimatesChannelInTheLayers)
{
    TMURRepElemTable& t = Table(TMURWizTVAudience::MetaClass(),
                                {{Wave1}, {}, {List("tv2")}, {List("amr, atv, rch")}});
    ChannelsToLayersSexToRows(t);
    TMURParStats& stats = *t.GetStatsPar();
    stats.Stats.Clear();
    stats.AddStatsOfClasses({&TMUZStatEst::Class()});
    Calculate(t);
    ExpectCells(t, [&](const std::string& row, const std::string& col) {
        TTVCond c;
        c.Sex = row == "male" ? 1 : 2;
        // Figure divides by the row's respondents and Weighted(c) brings them back, which leaves
        // the wave as the base. If 90 of 1000 are men who viewed the channel, the estimated reach
        // is 0.09 x 31000000 = 2790000, whatever the number of the channel's viewers.
        return Figure(IndOf.at(col), {2}, c) * Weighted(c) / Weighted(TTVCond()) * 31000000;
    });
}


// Choices at the edges of what the panes offer: one weekday, the weekend and the whole week;
// a single quarter-hour at each end of the day, the whole day as two 12-hour bands of which
// the second runs past midnight, and a 2-hour band from 23:00; every indicator and a sub-total
// of the channels. Each cell against the direct pass, and the same after the report is read
// back.
TEST_F(WizTVCells, EdgeChoicesOfDaysQuartersAndChannels)
{
    StationsOf["Sub-total"] = {1, 2, 3};
    std::map<std::string, std::set<int>> quartersOf;
    const auto band = [&](int first, int length) {
        std::set<int> qs;
        // Counting on past 96 starts again at 1: for the band from 57 with 48 quarter-hours, 97
        // becomes 1 and 104 becomes 8, so it covers 57 to 96 and 1 to 8.
        for (int q = first; q < first + length; ++q)
            qs.insert((q - 1) % 96 + 1);
        // The caption is formed from the end before wrapping, 104 in this example, while the set
        // holds the wrapped numbers that the viewing records carry.
        quartersOf[FormatQuarterRange(first, first + length - 1)] = qs;
    };
    band(1, 1);
    band(96, 1);
    // Together with the next band this covers all 96 quarter-hours exactly once: 9 to 56, then 57
    // to 96 and 1 to 8.
    band(9, 48);
    band(57, 48);
    band(93, 8);
    TMURRepElemTable& t =
        Table(TMURWizTVDaysQs::MetaClass(),
              {{Wave1},
               {},
               {ChannelsAndGroup},
               {List("sun") + "def subpar list = sat, sun; grouped = 1; name = \"Weekend\"; end;" +
                "def subpar list = mon, tue, wed, thu, fri, sat, sun; grouped = 1; name = \"Week\"; end;"},
               {List("Q1, Q96") + "def subpar list = Q9, Q57; segSize = 48; startHour = 2; end;" +
                "def subpar list = Q93; segSize = 8; startHour = 23; end;"},
               {AllTVInds}});
    // The channels are the last parameter in the rows, after the quarter-hours, so each
    // quarter-hour gets its own sub-total of channels.
    t.RowParams().GetPar(t.RowParams().Count() - 1)->SubTotal = true;
    ForEachIndicator(t, [&](const std::string& label) {
        int cells = 0;
        ForEachQuarterCell(t, [&](const std::string& quarter, const std::string& station,
                                  const std::string& days, const TMURRes& res) {
            // Inside this function an ASSERT leaves only the current cell; the others are still
            // checked.
            ASSERT_EQ(quartersOf.count(quarter), 1u) << DumpTable(t);
            ASSERT_EQ(StationsOf.count(station), 1u) << DumpTable(t);
            TTVCond c;
            c.Qs = quartersOf.at(quarter);
            if (days == "Sunday")
                c.Days = {7};
            else if (days == "Weekend")
                c.Days = {6, 7};
            else if (days == "Week")
                c.Days = {1, 2, 3, 4, 5, 6, 7};
            else
                ADD_FAILURE() << "column " << days;
            const double want = Figure(IndOf.at(label), StationsOf.at(station), c);
            // Counted before the empty cells return early, so that the total below includes them.
            ++cells;
            // Only the share can have no expected value, when nobody viewed anything in the band
            // on these days. The table must then leave the cell without a value rather than show
            // 0.
            if (std::isnan(want)) {
                EXPECT_FALSE(res.HasValue()) << res.Value;
                return;
            }
            ASSERT_TRUE(res.HasValue()) << DumpTable(t);
            EXPECT_NEAR(res.Value, want, 1e-9 * std::max(1.0, std::fabs(want)));
        });
        // Five quarter-hour lines of five channel lines, three day columns.
        EXPECT_EQ(cells, 5 * 5 * 3) << DumpTable(t);
    });
    ExpectTheReportReadBackCalculatesTheSame();
}

} // namespace
