#include "framework/statistics.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>

// Reference values were computed with an independent library (scipy.special and
// scipy.stats 1.10) and are written here with full precision. The tolerances follow from the
// routines' own: the Lanczos series is good to about 1e-10, the incomplete gamma series and
// fraction stop at terms of 1e-6, the F quantile at an interval of 1e-6 and the normal quantile
// at 1e-8 (on top of the accuracy of the normal distribution function).

namespace {

TEST(Statistics, SpecialFunctionsAgreeWithReference)
{
    struct Lng {
        double x, expected;
    } lng[] = {
        {0.1, 2.252712651734206},     {0.5, 0.5723649429247},       {1.0, 0.0},
        {1.5, -0.12078223763524526},  {2.0, 0.0},                   {3.7, 1.428072326665388},
        {10.0, 12.801827480081469},   {50.5, 146.51925549072064},   {171.0, 706.5730622457875},
        {1000.0, 5905.220423209181},
    };
    for (const Lng& c : lng)
        EXPECT_NEAR(LnGamma(c.x), c.expected, 1e-9) << "LnGamma " << c.x;

    struct Beta {
        double a, b, x, expected;
    } beta[] = {
        {0.5, 0.5, 0.3, 0.3690101195655454},  {1.0, 1.0, 0.42, 0.42},
        {2.0, 3.0, 0.2, 0.18080000000000004}, {2.0, 3.0, 0.8, 0.9728},
        {5.0, 0.5, 0.9, 0.316642915020012},   {10.0, 20.0, 0.33, 0.50191424899676},
        {0.5, 7.0, 0.01, 0.2874836298717218}, {50.0, 50.0, 0.5, 0.5},
        {100.0, 2.0, 0.99, 0.7320646825464587},
        {3.0, 4.0, 0.0, 0.0},                 {3.0, 4.0, 1.0, 1.0},
    };
    for (const Beta& c : beta)
        EXPECT_NEAR(IncompleteBeta(c.a, c.b, c.x), c.expected, 1e-9) << "I(" << c.a << "," << c.b << "," << c.x << ")";

    struct Gamma {
        double a, x, expected;
    } gamma[] = {
        {0.5, 0.1, 0.34527915398142317}, {0.5, 2.0, 0.9544997361036415},  {1.0, 1.0, 0.6321205588285577},
        {2.5, 1.0, 0.15085496391539038}, {2.5, 5.0, 0.9247647538534878},  {10.0, 8.0, 0.28337574127298903},
        {10.0, 15.0, 0.9301463393005901}, {0.5, 20.0, 0.9999999997460371}, {30.0, 25.0, 0.1821039159774551},
        {2.0, 0.0, 0.0},
    };
    for (const Gamma& c : gamma)
        EXPECT_NEAR(IncompleteGammaP(c.a, c.x), c.expected, 2e-6) << "P(" << c.a << "," << c.x << ")";
}

TEST(Statistics, DistributionFunctionsAgreeWithReference)
{
    struct Normal {
        double z, expected;
    } normal[] = {
        {-8.0, 6.22096057427174e-16},      {-3.5, 0.00023262907903552502}, {-1.96, 0.024997895148220435},
        {-1.0, 0.15865525393145707},       {-0.3, 0.3820885778110474},     {0.0, 0.5},
        {0.3, 0.6179114221889526},         {1.0, 0.8413447460685429},      {1.644854, 0.9500000384745869},
        {2.5, 0.9937903346742238},         {4.0, 0.9999683287581669},      {6.0, 0.9999999990134123},
    };
    for (const Normal& c : normal)
        EXPECT_NEAR(NormalDistribution(c.z), c.expected, 1e-7) << "Phi " << c.z;

    struct Student {
        double t, df, expected;
    } student[] = {
        {-3.0, 5.0, 0.015049623948731284}, {-1.0, 2.0, 0.21132486540518713}, {0.0, 10.0, 0.5},
        {0.5, 1.0, 0.6475836176504333},    {1.5, 3.0, 0.8847080673775886},   {2.228, 10.0, 0.9749941140914443},
        {2.0, 30.0, 0.9726874775185085},   {4.0, 100.0, 0.9999392381778497}, {1.96, 1000.0, 0.9748634075221256},
        {2.5, 7.5, 0.9805898708631873},
    };
    for (const Student& c : student)
        EXPECT_NEAR(StudentTDistribution(c.t, c.df), c.expected, 1e-9) << "t " << c.t << " df " << c.df;

    struct Fisher {
        double f, d1, d2, expected;
    } fisher[] = {
        {0.5, 3.0, 5.0, 0.3015473626950758},   {1.0, 1.0, 1.0, 0.5000000000000001},
        {2.0, 4.0, 10.0, 0.8294730741512228},  {3.5, 2.0, 20.0, 0.9502649779239029},
        {1.2, 30.0, 40.0, 0.7082310450127445}, {5.0, 10.0, 3.0, 0.894018111420721},
        {0.1, 6.0, 6.0, 0.0065258831053517236}, {2.5, 2.5, 7.3, 0.8556173682887046},
        {0.0, 4.0, 6.0, 0.0},
    };
    for (const Fisher& c : fisher)
        EXPECT_NEAR(FDistribution(c.f, c.d1, c.d2), c.expected, 1e-9) << "F " << c.f << " " << c.d1 << "," << c.d2;
}

TEST(Statistics, QuantilesAgreeWithReference)
{
    struct Normal {
        double p, expected;
    } normal[] = {
        {0.001, -3.090232306167813}, {0.01, -2.3263478740408408}, {0.025, -1.9599639845400545},
        {0.1, -1.2815515655446004},  {0.3, -0.5244005127080409},  {0.5, 0.0},
        {0.7, 0.5244005127080407},   {0.9, 1.2815515655446004},   {0.95, 1.6448536269514722},
        {0.975, 1.959963984540054},  {0.99, 2.3263478740408408},  {0.999, 3.090232306167813},
    };
    for (const Normal& c : normal)
        EXPECT_NEAR(NormalQuantile(c.p), c.expected, 1e-6) << "z of " << c.p;
    EXPECT_NEAR(NormalQuantile(0.5), 0.0, 1e-8);

    struct Fisher {
        double p, d1, d2, expected;
    } fisher[] = {
        {0.95, 1.0, 10.0, 4.9646027437307145},  {0.975, 2.0, 20.0, 4.461255495919247},
        {0.5, 5.0, 5.0, 1.0000000000000004},    {0.99, 10.0, 30.0, 2.9790935636338833},
        {0.05, 3.0, 8.0, 0.11305517703415206},  {0.975, 200.0, 180.0, 1.332056370581005},
        {0.9, 4.0, 2.0, 9.24341649025257},
    };
    for (const Fisher& c : fisher)
        EXPECT_NEAR(FQuantile(c.p, c.d1, c.d2), c.expected, 1e-6) << "F of " << c.p << " " << c.d1 << "," << c.d2;

    // Outside the open interval (0, 1): the range ends. The normal quantiles of exactly 0 and
    // 1 are found far out where the distribution function is exactly 0 or 1.
    struct Range {
        double p, expectedF;
    } ranges[] = {{1.5, StatUpperEnd}, {1.0, StatUpperEnd}, {0.0, 0.0}, {-0.5, 0.0}};
    for (const Range& c : ranges)
        EXPECT_EQ(FQuantile(c.p, 3, 7), c.expectedF) << c.p;
    EXPECT_EQ(NormalQuantile(1.0000001), StatUpperEnd);
    EXPECT_EQ(NormalQuantile(-0.0000001), StatNoValue);
    EXPECT_GT(NormalQuantile(1.0), 8.0);
    EXPECT_LT(NormalQuantile(0.0), -8.0);

    double lower = 0, upper = 0;
    GetZBounds(lower, upper, 0.95);
    EXPECT_NEAR(upper, 1.959963984540054, 1e-6);
    EXPECT_EQ(lower, -upper);
    GetZBounds(lower, upper, 0.99);
    EXPECT_NEAR(upper, 2.5758293035489004, 1e-6);
    EXPECT_EQ(lower, -upper);
}

double Linear(double x, double target, double slope, double)
{
    return target - slope * x;
}

TEST(Statistics, RootFindersWidenTowardsTheRootAndHalve)
{
    struct Case {
        double x1, x2, target, slope;
        double bracket1, bracket2;
    } cases[] = {
        {0, 1, 10, 1, 7, 15},     // widens to the right
        {0, 1, -10, 1, -14, -6},  // widens to the left
        {2, 2, 2.5, 1, 2, 3},     // an empty start interval becomes one unit wide
        {0, 1, 0.5, 1, 0, 1},     // already bracketing: unchanged
    };
    for (const Case& c : cases) {
        double x1 = c.x1, x2 = c.x2;
        BracketRoot(x1, x2, Linear, c.target, c.slope, 0);
        EXPECT_EQ(x1, c.bracket1) << c.target;
        EXPECT_EQ(x2, c.bracket2) << c.target;
        double root = 0;
        BisectRoot(x1, x2, root, 1e-9, c.target, c.slope, 0, Linear);
        EXPECT_NEAR(root, c.target / c.slope, 1e-9) << c.target;
    }
    // An end that is a root is answered exactly.
    double root = -1;
    BisectRoot(3, 8, root, 1e-9, 8, 1, 0, Linear);
    EXPECT_EQ(root, 8);
    BisectRoot(3, 8, root, 1e-9, 3, 1, 0, Linear);
    EXPECT_EQ(root, 3);
    // When the halvings run out without a result (no root in the interval and no width
    // small enough), the root is the x1 the search started from, not where x1 moved to.
    BisectRoot(2, 5, root, 0, 10, 1, 0, Linear);
    EXPECT_EQ(root, 2);
    BisectRoot(2, 5, root, -1, 1, 1, 0, Linear);
    EXPECT_EQ(root, 2);
}

TEST(Statistics, BinomialBoundsAgreeWithExactInterval)
{
    struct Case {
        double level, p, n, lower, upper;
    } cases[] = {
        {0.95, 0.5, 20.0, 0.2719578495607919, 0.7280421504392081},
        {0.95, 0.1, 100.0, 0.04900468922148596, 0.17622259774002266},
        {0.99, 0.3, 50.0, 0.14912089721971322, 0.4899831803186808},
        {0.9, 1.0, 10.0, 0.7411344491069477, 1.0},
        {0.95, 0.02, 500.0, 0.009631429586433347, 0.03647240829220973},
        {0.95, 0.25, 1000.0, 0.22343040626468025, 0.2780500062237557},
        {0.95, 0.001, 2000.0, 0.00012112759055682978, 0.0036076285698285315},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(BinomialLowerBound(c.level, c.p, c.n), c.lower, 1e-7) << c.p << " of " << c.n;
        EXPECT_NEAR(BinomialUpperBound(c.level, c.p, c.n), c.upper, 1e-7) << c.p << " of " << c.n;
        double lower = -1, upper = -1;
        BinomialBounds(lower, upper, c.level, c.p, c.n);
        EXPECT_EQ(lower, BinomialLowerBound(c.level, c.p, c.n));
        EXPECT_EQ(upper, BinomialUpperBound(c.level, c.p, c.n));
    }
    // Proportions at or below 0.0005 have no lower bound above 0; at 1 the upper bound is 1.
    EXPECT_EQ(BinomialLowerBound(0.95, 0.0005, 100), 0.0);
    EXPECT_EQ(BinomialLowerBound(0.95, 0.0, 100), 0.0);
    EXPECT_EQ(BinomialUpperBound(0.95, 1.0, 100), 1.0);
    EXPECT_EQ(BinomialUpperBound(0.95, 0.9995, 100), 1.0);
}

TEST(Statistics, StatErrorPercentIsHalfTheIntervalAtOneHalf)
{
    struct Case {
        double level, n, expected;
    } cases[] = {
        {0.95, 15.0, 26.1213152040942},   {0.95, 100.0, 10.167887049669892}, {0.95, 1000.0, 3.145082702820787},
        {0.99, 250.0, 8.279910250547548}, {0.9, 40.0, 13.890834000166222},   {0.95, 5000.0, 1.3955625999073433},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(StatErrorPercent(c.level, c.n), c.expected, 2e-5) << c.n;
        EXPECT_NEAR(StatErrorPercent(c.level, c.n), 100 * BinomialHalfWidth(c.level, c.n), 1e-12);
    }
    EXPECT_EQ(StatErrorPercent(0.95, 14), StatNoValue);
    EXPECT_EQ(StatErrorPercent(0.95, 14.999), StatNoValue);
    double previous = StatErrorPercent(0.95, 15);
    EXPECT_GT(previous, 0.0);
    for (double n : {16.0, 30.0, 100.0, 400.0, 2000.0}) {
        double e = StatErrorPercent(0.95, n);
        EXPECT_LT(e, previous) << n;
        previous = e;
    }
}

TEST(Statistics, TTestMeansAgreesWithReference)
{
    // Each row names the degrees of freedom the variance test picks. The second row has a
    // variance ratio that the test of the standard deviations' ratio accepts as equal,
    // while the ratio of the variances would not.
    enum Kind { pooled, Welch };
    struct Case {
        double alpha, mean1, v1, n1, mean2, v2, n2, expected;
        Kind kind;
    } cases[] = {
        {0.05, 10.0, 4.0, 30.0, 11.0, 5.0, 25.0, 0.08591081096806738, pooled},
        {0.05, 10.0, 4.0, 30.0, 11.0, 9.0, 25.0, 0.14601381580891254, pooled},
        {0.05, 3.2, 1.1, 12.0, 2.1, 0.9, 15.0, 0.008482476294317058, pooled},
        {0.05, 50.0, 100.0, 20.0, 40.0, 900.0, 40.0, 0.06196764046396485, Welch},
        {0.05, 1.0, 1.0, 200.0, 1.05, 1.2, 300.0, 0.6050156065703595, pooled},
        {0.01, 5.0, 2.0, 8.0, 7.0, 40.0, 6.0, 0.39773512197941563, pooled},
        {0.05, 2.0, 1.0, 2.0, 4.0, 1.0, 2.0, 0.1835034190722739, pooled},
        {0.05, 100.0, 25.0, 1000.0, 99.0, 36.0, 800.0, 0.00016300242326798987, Welch},
    };
    for (const Case& c : cases) {
        double p = TTestMeans(c.alpha, c.mean1, c.v1, c.n1, c.mean2, c.v2, c.n2);
        EXPECT_NEAR(p, c.expected, 1e-9) << c.mean1 << " vs " << c.mean2 << (c.kind == pooled ? " pooled" : " Welch");
        // The order of the groups does not matter.
        EXPECT_NEAR(TTestMeans(c.alpha, c.mean2, c.v2, c.n2, c.mean1, c.v1, c.n1), p, 1e-12) << c.mean1;
    }
    EXPECT_NEAR(TTestMeans(0.05, 7, 2, 20, 7, 2, 20), 1.0, 1e-12);
}

TEST(Statistics, TTestMeansMakesNoTestOnDegenerateGroups)
{
    // Without spread or with a single case there is no test; the answer must never read as a
    // significant difference, however far apart the means are.
    struct Case {
        double v1, n1, v2, n2;
    } cases[] = {
        {0.0, 30, 2.0, 30},         {2.0, 30, 0.0, 30},        {0.0, 30, 0.0, 30},
        {9.99e-7, 30, 2.0, 30},     {2.0, 1, 2.0, 30},         {2.0, 30, 2.0, 1},
        {2.0, 1.0000005, 2.0, 30},  {2.0, 0, 2.0, 0},          {-1.0, 30, 2.0, 30},
        {NAN, 30, 2.0, 30},
    };
    for (const Case& c : cases) {
        double p = TTestMeans(0.05, 1.0, c.v1, c.n1, 100.0, c.v2, c.n2);
        EXPECT_EQ(p, StatUpperEnd) << c.v1 << "/" << c.n1 << " " << c.v2 << "/" << c.n2;
        EXPECT_FALSE(p < 0.05);
    }
    // Just above the guards a test is made.
    double p = TTestMeans(0.05, 1.0, 1e-6, 1.000002, 100.0, 1e-6, 30);
    EXPECT_GE(p, 0.0);
    EXPECT_LE(p, 1.0);
}

TEST(Statistics, RoutinesComputeWithRoundingToNearest)
{
    std::fesetround(FE_UPWARD);
    double z = NormalQuantile(0.975);
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
    EXPECT_NEAR(z, 1.959963984540054, 1e-6);
    // A very negative z is exactly 0 once the exponent passes its limit.
    EXPECT_EQ(NormalDistribution(-40), 0.0);
    EXPECT_EQ(NormalDistribution(40), 1.0);
}

}  // namespace
