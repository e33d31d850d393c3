// The accumulators of the permutation, poker and coupon collector's tests,
// which look at the series in groups of consecutive values.
#include "modules/serieschk/accumulators.h"
#include "modules/serieschk/state.h"
#include "runtime/screen.h"

namespace serieschk {

void perm_test_add() {
  const std::int16_t t = perm_length;
  perm_group[perm_fill] = current_value;
  perm_fill += 1;
  if (perm_fill < t) return;
  perm_fill = 0;
  // Sorts the group by moving each maximum to the end; the positions at
  // which the maxima were found number the ordering.
  for (int r = t - 1; r >= 0; --r) {
    int s = 0;
    for (int i = 1; i <= r; ++i) {
      if (perm_group[i] > perm_group[s]) s = i;
    }
    const double largest = perm_group[s];
    perm_digit[r] = static_cast<std::int16_t>(s);
    perm_group[s] = perm_group[r];
    perm_group[r] = largest;
  }
  std::uint32_t f = 0;
  std::uint32_t w = 1;
  for (int r = t - 1; r >= 0; --r) {
    f += static_cast<std::uint32_t>(perm_digit[r]) * w;
    w *= static_cast<std::uint32_t>(r + 1);
  }
  perm_counts[f] += 1;
}

int poker_test_add() {
  const std::int16_t c = value_class(current_value, poker_lower, poker_width, poker_classes);
  if (c < 0) {
    const double upper = poker_lower + poker_classes * poker_width;
    poker_size = 0;
    return rt::message_error("\nValue %g not in permitted range (%g,%g) in Poker test!", current_value, poker_lower,
                             upper);
  }
  poker_marks[c] += 1;
  poker_pos += 1;
  if (poker_pos < poker_size) return 1;
  poker_pos = 0;
  std::int16_t r = 0;
  const std::int16_t marks = poker_table_size();
  for (std::int16_t i = 0; i < marks; ++i) {
    if (poker_marks[i] > 0) r += 1;
    poker_marks[i] = 0;
  }
  poker_counts[r - 1] += 1;
  return 1;
}

void coupon_test_reset() {
  coupon_seen_count = 0;
  coupon_length = 0;
  for (std::int16_t i = 0; i < coupon_classes; ++i) coupon_seen[i] = 0;
}

int coupon_test_add() {
  const std::int16_t d = coupon_classes;
  const std::int16_t t = coupon_max_len;
  coupon_length += 1;
  const std::int16_t c = value_class(current_value, coupon_lower, coupon_width, d);
  if (c < 0) {
    const double upper = coupon_lower + d * coupon_width;
    coupon_classes = 0;
    return rt::message_error("\nValue %g not in permitted range (%g,%g) in Coupon collector's test!", current_value,
                             coupon_lower, upper);
  }
  if (coupon_seen[c] == 1) {
    if (coupon_length >= t) {
      coupon_counts[t - 1] += 1;
      coupon_test_reset();
    }
    return 1;
  }
  coupon_seen[c] = 1;
  coupon_seen_count += 1;
  if (coupon_seen_count == d) {
    coupon_counts[(coupon_length < t ? coupon_length : t) - 1] += 1;
    coupon_test_reset();
  }
  return 1;
}

}  // namespace serieschk
