// The search string: everything after the first "SEARCH " of the command
// line up to its last non-blank character, in the case typed.
#include <cstring>

#include "modules/search/search.h"
#include "platform/numconv.h"
#include "runtime/edit_field.h"
#include "runtime/module.h"
#include "runtime/screen.h"
#include "runtime/specs.h"
#include "screenlib/case_text.h"
#include "screenlib/error_wait.h"

namespace search {

namespace {

constexpr const char* kCommandKey = "SEARCH ";
constexpr int kCommandKeyLength = 7;
constexpr int kStringLabelColumn = 8;
constexpr int kStringColumn = 17;

}  // namespace

std::int16_t search_string_get() {
  if (const char* debug = rt::spec_value("DEBUG", nullptr)) srch.debug_level = pc::dos_atoi(debug);
  srch.output_line = static_cast<std::uint16_t>(rt::host.first_shown_line + rt::host.cursor_row);

  rt::LineText typed;
  rt::LineText upper;
  rt::edit_line_read(typed, static_cast<std::uint16_t>(rt::current_line()));
  std::memcpy(upper, typed, sizeof upper);
  sl::text_to_upper(upper);

  // 0-based positions counted from the control column; an end before the
  // start is an empty string.
  int first = 0;
  int last = -1;
  const char* key = std::strstr(upper, kCommandKey);
  if (key) {
    first = static_cast<int>(key - upper) + kCommandKeyLength;
    last = static_cast<int>(std::strlen(upper)) - 1;
    while (last >= 0 && upper[last] == ' ') --last;
  }
  if (last < first) {
    search_help();
    return -1;
  }
  const int length = last - first + 1;
  std::memcpy(srch.search_string, typed + first, static_cast<std::size_t>(length));
  srch.search_string[length] = 0;

  const std::int16_t r = row_r();
  row_blank(' ', r);
  rt::screen_write_at(" String: ", 9, ' ', r, kStringLabelColumn);
  // The string is cut at the end of the row.
  const int shown = length < kRowWidth - kStringColumn + 1 ? length : kRowWidth - kStringColumn + 1;
  rt::screen_write_at(srch.search_string, static_cast<std::int16_t>(shown), '7', r, kStringColumn);

  if (srch.debug_level != 0) {
    sl::error_wait("line: %s", typed);
    sl::error_wait("sbuf: %s", upper);
    sl::error_wait("str: %s", key);
    sl::error_wait("first: %d, last: %d", first, last);
    sl::error_wait("search_string: %s", srch.search_string);
  }
  return 1;
}

}  // namespace search
