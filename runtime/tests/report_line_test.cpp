// report_line_write hands each line to results_line_write and
// advances report_next_line while it is not 0.
#include "runtime/report_line.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/dos.h"
#include "platform/host_objects.h"
#include "runtime/module.h"
#include "runtime/results.h"
#include "runtime/screen.h"
#include "runtime/tests/fixture.h"

namespace {

struct ReportLine : rt_test::ModuleFixture {
  std::string dir;
  // Binds first, because the results name is stored through rt::host, and maps the drive before
  // the open so that the relative name lands in dir. A failed ASSERT leaves only this function,
  // not the test that called it.
  void start(const std::string& results_name, const std::map<std::string, int>& values = {}) {
    bind({" MOMENTL DATA 2", "Xold"}, 1, 81, 100, {}, values);
    // mkdtemp replaces the X's in place, so this must be a writable array.
    char tmpl[] = "/tmp/report-line-XXXXXX";
    dir = mkdtemp(tmpl);
    std::string err;
    ASSERT_TRUE(dos::map_drive(2, dir, err)) << err;
    ASSERT_TRUE(dos::set_drive(2));
    ASSERT_TRUE(rt::host_text_store(rt::host.results_file_name, pc::kResultsFileNameSize, results_name.c_str()));
    ASSERT_EQ(rt::results_file_open(rt::results_file_name_text()), 1);
    // Each line starts a new screen row, so with the cursor on row 2 the first one shows on row 3.
    rt::cursor_set(2, 1);
  }
  void TearDown() override {
    rt::results_file_close(rt::results_file_name_text());
    dos::close_all();
    // close_all has ended the stream, and a close by an empty name leaves this pointer alone, so
    // it is reset here before the next test.
    rt::results_file = nullptr;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    ModuleFixture::TearDown();
  }
  // Read after results_file_close, so that buffered lines have reached the file.
  std::string results() const {
    std::ifstream f(dir + "/RES.TXT", std::ios::binary);
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }
};

TEST_F(ReportLine, LinesGoDownFromTheOutputLine) {
  start("RES.TXT");
  rt::report_next_line = 2;
  rt::report_line_write("#var=3 #act=2 #obs=10");
  rt::report_line_write("");
  rt::report_line_write("x  mean=1.5  ");
  EXPECT_EQ(rt::report_next_line, 5);
  // The X in the control column outlives the write; the text replaces "old" from column 2 on.
  EXPECT_EQ(line(2), "X#var=3 #act=2 #obs=10");
  EXPECT_EQ(line(3), "");
  EXPECT_EQ(line(4), " x  mean=1.5");
  EXPECT_EQ(screen_row(3), "#var=3 #act=2 #obs=10");
  EXPECT_EQ(screen_row(4), "");
  EXPECT_EQ(screen_row(5), "x  mean=1.5");
  rt::results_file_close(rt::results_file_name_text());
  EXPECT_EQ(results(), "#var=3 #act=2 #obs=10\n\nx  mean=1.5\n");
}

TEST_F(ReportLine, LineZeroStaysZero) {
  start("RES.TXT");
  rt::report_next_line = 0;
  rt::report_line_write("one");
  rt::report_line_write("two");
  // With 0 the edit lines stay untouched, while the screen and the file still get the text.
  EXPECT_EQ(rt::report_next_line, 0);
  EXPECT_EQ(line(1), " MOMENTL DATA 2");
  EXPECT_EQ(line(2), "Xold");
  rt::results_file_close(rt::results_file_name_text());
  EXPECT_EQ(results(), "one\ntwo\n");
}

TEST_F(ReportLine, PastTheEditLineLimitOnlyTheScreenAndTheFile) {
  start("RES.TXT", {{"edit_line_limit", 10}});
  rt::report_next_line = 10;
  rt::report_line_write("last allowed");
  EXPECT_EQ(rt::report_next_line, 11);
  rt::report_line_write("beyond");
  rt::report_line_write("and later");
  EXPECT_EQ(rt::report_next_line, 13);
  EXPECT_EQ(line(10), " last allowed");
  EXPECT_EQ(line(11), "");
  EXPECT_EQ(line(12), "");
  EXPECT_EQ(screen_row(4), "beyond");
  rt::results_file_close(rt::results_file_name_text());
  EXPECT_EQ(results(), "last allowed\nbeyond\nand later\n");
}

TEST_F(ReportLine, AnEmptyResultsNameWritesNoFile) {
  start("");
  // Opening an empty name counts as success, so start() passes without a file.
  EXPECT_EQ(rt::results_file, nullptr);
  rt::report_next_line = 3;
  rt::report_line_write("screen and field");
  EXPECT_EQ(line(3), " screen and field");
  EXPECT_EQ(screen_row(3), "screen and field");
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST_F(ReportLine, ALineOf255CharactersOrMore) {
  start("RES.TXT");
  rt::report_next_line = 2;
  const std::string text(300, 'r');
  rt::report_line_write(text.c_str());
  // Of the 300 characters the edit line keeps 80 after its control column, and the file keeps 255.
  EXPECT_EQ(line(2), "X" + std::string(80, 'r'));
  rt::results_file_close(rt::results_file_name_text());
  EXPECT_EQ(results(), std::string(255, 'r') + "\n");
}

}  // namespace
