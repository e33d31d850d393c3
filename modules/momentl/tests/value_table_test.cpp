// The value tables on their own: round numbers, the switch to classes,
// widening, and the limits that stop the classes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "modules/momentl/state.h"
#include "modules/momentl/value_table.h"

namespace {

using momentl::mo;

// One variable with tables of classmax entries, as the scan leaves them
// before its first value.
struct OneVariable {
  std::vector<std::int32_t> counts, recount;
  std::vector<double> values;
  std::int16_t size = 0;
  double width = 0, lower = 0, origin = 0, min = 1e306, max = -1e306;

  explicit OneVariable(std::int16_t classmax)
      : counts(static_cast<std::size_t>(classmax) + 1, 0),
        recount(static_cast<std::size_t>(classmax) + 1, 0),
        values(static_cast<std::size_t>(classmax) + 1, 0) {
    mo.classmax = classmax;
    mo.variable_count = 1;
    mo.table_counts = counts.data();
    mo.recount = recount.data();
    mo.table_values = values.data();
    mo.table_size = &size;
    mo.class_width = &width;
    mo.class_lower = &lower;
    mo.class_origin = &origin;
    mo.min_value = &min;
    mo.max_value = &max;
    // The entry past the table is a guard: nothing may ever be written there.
    counts.back() = recount.back() = -7;
  }
  void add(double x) {
    if (x < min) min = x;
    if (x > max) max = x;
    momentl::value_frequency_add(0, x);
  }
  std::vector<std::int32_t> table() const {
    return std::vector<std::int32_t>(counts.begin(), counts.end() - 1);
  }
  std::int32_t total() const {
    std::int32_t t = 0;
    for (std::size_t k = 0; k + 1 < counts.size(); ++k) t += counts[k];
    return t;
  }
  bool guards_intact() const { return counts.back() == -7 && recount.back() == -7; }
};

TEST(RoundNumber, ExamplesAndSigns) {
  struct Case {
    double a, b, expected;
  };
  const Case cases[] = {{1.3, 2.6, 2},   {0.15, 0.3, 0.2},    {3.5, 7, 5},       {6, 7.9, 6},
                        {6, 9, 8},       {17.3, 17.9, 17.5},  {0.004, 0.008, 0.005}, {123, 456, 400},
                        {1, 100, 100},   {-5, -3, -5},        {-2, 5, 0},        {2.6, 1.3, 2},
                        {4, 4, 4},       {1.5, 3, 2},         {5, 5.5, 5}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(momentl::round_number_between(c.a, c.b), c.expected) << c.a << " " << c.b;
}

TEST(RoundNumber, AnyMagnitudeStaysInItsBuffer) {
  // Values beyond ten integer digits do not fit the fixed texts; the result is
  // of no use for classes but the texts never overrun.
  EXPECT_TRUE(std::isfinite(momentl::round_number_between(1e300, 2e300)));
  EXPECT_TRUE(std::isfinite(momentl::round_number_between(-1e306, -1e305)));
  EXPECT_EQ(momentl::round_number_between(1e-12, 2e-12), 0);
}

TEST(ValueTable, DistinctValuesStaySortedWithExactCounts) {
  OneVariable t(5);
  for (double x : {4.0, 2.0, 5.0, 2.0, 1.0, 4.0, 3.0, 1.0}) t.add(x);
  EXPECT_EQ(t.size, 5);
  EXPECT_EQ(t.width, 0);
  EXPECT_EQ(std::vector<double>(t.values.begin(), t.values.end() - 1), (std::vector<double>{1, 2, 3, 4, 5}));
  EXPECT_EQ(t.table(), (std::vector<std::int32_t>{2, 2, 1, 2, 1}));
  // A value above every held one is new even when the slot past them holds it.
  OneVariable u(3);
  u.values[1] = 9;
  u.add(5);
  u.add(9);
  EXPECT_EQ(u.size, 2);
  EXPECT_EQ(u.table(), (std::vector<std::int32_t>{1, 1, 0}));
  EXPECT_TRUE(t.guards_intact() && u.guards_intact());
}

TEST(ValueTable, SwitchToClassesAndWiden) {
  OneVariable t(5);
  for (double x : {1, 2, 3, 4, 5, 6}) t.add(x);
  EXPECT_EQ(t.origin, 5);
  EXPECT_EQ(t.width, 2);
  EXPECT_EQ(t.lower, -1);
  EXPECT_EQ(t.table(), (std::vector<std::int32_t>{1, 2, 2, 1, 0}));
  t.add(3);  // on a limit: the class that ends there
  EXPECT_EQ(t.table(), (std::vector<std::int32_t>{1, 3, 2, 1, 0}));
  t.add(20);
  EXPECT_EQ(t.width, 8);
  EXPECT_EQ(t.lower, -11);
  EXPECT_EQ(t.table(), (std::vector<std::int32_t>{0, 6, 1, 1, 0}));
  EXPECT_TRUE(t.guards_intact());

  OneVariable u(30);
  for (int x = 1; x <= 31; ++x) u.add(x);
  EXPECT_EQ(u.origin, 20);
  EXPECT_EQ(u.width, 2);
  EXPECT_EQ(u.lower, -14);
  std::vector<std::int32_t> expected(30, 0);
  for (int k = 7; k <= 21; ++k) expected[static_cast<std::size_t>(k)] = 2;
  expected[22] = 1;
  EXPECT_EQ(u.table(), expected);
}

TEST(ValueTable, TheGridAlwaysHoldsBothExtremes) {
  // With two classes the first width leaves 2.1 outside; no count is lost
  // and nothing lands past the tables.
  OneVariable t(2);
  for (double x : {1.0, 2.1, 2.0}) t.add(x);
  EXPECT_GT(t.width, 0);
  EXPECT_EQ(t.total(), 3);
  EXPECT_TRUE(t.guards_intact());
  for (double x : {-40.0, 77.7, 1e6, 2.5}) t.add(x);
  EXPECT_EQ(t.total(), 7);
  EXPECT_TRUE(t.guards_intact());
  // Widening far out: the old classes move whole, and none leaves the table.
  OneVariable u(3);
  for (double x : {0.1, 0.2, 0.3, 0.4, -9e7, 9e7, 0.35}) u.add(x);
  EXPECT_EQ(u.total(), 7);
  EXPECT_TRUE(u.guards_intact());
}

TEST(ValueTable, LargeValuesStopTheClasses) {
  OneVariable held(3);
  for (double x : {2e8, 1.0, 2e8}) held.add(x);
  EXPECT_EQ(held.size, 2);  // counted while the table has room
  held.add(5);
  EXPECT_EQ(held.size, 3);
  held.add(6);  // switch with a small value: classes over 1 .. 2e8
  EXPECT_EQ(held.size, 3);
  EXPECT_EQ(held.total(), 5);
  held.add(3e8);
  EXPECT_EQ(held.size, -1);

  OneVariable newcomer(2);
  for (double x : {1.0, 2.0, -2e8}) newcomer.add(x);
  EXPECT_EQ(newcomer.size, -1);
  // A huge held value makes no usable grid: the classes stop instead.
  OneVariable huge(2);
  for (double x : {1e300, 1.0, 2.0}) huge.add(x);
  EXPECT_TRUE(huge.size == -1 || huge.total() == 3);
  EXPECT_TRUE(huge.guards_intact());
}

TEST(ValueTable, ValuesTooCloseForRoundClassesStopTheClasses) {
  OneVariable t(2);
  for (double x : {1.0, 1.0 + 1e-12, 1.0 + 2e-12}) t.add(x);
  EXPECT_EQ(t.size, -1);
  // Repeated values never switch: exactly classmax distinct values stay.
  OneVariable u(2);
  for (int k = 0; k < 1000; ++k) u.add(k % 2);
  EXPECT_EQ(u.size, 2);
  EXPECT_EQ(u.table(), (std::vector<std::int32_t>{500, 500}));
}

}  // namespace
