// The significance decisions of table cells against figures worked out by hand: z of the count
// test against the two-sided normal bound 1.959964 at alpha 0.05, and t of the means test
// against the critical values of a printed t table.
#include "results/res_signif.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(SignificanceTest, CountTestAroundTheBounds)
{
    // With R = C = 100 of Total = 200: E = 50 and the spread sqrt(50 * 0.5 * 0.5) = 3.5355,
    // so the bound 1.959964 lies at X = 56.93 above and X = 43.07 below.
    struct Case {
        const char* name;
        TMURSigSizes sizes;
        int mark;
    };
    const Case cases[] = {
        {"X 60: z 2.83", {200, 100, 100, 60}, 1},
        {"X 50: z 0", {200, 100, 100, 50}, 0},
        {"X 57: z 1.98", {200, 100, 100, 57}, 1},
        {"X 56.9: z 1.95", {200, 100, 100, 56.9}, 0},
        {"X 43.1: z -1.95", {200, 100, 100, 43.1}, 0},
        {"X 43: z -1.98", {200, 100, 100, 43}, -1},
        {"C is Total", {200, 100, 200, 100}, 0},
        {"R is Total", {200, 200, 100, 100}, 0},
        {"C above Total", {200, 100, 250, 100}, 0},
        {"empty row base", {200, 0, 100, 0}, 0},
        {"empty layer", {0, 0, 0, 0}, 0},
        // A cell a media indicator computed keeps its layer base at 0.
        {"media cell", {0, 100, 100, 60}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CountTestMark(c.sizes, 0.05), c.mark) << c.name;
}

TEST(SignificanceTest, WeightsScaledToTheCaseCount)
{
    // 200 cases whose weights sum to 200,000: taken as cases, X = 50,500 against E = 50,000
    // gives z = 500 / 1118 = 4.47; scaled back to 200 cases X = 50.5 gives z = 0.14.
    const TMURSigSizes weighted{200000, 100000, 100000, 50500};
    EXPECT_EQ(CountTestMark(weighted, 0.05), 1);
    EXPECT_EQ(CountTestMark(ScaleSigSizesToCases(weighted, 200, 200000), 0.05), 0);

    // Every weight times 1000 gives the marks of the weights as they were.
    for (const double x : {60.0, 57.0, 56.9, 50.0, 43.0, 40.0}) {
        const TMURSigSizes plain = ScaleSigSizesToCases({200, 100, 100, x}, 200, 200);
        const TMURSigSizes times = ScaleSigSizesToCases({200000, 100000, 100000, x * 1000}, 200, 200000);
        EXPECT_EQ(CountTestMark(times, 0.05), CountTestMark(plain, 0.05)) << x;
    }
    // Weights averaging 1 stay as they are, and so do sizes without a count.
    const TMURSigSizes s{200, 100, 100, 60};
    EXPECT_EQ(ScaleSigSizesToCases(s, 200, 200).X, 60);
    EXPECT_EQ(ScaleSigSizesToCases(s, 0, 200).X, 60);
}

TEST(SignificanceTest, MeansTestPooledAndWelch)
{
    // Pooled (equal variances 1, 6 cases each): se = sqrt(1/6 + 1/6) = 0.57735, df = 10, the
    // table's critical t is 2.228. A difference of 1.35 gives t = 2.338, 1.2 gives 2.078.
    // Welch (variances 1 and 16, 11 cases each; the variance test rejects equality): se =
    // sqrt(17/11) = 1.24316, df = 11.25 between the table's 2.201 (df 11) and 2.179 (df 12).
    const double se = std::sqrt(17.0 / 11);
    struct Case {
        const char* name;
        double mean, variance, n, refMean, refVariance, refN;
        int mark;
    };
    const Case cases[] = {
        {"pooled t 2.34 above", 11.35, 1, 6, 10, 1, 6, 1},
        {"pooled t 2.34 below", 10, 1, 6, 11.35, 1, 6, -1},
        {"pooled t 2.08", 11.2, 1, 6, 10, 1, 6, 0},
        {"Welch t 2.3", 10 + 2.3 * se, 1, 11, 10, 16, 11, 1},
        {"Welch t 2.1", 10 + 2.1 * se, 1, 11, 10, 16, 11, 0},
        {"one case", 20, 1, 1, 10, 1, 6, 0},
        {"no variance", 20, 0, 6, 10, 1, 6, 0},
        {"reference without variance", 20, 1, 6, 10, 0, 6, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MeansTestMark(0.05, c.mean, c.variance, c.n, c.refMean, c.refVariance, c.refN), c.mark)
            << c.name;
}
