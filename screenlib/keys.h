// Keys read the way the host reads them: as host key codes, from the kelmo
// being played back, recorded into the kelmo being recorded.
#pragma once

#include <cstdint>

#include "platform/host_keys.h"

namespace sl {

// Host key codes of the keys the modules name (platform/host_keys.h).
namespace hk = pc::hk;

// The host key code of a key as the keyboard gives it: ascii, or for an
// extended key (ascii 0) its scan code. Shows nothing.
std::int16_t host_key_code(int ascii, int scan);
// Waits for a key at the keyboard and returns its host key code. Each time
// 181 ms pass without a key (from the start of the wait or the last redraw)
// the status line is redrawn with the message (an empty text shows none),
// the cursor hidden meanwhile. Reads no kelmo.
std::int16_t key_from_keyboard(const char* message);
// The module's next key: from the kelmo being played (kelmo_mode 2) until it
// ends, else from the keyboard, recorded into the kelmo when kelmo_mode is 1.
// The kelmo file is opened at the first call that needs it. Before a played
// key the status line is redrawn with the message (before every key while
// kelmo_delay is positive, else before every 20th), and the key is shown as
// the display mode asks.
std::int16_t next_key(const char* message);

}  // namespace sl
