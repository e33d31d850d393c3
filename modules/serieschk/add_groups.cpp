// The accumulators of the permutation, poker and coupon collector's tests,
// which look at the series in groups of consecutive values. A group may
// begin in one call and end in the next.
#include <algorithm>
#include <bit>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "modules/serieschk/accumulators.h"
#include "modules/serieschk/marks.h"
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
inline int pair_pattern(const double* g) {
  int pattern = 0;
  // Unrolled, so that a loop over groups vectorises.
#pragma GCC unroll 8
  for (int i = 0; i < kT; ++i) {
#pragma GCC unroll 8
    for (int j = i + 1; j < kT; ++j) pattern = pattern * 3 + (g[i] > g[j]) + 2 * (g[j] > g[i]);
  }
  return pattern;
}

// The pair patterns of `groups` groups of kT values from x on, in
// patterns[0, groups), each group's values compared side by side with the
// next groups'.
template <int kT>
SERIESCHK_WIDE void pair_patterns(const double* x, int groups, std::int32_t* patterns) {
  for (int g = 0; g < groups; ++g) patterns[g] = pair_pattern<kT>(x + kT * g);
}
std::int32_t group_patterns[kBlockValues / 3 + 1];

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
struct PermTable {
  int length = 0;
  std::uint8_t number[kPermPatterns];
};
PermTable perm_table;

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
void patterned_groups_add(const SeriesValues& v, int& fill, std::uint32_t& last, bool& counted) {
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
  const int groups = (v.count - k) / kT;
  if (groups > 0) {
    pair_patterns<kT>(v.x + k, groups, group_patterns);
    for (int g = 0; g < groups; ++g) {
      last = perm_table.number[group_patterns[g]];
      sc.perm_counts[last] += 1;
    }
    counted = true;
    k += groups * kT;
  }
  for (; k < v.count; ++k) group[fill++] = v.x[k];
}

}  // namespace

void perm_test_add(const SeriesValues& v) {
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

// Counts `groups` whole groups of `size` classes from c on in counts by
// their number of different classes (each class below `classes`, at most
// 64: the entries of counts); kSize is size when it is not 0.
template <int kSize>
__attribute__((always_inline)) inline void groups_count(const std::int16_t* c, int groups, int size, int classes,
                                                        std::uint32_t* counts) {
  if constexpr (kSize != 0) size = kSize;
  // A number that comes twice in a row would wait for its first count: the
  // groups are counted into four tables in turn, added up after.
  std::uint32_t turns[4][kClassBits] = {};
  for (int g = 0; g < groups; ++g, c += size) {
    std::uint64_t seen = 0;
    for (int j = 0; j < size; ++j) seen |= std::uint64_t{1} << c[j];
    turns[g % 4][std::popcount(seen) - 1] += 1;
  }
  for (int r = 0; r < classes; ++r) counts[r] += turns[0][r] + turns[1][r] + turns[2][r] + turns[3][r];
}
// The same for any size, with the sizes kSize in loops of their own.
template <int... kSize>
SERIESCHK_WIDE void groups_count_of(const std::int16_t* c, int groups, int size, int classes, std::uint32_t* counts) {
  if (((size == kSize ? (groups_count<kSize>(c, groups, size, classes, counts), true) : false) || ...)) return;
  groups_count<0>(c, groups, size, classes, counts);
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

void poker_test_add(const SeriesValues& v) {
  const std::int16_t size = sc.poker_size;
  const std::int16_t marks = poker_table_size();
  std::int16_t* mark = sc.poker_marks;
  std::int16_t pos = sc.poker_pos;
  const std::int16_t* c = v.poker_class;
  // Every value but the last has a class.
  const int end = c[v.count - 1] < 0 ? v.count - 1 : v.count;
  int k = 0;
  if (marks <= kClassBits) {
    // A group's different classes are the bits set by its values: the group
    // begun before, then whole groups straight from the classes.
    std::uint64_t seen = marks_to_bits(mark, marks);
    for (; k < end && pos > 0; ++k) {
      seen |= std::uint64_t{1} << c[k];
      if (++pos < size) continue;
      pos = 0;
      sc.poker_counts[bits_set(seen) - 1] += 1;
      seen = 0;
    }
    const int groups = (end - k) / size;
    groups_count_of<2, 3, 4, 5, 6, 7, 8>(c + k, groups, size, sc.poker.classes, sc.poker_counts);
    for (k += groups * size; k < end; ++k, ++pos) seen |= std::uint64_t{1} << c[k];
    bits_to_marks(seen, mark, marks);
  } else {
    for (; k < end; ++k) {
      mark[c[k]] += 1;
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
  }
  sc.poker_pos = pos;
  if (end < v.count) poker_refuse(v.x[end]);
}

namespace {

// The coupon collector's test with at most this many classes finds the
// ends of its segments from the marks of its classes.
constexpr int kMarkedClasses = 16;
// Segments of at most this many classes are counted in a loop of their
// own for each class count.
constexpr int kHeldClasses = 8;
// The marks of each class among a block's values.
std::uint64_t class_marks[kMarkedClasses][kMarkWords(kBlockValues)];

// Sets class_marks[j] to the marks of the values of class j < d (at most
// kMarkedClasses) among the n classes c, each of which is below d (c has
// room for a multiple of 64 classes; those from n on count as none).
void class_marks_make(const std::int16_t* c, int n, int d) {
  const int words = (n + 63) / 64;
#if defined(__SSE2__)
  // Sixteen classes at a time as bytes, compared with each class at once.
  for (int w = 0; w < words; ++w) {
    __m128i bytes[4];
    for (int q = 0; q < 4; ++q) {
      const std::int16_t* at = c + 64 * w + 16 * q;
      bytes[q] = _mm_packs_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 8)));
    }
    for (int j = 0; j < d; ++j) {
      const __m128i cls = _mm_set1_epi8(static_cast<char>(j));
      std::uint64_t marks = 0;
      for (int q = 0; q < 4; ++q)
        marks |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes[q], cls))))
                 << (16 * q);
      class_marks[j][w] = marks;
    }
  }
#else
  static std::uint8_t flags[kBlockValues];
  for (int j = 0; j < d; ++j) {
    for (int k = 0; k < 64 * words; ++k) flags[k] = c[k] == j;
    for (int w = 0; w < words; ++w) class_marks[j][w] = flags_word(flags + 64 * w);
  }
#endif
  for (int j = 0; j < d; ++j) {
    if (n % 64 != 0) class_marks[j][words - 1] &= (std::uint64_t{1} << (n % 64)) - 1;
    class_marks[j][words] = class_marks[j][words + 1] = 0;
  }
}

// Where a coupon segment ends, from the marks of its d classes near it
// (near[j]: the marks of class j from the segment's next value on, the
// first `known` of them the values'), when it has `length` values and the
// classes seen_bits so far: at the first value of the last class it lacks
// or, once it has t values, at the first value that repeats a class,
// whichever comes first. Returns the values from the next one to that end,
// or 0 when the end does not show among the known marks.
inline int segment_span(const std::uint64_t* near, int d, int t, int length, std::uint64_t seen_bits, int known) {
  // The first value of each class it lacks, and the values that repeat a
  // class: every value of a class seen, every value but the first of the
  // others.
  std::uint64_t firsts = 0, repeats = 0;
  bool missing = false;
  for (int j = 0; j < d; ++j) {
    if (seen_bits >> j & 1) {
      repeats |= near[j];
    } else {
      missing |= near[j] == 0;
      firsts |= near[j] & (0 - near[j]);
      repeats |= near[j] & (near[j] - 1);
    }
  }
  const int complete = missing ? 64 : 63 - std::countl_zero(firsts);
  // The value from which a repeat ends the segment.
  const int cut_from = std::max(0, t - 1 - length);
  const std::uint64_t cuts = cut_from < 64 ? repeats >> cut_from << cut_from : 0;
  const int end = std::min(complete, cuts != 0 ? std::countr_zero(cuts) : 64);
  return end < known ? end + 1 : 0;
}

// The marks of each class from value pos on in near[0, d), the first
// `known` of them the values'.
inline int marks_read(int pos, int d, std::uint64_t* near) {
  for (int j = 0; j < d; ++j) near[j] = marks_near(class_marks[j], pos);
  return 64 - pos % 8;
}

// The bits of words[0, kN) or-ed together, in pairs, so that no step waits
// for more than the steps of its half.
template <int kN>
inline std::uint64_t or_all(const std::uint64_t* words) {
  if constexpr (kN == 1) {
    return words[0];
  } else {
    return or_all<kN / 2>(words) | or_all<kN - kN / 2>(words + kN / 2);
  }
}

// Counts the coupon segments that begin at pos and after, among the
// classes c[0, end) (below kD, the test's class count), while their ends
// show in the marks near them as segment_span finds them. Returns where
// the first segment begins that does not end so, or end.
template <int kD>
__attribute__((always_inline)) inline int fresh_segments(int pos, int end, int t, std::uint32_t* counts) {
  std::uint64_t near[kD], firsts[kD], missing[kD];
  while (pos < end) {
    const int known = marks_read(pos, kD, near);
    // Most segments end where their last class first comes, shorter than t.
    for (int j = 0; j < kD; ++j) {
      missing[j] = near[j] == 0;
      firsts[j] = near[j] & (0 - near[j]);
    }
    int span = 64 - std::countl_zero(or_all<kD>(firsts));
    if (or_all<kD>(missing) != 0 || span >= t) {
      span = segment_span(near, kD, t, 0, 0, known);
      if (span == 0) break;
    }
    counts[std::min(span, t) - 1] += 1;
    pos += span;
  }
  return pos;
}
template <int... kD>
SERIESCHK_WIDE int fresh_segments_of(int d, int pos, int end, int t, std::uint32_t* counts) {
  int next = pos;
  ((d == kD ? (next = fresh_segments<kD>(pos, end, t, counts), 0) : 0), ...);
  return next;
}

}  // namespace

void coupon_test_reset() {
  sc.coupon_seen_count = 0;
  sc.coupon_length = 0;
  for (std::int16_t i = 0; i < sc.coupon.classes; ++i) sc.coupon_seen[i] = 0;
}

void coupon_test_add(const SeriesValues& v) {
  const int d = sc.coupon.classes;
  const int t = sc.coupon_max_len;
  std::int16_t* seen = sc.coupon_seen;
  std::uint32_t* counts = sc.coupon_counts;
  int length = sc.coupon_length, found = sc.coupon_seen_count;
  const std::int16_t* c = v.coupon_class;
  // Every value but the last has a class.
  const int end = c[v.count - 1] < 0 ? v.count - 1 : v.count;
  // A class seen before ends the segment only at its longest length; a new
  // class may complete it. Either way the segment is counted at its length,
  // held to the longest, and a new one begins. Whether a class is new is a
  // toss on random data, so the segments are counted and ended without
  // branches where the classes fit a word.
  if (d <= kClassBits) {
    // The classes seen are the bits of a word: a segment is complete when
    // all d bits are set, and a class was seen before when its bit was.
    const std::uint64_t all = d == kClassBits ? ~std::uint64_t{0} : (std::uint64_t{1} << d) - 1;
    std::uint64_t seen_bits = marks_to_bits(seen, d);
    const auto step = [&](std::int16_t cls) {
      length += 1;
      const std::uint64_t now = seen_bits | std::uint64_t{1} << cls;
      const int ended = static_cast<int>(now == all) | (static_cast<int>(now == seen_bits) & (length >= t));
      counts[std::min(length, t) - 1] += static_cast<std::uint32_t>(ended);
      length &= ended - 1;
      seen_bits = ended ? 0 : now;
    };
    if (d <= kMarkedClasses && end > 0) {
      class_marks_make(c, end, d);
      // Segments whose ends show among the marks near their starts are
      // counted from the marks; the others are followed value by value.
      for (int pos = 0; pos < end;) {
        std::uint64_t near[kMarkedClasses];
        int span = 0;
        if (length == 0 && d <= kHeldClasses) {
          pos = fresh_segments_of<2, 3, 4, 5, 6, 7, 8>(d, pos, end, t, counts);
        } else if ((span = segment_span(near, d, t, length, seen_bits, marks_read(pos, d, near))) != 0) {
          counts[std::min(length + span, t) - 1] += 1;
          length = 0;
          seen_bits = 0;
          pos += span;
          continue;
        }
        while (pos < end) {
          step(c[pos++]);
          if (length == 0) break;
        }
      }
    } else {
      for (int k = 0; k < end; ++k) step(c[k]);
    }
    found = bits_set(seen_bits);
    bits_to_marks(seen_bits, seen, d);
  } else {
    for (int k = 0; k < end; ++k) {
      const std::int16_t cls = c[k];
      length += 1;
      const int fresh = seen[cls] == 0;
      seen[cls] = 1;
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
  if (end < v.count) length += 1;  // the refused value still counts in the segment
  sc.coupon_length = static_cast<std::int16_t>(length);
  sc.coupon_seen_count = static_cast<std::int16_t>(found);
  if (end < v.count) coupon_refuse(v.x[end]);
}

}  // namespace serieschk
