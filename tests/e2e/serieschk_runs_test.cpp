// SERIESCHK on data files: without conditions the values are read a run at a
// time, with them observation by observation; both ways give the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/writer/data_file_writer.h"
#include "tests/e2e/harness.h"

namespace {

using e2e::run_melta;
using e2e::Scratch;
using e2e::screen_row;

constexpr int kObservations = 10000;  // records of 23 bytes: several blocks

// Variables of every numeric storage type with the same values k / 256 (k
// from a small generator; 'S' as text; '1' and '2' as k itself), each type's
// missing code now and then, a NaN double, and one '2' value of 300.
std::string series_file() {
  da_test::DataFileSpec spec;
  spec.variables = {{"D", "8A- "}, {"F", "4A- "}, {"I", "2A- "}, {"B", "1A- "}, {"S", "SA- ", 8}};
  unsigned state = 1;
  for (int j = 1; j <= kObservations; ++j) {
    state = state * 1103515245u + 12345u;
    const int k = static_cast<int>(state >> 16) % 255;
    const double x = k / 256.0;
    std::vector<da_test::Cell> row = {da_test::num(x), da_test::num(x), da_test::num(j == 7000 ? 300 : k),
                                      da_test::num(k), da_test::text(std::to_string(x))};
    if (j % 97 == 0) row = {da_test::missing(), da_test::missing(), da_test::missing(), da_test::missing(),
                            da_test::missing()};
    if (j % 331 == 0) row[0] = da_test::bytes(std::string("\x00\x00\x00\x00\x00\x00\xF8\x7F", 8));
    spec.rows.push_back(row);
  }
  return da_test::data_file_bytes(spec);
}

TEST(SerieschkRuns, ADataFileGivesTheSameReadInRunsAndObservationByObservation) {
  struct Case {
    const char* variable;
    std::string settings;  // for the integer types, grids that hold their values
    std::string typeahead;
    std::string keys;
    const char* count;  // the summary's N; null when the run ends at a key wait
  };
  const std::string integers = " FREQUENCIES=16,0,256 GAPTEST=0,128,10 POKER=5,8,0,256 COUPON=8,20,0,256";
  const Case cases[] = {
      {"D", "", "", "", "N=9867 "},
      {"F", "", "a", "", "N=9897 "},
      {"S", "", "ab", "", "N=9897 "},
      {"I", integers, "", "xyz", "N=9897 "},
      // The value 300 of observation 7000 is out of the frequency test's
      // range: the run ends at its key wait, the display on since the start.
      {"I", integers, "a", "", nullptr},
      {"B", integers, "", "", "N=9897 "},
  };
  const std::string file = series_file();
  for (const Case& c : cases) {
    // IND=ORDER,1,99999 accepts every observation, but is a condition to test.
    e2e::Run runs[2];
    std::string results[2];
    for (int way = 0; way < 2; ++way) {
      Scratch s;
      s.write("SERIES.DSF", file);
      const std::string command = std::string(" SERIESCHK SERIES,") + c.variable;
      const std::string settings = " PRIND=0" + c.settings + (way == 1 ? " IND=ORDER,1,99999" : "");
      std::vector<std::string> args = {"--results", "R.TXT", "--keys", c.keys};
      if (!c.typeahead.empty()) args.insert(args.end(), {"--typeahead", c.typeahead});
      runs[way] = run_melta(s, {command, settings}, args);
      ASSERT_EQ(runs[way].code, c.count ? 0 : 3) << c.variable << runs[way].err;
      if (c.count) results[way] = s.read("R.TXT");
    }
    if (c.count) {
      EXPECT_NE(results[0].find(c.count), std::string::npos) << c.variable << "\n" << results[0];
    } else {
      EXPECT_EQ(screen_row(runs[0].screen, 24), "Value 300 not in permitted range (0,256) in frequency test!");
      const std::string numbers = screen_row(runs[0].screen, 23);
      EXPECT_EQ(numbers.substr(numbers.size() - 9), "6999 7000") << numbers;
    }
    EXPECT_EQ(results[0], results[1]) << c.variable;
    // The screens and fields differ only in the settings line (line 2, on
    // screen row 3 of the editor's screen).
    for (int r = 1; r <= 25; ++r) {
      if (r == 3 && c.count) continue;
      EXPECT_EQ(screen_row(runs[0].screen, r), screen_row(runs[1].screen, r)) << c.variable << " row " << r;
    }
    for (int j = 3; j < 80; ++j) {
      EXPECT_EQ(e2e::field_line(runs[0].field, j), e2e::field_line(runs[1].field, j)) << c.variable << " line " << j;
    }
  }
}

}  // namespace
