/*
 * Draws the status line and the optional message through the runtime's message routines. The
 * cursor, message_shadow and rt::message_buffer are shared with the rest of the module: a redraw
 * overwrites all three and restores only the cursor, leaving message_shadow blank. One clock text
 * is made per redraw and serves both the line and the alarm check.
 */
#include "screenlib/status_line.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/clock.h"
#include "platform/host_objects.h"
#include "platform/video.h"
#include "runtime/module.h"
#include "runtime/screen.h"
#include "screenlib/alarm.h"

namespace sl {
namespace {

constexpr const char* kWeekdays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The older CHARTAB build binds entries 0-57 only: no editor_title.
bool title_bound() { return rt::settings.bound_entries > 58; }

// Wraps a sum to 16 bits without sign: -1 becomes 65535, which %3u prints in five digits, since a
// width never cuts a number.
unsigned as_u16(int v) { return static_cast<std::uint16_t>(v); }

}  // namespace

void current_time_text(char* out) {
  const std::time_t now = pc::clock_time();
  std::tm tm{};
  char text[64] = "";
  if (localtime_r(&now, &tm)) {
    std::snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %d", kWeekdays[tm.tm_wday % 7],
                  kMonths[tm.tm_mon % 12], tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_year + 1900);
  }
  // Pads or cuts to exactly 24 characters. When localtime_r fails the text is still empty, and out
  // receives 24 blanks, so whatever is printed after the clock keeps its column.
  std::snprintf(out, kClockTextSize, "%-24.24s", text);
}

void status_line_show(const char* message) {
  // The caller's text may be message_buffer itself, which the status
  // texts are formatted into.
  char text[256];
  // A null message counts as an empty one, and a longer one is cut to 255 characters.
  std::snprintf(text, sizeof text, "%s", message ? message : "");
  char clock[kClockTextSize];
  current_time_text(clock);
  std::int16_t row, column;
  cursor_position_get(row, column);

  rt::cursor_set(1, 1);
  const bool titled = title_bound();
  rt::host.message_shadow = titled && rt::host.status_highlight ? '8' : '4';
  // Both columns count from 1, hence the - 1: a first shown column of 11 and a cursor column of 5
  // give text column 15.
  const unsigned text_column = as_u16(rt::host.first_shown_column + rt::host.cursor_column - 1);
  const unsigned first_column = as_u16(rt::host.first_shown_column);
  if (titled) {
    char title[pc::kEditorTitleSize];
    rt::host_text_copy(rt::host.editor_title, title, sizeof title);
    std::snprintf(rt::message_buffer, sizeof rt::message_buffer, "   %3u%3u %s ", text_column, first_column, title);
  } else {
    std::snprintf(rt::message_buffer, sizeof rt::message_buffer, "   %3u%3u MELTA 77K EDITOR ", text_column,
                  first_column);
  }
  rt::message_show(rt::message_buffer);
  char path[pc::kDataPathSize];
  rt::host_text_copy(rt::host.data_path, path, sizeof path);
  // The path fills exactly 18 places: a shorter one is right-aligned, a longer one keeps its first
  // 18 characters.
  std::snprintf(rt::message_buffer, sizeof rt::message_buffer, "%s %18.18s%4d%4d ", clock, path,
                rt::host.edit_line_limit, rt::host.text_columns);
  rt::message_show(rt::message_buffer);

  if (text[0]) {
    rt::cursor_set(static_cast<std::int16_t>(rt::host.window_rows + 2), 1);
    rt::host.message_shadow = '7';
    std::snprintf(rt::message_buffer, sizeof rt::message_buffer, "%s", text);
    rt::message_show(rt::message_buffer);
    rt::host.message_shadow = ' ';
    // Reached only with a message, so a refresh with an empty text, as idle_status_refresh does,
    // never checks the alarm.
    alarm_check(clock);
  }
  rt::host.message_shadow = ' ';
  rt::cursor_set(row, column);
}

void cursor_position_get(std::int16_t& row, std::int16_t& column) {
  std::uint8_t r, c;
  pc::bios_get_cursor(r, c);
  // The BIOS counts from 0, so its top left corner 0,0 is returned as 1,1.
  row = static_cast<std::int16_t>(r + 1);
  column = static_cast<std::int16_t>(c + 1);
}

void cursor_shape_set(std::int16_t first, std::int16_t last) {
  pc::bios_set_cursor_shape(static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(last));
}

}  // namespace sl
