// The DATE and TIME specifications of the data-set mode: format names and
// their patterns.
#include <cstdio>
#include <cstring>

#include "modules/date/date.h"
#include "runtime/specs.h"
#include "screenlib/error_wait.h"

namespace date {

namespace {

struct FormatEntry {
  const char* name;
  const char* pattern;
};

constexpr FormatEntry kDateFormats[] = {
    {"DD.MM.YY", "%d.%m.%y"},     {"DD/MM/YY", "%d/%m/%y"},     {"DDMMYY", "%d%m%y"},
    {"YYMMDD", "%y%m%d"},         {"MM/DD/YY", "%m/%d/%y"},     {"DD.MM.YYYY", "%d.%m.%Y"},
    {"DD/MM/YYYY", "%d/%m/%Y"},   {"MM/DD/YYYY", "%m/%d/%Y"},   {"DDMMYYYY", "%d%m%Y"},
    {"YYYYMMDD", "%Y%m%d"},
};

constexpr FormatEntry kTimeFormats[] = {
    {"HH:MM:SS", "%H:%M:%S"}, {"HH:MM", "%H:%M"}, {"HH.MM.SS", "%H.%M.%S"}, {"HH.MM", "%H.%M"}};

// 1-based code of the name in the table (exact case), -1 when absent.
template <std::size_t N>
int format_code_in(const FormatEntry (&table)[N], const char* name) {
  for (std::size_t i = 0; i < N; ++i) {
    if (std::strcmp(table[i].name, name) == 0) return static_cast<int>(i) + 1;
  }
  return -1;
}

// Reads the format the specification `spec` names (fallback without it)
// from the table: its name's length into length, its pattern into pattern.
// Returns 1, or -1 after "<kind> format <name> is unknown!" and a key.
template <std::size_t N, std::size_t P>
int format_read(const FormatEntry (&table)[N], const char* spec, const char* fallback, const char* kind,
                std::int16_t& length, char (&pattern)[P]) {
  const char* name = rt::spec_value(spec, fallback);
  const int code = format_code_in(table, name);
  if (code < 0) {
    sl::error_wait("%s format %s is unknown!", kind, name);
    return -1;
  }
  length = static_cast<std::int16_t>(std::strlen(name));
  std::snprintf(pattern, P, "%s", table[code - 1].pattern);
  return 1;
}

}  // namespace

int date_format_code(const char* name) { return format_code_in(kDateFormats, name); }
int time_format_code(const char* name) { return format_code_in(kTimeFormats, name); }

int date_read_formats() {
  if (format_read(kDateFormats, "DATE", "DD.MM.YY", "Date", dt.date_text_length, dt.date_format_pattern) < 0) {
    return -1;
  }
  return format_read(kTimeFormats, "TIME", "HH:MM:SS", "Time", dt.time_text_length, dt.time_format_pattern);
}

}  // namespace date
