// The summary sums, the blocks of values and the dispatch to the tests.
#include "modules/serieschk/accumulators.h"

#include <cmath>
#include <cstring>

#include "modules/serieschk/distribution.h"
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

// True when the two grids are the same, so that a value's class is the same
// in both.
bool same_grid(const CLASS_GRID& a, const CLASS_GRID& b) {
  return a.lower == b.lower && a.width == b.width && a.classes == b.classes;
}

// Adds the values to the summary and to each test that is on, in the order
// of the tests, and keeps the last as the previous value.
void values_add(const SERIES_VALUES& v) {
  summary_add(v);
  if (sc.subsample_size != 0) subsample_add(v);
  if (sc.freq.classes != 0) freq_test_add(v);
  runs_add(v);
  if (sc.max_lag != 0) autocorr_add(v);
  if (sc.gap_max != 0) gap_test_add(v);
  if (sc.perm_length != 0) perm_test_add(v);
  if (sc.poker_size != 0) poker_test_add(v);
  if (sc.coupon.classes != 0) coupon_test_add(v);
  sc.current_value = sc.previous_value = v.x[v.count - 1];
}

}  // namespace

bool block_take(SERIES_BLOCK& block, double x) {
  const int k = block.count++;
  block.values[k] = x;
  bool inside = true;
  if (sc.freq.classes != 0) {
    block.freq_class[k] = value_class(x, sc.freq);
    inside = inside && block.freq_class[k] >= 0;
  }
  if (sc.poker_size != 0) {
    block.poker_class[k] = value_class(x, sc.poker);
    inside = inside && block.poker_class[k] >= 0;
  }
  if (sc.coupon.classes != 0) {
    block.coupon_class[k] =
        sc.poker_size != 0 && same_grid(sc.coupon, sc.poker) ? block.poker_class[k] : value_class(x, sc.coupon);
    inside = inside && block.coupon_class[k] >= 0;
  }
  return inside && block.count < kBlockValues;
}

void block_add(SERIES_BLOCK& block) {
  if (block.count == 0) return;
  values_add({block.values, block.freq_class, block.poker_class, block.coupon_class, block.count, sc.obs_count,
              sc.previous_value});
  block.count = 0;
}

void series_value_add(double x) {
  static SERIES_BLOCK one;
  block_take(one, x);
  block_add(one);
}

void summary_add(const SERIES_VALUES& v) {
  std::int32_t n = sc.obs_count, tail = sc.tail_run, lead = sc.lead_run;
  double sum = sc.value_sum, squares = sc.value_sum_sq, low = sc.value_min, high = sc.value_max;
  double previous = v.value_before;
  for (int k = 0; k < v.count; ++k) {
    const double x = v.x[k];
    n += 1;
    sum += x;
    squares += x * x;
    if (x < low) low = x;
    if (x > high) high = x;
    tail = n == 1 || x != previous ? 1 : tail + 1;
    if (tail == n) lead = n;
    previous = x;
  }
  sc.obs_count = n;
  sc.tail_run = tail;
  sc.lead_run = lead;
  sc.value_sum = sum;
  sc.value_sum_sq = squares;
  sc.value_min = low;
  sc.value_max = high;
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
