// Timed waits with an idle callback, and the callbacks the library offers.
#pragma once

#include <cstdint>

namespace sl {

using IdleCallback = void (*)();

// What ends a timed wait besides its time: nothing, or a key.
enum class WaitEnd : std::uint8_t { kTimeOnly, kKeyOrTime };

// Waits ms milliseconds by the clock (nothing when ms is 0 or negative),
// calling callback once each time the clock's second advances. With
// kKeyOrTime, a waiting key ends the wait (the key stays unread), and the
// host is asked for a key like at every wait for one; a host that has none
// left to give ends the wait at once, as if its time had passed. Returns 1
// when a key ended it, 0 when the time has passed.
std::int16_t wait_with_callback(std::int32_t ms, IdleCallback callback, WaitEnd end);
// A callback that does nothing.
void idle_noop();
// A callback that hides the cursor, redraws the status line without a
// message and shows the cursor again (scan lines 6 to 7).
void idle_status_refresh();

}  // namespace sl
