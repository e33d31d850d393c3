// The summary sums, the runs up and down and the gap test: each looks at a
// value and the one before it with a few numbers of state, and the three
// go through the values in one pass, so that the steps of one wait for
// nothing of the others.
#include <algorithm>

#include "modules/serieschk/accumulators.h"
#include "modules/serieschk/state.h"

namespace serieschk {
namespace {

// The count, sums and extremes of the series, and how many values it
// begins and ends with that equal its first and its last (worked out for
// the values in one go: the ends of a series are found by looking back from
// its last value and, while every value so far is the same, on from the
// first new one).
struct SUMMARY {
  std::int32_t n = sc.obs_count, tail = sc.tail_run, lead = sc.lead_run;
  double sum = sc.value_sum, squares = sc.value_sum_sq, low = sc.value_min, high = sc.value_max;
  void add(double x) {
    n += 1;
    sum += x;
    squares += x * x;
    if (x < low) low = x;
    if (x > high) high = x;
  }
  // The runs of equal values at the ends after the values x[0, count) (count
  // > 0) were added, value_before coming before them.
  void ends_add(const double* x, int count, double value_before) {
    const std::int32_t n_before = n - count, tail_before = tail;
    // Equal values: x[k] continues the run of the value before it.
    const auto continues = [&](int k) { return k > 0 ? x[k] == x[k - 1] : n_before > 0 && x[0] == value_before; };
    int j = count - 1;
    while (j > 0 && continues(j)) --j;
    tail = j == 0 && continues(0) ? tail_before + count : count - j;
    if (tail == n) {
      lead = n;
    } else if (tail_before == n_before) {
      // The first run was still open: it ends among these values.
      int k = 0;
      while (k < count && (k == 0 ? n_before == 0 || continues(0) : continues(k))) ++k;
      lead = n_before + k;
    }
  }
  void store() const {
    sc.obs_count = n;
    sc.tail_run = tail;
    sc.lead_run = lead;
    sc.value_sum = sum;
    sc.value_sum_sq = squares;
    sc.value_min = low;
    sc.value_max = high;
  }
};

// The runs: the first value starts the first run and the second gives its
// direction (`begin`); then a run up ends at a fall, a run down at a rise,
// and a tie continues either (`add`). On random data a turn is a coin toss,
// so it is worked out with masks instead of branches: the run's table gains
// the turn (0 or 1) at the run's length.
struct RUNS {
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

// The gaps between hits of the gap test's range. A hit ends the gap before
// it (a coin toss on random data, so masks instead of branches): the gap
// is counted and may be the longest, and a new one begins; a miss makes
// the gap one longer.
struct GAPS {
  double lower = sc.gap_lower, upper = sc.gap_upper;
  std::uint32_t last = static_cast<std::uint32_t>(sc.gap_max - 1);
  std::uint32_t* counts = sc.gap_counts;
  std::uint32_t gap = sc.gap_current, longest = sc.gap_longest;
  void add(double x) {
    const std::uint32_t miss = static_cast<std::uint32_t>(x < lower) | static_cast<std::uint32_t>(x > upper);
    longest = std::max(longest, gap & (miss - 1u));
    counts[std::min(gap, last)] += 1u - miss;
    gap = (gap + 1u) & (0u - miss);
  }
  void store() const {
    sc.gap_current = gap;
    sc.gap_longest = longest;
  }
};

}  // namespace

void sequence_add(const SERIES_VALUES& v) {
  SUMMARY summary;
  RUNS runs;
  GAPS gaps;
  const bool gap_test = sc.gap_max != 0;
  double previous = v.value_before;
  int k = 0;
  // The first two values of the series begin the runs.
  for (; k < v.count && !runs.begun(); ++k) {
    const double x = v.x[k];
    summary.add(x);
    runs.begin(x, previous, summary.n);
    if (gap_test) gaps.add(x);
    previous = x;
  }
  for (; k < v.count; ++k) {
    const double x = v.x[k];
    summary.add(x);
    runs.add(x, previous, summary.n);
    if (gap_test) gaps.add(x);
    previous = x;
  }
  if (v.count > 0) summary.ends_add(v.x, v.count, v.value_before);
  summary.store();
  runs.store();
  if (gap_test) gaps.store();
}

}  // namespace serieschk
