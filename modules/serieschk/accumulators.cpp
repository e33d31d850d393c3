// The blocks of values and the dispatch to the tests.
#include "modules/serieschk/accumulators.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "modules/serieschk/distribution.h"
#include "modules/serieschk/marks.h"
#include "modules/serieschk/state.h"

namespace serieschk {
namespace {

// Zeroes the first entries of a table; nothing for a table not taken.
template <typename T>
void table_clear(T* table, long entries) {
  if (table && entries > 0) std::memset(table, 0, sizeof(T) * static_cast<std::size_t>(entries));
}

}  // namespace

double normal_lower_tail(double x) { return normal_integral(x, 0); }

void accumulators_reset() {
  sc.obs_count = 0;
  sc.value_sum = sc.value_sum_sq = 0;
  sc.value_min = HUGE_VAL;
  sc.value_max = -HUGE_VAL;
  sc.current_value = sc.previous_value = 0;
  sc.lead_run = sc.tail_run = 0;
  sc.sub_pos = 0;
  sc.sub_sum = 0;
  sc.sub_min = 1e30;
  sc.sub_max = -1e30;
  table_clear(sc.sub_mean_counts, sc.subsample_classes);
  table_clear(sc.sub_min_counts, sc.subsample_classes);
  table_clear(sc.sub_max_counts, sc.subsample_classes);
  table_clear(sc.freq_counts, sc.freq.classes);
  sc.run_start = 0;
  sc.run_direction = -1;
  std::memset(sc.runs_up, 0, sizeof sc.runs_up);
  std::memset(sc.runs_down, 0, sizeof sc.runs_down);
  sc.lag_pos = 0;
  table_clear(sc.lag_ring, sc.max_lag);
  table_clear(sc.lag_products, sc.max_lag);
  table_clear(sc.lag_first, sc.max_lag);
  table_clear(sc.gap_counts, sc.gap_max);
  sc.gap_current = sc.gap_longest = 0;
  sc.perm_fill = 0;
  table_clear(sc.perm_counts, sc.perm_factorial);
  sc.poker_pos = 0;
  table_clear(sc.poker_marks, sc.poker_size ? poker_table_size() : 0);
  table_clear(sc.poker_counts, sc.poker_size ? sc.poker.classes : 0);
  table_clear(sc.coupon_counts, sc.coupon.classes ? sc.coupon_max_len : 0);
  if (sc.coupon.classes) coupon_test_reset();
}

namespace {

// How many halvings of grid b's classes give grid a's: 0 when a's classes
// are b's (the same limit and width), k when a's width is b's times 2^k
// (1 to 15) from the same limit; else -1. Then a value inside both grids
// has in a its class in b cut by k bits: its quotient in a is its quotient
// in b halved k times, exactly, being below 2^15 (and below 1 should the
// halving leave the doubles' normal range), and floor(q / 2^k) is
// floor(floor(q) / 2^k) for q >= 0.
int halvings(const ClassGrid& a, const ClassGrid& b) {
  if (a.lower != b.lower || !std::isfinite(b.width) || b.width == 0) return -1;
  for (int k = 0; k < 16; ++k) {
    if (a.width == std::ldexp(b.width, k)) return k;
  }
  return -1;
}

// Which of the frequency, poker and coupon collector's tests are on, as bits.
int class_tests_on() { return (sc.freq.classes != 0) | (sc.poker_size != 0) << 1 | (sc.coupon.classes != 0) << 2; }

// Doubles as integers in the same order (-0 and +0 as one).
std::int64_t order_key(double x) {
  const auto bits = std::bit_cast<std::int64_t>(x);
  return bits >= 0 ? bits : std::numeric_limits<std::int64_t>::min() - bits;
}
double from_key(std::int64_t key) {
  return std::bit_cast<double>(key >= 0 ? key : std::numeric_limits<std::int64_t>::min() - key);
}

// The first finite double for which the test holds, the test being false
// up to some double and true from it on; false when it holds for none.
template <typename Test>
bool first_where(Test holds, double& first) {
  std::int64_t low = order_key(-DBL_MAX), high = order_key(DBL_MAX);
  if (!holds(from_key(high))) return false;
  if (holds(from_key(low))) {
    first = from_key(low);
    return true;
  }
  // The distance between the keys is taken unsigned: it exceeds the
  // signed range.
  for (std::uint64_t apart; (apart = static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low)) > 1;) {
    const std::int64_t middle = low + static_cast<std::int64_t>(apart / 2);
    (holds(from_key(middle)) ? high : low) = middle;
  }
  first = from_key(high);
  return true;
}

// The finite doubles that have a class in the grid, [low, high]; false when
// none has. With a finite lower limit and a finite width other than 0 the
// quotient of the classes moves one way with x, so those doubles lie
// between the first and the last of them; a grid of another kind takes
// none here (each of its values is then checked on its own).
bool grid_range(const ClassGrid& g, double& low, double& high) {
  if (!std::isfinite(g.lower) || !std::isfinite(g.width) || g.width == 0 || g.classes < 1) return false;
  const bool rising = g.width > 0;
  const auto quotient = [&](double x) { return (x - g.lower) / g.width; };
  // Going up through the doubles, the grid is entered once and left once.
  const auto entered = [&](double x) { return rising ? quotient(x) >= 0 : quotient(x) < g.classes; };
  const auto left = [&](double x) { return rising ? !(quotient(x) < g.classes) : !(quotient(x) >= 0); };
  if (!first_where(entered, low)) return false;
  double beyond;
  if (!first_where(left, beyond)) {
    high = DBL_MAX;
  } else {
    if (beyond == -DBL_MAX) return false;
    high = from_key(order_key(beyond) - 1);
  }
  // Both ends are checked as every value is.
  return low <= high && value_class(low, g) >= 0 && value_class(high, g) >= 0;
}

// The classes of the n values x, each of which lies inside the grid of
// lower limit and width.
SERIESCHK_WIDE void classes_inside(const double* x, int n, double lower, double width, std::int16_t* out) {
  for (int k = 0; k < n; ++k) out[k] = static_cast<std::int16_t>(static_cast<int>((x[k] - lower) / width));
}
// The classes from[0, n) cut by k bits.
SERIESCHK_WIDE void classes_halved(const std::int16_t* from, int n, int k, std::int16_t* out) {
  for (int i = 0; i < n; ++i) out[i] = static_cast<std::int16_t>(from[i] >> k);
}

// A grid whose classes of a block's values are worked out.
struct GridClasses {
  const ClassGrid* grid = nullptr;
  const std::int16_t* classes = nullptr;
};

// The classes of the count values in grid g, every value but the last
// inside it and inside the grids known: those of a known grid with the
// same classes, or taken from a known grid that is finer by halvings, or
// else worked out into out.
const std::int16_t* classes_of(const double* x, int count, const ClassGrid& g, std::int16_t* out,
                               GridClasses known0, GridClasses known1 = {}) {
  for (const GridClasses& known : {known0, known1}) {
    if (!known.grid) continue;
    const int k = halvings(g, *known.grid);
    if (k == 0 && g.classes == known.grid->classes) return known.classes;
    if (k >= 1) {
      classes_halved(known.classes, count - 1, k, out);
      out[count - 1] = value_class(x[count - 1], g);
      return out;
    }
  }
  classes_inside(x, count - 1, g.lower, g.width, out);
  out[count - 1] = value_class(x[count - 1], g);
  return out;
}

// Adds the values to the summary and to each test that is on, in the order
// of the tests, and keeps the last as the previous value.
void values_add(const SeriesValues& v) {
  sequence_add(v);
  sums_add(v);
  if (sc.subsample_size != 0) subsample_add(v);
  if (sc.freq.classes != 0) freq_test_add(v);
  if (sc.perm_length != 0) perm_test_add(v);
  if (sc.poker_size != 0) poker_test_add(v);
  if (sc.coupon.classes != 0) coupon_test_add(v);
  sc.current_value = sc.previous_value = v.x[v.count - 1];
}

// True when every x[0, n) lies in [low, high] and is not the missing
// value (a NaN fails every comparison but !=).
SERIESCHK_WIDE bool all_waiting(const double* x, int n, double low, double high) {
  int outside = 0;
  for (int k = 0; k < n; ++k) outside |= !(x[k] >= low) | !(x[k] <= high) | (x[k] == da::MISSING_VALUE);
  return outside == 0;
}

// True when every x[0, n) that is present lies in [low, high].
SERIESCHK_WIDE bool present_inside(const double* x, int n, double low, double high) {
  int outside = 0;
  for (int k = 0; k < n; ++k)
    outside |= (!(x[k] >= low) | !(x[k] <= high)) & (x[k] != da::MISSING_VALUE) & (std::fabs(x[k]) <= DBL_MAX);
  return outside == 0;
}

}  // namespace

bool block_take_loaded(SeriesBlock& block, int n) {
  if (!all_waiting(block_room(block), n, block.low, block.high)) return false;
  block.count += n;
  if (block.count == kBlockValues) block_add(block);
  return true;
}

bool block_silent(const SeriesBlock& block, const double* x, int n) {
  return present_inside(x, n, block.low, block.high);
}

void block_ready(SeriesBlock& block) {
  block.count = 0;
  block.low = -DBL_MAX;
  block.high = DBL_MAX;
  const auto narrow = [&](const ClassGrid& grid) {
    double low, high;
    if (!grid_range(grid, low, high)) low = 1, high = 0;
    block.low = std::max(block.low, low);
    block.high = std::min(block.high, high);
  };
  if (sc.freq.classes != 0) narrow(sc.freq);
  if (sc.poker_size != 0) narrow(sc.poker);
  if (sc.coupon.classes != 0) narrow(sc.coupon);
}

void block_add(SeriesBlock& block) {
  if (block.count > 0) {
    const int n = block.count;
    // Each value's class is worked out once for grids that share it.
    GridClasses freq, poker, coupon;
    if (sc.freq.classes != 0) freq = {&sc.freq, classes_of(block.values, n, sc.freq, block.freq_class, {})};
    if (sc.poker_size != 0) poker = {&sc.poker, classes_of(block.values, n, sc.poker, block.poker_class, freq)};
    if (sc.coupon.classes != 0)
      coupon = {&sc.coupon, classes_of(block.values, n, sc.coupon, block.coupon_class, poker, freq)};
    const int tests_on = class_tests_on();
    values_add({block.values, freq.classes, poker.classes, coupon.classes, n, sc.obs_count, sc.previous_value});
    // A test that refused a value is off: the range widens.
    if (class_tests_on() != tests_on) {
      block_ready(block);
      return;
    }
  }
  block.count = 0;
}

int block_take_waiting(SeriesBlock& block, const double* x, int n) {
  // Most often every value is present, lies inside the range (outside lie
  // the values that are not finite; the missing value may lie inside) and
  // waits: as many as leave the block room for one more go in one copy.
  const int limit = kBlockValues - 1;
  const int room = std::min(n, limit - block.count);
  int k = 0;
  if (room > 0 && all_waiting(x, room, block.low, block.high)) {
    std::copy(x, x + room, block.values + block.count);
    block.count += room;
    k = room;
  }
  // Else value by value (after the copy the block is full or x is taken).
  const double low = block.low, high = block.high;
  int count = block.count;
  for (; k < n && count < limit; ++k) {
    const double y = x[k];
    if (y >= low && y <= high && y != da::MISSING_VALUE) {
      block.values[count++] = y;
    } else if (value_present(y)) {
      break;
    }
  }
  block.count = count;
  return k;
}

void block_take_present(SeriesBlock& block, const double* x, int n) {
  for (int k = 0; k < n;) {
    k += block_take_waiting(block, x + k, n - k);
    if (k == n) return;
    // x[k] fills the block or lies outside its range: the block is added.
    if (value_present(x[k]) && !block_take(block, x[k])) block_add(block);
    ++k;
  }
}

void series_value_add(double x) {
  static SeriesBlock one;
  one.count = 1;
  one.values[0] = x;
  block_add(one);
}

void series_scan_finish() {
  if (sc.obs_count >= 2) {
    run_count(sc.run_direction != 0 ? sc.runs_up : sc.runs_down, sc.obs_count - sc.run_start);
  }
  if (sc.gap_max != 0) {
    if (sc.gap_current > sc.gap_longest) sc.gap_longest = sc.gap_current;
    const std::uint32_t last = static_cast<std::uint32_t>(sc.gap_max - 1);
    sc.gap_counts[sc.gap_current < last ? sc.gap_current : last] += 1;
  }
}

}  // namespace serieschk
