/*
 * Turns message text into attributed cells in the host's screen memory and keeps the BIOS cursor
 * in step with them. message_show splits a message at its line ends, screen_print wraps each piece
 * to the module row, and screen_write_at stores the cells. The position is read again from the
 * BIOS between steps, so the saved cursor is the only one kept here. Storing cells does not move
 * the cursor; the printing code must place it afterwards. A message ends with the space break,
 * which may end the module, so a call that shows one need not return.
 */
#include "runtime/screen.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/keyboard.h"
#include "platform/ports.h"
#include "platform/process.h"
#include "platform/state.h"
#include "platform/video.h"
#include "runtime/module.h"
#include "runtime/progress.h"

namespace rt {
namespace {

// There is one slot: a second save replaces the first, and a restore without a save goes to row 1,
// column 1.
std::int16_t g_saved_row = 1;
std::int16_t g_saved_column = 1;

bool display_is_off() { return settings.display_off != DisplayOff::kIgnored && host.display_off != 0; }

// Width of a module row and the bottom row, kept on the 80 x 25 screen.
int row_width() { return std::clamp(host.window_columns + 8, 1, pc::kScreenCols); }
int bottom_row() { return std::clamp(host.window_rows + 2, 1, pc::kScreenRows); }

// The shadow indexes the host's attribute table; when host_bytes gives no address for that entry,
// 0x07 (light grey on black) is used.
std::uint8_t attribute(std::uint8_t shadow) {
  const std::uint8_t* table = host_bytes(host.shadow_attributes, shadow, 1);
  return table ? *table : 0x07;
}

// BIOS positions count from 0, so row 25 becomes 24. Without the clamp, row 0 would wrap to 255 in
// the cast.
std::uint8_t to_bios(std::int16_t v) { return static_cast<std::uint8_t>(std::clamp<int>(v - 1, 0, 255)); }

// The machine under the screen entries: the BIOS cursor and scroll, the
// host's screen cells and the keyboard. Only settled() hands it out.
struct Machine {
  void cursor_set(std::int16_t row, std::int16_t column) const { pc::bios_set_cursor(to_bios(row), to_bios(column)); }
  void cursor_get(std::int16_t& row, std::int16_t& column) const {
    std::uint8_t r, c;
    pc::bios_get_cursor(r, c);
    row = static_cast<std::int16_t>(r + 1);
    column = static_cast<std::int16_t>(c + 1);
  }
  void scroll_up(std::int16_t n, std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right,
                 std::uint8_t attr) const {
    pc::bios_scroll_up(static_cast<std::uint8_t>(std::min<int>(n, 255)), attr, to_bios(top), to_bios(left),
                       to_bios(bottom), to_bios(right));
  }
  // The host's screen as 2000 cells, or nullptr when it is not in the image.
  std::uint16_t* cells() const {
    return reinterpret_cast<std::uint16_t*>(host_bytes(host.screen_memory, 0, pc::kScreenBytes));
  }
  int key() const { return pc::getch(); }
};

// The one guard of the screen entries: each takes the machine from here
// before anything else, and an open number run (progress.h) is settled
// first, so that the entry finds the screen and the cursor as showing every
// number of the run would have left them. (space_break only peeks at the
// keyboard, which leaves a run open.)
Machine settled() {
  number_run_settle_pending();
  return {};
}

// Stores a blank cell in attr at (row, column) of the host's screen.
void put_blank(const Machine& m, int row, int column, std::uint8_t attr) {
  std::uint16_t* screen = m.cells();
  if (!screen || row < 1 || row > pc::kScreenRows || column < 1 || column > pc::kScreenCols) return;
  // The attribute is the high byte and the character the low one: row 2, column 3 is cell 82, and
  // a blank in 0x07 is 0x0720.
  screen[(row - 1) * pc::kScreenCols + (column - 1)] = static_cast<std::uint16_t>((attr << 8) | ' ');
}

// Goes to column 1 of the next row, scrolling the area from the scroll top
// row down when the cursor is on the bottom row.
void new_row() {
  std::int16_t r, c;
  cursor_get(r, c);
  if (r + 1 <= bottom_row()) {
    cursor_set(static_cast<std::int16_t>(r + 1), 1);
    return;
  }
  // With the display off this scroll does nothing, yet the cursor still goes to the bottom row, so
  // later text overwrites that row.
  screen_scroll_up(1, host.scroll_top_row, 1, static_cast<std::int16_t>(bottom_row()),
                   static_cast<std::int16_t>(row_width()), attribute(static_cast<std::uint8_t>(host.message_shadow)));
  cursor_set(static_cast<std::int16_t>(bottom_row()), 1);
}

// Waits for a retrace the way the display adapters need it.
void wait_retrace(bool reading) {
  // Waits first for bit 0 to clear, so that the second loop catches the start of a retrace and not
  // the tail of one already running. A write also accepts bit 3, the vertical retrace.
  while (pc::port_in(pc::kPortColourStatus) & 0x01) {
  }
  const std::uint8_t mask = reading ? 0x01 : 0x09;
  while (!(pc::port_in(pc::kPortColourStatus) & mask)) {
  }
}

// screen_write_retrace on the machine taken.
void write_retrace(const Machine& m, const std::uint16_t* source, std::uint32_t dest_cell, std::uint32_t count) {
  std::uint16_t* screen = m.cells();
  // The start is checked before the subtraction below, which is unsigned and would wrap. From cell
  // 1990, a count of 80 is cut to 10.
  if (!screen || dest_cell >= 2000) return;
  count = std::min<std::uint32_t>(count, 2000 - dest_cell);
  for (std::uint32_t i = 0; i < count; ++i) {
    wait_retrace(false);
    screen[dest_cell + i] = source[i];
  }
}

}  // namespace

int module_row_width() { return row_width(); }
int module_bottom_row() { return bottom_row(); }

void cursor_set(std::int16_t row, std::int16_t column) { settled().cursor_set(row, column); }

void cursor_get(std::int16_t& row, std::int16_t& column) { settled().cursor_get(row, column); }

void screen_scroll_up(std::int16_t n, std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right,
                      std::uint8_t attr) {
  const Machine m = settled();
  if (display_is_off()) return;
  // A negative count must stop here: the byte cast in Machine::scroll_up would turn -1 into 255.
  if (n < 0 || top < 1 || left < 1 || bottom < top || right < left) return;
  m.scroll_up(n, top, left, bottom, right, attr);
}

void cursor_move(std::int16_t row_step, std::int16_t column_step) {
  std::int16_t r, c;
  cursor_get(r, c);
  cursor_set(static_cast<std::int16_t>(r + row_step), static_cast<std::int16_t>(c + column_step));
}

void screen_clear(std::uint8_t shadow) {
  const Machine m = settled();
  if (!display_is_off()) {
    const std::uint8_t attr = attribute(shadow);
    for (int r = 1; r <= bottom_row(); ++r) {
      for (int c = 1; c <= row_width(); ++c) put_blank(m, r, c, attr);
    }
  }
  // The cursor goes home even when the display is off and no cell was blanked.
  m.cursor_set(1, 1);
}

void row_clear_to_end(std::uint8_t shadow) {
  const Machine m = settled();
  std::int16_t r, c;
  m.cursor_get(r, c);
  const std::uint8_t attr = attribute(shadow);
  for (int col = c; col <= row_width(); ++col) put_blank(m, r, col, attr);
}

void cursor_save_restore(SavedCursor what) {
  if (what == SavedCursor::kSave) {
    cursor_get(g_saved_row, g_saved_column);
  } else {
    cursor_set(g_saved_row, g_saved_column);
  }
}

void screen_write_at(const char* text, std::int16_t n, std::uint8_t shadow, std::int16_t row, std::int16_t column) {
  const Machine m = settled();
  // Narrower than display_is_off: only kSkipAndHide holds text back.
  if (settings.display_off == DisplayOff::kSkipAndHide && host.display_off) return;
  if (n <= 0 || row < 1 || row > pc::kScreenRows || column < 1 || column > pc::kScreenCols) return;
  std::uint16_t* screen = m.cells();
  if (!screen) return;
  const std::uint8_t attr = attribute(shadow);
  const int first = (row - 1) * pc::kScreenCols + (column - 1);
  // The limit is the end of the screen, not of the row: from row 25, column 71 ten cells remain,
  // while higher up a long text runs on into the next row.
  const int count = std::min({static_cast<int>(n), pc::kScreenCols, pc::kScreenCols * pc::kScreenRows - first});
  if (host.display_adapter < 4) {
    std::uint8_t* cells = reinterpret_cast<std::uint8_t*>(screen + first);
    for (int i = 0; i < count; ++i) {
      cells[2 * i] = static_cast<std::uint8_t>(text[i]);
      cells[2 * i + 1] = attr;
    }
    return;
  }
  std::uint16_t words[pc::kScreenCols];
  // The cast through unsigned keeps codes above 127 from being sign-extended, which would set
  // every attribute bit.
  for (int i = 0; i < count; ++i) words[i] = static_cast<std::uint16_t>((attr << 8) | static_cast<std::uint8_t>(text[i]));
  write_retrace(m, words, static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(count));
}

void screen_print(const char* text, AfterPrint after) {
  std::size_t left = std::strlen(text);
  while (left > 0) {
    std::int16_t r, c;
    cursor_get(r, c);
    // With a row width of 60 and the cursor at column 55 there is room for 6: a text of 10 is
    // split 6 and 4. A text of exactly 6 leaves the cursor at column 61, and the next print,
    // finding no room, starts the new row.
    const int room = row_width() + 1 - c;
    if (room <= 0) {
      new_row();
      continue;
    }
    if (static_cast<std::size_t>(room) < left) {
      screen_write_at(text, static_cast<std::int16_t>(room), static_cast<std::uint8_t>(host.message_shadow), r, c);
      text += room;
      left -= static_cast<std::size_t>(room);
      new_row();
    } else {
      screen_write_at(text, static_cast<std::int16_t>(left), static_cast<std::uint8_t>(host.message_shadow), r, c);
      cursor_set(r, static_cast<std::int16_t>(c + left));
      left = 0;
    }
  }
  if (after == AfterPrint::kNewRow) new_row();
}


void message_show(const char* text) {
  // The copy is needed because line ends are overwritten with NULs below, while callers pass
  // literals and message_buffer itself. A leading '\n' gives an empty first piece, which only
  // starts a new row.
  char copy[256];
  std::size_t n = strnlen(text, 255);
  std::memcpy(copy, text, n);
  copy[n] = 0;
  char* piece = copy;
  for (char* nl = std::strchr(piece, '\n'); nl; nl = std::strchr(piece, '\n')) {
    *nl = 0;
    screen_print(piece, AfterPrint::kNewRow);
    piece = nl + 1;
  }
  screen_print(piece, AfterPrint::kStay);
  space_break();
}

void screen_write_retrace(const std::uint16_t* source, std::uint32_t dest_cell, std::uint32_t count) {
  write_retrace(settled(), source, dest_cell, count);
}

void screen_read_retrace(std::uint32_t source_cell, std::uint16_t* dest, std::uint32_t count) {
  const std::uint16_t* screen = settled().cells();
  if (!screen || source_cell >= 2000) return;
  count = std::min<std::uint32_t>(count, 2000 - source_cell);
  for (std::uint32_t i = 0; i < count; ++i) {
    wait_retrace(true);
    dest[i] = screen[source_cell + i];
  }
}

int key_read() {
  const Machine m = settled();
  int c = m.key();
  // An extended key arrives as 0 followed by its scan code: F1 gives 0, then 59, and so returns
  // 315.
  if (c == 0) return 256 + m.key();
  return c;
}

void press_any_key() {
  message_show("\nPress any key!");
  // A key already waiting answers at once, except a space that the break in message_show has
  // taken.
  key_read();
}

void space_break() {
  if (!host.space_break_enabled || !pc::kbhit()) return;
  // Does not block, since kbhit has just reported a key. For an extended key only the leading 0 is
  // taken and pushed back, so key_read still finds both halves.
  int c = pc::getch();
  if (c != ' ') {
    pc::ungetch(c);
    return;
  }
  screen_print(" ", AfterPrint::kNewRow);
  screen_print("Continue operation (Y/N)? ", AfterPrint::kStay);
  int answer = key_read();
  // Any answer but N or n continues and is shown as "Y".
  if (answer == 'N' || answer == 'n') pc::dos_exit(1);
  screen_print("Y", AfterPrint::kNewRow);
}

int message_error(const char* format, ...) {
  std::va_list ap;
  va_start(ap, format);
  // No argument may point into message_buffer, as vsnprintf must not read from the buffer it
  // writes.
  std::vsnprintf(message_buffer, sizeof message_buffer, format, ap);
  va_end(ap);
  message_show(message_buffer);
  press_any_key();
  return -1;
}

}  // namespace rt
