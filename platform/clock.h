// The clock: the real one, or a fixed instant that advances by a small step
// on every reading (so timed waits end at once and runs repeat). The fixed
// instant lives in the shared image, so every program of a session sees one
// clock.
#pragma once

#include <cstdint>
#include <ctime>
#include <string_view>

namespace pc {

constexpr std::uint32_t kFixedClockStepMs = 1;

// What a fixed clock may be set to: the DOS clock's range, local time.
inline constexpr const char* kClockFirst = "1980-01-01 00:00:00";
inline constexpr const char* kClockLast = "2107-12-31 23:59:59";

// Milliseconds since the epoch.
std::int64_t clock_now_ms();
// Seconds since the epoch.
std::time_t clock_time();

// How a text reads as a local time "YYYY-MM-DD HH:MM:SS".
enum class ClockText {
  kTime,        // a time of the DOS clock's range
  kNotTheForm,  // not of that form, or a field beyond its own range (month 13, hour 24)
  kNoSuchDay,   // of the form, but the day is not in its month (1986-02-30)
  kOutOfRange,  // a real time before kClockFirst or after kClockLast
};
// Reads text; with kTime, seconds holds the time value.
ClockText clock_parse(std::string_view text, std::time_t& seconds);
// Fixes the clock at a local time "YYYY-MM-DD HH:MM:SS"; false when the text
// is not such a time of the range (clock_parse tells why).
bool clock_fix(std::string_view local_time);

}  // namespace pc
