// The chi-square distribution function by its power series, and log-gamma.
#include <cmath>

#include "modules/serieschk/distribution.h"

namespace serieschk {
namespace {

// Below this exponent exp() would underflow.
constexpr double kExpFloor = -709.78271282;
// The series needs about x/2 terms plus a few times its square root; the cap
// only matters for degrees of freedom far beyond any table of the tests.
constexpr long kSeriesSteps = 100000000;

}  // namespace

double log_gamma(double x) {
  if (!(x > 0)) return NAN;
  double c = 0;
  if (x < 12) {
    double f = x;
    x = x + 1;
    while (x < 12) {
      f = f * x;
      x = x + 1;
    }
    c = -std::log(f);
  }
  const double base = (x - 0.5) * std::log(x) - x + 0.9189385332046727;
  const double x_sq = x * x;
  const double r = 1 / x_sq;
  if (x < 1000) {
    const double r_sq = r * r;
    const double a = 0.279195317918525 + 0.4917317610505968 * r + 0.06929105992918887 * r_sq;
    const double b = 3.350343815022304 + 6.012459259764103 * r + r_sq;
    return base + c + a / (b * x);
  }
  return base + (0.08333333333333333 + (-0.002777777777777778 + 0.0007936507936507937 / x_sq) / x_sq) / x;
}

double chi2_distribution(double x, double df, double rel_error) {
  if (!(df > 0)) {
    prob_error_print(1);
    return kProbError;
  }
  if (!(rel_error >= 1e-15) || !(rel_error < 0.5)) {
    prob_error_print(4);
    return kProbError;
  }
  if (std::isnan(x)) return x;
  if (!(x > 0)) return 0;
  if (std::isinf(x)) return 1;
  const double h = x / 2;
  const double a = df / 2;
  const double t = a * std::log(h) - log_gamma(a + 1) - h;
  if (t < kExpFloor) {
    // The leading factor underflows both far below and far above the mean:
    // the distribution is 0 there, or 1.
    return x > df ? 1 : 0;
  }
  const double f = std::exp(t);
  double s = 1;
  double term = 1;
  double previous = 2;
  double k = a + 1;
  for (long step = 0; step < kSeriesSteps && std::fabs(previous / s - 1) > rel_error; ++step) {
    previous = s;
    term = term * h / k;
    s = s + term;
    k = k + 1;
  }
  const double p = f * s;
  return p > 1 ? 1 : p;
}

}  // namespace serieschk
