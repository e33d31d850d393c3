// Shadow lines (the display attributes of edit lines): shadow line i is
// stored as line edit_line_count + i, shadow_index[j] names edit line j's
// shadow line (0 for none), and a shadow line whose control column holds a
// NUL is free.
#include <cstdio>
#include <cstring>

#include "modules/search/search.h"
#include "runtime/edit_field.h"
#include "runtime/module.h"
#include "runtime/screen.h"

namespace search {

namespace {

// The shadow-index entry of edit line j, or nullptr outside 1 ..
// edit_line_count.
std::uint8_t* index_entry(std::uint16_t j) {
  if (j < 1 || j > rt::host.edit_line_count) return nullptr;
  return rt::host_bytes(rt::host.shadow_index, static_cast<std::uint32_t>(j) * 2, 2);
}

// Stores edit line j's shadow number; nothing outside the edit lines.
void index_set(std::uint16_t j, std::uint16_t value) {
  if (std::uint8_t* e = index_entry(j)) std::memcpy(e, &value, 2);
}

// Shadow lines in use, never more than the field stores.
int shadow_lines_in_use() {
  const int count = rt::host.shadow_line_count;
  const int capacity = rt::host.shadow_line_capacity;
  return count < capacity ? (count > 0 ? count : 0) : (capacity > 0 ? capacity : 0);
}

}  // namespace

std::int16_t shadow_line_allocate(std::uint16_t line) {
  const int count = shadow_lines_in_use();
  for (int i = 1; i <= count; ++i) {
    const auto number = static_cast<std::uint16_t>(rt::host.edit_line_count + i);
    std::uint8_t* text = rt::edit_line_at(number);
    if (!text || text[0] != 0) continue;
    index_set(line, number);
    std::memset(text, ' ', static_cast<std::size_t>(rt::host.line_width));
    return 1;
  }
  std::fputs("\a", stdout);
  std::fflush(stdout);
  rt::message_show("\nNot space anymore for special display lines!");
  std::snprintf(rt::message_buffer, sizeof rt::message_buffer, "\nMax=%d (Use FIELDSIZE, please!)",
                rt::host.shadow_line_count);
  rt::message_show(rt::message_buffer);
  rt::message_show("\nPress any key!");
  rt::key_read();
  return -1;
}

std::int16_t shadow_line_release(std::uint16_t line) {
  const std::uint16_t number = rt::shadow_line_of(line);
  std::uint8_t* text = rt::edit_line_at(number);
  if (number == 0 || !text) return 0;
  for (int c = 0; c < rt::host.line_width && text[c] != 0; ++c)
    if (text[c] != ' ') return 0;
  text[0] = 0;
  index_set(line, 0);
  return 1;
}

void shadow_lines_reset() {
  for (int j = 1; j <= rt::host.edit_line_count; ++j) index_set(static_cast<std::uint16_t>(j), 0);
  const int capacity = rt::host.shadow_line_capacity;
  rt::host.shadow_line_count =
      static_cast<std::int16_t>(capacity < rt::host.edit_line_count ? capacity : rt::host.edit_line_count);
  for (int i = 1; i <= rt::host.shadow_line_count; ++i)
    if (std::uint8_t* text = rt::edit_line_at(static_cast<std::uint16_t>(rt::host.edit_line_count + i))) text[0] = 0;
}

}  // namespace search
