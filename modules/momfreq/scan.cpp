// The accumulators and the one pass over the observations.
#include <cstdio>
#include <cstdlib>

#include "data/conditions.h"
#include "data/data_set.h"
#include "data/data_set_open.h"
#include "modules/momfreq/momfreq.h"
#include "runtime/module.h"
#include "runtime/screen.h"

namespace momfreq {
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
  while (l < mf.class_count && !(x <= mf.limits[l])) ++l;
  return l;
}

}  // namespace

int momfreq_tables_alloc() {
  const std::size_t slots = static_cast<std::size_t>(mf.data.active_count);
  mf.swx = static_cast<double*>(std::calloc(slots, sizeof(double)));
  mf.swx2 = mf.swx ? static_cast<double*>(std::calloc(slots, sizeof(double))) : nullptr;
  mf.counted = mf.swx2 ? static_cast<std::int32_t*>(std::calloc(slots, sizeof(std::int32_t))) : nullptr;
  mf.sw = mf.counted ? static_cast<double*>(std::calloc(slots, sizeof(double))) : nullptr;
  // The class table is sized in full width: it is not held to one 64 KB block.
  mf.class_counts =
      mf.sw ? static_cast<std::int32_t*>(std::calloc(slots * mf.class_count, sizeof(std::int32_t))) : nullptr;
  if (!mf.class_counts) return rt::message_error("%s", "\nNot enough memory!");
  return 1;
}

void momfreq_scan() {
  da::DATA_SET* d = &mf.data;
  const int slots = d->active_count;
  const int c = mf.class_count;
  for (int i = 0; i < slots; ++i) {
    mf.swx[i] = mf.swx2[i] = mf.sw[i] = 0;
    mf.counted[i] = 0;
    for (int l = 0; l < c; ++l) mf.class_counts[i * c + l] = 0;
  }
  mf.observations = 0;
  rt::message_show("\n");
  // A wider counter: the last observation may be the largest 32-bit number.
  for (std::int64_t step = d->first_observation; step <= d->last_observation; ++step) {
    const std::int32_t j = static_cast<std::int32_t>(step);
    if (da::obs_rejected(d, j)) continue;
    double w = 1;
    if (mf.weight >= 0) {
      w = value_load(d, j, mf.weight);
      if (w == da::MISSING_VALUE) continue;
    }
    ++mf.observations;
    std::snprintf(rt::message_buffer, sizeof rt::message_buffer, "%ld ", static_cast<long>(j));
    rt::message_show(rt::message_buffer);
    for (int i = 0; i < slots; ++i) {
      const std::int16_t v = d->active_list[i];
      if (v == mf.weight) continue;
      const double x = value_load(d, j, v);
      if (x == da::MISSING_VALUE) continue;
      if (!(mf.limits[0] < x && x <= mf.limits[c])) continue;
      ++mf.counted[i];
      mf.sw[i] = mf.sw[i] + w;
      mf.swx[i] = mf.swx[i] + w * x;
      mf.swx2[i] = mf.swx2[i] + w * x * x;
      ++mf.class_counts[i * c + class_of(x) - 1];
    }
  }
}

}  // namespace momfreq
