// The run's module variables and the row helpers of SEARCH's screen.
#include <algorithm>
#include <cstring>

#include "modules/search/search.h"
#include "runtime/module.h"
#include "runtime/screen.h"

namespace search {

SEARCH_STATE srch{};

std::int16_t row_r() { return static_cast<std::int16_t>(rt::host.cursor_row + 1); }

std::int16_t row_m() { return static_cast<std::int16_t>(rt::host.window_rows + 2); }

// The pair goes below the cursor row unless its second row would reach row_m() and two rows fit
// above from row 2 on. With window_rows 20 the limit is 22: r = 19 gives 20 and 21, r = 20 gives
// 18 and 19.
HitRows hit_rows() {
  const std::int16_t r = row_r();
  if (r + 2 >= row_m() && r - 2 >= 2)
    return {static_cast<std::int16_t>(r - 2), static_cast<std::int16_t>(r - 1), true};
  return {static_cast<std::int16_t>(r + 1), static_cast<std::int16_t>(r + 2), false};
}

bool stopped() { return stop_key(srch.last_key) || srch.write_failed != 0; }

// Text past kRowWidth is cut; shorter text is padded with blanks, so nothing of the old row stays.
void row_write(const char* text, std::uint8_t shadow, std::int16_t row) {
  char cells[kRowWidth];
  std::memset(cells, ' ', sizeof cells);
  std::memcpy(cells, text, strnlen(text, kRowWidth));
  rt::screen_write_at(cells, kRowWidth, shadow, row, 1);
}

void row_blank(std::uint8_t shadow, std::int16_t row) { row_write("", shadow, row); }

bool text_join(char* out, std::size_t cap, const char* a, const char* b, const char* c, const char* d) {
  const char* parts[4] = {a, b, c, d};
  std::size_t lengths[4];
  std::size_t total = 0;
  for (int i = 0; i < 4; ++i) total += lengths[i] = std::strlen(parts[i]);
  // The NUL needs a place too: cap 10 takes 9 characters. On false, out is untouched.
  if (total >= cap) return false;
  char* at = out;
  for (int i = 0; i < 4; ++i) {
    // out may itself be a: the lengths were taken before its NUL is overwritten.
    std::memmove(at, parts[i], lengths[i]);
    at += lengths[i];
  }
  *at = 0;
  return true;
}

void cursor_on_screen(std::int16_t row, std::int16_t column) {
  rt::cursor_set(std::clamp<std::int16_t>(row, 1, 25), std::clamp<std::int16_t>(column, 1, kRowWidth));
}

}  // namespace search
