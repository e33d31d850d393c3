// The pass over the observations that fills every accumulator.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "data/conditions.h"
#include "modules/momentl/data_access.h"
#include "modules/momentl/momentl.h"
#include "modules/momentl/state.h"
#include "modules/momentl/value_table.h"
#include "platform/keyboard.h"
#include "runtime/line_text.h"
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
  if (!pc::kbhit()) return;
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
  da::DATA_SET* d = &mo.data_set;
  // The 64-bit counter lets the loop end even when last_observation is the largest 32-bit number.
  for (std::int64_t obs = d->first_observation; obs <= d->last_observation; ++obs) {
    const std::int32_t j = static_cast<std::int32_t>(obs);
    if (da::obs_rejected(d, j) == 1) continue;
    double w = 1;
    if (mo.weight_var >= 0) {
      w = value_get(j, mo.weight_var);
      if (w == da::MISSING_VALUE) continue;
    }
    // An observation counts as used once it passes the conditions and has a weight, even if all
    // its variables turn out missing.
    mo.used_obs += 1;
    if (mo.show_numbers) {
      char number[16];
      std::snprintf(number, sizeof number, "%ld ", static_cast<long>(j));
      rt::message_show(number);
    }
    number_display_keys();
    std::int16_t s = 0;
    for (std::int16_t i = 0; i < mo.variable_count; ++i) {
      const std::int16_t v = variable_at(i);
      const double x = value_get(j, v);
      if (x != da::MISSING_VALUE) {
        value_add(i, j, x, w);
        if (moment_means_add(i, x, w) < 0) return -1;
        if (mo.is_string[i] && mo.string_table_size[s] != -1) {
          rt::LineText text;
          if (data_alpha_get(j, v, text) > 0) string_frequency_add(s, text);
        }
      }
      // The string table number advances for a missing value or a stopped table too; otherwise
      // later string variables would count into the wrong table.
      if (mo.is_string[i]) ++s;
    }
  }
  return 1;
}

}  // namespace momentl
