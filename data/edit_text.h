// Edit lines as the data readers take them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace da {

constexpr std::size_t EDIT_LINE_BUFFER_SIZE = 256;

// Reads edit line j into buffer (256 bytes); a number outside the edit lines
// reads as an empty line, so nothing past them (the shadow lines) is taken.
// Returns the line's text, after the control column.
char* edit_text_read(char* buffer, std::int32_t j);

}  // namespace da
