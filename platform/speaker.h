// The stand-in PC speaker: channel 2 of the interval timer (control port
// 43h, count port 42h) and the speaker gate at port 61h.
//
// A program sets a tone by writing a control word for channel 2 (B6h:
// channel 2, low byte then high byte, square wave) to port 43h and then the
// divisor's low and high bytes to port 42h (divisor = 1193180 / frequency;
// 0 stands for 65536). Setting bits 0 and 1 of port 61h sounds it; clearing
// either stops it. Port 61h reads back the value last written (00h at
// first).
//
// Tone log: when MELTA_SPEAKER names a host file, each tone appends one line
// to it when it ends,
//     tone <frequency Hz> <start ms> <duration ms>
// in decimal, separated by single blanks and ended by a line feed. The
// frequency is 1193180 / divisor rounded down, so a tone set as
// 1193180 / f logs f itself for every f up to 1091 Hz. The start is
// pc::clock_now_ms() (platform/clock.h) when the tone began, the duration
// the difference to the reading when it ended. A new divisor loaded while a
// tone sounds ends it and starts a tone of the new frequency; a tone still
// sounding when the program ends is logged as ending then.
//
// With MELTA_SPEAKER_BELL=1 each tone also writes the terminal bell
// (character 7) to standard error as it begins.
#pragma once

#include <cstdint>

namespace pc {

constexpr std::uint16_t kPortTimerCount2 = 0x42;
constexpr std::uint16_t kPortTimerControl = 0x43;
constexpr std::uint16_t kPortSpeakerGate = 0x61;
constexpr std::uint32_t kTimerHz = 1193180;
constexpr std::uint8_t kSpeakerOnBits = 0x03;  // timer 2 gate and speaker data

// Reads a speaker port: true with the value for port 61h, false for any
// other port.
bool speaker_in(std::uint16_t port, std::uint8_t& value);
// Writes a port of the timer's channel 2 or the gate: true when the port is
// 42h, 43h or 61h, false for any other.
bool speaker_out(std::uint16_t port, std::uint8_t value);
// Ends a sounding tone (logged), then forgets the timer, the gate and the
// settings.
void speaker_reset();

}  // namespace pc
