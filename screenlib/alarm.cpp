#include "screenlib/alarm.h"

#include <cstdio>
#include <cstring>

#include "runtime/module.h"
#include "runtime/screen.h"
#include "screenlib/system_params.h"

namespace sl {

void alarm_check(const char* clock_text) {
  char value[256];
  if (!system_parameter_get("alarm", value) || rt::host.alarm_count != 0) return;
  if (!clock_text || std::strlen(clock_text) < 19) return;
  if (std::strncmp(value, clock_text + 11, 8) > 0) return;
  rt::cursor_set(1, 1);
  std::fputc(7, stdout);
  std::fflush(stdout);
  rt::host.message_shadow = '5';
  rt::message_show("\n ALARM!!!     Press # ");
  rt::host.message_shadow = ' ';
  // Whole keys, so that the scan code of an extended key is never taken
  // for '#'.
  while (rt::key_read() != '#') {
  }
  rt::cursor_set(1, 1);
  rt::message_show("\n                      ");
  ++rt::host.alarm_count;
}

}  // namespace sl
