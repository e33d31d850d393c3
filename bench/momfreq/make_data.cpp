// Writes the MOMFREQ benchmark's data (bench/stats_data.h): four variables,
// uniform, triangular, skewed and half-integers. Every value lies inside
// (0,5) and none on a whole number, so the default classes (0,1], ...,
// (4,5] and datamash's bins [0,1), ..., [4,5) count the same values.
//
//   make_data N FOLDER
#include <cmath>

#include "bench/stats_data.h"

namespace {

// Moves a value that fell on a whole number off it.
double off_limits(double x) { return x == std::floor(x) ? x + 1e-6 : x; }

}  // namespace

int main(int argc, char** argv) {
  return bench::data_main(argc, argv, {"UNIFORM", "TRIANGLE", "SKEWED", "HALVES"},
                          [](bench::Numbers& r, double* x) {
                            x[0] = off_limits(0.001 + 4.998 * r.uniform());
                            x[1] = off_limits(2.5 + 2.4 * (r.uniform() + r.uniform() - 1));
                            const double u = r.uniform();
                            x[2] = off_limits(0.001 + 4.998 * u * u * u);
                            x[3] = static_cast<double>(static_cast<int>(r.uniform() * 5)) + 0.5;
                          });
}
