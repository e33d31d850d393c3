// The console keyboard: the BIOS type-ahead buffer in the image and the
// C run time's kbhit / getch / ungetch on top of it.
//
// A key is a BIOS word: ASCII code in the low byte, scan code in the high.
// getch returns the ASCII code, or 0 and then the scan code at the next call
// for an extended key (ASCII 0). ungetch pushes one character back for the
// next getch or kbhit of this program.
#pragma once

#include <cstdint>

namespace pc {

// Scan codes of the keys the programs name.
namespace scan {
constexpr std::uint8_t kEsc = 0x01, kBackspace = 0x0E, kTab = 0x0F, kEnter = 0x1C, kSpace = 0x39;
constexpr std::uint8_t kF1 = 0x3B, kF10 = 0x44, kHome = 0x47, kUp = 0x48, kPgUp = 0x49;
constexpr std::uint8_t kLeft = 0x4B, kRight = 0x4D, kEnd = 0x4F, kDown = 0x50, kPgDn = 0x51;
constexpr std::uint8_t kIns = 0x52, kDel = 0x53, kShiftF1 = 0x54, kCtrlF1 = 0x5E, kAltF1 = 0x68;
constexpr std::uint8_t kCtrlEnd = 0x75, kF11 = 0x85, kF12 = 0x86;
}  // namespace scan

constexpr std::uint16_t key_word(std::uint8_t ascii, std::uint8_t scan_code) {
  return static_cast<std::uint16_t>((scan_code << 8) | ascii);
}

// Host side: puts a key at the tail of the BIOS buffer; false when it is full
// (15 keys) and the key is dropped.
bool kbd_push(std::uint16_t word);
// Number of keys in the BIOS buffer.
int kbd_count();
// Empties the BIOS buffer.
void kbd_reset();

// Program side.
// Nonzero when a key (or a pushed-back character) is waiting.
int kbhit();
// Reads one character without echo, waiting for it: see above.
int getch();
// Pushes c back; returns c, or -1 (EOF) when a character is already pushed back.
int ungetch(int c);
// Tells the host that the program now waits for a key in a loop of its own
// (polling kbhit while it keeps the screen up to date) instead of blocking in
// getch. A host that feeds keys one by one answers with one key. Call it once
// per wait, when no key is waiting.
void kbd_request_key();

}  // namespace pc
