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
  const double x = current_value;
  const std::int16_t n = subsample_size;
  const std::int16_t m = subsample_classes;
  sub_sum += x;
  if (x < sub_min) sub_min = x;
  if (x > sub_max) sub_max = x;
  sub_pos += 1;
  if (sub_pos != n) return;
  sub_sum = sub_sum / n;
  double p = normal_lower_tail(std::sqrt(12.0 * n) * (sub_sum - 0.5));
  sub_mean_counts[p_class(p, m)] += 1;
  p = std::pow(1 - sub_min, n);
  sub_min_counts[p_class(p, m)] += 1;
  p = std::pow(sub_max, n);
  sub_max_counts[p_class(p, m)] += 1;
  sub_pos = 0;
  sub_sum = 0;
  sub_min = 1e30;
  sub_max = -1e30;
}

int freq_test_add() {
  const std::int16_t c = value_class(current_value, freq_lower, freq_width, freq_classes);
  if (c < 0) {
    const double upper = freq_lower + freq_classes * freq_width;
    freq_classes = 0;
    return rt::message_error("\nValue %g not in permitted range (%g,%g) in frequency test!", current_value,
                             freq_lower, upper);
  }
  freq_counts[c] += 1;
  return 1;
}

void runs_add() {
  const double x = current_value;
  const std::int32_t n = obs_count;
  if (run_start == 0) {
    run_start = n;
    return;
  }
  if (run_direction == -1) {
    run_direction = x >= previous_value ? 1 : 0;
    return;
  }
  if (run_direction == 1) {
    if (x >= previous_value) return;
    run_count(runs_up, n - run_start - 1);
    run_start = n - 1;
    run_direction = 0;
    return;
  }
  if (x <= previous_value) return;
  run_count(runs_down, n - run_start - 1);
  run_start = n - 1;
  run_direction = 1;
}

void autocorr_add() {
  const double x = current_value;
  const std::uint16_t lags = max_lag;
  const std::int32_t n = obs_count;
  // Lag i pairs x with the value i + 1 places back: ring entry lag_pos - i,
  // walked down to 0 and then on from the top of the ring.
  for (std::uint16_t i = 0; i < lags; ++i) {
    if (n <= i + 1) {
      lag_first[n - 1] = x;
      break;
    }
    const std::uint16_t at = i <= lag_pos ? static_cast<std::uint16_t>(lag_pos - i)
                                          : static_cast<std::uint16_t>(lag_pos + lags - i);
    lag_products[i] += lag_ring[at] * x;
  }
  lag_pos = static_cast<std::uint16_t>((lag_pos + 1) % lags);
  lag_ring[lag_pos] = x;
}

void gap_test_add() {
  const double x = current_value;
  if (x < gap_lower || x > gap_upper) {
    gap_current += 1;
    return;
  }
  if (gap_current > gap_longest) gap_longest = gap_current;
  const std::uint32_t last = static_cast<std::uint32_t>(gap_max - 1);
  gap_counts[gap_current < last ? gap_current : last] += 1;
  gap_current = 0;
}

}  // namespace serieschk
