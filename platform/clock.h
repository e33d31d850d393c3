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

// Milliseconds since the epoch.
std::int64_t clock_now_ms();
// Seconds since the epoch.
std::time_t clock_time();
// Fixes the clock at a local time "YYYY-MM-DD HH:MM:SS"; false when the text
// is not such a time.
bool clock_fix(std::string_view local_time);

}  // namespace pc
