// The statistics of table cells on the demo survey, computed through the result manager (cell
// by cell, and with the sums of the whole table worked out beforehand), against a direct pass
// over the decoded columns: counts, percentages, the index and the estimate with their bases;
// means, variances, standard deviations, sums and shares of numeric responses whose values are
// missing or lie outside the response's codes; a multi-answer question; the brand-rating grid.
// Each with and without the weight, with missing values left out or kept, with and without a
// layer.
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

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr double M = MUZMissingValue;
constexpr double E = MUZEmptyValue;
constexpr double Limit = 1e-8;

// Questions added to the demo survey over columns it already has: the titles named
// spontaneously (three columns, one title code each), the hours of television up to 8 (higher
// hours lie outside the response's codes), the rating of brand Beta as a number (missing when
// the brand is unknown), and the sex once more with responses that narrow the estimate's base.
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
    "  def question id = sexe; name = \"Sex (base)\";\r\n"
    "    def responseList column = sex; attr = estIndependent;\r\n"
    "      def response id = m; name = \"m\"; code = 1; end;\r\n"
    "      def response id = f; name = \"f\"; code = 2; end;\r\n"
    "    end;\r\n"
    "  end;\r\n";

TSurveyFileData ExtendedDemoData()
{
    TSurveyFileData data = DemoSurveyData(1500, 1300);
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
        ASSERT_EQ(Records, 2800u);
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
                        const std::vector<TMURResElem*>& layers)
    {
        TCrossTable table = LayOutCrossTable(Survey, Weight, BasedOn.get(), rows, cols, layers);
        TMURResManager manager(Survey, BasedOn.get());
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
        bool Women, RestrictsBase;
    };
    const TLayer layers[] = {{"no layer", {}, false, false},
                             {"women", women, true, false},
                             {"women, narrowing the estimate's base", baseWomen, true, true}};
    for (const TLayer& layer : layers) {
        SCOPED_TRACE(layer.Name);
        TCrossTable table = Compute({ageDim, educDim}, {stats, regionDim}, layer.Elems);
        const auto inLayer = [&](std::size_t i) { return !layer.Women || sex[i] == 2; };
        // A record lacks data when it misses the age, education or region (the sex is never
        // missing); such records leave every base when missing values are left out.
        const auto lacks = [&](std::size_t i) {
            return run.Exclude && (age[i] == M || educ[i] == M || region[i] == M || sex[i] == M);
        };
        const auto valid = [&](std::size_t i) { return inLayer(i) && !lacks(i); };
        const TSum layerSum = Sum(valid);
        const bool layerPartial = Any([&](std::size_t i) { return inLayer(i) && lacks(i); });
        // The estimate's base: the whole record set, or the layer when its element narrows the
        // base, without the records that lack data.
        const auto inEstBase = [&](std::size_t i) { return (!layer.RestrictsBase || inLayer(i)) && !lacks(i); };
        const TSum estBase = Sum(inEstBase);
        const bool estPartial = Any([&](std::size_t i) { return (!layer.RestrictsBase || inLayer(i)) && lacks(i); });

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
                        const TMURRes& r = table.At(static_cast<std::size_t>(a * 4 + e),
                                                    static_cast<std::size_t>(k * 5 + c));
                        ExpectCell(r, x, what);
                    }
                }
    }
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

    for (bool withLayer : {false, true}) {
        SCOPED_TRACE(withLayer ? "within the higher educated" : "no layer");
        const std::vector<TMURResElem*> layer = withLayer ? higher : std::vector<TMURResElem*>{};
        TCrossTable byCols = Compute({sexDim, analysed}, {colKinds, regionDim}, layer);
        TCrossTable byRows = Compute({regionDim}, {rowKinds, sexDim, analysed}, layer);
        const auto inLayer = [&](std::size_t i) { return !withLayer || educ[i] == 4; };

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
                        TExpect ex;
                        ex.Partial = partial;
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

// Brands in the rows and ratings in the columns, split from the grid question: each cell takes
// the respondents who give the brand that rating; both percentages are shares of the brand's
// raters (of everyone in the layer, with missing values kept); a row mean on the first rating
// is the brand's mean rating. Within no layer and within the women.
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

    for (bool withLayer : {false, true}) {
        SCOPED_TRACE(withLayer ? "within the women" : "no layer");
        TCrossTable table =
            Compute({brandDim}, {stats, scoreDim}, withLayer ? women : std::vector<TMURResElem*>{});
        const auto inLayer = [&](std::size_t i) { return !withLayer || sex[i] == 2; };
        for (int b = 0; b < 3; ++b) {
            const TDynDoubleArr& x = rating[static_cast<std::size_t>(b)];
            // A respondent who does not know the brand lacks data for the brand's cells.
            const auto lacks = [&](std::size_t i) { return run.Exclude && x[i] == M; };
            const TSum base = Sum([&](std::size_t i) { return inLayer(i) && !lacks(i); });
            const bool basePartial = Any([&](std::size_t i) { return inLayer(i) && lacks(i); });
            double sumX = 0, sumX2 = 0;
            TSum rated;
            for (std::size_t i = 0; i < Records; ++i)
                if (inLayer(i) && x[i] != M) {
                    rated.N += 1;
                    rated.W += W[i];
                    sumX += x[i] * W[i];
                    sumX2 += x[i] * x[i] * W[i];
                }
            for (int r = 0; r < 5; ++r) {
                const TSum cell = Sum([&](std::size_t i) { return inLayer(i) && x[i] == r + 1; });
                for (int k = 0; k < KindCount; ++k) {
                    const std::string what =
                        "brand " + std::to_string(b) + ", kind " + std::to_string(k) + ", rating " + std::to_string(r + 1);
                    TExpect e;
                    e.CellW = cell.W;
                    e.CellN = cell.N;
                    e.Partial = 0;
                    switch (k) {
                    case CntW:
                        e.Value = cell.W;
                        e.LayerBaseW = base.W;
                        e.RowBaseW = e.ColBaseW = base.W;
                        break;
                    case PctCol:
                        e.Value = cell.W / base.W;
                        e.N = base.N;
                        e.NW = base.W;
                        e.ColBaseW = base.W;
                        e.RowBaseW = cell.W;
                        e.Partial = basePartial;
                        break;
                    case PctRow:
                        e.Value = cell.W / base.W;
                        e.N = base.N;
                        e.NW = base.W;
                        e.RowBaseW = base.W;
                        e.ColBaseW = cell.W;
                        e.Partial = basePartial;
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
                            e.Partial = 1; // some in the layer do not rate the brand
                        } else {
                            e.NotApplicable = true;
                            e.Value = E;
                        }
                        break;
                    }
                    ExpectCell(table.At(static_cast<std::size_t>(b), static_cast<std::size_t>(k * 5 + r)), e, what);
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, CellStatsDemo,
                         ::testing::Values(TRun{"wpop", true, false}, TRun{"wpop", true, true},
                                           TRun{"wpop", false, false}, TRun{"wpop", false, true},
                                           TRun{"off", true, false}, TRun{"off", false, true}),
                         [](const ::testing::TestParamInfo<TRun>& info) { return RunName(info.param); });

} // namespace
