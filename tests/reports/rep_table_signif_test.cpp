// The significance marks of a calculated table of the demo survey against a direct pass over
// the decoded columns: the count test of every distribution kind (weighted and not, missing
// values kept or left out, in a layer, at two levels, with and without margins) and the
// comparison of mean cells along the row and along the column (next, previous or a fixed
// cell), weighted and not, also over ratings that many respondents did not give.
#include "rep_table_fixture.h"

#include "datakit/undefined_values.h"
#include "reports/rep_table_calc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// ---- independent references ----

// Φ(z) through the complementary error function.
double Phi(double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); }

// The z with Φ(z) = 1 - alpha / 2, by bisection.
double UpperBound(double alpha)
{
    // The root is bracketed by 0 and 40: Phi(0) is 0.5, below 1 - alpha / 2 for any alpha under 1,
    // and Phi(40) is 1 in double precision.
    double lo = 0, hi = 40;
    // Two hundred halvings are more than a double can resolve, so the loop needs no tolerance
    // test. For alpha 0.05 it settles near 1.96, for 0.01 near 2.576.
    for (int i = 0; i < 200; ++i) {
        // The conditional below yields a reference to lo or hi, so the midpoint replaces the lower
        // end while Phi(m) is still too small and the upper end otherwise.
        const double m = (lo + hi) / 2;
        (Phi(m) < 1 - alpha / 2 ? lo : hi) = m;
    }
    return (lo + hi) / 2;
}

// ∫ f over [a, b] by Simpson's rule with n (even) intervals.
double Simpson(const std::function<double(double)>& f, double a, double b, int n = 20000)
{
    const double h = (b - a) / n;
    // The two end points weigh 1, the odd inner points 4 and the even ones 2. An odd n would break
    // this pattern, hence the condition on n.
    double s = f(a) + f(b);
    for (int i = 1; i < n; ++i)
        s += f(a + i * h) * (i % 2 ? 4 : 2);
    return s * h / 3;
}

// The two-sided tail P(|T| >= t) of Student's t with df degrees of freedom.
double StudentTwoSided(double t, double df)
{
    // The gamma functions are taken as logarithms because the degrees of freedom reach the
    // hundreds here, where the gamma function itself would overflow a double.
    const double c =
        std::exp(std::lgamma((df + 1) / 2) - std::lgamma(df / 2)) / std::sqrt(df * M_PI);
    // The density is symmetric, so integrating from 0 to t gives half of the central mass. The
    // caller passes an absolute value because t must not be negative.
    const double inner =
        Simpson([&](double x) { return c * std::pow(1 + x * x / df, -(df + 1) / 2); }, 0, t);
    return 1 - 2 * inner;
}

// P(F >= f) of Fisher's F with d1 and d2 degrees of freedom (d1 >= 2, so that the density is
// bounded at 0).
double FUpperTail(double f, double d1, double d2)
{
    // Logarithm of the density's constant factor, (d1/d2)^(d1/2) divided by the beta function of
    // d1/2 and d2/2. It stays in logs so that large degrees of freedom do not overflow.
    const double lc = 0.5 * d1 * std::log(d1 / d2) -
                      (std::lgamma(d1 / 2) + std::lgamma(d2 / 2) - std::lgamma((d1 + d2) / 2));
    const auto density = [&](double x) {
        // At 0 the formula below would need log(0), and for d1 == 2 it would multiply that by zero
        // and give NaN. The limit is returned instead: the constant alone for d1 == 2, zero for a
        // larger d1.
        if (x <= 0)
            return d1 == 2 ? std::exp(lc) : 0.0;
        return std::exp(lc + (d1 / 2 - 1) * std::log(x) -
                        (d1 + d2) / 2 * std::log(1 + d1 * x / d2));
    };
    // The upper tail is taken as one minus the integral from 0 to f, so very small tails lose
    // relative precision. That is enough here, as the result is only compared with alpha.
    return 1 - Simpson(density, 0, f);
}

// The mean test's p value as the statistics unit describes it: an F test of the variances at
// level alpha on the ratio of the standard deviations chooses the pooled or Welch form.
double TTestP(double alpha, double m1, double v1, double n1, double m2, double v2, double n2)
{
    // The larger variance goes on top, so the ratio is at least 1 and only the upper tail matters.
    // Equal variances take the second branch with ratio 1. At least one variance must be positive,
    // otherwise the ratio is 0 / 0.
    const bool secondLarger = !(v1 > v2);
    const double ratio = secondLarger ? v2 / v1 : v1 / v2;
    // The numerator's degrees of freedom must follow the sample whose variance went on top, so
    // they are swapped together with the ratio.
    const double d1 = secondLarger ? n2 - 1 : n1 - 1;
    const double d2 = secondLarger ? n1 - 1 : n2 - 1;
    // The root makes this a ratio of standard deviations: variances 9 and 4 enter as 1.5, not as
    // 2.25. This decides which form is used near the level, so it has to agree with the
    // calculation under test.
    const double pF = FUpperTail(std::sqrt(ratio), d1, d2);
    double se, df;
    if (pF > alpha) {
        // Pooled form: both variances are averaged by their degrees of freedom and the samples
        // share one standard deviation.
        se =
            std::sqrt(((n1 - 1) * v1 + (n2 - 1) * v2) / (n1 + n2 - 2)) * std::sqrt(1 / n1 + 1 / n2);
        df = n1 + n2 - 2;
    } else {
        // Welch form: each sample contributes its own squared standard error.
        const double q1 = v1 / n1, q2 = v2 / n2;
        se = std::sqrt(q1 + q2);
        // The Welch-Satterthwaite degrees of freedom, usually not a whole number. With equal q and
        // n1 = n2 = 10 it gives 1 / (0.25 / 9 + 0.25 / 9) = 18, the same as the pooled form.
        df = 1 / (std::pow(q1 / (q1 + q2), 2) / (n1 - 1) + std::pow(q2 / (q1 + q2), 2) / (n2 - 1));
    }
    return StudentTwoSided(std::fabs(m1 - m2) / se, df);
}

// The count test's mark on the sizes; z is handed back for messages.
int CountMark(double total, double r, double c, double x, double alpha, double& z)
{
    // A row or column that is empty, or that holds the whole total, makes the denominator of z
    // zero. Such cells get no mark; the tolerance absorbs rounding in summed weights.
    const double eps = 1e-6;
    // Set before the early return so that the failure message prints a defined number for an
    // untested cell too.
    z = 0;
    if (total <= eps || c <= eps || r <= eps || c >= total - eps || r >= total - eps)
        return 0;
    // The size expected if row and column were independent. With total 100, r 40, c 50 and x 28 it
    // is 20.
    const double e = r * c / total;
    // The adjusted residual. In that example the variance is 20 * 0.6 * 0.5 = 6 and z is 8 / 2.449
    // = 3.27, which is above 1.96 and gives the mark 1 at alpha 0.05.
    z = (x - e) / std::sqrt(e * (1 - r / total) * (1 - c / total));
    const double upper = UpperBound(alpha);
    // The bounds are inclusive on both sides, and the sign tells whether the cell is above or
    // below its expected size.
    return z >= upper ? 1 : z <= -upper ? -1 : 0;
}

// A survey of 1,000 demo respondents, opened once.
TMURSurvey& SignifSurvey()
{
    // Both objects are static, so the tests in this program share one survey. The folder stays
    // alive with it because the survey was opened from a file inside it.
    static std::unique_ptr<TTempFolder> folder;
    static std::unique_ptr<TMURSurvey> survey;
    if (!survey) {
        folder = std::make_unique<TTempFolder>();
        TQORMsgList messages(100, 100);
        const std::string file = folder->File("demo.wsv");
        WriteSurveyFile(file, DemoSurveyData(600, 400));
        survey = OpenSurvey(file, messages);
    }
    return *survey;
}

// Gives each test a fresh table over the shared survey, plus raw columns from which the expected
// figures are summed without going through the table code.
class RepTableSignif : public ::testing::Test {
protected:
    // Reads one variable from the first record set, one entry per record. Columns read this way
    // line up by index, which the tests rely on when they combine age, sex, weight and answers.
    std::vector<double> Column(const char* name) const
    {
        TMUBRecset* recset = F.Survey.RecsetList()[0];
        std::vector<double> values(static_cast<std::size_t>(recset->GetRecCount()));
        recset->ReadColumn(name, values);
        return values;
    }
    // ASSERT_NE can only be used in a function returning void, and it leaves just this function. A
    // test goes on after a failed lookup here, with the failure recorded.
    void SetWeighted(bool weighted)
    {
        F.Analysis->ParList().Weight = F.Survey.WeightList()->FindByID(weighted ? "wpop" : "off");
        ASSERT_NE(F.Analysis->ParList().Weight, nullptr);
    }
    // The weight of each record as the references use it: 1 throughout when unweighted, otherwise
    // the stored weight, with an undefined one counting as 0. Such a record adds nothing to
    // weighted sums but is still counted as a case.
    std::vector<double> Weights(bool weighted) const
    {
        std::vector<double> w = Column("weight");
        for (double& x : w)
            x = !weighted ? 1.0 : IsDefinedValue(x) ? x : 0.0;
        return w;
    }

    // Declared before F so that the language is set before the table fixture is constructed, as
    // members are initialised in this order.
    ScopedLanguage English{"enu"};
    TTableFixture F{SignifSurvey()};
};

} // namespace

TEST_F(RepTableSignif, CountTestOfEveryDistributionKind)
{
    // Rows: education (about 2% refuse it); columns: age group by the kinds; layer: sex.
    auto& educ = F.Question({"educ"});
    auto& agegrp = F.Question({"agegrp"});
    auto& sex = F.Question({"sex"});
    const std::vector<const TMUZStatClass*> kinds = {
        &TMUZStatCntW::Class(),   &TMUZStatCntA::Class(),     &TMUZStatPctCol::Class(),
        &TMUZStatPctRow::Class(), &TMUZStatPctLayer::Class(), &TMUZStatIndex::Class(),
        &TMUZStatEst::Class()};
    TMURParStats& stats = F.Stats(kinds);
    // Only the count test is switched on; the comparison of means has its own tests below.
    stats.SigPct = true;
    stats.SigMeans = false;
    F.Table->AddRowParam(&educ, false);
    F.Table->AddColParam(&agegrp, false);
    F.Table->AddColParam(&stats, false);
    F.Table->AddLayerParam(&sex, false);

    const std::vector<double> educCol = Column("educ"), age = Column("age"), sexCol = Column("sex");
    // Both limits are inclusive, and 1e300 leaves the last group open at the top. The order must
    // match the order of the age columns in the table, since the group index selects the column.
    const std::pair<double, double> ages[] = {{15, 24}, {25, 34}, {35, 44}, {45, 59}, {60, 1e300}};
    const auto inAgeGroup = [&](std::size_t i, int g) {
        return age[i] >= ages[g].first && age[i] <= ages[g].second;
    };
    const std::size_t n = educCol.size();
    ASSERT_EQ(n, 1000u);
    // Tallies over the whole sweep, checked at the end so that the test cannot pass with loops
    // that never ran or with marks that are all zero.
    int plus = 0, minus = 0, checked = 0;
    for (const bool weighted : {false, true})
        for (const bool exclude : {false, true})
            for (const int layer : {0, 1})
                for (const double alpha : {0.05, 0.01})
                    for (const bool margins : {false, true}) {
                        SCOPED_TRACE(std::string(weighted ? "weighted" : "unweighted") +
                                     (exclude ? ", missing left out" : ", missing kept") +
                                     ", layer item " + std::to_string(layer) + ", alpha " +
                                     std::to_string(alpha) + (margins ? ", margins" : ""));
                        SetWeighted(weighted);
                        stats.ExcludeSysMis = exclude;
                        stats.SigLevel = alpha;
                        stats.RowMargins = margins;
                        stats.ColMargins = margins;
                        F.Table->Selections().SetSelected(sex, layer);
                        // The margins change the number of rows and columns, so the grid is
                        // rebuilt for each combination before it is calculated.
                        F.Table->BuildGrid(true);
                        ASSERT_EQ(MURCalculateTable(*F.Table), TMURTableCalcResult::Calculated);

                        // The layer: the men (item 0) or the women.
                        const std::vector<double> w = Weights(weighted);
                        // Layer items count from 0 while the sex codes start at 1, hence the + 1.
                        const auto inLayer = [&](std::size_t i) { return sexCol[i] == layer + 1; };
                        // Only education decides whether a record is left out, and only while the
                        // option is on. With the option off, a refusal still counts in the total
                        // and in its age column but in none of the four education rows.
                        const auto missing = [&](std::size_t i) {
                            return exclude && !IsDefinedValue(educCol[i]);
                        };
                        // layerN and layerW take in all records of the layer, also those left out
                        // for a missing answer, so the scale below does not depend on that option.
                        // baseW runs over both sexes but does skip those records.
                        double layerN = 0, layerW = 0, baseW = 0;
                        for (std::size_t i = 0; i < n; ++i) {
                            baseW += missing(i) ? 0 : w[i];
                            if (inLayer(i)) {
                                layerN += 1;
                                layerW += w[i];
                            }
                        }
                        // The margin column comes first and repeats the seven kinds, so it shifts
                        // the data by 7 columns; the margin row shifts it by one line.
                        const int firstCol = F.Table->FirstDataCol() + (margins ? 7 : 0);
                        // A heading line with the question's name comes before its responses.
                        const int firstRow = F.Table->FirstDataRow() + (margins ? 1 : 0) + 1;
                        ASSERT_EQ(F.Table->StoredResult(firstCol, firstRow - 1), nullptr);
                        // Five age groups with seven kinds each; the next check expects four
                        // education rows. Together they pin the layout on which the index
                        // arithmetic below depends.
                        ASSERT_EQ(F.Table->GetColCount(), firstCol + 5 * 7);
                        ASSERT_EQ(F.Table->GetRowCount(), firstRow + 4);
                        // Margin lines show bases: never tested.
                        for (int col = F.Table->FirstDataCol(); col < F.Table->GetColCount(); ++col)
                            for (int row = F.Table->FirstDataRow(); row < F.Table->GetRowCount();
                                 ++row)
                                if (col < firstCol || row < firstRow) {
                                    // Some of these places hold no result at all, such as the
                                    // heading line. That counts as unmarked.
                                    const TMURRes* res = F.Table->StoredResult(col, row);
                                    EXPECT_EQ(res ? res->SigMark : 0, 0) << col << ", " << row;
                                }
                        for (int g = 0; g < 5; ++g)
                            for (int e = 0; e < 4; ++e)
                                for (std::size_t k = 0; k < kinds.size(); ++k) {
                                    // The kinds lie side by side within each age group: group 2
                                    // and kind 3 are at firstCol + 2 * 7 + 3 = firstCol + 17.
                                    const int col = firstCol + g * 7 + static_cast<int>(k);
                                    const int row = firstRow + e;
                                    const TMURRes* res = F.Table->StoredResult(col, row);
                                    ASSERT_NE(res, nullptr) << col << ", " << row;
                                    SCOPED_TRACE("age group " + std::to_string(g + 1) +
                                                 ", education " + std::to_string(e + 1) + ", " +
                                                 kinds[k]->GetID());
                                    // The actual count counts records; every other kind weighs
                                    // them.
                                    const bool counted = kinds[k] == &TMUZStatCntA::Class();
                                    // Sizes of the total, the row, the column and the cell, summed
                                    // directly over the records.
                                    double total = 0, r = 0, c = 0, x = 0;
                                    for (std::size_t i = 0; i < n; ++i) {
                                        if (!inLayer(i) || missing(i))
                                            continue;
                                        const double wi = counted ? 1.0 : w[i];
                                        total += wi;
                                        r += educCol[i] == e + 1 ? wi : 0;
                                        c += inAgeGroup(i, g) ? wi : 0;
                                        x += educCol[i] == e + 1 && inAgeGroup(i, g) ? wi : 0;
                                    }
                                    // The estimate's base is the whole base record set, less the
                                    // records left out for a missing answer.
                                    if (kinds[k] == &TMUZStatEst::Class())
                                        total = baseW;
                                    // The bases are checked before the mark, so a wrong mark can
                                    // be told apart from a wrong base. Record counts and weighted
                                    // sums are kept in separate fields, and the kind decides which
                                    // pair is compared.
                                    EXPECT_NEAR(counted ? res->LayerBaseN : res->LayerBaseW, total,
                                                1e-6);
                                    EXPECT_NEAR(counted ? res->RowBaseN : res->RowBaseW, r, 1e-6);
                                    EXPECT_NEAR(counted ? res->ColBaseN : res->ColBaseW, c, 1e-6);
                                    EXPECT_NEAR(counted ? res->CellN : res->CellW, x, 1e-6);
                                    // Weighted sizes are taken at the layer's case count.
                                    const double scale = counted ? 1.0 : layerN / layerW;
                                    double z = 0;
                                    const int mark = CountMark(total * scale, r * scale, c * scale,
                                                               x * scale, alpha, z);
                                    EXPECT_EQ(res->SigMark, mark)
                                        << "z " << z << " against " << UpperBound(alpha);
                                    plus += mark == 1;
                                    minus += mark == -1;
                                    ++checked;
                                }
                    }
    // Five two-way choices, then 5 age groups, 4 education levels and 7 kinds: 32 * 140 = 4480
    // cells.
    EXPECT_EQ(checked, 2 * 2 * 2 * 2 * 2 * 5 * 4 * 7);
    // The figures are not all alike: both kinds of mark and unmarked cells occur.
    EXPECT_GT(plus, 20);
    EXPECT_GT(minus, 20);
    EXPECT_LT(plus + minus, checked / 2);
}

TEST_F(RepTableSignif, MeansComparedAlongTheRowAndAlongTheColumn)
{
    // The TV hours by age group: as column means with the age groups across (compared along
    // the row) and as row means with the age groups down (compared along the column).
    const std::vector<double> hours = Column("tvhours"), age = Column("age");
    const std::pair<double, double> ages[] = {{15, 24}, {25, 34}, {35, 44}, {45, 59}, {60, 1e300}};
    // N is the number of cases even when Mean and Variance are weighted; the test takes its
    // degrees of freedom from it.
    struct TGroup {
        double Mean, Variance, N;
    };
    // Recomputes the five means from the records. Only defined answers from 0 to 24 hours enter,
    // and a respondent outside that range is missing from the case count as well.
    const auto groups = [&](bool weighted) {
        const std::vector<double> w = Weights(weighted);
        std::vector<TGroup> out;
        for (const auto& [lo, hi] : ages) {
            double sw = 0, sx = 0, sx2 = 0, n = 0;
            for (std::size_t i = 0; i < hours.size(); ++i)
                if (age[i] >= lo && age[i] <= hi && IsDefinedValue(hours[i]) && hours[i] >= 0 &&
                    hours[i] <= 24) {
                    sw += w[i];
                    sx += w[i] * hours[i];
                    sx2 += w[i] * hours[i] * hours[i];
                    n += 1;
                }
            // Variance from running sums with the sum of weights less one as divisor: answers 1, 2
            // and 3 with weight 1 give (14 - 36 / 3) / 2 = 1. The lower limit of 0 catches a
            // slightly negative result from rounding.
            out.push_back({sx / sw, std::max(0.0, (sx2 - sx * sx / sw) / (sw - 1)), n});
        }
        return out;
    };

    struct TLayout {
        const char* Name;
        bool AgeAcross;   // the age groups in the columns
        std::uint8_t Dim; // 1: compare along the row
    };
    const TLayout layouts[] = {
        {"column means along the row", true, 1},
        {"row means along the column", false, 0},
        // Across the other direction a line holds a single mean: nothing to compare with.
        {"column means along the column", true, 0},
        {"row means along the row", false, 1},
    };
    // Pos counts from 1 and matters only when Fixed is set; Next matters only when it is not. The
    // "third" option sets both flags to show that the fixed cell takes precedence.
    struct TOption {
        const char* Name;
        bool Fixed, Next;
        int Pos;
    };
    const TOption options[] = {
        {"previous", false, false, 1}, {"next", false, true, 1},  {"first", true, false, 1},
        {"third", true, true, 3},      {"fifth", true, false, 5}, {"sixth of five", true, false, 6},
    };
    int marked = 0;
    for (const TLayout& layout : layouts) {
        SCOPED_TRACE(layout.Name);
        // Each layout places its parameters differently, so it starts from a new table instead of
        // clearing the member F.
        TTableFixture f{SignifSurvey()};
        auto& tv = f.Question({"tvhours"});
        auto& agegrp = f.Question({"agegrp"});
        TMURParStats& stats =
            f.Stats({layout.AgeAcross ? &TMUZStatMeanCol::Class() : &TMUZStatMeanRow::Class()});
        stats.SigMeans = true;
        stats.SigPct = true; // no effect on means
        stats.SigMeansDim = layout.Dim;
        if (layout.AgeAcross) {
            f.Table->AddRowParam(&tv, false);
            f.Table->AddColParam(&agegrp, false);
            f.Table->AddColParam(&stats, false);
        } else {
            f.Table->AddRowParam(&agegrp, false);
            f.Table->AddColParam(&tv, false);
            f.Table->AddColParam(&stats, false);
        }
        for (const bool weighted : {false, true})
            for (const double alpha : {0.05, 0.3})
                for (const TOption& o : options) {
                    SCOPED_TRACE(std::string(weighted ? "weighted" : "unweighted") + ", alpha " +
                                 std::to_string(alpha) + ", " + o.Name);
                    // Set directly because SetWeighted works on the member F, not on this local
                    // fixture.
                    f.Analysis->ParList().Weight =
                        f.Survey.WeightList()->FindByID(weighted ? "wpop" : "off");
                    // The level acts twice: it decides whether a difference is marked and also
                    // whether the pooled or the Welch form is used. The high level of 0.3
                    // exercises more marks.
                    stats.SigLevel = alpha;
                    stats.SigMeansNOn = o.Fixed;
                    stats.SigMeansDir = o.Next;
                    stats.SigMeansNPos = o.Pos;
                    f.Table->BuildGrid(true);
                    ASSERT_EQ(MURCalculateTable(*f.Table), TMURTableCalcResult::Calculated);
                    // The five means in their order.
                    std::vector<const TMURRes*> cells;
                    // The means lie in a single row or a single column, so this walk meets them in
                    // age order in both layouts. Cells without a value are skipped.
                    for (int col = f.Table->FirstDataCol(); col < f.Table->GetColCount(); ++col)
                        for (int row = f.Table->FirstDataRow(); row < f.Table->GetRowCount(); ++row)
                            if (const TMURRes* res = f.Table->StoredResult(col, row);
                                res && res->HasValue())
                                cells.push_back(res);
                    ASSERT_EQ(cells.size(), 5u);
                    const std::vector<TGroup> g = groups(weighted);
                    for (std::size_t a = 0; a < 5; ++a) {
                        SCOPED_TRACE("age group " + std::to_string(a + 1));
                        EXPECT_NEAR(cells[a]->Value, g[a].Mean, 1e-9);
                        EXPECT_NEAR(cells[a]->Variance, g[a].Variance, 1e-9);
                        EXPECT_EQ(cells[a]->N, g[a].N);
                        // The zero-based index of the cell to compare with. For the second group
                        // (a = 1) it is 0 with "previous", 2 with "next" and 4 with "fifth".
                        int ref = o.Fixed  ? o.Pos - 1
                                  : o.Next ? static_cast<int>(a) + 1
                                           : static_cast<int>(a) - 1;
                        // No comparison takes place across the other direction, past either end
                        // (the sixth of five gives 5), or of a cell with itself.
                        if (layout.Dim != (layout.AgeAcross ? 1 : 0) || ref < 0 || ref > 4 ||
                            ref == static_cast<int>(a))
                            ref = -1;
                        int mark = 0;
                        double p = 1;
                        if (ref >= 0) {
                            const TGroup& r = g[static_cast<std::size_t>(ref)];
                            p = TTestP(alpha, g[a].Mean, g[a].Variance, g[a].N, r.Mean, r.Variance,
                                       r.N);
                            // The reference p comes from numerical integration, so a value this
                            // close to the level could fall on either side. The test stops there
                            // rather than judging the mark by rounding.
                            ASSERT_GT(std::fabs(p - alpha), 1e-6)
                                << "too close to the level to tell";
                            if (p < alpha)
                                mark = g[a].Mean >= r.Mean ? 1 : -1;
                        }
                        // The message counts the compared cell from 1; 0 means that there was
                        // none.
                        EXPECT_EQ(cells[a]->SigMark, mark) << "against " << ref + 1 << ", p " << p;
                        marked += mark != 0;
                    }
                }
    }
    EXPECT_GT(marked, 20);
}

// Unlike the hours, each brand is a row with its own set of valid answers, so the case counts
// differ between rows of the same age column.
TEST_F(RepTableSignif, MeansOfRatingsWithUnansweredBrands)
{
    // The brand ratings by age group: a respondent who does not know a brand gives no rating
    // and stays out of that brand's mean and of its case count.
    auto& brands = F.Question({"brands"});
    auto& agegrp = F.Question({"agegrp"});
    TMURParStats& stats = F.Stats({&TMUZStatMeanCol::Class()});
    stats.SigMeans = true;
    stats.SigMeansDim = 1;
    // Compares each age group with the next one along the row, so the last group has no partner
    // and must stay unmarked.
    stats.SigMeansNOn = false;
    stats.SigMeansDir = true;
    F.Table->AddRowParam(&brands, false);
    F.Table->AddColParam(&agegrp, false);
    F.Table->AddColParam(&stats, false);
    const std::vector<double> age = Column("age");
    const std::pair<double, double> ages[] = {{15, 24}, {25, 34}, {35, 44}, {45, 59}, {60, 1e300}};
    const char* ratings[] = {"rate_alfa", "rate_beta", "rate_gamma"};
    int marked = 0;
    for (const bool weighted : {false, true})
        for (const bool exclude : {false, true})
            for (const double alpha : {0.05, 0.3}) {
                SCOPED_TRACE(std::string(weighted ? "weighted" : "unweighted") +
                             (exclude ? ", missing left out" : "") + ", alpha " +
                             std::to_string(alpha));
                SetWeighted(weighted);
                // The expected figures below do not use this option: a missing rating is outside
                // its brand's mean either way, so both settings must give the same results.
                stats.ExcludeSysMis = exclude;
                stats.SigLevel = alpha;
                F.Table->BuildGrid(true);
                ASSERT_EQ(MURCalculateTable(*F.Table), TMURTableCalcResult::Calculated);
                const std::vector<double> w = Weights(weighted);
                const int firstRow = F.Table->FirstDataRow() + 1; // below the question's heading
                // Three brand rows and, on the next line, five age columns with one statistic each
                // and no margins. The cell lookup below adds a and b directly to the first
                // indexes.
                ASSERT_EQ(F.Table->GetRowCount(), firstRow + 3);
                ASSERT_EQ(F.Table->GetColCount(), F.Table->FirstDataCol() + 5);
                for (int b = 0; b < 3; ++b) {
                    const std::vector<double> rating = Column(ratings[b]);
                    double mean[5], variance[5], count[5];
                    for (int a = 0; a < 5; ++a) {
                        // The same running sums as for the hours, but with no range limit: a
                        // defined rating is enough.
                        double sw = 0, sx = 0, sx2 = 0, n = 0;
                        for (std::size_t i = 0; i < rating.size(); ++i)
                            if (age[i] >= ages[a].first && age[i] <= ages[a].second &&
                                IsDefinedValue(rating[i])) {
                                sw += w[i];
                                sx += w[i] * rating[i];
                                sx2 += w[i] * rating[i] * rating[i];
                                n += 1;
                            }
                        mean[a] = sx / sw;
                        variance[a] = std::max(0.0, (sx2 - sx * sx / sw) / (sw - 1));
                        count[a] = n;
                    }
                    for (int a = 0; a < 5; ++a) {
                        SCOPED_TRACE(std::string(ratings[b]) + ", age group " +
                                     std::to_string(a + 1));
                        const TMURRes* res =
                            F.Table->StoredResult(F.Table->FirstDataCol() + a, firstRow + b);
                        ASSERT_NE(res, nullptr);
                        EXPECT_NEAR(res->Value, mean[a], 1e-9);
                        EXPECT_NEAR(res->Variance, variance[a], 1e-9);
                        EXPECT_EQ(res->N, count[a]);
                        int mark = 0;
                        double p = 1;
                        // Only groups 0 to 3 have a next neighbour; for the last one the mark
                        // stays 0.
                        if (a < 4) {
                            p = TTestP(alpha, mean[a], variance[a], count[a], mean[a + 1],
                                       variance[a + 1], count[a + 1]);
                            ASSERT_GT(std::fabs(p - alpha), 1e-6)
                                << "too close to the level to tell";
                            if (p < alpha)
                                mark = mean[a] >= mean[a + 1] ? 1 : -1;
                        }
                        EXPECT_EQ(res->SigMark, mark) << "p " << p;
                        marked += mark != 0;
                    }
                }
            }
    // Of the 120 cells visited in the eight runs, 96 have a neighbour to compare with. A few must
    // be marked, or the test would show nothing but zeros.
    EXPECT_GT(marked, 4);
}
