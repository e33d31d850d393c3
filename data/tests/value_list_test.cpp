/*
 * Puts DATA lists into the edit field, lets data_set_from_values turn them into a record with one
 * block of numbers, and compares what values_number_load returns. The read helper queues a key
 * before the call because a refused list is reported and waits for one. The tests own the block:
 * it is released with free and the pointer cleared before another read follows a successful one,
 * and teardown frees what is left.
 */
#include "data/value_list.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "data_fixture.h"

namespace {

using da::MISSING_VALUE;

struct ValueList : da_test::DataFixture {
  da::DATA_SET d;
  void TearDown() override {
    std::free(d.block);
    d.block = nullptr;
    da_test::DataFixture::TearDown();
  }
  std::int16_t read(const char* name, std::int16_t line = 1) {
    answer();
    return da::data_set_from_values(name, &d, line);
  }
  // All values, observation by observation.
  std::vector<double> values() {
    // Observations count from 1 and variables from 0; with the variable index running fastest, the
    // result follows the order of the values in the text.
    std::vector<double> out;
    for (std::int16_t j = 1; j <= d.observation_count; ++j) {
      for (std::int16_t v = 0; v < d.variable_count; ++v) {
        double x;
        da::values_number_load(&d, j, v, &x);
        out.push_back(x);
      }
    }
    return out;
  }
};

TEST_F(ValueList, ReadsListsAndTheirContinuationLines) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::int16_t m;
    std::vector<double> values;
  };
  // Blank lines before the first value are skipped, a blank line after it ends the list, and so
  // does END in upper or lower case. Text up to a colon on a continuation line is dropped, which
  // is why ' DATA Y: 7 8' adds 7 and 8. A lone '-' is the missing value, and nan, 0x10 and inf
  // read as 0.
  const Case cases[] = {
      {"END ends the list", {" DATA X: 1 2 3 END 4", " 5 6"}, 1, {1, 2, 3}},
      {"end in any case", {" DATA X: 1 2", " 3 eNd", " 5"}, 1, {1, 2, 3}},
      {"values on the next lines", {" DATA X:", " 1,2", " 3 , 4", " ", " 9"}, 1, {1, 2, 3, 4}},
      {"empty lines before the first value", {" DATA X:", " ", " ", " 1 2", " ", " 3"}, 1, {1, 2}},
      {"a following DATA line continues", {" DATA X: 1 2", " DATA Y: 7 8", " "}, 1, {1, 2, 7, 8}},
      {"text before a colon is passed over", {" DATA X: 1", " more: 2 3"}, 1, {1, 2, 3}},
      {"missing and numbers", {" DATA X: - -5 1e3 nan 0x10 -1.5e-1 inf"}, 1, {MISSING_VALUE, -5, 1000, 0, 0, -0.15, 0}},
      {"named list", {" DATA P:(A,B) 1 2 3 4"}, 2, {1, 2, 3, 4}},
      {"named list on lines", {" DATA P:(A, B, C)", " 1 2 3", " 4 5 6 END"}, 3, {1, 2, 3, 4, 5, 6}},
      {"an empty list", {" DATA X: END 1"}, 1, {}},
  };
  for (const Case& c : cases) {
    bind_data(c.lines);
    set_active_name("OLD");
    ASSERT_EQ(read("X"), 1) << c.what;
    EXPECT_EQ(d.kind, da::DATA_KIND_VALUES);
    EXPECT_EQ(d.variable_count, c.m) << c.what;
    // The values are shared out over the names: six values for A, B and C make two observations.
    EXPECT_EQ(d.observation_count, static_cast<std::int32_t>(c.values.size()) / c.m) << c.what;
    EXPECT_EQ(values(), c.values) << c.what;
    EXPECT_EQ(active_name(), "") << c.what;
    std::free(d.block);
    d.block = nullptr;
  }
}

TEST_F(ValueList, RecordOfANamedList) {
  bind_data({" DATA P:(LONGNAME12,B) 1 2 3 4"});
  ASSERT_EQ(read("p"), 1);
  EXPECT_EQ(d.observation_count, 2);
  EXPECT_EQ(d.first_observation, 1);
  EXPECT_EQ(d.last_observation, 2);
  EXPECT_EQ(d.active_count, 2);
  EXPECT_EQ(d.active_list[0], 0);
  EXPECT_EQ(d.active_list[1], 1);
  EXPECT_EQ(d.type_string_length, 4);
  EXPECT_STREQ(d.names[0], "LONGNAME");
  EXPECT_STREQ(d.names[1], "B       ");
  EXPECT_STREQ(d.type_strings[1], "8A- ");
  EXPECT_EQ(d.field_lengths[0], 8);
  EXPECT_EQ(d.field_positions, nullptr);
  double x = 0;
  // Values 1 2 are observation 1 and 3 4 observation 2, so variable 0 of observation 2 is 3.
  da::values_number_load(&d, 2, 0, &x);
  EXPECT_EQ(x, 3);
  for (auto [j, v] : {std::pair<int, int>{0, 0}, {3, 0}, {1, 2}, {1, -1}}) {
    da::values_number_load(&d, static_cast<std::int16_t>(j), static_cast<std::int16_t>(v), &x);
    EXPECT_EQ(x, MISSING_VALUE) << j << "," << v;
  }
  free(d.block);
  d.block = nullptr;

  // One variable is named by the data-set name as given.
  bind_data({" DATA SAMPLEDATA: 5"});
  ASSERT_EQ(read("sampledata"), 1);
  EXPECT_STREQ(d.names[0], "sampleda");
}

TEST_F(ValueList, ListEndsWithTheLineLimit) {
  bind_data({" DATA X: 1", " 2", " 3", " 4"}, {}, {{"edit_line_limit", 3}});
  ASSERT_EQ(read("X"), 1);
  EXPECT_EQ(values(), (std::vector<double>{1, 2, 3}));
}

TEST_F(ValueList, ReportsBadLists) {
  struct Case {
    std::vector<std::string> lines;
    const char* message;
  };
  const Case cases[] = {
      {{" DATA X:5"}, "\nError in DATA on line 1!"},
      {{" DATA X:,5"}, "\nError in DATA on line 1!"},
      {{" DATA P:(A,B 1 2"}, "\nError in DATA on line 1!"},
      {{" DATA P:(A,B) 1 2 3"}, "\n# of data values 3 not divisible by 2"},
  };
  for (const Case& c : cases) {
    bind_data(c.lines);
    // A refused list leaves the active name as it was, while a good one clears it.
    set_active_name("OLD");
    EXPECT_EQ(read("X"), -1) << c.message;
    EXPECT_STREQ(rt::message_buffer, c.message);
    EXPECT_EQ(keys_left(), 0) << c.message;
    EXPECT_EQ(active_name(), "OLD");
  }
}

TEST_F(ValueList, CountsAndSizesDoNotWrapAt16Bits) {
  // 68001 values: in 16 bits they would be 2465, a list that fits.
  std::string row;
  for (int i = 0; i < 40; ++i) row += " 1";
  std::vector<std::string> lines = {" DATA P:(A,B)"};
  for (int i = 0; i < 1700; ++i) lines.push_back(row);
  lines.push_back(" 1");
  bind_data(lines, {}, {}, 1800);
  EXPECT_EQ(read("P"), -1);
  EXPECT_STREQ(rt::message_buffer, "\n# of data values 68001 not divisible by 2");

  // Now 68002 values divide by 2 and the size decides: at 8 bytes each they need 544016 bytes,
  // which 16 bits would show as 19728, a size that looks small enough.
  lines.back() = " 1 1";
  bind_data(lines, {}, {}, 1800);
  EXPECT_EQ(read("P"), -1);
  EXPECT_STREQ(rt::message_buffer, "\nNot enough memory!");
  EXPECT_EQ(d.block, nullptr);
}

}  // namespace
