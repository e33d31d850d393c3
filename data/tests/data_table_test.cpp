/*
 * Reads DATA tables from the edit field and loads single cells as numbers or text. A definition is
 * either the two-word form, whose rows follow the labels up to an empty line, or a form that names
 * its data, label and mask lines. Tests bind the lines, read the table into d.table, and then load
 * cells by observation from 1 and variable from 0. Without a mask the cells are the words of a
 * line, and with one they are fixed columns.
 */
#include "data/data_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/data_set.h"
#include "data_fixture.h"
#include "runtime/edit_field.h"
#include "runtime/line_text.h"

namespace {

using da::MISSING_VALUE;

struct DataTable : da_test::DataFixture {
  da::DATA_SET d;
  // Some tests never read a table, and others have freed it or failed to read it, so freeing an
  // empty table must do nothing.
  void TearDown() override {
    da::data_table_free(&d.table);
    da_test::DataFixture::TearDown();
  }
  // Reads the table with the key of a report answered in advance.
  std::int16_t read(const char* name, std::int16_t line = 0) {
    // The keyboard is not reset afterwards, so a test can see from the keys left whether the
    // report waited.
    answer();
    const std::int16_t r = da::data_table_read(name, &d.table, line);
    return r;
  }
  double number(std::int16_t j, std::int16_t v, std::int16_t* result = nullptr) {
    // An odd preset value tells a load that stored nothing from one that stored a missing value.
    double x = -12345;
    answer();
    const std::int16_t r = da::data_table_number_load(&d, j, v, &x);
    if (result) *result = r;
    pc::kbd_reset();
    return x;
  }
  std::string text(std::int16_t j, std::int16_t v) {
    rt::LineText out = "junk";
    answer();
    da::data_table_text_load(&d, j, v, out);
    pc::kbd_reset();
    return out;
  }
};

TEST_F(DataTable, TwoWordFormRunsToTheFirstEmptyLine) {
  // A line whose text is blank is empty, whatever its control column holds.
  bind_data({" CMD", " DATA T", " X Y Z", " 1 2 3", " 4 - 6", " 7,8,9-", "L", " 10 11 12"});
  set_active_name("OLD");
  ASSERT_EQ(read("T"), 1);
  // Reading a table empties the active data name, as the data no longer come from a file.
  EXPECT_EQ(active_name(), "");
  EXPECT_EQ(d.table.variable_count, 3);
  EXPECT_EQ(d.table.observation_count, 3);
  EXPECT_EQ(d.table.first_data_line, 4);
  // A short label is padded with blanks to nine characters. Without a mask line the variables get
  // the activation letter A.
  EXPECT_STREQ(d.table.names[0], "X        ");
  EXPECT_STREQ(d.table.type_strings[2], "SA  ");
  EXPECT_EQ(d.table.field_lengths, nullptr);
  EXPECT_EQ(d.table.field_positions, nullptr);
  EXPECT_EQ(d.table.mask_words, nullptr);
  EXPECT_EQ(number(1, 0), 1);
  EXPECT_EQ(number(2, 1), MISSING_VALUE);
  EXPECT_EQ(number(3, 1), 8);
  // A number ending in '-' loads as missing, while the text of the same cell stays "9-".
  EXPECT_EQ(number(3, 2), MISSING_VALUE);
  EXPECT_EQ(text(3, 2), "9-");
  EXPECT_EQ(text(2, 1), "-");
}

TEST_F(DataTable, ShortRowsAreInvalidDataLines) {
  bind_data({" DATA T", " X Y Z", " 1 2", " "});
  ASSERT_EQ(read("T"), 1);
  std::int16_t r = 0;
  EXPECT_EQ(number(1, 1, &r), 2);
  EXPECT_EQ(r, 1);
  // The row has two words for three labels. The third cell returns -1 and reports the line, but
  // the cells before it still load.
  EXPECT_EQ(number(1, 2, &r), MISSING_VALUE);
  EXPECT_EQ(r, -1);
  EXPECT_STREQ(rt::message_buffer, "\nInvalid data line 3");
  EXPECT_EQ(text(1, 2), "");
  // A variable the table does not have.
  EXPECT_EQ(number(1, 3, &r), MISSING_VALUE);
  EXPECT_EQ(r, -1);
}

TEST_F(DataTable, TwoWordFormStopsAtTheLineLimitAndTheEditLines) {
  std::vector<std::string> lines = {" DATA T", " X", " 1", " 2", " 3", " 4", " 5", " 6"};
  bind_data(lines, {}, {{"edit_line_limit", 5}});
  ASSERT_EQ(read("T"), 1);
  EXPECT_EQ(d.table.observation_count, 3);  // lines 3 to 5
  da::data_table_free(&d.table);

  // On the last edit lines: nothing is taken from the shadow lines after them.
  bind_data({" ", " ", " ", " ", " ", " ", " ", " ", " DATA T", " X Y"}, {}, {}, 10);
  rt::edit_line_write(" 1 2", 11, 0);
  ASSERT_EQ(read("T"), 1);
  EXPECT_EQ(d.table.observation_count, 0);
  da::data_table_free(&d.table);

  bind_data({" ", " ", " ", " ", " ", " ", " ", " ", " ", " DATA T"}, {}, {}, 10);
  rt::edit_line_write(" X Y", 11, 0);
  EXPECT_EQ(read("T"), -1);
  EXPECT_STREQ(rt::message_buffer, "\nLabels missing on line 11!");
}

// The mask line fixes the fields: AAAA over columns 1-4, --- over 6-8, WW
// over 10-11.
std::vector<std::string> masked() {
  std::vector<std::string> lines(19, " ");
  lines[0] = " DATA T,10,16,9,8";
  lines[7] = " AAAA --- WW extra";
  lines[8] = " A B C";
  lines[9] = " 12.5 abc  7";
  lines[10] = "    - xyz 3-";
  lines[11] = "      x   12";
  lines[12] = " 123456 abc 7";
  lines[13] = "      abcd 7";
  lines[14] = "     Xabc  7";
  lines[15] = " -1.5 --  -5";
  return lines;
}

TEST_F(DataTable, MaskLineFixesColumnsAndActivation) {
  bind_data(masked());
  ASSERT_EQ(read("T"), 1);
  // The mask line has a fourth word, but the three labels set the number of variables.
  EXPECT_EQ(d.table.variable_count, 3);
  EXPECT_EQ(d.table.observation_count, 7);
  EXPECT_EQ(d.table.first_data_line, 10);
  ASSERT_NE(d.table.field_positions, nullptr);
  EXPECT_EQ(d.table.field_positions[0], 1);
  EXPECT_EQ(d.table.field_lengths[0], 4);
  EXPECT_EQ(d.table.field_positions[1], 6);
  EXPECT_EQ(d.table.field_lengths[1], 3);
  EXPECT_EQ(d.table.field_positions[2], 10);
  EXPECT_EQ(d.table.field_lengths[2], 2);
  EXPECT_STREQ(d.table.mask_words[2], "WW");
  EXPECT_STREQ(d.table.type_strings[0], "SA  ");
  EXPECT_STREQ(d.table.type_strings[1], "S-  ");
  EXPECT_STREQ(d.table.type_strings[2], "SW  ");

  struct Case {
    std::int16_t j, v;
    double x;
    std::int16_t result;
  };
  // A character directly before or after a field means that the mask does not fit, and the load
  // returns -1. A blank field or one ending in '-' is missing with result 1, and "abc" loads as 0.
  const Case cases[] = {
      {1, 0, 12.5, 1},          {1, 1, 0, 1},              {1, 2, 7, 1},
      {2, 0, MISSING_VALUE, 1}, {2, 2, MISSING_VALUE, 1},  // "   -" and "3-"
      {3, 0, MISSING_VALUE, 1}, {3, 2, 12, 1},
      {4, 0, MISSING_VALUE, -1}, {4, 1, MISSING_VALUE, -1}, // "1234" touches the '5' after it
      {5, 0, MISSING_VALUE, 1}, {5, 1, MISSING_VALUE, -1}, // "abc" touches the 'd'
      {6, 1, MISSING_VALUE, -1},                           // 'X' before the field
      {7, 0, -1.5, 1},          {7, 1, MISSING_VALUE, 1},  {7, 2, -5, 1},
      {8, 0, MISSING_VALUE, 1},  // a line beyond the table reads blank
  };
  for (const Case& c : cases) {
    std::int16_t r = 0;
    EXPECT_EQ(number(c.j, c.v, &r), c.x) << c.j << "," << c.v;
    EXPECT_EQ(r, c.result) << c.j << "," << c.v;
  }
  number(4, 0);
  EXPECT_STREQ(rt::message_buffer, "\nIncorrect mask for data on edit line 13!");
  EXPECT_EQ(text(1, 1), "abc");
  EXPECT_EQ(text(2, 0), "   -");
  EXPECT_EQ(text(6, 1), "");
}

TEST_F(DataTable, FieldInTheLastColumnEndsAtTheLine) {
  // The 77 blanks put "123" and "AAA" in columns 78 to 80, the last of an 81-column line whose
  // control column is 0. Neither may run on into the line below.
  const std::string pad(77, ' ');
  bind_data({" DATA T,3,3,2,4", " X", " " + pad + "123", " " + pad + "AAA", "Xnext line"});
  ASSERT_EQ(read("T"), 1);
  EXPECT_EQ(d.table.field_positions[0], 78);
  std::int16_t r = 0;
  EXPECT_EQ(number(1, 0, &r), 123);
  EXPECT_EQ(r, 1);
}

TEST_F(DataTable, ReportsBadDefinitions) {
  struct Case {
    std::vector<std::string> lines;
    const char* name;
    std::int16_t line;
    const char* message;
  };
  // A long form needs at least the first and last data line and the label line. With a mask line,
  // each label needs a mask word: X and Y against the single "AA" is an error.
  const Case cases[] = {
      {{" DATA T,10"}, "T", 0, "\nIncomplete DATA definition!"},
      {{" DATA T,10,19"}, "T", 0, "\nIncomplete DATA definition!"},
      {{" DATA T"}, "Q", 0, "\nDATA Q not found in the edit field"},
      {{" DATA T,3,4,Q"}, "T", 0, "\nLine 'Q' not found!"},
      {{" DATA T,3,4,2", " "}, "T", 0, "\nLabels missing on line 2!"},
      {{" DATA T,3,4,2,5", " X Y", " 1 2", " 1 2", " AA"}, "T", 0, "\nIncorrect mask line for DATA T"},
      {{" DATA T,3,4,2,Z", " X Y"}, "T", 0, "\nLine 'Z' not found!"},
  };
  for (const Case& c : cases) {
    bind_data(c.lines);
    EXPECT_EQ(read(c.name, c.line), -1) << c.message;
    EXPECT_STREQ(rt::message_buffer, c.message);
    EXPECT_EQ(keys_left(), 0) << c.message;
    // A failed read leaves no block behind, so the next case can read into the same table.
    EXPECT_EQ(d.table.block, nullptr) << c.message;
  }
}

TEST_F(DataTable, MomfreqReportsTheLabelsReferenceWithoutAKey) {
  rt::ModuleSettings momfreq;
  // With this setting the report quotes the label reference as written in the DATA line, 'CUR+2',
  // and not the line number it leads to.
  momfreq.labels_missing_by_reference = true;
  const std::map<std::string, int> no_break = {{"space_break_enabled", 0}};
  bind_data({" DATA T,3,4,CUR+2", " ", " "}, momfreq, no_break);
  EXPECT_EQ(read("T"), -1);
  EXPECT_STREQ(rt::message_buffer, "\nLabels missing on line 'CUR+2'!");
  EXPECT_EQ(keys_left(), 1);
  // The short form has no reference word: its line number stands in.
  bind_data({" DATA T", " "}, momfreq, no_break);
  EXPECT_EQ(read("T"), -1);
  EXPECT_STREQ(rt::message_buffer, "\nLabels missing on line '2'!");
  EXPECT_EQ(keys_left(), 1);
}

TEST_F(DataTable, LabelsOfAnyLengthAreKeptWhole) {
  // Forty short labels and one of 174 characters need 575 bytes of labels.
  std::string labels;
  // A short label takes ten bytes with its NUL and the long one 175, so 40 times 10 plus 175 gives
  // 575. The control column, 80 characters of short labels and the long one fill the 255 columns
  // exactly.
  for (int i = 0; i < 40; ++i) labels += "L ";
  const std::string longest(174, 'Q');
  bind_data({" DATA T", " " + labels + longest, " 1"}, {}, {}, 100, 255);
  ASSERT_EQ(read("T"), 1);
  EXPECT_EQ(d.table.variable_count, 41);
  EXPECT_STREQ(d.table.names[0], "L        ");
  EXPECT_STREQ(d.table.names[39], "L        ");
  EXPECT_EQ(std::string(d.table.names[40]), longest);
}

TEST_F(DataTable, MissingTextRule) {
  struct Case {
    const char* text;
    int missing;
  };
  // A text is missing when it is blank, or when its first '-' is followed by the end, a blank or
  // another '-'. So "1 - 2" is missing and "1-2" is not, and "-x-" is kept because an x follows
  // its first '-'.
  const Case cases[] = {
      {"", 1},    {"   ", 1},  {"-", 1},   {"--", 1},  {" - ", 1}, {"5-", 1},  {"1 - 2", 1},
      {"-1.5", 0}, {"1-2", 0}, {"12", 0},  {"-5", 0},  {"a-b", 0}, {"x", 0},   {"-x-", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(da::text_is_missing(c.text), c.missing) << "'" << c.text << "'";
}

TEST_F(DataTable, FindsLinesByTheirFirstTwoWords) {
  bind_data({" DATA", " DATA S", " DATA T X", " data T", " DATA T", "XDATA T,1"});
  EXPECT_EQ(da::edit_line_find_words("DATA", "T", 1), 3);
  EXPECT_EQ(da::edit_line_find_words("DATA", "T", 4), 5);
  EXPECT_EQ(da::edit_line_find_words("DATA", "T", 6), 6);
  EXPECT_EQ(da::edit_line_find_words("DATA", nullptr, 1), 1);
  EXPECT_EQ(da::edit_line_find_words("DATA", "X", 1), -1);
  EXPECT_EQ(da::edit_line_find_words("DATA", "T", 7), -1);
}

}  // namespace
