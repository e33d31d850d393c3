/*
 * Keeps the text screen, the cursor and the column count as bytes in the memory image, where the
 * BIOS layout expects them. Single cells go through screen_put, which drops coordinates off the
 * screen; a scroll clips its rectangle first and then copies row pieces directly. The cursor calls
 * share two helpers that fix the byte order of a stored pair.
 */
#include "platform/video.h"

#include <algorithm>

#include "platform/image.h"
#include "platform/state.h"

namespace pc {

std::uint8_t* screen_cells() { return image_linear(kScreenBase, kScreenBytes); }

void screen_put(int row, int col, std::uint8_t ch, std::uint8_t attr) {
  if (row < 0 || row >= kScreenRows || col < 0 || col >= kScreenCols) return;
  // Each cell takes two bytes, row by row: row 1, column 2 lies at (1 * 80 + 2) * 2 = 164.
  std::uint8_t* cell = screen_cells() + (row * kScreenCols + col) * 2;
  cell[0] = ch;
  cell[1] = attr;
}

namespace {

// The BIOS data area keeps the cursor's shape and position as two bytes
// each: the low one first.
void bda_pair_store(std::uint32_t at, std::uint8_t low, std::uint8_t high) {
  std::uint8_t* pair = image_linear(at, 2);
  pair[0] = low;
  pair[1] = high;
}

void bda_pair_load(std::uint32_t at, std::uint8_t& low, std::uint8_t& high) {
  const std::uint8_t* pair = image_linear(at, 2);
  low = pair[0];
  high = pair[1];
}

}  // namespace

// The last scan line is the low byte, so the arguments change places here and in the getter; shape
// 6, 7 is stored as 07 06.
void bios_set_cursor_shape(std::uint8_t first, std::uint8_t last) { bda_pair_store(kBdaCursorShape, last, first); }
void bios_get_cursor_shape(std::uint8_t& first, std::uint8_t& last) { bda_pair_load(kBdaCursorShape, last, first); }
// The column is the low byte and the row the high one, again the reverse of the argument order.
void bios_set_cursor(std::uint8_t row, std::uint8_t col) { bda_pair_store(kBdaCursorPos, col, row); }
void bios_get_cursor(std::uint8_t& row, std::uint8_t& col) { bda_pair_load(kBdaCursorPos, col, row); }

void bios_scroll_up(std::uint8_t lines, std::uint8_t attr, std::uint8_t top, std::uint8_t left,
                    std::uint8_t bottom, std::uint8_t right) {
  // Only the far corner is clamped: a top or left beyond the screen then exceeds b or r, and the
  // call returns.
  int b = std::min<int>(bottom, kScreenRows - 1);
  int r = std::min<int>(right, kScreenCols - 1);
  if (top > b || left > r) return;
  int height = b - top + 1;
  // When n equals the height the copy loop below never runs, and the whole rectangle is blanked.
  int n = (lines == 0 || lines > height) ? height : lines;
  std::uint8_t* cells = screen_cells();
  int width_bytes = (r - left + 1) * 2;
  // Going from the top down reads each source row before it is overwritten. With rows 0 to 24 and
  // n = 1, rows 1 to 24 move to 0 to 23 and row 24 is blanked.
  for (int row = top; row + n <= b; ++row) {
    std::copy_n(cells + ((row + n) * kScreenCols + left) * 2, width_bytes, cells + (row * kScreenCols + left) * 2);
  }
  for (int row = b - n + 1; row <= b; ++row) {
    for (int col = left; col <= r; ++col) screen_put(row, col, ' ', attr);
  }
}

void video_reset() {
  for (int row = 0; row < kScreenRows; ++row) {
    for (int col = 0; col < kScreenCols; ++col) screen_put(row, col, ' ', 0x07);
  }
  bios_set_cursor(0, 0);
  bios_set_cursor_shape(6, 7);
  // The column count is a 16-bit word, low byte first.
  std::uint8_t* cols = image_linear(kBdaScreenColumns, 2);
  cols[0] = kScreenCols;
  cols[1] = 0;
}

}  // namespace pc
