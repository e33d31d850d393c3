// The BIOS video, keyboard buffer, clock and ports of the stand-in PC.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "platform/clock.h"
#include "platform/image.h"
#include "platform/keyboard.h"
#include "platform/numconv.h"
#include "platform/ports.h"
#include "platform/state.h"
#include "platform/video.h"

namespace {

// Drives the emulated PC's screen, cursor, keyboard buffer, clock and ports through the same calls
// that programs use, and checks results both through those calls and in the raw memory behind
// them. Each fixture test gets its own memory image, which has to exist before video and keyboard
// are reset because their state lies in it. The screen readers turn a row and column into a byte
// offset, two bytes per cell with the attribute second. The fixture leaves the clock alone, so the
// tests that depend on a time set it themselves.
struct Machine : ::testing::Test {
  void SetUp() override {
    std::string err;
    ASSERT_TRUE(pc::image_create_private(err)) << err;
    pc::video_reset();
    pc::kbd_reset();
  }
  void TearDown() override { pc::image_release(); }
  char ch(int r, int c) { return static_cast<char>(pc::screen_cells()[(r * 80 + c) * 2]); }
  std::uint8_t at(int r, int c) { return pc::screen_cells()[(r * 80 + c) * 2 + 1]; }
};

TEST_F(Machine, CursorLivesInTheBiosDataArea) {
  pc::bios_set_cursor(24, 79);
  // The position is one little-endian word, column in the low byte and row in the high one, so
  // (24, 79) is stored as 184Fh.
  const std::uint8_t* bda = pc::image_linear(pc::kBdaCursorPos, 2);
  EXPECT_EQ(bda[0], 79);
  EXPECT_EQ(bda[1], 24);
  std::uint8_t r, c;
  pc::bios_get_cursor(r, c);
  EXPECT_EQ(r, 24);
  EXPECT_EQ(c, 79);
  pc::bios_set_cursor_shape(16, 0);
  std::uint8_t first, last;
  pc::bios_get_cursor_shape(first, last);
  EXPECT_EQ(first, 16);
  EXPECT_EQ(last, 0);
}

TEST_F(Machine, ScrollMovesTheRectangleAndFillsTheBottom) {
  for (int r = 0; r < 25; ++r) pc::screen_put(r, 5, static_cast<std::uint8_t>('A' + r), 0x07);
  // Rows 3 to 10 move up by two: row 3 takes the 'F' of row 5, row 8 the 'K' of row 10, and rows 9
  // and 10 come in blank.
  pc::bios_scroll_up(2, 0x1F, 3, 5, 10, 5);
  EXPECT_EQ(ch(2, 5), 'C');  // above the rectangle: unchanged
  EXPECT_EQ(ch(3, 5), 'F');
  EXPECT_EQ(ch(8, 5), 'K');
  EXPECT_EQ(ch(9, 5), ' ');
  EXPECT_EQ(at(10, 5), 0x1F);
  EXPECT_EQ(ch(11, 5), 'L');  // below: unchanged
  pc::bios_scroll_up(0, 0x2E, 0, 0, 200, 200);  // 0 blanks, corners clipped
  EXPECT_EQ(ch(24, 79), ' ');
  EXPECT_EQ(at(24, 79), 0x2E);
  pc::bios_scroll_up(1, 0x07, 30, 0, 40, 10);  // wholly off the screen: nothing
  pc::screen_put(25, 0, 'X', 0x07);            // off the screen: nothing
  // Without the column check this would land in row 1, column 0, since 0 * 80 + 80 is that cell's
  // index.
  pc::screen_put(0, 80, 'X', 0x07);
  EXPECT_EQ(ch(0, 0), ' ');
}

TEST_F(Machine, KeyboardBufferHoldsFifteenKeys) {
  // The BIOS ring has 16 slots, and one stays free so that a full buffer differs from an empty
  // one.
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(pc::kbd_push(pc::key_word(static_cast<std::uint8_t>('a' + i), 0)));
  EXPECT_FALSE(pc::kbd_push('z'));
  EXPECT_EQ(pc::kbd_count(), 15);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(pc::getch(), 'a' + i);
  EXPECT_EQ(pc::kbhit(), 0);
  // The buffer wraps around its end.
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(pc::kbd_push('0' + i));
    for (int i = 0; i < 10; ++i) ASSERT_EQ(pc::getch(), '0' + i);
  }
}

TEST_F(Machine, ExtendedKeysAndPushBack) {
  // A key without a character has 0 in its low byte, so getch hands it out in two calls: 0, then
  // the scan code.
  pc::kbd_push(pc::key_word(0, pc::scan::kF1));
  EXPECT_EQ(pc::getch(), 0);
  EXPECT_EQ(pc::kbhit(), 1);  // the scan code is still owed
  EXPECT_EQ(pc::getch(), pc::scan::kF1);
  EXPECT_EQ(pc::ungetch('q'), 'q');
  EXPECT_EQ(pc::ungetch('r'), -1);  // one character only
  EXPECT_EQ(pc::kbhit(), 1);
  EXPECT_EQ(pc::getch(), 'q');
  EXPECT_EQ(pc::kbhit(), 0);
}

TEST_F(Machine, AWaitLoopAsksTheHostForOneKey) {
  pc::PlatformState& st = pc::platform_state();
  const std::uint32_t before = st.key_requests;
  pc::kbd_request_key();
  EXPECT_EQ(st.key_requests, before + 1);
  EXPECT_EQ(st.key_waiting, 1u);
  pc::kbd_push('k');
  pc::kbd_request_key();  // a key is waiting: no request
  EXPECT_EQ(st.key_requests, before + 1);
  EXPECT_EQ(pc::getch(), 'k');
  EXPECT_EQ(st.key_waiting, 0u);
}

TEST_F(Machine, BrokenBufferPointersStayInsideTheBuffer) {
  // Equal pointers mean an empty buffer, but this offset lies outside the ring, so both must be
  // brought back before a key is stored.
  std::uint16_t bad = 0x1234;
  std::memcpy(pc::image_linear(pc::kBdaKbdHead, 2), &bad, 2);
  std::memcpy(pc::image_linear(pc::kBdaKbdTail, 2), &bad, 2);
  EXPECT_TRUE(pc::kbd_push('k'));
  EXPECT_EQ(pc::getch(), 'k');
}

TEST_F(Machine, ColourStatusAlternates) {
  // Bits 0 and 3 must flip between two successive readings, or a program polling for a retrace
  // edge would never leave its loop.
  const std::uint8_t a = pc::port_in(pc::kPortColourStatus);
  const std::uint8_t b = pc::port_in(pc::kPortColourStatus);
  EXPECT_NE(a & 0x01, b & 0x01);
  EXPECT_NE(a & 0x08, b & 0x08);
  EXPECT_EQ(pc::port_in(0x300), 0xFF);
}

TEST_F(Machine, FixedClockStepsOnEveryReading) {
  // The texts are read as local time, so the zone is pinned to make the expected epoch values hold
  // on every machine.
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_FALSE(pc::clock_fix("2026-13-01 00:00:00"));
  EXPECT_FALSE(pc::clock_fix("2026-01-01"));
  ASSERT_TRUE(pc::clock_fix("2026-12-27 10:30:00"));
  const std::int64_t t0 = pc::clock_now_ms();
  EXPECT_EQ(t0, 1798367400000LL);
  EXPECT_EQ(pc::clock_now_ms(), t0 + 1);
  EXPECT_EQ(pc::clock_time(), 1798367400);
}

TEST_F(Machine, ClockTextsSayWhatIsWrongWithThem) {
  setenv("TZ", "UTC", 1);
  tzset();
  struct Case {
    const char* text;
    pc::ClockText read;
  };
  // The rows sit on the edges of each verdict. 1900-02-29 is also before 1980, yet the missing day
  // is what gets reported. " 986" and "+986" are forms a lenient number reader would accept as a
  // year.
  const Case cases[] = {
      {"1980-01-01 00:00:00", pc::ClockText::kTime},      {"2107-12-31 23:59:59", pc::ClockText::kTime},
      {"2000-02-29 12:00:00", pc::ClockText::kTime},      {"1979-12-31 23:59:59", pc::ClockText::kOutOfRange},
      {"1969-12-31 08:00:00", pc::ClockText::kOutOfRange}, {"2108-01-01 00:00:00", pc::ClockText::kOutOfRange},
      {"1900-02-29 00:00:00", pc::ClockText::kNoSuchDay},  {"1986-04-31 00:00:00", pc::ClockText::kNoSuchDay},
      {"1986-00-10 00:00:00", pc::ClockText::kNotTheForm}, {"1986-01-10 24:00:00", pc::ClockText::kNotTheForm},
      {"1986-01-10 10:60:00", pc::ClockText::kNotTheForm}, {" 986-01-10 10:00:00", pc::ClockText::kNotTheForm},
      {"1986-01-10T10:00:00", pc::ClockText::kNotTheForm}, {"+986-01-10 10:00:00", pc::ClockText::kNotTheForm},
      {"1986-01-10 10:00", pc::ClockText::kNotTheForm},    {"", pc::ClockText::kNotTheForm},
  };
  for (const Case& c : cases) {
    std::time_t t = 0;
    EXPECT_EQ(pc::clock_parse(c.text, t), c.read) << c.text;
  }
  std::time_t first = 0;
  ASSERT_EQ(pc::clock_parse("1980-01-01 00:00:00", first), pc::ClockText::kTime);
  EXPECT_EQ(first, 315532800);
}

TEST_F(Machine, ATimedWaitOfAHostThatFeedsKeysLastsUntilItsAnswer) {
  pc::PlatformState& st = pc::platform_state();
  pc::kbd_feed_keys();
  std::atomic<bool> answered{false};
  // The host answers the first request with no more keys, the second with
  // a key, each a little later.
  std::thread host([&] {
    for (std::uint32_t n = 1; n <= 2; ++n) {
      while (std::atomic_ref<std::uint32_t>(st.key_requests).load() < n) std::this_thread::yield();
      // The delay exposes a wait that returns too early: it would find the flag still false.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      // Set before the key is pushed, because the waiting side may go on as soon as the key is in
      // the buffer.
      answered = true;
      if (n == 1) pc::kbd_set_no_more_keys();
      else pc::kbd_push('k');
      pc::kbd_answered(n);
    }
  });
  pc::kbd_request_key_timed();
  EXPECT_TRUE(answered.exchange(false));
  EXPECT_TRUE(pc::kbd_no_more_keys());
  // With no more keys a timed wait asks no more; a blocking one still does.
  pc::kbd_request_key_timed();
  EXPECT_EQ(st.key_requests, 1u);
  // The buffer is empty here, so this call makes request 2, which the host thread is still waiting
  // for; without it the join would never return.
  EXPECT_EQ(pc::getch(), 'k');
  EXPECT_TRUE(answered.load());
  host.join();
}

TEST(NumberReading, DosRules) {
  EXPECT_EQ(pc::dos_atol("  -42abc"), -42);
  EXPECT_EQ(pc::dos_atol("+7"), 7);
  EXPECT_EQ(pc::dos_atol("abc"), 0);
  EXPECT_EQ(pc::dos_atol("99999999999999999999"), 2147483647);
  EXPECT_EQ(pc::dos_atol("-99999999999"), -2147483647 - 1);
  // The value is clamped to the 16-bit limit; wrapping would have given 1.
  EXPECT_EQ(pc::dos_atoi("65537"), 32767);
  EXPECT_EQ(pc::dos_atof(" 1.5e3x"), 1500.0);
  EXPECT_EQ(pc::dos_atof("-.25"), -0.25);
  // The C library's strtod accepts this, "nan" and hexadecimal, so these three cases pin that only
  // plain decimal forms count.
  EXPECT_EQ(pc::dos_atof("inf"), 0.0);
  EXPECT_EQ(pc::dos_atof("nan"), 0.0);
  EXPECT_EQ(pc::dos_atof("0x10"), 0.0);
  EXPECT_EQ(pc::dos_atof("2e"), 2.0);
  EXPECT_EQ(pc::dos_atof("1e999"), HUGE_VAL);
  std::uint32_t v = 0;
  // Unlike the readers above, this one takes the whole text or refuses it: no sign, no trailing
  // blank, no clamping. A module reads its host table address with it.
  EXPECT_TRUE(pc::parse_u32("4294967295", v));
  EXPECT_EQ(v, 4294967295u);
  EXPECT_FALSE(pc::parse_u32("4294967296", v));
  EXPECT_FALSE(pc::parse_u32("-1", v));
  EXPECT_FALSE(pc::parse_u32("", v));
  EXPECT_FALSE(pc::parse_u32("12 ", v));
}

}  // namespace
