// The accumulators of the permutation, poker and coupon collector's tests,
// which look at the series in groups of consecutive values. A group may
// begin in one call and end in the next.
#include "modules/serieschk/accumulators.h"
#include "modules/serieschk/state.h"
#include "runtime/screen.h"

namespace serieschk {

void perm_test_add(const SERIES_VALUES& v) {
  const std::int16_t t = sc.perm_length;
  double* group = sc.perm_group;
  for (int k = 0; k < v.count; ++k) {
    group[sc.perm_fill] = v.x[k];
    sc.perm_fill += 1;
    if (sc.perm_fill < t) continue;
    sc.perm_fill = 0;
    // Sorts the group by moving each maximum to the end; the positions at
    // which the maxima were found number the ordering. The comparisons of
    // random values are coin tosses, so the maximum is kept without
    // branches.
    std::uint32_t f = 0;
    std::uint32_t w = 1;
    for (int r = t - 1; r >= 0; --r) {
      int s = 0;
      double largest = group[0];
      for (int i = 1; i <= r; ++i) {
        const bool larger = group[i] > largest;
        s = larger ? i : s;
        largest = larger ? group[i] : largest;
      }
      sc.perm_digit[r] = static_cast<std::int16_t>(s);
      group[s] = group[r];
      group[r] = largest;
      f += static_cast<std::uint32_t>(s) * w;
      w *= static_cast<std::uint32_t>(r + 1);
    }
    sc.perm_counts[f] += 1;
  }
}

void poker_test_add(const SERIES_VALUES& v) {
  const std::int16_t size = sc.poker_size;
  const std::int16_t marks = poker_table_size();
  std::int16_t* mark = sc.poker_marks;
  std::int16_t pos = sc.poker_pos;
  for (int k = 0; k < v.count; ++k) {
    const std::int16_t c = v.poker_class[k];
    if (c < 0) {
      const double upper = sc.poker.lower + sc.poker.classes * sc.poker.width;
      sc.poker_size = 0;
      rt::message_error("\nValue %g not in permitted range (%g,%g) in Poker test!", v.x[k], sc.poker.lower, upper);
      break;
    }
    mark[c] += 1;
    pos += 1;
    if (pos < size) continue;
    pos = 0;
    int r = 0;
    for (std::int16_t i = 0; i < marks; ++i) {
      r += mark[i] > 0;
      mark[i] = 0;
    }
    sc.poker_counts[r - 1] += 1;
  }
  sc.poker_pos = pos;
}

void coupon_test_reset() {
  sc.coupon_seen_count = 0;
  sc.coupon_length = 0;
  for (std::int16_t i = 0; i < sc.coupon.classes; ++i) sc.coupon_seen[i] = 0;
}

void coupon_test_add(const SERIES_VALUES& v) {
  const std::int16_t d = sc.coupon.classes;
  const std::int16_t t = sc.coupon_max_len;
  std::int16_t* seen = sc.coupon_seen;
  for (int k = 0; k < v.count; ++k) {
    sc.coupon_length += 1;
    const std::int16_t c = v.coupon_class[k];
    if (c < 0) {
      const double upper = sc.coupon.lower + d * sc.coupon.width;
      sc.coupon.classes = 0;
      rt::message_error("\nValue %g not in permitted range (%g,%g) in Coupon collector's test!", v.x[k],
                        sc.coupon.lower, upper);
      return;
    }
    // A class seen before ends the segment only at its longest length; a
    // new class may complete it. Whether a class is new is a toss on random
    // data: it is counted without a branch, and only an ended segment
    // branches.
    const int fresh = seen[c] == 0;
    seen[c] = 1;
    sc.coupon_seen_count = static_cast<std::int16_t>(sc.coupon_seen_count + fresh);
    const int complete = fresh & static_cast<int>(sc.coupon_seen_count == d);
    const int cut = (fresh ^ 1) & static_cast<int>(sc.coupon_length >= t);
    if (complete | cut) {
      sc.coupon_counts[(complete && sc.coupon_length < t ? sc.coupon_length : t) - 1] += 1;
      coupon_test_reset();
    }
  }
}

}  // namespace serieschk
