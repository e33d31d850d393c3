// The accumulators of the permutation, poker and coupon collector's tests,
// which look at the series in groups of consecutive values. A group may
// begin in one call and end in the next.
#include <algorithm>
#include <cstdint>

#include "modules/serieschk/accumulators.h"
#include "modules/serieschk/state.h"
#include "runtime/screen.h"

namespace serieschk {

namespace {

// Groups of at most this many values are numbered through a table.
constexpr int kPermTableLength = 5;
// 3 to the power of the pairs of the longest such group.
constexpr int kPermPatterns = 59049;

// How the pairs of a group of kT values compare, as a number: for each pair
// i < j in order a digit in base 3, 1 when the i-th value is the larger, 2
// when the j-th is, 0 when they are equal.
template <int kT>
int pair_pattern(const double* g) {
  int pattern = 0;
  for (int i = 0; i < kT; ++i) {
    for (int j = i + 1; j < kT; ++j) pattern = pattern * 3 + (g[i] > g[j]) + 2 * (g[j] > g[i]);
  }
  return pattern;
}

// The number of a group's ordering from the comparisons of its values as
// the ordering takes them: the group is sorted by moving each maximum to
// the end, and the positions at which the maxima were found, from the last
// position down, are the digits of the number (the first in base 1, the
// next in base t, and so on). `larger(a, b)` tells whether the a-th value is
// above the b-th. The digits are left in digit[].
template <typename Larger>
std::uint32_t ordering_number(int t, Larger larger, std::int16_t* digit) {
  int at[kPermMax];
  for (int i = 0; i < t; ++i) at[i] = i;
  std::uint32_t f = 0, w = 1;
  for (int r = t - 1; r >= 0; --r) {
    int s = 0;
    for (int i = 1; i <= r; ++i) s = larger(at[i], at[s]) ? i : s;
    digit[r] = static_cast<std::int16_t>(s);
    std::swap(at[s], at[r]);
    f += static_cast<std::uint32_t>(s) * w;
    w *= static_cast<std::uint32_t>(r + 1);
  }
  return f;
}

// The ordering numbers of every pair pattern of groups of t values, made
// when a run first needs them.
struct PERM_TABLE {
  int length = 0;
  std::uint8_t number[kPermPatterns];
};
PERM_TABLE perm_table;

void perm_table_make(int t) {
  const int pairs = t * (t - 1) / 2;
  int patterns = 1;
  for (int p = 0; p < pairs; ++p) patterns *= 3;
  std::int16_t digit[kPermMax];
  for (int pattern = 0; pattern < patterns; ++pattern) {
    // Which of each pair is the larger, read back from the pattern's digits.
    int state[kPermMax][kPermMax] = {};
    int rest = pattern;
    for (int i = t - 1; i >= 0; --i) {
      for (int j = t - 1; j > i; --j) {
        state[i][j] = rest % 3;
        rest /= 3;
      }
    }
    const auto larger = [&](int a, int b) { return a < b ? state[a][b] == 1 : state[b][a] == 2; };
    perm_table.number[pattern] = static_cast<std::uint8_t>(ordering_number(t, larger, digit));
  }
  perm_table.length = t;
}

// Adds the values to the groups of kT values (3 to 5), numbered by their
// pair patterns; fill values of a group begun before wait in the group.
// last is the number of the last group counted, counted whether there was
// one.
template <int kT>
void patterned_groups_add(const SERIES_VALUES& v, int& fill, std::uint32_t& last, bool& counted) {
  double* group = sc.perm_group;
  const auto group_count = [&](const double* g) {
    last = perm_table.number[pair_pattern<kT>(g)];
    sc.perm_counts[last] += 1;
    counted = true;
  };
  int k = 0;
  if (fill > 0) {
    for (; k < v.count && fill < kT; ++k) group[fill++] = v.x[k];
    if (fill < kT) return;
    group_count(group);
    fill = 0;
  }
  // Whole groups straight from the values, then the start of the next.
  for (; k + kT <= v.count; k += kT) group_count(v.x + k);
  for (; k < v.count; ++k) group[fill++] = v.x[k];
}

}  // namespace

void perm_test_add(const SERIES_VALUES& v) {
  const std::int16_t t = sc.perm_length;
  int fill = sc.perm_fill;
  std::uint32_t last = 0;
  bool counted = false;
  // Short groups are numbered by their pair pattern (the comparisons, and
  // so the number, are those of the sorting); longer ones are sorted.
  if (t <= kPermTableLength && perm_table.length != t) perm_table_make(t);
  switch (t) {
    case 3: patterned_groups_add<3>(v, fill, last, counted); break;
    case 4: patterned_groups_add<4>(v, fill, last, counted); break;
    case 5: patterned_groups_add<5>(v, fill, last, counted); break;
    default: {
      double* group = sc.perm_group;
      for (int k = 0; k < v.count; ++k) {
        group[fill++] = v.x[k];
        if (fill < t) continue;
        fill = 0;
        last = ordering_number(t, [&](int a, int b) { return group[a] > group[b]; }, sc.perm_digit);
        sc.perm_counts[last] += 1;
      }
      break;
    }
  }
  sc.perm_fill = static_cast<std::int16_t>(fill);
  // The digits of the last group numbered by its pattern, as sorting it
  // would have left them: the number in its bases again.
  if (counted) {
    for (int r = t - 1; r >= 0; --r) {
      sc.perm_digit[r] = static_cast<std::int16_t>(last % static_cast<std::uint32_t>(r + 1));
      last /= static_cast<std::uint32_t>(r + 1);
    }
  }
}

namespace {

// The classes of a group or segment, as bits, when there are at most 64 of
// them: a mark is a bit, and forgetting the marks is clearing the bits.
constexpr int kClassBits = 64;

// The marks of the first `classes` entries of a mark table as bits, and
// back: an entry marked when it is above 0.
std::uint64_t marks_to_bits(const std::int16_t* marks, int classes) {
  std::uint64_t bits = 0;
  for (int c = 0; c < classes; ++c) bits |= static_cast<std::uint64_t>(marks[c] > 0) << c;
  return bits;
}
void bits_to_marks(std::uint64_t bits, std::int16_t* marks, int classes) {
  for (int c = 0; c < classes; ++c) marks[c] = static_cast<std::int16_t>(bits >> c & 1);
}

// The number of bits set in x, counted in parallel within the word (the
// standard popcount is a library call on processors without its
// instruction).
int bits_set(std::uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555ull;
  x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<int>((x * 0x0101010101010101ull) >> 56);
}

// The poker test's refusal of x: the test goes off.
void poker_refuse(double x) {
  const double upper = sc.poker.lower + sc.poker.classes * sc.poker.width;
  sc.poker_size = 0;
  rt::message_error("\nValue %g not in permitted range (%g,%g) in Poker test!", x, sc.poker.lower, upper);
}

// The coupon collector's test's refusal of x: the test goes off.
void coupon_refuse(double x) {
  const std::int16_t d = sc.coupon.classes;
  const double upper = sc.coupon.lower + d * sc.coupon.width;
  sc.coupon.classes = 0;
  rt::message_error("\nValue %g not in permitted range (%g,%g) in Coupon collector's test!", x, sc.coupon.lower,
                    upper);
}

}  // namespace

void poker_test_add(const SERIES_VALUES& v) {
  const std::int16_t size = sc.poker_size;
  const std::int16_t marks = poker_table_size();
  std::int16_t* mark = sc.poker_marks;
  std::int16_t pos = sc.poker_pos;
  if (marks <= kClassBits) {
    // A group's different classes are the bits set by its values.
    std::uint64_t seen = marks_to_bits(mark, marks);
    for (int k = 0; k < v.count; ++k) {
      const std::int16_t c = v.poker_class[k];
      if (c < 0) {
        poker_refuse(v.x[k]);
        break;
      }
      seen |= std::uint64_t{1} << c;
      pos += 1;
      if (pos < size) continue;
      pos = 0;
      sc.poker_counts[bits_set(seen) - 1] += 1;
      seen = 0;
    }
    bits_to_marks(seen, mark, marks);
    sc.poker_pos = pos;
    return;
  }
  for (int k = 0; k < v.count; ++k) {
    const std::int16_t c = v.poker_class[k];
    if (c < 0) {
      poker_refuse(v.x[k]);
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

namespace {

// The coupon collector's test with at most this many classes takes its
// values two at a time through a table.
constexpr int kPairClasses = 6;
// ... and a longest segment length of at most this.
constexpr int kPairLongest = 256;
// An entry: the next state's row (its classes seen, times d * d) in the low
// bits, and where the pair ended the segment (0: it did not, 1: at its
// first value, 2: at its second) above them.
constexpr int kPairEndShift = 14;
constexpr std::uint16_t kPairStateMask = (1u << kPairEndShift) - 1;

// For each set of classes seen (a segment not complete) and each pair of
// classes that follow, what the pair does to the segment while it stays
// shorter than its longest length: the classes are added one by one, and a
// segment complete with the first begins anew with the second. (With two
// classes or more a pair completes one segment at most.)
struct COUPON_PAIRS {
  int classes = 0;
  std::uint16_t next[(1 << kPairClasses) * kPairClasses * kPairClasses];
};
COUPON_PAIRS coupon_pair_table;

const COUPON_PAIRS& coupon_pairs(int d) {
  COUPON_PAIRS& t = coupon_pair_table;
  if (t.classes == d) return t;
  const std::uint32_t all = (1u << d) - 1, p = static_cast<std::uint32_t>(d * d);
  for (std::uint32_t state = 0; state < all; ++state) {
    for (int a = 0; a < d; ++a) {
      for (int b = 0; b < d; ++b) {
        std::uint32_t next = state | 1u << a, at = 0;
        if (next == all) {
          next = 1u << b;
          at = 1;
        } else {
          next |= 1u << b;
          if (next == all) next = 0, at = 2;
        }
        t.next[state * p + static_cast<std::uint32_t>(a * d + b)] =
            static_cast<std::uint16_t>(next * p | at << kPairEndShift);
      }
    }
  }
  t.classes = d;
  return t;
}

}  // namespace

void coupon_test_reset() {
  sc.coupon_seen_count = 0;
  sc.coupon_length = 0;
  for (std::int16_t i = 0; i < sc.coupon.classes; ++i) sc.coupon_seen[i] = 0;
}

void coupon_test_add(const SERIES_VALUES& v) {
  const int d = sc.coupon.classes;
  const int t = sc.coupon_max_len;
  std::int16_t* seen = sc.coupon_seen;
  std::uint32_t* counts = sc.coupon_counts;
  int length = sc.coupon_length, found = sc.coupon_seen_count;
  // A class seen before ends the segment only at its longest length; a new
  // class may complete it. Either way the segment is counted at its length,
  // held to the longest, and a new one begins. Whether a class is new is a
  // toss on random data, so the segments are counted and ended without
  // branches where the classes fit a word.
  int k = 0;
  if (d <= kClassBits) {
    // The classes seen are the bits of a word: a segment is complete when
    // all d bits are set, and a class was seen before when its bit was.
    const std::uint64_t all = d == kClassBits ? ~std::uint64_t{0} : (std::uint64_t{1} << d) - 1;
    std::uint64_t seen_bits = marks_to_bits(seen, d);
    const auto step = [&](std::int16_t c) {
      length += 1;
      const std::uint64_t now = seen_bits | std::uint64_t{1} << c;
      const int ended = static_cast<int>(now == all) | (static_cast<int>(now == seen_bits) & (length >= t));
      counts[std::min(length, t) - 1] += static_cast<std::uint32_t>(ended);
      length &= ended - 1;
      seen_bits = ended ? 0 : now;
    };
    int end = 0;
    while (end < v.count && v.coupon_class[end] >= 0) ++end;
    if (d >= 2 && d <= kPairClasses && t <= kPairLongest) {
      const COUPON_PAIRS& pairs = coupon_pairs(d);
      const int p = d * d;
      // Segments ended by pairs, by length (entry L: length L): every pair
      // adds to the entry of its length so far, 0 unless it ended there, so
      // that no pair waits for the one before it to store its count.
      std::uint32_t ended_at[kPairLongest + 1] = {};
      while (k < end) {
        // Two values at a time while the segment stays shorter than t.
        std::uint32_t base = static_cast<std::uint32_t>(seen_bits) * static_cast<std::uint32_t>(p);
        for (; k + 1 < end && length + 2 < t; k += 2) {
          const std::uint16_t e =
              pairs.next[base + static_cast<std::uint32_t>(v.coupon_class[k] * d + v.coupon_class[k + 1])];
          const int at = e >> kPairEndShift;
          const int ended = at != 0;
          ended_at[length + at] += static_cast<std::uint32_t>(ended);
          length = ended ? 2 - at : length + 2;
          base = e & kPairStateMask;
        }
        seen_bits = base / static_cast<std::uint32_t>(p);
        if (k < end) step(v.coupon_class[k++]);
      }
      for (int l = 1; l < t; ++l) counts[l - 1] += ended_at[l];
    } else {
      for (; k < end; ++k) step(v.coupon_class[k]);
    }
    found = bits_set(seen_bits);
    bits_to_marks(seen_bits, seen, d);
  } else {
    for (; k < v.count; ++k) {
      const std::int16_t c = v.coupon_class[k];
      if (c < 0) break;
      length += 1;
      const int fresh = seen[c] == 0;
      seen[c] = 1;
      found += fresh;
      const int ended = (fresh & static_cast<int>(found == d)) | ((fresh ^ 1) & static_cast<int>(length >= t));
      counts[std::min(length, t) - 1] += static_cast<std::uint32_t>(ended);
      if (ended) {
        found = 0;
        length = 0;
        std::fill(seen, seen + d, std::int16_t{0});
      }
    }
  }
  if (k < v.count) length += 1;  // the refused value still counts in the segment
  sc.coupon_length = static_cast<std::int16_t>(length);
  sc.coupon_seen_count = static_cast<std::int16_t>(found);
  if (k < v.count) coupon_refuse(v.x[k]);
}

}  // namespace serieschk
