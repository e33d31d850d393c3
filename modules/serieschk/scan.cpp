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
#include "runtime/progress.h"
#include "runtime/screen.h"
#include "runtime/specs.h"

namespace serieschk {

namespace {

// The accepted values not yet added to the tests.
SERIES_BLOCK block;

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
  block_ready(block);
  sc.prind = prind_read();
  rt::message_show("\n");
  rt::key_poll_start();
  const std::int64_t first = sc.data.first_observation;
  const std::int64_t last = sc.data.last_observation;
  for (std::int64_t obs = first; obs <= last; ++obs) {
    const std::int32_t j = static_cast<std::int32_t>(obs);
    if (da::obs_rejected(&sc.data, j) == 1) continue;
    if (rt::key_waiting()) {
      rt::key_read();
      sc.prind = static_cast<std::int16_t>(1 - sc.prind);
    }
    if (sc.prind != 0) rt::number_run_show(j);
    // A value that could not be loaded, or that is not a finite number,
    // counts as missing.
    double x = da::MISSING_VALUE;
    if (da::data_number_load(&sc.data, j, sc.variable, &x) < 0) continue;
    if (x == da::MISSING_VALUE || !std::isfinite(x)) continue;
    if (!block_take(block, x)) block_add(block);
  }
  block_add(block);
  rt::number_run_settle();
  series_scan_finish();
}

}  // namespace serieschk
