/*
 * Readings come from a fixed clock in the platform state when an image is present and the stored
 * value is not 0, else from the system clock. clock_fix sets that value from text clock_parse
 * accepts. As 0 means not fixed, clock_parse lets only times above 0 through.
 */
#include "platform/clock.h"

#include <atomic>
#include <chrono>

#include "platform/calendar_time.h"
#include "platform/image.h"
#include "platform/state.h"

namespace pc {

std::int64_t clock_now_ms() {
  if (image_base()) {
    PlatformState& st = platform_state();
    std::atomic_ref<std::int64_t> fixed(st.fixed_clock_ms);
    if (fixed.load(std::memory_order_acquire) != 0) {
      std::uint32_t step = st.clock_step_ms ? st.clock_step_ms : kFixedClockStepMs;
      // fetch_add returns the value before the step, so the first reading after clock_fix is the
      // very time set, and two concurrent readers get different values.
      return fixed.fetch_add(step, std::memory_order_acq_rel);
    }
  }
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::time_t clock_time() { return static_cast<std::time_t>(clock_now_ms() / 1000); }

ClockText clock_parse(std::string_view text, std::time_t& seconds) {
  // "YYYY-MM-DD HH:MM:SS": digits everywhere but at the separators.
  constexpr std::string_view kForm = "dddd-dd-dd dd:dd:dd";
  if (text.size() != kForm.size()) return ClockText::kNotTheForm;
  for (std::size_t i = 0; i < kForm.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (kForm[i] == 'd' ? !digit : text[i] != kForm[i]) return ClockText::kNotTheForm;
  }
  const auto field = [&](std::size_t at, std::size_t n) {
    int v = 0;
    for (std::size_t i = at; i < at + n; ++i) v = v * 10 + (text[i] - '0');
    return v;
  };
  std::tm tm{};
  tm.tm_year = field(0, 4);
  tm.tm_mon = field(5, 2);
  tm.tm_mday = field(8, 2);
  tm.tm_hour = field(11, 2);
  tm.tm_min = field(14, 2);
  tm.tm_sec = field(17, 2);
  if (tm.tm_mon < 1 || tm.tm_mon > 12 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour > 23 || tm.tm_min > 59 ||
      tm.tm_sec > 59)
    return ClockText::kNotTheForm;
  // Tested before the year's range, so 1900-02-29 gives kNoSuchDay and not kOutOfRange.
  if (tm.tm_mday > calendar_month_days(tm.tm_mon - 1, tm.tm_year)) return ClockText::kNoSuchDay;
  if (tm.tm_year < kCalendarFirstYear || tm.tm_year > kCalendarLastYear) return ClockText::kOutOfRange;
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  if (t == static_cast<std::time_t>(-1) || t <= 0) return ClockText::kOutOfRange;
  seconds = t;
  return ClockText::kTime;
}

bool clock_fix(std::string_view text) {
  std::time_t t = 0;
  if (!image_base() || clock_parse(text, t) != ClockText::kTime) return false;
  PlatformState& st = platform_state();
  // The step is written before the release store, so a reader whose acquire load sees the new time
  // sees this step too.
  st.clock_step_ms = kFixedClockStepMs;
  std::atomic_ref<std::int64_t>(st.fixed_clock_ms).store(static_cast<std::int64_t>(t) * 1000, std::memory_order_release);
  return true;
}

}  // namespace pc
