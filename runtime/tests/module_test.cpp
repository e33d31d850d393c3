/*
 * Binds a module to host data laid out by the fixture and checks what that leaves in rt::host, the
 * current line and the command words. The splitting tests read the runtime's global word table
 * through words(), so bind() has to run first. The rest cover a module that binds fewer entries,
 * values written back to the host, and arguments that end the process.
 */
#include <gtest/gtest.h>

#include "fixture.h"
#include "runtime/module.h"

namespace {

using rt_test::ModuleFixture;

std::vector<std::string> words() {
  std::vector<std::string> w;
  for (int i = 0; i < rt::command_word_count; ++i) w.emplace_back(rt::command_words[i]);
  return w;
}

using Words = std::vector<std::string>;

TEST_F(ModuleFixture, BindsValuesAndReadsTheCurrentLine) {
  bind({" FIRST", " TRUNCDUP A.DAT,B.DAT,100"}, 2);
  EXPECT_EQ(rt::host.line_width, 81);
  EXPECT_EQ(rt::host.edit_line_count, 100);
  EXPECT_EQ(rt::current_line(), 2);
  EXPECT_EQ(words(), (Words{"TRUNCDUP", "A.DAT", "B.DAT", "100"}));
  EXPECT_STREQ(rt::blank_line + 250, "     ");
  EXPECT_EQ(std::strlen(rt::blank_line), 255u);
}

struct SplitCase {
  std::string line;
  Words expected;
};

class CommandWords : public ModuleFixture, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(CommandWords, SplitsTheCommandLine) {
  bind({GetParam().line});
  EXPECT_EQ(words(), GetParam().expected);
}

std::string with_fe(const std::string& before, const std::string& after) { return before + "\xFE" + after; }

// Column 1 is not part of the command, so "ASEARCH x" gives SEARCH. A run of commas and blanks
// separates once, a / standing alone ends the words, and text up to \xFE is dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandWords,
    ::testing::Values(SplitCase{" SEARCH abc / note", {"SEARCH", "abc"}},
                      SplitCase{" A,, B  C", {"A", "B", "C"}},
                      SplitCase{" / A B", {}},
                      SplitCase{with_fe("X IGNORED TEXT", "MOD W1"), {"MOD", "W1"}},
                      SplitCase{"ASEARCH x", {"SEARCH", "x"}},
                      SplitCase{"       ", {}}));

TEST_F(ModuleFixture, TwentyFourWordsAtMost) {
  std::string l = " ";
  for (int i = 0; i < 30; ++i) l += "w" + std::to_string(i) + " ";
  // The 30 words make 111 characters, more than the default width of 81, hence 200.
  bind({l}, 1, 200);
  ASSERT_EQ(rt::command_word_count, 24);
  EXPECT_STREQ(rt::command_words[23], "w23");
  // The rest of the line after the 24th word's separator is left unsplit.
  EXPECT_EQ(std::string(rt::command_words[23] + 4).substr(0, 24), "w24 w25 w26 w27 w28 w29 ");
}

TEST_F(ModuleFixture, OlderBuildsBindFewerEntries) {
  rt::ModuleSettings s;
  s.bound_entries = 55;
  // The host holds 1 and 3 here, but with 55 entries bound both fields stay 0.
  bind({" X"}, 1, 81, 100, s, {{"display_off", 1}, {"alarm_count", 3}});
  EXPECT_EQ(rt::host.display_off, 0);
  EXPECT_EQ(rt::host.alarm_count, 0);
  EXPECT_EQ(rt::host.editor_title, 0u);
  EXPECT_NE(rt::host.system_directory, 0u);
}

TEST_F(ModuleFixture, WriteBackStoresTheValueCopies) {
  bind({" X"});
  rt::host.cursor_row = 7;
  rt::host_write_back(argument);
  // Cleared so that the 7 can only come back from the host.
  rt::host.cursor_row = 0;
  rt::host_bind(argument);
  EXPECT_EQ(rt::host.cursor_row, 7);
}

using BindDeath = ModuleFixture;

TEST_F(BindDeath, BadArgumentsEndTheModule) {
  bind({" X"});
  // EXPECT_EXIT runs the call in a child process, so the test itself goes on after the exit.
  EXPECT_EXIT(rt::host_bind("12x"), ::testing::ExitedWithCode(2), "not a far address");
  EXPECT_EXIT(rt::host_bind("4294967295"), ::testing::ExitedWithCode(2), "outside the memory image");
  EXPECT_EXIT(rt::host_bind(""), ::testing::ExitedWithCode(2), "not a far address");
}

}  // namespace
