/*
 * Readings come from the system clock unless the shared state holds a nonzero instant, which
 * clock_fix puts there. Each reading, through clock_time too, then moves that instant on.
 */
#include "platform/clock.h"

#include <atomic>
#include <chrono>
#include <cstdio>

#include "platform/image.h"
#include "platform/state.h"

namespace pc {

std::int64_t clock_now_ms() {
  if (image_base()) {
    PlatformState& st = platform_state();
    std::atomic_ref<std::int64_t> fixed(st.fixed_clock_ms);
    if (fixed.load(std::memory_order_acquire) != 0) {
      std::uint32_t step = st.clock_step_ms ? st.clock_step_ms : kFixedClockStepMs;
      // fetch_add returns the value before the step: fixed at 5000 with step 1, successive
      // readings give 5000, then 5001.
      return fixed.fetch_add(step, std::memory_order_acq_rel);
    }
  }
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::time_t clock_time() { return static_cast<std::time_t>(clock_now_ms() / 1000); }

bool clock_fix(std::string_view text) {
  if (text.size() != 19 || !image_base()) return false;
  char buf[20];
  text.copy(buf, 19);
  buf[19] = 0;
  std::tm tm{};
  char tail = 0;
  // The extra %c catches leftover text: "2024-01-02 03:04:5x" converts seven items and is refused.
  if (std::sscanf(buf, "%4d-%2d-%2d %2d:%2d:%2d%c", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                  &tm.tm_min, &tm.tm_sec, &tail) != 6)
    return false;
  if (tm.tm_mon < 1 || tm.tm_mon > 12 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour > 23 ||
      tm.tm_min > 59 || tm.tm_sec > 59)
    return false;
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  tm.tm_isdst = -1;
  std::time_t t = std::mktime(&tm);
  // Zero cannot be stored, since it marks the clock as not fixed.
  if (t == static_cast<std::time_t>(-1) || t <= 0) return false;
  PlatformState& st = platform_state();
  st.clock_step_ms = kFixedClockStepMs;
  // Released after the step is set, so a reader that acquires this instant also sees its step.
  std::atomic_ref<std::int64_t>(st.fixed_clock_ms).store(static_cast<std::int64_t>(t) * 1000, std::memory_order_release);
  return true;
}

}  // namespace pc
