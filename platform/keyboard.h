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

// The keys that have a name, each with its scan code plain and with Shift,
// Ctrl or Alt held (the BIOS gives them all as extended keys, ASCII 0).
struct NamedKeyScans {
  const char* name;
  std::uint8_t plain, shift, ctrl, alt;
};
inline constexpr NamedKeyScans kNamedKeyScans[] = {
    {"UP", 0x48, 0x48, 0x8D, 0x98},   {"DOWN", 0x50, 0x50, 0x91, 0xA0}, {"RIGHT", 0x4D, 0x4D, 0x74, 0x9D},
    {"LEFT", 0x4B, 0x4B, 0x73, 0x9B}, {"HOME", 0x47, 0x47, 0x77, 0x97}, {"END", 0x4F, 0x4F, 0x75, 0x9F},
    {"PGUP", 0x49, 0x49, 0x84, 0x99}, {"PGDN", 0x51, 0x51, 0x76, 0xA1}, {"INS", 0x52, 0x52, 0x92, 0xA2},
    {"DEL", 0x53, 0x53, 0x93, 0xA3},  {"F1", 0x3B, 0x54, 0x5E, 0x68},   {"F2", 0x3C, 0x55, 0x5F, 0x69},
    {"F3", 0x3D, 0x56, 0x60, 0x6A},   {"F4", 0x3E, 0x57, 0x61, 0x6B},   {"F5", 0x3F, 0x58, 0x62, 0x6C},
    {"F6", 0x40, 0x59, 0x63, 0x6D},   {"F7", 0x41, 0x5A, 0x64, 0x6E},   {"F8", 0x42, 0x5B, 0x65, 0x6F},
    {"F9", 0x43, 0x5C, 0x66, 0x70},   {"F10", 0x44, 0x5D, 0x67, 0x71},  {"F11", 0x85, 0x87, 0x89, 0x8B},
    {"F12", 0x86, 0x88, 0x8A, 0x8C},
};

// Scan codes of the letters a..z (QWERTY rows): Alt+letter gives ASCII 0 and
// the letter's scan code.
inline constexpr std::uint8_t kLetterScans[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

constexpr std::uint16_t key_word(std::uint8_t ascii, std::uint8_t scan_code) {
  return static_cast<std::uint16_t>((scan_code << 8) | ascii);
}

// Host side: puts a key at the tail of the BIOS buffer and wakes a program
// waiting for it; false when it is full (15 keys) and the key is dropped.
bool kbd_push(std::uint16_t word);
// Number of keys in the BIOS buffer.
int kbd_count();
// Tells the programs that no key will come any more (a batch run whose keys
// are all given): a timed wait then ends at once, as if its time had passed.
void kbd_set_no_more_keys();
// Tells the programs that the host answers every request for a key (batch
// use), so that a timed wait waits for the answer before its time may end it.
void kbd_feed_keys();
// Marks the requests up to number `request` answered (a key given, or no
// more keys) and wakes the program waiting for the answer.
void kbd_answered(std::uint32_t request);
// Makes the doorbell that programs ring after each request for a key and
// notes it in the state for them; returns its descriptor, to be polled and
// read by the host, or -1 when it cannot be made (the host then looks from
// time to time).
int kbd_doorbell_create();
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
// The same for a wait that also ends when its time has passed (a timed
// wait): a host feeding keys one by one answers with one key, or, with none
// left, with kbd_no_more_keys, and such a host's answer is awaited here.
// Call it once per timed wait, and kbd_timed_wait_over when the wait ends.
void kbd_request_key_timed();
void kbd_timed_wait_over();
// True once the host has said that no key will come any more.
bool kbd_no_more_keys();
// Sleeps until a key is waiting, the host gives one or answers a request,
// or ms milliseconds have passed, for a program that waits for a key in a
// loop of its own; returns at once when a key is waiting.
void kbd_wait_event(int ms);

// What PlatformState::key_waiting holds while a program waits.
constexpr std::uint32_t kKeyWaitNone = 0, kKeyWaitBlocking = 1, kKeyWaitTimed = 2;

}  // namespace pc
