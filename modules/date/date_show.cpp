// The date display: the computed date and the time of day written over the
// command line.
#include <cstdio>

#include "modules/date/date.h"
#include "platform/calendar_time.h"
#include "runtime/edit_field.h"
#include "runtime/module.h"
#include "screenlib/error_wait.h"

namespace date {

int date_show() {
  const int parsed = date_parse_parameter();
  if (parsed < 0) {
    sl::message_printf("%s", "\nDoes not look like a date...trying to open data...");
    // Only a typed word can give a negative result, since today's own day and month pass the
    // checks, so command_words[1] exists here. For "32-5" it has already been cut to "32".
    return date_dataset_mode(rt::command_words[1]);
  }
  if (parsed == 0) {
    sl::error_wait("%s", "Invalid date!");
    return -1;
  }
  char text[64];
  pc::calendar_format(text, sizeof text, "%A %B %d %Y %H:%M:%S Week=%W Day=%j", dt.working_date.fields);
  // The longest line takes 299 + 3 + 63 characters and the null, 366 of these 368 bytes.
  char line[sizeof dt.date_echo + sizeof text + 4];
  std::snprintf(line, sizeof line, "%s / %s", dt.date_echo, text);
  const std::uint16_t current = static_cast<std::uint16_t>(rt::current_line());
  rt::edit_line_write(rt::blank_line, current, 1);
  rt::edit_line_write(line, current, 1);
  return 1;
}

}  // namespace date
