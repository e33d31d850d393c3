// The pager end to end: melta runs PAGETEST, a module built only
// for the tests that pages a help text of two pages (three lines, then two),
// and the keys answer its prompts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace {

using e2e::field_line;
using e2e::run_melta;
using e2e::Scratch;
using e2e::screen_row;
using e2e::shadow_row;

const std::string kNextPrompt = "Next page by 'space'  |  Load lines by '+'  |  Interrupt by ENTER!";
const std::string kLastPrompt = "Load lines by '+'  |  Interrupt by ENTER!";
const std::vector<std::string> kPage1 = {"PAGETEST pages this text.", "Page one, line two", "Page one, line three"};
const std::vector<std::string> kPage2 = {"Page two, line one", "Page two, line two"};

// A field with text above the command (lines 1-2), the command on line 3 and
// text further down (line 12).
std::vector<std::string> field() {
  std::vector<std::string> f(12, "");
  f[0] = " first text line";
  f[1] = "Aa labelled line";
  f[2] = " PAGETEST";
  f[11] = " text further down";
  return f;
}

TEST(Pager, TheFirstPageAndEnterAtItsPrompt) {
  Scratch s;
  e2e::Run r = run_melta(s, field(), {"--keys", "{ENTER}"});
  EXPECT_EQ(r.code, 0) << r.err;
  // The command is on screen row 4; the page below it, then the prompt.
  EXPECT_EQ(screen_row(r.screen, 4), "    3   PAGETEST");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(screen_row(r.screen, 5 + i), kPage1[i]);
  EXPECT_EQ(screen_row(r.screen, 8), kNextPrompt);
  // The area below the command is blanked in colour '4', the prompt is '7'.
  EXPECT_EQ(shadow_row(r.screen, 5), std::string(80, '4'));
  EXPECT_EQ(shadow_row(r.screen, 8), std::string(kNextPrompt.size(), '7') + std::string(80 - kNextPrompt.size(), '4'));
  for (int row = 9; row <= 25; ++row) EXPECT_EQ(screen_row(r.screen, row), "") << row;
  // ENTER leaves the field unchanged.
  EXPECT_EQ(r.field, e2e::field_text(field()));
}

TEST(Pager, EnterAtTheLastPrompt) {
  Scratch s;
  e2e::Run r = run_melta(s, field(), {"--keys", "{SPACE}{ENTER}"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(screen_row(r.screen, 5), kPage2[0]);
  EXPECT_EQ(screen_row(r.screen, 6), kPage2[1]);
  EXPECT_EQ(screen_row(r.screen, 7), kLastPrompt);
  EXPECT_EQ(screen_row(r.screen, 8), "");  // the first page was blanked
  EXPECT_EQ(r.field, e2e::field_text(field()));
}

TEST(Pager, PlusLoadsPagesIntoTheLinesAfterTheCommand) {
  Scratch s;
  e2e::Run r = run_melta(s, field(), {"--keys", "++"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(field_line(r.field, 3), " PAGETEST");
  // The first page on lines 4-6, the second right after it.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(field_line(r.field, 4 + i), " " + kPage1[i]);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(field_line(r.field, 7 + i), " " + kPage2[i]);
  EXPECT_EQ(field_line(r.field, 9), "");
  EXPECT_EQ(field_line(r.field, 1), " first text line");
  EXPECT_EQ(field_line(r.field, 2), "Aa labelled line");
  EXPECT_EQ(field_line(r.field, 12), " text further down");
}

TEST(Pager, OnlyThePagesLoadedReachTheField) {
  Scratch s;
  e2e::Run r = run_melta(s, field(), {"--keys", "{SPACE}+"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(field_line(r.field, 4), " " + kPage2[0]);
  EXPECT_EQ(field_line(r.field, 5), " " + kPage2[1]);
  EXPECT_EQ(field_line(r.field, 6), "");
  // A load, then ENTER at the next prompt: the loaded lines stay.
  e2e::Run enter = run_melta(s, field(), {"--keys", "+{ENTER}"});
  EXPECT_EQ(enter.code, 0) << enter.err;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(field_line(enter.field, 4 + i), " " + kPage1[i]);
  EXPECT_EQ(field_line(enter.field, 7), "");
}

TEST(Pager, ANonEmptyLineStopsTheLoad) {
  Scratch s;
  std::vector<std::string> f = {" PAGETEST", "", "", " occupied", ""};
  e2e::Run r = run_melta(s, f, {"--keys", "+x"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(field_line(r.field, 2), " " + kPage1[0]);
  EXPECT_EQ(field_line(r.field, 3), " " + kPage1[1]);
  EXPECT_EQ(field_line(r.field, 4), " occupied");
  EXPECT_EQ(field_line(r.field, 5), "");
  // The message below the prompt, in colour '8'; no second page was shown.
  EXPECT_EQ(screen_row(r.screen, 6), kNextPrompt);
  EXPECT_EQ(screen_row(r.screen, 7), "Not enough empty lines!");
  EXPECT_EQ(shadow_row(r.screen, 7), std::string(23, '8') + std::string(57, '4'));
  // It waits for one key.
  e2e::Run waits = run_melta(s, f, {"--keys", "+"});
  EXPECT_EQ(waits.code, 3);
}

TEST(Pager, WithoutAPageFileThePagesAreShownAndPlusLoadsNothing) {
  Scratch s;
  // MELTA.REM in the temporary folder is a folder: the page file cannot be
  // opened.
  ASSERT_EQ(mkdir(s.path("tmp").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(s.path("tmp/MELTA.REM").c_str(), 0755), 0);
  e2e::Run r = run_melta(s, field(), {"--drive", "T=" + s.path("tmp"), "--keys", "++"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.field, e2e::field_text(field()));
  e2e::Run shown = run_melta(s, field(), {"--drive", "T=" + s.path("tmp"), "--keys", "+{ENTER}"});
  EXPECT_EQ(shown.code, 0) << shown.err;
  EXPECT_EQ(screen_row(shown.screen, 5), kPage2[0]);
  EXPECT_EQ(screen_row(shown.screen, 7), kLastPrompt);
  EXPECT_EQ(shown.field, e2e::field_text(field()));
}

TEST(Pager, APageLongerThanTheWindow) {
  Scratch s;
  std::vector<std::string> f = {" PAGETEST LONG"};
  e2e::Run r = run_melta(s, f, {"--keys", "{SPACE}{ENTER}"});
  EXPECT_EQ(r.code, 0) << r.err;
  // The next page starts below the status line on a cleared area.
  EXPECT_EQ(screen_row(r.screen, 3), kPage2[0]);
  EXPECT_EQ(screen_row(r.screen, 5), kLastPrompt);
  for (int row = 6; row <= 25; ++row) EXPECT_EQ(screen_row(r.screen, row), "") << row;
  // Loaded, all 30 lines land after the command.
  e2e::Run load = run_melta(s, f, {"--keys", "+{ENTER}"});
  EXPECT_EQ(load.code, 0) << load.err;
  EXPECT_EQ(field_line(load.field, 2), " " + kPage1[0]);
  EXPECT_EQ(field_line(load.field, 31), " Long page line 30");
  EXPECT_EQ(field_line(load.field, 32), "");
}

TEST(Pager, PagetestIsAModuleOnly) {
  Scratch s;
  e2e::Run r = e2e::run_program(s, "pagetest", {});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "This program can be used as a MELTA 77K module only.\n");
}

}  // namespace
