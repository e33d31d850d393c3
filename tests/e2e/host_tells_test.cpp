// What melta tells about a batch run: why it ended the module and what the
// screen showed then, a timed wait of a kelmo that ends the same way on
// every run, SEARCH's hit marked in the screen dump, and the range of the
// fixed clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace {

using e2e::run_melta;
using e2e::run_program;
using e2e::Scratch;
using e2e::screen_row;
using e2e::shadow_row;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string repeat(const std::string& piece, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

TEST(HostTells, ABatchRunEndedByMeltaSaysWhatTheScreenShows) {
  struct Case {
    const char* what;
    std::vector<std::string> field;
    std::vector<std::string> args;
    int code;
    const char* why;
    std::vector<std::string> shown;  // the lines after "The screen shows:", in order
  };
  const Case cases[] = {
      {"an error message waits for a key",
       {" MOMENTL NOSUCH,END+2"},
       {"--keys", ""},
       3,
       "the module waits for a key and none is left; it was ended",
       {"Cannot open Melta data file C:\\NOSUCH.DSF!", "Press any key!"}},
      {"TRUNCDUP's usage waits for a key",
       {" TRUNCDUP A.TXT"},
       {"--keys", ""},
       3,
       "the module waits for a key and none is left; it was ended",
       {"Usage: TRUNCDUP <file>,<new_file>,N", "TRUNCDUP simply makes a copy of the first N bytes in the file.",
        "Press any key!"}},
      // After ENTER the second hit is new, and the prompt the module is at
      // again is where it wrote last.
      {"SEARCH waits at its prompt after a key",
       {" SEARCH world"},
       {"--keys", "{ENTER}"},
       3,
       "the module waits for a key and none is left; it was ended",
       {"2      String: world", "In text file C:\\B.TXT at line 2:", "second world",
        "SEARCH: ENTER=Next ESC=Toggle run mode EXIT=Cancel at anytime"}},
      {"a module that runs too long",
       {" HANGTEST"},
       {"--keys", "", "--timeout", "1"},
       4,
       "the module ran longer than 1 seconds and was ended",
       {}},
  };
  for (const Case& c : cases) {
    Scratch s;
    s.write("A.TXT", "hello world\n");
    s.write("B.TXT", "nothing\nsecond world\n");
    e2e::Run r = run_melta(s, c.field, c.args);
    EXPECT_EQ(r.code, c.code) << c.what << "\n" << r.err;
    EXPECT_EQ(r.err.find(std::string("melta: ") + c.why), 0u) << c.what << "\n" << r.err;
    std::string expected;
    for (const std::string& line : c.shown) expected += "\n    " + line;
    if (!c.shown.empty()) {
      EXPECT_TRUE(contains(r.err, ". The screen shows:" + expected + "\n")) << c.what << "\n" << r.err;
    }
  }
}

TEST(HostTells, AKelmoWaitEndsTheSameWayWithAFixedClockAsWithTheRealOne) {
  // W 3 at delay 4 is a wait of 600 ms for a keyboard key; with no key left
  // it ends as if its time had passed, then two ENTERs and EXIT end SEARCH.
  // The fixed clock runs the 600 ms out at once: the wait still ends only
  // once melta has answered its request.
  Scratch s;
  s.write("A.TXT", "hello world\n");
  s.write("K.TUT", std::string("\x01T" "W3@\r\r\xB2"));
  for (const bool fixed : {true, false}) {
    std::vector<std::string> args = {"--kelmo-play", "K.TUT", "--kelmo-delay", "4", "--keys", ""};
    if (fixed) args.insert(args.end(), {"--clock", "1986-06-01 09:00:00"});
    int ended_with_1 = 0;
    const int runs = fixed ? 20 : 3;
    for (int i = 0; i < runs; ++i) {
      e2e::Run r = run_melta(s, {" SEARCH world"}, args);
      if (r.code == 1) ++ended_with_1;
      else ADD_FAILURE() << "run " << i << (fixed ? " with" : " without") << " --clock: " << r.code << " " << r.err;
    }
    EXPECT_EQ(ended_with_1, runs);
  }
}

TEST(HostTells, TheScreenDumpMarksSearchsHitApartFromItsLine) {
  Scratch s;
  s.write("A.TXT", "hello world\n");
  e2e::Run r = run_melta(s, {" SEARCH world"}, {"--keys", ""});
  ASSERT_EQ(r.code, 3) << r.err;
  EXPECT_EQ(screen_row(r.screen, 4), "hello world");
  // Shadow 231 (the line) shows as τ, 234 (the hit) as Ω.
  EXPECT_EQ(shadow_row(r.screen, 4), repeat("τ", 6) + repeat("Ω", 5) + repeat("τ", 69));
  // A hit beyond the 80th column shows the triangle in shadow 158 (₧).
  Scratch wide;
  wide.write("A.TXT", std::string(90, 'x') + " world\n");
  e2e::Run beyond = run_melta(wide, {" SEARCH world"}, {"--keys", ""});
  ASSERT_EQ(beyond.code, 3) << beyond.err;
  EXPECT_EQ(shadow_row(beyond.screen, 4), repeat("τ", 79) + "₧");
}

TEST(HostTells, TheFixedClockSaysTheRangeItTakes) {
  Scratch s;
  struct Case {
    const char* clock;
    const char* message;  // empty: taken
  };
  const Case cases[] = {
      {"1969-12-31 08:00:00", "--clock takes a local time from 1980-01-01 00:00:00 to 2107-12-31 23:59:59, the range "
                              "of the DOS clock; '1969-12-31 08:00:00' is outside it"},
      {"2108-01-01 00:00:00", "is outside it"},
      {"1986-02-29 10:00:00", "--clock: the day of '1986-02-29 10:00:00' is not in its month"},
      {"1986-6-1 9:00:00", "--clock wants \"YYYY-MM-DD HH:MM:SS\", a local time from 1980-01-01 00:00:00 to "
                           "2107-12-31 23:59:59, not '1986-6-1 9:00:00'"},
      {"1986-06-01 24:00:00", "--clock wants"},
      {"1980-01-01 00:00:00", ""},
      {"2107-12-31 23:59:59", ""},
      {"1988-02-29 12:00:00", ""},
  };
  for (const Case& c : cases) {
    e2e::Run r = run_melta(s, {" DATE"}, {"--keys", "", "--clock", c.clock});
    if (*c.message) {
      EXPECT_EQ(r.code, 2) << c.clock;
      EXPECT_TRUE(contains(r.err, c.message)) << c.clock << "\n" << r.err;
    } else {
      EXPECT_EQ(r.code, 1) << c.clock << "\n" << r.err;
    }
  }
  e2e::Run dated = run_melta(s, {" DATE"}, {"--keys", "", "--clock", "1988-02-29 12:00:00"});
  EXPECT_TRUE(contains(e2e::field_line(dated.field, 1), "February 29 1988 12:00:0")) << dated.field;
  e2e::Run help = run_program(s, "melta", {"--help"});
  EXPECT_TRUE(contains(help.out, "local time from 1980-01-01 00:00:00 to 2107-12-31\n")) << help.out;
}

}  // namespace
