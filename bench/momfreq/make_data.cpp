// Writes the MOMFREQ benchmark's data: BENCH.DSF, a data file of N
// observations of four double variables made with the test fixture writer,
// and BENCH.TSV, the same numbers as text (tab-separated, 17 significant
// digits). Every value lies inside (0,5) and none on a whole number, so the
// default classes (0,1], ..., (4,5] and datamash's bins [0,1), ..., [4,5)
// count the same values.
//
//   make_data N FOLDER
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "data/testsupport/data_file_writer.h"

namespace {

// A fixed linear congruential generator, so that every run makes the same data.
struct Numbers {
  std::uint64_t state = 88172645463325252ull;
  double uniform() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(state >> 11) / 9007199254740992.0;
  }
};

// Moves a value that fell on a whole number off it.
double off_limits(double x) { return x == std::floor(x) ? x + 1e-6 : x; }

// The four values of one observation: uniform, triangular, skewed and
// half-integers, all within (0,5).
void observation(Numbers& r, double* x) {
  x[0] = off_limits(0.001 + 4.998 * r.uniform());
  x[1] = off_limits(2.5 + 2.4 * (r.uniform() + r.uniform() - 1));
  const double u = r.uniform();
  x[2] = off_limits(0.001 + 4.998 * u * u * u);
  x[3] = static_cast<double>(static_cast<int>(r.uniform() * 5)) + 0.5;
}

da_test::DataFileSpec spec_for(std::int32_t n) {
  da_test::DataFileSpec spec;
  for (const char* name : {"UNIFORM", "TRIANGLE", "SKEWED", "HALVES"}) spec.variables.emplace_back(name);
  spec.observations = n;
  return spec;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_data N FOLDER\n");
    return 2;
  }
  const std::int32_t n = std::atoi(argv[1]);
  const std::string folder = argv[2];
  std::FILE* dsf = std::fopen((folder + "/BENCH.DSF").c_str(), "wb");
  std::FILE* tsv = std::fopen((folder + "/BENCH.TSV").c_str(), "w");
  if (!dsf || !tsv) {
    std::fprintf(stderr, "make_data: cannot write into %s\n", folder.c_str());
    return 1;
  }
  // The header and descriptors once, then the records in batches, each batch
  // made by the writer and taken from its first record on.
  const std::string header = da_test::data_file_bytes(spec_for(n));
  std::fwrite(header.data(), 1, header.size(), dsf);
  Numbers r;
  constexpr std::int32_t kBatch = 10000;
  for (std::int32_t done = 0; done < n;) {
    da_test::DataFileSpec batch = spec_for(0);
    const std::int32_t count = n - done < kBatch ? n - done : kBatch;
    for (std::int32_t k = 0; k < count; ++k) {
      double x[4];
      observation(r, x);
      batch.rows.push_back({da_test::num(x[0]), da_test::num(x[1]), da_test::num(x[2]), da_test::num(x[3])});
      std::fprintf(tsv, "%.17g\t%.17g\t%.17g\t%.17g\n", x[0], x[1], x[2], x[3]);
    }
    const std::string bytes = da_test::data_file_bytes(batch);
    const std::size_t first = da_test::record_offset(batch, 1);
    std::fwrite(bytes.data() + first, 1, bytes.size() - first, dsf);
    done += count;
  }
  const bool ok = std::fclose(dsf) == 0 && std::fclose(tsv) == 0;
  return ok ? 0 : 1;
}
