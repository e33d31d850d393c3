// Keys read the way the host reads them: as host key codes, from the kelmo
// being played back, recorded into the kelmo being recorded.
#pragma once

#include <cstdint>

namespace sl {

// Host key codes of the keys the modules name. Ordinary characters keep
// their code; some keys share one (Backspace and Left 29, F9 and Ins 18,
// F10 and Del 127, Ctrl-A and F2 1); unlisted extended keys read as 32.
namespace hk {
constexpr std::int16_t kF2 = 1, kPgUp = 2, kCtrlEnd = 5, kPgDn = 6, kTab = 9, kHome = 11, kAltF7 = 12;
constexpr std::int16_t kEnter = 13, kAltF9 = 14, kF9 = 18, kIns = 18, kAltF10 = 23, kAltF6 = 26;
constexpr std::int16_t kRight = 28, kBackspace = 29, kLeft = 29, kUp = 30, kDown = 31, kOther = 32;
constexpr std::int16_t kF10 = 127, kDel = 127, kEsc = 128, kF1 = 144, kF6 = 176, kAltF3 = 177;
constexpr std::int16_t kF8 = 178, kExit = 178, kAltF5 = 179, kF3 = 180, kF5 = 181, kF7 = 182;
constexpr std::int16_t kF4 = 183, kAltF4 = 185, kEnd = 186, kShiftTab = 220;
}  // namespace hk

// The host key code of a key as the keyboard gives it: ascii, or for an
// extended key (ascii 0) its scan code.
std::int16_t host_key_code(int ascii, int scan);
// Waits for a key at the keyboard and returns its host key code. After every
// 181 empty polls the status line is redrawn with the message (an empty text
// shows none), the cursor hidden meanwhile. Reads no kelmo.
std::int16_t key_from_keyboard(const char* message);
// The module's next key: from the kelmo being played (kelmo_mode 2) until it
// ends, else from the keyboard, recorded into the kelmo when kelmo_mode is 1.
// The kelmo file is opened at the first call that needs it.
std::int16_t next_key(const char* message);

}  // namespace sl
