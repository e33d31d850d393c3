// The key prompt and the pause: step mode waits for a key after every hit,
// run mode only takes a key that is already waiting.
#include "modules/search/search.h"
#include "platform/host_keys.h"
#include "platform/keyboard.h"
#include "screenlib/keys.h"

namespace search {

namespace {

// Blanks the line of the hit display. Above the command the rows are
// blanked only when a hit is shown there, and its caption with it, which no
// later text covers there.
void hit_rows_blank() {
  const HitRows rows = hit_rows();
  if (!rows.above) {
    row_blank(' ', rows.line);
    return;
  }
  if (!srch.hit_shown) return;
  row_blank(' ', rows.caption);
  row_blank(' ', rows.line);
  srch.hit_shown = 0;
}

}  // namespace

void key_prompt() {
  row_write("SEARCH: ENTER=Next ESC=Toggle run mode EXIT=Cancel at anytime", '7', row_m());
}

std::int16_t search_pause() {
  const std::int16_t r = row_r();
  if (srch.run_mode != 0 && !pc::kbhit()) {
    hit_rows_blank();
    cursor_on_screen(r, srch.string_end_column);
    return srch.last_key;
  }
  // The prompt may cover the line counter when the command is on the last
  // window row.
  progress_flush();
  progress_hidden();
  cursor_on_screen(row_m(), kRowWidth);
  key_prompt();
  const std::int16_t key = sl::next_key("");
  srch.last_key = key;
  if (stop_key(key)) {
    hit_rows_blank();
    return key;
  }
  if (key == pc::hk::kEsc) srch.run_mode = srch.run_mode == 0 ? 1 : 0;
  hit_rows_blank();
  cursor_on_screen(r, srch.string_end_column);
  return key;
}

}  // namespace search
