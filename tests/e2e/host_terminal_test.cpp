// melta run interactively, on a pseudo-terminal as a person would run it:
// the colours the terminal is sent for SEARCH's hit, and what melta tells
// after the run (the lines the module changed, where the data path went).
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/e2e/tty.h"

namespace {

using e2e::Scratch;

using e2e::kCols;
using e2e::kRows;
using e2e::run_tty;
using e2e::Step;
using e2e::Terminal;
using e2e::TtyRun;

constexpr const char* kF8 = "\x1b[19~";

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(HostTerminal, SearchsHitIsSentInAColourOfItsOwn) {
  Scratch s;
  s.write("A.TXT", "hello world\n");
  TtyRun r = run_tty(s, {" SEARCH world"}, {}, {{"SEARCH: ENTER=Next", kF8}, {"ended (code", "x"}});
  ASSERT_EQ(r.seen.size(), 2u) << r.err;
  EXPECT_EQ(r.code, 1) << r.err;
  // Row 4 shows the line, "world" from its 7th column.
  const Terminal& t = r.seen[0];
  ASSERT_EQ(t.text(3).substr(0, 11), "hello world");
  const std::string line = t.cells[3][0].sgr, hit = t.cells[3][6].sgr;
  EXPECT_FALSE(line.empty());
  EXPECT_NE(hit, line);
  for (int c = 6; c < 11; ++c) EXPECT_EQ(t.cells[3][c].sgr, hit) << c;
  for (int c : {5, 11, 79}) EXPECT_EQ(t.cells[3][c].sgr, line) << c;
  // Neither is the plain colour of the rows around it.
  EXPECT_NE(line, t.cells[6][40].sgr);
  EXPECT_NE(hit, t.cells[6][40].sgr);
}

TEST(HostTerminal, AfterTheRunMeltaShowsTheLinesTheModuleChanged) {
  struct Case {
    const char* what;
    std::vector<std::string> field;
    std::vector<std::string> args;
    std::vector<Step> steps;
    std::string told;  // stderr from its start
  };
  std::vector<Case> cases = {
      {"DATE's date over its own line",
       {" DATE"},
       {"--clock", "1986-06-01 09:00:00"},
       {{"ended (code", "x"}},
       "melta: DATE ended with code 1; FIELD.TXT saved, line 1 changed\n"
       "     1   DATE / Sunday June 01 1986 09:00:0"},
      {"SEARCH's hits below the command",
       {" RUN=1", " SEARCH world"},
       {},
       {{"ended (code", "x"}},
       "melta: SEARCH ended with code 1; FIELD.TXT saved, lines 3-5 changed\n"
       "     3  *SHOW A.TXT,1 / hello world\n"
       "     4  *SHOW B.TXT,2 / second world\n"
       "     5  *SHOW FIELD.TXT,2 /  SEARCH world\n"},
      {"a changed line in UTF-8",
       {" RUN=1", " SEARCH ü"},
       {},
       {{"ended (code", "x"}},
       "melta: SEARCH ended with code 1; FIELD.TXT saved, line 3 changed\n"
       "     3  *SHOW C.TXT,1 / aüb\n"},
  };
  // INDEX of 30 files: 20 lines, and how many more.
  Case index{"INDEX's lines, at most 20", {" INDEX D:\\*.*"}, {}, {{"ended (code", "x"}}, ""};
  cases.push_back(index);
  for (const Case& c : cases) {
    Scratch s;
    s.write("A.TXT", "hello world\n");
    s.write("B.TXT", "nothing\nsecond world\n");
    s.write("C.TXT", "a\x81" "b\n");  // ü in code page 437
    std::filesystem::create_directory(s.path("d"));
    for (int i = 0; i < 30; ++i) s.write("d/F" + std::to_string(10 + i) + ".TXT", "x\n");
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--drive", "D=" + s.path("d")});
    TtyRun r = run_tty(s, c.field, args, c.steps);
    EXPECT_EQ(r.seen.size(), c.steps.size()) << c.what << "\n" << r.err;
    if (c.told.empty()) {
      // The index's first line, then 19 more, then the count of the rest.
      const std::vector<std::string> lines = e2e::split_lines(r.err);
      ASSERT_GE(lines.size(), 22u) << r.err;
      EXPECT_TRUE(contains(lines[0], "INDEX ended with code 1; FIELD.TXT saved, lines 2-")) << r.err;
      EXPECT_EQ(lines[1].rfind("     2  ", 0), 0u) << r.err;
      EXPECT_EQ(lines[20].rfind("    21  ", 0), 0u) << r.err;
      EXPECT_EQ(lines[21].rfind("   ... and ", 0), 0u) << r.err;
      EXPECT_TRUE(contains(lines[21], " more changed lines")) << r.err;
    } else if (c.told.front() == ' ') {
      EXPECT_TRUE(contains(r.err, c.told)) << c.what << "\n" << r.err;
    } else {
      EXPECT_EQ(r.err.rfind(c.told, 0), 0u) << c.what << "\n" << r.err;
    }
  }
}

TEST(HostTerminal, TheSummaryTellsWhereTheDataPathWentAndWhetherTheSessionKeepsIt) {
  Scratch s;
  std::filesystem::create_directories(s.path("WORK/1986"));
  const std::vector<Step> steps = {{"ended (code", "x"}};
  TtyRun alone = run_tty(s, {" CHPATH WORK\\1986"}, {}, steps);
  EXPECT_TRUE(contains(alone.err, "melta: CHPATH ended with code 1; FIELD.TXT saved, no line changed\n"
                                  "melta: the data path is now C:\\WORK\\1986\\ (it was C:\\), the current directory "
                                  "C:\\WORK\\1986 (it was C:\\); the next run starts afresh (--session FILE keeps "
                                  "them)\n"))
      << alone.err;
  TtyRun kept = run_tty(s, {" CHPATH WORK\\1986"}, {"--session", "S.TXT"}, steps);
  EXPECT_TRUE(contains(kept.err, "; S.TXT keeps them for the next run\n")) << kept.err;
  // The next run of the session starts there: going up changes both again.
  TtyRun up = run_tty(s, {" CHPATH .."}, {"--session", "S.TXT"}, steps);
  EXPECT_TRUE(contains(up.err, "the data path is now C:\\WORK\\ (it was C:\\WORK\\1986\\), the current directory "
                               "C:\\WORK (it was C:\\WORK\\1986)"))
      << up.err;
  // A module that leaves both as they were says nothing of them.
  TtyRun date = run_tty(s, {" DATE"}, {}, steps);
  EXPECT_FALSE(contains(date.err, "data path")) << date.err;
}

}  // namespace
