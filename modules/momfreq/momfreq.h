// MOMFREQ <data>,<output line>: weighted means, standard deviations and
// frequency distributions over classes given by their limits, for the
// active variables of a data set.
#pragma once

#include <cstdint>

#include "data/data_set.h"

namespace momfreq {

// At most this many class limits; the classes are the limits less one.
constexpr int kMaxLimits = 101;

// The module's run: the data set, the classes, the weight variable and one
// accumulator per active-list slot (the weight variable's slot unused).
struct State {
  da::DATA_SET data;
  double limits[kMaxLimits];         // limit 0 the lower limit of class 1, limit k the upper of class k
  std::uint16_t class_count;         // c
  std::int16_t weight;               // the weight variable, -1 for none
  std::int32_t observations;         // N: accepted, with a weight that is not missing
  double* swx;
  double* swx2;
  std::int32_t* counted;             // n: values inside the limits
  double* sw;
  std::int32_t* class_counts;        // row i holds slot i's c counts
};

extern State mf;

// The module's entry. Returns the exit code once the work is done or an
// error has been shown.
int momfreq_main(int argc, char** argv);
// Reads LIMITS into momfreq (0,1,2,3,4,5 without it). Returns 1, or -1 after
// "\nError in LIMITS specification!" has been shown and a key read.
int limits_read();
// Returns 1, or -1 when a scale complaint is fatal (scale_check_mode 2); the
// complaints have been shown.
int momfreq_scales_check();
// Returns 1, or -1 after "\nNot enough memory!" has been shown.
int momfreq_tables_alloc();
// Fills the accumulators, showing each counted observation's number.
void momfreq_scan();
// Writes the report lines.
void momfreq_report();

}  // namespace momfreq
