// The pass over the observations that fills every accumulator.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "data/conditions.h"
#include "data/data_set_open.h"
#include "modules/momentl/data_access.h"
#include "modules/momentl/momentl.h"
#include "modules/momentl/state.h"
#include "modules/momentl/value_table.h"
#include "platform/keyboard.h"
#include "runtime/line_text.h"
#include "runtime/progress.h"
#include "runtime/screen.h"

namespace momentl {
namespace {

// Empties every accumulator and table before the scan.
void accumulators_clear() {
  // The tables must already be allocated with this same classmax, since it sets both the stride
  // and the length of each block.
  const std::int32_t c = mo.classmax;
  for (std::int16_t i = 0; i < mo.variable_count; ++i) {
    std::int32_t* counts = counts_of(i);
    for (std::int32_t k = 0; k < c; ++k) counts[k] = 0;
    mo.previous_value[i] = mo.lag_sum[i] = mo.weight_sum[i] = 0;
    mo.sum_wx4[i] = mo.sum_wx3[i] = mo.sum_wx2[i] = mo.sum_wx[i] = 0;
    mo.shift[i] = mo.sum_x[i] = mo.sum_x2[i] = 0;
    // These bounds only stand in until value_add meets the first valid value, which overwrites
    // both without comparing.
    mo.max_value[i] = -1e306;
    mo.min_value[i] = 1e306;
    mo.min_obs[i] = mo.max_obs[i] = 0;
    mo.table_size[i] = 0;
    mo.valid_count[i] = 0;
    mo.class_width[i] = 0;
  }
  // Rewinding the end pointer discards all stored texts at once, and the zero sizes keep the old
  // pointers in string_texts from being read.
  mo.string_store_end = mo.string_store;
  for (std::int16_t s = 0; s < mo.string_var_count; ++s) mo.string_table_size[s] = 0;
  mo.used_obs = 0;
  mo.show_numbers = 1;
}

// A key pressed during the scan switches the observation numbers off and
// on; the second byte of an extended key is read with it.
void number_display_keys() {
  if (!rt::key_waiting()) return;
  pc::getch();
  if (pc::kbhit()) pc::getch();
  mo.show_numbers = mo.show_numbers ? 0 : 1;
}

// Adds value x (not missing) of observation j with weight w to position i.
void value_add(std::int16_t i, std::int32_t j, double x, double w) {
  // The later comparisons are strict, so among equal extremes the earliest observation number is
  // kept.
  if (mo.valid_count[i] == 0) {
    // The first value is both extremes, whatever its magnitude, and the
    // shift about which the power sums are taken.
    mo.min_value[i] = mo.max_value[i] = x;
    mo.min_obs[i] = mo.max_obs[i] = j;
    mo.shift[i] = x;
  } else if (x < mo.min_value[i]) {
    mo.min_value[i] = x;
    mo.min_obs[i] = j;
  } else if (x > mo.max_value[i]) {
    mo.max_value[i] = x;
    mo.max_obs[i] = j;
  }
  // The extremes above must be updated first: when the table switches to classes or widens them,
  // the grid is laid out from min_value and max_value, which have to include x.
  value_frequency_add(i, x);
  mo.valid_count[i] += 1;
  // For values 5, 7, 10 the shift is 5 and y runs 0, 2, 5.
  const double y = x - mo.shift[i];
  const double wy = w * y;
  mo.sum_wx[i] += wy;
  mo.sum_wx2[i] += wy * y;
  mo.sum_wx3[i] += wy * y * y;
  mo.sum_wx4[i] += wy * y * y * y;
  mo.weight_sum[i] += w;
  // This must precede the update of previous_value, or y would be multiplied by itself. With y =
  // 0, 2, 5 the sum is 0 + 0 + 2*5 = 10. A missing value never gets here, so the pairs are
  // successive valid values.
  mo.lag_sum[i] += mo.previous_value[i] * y;
  mo.previous_value[i] = y;
  mo.sum_x[i] += y;
  mo.sum_x2[i] += y * y;
}

// The value of position i (variable v, string table s when it is a string
// variable) in observation j, x, given its weight w: its sums, table, moment
// means and text. Returns 1, or -1 after a MEANS error.
int position_value_add(std::int16_t i, std::int16_t v, std::int16_t s, std::int32_t j, double x, double w) {
  value_add(i, j, x, w);
  if (moment_means_add(i, x, w) < 0) return -1;
  if (mo.is_string[i] && mo.string_table_size[s] != -1) {
    rt::LineText text;
    if (data_alpha_get(j, v, text) > 0) string_frequency_add(s, text);
  }
  return 1;
}

// Observation j of the scan, loaded value by value. Returns 1, or -1 after
// a MEANS error.
int observation_scan(std::int32_t j) {
  da::DATA_SET* d = &mo.data_set;
  if (da::obs_rejected(d, j) == 1) return 1;
  double w = 1;
  if (mo.weight_var >= 0) {
    w = value_get(j, mo.weight_var);
    if (w == da::MISSING_VALUE) return 1;
  }
  mo.used_obs += 1;
  if (mo.show_numbers) rt::number_run_show(j);
  number_display_keys();
  std::int16_t s = 0;
  for (std::int16_t i = 0; i < mo.variable_count; ++i) {
    const std::int16_t v = variable_at(i);
    const double x = value_get(j, v);
    if (x != da::MISSING_VALUE && position_value_add(i, v, s, j, x, w) < 0) return -1;
    if (mo.is_string[i]) ++s;
  }
  return 1;
}

// A data file is scanned a block of observations at a time: the values of
// every active variable and of the weight are loaded for the block, the
// observations used are picked and their numbers shown, then each variable
// goes through its values with its sums at hand. The variables have nothing
// in common but the weight, so each sum sees the values in observation
// order, as observation after observation would add them.
constexpr std::int32_t kBlockObservations = 4096;
// Values a block holds at most, whatever the number of variables.
constexpr std::int32_t kBlockValues = 65536;

struct ScanBlock {
  std::int32_t length = 0;        // observations of a block; 0 when there is none
  int columns = 0;                // active variables, and the weight after them
  std::int16_t* variables = nullptr;
  double** values = nullptr;      // column k: the values of variables[k]; one more for work
  std::int16_t* string_index = nullptr;  // per active position, its string table
  std::int32_t used[kBlockObservations];  // the observation numbers used
};
ScanBlock scan_block;

// Sets the block up for the data set; leaves it without observations when
// the data set is not a data file or the memory cannot be had (the scan then
// loads value by value).
void scan_block_ready() {
  ScanBlock& b = scan_block;
  b.length = 0;
  if (mo.data_set.kind != da::DATA_KIND_FILE) return;
  b.columns = mo.variable_count + (mo.weight_var >= 0 ? 1 : 0);
  const std::int32_t length = std::clamp<std::int32_t>(kBlockValues / std::max(b.columns, 1), 16, kBlockObservations);
  // One column more, for the weights of one position.
  const auto columns = static_cast<std::size_t>(b.columns) + 1;
  b.variables = static_cast<std::int16_t*>(std::calloc(columns, sizeof *b.variables));
  b.values = static_cast<double**>(std::calloc(columns, sizeof *b.values));
  b.string_index = static_cast<std::int16_t*>(std::calloc(columns, sizeof *b.string_index));
  double* block = static_cast<double*>(std::calloc(columns * static_cast<std::size_t>(length), sizeof(double)));
  if (!b.variables || !b.values || !b.string_index || !block) {
    std::free(block);
    return;
  }
  std::int16_t s = 0;
  for (int k = 0; k <= b.columns; ++k) b.values[k] = block + static_cast<std::size_t>(k) * static_cast<std::size_t>(length);
  for (int k = 0; k < b.columns; ++k) {
    b.variables[k] = k < mo.variable_count ? variable_at(static_cast<std::int16_t>(k)) : mo.weight_var;
    if (k < mo.variable_count) {
      b.string_index[k] = s;
      if (mo.is_string[k]) ++s;
    }
  }
  b.length = length;
}

// The sums of one position while its values of a block are added, in the
// order of value_add.
struct PositionSums {
  std::int32_t valid;
  double shift, s1, s2, s3, s4, weights, lag, previous, sx, sx2;
  void load(std::int16_t i) {
    valid = mo.valid_count[i];
    shift = mo.shift[i];
    s1 = mo.sum_wx[i], s2 = mo.sum_wx2[i], s3 = mo.sum_wx3[i], s4 = mo.sum_wx4[i];
    weights = mo.weight_sum[i];
    lag = mo.lag_sum[i], previous = mo.previous_value[i];
    sx = mo.sum_x[i], sx2 = mo.sum_x2[i];
  }
  void store(std::int16_t i) const {
    mo.valid_count[i] = valid;
    mo.shift[i] = shift;
    mo.sum_wx[i] = s1, mo.sum_wx2[i] = s2, mo.sum_wx3[i] = s3, mo.sum_wx4[i] = s4;
    mo.weight_sum[i] = weights;
    mo.lag_sum[i] = lag, mo.previous_value[i] = previous;
    mo.sum_x[i] = sx, mo.sum_x2[i] = sx2;
  }
  // Adds the n values x[] (none missing, the first of the variable's setting
  // the shift) with the weights w[].
  void weighted_add(const double* x, const double* w, std::int32_t n) {
    std::int32_t k = 0;
    if (n > 0 && valid == 0) shift = x[0];
    for (; k < n; ++k) {
      const double y = x[k] - shift;
      const double wy = w[k] * y;
      s1 += wy;
      s2 += wy * y;
      s3 += wy * y * y;
      s4 += wy * y * y * y;
      weights += w[k];
      lag += previous * y;
      previous = y;
      sx += y;
      sx2 += y * y;
    }
    valid += n;
  }
  // The same with every weight 1. Then w * y is y, so the weighted sums
  // and the plain ones see the same terms in the same order and stay equal
  // (sum_wx is sum_x, sum_wx2 sum_x2), and the sum of the weights is a count
  // held exactly (below 2^53), to which the count of the values adds
  // exactly.
  void unweighted_add(const double* x, std::int32_t n) {
    if (s1 != sx || s2 != sx2 || !(weights == std::trunc(weights) && weights >= 0 && weights < 0x1p52)) {
      // Not as the unweighted scan leaves them: term by term.
      std::int32_t k = 0;
      if (n > 0 && valid == 0) shift = x[0];
      for (; k < n; ++k) {
        const double y = x[k] - shift;
        s1 += y;
        s2 += y * y;
        s3 += y * y * y;
        s4 += y * y * y * y;
        weights += 1;
        lag += previous * y;
        previous = y;
        sx += y;
        sx2 += y * y;
      }
      valid += n;
      return;
    }
    if (n > 0 && valid == 0) shift = x[0];
    double a1 = s1, a2 = s2, a3 = s3, a4 = s4, l = lag, p = previous;
    const double o = shift;
    for (std::int32_t k = 0; k < n; ++k) {
      const double y = x[k] - o;
      const double yy = y * y;
      const double y3 = yy * y;
      a1 += y;
      a2 += yy;
      a3 += y3;
      a4 += y3 * y;
      l += p * y;
      p = y;
    }
    s1 = sx = a1, s2 = sx2 = a2, s3 = a3, s4 = a4, lag = l, previous = p;
    weights += n;
    valid += n;
  }
};

// Position i's value table while its values of a block are added: a value
// that falls into a class, or that the table of distinct values holds
// already, is counted here; any other goes through value_frequency_add.
struct PositionTable {
  std::int16_t i;
  std::int16_t size;
  double width, lower, last_class;
  std::int32_t* counts;
  const double* values;
  explicit PositionTable(std::int16_t position) : i(position) { load(); }
  void load() {
    size = mo.table_size[i];
    width = mo.class_width[i];
    lower = mo.class_lower[i];
    last_class = mo.classmax - 1;
    counts = counts_of(i);
    values = values_of(i);
  }
  // True when x was counted here.
  bool counted(double x) {
    if (width > 0) {
      if (!(std::fabs(x) <= kClassValueLimit)) return false;
      // The class index ceil(t) lies in 0 .. classmax - 1 exactly when t
      // does in (-1, classmax - 1]; there it is t cut toward zero, plus one
      // when t has a fraction.
      const double t = (x - lower) / width - 1;
      if (!(t > -1 && t <= last_class)) return false;
      const auto k = static_cast<std::int32_t>(t);
      ++counts[k + (t > k)];
      return true;
    }
    // The first held value not below x, found by halving (the values
    // ascend), as the search from the first one would find it.
    const double* first = values;
    std::int32_t count = size;
    while (count > 1) {
      const std::int32_t half = count / 2;
      first += half * static_cast<std::int32_t>(first[half - 1] < x);
      count -= half;
    }
    const std::int32_t k = static_cast<std::int32_t>(first - values) + (count == 1 && *first < x);
    if (k < size && values[k] == x) {
      ++counts[k];
      return true;
    }
    return false;
  }
  void add(double x) {
    if (size == -1 || counted(x)) return;
    value_frequency_add(i, x);
    load();
  }
};

// The extremes of one position as value_add keeps them, while its values
// of a block are added: the first value is both; ties keep the earlier
// observation.
struct PositionExtremes {
  std::int16_t i;
  bool none;
  double low, high;
  std::int32_t low_obs, high_obs;
  explicit PositionExtremes(std::int16_t position)
      : i(position), none(mo.valid_count[position] == 0), low(mo.min_value[position]), high(mo.max_value[position]),
        low_obs(mo.min_obs[position]), high_obs(mo.max_obs[position]) {}
  void add(double x, std::int32_t j) {
    if (none) {
      low = high = x;
      low_obs = high_obs = j;
      none = false;
    } else if (x < low) {
      low = x;
      low_obs = j;
    } else if (x > high) {
      high = x;
      high_obs = j;
    }
  }
  // Where the table reads them.
  void store() const {
    mo.min_value[i] = low;
    mo.max_value[i] = high;
    mo.min_obs[i] = low_obs;
    mo.max_obs[i] = high_obs;
  }
};

// The extremes, table, moment means and texts of the n values x[] of
// position i in the observations used[] with the weights w[] (null: each
// 1), value by value; the missing ones are skipped, and the others (with
// their weights) move up to the front. Returns how many there are. No MEANS
// value is at or below 0.
std::int32_t position_values_take(std::int16_t i, double* x, double* w, const std::int32_t* used, std::int32_t n) {
  const std::int16_t v = variable_at(i);
  const std::int16_t s = scan_block.string_index[i];
  const bool texts = mo.is_string[i] != 0, means = mo.means_count != 0;
  PositionTable table(i);
  PositionExtremes extremes(i);
  std::int32_t present = 0;
  const auto keep = [&](std::int32_t k) {
    x[present] = x[k];
    if (w) w[present] = w[k];
    ++present;
  };
  if (!texts && !means) {
    // Nothing but the table's changes calls out, so the loop keeps its state
    // at hand and leaves it only for a value that changes the table.
    for (std::int32_t k = 0; k < n; ++k) {
      for (; k < n; ++k) {
        const double xk = x[k];
        if (xk == da::MISSING_VALUE) continue;
        extremes.add(xk, used[k]);
        if (table.size != -1 && !table.counted(xk)) break;
        keep(k);
      }
      if (k == n) break;
      extremes.store();
      value_frequency_add(i, x[k]);
      table.load();
      keep(k);
    }
    extremes.store();
    return present;
  }
  for (std::int32_t k = 0; k < n; ++k) {
    const double xk = x[k];
    if (xk == da::MISSING_VALUE) continue;
    const std::int32_t j = used[k];
    extremes.add(xk, j);
    extremes.store();
    table.add(xk);
    if (means) moment_means_add(i, xk, w ? w[k] : 1);
    if (texts && mo.string_table_size[s] != -1) {
      rt::LineText text;
      if (data_alpha_get(j, v, text) > 0) string_frequency_add(s, text);
    }
    keep(k);
  }
  return present;
}

// Adds the n values x[] of position i in the observations used[] with the
// weights w[] (null: each 1). The extremes and the table come first, value
// by value, the sums after them; the two read nothing of each other.
void position_values_add(std::int16_t i, double* x, double* w, const std::int32_t* used, std::int32_t n) {
  const std::int32_t present = position_values_take(i, x, w, used, n);
  PositionSums sums;
  sums.load(i);
  if (w)
    sums.weighted_add(x, w, present);
  else
    sums.unweighted_add(x, present);
  sums.store(i);
}

// True when MEANS would refuse one of the values of the active positions
// among the first n of each column.
bool means_refused(std::int32_t n) {
  if (mo.means_count == 0) return false;
  for (std::int16_t i = 0; i < mo.variable_count; ++i) {
    const double* x = scan_block.values[i];
    for (std::int32_t k = 0; k < n; ++k)
      if (x[k] != da::MISSING_VALUE && x[k] <= 0) return true;
  }
  return false;
}

// The n observations from first on, their values loaded into the block.
// Returns 1, or -1 after a MEANS error.
int block_scan(std::int32_t first, std::int32_t n) {
  ScanBlock& b = scan_block;
  da::DATA_SET* d = &mo.data_set;
  // A number that is not finite counts as missing, as value_get has it.
  for (int c = 0; c < b.columns; ++c) {
    double* x = b.values[c];
    for (std::int32_t k = 0; k < n; ++k)
      if (!std::isfinite(x[k])) x[k] = da::MISSING_VALUE;
  }
  const double* weights = mo.weight_var >= 0 ? b.values[b.columns - 1] : nullptr;
  // The observations used, and their values moved up to the front.
  std::int32_t used = 0;
  for (std::int32_t k = 0; k < n; ++k) {
    const std::int32_t j = first + k;
    if (da::obs_rejected(d, j) == 1) continue;
    if (weights && weights[k] == da::MISSING_VALUE) continue;
    if (used < k) {
      for (int c = 0; c < b.columns; ++c) b.values[c][used] = b.values[c][k];
    }
    b.used[used++] = j;
  }
  if (means_refused(used)) {
    // The refusal comes after the number of its observation.
    for (std::int32_t k = 0; k < n; ++k)
      if (observation_scan(first + k) < 0) return -1;
    return 1;
  }
  mo.used_obs += used;
  rt::number_pass(
      b.used, used, [] { return mo.show_numbers != 0; },
      [] { return mo.show_numbers && rt::host.space_break_enabled ? 2u : 1u; },
      [](std::int32_t j) {
        if (mo.show_numbers) rt::number_run_show(j);
        number_display_keys();
      });
  double* weights_left = weights ? b.values[b.columns] : nullptr;
  for (std::int16_t i = 0; i < mo.variable_count; ++i) {
    if (weights) std::copy(weights, weights + used, weights_left);
    position_values_add(i, b.values[i], weights_left, b.used, used);
  }
  return 1;
}

}  // namespace

int moment_means_add(std::int16_t i, double x, double w) {
  if (mo.means_count == 0) return 1;
  if (x <= 0) {
    rt::message_show("\nOnly positive data values permitted in moment means (MEANS)");
    rt::press_any_key();
    return -1;
  }
  // Each position owns a row of means_count sums: with three means, position 2 starts at entry 6.
  double* sums = mo.means_sums + static_cast<std::int32_t>(i) * mo.means_count;
  for (std::int16_t k = 0; k < mo.means_count; ++k) {
    // Exponent 0 sums logarithms, because x to the power 0 is 1 for every x and would carry no
    // information. With w = 2, x = 4 and p = -1 the sum grows by 0.5.
    const double p = mo.means_exponents[k];
    sums[k] += p == 0 ? w * std::log(x) : w * std::pow(x, p);
  }
  return 1;
}

void string_frequency_add(std::int16_t s, const char* text) {
  char cut[kStringTextLength + 1];
  // Texts that differ only after the eighth character fall together: "ABCDEFGHI" and "ABCDEFGHJ"
  // both count as "ABCDEFGH".
  const std::size_t length = strnlen(text, kStringTextLength);
  std::memcpy(cut, text, length);
  cut[length] = 0;
  std::int16_t& size = mo.string_table_size[s];
  char** texts = texts_of(s);
  std::int32_t* counts = string_counts_of(s);
  // Only the held texts are compared, never the entry past them.
  std::int16_t k = 0;
  while (k < size && std::strcmp(texts[k], cut) < 0) ++k;
  if (k < size && std::strcmp(texts[k], cut) == 0) {
    ++counts[k];
    return;
  }
  // Only a new text in a full table stops the counting; repeats of held texts returned above. The
  // -1 is final, and momentl_scan tests it before each call.
  if (size >= mo.classmax) {
    size = -1;
    return;
  }
  // Only pointers and counts shift, never the characters. Inserting "B" into "A", "C" gives k = 1
  // and moves one entry up.
  std::memmove(texts + k + 1, texts + k, static_cast<std::size_t>(size - k) * sizeof *texts);
  std::memmove(counts + k + 1, counts + k, static_cast<std::size_t>(size - k) * sizeof *counts);
  // The store cannot overflow: a table takes at most classmax texts, each of at most 8 characters
  // plus the terminator, which matches its size of 9 bytes per entry.
  std::memcpy(mo.string_store_end, cut, length + 1);
  texts[k] = mo.string_store_end;
  counts[k] = 1;
  mo.string_store_end += length + 1;
  ++size;
}

int momentl_scan() {
  accumulators_clear();
  rt::message_show("\nScanning observations... ");
  rt::key_poll_start();
  da::DATA_SET* d = &mo.data_set;
  scan_block_ready();
  std::int64_t obs = d->first_observation;
  const std::int64_t last = d->last_observation;
  ScanBlock& b = scan_block;
  while (b.length > 0 && obs <= last) {
    const std::int32_t first = static_cast<std::int32_t>(obs);
    const auto count = static_cast<std::int32_t>(std::min<std::int64_t>(b.length, last - obs + 1));
    const std::int32_t loaded = da::data_columns_load(d, first, count, b.variables, b.columns, b.values);
    if (loaded <= 0) break;
    if (block_scan(first, loaded) < 0) return -1;
    obs += loaded;
  }
  for (; obs <= last; ++obs)
    if (observation_scan(static_cast<std::int32_t>(obs)) < 0) return -1;
  rt::number_run_settle();
  return 1;
}

}  // namespace momentl
