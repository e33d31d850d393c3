// The accumulators of the subsample, frequency, runs, autocorrelation and gap
// tests, which look at the series value by value.
#include <cmath>

#include "modules/serieschk/accumulators.h"
#include "modules/serieschk/state.h"
#include "runtime/module.h"
#include "runtime/screen.h"

namespace serieschk {
namespace {

// The P-value class of a subsample: P of 1, or a P outside [0, 1] from data
// outside (0,1), goes to the nearest end class.
std::int16_t p_class(double p, std::int16_t m) {
  if (!(p > 0)) return 0;
  const double c = std::trunc(m * p);
  if (!(c < m)) return static_cast<std::int16_t>(m - 1);
  return static_cast<std::int16_t>(c);
}

}  // namespace

void run_count(std::int32_t* table, std::int32_t steps) {
  const int entry = steps > kRunLengths ? kRunLengths - 1 : (steps < 1 ? 0 : steps - 1);
  table[entry] += 1;
}

void subsample_step() {
  const double x = sc.current_value;
  const std::int16_t n = sc.subsample_size;
  const std::int16_t m = sc.subsample_classes;
  sc.sub_sum += x;
  if (x < sc.sub_min) sc.sub_min = x;
  if (x > sc.sub_max) sc.sub_max = x;
  sc.sub_pos += 1;
  if (sc.sub_pos != n) return;
  sc.sub_sum = sc.sub_sum / n;
  double p = normal_lower_tail(std::sqrt(12.0 * n) * (sc.sub_sum - 0.5));
  sc.sub_mean_counts[p_class(p, m)] += 1;
  p = std::pow(1 - sc.sub_min, n);
  sc.sub_min_counts[p_class(p, m)] += 1;
  p = std::pow(sc.sub_max, n);
  sc.sub_max_counts[p_class(p, m)] += 1;
  sc.sub_pos = 0;
  sc.sub_sum = 0;
  sc.sub_min = 1e30;
  sc.sub_max = -1e30;
}

int freq_test_add() {
  const std::int16_t c = value_class(sc.current_value, sc.freq);
  if (c < 0) {
    const double upper = sc.freq.lower + sc.freq.classes * sc.freq.width;
    sc.freq.classes = 0;
    return rt::message_error("\nValue %g not in permitted range (%g,%g) in frequency test!", sc.current_value,
                             sc.freq.lower, upper);
  }
  sc.freq_counts[c] += 1;
  return 1;
}

void runs_add() {
  const double x = sc.current_value;
  const std::int32_t n = sc.obs_count;
  if (sc.run_start == 0) {
    sc.run_start = n;
    return;
  }
  if (sc.run_direction == -1) {
    sc.run_direction = x >= sc.previous_value ? 1 : 0;
    return;
  }
  if (sc.run_direction == 1) {
    if (x >= sc.previous_value) return;
    run_count(sc.runs_up, n - sc.run_start - 1);
    sc.run_start = n - 1;
    sc.run_direction = 0;
    return;
  }
  if (x <= sc.previous_value) return;
  run_count(sc.runs_down, n - sc.run_start - 1);
  sc.run_start = n - 1;
  sc.run_direction = 1;
}

void autocorr_add() {
  const double x = sc.current_value;
  const std::uint16_t lags = sc.max_lag;
  const std::int32_t n = sc.obs_count;
  // Lag i pairs x with the value i + 1 places back: ring entry lag_pos - i,
  // walked down to 0 and then on from the top of the ring.
  for (std::uint16_t i = 0; i < lags; ++i) {
    if (n <= i + 1) {
      sc.lag_first[n - 1] = x;
      break;
    }
    const std::uint16_t at = i <= sc.lag_pos ? static_cast<std::uint16_t>(sc.lag_pos - i)
                                             : static_cast<std::uint16_t>(sc.lag_pos + lags - i);
    sc.lag_products[i] += sc.lag_ring[at] * x;
  }
  sc.lag_pos = static_cast<std::uint16_t>((sc.lag_pos + 1) % lags);
  sc.lag_ring[sc.lag_pos] = x;
}

void gap_test_add() {
  const double x = sc.current_value;
  if (x < sc.gap_lower || x > sc.gap_upper) {
    sc.gap_current += 1;
    return;
  }
  if (sc.gap_current > sc.gap_longest) sc.gap_longest = sc.gap_current;
  const std::uint32_t last = static_cast<std::uint32_t>(sc.gap_max - 1);
  sc.gap_counts[sc.gap_current < last ? sc.gap_current : last] += 1;
  sc.gap_current = 0;
}

}  // namespace serieschk
