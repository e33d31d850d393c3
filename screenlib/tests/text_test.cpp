// Case conversion, the error wait, line arguments and system parameters.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/screen.h"
#include "runtime/specs.h"
#include "screenlib/case_text.h"
#include "screenlib/error_wait.h"
#include "screenlib/line_argument.h"
#include "screenlib/system_params.h"
#include "sl_fixture.h"

namespace {

using sl_test::LibFixture;

// Both conversions work in place and return 1, so each case runs on its own copies of the text.
TEST(CaseText, ConvertsAsciiAndTheThreeNordicLetters) {
  struct Case {
    std::string text, upper, lower;
  };
  // The second row mixes both cases of the letters, so one already in the wanted case must stay as
  // it is.
  const Case cases[] = {
      {"\x86sa", "\x8FSA", "\x86sa"},
      {"\x84\x94\x8E\x99\x8F", "\x8E\x99\x8E\x99\x8F", "\x84\x94\x84\x94\x86"},
      {"Mixed 1-2 [z]", "MIXED 1-2 [Z]", "mixed 1-2 [z]"},
      {"\x82\x81\xE1", "\x82\x81\xE1", "\x82\x81\xE1"},  // other letters stay
  };
  for (const Case& c : cases) {
    std::string up = c.text, low = c.text;
    EXPECT_EQ(sl::text_to_upper(up.data()), 1);
    EXPECT_EQ(sl::text_to_lower(low.data()), 1);
    EXPECT_EQ(up, c.upper) << c.text;
    EXPECT_EQ(low, c.lower) << c.text;
  }
}

TEST_F(LibFixture, SpecsToUpperStopsAtTheCollectedItems) {
  bind({" CMD alarm=abc Path=c:\\x"});
  ASSERT_EQ(rt::specs_load(1), 4);  // the command line is read twice
  const rt::SpecListView list = rt::spec_list_view();
  // Asks for 50 items more than the list holds; the conversion has to stop at the list's own
  // count.
  sl::specs_to_upper(static_cast<std::int16_t>(list.count + 50));
  // Two specs read twice give four items, so items 2 and 3 repeat items 0 and 1, and each step
  // checks one pair.
  for (int i = 0; i < 4; i += 2) {
    EXPECT_STREQ(list.names[i], "ALARM");
    EXPECT_STREQ(list.values[i], "ABC");
    EXPECT_STREQ(list.names[i + 1], "PATH");
    EXPECT_STREQ(list.values[i + 1], "C:\\X");
  }
}

TEST_F(LibFixture, ErrorWaitShowsTextAndPromptAndReturnsTheKey) {
  start();
  // The cursor starts on row 3, while the text is expected on row 4 and the prompt on row 5.
  rt::cursor_set(3, 1);
  keys({pc::key_word(0, 0x3B)});  // F1: an extended key is one key
  // Percent signs in an argument must reach the screen unchanged, which fails if the finished text
  // is used as a format again.
  const std::string user = "100% %s %n";
  EXPECT_EQ(sl::error_wait("Cannot read %s", user.c_str()), 256 + 0x3B);
  EXPECT_EQ(screen_row(4), "Cannot read 100% %s %n");
  EXPECT_EQ(screen_row(5), "Press any key!");
  EXPECT_EQ(pc::kbhit(), 0);
}

TEST_F(LibFixture, MessagePrintfStaysInTheMessageBuffer) {
  start();
  rt::cursor_set(3, 1);
  const std::string long_text(400, 'y');
  sl::message_printf("%s", long_text.c_str());
  // Of the 400 characters 255 remain, followed by the NUL.
  EXPECT_EQ(std::strlen(rt::message_buffer), 255u);
  EXPECT_EQ(screen_row(3), std::string(80, 'y'));
}

TEST_F(LibFixture, LineArgumentTellsReferencesFromNames) {
  bind({" CMD", "Alabelled", " text", " more", " last", "", ""});
  struct Case {
    const char* argument;
    std::uint16_t line;
    const char* upper;
  };
  const Case cases[] = {
      {"a", 2, "A"},          // one letter: the label, upper-cased first
      {"3", 3, "3"},
      {"end-2", 3, "END-2"},  // two above the last non-blank line (5)
      {"cur+1", 2, "CUR+1"},
      {"*", 0, "*"},
      {"C:\\DATA", 0, "C:\\DATA"},
      {"c:my-file", 0, "C:MY-FILE"},
      {"file.txt", 0, "FILE.TXT"},
      {"end:x", 0, "END:X"},
  };
  for (const Case& c : cases) {
    char text[32];
    // The resolver upper-cases its argument in place, so it gets a writable copy instead of the
    // literal.
    std::snprintf(text, sizeof text, "%s", c.argument);
    EXPECT_EQ(sl::line_argument_resolve(text, 1, rt::LineNotFound::kQuiet), c.line) << c.argument;
    // The text is upper-cased even when the argument is refused as a line.
    EXPECT_STREQ(text, c.upper);
  }
}

TEST_F(LibFixture, SystemParametersAreFoundByTheFirstOccurrence) {
  start();
  // The last line has no '\n' on purpose, and xalarm stands before alarm so that the first match
  // falls inside the longer name.
  params("xalarm=10:00:00\nalarm=12:00:00\nedisk=D:\\WORK");
  char value[256] = "junk";
  EXPECT_EQ(sl::system_parameter_get("alarm", value), 1);
  EXPECT_STREQ(value, "10:00:00");  // inside the longer name, as the host has always done
  EXPECT_EQ(sl::system_parameter_get("edisk", value), 1);
  EXPECT_STREQ(value, "D:\\WORK");  // the last value, without a new-line
  EXPECT_EQ(sl::system_parameter_get("printer", value), 0);
  // The buffer still held D:\WORK from the lookup before, so this shows that a miss empties it.
  EXPECT_STREQ(value, "");
  // The array overload takes the bound 4 from the type: three characters and the NUL fit.
  char small[4];
  EXPECT_EQ(sl::system_parameter_get("edisk", small), 1);
  EXPECT_STREQ(small, "D:\\");
  // A 40-character name must be matched whole, not cut to some fixed key length.
  const std::string long_name(40, 'n');
  params(long_name + "=7\n");
  EXPECT_EQ(sl::system_parameter_get(long_name.c_str(), value), 1);
  EXPECT_STREQ(value, "7");
}

}  // namespace
