// Progress shown during long passes, cheaply.
//
// A screen counter is a decimal number kept at one place of the screen and
// redrawn in place: counting up by one rewrites only the digits that change.
//
// A number run is the observation numbers a scan shows one after another at
// the cursor, each as message_show would show "%ld " (wrapping at the end of
// the module row, scrolling at the bottom). Drawing and scrolling every
// number would cost more than the scan itself, so the run keeps the numbers
// it was given, shows the latest in a counter where the run began, and
// draws the screen that showing every number would have left only when it
// settles. Every screen and key operation of the runtime settles an open
// run first, so that a message, a prompt or a wait finds the screen and the
// cursor exactly as if each number had been shown; a scan settles its run
// when it ends.
#pragma once

#include <cstdint>

namespace rt {

// A counter at (row, column) in a shadow's colour, using at most `width`
// cells (held to the screen row), followed by a suffix text that moves when
// the number of digits changes.
struct SCREEN_COUNTER {
  std::int16_t row = 1;
  std::int16_t column = 1;
  std::int16_t width = 0;
  std::uint8_t shadow = '4';
  const char* suffix = "";
  std::int64_t value = 0;
  bool drawn = false;  // the cells hold value's text
  std::uint8_t* cells = nullptr;  // its first cell, when digits are stored straight into the screen
  char text[24] = {};  // value's digits (and sign)
  int length = 0;
};

// Places a counter; nothing is drawn until it is shown.
void counter_place(SCREEN_COUNTER& c, std::int16_t row, std::int16_t column, std::int16_t width, std::uint8_t shadow,
                   const char* suffix = "");
// Shows value in the counter, rewriting only what changed.
void counter_show(SCREEN_COUNTER& c, std::int64_t value);

// True while a number run holds numbers the screen does not show yet.
extern bool number_run_pending;

// Shows observation number j and a blank as the next number of the run (a
// run begins at the cursor when none is open), then offers the space break
// as message_show does.
void number_run_show(std::int32_t j);
// Draws what showing every number of the run would have left on the screen,
// puts the cursor there and ends the run; nothing when no run is open.
void number_run_settle();
// Settles an open run; called by the screen and key operations first.
inline void number_run_settle_pending() {
  if (number_run_pending) number_run_settle();
}

}  // namespace rt
