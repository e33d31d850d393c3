// The scan's per-value work: summary sums and the dispatch to the tests.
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

std::int16_t value_class(double x, double lower, double width, std::int16_t classes) {
  // floor(q) lies in 0 .. classes - 1 exactly when 0 <= q < classes, and
  // there it is q cut toward zero.
  const double q = (x - lower) / width;
  if (!(q >= 0 && q < classes)) return -1;
  return static_cast<std::int16_t>(q);
}

void accumulators_reset() {
  obs_count = 0;
  value_sum = value_sum_sq = 0;
  value_min = HUGE_VAL;
  value_max = -HUGE_VAL;
  current_value = previous_value = 0;
  lead_run = tail_run = 0;
  sub_pos = 0;
  sub_sum = 0;
  sub_min = 1e30;
  sub_max = -1e30;
  table_clear(sub_mean_counts, subsample_classes);
  table_clear(sub_min_counts, subsample_classes);
  table_clear(sub_max_counts, subsample_classes);
  table_clear(freq_counts, freq_classes);
  run_start = 0;
  run_direction = -1;
  std::memset(runs_up, 0, sizeof runs_up);
  std::memset(runs_down, 0, sizeof runs_down);
  lag_pos = 0;
  table_clear(lag_ring, max_lag);
  table_clear(lag_products, max_lag);
  table_clear(lag_first, max_lag);
  table_clear(gap_counts, gap_max);
  gap_current = gap_longest = 0;
  perm_fill = 0;
  table_clear(perm_counts, perm_factorial);
  poker_pos = 0;
  table_clear(poker_marks, poker_size ? poker_table_size() : 0);
  table_clear(poker_counts, poker_size ? poker_classes : 0);
  table_clear(coupon_counts, coupon_classes ? coupon_max_len : 0);
  if (coupon_classes) coupon_test_reset();
}

void series_value_add(double x) {
  current_value = x;
  obs_count += 1;
  value_sum += x;
  value_sum_sq += x * x;
  if (x < value_min) value_min = x;
  if (x > value_max) value_max = x;
  if (obs_count == 1 || x != previous_value) {
    tail_run = 1;
  } else {
    tail_run += 1;
  }
  if (tail_run == obs_count) lead_run = obs_count;
  if (subsample_size != 0) subsample_step();
  if (freq_classes != 0) freq_test_add();
  runs_add();
  if (max_lag != 0) autocorr_add();
  if (gap_max != 0) gap_test_add();
  if (perm_length != 0) perm_test_add();
  if (poker_size != 0) poker_test_add();
  if (coupon_classes != 0) coupon_test_add();
  previous_value = current_value;
}

void series_scan_finish() {
  if (obs_count >= 2) {
    run_count(run_direction != 0 ? runs_up : runs_down, obs_count - run_start);
  }
  if (gap_max != 0) {
    if (gap_current > gap_longest) gap_longest = gap_current;
    const std::uint32_t last = static_cast<std::uint32_t>(gap_max - 1);
    gap_counts[gap_current < last ? gap_current : last] += 1;
  }
}

}  // namespace serieschk
