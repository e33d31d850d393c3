// The accumulators and the one pass over the observations.
#include <cstdio>
#include <cstdlib>

#include "data/conditions.h"
#include "data/data_set.h"
#include "data/data_set_open.h"
#include "modules/momfreq/momfreq.h"
#include "runtime/module.h"
#include "runtime/screen.h"

namespace {

// The value of variable v in observation j; a load that fails (it has shown
// why) counts as a missing value.
double value_load(da::DATA_SET* d, std::int32_t j, std::int16_t v) {
  double x = da::MISSING_VALUE;
  if (da::data_number_load(d, j, v, &x) < 0) return da::MISSING_VALUE;
  return x;
}

// The class of x, from 1: the first whose upper limit x does not pass; the
// search stops at the last class.
int class_of(double x) {
  int l = 1;
  while (l < momfreq.class_count && !(x <= momfreq.limits[l])) ++l;
  return l;
}

}  // namespace

int momfreq_tables_alloc() {
  const std::size_t slots = static_cast<std::size_t>(momfreq.data.active_count);
  momfreq.swx = static_cast<double*>(std::calloc(slots, sizeof(double)));
  momfreq.swx2 = momfreq.swx ? static_cast<double*>(std::calloc(slots, sizeof(double))) : nullptr;
  momfreq.counted = momfreq.swx2 ? static_cast<std::int32_t*>(std::calloc(slots, sizeof(std::int32_t))) : nullptr;
  momfreq.sw = momfreq.counted ? static_cast<double*>(std::calloc(slots, sizeof(double))) : nullptr;
  // The class table is sized in full width: it is not held to one 64 KB block.
  momfreq.class_counts =
      momfreq.sw ? static_cast<std::int32_t*>(std::calloc(slots * momfreq.class_count, sizeof(std::int32_t))) : nullptr;
  if (!momfreq.class_counts) return rt::message_error("%s", "\nNot enough memory!");
  return 1;
}

void momfreq_scan() {
  da::DATA_SET* d = &momfreq.data;
  const int slots = d->active_count;
  const int c = momfreq.class_count;
  for (int i = 0; i < slots; ++i) {
    momfreq.swx[i] = momfreq.swx2[i] = momfreq.sw[i] = 0;
    momfreq.counted[i] = 0;
    for (int l = 0; l < c; ++l) momfreq.class_counts[i * c + l] = 0;
  }
  momfreq.observations = 0;
  rt::message_show("\n");
  // A wider counter: the last observation may be the largest 32-bit number.
  for (std::int64_t step = d->first_observation; step <= d->last_observation; ++step) {
    const std::int32_t j = static_cast<std::int32_t>(step);
    if (da::obs_rejected(d, j)) continue;
    double w = 1;
    if (momfreq.weight >= 0) {
      w = value_load(d, j, momfreq.weight);
      if (w == da::MISSING_VALUE) continue;
    }
    ++momfreq.observations;
    std::snprintf(rt::message_buffer, sizeof rt::message_buffer, "%ld ", static_cast<long>(j));
    rt::message_show(rt::message_buffer);
    for (int i = 0; i < slots; ++i) {
      const std::int16_t v = d->active_list[i];
      if (v == momfreq.weight) continue;
      const double x = value_load(d, j, v);
      if (x == da::MISSING_VALUE) continue;
      if (!(momfreq.limits[0] < x && x <= momfreq.limits[c])) continue;
      ++momfreq.counted[i];
      momfreq.sw[i] = momfreq.sw[i] + w;
      momfreq.swx[i] = momfreq.swx[i] + w * x;
      momfreq.swx2[i] = momfreq.swx2[i] + w * x * x;
      ++momfreq.class_counts[i * c + class_of(x) - 1];
    }
  }
}
