#include "platform/speaker.h"

#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/clock.h"
#include "platform/ports.h"

namespace pc {
namespace {

// Channel 2 of the timer, the gate port and the tone that sounds.
struct SpeakerState {
  std::uint16_t divisor = 0;      // loaded count (0 = 65536)
  std::uint8_t low_byte = 0;      // low byte waiting for its high byte
  bool high_next = false;         // the next count byte is the high byte
  std::uint8_t gate = 0;          // last value written to port 61h
  bool sounding = false;
  std::uint32_t frequency = 0;    // of the sounding tone
  std::int64_t start_ms = 0;
};

SpeakerState g_speaker;
bool g_exit_hook = false;

// The frequency a divisor gives, in whole hertz rounded down.
std::uint32_t divisor_frequency(std::uint16_t divisor) {
  return kTimerHz / (divisor == 0 ? 65536u : divisor);
}

// Appends the log line of the tone that ends now.
void tone_end() {
  if (!g_speaker.sounding) return;
  g_speaker.sounding = false;
  const std::int64_t end = clock_now_ms();
  const int fd = detail::port_log_open("MELTA_SPEAKER");
  if (fd < 0) return;
  char line[80];
  const int n = std::snprintf(line, sizeof line, "tone %" PRIu32 " %" PRId64 " %" PRId64 "\n", g_speaker.frequency,
                              g_speaker.start_ms, end - g_speaker.start_ms);
  if (n > 0) detail::port_log_write(fd, line, static_cast<std::size_t>(n));
  close(fd);
}

void tone_end_at_exit() { tone_end(); }

// Starts a tone at the loaded divisor's frequency.
void tone_begin() {
  g_speaker.sounding = true;
  g_speaker.frequency = divisor_frequency(g_speaker.divisor);
  g_speaker.start_ms = clock_now_ms();
  const char* bell = std::getenv("MELTA_SPEAKER_BELL");
  if (bell && std::strcmp(bell, "1") == 0) detail::port_log_write(STDERR_FILENO, "\a", 1);
  if (!g_exit_hook) {
    g_exit_hook = true;
    std::atexit(tone_end_at_exit);
  }
}

bool gate_on(std::uint8_t gate) { return (gate & kSpeakerOnBits) == kSpeakerOnBits; }

}  // namespace

bool speaker_in(std::uint16_t port, std::uint8_t& value) {
  if (port != kPortSpeakerGate) return false;
  value = g_speaker.gate;
  return true;
}

bool speaker_out(std::uint16_t port, std::uint8_t value) {
  if (port == kPortTimerControl) {
    // A control word for channel 2 (bits 7-6 = 10) starts a new count.
    if ((value & 0xC0) == 0x80) g_speaker.high_next = false;
    return true;
  }
  if (port == kPortTimerCount2) {
    if (!g_speaker.high_next) {
      g_speaker.low_byte = value;
      g_speaker.high_next = true;
      return true;
    }
    g_speaker.high_next = false;
    g_speaker.divisor = static_cast<std::uint16_t>(g_speaker.low_byte | (value << 8));
    if (g_speaker.sounding && divisor_frequency(g_speaker.divisor) != g_speaker.frequency) {
      tone_end();
      tone_begin();
    }
    return true;
  }
  if (port == kPortSpeakerGate) {
    const bool was_on = gate_on(g_speaker.gate);
    g_speaker.gate = value;
    if (!was_on && gate_on(value)) tone_begin();
    else if (was_on && !gate_on(value)) tone_end();
    return true;
  }
  return false;
}

void speaker_reset() {
  tone_end();
  g_speaker = SpeakerState{};
}

}  // namespace pc
