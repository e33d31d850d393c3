/*
 * Turns text-mode screen memory, two bytes a cell with the character before the attribute, into
 * UTF-8 text. One function compares two captures and picks the rows worth showing, the other
 * writes the whole screen, first as characters and then as shadow characters. Both gather a row of
 * CP437 bytes before converting it, and nothing is kept between calls.
 */
#include "host/screen_dump.h"

#include <algorithm>
#include <cstring>

#include "host/colours.h"
#include "platform/cp437.h"
#include "platform/state.h"

namespace host {
namespace {

void trim_right(std::string& s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
}

// Row r (from 0) as UTF-8 text without the blanks around it.
std::string row_text(const std::uint8_t* cells, int r) {
  std::string row;
  for (int c = 0; c < pc::kScreenCols; ++c) row.push_back(static_cast<char>(cells[(r * pc::kScreenCols + c) * 2]));
  std::string text = pc::cp437_to_utf8(row);
  trim_right(text);
  // For a blank row the search gives npos; taking the smaller of that and the size makes substr
  // return "" where npos itself would throw.
  return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

}  // namespace

std::vector<std::string> screen_rows_new(const std::uint8_t* before, const std::uint8_t* cells, int cursor_row,
                                         std::size_t most) {
  constexpr std::size_t kRowBytes = pc::kScreenCols * 2;
  const auto differs = [&](int r) { return std::memcmp(before + r * kRowBytes, cells + r * kRowBytes, kRowBytes) != 0; };
  const bool cursor_on_screen = cursor_row >= 0 && cursor_row < pc::kScreenRows;
  std::vector<int> picked;  // row numbers from 0, the cursor's row apart
  // Row 0 waits for the fallback below, and the cursor's row is held apart so that the limit
  // cannot drop it.
  for (int r = 1; r < pc::kScreenRows; ++r)
    if (r != cursor_row && differs(r) && !row_text(cells, r).empty()) picked.push_back(r);
  const bool with_cursor = cursor_on_screen && !row_text(cells, cursor_row).empty();
  // The status line only when nothing else is new.
  if (picked.empty() && !with_cursor && cursor_row != 0 && differs(0) && !row_text(cells, 0).empty()) picked.push_back(0);
  const std::size_t room = most > 0 && with_cursor ? most - 1 : most;
  // Rows are dropped from the top: with most 3, the cursor's row and five others, room is 2 and
  // the first three go.
  if (picked.size() > room) picked.erase(picked.begin(), picked.end() - static_cast<std::ptrdiff_t>(room));
  // picked is in ascending order, so rows 3 and 9 with the cursor on 5 become 3, 5, 9.
  if (with_cursor && most > 0) picked.insert(std::upper_bound(picked.begin(), picked.end(), cursor_row), cursor_row);
  std::vector<std::string> rows;
  for (int r : picked) rows.push_back(row_text(cells, r));
  return rows;
}

std::string screen_dump_text(const std::uint8_t* cells, const std::uint8_t attributes[256]) {
  std::string out;
  for (int r = 0; r < pc::kScreenRows; ++r) {
    std::string row;
    for (int c = 0; c < pc::kScreenCols; ++c) row.push_back(static_cast<char>(cells[(r * pc::kScreenCols + c) * 2]));
    std::string text = pc::cp437_to_utf8(row);
    trim_right(text);
    out += text + "\n";
  }
  for (int r = 0; r < pc::kScreenRows; ++r) {
    std::string row;
    for (int c = 0; c < pc::kScreenCols; ++c)
      row.push_back(static_cast<char>(shadow_of_attribute(attributes, cells[(r * pc::kScreenCols + c) * 2 + 1])));
    trim_right(row);
    // A shadow byte from 128 up shows as its CP437 glyph, in UTF-8.
    out += pc::cp437_to_utf8(row) + "\n";
  }
  return out;
}

}  // namespace host
