// Row R+1 during the walk: "Checking %s...", "Checking file %s..." and the
// line counter ("Searching in text file %s at line %lu..."). What the row is
// to show is kept and drawn by time, a few dozen times a second, and
// whenever anything else may be seen or may cover the row: before every
// wait for a key, every message and every other text on the row, so the
// screen at each of them is what drawing every change would have left. The
// counter is the runtime's screen counter after the text before the
// number; once the row shows the counter, a new number rewrites only the
// digits that changed, and the row is written whole again whenever another
// text may have gone over it. A text is kept in the parts it is given in
// and joined only when it is drawn.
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

// A text of the row as given: lead, name and tail, joined when drawn. The
// name is a copy in one of the row's two name buffers.
struct RowText {
  const char* lead = "";
  const char* name = "";
  const char* tail = "";
};

struct ProgressRow {
  RowText prefix;              // the text before the number
  char prefix_joined[kMessageSize];
  std::size_t prefix_length;   // of prefix_joined, once it is joined
  bool prefix_stale;           // prefix changed since it was last joined
  rt::ScreenCounter counter;   // the number and "..." after the prefix
  bool shown;                  // the row on the screen is the prefix and the counter
  Pending pending;             // what the row is to show and does not show yet
  RowText text;                // with kText: the row's text, in shadow
  std::uint8_t shadow;
  unsigned long number;        // with kCounter: the number after the prefix
  unsigned changes;            // since the clock was last looked at
  timespec drawn;              // when the row was last drawn by time
  // The copies of the names of text and prefix: the two share one when
  // the prefix takes the text's name, else each has its own.
  char names[2][kMessageSize];
};

ProgressRow progress{};

std::int16_t row_r1() { return static_cast<std::int16_t>(row_r() + 1); }

// Keeps lead, name and tail as t, the name copied into the buffer that
// `other` (the row's other text) does not use.
void row_text_set(RowText& t, const RowText& other, const char* lead, const char* name, const char* tail) {
  char* copy = other.name == progress.names[0] ? progress.names[1] : progress.names[0];
  const std::size_t n = strnlen(name, kMessageSize - 1);
  std::memcpy(copy, name, n);
  copy[n] = 0;
  t.lead = lead;
  t.name = copy;
  t.tail = tail;
}

// The text t joined into out (cut to its size); returns its length.
std::size_t row_text_join(const RowText& t, char (&out)[kMessageSize]) {
  std::size_t length = 0;
  for (const char* part : {t.lead, t.name, t.tail}) {
    const std::size_t n = strnlen(part, sizeof out - 1 - length);
    std::memcpy(out + length, part, n);
    length += n;
  }
  out[length] = 0;
  return length;
}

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

void progress_text(const char* lead, const char* name, const char* tail, std::uint8_t shadow) {
  row_text_set(progress.text, progress.prefix, lead, name, tail);
  progress.shadow = shadow;
  progress.pending = Pending::kText;
  progress.shown = false;
  draw_when_due();
}

void progress_start(const char* lead, const char* name, const char* tail) {
  row_text_set(progress.prefix, progress.text, lead, name, tail);
  progress.prefix_stale = true;
  progress.shown = false;
}

void progress_start(const char* lead, const char* tail) {
  progress.prefix = {lead, progress.text.name, tail};
  progress.prefix_stale = true;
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
    char text[kMessageSize];
    row_text_join(progress.text, text);
    row_write(text, progress.shadow, row_r1());
    return;
  }
  if (pending != Pending::kCounter) return;
  if (!progress.shown) {
    // The prefix and blanks, then the counter behind the prefix.
    if (progress.prefix_stale) {
      progress.prefix_length = row_text_join(progress.prefix, progress.prefix_joined);
      progress.prefix_stale = false;
    }
    const std::int16_t row = row_r1();
    row_write(progress.prefix_joined, kShadow, row);
    const std::size_t column = progress.prefix_length + 1;
    const std::size_t room = progress.prefix_length < kRowWidth ? kRowWidth - progress.prefix_length : 0;
    rt::counter_place(progress.counter, row, static_cast<std::int16_t>(column < kRowWidth + 1 ? column : kRowWidth + 1),
                      static_cast<std::int16_t>(room), kShadow, "...");
    progress.shown = true;
  }
  rt::counter_show(progress.counter, static_cast<std::int64_t>(progress.number));
}

}  // namespace search
