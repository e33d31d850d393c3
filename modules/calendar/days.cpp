// The keys of today and the next two days: "OCTOBER 5" and "Sun".
#include <cstdio>
#include <ctime>

#include "modules/calendar/calendar.h"
#include "platform/clock.h"
#include "platform/numconv.h"
#include "screenlib/case_text.h"

CALENDAR_DAY calendar_days[kCalendarDays];

namespace {
constexpr std::time_t kDaySeconds = 86400;
}  // namespace

void calendar_day_key(std::time_t t, char* key, char* name) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char month[16] = "";
  char day[8] = "";
  std::strftime(month, sizeof month, "%B", &tm);
  std::strftime(day, sizeof day, "%d", &tm);
  std::strftime(name, sizeof CALENDAR_DAY::day_name, "%a", &tm);
  sl::text_to_upper(month);
  std::snprintf(key, sizeof CALENDAR_DAY::day_key, "%s %d", month, pc::dos_atoi(day));
}

std::int16_t calendar_day_keys() {
  tzset();
  std::time_t t = pc::clock_time();
  for (CALENDAR_DAY& d : calendar_days) {
    calendar_day_key(t, d.day_key, d.day_name);
    t += kDaySeconds;
  }
  return 1;
}
