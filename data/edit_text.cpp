/*
 * Zeroes the whole line buffer before any read, so a line number out of range yields empty text.
 */
#include "data/edit_text.h"

#include <cstring>

#include "runtime/edit_field.h"
#include "runtime/module.h"

namespace da {

char* edit_text_read(rt::LineText& buffer, std::int32_t j) {
  std::memset(buffer, 0, sizeof buffer);
  if (j >= 1 && j <= rt::host.edit_line_count) rt::edit_line_read(buffer, static_cast<std::uint16_t>(j));
  return buffer + 1;
}

}  // namespace da
