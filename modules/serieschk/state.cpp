// SERIESCHK's module state.
#include "modules/serieschk/state.h"

namespace serieschk {

std::int16_t subsample_size;
std::int16_t subsample_classes;
std::int16_t freq_classes;
double freq_lower;
double freq_width;
std::uint16_t max_lag;
double gap_lower;
double gap_upper;
std::int16_t gap_max;
std::int16_t perm_length;
std::uint16_t perm_factorial;
std::int16_t poker_size;
std::int16_t poker_classes;
double poker_lower;
double poker_width;
std::int16_t coupon_classes;
std::int16_t coupon_max_len;
double coupon_lower;
double coupon_width;
std::int32_t max_lag_given;
std::int32_t gap_max_given;

std::int32_t obs_count;
double value_sum;
double value_sum_sq;
double value_min;
double value_max;
double current_value;
double previous_value;
std::int32_t lead_run;
std::int32_t tail_run;
std::int16_t sub_pos;
double sub_sum;
double sub_min;
double sub_max;
std::int32_t run_start;
std::int16_t run_direction;
std::int32_t runs_up[kRunLengths];
std::int32_t runs_down[kRunLengths];
std::uint16_t lag_pos;
std::uint32_t gap_current;
std::uint32_t gap_longest;
double perm_group[kPermMax];
std::int16_t perm_fill;
std::int16_t perm_digit[kPermMax];
std::int16_t poker_pos;
std::int16_t coupon_seen_count;
std::int16_t coupon_length;
std::int16_t prind;

std::uint32_t* sub_mean_counts;
std::uint32_t* sub_min_counts;
std::uint32_t* sub_max_counts;
std::uint32_t* freq_counts;
double* lag_ring;
double* lag_products;
double* lag_first;
std::uint32_t* gap_counts;
std::uint32_t* perm_counts;
std::uint32_t* poker_counts;
double* poker_stirling;
std::int16_t* poker_marks;
std::uint32_t* coupon_counts;
std::int16_t* coupon_seen;
double* coupon_stirling;

std::int16_t poker_table_size() { return poker_classes > poker_size ? poker_classes : poker_size; }

void settings_clear() {
  subsample_size = subsample_classes = 0;
  freq_classes = 0;
  freq_lower = freq_width = 0;
  max_lag = 0;
  max_lag_given = 0;
  gap_lower = gap_upper = 0;
  gap_max = 0;
  gap_max_given = 0;
  perm_length = 0;
  perm_factorial = 0;
  poker_size = poker_classes = 0;
  poker_lower = poker_width = 0;
  coupon_classes = coupon_max_len = 0;
  coupon_lower = coupon_width = 0;
  sub_mean_counts = sub_min_counts = sub_max_counts = nullptr;
  freq_counts = nullptr;
  lag_ring = lag_products = lag_first = nullptr;
  gap_counts = nullptr;
  perm_counts = nullptr;
  poker_counts = nullptr;
  poker_stirling = nullptr;
  poker_marks = nullptr;
  coupon_counts = nullptr;
  coupon_seen = nullptr;
  coupon_stirling = nullptr;
}

}  // namespace serieschk
