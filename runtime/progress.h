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

#include <algorithm>
#include <cstdint>

#include "platform/keyboard.h"
#include "runtime/module.h"
#include "runtime/screen.h"

namespace rt {

// A key poll for long passes: true when a key is waiting. It asks the
// keyboard at every call while keys keep coming (so keys typed ahead are
// seen one per call from the first call on, as by asking every time), and
// after a call that found none only at every kKeyPollEvery-th call: a key
// typed during a pass is then seen some microseconds later.
constexpr std::uint32_t kKeyPollEvery = 64;
struct KeyPoll {
  std::uint32_t countdown = 1;  // calls until the next question
};
extern KeyPoll key_poll;
// Begins a pass: its first poll asks the keyboard.
inline void key_poll_start() { key_poll = KeyPoll{}; }
inline bool key_waiting() {
  if (--key_poll.countdown != 0) return false;
  const bool found = pc::kbhit() != 0;
  key_poll.countdown = found ? 1 : kKeyPollEvery;
  return found;
}
// How many polls can be made before the next one that asks the keyboard.
inline std::uint32_t key_polls_quiet() { return key_poll.countdown - 1; }
// Makes at most n of the polls that come before the next one that asks the
// keyboard (each of them finds no key) at once. Returns how many it made:
// fewer than n only when the poll after them asks.
inline std::uint32_t key_polls_skip(std::uint32_t n) {
  const std::uint32_t quiet = n < key_poll.countdown - 1 ? n : key_poll.countdown - 1;
  key_poll.countdown -= quiet;
  return quiet;
}

// A counter at (row, column) in a shadow's colour, using at most `width`
// cells (held to the screen row), followed by a suffix text that moves when
// the number of digits changes.
struct ScreenCounter {
  std::int16_t row = 1;
  std::int16_t column = 1;
  std::int16_t width = 0;
  std::uint8_t shadow = '4';
  const char* suffix = "";
  std::int64_t value = 0;
  bool drawn = false;  // the cells hold value's text
  char text[24] = {};  // value's digits (and sign)
  int length = 0;
  // The character byte of the last digit's cell, when counting up by one
  // may store it straight into the screen; otherwise nullptr.
  std::uint8_t* last_cell = nullptr;
};

// Places a counter; nothing is drawn until it is shown.
void counter_place(ScreenCounter& c, std::int16_t row, std::int16_t column, std::int16_t width, std::uint8_t shadow,
                   const char* suffix = "");
// Shows value in the counter, rewriting what changed (the out-of-line part
// of counter_show).
void counter_redraw(ScreenCounter& c, std::int64_t value);
// Shows value in the counter, rewriting only what changed: one cell when
// it counts up by one and the last digit does not carry.
inline void counter_show(ScreenCounter& c, std::int64_t value) {
  char& last = c.text[c.length > 0 ? c.length - 1 : 0];
  if (c.last_cell && value == c.value + 1 && last >= '0' && last < '9' && c.value >= 0) {
    c.value = value;
    *c.last_cell = static_cast<std::uint8_t>(++last);
    return;
  }
  counter_redraw(c, value);
}

// True while a number run holds numbers the screen does not show yet.
extern bool number_run_pending;

// The numbers of a run come in stretches of numbers that follow one another
// (a scan without conditions shows one stretch). Stretches kept at each end
// of a run: more than the rows a settled screen can show from the run's
// start and from its end hold.
constexpr std::uint32_t kRunKept = 2048;

// The numbers first, first + 1, ..., first + count - 1.
struct NumberStretch {
  std::int64_t first = 0;
  std::int64_t count = 0;
};

// The open number run.
struct NumberRun {
  std::int16_t row = 1;  // the cursor where the run began
  std::int16_t column = 1;
  std::int16_t shadow = 0;  // message_shadow and scroll_top_row then
  std::int16_t scroll_top = 0;
  std::int64_t first = 0;  // the stretch being shown: first .. next - 1
  std::int64_t next = 0;
  std::uint64_t stretches = 0;   // stretches ended before it
  std::uint64_t characters = 0;  // their texts' length, blanks included
  NumberStretch head[kRunKept];  // the first ended stretches
  NumberStretch tail[kRunKept];  // the last, stretch k at k % kRunKept
  ScreenCounter counter;
};
extern NumberRun number_run;

// Makes the run ready to take number j as its next: settles it when the
// colour or the scroll top changed, begins one when none is open, and ends
// the stretch being shown when j does not follow it (the out-of-line part
// of number_run_show).
void number_run_prepare(std::int32_t j);
// Shows the count observation numbers j, j + 1, ... and a blank after each
// as the next numbers of the run (a run begins at the cursor when none is
// open). count must be positive.
inline void number_run_show_stretch(std::int32_t j, std::int32_t count) {
  NumberRun& r = number_run;
  if (!number_run_pending || j != r.next || host.message_shadow != r.shadow || host.scroll_top_row != r.scroll_top)
    number_run_prepare(j);
  r.next = static_cast<std::int64_t>(j) + count;
  counter_show(r.counter, r.next - 1);
}
// Shows observation number j and a blank as the next number of the run,
// then offers the space break as message_show does, when key_waiting()
// finds a key. (A pass whose polls between numbers were all made quietly,
// by key_polls_skip, shows them as one stretch.)
inline void number_run_show(std::int32_t j) {
  number_run_show_stretch(j, 1);
  if (host.space_break_enabled && key_waiting()) space_break();
}
// A scan's pass over the observation numbers obs[0, n), ascending: each
// takes polls() key polls (key_waiting) and, while shown() holds, shows its
// number before them; step(j) does that for number j, with whatever the
// module does about the keys found. The numbers whose polls all come before
// the next one that asks the keyboard are shown at once, as stretches, and
// their polls made quietly: the screen and the keys see what number after
// number through step would have given them. (shown and polls may change
// only in step.)
template <typename Shown, typename Polls, typename Step>
void number_pass(const std::int32_t* obs, std::int32_t n, Shown shown, Polls polls, Step step) {
  for (std::int32_t k = 0; k < n;) {
    const std::uint32_t p = polls();
    const std::uint32_t left = static_cast<std::uint32_t>(n - k);
    const std::uint32_t most = p == 0 ? left : std::min(left, key_polls_quiet() / p);
    if (most == 0) {
      step(obs[k++]);
      continue;
    }
    key_polls_skip(most * p);
    if (shown()) {
      const std::int32_t end = k + static_cast<std::int32_t>(most);
      for (std::int32_t a = k; a < end;) {
        std::int32_t b = a + 1;
        while (b < end && obs[b] == obs[b - 1] + 1) ++b;
        number_run_show_stretch(obs[a], b - a);
        a = b;
      }
    }
    k += static_cast<std::int32_t>(most);
  }
}

// Draws what showing every number of the run would have left on the screen,
// puts the cursor there and ends the run; nothing when no run is open.
void number_run_settle();
// Settles an open run; called by the screen and key operations first.
inline void number_run_settle_pending() {
  if (number_run_pending) number_run_settle();
}

}  // namespace rt
