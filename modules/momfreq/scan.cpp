// The accumulators and the one pass over the observations.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "data/conditions.h"
#include "data/data_set.h"
#include "data/data_set_open.h"
#include "modules/momfreq/momfreq.h"
#include "runtime/module.h"
#include "runtime/progress.h"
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

// True when the upper limits of the classes before the last do not fall.
bool limits_rise() {
  for (int l = 2; l < mf.class_count; ++l)
    if (!(mf.limits[l - 1] <= mf.limits[l])) return false;
  return true;
}

// The class of x, from 1: the first whose upper limit x does not pass; the
// search stops at the last class. Over rising limits the classes x passes
// come first, so their count tells the class without a search (whose end,
// on data spread over the classes, no branch could foresee).
int class_of(double x, bool rising) {
  const int c = mf.class_count;
  int l = 1;
  if (rising) {
    for (int m = 1; m < c; ++m) l += !(x <= mf.limits[m]);
    return l;
  }
  while (l < c && !(x <= mf.limits[l])) ++l;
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

namespace {

// A data file is scanned a block of observations at a time: the values of
// every active variable and of the weight are loaded for the block, the
// observations counted are picked and their numbers shown, then each
// variable goes through its values with its sums at hand. The variables
// share only the weight, so each sum sees its terms in observation order,
// as observation after observation would add them.
constexpr std::int32_t kBlockObservations = 4096;
// Values a block holds at most, whatever the number of variables.
constexpr std::int32_t kBlockValues = 65536;

struct ScanBlock {
  std::int32_t length = 0;  // observations of a block; 0 when there is none
  int columns = 0;          // the active slots, and the weight after them
  std::int16_t* variables = nullptr;
  double** values = nullptr;  // column k: the values of variables[k]
  std::int32_t used[kBlockObservations];
};
ScanBlock scan_block;

// Sets the block up for the data set; leaves it without observations when
// the data set is not a data file or the memory cannot be had (the scan then
// loads value by value).
void scan_block_ready() {
  ScanBlock& b = scan_block;
  const da::DATA_SET* d = &mf.data;
  b.length = 0;
  if (d->kind != da::DATA_KIND_FILE) return;
  b.columns = d->active_count + 1;
  const std::int32_t length = std::clamp<std::int32_t>(kBlockValues / b.columns, 16, kBlockObservations);
  const auto columns = static_cast<std::size_t>(b.columns);
  b.variables = static_cast<std::int16_t*>(std::calloc(columns, sizeof *b.variables));
  b.values = static_cast<double**>(std::calloc(columns, sizeof *b.values));
  double* block = static_cast<double*>(std::calloc(columns * static_cast<std::size_t>(length), sizeof(double)));
  if (!b.variables || !b.values || !block) {
    std::free(block);
    return;
  }
  for (int k = 0; k < b.columns; ++k) {
    // Without a weight variable its column loads the values of no variable.
    b.variables[k] = k < d->active_count ? d->active_list[k] : mf.weight;
    b.values[k] = block + static_cast<std::size_t>(k) * static_cast<std::size_t>(length);
  }
  b.length = length;
}

// Adds the n values x[] of active-list slot i with the weights w[]
// (kWeighted; else each 1) as the scan does value by value.
template <bool kWeighted>
void slot_values_add(int i, const double* x, const double* w, std::int32_t n, bool rising) {
  const int c = mf.class_count;
  const double low = mf.limits[0], high = mf.limits[c];
  std::int32_t* counts = mf.class_counts + static_cast<std::size_t>(i) * c;
  std::int32_t counted = mf.counted[i];
  double sw = mf.sw[i], swx = mf.swx[i], swx2 = mf.swx2[i];
  // Every weight 1: w * x is x, and the sum of the weights is a count held
  // exactly (below 2^53), to which the count of the values adds exactly.
  const bool count_weights = !kWeighted && sw == std::trunc(sw) && sw >= 0 && sw < 0x1p52;
  const std::int32_t counted_before = counted;
  for (std::int32_t k = 0; k < n; ++k) {
    const double xk = x[k];
    if (xk == da::MISSING_VALUE) continue;
    if (!(low < xk && xk <= high)) continue;
    ++counted;
    const double wk = kWeighted ? w[k] : 1;
    if (kWeighted || !count_weights) sw = sw + wk;
    swx = swx + wk * xk;
    swx2 = swx2 + wk * xk * xk;
    ++counts[class_of(xk, rising) - 1];
  }
  if (count_weights) sw += counted - counted_before;
  mf.counted[i] = counted;
  mf.sw[i] = sw;
  mf.swx[i] = swx;
  mf.swx2[i] = swx2;
}

// The n observations from first on, their values loaded into the block.
void block_scan(std::int32_t first, std::int32_t n, bool rising) {
  ScanBlock& b = scan_block;
  da::DATA_SET* d = &mf.data;
  const int slots = d->active_count;
  const double* weights = mf.weight >= 0 ? b.values[slots] : nullptr;
  // The observations counted, and their values moved up to the front.
  std::int32_t used = 0;
  for (std::int32_t k = 0; k < n; ++k) {
    const std::int32_t j = first + k;
    if (da::obs_rejected(d, j)) continue;
    if (weights && weights[k] == da::MISSING_VALUE) continue;
    if (used < k) {
      for (int c = 0; c < b.columns; ++c) b.values[c][used] = b.values[c][k];
    }
    b.used[used++] = j;
  }
  mf.observations += used;
  rt::number_pass(
      b.used, used, [] { return true; }, [] { return rt::host.space_break_enabled ? 1u : 0u; },
      [](std::int32_t j) { rt::number_run_show(j); });
  for (int i = 0; i < slots; ++i) {
    if (d->active_list[i] == mf.weight) continue;
    if (weights)
      slot_values_add<true>(i, b.values[i], weights, used, rising);
    else
      slot_values_add<false>(i, b.values[i], nullptr, used, rising);
  }
}

// Observation j of the scan, loaded value by value.
void observation_scan(std::int32_t j, bool rising) {
  da::DATA_SET* d = &mf.data;
  const int slots = d->active_count;
  const int c = mf.class_count;
  if (da::obs_rejected(d, j)) return;
  double w = 1;
  if (mf.weight >= 0) {
    w = value_load(d, j, mf.weight);
    if (w == da::MISSING_VALUE) return;
  }
  ++mf.observations;
  rt::number_run_show(j);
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
    ++mf.class_counts[i * c + class_of(x, rising) - 1];
  }
}

}  // namespace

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
  const bool rising = limits_rise();
  rt::message_show("\n");
  rt::key_poll_start();
  scan_block_ready();
  ScanBlock& b = scan_block;
  // A wider counter: the last observation may be the largest 32-bit number.
  std::int64_t step = d->first_observation;
  const std::int64_t last = d->last_observation;
  while (b.length > 0 && step <= last) {
    const std::int32_t first = static_cast<std::int32_t>(step);
    const auto count = static_cast<std::int32_t>(std::min<std::int64_t>(b.length, last - step + 1));
    const std::int32_t loaded = da::data_columns_load(d, first, count, b.variables, b.columns, b.values);
    if (loaded <= 0) break;
    block_scan(first, loaded, rising);
    step += loaded;
  }
  for (; step <= last; ++step) observation_scan(static_cast<std::int32_t>(step), rising);
  rt::number_run_settle();
}

}  // namespace momfreq
