// The scan of the calendar file and the event rows on the screen.
#include <cstdio>
#include <cstring>

#include "modules/calendar/calendar.h"
#include "platform/ascii.h"
#include "platform/dos.h"
#include "platform/numconv.h"
#include "runtime/edit_field.h"
#include "runtime/module.h"
#include "runtime/screen.h"
#include "screenlib/error_wait.h"

namespace calendar {
namespace {

constexpr std::int16_t kPromptColumn = 15;
constexpr char kPressAnyKey[] = "Press any key!";

// The screen rows the events may take: from below the command line down to
// the row above the message row. With the command on the window's last row
// there is none below it, and the events take the whole window.
struct EventRows {
  std::int16_t first;
  std::int16_t last;
  std::int16_t next;
};

EventRows event_rows() {
  EventRows r;
  r.last = static_cast<std::int16_t>(rt::host.window_rows + 1);
  r.first = static_cast<std::int16_t>(rt::host.cursor_row + 2);
  if (r.first > r.last || r.first < 2) r.first = 2;
  r.next = r.first;
  return r;
}

// Shows "Press any key!" on the message row and reads one key.
void events_key_wait() {
  const std::int16_t message_row = static_cast<std::int16_t>(rt::host.window_rows + 2);
  rt::cursor_set(message_row, kPromptColumn);
  rt::screen_write_at(kPressAnyKey, sizeof kPressAnyKey - 1, 'n', message_row, 1);
  rt::key_read();
}

// The rows are full and another event is due: the user reads these first,
// then the rows and the prompt are blanked and the events go on from the
// first row.
void events_next_screen(EventRows& rows) {
  events_key_wait();
  char blanks[kRowWidth];
  std::memset(blanks, ' ', sizeof blanks);
  for (std::int16_t row = rows.first; row <= rows.last + 1; ++row)
    rt::screen_write_at(blanks, kRowWidth, ' ', row, 1);
  rows.next = rows.first;
}

// The day whose key the line's first two words give, or -1. The line must
// hold at least three words (a month, a day and an event), its newline not
// counting as one; it is split in place.
int event_day(char* line) {
  const std::size_t length = std::strlen(line);
  if (length > 0 && line[length - 1] == '\n') line[length - 1] = '\0';
  char* words[3];
  const std::int16_t n = rt::split_words(line, words, 3);
  if (n < 3) return -1;
  char key[kPieceMax + 16];
  std::snprintf(key, sizeof key, "%s %d", words[0], pc::dos_atoi(words[1]));
  pc::ascii_upper(key);
  for (int d = 0; d < kDays; ++d) {
    if (std::strcmp(key, cal.days[d].day_key) == 0) return d;
  }
  return -1;
}

}  // namespace

void calendar_show_line(char (&line)[kLineSize], std::int16_t row, const char* name) {
  std::size_t n = std::strlen(line);
  // Only a newline is blanked: a last line without one keeps its last
  // character.
  if (n > 0 && line[n - 1] == '\n') --n;
  for (; n < static_cast<std::size_t>(kLineSize - 1); ++n) line[n] = ' ';
  line[kLineSize - 1] = '\0';
  char text[kLineSize + 8];
  std::snprintf(text, sizeof text, "%s %s", name, line);
  speaker_tone(888, 40);
  speaker_tone(444, 40);
  rt::screen_write_at(text, kRowWidth, '/', row, 1);
}

std::int16_t calendar_show_events() {
  const char* name = rt::command_words[1];
  const dos::OwnedFile file(dos::fopen(name, "r"));
  if (!file) {
    sl::error_wait("Could not open calendar file %s!", name);
    return -1;
  }
  EventRows rows = event_rows();
  bool shown = false;
  char piece[kPieceMax + 1];
  while (dos::fgets(piece, sizeof piece, file.get())) {
    char copy[kLineSize];
    std::snprintf(copy, sizeof copy, "%s", piece);
    const int d = event_day(piece);
    if (d < 0) continue;
    if (rows.next > rows.last) events_next_screen(rows);
    calendar_show_line(copy, rows.next, cal.days[d].day_name);
    ++rows.next;
    shown = true;
  }
  if (shown) events_key_wait();
  return 1;
}

}  // namespace calendar
