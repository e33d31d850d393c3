// The line counter of row R+1 ("Searching in text file %s at line %lu..."):
// the runtime's screen counter after the text before the number. The row is
// written whole when a file starts and whenever another text may have gone
// over it; in between the counter rewrites only the digits that changed, so
// the screen always shows what writing the whole row would.
#include <cstring>

#include "modules/search/search.h"
#include "runtime/progress.h"
#include "runtime/screen.h"

namespace search {

namespace {

constexpr std::uint8_t kShadow = '_';

struct PROGRESS_ROW {
  char prefix[kMessageSize];  // the text before the number
  std::size_t prefix_length;
  rt::SCREEN_COUNTER counter;  // the number and "..." after the prefix
  bool shown;                  // the row on the screen is the prefix and the counter
};

PROGRESS_ROW progress{};

}  // namespace

void progress_start(const char* prefix) {
  progress.prefix_length = strnlen(prefix, sizeof progress.prefix - 1);
  std::memcpy(progress.prefix, prefix, progress.prefix_length);
  progress.prefix[progress.prefix_length] = 0;
  progress.shown = false;
}

void progress_line(unsigned long number) {
  if (!progress.shown) {
    // The prefix and blanks, then the counter behind the prefix.
    const std::int16_t row = static_cast<std::int16_t>(search_row_r() + 1);
    row_write(progress.prefix, kShadow, row);
    const std::size_t column = progress.prefix_length + 1;
    const std::size_t room = progress.prefix_length < kRowWidth ? kRowWidth - progress.prefix_length : 0;
    rt::counter_place(progress.counter, row, static_cast<std::int16_t>(column < kRowWidth + 1 ? column : kRowWidth + 1),
                      static_cast<std::int16_t>(room), kShadow, "...");
    progress.shown = true;
  }
  rt::counter_show(progress.counter, static_cast<std::int64_t>(number));
}

void progress_hidden() { progress.shown = false; }

}  // namespace search
