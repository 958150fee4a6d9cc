// Contact frequencies, average frequency and GRP of press plans on the demo survey whose
// reading probabilities have gaps: some respondents miss the probability of a title-day or
// hold one above 1. Result cells of groups within a region layer or within a target group,
// weighted and not, with the column media statistic, the estimate and a weighted count, and
// plans at the edges (nobody reached, no insertions, one, none planned, too many), against a
// direct computation from the probability columns: per respondent the number of contacts is
// a sum of independent insertions, each a reading of that title-day's issue with the
// respondent's probability.
#include "results/press_dist.h"
#include "results/press_hooks.h"
#include "results/res_manager.h"

#include "datakit/media/press.h"
#include "datakit/undefined_values.h"
#include "datakit/weights.h"
#include "demo_survey/demo_survey.h"
#include "parameters/analysis_recsets.h"
#include "parameters/press_pars.h"
#include "parameters/survey_fixture.h"
#include "parameters/target_group.h"
#include "parameters/target_groups.h"
#include "results/cell_elems.h"
#include "results/gen_elems.h"
#include "support/cross_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int Wave1Count = 700;
constexpr int Wave2Count = 500;

// The gaps: (column, every how many records from which record, the value put there).
struct TGap {
    const char* Column;
    int Every;
    int First;
    double Value;
};
const TGap Gaps[] = {
    {"ard_wed_gaz", 11, 3, MUZColMissingValue}, // a title-day with insertions
    {"ard_tue_kur", 7, 2, MUZColMissingValue},  // a title-day without insertions
    {"ard_fri_kur", 17, 5, 1.5},                // above 1: out of range
};

bool InGap(const TGap& g, std::size_t r)
{
    return static_cast<int>(r % static_cast<std::size_t>(g.Every)) == g.First;
}

// The demo survey with the gaps written into its probability columns.
TSurveyFileData GappedDemoData(const std::string& plainFile)
{
    TSurveyFileData data = DemoSurveyData(Wave1Count, Wave2Count);
    WriteSurveyFile(plainFile, data);
    TQORMsgList messages(100, 100);
    std::unique_ptr<TMURSurvey> plain = OpenSurvey(plainFile, messages);
    TMURRecset* resp = plain->GetRecset(0);
    for (const TGap& g : Gaps) {
        TDynDoubleArr values;
        resp->ReadColumnValues(resp->FindColumn(g.Column), values);
        for (std::size_t r = 0; r < values.size(); ++r)
            if (InGap(g, r))
                values[r] = g.Value;
        std::size_t from = 0;
        for (TRecsetBlockData& block : data.Recsets[0].Blocks) {
            const std::span<const double> part(values.data() + from,
                                               static_cast<std::size_t>(block.RecordCount));
            for (auto& [name, bytes] : block.Columns)
                if (name == g.Column)
                    bytes = EncodeColumnAuto(part);
            from += static_cast<std::size_t>(block.RecordCount);
        }
    }
    return data;
}

// The exact distribution of the number of contacts: every insertion a reading with its
// probability, independent of the others.
std::vector<double> ContactDistribution(const std::vector<std::pair<int, double>>& insertions)
{
    std::vector<double> dist{1.0};
    for (const auto& [count, p] : insertions)
        for (int k = 0; k < count; ++k) {
            std::vector<double> next(dist.size() + 1, 0.0);
            for (std::size_t i = 0; i < dist.size(); ++i) {
                next[i] += dist[i] * (1 - p);
                next[i + 1] += dist[i] * p;
            }
            dist = next;
        }
    return dist;
}

// The share of at least limit contacts as the distribution carries it: cells below the limit
// exact, the last one the rest, and a rest below 1e-5 after adding a title-day dropped.
double AtLeastCarried(const std::vector<std::pair<int, double>>& insertions, int limit)
{
    const auto cap = static_cast<std::size_t>(limit);
    std::vector<double> dist(cap + 1, 0.0);
    dist[0] = 1;
    for (const auto& unit : insertions) {
        const std::vector<double> t = ContactDistribution({unit});
        std::vector<double> next(cap + 1, 0.0);
        double below = 0;
        for (std::size_t i = 0; i < cap; ++i) {
            for (std::size_t j = 0; j <= i; ++j)
                next[i] += i - j < t.size() ? dist[j] * t[i - j] : 0.0;
            below += next[i];
        }
        next[cap] = 1 - below < 1e-5 ? 0 : 1 - below;
        dist = next;
    }
    return dist[cap];
}

struct TTitleDay {
    const char* Title;
    int Day;                  // 0 Monday
    std::optional<int> Count; // the plan's count; nothing when the plan does not list it
};

// What a row of indicators asks for.
enum class TKind { Reach, Exactly, AtLeast, AF, GRP };
struct TRow {
    const char* Name;
    const char* Ind;
    const char* Codes;
    TKind Kind;
    std::vector<int> Contacts; // exactly these (fd) or at least the first (fdplus, reach)
};

class PressContactsDemoTest : public TSuiteSurveyTest<PressContactsDemoTest> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            OpenOnce("gapped.wsv", [] { return GappedDemoData(Folder->File("plain.wsv")); }));
        RegisterResultElements();
    }
    static TMURRecset* Resp() { return Survey->GetRecset(0); }
    static std::vector<double> Column(const std::string& name)
    {
        TMURCol* col = Resp()->FindColumn(name);
        EXPECT_NE(col, nullptr) << name;
        TDynDoubleArr values;
        if (col)
            Resp()->ReadColumnValues(col, values);
        return {values.begin(), values.end()};
    }
    static std::vector<double> Probabilities(const TTitleDay& u)
    {
        return Column("ard_" + std::string(QORDayKeywords[static_cast<std::size_t>(u.Day)]) + "_" +
                      u.Title);
    }
    static TMUZPressInd* Ind(const std::string& id)
    {
        return dynamic_cast<TMUZPressInd*>(GetSurveyPress(Survey)->PressIndList().FindByID(id));
    }
    static TMUZPressTitle* Title(const std::string& id)
    {
        return dynamic_cast<TMUZPressTitle*>(
            GetSurveyPress(Survey)->PressRoot().FindObject(DataClassOf<TMUZPressTitle>(), id));
    }
    static std::unique_ptr<TMUVCodeList> Codes(const std::string& text)
    {
        auto scanner = TQORScanner::CreateFromText<TMUVScanner>(text + ";", nullptr);
        scanner->NextToken();
        auto codes = std::make_unique<TMUVCodeList>();
        ReadCodeList(*codes, *scanner, &TMUVTokenInstrSep);
        return codes;
    }
    // The weights as the cells use them (a missing weight counts 0).
    static std::vector<double> Weights()
    {
        std::vector<double> w = Column("weight");
        for (double& x : w)
            if (!IsDefinedValue(x))
                x = 0;
        return w;
    }

    TMURResElem* Keep(std::unique_ptr<TMURResElem> elem)
    {
        Owned.push_back(std::move(elem));
        return Owned.back().get();
    }
    // The indicator rows.
    TCrossDim IndRows(const std::vector<TRow>& rows)
    {
        TCrossDim dim;
        for (const TRow& row : rows) {
            TMUZPressInd* ind = Ind(row.Ind);
            EXPECT_NE(ind, nullptr) << row.Ind;
            Selections.push_back(std::make_unique<TMURSubElemPressInd>(ind));
            if (*row.Codes)
                Selections.back()->Codes = Codes(row.Codes);
            auto elem = std::make_unique<TMURResPressInd>(Survey, -1, nullptr);
            elem->SetSelection(Selections.back().get());
            dim.push_back(Keep(std::move(elem)));
        }
        return dim;
    }
    // A plan of the title-days that have a count.
    TMURResPressInserts* PlanElem(const std::vector<TTitleDay>& units)
    {
        Plans.push_back(std::make_unique<TMURSubParInsertsPress>(Survey, nullptr));
        for (const TTitleDay& u : units)
            if (u.Count)
                Plans.back()->Elems().AddNew(
                    std::make_unique<TMURSubElemInsertsPress>(*u.Count, u.Day, Title(u.Title)));
        auto plan = std::make_unique<TMURResPressInserts>(Survey, -1, nullptr);
        plan->Plan = Plans.back().get();
        auto* out = plan.get();
        Keep(std::move(plan));
        return out;
    }

    TPlainPar Plain{nullptr};
    TSelectPar Select{nullptr};
    std::vector<std::unique_ptr<TMURSubElemPressInd>> Selections;
    std::vector<std::unique_ptr<TMURSubParInsertsPress>> Plans;
    std::vector<std::unique_ptr<TMURResElem>> Owned;
};

// What a cell should hold: a value, or none (not computable); its bases and whether records
// were taken out.
struct TExpected {
    std::optional<double> Value;
    double NW = 0;
    bool Partial = false;
};

// A cell against the figures expected of it: no value where none is expected, else the value,
// its weighted base and whether records were taken out.
void ExpectCell(const TMURRes& cell, const TExpected& e)
{
    if (!e.Value) {
        EXPECT_FALSE(cell.HasValue()) << cell.Value;
        return;
    }
    ASSERT_TRUE(cell.HasValue());
    EXPECT_NEAR(cell.Value, *e.Value, 1e-6 * std::max(1.0, std::fabs(*e.Value)));
    EXPECT_NEAR(cell.NW, e.NW, 1e-9 * e.NW);
    EXPECT_EQ(cell.Partial, e.Partial);
}

// The figures of one indicator row over the respondents in the flags, from the title-days of
// the cell (all its publication days with the plan's counts; the contact indicators leave
// out those without insertions) and the probability columns, for the statistic asked for.
// baseW: the weight of the estimate's base (the layer's region element narrows the cells, not
// the base); population: the weight's population.
TExpected Expect(const TRow& row, const std::vector<TTitleDay>& units,
                 const std::vector<std::vector<double>>& probs, const std::vector<double>& w,
                 const std::vector<bool>& in, const std::string& stat, double baseW,
                 double population, const TMUZPressInd& ind)
{
    const bool est = stat == "est";
    if (stat == "cntw")
        return {}; // neither a media-indicator statistic nor an estimate
    if (row.Kind == TKind::AF && est)
        return {}; // the average frequency is no estimate
    double value = 0, nw = 0, removedW = 0, afNum = 0, afDen = 0;
    bool removed = false;
    for (std::size_t r = 0; r < w.size(); ++r) {
        if (!in[r])
            continue;
        if (row.Kind == TKind::GRP) {
            // Every title-day is read, each weighted by its insertions; a probability that is
            // not one of the indicator's codes (0 to 1) takes the respondent out.
            double sum = 0;
            bool out = false;
            for (std::size_t u = 0; u < units.size(); ++u) {
                const double p = probs[u][r];
                if (!IsDefinedValue(p) || p < 0 || p > 1) {
                    out = true;
                    break;
                }
                sum += (ind.UsesNOI() ? units[u].Count.value_or(0) : 1) * p;
            }
            if (out) {
                removed = true;
                removedW += w[r];
                continue;
            }
            nw += w[r];
            value += w[r] * sum;
            continue;
        }
        std::vector<std::pair<int, double>> insertions;
        double expected = 0;
        bool out = false;
        for (std::size_t u = 0; u < units.size(); ++u) {
            const int a = units[u].Count.value_or(0);
            if (a == 0)
                continue;
            const double p = probs[u][r];
            if (!IsDefinedValue(p) || p < 0 || p > 1) {
                out = true;
                break;
            }
            insertions.emplace_back(a, p);
            expected += a * p;
        }
        if (out) {
            removed = true;
            removedW += w[r];
            continue;
        }
        const std::vector<double> dist = ContactDistribution(insertions);
        const auto at = [&](int k) {
            return static_cast<std::size_t>(k) < dist.size() ? dist[static_cast<std::size_t>(k)]
                                                             : 0.0;
        };
        nw += w[r];
        switch (row.Kind) {
        case TKind::Reach:
            value += w[r] * AtLeastCarried(insertions, 1);
            break;
        case TKind::Exactly:
            for (int k : row.Contacts)
                value += w[r] * at(k);
            break;
        case TKind::AtLeast:
            value += w[r] * AtLeastCarried(insertions, row.Contacts[0]);
            break;
        case TKind::AF:
            afNum += expected;
            afDen += 1 - at(0);
            break;
        case TKind::GRP:
            break;
        }
    }
    TExpected e;
    e.Partial = removed;
    if (row.Kind == TKind::AF) {
        // Contacts among those reached, unweighted.
        if (afDen < 1e-8)
            return e;
        e.Value = afNum / afDen;
        e.NW = nw;
        return e;
    }
    if (est) {
        // Of the whole base less those taken out, scaled to the population.
        e.NW = baseW - removedW;
        e.Value = value / e.NW * population;
        return e;
    }
    e.NW = nw;
    if (nw < 1e-8)
        return {};
    e.Value = value / nw;
    return e;
}

} // namespace

// Three titles, a daily on two of its days, a plan that leaves title-days out or gives them
// none; rows: the indicators; columns: men, women and everyone; layer: regions 2 to 4.
TEST_F(PressContactsDemoTest, PlanCellsWithGapsInTheProbabilitiesEqualTheDirectFigures)
{
    // The cell's title-days in order, with the plan's counts: gaz on Monday and Wednesday only
    // (its Tuesday insertions are outside the chosen days), every day of kur, tyg.
    const std::vector<TTitleDay> units = {{"gaz", 0, 2}, {"gaz", 2, 1},  {"kur", 0, 1},
                                          {"kur", 1, 0}, {"kur", 2, {}}, {"kur", 3, {}},
                                          {"kur", 4, 3}, {"tyg", 0, 1}};
    std::vector<TTitleDay> planned = units;
    planned.push_back({"gaz", 1, 4});

    auto titles = std::make_unique<TMURResPressTitles>(Survey, -1, nullptr);
    titles->Titles = {{Title("gaz"), 0x05}, {Title("kur"), 0}, {Title("tyg"), 0}};
    TMURResElem* titlesElem = Keep(std::move(titles));
    TMURResPressInserts* plan = PlanElem(planned);
    TMURResElem* layerRegion = Keep(std::make_unique<TRangeElem>(Survey, &Select, "region", 2, 4));

    const std::vector<TRow> rows = {
        {"reach", "reach", "", TKind::Reach, {}},
        {"reach at least 3", "reach", "3", TKind::AtLeast, {3}},
        {"fd 0, 2, 5", "fd", "0, 2, 5", TKind::Exactly, {0, 2, 5}},
        {"fd 1", "fd", "1", TKind::Exactly, {1}},
        {"fd 1:3", "fd", "1:3", TKind::Exactly, {1, 2, 3}},
        {"fdplus 3", "fdplus", "3", TKind::AtLeast, {3}},
        {"fdplus 8", "fdplus", "8", TKind::AtLeast, {8}},
        {"af", "af", "", TKind::AF, {}},
        {"grp", "grp", "", TKind::GRP, {}},
    };
    const TCrossDim indRows = IndRows(rows);
    TCrossDim cols = {Keep(std::make_unique<TRangeElem>(Survey, &Select, "sex", 1, 1)),
                      Keep(std::make_unique<TRangeElem>(Survey, &Select, "sex", 2, 2)),
                      Keep(std::make_unique<TRangeElem>(Survey, &Select, "region", 1, 5))};

    const std::vector<double> sex = Column("sex"), region = Column("region");
    std::vector<std::vector<double>> probs;
    for (const TTitleDay& u : units)
        probs.push_back(Probabilities(u));
    // The gaps reach respondents of the layer.
    int gapped = 0;
    for (std::size_t r = 0; r < region.size(); ++r)
        gapped +=
            region[r] >= 2 && region[r] <= 4 && (InGap(Gaps[0], r) || InGap(Gaps[2], r)) ? 1 : 0;
    ASSERT_GT(gapped, 10);

    TMURDataBasedOn basedOn(Resp());
    // Weighted, and each respondent once.
    for (const char* weightID : {"wpop", "off"}) {
        TMUZWeight* weight = Survey->WeightList()->FindByID(weightID);
        ASSERT_NE(weight, nullptr) << weightID;
        ASSERT_GT(weight->Population, 0);
        const std::vector<double> w =
            weight->IsWeighting() ? Weights() : std::vector<double>(region.size(), 1.0);
        double baseW = 0;
        for (double x : w)
            baseW += x;
        for (const auto& [stat, kind] :
             {std::pair<std::string, const TMUZStatClass*>{"media", &TMUZStatMediaIndCol::Class()},
              {"est", &TMUZStatEst::Class()},
              {"cntw", &TMUZStatCntW::Class()}}) {
            SCOPED_TRACE(std::string(weightID) + " " + stat);
            TStatElem statElem(Survey, &Plain, *kind, false);
            TCrossTable table = LayOutCrossTable(Survey, weight, &basedOn, {indRows}, {cols},
                                                 {titlesElem, plan, layerRegion, &statElem});
            TMURResManager manager(Survey, &basedOn);
            for (auto& cell : table.Cells)
                cell->Compute(&manager);
            for (std::size_t k = 0; k < rows.size(); ++k)
                for (std::size_t c = 0; c < cols.size(); ++c) {
                    SCOPED_TRACE(std::string(rows[k].Name) + " column " + std::to_string(c));
                    std::vector<bool> in(w.size());
                    for (std::size_t r = 0; r < w.size(); ++r)
                        in[r] = region[r] >= 2 && region[r] <= 4 &&
                                (c == 2 || sex[r] == static_cast<double>(c + 1));
                    const TExpected e = Expect(rows[k], units, probs, w, in, stat, baseW,
                                               weight->Population, *Ind(rows[k].Ind));
                    ExpectCell(table.At(k, c), e);
                }
        }
    }
}

// Plans at the edges, each over the whole sample or a group of it, with the column media
// statistic: nobody who reads the title, a plan with no insertions at all, one insertion, no
// plan (every title-day once) and counts above the most a plan holds (100, to which they are
// cut) with distributions up to their last cell.
TEST_F(PressContactsDemoTest, PlansAtTheEdgesEqualTheDirectFigures)
{
    const std::vector<TRow> rows = {
        {"reach", "reach", "", TKind::Reach, {}}, {"fd 0", "fd", "0", TKind::Exactly, {0}},
        {"fd 1", "fd", "1", TKind::Exactly, {1}}, {"fdplus 2", "fdplus", "2", TKind::AtLeast, {2}},
        {"af", "af", "", TKind::AF, {}},          {"grp", "grp", "", TKind::GRP, {}},
    };
    const std::vector<TRow> manyRows = {
        {"reach", "reach", "", TKind::Reach, {}},
        {"fd 40, 99", "fd", "40, 99", TKind::Exactly, {40, 99}},
        {"fd 60:62", "fd", "60:62", TKind::Exactly, {60, 61, 62}},
        {"fdplus 75", "fdplus", "75", TKind::AtLeast, {75}},
        {"fdplus 100", "fdplus", "100", TKind::AtLeast, {100}},
        {"af", "af", "", TKind::AF, {}},
        {"grp", "grp", "", TKind::GRP, {}},
    };
    struct TCase {
        const char* Name;
        std::vector<std::pair<const char*, TQORDaySet>> Titles;
        // The cell's title-days with the plan's counts as the plan holds them; without a plan
        // each counts once.
        std::vector<TTitleDay> Units;
        bool WithPlan;
        const char* GroupColumn; // the group: a value of 0 in this column; none: everyone
        const std::vector<TRow>* Rows;
        // Title-days the plan lists besides, with the count given to it (cut to 100).
        std::vector<TTitleDay> Given = {};
    };
    const TCase cases[] = {
        {"nobody reads the title", {{"tyg", 0}}, {{"tyg", 0, 3}}, true, "ar_tyg", &rows},
        {"no insertions",
         {{"gaz", 0}, {"kur", 0}},
         {{"gaz", 0, 0},
          {"gaz", 1, {}},
          {"gaz", 2, {}},
          {"gaz", 3, {}},
          {"gaz", 4, {}},
          {"gaz", 5, 0},
          {"kur", 0, {}},
          {"kur", 1, {}},
          {"kur", 2, {}},
          {"kur", 3, {}},
          {"kur", 4, {}}},
         true,
         nullptr,
         &rows},
        {"one insertion", {{"dom", 0}}, {{"dom", 3, 1}}, true, nullptr, &rows},
        {"no plan",
         {{"gaz", 0x20}, {"spt", 0}},
         {{"gaz", 5, 1}, {"spt", 0, 1}, {"spt", 2, 1}, {"spt", 4, 1}},
         false,
         nullptr,
         &rows},
        {"counts above the most a plan holds",
         {{"gaz", 0x01}, {"tyg", 0}, {"dom", 0}},
         {{"gaz", 0, 100}, {"tyg", 0, 60}, {"dom", 3, 100}},
         true,
         nullptr,
         &manyRows,
         {{"dom", 3, 250}}},
    };
    const std::vector<double> w = Weights();
    TMURDataBasedOn basedOn(Resp());
    TMUZWeight* weight = Survey->WeightList()->FindByID("wpop");
    ASSERT_NE(weight, nullptr);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto titles = std::make_unique<TMURResPressTitles>(Survey, -1, nullptr);
        for (const auto& [id, days] : c.Titles)
            titles->Titles.push_back({Title(id), days});
        std::vector<TMURResElem*> layer = {Keep(std::move(titles))};
        if (c.WithPlan) {
            std::vector<TTitleDay> plan;
            for (const TTitleDay& u : c.Units)
                if (u.Count && !(c.Given.size() && std::string(u.Title) == c.Given[0].Title &&
                                 u.Day == c.Given[0].Day))
                    plan.push_back(u);
            plan.insert(plan.end(), c.Given.begin(), c.Given.end());
            layer.push_back(PlanElem(plan));
        }
        TStatElem statElem(Survey, &Plain, TMUZStatMediaIndCol::Class(), false);
        layer.push_back(&statElem);
        const TCrossDim indRows = IndRows(*c.Rows);
        TCrossDim cols = {
            c.GroupColumn ? Keep(std::make_unique<TRangeElem>(Survey, &Select, c.GroupColumn, 0, 0))
                          : Keep(std::make_unique<TRangeElem>(Survey, &Select, "region", 1, 5))};
        TCrossTable table = LayOutCrossTable(Survey, weight, &basedOn, {indRows}, {cols}, layer);
        TMURResManager manager(Survey, &basedOn);
        for (auto& cell : table.Cells)
            cell->Compute(&manager);

        std::vector<std::vector<double>> probs;
        for (const TTitleDay& u : c.Units)
            probs.push_back(Probabilities(u));
        std::vector<bool> in(w.size(), true);
        if (c.GroupColumn) {
            const std::vector<double> group = Column(c.GroupColumn);
            int members = 0;
            for (std::size_t r = 0; r < w.size(); ++r) {
                in[r] = group[r] == 0;
                members += in[r] ? 1 : 0;
            }
            ASSERT_GT(members, 100);
        }
        for (std::size_t k = 0; k < c.Rows->size(); ++k) {
            const TRow& row = (*c.Rows)[k];
            SCOPED_TRACE(row.Name);
            const TExpected e = Expect(row, c.Units, probs, w, in, "media", 0, 0, *Ind(row.Ind));
            ExpectCell(table.At(k, 0), e);
        }
    }
}

// A target group in the layer narrows the cells but not the base of the estimates: an
// estimate is the number of the group's members reached in the population, its base the
// whole sample less those taken out for gaps.
TEST_F(PressContactsDemoTest, TargetGroupInTheLayerNarrowsTheCellsNotTheEstimateBase)
{
    const std::vector<TTitleDay> units = {{"gaz", 0, 1},  {"gaz", 1, {}}, {"gaz", 2, 2},
                                          {"gaz", 3, {}}, {"gaz", 4, {}}, {"gaz", 5, 1},
                                          {"kur", 0, {}}, {"kur", 1, {}}, {"kur", 2, {}},
                                          {"kur", 3, {}}, {"kur", 4, 2}};
    auto titles = std::make_unique<TMURResPressTitles>(Survey, -1, nullptr);
    titles->Titles = {{Title("gaz"), 0}, {Title("kur"), 0}};
    TMURResElem* titlesElem = Keep(std::move(titles));
    TMURResPressInserts* plan = PlanElem(units);
    TMURParGroups groups(Survey);
    auto women = std::make_unique<TMURGroup>(Survey, &groups);
    {
        TQORMsgList msgs;
        auto scanner = TQORScanner::CreateFromText<TMUVScanner>("sex = female;", &msgs);
        scanner->NextToken();
        women->Expr().ReadExpr(*scanner, Survey);
        ASSERT_NE(women->Expr().Root(), nullptr);
    }
    auto* target = static_cast<TMURGroup*>(groups.SubPars().AddNew(std::move(women)));
    TMURResElem* group = Keep(std::make_unique<TMURResGroup>(Survey, target, 0, &groups));
    const std::vector<TRow> rows = {
        {"reach", "reach", "", TKind::Reach, {}},
        {"fd 1", "fd", "1", TKind::Exactly, {1}},
        {"fdplus 2", "fdplus", "2", TKind::AtLeast, {2}},
        {"af", "af", "", TKind::AF, {}},
        {"grp", "grp", "", TKind::GRP, {}},
    };
    const TCrossDim indRows = IndRows(rows);
    TCrossDim cols;
    for (int reg = 1; reg <= 5; ++reg)
        cols.push_back(Keep(std::make_unique<TRangeElem>(Survey, &Select, "region", reg, reg)));

    const std::vector<double> w = Weights();
    const std::vector<double> sex = Column("sex"), region = Column("region");
    std::vector<std::vector<double>> probs;
    for (const TTitleDay& u : units)
        probs.push_back(Probabilities(u));
    double baseW = 0;
    for (double x : w)
        baseW += x;

    TMURDataBasedOn basedOn(Resp());
    TMUZWeight* weight = Survey->WeightList()->FindByID("wpop");
    ASSERT_NE(weight, nullptr);
    for (const auto& [stat, kind] :
         {std::pair<std::string, const TMUZStatClass*>{"media", &TMUZStatMediaIndCol::Class()},
          {"est", &TMUZStatEst::Class()}}) {
        SCOPED_TRACE(stat);
        TStatElem statElem(Survey, &Plain, *kind, false);
        TCrossTable table = LayOutCrossTable(Survey, weight, &basedOn, {indRows}, {cols},
                                             {group, titlesElem, plan, &statElem});
        TMURResManager manager(Survey, &basedOn);
        for (auto& cell : table.Cells)
            cell->Compute(&manager);
        for (std::size_t k = 0; k < rows.size(); ++k)
            for (std::size_t c = 0; c < cols.size(); ++c) {
                SCOPED_TRACE(std::string(rows[k].Name) + " region " + std::to_string(c + 1));
                std::vector<bool> in(w.size());
                for (std::size_t r = 0; r < w.size(); ++r)
                    in[r] = sex[r] == 2 && region[r] == static_cast<double>(c + 1);
                const TExpected e = Expect(rows[k], units, probs, w, in, stat, baseW,
                                           weight->Population, *Ind(rows[k].Ind));
                ExpectCell(table.At(k, c), e);
            }
    }
}
