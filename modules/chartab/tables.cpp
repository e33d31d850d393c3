// The two tables, the key prompt and the wait for the key that switches
// them.
#include <algorithm>
#include <cstdio>

#include "modules/chartab/chartab.h"
#include "runtime/module.h"
#include "runtime/screen.h"
#include "runtime/specs.h"
#include "screenlib/keys.h"
#include "screenlib/status_line.h"
#include "screenlib/timed_wait.h"

namespace chartab {

State ct{};

namespace {

constexpr char kHeader[] = " Dec Asc Dec Asc Dec Asc Dec Asc Dec Asc Dec Asc Dec Asc Dec Asc ";
constexpr char kPrompt[] = "Press ENTER to change table - F8 or '.' to exit!";
constexpr std::int32_t kKeyWaitMs = 60000;

static_assert(sizeof kHeader - 1 == kTableRowWidth);
static_assert(sizeof kPrompt - 1 == 48);

// Row i of table t into out (kTableRowWidth cells): the cells of the codes
// 128 t + i + 16 k, k = 0 .. 7, each the code in 4 columns, two blanks, the
// character itself (code 0 as a blank) and a blank; then one more blank.
void table_row(int t, int i, char* out) {
  for (int k = 0; k < 8; ++k) {
    const int c = 128 * t + i + 16 * k;
    char cell[9];
    std::snprintf(cell, sizeof cell, "%4d    ", c);
    cell[6] = c == 0 ? ' ' : static_cast<char>(c);
    std::copy(cell, cell + 8, out + 8 * k);
  }
  out[kTableRowWidth - 1] = ' ';
}

// Writes one row of the table at screen row `row`, unless it falls on or
// below the message row (a window too small for the whole table shows what
// fits between the status line and the prompt).
void row_draw(const char* cells, std::uint8_t shade, int row) {
  if (row < ct.message_row) rt::screen_write_at(cells, kTableRowWidth, shade, static_cast<std::int16_t>(row), kTableColumn);
}

// Draws table t: header, 16 code rows, header.
void table_draw(int t) {
  const int top = ct.table_top_row;
  row_draw(kHeader, '/', top);
  for (int i = 0; i < kTableRows; ++i) {
    char row[kTableRowWidth];
    table_row(t, i, row);
    row_draw(row, ct.table_shade, top + 1 + i);
  }
  row_draw(kHeader, '/', top + kTableRows + 1);
}

// Places the table and the prompt and clears the screen for them: rows 1 to
// the message row, so nothing of the host's screen stays between them. The
// table needs 18 rows above the window's last two; in a smaller window it
// starts right below the status line.
void table_place() {
  ct.message_row = static_cast<std::int16_t>(rt::host.window_rows + 2);
  ct.table_top_row = static_cast<std::int16_t>(std::max(rt::host.window_rows - 19, 2));
  rt::screen_clear(' ');
}

}  // namespace

void chartab_show() {
  const char* color = rt::spec_value("COLOR", "");
  ct.table_shade = color[0] != '\0' ? static_cast<std::uint8_t>(color[0]) : '4';
  table_place();
  for (int t = 0;; t ^= 1) {
    table_draw(t);
    chartab_prompt();
    sl::wait_with_callback(kKeyWaitMs, chartab_tick, sl::WaitEnd::kKeyOrTime);
    const std::int16_t key = sl::next_key("");
    if (key == pc::hk::kExit || key == '.') return;
  }
}

void chartab_prompt() {
  rt::cursor_set(ct.message_row, 64);
  rt::screen_write_at(kPrompt, 48, '1', ct.message_row, 16);
  sl::status_line_show("");
}

void chartab_tick() { sl::status_line_show(""); }

}  // namespace chartab
