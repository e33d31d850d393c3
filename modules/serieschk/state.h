// SERIESCHK's module state: the data set and variable it tests, the settings
// of its tests, the accumulators of the scan and the test tables, in one
// record. The start-up sets the settings, the scan fills the accumulators,
// the report reads them.
#pragma once

#include <cstdint>

#include "data/data_set.h"

namespace serieschk {

// Largest MAXLAG and largest maximum gap.
constexpr std::int32_t kLagLimit = 8191;
constexpr std::int32_t kGapLimit = 8191;
// Entries of each runs table: runs of 1 to 100 steps (longer ones are
// counted with the last entry).
constexpr int kRunLengths = 100;
// Longest permutation group.
constexpr int kPermMax = 7;

// Equal-width classes of a test: `classes` classes of `width` each, the
// first beginning at `lower`.
struct ClassGrid {
  double lower = 0;
  double width = 0;
  std::int16_t classes = 0;
};

struct State {
  // The command's data set and the index of the tested variable.
  da::DATA_SET data;
  std::int16_t variable = -1;

  // Test settings. A switch of 0 (size, class count, lag, gap count, length)
  // means that the test is off; the scan sets a switch to 0 when a value
  // falls outside that test's range.
  std::int16_t subsample_size = 0;     // values per subsample
  std::int16_t subsample_classes = 0;  // classes of the P-value tables
  ClassGrid freq;                      // freq.classes is the switch
  std::uint16_t max_lag = 0;
  double gap_lower = 0;                // the gap test's hit range
  double gap_upper = 0;
  std::int16_t gap_max = 0;            // gap-length cells
  std::int16_t perm_length = 0;        // group length t
  std::uint16_t perm_factorial = 0;    // t!
  std::int16_t poker_size = 0;         // group size k, the switch
  ClassGrid poker;                     // poker.classes is d
  ClassGrid coupon;                    // coupon.classes (d) is the switch
  std::int16_t coupon_max_len = 0;     // length t from which segments count together
  // MAXLAG and the maximum gap as read, before their limits are checked and
  // they are narrowed into max_lag and gap_max.
  std::int32_t max_lag_given = 0;
  std::int32_t gap_max_given = 0;
  std::int16_t prind = 0;              // 1 while the scan shows each observation number

  // Accumulators of the scan.
  std::int32_t obs_count = 0;
  double value_sum = 0;
  double value_sum_sq = 0;
  double value_min = 0;
  double value_max = 0;
  double current_value = 0;
  double previous_value = 0;
  // How many values the series begins with that equal its first value, and
  // how many it ends with that equal its last: the members of a lag's pairs
  // are constant when they lie within one of these runs.
  std::int32_t lead_run = 0;
  std::int32_t tail_run = 0;

  std::int16_t sub_pos = 0;
  double sub_sum = 0;
  double sub_min = 0;
  double sub_max = 0;

  std::int32_t run_start = 0;
  std::int16_t run_direction = 0;
  std::int32_t runs_up[kRunLengths] = {};
  std::int32_t runs_down[kRunLengths] = {};
  // The largest runs-table index with a run up or down, or -1; set by the
  // report before the runs sections.
  std::int16_t longest_run_index = -1;

  std::uint16_t lag_pos = 0;
  std::uint32_t gap_current = 0;
  std::uint32_t gap_longest = 0;
  double perm_group[kPermMax] = {};
  std::int16_t perm_fill = 0;
  std::int16_t perm_digit[kPermMax] = {};
  std::int16_t poker_pos = 0;
  std::int16_t coupon_seen_count = 0;
  std::int16_t coupon_length = 0;

  // Test tables, allocated by serieschk_tables_alloc for the tests that are
  // on; null otherwise.
  std::uint32_t* sub_mean_counts = nullptr;  // subsample_classes each
  std::uint32_t* sub_min_counts = nullptr;
  std::uint32_t* sub_max_counts = nullptr;
  std::uint32_t* freq_counts = nullptr;      // freq.classes
  double* lag_ring = nullptr;                // max_lag each
  double* lag_products = nullptr;
  double* lag_first = nullptr;
  std::uint32_t* gap_counts = nullptr;       // gap_max
  std::uint32_t* perm_counts = nullptr;      // perm_factorial
  std::uint32_t* poker_counts = nullptr;     // poker.classes
  double* poker_stirling = nullptr;          // poker_table_size()
  std::int16_t* poker_marks = nullptr;       // poker_table_size()
  std::uint32_t* coupon_counts = nullptr;    // coupon_max_len
  std::int16_t* coupon_seen = nullptr;       // coupon.classes
  double* coupon_stirling = nullptr;         // coupon_max_len
};

extern State sc;

// Entries of the poker marks and Stirling tables: one per class and at
// least one per value of a group, so that a group of k values over d > k
// classes is marked and its expectations of r > k different classes read 0.
std::int16_t poker_table_size();

// Puts the whole state back to its start: every setting zero, no tables,
// no data set; the tables already taken are not freed.
void state_clear();

}  // namespace serieschk
