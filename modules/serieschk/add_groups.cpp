// The accumulators of the permutation, poker and coupon collector's tests,
// which look at the series in groups of consecutive values.
#include "modules/serieschk/accumulators.h"
#include "modules/serieschk/state.h"
#include "runtime/screen.h"

namespace serieschk {

void perm_test_add() {
  const std::int16_t t = sc.perm_length;
  sc.perm_group[sc.perm_fill] = sc.current_value;
  sc.perm_fill += 1;
  if (sc.perm_fill < t) return;
  sc.perm_fill = 0;
  // Sorts the group by moving each maximum to the end; the positions at
  // which the maxima were found number the ordering.
  for (int r = t - 1; r >= 0; --r) {
    int s = 0;
    for (int i = 1; i <= r; ++i) {
      if (sc.perm_group[i] > sc.perm_group[s]) s = i;
    }
    const double largest = sc.perm_group[s];
    sc.perm_digit[r] = static_cast<std::int16_t>(s);
    sc.perm_group[s] = sc.perm_group[r];
    sc.perm_group[r] = largest;
  }
  std::uint32_t f = 0;
  std::uint32_t w = 1;
  for (int r = t - 1; r >= 0; --r) {
    f += static_cast<std::uint32_t>(sc.perm_digit[r]) * w;
    w *= static_cast<std::uint32_t>(r + 1);
  }
  sc.perm_counts[f] += 1;
}

int poker_test_add() {
  const std::int16_t c = value_class(sc.current_value, sc.poker);
  if (c < 0) {
    const double upper = sc.poker.lower + sc.poker.classes * sc.poker.width;
    sc.poker_size = 0;
    return rt::message_error("\nValue %g not in permitted range (%g,%g) in Poker test!", sc.current_value,
                             sc.poker.lower, upper);
  }
  sc.poker_marks[c] += 1;
  sc.poker_pos += 1;
  if (sc.poker_pos < sc.poker_size) return 1;
  sc.poker_pos = 0;
  std::int16_t r = 0;
  const std::int16_t marks = poker_table_size();
  for (std::int16_t i = 0; i < marks; ++i) {
    if (sc.poker_marks[i] > 0) r += 1;
    sc.poker_marks[i] = 0;
  }
  sc.poker_counts[r - 1] += 1;
  return 1;
}

void coupon_test_reset() {
  sc.coupon_seen_count = 0;
  sc.coupon_length = 0;
  for (std::int16_t i = 0; i < sc.coupon.classes; ++i) sc.coupon_seen[i] = 0;
}

int coupon_test_add() {
  const std::int16_t d = sc.coupon.classes;
  const std::int16_t t = sc.coupon_max_len;
  sc.coupon_length += 1;
  const std::int16_t c = value_class(sc.current_value, sc.coupon);
  if (c < 0) {
    const double upper = sc.coupon.lower + d * sc.coupon.width;
    sc.coupon.classes = 0;
    return rt::message_error("\nValue %g not in permitted range (%g,%g) in Coupon collector's test!", sc.current_value,
                             sc.coupon.lower, upper);
  }
  if (sc.coupon_seen[c] == 1) {
    if (sc.coupon_length >= t) {
      sc.coupon_counts[t - 1] += 1;
      coupon_test_reset();
    }
    return 1;
  }
  sc.coupon_seen[c] = 1;
  sc.coupon_seen_count += 1;
  if (sc.coupon_seen_count == d) {
    sc.coupon_counts[(sc.coupon_length < t ? sc.coupon_length : t) - 1] += 1;
    coupon_test_reset();
  }
  return 1;
}

}  // namespace serieschk
