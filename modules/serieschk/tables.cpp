// Allocation of the test tables. The tables are kept to the end of the run.
#include "modules/serieschk/tables.h"

#include <cstdint>
#include <cstdlib>

#include "modules/serieschk/state.h"
#include "runtime/screen.h"

namespace serieschk {
namespace {

// A zero-filled table of n entries, or nullptr when it cannot be had.
template <typename T>
bool table_take(T*& table, long n) {
  table = static_cast<T*>(std::calloc(static_cast<std::size_t>(n > 0 ? n : 1), sizeof(T)));
  return table != nullptr;
}

}  // namespace

int serieschk_tables_alloc() {
  if (subsample_size != 0) {
    if (!table_take(sub_mean_counts, subsample_classes) || !table_take(sub_min_counts, subsample_classes) ||
        !table_take(sub_max_counts, subsample_classes))
      return -1;
  }
  if (freq_classes != 0 && !table_take(freq_counts, freq_classes)) return -1;
  // A negative MAXLAG is above the limit too.
  if (static_cast<std::uint32_t>(max_lag_given) > static_cast<std::uint32_t>(kLagLimit)) {
    rt::message_error("\nMAXLAG=8191 at most!");
    return kTablesLimit;
  }
  max_lag = static_cast<std::uint16_t>(max_lag_given);
  if (gap_max_given > kGapLimit) {
    rt::message_error("\nMaximum gap in GAPTEST is 8191!");
    return kTablesLimit;
  }
  gap_max = static_cast<std::int16_t>(gap_max_given);
  if (max_lag != 0) {
    if (!table_take(lag_ring, max_lag) || !table_take(lag_products, max_lag) || !table_take(lag_first, max_lag))
      return -1;
  }
  if (gap_max != 0 && !table_take(gap_counts, gap_max)) return -1;
  if (perm_length != 0) {
    perm_factorial = 1;
    for (std::int16_t i = 2; i <= perm_length; ++i) perm_factorial = static_cast<std::uint16_t>(perm_factorial * i);
    if (!table_take(perm_counts, perm_factorial)) return -1;
  }
  if (poker_size != 0) {
    if (!table_take(poker_counts, poker_classes) || !table_take(poker_stirling, poker_table_size()) ||
        !table_take(poker_marks, poker_table_size()))
      return -1;
  }
  if (coupon_classes != 0) {
    if (!table_take(coupon_counts, coupon_max_len) || !table_take(coupon_seen, coupon_classes) ||
        !table_take(coupon_stirling, coupon_max_len))
      return -1;
  }
  return 1;
}

}  // namespace serieschk
