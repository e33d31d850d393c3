// SERIESCHK's module state: the settings of its tests, the accumulators of
// the scan and the test tables. The start-up sets the settings, the scan
// fills the accumulators, the report reads them.
#pragma once

#include <cstdint>

namespace serieschk {

// Test settings. A switch of 0 (size, class count, lag, gap count, length)
// means that the test is off; the scan sets a switch to 0 when a value falls
// outside that test's range.
extern std::int16_t subsample_size;
extern std::int16_t subsample_classes;
extern std::int16_t freq_classes;
extern double freq_lower;
extern double freq_width;
extern std::uint16_t max_lag;
extern double gap_lower;
extern double gap_upper;
extern std::int16_t gap_max;
extern std::int16_t perm_length;
extern std::uint16_t perm_factorial;
extern std::int16_t poker_size;
extern std::int16_t poker_classes;
extern double poker_lower;
extern double poker_width;
extern std::int16_t coupon_classes;
extern std::int16_t coupon_max_len;
extern double coupon_lower;
extern double coupon_width;

// MAXLAG and the maximum gap as read, before their limits are checked and
// they are narrowed into max_lag and gap_max.
extern std::int32_t max_lag_given;
extern std::int32_t gap_max_given;

// Largest MAXLAG and largest maximum gap.
constexpr std::int32_t kLagLimit = 8191;
constexpr std::int32_t kGapLimit = 8191;
// Entries of each runs table: runs of 1 to 100 steps (longer ones are
// counted with the last entry).
constexpr int kRunLengths = 100;
// Longest permutation group.
constexpr int kPermMax = 7;

// Accumulators of the scan.
extern std::int32_t obs_count;
extern double value_sum;
extern double value_sum_sq;
extern double value_min;
extern double value_max;
extern double current_value;
extern double previous_value;
// How many values the series begins with that equal its first value, and
// how many it ends with that equal its last: the members of a lag's pairs
// are constant when they lie within one of these runs.
extern std::int32_t lead_run;
extern std::int32_t tail_run;

extern std::int16_t sub_pos;
extern double sub_sum;
extern double sub_min;
extern double sub_max;

extern std::int32_t run_start;
extern std::int16_t run_direction;
extern std::int32_t runs_up[kRunLengths];
extern std::int32_t runs_down[kRunLengths];

extern std::uint16_t lag_pos;
extern std::uint32_t gap_current;
extern std::uint32_t gap_longest;
extern double perm_group[kPermMax];
extern std::int16_t perm_fill;
extern std::int16_t perm_digit[kPermMax];
extern std::int16_t poker_pos;
extern std::int16_t coupon_seen_count;
extern std::int16_t coupon_length;

extern std::int16_t prind;

// Test tables, allocated by serieschk_tables_alloc for the tests that are
// on; null otherwise.
extern std::uint32_t* sub_mean_counts;  // subsample_classes each
extern std::uint32_t* sub_min_counts;
extern std::uint32_t* sub_max_counts;
extern std::uint32_t* freq_counts;      // freq_classes
extern double* lag_ring;                // max_lag each
extern double* lag_products;
extern double* lag_first;
extern std::uint32_t* gap_counts;       // gap_max
extern std::uint32_t* perm_counts;      // perm_factorial
extern std::uint32_t* poker_counts;     // poker_classes
extern double* poker_stirling;          // poker_table_size()
extern std::int16_t* poker_marks;       // poker_table_size()
extern std::uint32_t* coupon_counts;    // coupon_max_len
extern std::int16_t* coupon_seen;       // coupon_classes
extern double* coupon_stirling;         // coupon_max_len

// Entries of the poker marks and Stirling tables: one per class and at
// least one per value of a group, so that a group of k values over d > k
// classes is marked and its expectations of r > k different classes read 0.
std::int16_t poker_table_size();

// Sets every setting back to its start value (zero) and drops the tables;
// the tables already taken are not freed.
void settings_clear();

}  // namespace serieschk
