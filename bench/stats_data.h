// The data of the statistics benchmarks: BENCH.DSF, a data file of N
// observations of double variables made with the test fixture writer;
// BENCH.TSV, the same numbers as text (one observation a line,
// tab-separated, each number with 17 significant digits so that it reads
// back exactly, NA for a missing value); and BENCH.F64, the same doubles
// raw, observation after observation (a NaN for a missing value), all in
// one folder. An observation function gives a missing value as a NaN.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/writer/data_file_writer.h"

namespace bench {

// A fixed linear congruential generator, so that every run makes the same data.
struct Numbers {
  std::uint64_t state = 88172645463325252ull;
  double uniform() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(state >> 11) / 9007199254740992.0;
  }
};

// Writes the two files of n observations of the named variables into the
// folder; observation(r, x) fills the values x[0..] of one observation.
// Returns the exit code of the generator (0, or 1 after its complaint).
template <typename Observation>
int data_write(std::int32_t n, const std::string& folder, const std::vector<const char*>& names,
               Observation observation) {
  std::FILE* dsf = std::fopen((folder + "/BENCH.DSF").c_str(), "wb");
  std::FILE* tsv = std::fopen((folder + "/BENCH.TSV").c_str(), "w");
  std::FILE* raw = std::fopen((folder + "/BENCH.F64").c_str(), "wb");
  if (!dsf || !tsv || !raw) {
    std::fprintf(stderr, "make_data: cannot write into %s\n", folder.c_str());
    return 1;
  }
  const auto spec_for = [&](std::int32_t observations) {
    da_test::DataFileSpec spec;
    for (const char* name : names) spec.variables.emplace_back(name);
    spec.observations = observations;
    return spec;
  };
  // The header and descriptors once, then the records in batches, each batch
  // made by the writer and taken from its first record on.
  const std::string header = da_test::data_file_bytes(spec_for(n));
  std::fwrite(header.data(), 1, header.size(), dsf);
  Numbers r;
  constexpr std::int32_t kBatch = 10000;
  std::vector<double> x(names.size());
  for (std::int32_t done = 0; done < n;) {
    da_test::DataFileSpec batch = spec_for(0);
    const std::int32_t count = n - done < kBatch ? n - done : kBatch;
    for (std::int32_t k = 0; k < count; ++k) {
      observation(r, x.data());
      std::vector<da_test::Cell> row;
      for (std::size_t i = 0; i < x.size(); ++i) {
        const bool missing = std::isnan(x[i]);
        row.push_back(missing ? da_test::missing() : da_test::num(x[i]));
        if (missing)
          std::fputs(i + 1 < x.size() ? "NA\t" : "NA\n", tsv);
        else
          std::fprintf(tsv, i + 1 < x.size() ? "%.17g\t" : "%.17g\n", x[i]);
      }
      std::fwrite(x.data(), sizeof(double), x.size(), raw);
      batch.rows.push_back(row);
    }
    const std::string bytes = da_test::data_file_bytes(batch);
    const std::size_t first = da_test::record_offset(batch, 1);
    std::fwrite(bytes.data() + first, 1, bytes.size() - first, dsf);
    done += count;
  }
  const bool ok = std::fclose(dsf) == 0 && std::fclose(tsv) == 0 && std::fclose(raw) == 0;
  return ok ? 0 : 1;
}

// The arguments of a generator called as "make_data N FOLDER [SHAPE]": the
// usage (false) without N and FOLDER; SHAPE is empty when not given.
inline bool data_arguments(int argc, char** argv, std::int32_t& n, std::string& folder, std::string& shape) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_data N FOLDER [SHAPE]\n");
    return false;
  }
  n = std::atoi(argv[1]);
  folder = argv[2];
  shape = argc > 3 ? argv[3] : "";
  return true;
}

}  // namespace bench
