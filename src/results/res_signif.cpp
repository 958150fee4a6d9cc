/*
 * Turns cell sizes or means into marks and keeps no state; CountTestMark takes its sizes as given,
 * so weighted ones go through ScaleSigSizesToCases first.
 */
#include "results/res_signif.h"

#include "framework/statistics.h"

#include <cmath>

TMURSigSizes ScaleSigSizesToCases(const TMURSigSizes& sizes, double caseCount, double weightSum)
{
    // Negated comparisons, so that a NaN figure also leaves the sizes unchanged.
    if (!(caseCount > 0) || !(weightSum > 0))
        return sizes;
    // Scaling all four sizes by k scales z by sqrt(k): 500 cases weighing 50000 give k = 0.01, a
    // tenth of the unscaled z.
    const double k = caseCount / weightSum;
    return {sizes.Total * k, sizes.R * k, sizes.C * k, sizes.X * k};
}

int CountTestMark(const TMURSigSizes& s, double alpha)
{
    constexpr double eps = 1e-6;
    if (s.Total <= eps || s.C <= eps || s.R <= eps)
        return 0;
    if (s.C >= s.Total - eps || s.R >= s.Total - eps)
        return 0;
    if (std::fabs(s.C - s.Total) <= eps || std::fabs(s.R - s.Total) <= eps)
        return 0;
    const double e = s.R * s.C / s.Total;
    // Total 100, R 40, C 50, X 30 give e = 20, var = 20 * 0.6 * 0.5 = 6 and z of about 4.08.
    const double var = e * (1 - s.R / s.Total) * (1 - s.C / s.Total);
    if (!(var > 0))
        return 0;
    const double z = (s.X - e) / std::sqrt(var);
    double lower = 0;
    double upper = 0;
    GetZBounds(lower, upper, 1 - alpha);
    // A z exactly on a bound is marked.
    if (z >= upper)
        return 1;
    if (z <= lower)
        return -1;
    return 0;
}

int MeansTestMark(double alpha, double mean, double variance, double n, double refMean,
                  double refVariance, double refN)
{
    const double p = TTestMeans(alpha, mean, variance, n, refMean, refVariance, refN);
    // A degenerate comparison answers StatUpperEnd, above every level: no mark.
    if (!(p < alpha))
        return 0;
    return mean >= refMean ? 1 : -1;
}
