/*
 * Looks up variables in a hand-built data set and checks how failures are reported, either on the
 * screen with a wait for a key or as an error tag in the host's kelmo memory. Tests bind first,
 * fill the record through variables(), and queue a key before calls that may wait. The number of
 * keys left then tells whether a report waited.
 */
#include "data/data_set.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data_fixture.h"

namespace {

using da_test::tag;

struct DataSet : da_test::DataFixture {
  std::vector<std::string> name_texts;
  std::vector<std::string> type_texts;
  std::vector<char*> names;
  std::vector<char*> types;
  da::DATA_SET d;

  // A data set of the given names (kept as written) and activation letters.
  void variables(const std::vector<std::string>& n, const std::string& letters) {
    // The record points into these strings. Both text vectors are complete before the first
    // pointer is taken, since a growing vector may move its strings and leave the pointers
    // dangling.
    name_texts = n;
    type_texts.clear();
    for (char c : letters) type_texts.push_back(std::string("8") + c + "- ");
    names.clear();
    types.clear();
    for (auto& s : name_texts) names.push_back(s.data());
    for (auto& s : type_texts) types.push_back(s.data());
    d.variable_count = static_cast<std::int16_t>(n.size());
    d.names = names.data();
    d.type_strings = types.data();
  }
};

TEST_F(DataSet, FindsVariablesByNameAndNumber) {
  bind_data();
  variables({"XY      ", "X       ", "AGES    ", "AGE     ", "LONGNAME", "EXACT"}, "AAAAAA");
  struct Case {
    const char* name;
    std::int16_t index;
  };
  // Trailing blanks in stored names do not count, but the rest must match whole and in case: "X"
  // skips "XY", and "LONG" does not find "LONGNAME". A longer search name is compared by its first
  // eight characters. "#k" counts from 1, so "#6" is index 5.
  const Case cases[] = {
      {"X", 1},          {"XY", 0},       {"AGE", 3},      {"AGES", 2},  {"LONGNAME", 4},
      {"LONGNAMEXYZ", 4}, {"EXACT", 5},   {"#1", 0},       {"#6", 5},    {"x", -1},
      {"LONG", -1},      {"#0", -1},      {"#", -1},       {"#7", -1},   {"#-1", -1},
      {"#99999999", -1},
  };
  for (const Case& c : cases) {
    answer();
    EXPECT_EQ(da::variable_find(&d, c.name), c.index) << c.name;
    pc::kbd_reset();
  }
}

TEST_F(DataSet, FindReportsShowAndWait) {
  bind_data();
  variables({"A       "}, "A");
  answer();
  EXPECT_EQ(da::variable_find(&d, "#2"), -1);
  EXPECT_STREQ(rt::message_buffer, "\nIllegal var #2");
  EXPECT_EQ(keys_left(), 0);
  answer();
  EXPECT_EQ(da::variable_find(&d, "NOSUCHVARIABLE"), -1);
  // The report cuts the name to eight characters, the length used in the comparison.
  EXPECT_STREQ(rt::message_buffer, "\nVariable NOSUCHVA not found!");
  EXPECT_EQ(keys_left(), 0);
  EXPECT_EQ(kelmo_memory(), "");
}

TEST_F(DataSet, KelmoPlaybackTurnsNotFoundIntoATag) {
  bind_data({" CMD"}, {}, {{"kelmo_mode", 2}});
  variables({"A       "}, "A");
  answer();
  EXPECT_EQ(da::variable_find(&d, "B"), -1);
  EXPECT_EQ(kelmo_memory(), tag(3, "VARFIND", "Variable B not found!"));
  // The tag takes the place of the wait, so the key is still queued, and the next report uses it
  // up.
  EXPECT_EQ(keys_left(), 1);
  // #k out of range is shown even during playback.
  EXPECT_EQ(da::variable_find(&d, "#5"), -1);
  EXPECT_EQ(keys_left(), 0);
}

TEST_F(DataSet, FindsTheFirstVariableWithALetter) {
  bind_data();
  variables({"A", "B", "C", "D"}, "AWRW");
  EXPECT_EQ(da::variable_find_by_activation(&d, 'W'), 1);
  EXPECT_EQ(da::variable_find_by_activation(&d, 'R'), 2);
  // The type strings hold '-' in their third place, so finding nothing shows that the activation
  // letter alone is compared.
  EXPECT_EQ(da::variable_find_by_activation(&d, '-'), -1);
}

TEST_F(DataSet, ErrorTagReplacesKelmoMemoryAndStaysInside) {
  bind_data();
  // The old text has 36 characters and the tag 22, so a tag without its own NUL would leave the
  // old ending behind it.
  rt::host_text_store(rt::host.kelmo_memory, pc::kKelmoMemorySize, "OLD TEXT THAT IS LONGER THAN THE TAG");
  da::error_tag_write(1, "FILE OPEN", "short");
  EXPECT_EQ(kelmo_memory(), tag(1, "FILE OPEN", "short"));

  // A message too long for the memory is cut; the tag still closes.
  const std::string huge(3000, 'm');
  std::uint8_t* memory = rt::host_bytes(rt::host.kelmo_memory, 0, pc::kKelmoMemorySize);
  ASSERT_NE(memory, nullptr);
  // This is the byte just past the memory. Where the host gives no address for it, the overrun
  // check is skipped.
  std::uint8_t* after = rt::host_bytes(rt::host.kelmo_memory, pc::kKelmoMemorySize, 1);
  const std::uint8_t guard = after ? *after : 0;
  da::error_tag_write(4, "DATA SAVE", huge.c_str());
  const std::string text = kelmo_memory();
  // The cut tag fills the memory but for the NUL, and its last character is still the closing '@'.
  EXPECT_EQ(text.size(), pc::kKelmoMemorySize - 1);
  EXPECT_EQ(text.back(), '@');
  EXPECT_EQ(text.substr(0, 16), "\xFE\xFE\xFE@4@DATA SAVE@");
  if (after) {
    EXPECT_EQ(*after, guard);
  }
}

TEST_F(DataSet, MemoryReportWaitsAlsoInPlayback) {
  bind_data({" CMD"}, {}, {{"kelmo_mode", 2}});
  answer();
  EXPECT_EQ(da::data_nomem_report(), -1);
  EXPECT_STREQ(rt::message_buffer, "\nNot enough memory!");
  EXPECT_EQ(keys_left(), 0);
}

}  // namespace
