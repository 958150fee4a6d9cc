// The television audience tables of the demo survey without a weight, and on the viewing panel
// as the data base, against a pass over the viewing records written out here.
#include "wiz_fixture.h"

#include "datakit/undefined_values.h"
#include "datakit/waves.h"
#include "parameters/tv_pars.h"
#include "reports/wiz_tv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

namespace {

std::string List(const std::string& items) { return "def subpar list = " + items + "; end;"; }

struct TView {
    int Station, Day, Quarter;
    double Minutes;
};

class WizTVBases : public TWizDemoTest {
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
        const TDynDoubleArr ids = read(resp, "respid"), w = read(resp, "weight");
        const TDynDoubleArr pid = read(panel, "respid"), st = read(panel, "tvst"), min = read(panel, "tvmin"),
                            day = read(panel, "tvday"), q = read(panel, "tvq");
        std::map<double, std::vector<TView>> views;
        for (std::size_t k = 0; k < pid.size(); ++k)
            views[pid[k]].push_back(
                {static_cast<int>(st[k]), static_cast<int>(day[k]), static_cast<int>(std::lround(q[k])), min[k]});
        int wave = 0;
        std::int32_t left = Survey->WaveList()->GetItem(0)->RecCount(resp);
        for (std::size_t i = 0; i < ids.size(); ++i) {
            while (left == 0)
                left = Survey->WaveList()->GetItem(++wave)->RecCount(resp);
            --left;
            Resp.push_back({wave + 1, IsDefinedValue(w[i]) ? w[i] : 0, views[ids[i]]});
        }
    }
    struct TResp {
        int Wave;
        double W;
        std::vector<TView> Views;
    };
    TMURRepElemTable& Table(TMURWiz& wiz, std::vector<TStep> steps)
    {
        TMURRepElemAnalysis* a = Build(wiz, std::move(steps));
        auto* table = a && a->ChildCount() > 0 ? dynamic_cast<TMURRepElemTable*>(a->GetChild(0)) : nullptr;
        if (!table)
            throw std::runtime_error("no table");
        return *table;
    }

    std::vector<TResp> Resp;
};

// Without a weight every respondent counts once: the bases are the numbers of respondents, the
// ratings and times the plain sums of the viewing over them; on Saturdays the days are the
// wave's Saturdays.
TEST_F(WizTVBases, UnweightedAudience)
{
    const std::map<std::string, int> code{{"Channel One", 1}, {"Channel Two", 2}, {"Plus TV", 3}};
    for (const bool saturdays : {false, true}) {
        SCOPED_TRACE(saturdays ? "Saturdays" : "every day");
        TMURWiz& wiz = Wizard(saturdays ? TMURWizTVDays::MetaClass() : TMURWizTVAudience::MetaClass());
        wiz.Weight = nullptr;
        std::vector<TStep> steps{{List("w1")}, {}, {List("tv1, tv2, tvplus")}};
        if (saturdays)
            steps.push_back({List("sat")});
        steps.push_back({List("amr, atv, shr, rch")});
        TMURRepElemTable& t = Table(wiz, steps);
        const TMUZWave* wave = Survey->WaveList()->GetItem(0);
        int d = 0;
        for (auto day = static_cast<long>(wave->DateStart); day <= static_cast<long>(wave->DateEnd); ++day)
            // Day 0 (1899-12-30) was a Saturday.
            d += !saturdays || (day % 7) == 0 ? 1 : 0;
        const auto figure = [&](const std::string& ind, int station) {
            double n = 0, reached = 0, sum = 0, all = 0, own = 0;
            for (const TResp& r : Resp) {
                if (r.Wave != 1)
                    continue;
                n += 1;
                bool seen = false;
                for (const TView& v : r.Views) {
                    if (saturdays && v.Day != 6)
                        continue;
                    all += v.Minutes;
                    if (v.Station != station)
                        continue;
                    own += v.Minutes;
                    seen = true;
                    sum += ind == "amr" ? v.Minutes / 15 / 96 / d : v.Minutes / d / 24;
                }
                reached += seen ? 1 : 0;
            }
            return ind == "rch" ? reached / n : ind == "shr" ? own / all : sum / n;
        };
        const std::map<std::string, std::string> ind{
            {"AMR", "amr"}, {"Average time viewed", "atv"}, {"Share of viewing", "shr"}, {"Reach", "rch"}};
        const auto check = [&](const std::string& label) {
            ExpectCells(t, [&](const std::string& row, const std::string& col) -> std::optional<double> {
                return figure(ind.at(saturdays ? label : col), code.at(row));
            });
        };
        if (!saturdays) {
            check("");
            continue;
        }
        // The days wizard shows its indicators one by one in the layers.
        TMURPar* inds = nullptr;
        for (int i = 0; i < t.LayerParams().Count(); ++i)
            if (dynamic_cast<TMURParTVInds*>(t.LayerParams().GetPar(i)))
                inds = t.LayerParams().GetPar(i);
        ASSERT_NE(inds, nullptr);
        for (int item = 0; item < inds->GetCount(); ++item) {
            const std::string label = inds->GetItemLabelAt(item);
            SCOPED_TRACE(label);
            t.Selections().SetSelected(*inds, item);
            t.BuildGrid(true);
            ASSERT_EQ(MURCalculateTable(t), TMURTableCalcResult::Calculated);
            check(label);
        }
    }
}

// On the viewing panel as the data base a cell counts viewing records, not respondents with
// their range of records: the television cells give no figure instead of one over the wrong
// records.
TEST_F(WizTVBases, NoFigureOnTheViewingPanel)
{
    TMURWiz& wiz = Wizard(TMURWizTVAudience::MetaClass());
    wiz.DataBasedOn = Survey->DataBasedOnList().Item(1);
    TMURRepElemTable& t = Table(wiz, {{List("w1")}, {}, {List("tv1, tv2, tvplus")}, {List("amr, atv, shr, rch")}});
    ExpectCells(t, [](const std::string&, const std::string&) { return std::optional<double>(); });
}

} // namespace
