// The calendar rules of DATE: leap years, month lengths, the year rule for
// typed and stored years, and the conversion of a calendar date.
#include <cmath>
#include <cstdint>

#include "modules/date/date.h"
#include "platform/calendar_time.h"

namespace date {

int date_is_leap_year(int year_from_1900) { return pc::calendar_is_leap(static_cast<long>(year_from_1900) + 1900); }

int year_from_rule(int typed) {
  if (typed < 0) return -1;
  if (typed < 80) return typed + 2000;
  if (typed < 100) return typed + 1900;
  if (typed < pc::kCalendarFirstYear) return -1;
  return typed;
}

int month_has_30_days(int month) { return month == 4 || month == 6 || month == 9 || month == 11; }

int convert(WorkingDate* date, int day, int month, int year) {
  std::tm t = date->fields;
  t.tm_mday = day;
  t.tm_mon = month - 1;
  t.tm_year = year - 1900;
  t.tm_isdst = -1;
  const std::time_t value = pc::calendar_make(&t);
  if (value == static_cast<std::time_t>(-1)) return 0;
  date->fields = t;
  date->value = value;
  return 1;
}

std::int16_t number_to_int(double x) {
  if (std::isnan(x) || x == da::MISSING_VALUE) return 0;
  if (x >= 32767.0) return INT16_MAX;
  if (x <= -32768.0) return INT16_MIN;
  return static_cast<std::int16_t>(std::trunc(x));
}

}  // namespace date
