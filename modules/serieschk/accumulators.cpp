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

std::int16_t value_class(double x, const CLASS_GRID& grid) {
  // floor(q) lies in 0 .. classes - 1 exactly when 0 <= q < classes, and
  // there it is q cut toward zero.
  const double q = (x - grid.lower) / grid.width;
  if (!(q >= 0 && q < grid.classes)) return -1;
  return static_cast<std::int16_t>(q);
}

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

void series_value_add(double x) {
  sc.current_value = x;
  sc.obs_count += 1;
  sc.value_sum += x;
  sc.value_sum_sq += x * x;
  if (x < sc.value_min) sc.value_min = x;
  if (x > sc.value_max) sc.value_max = x;
  if (sc.obs_count == 1 || x != sc.previous_value) {
    sc.tail_run = 1;
  } else {
    sc.tail_run += 1;
  }
  if (sc.tail_run == sc.obs_count) sc.lead_run = sc.obs_count;
  if (sc.subsample_size != 0) subsample_step();
  if (sc.freq.classes != 0) freq_test_add();
  runs_add();
  if (sc.max_lag != 0) autocorr_add();
  if (sc.gap_max != 0) gap_test_add();
  if (sc.perm_length != 0) perm_test_add();
  if (sc.poker_size != 0) poker_test_add();
  if (sc.coupon.classes != 0) coupon_test_add();
  sc.previous_value = sc.current_value;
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
