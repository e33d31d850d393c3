// DIAL <telephone number>: sends a dial command for the number to a Hayes
// modem on the serial port at DIAL_PORT_BASE, set when the program is built,
// and ends. The UART is not set up and no answer is read.
#include <cstdint>
#include <cstdio>

#include "platform/ports.h"

#ifndef DIAL_PORT_BASE
#error "DIAL_PORT_BASE must give the serial port's I/O base"
#endif

namespace {

constexpr std::uint16_t kPortBase = DIAL_PORT_BASE;
constexpr std::uint16_t kHoldingRegister = kPortBase;
constexpr std::uint16_t kLineStatus = kPortBase + 5;
constexpr std::uint8_t kHoldingEmpty = 0x20;
// Polls of the line status before a character is given up. At the slowest
// line speeds a character leaves within a few thousand polls; a port that
// never reports an empty transmitter must not hold the program for ever.
constexpr std::uint32_t kMaxStatusPolls = 1000000;

// Waits for the transmitter holding register to empty and writes c to it.
// Returns 1, or -1 when the register stayed full for kMaxStatusPolls polls
// (nothing written, nothing shown).
int dial_send_char(char c) {
  for (std::uint32_t poll = 0; poll < kMaxStatusPolls; ++poll) {
    if (pc::port_in(kLineStatus) & kHoldingEmpty) {
      pc::port_out(kHoldingRegister, static_cast<std::uint8_t>(c));
      return 1;
    }
  }
  return -1;
}

// Sends the characters of text, leaving out '-' when skip_hyphens is set.
// Returns 1, or -1 when the port stopped taking characters.
int dial_send_text(const char* text, bool skip_hyphens) {
  for (const char* p = text; *p; ++p) {
    if (skip_hyphens && *p == '-') continue;
    if (dial_send_char(*p) < 0) return -1;
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::printf("\nUsage: %s <telephone number>", argv[0] ? argv[0] : "DIAL");
    return 0;
  }
  if (dial_send_text("ATDR ", false) < 0 || dial_send_text(argv[1], true) < 0 || dial_send_text(",;H\r", false) < 0) {
    std::printf("\nSerial port %Xh not ready!", static_cast<unsigned>(kPortBase));
    return 1;
  }
  return 0;
}
