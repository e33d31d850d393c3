// Specifications: collection order, blocks, "*GLOBAL*", '&' continuation, the
// limits and their messages, shadows, and the sound form of the first-block
// rule.
#include "runtime/specs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "fixture.h"
#include "platform/keyboard.h"
#include "runtime/module.h"

namespace {

using Lines = std::vector<std::string>;
using Items = std::vector<std::pair<std::string, std::string>>;

const std::string kDelim = " *..........";

struct Specs : rt_test::ModuleFixture {
  // MemoryFailure swaps this global hook for one that returns null. Restoring malloc here, and not
  // at the end of that test, also covers a test that an ASSERT ends early.
  void TearDown() override {
    rt::spec_allocate = [](std::size_t n) { return std::malloc(n); };
    ModuleFixture::TearDown();
  }
  // The collected items, in order.
  static Items items() {
    const rt::SpecListView list = rt::spec_list_view();
    Items v;
    // After a failed collection the count is negative, so the loop does not run and the result is
    // empty.
    for (int i = 0; i < list.count; ++i) v.emplace_back(list.names[i], list.values[i]);
    return v;
  }
  static std::string value(const char* name) {
    const char* v = rt::spec_value(name, nullptr);
    return v ? std::string(v) : std::string("<none>");
  }
  // Whether any screen row holds the text.
  bool on_screen(const std::string& text) const {
    for (int r = 1; r <= 25; ++r) {
      if (screen_row(r).find(text) != std::string::npos) return true;
    }
    return false;
  }
  bool screen_blank() const {
    for (int r = 1; r <= 25; ++r) {
      if (!screen_row(r).empty()) return false;
    }
    return true;
  }
};

TEST_F(Specs, TheCommandLineComesFirstAndWins) {
  bind({" MOD X MAXLAG=5", " MAXLAG=9 OTHER=1"}, 1);
  EXPECT_EQ(rt::specs_collect(1), 4);  // the command line is read again with its block
  // The first MAXLAG comes from the command line parsed alone, the next three items from the whole
  // block. MOD and X have no '=' and give no item.
  EXPECT_EQ(items(), (Items{{"MAXLAG", "5"}, {"MAXLAG", "5"}, {"MAXLAG", "9"}, {"OTHER", "1"}}));
  EXPECT_EQ(value("MAXLAG"), "5");
  EXPECT_EQ(value("maxlag"), "<none>");  // case counts
  // The same below a delimiter line, with the larger value further down.
  bind({" TOP=1", kDelim, " text", " MOD MAXLAG=5", " MAXLAG=9"}, 4);
  EXPECT_GE(rt::specs_collect(4), 3);
  EXPECT_EQ(value("MAXLAG"), "5");
  // TOP stands in a first block without "*GLOBAL*", so it is not collected although it lies above
  // the command.
  EXPECT_EQ(value("TOP"), "<none>");
}

// The command is the 1-based number of the edit line that holds MOD: 4 in the first case, where
// two text lines and a delimiter come before it.
struct BlockCase {
  const char* what;
  Lines lines;
  int command;
  std::map<std::string, std::string> expected;  // name -> value or "<none>"
};

TEST_F(Specs, BlocksAndTheGlobalFirstBlock) {
  const BlockCase cases[] = {
      {"*GLOBAL* in the text columns of the first block",
       {" G=1", " *GLOBAL*", kDelim, " MOD", " L=2", kDelim, " AFTER=3"},
       4,
       {{"G", "1"}, {"L", "2"}, {"AFTER", "<none>"}}},
      {"*GLOBAL* only after the control column counts",
       {"*GLOBAL* G=1", kDelim, " MOD L=2"},
       3,
       {{"G", "<none>"}, {"L", "2"}}},
      {"a second *GLOBAL* after one in the control column counts",
       {"*GLOBAL* *GLOBAL* G=1", kDelim, " MOD"},
       3,
       {{"G", "1"}}},
      {"*GLOBAL* on the delimiter line that closes the first block",
       {" G=1", " *.......... *GLOBAL*", " MOD"},
       3,
       {{"G", "1"}}},
      {"no *GLOBAL*: the first block's items are dropped",
       {" G=1", kDelim, " MOD L=2"},
       3,
       {{"G", "<none>"}, {"L", "2"}}},
      {"*GLOBAL* in the command's own block does not make it global",
       {" G=1", kDelim, " MOD *GLOBAL*", " L=2"},
       3,
       {{"G", "<none>"}, {"L", "2"}}},
      {"a command in the first block reads its block and no other",
       {" MOD", " G=1", kDelim, " L=2"},
       1,
       {{"G", "1"}, {"L", "<none>"}}},
      {"the block ends at the next delimiter, the block above stays out",
       {" G=1 *GLOBAL*", kDelim, " UP=1", kDelim, " MOD", kDelim, " DOWN=1"},
       5,
       {{"G", "1"}, {"UP", "<none>"}, {"DOWN", "<none>"}}},
      {"a delimiter in the control column counts",
       {" G=1", "*.......... ", " MOD L=2"},
       3,
       {{"G", "<none>"}, {"L", "2"}}},
  };
  for (const BlockCase& c : cases) {
    bind(c.lines, c.command);
    EXPECT_GE(rt::specs_collect(static_cast<std::uint16_t>(c.command)), 0) << c.what;
    for (const auto& [name, v] : c.expected) EXPECT_EQ(value(name.c_str()), v) << c.what << ": " << name;
  }
}

TEST_F(Specs, AFirstBlockIsReadOnceForACommandInIt) {
  bind({" MOD A=1", " B=2", kDelim, " C=3"}, 1);
  // Three items are A from the command line alone, then A and B from the block. Reading the first
  // block once more as a global block would raise the count.
  EXPECT_EQ(rt::specs_collect(1), 3);
  EXPECT_EQ(items(), (Items{{"A", "1"}, {"A", "1"}, {"B", "2"}}));
  EXPECT_FALSE(rt::spec_list_view().global_pending);
}

TEST_F(Specs, ItemsOfALine) {
  bind({" MOD A=1 B=2", " X A=B=C", " =v n= E==", "=col0 K=", " path=C:\\DIR\\F.TXT,x"}, 1);
  ASSERT_GE(rt::specs_collect(1), 0);
  // Each '=' after the control column makes an item: the name reaches back to the previous blank
  // and the value forward to the next. So "A=B=C" gives A with "B=C" and then "A=B" with "C",
  // while the '=' that opens "=col0" gives nothing.
  EXPECT_EQ(items(), (Items{{"A", "1"},
                            {"B", "2"},
                            {"A", "1"},
                            {"B", "2"},
                            {"A", "B=C"},
                            {"A=B", "C"},
                            {"", "v"},
                            {"n", ""},
                            {"E", "="},
                            {"E=", ""},
                            {"K", ""},
                            {"path", "C:\\DIR\\F.TXT,x"}}));
}

TEST_F(Specs, AmpersandContinuesAValue) {
  struct Case {
    const char* what;
    Lines lines;
    std::string expected;
  };
  const Case cases[] = {
      {"one line", {" MOD FILE=A&", "   B rest"}, "AB"},
      {"two lines", {" MOD FILE=A&", " B&", "  C D"}, "ABC"},
      {"an empty line gives an empty word", {" MOD FILE=A&", " ", " C"}, "A"},
      {"the word is taken as it stands", {" MOD FILE=A&", " X=1"}, "AX=1"},
  };
  for (const Case& c : cases) {
    bind(c.lines, 1);
    ASSERT_GE(rt::specs_collect(1), 1) << c.what;
    // This reads the first copy of FILE, the one from the command line parsed alone, so
    // continuation has to reach the following lines in that pass too. Each '&' is dropped and
    // replaced by the first word of the next line: "A&", "B&" and "C" join to "ABC".
    EXPECT_EQ(value("FILE"), c.expected) << c.what;
  }
  // Past the last edit line the value keeps its '&'.
  bind({" X", " MOD FILE=A&"}, 2, 81, 2);
  ASSERT_GE(rt::specs_collect(2), 1);
  EXPECT_EQ(value("FILE"), "A&");
}

TEST_F(Specs, ShadowsOfValues) {
  bind({" MOD A=xyz B=1", " NOSH=2"}, 1, 81, 10);
  // Edit line 1 gets shadow line 11 (the first shadow line).
  const std::uint16_t shadow_line = 11;
  std::memcpy(pc::image_linear(layout.shadow_index + 2, 2), &shadow_line, 2);
  std::uint8_t* s = pc::image_linear(layout.edit_text + 10 * 81, 81);
  // The 13 characters fill columns 0 to 12, with 'a' in column 1. The value xyz starts in column
  // 7, where the shadow has 'g'; the value of B stands in column 13, just past the end.
  std::memcpy(s, " abcdefghijkl", 13);
  ASSERT_GE(rt::specs_collect(1), 3);
  const rt::SpecListView list = rt::spec_list_view();
  ASSERT_NE(list.shadows[0], nullptr);
  EXPECT_STREQ(list.shadows[0], "ghi");  // columns 7-9 of the shadow line
  EXPECT_STREQ(list.shadows[1], "");     // the shadow line ends before column 13
  int i = 0;
  while (i < list.count && std::strcmp(list.names[i], "NOSH") != 0) ++i;
  // Without this stop, a missing NOSH would leave i equal to the count and the next check would
  // read past the collected items.
  ASSERT_LT(i, list.count);
  EXPECT_EQ(list.shadows[i], nullptr);
}

TEST_F(Specs, ZeroSpecMaxStoresNothingAndSaysNothing) {
  bind({" MOD A=1 B=2", " C=3"}, 1, 81, 100, {}, {{"spec_max", 0}});
  // The waiting key lets a wrongly shown message return at once instead of hanging the test, and
  // its removal from the queue would reveal the wait.
  pc::kbd_push('x');
  EXPECT_EQ(rt::specs_load(1), 0);
  EXPECT_EQ(rt::spec_list_view().count, 0);
  EXPECT_EQ(pc::kbd_count(), 1);  // no key was waited for
  EXPECT_TRUE(screen_blank());
}

TEST_F(Specs, TooManySpecificationsFromSpecsLoad) {
  bind({" MOD A=1 B=2 C=3"}, 1, 81, 100, {}, {{"spec_max", 2}});
  pc::kbd_push('x');
  // A and B fill the two places during the first pass over the command line, and C fails. The
  // result is minus the number of items stored by then.
  EXPECT_EQ(rt::specs_load(1), -2);
  EXPECT_EQ(rt::spec_list_view().count, -2);
  EXPECT_EQ(rt::spec_value("A", nullptr), nullptr);  // a failed collection finds nothing
  EXPECT_EQ(pc::kbd_count(), 0);
  EXPECT_TRUE(on_screen("Too many specifications!"));
  EXPECT_TRUE(on_screen("Press any key!"));
  // specs_collect alone shows nothing.
  bind({" MOD A=1 B=2 C=3"}, 1, 81, 100, {}, {{"spec_max", 2}});
  EXPECT_EQ(rt::specs_collect(1), -2);
  EXPECT_TRUE(screen_blank());
}

TEST_F(Specs, ChartabWording) {
  rt::ModuleSettings chartab;
  // The two wordings differ by one letter and neither contains the other, so the two screen checks
  // tell which message was shown.
  chartab.too_many_specs = "\nTo many specifications!";
  bind({" MOD A=1 B=2"}, 1, 81, 100, chartab, {{"spec_max", 1}});
  pc::kbd_push('x');
  EXPECT_EQ(rt::specs_load(1), -1);
  EXPECT_TRUE(on_screen("To many specifications!"));
  EXPECT_FALSE(on_screen("Too many"));
}

TEST_F(Specs, TextBufferLimits) {
  struct Case {
    const char* what;
    Lines lines;
    int buffer;
    int expected;
  };
  // A piece is stored when the bytes used + its length + 2 fit; "A=1" needs
  // 1 + 2 for the name and then 2 + 1 + 2 for the value.
  // The command line is parsed twice (alone, then with its block).
  const Case cases[] = {
      {"both copies of the command's item fit exactly", {" MOD A=1"}, 9, 2},
      {"one byte less", {" MOD A=1"}, 8, -1},
      {"the first value does not fit: 0, and the next line goes on", {" MOD A=1", " B"}, 4, 0},
      {"the second item does not fit", {" MOD A=1 B=2"}, 6, -1},
      {"a continuation word needs bytes used + its length + 1", {" MOD A=1&", " XY"}, 7, -1},
      {"the second copy's continuation word does not fit", {" MOD A=1&", " XY"}, 13, -2},
      {"continuation words that fit", {" MOD A=1&", " XY"}, 14, 2},
  };
  // A stored piece takes its length plus a NUL, so "A=1" takes 4 bytes. The second copy's name
  // then needs 4 + 1 + 2 = 7 and its value 6 + 1 + 2 = 9, which is why 9 fits and 8 does not. With
  // continuation the first copy ends at 6, since "1XY" takes 4; the second reaches 11 with "1&",
  // and its word needs 11 + 2 + 1 = 14.
  for (const Case& c : cases) {
    bind(c.lines, 1, 81, 100, {}, {{"spec_buffer_size", c.buffer}});
    EXPECT_EQ(rt::specs_collect(1), c.expected) << c.what;
  }
}

TEST_F(Specs, AFirstBlockWithoutGlobalNeverCountsAgainstTheLimits) {
  // Eight items in a first block without "*GLOBAL*", a limit of 3: the
  // earlier builds failed with "Too many specifications!" here.
  const Lines lines = {" A=1 B=2 C=3 D=4", " E=5 F=6 G=7 H=8", kDelim, " MOD X=1"};
  bind(lines, 4, 81, 100, {}, {{"spec_max", 3}});
  pc::kbd_push('x');
  EXPECT_EQ(rt::specs_load(4), 2);
  EXPECT_EQ(items(), (Items{{"X", "1"}, {"X", "1"}}));
  EXPECT_EQ(pc::kbd_count(), 1);
  EXPECT_TRUE(rt::spec_list_view().global_pending);
  // The same with a text buffer too small for the first block.
  bind(lines, 4, 81, 100, {}, {{"spec_buffer_size", 12}});
  // Two copies of "X=1" need 9 bytes and fit into 12, while the eight items of the first block
  // would take 8 * 4 = 32.
  EXPECT_EQ(rt::specs_collect(4), 2);
  // With "*GLOBAL*" the first block's items count against the limits.
  Lines global = lines;
  global[1] += " *GLOBAL*";
  bind(global, 4, 81, 100, {}, {{"spec_max", 3}});
  pc::kbd_push('x');
  EXPECT_EQ(rt::specs_load(4), -3);
  EXPECT_TRUE(on_screen("Too many specifications!"));
  bind(global, 4);
  // X from the command line alone, the eight global items and X again from its own block make 10.
  EXPECT_EQ(rt::specs_collect(4), 10);
  EXPECT_EQ(value("H"), "8");
}

TEST_F(Specs, MemoryFailure) {
  bind({" MOD A=1"}, 1);
  rt::spec_allocate = [](std::size_t) -> void* { return nullptr; };
  pc::kbd_push('x');
  EXPECT_EQ(rt::specs_load(1), -1);
  EXPECT_EQ(pc::kbd_count(), 0);
  EXPECT_TRUE(on_screen("Not enough memory for specifications!"));
  // A limit of one specification also ends in -1, so only the message tells the two failures
  // apart.
  EXPECT_FALSE(on_screen("Too many"));
  EXPECT_EQ(rt::spec_value("A", nullptr), nullptr);
}

TEST_F(Specs, EveryCollectionTakesNewBlocks) {
  bind({" MOD A=1"}, 1);
  ASSERT_EQ(rt::specs_collect(1), 2);
  const char* first = rt::spec_list_view().text;
  const char* old_value = rt::spec_list_view().values[0];
  ASSERT_EQ(rt::specs_collect(1), 2);
  // The addresses are sure to differ only because the first block stays allocated; after a free,
  // malloc could hand out the same one again.
  EXPECT_NE(rt::spec_list_view().text, first);
  // Values handed out earlier must stay readable after a later collection, so callers may keep
  // such pointers.
  EXPECT_STREQ(old_value, "1");  // the old blocks are kept
}

TEST(TextFind, Positions) {
  struct Case {
    const char* text;
    const char* key;
    int expected;
  };
  const Case cases[] = {{"abc", "bc", 1},         {"abc", "x", -1},       {"", "a", -1},
                        {"aab", "ab", 1},         {"abc", "abcd", -1},    {"abc", "", 0},
                        {"", "", -1},             {"x*GLOBAL*", "*GLOBAL*", 1},
                        {"a*.........", "*..........", -1}};
  // "aab" with "ab" needs the search to start again inside a partial match, and the last case is
  // one dot short of a delimiter.
  for (const Case& c : cases) EXPECT_EQ(rt::text_find(c.text, c.key), c.expected) << c.text << " / " << c.key;
}

}  // namespace
