// DIAL <telephone number>: sends a dial command for the number to a Hayes
// modem on the serial port at DIAL_PORT_BASE, set when the program is built,
// and ends. The UART is not set up and no answer is read.
#include <cstdint>
#include <cstdio>

#include "platform/clock.h"
#include "platform/ports.h"

#ifndef DIAL_PORT_BASE
#error "DIAL_PORT_BASE must give the serial port's I/O base"
#endif

namespace dial {
namespace {

constexpr std::uint16_t kPortBase = DIAL_PORT_BASE;
constexpr std::uint16_t kHoldingRegister = kPortBase;
constexpr std::uint16_t kLineStatus = kPortBase + 5;
constexpr std::uint8_t kHoldingEmpty = 0x20;
// At the slowest line speeds a character leaves within a tenth of a
// second; a port that takes none for this long is not going to.
constexpr std::int64_t kTransmitterWaitMs = 3000;

// True for a character that would reach the modem as a command of its own
// or as line control rather than as part of the number: the bytes below
// 20h and 7Fh.
bool is_control(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u < 0x20 || u == 0x7F;
}

// True when the number holds no control character.
bool number_valid(const char* number) {
  for (const char* p = number; *p; ++p)
    if (is_control(*p)) return false;
  return true;
}

// Waits until the transmitter holding register is empty, for at most
// kTransmitterWaitMs on the platform clock. Returns 1, or -1 when the time
// passed (nothing shown).
int transmitter_wait() {
  std::int64_t start = pc::clock_now_ms();
  for (;;) {
    if (pc::port_in(kLineStatus) & kHoldingEmpty) return 1;
    const std::int64_t now = pc::clock_now_ms();
    if (now < start) start = now;  // the clock was set back: count from now
    if (now - start >= kTransmitterWaitMs) return -1;
  }
}

// Waits for the transmitter and writes c to it. Returns 1, or -1 when the
// port did not become ready (nothing written, nothing shown).
int dial_send_char(char c) {
  if (transmitter_wait() < 0) return -1;
  pc::port_out(kHoldingRegister, static_cast<std::uint8_t>(c));
  return 1;
}

// Sends the characters of text, leaving out '-' when skip_hyphens is set.
// Returns 1, or -1 when the port stopped taking characters.
int send_text(const char* text, bool skip_hyphens) {
  for (const char* p = text; *p; ++p) {
    if (skip_hyphens && *p == '-') continue;
    if (dial_send_char(*p) < 0) return -1;
  }
  return 1;
}

// The whole program: 0 after the usage text or a dial text sent; 1 when the
// port stopped taking characters (shown).
int dial_main(int argc, char** argv) {
  if (argc != 2 || !number_valid(argv[1])) {
    std::printf("\nUsage: %s <telephone number>", argv[0] ? argv[0] : "DIAL");
    return 0;
  }
  // The last wait sees the final carriage return leave the holding
  // register, so a port that stopped after taking the rest is noticed too.
  if (send_text("ATDR ", false) < 0 || send_text(argv[1], true) < 0 || send_text(",;H\r", false) < 0 ||
      transmitter_wait() < 0) {
    std::printf("\nSerial port %Xh not ready!", static_cast<unsigned>(kPortBase));
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace dial

int main(int argc, char** argv) { return dial::dial_main(argc, argv); }
