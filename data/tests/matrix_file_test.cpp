/*
 * Writes matrix files to the host directory, opens them and compares the filled record and the
 * values and labels read back. Content mostly starts from one sample of three rows and two
 * columns, altered through its spec, its header or its raw bytes before put stores it. An open
 * fills the fixture's d, and number and label read through it, so the open must come first. Where
 * a report waits for a key, answer queues one beforehand and keys_left of 0 shows that it was
 * consumed.
 */
#include "data/matrix_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/data_set_open.h"
#include "data_fixture.h"

namespace {

using da_test::matrix_file_bytes;

// The odd entries have a use: the blanks in ' A B' must vanish from the variable name, ROW1 is a
// label without a numeric value beside two that have one, and 1e306 must come back from the file
// unchanged.
da_test::MatrixFileSpec sample() {
  da_test::MatrixFileSpec s;
  s.columns = {"HEIGHT", " A B"};
  s.row_labels = {"ROW1", "12", "-3.5"};
  s.rows = {{1.5, 2.5}, {3.5, -4.5}, {5.5, 1e306}};
  return s;
}

struct MatrixFile : da_test::DataSetFixture {
  void put(const std::string& name, const std::string& bytes) {
    ASSERT_TRUE(da_test::file_write(host_file(name), bytes));
  }
  double number(std::int32_t j, std::int16_t v) {
    double x = 0;
    da::matrix_number_load(&d, j, v, &x);
    return x;
  }
  std::string label(std::int32_t j) {
    char text[9] = "stale";
    EXPECT_EQ(da::matrix_case_load(&d, j, 0, text), 1);
    return text;
  }
};

TEST_F(MatrixFile, ReadsColumnsAsVariablesAndRowLabelsAsCase) {
  bind_data();
  put("M.MAT", matrix_file_bytes(sample()));
  set_active_name("OLD");
  ASSERT_EQ(da::data_set_open_read("m.mat", &d), 1);
  EXPECT_EQ(d.kind, da::DATA_KIND_MATRIX);
  // CASE is put in front of the two columns, so matrix column k, counted from 1, is variable k,
  // and index 0 is the row label. The active list leaves CASE out and therefore starts at 1.
  EXPECT_EQ(d.variable_count, 3);
  EXPECT_EQ(d.observation_count, 3);
  EXPECT_EQ(d.first_observation, 1);
  EXPECT_EQ(d.last_observation, 3);
  EXPECT_EQ(d.type_string_length, 4);
  EXPECT_STREQ(d.names[0], "CASE    ");
  EXPECT_STREQ(d.names[1], "HEIGHT  ");
  EXPECT_STREQ(d.names[2], "AB      ");
  EXPECT_STREQ(d.type_strings[0], "SA--");
  EXPECT_STREQ(d.type_strings[1], "8A- ");
  EXPECT_EQ(d.field_lengths[2], 8);
  ASSERT_EQ(d.active_count, 2);
  EXPECT_EQ(d.active_list[0], 1);
  EXPECT_EQ(d.active_list[1], 2);
  EXPECT_EQ(active_name(), "");

  EXPECT_EQ(number(1, 1), 1.5);
  EXPECT_EQ(number(2, 2), -4.5);
  EXPECT_EQ(number(3, 2), 1e306);
  EXPECT_EQ(number(1, 0), 0);  // ROW1 is no number
  // A numeric load of CASE converts the label text: '12' gives 12, while a label that is no number
  // gives 0 and not the missing value.
  EXPECT_EQ(number(2, 0), 12);
  EXPECT_EQ(number(3, 0), -3.5);
  EXPECT_EQ(label(1), "ROW1    ");
  char text[256];
  EXPECT_EQ(da::data_alpha_load(&d, 3, 0, text), 1);
  EXPECT_STREQ(text, "-3.5    ");
  answer();
  EXPECT_EQ(da::data_alpha_load(&d, 1, 1, text), -1);
  EXPECT_STREQ(rt::message_buffer, "\nOnly CASE to be used as string variable!");
  EXPECT_EQ(keys_left(), 0);
}

TEST_F(MatrixFile, WideLabelSlotsAndTextRecordsPlaceTheRows) {
  bind_data();
  da_test::MatrixFileSpec s = sample();
  // Both settings move the rows from their place in the sample; a reader that assumed no text
  // records or 8-character slots would return other bytes for row 2 and label 3.
  s.text_records = 2;
  s.label_width = 12;
  s.columns = {"LONGLABEL123", "B"};
  put("W.M", matrix_file_bytes(s));
  rt::host_text_store(rt::host.data_path, pc::kDataPathSize, "C:\\NOWHERE\\");
  ASSERT_EQ(da::data_set_open_read("C:W.M", &d), 1);  // a drive: no data path
  EXPECT_STREQ(d.names[1], "LONGLABE");
  EXPECT_STREQ(d.names[2], "B       ");
  EXPECT_EQ(number(2, 1), 3.5);
  EXPECT_EQ(label(3), "-3.5    ");
}

TEST_F(MatrixFile, RowsBeyond32767AreReadFromTheirPlace) {
  bind_data();
  da_test::MatrixFileSpec s;
  s.columns = {"X"};
  for (int j = 1; j <= 40000; ++j) {
    s.row_labels.push_back("R" + std::to_string(j));
    s.rows.push_back({static_cast<double>(j) / 2});
  }
  put("BIG.M", matrix_file_bytes(s));
  ASSERT_EQ(da::data_set_open_read("BIG.M", &d), 1);
  EXPECT_EQ(d.observation_count, 40000);
  // Halves are exact in a double, so equality can be tested; row 457 gives 228.5. Rows 32767 to
  // 32769 straddle the largest signed 16-bit number, where a narrow row index would turn negative.
  for (std::int32_t j : {1, 457, 32767, 32768, 32769, 40000}) {
    EXPECT_EQ(number(j, 1), j / 2.0) << j;
    EXPECT_EQ(label(j), ("R" + std::to_string(j) + "        ").substr(0, 8)) << j;
  }
}

TEST_F(MatrixFile, ReadsPastTheEndGiveMissingValuesAndBlankLabels) {
  bind_data();
  std::string bytes = matrix_file_bytes(sample());
  bytes.resize(bytes.size() - 8 - 16 - 4);  // row 3 and half of row 2's last value gone
  put("CUT.M", bytes);
  ASSERT_EQ(da::data_set_open_read("CUT.M", &d), 1);
  // Row 3 begins at the end of the file: the matrix has two rows.
  EXPECT_EQ(d.observation_count, 2);
  EXPECT_EQ(number(2, 1), 3.5);
  // Four of the eight bytes are left, and such a partial value reads as missing, although row 2
  // itself still counts as an observation.
  EXPECT_EQ(number(2, 2), da::MISSING_VALUE);
  EXPECT_EQ(number(3, 1), da::MISSING_VALUE);
  EXPECT_EQ(number(3, 0), da::MISSING_VALUE);
  EXPECT_EQ(label(3), "        ");
  // Rows and variables outside the matrix.
  EXPECT_EQ(number(0, 1), da::MISSING_VALUE);
  EXPECT_EQ(number(4, 1), da::MISSING_VALUE);
  EXPECT_EQ(number(1, 3), da::MISSING_VALUE);
  EXPECT_EQ(number(1, -1), da::MISSING_VALUE);
  EXPECT_EQ(label(0), "        ");
}

TEST_F(MatrixFile, AHeaderClaimingMoreRowsThanTheFileHoldsGetsTheRowsThereAre) {
  bind_data();
  // A row takes 24 bytes, 8 for the label and 2 * 8 for the values. 80000000 rows would thus make
  // 1920000000 bytes, below 2^31, so this header passes the size limit and the count is then cut
  // to what the file holds.
  for (const char* header : {"MATRIX77D 80000000 2 0 8 8 0", "MATRIX77D 7 2 0 8 8 0"}) {
    da_test::MatrixFileSpec s = sample();
    s.header = header;
    put("MANY.M", matrix_file_bytes(s));
    ASSERT_EQ(da::data_set_open_read("MANY.M", &d), 1) << header;
    EXPECT_EQ(d.observation_count, 3) << header;
    EXPECT_EQ(d.last_observation, 3) << header;
    EXPECT_EQ(number(3, 2), 1e306) << header;
    da::data_set_close(&d);
  }
}

TEST_F(MatrixFile, RefusesUnsuitableHeaders) {
  bind_data();
  struct Case {
    const char* why;
    std::string bytes;
  };
  const std::string good = matrix_file_bytes(sample());
  auto with_header = [&](const std::string& h) {
    da_test::MatrixFileSpec s = sample();
    s.header = h;
    return matrix_file_bytes(s);
  };
  const Case cases[] = {
      {"type 1", with_header("MATRIX77D 3 2 0 8 8 1")},
      {"row labels of 6", with_header("MATRIX77D 3 2 0 6 8 0")},
      {"six words", with_header("MATRIX77D 3 2 0 8 8")},
      {"no magic", with_header("MATRIX77 3 2 0 8 8 0")},
      {"lower-case magic", with_header("matrix77d 3 2 0 8 8 0")},
      {"short header", good.substr(0, 100)},
      {"negative rows", with_header("MATRIX77D -3 2 0 8 8 0")},
      {"negative columns", with_header("MATRIX77D 3 -2 0 8 8 0")},
      {"negative records", with_header("MATRIX77D 3 2 -1 8 8 0")},
      {"labels of 7", with_header("MATRIX77D 3 2 0 8 7 0")},
      {"too many columns", with_header("MATRIX77D 3 3000 0 8 8 0")},
      {"huge columns", with_header("MATRIX77D 3 99999999999 0 8 8 0")},
      {"rows past 2 GiB", with_header("MATRIX77D 2147483647 2 0 8 8 0")},
      {"records past 2 GiB", with_header("MATRIX77D 3 2 99999999 8 8 0")},
      {"2^31 - 1 records", with_header("MATRIX77D 3 2 2147483647 8 8 0")},
      {"labels past 2 GiB", with_header("MATRIX77D 3 2 0 8 2147483647 0")},
  };
  for (const Case& c : cases) {
    put("BAD.M", c.bytes);
    answer();
    // A new record for every case, so that the null block checked below belongs to this refusal:
    // nothing is left for the caller to free.
    da::DATA_SET bad;
    EXPECT_EQ(da::data_set_from_matrix("BAD.M", &bad), -1) << c.why;
    EXPECT_STREQ(rt::message_buffer, "\nC:\\BAD.M is not a (suitable) matrix file!") << c.why;
    EXPECT_EQ(keys_left(), 0) << c.why;
    EXPECT_EQ(bad.block, nullptr) << c.why;
    pc::kbd_reset();
  }
  // The words padded with blanks to 128 bytes open, and so do words that
  // end in a NUL, or are separated by commas.
  const std::string headers[] = {"MATRIX77D 3 2 0 8 8 0", std::string("MATRIX77D 3 2 0 8 8 0\0", 22),
                                 "MATRIX77D,3,2,0,8,8,0", "MATRIX77D 3 2 0 8 8 0" + std::string(106, ' ') + "X"};
  // The second header states its length, 21 characters and the NUL, because a plain literal would
  // end before the NUL. In the last, 21 + 106 characters put the X at byte 128, where an extra
  // word does no harm.
  for (const std::string& h : headers) {
    put("OK.M", with_header(h));
    ASSERT_EQ(da::data_set_from_matrix("OK.M", &d), 1) << h;
    EXPECT_EQ(number(3, 2), 1e306) << h;
    da::data_set_close(&d);
  }
}

TEST_F(MatrixFile, MissingFileAndOverlongNames) {
  bind_data({" CMD"}, {}, {{"kelmo_mode", 2}});
  answer();
  EXPECT_EQ(da::data_set_open_read("NONE.M", &d), -1);
  EXPECT_STREQ(rt::message_buffer, "\nMatrix file C:\\NONE.M not found!");
  EXPECT_EQ(keys_left(), 0);  // shown and waited for also in playback
  // A name that does not fit the path is not cut into another file's name.
  put("X.M", matrix_file_bytes(sample()));
  const std::string name = "X.M" + std::string(300, 'Q');
  answer();
  EXPECT_EQ(da::data_set_from_matrix(name.c_str(), &d), -1);
  // The start is enough to identify the name; the check after it makes sure that a message with a
  // name of 303 characters still ends inside its buffer.
  EXPECT_EQ(std::string(rt::message_buffer).substr(0, 22), "\nMatrix file C:\\X.MQQQ");
  EXPECT_LT(std::strlen(rt::message_buffer), sizeof rt::message_buffer);
}

}  // namespace
