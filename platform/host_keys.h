// Host key codes: the host's own numbering of the PC keyboard, as the host
// and the modules that read keys the host's way (the screen library, SEARCH)
// see them.
//
// Ordinary character keys keep their character code (28 .. 255 and the
// control codes 1 .. 26 other than 8, 9 and 13). ESC and Backspace are
// translated, and so are the extended keys (ASCII 0, then a scan code) of
// the table below; every other extended key reads as a blank (32). Some
// keys share a code: Backspace and Left 29, F9 and Ins 18, F10 and Del 127,
// and F2 1 like Ctrl-A.
#pragma once

#include <cstdint>

namespace pc {

namespace hk {
constexpr std::int16_t kF2 = 1, kPgUp = 2, kCtrlEnd = 5, kPgDn = 6, kTab = 9, kHome = 11, kAltF7 = 12;
constexpr std::int16_t kEnter = 13, kAltF9 = 14, kF9 = 18, kIns = 18, kAltF10 = 23, kAltF6 = 26;
constexpr std::int16_t kRight = 28, kBackspace = 29, kLeft = 29, kUp = 30, kDown = 31, kOther = 32;
constexpr std::int16_t kF10 = 127, kDel = 127, kEsc = 128, kF1 = 144, kF6 = 176, kAltF3 = 177;
constexpr std::int16_t kF8 = 178, kExit = 178, kAltF5 = 179, kF3 = 180, kF5 = 181, kF7 = 182;
constexpr std::int16_t kF4 = 183, kAltF4 = 185, kEnd = 186, kShiftTab = 220;
}  // namespace hk

// An extended key that has a host key code of its own.
struct ExtendedHostKey {
  std::uint8_t scan;   // the BIOS scan code that follows the 0
  std::int16_t code;   // its host key code
};

inline constexpr ExtendedHostKey kExtendedHostKeys[] = {
    {15, hk::kShiftTab}, {59, hk::kF1},     {60, hk::kF2},      {61, hk::kF3},      {62, hk::kF4},
    {63, hk::kF5},       {64, hk::kF6},     {65, hk::kF7},      {66, hk::kF8},      {67, hk::kF9},
    {68, hk::kF10},      {71, hk::kHome},   {72, hk::kUp},      {73, hk::kPgUp},    {75, hk::kLeft},
    {77, hk::kRight},    {79, hk::kEnd},    {80, hk::kDown},    {81, hk::kPgDn},    {82, hk::kIns},
    {83, hk::kDel},      {106, hk::kAltF3}, {107, hk::kAltF4},  {108, hk::kAltF5},  {109, hk::kAltF6},
    {110, hk::kAltF7},   {112, hk::kAltF9}, {113, hk::kAltF10}, {117, hk::kCtrlEnd},
};

// The host key code of a key as the keyboard gives it: its ASCII code, or
// for an extended key (ASCII 0) its scan code.
constexpr std::int16_t host_key_code(int ascii, int scan) {
  if (ascii != 0) {
    if (ascii == 27) return hk::kEsc;
    if (ascii == 8) return hk::kBackspace;
    return static_cast<std::int16_t>(ascii & 0xFF);
  }
  for (const ExtendedHostKey& k : kExtendedHostKeys)
    if (k.scan == scan) return k.code;
  return hk::kOther;
}

}  // namespace pc
