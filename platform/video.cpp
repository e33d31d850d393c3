#include "platform/video.h"

#include <algorithm>

#include "platform/image.h"
#include "platform/state.h"

namespace pc {

std::uint8_t* screen_cells() { return image_linear(kScreenBase, kScreenBytes); }

void screen_put(int row, int col, std::uint8_t ch, std::uint8_t attr) {
  if (row < 0 || row >= kScreenRows || col < 0 || col >= kScreenCols) return;
  std::uint8_t* cell = screen_cells() + (row * kScreenCols + col) * 2;
  cell[0] = ch;
  cell[1] = attr;
}

void bios_set_cursor_shape(std::uint8_t first, std::uint8_t last) {
  std::uint8_t* shape = image_linear(kBdaCursorShape, 2);
  shape[0] = last;
  shape[1] = first;
}

void bios_get_cursor_shape(std::uint8_t& first, std::uint8_t& last) {
  std::uint8_t* shape = image_linear(kBdaCursorShape, 2);
  last = shape[0];
  first = shape[1];
}

void bios_set_cursor(std::uint8_t row, std::uint8_t col) {
  std::uint8_t* pos = image_linear(kBdaCursorPos, 2);
  pos[0] = col;
  pos[1] = row;
}

void bios_get_cursor(std::uint8_t& row, std::uint8_t& col) {
  std::uint8_t* pos = image_linear(kBdaCursorPos, 2);
  col = pos[0];
  row = pos[1];
}

void bios_scroll_up(std::uint8_t lines, std::uint8_t attr, std::uint8_t top, std::uint8_t left,
                    std::uint8_t bottom, std::uint8_t right) {
  int b = std::min<int>(bottom, kScreenRows - 1);
  int r = std::min<int>(right, kScreenCols - 1);
  if (top > b || left > r) return;
  int height = b - top + 1;
  int n = (lines == 0 || lines > height) ? height : lines;
  std::uint8_t* cells = screen_cells();
  int width_bytes = (r - left + 1) * 2;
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
  std::uint8_t* cols = image_linear(kBdaScreenColumns, 2);
  cols[0] = kScreenCols;
  cols[1] = 0;
}

}  // namespace pc
