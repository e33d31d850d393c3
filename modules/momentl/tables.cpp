// The table sizes and the allocation of MOMENTL's tables.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "modules/momentl/momentl.h"
#include "modules/momentl/state.h"
#include "platform/ascii.h"
#include "platform/numconv.h"
#include "runtime/edit_field.h"
#include "runtime/line_text.h"
#include "runtime/module.h"
#include "runtime/screen.h"
#include "runtime/specs.h"

namespace momentl {
namespace {

// Size of the word array in means_spec_read and the limit handed to split_words with it.
constexpr int kMaxMeans = 32;

// A zero-filled block of count entries of `size` bytes (at least one entry,
// so that an empty table is a block too), or nullptr.
template <typename T>
bool take(T*& block, std::int32_t count) {
  // The zero fill carries meaning: value_frequency_add takes a table_size of 0 as an empty table
  // and a class_width of 0 as distinct-value mode.
  block = static_cast<T*>(std::calloc(static_cast<std::size_t>(count > 0 ? count : 1), sizeof(T)));
  return block != nullptr;
}

}  // namespace

int momentl_nomem_report() {
  rt::message_show("\nNot enough memory! (MOMENTS)");
  rt::press_any_key();
  return -1;
}

// Must run before the allocations, which size their blocks by classmax.
void classmax_results_read() {
  const std::int32_t span = mo.data_set.last_observation - mo.data_set.first_observation;
  mo.classmax = 30;
  // Short ranges get fewer entries: a span of 20 gives 13, and 53 gives 29 (29.5 truncated), so
  // the rule meets the default of 30 at 54 without a jump.
  if (span < 54) {
    const double k = std::trunc(0.5 * span + 3);
    // An empty range must not give tables of fewer than two entries.
    mo.classmax = static_cast<std::int16_t>(k < 2 ? 2 : k);
  }
  if (const char* classmax = rt::spec_value("CLASSMAX", nullptr)) {
    const std::int16_t k = pc::dos_atoi(classmax);
    // A CLASSMAX of 1 or less is ignored and the value derived from the span stays.
    if (k > 1) mo.classmax = k;
  }
  if (const char* results = rt::spec_value("RESULTS", nullptr)) rt::host.results_level = pc::dos_atoi(results);
}

int momentl_tables_alloc() {
  const std::int32_t n = mo.variable_count, c = mo.classmax;
  // Both factors come from 16-bit fields, so the 32-bit product cannot overflow. With classmax 30,
  // 273 variables (8190 entries) pass and 274 (8220) are refused.
  if (n * c > kTableLimit) {
    return rt::message_error("\nToo many (%d) active variables (max=%d)!", static_cast<int>(n),
                             static_cast<int>(kTableLimit / c - 1));
  }
  // The chain stops at the first block that cannot be had, so the shortage is reported once.
  const bool ok = take(mo.table_counts, n * c) && take(mo.recount, c) && take(mo.table_values, n * c) &&
                  take(mo.table_size, n) && take(mo.class_width, n) && take(mo.class_lower, n) &&
                  take(mo.class_origin, n) && take(mo.is_string, n) && take(mo.valid_count, n) &&
                  take(mo.min_value, n) && take(mo.max_value, n) && take(mo.sum_wx, n) && take(mo.sum_wx2, n) &&
                  take(mo.sum_wx3, n) && take(mo.sum_wx4, n) && take(mo.weight_sum, n) && take(mo.min_obs, n) &&
                  take(mo.max_obs, n) && take(mo.previous_value, n) && take(mo.lag_sum, n) && take(mo.shift, n) &&
                  take(mo.sum_x, n) && take(mo.sum_x2, n);
  return ok ? 1 : momentl_nomem_report();
}

int means_spec_read() {
  mo.means_count = 0;
  const char* means = rt::spec_value("MEANS", nullptr);
  if (!means) return 1;
  rt::LineText copy;
  std::snprintf(copy, sizeof copy, "%s", means);
  char* words[kMaxMeans];
  const std::int16_t count = rt::split_words(copy, words, kMaxMeans);
  if (count <= 0) return 1;
  if (!take(mo.means_exponents, count) || !take(mo.means_sums, static_cast<std::int32_t>(mo.variable_count) * count))
    return momentl_nomem_report();
  // Set only after both blocks exist, so a nonzero means_count implies usable arrays; without
  // MEANS, or with no words in it, the count stays 0.
  mo.means_count = count;
  for (std::int16_t k = 0; k < count; ++k) {
    double p;
    // Only the first letter counts, in either case: any word starting with h gives -1. Other words
    // are read as numbers.
    switch (pc::ascii_upper(words[k][0])) {
      case 'A': p = 1; break;
      case 'G': p = 0; break;
      case 'H': p = -1; break;
      case 'Q': p = 2; break;
      default: p = pc::dos_atof(words[k]); break;
    }
    mo.means_exponents[k] = p;
  }
  for (std::int32_t k = 0; k < static_cast<std::int32_t>(mo.variable_count) * count; ++k) mo.means_sums[k] = 0;
  return 1;
}

// Needs is_string from momentl_tables_alloc, and fills it even when no string variable is found.
int string_tables_alloc() {
  mo.string_var_count = 0;
  for (std::int16_t i = 0; i < mo.variable_count; ++i) {
    mo.is_string[i] = type_char(variable_at(i), 0) == 'S' ? 1 : 0;
    mo.string_var_count = static_cast<std::int16_t>(mo.string_var_count + mo.is_string[i]);
  }
  if (mo.string_var_count == 0) return 1;
  const std::int32_t entries = static_cast<std::int32_t>(mo.string_var_count) * mo.classmax;
  // Each text slot has one byte more than kStringTextLength for the terminator: two string
  // variables with classmax 30 take 60 entries and 540 bytes.
  const bool ok = take(mo.string_store, entries * (kStringTextLength + 1)) &&
                  take(mo.string_table_size, mo.string_var_count) && take(mo.string_texts, entries) &&
                  take(mo.string_counts, entries);
  return ok ? 1 : momentl_nomem_report();
}

}  // namespace momentl
