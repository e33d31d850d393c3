// The test accumulators, fed value by value as the scan feeds them.
#include "modules/serieschk/accumulators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "modules/serieschk/settings.h"
#include "modules/serieschk/state.h"
#include "modules/serieschk/stirling.h"
#include "modules/serieschk/tables.h"
#include "runtime/screen.h"
#include "runtime/tests/fixture.h"

namespace {

using namespace serieschk;

// A module bound to a host (for the out-of-range notices) with every test
// off; each test switches on what it looks at.
struct Series : rt_test::ModuleFixture {
  void SetUp() override {
    bind({" SERIESCHK X,X"});
    state_clear();
  }
  void run(const std::vector<double>& values) {
    ASSERT_EQ(serieschk_tables_alloc(), 1);
    accumulators_reset();
    for (double x : values) series_value_add(x);
    series_scan_finish();
  }
  // What 0.5, 1.0 and 0.25 leave with the frequency test and a poker test
  // of two classes from 0 to 1 on.
  void check_switched_off() {
    EXPECT_EQ(sc.freq.classes, 0);
    EXPECT_EQ(sc.poker_size, 0);
    EXPECT_EQ(sc.freq_counts[5], 1u);
    EXPECT_EQ(screen_row(2), "Value 1 not in permitted range (0,1) in frequency test!");
    EXPECT_EQ(screen_row(3), "Press any key!");
    EXPECT_EQ(screen_row(4), "Value 1 not in permitted range (0,1) in Poker test!");
    // The runs go on with every value.
    EXPECT_EQ(sc.obs_count, 3);
    EXPECT_EQ(sc.runs_up[0] + sc.runs_down[0], 2);
  }
};

TEST_F(Series, CountsSumsAndExtremes) {
  run({0.25, 0.5, 0.75, 0.125});
  EXPECT_EQ(sc.obs_count, 4);
  EXPECT_EQ(sc.value_sum, 1.625);
  EXPECT_EQ(sc.value_sum_sq, 0.25 * 0.25 + 0.25 + 0.75 * 0.75 + 0.125 * 0.125);
  EXPECT_EQ(sc.value_min, 0.125);
  EXPECT_EQ(sc.value_max, 0.75);
  // The runs of equal values at the start and at the end.
  struct Case {
    std::vector<double> values;
    std::int32_t lead, tail;
  };
  const Case cases[] = {
      {{0.5, 0.5, 0.5, 0.2, 0.7, 0.7}, 3, 2},
      {{0.1, 0.2, 0.3}, 1, 1},
      {{0.4, 0.4, 0.4, 0.4}, 4, 4},
      {{0, 0, 0.3}, 2, 1},  // the first value opens a run, whatever came "before" it
      {{0.3, 0, 0, 0}, 1, 3},
      {{0.6, 0.6, 0.6, 0.6, 0.1}, 4, 1},
  };
  for (const Case& c : cases) {
    run(c.values);
    EXPECT_EQ(sc.lead_run, c.lead);
    EXPECT_EQ(sc.tail_run, c.tail);
    // Added in two blocks, split anywhere.
    for (std::size_t split = 0; split <= c.values.size(); ++split) {
      accumulators_reset();
      static SeriesBlock block;
      block_ready(block);
      block_take_present(block, c.values.data(), static_cast<int>(split));
      block_add(block);
      block_take_present(block, c.values.data() + split, static_cast<int>(c.values.size() - split));
      block_add(block);
      EXPECT_EQ(sc.lead_run, c.lead) << "split at " << split;
      EXPECT_EQ(sc.tail_run, c.tail) << "split at " << split;
    }
  }
}

TEST_F(Series, RunsUpAndDownInSteps) {
  struct Case {
    std::vector<double> values;
    std::vector<int> up, down;  // entries 0.. of the runs tables
  };
  const Case cases[] = {
      {{0.3, 0.3, 0.2}, {1}, {1}},                 // a tie starts a run up
      {{0.1, 0.2, 0.3, 0.4}, {0, 0, 1}, {0}},      // closed at the end
      {{0.5, 0.4, 0.4, 0.6, 0.1}, {1}, {1, 1}},    // a tie continues a run
      {{0.9, 0.8, 0.7, 0.8, 0.9, 0.95}, {0, 0, 1}, {0, 1}},
  };
  for (const Case& c : cases) {
    run(c.values);
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(sc.runs_up[i], i < c.up.size() ? c.up[i] : 0) << "up " << i;
      EXPECT_EQ(sc.runs_down[i], i < c.down.size() ? c.down[i] : 0) << "down " << i;
    }
  }
  // A sorted series is one run of 149 steps, counted in the last entry.
  std::vector<double> sorted;
  for (int i = 0; i < 150; ++i) sorted.push_back(i / 150.0);
  run(sorted);
  EXPECT_EQ(sc.runs_up[kRunLengths - 1], 1);
  int all = 0;
  for (int i = 0; i < kRunLengths; ++i) all += sc.runs_up[i] + sc.runs_down[i];
  EXPECT_EQ(all, 1);
}

TEST_F(Series, GapsBetweenHitsAndTheTrailingGap) {
  sc.gap_lower = 0;
  sc.gap_upper = 0.5;
  sc.gap_max_given = 10;
  run({0.7, 0.6, 0.2, 0.9, 0.5});
  EXPECT_EQ(sc.gap_counts[0], 1u);  // the trailing gap after the hit 0.5
  EXPECT_EQ(sc.gap_counts[1], 1u);
  EXPECT_EQ(sc.gap_counts[2], 1u);
  EXPECT_EQ(sc.gap_longest, 2u);
  // Longer gaps are counted in the last cell; the longest is kept whole.
  sc.gap_max_given = 3;
  run({0.1, 0.9, 0.9, 0.9, 0.9, 0.9, 0.2, 0.8});
  EXPECT_EQ(sc.gap_counts[0], 1u);
  EXPECT_EQ(sc.gap_counts[1], 1u);
  EXPECT_EQ(sc.gap_counts[2], 1u);
  EXPECT_EQ(sc.gap_longest, 5u);
}

TEST_F(Series, AutocorrelationProductsAndFirstValues) {
  // Each lag's sum adds its products in the order of the series, however
  // many lags are summed together, value by value or in a block.
  std::vector<double> long_series;
  for (int k = 0; k < 300; ++k) long_series.push_back(((k * 7919) % 1000 + 0.5) / 1000);
  for (std::int16_t lags : {1, 10, 17, 37}) {
    for (bool in_a_block : {false, true}) {
      state_clear();
      sc.max_lag_given = lags;
      ASSERT_EQ(serieschk_tables_alloc(), 1);
      accumulators_reset();
      static SeriesBlock block;
      block_ready(block);
      for (double x : long_series) {
        if (!in_a_block) series_value_add(x);
        else if (!block_take(block, x)) block_add(block);
      }
      block_add(block);
      for (int i = 0; i < lags; ++i) {
        double sum = 0;
        for (std::size_t s = 0; s + i + 1 < long_series.size(); ++s) sum += long_series[s] * long_series[s + i + 1];
        ASSERT_EQ(sc.lag_products[i], sum) << lags << " lags, lag " << i + 1 << (in_a_block ? " in a block" : "");
      }
    }
  }
  state_clear();
  sc.max_lag_given = 3;
  const std::vector<double> x = {0.1, 0.7, 0.3, 0.9, 0.2, 0.6, 0.4};
  run(x);
  for (int i = 0; i < 3; ++i) {
    double sum = 0;
    for (std::size_t s = 0; s + i + 1 < x.size(); ++s) sum += x[s] * x[s + i + 1];
    EXPECT_EQ(sc.lag_products[i], sum) << "lag " << i + 1;
    EXPECT_EQ(sc.lag_first[i], x[i]);
  }
  // The ring ends on the last value, the ones before it below it.
  EXPECT_EQ(sc.lag_ring[sc.lag_pos], 0.4);
  EXPECT_EQ(sc.lag_ring[(sc.lag_pos + 2) % 3], 0.6);
  EXPECT_EQ(sc.lag_ring[(sc.lag_pos + 1) % 3], 0.2);
  // Fewer values than lags: only the first entries are written.
  run({0.5, 0.25});
  EXPECT_EQ(sc.lag_first[0], 0.5);
  EXPECT_EQ(sc.lag_first[1], 0.25);
  EXPECT_EQ(sc.lag_products[0], 0.125);
  EXPECT_EQ(sc.lag_products[1], 0);
}

TEST_F(Series, PermutationPatternsNumberEveryOrdering) {
  sc.perm_length = 3;
  run({0.5, 0.9, 0.1});
  EXPECT_EQ(sc.perm_counts[1], 1u);
  EXPECT_EQ(sc.perm_digit[0], 0);
  EXPECT_EQ(sc.perm_digit[1], 0);
  EXPECT_EQ(sc.perm_digit[2], 1);
  // The six orderings of three values take the six patterns; equal values
  // count as if the earlier were larger; an incomplete group is dropped.
  run({1, 2, 3, 1, 3, 2, 2, 1, 3, 2, 3, 1, 3, 1, 2, 3, 2, 1, 0.5, 0.5, 0.5, 0.7, 0.1});
  for (int f = 0; f < 6; ++f) EXPECT_EQ(sc.perm_counts[f], f == 0 ? 2u : 1u) << f;
  run({0.5, 0.4, 0.3, 0.1});
  EXPECT_EQ(sc.perm_counts[3], 1u);
  EXPECT_EQ(sc.perm_fill, 1);
}

TEST_F(Series, PokerCountsDifferentClassesPerGroup) {
  sc.poker_size = 5;
  sc.poker = kPokerStandard;
  run({0.1, 0.3, 0.5, 0.7, 0.9, 0.1, 0.15, 0.05, 0.19, 0.0, 0.1, 0.3, 0.1, 0.3, 0.5, 0.9});
  EXPECT_EQ(sc.poker_counts[4], 1u);
  EXPECT_EQ(sc.poker_counts[0], 1u);
  EXPECT_EQ(sc.poker_counts[2], 1u);
  EXPECT_EQ(sc.poker_counts[1] + sc.poker_counts[3], 0u);
  // More classes than values in a group: every class has its mark.
  sc.poker_size = 3;
  sc.poker = {0, 0.1, 10};
  run({0.05, 0.55, 0.95, 0.95, 0.96, 0.97});
  EXPECT_EQ(sc.poker_counts[2], 1u);
  EXPECT_EQ(sc.poker_counts[0], 1u);
}

TEST_F(Series, CouponSegmentsCompleteOrCut) {
  sc.coupon = kCouponStandard;
  sc.coupon_max_len = 20;
  std::vector<double> v = {0.1, 0.3, 0.5, 0.7, 0.9,             // complete at 5
                           0.1, 0.1, 0.3, 0.3, 0.5, 0.7, 0.9};  // complete at 7
  // 19 values of two classes, then a repeat as the 20th: cut there.
  for (int i = 0; i < 20; ++i) v.push_back(i % 2 ? 0.1 : 0.3);
  // 19 values of four classes, then the fifth class: complete at 20.
  for (int i = 0; i < 19; ++i) v.push_back(0.1 + 0.2 * (i % 4));
  v.push_back(0.9);
  // 21 values of four classes: cut at the repeat that makes length 20.
  for (int i = 0; i < 21; ++i) v.push_back(0.1 + 0.2 * (i % 4));
  v.push_back(0.1);  // an incomplete segment is not counted
  run(v);
  EXPECT_EQ(sc.coupon_counts[4], 1u);
  EXPECT_EQ(sc.coupon_counts[6], 1u);
  EXPECT_EQ(sc.coupon_counts[19], 3u);
  std::uint32_t all = 0;
  for (int i = 0; i < 20; ++i) all += sc.coupon_counts[i];
  EXPECT_EQ(all, 5u);
  EXPECT_EQ(sc.coupon_length, 2);
}

TEST_F(Series, SubsamplePValuesStayInTheirClasses) {
  sc.subsample_size = 2;
  sc.subsample_classes = 10;
  // A minimum of exactly 0 gives P = 1 (last class), data beyond (0,1)
  // give P outside [0, 1] (the end classes); an incomplete subsample is
  // dropped.
  run({0.0, 0.5, 1.5, 2.0, -1.0, -0.5, 0.5, 0.5, 0.3});
  std::uint32_t mean = 0, min = 0, max = 0;
  for (int i = 0; i < 10; ++i) {
    mean += sc.sub_mean_counts[i];
    min += sc.sub_min_counts[i];
    max += sc.sub_max_counts[i];
  }
  EXPECT_EQ(mean, 4u);
  EXPECT_EQ(min, 4u);
  EXPECT_EQ(max, 4u);
  EXPECT_EQ(sc.sub_min_counts[9], 2u);   // min 0 (P = 1) and min -1 (P = 4)
  EXPECT_EQ(sc.sub_min_counts[2], 2u);   // min 1.5 and 0.5 (P = 0.25)
  EXPECT_EQ(sc.sub_max_counts[9], 1u);   // max 2 (P = 4)
  EXPECT_EQ(sc.sub_mean_counts[0], 1u);  // mean -0.75
  EXPECT_EQ(sc.sub_pos, 1);
}

TEST_F(Series, OutOfRangeValuesSwitchOneTestOff) {
  sc.freq = kFreqStandard;
  sc.poker_size = 2;
  sc.poker = {0, 0.5, 2};
  keys({'x', 'y'});
  run({0.5, 1.0, 0.25});
  check_switched_off();
}

// Taken in a run, the values refused show the same and switch off the same.
TEST_F(Series, OutOfRangeValuesInARunSwitchOneTestOff) {
  sc.freq = kFreqStandard;
  sc.poker_size = 2;
  sc.poker = {0, 0.5, 2};
  keys({'x', 'y'});
  ASSERT_EQ(serieschk_tables_alloc(), 1);
  accumulators_reset();
  static SeriesBlock block;
  block_ready(block);
  const double values[] = {0.5, da::MISSING_VALUE, 1.0, NAN, 0.25};
  block_take_present(block, values, 5);
  block_add(block);
  series_scan_finish();
  check_switched_off();
}

// The poker test's grid is the frequency test's with classes twice as wide
// (its classes are the frequency classes halved) and reaches further: a
// value beyond the frequency grid ends the block, is refused there, and
// still has its poker class.
TEST_F(Series, AValueBeyondTheFinerGridKeepsItsCoarserClass) {
  sc.freq = kFreqStandard;
  sc.poker_size = 2;
  sc.poker = {0, 0.2, 6};
  keys({'x'});
  ASSERT_EQ(serieschk_tables_alloc(), 1);
  accumulators_reset();
  static SeriesBlock block;
  block_ready(block);
  const double values[] = {0.5, 1.1, 0.3, 0.39, 0.9, 1.19};
  block_take_present(block, values, 6);
  block_add(block);
  EXPECT_EQ(sc.freq.classes, 0);
  EXPECT_EQ(sc.freq_counts[5], 1u);
  EXPECT_EQ(screen_row(2), "Value 1.1 not in permitted range (0,1) in frequency test!");
  // Classes 2 and 5, 1 and 1, 4 and 5.
  EXPECT_EQ(sc.poker_counts[0], 1u);
  EXPECT_EQ(sc.poker_counts[1], 2u);
}

// Every accumulator and table entry of the state, in one list.
std::vector<double> state_numbers() {
  std::vector<double> v = {static_cast<double>(sc.obs_count), sc.value_sum, sc.value_sum_sq, sc.value_min,
                           sc.value_max, sc.previous_value, static_cast<double>(sc.lead_run),
                           static_cast<double>(sc.tail_run), static_cast<double>(sc.run_start),
                           static_cast<double>(sc.run_direction), static_cast<double>(sc.lag_pos),
                           static_cast<double>(sc.gap_current), static_cast<double>(sc.gap_longest),
                           static_cast<double>(sc.perm_fill), static_cast<double>(sc.poker_pos),
                           static_cast<double>(sc.coupon_seen_count), static_cast<double>(sc.coupon_length)};
  const auto add = [&](const auto* table, int n) {
    for (int i = 0; i < n; ++i) v.push_back(static_cast<double>(table[i]));
  };
  add(sc.runs_up, kRunLengths);
  add(sc.runs_down, kRunLengths);
  add(sc.freq_counts, sc.freq.classes);
  add(sc.lag_ring, sc.max_lag);
  add(sc.lag_products, sc.max_lag);
  add(sc.lag_first, sc.max_lag);
  add(sc.gap_counts, sc.gap_max);
  add(sc.perm_counts, sc.perm_factorial);
  add(sc.perm_digit, sc.perm_length);
  add(sc.poker_counts, sc.poker.classes);
  add(sc.coupon_counts, sc.coupon_max_len);
  for (int i = 0; i < poker_table_size(); ++i) v.push_back(sc.poker_marks[i] > 0);
  add(sc.coupon_seen, sc.coupon.classes);
  return v;
}

TEST_F(Series, BlocksAddAsValueAfterValue) {
  // A long series with ties, runs of equal values, values on the class
  // limits and at the ends of the grids, added value by value and in
  // blocks: every accumulator ends the same. The settings take each way of
  // the tests: groups numbered by pattern and by sorting, classes as bits
  // and as tables.
  std::vector<double> values;
  std::uint64_t state = 12345;
  for (int i = 0; i < 3 * kBlockValues + 77; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    const double u = static_cast<double>(state >> 11) / 9007199254740992.0;
    const int kind = static_cast<int>(state >> 60);
    values.push_back(kind == 0 ? 0.0 : kind == 1 ? 0.2 * (i % 5) : kind == 2 && i > 0 ? values.back() : u);
  }
  values.insert(values.begin() + 5000, 40, 0.5);
  // Absent values, which the tests never see, among them: in a row, where a
  // block would fill, and alone.
  for (std::size_t at : {std::size_t{4094}, std::size_t{4095}, std::size_t{9000}}) {
    values.insert(values.begin() + static_cast<std::ptrdiff_t>(at),
                  {da::MISSING_VALUE, NAN, INFINITY, -INFINITY, da::MISSING_VALUE});
  }
  values.insert(values.begin() + 10, da::MISSING_VALUE);
  values.insert(values.begin() + 9200, NAN);
  std::size_t present = 0;
  for (double x : values) present += value_present(x) ? 1 : 0;
  ASSERT_EQ(present, values.size() - 17);
  struct Setting {
    std::int16_t perm, poker_size;
    ClassGrid poker, coupon;
    std::int16_t coupon_length;
    bool freq = true;
  };
  const Setting settings[] = {
      {4, 5, kPokerStandard, kCouponStandard, 20},
      {6, 3, {0, 0.1, 10}, {0, 0.25, 4}, 9},
      {5, 70, {0, 1.0 / 70, 70}, {0, 1.0 / 66, 66}, 67},
      {3, 0, {}, {}, 0, false},  // no grid: every double lies in a block's range
      // Coupon segments taken two values at a time, up to the longest length
      // and the most classes that allow it, and beyond.
      {4, 2, {0, 0.5, 2}, {0, 0.5, 2}, 3},
      {3, 6, {0, 1.0 / 6, 6}, {0, 1.0 / 6, 6}, 7},
      {5, 7, {0, 1.0 / 7, 7}, {0, 1.0 / 7, 7}, 8},
      {4, 5, kPokerStandard, kCouponStandard, 256},
      {4, 5, kPokerStandard, kCouponStandard, 257},
      // Groups of more values and segments of more classes than the loops
      // of their own take.
      {4, 12, {0, 0.1, 10}, {0, 1.0 / 12, 12}, 40},
      {3, 9, {0, 0.25, 4}, {0, 1.0 / 9, 9}, 10},
  };
  for (const Setting& set : settings) {
    // Value by value, through a block value by value, and through a block
    // in runs of uneven lengths.
    std::vector<double> numbers[3];
    for (int pass = 0; pass < 3; ++pass) {
      state_clear();
      if (set.freq) sc.freq = kFreqStandard;
      sc.max_lag_given = 10;
      sc.gap_lower = 0.25;
      sc.gap_upper = 0.5;
      sc.gap_max_given = 12;
      sc.perm_length = set.perm;
      sc.poker_size = set.poker_size;
      sc.poker = set.poker;
      sc.coupon = set.coupon;
      sc.coupon_max_len = set.coupon_length;
      ASSERT_EQ(serieschk_tables_alloc(), 1);
      accumulators_reset();
      static SeriesBlock block;
      block_ready(block);
      if (pass == 0) {
        for (double x : values)
          if (value_present(x)) series_value_add(x);
      } else if (pass == 1) {
        for (double x : values)
          if (value_present(x) && !block_take(block, x)) block_add(block);
      } else {
        const std::size_t runs[] = {1, 63, 4095, 2, 5000};
        for (std::size_t at = 0, r = 0; at < values.size(); r = (r + 1) % std::size(runs)) {
          const std::size_t n = std::min(runs[r], values.size() - at);
          block_take_present(block, values.data() + at, static_cast<int>(n));
          at += n;
        }
      }
      block_add(block);
      series_scan_finish();
      numbers[pass] = state_numbers();
    }
    EXPECT_EQ(numbers[0], numbers[1]) << "PERMTEST=" << set.perm << " COUPON " << set.coupon_length;
    EXPECT_EQ(numbers[0], numbers[2]) << "PERMTEST=" << set.perm << " COUPON " << set.coupon_length;
    EXPECT_EQ(static_cast<std::size_t>(sc.obs_count), present);
  }
}

TEST(ValueClass, RangeAndDegenerateWidths) {
  EXPECT_EQ(value_class(0, {0, 0.1, 10}), 0);
  EXPECT_EQ(value_class(0.999, {0, 0.1, 10}), 9);
  EXPECT_EQ(value_class(1, {0, 0.1, 10}), -1);
  EXPECT_EQ(value_class(-0.05, {0, 0.1, 10}), -1);
  EXPECT_EQ(value_class(0.5, {0, 0, 10}), -1);
  EXPECT_EQ(value_class(0.5, {0, NAN, 10}), -1);
  EXPECT_EQ(value_class(1e300, {-1e300, 1e-300, 10}), -1);
}

TEST(Stirling, RowsAndAdvancingAgree) {
  double row[8];
  stirling2_row(5, row, 8);
  const double s5[] = {1, 15, 25, 10, 1, 0, 0, 0};
  for (int j = 0; j < 8; ++j) EXPECT_EQ(row[j], s5[j]) << j;
  // Advancing a row of the first w entries gives the same numbers as
  // building each row anew.
  double advanced[4], built[4];
  stirling2_row(4, advanced, 4);
  for (int n = 5; n <= 40; ++n) {
    stirling2_advance(n, advanced, 4);
    stirling2_row(n, built, 4);
    for (int j = 0; j < 4; ++j) EXPECT_EQ(advanced[j], built[j]) << n << " " << j;
  }
  EXPECT_EQ(built[1], std::ldexp(1, 39) - 1);  // S(40, 2)
  stirling2_row(1, row, 3);
  EXPECT_EQ(row[0], 1);
  EXPECT_EQ(row[1], 0);
}

}  // namespace
