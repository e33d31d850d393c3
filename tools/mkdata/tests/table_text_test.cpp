// Readable tables into data files and matrix files: the bytes a table gives
// are the bytes of the same file described by hand, and every fault of a
// table is refused with its line.
#include "tools/mkdata/table_text.h"

#include <gtest/gtest.h>

namespace {

using da_test::FileVariable;

// Runs both steps as mkdata does and returns the file's bytes. A refused table gives an empty
// string with the reason in err, so callers check err as well as the bytes.
std::string data_bytes(const std::string& table, std::string& err) {
  mkdata::Table t;
  da_test::DataFileSpec spec;
  if (!mkdata::table_split(table, t, err) || !mkdata::data_file_from_table(t, spec, err)) return {};
  return da_test::data_file_bytes(spec);
}

std::string matrix_bytes(const std::string& table, std::string& err) {
  mkdata::Table t;
  da_test::MatrixFileSpec spec;
  if (!mkdata::table_split(table, t, err) || !mkdata::matrix_file_from_table(t, spec, err)) return {};
  return da_test::matrix_file_bytes(spec);
}

TEST(MkdataTable, ADataFileAsDescribedByHand) {
  std::string err;
  // One table brings together a line ending in CR LF, a blank line, an indented comment between
  // rows, a quoted text, missing values of several types and an exponent.
  const std::string made = data_bytes(
      "# shops\n"
      "> Sales of two shops\r\n"
      "SHOP:S:6  REGION:S  MONTH:2  SALES:8A-R  STAFF:1W\n"
      "\n"
      "Baker     North   1        1520.5      3\n"
      "\"Ann Lé\"  -       2        -           -\n"
      "  # a comment between rows\n"
      "Cole      \"\"      12       -2.5e2      254\n",
      err);
  ASSERT_EQ(err, "");
  da_test::DataFileSpec spec;
  // Types are written out with their defaults here. REGION has no length in the table and gets 5
  // from North, its longest text; STAFF:1W is filled up to "1W- ".
  spec.variables = {FileVariable("SHOP", "SA- ", 6), FileVariable("REGION", "SA- ", 5), FileVariable("MONTH", "2A- "),
                    FileVariable("SALES", "8A-R"), FileVariable("STAFF", "1W- ")};
  // The é takes two bytes in the UTF-8 table and the single byte 0x82 in the file. The empty
  // quoted text must stay a text and not become missing, and 254 is the largest value type 1
  // takes.
  spec.rows = {{da_test::text("Baker"), da_test::text("North"), da_test::num(1), da_test::num(1520.5), da_test::num(3)},
               {da_test::text("Ann L\x82"), da_test::missing(), da_test::num(2), da_test::missing(), da_test::missing()},
               {da_test::text("Cole"), da_test::text(""), da_test::num(12), da_test::num(-250), da_test::num(254)}};
  spec.text_lines = {"Sales of two shops"};
  EXPECT_EQ(made, da_test::data_file_bytes(spec));
}

TEST(MkdataTable, AMatrixFileAsDescribedByHand) {
  std::string err;
  const std::string made = matrix_bytes("> Two generators\nA B\nR1 0.5 1\nR2 -3 2e3\n", err);
  ASSERT_EQ(err, "");
  da_test::MatrixFileSpec spec;
  spec.columns = {"A", "B"};
  spec.row_labels = {"R1", "R2"};
  spec.rows = {{0.5, 1}, {-3, 2000}};
  // The table's single > line must give one text record.
  spec.text_records = 1;
  spec.texts = {"Two generators"};
  EXPECT_EQ(made, da_test::matrix_file_bytes(spec));
  // The directory has .m in its name in both this check and the last one, so only the final
  // component can decide between them.
  EXPECT_TRUE(mkdata::names_matrix_file("dir.m/RNG.M"));
  EXPECT_TRUE(mkdata::names_matrix_file("x.mat"));
  EXPECT_FALSE(mkdata::names_matrix_file("dir.m/SALES.DSF"));
}

TEST(MkdataTable, FaultsAreRefusedWithTheirLine) {
  struct Case {
    bool matrix;
    // message is only a part of the expected reason; entries that begin with "line" also pin the
    // line number.
    std::string table, message;
  } cases[] = {
      {false, "# only a comment\n", "no header line"},
      {false, "A B\n1\n", "line 2: 1 values for 2 variables"},
      {false, "A:2\n1.5\n", "line 2: A (type 2) takes a whole number from -32768 to 32766, not 1.5"},
      {false, "A:1\n255\n", "line 2: A (type 1) takes a whole number from 0 to 254, not 255"},
      {false, "A:4\n1e38\n", "A (type 4) takes a number up to 1e37 in size"},
      {false, "A\nabc\n", "line 2: A is a numeric variable: 'abc' is not a number"},
      {false, "A\ninf\n", "'inf' is not a number"},
      {false, "A\n\"12\"\n", "'12' is not a number"},
      {false, "A:S:3\nabcd\n", "line 2: the text 'abcd' is longer than A's 3 characters"},
      {false, "A:S\n\"open\n", "line 2: the quote in column 1 is not closed"},
      {false, "A:X\n", "line 1: the type of A must be 1, 2, 4, 8 or S"},
      {false, "A:8A-R-\n", "the type of A must be"},
      {false, "A:8:5\n", "only a text variable (type S) takes a length: A"},
      {false, "A:S:0\n", "the length of A must be a whole number from 1 to 255"},
      {false, "ABCDEFGHI\n", "the name 'ABCDEFGHI' must have 1 to 8 characters"},
      {false, "A A\n", "the name A stands twice"},
      {false, "A\n\xE2\x82\xAC\n", "line 2: column 1: '\xE2\x82\xAC' (U+20AC) is not text the PC's code page 437 can hold"},
      {false, "A:S:255 B:S:255 " + [] {
         std::string more;
         // With A and B this makes 129 variables of 255 bytes, 32895 in all. One fewer would take
         // 32640 and still fit under the limit of 32767.
         for (int i = 0; i < 127; ++i) more += "C" + std::to_string(i) + ":S:255 ";
         return more;
       }() + "\n",
       "more than 32767"},
      {true, "A B\nR1 1\n", "line 2: a row is its label and 2 numbers, not 2 words"},
      {true, "A\nR1 -\n", "'-' is not a number (a matrix file has no missing values)"},
      {true, "A\nROWLABEL9 1\n", "the row label 'ROWLABEL9' is longer than 8 characters"},
      {true, "> " + std::string(129, 'x') + "\nA\n", "a matrix file's text line holds at most 128 characters"},
  };
  // The bytes must be empty as well as the reason right, so a fault that is reported but still
  // yields a file fails too. The table is printed to show which case it was.
  for (const Case& c : cases) {
    std::string err;
    const std::string bytes = c.matrix ? matrix_bytes(c.table, err) : data_bytes(c.table, err);
    EXPECT_EQ(bytes, "") << c.table;
    EXPECT_NE(err.find(c.message), std::string::npos) << c.table << "\n" << err;
  }
}

}  // namespace
