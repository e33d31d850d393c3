#include "screenlib/timed_wait.h"

#include <algorithm>
#include <ctime>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "screenlib/status_line.h"

namespace sl {

std::int16_t wait_with_callback(std::int32_t ms, IdleCallback callback, WaitEnd end) {
  const bool stop_on_key = end == WaitEnd::kKeyOrTime;
  // The time passed is summed from the clock's forward steps, so a clock set
  // back meanwhile cannot stretch the wait.
  std::int64_t now = pc::clock_now_ms();
  std::int64_t last_second = now / 1000;
  std::int64_t elapsed = 0;
  // A wait a key may end asks the host for one, like every wait for a key;
  // a host with no key left to give ends it at once.
  if (stop_on_key) pc::kbd_request_key_timed();
  struct Over {
    bool asked;
    ~Over() {
      if (asked) pc::kbd_timed_wait_over();
    }
  } over{stop_on_key};
  for (;;) {
    if (elapsed >= ms) return 0;
    if (stop_on_key && pc::kbhit()) return 1;
    if (stop_on_key && pc::kbd_no_more_keys()) return 0;
    const std::int64_t before = now;
    now = pc::clock_now_ms();
    if (now > before) elapsed += now - before;
    if (now == before) {
      // The real clock has not moved since the last look: asleep until the
      // wait's end or the next second, whichever comes first, or until the
      // host gives a key or says that none will come.
      const std::int64_t to_second = 1000 - ((now % 1000) + 1000) % 1000;
      const int due = static_cast<int>(std::clamp<std::int64_t>(std::min(ms - elapsed, to_second), 1, 1000));
      if (stop_on_key) {
        pc::kbd_wait_event(due);
      } else {
        timespec pause{due / 1000, (due % 1000) * 1000000L};
        nanosleep(&pause, nullptr);
      }
    }
    if (now / 1000 > last_second || now < before) {
      const bool advanced = now / 1000 > last_second;
      last_second = now / 1000;
      if (advanced && callback) callback();
    }
  }
}

void idle_noop() {}

void idle_status_refresh() {
  cursor_shape_set(16, 0);
  status_line_show("");
  cursor_shape_set(6, 7);
}

}  // namespace sl
