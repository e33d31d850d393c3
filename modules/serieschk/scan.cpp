// The scan over the observations of the data set.
#include "modules/serieschk/scan.h"

#include <algorithm>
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
SeriesBlock block;

// PRIND of the second collection as an on/off flag; on when absent. Any
// value but 0 means on, so that a key can always switch the display off.
std::int16_t prind_read() {
  const char* prind = rt::spec_value("PRIND", nullptr);
  if (!prind) return 1;
  return pc::dos_atol(prind) != 0 ? 1 : 0;
}

// Values of a run that are not all taken where they were loaded.
double run_values[kBlockValues];

// The keyboard poll and the number of accepted observation j: a key
// switches the display, which shows j while it is on.
inline void observation_show(std::int32_t j) {
  if (rt::key_waiting()) {
    rt::key_read();
    sc.prind = static_cast<std::int16_t>(1 - sc.prind);
  }
  if (sc.prind != 0) rt::number_run_show(j);
}

// Takes the loaded value x when it is present.
inline void value_take(double x) {
  if (value_present(x) && !block_take(block, x)) block_add(block);
}

}  // namespace

void serieschk_scan() {
  accumulators_reset();
  block_ready(block);
  sc.prind = prind_read();
  rt::message_show("\n");
  rt::key_poll_start();
  std::int64_t obs = sc.data.first_observation;
  const std::int64_t last = sc.data.last_observation;
  // Where every observation counts and loads show nothing, the values come
  // a run at a time.
  while (obs <= last) {
    // A run fills the block's room. Most often every value is present and
    // lies in the block's range: it stays where it was loaded.
    const std::int32_t first = static_cast<std::int32_t>(obs);
    const std::int32_t count = static_cast<std::int32_t>(std::min<std::int64_t>(block_room_size(block), last - obs + 1));
    double* const loaded = block_room(block);
    if (da::data_run_load(&sc.data, first, count, sc.variable, loaded) == 0) break;
    // When no value of the run can make a test show something (each is
    // absent or lies in the block's range), the values are taken at once;
    // the observations then only poll the keys and show their numbers.
    bool silent = block_take_loaded(block, count);
    if (!silent) {
      std::copy(loaded, loaded + count, run_values);
      silent = block_silent(block, run_values, count);
      if (silent) block_take_present(block, run_values, count);
    }
    for (std::int32_t i = 0; i < count;) {
      // The observations whose polls find no key without asking are taken
      // in one go. An observation shown polls twice when a space may break
      // in; shown numbers come as one stretch, which ends with a value the
      // block cannot let wait, so that its messages follow its number.
      const std::uint32_t polls = sc.prind != 0 && rt::host.space_break_enabled ? 2 : 1;
      const auto most = static_cast<std::int32_t>(std::min<std::uint32_t>(count - i, rt::key_polls_quiet() / polls));
      if (most > 0 && (silent || sc.prind == 0)) {
        rt::key_polls_skip(static_cast<std::uint32_t>(most) * polls);
        if (sc.prind != 0) rt::number_run_show_stretch(first + i, most);
        if (!silent) block_take_present(block, run_values + i, most);
        i += most;
        continue;
      }
      if (most > 0) {
        const std::int32_t waited = block_take_waiting(block, run_values + i, most);
        const std::int32_t shown = waited < most ? waited + 1 : waited;
        rt::key_polls_skip(static_cast<std::uint32_t>(shown) * polls);
        rt::number_run_show_stretch(first + i, shown);
        if (waited < most) value_take(run_values[i + waited]);
        i += shown;
        continue;
      }
      observation_show(first + i);
      if (!silent) value_take(run_values[i]);
      ++i;
    }
    obs += count;
  }
  for (; obs <= last; ++obs) {
    const std::int32_t j = static_cast<std::int32_t>(obs);
    if (da::obs_rejected(&sc.data, j) == 1) continue;
    observation_show(j);
    // A value that could not be loaded counts as missing.
    double x = da::MISSING_VALUE;
    if (da::data_number_load(&sc.data, j, sc.variable, &x) < 0) continue;
    value_take(x);
  }
  block_add(block);
  rt::number_run_settle();
  series_scan_finish();
}

}  // namespace serieschk
