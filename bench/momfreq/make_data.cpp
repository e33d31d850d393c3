// Writes the MOMFREQ benchmark's data (bench/stats_data.h). The default
// shape: four variables, uniform, triangular, skewed and half-integers.
// Every value lies inside (0,5) and none on a whole number, so the default
// classes (0,1], ..., (4,5] and bins [0,1), ..., [4,5) count the same
// values. The shape "ties": integers with many ties (some on the class
// limits), values over eight orders of magnitude, a variable missing in one
// observation of twenty, and values partly outside the limits, for the
// uneven limits the benchmark gives it.
//
//   make_data N FOLDER [ties]
#include <cmath>

#include "bench/stats_data.h"

namespace {

// Moves a value that fell on a whole number off it.
double off_limits(double x) { return x == std::floor(x) ? x + 1e-6 : x; }

}  // namespace

int main(int argc, char** argv) {
  std::int32_t n;
  std::string folder, shape;
  if (!bench::data_arguments(argc, argv, n, folder, shape)) return 2;
  if (shape == "ties") {
    return bench::data_write(n, folder, {"TIES", "WIDE", "GAPPY", "OUTSIDE"}, [](bench::Numbers& r, double* x) {
      x[0] = std::floor(r.uniform() * 12) - 1;
      x[1] = std::pow(10.0, r.uniform() * 8 - 3);
      const double u = r.uniform();
      x[2] = r.uniform() < 0.05 ? NAN : -5 + 15 * u;
      x[3] = -20 + 2000 * r.uniform() * r.uniform();
    });
  }
  return bench::data_write(n, folder, {"UNIFORM", "TRIANGLE", "SKEWED", "HALVES"}, [](bench::Numbers& r, double* x) {
    x[0] = off_limits(0.001 + 4.998 * r.uniform());
    x[1] = off_limits(2.5 + 2.4 * (r.uniform() + r.uniform() - 1));
    const double u = r.uniform();
    x[2] = off_limits(0.001 + 4.998 * u * u * u);
    x[3] = static_cast<double>(static_cast<int>(r.uniform() * 5)) + 0.5;
  });
}
