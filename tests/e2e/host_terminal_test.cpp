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

namespace {

using e2e::Scratch;

constexpr int kRows = 25, kCols = 80;

// What the terminal shows: a glyph (UTF-8) and the colour selection (the
// parameters of the last SGR sequence) in each cell, as far as melta's
// drawing needs: cursor moves, clearing, colours, glyphs.
struct Terminal {
  struct Cell {
    std::string glyph = " ", sgr;
  };
  Cell cells[kRows][kCols];
  int row = 0, col = 0;
  std::string sgr, pending;

  void put(const std::string& glyph) {
    if (row < kRows && col < kCols) cells[row][col] = {glyph, sgr};
    ++col;
  }
  void csi(std::string_view params, char final) {
    if (final == 'm') sgr = params;
    if (final == 'J') {
      for (auto& line : cells)
        for (Cell& c : line) c = {" ", sgr};
    }
    if (final == 'H') {
      const std::size_t semi = params.find(';');
      row = params.empty() ? 0 : std::atoi(std::string(params.substr(0, semi)).c_str()) - 1;
      col = semi == std::string_view::npos ? 0 : std::atoi(std::string(params.substr(semi + 1)).c_str()) - 1;
    }
  }
  // Takes the bytes written to the terminal; an incomplete sequence or
  // character waits for the rest.
  void feed(std::string_view bytes) {
    pending += bytes;
    std::size_t i = 0;
    while (i < pending.size()) {
      const unsigned char c = static_cast<unsigned char>(pending[i]);
      if (c == 0x1B) {
        if (i + 1 >= pending.size()) break;
        if (pending[i + 1] == '[') {
          std::size_t e = i + 2;
          while (e < pending.size() && (pending[e] < 0x40 || pending[e] > 0x7E)) ++e;
          if (e >= pending.size()) break;
          csi(std::string_view(pending).substr(i + 2, e - i - 2), pending[e]);
          i = e + 1;
        } else if (pending[i + 1] == '(' || pending[i + 1] == ')') {
          if (i + 2 >= pending.size()) break;
          i += 3;
        } else {
          i += 2;
        }
      } else if (c == '\r') {
        col = 0, ++i;
      } else if (c == '\n') {
        ++row, ++i;
      } else if (c < 0x20) {
        ++i;
      } else {
        const std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        if (i + n > pending.size()) break;
        put(pending.substr(i, n));
        i += n;
      }
    }
    pending.erase(0, i);
  }
  std::string text(int r) const {
    std::string out;
    for (const Cell& c : cells[r]) out += c.glyph;
    return out;
  }
  bool shows(const std::string& part) const {
    for (int r = 0; r < kRows; ++r)
      if (text(r).find(part) != std::string::npos) return true;
    return false;
  }
};

// Waits until the screen shows wait_for, keeps what it shows then, sends
// the bytes (keys as a terminal sends them).
struct Step {
  std::string wait_for, send;
};

struct TtyRun {
  int code = -1;
  std::string err;                 // melta's standard error (a file, not the terminal)
  std::vector<Terminal> seen;      // the screen at each step
};

// Runs `melta run FIELD.TXT args` in the scratch folder on a terminal of
// 80 x 25 (TERM=xterm), stepping through the steps; a step whose text does
// not come within 10 s ends the run (the steps left are not kept).
TtyRun run_tty(const Scratch& s, const std::vector<std::string>& field, const std::vector<std::string>& args,
               const std::vector<Step>& steps) {
  s.write("FIELD.TXT", e2e::field_text(field));
  std::vector<std::string> argv = {std::string(MELTA_BIN_DIR) + "/melta", "run", "FIELD.TXT"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargs;
  for (std::string& a : argv) cargs.push_back(a.data());
  cargs.push_back(nullptr);
  const std::string err_path = s.path(".stderr");
  winsize size{};
  size.ws_row = kRows;
  size.ws_col = kCols;
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    if (chdir(s.dir.c_str()) != 0) _exit(126);
    if (!freopen(err_path.c_str(), "w", stderr)) _exit(126);
    setenv("TERM", "xterm", 1);
    execv(cargs[0], cargs.data());
    _exit(127);
  }
  TtyRun run;
  if (pid < 0) return run;
  Terminal term;
  // Reads what comes until the screen shows the text (or, empty, until the
  // end); false after 10 s or at the end without it.
  const auto until = [&](const std::string& text) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (text.empty() || !term.shows(text)) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char buf[4096];
      const ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) return text.empty();
      term.feed(std::string_view(buf, static_cast<std::size_t>(n)));
    }
    return true;
  };
  for (const Step& step : steps) {
    if (!until(step.wait_for)) break;
    run.seen.push_back(term);
    if (write(master, step.send.data(), step.send.size()) < 0) break;
  }
  if (!until("")) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.err = s.read(".stderr");
  return run;
}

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
