// The occurrences of the search string on one line: the count, the hit on
// the screen, the result line and the pause.
#include <cstdio>
#include <cstring>

#include "modules/search/search.h"
#include "runtime/screen.h"

namespace search {

namespace {

constexpr std::uint8_t kShadowLine = 231;
constexpr std::uint8_t kShadowHit = 234;
constexpr std::uint8_t kShadowBeyond = 158;
constexpr char kRightTriangle = 16;

// Shows the running count of occurrences at the start of row R.
void count_show() {
  // A count of more digits than the field holds is cut, never overrun.
  char text[24];
  std::snprintf(text, sizeof text, " %lu ", static_cast<unsigned long>(srch.found_count));
  std::memset(srch.count_text, 0, sizeof srch.count_text);
  std::memcpy(srch.count_text, text, strnlen(text, sizeof srch.count_text - 1));
  rt::screen_write_at(srch.count_text, 7, 'o', search_row_r(), 1);
}

// Shows the line of a hit on the hit rows, the hit highlighted at screen
// column `column` (or a triangle at column 80 when it lies beyond).
void hit_show(std::uint32_t line_number, std::int32_t column, FileKind kind) {
  const HIT_ROWS rows = search_hit_rows();
  srch.hit_shown = 1;
  std::snprintf(srch.message_text, kMessageSize,
                kind == FileKind::kText ? "In text file %s at line %lu:" : "In Melta edit field file %s at line %lu:",
                srch.file_pattern, static_cast<unsigned long>(line_number));
  row_write(srch.message_text, '?', rows.caption);
  search_cursor_set(rows.line, 1);
  row_write(srch.line_copy, kShadowLine, rows.line);
  if (column <= kRowWidth) {
    const std::int32_t room = kRowWidth - column + 1;
    const std::int32_t n = srch.search_length < room ? srch.search_length : room;
    const std::size_t copy_length = std::strlen(srch.line_copy);
    if (column >= 1 && static_cast<std::size_t>(column - 1) < copy_length)
      rt::screen_write_at(srch.line_copy + column - 1, static_cast<std::int16_t>(n), kShadowHit, rows.line,
                          static_cast<std::int16_t>(column));
  } else {
    const char triangle[1] = {kRightTriangle};
    rt::screen_write_at(triangle, 1, kShadowBeyond, rows.line, kRowWidth);
  }
}

}  // namespace

// No result; line_buffer may be shortened.
void line_columns_cut(std::int32_t c1, std::int32_t c2) {
  const std::int32_t length = static_cast<std::int32_t>(std::strlen(srch.line_buffer));
  if (c1 < 0) c1 = 0;
  if (c1 >= length || c2 < c1) {
    srch.line_buffer[0] = 0;
    return;
  }
  const std::int32_t end = c2 + 1 < length ? c2 + 1 : length;
  std::memmove(srch.line_buffer, srch.line_buffer + c1, static_cast<std::size_t>(end - c1));
  srch.line_buffer[end - c1] = 0;
}

// The first occurrence of search_string in the n characters at text, or
// nullptr.
const char* occurrence_find(const char* text, std::size_t n) {
  return static_cast<const char*>(memmem(text, n, srch.search_string, static_cast<std::size_t>(srch.search_length)));
}

// last_key: EXIT or '.' when the user stopped at a pause; a result line that
// could not be written has set write_failed.
std::int16_t search_line_occurrences(std::uint32_t line_number, std::int32_t offset, FileKind kind,
                                     const char* name) {
  // The line ends at its first NUL, as every text of the module does.
  const std::int32_t line_length = static_cast<std::int32_t>(std::strlen(srch.line_buffer));
  const char* hit = occurrence_find(srch.line_buffer, static_cast<std::size_t>(line_length));
  bool first = true;
  if (hit) progress_hidden();
  while (hit) {
    const std::int32_t rest = static_cast<std::int32_t>(srch.line_buffer + line_length - hit);
    srch.found_count += 1;
    count_show();
    message_text_clear();
    if (srch.run_mode == 0) {
      std::int32_t column = line_length - rest + 1;
      if (srch.columns_on) column += offset;
      hit_show(line_number, column, kind);
    }
    if (first) {
      if (!search_result_write(line_number, srch.line_copy, name)) return srch.last_key;
      first = false;
    }
    srch.last_key = search_pause();
    if (search_stop_key(srch.last_key)) return srch.last_key;
    if (!srch.all_matches) break;
    // The search goes on from the character after the start of this
    // occurrence, so overlapping occurrences count.
    hit = occurrence_find(hit + 1, static_cast<std::size_t>(rest - 1));
  }
  return srch.last_key;
}

}  // namespace search
