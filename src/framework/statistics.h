#pragma once
// Statistical distributions and significance tests: log-gamma, the regularised incomplete
// beta and gamma functions, the normal, Student t and F distributions and their quantiles,
// exact binomial confidence intervals, the maximum error of a sample, the two-sample t-test
// of means and the two-sided z bounds of a confidence level. Everything is computed on
// demand in double precision.

// A value that cannot be computed.
inline constexpr double StatNoValue = -1.7e308;
// The upper end of a range (a quantile of probability 1, a test that was not made).
inline constexpr double StatUpperEnd = 1.7e308;

// The functions the root finders solve: target minus a distribution function at x, with two
// fixed parameters of the distribution.
using TStatRootFunc = double (*)(double x, double target, double c1, double c2);

// Rounding to nearest, exceptions left masked. Every routine here calls it first.
void SetStatsFPUMode();

// ln Γ(x) for x > 0.
double LnGamma(double x);
// The regularised incomplete beta function I_x(a, b); a, b > 0, 0 <= x <= 1.
double IncompleteBeta(double a, double b, double x);
// The regularised lower incomplete gamma function P(a, x); a > 0, x >= 0.
double IncompleteGammaP(double a, double x);

// Φ(z), the standard normal distribution function.
double NormalDistribution(double z);
// P(T <= t) for Student's t with df degrees of freedom.
double StudentTDistribution(double t, double df);
// P(F <= f) for Fisher's F with d1 and d2 degrees of freedom.
double FDistribution(double f, double d1, double d2);

// target - FDistribution(x, d1, d2).
double FDistributionDiff(double x, double target, double d1, double d2);
// target - NormalDistribution(x); the two parameters are ignored.
double NormalDistributionDiff(double x, double target, double c1, double c2);

// z with Φ(z) = p; StatUpperEnd for p > 1, StatNoValue for p < 0.
double NormalQuantile(double p);
// f with P(F <= f) = p; StatUpperEnd for p >= 1, 0 for p <= 0.
double FQuantile(double p, double d1, double d2);

// Widens [x1, x2] (doubling its width up to 1000 times) until func changes sign over it.
void BracketRoot(double& x1, double& x2, TStatRootFunc func, double target, double c1, double c2);
// Halves [x1, x2] until it is narrower than the tolerance or an end is a root; root stays the
// given x1 when 2000 steps do not reach either.
void BisectRoot(double x1, double x2, double& root, double tolerance, double target, double c1, double c2,
                TStatRootFunc func);

// The exact (Clopper-Pearson) confidence interval of a proportion p observed in n cases.
double BinomialLowerBound(double level, double p, double n);
double BinomialUpperBound(double level, double p, double n);
void BinomialBounds(double& lower, double& upper, double level, double p, double n);
// Half the width of the interval at p = 0.5.
double BinomialHalfWidth(double level, double n);
// The maximum error of a sample of n in percent; StatNoValue when n < 15.
double StatErrorPercent(double level, double n);

// The two-sided p value of the two-sample t-test of means (variances V and sizes N of the
// groups); an F test of the variances at level alpha chooses pooled or Welch degrees of
// freedom. When no test can be made (a variance below 1e-6 or a group of one case or less)
// the answer is StatUpperEnd, which is above every significance level, so a degenerate
// comparison is never reported as a significant difference.
double TTestMeans(double alpha, double mean1, double v1, double n1, double mean2, double v2, double n2);

// The two-sided bounds of the standard normal distribution for a confidence level.
void GetZBounds(double& lower, double& upper, double level);
