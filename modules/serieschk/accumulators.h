// The accumulators of SERIESCHK's tests: each accepted value of the series
// is added to the summary sums and to every test that is on.
#pragma once

#include <cstdint>

#include "modules/serieschk/state.h"

namespace serieschk {

// Sets every accumulator and test table to its start value.
void accumulators_reset();
// Adds the accepted value x: counts it, sums it, feeds it to the subsample
// step and to each test that is on, and keeps it as the previous value.
void series_value_add(double x);
// Closes the last run and the last gap after the last value.
void series_scan_finish();

// Each adds current_value to one test (obs_count already counts it). The
// three that have a range return -1 after an out-of-range value, which has
// switched the test off and been shown and waited for; else 1.
void subsample_step();
int freq_test_add();
void runs_add();
void autocorr_add();
void gap_test_add();
void perm_test_add();
int poker_test_add();
int coupon_test_add();
// Starts a new coupon segment.
void coupon_test_reset();
// Counts a finished run of the given length in steps in the runs table;
// runs longer than the table are counted in its last entry.
void run_count(std::int32_t* table, std::int32_t steps);

// The class of x in the grid, or -1 when x lies outside its classes (a NaN
// or infinite quotient included).
std::int16_t value_class(double x, const CLASS_GRID& grid);
// The standard normal distribution function of x.
double normal_lower_tail(double x);

}  // namespace serieschk
