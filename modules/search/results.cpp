// Result lines: written to SRCH.OUT (or the output file) during the walk and
// copied into the edit field after it, with lines inserted on request.
#include <cstdio>
#include <cstring>

#include "modules/search/search.h"
#include "runtime/edit_field.h"
#include "runtime/module.h"
#include "runtime/screen.h"
#include "screenlib/error_wait.h"

namespace search {

namespace {

constexpr const char* kNoRoom = "Not enough lines in the edit field! (Press any key!)";

// Moves edit line j to line t with its shadow line; line j is left blank.
void line_move(std::uint16_t j, std::uint16_t t) {
  const int width = rt::host.line_width;
  std::uint8_t* from = rt::edit_line_at(j);
  std::uint8_t* to = rt::edit_line_at(t);
  if (!from || !to) return;
  rt::LineText text;
  std::memcpy(text, from, static_cast<std::size_t>(width));

  if (const std::uint16_t s = rt::shadow_line_of(t); s != 0) {
    std::memset(rt::edit_line_at(s), ' ', static_cast<std::size_t>(width));
    shadow_line_release(t);
  }
  if (const std::uint16_t s = rt::shadow_line_of(j); s != 0) {
    std::uint8_t* shadow = rt::edit_line_at(s);
    rt::LineText saved;
    std::memcpy(saved, shadow, static_cast<std::size_t>(width));
    std::memset(shadow, ' ', static_cast<std::size_t>(width));
    shadow_line_release(j);
    if (shadow_line_allocate(t) > 0) {
      if (std::uint8_t* given = rt::edit_line_at(rt::shadow_line_of(t))) std::memcpy(given, saved, static_cast<std::size_t>(width));
    }
  }
  std::memcpy(to, text, static_cast<std::size_t>(width));
  std::memset(from, ' ', static_cast<std::size_t>(width));
}

// True when the user let lines be inserted for the `remaining` result lines
// and they have been moved out of the way; false after the notice or a
// refusal.
bool room_make(std::uint32_t remaining) {
  const std::int16_t last = rt::last_nonblank_line();
  const std::int32_t free = rt::host.edit_line_count - last;
  if (free < 0 || static_cast<std::uint32_t>(free) < remaining || remaining > kMaxInsertedLines) {
    search_notice(kNoRoom);
    return false;
  }
  const std::int16_t m = row_m();
  char question[96];
  std::snprintf(question, sizeof question, "Not enough empty lines. Insert space for %lu lines (Y/N) ? ",
                static_cast<unsigned long>(remaining));
  cursor_on_screen(m, static_cast<std::int16_t>(std::strlen(question) + 1));
  row_blank('7', m);
  row_write(question, '7', m);
  const int key = rt::key_read();
  if (key != 'Y' && key != 'y') return false;
  for (std::int32_t j = last; j >= srch.output_line; --j)
    line_move(static_cast<std::uint16_t>(j), static_cast<std::uint16_t>(j + static_cast<std::int32_t>(remaining)));
  rt::edit_line_write("*", srch.output_line, 0);
  return true;
}

}  // namespace

bool search_result_write(std::uint32_t line_number, const char* text, const char* path, const char* bare_name) {
  srch.results_written += 1;
  // "SHOW <name>,<line> / <text>", or the text alone with SHOW=0: the name
  // (at most a path) and the line's first 255 characters always fit.
  char line[kMessageSize];
  std::size_t length = 0;
  const auto append = [&line, &length](const char* part) {
    const std::size_t n = strnlen(part, kMessageSize - 1 - length);
    std::memcpy(line + length, part, n);
    length += n;
  };
  if (srch.show_mode != 0) {
    // ",<line> / ", put together from its end.
    char number[24];
    char* at = number + sizeof number - 4;
    std::memcpy(at, " / ", 4);
    std::uint32_t v = line_number;
    do {
      *--at = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v != 0);
    *--at = ',';
    append("SHOW ");
    append(srch.show_mode == 2 ? path : bare_name);
    append(at);
  }
  append(text);
  line[length] = 0;
  dos::File* to = srch.output_file.get();
  if (srch.output_line != 0) {
    to = srch.temp_file.get();
    // A line bound for the edit field carries no control byte and no FEh,
    // which would start a command when the line is activated; each becomes
    // a blank, and the line stays one line of SRCH.OUT.
    for (char* p = line; *p; ++p)
      if (static_cast<unsigned char>(*p) < 0x20 || static_cast<unsigned char>(*p) == 0xFE) *p = ' ';
  }
  // The line and its newline in one write.
  line[length] = '\n';
  const bool written = dos::fwrite(line, 1, length + 1, to) == length + 1;
  if (!written) srch.write_failed = 1;
  return written;
}

void search_results_insert() {
  dos::rewind(srch.temp_file.get());
  std::uint32_t placed = 0;
  const std::int16_t r = row_r();
  rt::screen_write_at("       ", 7, ' ', r, 1);
  char summary[kMessageSize];
  std::snprintf(summary, sizeof summary, " %lu occurences found (%lu files scanned, %lu lines read).",
                static_cast<unsigned long>(srch.found_count), static_cast<unsigned long>(srch.files_scanned),
                static_cast<unsigned long>(srch.lines_read));
  row_write(summary, '/', static_cast<std::int16_t>(r + 1));

  // The result line read waits in `result` while room is made for it.
  char result[kMessageSize];
  rt::LineText line;
  while (dos::fgets(result, sizeof result, srch.temp_file.get())) {
    if (srch.output_line == 0 || srch.output_line > rt::host.edit_line_count) {
      search_notice(kNoRoom);
      return;
    }
    const std::size_t length = std::strlen(result);
    if (length > 0 && result[length - 1] == '\n') result[length - 1] = 0;
    rt::edit_line_read(line, srch.output_line);
    if (rt::text_is_blank(line + 1, rt::host.text_columns)) {
      rt::edit_line_write("*", srch.output_line, 0);
    } else if (!room_make(srch.results_written - placed)) {
      return;
    }
    rt::edit_line_write(result, srch.output_line, 1);
    placed += 1;
    srch.output_line = static_cast<std::uint16_t>(srch.output_line + 1);
  }
  if (dos::ferror(srch.temp_file.get())) sl::error_wait("Read error occurred in temporary output file!");
}

std::int16_t search_notice(const char* text) {
  const std::int16_t m = row_m();
  row_blank(' ', static_cast<std::int16_t>(row_r() + 1));
  row_blank(' ', m);
  row_blank('7', m);
  rt::screen_write_at(text, static_cast<std::int16_t>(strnlen(text, kRowWidth)), '5', m, 1);
  cursor_on_screen(m, static_cast<std::int16_t>(std::strlen(text) + 1));
  return static_cast<std::int16_t>(rt::key_read());
}

}  // namespace search
