// Report and message lines are built in fixed buffers of kLineSize bytes: 255
// characters and the NUL, what a result line and an edit line can hold.
#pragma once

#include <cstddef>

namespace rt {

constexpr std::size_t kLineSize = 256;
using LineText = char[kLineSize];

// Appends the formatted text to the line as far as it fits; the line stays
// NUL-terminated. Returns the line.
char* line_appendf(LineText& line, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace rt
