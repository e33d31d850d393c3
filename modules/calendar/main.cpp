// CALENDAR <calendar-file>: a reminder. Shows below the command every event
// of today, tomorrow and the day after from the calendar file, each with a
// two-note signal, and waits for a key.
#include <cstdio>

#include "modules/calendar/calendar.h"
#include "runtime/module.h"
#include "runtime/specs.h"
#include "screenlib/case_text.h"

namespace calendar {
namespace {

// The builds of the libraries this module links.
rt::ModuleSettings calendar_settings() {
  rt::ModuleSettings s;
  s.display_off = rt::DisplayOff::kIgnored;
  return s;
}

// The whole module: 0 without the host argument (after the refusal); -1
// when the specifications cannot be collected or the file cannot be opened
// (shown); else 1, also after the help.
std::int16_t calendar_main(int argc, char** argv) {
  if (!rt::module_begin(argc, argv, rt::kRefusalUseOnly, calendar_settings())) return 0;
  if (!sl::specs_load_upper()) return -1;
  if (rt::command_word_count < 2) {
    calendar_help();
    return 1;
  }
  calendar_day_keys();
  return calendar_show_events() < 0 ? -1 : 1;
}

}  // namespace
}  // namespace calendar

int main(int argc, char** argv) { return calendar::calendar_main(argc, argv); }
