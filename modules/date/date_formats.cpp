// The DATE and TIME specifications of the data-set mode: format names and
// their patterns.
#include <cstdio>
#include <cstring>

#include "modules/date/date.h"
#include "runtime/specs.h"
#include "screenlib/error_wait.h"

namespace date {

namespace {

struct FORMAT_ENTRY {
  const char* name;
  const char* pattern;
};

constexpr FORMAT_ENTRY kDateFormats[] = {
    {"DD.MM.YY", "%d.%m.%y"},     {"DD/MM/YY", "%d/%m/%y"},     {"DDMMYY", "%d%m%y"},
    {"YYMMDD", "%y%m%d"},         {"MM/DD/YY", "%m/%d/%y"},     {"DD.MM.YYYY", "%d.%m.%Y"},
    {"DD/MM/YYYY", "%d/%m/%Y"},   {"MM/DD/YYYY", "%m/%d/%Y"},   {"DDMMYYYY", "%d%m%Y"},
    {"YYYYMMDD", "%Y%m%d"},
};

constexpr FORMAT_ENTRY kTimeFormats[] = {
    {"HH:MM:SS", "%H:%M:%S"}, {"HH:MM", "%H:%M"}, {"HH.MM.SS", "%H.%M.%S"}, {"HH.MM", "%H.%M"}};

// 1-based code of the name in the table (exact case), -1 when absent.
template <std::size_t N>
int format_code_in(const FORMAT_ENTRY (&table)[N], const char* name) {
  for (std::size_t i = 0; i < N; ++i) {
    if (std::strcmp(table[i].name, name) == 0) return static_cast<int>(i) + 1;
  }
  return -1;
}

// The value of the specification called name, or fallback when none.
const char* spec_value_or(const char* name, const char* fallback) {
  const std::int16_t k = rt::spec_find(name);
  return k >= 0 ? rt::spec_values[k] : fallback;
}

}  // namespace

int date_format_code(const char* name) { return format_code_in(kDateFormats, name); }
int time_format_code(const char* name) { return format_code_in(kTimeFormats, name); }

const char* date_format_pattern_of(int code) { return code >= 1 && code <= 10 ? kDateFormats[code - 1].pattern : nullptr; }
const char* time_format_pattern_of(int code) { return code >= 1 && code <= 4 ? kTimeFormats[code - 1].pattern : nullptr; }

int date_read_formats() {
  const char* date_name = spec_value_or("DATE", "DD.MM.YY");
  const int date_code = date_format_code(date_name);
  if (date_code < 0) {
    sl::error_wait("Date format %s is unknown!", date_name);
    return -1;
  }
  date_run.date_text_length = static_cast<std::int16_t>(std::strlen(date_name));
  std::snprintf(date_run.date_format_pattern, sizeof date_run.date_format_pattern, "%s", date_format_pattern_of(date_code));
  const char* time_name = spec_value_or("TIME", "HH:MM:SS");
  const int time_code = time_format_code(time_name);
  if (time_code < 0) {
    sl::error_wait("Time format %s is unknown!", time_name);
    return -1;
  }
  date_run.time_text_length = static_cast<std::int16_t>(std::strlen(time_name));
  std::snprintf(date_run.time_format_pattern, sizeof date_run.time_format_pattern, "%s", time_format_pattern_of(time_code));
  return 1;
}

}  // namespace date
