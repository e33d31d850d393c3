// Writes the benchmark's data: BENCH.DSF, a data file of N observations of
// four double variables made with the test fixture writer, and BENCH.TSV,
// the same numbers as text (one observation a line, tab-separated, each
// number with 17 significant digits so that it reads back exactly).
//
//   make_data N FOLDER
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/writer/data_file_writer.h"

namespace {

// A fixed linear congruential generator, so that every run makes the same data.
struct Numbers {
  std::uint64_t state = 88172645463325252ull;
  double uniform() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(state >> 11) / 9007199254740992.0;
  }
};

// The four values of one observation: a sum of uniforms (about normal), a
// skewed value, small integers and values far from zero.
void observation(Numbers& r, double* x) {
  x[0] = r.uniform() + r.uniform() + r.uniform() - 1.5;
  const double u = r.uniform();
  x[1] = u * u * u * 100;
  x[2] = static_cast<double>(static_cast<int>(r.uniform() * 12));
  x[3] = 1e6 + r.uniform() * 10;
}

da_test::DataFileSpec spec_for(std::int32_t n) {
  da_test::DataFileSpec spec;
  for (const char* name : {"NORMAL", "SKEWED", "SMALLINT", "FAR"}) {
    da_test::FileVariable v;
    v.name = name;
    spec.variables.push_back(v);
  }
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
  da_test::DataFileSpec head = spec_for(n);
  const std::string header = da_test::data_file_bytes(head);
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
