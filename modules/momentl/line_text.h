// Report lines of MOMENTL are built bit by bit in fixed buffers of
// kLineSize bytes; a line never holds more than a result line takes.
#pragma once

#include <cstddef>

namespace momentl {

constexpr std::size_t kLineSize = 256;  // 255 characters and the NUL

// Appends the formatted text to the line (a kLineSize buffer) as far as it
// fits; the line stays NUL-terminated. Returns the line.
char* line_appendf(char* line, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace momentl
