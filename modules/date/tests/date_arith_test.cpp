// The calendar rules and the parameter arithmetic of DATE, checked against
// known dates.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "modules/date/date.h"
#include "platform/calendar_time.h"

namespace {

using date::date_is_leap_year;
using date::month_has_30_days;
using date::number_to_int;
using date::parameter_evaluate;
using date::year_from_rule;
using date::WorkingDate;

// A broken-down time of day 10:20:30 on the date (month 1-12).
std::tm at(int day, int month, int year) {
  std::tm t{};
  t.tm_mday = day;
  t.tm_mon = month - 1;
  t.tm_year = year - 1900;
  t.tm_hour = 10;
  t.tm_min = 20;
  t.tm_sec = 30;
  t.tm_isdst = -1;
  // Fills in the weekday and the day of the year, which %a, %W and %j depend on. The date must lie
  // in 1980 to 2107 for this to happen.
  pc::calendar_make(&t);
  return t;
}

std::string formatted(const char* pattern, const std::tm& t) {
  char text[64];
  pc::calendar_format(text, sizeof text, pattern, t);
  return text;
}

class DateArith : public ::testing::Test {
 protected:
  void SetUp() override {
    // The zone is fixed before each test so that the seconds value expected for 1 January 1980
    // does not depend on the machine's own zone; tzset makes the C library take up the change.
    setenv("TZ", "UTC", 1);
    tzset();
  }
};

TEST_F(DateArith, LeapYearsAndMonthLengths) {
  // 1900 and 2100 divide by 100 but not by 400, so they are not leap years. The function counts
  // from 1900: 1996 is passed as 96.
  struct { int year; int leap; } cases[] = {{1996, 1}, {2000, 1}, {1995, 0}, {2100, 0}, {1900, 0}, {2400, 1}};
  for (const auto& c : cases) EXPECT_EQ(date_is_leap_year(c.year - 1900), c.leap) << c.year;
  for (int m : {4, 6, 9, 11}) EXPECT_EQ(month_has_30_days(m), 1) << m;
  for (int m : {1, 2, 3, 5, 7, 8, 10, 12}) EXPECT_EQ(month_has_30_days(m), 0) << m;
  // Months count from 0 here, unlike month_has_30_days, so 1 is February.
  EXPECT_EQ(pc::calendar_month_days(1, 1996), 29);
  EXPECT_EQ(pc::calendar_month_days(1, 2100), 28);
}

TEST_F(DateArith, YearRule) {
  struct { int typed; int year; } cases[] = {{0, 2000}, {67, 2067}, {79, 2079}, {80, 1980}, {99, 1999},
                                             {100, -1}, {1979, -1}, {1980, 1980}, {2079, 2079}, {-5, -1}};
  for (const auto& c : cases) EXPECT_EQ(year_from_rule(c.typed), c.year) << c.typed;
}

TEST_F(DateArith, StoredNumbersAsIntegers) {
  EXPECT_EQ(number_to_int(12.9), 12);
  // Rounding down would give -4.
  EXPECT_EQ(number_to_int(-3.7), -3);
  EXPECT_EQ(number_to_int(1e306), 0);    // missing
  // 65537 is 65536 + 1, so keeping only the low 16 bits would give 1, a valid month or day.
  EXPECT_EQ(number_to_int(65537), 32767);  // held, never wrapped to a valid month
  EXPECT_EQ(number_to_int(-1e10), -32768);
  EXPECT_EQ(number_to_int(std::nan("")), 0);
}

TEST_F(DateArith, NormalisationCarriesAndBorrows) {
  // Day 0 is the last day of the month before, and -1 the day before that: -1 June 1994 is 30 May,
  // day 31 + 28 + 31 + 30 + 30 = 150.
  struct { int day, month, year; const char* text; } cases[] = {
      {32, 1, 1994, "01.02.1994 Tue 032"},  {32, 12, 1994, "01.01.1995 Sun 001"},
      {0, 3, 1996, "29.02.1996 Thu 060"},   {-1, 6, 1994, "30.05.1994 Mon 150"},
      {366, 1, 1995, "01.01.1996 Mon 001"}, {1, 1, 1980, "01.01.1980 Tue 001"},
      {31, 12, 2107, "31.12.2107 Sat 365"},
  };
  for (const auto& c : cases) {
    // Only day, month and year are replaced below, so the weekday and day number of 15 June 2000
    // are stale until calendar_make works them out again.
    std::tm t = at(15, 6, 2000);
    t.tm_mday = c.day;
    t.tm_mon = c.month - 1;
    t.tm_year = c.year - 1900;
    ASSERT_NE(pc::calendar_make(&t), static_cast<std::time_t>(-1)) << c.text;
    EXPECT_EQ(formatted("%d.%m.%Y %a %j", t), c.text);
    EXPECT_EQ(formatted("%H:%M:%S", t), "10:20:30");
  }
  // Outside 1980 to 2107 nothing converts and the fields stay.
  for (int y : {1979, 2108}) {
    std::tm t = at(15, 6, 2000);
    // The two dates are the nearest ones outside the range: 31 December 1979 and 1 January 2108.
    t.tm_mday = y == 1979 ? 31 : 1;
    t.tm_mon = y == 1979 ? 11 : 0;
    t.tm_year = y - 1900;
    EXPECT_EQ(pc::calendar_make(&t), static_cast<std::time_t>(-1)) << y;
    EXPECT_EQ(t.tm_year, y - 1900);
    EXPECT_EQ(t.tm_wday, at(15, 6, 2000).tm_wday);
  }
  std::tm t = at(1, 1, 1980);
  // Day 0 of January 1980 borrows back to 31 December 1979, so the range must be tested on the
  // carried date and not on the year as given.
  t.tm_mday = 0;
  EXPECT_EQ(pc::calendar_make(&t), static_cast<std::time_t>(-1));
  // 1970 to 1979 hold 3652 days, two of them leap days, and 3652 * 86400 = 315532800. The date is
  // set again first because tm_mday was made 0 above.
  EXPECT_EQ(pc::calendar_make(&(t = at(1, 1, 1980))), 315532800 + 10 * 3600 + 20 * 60 + 30);
}

TEST_F(DateArith, EnglishNamesWeeksAndDays) {
  EXPECT_EQ(formatted("%A %B %d %Y %H:%M:%S Week=%W Day=%j", at(14, 8, 1994)),
            "Sunday August 14 1994 10:20:30 Week=32 Day=226");
  EXPECT_EQ(formatted("%A %d %B Week=%W Day=%j", at(24, 12, 1994)), "Saturday 24 December Week=51 Day=358");
  EXPECT_EQ(formatted("%W %j %a", at(1, 1, 1995)), "00 001 Sun");  // a Sunday before the first Monday
  EXPECT_EQ(formatted("%W %j %a", at(2, 1, 1995)), "01 002 Mon");
  // 1 January 1996 is a Monday and opens week 1, so 52 full weeks end on 29 December and the 31st
  // falls in week 53.
  EXPECT_EQ(formatted("%W %j", at(31, 12, 1996)), "53 366");
  EXPECT_EQ(formatted("%y%m%d|%b %e|%%|%q", at(5, 3, 2007)), "070305|Mar  5|%|%q");
  char small[5];
  // The result counts the characters stored without the null, and a text that is too long is cut,
  // not dropped.
  EXPECT_EQ(pc::calendar_format(small, sizeof small, "%A", at(14, 8, 1994)), 4u);
  EXPECT_STREQ(small, "Sund");
}

// The parameter forms, evaluated on 15 June 2001 at 10:20:30.
TEST_F(DateArith, ParameterForms) {
  struct Case {
    const char* word;
    int result;
    const char* date;     // the computed date, for result 1
    const char* cut_to;   // the word afterwards
  };
  // With a typed year a bad month or day of the month gives 0 ("31.4.94"); without one it gives -1
  // ("31.4"), as the word may still name a data set. A day outside 1-31 gives -1 in both forms and
  // is tested before the offset is added, so "32-5" fails.
  const Case cases[] = {
      {"24", 1, "24.06.2001", "24"},
      {"24.12", 1, "24.12.2001", "24.12"},
      {"24.12.94", 1, "24.12.1994", "24.12.94"},
      {".5", 1, "05.06.2001", ".5"},
      {"5..7", 1, "05.07.2001", "5..7"},
      {"1.6.94.7", 1, "01.06.1994", "1.6.94.7"},
      {"+14", 1, "29.06.2001", "+14"},
      {"-1", 1, "14.06.2001", "-1"},
      {"+", 1, "15.06.2001", "+"},
      {"-", 1, "15.06.2001", "-"},
      {"1.6-2", 1, "30.05.2001", "1.6"},
      {"31.1.94+1", 1, "01.02.1994", "31.1.94"},
      {"31.12.94+1", 1, "01.01.1995", "31.12.94"},
      {"29.2.00", 1, "29.02.2000", "29.2.00"},
      {"17.6.67", 1, "17.06.2067", "17.6.67"},
      {"1.1.80", 1, "01.01.1980", "1.1.80"},
      {"1.1.2079", 1, "01.01.2079", "1.1.2079"},
      {"1.1.80-1", 0, nullptr, "1.1.80"},
      {"29.2.1900", 0, nullptr, "29.2.1900"},
      {"29.2.95", 0, nullptr, "29.2.95"},
      {"31.4.94", 0, nullptr, "31.4.94"},
      {"1.13.94", 0, nullptr, "1.13.94"},
      {"1.1.32767", 0, nullptr, "1.1.32767"},
      // Every number must fit in 16 bits.
      {"+32767", 1, "02.03.2091", "+32767"},
      {"+70000", 0, nullptr, "+70000"},
      {"-32769", 0, nullptr, "-32769"},
      {"1.6-99999999999", 0, nullptr, "1.6"},
      {"99999", 0, nullptr, "99999"},
      {"1.99999", 0, nullptr, "1.99999"},
      {"1.6.99999", 0, nullptr, "1.6.99999"},
      {"29.2", -1, nullptr, "29.2"},
      {"31.4", -1, nullptr, "31.4"},
      {"1.13", -1, nullptr, "1.13"},
      {"32", -1, nullptr, "32"},
      {"0.1.94", -1, nullptr, "0.1.94"},
      {"32-5", -1, nullptr, "32"},
      {".", -1, nullptr, "."},
      {"...", -1, nullptr, "..."},
  };
  const std::tm now = at(15, 6, 2001);
  for (const Case& c : cases) {
    // The word is cut in place at its sign, so each case needs a writable copy.
    char word[32];
    std::snprintf(word, sizeof word, "%s", c.word);
    WorkingDate out{};
    EXPECT_EQ(parameter_evaluate(word, now, &out), c.result) << c.word;
    EXPECT_STREQ(word, c.cut_to) << c.word;
    // The other cases have a null date, which must not reach the string comparison.
    if (c.result == 1) {
      EXPECT_EQ(formatted("%d.%m.%Y", out.fields), c.date) << c.word;
      EXPECT_EQ(formatted("%H:%M:%S", out.fields), "10:20:30") << c.word;
    }
  }
  // No parameter: today.
  WorkingDate out{};
  EXPECT_EQ(parameter_evaluate(nullptr, now, &out), 1);
  EXPECT_EQ(formatted("%d.%m.%Y %A", out.fields), "15.06.2001 Friday");
  // In a leap year 29.2 is a date of the current year.
  char leap_day[] = "29.2";
  // The same word gave -1 above, because 2001 has no 29 February.
  EXPECT_EQ(parameter_evaluate(leap_day, at(1, 1, 1996), &out), 1);
  EXPECT_EQ(formatted("%d.%m.%Y", out.fields), "29.02.1996");
}

}  // namespace
