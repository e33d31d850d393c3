#include "screenlib/keys.h"

#include <ctime>

#include "platform/keyboard.h"
#include "runtime/module.h"
#include "screenlib/kelmo.h"
#include "screenlib/status_line.h"

namespace sl {
namespace {

constexpr int kPollsPerRedraw = 181;
constexpr int kPlayedKeysPerRedraw = 20;

// Played keys since the last status-line redraw of playback (0 .. 19).
int g_played_keys = 0;

// Redraws the status line with the message, the cursor hidden meanwhile.
void status_redraw(const char* message) {
  cursor_shape_set(16, 0);
  status_line_show(message);
  cursor_shape_set(6, 7);
}

}  // namespace

std::int16_t host_key_code(int ascii, int scan) { return pc::host_key_code(ascii, scan); }

std::int16_t key_from_keyboard(const char* message) {
  int empty_polls = 0;
  pc::kbd_request_key();  // a host feeding keys one by one gives one now
  while (!pc::kbhit()) {
    // A poll of the DOS keyboard took its time; here a short pause keeps the
    // redraws at a few a second instead of a busy processor.
    timespec pause{0, 1000000};
    nanosleep(&pause, nullptr);
    if (++empty_polls == kPollsPerRedraw) {
      status_redraw(message);
      empty_polls = 0;
    }
  }
  const int ascii = pc::getch();
  const int scan = ascii == 0 ? pc::getch() : 0;
  return host_key_code(ascii, scan);
}

std::int16_t next_key(const char* message) {
  if (rt::host.kelmo_mode == 1 || rt::host.kelmo_mode == 2) kelmo_stream_ensure();
  if (rt::host.kelmo_mode == 2 && kelmo_stream_open()) {
    if (rt::host.kelmo_delay > 0 || g_played_keys == 0) {
      status_redraw(message);
    } else {
      rt::host.message_shadow = ' ';
    }
    g_played_keys = (g_played_keys + 1) % kPlayedKeysPerRedraw;
    std::int16_t key;
    do {
      key = kelmo_next_key();
    } while (key == 255);
    if (key != 0) return key;
  }
  if (rt::host.kelmo_mode == 1) {
    const std::int16_t key = key_from_keyboard(message);
    kelmo_record_key(key);
    return key;
  }
  return key_from_keyboard(message);
}

}  // namespace sl
