// One analysis of the demo survey laid out in the ways the pivot can lay it out: a cell's
// figure does not depend on where its parameters stand, and every layout is written to the
// report and read back as it was, with its figures.
#include "rep_table_fixture.h"

#include "demo_pass.h"
#include "reports/rep_file.h"
#include "reports/rep_table_calc.h"
#include "results/gen_elems.h"
#include "results/res_sort.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>

namespace {

class RepTablePivot : public ::testing::Test {
protected:
    void SetUp() override
    {
        Stats.RowMargins = true;
        Stats.ColMargins = true;
        auto brands = std::make_unique<TMURParDefQuestions>(&F.Survey);
        brands->Questions = {F.Survey.Data()->FindQuestion("brands", false)};
        brands->SetSplitResponseAxes(true);
        Brands = &F.Add(std::move(brands));
        Brands->ContentChanged();
        ASSERT_EQ(Brands->GetExtraAxisCount(), 1);
    }

    // A cell by what it counts: the parameter and item of each of its elements (margins and
    // the statistic element aside) and its statistic kind.
    std::string KeyOf(const TMURRes& res) const
    {
        std::set<std::string> parts;
        bool margins = false;
        for (const TMURResElemList* list : {&res.ColElems(), &res.RowElems(), &res.LayerElems()})
            for (int i = 0; i < list->Count(); ++i) {
                TMURResElem* e = GetTargetElem(list->GetElem(i));
                if (dynamic_cast<TMURResMargins*>(e))
                    margins = true;
                else if (!dynamic_cast<TMURResStat*>(e))
                    parts.insert(std::to_string(reinterpret_cast<std::uintptr_t>(e->GetPar())) + ":" +
                                 std::to_string(e->GetIndex()));
            }
        std::string key;
        for (const std::string& part : parts)
            key += part + " ";
        return key + (res.Stat ? res.Stat->ClassType().GetID() : "-") + (margins ? " total" : "");
    }
    // The table laid out and computed, for every item of every layer parameter: its count
    // cells by key.
    std::map<std::string, double> Counts(TMURRepElemTable& table, int layer = 0) const
    {
        std::map<std::string, double> counts;
        if (layer < table.LayerParams().Count()) {
            TMURPar& par = *table.LayerParams().GetPar(layer);
            for (int i = 0; i < std::max(1, par.GetCount()); ++i) {
                table.Selections().SetSelected(par, i);
                counts.merge(Counts(table, layer + 1));
            }
            return counts;
        }
        table.BuildGrid(true);
        EXPECT_EQ(MURCalculateTable(table), TMURTableCalcResult::Calculated);
        for (int col = table.FirstDataCol(); col < table.GetColCount(); ++col)
            for (int row = table.FirstDataRow(); row < table.GetRowCount(); ++row)
                if (const TMURRes* res = table.StoredResult(col, row))
                    if (res->Stat && (res->Stat->ClassType().GetID() == "cntW" || res->Stat->ClassType().GetID() == "cntA"))
                        counts[KeyOf(*res)] = res->HasValue() ? res->Value : -1;
        return counts;
    }
    void Place(const std::vector<TMURPar*>& cols, const std::vector<TMURPar*>& rows, const std::vector<TMURPar*>& layers)
    {
        TMURRepElemTable& t = *F.Table;
        t.ColParams().Clear();
        t.RowParams().Clear();
        t.LayerParams().Clear();
        for (TMURPar* par : cols)
            t.AddColParam(par, false);
        for (TMURPar* par : rows)
            t.AddRowParam(par, false);
        for (TMURPar* par : layers)
            t.AddLayerParam(par, false);
    }
    // The placement by positions in the analysis's list, "cols / rows / layers".
    static std::string Layout(const TMURRepElemTable& table)
    {
        const TMURParList& pars = table.GetAnalysis()->ParList();
        std::string s;
        for (const TMURParList* list : {&table.ColParams(), &table.RowParams(), &table.LayerParams()}) {
            s += s.empty() ? "" : " /";
            for (int i = 0; i < list->Count(); ++i)
                s += " " + std::to_string(pars.IndexOf(list->GetPar(i)));
        }
        return s;
    }

    ScopedLanguage English{"enu"};
    TTableFixture F{DemoReportSurvey()};
    TMURParDefQuestions& Sex = F.Question({"sex"});
    TMURParDefQuestions& Age = F.Question({"agegrp"});
    TMURParDefQuestions& Region = F.Question({"region"});
    TMURParStats& Stats = F.Stats({&TMUZStatCntW::Class(), &TMUZStatCntA::Class(), &TMUZStatPctCol::Class()});
    TMURParDefQuestions* Brands = nullptr;
};

// Sex by age by region, and the brands by their ratings among men and women: the counts of a
// combination of items are the same wherever its parameters stand, and equal a direct pass
// over the demo survey's columns.
TEST_F(RepTablePivot, ACountIsTheSameInEveryLayout)
{
    TMURRepElemTable& t = *F.Table;
    Place({&Region, &Stats}, {&Sex, &Age}, {});
    const std::map<std::string, double> nested = Counts(t);
    t.AddRowParam(Brands, true);
    TMURPar* rating = t.RowParams().GetPar(3);
    Place({&Sex, &Stats}, {Brands, rating}, {});
    const std::map<std::string, double> grid = Counts(t);
    const struct {
        const char* Name;
        std::vector<TMURPar*> Cols, Rows, Layers;
        const std::map<std::string, double>& Base;
    } cases[] = {
        {"flipped", {&Sex, &Age}, {&Region, &Stats}, {}, nested},
        {"no rows", {&Sex, &Age, &Region, &Stats}, {}, {}, nested},
        {"no columns", {}, {&Stats, &Region, &Age, &Sex}, {}, nested},
        {"everything in the layers", {}, {}, {&Sex, &Age, &Region, &Stats}, nested},
        {"the statistics in the layers", {&Region}, {&Sex, &Age}, {&Stats}, nested},
        {"the statistics between the rows", {&Region}, {&Sex, &Stats, &Age}, {}, nested},
        {"one parameter in the layers", {&Region, &Stats}, {&Sex}, {&Age}, nested},
        {"the rating in the columns", {&Sex, rating, &Stats}, {Brands}, {}, grid},
        {"the rating before its question", {&Stats, &Sex}, {rating, Brands}, {}, grid},
        {"the brands in the layers", {&Stats}, {&Sex, rating}, {Brands}, grid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Place(c.Cols, c.Rows, c.Layers);
        const std::map<std::string, double> counts = Counts(t);
        int common = 0;
        for (const auto& [key, value] : counts)
            if (const auto base = c.Base.find(key); base != c.Base.end()) {
                ++common;
                EXPECT_NEAR(value, base->second, 1e-9 * std::max(1.0, std::fabs(value))) << key;
            }
        // Every cell of the layout without totals is a cell of the base layout.
        EXPECT_GE(common, static_cast<int>(c.Base.size()) / 2);
    }

    TDemoColumns d(F.Survey);
    const auto cellOf = [&](const std::vector<std::pair<const TMURPar*, int>>& items, const char* stat) {
        std::set<std::string> parts;
        for (const auto& [par, index] : items)
            parts.insert(std::to_string(reinterpret_cast<std::uintptr_t>(par)) + ":" + std::to_string(index));
        std::string key;
        for (const std::string& part : parts)
            key += part + " ";
        return key + stat;
    };
    const auto sex = [&](double code) { return d.Code("sex", code); };
    EXPECT_NEAR(nested.at(cellOf({{&Sex, 1}, {&Age, 2}, {&Region, 4}}, "cntW")),
                d.Sum([&](std::size_t i) { return sex(2).In(i) && d.Range("age", 35, 44).In(i) && d.Code("region", 5).In(i); }),
                1e-6);
    EXPECT_EQ(nested.at(cellOf({{&Sex, 0}, {&Age, 0}, {&Region, 0}}, "cntA")),
              d.Count([&](std::size_t i) { return sex(1).In(i) && d.Range("age", 15, 24).In(i) && d.Code("region", 1).In(i); }));
    // The brand axis is the question's own, the rating axis its placed parameter: the men's
    // counts of rating 1, one per brand, are those of each brand's column.
    const std::string men = std::to_string(reinterpret_cast<std::uintptr_t>(&Sex)) + ":0 ";
    const std::string rating1 = std::to_string(reinterpret_cast<std::uintptr_t>(rating)) + ":0 ";
    std::multiset<double> shown, direct;
    for (const auto& [key, value] : grid)
        if (key.find(men) != std::string::npos && key.find(rating1) != std::string::npos &&
            key.size() > 5 && key.compare(key.size() - 5, 5, " cntW") == 0)
            shown.insert(value);
    ASSERT_EQ(shown.size(), 3u);
    for (const char* column : {"rate_alfa", "rate_beta", "rate_gamma"})
        direct.insert(d.Sum([&](std::size_t i) { return sex(1).In(i) && d.Code(column, 1).In(i); }));
    EXPECT_EQ(shown, direct);
}

// The layouts saved with their layer selections, a sort key and the computed figures, and
// read back: the same placement, selections and shown cells, without a recalculation, and the
// same bytes when saved again. A question may stand in a table more than once, as the pivot
// places it.
TEST_F(RepTablePivot, EveryLayoutReadsBackAsSaved)
{
    TMURRepElemTable& t = *F.Table;
    auto& mine = F.UserQuestions("def userDef name = \"Mine\";\n"
                                 "  def subpar name = \"Young women\"; expr = sex = female and agegrp in [a15_24, a25_34]; end;\n"
                                 "  def subpar expr = educ = higher or region = north; end;\n"
                                 "end;\n");
    auto& everyone = F.UserQuestions("def userDef name = \"One\";\n"
                                     "  def subpar name = \"Everyone\"; expr = all; end;\n"
                                     "end;\n");
    ASSERT_EQ(everyone.GetCount(), 1);
    t.AddRowParam(Brands, true);
    TMURPar* rating = t.RowParams().GetPar(1);
    const struct {
        const char* Name;
        std::vector<TMURPar*> Cols, Rows, Layers;
        std::vector<std::pair<TMURPar*, int>> Selected;
    } cases[] = {
        {"a question twice in the columns", {&Sex, &Sex, &Stats}, {&Age}, {}, {}},
        {"a question in the columns and the layers", {&Sex, &Stats}, {&Age}, {&Sex}, {{&Sex, 1}}},
        {"a question in the rows and the layers", {&Stats}, {&Region, &Age}, {&Age}, {{&Age, 3}}},
        {"no rows", {&Sex, &Region, &Stats}, {}, {}, {}},
        {"no columns", {}, {&Sex, &Stats}, {}, {}},
        {"nothing placed", {}, {}, {}, {}},
        {"everything in the layers", {}, {}, {&Sex, &Region, &Stats}, {{&Region, 3}, {&Stats, 2}}},
        {"the statistics in the layers", {&Region}, {&Sex}, {&Stats}, {{&Stats, 1}}},
        {"three nested", {&Stats}, {&Sex, &Age, &Region}, {}, {}},
        {"a grid split into axes", {&Sex, &Stats}, {Brands, rating}, {}, {}},
        {"an axis in the layers", {&Sex, &Stats}, {Brands}, {rating}, {{rating, 2}}},
        {"user questions, one of one item", {&everyone, &Stats}, {&mine}, {}, {}},
        {"one item by the layered statistics", {}, {&everyone}, {&Stats}, {{&Stats, 2}}},
        {"a parameter crossing itself", {&Region, &Stats}, {&Region}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Place(c.Cols, c.Rows, c.Layers);
        for (const auto& [par, index] : c.Selected)
            t.Selections().SetSelected(*par, index);
        t.BuildGrid(true);
        ASSERT_EQ(MURCalculateTable(t), TMURTableCalcResult::Calculated);
        if (t.GetRowCount() > t.FirstDataRow() + 1)
            if (auto key = t.CreateSortKey(MURSortOrientRows, t.GetColCount() - 1, MURSortDescending)) {
                t.SortParams().ColKeys->AddNew(std::move(key));
                t.ApplySortKeys();
            }
        std::string saved;
        F.Report.SaveToStream(saved);
        auto messages = MURCreateReportMsgList();
        TMURRep back(&F.Survey);
        back.LoadFromStream(saved, *messages);
        for (int i = 0; i < messages->Count(); ++i)
            ADD_FAILURE() << messages->GetMsg(i)->GetText();
        auto& read = *static_cast<TMURRepElemTable*>(back.Root().GetChild(0)->GetChild(0));
        EXPECT_FALSE(read.GetAnalysis()->NeedsRecalc);
        EXPECT_EQ(Layout(read), Layout(t));
        for (int i = 0; i < t.LayerParams().Count() && i < read.LayerParams().Count(); ++i)
            EXPECT_EQ(read.Selections().GetSelected(*read.LayerParams().GetPar(i)),
                      t.Selections().GetSelected(*t.LayerParams().GetPar(i)));
        ASSERT_EQ(read.GetVisibleColCount(), t.GetVisibleColCount());
        ASSERT_EQ(read.GetVisibleRowCount(), t.GetVisibleRowCount());
        for (int col = 0; col < t.GetVisibleColCount(); ++col)
            for (int row = 0; row < t.GetVisibleRowCount(); ++row)
                EXPECT_EQ(read.GetCellText(col, row), t.GetCellText(col, row)) << col << "," << row;
        std::string again;
        back.SaveToStream(again);
        EXPECT_EQ(again, saved);
        t.SortBy(0, 0, 0);
    }
}

} // namespace
