/*
 * Shows help text a page at a time and writes the same lines to a page file, from which a page
 * already on the screen can still be copied into the edit field. Starting a pager fixes the first
 * target edit line; opening a page empties the file and the screen area; each line then goes to
 * both places. The page end waits for a key, loads if asked, and opens the next page. The row
 * counters carry the command line's position from page to page.
 */
#include "runtime/pager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/host_objects.h"
#include "platform/process.h"
#include "platform/state.h"
#include "runtime/edit_field.h"
#include "runtime/module.h"
#include "runtime/screen.h"

namespace rt {

std::int16_t pager_row = 1;
std::int16_t pager_screen_row = 1;
std::uint16_t pager_next_line = 0;
dos::File* pager_file = nullptr;

namespace {

std::uint8_t attribute(std::uint8_t shadow) {
  const std::uint8_t* table = host_bytes(host.shadow_attributes, shadow, 1);
  return table ? *table : 0x07;
}

void page_file_close() {
  if (!pager_file) return;
  dos::fclose(pager_file);
  pager_file = nullptr;
}

}  // namespace

int pager_start() {
  host.space_break_enabled = 0;
  host.scroll_top_row = 2;
  pager_row = host.cursor_row;
  // Set here and not in pager_open_page, so that a second loaded page follows the first in the
  // edit field instead of starting over.
  pager_next_line = static_cast<std::uint16_t>(host.first_shown_line + host.cursor_row);
  return pager_open_page();
}

int pager_open_page() {
  char dir[pc::kTempDirectorySize];
  host_text_copy(host.temp_directory, dir, sizeof dir);
  char name[pc::kTempDirectorySize + 16];
  std::snprintf(name, sizeof name, "%s%s", dir, kPageFileName);
  page_file_close();
  pager_file = dos::fopen(name, "w+t");
  // The implementer's: a page that scrolled the command line off the window
  // lets the next one start below the status line.
  if (pager_row < 1) pager_row = 1;
  cursor_set(static_cast<std::int16_t>(pager_row + 1), 1);
  pager_screen_row = static_cast<std::int16_t>(pager_row + 1);
  host.message_shadow = '4';
  const int bottom = std::min(host.window_rows + 2, pc::kScreenRows);
  const int right = std::clamp(host.window_columns + 8, 1, pc::kScreenCols);
  const int top = pager_row + 2;
  if (top <= bottom)
    screen_scroll_up(static_cast<std::int16_t>(host.window_rows - pager_row + 1), static_cast<std::int16_t>(top), 1,
                     static_cast<std::int16_t>(bottom), static_cast<std::int16_t>(right), attribute('4'));
  return pager_file ? 1 : -1;
}

void pager_line(const char* text) {
  message_show("\n");
  message_show(text);
  // Both counters stop well inside 16 bits, however long a page is.
  if (pager_screen_row < 32000) ++pager_screen_row;
  // Follows the command line up as the window scrolls: with window_rows 20 and pager_row 5 the
  // count starts at 6, the 16th line brings it to 22 and pager_row to 4, and each later line takes
  // one more.
  if (pager_screen_row >= host.window_rows + 2 && pager_row > -32000) --pager_row;
  if (pager_file) {
    dos::fputs(text, pager_file);
    dos::fputc('\n', pager_file);
  }
}

int pager_page_end(PageEnd end) {
  message_show("\n");
  host.message_shadow = '7';
  message_show(end == PageEnd::kMore ? "Next page by 'space'  |  Load lines by '+'  |  Interrupt by ENTER!"
                                     : "Load lines by '+'  |  Interrupt by ENTER!");
  const int key = key_read();
  if (key == kEnterKey) pc::dos_exit(0);
  if (key == '+') pager_load();
  // Loading must come before this, because reopening with "w+t" empties the file.
  page_file_close();
  return pager_open_page();
}

int pager_page(std::span<const char* const> lines, PageEnd end) {
  for (const char* line : lines) pager_line(line);
  return pager_page_end(end);
}

void pager_load() {
  if (!pager_file) return;  // no page file: nothing to load
  // The file was just written to; a stream opened for update needs this repositioning before it is
  // read, and reading must start at the page's first line.
  dos::rewind(pager_file);
  LineText page_line;
  LineText edit_line;
  while (static_cast<std::int32_t>(pager_next_line) < host.edit_line_limit) {
    // Takes at most 254 characters, so a longer page line continues on the next edit line.
    if (!dos::fgets(page_line, 255, pager_file)) break;
    edit_line_read(edit_line, pager_next_line);
    if (!text_is_blank(edit_line + 1, static_cast<std::int16_t>(std::max(host.line_width - 1, 0)))) {
      host.message_shadow = '8';
      message_show("\nNot enough empty lines!");
      key_read();
      pc::dos_exit(0);
    }
    const std::size_t n = std::strlen(page_line);
    if (n > 0 && page_line[n - 1] == '\n') page_line[n - 1] = 0;
    edit_line_write(page_line, pager_next_line, 1);
    ++pager_next_line;
  }
}

}  // namespace rt
