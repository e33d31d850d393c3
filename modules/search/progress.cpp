// The line counter of row R+1 ("Searching in text file %s at line %lu...").
// The row is written whole when a file starts and whenever another text
// may have gone over it; in between only the digits that changed are
// written, so the screen always shows what writing the whole row would.
#include <cstdio>
#include <cstring>

#include "modules/search/search.h"
#include "runtime/screen.h"

namespace search {

namespace {

constexpr char kEllipsis[] = "...";

struct PROGRESS_ROW {
  char prefix[kMessageSize];    // the text before the number
  std::size_t prefix_length;
  char digits[24];              // the number last shown
  std::size_t digit_count;
  unsigned long number;
  char cells[kRowWidth];        // the row as shown
  bool shown;                   // the row on the screen is this text
};

PROGRESS_ROW progress{};

// Lays out the row: the prefix, the number, the ellipsis, then blanks.
void cells_build() {
  std::size_t at = 0;
  const auto put = [&](const char* text, std::size_t length) {
    for (std::size_t i = 0; i < length && at < kRowWidth; ++i) progress.cells[at++] = text[i];
  };
  put(progress.prefix, progress.prefix_length);
  put(progress.digits, progress.digit_count);
  put(kEllipsis, sizeof kEllipsis - 1);
  for (; at < kRowWidth; ++at) progress.cells[at] = ' ';
}

// Writes the cells [from, to) of the row, as far as the row reaches.
void cells_write(std::size_t from, std::size_t to) {
  if (to > kRowWidth) to = kRowWidth;
  if (from >= to) return;
  rt::screen_write_at(progress.cells + from, static_cast<std::int16_t>(to - from), '_',
                      static_cast<std::int16_t>(search_row_r() + 1), static_cast<std::int16_t>(from + 1));
}

// Adds one to the decimal digits; returns the index of the first digit that
// changed.
std::size_t digits_increment() {
  std::size_t i = progress.digit_count;
  while (i > 0 && progress.digits[i - 1] == '9') progress.digits[--i] = '0';
  if (i == 0) {
    std::memmove(progress.digits + 1, progress.digits, progress.digit_count);
    progress.digits[0] = '1';
    progress.digit_count += 1;
    return 0;
  }
  progress.digits[i - 1] = static_cast<char>(progress.digits[i - 1] + 1);
  return i - 1;
}

}  // namespace

void progress_start(const char* prefix) {
  progress.prefix_length = strnlen(prefix, sizeof progress.prefix - 1);
  std::memcpy(progress.prefix, prefix, progress.prefix_length);
  progress.shown = false;
}

void progress_line(unsigned long number) {
  if (progress.shown && number == progress.number + 1) {
    const std::size_t count = progress.digit_count;
    const std::size_t changed = digits_increment();
    progress.number = number;
    if (progress.digit_count == count) {
      for (std::size_t i = changed, at = progress.prefix_length + changed; i < count && at < kRowWidth; ++i, ++at)
        progress.cells[at] = progress.digits[i];
      cells_write(progress.prefix_length + changed, progress.prefix_length + count);
    } else {
      // A new digit moves the ellipsis: the rest of the row changes.
      cells_build();
      cells_write(progress.prefix_length, kRowWidth);
    }
    return;
  }
  progress.digit_count = static_cast<std::size_t>(std::snprintf(progress.digits, sizeof progress.digits, "%lu", number));
  progress.number = number;
  progress.shown = true;
  cells_build();
  cells_write(0, kRowWidth);
}

void progress_hidden() { progress.shown = false; }

}  // namespace search
