/*
 * Checks the runtime's text screen: cutting, wrapping and scrolling of messages, clipping of
 * direct writes, the display-off settings, cursor moves, and what a waiting key does when a
 * message begins with a line end. Each test starts with the cursor at row 3, column 1, calls the
 * runtime, then reads the result back from the screen cells and the cursor. Rows and columns count
 * from 1. Tests that need other host values bind again before the writes those values must affect,
 * and keys are queued before the message that should meet them.
 */
#include "runtime/screen.h"

#include <gtest/gtest.h>

#include "fixture.h"
#include "platform/video.h"
#include "runtime/module.h"

namespace {

struct Screen : rt_test::ModuleFixture {
  void SetUp() override {
    bind({" CMD"});
    pc::video_reset();
    rt::cursor_set(3, 1);
  }
  std::int16_t row() {
    std::int16_t r, c;
    rt::cursor_get(r, c);
    return r;
  }
  std::int16_t col() {
    std::int16_t r, c;
    rt::cursor_get(r, c);
    return c;
  }
  // A cell is two bytes, the character and then its attribute, in rows of 80 cells. Row 5, column
  // 1 gives (4 * 80 + 0) * 2 + 1 = byte 641.
  std::uint8_t attr_at(int r, int c) { return pc::screen_cells()[((r - 1) * 80 + (c - 1)) * 2 + 1]; }
};

TEST_F(Screen, MessageShowsItsFirst255Characters) {
  std::string text(300, 'x');
  rt::message_show(text.c_str());
  // 255 characters from row 3, column 1: three full rows and 15 on the fourth.
  EXPECT_EQ(screen_row(3), std::string(80, 'x'));
  EXPECT_EQ(screen_row(6), std::string(15, 'x'));
  EXPECT_EQ(row(), 6);
  EXPECT_EQ(col(), 16);
}

TEST_F(Screen, NewLinesStartRowsAndSkipOne) {
  rt::screen_write_at("KEEP", 4, '4', 4, 1);
  rt::message_show("\n\nword");
  EXPECT_EQ(screen_row(4), "KEEP");  // skipped, not blanked
  EXPECT_EQ(screen_row(5), "word");
  EXPECT_EQ(attr_at(5, 1), 0x0E);     // colour '4' of the default table
}

TEST_F(Screen, PrintingPastTheBottomScrollsFromTheScrollTop) {
  rt::screen_write_at("STATUS", 6, '4', 1, 1);
  rt::screen_write_at("TOP", 3, '4', 2, 1);
  rt::screen_write_at("NEXT", 4, '4', 3, 1);
  rt::cursor_set(25, 1);
  // The line end on row 25 moves rows 3 to 25 up by one: TOP on row 2 is lost, NEXT takes its
  // place, and STATUS stays because row 1 lies above the scrolled part.
  rt::message_show("bottom\nnew");
  EXPECT_EQ(screen_row(1), "STATUS");
  EXPECT_EQ(screen_row(2), "NEXT");
  EXPECT_EQ(screen_row(24), "bottom");
  EXPECT_EQ(screen_row(25), "new");
}

TEST_F(Screen, DisplayOffSkipsScrollingAndClearing) {
  bind({" CMD"}, 1, 81, 100, {}, {{"display_off", 1}});
  rt::screen_write_at("ROW2", 4, '4', 2, 1);
  // The cells stay, but the cursor must still go to row 1, column 1, as after a real clear.
  rt::screen_clear('4');
  EXPECT_EQ(screen_row(2), "ROW2");
  EXPECT_EQ(row(), 1);
  EXPECT_EQ(col(), 1);
  rt::cursor_set(25, 1);
  rt::message_show("one\ntwo");
  EXPECT_EQ(screen_row(25), "two");  // the bottom row is overwritten
  EXPECT_EQ(screen_row(24), "");
}

TEST_F(Screen, DisplayOffVariants) {
  rt::ModuleSettings hide;
  hide.display_off = rt::DisplayOff::kSkipAndHide;
  bind({" CMD"}, 1, 81, 100, hide, {{"display_off", 1}});
  rt::screen_write_at("HIDDEN", 6, '4', 2, 1);
  EXPECT_EQ(screen_row(2), "");
  rt::ModuleSettings ignored;
  ignored.display_off = rt::DisplayOff::kIgnored;
  bind({" CMD"}, 1, 81, 100, ignored, {{"display_off", 1}});
  rt::screen_write_at("ROW2", 4, '4', 2, 1);
  rt::screen_clear('4');
  EXPECT_EQ(screen_row(2), "");
}

TEST_F(Screen, WritesNeverLeaveTheScreen) {
  std::string text(200, 'y');
  rt::screen_write_at(text.c_str(), 200, '4', 25, 70);  // 11 cells to the last one
  EXPECT_EQ(screen_row(25), std::string(69, ' ') + std::string(11, 'y'));
  rt::screen_write_at(text.c_str(), 10, '4', 26, 1);
  rt::screen_write_at(text.c_str(), 10, '4', 0, 1);
  rt::screen_write_at(text.c_str(), 10, '4', 1, 81);
  rt::screen_write_at(text.c_str(), -5, '4', 1, 1);
  rt::screen_write_at(text.c_str(), 120, '4', 2, 1);  // one module row at most
  EXPECT_EQ(screen_row(2), std::string(80, 'y'));
  EXPECT_EQ(screen_row(3), "");
  EXPECT_EQ(screen_row(1), "");
  rt::cursor_set(3, 200);  // a cursor past the row's end goes to a new row first
  rt::screen_print("z", rt::AfterPrint::kStay);
  EXPECT_EQ(screen_row(4), "z");
}

TEST_F(Screen, RetraceAdaptersWriteTheSameCells) {
  bind({" CMD"}, 1, 81, 100, {}, {{"display_adapter", 4}});
  rt::screen_write_at("SLOW", 4, '7', 10, 5);
  EXPECT_EQ(screen_row(10), "    SLOW");
  EXPECT_EQ(attr_at(10, 5), 0x0C);
  std::uint16_t back[4];
  // The offset counts cells from 0, so row 10, column 5 is 9 * 80 + 4 = 724. The low byte of each
  // word read is the character.
  rt::screen_read_retrace(9 * 80 + 4, back, 4);
  EXPECT_EQ(back[0] & 0xFF, 'S');
}

TEST_F(Screen, SpaceBreakPushesOtherKeysBack) {
  pc::kbd_push('x');
  rt::message_show("\nhello");
  EXPECT_EQ(pc::kbhit(), 1);
  EXPECT_EQ(rt::key_read(), 'x');
  // An extended key comes back whole.
  pc::kbd_push(pc::key_word(0, pc::scan::kF1));
  rt::message_show("\nagain");
  EXPECT_EQ(rt::key_read(), 256 + pc::scan::kF1);
}

TEST_F(Screen, SpaceBreakAsksAndGoesOnAfterY) {
  pc::kbd_push(pc::key_word(' ', pc::scan::kSpace));
  // An extended key counts as consent here. It must be taken whole, or its scan code would be read
  // in place of the 'k' behind it.
  pc::kbd_push(pc::key_word(0, static_cast<std::uint8_t>(pc::scan::kF1 + 1)));  // one whole key answers
  pc::kbd_push('k');
  rt::message_show("\nprinting");
  EXPECT_EQ(screen_row(5), "Continue operation (Y/N)? Y");
  EXPECT_EQ(rt::key_read(), 'k');
}

TEST_F(Screen, SpaceBreakNEndsTheModule) {
  // The statement runs in a child process, so the exit does not end the test program and the keys
  // pushed inside never reach this process's queue.
  EXPECT_EXIT(
      {
        pc::kbd_push(pc::key_word(' ', pc::scan::kSpace));
        pc::kbd_push('n');
        rt::message_show("\nprinting");
      },
      ::testing::ExitedWithCode(1), "");
}

TEST_F(Screen, ClearsAndSavesTheCursor) {
  rt::cursor_set(7, 9);
  rt::cursor_save_restore(rt::SavedCursor::kSave);
  rt::cursor_move(2, -3);
  EXPECT_EQ(row(), 9);
  EXPECT_EQ(col(), 6);
  rt::screen_write_at("ABCDEFGH", 8, '4', 9, 1);
  // Direct writes leave the cursor alone, so it is still at row 9, column 6, and clearing from
  // there keeps the five letters before it.
  rt::row_clear_to_end('4');
  EXPECT_EQ(screen_row(9), "ABCDE");
  rt::cursor_save_restore(rt::SavedCursor::kRestore);
  EXPECT_EQ(row(), 7);
  EXPECT_EQ(col(), 9);
}

}  // namespace
