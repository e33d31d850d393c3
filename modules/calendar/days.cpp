// The keys of today and the next two days: "OCTOBER 5" and "Sun".
#include <cstdio>
#include <ctime>

#include "modules/calendar/calendar.h"
#include "platform/ascii.h"
#include "platform/calendar_time.h"
#include "platform/clock.h"

namespace calendar {

State cal;

void calendar_day_key(const std::tm& date, CALENDAR_DAY& day) {
  char month[16] = "";
  pc::calendar_format(month, sizeof month, "%B", date);
  pc::calendar_format(day.day_name, sizeof day.day_name, "%a", date);
  pc::ascii_upper(month);
  const int n = std::snprintf(day.day_key, sizeof day.day_key, "%s %d", month, date.tm_mday);
  // A cut key would match another day: none then.
  if (n < 0 || static_cast<std::size_t>(n) >= sizeof day.day_key) day.day_key[0] = '\0';
}

std::int16_t calendar_day_keys() {
  tzset();
  std::tm today{};
  const bool known = pc::calendar_local(pc::clock_time(), &today);
  // The following days by the calendar, not by adding 24 hours: a day on
  // which the clocks are moved has 23 or 25 of them.
  for (int d = 0; d < kDays; ++d) {
    std::tm date = today;
    date.tm_mday += d;
    CALENDAR_DAY& day = cal.days[d];
    if (known && pc::calendar_make(&date) != static_cast<std::time_t>(-1)) {
      calendar_day_key(date, day);
    } else {
      // Outside the dates the platform knows: no line can name it.
      day = CALENDAR_DAY{};
    }
  }
  return 1;
}

}  // namespace calendar
