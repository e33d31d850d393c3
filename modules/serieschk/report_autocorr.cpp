// The autocorrelation section of the report.
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "modules/serieschk/accumulators.h"
#include "modules/serieschk/report.h"
#include "modules/serieschk/report_text.h"
#include "modules/serieschk/state.h"
#include "runtime/line_text.h"
#include "runtime/module.h"
#include "runtime/report_line.h"

namespace serieschk {

void autocorr_report() {
  const std::uint16_t lags = sc.max_lag;
  const double n_all = sc.obs_count;
  double sa = sc.value_sum, sb = sc.value_sum;
  double qa = sc.value_sum_sq, qb = sc.value_sum_sq;
  double largest = 0;
  report_printf(" ");
  report_printf("   Lag    Autocorrelation");
  for (int k = 1; k <= lags; ++k) {
    const int i = k - 1;
    const std::int32_t pairs = sc.obs_count - k;
    rt::LineText line = "";
    // A lag of fewer than two pairs has no correlation, and neither has one
    // whose first or second members are all equal (known by the values, not
    // by the rounded variance) or whose variances are not positive: the line
    // shows a marker instead. Only lags with two pairs or more read the
    // stored first values.
    if (pairs >= 2) {
      sb -= sc.lag_first[i];
      qb -= sc.lag_first[i] * sc.lag_first[i];
      sa -= sc.lag_ring[sc.lag_pos];
      qa -= sc.lag_ring[sc.lag_pos] * sc.lag_ring[sc.lag_pos];
      sc.lag_pos = sc.lag_pos == 0 ? static_cast<std::uint16_t>(lags - 1) : static_cast<std::uint16_t>(sc.lag_pos - 1);
      const double n = pairs;
      const double c = sc.lag_products[i] - sa * sb / n;
      const double va = qa - sa * sa / n;
      const double vb = qb - sb * sb / n;
      const double spread = va * vb;
      const bool constant = pairs <= sc.lead_run || pairs <= sc.tail_run;
      if (!constant && spread > 0) {
        const double r = c / std::sqrt(spread);
        if (std::fabs(r) > largest) largest = std::fabs(r);
        const double p = 2 * normal_lower_tail(-std::sqrt(n_all) * std::fabs(r));
        rt::line_appendf(line, "%6d    %s", k, fitted(r).text);
        if (p < 0.1) rt::line_appendf(line, " P=%g", p);
      }
    }
    if (line[0] == '\0') rt::line_appendf(line, "%6d    %*s", k, static_cast<int>(rt::host.accuracy), "-");
    if (k == lags) rt::line_appendf(line, "  max.autocorr.=%s", trimmed(largest).text);
    rt::report_line_write(line);
  }
}

}  // namespace serieschk
