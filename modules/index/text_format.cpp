// Bounded formatting of the module's texts.
#include <cstdarg>
#include <cstdio>

#include "modules/index/index.h"

namespace idx {

// Returns the number of characters stored, not the length wanted: a 10-character result with cap 8
// is cut and returns 7.
std::size_t text_format(char* out, std::size_t cap, const char* format, ...) {
  if (cap == 0) return 0;
  std::va_list ap;
  va_start(ap, format);
  const int n = std::vsnprintf(out, cap, format, ap);
  va_end(ap);
  if (n < 0) {
    out[0] = '\0';
    return 0;
  }
  return static_cast<std::size_t>(n) < cap ? static_cast<std::size_t>(n) : cap - 1;
}

}  // namespace idx
