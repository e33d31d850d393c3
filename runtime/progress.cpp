#include "runtime/progress.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/state.h"
#include "runtime/module.h"
#include "runtime/screen.h"

namespace rt {

bool number_run_pending = false;
KEY_POLL key_poll;
NUMBER_RUN number_run;

namespace {

// Writes n cells of text from (row, column) in the shadow's colour through
// screen_write_at, which must not settle the run it may be drawing for.
void cells_write(const char* text, int n, std::uint8_t shadow, std::int16_t row, int column) {
  const bool pending = number_run_pending;
  number_run_pending = false;
  screen_write_at(text, static_cast<std::int16_t>(n), shadow, row, static_cast<std::int16_t>(column));
  number_run_pending = pending;
}

// The character byte of the counter's first cell when its digits can be
// stored straight into the screen (an adapter without retrace waits, the
// display not hidden, the cell on the screen), else nullptr.
std::uint8_t* direct_cells(const SCREEN_COUNTER& c) {
  if (host.display_adapter >= 4) return nullptr;
  if (settings.display_off == DisplayOff::kSkipAndHide && host.display_off) return nullptr;
  if (c.row < 1 || c.row > pc::kScreenRows || c.column < 1 || c.column > pc::kScreenCols) return nullptr;
  std::uint8_t* screen = host_bytes(host.screen_memory, 0, pc::kScreenBytes);
  if (!screen) return nullptr;
  return screen + ((c.row - 1) * pc::kScreenCols + (c.column - 1)) * 2;
}

// Draws the whole counter: its text, the suffix, and blanks over what a
// longer text before it left.
void counter_draw(SCREEN_COUNTER& c, int previous_cells) {
  char cells[pc::kScreenCols + 1];
  const int room = std::clamp<int>(c.width, 0, pc::kScreenCols);
  const int n = std::snprintf(cells, sizeof cells, "%.*s%s", c.length, c.text, c.suffix);
  int used = std::min(n, room);
  const int cleared = std::min(std::max(previous_cells, used), room);
  std::memset(cells + used, ' ', static_cast<std::size_t>(cleared - used));
  if (cleared > 0) cells_write(cells, cleared, c.shadow, c.row, c.column);
}

// Cells of the counter's text and suffix as drawn, held to its width.
int counter_cells(const SCREEN_COUNTER& c) {
  return std::min<int>(c.length + static_cast<int>(std::strlen(c.suffix)), std::max<int>(c.width, 0));
}

// Adds one to the drawn text of a counter holding a value of 0 or more;
// false when the text grows by a digit (the caller redraws it all).
bool counter_step(SCREEN_COUNTER& c) {
  int k = c.length - 1;
  while (k >= 0 && c.text[k] == '9') c.text[k--] = '0';
  if (k < 0) return false;
  ++c.text[k];
  const int last = std::min<int>(c.length, std::max<int>(c.width, 0));
  if (k >= last) return true;
  if (c.last_cell) {
    std::uint8_t* first = c.last_cell - 2 * (c.length - 1);
    for (int i = k; i < last; ++i) first[2 * i] = static_cast<std::uint8_t>(c.text[i]);
  } else {
    cells_write(c.text + k, last - k, c.shadow, c.row, c.column + k);
  }
  return true;
}

// The text of number j as the run shows it: "%ld " (at most 12 characters).
int number_text(std::int32_t j, char* out) {
  return std::snprintf(out, 16, "%ld ", static_cast<long>(j));
}

// Sets the length range of the run to the one holding j (a negative number
// is a range of its own).
void length_range(NUMBER_RUN& r, std::int32_t j) {
  char text[16];
  r.length = number_text(j, text);
  if (j < 0) {
    r.length_low = j;
    r.length_high = static_cast<std::int64_t>(j) + 1;
    return;
  }
  std::int64_t low = 0, high = 10;
  while (j >= high) {
    low = high;
    high *= 10;
  }
  r.length_low = low;
  r.length_high = high;
}

void run_begin(NUMBER_RUN& r) {
  cursor_get(r.row, r.column);
  r.shadow = host.message_shadow;
  r.scroll_top = host.scroll_top_row;
  r.count = 0;
  r.characters = 0;
  r.length_low = r.length_high = 0;
  const int width = module_row_width() + 1 - r.column;
  counter_place(r.counter, r.row, r.column, static_cast<std::int16_t>(std::max(width, 0)),
                static_cast<std::uint8_t>(host.message_shadow));
  number_run_pending = true;
}

// Appends the texts of the given numbers to out from character `skip` of the
// first on, up to `limit` characters in all; returns the new length.
std::size_t texts_append(char* out, std::size_t used, std::size_t limit, const std::int32_t* numbers,
                         std::uint64_t first, std::uint64_t end, std::uint64_t mask, std::size_t skip) {
  for (std::uint64_t k = first; k < end && used < limit; ++k) {
    char text[16];
    const int n = number_text(numbers[k & mask], text);
    for (int i = static_cast<int>(skip); i < n && used < limit; ++i) out[used++] = text[i];
    skip = 0;
  }
  return used;
}

}  // namespace

void counter_place(SCREEN_COUNTER& c, std::int16_t row, std::int16_t column, std::int16_t width, std::uint8_t shadow,
                   const char* suffix) {
  c.row = row;
  c.column = column;
  c.width = std::min<std::int16_t>(width, static_cast<std::int16_t>(pc::kScreenCols + 1 - std::max<int>(column, 1)));
  c.shadow = shadow;
  c.suffix = suffix ? suffix : "";
  c.drawn = false;
  c.length = 0;
  c.last_cell = nullptr;
}

void counter_redraw(SCREEN_COUNTER& c, std::int64_t value) {
  if (c.drawn && value == c.value + 1 && c.value >= 0) {
    c.value = value;
    if (counter_step(c)) return;
  }
  const int previous = c.drawn ? counter_cells(c) : 0;
  c.value = value;
  c.length = std::snprintf(c.text, sizeof c.text, "%lld", static_cast<long long>(value));
  c.drawn = true;
  std::uint8_t* first = direct_cells(c);
  c.last_cell = first && c.length <= c.width ? first + 2 * (c.length - 1) : nullptr;
  counter_draw(c, previous);
}

void number_run_prepare(std::int32_t j) {
  NUMBER_RUN& r = number_run;
  // Numbers printed in another colour, or scrolled from another row, make a
  // run of their own.
  if (number_run_pending && (host.message_shadow != r.shadow || host.scroll_top_row != r.scroll_top))
    number_run_settle();
  if (!number_run_pending) run_begin(r);
  if (!(j >= r.length_low && j < r.length_high)) length_range(r, j);
}

// The run's texts flow from its start as one stream of characters: with W
// cells to a module row and the first character at offset `off` of row 0,
// character k stands on row (off + k) / W of the stream. Rows from `a` on
// are each written on the bottom row after a scroll of the area from the
// scroll top row down; once K more such rows follow, nothing written before
// them is left in that area (K >= 2 covers the bottom row overwritten in
// place while the display is off). So the screen the whole stream leaves is
// the one its first `a` rows and its last K rows leave, and only those are
// drawn, by the same printing as every message.
void number_run_settle() {
  if (!number_run_pending) return;
  number_run_pending = false;
  NUMBER_RUN& r = number_run;
  if (r.count == 0) return;
  const std::int64_t width = module_row_width();
  const std::int64_t bottom = module_bottom_row();
  const std::int64_t off = std::min<std::int64_t>(std::max<std::int64_t>(r.column - 1, 0), width);
  const std::int64_t total = static_cast<std::int64_t>(r.characters);
  const std::int64_t last_row = (off + total - 1) / width;
  const std::int64_t a = std::max<std::int64_t>(1, bottom - r.row + 1);
  const std::int64_t k_rows = std::clamp<std::int64_t>(bottom - r.scroll_top + 1, 2, pc::kScreenRows);
  const std::int64_t z = std::max(a, last_row - k_rows + 1);
  // Each part is at most 25 rows of 80 characters.
  static char stream[2 * pc::kScreenRows * pc::kScreenCols + 1];
  std::size_t used = 0;
  const std::uint64_t kept_mask = kRunKept - 1;
  if (z == a) {
    used = texts_append(stream, 0, sizeof stream - 1, r.head, 0, std::min<std::uint64_t>(r.count, kRunKept), ~std::uint64_t{0}, 0);
  } else {
    const std::size_t head_end = static_cast<std::size_t>(a * width - off);
    const std::int64_t tail_start = z * width - off;
    used = texts_append(stream, 0, head_end, r.head, 0, std::min<std::uint64_t>(r.count, kRunKept), ~std::uint64_t{0}, 0);
    // The last numbers whose texts cover the characters from tail_start on.
    std::uint64_t first = r.count;
    std::int64_t covered = 0;
    char text[16];
    while (covered < total - tail_start && first > 0) covered += number_text(r.tail[--first & kept_mask], text);
    used = texts_append(stream, used, sizeof stream - 1, r.tail, first, r.count, kept_mask,
                        static_cast<std::size_t>(covered - (total - tail_start)));
  }
  stream[used] = 0;
  // The numbers are printed in the colour and scrolled from the row they
  // had when the run began.
  const std::int16_t shadow = host.message_shadow, scroll_top = host.scroll_top_row;
  host.message_shadow = r.shadow;
  host.scroll_top_row = r.scroll_top;
  screen_print(stream, 0);
  host.message_shadow = shadow;
  host.scroll_top_row = scroll_top;
}

}  // namespace rt
