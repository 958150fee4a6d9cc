/*
 * Computes probabilities, quantiles and error bounds for the normal, Student t, F and binomial
 * distributions and a t test of two means. Everything rests on the incomplete beta and gamma
 * functions, which take their scale from LnGammaRaw; quantiles are found by bracketing and then
 * bisecting the zero of target minus distribution. Most public functions set the rounding mode
 * once and call a Raw version, so nested calls do not check it again. The two Diff functions skip
 * that step, because the root search calls them many times.
 */
#include "framework/statistics.h"

#include <cfenv>
#include <cmath>

namespace {

// These coefficients belong together with the shift of 5.5 in LnGammaRaw; neither can be changed
// alone.
constexpr double LanczosC[6] = {76.18009173, -86.50532033, 24.01409822, -1.231739516, 0.00120858003, -5.36382e-06};
constexpr double Sqrt2Pi = 2.5066282746310007;
constexpr double Pi = 3.141592653589793;
// Used twice in IncompleteBetaRaw: as the smallest x that is evaluated and as the relative change
// that ends the fraction.
constexpr double BetaTolerance = 1e-13;
constexpr double GammaTolerance = 1e-6;
constexpr double ExponentLimit = 500;
constexpr double FQuantileTolerance = 1e-6;
constexpr double NormalQuantileTolerance = 1e-8;
constexpr double SmallestProportion = 0.0005;
constexpr double SmallestSample = 15;
constexpr double TTestSmallestVariance = 1e-6;
constexpr double TTestSmallestSize = 1.000001;
constexpr int ContinuedFractionTerms = 100;
constexpr int BracketSteps = 1000;
constexpr int BisectSteps = 2000;

double LnGammaRaw(double x)
{
    // Below 1 the series is evaluated for 2 - x and reflected back at the end. For x = 0.5, y is
    // 0.5 and the result is ln(Pi * 0.5 / 0.8862), the logarithm of the square root of Pi. x must
    // be above 0.
    bool reflect = x < 1;
    double y = reflect ? 1 - x : x - 1;
    double s = 1;
    for (int i = 0; i < 6; ++i)
        s += LanczosC[i] / (y + (i + 1));
    double t = y + 5.5;
    double g = (y + 0.5) * std::log(t) + std::log(Sqrt2Pi * s) - t;
    if (!reflect)
        return g;
    return std::log(Pi * y) - g - std::log(std::sin(Pi * y));
}

double IncompleteBetaRaw(double a, double b, double x)
{
    // The fraction converges fast only for small x, so beyond this limit the mirrored function is
    // computed and subtracted from 1. For a = 2, b = 3, x = 0.8 the limit is 0.5; the mirrored
    // value at 0.2 is 0.0272 and the result 0.9728.
    bool symmetric = x >= (a + 1) / (a + b + 1);
    if (symmetric) {
        double t = a;
        a = b;
        b = t;
        x = 1 - x;
    }
    double value = 0;
    // Smaller x keeps the value 0, or 1 after mirroring, and so log(0) is avoided.
    if (x >= BetaTolerance) {
        // Continued fraction with the renormalisation folded into every step.
        double am = 1, bm = 1, az = 1;
        double bz = 1 - (a + b) * x / (a + 1);
        double r = 1 / bz;
        double v = az * r;
        for (int m = 1; m <= ContinuedFractionTerms; ++m) {
            double e = m;
            double t = 2 * e + a;
            double d1 = e * (b - e) * x / ((t - 1) * t);
            double d2 = -(a + e) * (a + b + e) * x / ((t + 1) * t);
            am = (d1 * am + az) * r;
            bm = (d1 * bm + bz) * r;
            az = d2 * az * r + am;
            bz = d2 * bz * r + bm;
            // When bz is 0 there is no quotient to compare, so the old scale r stays and the next
            // term is tried.
            if (bz != 0) {
                r = 1 / bz;
                double w = az * r;
                if (std::fabs(v - w) / v < BetaTolerance)
                    break;
                v = w;
            }
        }
        // The factor is built from logarithms because the gamma functions themselves would
        // overflow for large a and b.
        value = std::exp(a * std::log(x) + b * std::log(1 - x) - (LnGammaRaw(a) + LnGammaRaw(b) - LnGammaRaw(a + b))) *
                v / a;
    }
    return symmetric ? 1 - value : value;
}

double IncompleteGammaPRaw(double a, double x)
{
    double g = LnGammaRaw(a);
    // The series converges fast up to about a + 1 and the continued fraction beyond it, so each
    // covers its own side.
    if (x <= a + 1) {
        double term = 1 / a, sum = term, n = a;
        for (int i = 0; i < ContinuedFractionTerms; ++i) {
            n += 1;
            term = term * x / n;
            sum += term;
            if (term < GammaTolerance)
                break;
        }
        if (x < GammaTolerance)
            return 0;
        double e = a * std::log(x) - x - g;
        // Such an exponent puts the result at the end of its range: 0 here, 1 in the branch for
        // large x.
        if (std::fabs(e) >= ExponentLimit)
            return 0;
        return sum * std::exp(e);
    }
    double a0 = 1, a1 = x, b0 = 0, b1 = 1, fac = 1, old = 1, value = StatUpperEnd;
    for (int i = 1; i <= ContinuedFractionTerms; ++i) {
        double n = i;
        a0 = (a1 + a0 * (n - a)) * fac;
        b0 = (b1 + b0 * (n - a)) * fac;
        a1 = x * a0 + n * fac * a1;
        b1 = x * b0 + n * fac * b1;
        // fac rescales the next step so that the terms do not overflow; a zero a1 skips both the
        // scaling and the test.
        if (a1 != 0) {
            fac = 1 / a1;
            value = b1 * fac;
            if (std::fabs(old - value) / old < GammaTolerance)
                break;
            old = value;
        }
    }
    double e = a * std::log(x) - x - g;
    if (std::fabs(e) >= ExponentLimit)
        return 1;
    // The fraction gives the upper tail, hence the subtraction.
    return 1 - std::exp(e) * value;
}

double NormalDistributionRaw(double z)
{
    // The gamma function gives the probability between -|z| and |z|. For z = 1 that is 0.6827, so
    // the result is 0.8413, and for z = -1 it is 0.1587.
    double s = z >= 0 ? 1 : -1;
    return (1 + s * IncompleteGammaPRaw(0.5, z * z / 2)) / 2;
}

double FDistributionRaw(double f, double d1, double d2)
{
    // The beta function gives the upper tail. With d1 = d2 = 2 and f = 3, x is 2 / 8 = 0.25, the
    // tail is 0.25 and the result 0.75.
    return 1 - IncompleteBetaRaw(d2 / 2, d1 / 2, d2 / (d1 * f + d2));
}

double StudentTDistributionRaw(double t, double df)
{
    // a is the probability of both tails together, so one tail is a / 2; t = 0 gives a = 1 and the
    // result 0.5.
    double a = IncompleteBetaRaw(df / 2, 0.5, df / (t * t + df));
    return t >= 0 ? 1 - a / 2 : a / 2;
}

void BracketRootRaw(double& x1, double& x2, TStatRootFunc func, double target, double c1, double c2)
{
    // Equal ends would stay equal, since each step widens by a multiple of their distance.
    if (x1 == x2)
        x2 = x1 + 1;
    double f1 = func(x1, target, c1, c2);
    double f2 = func(x2, target, c1, c2);
    for (int i = 0; i < BracketSteps && f1 * f2 > 0; ++i) {
        // The end with the smaller difference is taken as nearer to the root and moved outwards,
        // and its old position becomes the other end. From 0 and 1 this gives -2 and 0, or 1 and
        // 3: the width doubles, and one new function value per step is enough.
        if (std::fabs(f1) < std::fabs(f2)) {
            double old = x1;
            x1 += 2 * (x1 - x2);
            x2 = old;
            f2 = f1;
            f1 = func(x1, target, c1, c2);
        } else {
            double old = x2;
            x2 += 2 * (x2 - x1);
            x1 = old;
            f1 = f2;
            f2 = func(x2, target, c1, c2);
        }
    }
}

void BisectRootRaw(double x1, double x2, double& root, double tolerance, double target, double c1, double c2,
                   TStatRootFunc func)
{
    // Without a result after the last halving the root stays the start of the interval.
    const double start = x1;
    root = start;
    for (int i = 0; i < BisectSteps; ++i) {
        double f1 = func(x1, target, c1, c2);
        double f2 = func(x2, target, c1, c2);
        if (f1 == 0) {
            root = x1;
            return;
        }
        if (f2 == 0) {
            root = x2;
            return;
        }
        double m = (x1 + x2) * 0.5;
        // The middle of the last interval is less than half the tolerance away from either end.
        if (std::fabs(x1 - x2) < tolerance) {
            root = m;
            return;
        }
        // An equal sign at x1 and m means that the sign change lies in the upper half.
        if (f1 * func(m, target, c1, c2) >= 0)
            x1 = m;
        else
            x2 = m;
    }
    root = start;
}

double FQuantileRaw(double p, double d1, double d2)
{
    if (p >= 1)
        return StatUpperEnd;
    if (p <= 0)
        return 0;
    // At 0 the difference is p itself, the largest possible, so the bracket widens upwards and
    // does not reach negative x.
    double x1 = 0, x2 = p, root = 0;
    BracketRootRaw(x1, x2, FDistributionDiff, p, d1, d2);
    BisectRootRaw(x1, x2, root, FQuantileTolerance, p, d1, d2, FDistributionDiff);
    return root;
}

double NormalQuantileRaw(double p)
{
    if (p > 1)
        return StatUpperEnd;
    if (p < 0)
        return StatNoValue;
    // For p = 0.3 the differences at 0 and 1 are -0.2 and about -0.54, so the bracket moves left
    // to -2 and 0, where the sign changes.
    double x1 = 0, x2 = 1, root = 0;
    BracketRootRaw(x1, x2, NormalDistributionDiff, p, 0, 0);
    BisectRootRaw(x1, x2, root, NormalQuantileTolerance, p, 0, 0, NormalDistributionDiff);
    return root;
}

double BinomialLowerBoundRaw(double level, double p, double n)
{
    // A proportion of 0 would also give the F distribution 0 degrees of freedom.
    if (p <= SmallestProportion)
        return 0;
    // k is the number of hits and may be fractional. For level 0.95, p = 0.5 and n = 100, the
    // 0.975 quantile with 102 and 100 degrees of freedom is about 1.48, and 50 / (50 + 51 * 1.48)
    // is about 0.398.
    double k = p * n;
    double f = FQuantileRaw(1 - (1 - level) / 2, 2 * (n - k + 1), 2 * k);
    return k / (k + (n - k + 1) * f);
}

double BinomialUpperBoundRaw(double level, double p, double n)
{
    // The upper bound of the hits is 1 minus the lower bound of the misses; p = 1 therefore gives
    // 1.
    return 1 - BinomialLowerBoundRaw(level, 1 - p, n);
}

double BinomialHalfWidthRaw(double level, double n)
{
    return (BinomialUpperBoundRaw(level, 0.5, n) - BinomialLowerBoundRaw(level, 0.5, n)) / 2;
}

}  // namespace

void SetStatsFPUMode()
{
    // Doubles are evaluated in double precision on this platform; only the rounding mode
    // can differ from what the formulas assume.
    if (std::fegetround() != FE_TONEAREST)
        std::fesetround(FE_TONEAREST);
}

double LnGamma(double x)
{
    SetStatsFPUMode();
    return LnGammaRaw(x);
}

double IncompleteBeta(double a, double b, double x)
{
    SetStatsFPUMode();
    return IncompleteBetaRaw(a, b, x);
}

double IncompleteGammaP(double a, double x)
{
    SetStatsFPUMode();
    return IncompleteGammaPRaw(a, x);
}

double NormalDistribution(double z)
{
    SetStatsFPUMode();
    return NormalDistributionRaw(z);
}

double StudentTDistribution(double t, double df)
{
    SetStatsFPUMode();
    return StudentTDistributionRaw(t, df);
}

double FDistribution(double f, double d1, double d2)
{
    SetStatsFPUMode();
    return FDistributionRaw(f, d1, d2);
}

double FDistributionDiff(double x, double target, double d1, double d2)
{
    // Positive while x lies below the quantile and negative above it; the root search relies on
    // this change of sign.
    return target - FDistributionRaw(x, d1, d2);
}

// The two unnamed parameters are there to fit TStatRootFunc.
double NormalDistributionDiff(double x, double target, double, double)
{
    return target - NormalDistributionRaw(x);
}

double NormalQuantile(double p)
{
    SetStatsFPUMode();
    return NormalQuantileRaw(p);
}

double FQuantile(double p, double d1, double d2)
{
    SetStatsFPUMode();
    return FQuantileRaw(p, d1, d2);
}

void BracketRoot(double& x1, double& x2, TStatRootFunc func, double target, double c1, double c2)
{
    SetStatsFPUMode();
    BracketRootRaw(x1, x2, func, target, c1, c2);
}

void BisectRoot(double x1, double x2, double& root, double tolerance, double target, double c1, double c2,
                TStatRootFunc func)
{
    SetStatsFPUMode();
    BisectRootRaw(x1, x2, root, tolerance, target, c1, c2, func);
}

double BinomialLowerBound(double level, double p, double n)
{
    SetStatsFPUMode();
    return BinomialLowerBoundRaw(level, p, n);
}

double BinomialUpperBound(double level, double p, double n)
{
    SetStatsFPUMode();
    return BinomialUpperBoundRaw(level, p, n);
}

void BinomialBounds(double& lower, double& upper, double level, double p, double n)
{
    SetStatsFPUMode();
    lower = BinomialLowerBoundRaw(level, p, n);
    upper = BinomialUpperBoundRaw(level, p, n);
}

double BinomialHalfWidth(double level, double n)
{
    SetStatsFPUMode();
    return BinomialHalfWidthRaw(level, n);
}

double StatErrorPercent(double level, double n)
{
    SetStatsFPUMode();
    if (n < SmallestSample)
        return StatNoValue;
    // A share of one half has the widest interval, so the result serves as the error for other
    // shares too. For level 0.95 and n = 100 it is about 10.2.
    return 100 * BinomialHalfWidthRaw(level, n);
}

double TTestMeans(double alpha, double mean1, double v1, double n1, double mean2, double v2, double n2)
{
    SetStatsFPUMode();
    // Without spread in a group, or with a single case, there is nothing to test. The
    // answer must not look like a small p value.
    if (!(v1 >= TTestSmallestVariance) || !(v2 >= TTestSmallestVariance) || !(n1 >= TTestSmallestSize) ||
        !(n2 >= TTestSmallestSize))
        return StatUpperEnd;

    // Variance test; on equal variances the second group counts as the larger one. The
    // statistic is the ratio of the standard deviations.
    double ratio, df1, df2;
    if (v1 > v2) {
        ratio = v1 / v2;
        df1 = n1 - 1;
        df2 = n2 - 1;
    } else {
        ratio = v2 / v1;
        df1 = n2 - 1;
        df2 = n1 - 1;
    }
    double pF = 1 - FDistributionRaw(std::sqrt(ratio), df1, df2);

    double se, df;
    // Without a significant difference the variances are pooled. With v1 = v2 = 4 and n1 = n2 = 8,
    // s is 2, se is 2 * sqrt(0.25) = 1 and df is 14.
    if (pF > alpha) {
        double s = std::sqrt(((n1 - 1) * v1 + (n2 - 1) * v2) / (n1 + n2 - 2));
        se = s * std::sqrt(1 / n1 + 1 / n2);
        df = n1 + n2 - 2;
    } else {
        double q1 = v1 / n1, q2 = v2 / n2;
        se = std::sqrt(q1 + q2);
        double w1 = q1 / (q1 + q2), w2 = q2 / (q1 + q2);
        // Unequal variances lower the degrees of freedom. With variances 9 and 1 and 5 cases each,
        // the weights are 0.9 and 0.1 and df is 4 / 0.82, about 4.9 instead of 8.
        df = 1 / (w1 * w1 / (n1 - 1) + w2 * w2 / (n2 - 1));
    }
    double t = std::fabs(mean1 - mean2) / se;
    // Two-sided: t is not negative, so the upper tail is doubled.
    return 2 * (1 - StudentTDistributionRaw(t, df));
}

void GetZBounds(double& lower, double& upper, double level)
{
    SetStatsFPUMode();
    // Half of the remainder goes to each tail: level 0.95 asks for the 0.975 quantile, about 1.96.
    upper = NormalQuantileRaw(level + (1 - level) * 0.5);
    lower = -upper;
}
