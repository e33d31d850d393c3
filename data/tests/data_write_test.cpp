// The value writers: numbers and texts into data files and DATA tables, and
// the refusals for protected fields, wrong types, tables without a mask line
// and data sets that cannot be written.
#include "data/data_write.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/data_set_open.h"
#include "data_fixture.h"

namespace {

using da_test::num;
using da_test::text;

struct DataWrite : da_test::DataSetFixture {
  // Binds (kelmo_mode from the argument) and opens data file F for update:
  // I2 '2', B1 '1', D8 '8', S3 'S' of 3, S8 'S' of 8, P a protected 'S'.
  void open_file(int kelmo_mode = 0) {
    bind_data({" CMD"}, {}, {{"kelmo_mode", kelmo_mode}});
    da_test::DataFileSpec spec;
    spec.variables = {{"I2", "2A- "}, {"B1", "1A- "}, {"D8", "8A- "},
                      {"S3", "SA- ", 3}, {"S8", "SA- ", 8}, {"P", "SAP ", 8}};
    spec.rows = {{num(1), num(1), num(1), text("old"), text("old"), text("old")},
                 {num(2), num(2), num(2), text("old"), text("old"), text("old")}};
    write("F.DSF", spec);
    ASSERT_EQ(da::data_set_open_update("F", &d), 1);
  }

  double number(std::int32_t j, std::int16_t v) {
    double x = 0;
    da::data_number_load(&d, j, v, &x);
    return x;
  }

  std::string alpha(std::int32_t j, std::int16_t v) {
    char t[256];
    da::data_alpha_load(&d, j, v, t);
    return t;
  }
};

TEST_F(DataWrite, NumbersIntoDataFileFields) {
  open_file();
  EXPECT_EQ(da::data_number_write(&d, 1, 0, 358), 1);
  EXPECT_EQ(number(1, 0), 358);
  // Beyond the missing limit: the type's missing code, read back as missing.
  EXPECT_EQ(da::data_number_write(&d, 1, 0, 1e306), 1);
  EXPECT_EQ(number(1, 0), da::MISSING_VALUE);
  EXPECT_EQ(da::data_number_write(&d, 1, 1, -1e304), 1);
  EXPECT_EQ(number(1, 1), da::MISSING_VALUE);
  // The limit itself is not replaced: a double field keeps it.
  EXPECT_EQ(da::data_number_write(&d, 2, 2, 1e303), 1);
  EXPECT_EQ(number(2, 2), 1e303);
  // Into a string field as its number text, blanks when it does not fit.
  EXPECT_EQ(da::data_number_write(&d, 1, 3, 358), 1);
  EXPECT_EQ(alpha(1, 3), "358");
  EXPECT_EQ(da::data_number_write(&d, 2, 3, 12345), 1);
  EXPECT_EQ(alpha(2, 3), "   ");
  EXPECT_EQ(da::data_number_write(&d, 1, 4, 1e306), 1);
  EXPECT_EQ(alpha(1, 4), "        ");
  // Observations outside the file and unknown variables: refused silently.
  for (std::int32_t j : {0, 3, -1}) EXPECT_EQ(da::data_number_write(&d, j, 0, 5), -1) << j;
  EXPECT_EQ(da::data_number_write(&d, 1, 6, 5), -1);
  EXPECT_EQ(da::data_alpha_write(&d, 3, 4, "x"), -1);
  EXPECT_EQ(number(2, 0), 2);
  EXPECT_EQ(keys_left(), 0);
}

TEST_F(DataWrite, TextsIntoDataFileFields) {
  open_file();
  EXPECT_EQ(da::data_alpha_write(&d, 1, 4, "ABCDEFGHIJ"), 1);
  EXPECT_EQ(alpha(1, 4), "ABCDEFGH");
  EXPECT_EQ(da::data_alpha_write(&d, 2, 4, "abc"), 1);
  EXPECT_EQ(alpha(2, 4), "abc     ");
  // A text into a numeric field: the field report and one key.
  answer();
  EXPECT_EQ(da::data_alpha_write(&d, 1, 0, "12"), -1);
  EXPECT_EQ(keys_left(), 0);
  EXPECT_NE(screen_text().find("Field I2       is not a string field!"), std::string::npos) << screen_text();
  EXPECT_EQ(number(1, 0), 1);
  // A protected field.
  answer();
  EXPECT_EQ(da::data_alpha_write(&d, 1, 5, "new"), -1);
  EXPECT_EQ(keys_left(), 0);
  EXPECT_NE(screen_text().find("Field P        is protected!"), std::string::npos);
  EXPECT_EQ(alpha(1, 5), "old     ");
}

TEST_F(DataWrite, KelmoPlaybackLeavesErrorTagsAndWaitsForNoKey) {
  open_file(2);
  EXPECT_EQ(da::data_number_write(&d, 1, 5, 7), -1);
  EXPECT_EQ(kelmo_memory(), da_test::tag(4, "DATA SAVE", "Field P        is protected!"));
  EXPECT_EQ(da::data_alpha_write(&d, 2, 2, "x"), -1);
  EXPECT_EQ(kelmo_memory(), da_test::tag(4, "DATA SAVE", "Field D8       is not a string field!"));
  EXPECT_EQ(alpha(1, 5), "old     ");
}

// A DATA table with a mask line: the fields' columns and widths.
const std::vector<std::string> kTable = {
    " CMD",
    " DATA T,5,6,4,3",
    " AAAAA AAA",
    " X     NAME",
    "    12 abc",
    "    34 def",
    " after the table",
};

TEST_F(DataWrite, DataTableFieldsByTheMaskLine) {
  bind_data(kTable);
  ASSERT_EQ(da::data_set_open_update("T", &d), 1);
  EXPECT_EQ(da::data_number_write(&d, 1, 0, 42), 1);
  EXPECT_EQ(line(5), "    42 abc");
  // Too wide for the mask word, or at the limit: blanks and a '-'.
  EXPECT_EQ(da::data_number_write(&d, 2, 0, 123456), 1);
  EXPECT_EQ(line(6), "     - def");
  EXPECT_EQ(da::data_number_write(&d, 1, 0, 1e303), 1);
  EXPECT_EQ(line(5), "     - abc");
  // A shorter text leaves nothing of the longer one; a longer one is cut.
  EXPECT_EQ(da::data_alpha_write(&d, 1, 1, "z"), 1);
  EXPECT_EQ(line(5), "     - z");
  EXPECT_EQ(da::data_alpha_write(&d, 2, 1, "uvwxyz"), 1);
  EXPECT_EQ(line(6), "     - uvw");
  // Only the table's own lines are written.
  EXPECT_EQ(da::data_table_text_write(&d.table, 3, 1, "no"), -1);
  EXPECT_EQ(da::data_table_text_write(&d.table, 0, 1, "no"), -1);
  EXPECT_EQ(line(7), " after the table");
  EXPECT_EQ(keys_left(), 0);
}

TEST_F(DataWrite, TablesWithoutMaskLineAndOtherSources) {
  bind_data({" CMD", " DATA T", " X Y", " 1 2", "", " DATA V: 1 2 3"});
  ASSERT_EQ(da::data_set_open_update("T", &d), 1);
  answer();
  EXPECT_EQ(da::data_alpha_write(&d, 1, 0, "9"), -1);
  EXPECT_EQ(keys_left(), 0);
  const std::string shown = screen_text();
  EXPECT_NE(shown.find("Cannot write to the data table!"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Mask line in DATA <name>,L1,L2,<label line>,<mask line> missing!"), std::string::npos);
  EXPECT_EQ(line(4), " 1 2");
  da::data_set_close(&d);
  // A value list cannot be written at all; the key is awaited in playback too.
  ASSERT_EQ(da::data_set_open_update("V", &d), 1);
  answer();
  EXPECT_EQ(da::data_number_write(&d, 1, 0, 5), -1);
  EXPECT_EQ(keys_left(), 0);
  EXPECT_NE(screen_text().find("Cannot write data!"), std::string::npos);
}

TEST_F(DataWrite, TableWithoutMaskLineInPlayback) {
  bind_data({" CMD", " DATA T", " X Y", " 1 2"}, {}, {{"kelmo_mode", 2}});
  ASSERT_EQ(da::data_set_open_update("T", &d), 1);
  EXPECT_EQ(da::data_number_write(&d, 1, 1, 5), -1);
  EXPECT_EQ(kelmo_memory(), da_test::tag(5, "DATA SAVE", "Cannot write to the data table!"));
  da::data_set_close(&d);
  bind_data({" CMD", " DATA V: 1 2 3"}, {}, {{"kelmo_mode", 2}});
  ASSERT_EQ(da::data_set_open_update("V", &d), 1);
  answer();
  EXPECT_EQ(da::data_alpha_write(&d, 1, 0, "x"), -1);
  EXPECT_EQ(keys_left(), 0);
}

}  // namespace
