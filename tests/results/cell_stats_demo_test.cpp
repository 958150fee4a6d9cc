// The statistics of table cells on the demo survey, computed through the result manager (cell
// by cell, and with the sums of the whole table worked out beforehand), against a direct pass
// over the decoded columns: counts, percentages, the index and the estimate with their bases;
// means, variances, standard deviations, sums and shares of numeric responses whose values are
// missing or lie outside the response's codes; value items; percentages that turn into means;
// a multi-answer question; the brand-rating grid; the viewing panel; total lines and base
// options. Each with and without the weight, with missing values left out or kept, and with
// and without layers.
#include "results/res_cell.h"
#include "results/res_manager.h"

#include "datakit/question_tree.h"
#include "datakit/questions.h"
#include "datakit/responses.h"
#include "datakit/stat_kinds.h"
#include "datakit/undefined_values.h"
#include "datakit/weights.h"
#include "demo_survey/demo_survey.h"
#include "parameters/analysis_recsets.h"
#include "parameters/question_par.h"
#include "parameters/stats_par.h"
#include "parameters/survey_fixture.h"
#include "results/gen_elems.h"
#include "support/cross_table.h"
#include "support/lang_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr double M = MUZMissingValue;
constexpr double E = MUZEmptyValue;
constexpr double Limit = 1e-8;

// Questions added to the demo survey over columns it already has: the titles named
// spontaneously (three columns, one title code each), the hours of television up to 8 (higher
// hours lie outside the response's codes), the rating of brand Beta as a number (missing when
// the brand is unknown), the station and the minutes of the viewing panel's records, the
// education on the interval scale (whose codes have a mean, unlike those of the ordinal
// question), the hours once more with a response that turns a percentage into a mean,
// respondent 1 alone, and the sex once more with responses that narrow the estimate's base.
constexpr const char* ExtraQuestions =
    "  def question id = spont; name = \"Spontaneous\";\r\n"
    "    def responseList columnList = spo_1, spo_2, spo_3;\r\n"
    "      def response id = t1; name = \"T1\"; code = 1; end;\r\n"
    "      def response id = t2; name = \"T2\"; code = 2; end;\r\n"
    "      def response id = t3; name = \"T3\"; code = 3; end;\r\n"
    "      def response id = t4; name = \"T4\"; code = 4; end;\r\n"
    "      def response id = t5; name = \"T5\"; code = 5; end;\r\n"
    "      def response id = t6; name = \"T6\"; code = 6; end;\r\n"
    "    end;\r\n"
    "  end;\r\n"
    "  def question id = hours8; name = \"Hours up to 8\";\r\n"
    "    def response id = h8; name = \"h8\"; column = tvhours; numeric = 0 : 8; end;\r\n"
    "  end;\r\n"
    "  def question id = betan; name = \"Beta rating\";\r\n"
    "    def response id = rb; name = \"rb\"; column = rate_beta; numeric = 1 : 5; end;\r\n"
    "  end;\r\n"
    "  def question id = station; name = \"Station viewed\";\r\n"
    "    def responseList column = tvst.tvpanel;\r\n"
    "      def response id = s1; name = \"S1\"; code = 1; end;\r\n"
    "      def response id = s2; name = \"S2\"; code = 2; end;\r\n"
    "      def response id = s3; name = \"S3\"; code = 3; end;\r\n"
    "      def response id = s4; name = \"S4\"; code = 4; end;\r\n"
    "      def response id = s5; name = \"S5\"; code = 5; end;\r\n"
    "      def response id = s6; name = \"S6\"; code = 6; end;\r\n"
    "    end;\r\n"
    "  end;\r\n"
    "  def question id = minutes; name = \"Minutes viewed\";\r\n"
    "    def response id = min; name = \"min\"; column = tvmin.tvpanel; numeric = 0 : 15; end;\r\n"
    "  end;\r\n"
    "  def question id = educn; name = \"Education (interval)\";\r\n"
    "    def responseList column = educ;\r\n"
    "      def response id = e1; name = \"E1\"; code = 1; end;\r\n"
    "      def response id = e2; name = \"E2\"; code = 2; end;\r\n"
    "      def response id = e3; name = \"E3\"; code = 3; end;\r\n"
    "      def response id = e4; name = \"E4\"; code = 4; end;\r\n"
    "    end;\r\n"
    "  end;\r\n"
    "  def question id = hourss; name = \"Hours (mean for percent)\";\r\n"
    "    def response id = hs; name = \"hs\"; column = tvhours; numeric = 0 : 24; attr = substStats; end;\r\n"
    "  end;\r\n"
    "  def question id = rid1; name = \"Respondent 1\"; def responseList column = respid;\r\n"
    "    def response id = r1; name = \"r1\"; code = 1; end; end;\r\n"
    "  end;\r\n"
    "  def question id = sexe; name = \"Sex (base)\";\r\n"
    "    def responseList column = sex; attr = estIndependent;\r\n"
    "      def response id = m; name = \"m\"; code = 1; end;\r\n"
    "      def response id = f; name = \"f\"; code = 2; end;\r\n"
    "    end;\r\n"
    "  end;\r\n";

TSurveyFileData ExtendedDemoData()
{
    TSurveyFileData data = DemoSurveyData(900, 700);
    const std::string anchor = "def data\r\n";
    const std::size_t at = data.DefinitionText.find(anchor);
    if (at == std::string::npos)
        throw std::runtime_error("the demo definition has no data section");
    data.DefinitionText.insert(at + anchor.size(), ExtraQuestions);
    return data;
}

bool Near(double actual, double expected)
{
    if (actual == expected)
        return true;
    return std::fabs(actual - expected) <= 1e-9 * std::max(1.0, std::fabs(expected));
}

// What a cell should hold; a field left NaN is not checked.
struct TExpect {
    double Value = NAN, N = NAN, NW = NAN;
    double RowBaseN = NAN, RowBaseW = NAN, ColBaseN = NAN, ColBaseW = NAN;
    double CellN = NAN, CellW = NAN, LayerBaseN = NAN, LayerBaseW = NAN, Variance = NAN;
    bool NotComputable = false, NotApplicable = false;
    int Partial = -1; // -1: not checked
};

void ExpectCell(const TMURRes& r, const TExpect& e, const std::string& what)
{
    const auto check = [&](const char* name, double actual, double expected) {
        if (!std::isnan(expected)) {
            EXPECT_PRED2(Near, actual, expected) << what << ": " << name;
        }
    };
    check("Value", r.Value, e.Value);
    check("N", r.N, e.N);
    check("NW", r.NW, e.NW);
    check("RowBaseN", r.RowBaseN, e.RowBaseN);
    check("RowBaseW", r.RowBaseW, e.RowBaseW);
    check("ColBaseN", r.ColBaseN, e.ColBaseN);
    check("ColBaseW", r.ColBaseW, e.ColBaseW);
    check("CellN", r.CellN, e.CellN);
    check("CellW", r.CellW, e.CellW);
    check("LayerBaseN", r.LayerBaseN, e.LayerBaseN);
    check("LayerBaseW", r.LayerBaseW, e.LayerBaseW);
    check("Variance", r.Variance, e.Variance);
    EXPECT_EQ(r.NotComputable, e.NotComputable) << what;
    EXPECT_EQ(r.NotApplicable, e.NotApplicable) << what;
    EXPECT_FALSE(r.NotDefined) << what;
    if (e.Partial >= 0) {
        EXPECT_EQ(r.Partial, e.Partial != 0) << what;
    }
}

// Sums over the records that a predicate picks.
struct TSum {
    double N = 0, W = 0;
};

// How a table is computed: the weight, whether records with missing data leave the bases,
// whether the manager works out the sums of the whole table first.
struct TRun {
    const char* Weight;
    bool Exclude;
    bool Prepared;
};

std::string RunName(const TRun& run)
{
    return std::string(run.Weight) + (run.Exclude ? "_excluded" : "_kept") + (run.Prepared ? "_prepared" : "_cellwise");
}

class CellStatsDemo : public TSuiteSurveyTest<CellStatsDemo>, public ::testing::WithParamInterface<TRun> {
protected:
    void SetUp() override
    {
        RegisterResultElements();
        ASSERT_TRUE(OpenOnce("demo.wsv", ExtendedDemoData)) << DumpMsgs(*Messages);
        Recset = Survey->RecsetList()[0];
        BasedOn = std::make_unique<TMURDataBasedOn>(Recset);
        Weight = Survey->WeightList()->FindByID(GetParam().Weight);
        ASSERT_NE(Weight, nullptr);
        Records = static_cast<std::size_t>(Recset->GetRecCount());
        ASSERT_EQ(Records, 1600u);
        W.assign(Records, 1.0);
        if (Weight->IsWeighting()) {
            W = Column("weight");
            for (double& x : W)
                if (x == M)
                    x = 0;
        }
    }

    TDynDoubleArr Column(const char* name) const
    {
        TDynDoubleArr v(Records);
        Recset->ReadColumn(name, v);
        return v;
    }

    TSum Sum(const std::function<bool(std::size_t)>& pick) const
    {
        TSum s;
        for (std::size_t i = 0; i < Records; ++i)
            if (pick(i)) {
                s.N += 1;
                s.W += W[i];
            }
        return s;
    }
    bool Any(const std::function<bool(std::size_t)>& pick) const { return Sum(pick).N > 0; }

    // The elements of one question's listed responses.
    TCrossDim Responses(const char* question) { return Elems.Question(Survey, question); }
    // One element standing for the whole numeric response of the question.
    TMURResElem* WholeResponse(const char* question, const char* response)
    {
        auto par = std::make_unique<TMURParDefQuestions>(Survey);
        par->Questions = {Survey->Data()->FindQuestion(question, false)};
        TMURResElem* elem = Elems.Keep(par->CreateResElem({0, 1}, false, false, true));
        Elems.Pars.push_back(std::move(par));
        auto* v = dynamic_cast<TMURResVarVal*>(elem);
        EXPECT_TRUE(v && v->Response && v->Response->GetID() == response) << question;
        return elem;
    }
    // The statistics parameter's elements of the kinds, missing values left out as the run says.
    TCrossDim Stats(const std::vector<const TMUZStatClass*>& kinds)
    {
        auto par = std::make_unique<TMURParStats>(Survey);
        par->Stats.Clear();
        par->AddStatsOfClasses(kinds);
        par->ExcludeSysMis = GetParam().Exclude;
        TCrossDim dim;
        for (int k = 0; k < par->Stats.Count(); ++k)
            dim.push_back(Elems.Keep(par->CreateResElem({k, 0}, true, false, false)));
        EXPECT_EQ(dim.size(), kinds.size()) << "the survey's catalogue lacks a kind";
        Elems.Pars.push_back(std::move(par));
        return dim;
    }

    TCrossTable Compute(const std::vector<TCrossDim>& rows, const std::vector<TCrossDim>& cols,
                        const std::vector<TMURResElem*>& layers, TMURDataBasedOn* basedOn = nullptr)
    {
        if (!basedOn)
            basedOn = BasedOn.get();
        TCrossTable table = LayOutCrossTable(Survey, Weight, basedOn, rows, cols, layers);
        TMURResManager manager(Survey, basedOn);
        ComputeCells(table, manager, GetParam().Prepared);
        return table;
    }

    TMUBRecset* Recset = nullptr;
    std::unique_ptr<TMURDataBasedOn> BasedOn;
    TMUZWeight* Weight = nullptr;
    std::size_t Records = 0;
    TDynDoubleArr W;
    TParamElems Elems;
};

// The code's index among the codes 1..count; -1 for any other value.
int CodeIndex(double v, int count)
{
    for (int c = 1; c <= count; ++c)
        if (v == c)
            return c - 1;
    return -1;
}

// ---------------------------------------------------------------------------------------
// Counts, percentages, index and estimate

// Rows: age (outer) by education (inner; about 2% refused it); columns: the kinds by region;
// layer: none, the women, or the women by a response that also narrows the estimate's base.
TEST_P(CellStatsDemo, DistributionKindsAndTheirBases)
{
    const TRun run = GetParam();
    const TDynDoubleArr age = Column("age"), educ = Column("educ"), region = Column("region"), sex = Column("sex");
    ASSERT_TRUE(Any([&](std::size_t i) { return educ[i] == M; }));
    const std::vector<std::pair<double, double>> ages{{15, 24}, {25, 34}, {35, 44}, {45, 59}, {60, 1e300}};
    const auto ageOf = [&](std::size_t i) {
        for (std::size_t a = 0; a < ages.size(); ++a)
            if (age[i] != M && age[i] >= ages[a].first && age[i] <= ages[a].second)
                return static_cast<int>(a);
        return -1;
    };
    enum TKind { CntA, CntW, PctCol, PctRow, PctLayer, Index, Est, KindCount };
    const TCrossDim stats =
        Stats({&TMUZStatCntA::Class(), &TMUZStatCntW::Class(), &TMUZStatPctCol::Class(), &TMUZStatPctRow::Class(),
               &TMUZStatPctLayer::Class(), &TMUZStatIndex::Class(), &TMUZStatEst::Class()});
    const TCrossDim ageDim = Responses("agegrp"), educDim = Responses("educ"), regionDim = Responses("region");
    const TCrossDim women = {Responses("sex")[1]};
    const TCrossDim baseWomen = {Responses("sexe")[1]};
    ASSERT_EQ(ageDim.size(), 5u);
    ASSERT_EQ(educDim.size(), 4u);
    ASSERT_EQ(regionDim.size(), 5u);

    struct TLayer {
        const char* Name;
        std::vector<TMURResElem*> Elems;
        bool Women, RestrictsBase, Title1, Alone;
    };
    // The women who named title 1 spontaneously (a respondent who named no title lacks data
    // for it), and respondent 1 alone, whose other cells have empty bases.
    const TLayer layers[] = {{"no layer", {}, false, false, false, false},
                             {"women", women, true, false, false, false},
                             {"women, narrowing the estimate's base", baseWomen, true, true, false, false},
                             {"women naming title 1", {women[0], Responses("spont")[0]}, true, false, true, false},
                             {"respondent 1 alone", {Responses("rid1")[0]}, false, false, false, true}};
    const TDynDoubleArr respID = Column("respid");
    int notComputable = 0;
    const std::vector<TDynDoubleArr> spo = {Column("spo_1"), Column("spo_2"), Column("spo_3")};
    for (const TLayer& layer : layers) {
        SCOPED_TRACE(layer.Name);
        TCrossTable table = Compute({ageDim, educDim}, {stats, regionDim}, layer.Elems);
        const auto namesNone = [&](std::size_t i) { return spo[0][i] == M && spo[1][i] == M && spo[2][i] == M; };
        const auto inLayer = [&](std::size_t i) {
            return (!layer.Women || sex[i] == 2) &&
                   (!layer.Title1 || spo[0][i] == 1 || spo[1][i] == 1 || spo[2][i] == 1) &&
                   (!layer.Alone || respID[i] == 1);
        };
        // A record lacks data when it misses the age, education or region (the sex is never
        // missing), or the layer's question; such records leave every base when missing values
        // are left out.
        const auto lacksLayer = [&](std::size_t i) { return run.Exclude && layer.Title1 && namesNone(i); };
        const auto lacksLines = [&](std::size_t i) {
            return run.Exclude && (age[i] == M || educ[i] == M || region[i] == M || sex[i] == M);
        };
        const auto lacks = [&](std::size_t i) { return lacksLayer(i) || lacksLines(i); };
        const auto valid = [&](std::size_t i) { return inLayer(i) && !lacks(i); };
        const TSum layerSum = Sum(valid);
        const bool layerPartial = Any([&](std::size_t i) { return inLayer(i) && lacks(i); });
        // The estimate's base: the whole record set, or the layer when its element narrows the
        // base, without the records that lack data. Those lacking the layer's data leave the
        // base with the layer, before the cell's lines count what they take out.
        const auto inEstBase = [&](std::size_t i) { return (!layer.RestrictsBase || inLayer(i)) && !lacks(i); };
        const TSum estBase = Sum(inEstBase);
        const bool estPartial = Any([&](std::size_t i) {
            return (!layer.RestrictsBase || inLayer(i)) && !lacksLayer(i) && lacksLines(i);
        });

        for (int a = 0; a < 5; ++a)
            for (int e = 0; e < 4; ++e)
                for (int c = 0; c < 5; ++c) {
                    const auto isA = [&](std::size_t i) { return ageOf(i) == a; };
                    const auto isE = [&](std::size_t i) { return CodeIndex(educ[i], 4) == e; };
                    const auto isC = [&](std::size_t i) { return CodeIndex(region[i], 5) == c; };
                    const TSum cell = Sum([&](std::size_t i) { return valid(i) && isA(i) && isE(i) && isC(i); });
                    // Bases of kinds that run along no direction: rows and columns whole.
                    const TSum rowAll = Sum([&](std::size_t i) { return valid(i) && isA(i) && isE(i); });
                    const TSum colAll = Sum([&](std::size_t i) { return valid(i) && isC(i); });
                    // A column percent (and the index) narrows the column base by the outer
                    // row, the row base by the inner row only.
                    const TSum rowInner = Sum([&](std::size_t i) { return valid(i) && isE(i); });
                    const TSum colOuter = Sum([&](std::size_t i) { return valid(i) && isA(i) && isC(i); });
                    for (int k = 0; k < KindCount; ++k) {
                        const std::string what = std::string("age ") + std::to_string(a) + ", education " +
                                                 std::to_string(e) + ", kind " + std::to_string(k) + ", region " +
                                                 std::to_string(c);
                        TExpect x;
                        x.CellN = cell.N;
                        x.CellW = cell.W;
                        x.RowBaseN = rowAll.N;
                        x.RowBaseW = rowAll.W;
                        x.ColBaseN = colAll.N;
                        x.ColBaseW = colAll.W;
                        x.Partial = 0;
                        switch (k) {
                        case CntA:
                            x.Value = cell.N;
                            x.N = x.NW = E;
                            x.LayerBaseN = layerSum.N;
                            x.LayerBaseW = 0; // the count test takes the unweighted sizes
                            break;
                        case CntW:
                            x.Value = cell.W;
                            x.N = x.NW = E;
                            x.LayerBaseW = layerSum.W;
                            break;
                        case PctCol:
                            x.RowBaseN = rowInner.N;
                            x.RowBaseW = rowInner.W;
                            x.ColBaseN = colOuter.N;
                            x.ColBaseW = colOuter.W;
                            x.N = colOuter.N;
                            x.NW = colOuter.W;
                            x.LayerBaseW = layerSum.W;
                            x.Partial = Any([&](std::size_t i) { return inLayer(i) && lacks(i) && isA(i) && isC(i); });
                            x.NotComputable = colOuter.W < Limit;
                            x.Value = x.NotComputable ? M : cell.W / colOuter.W;
                            break;
                        case PctRow:
                            x.N = rowAll.N;
                            x.NW = rowAll.W;
                            x.LayerBaseW = layerSum.W;
                            x.Partial = Any([&](std::size_t i) { return inLayer(i) && lacks(i) && isA(i) && isE(i); });
                            x.NotComputable = rowAll.W < Limit;
                            x.Value = x.NotComputable ? M : cell.W / rowAll.W;
                            break;
                        case PctLayer:
                            x.N = layerSum.N;
                            x.NW = layerSum.W;
                            x.LayerBaseW = layerSum.W;
                            x.Partial = layerPartial;
                            x.Value = cell.W / layerSum.W;
                            break;
                        case Index:
                            x.RowBaseN = rowInner.N;
                            x.RowBaseW = rowInner.W;
                            x.ColBaseN = colOuter.N;
                            x.ColBaseW = colOuter.W;
                            x.N = layerSum.N;
                            x.NW = layerSum.W;
                            x.LayerBaseW = layerSum.W;
                            x.Partial = layerPartial;
                            x.NotComputable = colOuter.W < Limit || rowInner.W < Limit;
                            x.Value = x.NotComputable ? M : layerSum.W * cell.W * 100 / (colOuter.W * rowInner.W);
                            if (x.NotComputable)
                                x.N = x.NW = x.LayerBaseW = 0; // left before they are set
                            break;
                        case Est:
                            x.N = estBase.N;
                            x.NW = estBase.W;
                            x.LayerBaseW = estBase.W;
                            x.Partial = estPartial;
                            x.Value = cell.W / estBase.W * Weight->Population;
                            break;
                        }
                        notComputable += x.NotComputable;
                        const TMURRes& r = table.At(static_cast<std::size_t>(a * 4 + e),
                                                    static_cast<std::size_t>(k * 5 + c));
                        ExpectCell(r, x, what);
                    }
                }
    }
    EXPECT_GT(notComputable, 0) << "no empty base was met";
}

// ---------------------------------------------------------------------------------------
// Summary kinds

// The numeric responses whose values the summary kinds take: the hours (all valid), the hours
// up to 8 (higher hours lie outside its codes and count as missing values), the rating of Beta
// (missing for respondents who do not know the brand, who also lack data for the question).
struct TAnalysed {
    const char* Question;
    const char* Response;
    const char* Column;
    double Lo, Hi;
};
const TAnalysed Analysed[] = {{"tvhours", "hours", "tvhours", 0, 24},
                              {"hours8", "h8", "tvhours", 0, 8},
                              {"betan", "rb", "rate_beta", 1, 5}};

// Mean, variance, standard deviation, sum and share by sex and the analysed response, in
// columns by region, within no layer or within the higher educated (education is missing for
// some); then the same table transposed, with the row variants of the kinds.
TEST_P(CellStatsDemo, SummaryKindsOverNumericResponses)
{
    const TRun run = GetParam();
    const TDynDoubleArr educ = Column("educ"), region = Column("region"), sex = Column("sex");
    std::vector<TDynDoubleArr> values;
    for (const TAnalysed& an : Analysed)
        values.push_back(Column(an.Column));
    ASSERT_TRUE(Any([&](std::size_t i) { return values[1][i] > 8; }));
    ASSERT_TRUE(Any([&](std::size_t i) { return values[2][i] == M; }));

    enum TKind { Mean, Var, StdDev, Sum_, Share, KindCount };
    const TCrossDim colKinds = Stats({&TMUZStatMeanCol::Class(), &TMUZStatVarianceCol::Class(),
                                      &TMUZStatStdDevCol::Class(), &TMUZStatSumCol::Class(),
                                      &TMUZStatShareRow::Class()});
    const TCrossDim rowKinds = Stats({&TMUZStatMeanRow::Class(), &TMUZStatVarianceRow::Class(),
                                      &TMUZStatStdDevRow::Class(), &TMUZStatSumRow::Class(),
                                      &TMUZStatShareCol::Class()});
    const TCrossDim sexDim = Responses("sex"), regionDim = Responses("region");
    TCrossDim analysed;
    for (const TAnalysed& an : Analysed)
        analysed.push_back(WholeResponse(an.Question, an.Response));
    const TCrossDim higher = {Responses("educ")[3]};
    // Respondent 1 alone: bases of one record, of weight 1 without the weight.
    const TCrossDim alone = {Responses("rid1")[0]};
    const TDynDoubleArr respID = Column("respid");
    ASSERT_EQ(Sum([&](std::size_t i) { return respID[i] == 1; }).N, 1);

    for (int layerCase : {0, 1, 2}) {
        const bool withLayer = layerCase == 1;
        SCOPED_TRACE(layerCase == 0 ? "no layer" : withLayer ? "within the higher educated" : "respondent 1 alone");
        const std::vector<TMURResElem*> layer =
            layerCase == 0 ? std::vector<TMURResElem*>{} : withLayer ? higher : alone;
        TCrossTable byCols = Compute({sexDim, analysed}, {colKinds, regionDim}, layer);
        TCrossTable byRows = Compute({regionDim}, {rowKinds, sexDim, analysed}, layer);
        const auto inLayer = [&](std::size_t i) {
            return layerCase == 0 || (withLayer ? educ[i] == 4 : respID[i] == 1);
        };
        int oneRecordCells = 0;

        for (int s = 0; s < 2; ++s)
            for (int h = 0; h < 3; ++h)
                for (int c = 0; c < 5; ++c)
                    for (int k = 0; k < KindCount; ++k) {
                        const TAnalysed& an = Analysed[h];
                        const TDynDoubleArr& x = values[static_cast<std::size_t>(h)];
                        const auto hasValue = [&](std::size_t i) { return x[i] != M && x[i] >= an.Lo && x[i] <= an.Hi; };
                        // A share does not narrow by the analysed response, so that its missing
                        // data do not count; the other kinds do.
                        const auto lacks = [&](std::size_t i) {
                            return run.Exclude && ((withLayer && educ[i] == M) || region[i] == M || sex[i] == M ||
                                                   (k != Share && x[i] == M));
                        };
                        const auto isS = [&](std::size_t i) { return CodeIndex(sex[i], 2) == s; };
                        const auto isC = [&](std::size_t i) { return CodeIndex(region[i], 5) == c; };
                        const auto inBase = [&](std::size_t i) { return inLayer(i) && !lacks(i) && isS(i) && isC(i); };
                        double n = 0, nw = 0, sumX = 0, sumX2 = 0, sumOther = 0;
                        bool partial = false;
                        for (std::size_t i = 0; i < Records; ++i) {
                            if (inLayer(i) && isS(i) && isC(i) && lacks(i))
                                partial = true;
                            if (inLayer(i) && !lacks(i) && isS(i) && hasValue(i))
                                sumOther += x[i] * W[i];
                            if (!inBase(i))
                                continue;
                            if (!hasValue(i)) {
                                partial = true;
                                continue;
                            }
                            n += 1;
                            nw += W[i];
                            sumX += x[i] * W[i];
                            sumX2 += x[i] * x[i] * W[i];
                        }
                        oneRecordCells += n == 1;
                        TExpect ex;
                        ex.Partial = partial;
                        ex.LayerBaseW = 0; // no count test on a summary

                        const bool small = k == Mean ? nw < Limit : nw < 1 + Limit;
                        ex.Variance = nw >= 1 + Limit ? std::max(0.0, (sumX2 - sumX * sumX / nw) / (nw - 1)) : M;
                        if (small) {
                            ex.NotComputable = true;
                            ex.Value = M;
                            ex.N = ex.NW = 0;
                        } else {
                            ex.N = n;
                            ex.NW = nw;
                            switch (k) {
                            case Mean: ex.Value = sumX / nw; break;
                            case Var: ex.Value = ex.Variance; break;
                            case StdDev: ex.Value = std::sqrt(ex.Variance); break;
                            case Sum_: ex.Value = sumX; break;
                            case Share:
                                ex.NotComputable = sumOther < Limit;
                                ex.Value = ex.NotComputable ? M : sumX / sumOther;
                                break;
                            }
                        }
                        const std::string what = std::string("sex ") + std::to_string(s) + ", " + an.Question +
                                                 ", kind " + std::to_string(k) + ", region " + std::to_string(c);
                        {
                            TExpect colEx = ex;
                            if (!small)
                                colEx.ColBaseN = n, colEx.ColBaseW = nw;
                            ExpectCell(byCols.At(static_cast<std::size_t>(s * 3 + h), static_cast<std::size_t>(k * 5 + c)),
                                       colEx, what + ", along columns");
                        }
                        {
                            TExpect rowEx = ex;
                            if (!small)
                                rowEx.RowBaseN = n, rowEx.RowBaseW = nw;
                            ExpectCell(byRows.At(static_cast<std::size_t>(c), static_cast<std::size_t>((k * 2 + s) * 3 + h)),
                                       rowEx, what + ", along rows");
                        }
                    }
        if (layerCase == 2) {
            EXPECT_GT(oneRecordCells, 0);
        }
    }
}

// A column percent whose innermost row is a response asking for it shows the column mean of
// the response's values (a row percent likewise the row mean); a percentage along the other
// direction stays a percentage.
TEST_P(CellStatsDemo, PercentagesOnAResponseThatAsksForTheMean)
{
    const TDynDoubleArr hours = Column("tvhours"), region = Column("region"), sex = Column("sex");
    const TCrossDim stats = Stats({&TMUZStatPctCol::Class(), &TMUZStatPctRow::Class()});
    const TCrossDim sexDim = Responses("sex"), regionDim = Responses("region");
    const TCrossDim subst = {WholeResponse("hourss", "hs")};
    TCrossTable byCols = Compute({sexDim, subst}, {stats, regionDim}, {});
    TCrossTable byRows = Compute({regionDim}, {stats, sexDim, subst}, {});
    for (int s = 0; s < 2; ++s)
        for (int c = 0; c < 5; ++c) {
            const std::string what = "sex " + std::to_string(s) + ", region " + std::to_string(c);
            double n = 0, nw = 0, sumX = 0;
            for (std::size_t i = 0; i < Records; ++i)
                if (CodeIndex(sex[i], 2) == s && CodeIndex(region[i], 5) == c && hours[i] != M && hours[i] >= 0 &&
                    hours[i] <= 24) {
                    n += 1;
                    nw += W[i];
                    sumX += hours[i] * W[i];
                }
            TExpect mean;
            mean.Value = sumX / nw;
            mean.N = n;
            mean.NW = nw;
            TMURRes& colMean = byCols.At(static_cast<std::size_t>(s), static_cast<std::size_t>(c));
            ASSERT_NE(colMean.Stat, nullptr);
            EXPECT_TRUE(colMean.OwnsStat());
            EXPECT_EQ(std::string(colMean.Stat->GetID()), "meanCol") << what;
            ExpectCell(colMean, mean, what + ", column percent");
            TMURRes& rowMean = byRows.At(static_cast<std::size_t>(c), static_cast<std::size_t>(2 + s));
            ASSERT_NE(rowMean.Stat, nullptr);
            EXPECT_EQ(std::string(rowMean.Stat->GetID()), "meanRow") << what;
            ExpectCell(rowMean, mean, what + ", row percent");
            for (TMURRes* pct : {&byCols.At(static_cast<std::size_t>(s), static_cast<std::size_t>(5 + c)),
                                 &byRows.At(static_cast<std::size_t>(c), static_cast<std::size_t>(s))}) {
                EXPECT_FALSE(pct->OwnsStat()) << what;
                EXPECT_TRUE(pct->Stat && pct->Stat->IsPct()) << what;
            }
        }
}

// A numeric response listed by its values: one line per value found in the data (within the
// response's codes); a summary on the line of the first value takes all the response's values,
// on the other lines it does not apply.
TEST_P(CellStatsDemo, ValueItemsOfANumericResponse)
{
    const TDynDoubleArr hours = Column("tvhours"), region = Column("region");
    std::set<double> distinct;
    for (double v : hours)
        if (v != M && v >= 0 && v <= 8)
            distinct.insert(v);
    ASSERT_GT(distinct.size(), 3u);
    const std::vector<double> values(distinct.begin(), distinct.end());
    const TCrossDim items = Responses("hours8");
    ASSERT_EQ(items.size(), values.size());
    for (std::size_t v = 0; v < items.size(); ++v) {
        auto* code = dynamic_cast<TMURResVarValCode*>(items[v]);
        ASSERT_NE(code, nullptr);
        EXPECT_EQ(code->Code, values[v]);
    }
    enum TKind { CntW, PctCol, MeanCol, KindCount };
    const TCrossDim stats = Stats({&TMUZStatCntW::Class(), &TMUZStatPctCol::Class(), &TMUZStatMeanCol::Class()});
    const TCrossDim regionDim = Responses("region");
    TCrossTable table = Compute({items}, {stats, regionDim}, {});
    for (std::size_t v = 0; v < values.size(); ++v)
        for (int c = 0; c < 5; ++c) {
            const auto isC = [&](std::size_t i) { return CodeIndex(region[i], 5) == c; };
            const TSum cell = Sum([&](std::size_t i) { return isC(i) && hours[i] == values[v]; });
            const TSum col = Sum(isC);
            double n = 0, nw = 0, sumX = 0;
            for (std::size_t i = 0; i < Records; ++i)
                if (isC(i) && hours[i] != M && hours[i] >= 0 && hours[i] <= 8) {
                    n += 1;
                    nw += W[i];
                    sumX += hours[i] * W[i];
                }
            for (int k = 0; k < KindCount; ++k) {
                TExpect x;
                switch (k) {
                case CntW: x.Value = cell.W; break;
                case PctCol: x.Value = cell.W / col.W; x.N = col.N; x.NW = col.W; break;
                case MeanCol:
                    if (v == 0) {
                        x.Value = sumX / nw;
                        x.N = n;
                        x.NW = nw;
                    } else {
                        x.NotApplicable = true;
                        x.Value = E;
                    }
                    break;
                }
                ExpectCell(table.At(v, static_cast<std::size_t>(k * 5 + c)), x,
                           "hours " + std::to_string(values[v]) + ", kind " + std::to_string(k) + ", region " +
                               std::to_string(c));
            }
        }
}

// ---------------------------------------------------------------------------------------
// A multi-answer question

// The titles named spontaneously (up to three per respondent, in three columns) by sex: a
// respondent counts for every title named; the column base holds everyone who named one (or
// everyone, with missing values kept); a mean over a response of several columns takes no
// values.
TEST_P(CellStatsDemo, MultiAnswerQuestion)
{
    const TRun run = GetParam();
    const TDynDoubleArr sex = Column("sex");
    const std::vector<TDynDoubleArr> spo = {Column("spo_1"), Column("spo_2"), Column("spo_3")};
    const auto names = [&](std::size_t i, int t) {
        for (const TDynDoubleArr& col : spo)
            if (col[i] == t + 1)
                return true;
        return false;
    };
    const auto namesNone = [&](std::size_t i) { return spo[0][i] == M && spo[1][i] == M && spo[2][i] == M; };
    ASSERT_TRUE(Any(namesNone));
    ASSERT_TRUE(Any([&](std::size_t i) { return spo[2][i] != M; }));

    enum TKind { CntW, CntA, PctCol, PctRow, MeanCol, KindCount };
    const TCrossDim stats = Stats({&TMUZStatCntW::Class(), &TMUZStatCntA::Class(), &TMUZStatPctCol::Class(),
                                   &TMUZStatPctRow::Class(), &TMUZStatMeanCol::Class()});
    const TCrossDim titles = Responses("spont"), sexDim = Responses("sex");
    ASSERT_EQ(titles.size(), 6u);
    TCrossTable table = Compute({titles}, {stats, sexDim}, {});

    const auto lacks = [&](std::size_t i) { return run.Exclude && namesNone(i); };
    double sumOfColPcts[2] = {0, 0};
    for (int t = 0; t < 6; ++t)
        for (int s = 0; s < 2; ++s) {
            const auto isS = [&](std::size_t i) { return CodeIndex(sex[i], 2) == s; };
            const TSum cell = Sum([&](std::size_t i) { return names(i, t) && isS(i); });
            const TSum row = Sum([&](std::size_t i) { return names(i, t); });
            const TSum col = Sum([&](std::size_t i) { return !lacks(i) && isS(i); });
            const bool colPartial = Any([&](std::size_t i) { return lacks(i) && isS(i); });
            for (int k = 0; k < KindCount; ++k) {
                const std::string what =
                    "title " + std::to_string(t + 1) + ", kind " + std::to_string(k) + ", sex " + std::to_string(s);
                TExpect x;
                x.CellN = cell.N;
                x.CellW = cell.W;
                x.RowBaseW = row.W;
                x.ColBaseW = col.W;
                x.Partial = 0;
                switch (k) {
                case CntW: x.Value = cell.W; break;
                case CntA: x.Value = cell.N; break;
                case PctCol:
                    x.Value = cell.W / col.W;
                    x.N = col.N;
                    x.NW = col.W;
                    x.Partial = colPartial;
                    sumOfColPcts[s] += x.Value;
                    break;
                case PctRow:
                    x.Value = cell.W / row.W;
                    x.N = row.N;
                    x.NW = row.W;
                    break;
                case MeanCol:
                    // The first title heads the responses' column group, whose values come from
                    // three columns: none; the others head no group.
                    x = TExpect{};
                    x.NotComputable = t == 0;
                    x.NotApplicable = t != 0;
                    x.Value = t == 0 ? M : E;
                    x.N = x.NW = 0;
                    break;
                }
                ExpectCell(table.At(static_cast<std::size_t>(t), static_cast<std::size_t>(k * 2 + s)), x, what);
            }
        }
    // Respondents name up to three titles: the column percents add up to more than 1.
    EXPECT_GT(sumOfColPcts[0], 1.0);
    EXPECT_GT(sumOfColPcts[1], 1.0);
}

// ---------------------------------------------------------------------------------------
// The brand-rating grid

// Brands within education in the rows and ratings in the columns, the brands and ratings split
// from the grid question: each cell takes the respondents of the education who give the brand
// that rating; both percentages are shares of the education's raters of the brand (of everyone
// of the education, with missing values kept); a row mean on the first rating is the brand's
// mean rating. Within no layer and within the women.
TEST_P(CellStatsDemo, BrandRatingGrid)
{
    const TRun run = GetParam();
    const TDynDoubleArr sex = Column("sex");
    const std::vector<TDynDoubleArr> rating = {Column("rate_alfa"), Column("rate_beta"), Column("rate_gamma")};

    auto brands = std::make_unique<TMURParDefQuestions>(Survey);
    brands->Questions = {Survey->Data()->FindQuestion("brands", false)};
    ASSERT_TRUE(brands->SetSplitResponseAxes(true));
    std::unique_ptr<TMURPar> scores(brands->CreateAxisPar(1));
    ASSERT_NE(scores, nullptr);
    TCrossDim brandDim, scoreDim;
    for (int i = 0; i < brands->GetCount(); ++i)
        brandDim.push_back(Elems.Keep(brands->CreateResElemAt(i)));
    for (int i = 0; i < scores->GetCount(); ++i)
        scoreDim.push_back(Elems.Keep(scores->CreateResElemAt(i)));
    ASSERT_EQ(brandDim.size(), 3u);
    ASSERT_EQ(scoreDim.size(), 5u);
    enum TKind { CntW, PctCol, PctRow, MeanRow, KindCount };
    const TCrossDim stats = Stats(
        {&TMUZStatCntW::Class(), &TMUZStatPctCol::Class(), &TMUZStatPctRow::Class(), &TMUZStatMeanRow::Class()});
    const TCrossDim women = {Responses("sex")[1]};
    const TCrossDim educDim = Responses("educ");
    const TDynDoubleArr educ = Column("educ");

    for (bool withLayer : {false, true}) {
        SCOPED_TRACE(withLayer ? "within the women" : "no layer");
        TCrossTable table =
            Compute({educDim, brandDim}, {stats, scoreDim}, withLayer ? women : std::vector<TMURResElem*>{});
        const auto inLayer = [&](std::size_t i) { return !withLayer || sex[i] == 2; };
        for (int ed = 0; ed < 4; ++ed)
            for (int b = 0; b < 3; ++b) {
                const TDynDoubleArr& x = rating[static_cast<std::size_t>(b)];
                const auto isE = [&](std::size_t i) { return CodeIndex(educ[i], 4) == ed; };
                // A respondent who does not know the brand lacks data for the brand's cells, as
                // one who did not give the education.
                const auto lacks = [&](std::size_t i) { return run.Exclude && (x[i] == M || educ[i] == M); };
                const TSum all = Sum([&](std::size_t i) { return inLayer(i) && !lacks(i); });
                const TSum line = Sum([&](std::size_t i) { return inLayer(i) && isE(i) && !lacks(i); });
                const bool linePartial = Any([&](std::size_t i) { return inLayer(i) && isE(i) && lacks(i); });
                double sumX = 0, sumX2 = 0;
                TSum rated;
                bool meanPartial = false;
                for (std::size_t i = 0; i < Records; ++i) {
                    if (!inLayer(i) || !isE(i))
                        continue;
                    if (lacks(i) || x[i] == M) {
                        meanPartial = true;
                        continue;
                    }
                    rated.N += 1;
                    rated.W += W[i];
                    sumX += x[i] * W[i];
                    sumX2 += x[i] * x[i] * W[i];
                }
                for (int r = 0; r < 5; ++r) {
                    const TSum cell = Sum([&](std::size_t i) { return inLayer(i) && isE(i) && x[i] == r + 1; });
                    // The brand and the rating together select the respondents giving the rating
                    // whatever their education.
                    const TSum givers = Sum([&](std::size_t i) { return inLayer(i) && x[i] == r + 1 && !lacks(i); });
                    for (int k = 0; k < KindCount; ++k) {
                        const std::string what = "education " + std::to_string(ed) + ", brand " + std::to_string(b) +
                                                 ", kind " + std::to_string(k) + ", rating " + std::to_string(r + 1);
                        TExpect e;
                        e.CellW = cell.W;
                        e.CellN = cell.N;
                        e.Partial = 0;
                        switch (k) {
                        case CntW:
                            e.Value = cell.W;
                            e.LayerBaseW = all.W;
                            e.RowBaseW = line.W;
                            e.ColBaseW = all.W;
                            break;
                        case PctCol:
                            e.Value = cell.W / line.W;
                            e.N = line.N;
                            e.NW = line.W;
                            e.ColBaseW = line.W;
                            e.RowBaseW = givers.W;
                            e.Partial = linePartial;
                            break;
                        case PctRow:
                            e.Value = cell.W / line.W;
                            e.N = line.N;
                            e.NW = line.W;
                            e.RowBaseW = line.W;
                            e.ColBaseW = givers.W;
                            e.Partial = linePartial;
                            break;
                        case MeanRow:
                            e = TExpect{};
                            if (r == 0) {
                                // The first rating heads the grid response's column group.
                                e.Value = sumX / rated.W;
                                e.N = rated.N;
                                e.NW = rated.W;
                                e.RowBaseW = rated.W;
                                e.Variance = (sumX2 - sumX * sumX / rated.W) / (rated.W - 1);
                                e.Partial = meanPartial;
                            } else {
                                e.NotApplicable = true;
                                e.Value = E;
                            }
                            break;
                        }
                        ExpectCell(table.At(static_cast<std::size_t>(ed * 3 + b), static_cast<std::size_t>(k * 5 + r)),
                                   e, what);
                    }
                }
            }
    }
}

// ---------------------------------------------------------------------------------------
// The viewing panel

// Tables over the panel's records (one per respondent and quarter-hour viewed): each record
// takes its respondent's sex, region, hours and weight; the station and minutes are its own.
// Then respondents by the stations they viewed: a respondent counts for every station among
// its records and lacks data without any record; the minutes, a panel column, give a
// respondent no value.
TEST_P(CellStatsDemo, ViewingPanelAndRespondentsByPanelAnswers)
{
    const TRun run = GetParam();
    TMUBRecset* panel = Survey->RecsetList()[1];
    const std::size_t records = static_cast<std::size_t>(panel->GetRecCount());
    ASSERT_GT(records, 0u);
    auto panelColumn = [&](const char* name) {
        TDynDoubleArr v(records);
        panel->ReadColumn(name, v);
        return v;
    };
    const TDynDoubleArr panelResp = panelColumn("respid"), station = panelColumn("tvst"), minutes = panelColumn("tvmin");
    const TDynDoubleArr respID = Column("respid"), sex = Column("sex"), region = Column("region"),
                        hours = Column("tvhours");
    std::map<double, std::size_t> byID;
    for (std::size_t i = 0; i < Records; ++i)
        byID[respID[i]] = i;
    std::vector<std::size_t> respOf(records);
    std::vector<std::vector<std::size_t>> recordsOf(Records);
    for (std::size_t j = 0; j < records; ++j) {
        ASSERT_EQ(byID.count(panelResp[j]), 1u);
        respOf[j] = byID[panelResp[j]];
        recordsOf[respOf[j]].push_back(j);
    }
    const auto viewedNothing = [&](std::size_t i) { return recordsOf[i].empty(); };
    ASSERT_TRUE(Any(viewedNothing));
    // The weight of a panel record is its respondent's, scaled so that the positive weights
    // of the panel average 1.
    std::vector<double> panelW(records);
    double positive = 0, total = 0;
    for (std::size_t j = 0; j < records; ++j) {
        panelW[j] = W[respOf[j]];
        if (panelW[j] > 0) {
            positive += 1;
            total += panelW[j];
        }
    }
    if (Weight->IsWeighting())
        for (double& w : panelW)
            w = w * positive / total;
    const auto panelSum = [&](const std::function<bool(std::size_t)>& pick) {
        TSum s;
        for (std::size_t j = 0; j < records; ++j)
            if (pick(j)) {
                s.N += 1;
                s.W += panelW[j];
            }
        return s;
    };

    TMURDataBasedOn onPanel(panel);
    const TCrossDim sexDim = Responses("sex"), regionDim = Responses("region"), stations = Responses("station");
    ASSERT_EQ(stations.size(), 6u);
    {
        SCOPED_TRACE("counts and percentages over the panel");
        enum TKind { CntA, CntW, PctCol, PctRow, PctLayer, KindCount };
        const TCrossDim stats = Stats({&TMUZStatCntA::Class(), &TMUZStatCntW::Class(), &TMUZStatPctCol::Class(),
                                       &TMUZStatPctRow::Class(), &TMUZStatPctLayer::Class()});
        TCrossTable table = Compute({sexDim, regionDim}, {stats, stations}, {}, &onPanel);
        const TSum all = panelSum([](std::size_t) { return true; });
        for (int s = 0; s < 2; ++s)
            for (int c = 0; c < 5; ++c)
                for (int t = 0; t < 6; ++t) {
                    const auto isS = [&](std::size_t j) { return CodeIndex(sex[respOf[j]], 2) == s; };
                    const auto isC = [&](std::size_t j) { return CodeIndex(region[respOf[j]], 5) == c; };
                    const auto isT = [&](std::size_t j) { return CodeIndex(station[j], 6) == t; };
                    const TSum cell = panelSum([&](std::size_t j) { return isS(j) && isC(j) && isT(j); });
                    const TSum row = panelSum([&](std::size_t j) { return isS(j) && isC(j); });
                    const TSum colOuter = panelSum([&](std::size_t j) { return isS(j) && isT(j); });
                    for (int k = 0; k < KindCount; ++k) {
                        TExpect x;
                        x.CellN = cell.N;
                        x.CellW = cell.W;
                        x.Partial = 0;
                        switch (k) {
                        case CntA: x.Value = cell.N; x.LayerBaseN = all.N; break;
                        case CntW: x.Value = cell.W; x.LayerBaseW = all.W; break;
                        case PctCol: x.Value = cell.W / colOuter.W; x.N = colOuter.N; x.NW = colOuter.W; break;
                        case PctRow: x.Value = cell.W / row.W; x.N = row.N; x.NW = row.W; break;
                        case PctLayer: x.Value = cell.W / all.W; x.N = all.N; x.NW = all.W; break;
                        }
                        ExpectCell(table.At(static_cast<std::size_t>(s * 5 + c), static_cast<std::size_t>(k * 6 + t)), x,
                                   "sex " + std::to_string(s) + ", region " + std::to_string(c) + ", kind " +
                                       std::to_string(k) + ", station " + std::to_string(t + 1));
                    }
                }
    }
    {
        SCOPED_TRACE("means over the panel");
        const TCrossDim stats = Stats({&TMUZStatMeanCol::Class(), &TMUZStatSumCol::Class()});
        const TCrossDim analysed = {WholeResponse("tvhours", "hours"), WholeResponse("minutes", "min")};
        TCrossTable table = Compute({sexDim, analysed}, {stats, stations}, {}, &onPanel);
        for (int s = 0; s < 2; ++s)
            for (int h = 0; h < 2; ++h)
                for (int t = 0; t < 6; ++t) {
                    double n = 0, nw = 0, sumX = 0;
                    for (std::size_t j = 0; j < records; ++j) {
                        if (CodeIndex(sex[respOf[j]], 2) != s || CodeIndex(station[j], 6) != t)
                            continue;
                        const double x = h == 0 ? hours[respOf[j]] : minutes[j];
                        if (x == M || x < 0 || x > (h == 0 ? 24 : 15))
                            continue;
                        const double w = panelW[j];
                        n += 1;
                        nw += w;
                        sumX += x * w;
                    }
                    for (int k = 0; k < 2; ++k) {
                        TExpect x;
                        x.N = n;
                        x.NW = nw;
                        x.Value = k == 0 ? sumX / nw : sumX;
                        ExpectCell(table.At(static_cast<std::size_t>(s * 2 + h), static_cast<std::size_t>(k * 6 + t)), x,
                                   "sex " + std::to_string(s) + ", analysed " + std::to_string(h) + ", kind " +
                                       std::to_string(k) + ", station " + std::to_string(t + 1));
                    }
                }
    }
    {
        SCOPED_TRACE("respondents by the stations they viewed");
        const TCrossDim stats = Stats({&TMUZStatCntW::Class(), &TMUZStatPctCol::Class(), &TMUZStatMeanCol::Class()});
        TMURResElem* minutesElem = WholeResponse("minutes", "min");
        TCrossTable table = Compute({stations}, {stats, sexDim}, {});
        TCrossTable means = Compute({sexDim, {minutesElem}}, {stats}, {});
        const auto lacks = [&](std::size_t i) { return run.Exclude && viewedNothing(i); };
        for (int t = 0; t < 6; ++t)
            for (int s = 0; s < 2; ++s) {
                const auto isS = [&](std::size_t i) { return CodeIndex(sex[i], 2) == s; };
                const auto viewed = [&](std::size_t i) {
                    for (std::size_t j : recordsOf[i])
                        if (station[j] == t + 1)
                            return true;
                    return false;
                };
                const TSum cell = Sum([&](std::size_t i) { return viewed(i) && isS(i); });
                const TSum col = Sum([&](std::size_t i) { return !lacks(i) && isS(i); });
                const std::string what = "station " + std::to_string(t + 1) + ", sex " + std::to_string(s);
                TExpect cnt;
                cnt.Value = cell.W;
                cnt.Partial = 0;
                ExpectCell(table.At(static_cast<std::size_t>(t), static_cast<std::size_t>(s)), cnt, what + ", count");
                TExpect pct;
                pct.Value = cell.W / col.W;
                pct.N = col.N;
                pct.NW = col.W;
                pct.Partial = Any([&](std::size_t i) { return lacks(i) && isS(i); });
                ExpectCell(table.At(static_cast<std::size_t>(t), static_cast<std::size_t>(2 + s)), pct,
                           what + ", column percent");
            }
        for (int s = 0; s < 2; ++s) {
            TExpect none;
            none.NotComputable = true;
            none.Value = M;
            ExpectCell(means.At(static_cast<std::size_t>(s), 2), none, "mean of a panel column for respondents");
        }
    }
}

// ---------------------------------------------------------------------------------------
// Total lines and base options

// Education in the rows and region in the columns, each followed by its total line, and base
// options: a kind that runs along the total line's direction shows the unweighted base there;
// base options 1 and 2 show the unweighted and weighted base of the value, 3 the value.
TEST_P(CellStatsDemo, TotalLinesAndBaseOptions)
{
    const TRun run = GetParam();
    const TDynDoubleArr educ = Column("educ"), region = Column("region");
    enum TKind { CntW, PctCol, PctRow, Index, MeanCol, MeanRow, KindCount };
    const TCrossDim stats =
        Stats({&TMUZStatCntW::Class(), &TMUZStatPctCol::Class(), &TMUZStatPctRow::Class(), &TMUZStatIndex::Class(),
               &TMUZStatMeanCol::Class(), &TMUZStatMeanRow::Class()});
    TCrossDim educDim = Responses("educn"), regionDim = Responses("region");
    auto rowTotal = std::make_unique<TMURResMargins>(Survey);
    auto colTotal = std::make_unique<TMURResMargins>(Survey);
    educDim.push_back(rowTotal.get());
    regionDim.push_back(colTotal.get());
    TCrossDim bases;
    std::vector<std::unique_ptr<TMURResElem>> baseElems;
    for (std::uint8_t opt = MURBaseOpt_Result; opt <= MURBaseOpt_Recset; ++opt) {
        baseElems.push_back(std::make_unique<TMURResBase>(Survey, opt, opt, nullptr));
        bases.push_back(baseElems.back().get());
    }
    TCrossTable table = Compute({educDim}, {bases, stats, regionDim}, {});

    for (int e = 0; e < 5; ++e)
        for (int o = 0; o < 4; ++o)
            for (int k = 0; k < KindCount; ++k)
                for (int c = 0; c < 6; ++c) {
                    // A total line is no response: the records missing its question stay.
                    const auto lacks = [&](std::size_t i) {
                        return run.Exclude && ((e != 4 && educ[i] == M) || (c != 5 && region[i] == M));
                    };
                    // The total lines select every record.
                    const auto isE = [&](std::size_t i) { return e == 4 || CodeIndex(educ[i], 4) == e; };
                    const auto isC = [&](std::size_t i) { return c == 5 || CodeIndex(region[i], 5) == c; };
                    const bool rowMargins = e == 4, colMargins = c == 5;
                    const TSum cell = Sum([&](std::size_t i) { return !lacks(i) && isE(i) && isC(i); });
                    const TSum row = Sum([&](std::size_t i) { return !lacks(i) && isE(i); });
                    const TSum col = Sum([&](std::size_t i) { return !lacks(i) && isC(i); });
                    const TSum all = Sum([&](std::size_t i) { return !lacks(i); });
                    // The weighted mean of a question's codes over the records picked.
                    const auto meanOf = [&](const TDynDoubleArr& codes, int count,
                                            const std::function<bool(std::size_t)>& pick, double& n, double& nw) {
                        double sumX = 0;
                        n = nw = 0;
                        for (std::size_t i = 0; i < Records; ++i)
                            if (pick(i) && CodeIndex(codes[i], count) >= 0) {
                                n += 1;
                                nw += W[i];
                                sumX += codes[i] * W[i];
                            }
                        return sumX / nw;
                    };
                    const bool alongCols = k == PctCol || k == Index || k == MeanCol;
                    const bool alongRows = k == PctRow || k == Index || k == MeanRow;
                    const bool showsN = (rowMargins && alongCols) || (colMargins && alongRows);
                    double value = NAN, n = NAN, nw = NAN;
                    bool notApplicable = false, notComputable = false;
                    switch (k) {
                    case CntW: value = cell.W; n = nw = E; break;
                    case PctCol: value = cell.W / col.W; n = col.N; nw = col.W; break;
                    case PctRow: value = cell.W / row.W; n = row.N; nw = row.W; break;
                    case Index:
                        value = all.W * cell.W * 100 / (col.W * row.W);
                        n = all.N;
                        nw = all.W;
                        if (rowMargins)
                            n = col.N, nw = col.W;
                        else if (colMargins)
                            n = row.N, nw = row.W;
                        break;
                    // A summary kind on the line of a question's first response (which heads
                    // the question's column group) takes the values of the question's column:
                    // the codes of the education on the interval scale; none of the region,
                    // whose nominal scale gives its responses no mean. On the other responses
                    // it does not apply; on the total line of its direction it shows the base.
                    case MeanCol:
                        if (e == 0)
                            value = meanOf(educ, 4, [&](std::size_t i) { return !lacks(i) && isC(i); }, n, nw);
                        else if (rowMargins)
                            n = col.N, nw = col.W;
                        else
                            notApplicable = true, n = nw = 0;
                        break;
                    case MeanRow:
                        if (c == 0)
                            notComputable = true, n = nw = 0;
                        else if (colMargins)
                            n = row.N, nw = row.W;
                        else
                            notApplicable = true, n = nw = 0;
                        break;
                    }
                    TExpect x;
                    x.N = n;
                    x.NW = nw;
                    x.NotApplicable = notApplicable;
                    // Without a value, base options 1 and 2 still show the base; option 3 shows
                    // the value's marker without the flag.
                    x.NotComputable = notComputable && o == MURBaseOpt_Result;
                    if (notApplicable)
                        x.Value = E;
                    else if (notComputable && (o == MURBaseOpt_Result || o == MURBaseOpt_Recset))
                        x.Value = M;
                    else if (o == MURBaseOpt_BaseA)
                        x.Value = n;
                    else if (o == MURBaseOpt_BaseW)
                        x.Value = nw;
                    else if (showsN)
                        x.Value = n;
                    else
                        x.Value = value;
                    const TMURRes& r = table.At(static_cast<std::size_t>(e), static_cast<std::size_t>((o * KindCount + k) * 6 + c));
                    ExpectCell(r, x,
                               "education " + std::to_string(e) + ", base option " + std::to_string(o) + ", kind " +
                                   std::to_string(k) + ", region " + std::to_string(c));
                    EXPECT_EQ(r.ShowsBase(), o != 0 || showsN);
                }
}

INSTANTIATE_TEST_SUITE_P(Runs, CellStatsDemo,
                         ::testing::Values(TRun{"wpop", true, false}, TRun{"wpop", true, true},
                                           TRun{"wpop", false, false}, TRun{"wpop", false, true},
                                           TRun{"off", true, false}, TRun{"off", false, true}),
                         [](const ::testing::TestParamInfo<TRun>& info) { return RunName(info.param); });

} // namespace
