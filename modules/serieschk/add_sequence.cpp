// The count and extremes of the series, the runs up and down and the gap
// test: each looks at a value and the one before it. The runs and the gaps
// are lengths between marks (a turn of the runs, a hit of the gap test):
// a block's comparisons are made in one vector loop each, and the lengths
// are counted 64 values at a time from the marks.
#include <algorithm>
#include <bit>
#include <cstring>

#include "modules/serieschk/accumulators.h"
#include "modules/serieschk/marks.h"
#include "modules/serieschk/state.h"

namespace serieschk {
namespace {

// Flags and marks of a block's values.
std::uint8_t flags_a[kBlockValues + 64], flags_b[kBlockValues + 64];
std::uint64_t marks_a[kMarkWords(kBlockValues)], marks_b[kMarkWords(kBlockValues)];

// The smallest and largest of x[0, n) after low and high, taken four
// values at a time in pairs of lanes (the order in which they are compared
// cannot change which number is found).
typedef double LanePair __attribute__((vector_size(16)));
SERIESCHK_WIDE void extremes_add(const double* x, int n, double& low, double& high) {
  LanePair lows[2] = {{low, low}, {low, low}}, highs[2] = {{high, high}, {high, high}};
  int k = 0;
  for (; k + 4 <= n; k += 4) {
    for (int p = 0; p < 2; ++p) {
      LanePair pair;
      std::memcpy(&pair, x + k + 2 * p, sizeof pair);
      lows[p] = pair < lows[p] ? pair : lows[p];
      highs[p] = pair > highs[p] ? pair : highs[p];
    }
  }
  for (int p = 0; p < 2; ++p) {
    for (int l = 0; l < 2; ++l) {
      low = lows[p][l] < low ? lows[p][l] : low;
      high = highs[p][l] > high ? highs[p][l] : high;
    }
  }
  for (; k < n; ++k) {
    low = x[k] < low ? x[k] : low;
    high = x[k] > high ? x[k] : high;
  }
}

// How many values the series begins and ends with that equal its first and
// its last, after the values x[0, count) (count > 0) were added to a series
// of n_before values that ended with value_before (worked out for the
// values in one go: the ends of a series are found by looking back from its
// last value and, while every value so far is the same, on from the first
// new one).
void ends_add(const double* x, int count, double value_before, std::int32_t n_before) {
  const std::int32_t n = n_before + count, tail_before = sc.tail_run;
  // Equal values: x[k] continues the run of the value before it.
  const auto continues = [&](int k) { return k > 0 ? x[k] == x[k - 1] : n_before > 0 && x[0] == value_before; };
  int j = count - 1;
  while (j > 0 && continues(j)) --j;
  sc.tail_run = j == 0 && continues(0) ? tail_before + count : count - j;
  if (sc.tail_run == n) {
    sc.lead_run = n;
  } else if (tail_before == n_before) {
    // The first run was still open: it ends among these values.
    int k = 0;
    while (k < count && (k == 0 ? n_before == 0 || continues(0) : continues(k))) ++k;
    sc.lead_run = n_before + k;
  }
}

// The runs value by value: the first value starts the first run and the
// second gives its direction (`begin`); then a run up ends at a fall, a run
// down at a rise, and a tie continues either (`add`). On random data a turn
// is a coin toss, so it is worked out with masks instead of branches: the
// run's table gains the turn (0 or 1) at the run's length.
struct Runs {
  std::int32_t start = sc.run_start;
  int direction = sc.run_direction;
  std::int32_t* tables[2] = {sc.runs_down, sc.runs_up};
  bool begun() const { return start != 0 && direction != -1; }
  void begin(double x, double previous, std::int32_t n) {
    if (start == 0)
      start = n;
    else
      direction = x >= previous ? 1 : 0;
  }
  void add(double x, double previous, std::int32_t n) {
    const auto up = static_cast<std::uint32_t>(direction);
    const std::uint32_t fall = x < previous, rise = x > previous;
    const std::uint32_t turn = (up & fall) | ((up ^ 1u) & rise);
    tables[up][std::clamp(n - start - 1, 1, kRunLengths) - 1] += static_cast<std::int32_t>(turn);
    start += (n - 1 - start) & -static_cast<std::int32_t>(turn);
    direction = static_cast<int>(up ^ turn);
  }
  void store() const {
    sc.run_start = start;
    sc.run_direction = static_cast<std::int16_t>(direction);
  }
};

// The rises of the block's values, each against the one before it (value
// `before` before the first), and how many of them are ties.
SERIESCHK_WIDE int rises_mark(const double* x, int n, double before, std::uint8_t* rise) {
  int ties = 0;
  rise[0] = x[0] > before;
  ties += !(x[0] > before) & !(x[0] < before);
  for (int k = 1; k < n; ++k) {
    rise[k] = x[k] > x[k - 1];
    ties += !(x[k] > x[k - 1]) & !(x[k] < x[k - 1]);
  }
  return ties;
}

// Lengths of this many steps and fewer are counted from the marks 64 values
// at a time; longer ones (rare on random data) one by one.
constexpr int kShortRun = 4;

// The position of the highest mark of word w before bit k, or `none` when
// the word has no mark there.
std::int64_t mark_before(std::uint64_t word, int w, int k, std::int64_t none) {
  const std::uint64_t below = word & ((std::uint64_t{1} << k) - 1);
  return below ? std::int64_t{64} * w + 63 - std::countl_zero(below) : none;
}

// Adds the runs of the n steps of a block to the runs that have begun, when
// no step is a tie: each step rises or falls, so a run turns where the
// direction changes, and a run's length is the distance from the turn
// before. `rises` are the steps' rise marks.
SERIESCHK_WIDE void runs_from_marks(Runs& runs, const std::uint64_t* rises, int n, std::int32_t count_before) {
  std::int32_t up[kShortRun + 1] = {}, all[kShortRun + 1] = {};
  // The last turn (relative to the block's first step: negative before it)
  // and the marks of the 64 steps before the word, turns and directions.
  std::int64_t last = static_cast<std::int64_t>(runs.start) - count_before;
  std::uint64_t turns_before = last >= -64 ? std::uint64_t{1} << (64 + last) : 0;
  std::uint64_t rises_before = static_cast<std::uint64_t>(runs.direction) << 63;
  const int words = (n + 63) / 64;
  for (int w = 0; w < words; ++w) {
    const std::uint64_t valid = w + 1 < words || n % 64 == 0 ? ~std::uint64_t{0} : (std::uint64_t{1} << (n % 64)) - 1;
    // Each step's run before it: up where the step before rose.
    const std::uint64_t ran_up = marks_back(rises[w], rises_before, 1);
    const std::uint64_t turns = (rises[w] ^ ran_up) & valid;
    // Turns whose turn before lies further back than the lengths counted.
    std::uint64_t longer = turns;
    for (int l = 1; l <= kShortRun; ++l) {
      const std::uint64_t back = marks_back(turns, turns_before, l);
      const std::uint64_t ended = longer & back;
      up[l] += std::popcount(ended & ran_up);
      all[l] += std::popcount(ended);
      longer &= ~back;
    }
    for (; longer != 0; longer &= longer - 1) {
      const int k = std::countr_zero(longer);
      const std::int64_t length = std::int64_t{64} * w + k - mark_before(turns, w, k, last);
      runs.tables[ran_up >> k & 1][std::min<std::int64_t>(length, kRunLengths) - 1] += 1;
    }
    if (turns != 0) last = std::int64_t{64} * w + 63 - std::countl_zero(turns);
    turns_before = turns;
    rises_before = rises[w];
  }
  for (int l = 1; l <= kShortRun; ++l) {
    runs.tables[1][l - 1] += up[l];
    runs.tables[0][l - 1] += all[l] - up[l];
  }
  runs.start = static_cast<std::int32_t>(count_before + last);
  runs.direction = rises[(n - 1) / 64] >> ((n - 1) % 64) & 1;
}

// The hits of the gap test's range among the block's values (both limits
// belong to the range).
SERIESCHK_WIDE void hits_mark(const double* x, int n, double lower, double upper, std::uint8_t* hit) {
  for (int k = 0; k < n; ++k) hit[k] = !((x[k] < lower) | (x[k] > upper));
}

// Gaps of fewer values than this are counted from the marks 64 values at a
// time; longer ones one by one.
constexpr int kShortGap = 8;

// Adds the gaps between the hits of a block's n values (`hits` their marks)
// to the gap test: a hit ends the gap of the values since the hit before.
SERIESCHK_WIDE void gaps_from_marks(const std::uint64_t* hits, int n) {
  const std::uint32_t last_cell = static_cast<std::uint32_t>(sc.gap_max - 1);
  std::uint32_t* counts = sc.gap_counts;
  std::uint32_t longest = sc.gap_longest;
  std::int32_t shorter[kShortGap] = {};
  // The last hit (relative to the block's first value) and the hits of the
  // 64 values before the word.
  std::int64_t last = -static_cast<std::int64_t>(sc.gap_current) - 1;
  std::uint64_t hits_before = last >= -64 ? std::uint64_t{1} << (64 + last) : 0;
  const int words = (n + 63) / 64;
  for (int w = 0; w < words; ++w) {
    std::uint64_t longer = hits[w];
    for (int g = 0; g < kShortGap; ++g) {
      const std::uint64_t back = marks_back(hits[w], hits_before, g + 1);
      shorter[g] += std::popcount(longer & back);
      longer &= ~back;
    }
    for (; longer != 0; longer &= longer - 1) {
      const int k = std::countr_zero(longer);
      const auto gap = static_cast<std::uint32_t>(std::int64_t{64} * w + k - mark_before(hits[w], w, k, last) - 1);
      counts[std::min(gap, last_cell)] += 1;
      longest = std::max(longest, gap);
    }
    if (hits[w] != 0) last = std::int64_t{64} * w + 63 - std::countl_zero(hits[w]);
    hits_before = hits[w];
  }
  for (int g = 0; g < kShortGap; ++g) {
    counts[std::min(static_cast<std::uint32_t>(g), last_cell)] += static_cast<std::uint32_t>(shorter[g]);
    if (shorter[g] > 0) longest = std::max(longest, static_cast<std::uint32_t>(g));
  }
  sc.gap_longest = longest;
  sc.gap_current = static_cast<std::uint32_t>(n - 1 - last);
}

}  // namespace

void sequence_add(const SeriesValues& v) {
  const std::int32_t n_before = sc.obs_count;
  sc.obs_count += v.count;
  extremes_add(v.x, v.count, sc.value_min, sc.value_max);
  ends_add(v.x, v.count, v.value_before, n_before);

  Runs runs;
  if (runs.begun() && rises_mark(v.x, v.count, v.value_before, flags_a) == 0) {
    flags_pack(flags_a, v.count, marks_a);
    runs_from_marks(runs, marks_a, v.count, n_before);
  } else {
    // The first two values of the series begin the runs; a tie keeps the
    // direction of the run it continues.
    double previous = v.value_before;
    std::int32_t n = n_before;
    for (int k = 0; k < v.count; ++k) {
      const double x = v.x[k];
      n += 1;
      if (runs.begun())
        runs.add(x, previous, n);
      else
        runs.begin(x, previous, n);
      previous = x;
    }
  }
  runs.store();

  if (sc.gap_max != 0) {
    hits_mark(v.x, v.count, sc.gap_lower, sc.gap_upper, flags_b);
    flags_pack(flags_b, v.count, marks_b);
    gaps_from_marks(marks_b, v.count);
  }
}

}  // namespace serieschk
