#include "screenlib/keys.h"

#include <ctime>

#include "platform/keyboard.h"
#include "runtime/module.h"
#include "screenlib/kelmo.h"
#include "screenlib/status_line.h"

namespace sl {
namespace {

// The status line is drawn again while a key is awaited, every so often.
constexpr long kRedrawMs = 181;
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
  pc::kbd_request_key();  // a host feeding keys one by one gives one now
  timespec drawn{};
  clock_gettime(CLOCK_MONOTONIC, &drawn);
  while (!pc::kbhit()) {
    // Asleep until the key comes, or until the status line is due again.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long waited = (now.tv_sec - drawn.tv_sec) * 1000 + (now.tv_nsec - drawn.tv_nsec) / 1000000;
    if (waited >= kRedrawMs) {
      status_redraw(message);
      drawn = now;
      continue;
    }
    pc::kbd_wait_event(static_cast<int>(kRedrawMs - waited));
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
