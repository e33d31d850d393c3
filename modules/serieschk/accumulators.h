// The accumulators of SERIESCHK's tests: each accepted value of the series
// is added to the summary sums and to every test that is on.
//
// Values are added in blocks: the scan takes them into a block, with their
// classes in the class grids of the tests, and adds the block when it is
// full. Each test then runs through the block with its state at hand, and
// sees the values in the order of the series, so the sums and counts are
// those of adding value after value. Only a value that a test refuses shows
// something (the test's range message); the block is added right after such
// a value is taken, so that the message comes where the value is read.
#pragma once

#include <cmath>
#include <cstdint>

#include "data/data_set.h"
#include "modules/serieschk/state.h"

namespace serieschk {

// Values of a block.
constexpr int kBlockValues = 4096;

// Accepted values waiting to be added. Values in [low, high] lie inside the
// grid of every frequency, poker or coupon collector's test that is on;
// each value's class in those grids is worked out when the block is added.
struct SeriesBlock {
  int count = 0;
  double low = 1;
  double high = 0;
  double values[kBlockValues];
  std::int16_t freq_class[kBlockValues];
  std::int16_t poker_class[kBlockValues];
  std::int16_t coupon_class[kBlockValues];
};

// The values a test adds in one go: count values from x, their classes,
// the series' count before the first and the value before the first (0
// before the series' first value).
struct SeriesValues {
  const double* x;
  const std::int16_t* freq_class;
  const std::int16_t* poker_class;
  const std::int16_t* coupon_class;
  int count;
  std::int32_t count_before;
  double value_before;
};

// Sets every accumulator and test table to its start value.
void accumulators_reset();
// Empties the block and sets its range for the tests that are on now.
void block_ready(SeriesBlock& block);
// Takes the accepted value x into a ready block. Returns true when it can
// wait, false when the block must be added now: it is full, or x lies
// outside the grid of a test (which refuses it, or takes it: the range of a
// block is held to doubles it has checked).
inline bool block_take(SeriesBlock& block, double x) {
  block.values[block.count++] = x;
  return x >= block.low && x <= block.high && block.count < kBlockValues;
}
// True for a loaded value the tests take: a finite number other than the
// missing value.
inline bool value_present(double x) { return x != da::MISSING_VALUE && std::isfinite(x); }
// The room of a ready block, where values may be loaded for it: its first
// place and how many places it has (at least one).
inline double* block_room(SeriesBlock& block) { return block.values + block.count; }
inline int block_room_size(const SeriesBlock& block) { return kBlockValues - block.count; }
// Takes the n values loaded into the room of a ready block (n at most its
// size) when each is present and lies in the block's range, adding the
// block when they fill it; else returns false and leaves the block as it
// was (the values in its room are not its).
bool block_take_loaded(SeriesBlock& block, int n);
// True when none of the values x[0, n) makes a test show something when
// it is taken into the ready block: each is absent or lies in the block's
// range.
bool block_silent(const SeriesBlock& block, const double* x, int n);
// Takes the present values of x[0, n) into a ready block in order, adding
// the block wherever block_take asks for that, as a loop of the two would;
// the values after the block's last addition wait in it.
void block_take_present(SeriesBlock& block, const double* x, int n);
// Takes the values of x[0, n) that wait into a ready block, as
// block_take_present would, and stops before the first present value that
// lies outside the range or would fill the block. Returns how many values
// it went through: n, or the index of that value.
int block_take_waiting(SeriesBlock& block, const double* x, int n);
// Adds the block's values, in order, to the summary sums and to each test
// that is on, and makes it ready again. Every value but the last lies in
// the block's range.
void block_add(SeriesBlock& block);
// Adds the accepted value x at once.
void series_value_add(double x);
// Closes the last run and the last gap after the last value.
void series_scan_finish();

// Each adds the values (at least one) to one test. The three that have a
// range switch the test off at a value outside it, after showing the range
// message and waiting for a key; only the last of the values may lie
// outside it. sequence_add adds them to the count and the extremes, the
// runs and (when it is on) the gap test; sums_add to the sums of the values
// and their squares and (when they are on) the autocorrelations' sums of
// products; none of them refuses a value.
void sequence_add(const SeriesValues& v);
void sums_add(const SeriesValues& v);
void subsample_add(const SeriesValues& v);
void freq_test_add(const SeriesValues& v);
void perm_test_add(const SeriesValues& v);
void poker_test_add(const SeriesValues& v);
void coupon_test_add(const SeriesValues& v);
// Starts a new coupon segment.
void coupon_test_reset();
// Counts a finished run of the given length in steps in the runs table;
// runs longer than the table are counted in its last entry.
void run_count(std::int32_t* table, std::int32_t steps);

// The class of x in the grid, or -1 when x lies outside its classes (a NaN
// or infinite quotient included).
inline std::int16_t value_class(double x, const ClassGrid& grid) {
  // floor(q) lies in 0 .. classes - 1 exactly when 0 <= q < classes, and
  // there it is q cut toward zero.
  const double q = (x - grid.lower) / grid.width;
  if (!(q >= 0 && q < grid.classes)) return -1;
  return static_cast<std::int16_t>(q);
}
// The standard normal distribution function of x.
double normal_lower_tail(double x);

}  // namespace serieschk
