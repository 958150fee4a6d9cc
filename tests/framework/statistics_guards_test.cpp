// The guards and fixed choices of the statistics routines, against figures worked out from
// their rules (reference values from mpmath at 40 digits): the smallest arguments below which
// the incomplete gamma and beta functions answer 0, the variance test that counts the second
// group as the larger on equal variances, and exact binomial bounds at fractional counts.
#include "framework/statistics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(StatisticsGuards, SmallestArgumentsAnswerZero)
{
    // The incomplete gamma function answers 0 below x = 1e-6, so the normal distribution is
    // exactly one half while z^2 / 2 < 1e-6 (|z| < 0.0014142) and follows Φ beyond. The
    // incomplete beta function answers 0 below x = 1e-13 (after the exchange for the upper
    // half, where the answer is then 1).
    struct Case {
        const char* name;
        double value, expected, tolerance;
    };
    const Case cases[] = {
        {"P(0.1, 5e-7) (0.2464 without the guard)", IncompleteGammaP(0.1, 5e-7), 0.0, 0.0},
        {"P(0.5, 9.9e-7)", IncompleteGammaP(0.5, 9.9e-7), 0.0, 0.0},
        {"P(0.5, 1e-6): no longer guarded", IncompleteGammaP(0.5, 1e-6), 0.001128378790969236,
         1e-12},
        {"Phi(0.001) (0.500399 without the guard)", NormalDistribution(0.001), 0.5, 0.0},
        {"Phi(-0.001)", NormalDistribution(-0.001), 0.5, 0.0},
        {"Phi(0.0015)", NormalDistribution(0.0015), 0.5005984131961972, 1e-12},
        {"Phi(-0.0015)", NormalDistribution(-0.0015), 0.4994015868038028, 1e-12},
        {"I(0.1, 1, 1e-14) (0.0398 without the guard)", IncompleteBeta(0.1, 1, 1e-14), 0.0, 0.0},
        {"I(0.1, 1, 2e-13): no longer guarded", IncompleteBeta(0.1, 1, 2e-13), 0.05371591767636877,
         1e-11},
        {"I(0.5, 0.1, 1 - 1e-14): exchanged, then guarded", IncompleteBeta(0.5, 0.1, 1 - 1e-14),
         1.0, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.value, c.expected, c.tolerance) << c.name;
    // The normal quantile solves against the same function: one half lies at 0.
    EXPECT_EQ(NormalQuantile(0.5), 0.0);
}

TEST(StatisticsGuards, EqualVariancesCountTheSecondGroupAsTheLarger)
{
    // Variances 1 and 1, groups of 2 and 1,000 cases, means 0 and 1. The ratio is 1, whose
    // upper tail is 0.6824 with (999, 1) degrees of freedom and 0.3176 with (1, 999). The
    // second group counts as the larger, so the order of the groups decides between the
    // pooled form (p_F above alpha 0.5: t = 1.4128, df 1,000, p = 0.15803) and Welch's
    // (t = 1.4128, df 1.004, p = 0.39145).
    EXPECT_NEAR(1 - FDistribution(1, 999, 1), 0.6824473398235876, 1e-9);
    EXPECT_NEAR(1 - FDistribution(1, 1, 999), 0.3175526601764124, 1e-9);
    struct Case {
        const char* name;
        double alpha, mean1, n1, mean2, n2, expected;
    };
    const Case cases[] = {
        {"large group second: pooled", 0.5, 0, 2, 1, 1000, 0.1580252597456371},
        {"large group first: Welch", 0.5, 1, 1000, 0, 2, 0.3914533345173469},
        // Below both tails every order is pooled.
        {"alpha 0.3, large group first: pooled", 0.3, 1, 1000, 0, 2, 0.1580252597456371},
        // Above both tails every order is Welch.
        {"alpha 0.7, large group second: Welch", 0.7, 0, 2, 1, 1000, 0.3914533345173469},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(TTestMeans(c.alpha, c.mean1, 1, c.n1, c.mean2, 1, c.n2), c.expected, 1e-6)
            << c.name;
}

TEST(StatisticsGuards, BinomialBoundsAtFractionalCounts)
{
    // Clopper-Pearson bounds (the beta quantiles at (1 - level) / 2 and 1 - (1 - level) / 2)
    // where p n is not a whole number of cases, and just above the smallest proportion. The
    // F quantile is found to 1e-6, which moves these bounds by less than 1e-7.
    struct Case {
        double level, p, n, lower, upper;
    };
    const Case cases[] = {
        {0.95, 0.33, 10, 0.08194673271294300, 0.6790904306949297},
        {0.95, 0.125, 24, 0.02655931498624895, 0.3236113581888329},
        {0.90, 0.0006, 5000, 0.0001635576292536793, 0.001549994279706198},
        // 1 - p is 0.0004, below the smallest proportion: the upper end is 1.
        {0.95, 0.9996, 100, 0.9629705626304538, 1.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(BinomialLowerBound(c.level, c.p, c.n), c.lower, 1e-7) << c.p << " of " << c.n;
        EXPECT_NEAR(BinomialUpperBound(c.level, c.p, c.n), c.upper, 1e-7) << c.p << " of " << c.n;
    }
    // At one half the error is the half width of the interval of 15 cases at 0.99.
    EXPECT_NEAR(StatErrorPercent(0.99, 15), 100 * (0.8186333290138820 - 0.1813666709861180) / 2,
                1e-5);
}

} // namespace
