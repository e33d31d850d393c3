/*
 * Appends formatted text to a fixed line buffer, measuring what is already there and cutting the
 * addition to the remaining space.
 */
#include "runtime/line_text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace rt {

char* line_appendf(LineText& line, const char* format, ...) {
  const std::size_t used = strnlen(line, kLineSize - 1);
  line[used] = 0;
  std::va_list ap;
  va_start(ap, format);
  std::vsnprintf(line + used, kLineSize - used, format, ap);
  va_end(ap);
  return line;
}

}  // namespace rt
