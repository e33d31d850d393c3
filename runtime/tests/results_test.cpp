// Results output: result lines into the edit field, onto the screen and into the
// results file; opening and closing the results file; the pager's state,
// page file and loads (the keys and exit codes end to end in
// tests/e2e/pager_test.cpp).
#include "runtime/results.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fixture.h"
#include "platform/dos.h"
#include "platform/host_objects.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "runtime/module.h"
#include "runtime/pager.h"
#include "runtime/screen.h"

namespace {

constexpr int kC = 2, kT = 19;

// A module bound to a field with C: and T: mapped to fresh folders, the
// results file C:RES.TXT named by the host, and the temporary directory T:\.
struct Output : rt_test::ModuleFixture {
  std::string c_dir, t_dir;

  void TearDown() override {
    dos::close_all();
    rt::results_file = nullptr;
    rt::pager_file = nullptr;
    std::error_code ec;
    if (!c_dir.empty()) std::filesystem::remove_all(c_dir, ec);
    if (!t_dir.empty()) std::filesystem::remove_all(t_dir, ec);
    ModuleFixture::TearDown();
  }

  static std::string make_dir() {
    char tmpl[] = "/tmp/rt-output-XXXXXX";
    return mkdtemp(tmpl);
  }

  void start(const std::vector<std::string>& lines, int current = 1, const std::map<std::string, int>& values = {},
             bool map_t = true) {
    dos::close_all();
    rt::results_file = nullptr;
    rt::pager_file = nullptr;
    bind(lines, current, 81, 100, {}, values);
    std::string err;
    if (c_dir.empty()) c_dir = make_dir();
    ASSERT_TRUE(dos::map_drive(kC, c_dir, err)) << err;
    ASSERT_TRUE(dos::set_drive(kC));
    if (map_t) {
      if (t_dir.empty()) t_dir = make_dir();
      ASSERT_TRUE(dos::map_drive(kT, t_dir, err)) << err;
    }
    ASSERT_TRUE(rt::host_text_store(rt::host.results_file_name, pc::kResultsFileNameSize, "RES.TXT"));
    ASSERT_TRUE(rt::host_text_store(rt::host.temp_directory, pc::kTempDirectorySize, "T:\\"));
    pc::kbd_reset();
  }

  static std::string read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }
  std::string results() const { return read(c_dir + "/RES.TXT"); }
  std::string page_file() const { return read(t_dir + "/MELTA.REM"); }

  // The whole edit line j as the host holds it, trailing blanks kept.
  std::string raw_line(int j) const {
    const std::uint8_t* p = pc::image_linear(layout.edit_text + static_cast<std::uint32_t>(j - 1) * 81, 81);
    return std::string(reinterpret_cast<const char*>(p), 81);
  }
  bool on_screen(const std::string& text) const {
    for (int r = 1; r <= 25; ++r) {
      if (screen_row(r).find(text) != std::string::npos) return true;
    }
    return false;
  }
  std::int16_t cursor_row() const {
    std::int16_t r, c;
    rt::cursor_get(r, c);
    return r;
  }
};

TEST_F(Output, AResultLineGoesToTheEditLineTheScreenAndTheFile) {
  start({" CMD", "Lold text in line two that is long"});
  ASSERT_EQ(rt::results_file_open(rt::results_file_name_text()), 1);
  rt::cursor_set(3, 1);
  EXPECT_EQ(rt::results_line_write("mean=1.5   ", rt::results_file_name_text(), 2), 1);
  // Columns 1 .. text_columns blank-filled, the control column kept.
  EXPECT_EQ(raw_line(2), "Lmean=1.5" + std::string(72, ' '));
  EXPECT_EQ(screen_row(4), "mean=1.5");
  EXPECT_EQ(cursor_row(), 4);
  // Line 0: the screen and the file only.
  EXPECT_EQ(rt::results_line_write("second", rt::results_file_name_text(), 0), 1);
  EXPECT_EQ(screen_row(5), "second");
  // An empty line is a line.
  EXPECT_EQ(rt::results_line_write("", rt::results_file_name_text(), 3), 1);
  EXPECT_EQ(raw_line(3), " " + std::string(80, ' '));
  rt::results_file_close(rt::results_file_name_text());
  EXPECT_EQ(rt::results_file, nullptr);
  EXPECT_EQ(results(), "mean=1.5\nsecond\n\n");
  EXPECT_EQ(line(1), " CMD");
}

TEST_F(Output, TheResultsFileIsAppendedTo) {
  start({" CMD"});
  std::ofstream(c_dir + "/RES.TXT") << "earlier run\n";
  ASSERT_EQ(rt::results_file_open("RES.TXT"), 1);
  rt::results_line_write("new line", "RES.TXT", 0);
  rt::results_file_close("RES.TXT");
  EXPECT_EQ(results(), "earlier run\nnew line\n");
}

TEST_F(Output, NoFileWithoutANameOrWhenNotOpen) {
  start({" CMD"});
  EXPECT_EQ(rt::results_file_open(""), 1);
  EXPECT_EQ(rt::results_file_open(nullptr), 1);
  EXPECT_EQ(rt::results_file, nullptr);
  rt::results_line_write("not open", "RES.TXT", 0);
  EXPECT_FALSE(std::filesystem::exists(c_dir + "/RES.TXT"));
  // Open, but the name handed over is empty: nothing is appended, and the
  // close with an empty name leaves the file open.
  ASSERT_EQ(rt::results_file_open("RES.TXT"), 1);
  rt::results_line_write("no name", "", 0);
  rt::results_file_close("");
  EXPECT_NE(rt::results_file, nullptr);
  rt::results_file_close("RES.TXT");
  EXPECT_EQ(results(), "");
}

TEST_F(Output, LinesBeyondTheEditLineLimitReachOnlyTheScreenAndFile) {
  start({" CMD"}, 1, {{"edit_line_limit", 5}});
  ASSERT_EQ(rt::results_file_open("RES.TXT"), 1);
  rt::results_line_write("five", "RES.TXT", 5);
  rt::results_line_write("six", "RES.TXT", 6);
  rt::results_file_close("RES.TXT");
  EXPECT_EQ(line(5), " five");
  EXPECT_EQ(line(6), "");
  EXPECT_EQ(results(), "five\nsix\n");
}

TEST_F(Output, LongResultLinesAreBounded) {
  start({" CMD"});
  for (const std::size_t n : {254u, 255u, 256u, 300u, 1000u}) {
    std::string text;
    for (std::size_t i = 0; i < n; ++i) text.push_back(static_cast<char>('a' + i % 26));
    ASSERT_EQ(rt::results_file_open("RES.TXT"), 1);
    rt::cursor_set(2, 1);
    rt::results_line_write(text.c_str(), "RES.TXT", 2);
    rt::results_file_close("RES.TXT");
    // The edit line gets the first text_columns characters.
    EXPECT_EQ(raw_line(2), " " + text.substr(0, 80)) << n;
    // The file gets the text as far as a result line goes (255 characters).
    const std::string kept = text.substr(0, std::min<std::size_t>(n, 255));
    EXPECT_EQ(results(), kept + "\n") << n;
    // The screen gets what the message buffer holds: "\n" and 254 characters.
    EXPECT_EQ(screen_row(3), kept.substr(0, 80)) << n;
    EXPECT_EQ(screen_row(6), kept.substr(240, 14)) << n;
    std::filesystem::remove(c_dir + "/RES.TXT");
  }
}

TEST_F(Output, AResultsFileThatCannotBeOpened) {
  start({" CMD"});
  pc::kbd_push('x');
  EXPECT_EQ(rt::results_file_open("NODIR\\RES.TXT"), -1);
  EXPECT_EQ(pc::kbd_count(), 0);
  EXPECT_TRUE(on_screen("Cannot open output file/device NODIR\\RES.TXT"));
  EXPECT_TRUE(on_screen("Press any key!"));
  EXPECT_EQ(rt::results_file, nullptr);
  // A name longer than the message buffer: the message is cut, nothing
  // overruns.
  start({" CMD"});
  const std::string long_name = "NODIR\\" + std::string(400, 'N');  // DOS cuts the name to 8.3
  pc::kbd_push('x');
  EXPECT_EQ(rt::results_file_open(long_name.c_str()), -1);
  EXPECT_EQ(std::strlen(rt::message_buffer), 255u);
  EXPECT_EQ(std::string(rt::message_buffer).substr(0, 32), "\nCannot open output file/device ");
  EXPECT_EQ(pc::kbd_count(), 0);
}

TEST_F(Output, PagerStartAndPagesOnTheScreen) {
  // The command on line 12 of a window that starts at line 5: window row 8.
  std::vector<std::string> lines(40, " ");
  lines[11] = " HELP";
  start(lines, 12);
  rt::host.first_shown_line = 5;
  rt::host.cursor_row = 8;
  for (int r = 1; r <= 25; ++r) rt::screen_write_at("old screen text", 15, '4', static_cast<std::int16_t>(r), 1);
  ASSERT_EQ(rt::pager_start(), 1);
  EXPECT_EQ(rt::host.space_break_enabled, 0);
  EXPECT_EQ(rt::host.scroll_top_row, 2);
  EXPECT_EQ(rt::pager_row, 8);
  EXPECT_EQ(rt::pager_next_line, 13);
  EXPECT_EQ(rt::pager_screen_row, 9);
  EXPECT_EQ(rt::host.message_shadow, '4');
  // Rows 10-25 blanked, the command's row 9 and those above kept.
  EXPECT_EQ(screen_row(9), "old screen text");
  for (int r = 10; r <= 25; ++r) EXPECT_EQ(screen_row(r), "") << r;
  EXPECT_EQ(cursor_row(), 9);
  rt::pager_line("first help line");
  rt::pager_line("second help line");
  EXPECT_EQ(screen_row(10), "first help line");
  EXPECT_EQ(screen_row(11), "second help line");
  EXPECT_EQ(rt::pager_screen_row, 11);
  // The page file takes its name when it is closed.
  dos::fclose(rt::pager_file);
  rt::pager_file = nullptr;
  EXPECT_EQ(page_file(), "first help line\nsecond help line\n");
}

TEST_F(Output, PageLoadsFillSuccessiveLinesBelowTheLimit) {
  std::vector<std::string> lines(10, " ");
  lines[0] = " HELP";
  start(lines, 1, {{"edit_line_limit", 7}});
  ASSERT_EQ(rt::pager_start(), 1);
  rt::pager_line("one");
  rt::pager_line("two");
  rt::pager_line("three");
  pc::kbd_push('+');
  EXPECT_EQ(rt::pager_page_end(rt::PageEnd::kMore), 1);
  EXPECT_EQ(line(2), " one");
  EXPECT_EQ(line(4), " three");
  EXPECT_EQ(rt::pager_next_line, 5);
  EXPECT_EQ(page_file(), "one\ntwo\nthree\n");  // the next page has begun: the name keeps the whole last one
  rt::pager_line("four");
  rt::pager_line("five");
  rt::pager_line("six");
  pc::kbd_push('+');
  EXPECT_EQ(rt::pager_page_end(rt::PageEnd::kLast), 1);
  // Lines 5 and 6; line 7 (edit_line_limit) never gets a page line.
  EXPECT_EQ(line(5), " four");
  EXPECT_EQ(line(6), " five");
  EXPECT_EQ(line(7), "");
  EXPECT_EQ(rt::pager_next_line, 7);
}

TEST_F(Output, ACommandJustAboveTheLimitLoadsNothing) {
  std::vector<std::string> lines(10, " ");
  lines[5] = " HELP";
  start(lines, 6, {{"edit_line_limit", 7}});
  ASSERT_EQ(rt::pager_start(), 1);
  rt::pager_line("one");
  pc::kbd_push('+');
  rt::pager_page_end(rt::PageEnd::kLast);
  EXPECT_EQ(line(7), "");
  EXPECT_EQ(rt::pager_next_line, 7);
}

TEST_F(Output, AnyOtherKeyStartsTheNextPage) {
  start({" HELP"});
  ASSERT_EQ(rt::pager_start(), 1);
  rt::pager_line("page one");
  EXPECT_EQ(screen_row(3), "page one");
  pc::kbd_push(' ');
  EXPECT_EQ(rt::pager_page_end(rt::PageEnd::kMore), 1);
  // The next page starts on a cleared area below the command line.
  EXPECT_EQ(rt::host.message_shadow, '4');
  EXPECT_EQ(cursor_row(), 2);
  EXPECT_EQ(screen_row(3), "");
  EXPECT_EQ(screen_row(4), "");
  EXPECT_EQ(line(2), "");
  rt::pager_line("page two");
  // An extended key (two bytes) is one key.
  pc::kbd_push(pc::key_word(0, pc::scan::kF1));
  EXPECT_EQ(rt::pager_page_end(rt::PageEnd::kLast), 1);
  EXPECT_EQ(pc::kbd_count(), 0);
  EXPECT_EQ(line(2), "");
}

TEST_F(Output, WithoutAPageFilePagingGoesOnOnTheScreen) {
  std::vector<std::string> lines(10, " ");
  lines[0] = " HELP";
  start(lines, 1, {}, false);  // T: is not mapped: MELTA.REM cannot be opened
  rt::screen_write_at("old", 3, '4', 5, 1);
  EXPECT_EQ(rt::pager_start(), -1);
  EXPECT_EQ(rt::pager_file, nullptr);
  EXPECT_EQ(screen_row(5), "");  // the area below the command was blanked
  rt::pager_line("shown all the same");
  EXPECT_EQ(screen_row(3), "shown all the same");
  pc::kbd_push('+');
  EXPECT_EQ(rt::pager_page_end(rt::PageEnd::kMore), -1);  // '+' loads nothing
  EXPECT_EQ(line(2), "");
  EXPECT_EQ(rt::pager_next_line, 2);
  rt::pager_line("page two");
  EXPECT_EQ(screen_row(3), "page two");
  pc::kbd_push('x');
  EXPECT_EQ(rt::pager_page_end(rt::PageEnd::kLast), -1);
  EXPECT_EQ(pc::kbd_count(), 0);
}

TEST_F(Output, APageLongerThanTheWindowScrollsAndTheNextStartsOnTheScreen) {
  std::vector<std::string> lines(60, " ");
  lines[19] = " HELP";
  start(lines, 20);
  ASSERT_EQ(rt::pager_start(), 1);
  EXPECT_EQ(rt::pager_row, 20);
  for (int i = 1; i <= 30; ++i) rt::pager_line(("line " + std::to_string(i)).c_str());
  EXPECT_LT(rt::pager_row, 1);
  EXPECT_EQ(screen_row(25), "line 30");
  pc::kbd_push(' ');
  EXPECT_EQ(rt::pager_page_end(rt::PageEnd::kMore), 1);
  EXPECT_EQ(rt::pager_row, 1);
  EXPECT_EQ(cursor_row(), 2);
  rt::pager_line("next page");
  EXPECT_EQ(screen_row(3), "next page");
  for (int r = 4; r <= 25; ++r) EXPECT_EQ(screen_row(r), "") << r;
}

}  // namespace
