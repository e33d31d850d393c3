// The key prompt and the pause: step mode waits for a key after every hit,
// run mode only takes a key that is already waiting.
#include "modules/search/search.h"
#include "platform/keyboard.h"
#include "screenlib/keys.h"

// No result.
void search_key_prompt() {
  row_write("SEARCH: ENTER=Next ESC=Toggle run mode EXIT=Cancel at anytime", '7', search_row_m());
}

// The key read, or last_key in run mode with no key waiting; the prompt was
// shown when a key was read.
std::int16_t search_pause() {
  const std::int16_t r = search_row_r();
  if (srch.run_mode != 0 && !pc::kbhit()) {
    row_blank(' ', static_cast<std::int16_t>(r + 2));
    search_cursor_set(r, srch.string_end_column);
    return srch.last_key;
  }
  search_cursor_set(search_row_m(), kRowWidth);
  search_key_prompt();
  const std::int16_t key = sl::next_key("");
  srch.last_key = key;
  if (search_stop_key(key)) {
    row_blank(' ', static_cast<std::int16_t>(r + 2));
    return key;
  }
  if (key == kKeyEsc) {
    // |run_mode - 1|: step mode and run mode alternate.
    const int toggled = srch.run_mode - 1;
    srch.run_mode = static_cast<std::int16_t>(toggled < 0 ? -toggled : toggled);
  }
  row_blank(' ', static_cast<std::int16_t>(r + 2));
  search_cursor_set(r, srch.string_end_column);
  return key;
}
