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
  // At least one entry is requested because calloc may return null for a size of 0, which would
  // look like a failure.
  table = static_cast<T*>(std::calloc(static_cast<std::size_t>(n > 0 ? n : 1), sizeof(T)));
  return table != nullptr;
}

}  // namespace

// Runs after the settings are read and before the scan counts into the tables. Returns 1, -1 when
// a table cannot be had, or kTablesLimit after a message; tables taken before a failure stay
// allocated.
int serieschk_tables_alloc() {
  if (sc.subsample_size != 0) {
    if (!table_take(sc.sub_mean_counts, sc.subsample_classes) || !table_take(sc.sub_min_counts, sc.subsample_classes) ||
        !table_take(sc.sub_max_counts, sc.subsample_classes))
      return -1;
  }
  if (sc.freq.classes != 0 && !table_take(sc.freq_counts, sc.freq.classes)) return -1;
  // A negative MAXLAG is above the limit too.
  if (static_cast<std::uint32_t>(sc.max_lag_given) > static_cast<std::uint32_t>(kLagLimit)) {
    rt::message_error("\nMAXLAG=8191 at most!");
    return kTablesLimit;
  }
  sc.max_lag = static_cast<std::uint16_t>(sc.max_lag_given);
  if (sc.gap_max_given > kGapLimit) {
    rt::message_error("\nMaximum gap in GAPTEST is 8191!");
    return kTablesLimit;
  }
  // gaptest_read refuses negative gaps, so the upper limit alone makes this narrowing exact.
  sc.gap_max = static_cast<std::int16_t>(sc.gap_max_given);
  if (sc.max_lag != 0) {
    if (!table_take(sc.lag_ring, sc.max_lag) || !table_take(sc.lag_products, sc.max_lag) || !table_take(sc.lag_first, sc.max_lag))
      return -1;
  }
  if (sc.gap_max != 0 && !table_take(sc.gap_counts, sc.gap_max)) return -1;
  if (sc.perm_length != 0) {
    sc.perm_factorial = 1;
    // Length 4 gives 24 cells; the longest group, kPermMax = 7, gives 5040, which fits 16 bits.
    for (std::int16_t i = 2; i <= sc.perm_length; ++i) sc.perm_factorial = static_cast<std::uint16_t>(sc.perm_factorial * i);
    if (!table_take(sc.perm_counts, sc.perm_factorial)) return -1;
  }
  if (sc.poker_size != 0) {
    // The counts have one cell per class, while the other two also cover the group size: 5 values
    // over 3 classes take 3 counts but 5 entries in each of the others.
    if (!table_take(sc.poker_counts, sc.poker.classes) || !table_take(sc.poker_stirling, poker_table_size()) ||
        !table_take(sc.poker_marks, poker_table_size()))
      return -1;
  }
  if (sc.coupon.classes != 0) {
    // coupon_read accepts only a maximum length above the class count, so the Stirling row has
    // room for the d entries the report uses.
    if (!table_take(sc.coupon_counts, sc.coupon_max_len) || !table_take(sc.coupon_seen, sc.coupon.classes) ||
        !table_take(sc.coupon_stirling, sc.coupon_max_len))
      return -1;
  }
  return 1;
}

}  // namespace serieschk
