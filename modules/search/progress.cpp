// Row R+1 during the walk: "Checking %s...", "Checking file %s..." and the
// line counter ("Searching in text file %s at line %lu..."). What the row is
// to show is kept and drawn by time, a few dozen times a second, and
// whenever anything else may be seen or may cover the row: before every
// wait for a key, every message and every other text on the row, so the
// screen at each of them is what drawing every change would have left. The
// counter is the runtime's screen counter after the text before the
// number; once the row shows the counter, a new number rewrites only the
// digits that changed, and the row is written whole again whenever another
// text may have gone over it.
#include <time.h>

#include <cstring>

#include "modules/search/search.h"
#include "runtime/progress.h"
#include "runtime/screen.h"

namespace search {

namespace {

constexpr std::uint8_t kShadow = '_';
// The row is drawn at most this often by time.
constexpr long kDrawNs = 40 * 1000 * 1000;
// Changes between two looks at the clock.
constexpr unsigned kChangesPerLook = 64;

enum class Pending : std::uint8_t { kNothing, kText, kCounter };

struct ProgressRow {
  char prefix[kMessageSize];  // the text before the number
  std::size_t prefix_length;
  rt::ScreenCounter counter;  // the number and "..." after the prefix
  bool shown;                  // the row on the screen is the prefix and the counter
  Pending pending;             // what the row is to show and does not show yet
  char text[kMessageSize];     // with kText: the row's text, in shadow
  std::uint8_t shadow;
  unsigned long number;        // with kCounter: the number after the prefix
  unsigned changes;            // since the clock was last looked at
  timespec drawn;              // when the row was last drawn by time
};

ProgressRow progress{};

std::int16_t row_r1() { return static_cast<std::int16_t>(row_r() + 1); }

// The nanoseconds from a to b.
long long ns_between(const timespec& a, const timespec& b) {
  return (b.tv_sec - a.tv_sec) * 1000000000LL + (b.tv_nsec - a.tv_nsec);
}

// Draws the row now when its time has come.
void draw_when_due() {
  if (++progress.changes < kChangesPerLook) return;
  progress.changes = 0;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  if (ns_between(progress.drawn, now) < kDrawNs) return;
  progress.drawn = now;
  progress_flush();
}

}  // namespace

void progress_text(const char* text, std::uint8_t shadow) {
  const std::size_t n = strnlen(text, sizeof progress.text - 1);
  std::memcpy(progress.text, text, n);
  progress.text[n] = 0;
  progress.shadow = shadow;
  progress.pending = Pending::kText;
  progress.shown = false;
  draw_when_due();
}

void progress_start(const char* prefix) {
  progress.prefix_length = strnlen(prefix, sizeof progress.prefix - 1);
  std::memcpy(progress.prefix, prefix, progress.prefix_length);
  progress.prefix[progress.prefix_length] = 0;
  progress.shown = false;
}

void progress_line(unsigned long number) {
  progress.number = number;
  progress.pending = Pending::kCounter;
  draw_when_due();
}

void progress_hidden() { progress.shown = false; }

void progress_flush() {
  const Pending pending = progress.pending;
  progress.pending = Pending::kNothing;
  if (pending == Pending::kText) {
    row_write(progress.text, progress.shadow, row_r1());
    return;
  }
  if (pending != Pending::kCounter) return;
  if (!progress.shown) {
    // The prefix and blanks, then the counter behind the prefix.
    const std::int16_t row = row_r1();
    row_write(progress.prefix, kShadow, row);
    const std::size_t column = progress.prefix_length + 1;
    const std::size_t room = progress.prefix_length < kRowWidth ? kRowWidth - progress.prefix_length : 0;
    rt::counter_place(progress.counter, row, static_cast<std::int16_t>(column < kRowWidth + 1 ? column : kRowWidth + 1),
                      static_cast<std::int16_t>(room), kShadow, "...");
    progress.shown = true;
  }
  rt::counter_show(progress.counter, static_cast<std::int64_t>(progress.number));
}

}  // namespace search
