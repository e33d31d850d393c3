// The host's status line on screen row 1, the clock text and the cursor.
#pragma once

#include <cstdint>

#include "screenlib/alarm.h"
#include "screenlib/timed_wait.h"

namespace sl {

constexpr int kClockTextSize = 25;  // 24 characters and the NUL

// Writes the 24-character date-and-time text of now (as "Mon Dec 21 18:32:54
// 2026", English names) into out, which holds at least 25 bytes.
void current_time_text(char* out);
// Redraws the status line (column, title, clock, data path, edit line limit
// and text columns) and, when the message is not empty, shows it on the
// message row in colour '7' and checks the alarm. The cursor ends where it
// was; message_shadow is left at ' '.
void status_line_show(const char* message);
// The cursor of page 0, rows and columns from 1.
void cursor_position_get(std::int16_t& row, std::int16_t& column);
// Sets the cursor shape (a first scan line of 16 hides the cursor; 6 to 7 is
// the library's visible cursor).
void cursor_shape_set(std::int16_t first, std::int16_t last);

}  // namespace sl
