/*
 * Paints one picture of the field into the PC screen from the memory image the layout describes:
 * the status text on row 0, then the window rows, each a line number, the control character and
 * the text. Colours come from the line's shadow line, whose characters index the attribute table.
 */
#include "host/first_screen.h"

#include <cstdio>
#include <cstring>

#include "platform/host_objects.h"
#include "platform/state.h"
#include "platform/video.h"

namespace host {

void host_draw_screen(const HostLayout& l, const std::string& status) {
  const std::uint8_t* attrs = pc::image_linear(l.shadow_attributes, 256);
  pc::video_reset();
  const std::uint8_t status_attr = attrs['4'];
  for (int c = 0; c < pc::kScreenCols; ++c) {
    const char ch = c < static_cast<int>(status.size()) ? status[static_cast<std::size_t>(c)] : ' ';
    pc::screen_put(0, c, static_cast<std::uint8_t>(ch), status_attr);
  }
  for (int w = 1; w <= l.window_rows; ++w) {
    const int j = l.first_shown_line + w - 1;
    if (j > l.edit_lines) break;
    const std::uint8_t* line = host_line(l, j);
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%5d %c ", j, line[0] ? line[0] : ' ');
    for (int c = 0; c < 8; ++c) pc::screen_put(w, c, static_cast<std::uint8_t>(prefix[c]), attrs[' ']);
    std::uint16_t entry = 0;
    std::memcpy(&entry, pc::image_linear(l.shadow_index + static_cast<std::uint32_t>(j) * 2, 2), 2);
    const std::uint16_t shadow_line = pc::shadow_line_named(entry, l.edit_lines, l.shadow_capacity);
    const std::uint8_t* shadow = shadow_line ? host_line(l, shadow_line) : nullptr;
    // Both lines skip their control column, so text column 0 takes byte 1 of each; without a
    // shadow line the blank's attribute serves.
    for (int c = 0; c < l.window_columns && c + 1 < l.line_width; ++c) {
      const std::uint8_t attr = shadow ? attrs[shadow[c + 1]] : attrs[' '];
      pc::screen_put(w, 8 + c, line[c + 1], attr);
    }
  }
  pc::bios_set_cursor(static_cast<std::uint8_t>(l.cursor_row), 8);
}

}  // namespace host
