#include "data/data_set_open.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "data/conditions.h"
#include "data_fixture.h"
#include "runtime/specs.h"

namespace {

using da_test::DataFileSpec;
using da_test::missing;
using da_test::num;
using da_test::text;

// Ten observations of X = 1..10 and a text T.
DataFileSpec ten() {
  DataFileSpec s;
  // The second character of a type string is the activation letter: X and T carry A and OFF
  // carries '-', so two of the three variables start active. T is four characters wide, so "t7"
  // comes back from the file as "t7  ".
  s.variables = {{"X", "8A- ", 0, ""}, {"T", "SA- ", 4, ""}, {"OFF", "8-- ", 0, ""}};
  for (int j = 1; j <= 10; ++j) s.rows.push_back({num(j), text("t" + std::to_string(j)), num(0)});
  return s;
}

// A matrix file of one column, two rows.
std::string matrix() { return da_test::matrix_file_bytes({"COL"}, {"ROW1", "ROW2"}, {{10}, {20}}); }

struct DataSetOpen : da_test::DataFixture {
  da::DATA_SET d;
  // The data set is closed before the base fixture closes the DOS files and removes the folder.
  // This also runs for tests that never open d or have closed it themselves, so closing an empty
  // record must do nothing.
  void TearDown() override {
    da::data_set_close(&d);
    da_test::DataFixture::TearDown();
  }
  std::int16_t open(const char* name) {
    // A failing open shows a report and waits for a key, so one is queued in advance. The reset
    // after the call drops it when nothing waited, and the next key count starts from zero.
    answer();
    const std::int16_t r = da::data_set_open_read(name, &d);
    pc::kbd_reset();
    return r;
  }
  bool screen_shows(const std::string& text) const {
    // Rows are searched one at a time, so a text broken over two rows is not found.
    for (int r = 1; r <= 25; ++r) {
      if (screen_row(r).find(text) != std::string::npos) return true;
    }
    return false;
  }
  double number(std::int32_t j, std::int16_t v) {
    double x = -1;
    // The load must return 1 even where the value is missing: a missing number is a result and not
    // a failure. The preset -1 shows up if x was never stored.
    EXPECT_EQ(da::data_number_load(&d, j, v, &x), 1);
    return x;
  }
};

TEST_F(DataSetOpen, ChoosesTheSourceByNameAndEditField) {
  struct Case {
    std::vector<std::string> lines;
    const char* name;
    std::int16_t kind;
    std::int16_t limit;  // edit_line_limit, 0: all lines
  };
  // SALES.DSF exists in each case, so a DATA line that does not match falls through to the file.
  // The word DATA must be in capitals, while the data name matches in either case: "DATA sales"
  // serves "Sales", but "data SALES" is passed over. The name must also match whole and stand on
  // the same line as DATA.
  const Case cases[] = {
      {{" CMD", " DATA SALES", " X Y", " 1 2"}, "SALES", da::DATA_KIND_TABLE, 0},
      {{" CMD", " DATA sales", " X Y", " 1 2"}, "Sales", da::DATA_KIND_TABLE, 0},
      {{" CMD", " DATA SALESX", " X Y", " 1 2"}, "SALES", da::DATA_KIND_FILE, 0},
      {{" CMD", " DATA SALES: 1 2 3"}, "SALES", da::DATA_KIND_VALUES, 0},
      {{" CMD", " DATA SALES:(A,B) 1 2"}, "sales", da::DATA_KIND_VALUES, 0},
      {{" CMD", " data SALES", " X Y", " 1 2"}, "SALES", da::DATA_KIND_FILE, 0},
      {{" CMD", " DATA", " SALES"}, "SALES", da::DATA_KIND_FILE, 0},
      // Only lines up to the edit line limit are searched.
      {{" CMD", " ", " DATA SALES", " X Y", " 1 2"}, "SALES", da::DATA_KIND_FILE, 2},
      {{" CMD", " ", " DATA SALES", " X Y", " 1 2"}, "SALES", da::DATA_KIND_TABLE, 3},
      // Every name holding .M is a matrix file, whatever the edit field says.
      {{" CMD", " DATA M.MAT", " X Y", " 1 2"}, "m.mat", da::DATA_KIND_MATRIX, 0},
      // The first matching DATA line decides.
      {{" CMD", " DATA SALES: 5 6", " DATA SALES", " X Y", " 1 2"}, "SALES", da::DATA_KIND_VALUES, 0},
  };
  for (const Case& c : cases) {
    std::map<std::string, int> values;
    if (c.limit) values["edit_line_limit"] = c.limit;
    bind_data(c.lines, {}, values);
    write("SALES.DSF", ten());
    ASSERT_TRUE(da_test::file_write(host_file("M.MAT"), matrix()));
    // A stale name makes the change visible: opening a file replaces it with the file's name, and
    // the other sources empty it.
    set_active_name("OLD");
    EXPECT_EQ(open(c.name), 1) << c.lines[1] << " / " << c.name;
    EXPECT_EQ(d.kind, c.kind) << c.lines[1] << " / " << c.name;
    EXPECT_EQ(active_name(), c.kind == da::DATA_KIND_FILE ? "SALES" : "") << c.lines[1];
    da::data_set_close(&d);
  }
}

// A failed opening of any source leaves the record as empty as it found it,
// so that closing it, as a caller may, does nothing.
TEST_F(DataSetOpen, AFailedOpenLeavesTheRecordEmpty) {
  struct Case {
    std::vector<std::string> lines;
    const char* name;
  };
  const Case cases[] = {
      {{" CMD"}, "NONE"},                       // no such data file
      {{" CMD"}, "TEXT"},                       // not a data file
      {{" CMD", " DATA S IN NONE"}, "S"},       // DATA ... IN a missing file
      {{" CMD", " DATA T,4"}, "T"},             // an incomplete DATA table
      {{" CMD", " DATA T"}, "T"},               // a table without labels
      {{" CMD", " DATA V:(A,B) 1 2 3"}, "V"},   // values that are no whole observations
      {{" CMD", " DATA V:(A,B 1 2"}, "V"},      // names not closed
      {{" CMD"}, "NONE.M"},                     // no matrix file
      {{" CMD"}, "TEXT.M"},                     // not a matrix file
  };
  for (const Case& c : cases) {
    bind_data(c.lines);
    ASSERT_TRUE(da_test::file_write(host_file("TEXT.DSF"), "just some text\n"));
    ASSERT_TRUE(da_test::file_write(host_file("TEXT.M"), "just some text\n"));
    EXPECT_EQ(open(c.name), -1) << c.name;
    EXPECT_EQ(d.kind, 0) << c.name;
    EXPECT_EQ(d.block, nullptr) << c.name;
    EXPECT_EQ(d.variable_count, 0) << c.name;
    EXPECT_EQ(d.observation_count, 0) << c.name;
    EXPECT_EQ(d.active_list, nullptr) << c.name;
    EXPECT_EQ(d.names, nullptr) << c.name;
    EXPECT_EQ(d.file.stream, nullptr) << c.name;
    EXPECT_EQ(d.file.names, nullptr) << c.name;
    EXPECT_EQ(d.table.block, nullptr) << c.name;
    EXPECT_EQ(d.table.observation_count, 0) << c.name;
    da::data_set_close(&d);
    da::data_set_close(&d);
  }
}

TEST_F(DataSetOpen, StarStandsForTheActiveDataName) {
  bind_data({" CMD", " DATA SALES", " X Y", " 1 2"});
  set_active_name("sales");
  ASSERT_EQ(open("*"), 1);
  EXPECT_EQ(d.kind, da::DATA_KIND_TABLE);
  da::data_set_close(&d);
  write("OTHER.DSF", ten());
  set_active_name("OTHER");
  // No DATA line is called OTHER, so the star leads on to the file, which leaves its name active.
  ASSERT_EQ(open("*"), 1);
  EXPECT_EQ(d.kind, da::DATA_KIND_FILE);
  EXPECT_EQ(active_name(), "OTHER");
}

TEST_F(DataSetOpen, TablesAndFilesStartWithTheirActiveVariables) {
  // The numbers after T are the first and last data line, the label line and the mask line. The
  // mask word "--" leaves B inactive, so the active list holds the indexes 0 and 2.
  bind_data({" CMD", " DATA T,4,5,3,6", " A B C", " 11 22 33", " 44 55 66", " AA -- WW"});
  ASSERT_EQ(open("T"), 1);
  EXPECT_EQ(d.variable_count, 3);
  EXPECT_EQ(d.observation_count, 2);
  ASSERT_EQ(d.active_count, 2);
  EXPECT_EQ(d.active_list[0], 0);
  EXPECT_EQ(d.active_list[1], 2);
  EXPECT_EQ(number(2, 2), 66);
  char t[256];
  EXPECT_EQ(da::data_alpha_load(&d, 1, 1, t), 1);
  EXPECT_STREQ(t, "22");
  da::data_set_close(&d);

  write("F.DSF", ten());
  ASSERT_EQ(open("F"), 1);
  EXPECT_EQ(d.type_string_length, 4);
  ASSERT_EQ(d.active_count, 2);
  EXPECT_EQ(d.active_list[1], 1);
  EXPECT_EQ(number(7, 0), 7);
  EXPECT_EQ(da::data_alpha_load(&d, 7, 1, t), 1);
  EXPECT_STREQ(t, "t7  ");
}

TEST_F(DataSetOpen, InRangesOfAFile) {
  struct Case {
    const char* line;
    std::int32_t first, last;
  };
  // F has ten observations, so END-1 is 9. A first bound below 1 becomes 1, and a last bound past
  // the end becomes 10. A last bound below the first is replaced by the end, so 3,2 gives 3 to 10.
  // A first bound past the end is kept, so 200 gives the empty range 200 to 10.
  const Case cases[] = {
      {" DATA S IN F", 1, 10},        {" DATA S IN F,2,3", 2, 3},      {" DATA S IN F 2 3", 2, 3},
      {" DATA S IN F,END-1", 9, 10},  {" DATA S IN F,end-1,END", 9, 10}, {" DATA S IN F,0,99", 1, 10},
      {" DATA S IN F,3,2", 3, 10},    {" DATA S IN F,200", 200, 10},    {" DATA S IN F,2,END-5", 2, 5},
      {" DATA S IN F,-4,END+5", 1, 10}, {" DATA S IN F,99999999999", INT32_MAX, 10},
  };
  for (const Case& c : cases) {
    bind_data({" CMD", c.line});
    write("F.DSF", ten());
    ASSERT_EQ(open("S"), 1) << c.line;
    EXPECT_EQ(d.kind, da::DATA_KIND_FILE);
    EXPECT_EQ(d.first_observation, c.first) << c.line;
    EXPECT_EQ(d.last_observation, c.last) << c.line;
    EXPECT_EQ(active_name(), "F") << c.line;
    da::data_set_close(&d);
  }
  // "in" is no IN: a DATA table, here an incomplete one.
  bind_data({" CMD", " DATA S in F"});
  EXPECT_EQ(open("S"), -1);
  EXPECT_STREQ(rt::message_buffer, "\nIncomplete DATA definition!");
  // A missing file is the file's report.
  bind_data({" CMD", " DATA S IN NOFILE"});
  EXPECT_EQ(open("S"), -1);
  EXPECT_STREQ(rt::message_buffer, "\nCannot open Melta data file C:\\NOFILE.DSF!");
}

TEST_F(DataSetOpen, ObservationBounds) {
  struct Case {
    const char* word;
    std::int32_t n, bound;
  };
  // The parser does not clamp to the data: -3 stays -3 here, and opening raises such a bound to 1.
  // Digits directly after END are ignored, a word without a number gives 0, and sums that leave 32
  // bits stop at the nearest limit instead of wrapping.
  const Case cases[] = {
      {"END", 100, 100},     {"END5", 100, 100},       {"END-5", 100, 95},   {"end+5", 100, 105},
      {"EnD-5", 100, 95},    {"7", 100, 7},            {"-3", 100, -3},      {"x", 100, 0},
      {"", 100, 0},          {"12abc", 100, 12},       {"99999999999", 1, INT32_MAX},
      {"END+99999999999", 100, INT32_MAX}, {"END-99999999999", -100, INT32_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(da::obs_bound_parse(c.word, c.n), c.bound) << c.word;
}

TEST_F(DataSetOpen, LoadsOutsideTheDataSetAreMissing) {
  bind_data({" CMD", " DATA V:(A,B) 1 2 3 4", " ", " DATA T", " A", " 7"});
  ASSERT_EQ(open("V"), 1);
  EXPECT_EQ(number(2, 1), 4);
  // V holds two observations of A and B, so observation 3 and variable 2 are the first ones
  // outside. 65537 would become 1 if cut to 16 bits and would then wrongly return the first value.
  for (auto [j, v] : {std::pair{0, 0}, {3, 0}, {65537, 0}, {1, 2}, {1, -1}}) {
    EXPECT_EQ(number(j, static_cast<std::int16_t>(v)), da::MISSING_VALUE) << j << "," << v;
  }
  char t[256] = "stale";
  rt::host.space_break_enabled = 0;  // the key stays where it is
  answer();
  EXPECT_EQ(da::data_alpha_load(&d, 1, 0, t), -1);
  EXPECT_STREQ(t, "");
  EXPECT_TRUE(screen_shows("data_alpha_load not in samples!"));
  EXPECT_EQ(keys_left(), 1);  // no key awaited
  pc::kbd_reset();
  da::data_set_close(&d);

  ASSERT_EQ(open("T"), 1);
  EXPECT_EQ(number(1, 0), 7);
  EXPECT_EQ(number(65537, 0), da::MISSING_VALUE);  // not observation 1 again
  EXPECT_EQ(number(1, 1), da::MISSING_VALUE);
}

// Runs of values are loaded only where every observation counts and no
// load shows anything: from a data file without conditions.
TEST_F(DataSetOpen, RunsLoadFromADataFileWithoutConditions) {
  bind_data({" CMD IND=X,2,3", " DATA T", " A", " 7"});
  write("TEN.DSF", ten());
  ASSERT_EQ(open("TEN"), 1);
  double run[12];
  // Index 0 is a number, 1 a text and 3 a variable past the last. The run of nine from observation
  // 3 reaches 11, and it must agree with single loads in each place.
  for (std::int16_t v : {0, 1, 3}) {
    // Observation 11 lies past the file's end.
    ASSERT_EQ(da::data_run_load(&d, 3, 9, v, run), 9);
    for (std::int32_t i = 0; i < 9; ++i) EXPECT_EQ(run[i], number(3 + i, v)) << v << " " << 3 + i;
  }
  EXPECT_EQ(run[0], da::MISSING_VALUE);  // the variable the file does not have
  EXPECT_EQ(da::data_run_load(&d, 3, 0, 0, run), 0);

  // The IND specification has to be collected from the command line before the conditions can be
  // set up from it.
  rt::specs_collect(1);
  ASSERT_EQ(da::obs_conditions_init(&d), 1);
  run[0] = -1;
  EXPECT_EQ(da::data_run_load(&d, 1, 5, 0, run), 0);
  // A refused run returns 0 and leaves the buffer untouched, so a caller can fall back to single
  // loads.
  EXPECT_EQ(run[0], -1);
  da::data_set_close(&d);
  ASSERT_EQ(open("T"), 1);
  // Closing has dropped the conditions, so here the table itself is what rules out a run.
  EXPECT_EQ(da::data_run_load(&d, 1, 1, 0, run), 0);
  EXPECT_EQ(run[0], -1);
}

// Columns of several variables come a read of the records at a time, with
// or without conditions, and give what loads one by one give; other data
// sets load none.
TEST_F(DataSetOpen, ColumnsLoadFromADataFileWhateverTheConditions) {
  bind_data({" CMD IND=X,2,3", " DATA T", " A", " 7"});
  DataFileSpec many;
  many.variables = {{"X", "8A- ", 0, ""}, {"T", "SA- ", 4, ""}, {"B", "2A- ", 0, ""}};
  constexpr std::int32_t n = 7000;  // several blocks of records
  for (int j = 1; j <= n; ++j)
    many.rows.push_back({j % 9 == 0 ? missing() : num(j * 0.5), text(std::to_string(j % 77)), num(j % 300)});
  write("MANY.DSF", many);
  ASSERT_EQ(open("MANY"), 1);
  rt::specs_collect(1);
  ASSERT_EQ(da::obs_conditions_init(&d), 1);
  const std::int16_t vars[] = {2, 0, 5, 1};  // 5: a variable the file does not have
  std::vector<double> columns[4];
  for (auto& c : columns) c.assign(n + 10, -12345);
  for (std::int32_t first = 1; first <= n + 5;) {
    double* x[4] = {columns[0].data() + first, columns[1].data() + first, columns[2].data() + first,
                    columns[3].data() + first};
    const std::int32_t count = std::min(3000, n + 6 - first);
    const std::int32_t got = da::data_columns_load(&d, first, count, vars, 4, x);
    ASSERT_GE(got, 1);
    ASSERT_LE(got, count);
    first += got;
  }
  for (std::int32_t j = 1; j <= n + 5; ++j) {
    for (int k = 0; k < 4; ++k) ASSERT_EQ(columns[k][j], number(j, vars[k])) << j << " " << vars[k];
  }
  EXPECT_EQ(columns[0][n + 6], -12345);  // nothing beyond the count
  da::data_set_close(&d);
  ASSERT_EQ(open("T"), 1);
  double* x[1] = {columns[0].data()};
  EXPECT_EQ(da::data_columns_load(&d, 1, 1, vars, 1, x), 0);
}

TEST_F(DataSetOpen, CloseReleasesTheConditionsAndEmptiesTheRecord) {
  // IND names the list's one variable, called as the data set.
  bind_data({" CMD IND=V,2,3", " DATA V: 1 2 3"});
  rt::specs_collect(1);
  ASSERT_EQ(open("V"), 1);
  ASSERT_EQ(da::obs_conditions_init(&d), 1);
  EXPECT_EQ(d.conditions.slot_count, 2);
  da::data_set_close(&d);
  EXPECT_EQ(d.conditions.slot_count, 0);
  EXPECT_EQ(d.conditions.variable, nullptr);
  EXPECT_EQ(d.block, nullptr);
  EXPECT_EQ(d.kind, 0);
  da::data_set_close(&d);  // twice is harmless
}

}  // namespace
