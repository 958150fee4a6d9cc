// The radio wizards' figures on the demo survey against a direct computation over the decoded
// listening columns: the summary indicators, the quarter-hour reach, the share of listening, the
// mean listening time and the average quarter-hour audience of single stations and of groups of
// stations, by weekdays, quarter-hour bands, listening places and signal sources, in waves and
// target groups, with the population weight.
#include "wiz_fixture.h"

#include "datakit/media/quarter_hours.h"
#include "datakit/undefined_values.h"
#include "datakit/waves.h"
#include "parameters/question_par.h"
#include "parameters/radio_pars.h"
#include "reports/rep_file.h"
#include "reports/rep_table.h"
#include "reports/rep_table_calc.h"
#include "reports/wiz_radio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

std::string List(const std::string& items) { return "def subpar list = " + items + "; end;"; }
// The stations as one line of the table.
std::string Group(const std::string& items, const std::string& name)
{
    return "def subpar list = " + items + "; grouped = 1; name = \"" + name + "\"; end;";
}
const std::string Wave1 = List("w1");
const std::string Wave2 = List("w2");
const std::string Men = "def subpar name = \"Men\"; expr = sex = male; end;";

constexpr int Quarters = MUZQuarterCount;

// One respondent as decoded from the survey.
struct TResp {
    int Wave = 0;
    double W = 0;
    int Sex = 0;
    int Day = 0; // interview weekday, Monday 1
    std::map<std::string, std::map<std::string, double>> Summary; // station -> SPO/AWA/WEE/DAY
    std::map<std::string, std::array<double, Quarters + 1>> Listened; // station -> quarter
    std::array<double, Quarters + 1> Count{}, Place{}, Source{};
};

// What the cells of a radio table are conditioned on, besides the stations and indicator.
struct TCond {
    int Wave = 1;           // 0: both waves
    int Sex = 0;            // 1 men, 2 women; 0 both
    std::set<int> Days;     // empty: every day
    std::set<int> Qs;       // empty: all 96
    std::set<int> Places;   // place codes of the data; empty: any
    std::set<int> Sources;  // source codes of the data; empty: any
};

class WizRadioFigures : public TWizDemoTest {
protected:
    void SetUp() override
    {
        TWizDemoTest::SetUp();
        TMUBRecset* rs = Survey->RecsetList()[0];
        const auto n = static_cast<std::size_t>(rs->GetRecCount());
        const auto read = [&](const std::string& name) {
            TDynDoubleArr v(n);
            rs->ReadColumn(name, v);
            return v;
        };
        const TDynDoubleArr w = read("weight"), sex = read("sex"), day = read("iday");
        std::map<std::string, std::map<std::string, TDynDoubleArr>> summary;
        std::map<std::string, std::vector<TDynDoubleArr>> listened;
        for (const std::string& st : Stations) {
            for (const char* s : {"SPO", "AWA", "WEE", "DAY"})
                summary[st][s] = read("R" + st + "__" + s);
            listened[st].resize(Quarters + 1);
            for (int q = 1; q <= Quarters; ++q)
                listened[st][static_cast<std::size_t>(q)] = read("R" + st + "__" + FormatQuarterCode(q));
        }
        std::vector<TDynDoubleArr> count(Quarters + 1), place(Quarters + 1), source(Quarters + 1);
        for (int q = 1; q <= Quarters; ++q) {
            count[static_cast<std::size_t>(q)] = read("RNN__" + FormatQuarterCode(q));
            place[static_cast<std::size_t>(q)] = read("RPL__" + FormatQuarterCode(q));
            source[static_cast<std::size_t>(q)] = read("RSO__" + FormatQuarterCode(q));
        }
        int wave = 0;
        std::int32_t left = Survey->WaveList()->GetItem(0)->RecCount(rs);
        for (std::size_t i = 0; i < n; ++i) {
            while (left == 0)
                left = Survey->WaveList()->GetItem(++wave)->RecCount(rs);
            --left;
            TResp r;
            r.Wave = wave + 1;
            r.W = IsDefinedValue(w[i]) ? w[i] : 0;
            r.Sex = static_cast<int>(sex[i]);
            r.Day = static_cast<int>(day[i]);
            for (const std::string& st : Stations) {
                for (const char* s : {"SPO", "AWA", "WEE", "DAY"})
                    r.Summary[st][s] = summary[st][s][i];
                for (int q = 1; q <= Quarters; ++q)
                    r.Listened[st][static_cast<std::size_t>(q)] = listened[st][static_cast<std::size_t>(q)][i];
            }
            for (int q = 1; q <= Quarters; ++q) {
                const auto k = static_cast<std::size_t>(q);
                r.Count[k] = count[k][i];
                r.Place[k] = place[k][i];
                r.Source[k] = source[k][i];
            }
            Resp.push_back(std::move(r));
        }
    }

    TMURRepElemTable& Table(const TMURWizClass& cls, std::vector<TStep> steps)
    {
        TMURRepElemAnalysis* a = Build(cls, std::move(steps));
        auto* table = a && a->ChildCount() > 0 ? dynamic_cast<TMURRepElemTable*>(a->GetChild(0)) : nullptr;
        if (!table)
            throw std::runtime_error("no table");
        return *table;
    }

    bool InBase(const TResp& r, const TCond& c) const
    {
        return (c.Wave == 0 || r.Wave == c.Wave) && (c.Sex == 0 || r.Sex == c.Sex) && (c.Days.empty() || c.Days.count(r.Day) > 0);
    }
    bool QSelected(const TCond& c, int q) const { return c.Qs.empty() || c.Qs.count(q) > 0; }
    // Listening of the record in quarter q counts under the place and source conditions.
    bool Meets(const TResp& r, const TCond& c, int q) const
    {
        const auto k = static_cast<std::size_t>(q);
        return (c.Places.empty() || c.Places.count(static_cast<int>(r.Place[k])) > 0) &&
               (c.Sources.empty() || c.Sources.count(static_cast<int>(r.Source[k])) > 0);
    }
    int SelectedCount(const TCond& c) const { return c.Qs.empty() ? Quarters : static_cast<int>(c.Qs.size()); }

    // Whether the record counts for a station indicator (the summary questions or the
    // listening in the selected quarter-hours) for any of the stations.
    bool Hit(const TResp& r, const std::string& ind, const std::vector<std::string>& stations, const TCond& c) const
    {
        static const std::map<std::string, std::string> summary{
            {"spo", "SPO"}, {"awa", "AWA"}, {"week", "WEE"}, {"day", "DAY"}};
        for (const std::string& st : stations) {
            if (ind != "qs") {
                if (r.Summary.at(st).at(summary.at(ind)) == 1)
                    return true;
                continue;
            }
            for (int q = 1; q <= Quarters; ++q)
                if (QSelected(c, q) && r.Listened.at(st)[static_cast<std::size_t>(q)] == 1 && Meets(r, c, q))
                    return true;
        }
        return false;
    }
    // The weighted count of the base, of its hits for the indicator when one is given.
    double Weighted(const TCond& c, const std::string& ind = {}, const std::vector<std::string>& stations = {}) const
    {
        double sum = 0;
        for (const TResp& r : Resp)
            if (InBase(r, c) && (ind.empty() || Hit(r, ind, stations, c)))
                sum += r.W;
        return sum;
    }
    static bool ByResp(const std::string& ind)
    {
        return ind == "spo" || ind == "awa" || ind == "week" || ind == "day" || ind == "qs";
    }
    // The stations' part of each listened quarter-hour: each quarter-hour is shared among the
    // stations listened to in it.
    double Part(const TResp& r, const std::vector<std::string>& stations, const TCond& c) const
    {
        double s = 0;
        for (const std::string& st : stations)
            for (int q = 1; q <= Quarters; ++q) {
                const auto k = static_cast<std::size_t>(q);
                if (QSelected(c, q) && r.Listened.at(st)[k] == 1 && r.Count[k] > 0 && Meets(r, c, q))
                    s += 1.0 / r.Count[k];
            }
        return s;
    }
    // Share of listening: the stations' part of all the quarter-hours listened.
    double Share(const std::vector<std::string>& stations, const TCond& c) const
    {
        double own = 0, all = 0;
        for (const TResp& r : Resp)
            if (InBase(r, c)) {
                int listened = 0;
                for (int q = 1; q <= Quarters; ++q)
                    listened += QSelected(c, q) && r.Count[static_cast<std::size_t>(q)] != 0 ? 1 : 0;
                all += listened * r.W;
                own += Part(r, stations, c) * r.W;
            }
        return own / all;
    }
    // Mean listening time in minutes among the stations' listeners.
    double MeanTime(const std::vector<std::string>& stations, const TCond& c) const
    {
        double minutes = 0, listeners = 0;
        for (const TResp& r : Resp)
            if (InBase(r, c)) {
                const double s = Part(r, stations, c);
                if (s > 0) {
                    minutes += s * 15 * r.W;
                    listeners += r.W;
                }
            }
        return minutes / listeners;
    }
    // Average quarter-hour: the part of the base listening in an average selected quarter-hour,
    // added up over the stations.
    double AvgQ(const std::vector<std::string>& stations, const TCond& c) const
    {
        double all = 0, value = 0;
        for (const TResp& r : Resp)
            if (InBase(r, c)) {
                all += r.W;
                for (const std::string& st : stations)
                    for (int q = 1; q <= Quarters; ++q)
                        if (QSelected(c, q) && r.Listened.at(st)[static_cast<std::size_t>(q)] == 1 && Meets(r, c, q))
                            value += r.W / SelectedCount(c);
            }
        return value / all;
    }

    double Figure(const std::string& ind, const std::vector<std::string>& stations, const TCond& c) const
    {
        if (ByResp(ind))
            return Weighted(c, ind, stations) / Weighted(c);
        if (ind == "share")
            return Share(stations, c);
        if (ind == "meanTime")
            return MeanTime(stations, c);
        if (ind == "avgQ")
            return AvgQ(stations, c);
        throw std::runtime_error("indicator " + ind);
    }

    // Shows the layer of the indicator and calculates the table again.
    void ShowLayerItem(TMURRepElemTable& t, TMURPar& indicators, const std::string& ind)
    {
        std::string name;
        for (const auto& [label, id] : IndOf)
            name = id == ind ? label : name;
        int item = -1;
        for (int i = 0; i < indicators.GetCount(); ++i)
            item = indicators.GetItemLabelAt(i) == name ? i : item;
        ASSERT_GE(item, 0) << name;
        t.Selections().SetSelected(indicators, item);
        t.BuildGrid(true);
        ASSERT_EQ(MURCalculateTable(t), TMURTableCalcResult::Calculated);
    }


    const std::vector<std::string> Stations{"01", "02", "03", "04", "05"};
    std::map<std::string, std::vector<std::string>> StationsOf{{"Radio One", {"01"}},
                                                               {"Radio Wave", {"02"}},
                                                               {"Music Radio", {"03"}},
                                                               {"Radio North", {"04"}},
                                                               {"Radio South", {"05"}},
                                                               {"One and Wave", {"01", "02"}},
                                                               {"Local", {"04", "05"}}};
    std::map<std::string, std::string> IndOf{{"Spontaneous awareness", "spo"},
                                             {"Aided awareness", "awa"},
                                             {"Listened last week", "week"},
                                             {"Listened yesterday", "day"},
                                             {"Listening by quarter-hours", "qs"},
                                             {"Share of listening", "share"},
                                             {"Mean listening time", "meanTime"},
                                             {"Average quarter-hour", "avgQ"}};
    std::vector<TResp> Resp;
};

const std::string AllInds = List("spo, awa, week, day, qs, share, meanTime, avgQ");
const std::string Radios = List("r01, r02, r04") + Group("r01, r02", "One and Wave") + Group("r04, r05", "Local");

// Every indicator of single stations and of two stations together, in a wave, in a target
// group of the other wave.
TEST_F(WizRadioFigures, AudienceOfStationsAndGroups)
{
    for (const bool men : {false, true}) {
        SCOPED_TRACE(men ? "men of wave 2" : "wave 1");
        TCond c;
        c.Wave = men ? 2 : 1;
        c.Sex = men ? 1 : 0;
        TMURRepElemTable& t = Table(TMURWizRadioAudience::MetaClass(),
                                    {{men ? Wave2 : Wave1}, {men ? Men : ""}, {Radios}, {AllInds}});
        ExpectCells(t, [&](const std::string& row, const std::string& col) {
            return Figure(IndOf.at(col), StationsOf.at(row), c);
        });
    }
}

// Both waves pooled, chosen together or as one window of a moving average by 2: every
// indicator counts the records of both waves.
TEST_F(WizRadioFigures, AudienceOverBothWavesPooled)
{
    TCond c;
    c.Wave = 0;
    for (const std::string& waves : {std::string("def subpar list = w1, w2; grouped = 1; name = \"Both\"; end;"),
                                     std::string("def subpar all = 1; rolled = 2; end;")}) {
        SCOPED_TRACE(waves);
        TMURRepElemTable& t = Table(TMURWizRadioAudience::MetaClass(), {{waves}, {}, {Radios}, {AllInds}});
        ExpectCells(t, [&](const std::string& row, const std::string& col) {
            return Figure(IndOf.at(col), StationsOf.at(row), c);
        });
    }
}

// The stations by weekdays, quarter-hour bands, places and sources, as row indicators: a
// counting indicator's cell is the part of the row's listeners (the station's listeners
// without the column's condition) that the column's condition keeps; the share, mean time and
// average quarter-hour are computed over the records of the cell.
TEST_F(WizRadioFigures, StationsByDaysQuartersPlacesAndSources)
{
    const std::vector<std::string> inds{"day", "qs", "share", "meanTime", "avgQ"};
    const std::string indList = List("day, qs, share, meanTime, avgQ");
    struct TColumn {
        std::string Label;
        std::function<void(TCond&)> Set;
    };
    const auto quarters = [](int first, int count) {
        return [first, count](TCond& c) {
            for (int q = first; q < first + count; ++q)
                c.Qs.insert(q);
        };
    };
    struct TCase {
        const char* Name;
        const TMURWizClass* Class;
        std::string Dimension;
        std::vector<TColumn> Columns;
    } cases[] = {
        {"days", &TMURWizRadioDays::MetaClass(),
         List("mon, fri, sun") + "def subpar list = sat, sun; grouped = 1; name = \"Weekend\"; end;",
         {{"Monday", [](TCond& c) { c.Days = {1}; }},
          {"Friday", [](TCond& c) { c.Days = {5}; }},
          {"Sunday", [](TCond& c) { c.Days = {7}; }},
          {"Weekend", [](TCond& c) { c.Days = {6, 7}; }}}},
        {"quarter-hours", &TMURWizRadioQs::MetaClass(),
         List("Q9") + "def subpar list = Q13, Q61; segSize = 4; end;" +
             "def subpar list = Q93; segSize = 8; end;",
         {{FormatQuarterRange(9, 9), quarters(9, 1)},
          {FormatQuarterRange(13, 16), quarters(13, 4)},
          {FormatQuarterRange(61, 64), quarters(61, 4)},
          // A segment over midnight.
          {FormatQuarterRange(1, 4) + ", " + FormatQuarterRange(93, 96),
           [](TCond& c) { c.Qs = {93, 94, 95, 96, 1, 2, 3, 4}; }}}},
        {"places", &TMURWizRadioPlaces::MetaClass(),
         List("home, car, other") + "def subpar list = work, car; grouped = 1; name = \"Out\"; end;",
         {{"Out", [](TCond& c) { c.Places = {2, 3}; }},
          {"home", [](TCond& c) { c.Places = {1}; }},
          {"car", [](TCond& c) { c.Places = {3}; }},
          {"elsewhere", [](TCond& c) { c.Places = {4}; }}}},
        {"sources", &TMURWizRadioSources::MetaClass(), List("rso, web, sat, cab"),
         {{"radio aerial", [](TCond& c) { c.Sources = {1}; }},
          {"Internet", [](TCond& c) { c.Sources = {2}; }},
          {"satellite", [](TCond& c) { c.Sources = {4}; }},
          {"cable TV", [](TCond& c) { c.Sources = {3}; }}}},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Name);
        TMURRepElemTable& t = Table(*k.Class, {{Wave1}, {}, {Radios}, {k.Dimension}, {indList}});
        TMURPar* indPar = t.GetAnalysis()->ParList().FindNthOfClass(TMURParRadioInds::MetaClass(), true, 0);
        ASSERT_NE(indPar, nullptr);
        // One table per indicator: the indicators lie in the layers.
        for (const std::string& ind : inds) {
            SCOPED_TRACE(ind);
            ShowLayerItem(t, *indPar, ind);
            ExpectCells(t, [&](const std::string& row, const std::string& col) -> std::optional<double> {
                const TColumn* column = nullptr;
                for (const TColumn& cc : k.Columns)
                    column = cc.Label == col ? &cc : column;
                if (!column) {
                    ADD_FAILURE() << "column " << col;
                    return std::nullopt;
                }
                TCond cell;
                column->Set(cell);
                if (!ByResp(ind)) {
                    const double figure = Figure(ind, StationsOf.at(row), cell);
                    // No listening in the cell leaves no base.
                    return std::isnan(figure) ? std::nullopt : std::optional<double>(figure);
                }
                const TCond rowBase;
                double in = 0;
                for (const TResp& r : Resp)
                    if (InBase(r, cell) && Hit(r, ind, StationsOf.at(row), cell) && Hit(r, ind, StationsOf.at(row), rowBase))
                        in += r.W;
                return in / Weighted(rowBase, ind, StationsOf.at(row));
            });
        }
    }
}

// Waves and target groups in the columns (column indicators), pairs of stations (row
// indicators), and the stations by a question both ways.
TEST_F(WizRadioFigures, WavesGroupsPairsAndStructure)
{
    const std::vector<std::string> inds{"week", "qs", "share", "meanTime", "avgQ"};
    const std::string indList = List("week, qs, share, meanTime, avgQ");
    const std::string waves = List("w1") + List("w2");
    const std::string women = "def subpar name = \"Women\"; expr = sex = female; end;";
    const auto indicators = [](TMURRepElemTable& t) -> TMURPar& {
        return *t.GetAnalysis()->ParList().FindNthOfClass(TMURParRadioInds::MetaClass(), true, 0);
    };
    {
        SCOPED_TRACE("waves");
        TMURRepElemTable& t = Table(TMURWizRadioCmpWaves::MetaClass(), {{waves}, {}, {Radios}, {indList}});
        const std::string w1 = t.StoredCell(t.FirstDataCol(), t.FirstDataRow() - 1).Text;
        for (const std::string& ind : inds) {
            SCOPED_TRACE(ind);
            ShowLayerItem(t, indicators(t), ind);
            ExpectCells(t, [&](const std::string& row, const std::string& col) {
                TCond c;
                c.Wave = col == w1 ? 1 : 2;
                return Figure(ind, StationsOf.at(row), c);
            });
        }
    }
    {
        SCOPED_TRACE("two groups");
        TMURRepElemTable& t =
            Table(TMURWizRadioCmpGroupsTwo::MetaClass(), {{Wave2}, {Men}, {women}, {Radios}, {indList}});
        for (const std::string& ind : inds) {
            SCOPED_TRACE(ind);
            ShowLayerItem(t, indicators(t), ind);
            ExpectCells(t, [&](const std::string& row, const std::string& col) {
                TCond c;
                c.Wave = 2;
                c.Sex = col == "Men" ? 1 : 2;
                return Figure(ind, StationsOf.at(row), c);
            });
        }
    }
    {
        SCOPED_TRACE("pairs");
        TMURRepElemTable& t = Table(TMURWizRadioColistening::MetaClass(), {{Wave1}, {}, {Radios}, {indList}});
        for (const std::string& ind : inds) {
            SCOPED_TRACE(ind);
            ShowLayerItem(t, indicators(t), ind);
            ExpectCells(t, [&](const std::string& row, const std::string& col) -> std::optional<double> {
                // The share, time and average quarter-hour take one line of stations.
                if (!ByResp(ind))
                    return std::nullopt;
                const TCond c;
                double both = 0;
                for (const TResp& r : Resp)
                    if (InBase(r, c) && Hit(r, ind, StationsOf.at(row), c) && Hit(r, ind, StationsOf.at(col), c))
                        both += r.W;
                return both / Weighted(c, ind, StationsOf.at(row));
            });
        }
    }
    for (const bool byColumns : {true, false}) {
        SCOPED_TRACE(byColumns ? "structure" : "audience by a question");
        TMURRepElemTable& t = Table(byColumns ? TMURWizRadioStructureCol::MetaClass() : TMURWizRadioStructureRow::MetaClass(),
                                    {{Wave1}, {}, {Radios}, {"list = sex;"}, {indList}});
        for (const std::string& ind : inds) {
            SCOPED_TRACE(ind);
            ShowLayerItem(t, indicators(t), ind);
            ExpectCells(t, [&](const std::string& row, const std::string& col) -> std::optional<double> {
                TCond c;
                c.Sex = row == "male" ? 1 : 2;
                if (!ByResp(ind) || !byColumns)
                    return Figure(ind, StationsOf.at(col), c);
                // The part of the station's listeners in the row's group.
                const TCond all;
                return Weighted(c, ind, StationsOf.at(col)) / Weighted(all, ind, StationsOf.at(col));
            });
        }
    }
}

// Weekdays among the layers of a table whose columns hold indicators that depend on the
// weekday and indicators that do not: the days narrow the base of the first and leave the
// base of the others whole.
TEST_F(WizRadioFigures, WeekdayLayerWithIndicatorsOfBothKinds)
{
    TMURRepElemTable& t = Table(TMURWizRadioAudience::MetaClass(),
                                {{Wave1}, {}, {Radios}, {List("week, day, awa, qs, share, avgQ")}});
    auto days = std::make_unique<TMURParRadioDays>(Survey.get());
    {
        TQORMsgList messages{100, 100};
        auto scanner = TQORScanner::CreateFromText<TMUVScanner>(List("mon, tue") + " end;", &messages);
        scanner->NextToken();
        days->ReadBody(*scanner, Survey.get());
        ASSERT_EQ(messages.Count(), 0) << DumpMsgs(messages);
    }
    TMURPar& daysPar = *t.GetAnalysis()->ParList().AddPar(std::move(days));
    t.AddLayerParam(&daysPar, false);
    int shown = 0;
    for (int item = 0; item < daysPar.GetCount(); ++item) {
        const std::string label = daysPar.GetItemLabelAt(item);
        if (label != "Monday" && label != "Tuesday")
            continue;
        ++shown;
        SCOPED_TRACE(label);
        t.Selections().SetSelected(daysPar, item);
        t.BuildGrid(true);
        ASSERT_EQ(MURCalculateTable(t), TMURTableCalcResult::Calculated);
        ExpectCells(t, [&](const std::string& row, const std::string& col) {
            const std::string ind = IndOf.at(col);
            TCond c;
            if (ind == "day" || ind == "qs" || ind == "share" || ind == "avgQ")
                c.Days = {label == "Monday" ? 1 : 2};
            return Figure(ind, StationsOf.at(row), c);
        });
    }
    EXPECT_EQ(shown, 2);
}

// The order of the stations after the first calculation: alphabetical in the audience and the
// group comparison, by the first indicator (highest first) in the ranking, as chosen elsewhere.
TEST_F(WizRadioFigures, OrderOfTheStations)
{
    const std::string stations = List("r02, r04, r01, r03");
    const auto shown = [](TMURRepElemTable& t) {
        std::string labels;
        for (int v = 0; v < t.GetVisibleRowCount(); ++v) {
            const int row = t.GetDataRow(v);
            if (row >= t.FirstDataRow())
                labels += (labels.empty() ? "" : "|") + t.StoredCell(t.FirstDataCol() - 1, row).Text;
        }
        return labels;
    };
    TCond wave1;
    std::vector<std::pair<double, std::string>> byShare;
    for (const auto& [label, ids] : StationsOf)
        if (ids.size() == 1 && ids[0] != "05")
            byShare.emplace_back(Share(ids, wave1), label);
    std::sort(byShare.rbegin(), byShare.rend());
    std::string ranked;
    for (const auto& [share, label] : byShare)
        ranked += (ranked.empty() ? "" : "|") + label;
    const std::string women = "def subpar name = \"Women\"; expr = sex = female; end;";
    struct TCase {
        const TMURWizClass* Class;
        std::vector<TStep> Steps;
        std::string Order;
    } cases[] = {
        {&TMURWizRadioAudience::MetaClass(), {{Wave1}, {}, {stations}, {List("share, week")}},
         "Music Radio|Radio North|Radio One|Radio Wave"},
        {&TMURWizRadioRanking::MetaClass(), {{Wave1}, {}, {stations}, {List("share, week")}}, ranked},
        {&TMURWizRadioCmpGroupsTwo::MetaClass(), {{Wave1}, {Men}, {women}, {stations}, {List("week")}},
         "Music Radio|Radio North|Radio One|Radio Wave"},
        {&TMURWizRadioDays::MetaClass(), {{Wave1}, {}, {stations}, {List("mon")}, {List("week")}},
         "Radio Wave|Radio North|Radio One|Music Radio"},
    };
    for (TCase& c : cases) {
        SCOPED_TRACE(c.Class->Name);
        TMURRepElemTable& t = Table(*c.Class, c.Steps);
        EXPECT_EQ(shown(t), c.Order) << DumpTable(t);
    }
}

// Population estimates in thousands of the counting indicators and of the average quarter-hour
// audience; the share and the mean time have none.
TEST_F(WizRadioFigures, Estimates)
{
    TMURRepElemTable& t = Table(TMURWizRadioAudience::MetaClass(),
                                {{Wave2}, {Men}, {Radios}, {List("week, qs, share, meanTime, avgQ")}});
    TMURParStats& stats = *t.GetStatsPar();
    stats.Stats.Clear();
    stats.AddStatsOfClasses({&TMUZStatEst::Class()});
    ASSERT_EQ(stats.Stats.Count(), 1);
    t.BuildGrid(true);
    ASSERT_EQ(MURCalculateTable(t), TMURTableCalcResult::Calculated);
    TCond c;
    c.Wave = 2;
    c.Sex = 1;
    TCond wave = c;
    wave.Sex = 0;
    const double population = 31000000;
    ExpectCells(t, [&](const std::string& row, const std::string& col) -> std::optional<double> {
        const std::string ind = IndOf.at(col);
        if (ind == "share" || ind == "meanTime")
            return std::nullopt;
        return Figure(ind, StationsOf.at(row), c) * Weighted(c) / Weighted(wave) * population;
    });
}

// Radio analyses saved in a report and read back give the same figures when calculated again:
// the stations groups, weekdays, quarter-hour segments, places and sources survive the file.
TEST_F(WizRadioFigures, AnalysesReadBackCalculateTheSame)
{
    const std::string inds = List("qs, share, meanTime, avgQ");
    Table(TMURWizRadioAudience::MetaClass(), {{Wave2}, {Men}, {Radios}, {inds}});
    Table(TMURWizRadioDays::MetaClass(), {{Wave1}, {}, {Radios}, {List("mon, sun")}, {inds}});
    Table(TMURWizRadioQs::MetaClass(),
          {{Wave1}, {}, {Radios}, {List("Q9") + "def subpar list = Q93; segSize = 8; end;"}, {inds}});
    Table(TMURWizRadioPlaces::MetaClass(),
          {{Wave1}, {}, {Radios}, {List("car") + "def subpar list = work, car; grouped = 1; end;"}, {inds}});
    Table(TMURWizRadioSources::MetaClass(), {{Wave1}, {}, {Radios}, {List("web, sat")}, {inds}});
    ExpectTheReportReadBackCalculatesTheSame();
}

// A station in the layers: the layer is the station's listeners by the column's indicator, so
// each indicator column has its own layer base.
TEST_F(WizRadioFigures, StationInTheLayersWithSeveralIndicators)
{
    TMURRepElemTable& t = Table(TMURWizRadioAudience::MetaClass(),
                                {{Wave1}, {}, {List("r01")}, {List("week, qs, share, avgQ, day")}});
    TMURPar* stations = t.RowParams().GetPar(0);
    t.RowParams().Delete(0);
    t.AddLayerParam(stations, false);
    auto sex = std::make_unique<TMURParDefQuestions>(Survey.get());
    sex->Questions.push_back(Survey->Data()->FindQuestion("sex", false));
    t.AddRowParam(t.GetAnalysis()->ParList().AddPar(std::move(sex)), false);
    t.BuildGrid(true);
    ASSERT_EQ(MURCalculateTable(t), TMURTableCalcResult::Calculated);
    ExpectCells(t, [&](const std::string& row, const std::string& col) {
        const std::string ind = IndOf.at(col);
        TCond c;
        c.Sex = row == "male" ? 1 : 2;
        if (!ByResp(ind))
            return Figure(ind, {"01"}, c);
        return Weighted(c, ind, {"01"}) / Weighted(TCond(), ind, {"01"});
    });
    for (const auto& [rows, cols] : {std::pair{false, false}, {true, false}, {false, true}, {true, true}})
        ExpectCalculationEqualsCellsOneByOne(t, rows, cols);
}


// Choices at the edges of what the panes offer, with every indicator at once and a sub-total
// of the stations: one weekday, the weekend and the whole week; a single quarter-hour at each
// end of the day, the whole day as two 12-hour bands of which the second runs past midnight,
// and all 96 quarter-hours as one line. Each cell against the direct pass, and the same after
// the report is read back.
TEST_F(WizRadioFigures, EdgeChoicesOfDaysQuartersAndStations)
{
    StationsOf["Sub-total"] = {"01", "02", "04", "05"};
    const auto quarters = [](int first, int count) {
        std::set<int> qs;
        for (int q = first; q < first + count; ++q)
            qs.insert((q - 1) % Quarters + 1);
        return qs;
    };
    struct TCase {
        const char* Name;
        const TMURWizClass* Class;
        std::string Dimension;
        std::map<std::string, std::function<void(TCond&)>> Columns;
    } cases[] = {
        {"days", &TMURWizRadioDays::MetaClass(),
         List("sun") + "def subpar list = sat, sun; grouped = 1; name = \"Weekend\"; end;" +
             "def subpar list = mon, tue, wed, thu, fri, sat, sun; grouped = 1; name = \"Week\"; end;",
         {{"Sunday", [](TCond& c) { c.Days = {7}; }},
          {"Weekend", [](TCond& c) { c.Days = {6, 7}; }},
          {"Week", [](TCond& c) { c.Days = {1, 2, 3, 4, 5, 6, 7}; }}}},
        {"quarter-hours", &TMURWizRadioQs::MetaClass(),
         List("Q1, Q96") + "def subpar list = Q9, Q57; segSize = 48; startHour = 2; end;" +
             "def subpar list = Q5, Q53; segSize = 48; startHour = 1; grouped = 1; name = \"Day\"; end;",
         {{FormatQuarterRange(1, 1), [&](TCond& c) { c.Qs = quarters(1, 1); }},
          {FormatQuarterRange(96, 96), [&](TCond& c) { c.Qs = quarters(96, 1); }},
          {FormatQuarterRange(9, 56), [&](TCond& c) { c.Qs = quarters(9, 48); }},
          // A band past midnight is named by its two parts, the morning first.
          {FormatQuarterRange(1, 8) + ", " + FormatQuarterRange(57, 96), [&](TCond& c) { c.Qs = quarters(57, 48); }},
          {"Day", [&](TCond& c) { c.Qs = quarters(1, 96); }}}},
    };
    const std::string indList = List("spo, awa, week, day, qs, share, meanTime, avgQ");
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Name);
        TMURRepElemTable& t = Table(*k.Class, {{Wave1}, {}, {Radios}, {k.Dimension}, {indList}});
        t.RowParams().GetPar(0)->SubTotal = true;
        TMURPar* indPar = t.GetAnalysis()->ParList().FindNthOfClass(TMURParRadioInds::MetaClass(), true, 0);
        ASSERT_NE(indPar, nullptr);
        for (const auto& [label, ind] : IndOf) {
            SCOPED_TRACE(ind);
            ShowLayerItem(t, *indPar, ind);
            std::set<std::string> rows, columns;
            ExpectCells(t, [&](const std::string& row, const std::string& col) -> std::optional<double> {
                rows.insert(row);
                columns.insert(col);
                if (k.Columns.count(col) == 0 || StationsOf.count(row) == 0) {
                    ADD_FAILURE() << "cell " << row << " / " << col;
                    return std::nullopt;
                }
                TCond cell;
                k.Columns.at(col)(cell);
                // The summary questions are asked once, whatever the day.
                if (ind == "spo" || ind == "awa" || ind == "week")
                    cell.Days.clear();
                const std::vector<std::string>& stations = StationsOf.at(row);
                if (!ByResp(ind)) {
                    const double figure = Figure(ind, stations, cell);
                    return std::isnan(figure) ? std::nullopt : std::optional<double>(figure);
                }
                const TCond rowBase;
                double in = 0;
                for (const TResp& r : Resp)
                    if (InBase(r, cell) && Hit(r, ind, stations, cell) && Hit(r, ind, stations, rowBase))
                        in += r.W;
                return in / Weighted(rowBase, ind, stations);
            });
            // Three stations, the two groups and the sub-total, in every column.
            EXPECT_EQ(rows.size(), 6u);
            EXPECT_EQ(columns.size(), k.Columns.size());
        }
    }
    ExpectTheReportReadBackCalculatesTheSame();
}

} // namespace
