/*
 * Converts between time values, calendar fields and text, with its own day arithmetic for the
 * carries and the C library for the time zone. calendar_make folds out-of-range fields into a day
 * count, turns that back into a date and only then asks mktime for the time value. The two
 * day-count helpers are inverses and must change together. The formatter takes the fields as they
 * stand, so week and day-of-year output is right only when tm_wday and tm_yday are.
 */
#include "platform/calendar_time.h"

#include <cstdio>
#include <cstring>

namespace pc {

namespace {

constexpr const char* kWeekdays[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr const char* kWeekdayShort[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};
constexpr const char* kMonthShort[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Floor division and the matching remainder (0 .. d - 1) for d > 0.
long long floor_div(long long n, long long d) { return n >= 0 ? n / d : -((-n + d - 1) / d); }
// The remainder never goes negative, unlike %: for -1 and 60 the quotient is -1 and the remainder
// 59, which is the borrow calendar_make needs.
long long floor_mod(long long n, long long d) { return n - floor_div(n, d) * d; }

// Days from 1 January 1970 to the date (month 1-12) of the proleptic
// Gregorian calendar.
long long days_from_civil(long long y, long long m, long long d) {
  // Years are counted from March, which puts the leap day last; January and February belong to the
  // year before.
  y -= m <= 2;
  const long long era = floor_div(y, 400);
  const long long yoe = y - era * 400;                                 // 0 .. 399
  // With March as month 0, (153 * month + 2) / 5 gives the days before it: 31 for April, 61 for
  // May, 306 for January.
  const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;  // 0 .. 365
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;         // 0 .. 146096
  // 719468 is the count from 1 March of year 0 to 1 January 1970. That date has era 4 and doe
  // 135080, and 4 * 146097 + 135080 - 719468 is 0.
  return era * 146097 + doe - 719468;
}

// The date (month 1-12) of a day count from 1 January 1970.
void civil_from_days(long long z, long long& y, long long& m, long long& d) {
  z += 719468;
  const long long era = floor_div(z, 146097);
  const long long doe = z - era * 146097;
  // The terms take out the leap days before dividing by 365. The last one matters only on the
  // final day of an era: for doe 146096 it gives 145999 / 365 = 399, where 400 would come out
  // without it.
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = yoe + era * 400 + (m <= 2);
}

// Appends text to out at *n, cutting at cap - 1.
void put(char* out, std::size_t cap, std::size_t* n, const char* text) {
  while (*text && *n + 1 < cap) out[(*n)++] = *text++;
}

// Appends a number with at least `digits` digits, padded by pad.
void put_number(char* out, std::size_t cap, std::size_t* n, long long v, int digits, char pad) {
  char text[32];
  if (pad == '0') std::snprintf(text, sizeof text, "%0*lld", digits, v);
  else std::snprintf(text, sizeof text, "%*lld", digits, v);
  put(out, cap, n, text);
}

}  // namespace

bool calendar_local(std::time_t t, std::tm* out) {
  std::memset(out, 0, sizeof *out);
  if (localtime_r(&t, out)) return true;
  // A failed call may have left some fields set, and the caller is promised zeros.
  std::memset(out, 0, sizeof *out);
  return false;
}

int calendar_is_leap(long year) { return (year % 400 == 0 || (year % 4 == 0 && year % 100 != 0)) ? 1 : 0; }

int calendar_month_days(int month, long year) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 0 || month > 11) return 0;
  return month == 1 ? 28 + calendar_is_leap(year) : kDays[month];
}

std::time_t calendar_make(std::tm* tm) {
  long long sec = tm->tm_sec, min = tm->tm_min, hour = tm->tm_hour;
  // The quotient must be taken before the remainder overwrites the field, and the units must go
  // from small to large: 24:59:60 becomes 25:00:00, then one day and 01:00:00.
  min += floor_div(sec, 60);
  sec = floor_mod(sec, 60);
  hour += floor_div(min, 60);
  min = floor_mod(min, 60);
  long long day_carry = floor_div(hour, 24);
  hour = floor_mod(hour, 24);
  // Month 12 becomes January of the next year, and month -1 December of the year before.
  long long year = static_cast<long long>(tm->tm_year) + 1900 + floor_div(tm->tm_mon, 12);
  const long long month = floor_mod(tm->tm_mon, 12) + 1;
  // Counting from the first of the month lets any tm_mday work: day 31 of April lands on 1 May,
  // day 0 of May on 30 April.
  const long long days = days_from_civil(year, month, 1) + tm->tm_mday - 1 + day_carry;
  long long y = 0, m = 0, d = 0;
  civil_from_days(days, y, m, d);
  // Tested before *tm is written, so a refused date leaves the caller's fields alone.
  if (y < kCalendarFirstYear || y > kCalendarLastYear) return static_cast<std::time_t>(-1);
  std::tm r = *tm;
  r.tm_year = static_cast<int>(y - 1900);
  r.tm_mon = static_cast<int>(m - 1);
  r.tm_mday = static_cast<int>(d);
  r.tm_hour = static_cast<int>(hour);
  r.tm_min = static_cast<int>(min);
  r.tm_sec = static_cast<int>(sec);
  r.tm_wday = static_cast<int>(floor_mod(days + 4, 7));  // 1 January 1970 was a Thursday
  r.tm_yday = static_cast<int>(days - days_from_civil(y, 1, 1));
  // mktime may shift the fields it is given, for instance for an hour skipped when daylight saving
  // starts. It works on a copy, from which only the flag is taken.
  std::tm probe = r;
  probe.tm_isdst = -1;
  const std::time_t t = std::mktime(&probe);
  if (t == static_cast<std::time_t>(-1)) return t;
  r.tm_isdst = probe.tm_isdst;
  *tm = r;
  return t;
}

const char* weekday_name(int weekday) { return weekday >= 0 && weekday < 7 ? kWeekdays[weekday] : "???"; }
const char* weekday_abbreviation(int weekday) { return weekday >= 0 && weekday < 7 ? kWeekdayShort[weekday] : "???"; }
const char* month_name(int month) { return month >= 0 && month < 12 ? kMonths[month] : "???"; }
const char* month_abbreviation(int month) { return month >= 0 && month < 12 ? kMonthShort[month] : "???"; }

int calendar_week_monday(const std::tm& tm) {
  // Days back to Monday: 0 for Monday, 6 for Sunday. A year that begins on a Monday starts in week
  // 1, (0 + 7 - 0) / 7; one that begins on a Sunday starts in week 0, (0 + 7 - 6) / 7.
  const int days_since_monday = (tm.tm_wday + 6) % 7;
  return (tm.tm_yday + 7 - days_since_monday) / 7;
}

std::size_t calendar_format(char* out, std::size_t cap, const char* pattern, const std::tm& tm) {
  if (cap == 0) return 0;
  std::size_t n = 0;
  const long long year = static_cast<long long>(tm.tm_year) + 1900;
  // One byte is kept for the final NUL, so each pass has room for at least one character.
  for (const char* p = pattern; *p && n + 1 < cap; ++p) {
    // A '%' that ends the pattern is copied as it is, which also keeps the switch from stepping
    // onto the NUL.
    if (*p != '%' || p[1] == 0) {
      out[n++] = *p;
      continue;
    }
    switch (*++p) {
      case 'A': put(out, cap, &n, weekday_name(tm.tm_wday)); break;
      case 'a': put(out, cap, &n, weekday_abbreviation(tm.tm_wday)); break;
      case 'B': put(out, cap, &n, month_name(tm.tm_mon)); break;
      case 'b': put(out, cap, &n, month_abbreviation(tm.tm_mon)); break;
      case 'd': put_number(out, cap, &n, tm.tm_mday, 2, '0'); break;
      case 'e': put_number(out, cap, &n, tm.tm_mday, 2, ' '); break;
      case 'm': put_number(out, cap, &n, tm.tm_mon + 1, 2, '0'); break;
      case 'y': put_number(out, cap, &n, floor_mod(year, 100), 2, '0'); break;
      case 'Y': put_number(out, cap, &n, year, 1, '0'); break;
      case 'H': put_number(out, cap, &n, tm.tm_hour, 2, '0'); break;
      case 'M': put_number(out, cap, &n, tm.tm_min, 2, '0'); break;
      case 'S': put_number(out, cap, &n, tm.tm_sec, 2, '0'); break;
      case 'j': put_number(out, cap, &n, tm.tm_yday + 1, 3, '0'); break;
      case 'W': put_number(out, cap, &n, calendar_week_monday(tm), 2, '0'); break;
      case '%': out[n++] = '%'; break;
      default:
        out[n++] = '%';
        if (n + 1 < cap) out[n++] = *p;
        break;
    }
  }
  out[n] = 0;
  return n;
}

}  // namespace pc
