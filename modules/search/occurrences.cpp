// The occurrences of the search string on one line: the count, the hit on
// the screen, the result line and the pause. A line is searched in the
// parts it is read in (a text line longer than 255 characters comes in
// several); the last characters of each part are searched again in front of
// the next, so that a string across two parts is found, and each
// occurrence is counted once: in the part where it ends.
#include <cstdio>
#include <cstring>
#include <string_view>

#include "modules/search/search.h"
#include "runtime/screen.h"
#include "screenlib/case_text.h"

namespace search {

namespace {

constexpr std::uint8_t kShadowLine = 231;
constexpr std::uint8_t kShadowHit = 234;
constexpr std::uint8_t kShadowBeyond = 158;
constexpr char kRightTriangle = 16;

// Shows the running count of occurrences at the start of row R.
void count_show() {
  // A count of more digits than the field holds is cut, never overrun.
  char digits[16];
  std::size_t n = 0;
  for (unsigned long v = srch.found_count; n == 0 || v != 0; v /= 10) digits[n++] = static_cast<char>('0' + v % 10);
  char text[24];
  std::size_t length = 0;
  text[length++] = ' ';
  while (n > 0) text[length++] = digits[--n];
  text[length++] = ' ';
  std::memset(srch.count_text, 0, sizeof srch.count_text);
  std::memcpy(srch.count_text, text, length < sizeof srch.count_text - 1 ? length : sizeof srch.count_text - 1);
  rt::screen_write_at(srch.count_text, 7, 'o', row_r(), 1);
}

// Shows the line of a hit on the hit rows, the file and line number of the
// line being searched above it, the hit highlighted at screen column
// `column` (or a triangle at column 80 when it lies beyond).
void hit_show(const LineSearch& l, std::int32_t column) {
  const HitRows rows = hit_rows();
  // The caption may cover the line counter.
  progress_flush();
  progress_hidden();
  srch.hit_shown = 1;
  char caption[kMessageSize];
  std::snprintf(caption, sizeof caption,
                l.kind == FileKind::kText ? "In text file %s at line %lu:" : "In Melta edit field file %s at line %lu:",
                l.path, static_cast<unsigned long>(l.number));
  row_write(caption, '?', rows.caption);
  cursor_on_screen(rows.line, 1);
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

// The first occurrence of search_string in the n characters at text, or
// nullptr.
const char* occurrence_find(const char* text, std::size_t n) {
  const std::string_view line(text, n);
  const std::size_t at = line.find(std::string_view(srch.search_string, static_cast<std::size_t>(srch.search_length)));
  return at == std::string_view::npos ? nullptr : text + at;
}

}  // namespace

void line_search_begin(std::uint32_t line_number, std::int32_t c1, std::int32_t c2, FileKind kind,
                       const char* path, const char* name) {
  LineSearch& l = srch.line;
  l.number = line_number;
  l.kind = kind;
  l.path = path;
  l.name = name;
  l.first = 0;
  l.end = SIZE_MAX;
  if (srch.columns_on) {
    l.first = static_cast<std::size_t>(c1 < 0 ? 0 : c1);
    l.end = c2 < c1 ? l.first : static_cast<std::size_t>(c2) + 1;
  }
  l.given = 0;
  l.carry = 0;
  l.done = false;
  l.written = false;
}

namespace {

// Puts the characters of the next part that lie within the line's columns,
// and before its first NUL, behind the carry in line_buffer. Returns their
// number; the line is done once its columns or a NUL end in this part.
std::size_t part_take(const char* text, std::size_t n, std::size_t& first_position) {
  LineSearch& l = srch.line;
  const std::size_t start = l.given;
  l.given += n;
  if (!l.done && start >= l.end) l.done = true;
  if (l.done) return 0;
  // The line ends at its first NUL, as every text of the module does.
  std::size_t stop = (l.end < l.given ? l.end : l.given) - start;
  if (const void* nul = std::memchr(text, 0, stop)) {
    stop = static_cast<std::size_t>(static_cast<const char*>(nul) - text);
    l.done = true;
  }
  if (l.given >= l.end) l.done = true;
  const std::size_t skip = l.first > start ? l.first - start : 0;
  if (skip >= stop) return 0;
  const std::size_t m = stop - skip;
  std::memcpy(srch.line_buffer + l.carry, text + skip, m);
  srch.line_buffer[l.carry + m] = 0;
  first_position = start + skip;
  return m;
}

// Keeps the last characters of the length characters in line_buffer, as
// many as a string across them and the next part may begin with.
void carry_keep(std::size_t length) {
  LineSearch& l = srch.line;
  // The string holds 1 to 255 characters, so the carry and a part of 255
  // always fit the buffer.
  const std::size_t want = srch.search_length > 1 ? static_cast<std::size_t>(srch.search_length - 1) : 0;
  const std::size_t keep = length < want ? length : want;
  std::memmove(srch.line_buffer, srch.line_buffer + length - keep, keep);
  l.carry = keep;
}

}  // namespace

std::int16_t line_search_part(const char* text, std::size_t n) {
  LineSearch& l = srch.line;
  std::size_t position = 0;
  const std::size_t m = part_take(text, n, position);
  if (m == 0) return srch.last_key;
  if (srch.ignore_case) sl::text_to_upper(srch.line_buffer + l.carry);
  const std::size_t length = l.carry + m;
  // Column 1 of the line is its first character (the control column of an
  // edit-field record).
  const std::size_t base = position - l.carry + 1;
  const char* hit = occurrence_find(srch.line_buffer, length);
  while (hit) {
    const std::size_t at = static_cast<std::size_t>(hit - srch.line_buffer);
    srch.found_count += 1;
    count_show();
    if (srch.run_mode == 0) {
      const std::size_t column = base + at;
      hit_show(l, column > kRowWidth ? kRowWidth + 1 : static_cast<std::int32_t>(column));
    }
    if (!l.written) {
      l.written = true;
      if (!search_result_write(l.number, srch.line_copy, l.path, l.name)) {
        l.done = true;
        return srch.last_key;
      }
    }
    srch.last_key = search_pause();
    if (stop_key(srch.last_key) || !srch.all_matches) {
      l.done = true;
      return srch.last_key;
    }
    // The search goes on from the character after the start of this
    // occurrence, so overlapping occurrences count.
    hit = occurrence_find(hit + 1, length - at - 1);
  }
  if (!l.done) carry_keep(length);
  return srch.last_key;
}

void line_search_pass(const char* text, std::size_t n) {
  std::size_t position = 0;
  const std::size_t m = part_take(text, n, position);
  if (m != 0 && !srch.line.done) carry_keep(srch.line.carry + m);
}

bool line_search_spans(const char* text, std::size_t n) {
  const LineSearch& l = srch.line;
  if (l.done || l.carry == 0) return false;
  // The carry and as many characters of the part as a string across them
  // can reach.
  char joint[2 * rt::kLineSize];
  const std::size_t reach = static_cast<std::size_t>(srch.search_length - 1);
  const std::size_t head = n < reach ? n : reach;
  std::memcpy(joint, srch.line_buffer, l.carry);
  std::memcpy(joint + l.carry, text, head);
  return occurrence_find(joint, l.carry + head) != nullptr;
}

}  // namespace search
