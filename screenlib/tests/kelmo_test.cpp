// Kelmo playback: keys, codes, the keyboard during playback, step mode and
// key names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/clock.h"
#include "screenlib/kelmo.h"
#include "screenlib/keys.h"
#include "sl_fixture.h"

namespace {

struct Kelmo : sl_test::LibFixture {
  // Starts playback of the bytes with the given delay and display mode.
  void play(const std::string& bytes, int delay = 0, int display = 0, int position = 0) {
    start({{"kelmo_mode", 2}, {"kelmo_delay", delay}, {"kelmo_display_mode", display},
           {"kelmo_file_position", position}});
    kelmo_file(bytes);
    sl::kelmo_file_open();
    ASSERT_TRUE(sl::kelmo_stream_open());
  }
  // Points key_names[key] at a text kept in the host's kelmo memory.
  void key_name(int key, const char* name, std::uint32_t slot) {
    const std::uint32_t at = slot * 32;
    ASSERT_TRUE(rt::host_text_store(rt::host.kelmo_memory + at, 32, name));
    const pc::FarPtr p = rt::host.kelmo_memory + at;
    std::memcpy(rt::host_bytes(rt::host.key_names, static_cast<std::uint32_t>(key) * 4, 4), &p, 4);
  }
};

TEST_F(Kelmo, PlaysKeysFromThePositionThenHandsBackToTheKeyboard) {
  play("XYa\xFC" "b\x01x\x01", 0, 0, 2);
  EXPECT_EQ(sl::next_key("playing"), 'a');
  pc::video_reset();
  rt::host.kelmo_delay = 1;  // above 0 every played key redraws the status line
  EXPECT_EQ(sl::next_key("playing"), 'b');  // 252 between keys changes nothing
  EXPECT_EQ(screen_row(message_row()), "playing");
  rt::host.kelmo_delay = 0;
  EXPECT_EQ(sl::next_key(""), 1);    // 1 not followed by 'T' is F2's code
  EXPECT_EQ(sl::next_key(""), 'x');
  EXPECT_EQ(sl::next_key(""), 1);
  keys({'k'});
  EXPECT_EQ(sl::next_key(""), 'k');
  EXPECT_EQ(rt::host.kelmo_mode, 0);
  EXPECT_FALSE(sl::kelmo_stream_open());
}

TEST_F(Kelmo, ResetAndDisplayCodesYieldNoKey) {
  play("\xF2" "a\x01TD1@b", -1);
  rt::host.kelmo_status = 5;
  rt::host.kelmo_display_mode = 1;
  EXPECT_EQ(sl::next_key(""), 'a');
  EXPECT_EQ(rt::host.kelmo_status, 0);
  EXPECT_EQ(rt::host.kelmo_display_mode, 0);
  EXPECT_EQ(sl::next_key(""), 'b');
  EXPECT_EQ(rt::host.kelmo_display_mode, 1);
}

TEST_F(Kelmo, CodesSetTheDelay) {
  struct Case {
    const char* code;
    int before, after;
  };
  const Case cases[] = {
      {"s7@", 4, 7}, {"s7@", 1, 1},   // speed only while the delay is above 1
      {"t1@", 3, -3}, {"t1@", -3, -3}, {"t0@", -3, 3}, {"tx@", 3, 3},
      {"Mtext@", 3, 3},
  };
  for (const Case& c : cases) {
    play(std::string("\x01T") + c.code + "z", c.before);
    EXPECT_EQ(sl::next_key(""), 'z') << c.code;
    EXPECT_EQ(rt::host.kelmo_delay, c.after) << c.code << " at " << c.before;
    TearDown();
  }
}

TEST_F(Kelmo, WaitCodeWaitsItsStepsUnlessInStepMode) {
  play("\x01TW3@z", 4);
  std::int64_t t0 = pc::clock_now_ms();
  EXPECT_EQ(sl::next_key(""), 'z');
  const std::int64_t waited = pc::clock_now_ms() - t0;
  EXPECT_GE(waited, 600);  // 3 x 4 x 50 ms, then 40 ms before the key
  EXPECT_LT(waited, 1000);
  TearDown();

  play("\x01TW3@", 4, 2);
  t0 = pc::clock_now_ms();
  EXPECT_EQ(sl::kelmo_next_key(), 255);  // in step mode only the status line is redrawn
  EXPECT_LT(pc::clock_now_ms() - t0, 100);
  EXPECT_EQ(sl::kelmo_next_key(), 0);
}

// Every byte read during playback takes a waiting key as a steering key, so
// the keys that a message waits for come after a '+' for each byte read
// before it; at a negative delay a '+' changes nothing.
TEST_F(Kelmo, UnknownCodeIsReportedAndItsArgumentPlayed) {
  play("\x01TxA", -1);
  keys({'+', '+', '+', '!'});
  EXPECT_EQ(sl::next_key(""), 'A');
  EXPECT_TRUE(screen_has("TUT CODE: 120"));
  EXPECT_EQ(pc::kbhit(), 0);
}

TEST_F(Kelmo, ArgumentWithoutAtSignIsCutAt100Bytes) {
  play("\x01TM" + std::string(100, 'a') + "bc", -1);
  keys({'+', '+', '+', '!'});
  EXPECT_EQ(sl::next_key(""), 'b');
  EXPECT_TRUE(screen_has("Error in tutor! (missing @)"));
  EXPECT_EQ(pc::kbhit(), 0);
}

TEST_F(Kelmo, FileEndingInsideACodeEndsPlayback) {
  play("\x01T", -1);
  keys({'+', '+', 'k'});
  EXPECT_EQ(sl::next_key(""), 'k');
  EXPECT_FALSE(screen_has("TUT CODE"));
  EXPECT_EQ(rt::host.kelmo_mode, 0);

  TearDown();
  play("\x01TMabc", -1);  // an argument cut by the end of the file
  keys({'+', '+', '+', '!', 'k'});
  EXPECT_EQ(sl::next_key(""), 'k');
  EXPECT_TRUE(screen_has("Error in tutor! (missing @)"));
}

TEST_F(Kelmo, DeeplyNestedCodeMarksDoNotExhaustTheStack) {
  std::string bytes;
  for (int i = 0; i < 20000; ++i) bytes += "\x01T";
  play(bytes);
  std::int16_t key;
  do {
    key = sl::kelmo_next_key();
  } while (key == 255);
  EXPECT_EQ(key, 0);
  EXPECT_EQ(rt::host.kelmo_mode, 0);
}

TEST_F(Kelmo, KeysPressedDuringPlaybackSteerIt) {
  struct Case {
    std::uint16_t key;
    int delay_before, delay_after, display_after;
  };
  const Case cases[] = {
      {'+', 1, 1, 0},  {'+', 5, 4, 0},   {'-', 20, 20, 0}, {'-', 5, 6, 0},
      {'+', -4, -4, 0}, {'-', -4, -4, 0},
      {pc::key_word(0, pc::scan::kF1), 1, 2, 2},  // step mode; the step wait runs out
  };
  for (const Case& c : cases) {
    play("a", c.delay_before);
    keys({c.key});
    EXPECT_EQ(sl::next_key(""), 'a');
    EXPECT_EQ(rt::host.kelmo_delay, c.delay_after) << c.key << " at " << c.delay_before;
    EXPECT_EQ(rt::host.kelmo_display_mode, c.display_after);
    EXPECT_EQ(pc::kbhit(), 0);
    TearDown();
  }
}

TEST_F(Kelmo, OtherKeysPauseAndDotStops) {
  play("ab");
  keys({'p', 'q'});  // pause, and the key that ends it is dropped
  EXPECT_EQ(sl::next_key(""), 'a');
  EXPECT_EQ(pc::kbhit(), 0);
  keys({'.', 'k'});
  EXPECT_EQ(sl::next_key(""), 'k');
  EXPECT_EQ(rt::host.kelmo_mode, 0);
  EXPECT_FALSE(sl::kelmo_stream_open());
}

TEST_F(Kelmo, StepWaitBeepsAtWrongKeysUntilTheRightOne) {
  play("", 2, 2);
  struct Case {
    std::initializer_list<std::uint16_t> pressed;
    std::string bells;
    int display_after;
  };
  const Case cases[] = {
      {{'b', 'x', 'a'}, "\a\a", 2},
      {{'b', pc::key_word(0, pc::scan::kLeft)}, "\a", 2},
      {{pc::key_word(8, pc::scan::kBackspace)}, "", 2},
      {{pc::key_word(0, pc::scan::kF1)}, "", 0},
      {{}, "", 2},  // 10 s without a key count as the key
  };
  for (const Case& c : cases) {
    rt::host.kelmo_display_mode = 2;
    for (std::uint16_t k : c.pressed) pc::kbd_push(k);
    testing::internal::CaptureStdout();
    sl::kelmo_step_wait('a');
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.bells);
    EXPECT_EQ(rt::host.kelmo_display_mode, c.display_after);
    EXPECT_EQ(pc::kbhit(), 0);
  }
}

TEST_F(Kelmo, ShownKeysAreWipedAfterTheirWait) {
  // A name of 15 characters from window_columns - 3 is wiped whole, clipped
  // to the row: with 72 window columns it would reach column 84.
  play("q\xDCr", 2, 1);
  key_name('q', " ", 0);
  key_name(220, "SHIFT-TAB", 1);
  key_name('r', "A LONG KEY NAME", 2);
  *rt::host_bytes(rt::host.shadow_attributes, ' ', 1) = 0x1F;
  const int column = layout.window_columns - 10;
  for (int key : {int{'q'}, 220, int{'r'}}) {
    EXPECT_EQ(sl::next_key(""), key);
    EXPECT_EQ(screen_row(message_row()), "") << key;
    for (int c = column; c <= 80; ++c) EXPECT_EQ(attr_at(message_row(), c), colour(' ')) << key << " " << c;
  }
  EXPECT_EQ(rt::host.message_shadow, ' ');
}

TEST_F(Kelmo, KeyNamesComeFromTheHostTables) {
  start();
  struct Case {
    int key;
    const char* host_name;
    const char* name;
  };
  const Case cases[] = {
      {'A', " ", "A"}, {128, "ESC", "ESC"}, {144, "F1 help", "F1 help"},
      {200, "A very long key name", "A very long key"},
  };
  std::uint32_t slot = 0;
  char name[sl::kKeyNameMax + 1];
  for (const Case& c : cases) {
    key_name(c.key, c.host_name, slot++);
    sl::key_name_get(static_cast<std::int16_t>(c.key), name);
    EXPECT_STREQ(name, c.name);
  }
  sl::key_name_get(300, name);
  EXPECT_STREQ(name, "");
  sl::key_name_get(-1, name);
  EXPECT_STREQ(name, "");

  char special[sl::kSpecialKeyNameSize + 1];
  std::memcpy(rt::host_bytes(rt::host.special_key_names, 9, 9), "Shift-F1\0", 9);
  sl::special_key_name_get(1, special);
  EXPECT_STREQ(special, "Shift-F1");
  sl::special_key_name_get(0, special);
  EXPECT_STREQ(special, "         ");  // the host's nine blanks, terminated
  sl::special_key_name_get(40, special);
  EXPECT_STREQ(special, "???");
  sl::special_key_name_get(-1, special);
  EXPECT_STREQ(special, "???");
}

}  // namespace
