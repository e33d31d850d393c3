// Edit lines as the data readers take them.
#pragma once

#include <cstdint>

#include "runtime/line_text.h"

namespace da {

// Reads edit line j into buffer; a number outside the edit lines reads as an
// empty line, so nothing past them (the shadow lines) is taken. Returns the
// line's text, after the control column.
char* edit_text_read(rt::LineText& buffer, std::int32_t j);

}  // namespace da
