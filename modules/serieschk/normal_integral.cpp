// The standard normal integral: a power series near the centre and a
// continued fraction in the tails.
#include <cmath>

#include "modules/serieschk/distribution.h"

namespace serieschk {
namespace {

// Neither loop needs more than a few hundred steps for any argument that
// reaches it; the caps only keep a bad argument from hanging the module.
constexpr int kSeriesSteps = 10000;
constexpr int kFractionSteps = 10000;

// The series 0.5 -+ (y x + y x^3/3 + y x^5/15 + ...), summed until the sum
// stops changing.
double normal_series(double x, double x2, double y, int u) {
  double t = y * x;
  double s = t;
  double n = 1;
  for (int step = 0; step < kSeriesSteps; ++step) {
    n = n + 2;
    t = t * x2 / n;
    const double before = s;
    s = s + t;
    if (s == before) break;
  }
  return u == 1 ? 0.5 - s : 0.5 + s;
}

// The continued fraction of the tail, run until two successive convergents
// agree.
double normal_fraction(double x, double x2, double y, int u) {
  double n = x2 + 3;
  double a = 2;
  double b = 0;
  double p1 = y;
  double q1 = x;
  double p2 = (x2 + 2) * y;
  double q2 = n * x;
  double r1 = p1 / q1;
  double r2 = p2 / q2;
  if (u == 0) {
    r1 = 1 - r1;
    r2 = 1 - r2;
  }
  double s = 0;
  for (int step = 0; step < kFractionSteps; ++step) {
    if (r2 == r1 || r2 == s) break;
    n = n + 4;
    a = a - 8;
    b = b + a;
    const double p3 = b * p1 + n * p2;
    p1 = p2;
    p2 = p3;
    const double q3 = b * q1 + n * q2;
    q1 = q2;
    q2 = q3;
    s = r1;
    r1 = r2;
    r2 = u == 1 ? p2 / q2 : 1 - p2 / q2;
  }
  return r2;
}

}  // namespace

double normal_integral(double x, double upper) {
  if (std::isnan(x)) return x;
  const int asked_upper = std::trunc(upper) != 0 ? 1 : 0;
  int u = asked_upper;
  const double x2 = x * x;
  const double y = 0.3989422804014327 * std::exp(-0.5 * x2);
  if (x == 0) return 0.5;
  if (x < 0) {
    u = 1 - u;
    x = -x;
  }
  if (u == 1 && x > 37.27) return 0;
  if (u == 0 && x > 8.3) return 1;
  const double cut_off = asked_upper != 0 ? 2.32 : 3.5;
  if (x <= cut_off) return normal_series(x, x2, y, u);
  return normal_fraction(x, x2, y, u);
}

}  // namespace serieschk
