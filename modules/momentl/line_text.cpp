/*
 * Appends formatted text to a line in place, within its fixed size.
 */
#include "modules/momentl/line_text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace momentl {

char* line_appendf(char* line, const char* format, ...) {
  // A full line has used = 255, leaving room only for the NUL.
  const std::size_t used = strnlen(line, kLineSize - 1);
  line[used] = 0;
  std::va_list ap;
  va_start(ap, format);
  std::vsnprintf(line + used, kLineSize - used, format, ap);
  va_end(ap);
  return line;
}

}  // namespace momentl
