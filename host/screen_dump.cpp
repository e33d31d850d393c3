/*
 * Builds the screen's text in two passes over the same cells, characters first and shadow
 * characters second, and writes it to a file in one piece.
 */
#include "host/screen_dump.h"

#include <fstream>

#include "host/colours.h"
#include "platform/cp437.h"
#include "platform/state.h"

namespace host {
namespace {

void trim_right(std::string& s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
}

}  // namespace

std::string screen_dump_text(const std::uint8_t* cells, const std::uint8_t attributes[256]) {
  std::string out;
  for (int r = 0; r < pc::kScreenRows; ++r) {
    std::string row;
    // A cell is two bytes, character then attribute. With 80 columns, row 1 column 2 has its
    // character at (80 + 2) * 2 = 164 and its attribute at 165.
    for (int c = 0; c < pc::kScreenCols; ++c) row.push_back(static_cast<char>(cells[(r * pc::kScreenCols + c) * 2]));
    std::string text = pc::cp437_to_utf8(row);
    trim_right(text);
    out += text + "\n";
  }
  for (int r = 0; r < pc::kScreenRows; ++r) {
    std::string row;
    for (int c = 0; c < pc::kScreenCols; ++c) row.push_back(shadow_of_attribute(attributes, cells[(r * pc::kScreenCols + c) * 2 + 1]));
    trim_right(row);
    out += row + "\n";
  }
  return out;
}

bool screen_dump_write(const std::string& path, const std::uint8_t* cells, const std::uint8_t attributes[256],
                       std::string& err) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  const std::string text = screen_dump_text(cells, attributes);
  // A failed open and a failed write share this message.
  if (!f || !f.write(text.data(), static_cast<std::streamsize>(text.size()))) {
    err = "cannot write the screen file " + path;
    return false;
  }
  return true;
}

}  // namespace host
