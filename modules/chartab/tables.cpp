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

CHARTAB_RUN chartab{};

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

// Draws table t: header, 16 code rows, header.
void table_draw(int t) {
  const std::int16_t top = chartab.table_top_row;
  rt::screen_write_at(kHeader, kTableRowWidth, '/', top, kTableColumn);
  for (int i = 0; i < kTableRows; ++i) {
    char row[kTableRowWidth];
    table_row(t, i, row);
    rt::screen_write_at(row, kTableRowWidth, chartab.table_shade, static_cast<std::int16_t>(top + 1 + i),
                        kTableColumn);
  }
  rt::screen_write_at(kHeader, kTableRowWidth, '/', static_cast<std::int16_t>(top + kTableRows + 1), kTableColumn);
}

// Places the table and its prompt and clears the screen for them. The table
// needs 18 rows between the status line and the prompt: in a window too
// small for that it starts right below the status line, the prompt goes
// below it, and the rows they take below the window are blanked as well.
void table_place() {
  const std::int16_t message_row = static_cast<std::int16_t>(rt::host.window_rows + 2);
  chartab.table_top_row = static_cast<std::int16_t>(std::max(rt::host.window_rows - 19, 2));
  chartab.prompt_row = std::max<std::int16_t>(message_row, static_cast<std::int16_t>(chartab.table_top_row + 18));
  rt::screen_clear(' ');
  char blanks[80];
  std::fill(blanks, blanks + sizeof blanks, ' ');
  for (std::int16_t row = static_cast<std::int16_t>(message_row + 1); row <= chartab.prompt_row; ++row)
    rt::screen_write_at(blanks, sizeof blanks, ' ', row, 1);
}

}  // namespace

void chartab_show() {
  const std::int16_t color = rt::spec_find("COLOR");
  chartab.table_shade = color >= 0 && rt::spec_values[color][0] != '\0'
                            ? static_cast<std::uint8_t>(rt::spec_values[color][0])
                            : '4';
  table_place();
  for (int t = 0;; t ^= 1) {
    table_draw(t);
    chartab_prompt();
    sl::wait_with_callback(kKeyWaitMs, chartab_tick, 1);
    const std::int16_t key = sl::next_key("");
    if (key == sl::hk::kExit || key == '.') return;
  }
}

void chartab_prompt() {
  rt::cursor_set(chartab.prompt_row, 64);
  rt::screen_write_at(kPrompt, 48, '1', chartab.prompt_row, 16);
  sl::status_line_show("");
}

void chartab_tick() { sl::status_line_show(""); }
