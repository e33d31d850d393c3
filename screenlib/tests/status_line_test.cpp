// The status line, the clock text, the alarm and timed waits.
#include <gtest/gtest.h>

#include <string>

#include "runtime/screen.h"
#include "screenlib/status_line.h"
#include "sl_fixture.h"

namespace {

using sl_test::LibFixture;

std::string clock_text() {
  char text[sl::kClockTextSize];
  sl::current_time_text(text);
  return text;
}

TEST_F(LibFixture, ClockTextIsTheStandardDateAndTime) {
  start();
  EXPECT_EQ(clock_text(), "Mon Dec 21 18:32:54 2026");
  pc::clock_fix("2027-02-01 07:05:09");
  // A day below 10 is padded with a blank, not a zero, so the text keeps its 24 characters.
  EXPECT_EQ(clock_text(), "Mon Feb  1 07:05:09 2027");
}

TEST_F(LibFixture, StatusLineShowsColumnTitleClockPathAndSizes) {
  // The row starts with 11 + 5 - 1 = 15, the cursor's column in the whole line, then the first
  // shown column; 90 stands where the next test, which sets no limit, finds 100.
  start({{"first_shown_column", 11}, {"cursor_column", 5}, {"edit_line_limit", 90}});
  rt::cursor_set(7, 9);
  sl::status_line_show("");
  EXPECT_EQ(screen_row(1), "    15 11 MELTA 77K EDITOR Mon Dec 21 18:32:54 2026                C:\\  90  80");
  EXPECT_EQ(attr_at(1, 1), colour('4'));
  EXPECT_EQ(rt::host.message_shadow, ' ');
  EXPECT_EQ(screen_row(message_row()), "");
  std::int16_t r, c;
  sl::cursor_position_get(r, c);
  EXPECT_EQ(r, 7);
  EXPECT_EQ(c, 9);
}

TEST_F(LibFixture, StatusLineShowsTheFirst18CharactersOfTheDataPath) {
  start();
  // The cut counts characters and may split a directory name: 3 + 8 + 1 + 6 = 18 ends the shown
  // path at IJKLMN.
  rt::host_text_store(rt::host.data_path, pc::kDataPathSize, "C:\\ABCDEFGH\\IJKLMNOP\\QRSTUVWX\\");
  sl::status_line_show("");
  EXPECT_NE(screen_row(1).find("2026 C:\\ABCDEFGH\\IJKLMN 100"), std::string::npos) << screen_row(1);
}

TEST_F(LibFixture, StatusLineColourAndTitleFollowTheBuild) {
  start({{"status_highlight", 1}});
  sl::status_line_show("");
  EXPECT_EQ(attr_at(1, 1), colour('8'));

  // Only the settings change here: status_highlight is still 1 in the host, so shade '4' and the
  // built-in title must come from bound_entries. The host's title differs from the built-in one to
  // tell the two sources apart.
  rt::ModuleSettings chartab;
  chartab.bound_entries = 58;
  rt::host_text_store(rt::host.editor_title, pc::kEditorTitleSize, "OTHER TITLE");
  pc::video_reset();
  rt::settings = chartab;
  sl::status_line_show("");
  EXPECT_EQ(screen_row(1).substr(0, 26), "     1  1 MELTA 77K EDITOR");
  EXPECT_EQ(attr_at(1, 1), colour('4'));  // the older build never highlights

  rt::settings = {};
  pc::video_reset();
  sl::status_line_show("");
  EXPECT_EQ(screen_row(1).substr(0, 21), "     1  1 OTHER TITLE");
}

TEST_F(LibFixture, StatusLineMessageGoesToTheMessageRow) {
  start();
  rt::cursor_set(4, 2);
  std::snprintf(rt::message_buffer, sizeof rt::message_buffer, "Searching %d%%", 50);
  sl::status_line_show(rt::message_buffer);  // the caller's text may be the message buffer
  EXPECT_EQ(screen_row(message_row()), "Searching 50%");
  EXPECT_EQ(attr_at(message_row(), 1), colour('7'));
  EXPECT_EQ(rt::host.message_shadow, ' ');
  std::int16_t r, c;
  sl::cursor_position_get(r, c);
  EXPECT_EQ(r, 4);
  EXPECT_EQ(c, 2);
}

TEST_F(LibFixture, AlarmRingsOnceAtTheFirstMessageRedrawAfterItsTime) {
  start();
  params("alarm=18:30:00\n");
  rt::host.space_break_enabled = 0;  // keys stay in the buffer, where they can be counted
  // The clock stands at 18:32:54, past the alarm time. The ringing call takes 'x' and '#', which
  // leaves 3 - 2 = 1 key, and the later call must not touch 'z'.
  keys({'x', '#', 'z'});
  testing::internal::CaptureStdout();
  sl::status_line_show("");  // no message: no alarm
  EXPECT_EQ(pc::kbd_count(), 3);
  sl::status_line_show("wait");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\a");
  EXPECT_EQ(rt::host.alarm_count, 1);
  EXPECT_EQ(pc::kbd_count(), 1);  // read up to '#'
  EXPECT_EQ(screen_row(2), "");   // the alarm text is wiped
  testing::internal::CaptureStdout();
  sl::status_line_show("again");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(pc::kbd_count(), 1);
  EXPECT_EQ(pc::getch(), 'z');
}

TEST_F(LibFixture, AlarmWaitsForItsTime) {
  start();
  params("alarm=18:33:00\n");
  testing::internal::CaptureStdout();
  sl::status_line_show("wait");
  // The check compares with the text it is given, here one second short of 18:33:00.
  sl::alarm_check("Mon Dec 21 18:32:59 2026");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(rt::host.alarm_count, 0);
}

// IdleCallback is a plain function pointer and can carry no state, so the count is global and must
// be zeroed before each measurement.
int g_calls = 0;
void count_call() { ++g_calls; }

TEST_F(LibFixture, TimedWaitCallsBackOncePerClockSecond) {
  start();
  g_calls = 0;
  // 2500 ms cross two second boundaries when started on a full second, but three when started at
  // .600, which ends at 3.100; hence the range.
  EXPECT_EQ(sl::wait_with_callback(2500, count_call, sl::WaitEnd::kTimeOnly), 0);
  EXPECT_GE(g_calls, 2);
  EXPECT_LE(g_calls, 3);
  g_calls = 0;
  // The elapsed time is tested before the clock is read again, so zero and negative waits return
  // without a callback.
  EXPECT_EQ(sl::wait_with_callback(0, count_call, sl::WaitEnd::kKeyOrTime), 0);
  EXPECT_EQ(sl::wait_with_callback(-5, count_call, sl::WaitEnd::kKeyOrTime), 0);
  EXPECT_EQ(g_calls, 0);
}

TEST_F(LibFixture, TimedWaitStopsOnAKeyOnlyWhenAsked) {
  start();
  keys({'k'});
  // If the key were ignored, this wait would last 100 seconds of clock time. The key stays
  // buffered, so the next wait also shows that kTimeOnly passes over it.
  EXPECT_EQ(sl::wait_with_callback(100000, sl::idle_noop, sl::WaitEnd::kKeyOrTime), 1);
  EXPECT_EQ(sl::wait_with_callback(50, sl::idle_noop, sl::WaitEnd::kTimeOnly), 0);
  EXPECT_EQ(pc::getch(), 'k');  // the key stays to be read
}

TEST_F(LibFixture, IdleRefreshRedrawsTheStatusLineAndShowsTheCursor) {
  start();
  // The refresh sets another cursor shape before drawing, so the shape read below shows that its
  // last step was reached.
  sl::idle_status_refresh();
  EXPECT_NE(screen_row(1).find("MELTA 77K EDITOR"), std::string::npos);
  std::uint8_t first, last;
  pc::bios_get_cursor_shape(first, last);
  EXPECT_EQ(first, 6);
  EXPECT_EQ(last, 7);
}

}  // namespace
