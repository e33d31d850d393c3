// The measurement-scale checks of the weight and the active variables.
#include <cstdio>

#include "data/variables_select.h"
#include "modules/momfreq/momfreq.h"
#include "runtime/module.h"
#include "runtime/screen.h"

namespace momfreq {

// Drops unscaled variables from the active list first, then tests the weight and the remaining
// variables against the scales they need. Both complaints wait for a key, and only
// scale_check_mode 2 makes them fatal.
int momfreq_scales_check() {
  da::DATA_SET* d = &mf.data;
  da::active_drop_unscaled(d);
  if (mf.weight >= 0 && da::scale_letter_accepted(d, mf.weight, da::SCALES_WEIGHT) == 0) {
    std::snprintf(rt::message_buffer, sizeof rt::message_buffer, "\nWeight variable %.8s must have ratio scale!",
                  d->names[mf.weight]);
    rt::message_show(rt::message_buffer);
    rt::press_any_key();
    if (rt::host.scale_check_mode == 2) return -1;
  }
  int invalid = 0;
  for (int i = 0; i < d->active_count; ++i) {
    const std::int16_t v = d->active_list[i];
    if (da::scale_letter_accepted(d, v, da::SCALES_MOMENTS) != 0) continue;
    // The heading goes out once, before the first bad name; the later names follow on the same
    // line.
    if (invalid++ == 0) rt::message_show("\nInvalid scale in variables: ");
    std::snprintf(rt::message_buffer, sizeof rt::message_buffer, "%.8s ", d->names[v]);
    rt::message_show(rt::message_buffer);
  }
  if (invalid > 0) {
    rt::message_show("\nIn MEAN score scale at least is expected!");
    rt::press_any_key();
    // In other modes the run goes on with the listed variables still active.
    if (rt::host.scale_check_mode == 2) return -1;
  }
  return 1;
}

}  // namespace momfreq
