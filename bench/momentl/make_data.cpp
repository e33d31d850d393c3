// Writes the MOMENTL benchmark's data (bench/stats_data.h). The default
// shape: four variables, a sum of uniforms (about normal), a skewed value,
// small integers and values far from zero. The shape "ties": integers with
// many ties, values over eight orders of magnitude, a variable missing in
// one observation of twenty, and a coarse grid of values with a long tail.
//
//   make_data N FOLDER [ties]
#include <cmath>

#include "bench/stats_data.h"

int main(int argc, char** argv) {
  std::int32_t n;
  std::string folder, shape;
  if (!bench::data_arguments(argc, argv, n, folder, shape)) return 2;
  if (shape == "ties") {
    return bench::data_write(n, folder, {"TIES", "WIDE", "GAPPY", "GRID"}, [](bench::Numbers& r, double* x) {
      x[0] = std::floor(r.uniform() * 5) * 2 - 3;
      x[1] = std::pow(10.0, r.uniform() * 8 - 3);
      const double u = r.uniform();
      x[2] = r.uniform() < 0.05 ? NAN : -50 + 100 * u;
      const double v = r.uniform();
      x[3] = std::round(100 / (0.05 + v)) / 4;
    });
  }
  return bench::data_write(n, folder, {"NORMAL", "SKEWED", "SMALLINT", "FAR"}, [](bench::Numbers& r, double* x) {
    x[0] = r.uniform() + r.uniform() + r.uniform() - 1.5;
    const double u = r.uniform();
    x[1] = u * u * u * 100;
    x[2] = static_cast<double>(static_cast<int>(r.uniform() * 12));
    x[3] = 1e6 + r.uniform() * 10;
  });
}
