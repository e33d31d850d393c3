// Calendar arithmetic on broken-down local times: turning a time value into
// its calendar fields, turning calendar fields (days and months out of range
// included) back into a time value, and formatting with English weekday and
// month names. Dates run from 1 January 1980, as on DOS, to the end of 2107,
// the last year a DOS date word holds.
#pragma once

#include <cstddef>
#include <ctime>

namespace pc {

constexpr int kCalendarFirstYear = 1980;
constexpr int kCalendarLastYear = 2107;

// The local calendar fields of t (the TZ environment decides the zone) into
// out. Returns true, or false when t cannot be broken down (out is then all
// zeros).
bool calendar_local(std::time_t t, std::tm* out);

// Normalises tm in place: seconds, minutes and hours out of range carry into
// the days, days beyond the end of a month carry into the following months
// and years, days of 0 or below borrow from the preceding ones, months carry
// into years; weekday and day of year are recomputed and the daylight-saving
// flag is left to the zone's rules. Returns the local time value of the
// result, or -1 when the result lies before 1 January 1980 or after 31
// December 2107 (tm is then left as it was).
std::time_t calendar_make(std::tm* tm);

// 1 when the calendar year is a leap year of the Gregorian calendar, else 0.
int calendar_is_leap(long year);
// Days of the month (0-11) in that calendar year; 0 for a month outside 0-11.
int calendar_month_days(int month, long year);

// English names: Sunday .. Saturday for weekday 0-6, January .. December
// for month 0-11; "???" outside the range. The abbreviations are the first
// three letters.
const char* weekday_name(int weekday);
const char* weekday_abbreviation(int weekday);
const char* month_name(int month);
const char* month_abbreviation(int month);

// Week of the year with weeks beginning on Monday, the days before the
// year's first Monday being week 0 (0-53).
int calendar_week_monday(const std::tm& tm);

// Formats tm by pattern into out (cap bytes, always NUL-terminated when cap
// is not 0; the text is cut to fit). Conversions: %A %a weekday, %B %b month,
// %d day 01-31, %e day padded with a blank, %m month 01-12, %y year 00-99,
// %Y year, %H %M %S time of day, %j day of year 001-366, %W week 00-53, %%;
// any other character after '%' is copied with its '%'. Returns the length
// of the text written.
std::size_t calendar_format(char* out, std::size_t cap, const char* pattern, const std::tm& tm);

}  // namespace pc
