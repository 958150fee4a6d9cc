// The press media-plan optimisation analysis on the demo survey, costed with the survey's
// global price list (no price for Home and Garden) and one price of the analysis's own list
// edited: the limits preset by the wizard and typed on plan rows keep their texts through
// calculation, another layout, saving and reading back; every plan a search on the read-back
// analysis reports keeps every limit, its cost and reach computed directly from the prices,
// the counts and the reading probabilities; and the best plan, added to the analysis and
// calculated, shows the figures it was scored by.
#include "wiz_fixture.h"

#include "datakit/media/press.h"
#include "datakit/undefined_values.h"
#include "demo_survey/demo_survey.h"
#include "parameters/opt_criteria.h"
#include "parameters/press_pars.h"
#include "parameters/prices.h"
#include "reports/wiz_press.h"
#include "results/optimizer.h"
#include "results/press_elems.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const std::string Wave1 = "def subpar list = w1; end;";
const std::string Titles3 = "def subpar list = gaz, tyg, dom; end;";

// The insertion prices by title and weekday (0 Monday): the demo list for the Daily Gazette,
// the Opinion Weekly's price as the analysis's own list has it after the edit, and none for
// Home and Garden, whose insertions cost nothing.
double UnitPrice(const std::string& title, int day)
{
    if (title == "gaz")
        return day == 5 ? 31000 : 24000;
    if (title == "tyg")
        return 5000;
    return 0;
}

class WizPressOptDemo : public TWizDemoTest {
protected:
    void SetUp() override
    {
        TWizDemoTest::SetUp();
        TMURPrices* catalogue = GetSurveyPrices(Survey.get());
        ASSERT_NE(catalogue, nullptr);
        for (const TDemoPressPrice& p : DemoPressPrices()) {
            if (std::string(p.TitleID) == "dom")
                continue;
            TMURPriceList* list = catalogue->FindPriceList(Title(p.TitleID));
            if (!list)
                list = catalogue->AddPriceList(Title(p.TitleID));
            list->AddNew(std::make_unique<TMURPrice>(p.Name, p.Days, p.Price, true));
        }
    }

    TMUZPressTitle* Title(const std::string& id) const
    {
        return dynamic_cast<TMUZPressTitle*>(
            GetSurveyPress(Survey.get())->PressRoot().FindObject(DataClassOf<TMUZPressTitle>(), id));
    }

    // The optimisation analysis of the three titles with the targets given; its price list
    // holds the catalogue's defaults, as the prices step shows them, with the Opinion Weekly
    // at 5000. The wizard drops the insertions parameter it left empty; one is added as the
    // optimise command adds it: to the list and to the table's layers.
    TMURRepElemAnalysis& BuildOptimisation(double minReach, double maxBudget)
    {
        const auto targets = [=](TMURPar& par) {
            auto& def = static_cast<TMURParDefOpt&>(par);
            def.PresetMinReach = minReach;
            def.PresetMaxBudget = maxBudget;
        };
        const auto defaults = [](TMURPar& par) { par.ParListChanged(); };
        TMURRepElemAnalysis* a =
            Build(TMURWizPressMediaPlanOpt::MetaClass(), {{Wave1}, {}, {Titles3}, {"", defaults}, {}, {"", targets}});
        if (!a)
            throw std::runtime_error("no analysis");
        TMURParList& list = a->ParList();
        auto* prices = dynamic_cast<TMURParPrices*>(list.FindNthOfClass(TMURParPrices::MetaClass(), true, 0));
        if (!prices)
            throw std::runtime_error("no prices");
        auto* own = static_cast<TMURSubParPrices*>(prices->SubPars().GetSubPar(0));
        EXPECT_EQ(own->FindPrice(Title("tyg"), 0)->GetPrice(), 21000);
        EXPECT_EQ(own->FindPrice(Title("dom"), 3)->GetPrice(), 0);
        own->FindPrice(Title("tyg"), 0)->SetPrice(5000);

        TMURPar* inserts = list.AddPar(std::make_unique<TMURParInsertsPress>(list.Survey()));
        list.MoveLastBehindSiblings();
        list.NotifyParListChanged();
        TMURRepElemTable& t = TableAt(*a);
        t.LayerParams().AddRef(inserts);
        t.BuildGrid(true);
        MURCalculateTable(t);
        return *a;
    }

    static TMURRepElemTable& TableAt(TMURRepElemAnalysis& a) { return static_cast<TMURRepElemTable&>(*a.GetChild(0)); }
    static TMURParDefOpt& Definition(TMURRepElemAnalysis& a)
    {
        return *dynamic_cast<TMURParDefOpt*>(a.ParList().FindNthOfClass(TMURParDefOpt::MetaClass(), true, 0));
    }

    // The result cell of the Limit item (or the Value item) in the row and under the
    // indicator of the labels.
    static TMURRes* CellAt(const TMURRepElemTable& t, const std::string& row, const std::string& ind, bool limit)
    {
        for (int r = t.FirstDataRow(); r < t.GetVisibleRowCount(); ++r) {
            if (t.GetCellText(t.FirstDataCol() - 1, r) != row)
                continue;
            for (int c = t.FirstDataCol(); c < t.GetVisibleColCount(); ++c)
                if (auto* res = dynamic_cast<TMURRes*>(t.GetCellObject(c, r)))
                    if (res->IsOptLimitItem() == limit && t.GetCellText(c, t.FirstDataRow() - 1) == ind)
                        return res;
        }
        return nullptr;
    }

    // Every limit the table shows, as "row / indicator" = the cell's text.
    static std::map<std::string, std::string> ShownLimits(const TMURRepElemTable& t)
    {
        std::map<std::string, std::string> shown;
        for (int r = t.FirstDataRow(); r < t.GetVisibleRowCount(); ++r)
            for (int c = t.FirstDataCol(); c < t.GetVisibleColCount(); ++c) {
                auto* res = dynamic_cast<TMURRes*>(t.GetCellObject(c, r));
                std::string text = Trimmed(t.GetCellText(c, r));
                if (res && res->IsOptLimitItem() && !text.empty() && text != "--")
                    shown[t.GetCellText(t.FirstDataCol() - 1, r) + " / " + t.GetCellText(c, t.FirstDataRow() - 1)] = text;
            }
        return shown;
    }

    static std::string Trimmed(std::string s)
    {
        while (!s.empty() && s.back() == ' ')
            s.pop_back();
        return s;
    }
};

// A plan's cost and reach from the Part's words: the cost adds count x price over the
// title-days; the reach is the weighted share (percent) of the first wave's respondents with
// at least one contact, each insertion a chance of reading the day's issue.
struct TPlanCheck {
    explicit TPlanCheck(TMURSurvey& survey)
    {
        TMUBRecset* recset = survey.RecsetList()[0];
        N = static_cast<std::size_t>(survey.WaveList()->GetItem(0)->RecCount(recset));
        const auto total = static_cast<std::size_t>(recset->GetRecCount());
        const auto column = [&](const std::string& name) {
            TDynDoubleArr v(total);
            recset->ReadColumn(name, v);
            for (double& x : v)
                if (!IsDefinedValue(x) || x < 0)
                    x = 0;
            return v;
        };
        Weight = column("weight");
        for (const auto& [title, day] : Units)
            Probs.push_back(column("ard_" + std::string(QORDayKeywords[static_cast<std::size_t>(day)]) + "_" + title));
    }

    // The counts by unit in the order of Units.
    double Cost(const std::vector<int>& counts) const
    {
        double cost = 0;
        for (std::size_t u = 0; u < Units.size(); ++u)
            cost += counts[u] * UnitPrice(Units[u].first, Units[u].second);
        return cost;
    }
    double Reach(const std::vector<int>& counts) const { return Figures(counts).first; }
    // The contacts expected over the chance of any, both counted over the respondents
    // unweighted, as the contact engine counts them.
    double AverageFrequency(const std::vector<int>& counts) const { return Figures(counts).second; }

    std::pair<double, double> Figures(const std::vector<int>& counts) const
    {
        double all = 0, reached = 0, reachedN = 0, contacts = 0;
        for (std::size_t i = 0; i < N; ++i) {
            double none = 1;
            for (std::size_t u = 0; u < Units.size(); ++u) {
                none *= std::pow(1 - Probs[u][i], counts[u]);
                contacts += counts[u] * Probs[u][i];
            }
            all += Weight[i];
            reached += Weight[i] * (1 - none);
            reachedN += 1 - none;
        }
        return {100 * reached / all, reachedN > 0 ? contacts / reachedN : 0};
    }

    const std::vector<std::pair<std::string, int>> Units{{"gaz", 0}, {"gaz", 1}, {"gaz", 2}, {"gaz", 3},
                                                         {"gaz", 4}, {"gaz", 5}, {"tyg", 0}, {"dom", 3}};
    std::size_t N = 0;
    TDynDoubleArr Weight;
    std::vector<TDynDoubleArr> Probs;
};

} // namespace

TEST_F(WizPressOptDemo, LimitsKeepTheirTextsAndEveryReportedPlanKeepsThem)
{
    struct TTyped {
        const char* Row;
        const char* Ind;
        const char* Text; // empty: the limit typed before is cleared
    };
    struct TCase {
        const char* Name;
        double MinReach;
        double MaxBudget;
        std::vector<TTyped> Typed;
        std::map<std::string, std::string> Limits; // what the table shows
        // Whether a plan (counts by unit, its cost and reach) keeps the limits, and the
        // fitness the search gives it.
        std::function<bool(const std::vector<int>&, double, double)> Keeps;
        std::function<double(double, double)> Fitness;
    };
    const TPlanCheck check(*Survey);
    const std::vector<TCase> cases = {
        {"reach within a budget",
         -1,
         100000,
         {{"Opinion Weekly (Mon)", "Number of insertions", "1 : 3"},
          {"Home and Garden (Thu)", "Number of insertions", "2"},
          {"Sub-total", "GRP", "min"},
          {"Sub-total", "GRP", ""},
          {"Daily Gazette", "Cost of insertions", "<= 60000"},
          {"Daily Gazette", "Cost of insertions", ""}},
         {{"Sub-total / Cost of insertions", "<= 100000"},
          {"Sub-total / Reach", "max"},
          {"Opinion Weekly (Mon) / Number of insertions", "1 : 3"},
          {"Home and Garden (Thu) / Number of insertions", "2"}},
         [](const std::vector<int>& n, double cost, double) {
             return cost <= 100000 && n[6] >= 1 && n[6] <= 3 && n[7] == 2;
         },
         [](double, double reach) { return reach; }},
        {"cost at a minimum reach",
         30,
         -1,
         {{"Daily Gazette (Sat)", "Number of insertions", "max"},
          {"Daily Gazette (Sat)", "Number of insertions", "<= 1"},
          {"Sub-total", "Average frequency", "<= 3"}},
         {{"Sub-total / Cost of insertions", "min"},
          {"Sub-total / Reach", ">= 30"},
          {"Daily Gazette (Sat) / Number of insertions", "<= 1"},
          {"Sub-total / Average frequency", "<= 3"}},
         [&check](const std::vector<int>& n, double, double reach) {
             return reach >= 30 && n[5] <= 1 && check.AverageFrequency(n) <= 3;
         },
         [](double cost, double) { return -cost; }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Report = std::make_unique<TMURRep>(Survey.get());
        TMURRepElemAnalysis& a = BuildOptimisation(c.MinReach, c.MaxBudget);
        TMURRepElemTable& t = TableAt(a);
        TMURParDefOpt& def = Definition(a);
        // Typed as the table pane takes a limit: a text is parsed, a blank removes the limit.
        for (const TTyped& typed : c.Typed) {
            TMURRes* cell = CellAt(t, typed.Row, typed.Ind, true);
            ASSERT_NE(cell, nullptr) << typed.Row << " / " << typed.Ind;
            ASSERT_TRUE(cell->IsEditable()) << typed.Row << " / " << typed.Ind;
            std::string text = typed.Text;
            if (text.empty())
                def.DeleteLimits(cell->ColElems(), cell->RowElems());
            else
                ASSERT_TRUE(def.SetLimit(text, cell->ColElems(), cell->RowElems())) << typed.Text;
        }
        ASSERT_EQ(MURCalculateTable(t), TMURTableCalcResult::Calculated);
        EXPECT_EQ(ShownLimits(t), c.Limits) << DumpTable(t);

        // Laid out again: the indicators in the rows under the titles, then back.
        TMURPar* inds = a.ParList().FindNthOfClass(TMURParPressInds::MetaClass(), true, 0);
        t.ColParams().Remove(inds);
        t.RowParams().AddRef(inds);
        t.BuildGrid(true);
        ASSERT_EQ(MURCalculateTable(t), TMURTableCalcResult::Calculated);
        std::map<std::string, std::string> shown;
        for (int r = t.FirstDataRow(); r < t.GetVisibleRowCount(); ++r) {
            auto* res = dynamic_cast<TMURRes*>(t.GetCellObject(t.GetVisibleColCount() - 1, r));
            const std::string text = Trimmed(t.GetCellText(t.GetVisibleColCount() - 1, r));
            if (!res || !res->IsOptLimitItem() || text.empty() || text == "--")
                continue;
            int title = r;
            while (t.GetCellText(t.FirstDataCol() - 2, title).empty())
                --title;
            shown[t.GetCellText(t.FirstDataCol() - 2, title) + " / " + t.GetCellText(t.FirstDataCol() - 1, r)] = text;
        }
        EXPECT_EQ(shown, c.Limits) << DumpTable(t);
        t.RowParams().Remove(inds);
        t.ColParams().AddRef(inds);
        t.BuildGrid(true);
        ASSERT_EQ(MURCalculateTable(t), TMURTableCalcResult::Calculated);
        EXPECT_EQ(ShownLimits(t), c.Limits) << DumpTable(t);

        // Saved and read back.
        std::string saved;
        Report->SaveToStream(saved);
        auto messages = MURCreateReportMsgList();
        TMURRep back(Survey.get());
        back.LoadFromStream(saved, *messages);
        ASSERT_EQ(messages->Count(), 0) << DumpMsgs(*messages);
        auto& ba = static_cast<TMURRepElemAnalysis&>(*back.Root().GetChild(0));
        TMURRepElemTable& bt = TableAt(ba);
        bt.BuildGrid(true);
        ASSERT_EQ(MURCalculateTable(bt), TMURTableCalcResult::Calculated);
        EXPECT_EQ(ShownLimits(bt), c.Limits) << DumpTable(bt);

        // The search on the read-back analysis, with its cells collected as the optimise
        // command collects them: the Limit cells the user may edit that hold a limit.
        TMURParDefOpt& bdef = Definition(ba);
        std::vector<TMUROptElem*> limits;
        std::vector<std::unique_ptr<TQORObject>> copies;
        std::vector<TMURRes*> cells;
        for (int col = 1; col < bt.GetVisibleColCount(); ++col)
            for (int row = 1; row < bt.GetVisibleRowCount(); ++row) {
                auto* cell = dynamic_cast<TMURRes*>(bt.GetCellObject(col, row));
                if (!cell || !cell->IsEditable() || !cell->IsOptLimitItem())
                    continue;
                if (TMUROptElem* limit = bdef.FindLimit(cell->ColElems(), cell->RowElems())) {
                    copies.push_back(cell->CreateCopy());
                    cells.push_back(static_cast<TMURRes*>(copies.back().get()));
                    limits.push_back(limit);
                }
            }
        ASSERT_EQ(limits.size(), c.Limits.size());
        auto* inserts = dynamic_cast<TMURParInsertsPress*>(ba.ParList().FindNthOfClass(TMURParInsertsPress::MetaClass(), true, 0));
        ASSERT_NE(inserts, nullptr);
        auto& plan = static_cast<TMURSubParInsertsPress&>(*inserts->SubPars().GetSubPar(bt.Selections().GetSelected(*inserts)));
        ASSERT_EQ(plan.Elems().Count(), static_cast<int>(check.Units.size()));
        for (std::size_t u = 0; u < check.Units.size(); ++u) {
            const auto* elem = plan.GetInsert(static_cast<int>(u));
            ASSERT_EQ(elem->GetTitle()->GetID(), check.Units[u].first);
            ASSERT_EQ(elem->Day, check.Units[u].second);
        }
        TMURMPOptParams params;
        params.PopSize = 30;
        params.Loops = 6;
        TMURMPOpt opt(ba.ParList(), nullptr, params, plan, limits, cells);
        opt.Seed = 7;
        opt.Run();

        int accepted = 0;
        for (int i = 0; i < opt.BestList().Count(); ++i) {
            const auto& found = static_cast<const TMURMPOptElement&>(opt.BestList().Item(i)->Element());
            if (!TMURMPOpt::IsAcceptable(found.Fitness()))
                continue;
            ++accepted;
            const std::vector<int> counts(found.Counts.begin(), found.Counts.end());
            SCOPED_TRACE(testing::Message() << "generation " << opt.BestList().Item(i)->GenerationNumber() << " plan "
                                            << testing::PrintToString(counts));
            const double cost = check.Cost(counts), reach = check.Reach(counts);
            EXPECT_TRUE(c.Keeps(counts, cost, reach)) << "cost " << cost << ", reach " << reach;
            EXPECT_NEAR(found.Fitness(), c.Fitness(cost, reach), 1e-6 * std::max(1.0, std::abs(cost)));
        }
        ASSERT_GT(accepted, 0);

        // The best plan added as the dialog adds it and shown in the table's layer.
        const auto& best = static_cast<const TMURMPOptElement&>(opt.BestList().Best()->Element());
        std::unique_ptr<TMURSubPar> added = inserts->CreateSubPar(false);
        for (int k = 0; k < plan.Elems().Count(); ++k)
            added->Elems().AddNew(std::make_unique<TMURSubElemInsertsPress>(
                best.Counts[static_cast<std::size_t>(k)], plan.GetInsert(k)->Day, plan.GetInsert(k)->GetTitle()));
        inserts->SubPars().AddNew(std::move(added));
        bt.Selections().SetSelected(*inserts, inserts->SubPars().Count() - 1);
        bt.BuildGrid(true);
        ASSERT_EQ(MURCalculateTable(bt), TMURTableCalcResult::Calculated);
        const std::vector<int> counts(best.Counts.begin(), best.Counts.end());
        EXPECT_NEAR(CellAt(bt, "Sub-total", "Cost of insertions", false)->Value, check.Cost(counts), 1e-6);
        EXPECT_NEAR(100 * CellAt(bt, "Sub-total", "Reach", false)->Value, check.Reach(counts), 1e-6);
        EXPECT_NEAR(best.Fitness(), c.Fitness(check.Cost(counts), check.Reach(counts)), 1e-6 * std::max(1.0, check.Cost(counts)));
        EXPECT_EQ(ShownLimits(bt), c.Limits) << DumpTable(bt);
    }
}
