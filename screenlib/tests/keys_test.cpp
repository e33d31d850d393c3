// Key reading in host key codes, with recording into the kelmo file.
#include <gtest/gtest.h>

#include <string>

#include "screenlib/kelmo.h"
#include "screenlib/keys.h"
#include "sl_fixture.h"

namespace {

using sl_test::LibFixture;

// Reads queued key words back as host key codes, first through key_from_keyboard alone, then
// through next_key, whose path depends on kelmo_mode. Keys are queued before each read, because a
// read with no key waiting polls until one comes. The later tests add the kelmo stream, once
// recording and once with a file that cannot be opened.
TEST_F(LibFixture, KeysTranslateToHostKeyCodes) {
  start();
  struct Case {
    std::uint16_t word;
    std::int16_t code;
  };
  // Different keys may share a code: Backspace and Left both give 29, Ctrl-A and F2 both give 1.
  // The ascii half decides first, so the Tab scan code gives 9 with ascii 9 but 220 with ascii 0.
  const Case cases[] = {
      {pc::key_word(27, pc::scan::kEsc), 128},       {pc::key_word(8, pc::scan::kBackspace), 29},
      {pc::key_word(0, pc::scan::kLeft), 29},        {pc::key_word(1, 0x1E), 1},  // Ctrl-A
      {pc::key_word(0, 60), 1},                      {pc::key_word(0, 111), 32},  // F2, Alt-F8
      {pc::key_word(0, 66), 178},                    {pc::key_word(13, pc::scan::kEnter), 13},
      {pc::key_word(9, pc::scan::kTab), 9},          {pc::key_word(0, pc::scan::kTab), 220},
      {pc::key_word(0, pc::scan::kDel), 127},        {pc::key_word(0, pc::scan::kF10), 127},
      {pc::key_word(0, pc::scan::kIns), 18},         {pc::key_word(0, pc::scan::kCtrlEnd), 5},
      {pc::key_word(0, 109), 26},                    {pc::key_word(0, pc::scan::kF11), 32},
      {pc::key_word('a', 0x1E), 'a'},                {pc::key_word(0x94, 0), 0x94},
      {pc::key_word(0, pc::scan::kF1), 144},         {pc::key_word(0, pc::scan::kEnd), 186},
  };
  for (const Case& c : cases) {
    keys({c.word});
    EXPECT_EQ(sl::key_from_keyboard("msg"), c.code) << std::hex << c.word;
  }
  EXPECT_EQ(pc::kbhit(), 0);
  EXPECT_EQ(screen_row(1), "");  // every key was waiting: no redraw
}

TEST_F(LibFixture, NextKeyReadsTheKeyboardWithoutAKelmo) {
  start();
  keys({'q'});
  EXPECT_EQ(sl::next_key(""), 'q');
}

TEST_F(LibFixture, RecordingWritesEachKeyAtThePosition) {
  start({{"kelmo_mode", 1}, {"kelmo_file_position", 2}});
  kelmo_file("ABCDEF");
  sl::kelmo_file_open();
  EXPECT_EQ(rt::host.space_break_enabled, 0);
  keys({'x', pc::key_word(27, pc::scan::kEsc)});
  EXPECT_EQ(sl::next_key(""), 'x');
  EXPECT_EQ(sl::next_key(""), 128);
  sl::kelmo_file_close();
  // Recording starts at offset 2 and writes one byte per key, so two keys end at 4.
  EXPECT_EQ(rt::host.kelmo_file_position, 4);
  // The file is updated in place: x replaces C, code 128 replaces D, and the bytes around them
  // stay.
  EXPECT_EQ(kelmo_file_bytes(), std::string("ABx\x80" "EF"));
}

TEST_F(LibFixture, AKelmoThatCannotBeOpenedLeavesTheKeyboard) {
  start({{"kelmo_mode", 2}});
  rt::host_text_store(rt::host.kelmo_file_name, pc::kKelmoFileNameSize, "C:\\NONE.KEY");
  sl::kelmo_file_open();
  EXPECT_FALSE(sl::kelmo_stream_open());
  keys({'k'});
  // With no stream open, next_key skips playback and falls through to the keyboard.
  EXPECT_EQ(sl::next_key(""), 'k');
  sl::kelmo_record_key('r');  // nothing to write into: no effect
}

}  // namespace
