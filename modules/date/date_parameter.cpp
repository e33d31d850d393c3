// The DATE parameter: a day, day.month or day.month.year, a day offset +n or
// -n, or both, computed into a date.
#include <cstdint>
#include <cstring>

#include "modules/date/date.h"
#include "platform/calendar_time.h"
#include "platform/clock.h"
#include "platform/numconv.h"
#include "runtime/module.h"

namespace date {

namespace {

// The leading decimal integer of text into *value (0 without digits).
// False when it does not fit in 16 bits.
bool number_read(const char* text, int* value) {
  const std::int32_t v = pc::dos_atol(text);
  *value = static_cast<int>(v);
  return v >= INT16_MIN && v <= INT16_MAX;
}

// Reads up to three '.'-separated fields of the date part into day, month
// and year (runs of '.' count as one separator, a leading '.' is skipped).
// Returns the number of fields read; *fit is cleared for one that does not
// fit in 16 bits.
int fields_read(const char* part, int* fields, bool* fit) {
  int count = 0;
  const char* p = part;
  while (count < 3) {
    while (*p == '.') ++p;
    if (*p == 0) break;
    if (!number_read(p, &fields[count++])) *fit = false;
    while (*p && *p != '.') ++p;
  }
  return count;
}

}  // namespace

int parameter_evaluate(char* word, const std::tm& now, WorkingDate* out) {
  out->fields = now;
  out->value = 0;
  int day = now.tm_mday, month = now.tm_mon + 1, year = now.tm_year + 1900;
  int offset = 0;
  bool year_typed = false;
  // Every number typed must fit in 16 bits.
  bool fit = true;
  if (word) {
    if (const char* plus = std::strchr(word, '+')) fit = number_read(plus, &offset);
    else if (const char* minus = std::strchr(word, '-')) fit = number_read(minus, &offset);
    if (word[0] != '+' && word[0] != '-') {
      if (char* cut = std::strpbrk(word, "+-")) *cut = 0;
      if (!std::strchr(word, '.')) {
        if (!number_read(word, &day)) fit = false;
      } else {
        int fields[3] = {0, month, year};
        const int n = fields_read(word, fields, &fit);
        // A date part of '.' alone holds no day: it counts as day 0.
        day = n >= 1 ? fields[0] : 0;
        month = fields[1];
        if (n >= 3) {
          year = fields[2];
          year_typed = true;
        }
      }
    }
  }
  if (!fit) return 0;
  const int not_date = year_typed ? 0 : -1;
  if (day < 1 || day > 31) return -1;
  if (month < 1 || month > 12) return not_date;
  if (day == 31 && month_has_30_days(month)) return not_date;
  if (year_typed) {
    year = year_from_rule(year);
    if (year < 0) return 0;
  }
  if (month == 2 && (day > 29 || (day == 29 && !date_is_leap_year(year - 1900)))) return not_date;
  return convert(out, day + offset, month, year);
}

int date_parse_parameter() {
  std::tm now{};
  pc::calendar_local(pc::clock_time(), &now);
  char* word = rt::command_word_count >= 2 ? rt::command_words[1] : nullptr;
  return parameter_evaluate(word, now, &dt.working_date);
}

}  // namespace date
