// The frame of the SERIESCHK report: the refusals, the summary lines and the
// order of the sections.
#include "modules/serieschk/report.h"

#include <cmath>
#include <cstdio>

#include "modules/serieschk/report_text.h"
#include "modules/serieschk/state.h"
#include "runtime/module.h"
#include "runtime/results.h"
#include "runtime/screen.h"

namespace serieschk {

int serieschk_report() {
  const std::int32_t n = sc.obs_count;
  if (n < 3) return rt::message_error("\nOnly %ld active observations!", static_cast<long>(n));
  rt::results_file_open(rt::results_file_name_text());
  const double mean = sc.value_sum / n;
  double variance = (sc.value_sum_sq - sc.value_sum * sc.value_sum / n) / (n - 1);
  if (variance < 0) variance = 0;  // rounding of nearly equal values
  const double s = std::sqrt(variance);
  report_printf("Testing randomness of %s in data %s", rt::command_words[2], rt::command_words[1]);
  const std::int16_t wide = static_cast<std::int16_t>(rt::host.accuracy + 2);
  report_printf("N=%ld mean=%s stddev=%s SE[mean]=%s", static_cast<long>(n), trimmed(mean, wide).text,
                trimmed(s, wide).text, trimmed(s / std::sqrt(static_cast<double>(n)), wide).text);
  // A constant series is known by its values: the variance from the sums
  // is rounding noise for it.
  if (sc.value_min == sc.value_max)
    return rt::message_error("\nVariable %s is constant=%g", rt::command_words[2], mean);
  if (sc.subsample_size != 0) subsample_test_report();
  if (sc.freq.classes != 0) freq_test_report();
  sc.longest_run_index = -1;
  for (int i = kRunLengths - 1; i >= 0; --i) {
    if (sc.runs_up[i] + sc.runs_down[i] > 0) {
      sc.longest_run_index = static_cast<std::int16_t>(i);
      break;
    }
  }
  runs_report_hald();
  runs_report_lw();
  if (sc.max_lag != 0) autocorr_report();
  if (sc.gap_max != 0) gap_test_report();
  if (sc.perm_length != 0) perm_test_report();
  if (sc.poker_size != 0) poker_test_report();
  if (sc.coupon.classes != 0) coupon_test_report();
  rt::results_file_close(rt::results_file_name_text());
  return 1;
}

}  // namespace serieschk
