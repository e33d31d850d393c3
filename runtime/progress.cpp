#include "runtime/progress.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/state.h"
#include "runtime/module.h"
#include "runtime/screen.h"

namespace rt {

bool number_run_pending = false;
KeyPoll key_poll;
NumberRun number_run;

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
std::uint8_t* direct_cells(const ScreenCounter& c) {
  if (host.display_adapter >= 4) return nullptr;
  if (settings.display_off == DisplayOff::kSkipAndHide && host.display_off) return nullptr;
  if (c.row < 1 || c.row > pc::kScreenRows || c.column < 1 || c.column > pc::kScreenCols) return nullptr;
  std::uint8_t* screen = host_bytes(host.screen_memory, 0, pc::kScreenBytes);
  if (!screen) return nullptr;
  return screen + ((c.row - 1) * pc::kScreenCols + (c.column - 1)) * 2;
}

// Draws the whole counter: its text, the suffix, and blanks over what a
// longer text before it left.
void counter_draw(ScreenCounter& c, int previous_cells) {
  char cells[pc::kScreenCols + 1];
  const int room = std::clamp<int>(c.width, 0, pc::kScreenCols);
  const int n = std::snprintf(cells, sizeof cells, "%.*s%s", c.length, c.text, c.suffix);
  int used = std::min(n, room);
  const int cleared = std::min(std::max(previous_cells, used), room);
  std::memset(cells + used, ' ', static_cast<std::size_t>(cleared - used));
  if (cleared > 0) cells_write(cells, cleared, c.shadow, c.row, c.column);
}

// Cells of the counter's text and suffix as drawn, held to its width.
int counter_cells(const ScreenCounter& c) {
  return std::min<int>(c.length + static_cast<int>(std::strlen(c.suffix)), std::max<int>(c.width, 0));
}

// Adds one to the drawn text of a counter holding a value of 0 or more;
// false when the text grows by a digit (the caller redraws it all).
bool counter_step(ScreenCounter& c) {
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

// The text of number j as the run shows it: "%ld " (at most 21 characters).
int number_text(std::int64_t j, char* out) { return std::snprintf(out, 24, "%lld ", static_cast<long long>(j)); }

// The length of the texts of the count numbers from first on, worked out
// a band of equally long texts at a time.
std::uint64_t stretch_characters(std::int64_t first, std::int64_t count) {
  std::uint64_t total = 0;
  const std::int64_t end = first + count;
  for (std::int64_t j = first; j < end;) {
    // The band of j: the numbers with as many digits, on j's side of 0.
    std::int64_t low = 1, band_end;
    const std::int64_t size = j < 0 ? -j : j;
    while (low * 10 <= size) low *= 10;
    band_end = j >= 0 ? (j == 0 ? 10 : low * 10) : 1 - low;
    const std::int64_t stop = std::min(band_end, end);
    char text[24];
    total += static_cast<std::uint64_t>(stop - j) * static_cast<std::uint64_t>(number_text(j, text));
    j = stop;
  }
  return total;
}

// Ends the stretch being shown, when it holds a number.
void stretch_end(NumberRun& r) {
  if (r.next <= r.first) return;
  const NumberStretch s{r.first, r.next - r.first};
  if (r.stretches < kRunKept) r.head[r.stretches] = s;
  r.tail[r.stretches % kRunKept] = s;
  ++r.stretches;
  r.characters += stretch_characters(s.first, s.count);
  r.first = r.next;
}

void run_begin(NumberRun& r, std::int32_t j) {
  cursor_get(r.row, r.column);
  r.shadow = host.message_shadow;
  r.scroll_top = host.scroll_top_row;
  r.first = r.next = j;
  r.stretches = 0;
  r.characters = 0;
  const int width = module_row_width() + 1 - r.column;
  counter_place(r.counter, r.row, r.column, static_cast<std::int16_t>(std::max(width, 0)),
                static_cast<std::uint8_t>(host.message_shadow));
  number_run_pending = true;
}

// Appends to out (up to `limit` characters in all) the texts of the numbers
// from `from` on to the end of the stretch, from character `skip` of the
// first on; returns the new length.
std::size_t stretch_append(char* out, std::size_t used, std::size_t limit, const NumberStretch& s,
                           std::int64_t from, std::size_t skip) {
  for (std::int64_t j = from; j < s.first + s.count && used < limit; ++j) {
    char text[24];
    const int n = number_text(j, text);
    for (int i = static_cast<int>(skip); i < n && used < limit; ++i) out[used++] = text[i];
    skip = 0;
  }
  return used;
}

// Shows value, 0 or more, in a counter whose digits are stored straight into
// the screen and that holds a value of 0 or more; false when the text would
// change its number of digits (the caller redraws it all).
bool counter_jump(ScreenCounter& c, std::int64_t value) {
  char digits[20];
  int n = 0;
  for (auto v = static_cast<std::uint64_t>(value); n < 20; v /= 10) {
    digits[19 - n++] = static_cast<char>('0' + v % 10);
    if (v < 10) break;
  }
  if (n != c.length) return false;
  std::uint8_t* first = c.last_cell - 2 * (c.length - 1);
  for (int i = 0; i < n; ++i) {
    const char d = digits[20 - n + i];
    if (c.text[i] != d) {
      c.text[i] = d;
      first[2 * i] = static_cast<std::uint8_t>(d);
    }
  }
  c.value = value;
  return true;
}

}  // namespace

void counter_place(ScreenCounter& c, std::int16_t row, std::int16_t column, std::int16_t width, std::uint8_t shadow,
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

void counter_redraw(ScreenCounter& c, std::int64_t value) {
  if (c.drawn && value == c.value + 1 && c.value >= 0) {
    c.value = value;
    if (counter_step(c)) return;
  }
  if (c.drawn && c.last_cell && value >= 0 && c.value >= 0 && counter_jump(c, value)) return;
  const int previous = c.drawn ? counter_cells(c) : 0;
  c.value = value;
  c.length = std::snprintf(c.text, sizeof c.text, "%lld", static_cast<long long>(value));
  c.drawn = true;
  std::uint8_t* first = direct_cells(c);
  c.last_cell = first && c.length <= c.width ? first + 2 * (c.length - 1) : nullptr;
  counter_draw(c, previous);
}

void number_run_prepare(std::int32_t j) {
  NumberRun& r = number_run;
  // Numbers printed in another colour, or scrolled from another row, make a
  // run of their own.
  if (number_run_pending && (host.message_shadow != r.shadow || host.scroll_top_row != r.scroll_top))
    number_run_settle();
  if (!number_run_pending) {
    run_begin(r, j);
  } else if (j != r.next) {
    stretch_end(r);
    r.first = r.next = j;
  }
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
  NumberRun& r = number_run;
  stretch_end(r);
  if (r.stretches == 0) return;
  const std::int64_t width = module_row_width();
  const std::int64_t bottom = module_bottom_row();
  const std::int64_t off = std::min<std::int64_t>(std::max<std::int64_t>(r.column - 1, 0), width);
  const std::int64_t total = static_cast<std::int64_t>(r.characters);
  const std::int64_t last_row = (off + total - 1) / width;
  const std::int64_t a = std::max<std::int64_t>(1, bottom - r.row + 1);
  const std::int64_t k_rows = std::clamp<std::int64_t>(bottom - r.scroll_top + 1, 2, pc::kScreenRows);
  const std::int64_t z = std::max(a, last_row - k_rows + 1);
  // Each part is at most 25 rows of 80 characters, so of at most 1000
  // numbers and as many stretches.
  static char stream[2 * pc::kScreenRows * pc::kScreenCols + 1];
  const std::size_t head_end = z == a ? sizeof stream - 1 : static_cast<std::size_t>(a * width - off);
  std::size_t used = 0;
  for (std::uint64_t k = 0; k < std::min<std::uint64_t>(r.stretches, kRunKept) && used < head_end; ++k)
    used = stretch_append(stream, used, head_end, r.head[k], r.head[k].first, 0);
  if (z != a) {
    // The last stretches whose texts cover the characters from tail_start
    // on; of the first of them, only the numbers needed.
    const std::int64_t needed = total - (z * width - off);
    std::uint64_t k = r.stretches;
    std::int64_t covered = 0;
    while (covered < needed && k > 0) {
      const NumberStretch& s = r.tail[--k % kRunKept];
      covered += static_cast<std::int64_t>(stretch_characters(s.first, s.count));
    }
    const NumberStretch& s = r.tail[k % kRunKept];
    std::int64_t rest = needed - (covered - static_cast<std::int64_t>(stretch_characters(s.first, s.count)));
    std::int64_t from = s.first + s.count, taken = 0;
    char text[24];
    while (taken < rest) taken += number_text(--from, text);
    used = stretch_append(stream, used, sizeof stream - 1, s, from, static_cast<std::size_t>(taken - rest));
    for (++k; k < r.stretches; ++k) {
      const NumberStretch& later = r.tail[k % kRunKept];
      used = stretch_append(stream, used, sizeof stream - 1, later, later.first, 0);
    }
  }
  stream[used] = 0;
  // The numbers are printed in the colour and scrolled from the row they
  // had when the run began.
  const std::int16_t shadow = host.message_shadow, scroll_top = host.scroll_top_row;
  host.message_shadow = r.shadow;
  host.scroll_top_row = r.scroll_top;
  screen_print(stream, AfterPrint::kStay);
  host.message_shadow = shadow;
  host.scroll_top_row = scroll_top;
}

}  // namespace rt
