// Writes the MOMENTL benchmark's data (bench/stats_data.h): four variables,
// a sum of uniforms (about normal), a skewed value, small integers and
// values far from zero.
//
//   make_data N FOLDER
#include "bench/stats_data.h"

int main(int argc, char** argv) {
  return bench::data_main(argc, argv, {"NORMAL", "SKEWED", "SMALLINT", "FAR"},
                          [](bench::Numbers& r, double* x) {
                            x[0] = r.uniform() + r.uniform() + r.uniform() - 1.5;
                            const double u = r.uniform();
                            x[1] = u * u * u * 100;
                            x[2] = static_cast<double>(static_cast<int>(r.uniform() * 12));
                            x[3] = 1e6 + r.uniform() * 10;
                          });
}
