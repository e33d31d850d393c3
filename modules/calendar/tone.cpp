// The PC speaker through channel 2 of the interval timer, and the busy wait
// that times its tones.
#include "modules/calendar/calendar.h"
#include "platform/clock.h"
#include "platform/ports.h"
#include "platform/speaker.h"

namespace calendar {
namespace {

constexpr std::uint8_t kChannel2SquareWave = 0xB6;  // channel 2, low then high byte, mode 3, binary
constexpr std::uint16_t kShortestTone = 35;

}  // namespace

void wait_ms(std::uint32_t n) {
  // Elapsed time rather than a deadline, so a clock passing a 32-bit
  // boundary cannot make the wait endless.
  const std::int64_t start = pc::clock_now_ms();
  while (pc::clock_now_ms() - start < static_cast<std::int64_t>(n)) {
  }
}

void speaker_tone(std::uint16_t frequency, std::uint16_t duration) {
  if (frequency == 0) {
    wait_ms(duration);
    return;
  }
  if (duration < kShortestTone) duration = kShortestTone;
  // The count register holds 16 bits: below 19 Hz the lowest tone it can
  // give is sounded.
  std::uint32_t divisor = pc::kTimerHz / frequency;
  if (divisor > 0xFFFF) divisor = 0xFFFF;
  pc::port_out(pc::kPortTimerControl, kChannel2SquareWave);
  pc::port_out(pc::kPortTimerCount2, static_cast<std::uint8_t>(divisor & 0xFF));
  pc::port_out(pc::kPortTimerCount2, static_cast<std::uint8_t>(divisor >> 8));
  const std::uint8_t before = pc::port_in(pc::kPortSpeakerGate);
  pc::port_out(pc::kPortSpeakerGate, static_cast<std::uint8_t>(before | pc::kSpeakerOnBits));
  wait_ms(duration);
  // Both bits cleared, not the value read back: a speaker found on would
  // otherwise be left sounding.
  pc::port_out(pc::kPortSpeakerGate, static_cast<std::uint8_t>(before & ~pc::kSpeakerOnBits));
}

}  // namespace calendar
