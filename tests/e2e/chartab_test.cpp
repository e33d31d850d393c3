// CHARTAB end to end: the two code tables on the screen, switched by any
// key and left with F8 or '.'. The keys are typed ahead, so that the timed
// wait for a key ends as soon as the module reaches it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace {

using e2e::run_melta;
using e2e::Scratch;
using e2e::screen_row;
using e2e::shadow_row;

const std::string kHeader = "        Dec Asc Dec Asc Dec Asc Dec Asc Dec Asc Dec Asc Dec Asc Dec Asc";
const std::string kPrompt = "               Press ENTER to change table - F8 or '.' to exit!";
const std::string kClock = "2026-10-05 10:00:00";

e2e::Run chartab(const Scratch& s, const std::vector<std::string>& field, const std::string& keys,
                 std::vector<std::string> more = {}) {
  std::vector<std::string> args = {"--typeahead", keys, "--clock", kClock};
  args.insert(args.end(), more.begin(), more.end());
  return run_melta(s, field, args);
}

// The shadow row of a code row: blank up to column 7, then 65 cells.
std::string code_shadow(char shade) { return std::string(7, ' ') + std::string(65, shade); }

TEST(Chartab, TableZeroInAWindowOf23Rows) {
  Scratch s;
  e2e::Run r = chartab(s, {" CHARTAB"}, ".");
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_EQ(screen_row(r.screen, 1).substr(0, 27), "     1  1 MELTA 77K EDITOR ");
  EXPECT_EQ(screen_row(r.screen, 2), "");
  EXPECT_EQ(screen_row(r.screen, 3), "");
  EXPECT_EQ(screen_row(r.screen, 4), kHeader);
  // Codes 0 and 32 are blanks; the control codes show the screen's glyphs.
  EXPECT_EQ(screen_row(r.screen, 5), "          0      16  ►   32      48  0   64  @   80  P   96  `  112  p");
  EXPECT_EQ(screen_row(r.screen, 6), "          1  ☺   17  ◄   33  !   49  1   65  A   81  Q   97  a  113  q");
  EXPECT_EQ(screen_row(r.screen, 20), "         15  ☼   31  ▼   47  /   63  ?   79  O   95  _  111  o  127  ⌂");
  EXPECT_EQ(screen_row(r.screen, 21), kHeader);
  EXPECT_EQ(screen_row(r.screen, 22), "");
  EXPECT_EQ(screen_row(r.screen, 25), kPrompt);
  for (int row = 5; row <= 20; ++row) EXPECT_EQ(shadow_row(r.screen, row), code_shadow('4')) << row;
  EXPECT_EQ(shadow_row(r.screen, 4), code_shadow('/'));
  EXPECT_EQ(shadow_row(r.screen, 25), std::string(15, ' ') + std::string(48, '1'));
  // Nothing reaches the field.
  EXPECT_EQ(r.field, " CHARTAB\n");
}

TEST(Chartab, AnyKeySwitchesTheTablesAndF8OrDotEnds) {
  struct Case {
    std::string keys;
    int table;
  };
  const Case cases[] = {
      {"{F8}", 0}, {"x.", 1}, {"{ENTER}{F8}", 1}, {"{ESC}a.", 0}, {"{F1}{F2}{DOWN}{F8}", 1},
  };
  const std::string table1_first = "        128  Ç  144  É  160  á  176  ░  192  └  208  ╨  224  α  240  ≡";
  const std::string table1_last = "        143  Å  159  ƒ  175  »  191  ┐  207  ╧  223  ▀  239  ∩  255  \u00a0";
  for (const Case& c : cases) {
    Scratch s;
    e2e::Run r = chartab(s, {" CHARTAB"}, c.keys);
    EXPECT_EQ(r.code, 1) << c.keys << r.err;
    if (c.table == 1) {
      EXPECT_EQ(screen_row(r.screen, 5), table1_first) << c.keys;
      EXPECT_EQ(screen_row(r.screen, 20), table1_last) << c.keys;
    } else {
      EXPECT_EQ(screen_row(r.screen, 5).substr(0, 12), "          0 ") << c.keys;
    }
  }
}

TEST(Chartab, ColorShadesTheCodeRows) {
  struct Case {
    std::vector<std::string> field;
    char shade;
  };
  const Case cases[] = {
      {{" CHARTAB COLOR=7"}, '7'},
      {{" CHARTAB COLOR=ab"}, 'A'},                        // upper-cased, first character
      {{" CHARTAB", " COLOR=b further down the block"}, 'B'},
      {{" CHARTAB COLOR="}, '4'},
      {{" CHARTAB color=7"}, '7'},                         // names upper-cased too
  };
  for (const Case& c : cases) {
    Scratch s;
    e2e::Run r = chartab(s, c.field, ".");
    EXPECT_EQ(r.code, 1) << c.field[0] << r.err;
    for (int row : {5, 12, 20}) EXPECT_EQ(shadow_row(r.screen, row), code_shadow(c.shade)) << c.field[0];
    EXPECT_EQ(shadow_row(r.screen, 21), code_shadow('/')) << c.field[0];
  }
}

TEST(Chartab, AWindowTooSmallForTheTableKeepsToItsRows) {
  // Everything stays between the status line and the message row; the rows
  // the table does not reach are blank, and nothing is drawn below.
  struct Case {
    int window_rows;
    int last_code_row;  // the last screen row with code row i = row - 3
    int lower_header;   // 0: it does not fit
  };
  const Case cases[] = {{20, 18, 19}, {18, 18, 19}, {15, 16, 0}, {3, 4, 0}};
  for (const Case& c : cases) {
    Scratch s;
    e2e::Run r = chartab(s, {" CHARTAB"}, ".", {"--host", "window_rows=" + std::to_string(c.window_rows)});
    EXPECT_EQ(r.code, 1) << r.err;
    const int message_row = c.window_rows + 2;
    EXPECT_EQ(screen_row(r.screen, 1).substr(0, 27), "     1  1 MELTA 77K EDITOR ");
    EXPECT_EQ(screen_row(r.screen, 2), kHeader) << c.window_rows;
    for (int row = 3; row <= c.last_code_row; ++row) {
      char code[16];
      std::snprintf(code, sizeof code, "%4d", row - 3);
      EXPECT_EQ(screen_row(r.screen, row).substr(0, 11), std::string(7, ' ') + code) << c.window_rows;
    }
    for (int row = c.last_code_row + 1; row < message_row; ++row)
      EXPECT_EQ(screen_row(r.screen, row), row == c.lower_header ? kHeader : "") << c.window_rows << " " << row;
    EXPECT_EQ(screen_row(r.screen, message_row), kPrompt) << c.window_rows;
    for (int row = message_row + 1; row <= 25; ++row) EXPECT_EQ(screen_row(r.screen, row), "") << c.window_rows;
  }
}

TEST(Chartab, TooManySpecificationsInItsOwnWording) {
  Scratch s;
  e2e::Run r = run_melta(s, {" CHARTAB COLOR=7 X=1"}, {"--host", "spec_max=1", "--keys", "x"});
  EXPECT_EQ(r.code, 255) << r.err;
  EXPECT_EQ(screen_row(r.screen, 3), "To many specifications!");
  EXPECT_EQ(screen_row(r.screen, 4), "Press any key!");
  EXPECT_EQ(screen_row(r.screen, 5), "    4");  // no table drawn
}

}  // namespace
