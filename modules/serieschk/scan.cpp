// The scan over the observations of the data set.
#include "modules/serieschk/scan.h"

#include <cmath>
#include <cstdio>

#include "data/conditions.h"
#include "data/data_set_open.h"
#include "modules/serieschk/accumulators.h"
#include "modules/serieschk/state.h"
#include "platform/keyboard.h"
#include "platform/numconv.h"
#include "runtime/module.h"
#include "runtime/screen.h"
#include "runtime/specs.h"

namespace serieschk {

namespace {

// PRIND of the second collection as an on/off flag; on when absent. Any
// value but 0 means on, so that a key can always switch the display off.
std::int16_t prind_read() {
  const std::int16_t i = rt::spec_find("PRIND");
  if (i < 0 || !rt::spec_values[i]) return 1;
  return pc::dos_atol(rt::spec_values[i]) != 0 ? 1 : 0;
}

}  // namespace

void serieschk_scan() {
  accumulators_reset();
  sc.prind = prind_read();
  rt::message_show("\n");
  const std::int64_t first = sc.data.first_observation;
  const std::int64_t last = sc.data.last_observation;
  for (std::int64_t obs = first; obs <= last; ++obs) {
    const std::int32_t j = static_cast<std::int32_t>(obs);
    if (da::obs_rejected(&sc.data, j) == 1) continue;
    if (pc::kbhit()) {
      rt::key_read();
      sc.prind = static_cast<std::int16_t>(1 - sc.prind);
    }
    if (sc.prind != 0) {
      std::snprintf(rt::message_buffer, sizeof rt::message_buffer, "%ld ", static_cast<long>(j));
      rt::message_show(rt::message_buffer);
    }
    // A value that could not be loaded, or that is not a finite number,
    // counts as missing.
    double x = da::MISSING_VALUE;
    if (da::data_number_load(&sc.data, j, sc.variable, &x) < 0) continue;
    if (x == da::MISSING_VALUE || !std::isfinite(x)) continue;
    series_value_add(x);
  }
  series_scan_finish();
}

}  // namespace serieschk
