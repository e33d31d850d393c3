/*
 * Formats printf-style text with vsnprintf, which cuts what is too long and still terminates it,
 * and passes it to rt::message_show; error_wait then holds the program until a key is read.
 */
#include "screenlib/error_wait.h"

#include <cstdarg>
#include <cstdio>

#include "runtime/module.h"
#include "runtime/screen.h"

namespace sl {

void message_printf(const char* format, ...) {
  std::va_list ap;
  va_start(ap, format);
  std::vsnprintf(rt::message_buffer, sizeof rt::message_buffer, format, ap);
  va_end(ap);
  rt::message_show(rt::message_buffer);
}

int error_wait(const char* format, ...) {
  char text[512];
  std::va_list ap;
  va_start(ap, format);
  std::vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  rt::message_show("\n");
  rt::message_show(text);
  rt::message_show("\nPress any key!");
  return rt::key_read();
}

}  // namespace sl
