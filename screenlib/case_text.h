// Upper and lower case of the host's code page 437 texts: A-Z / a-z and the
// pairs å/Å (134/143), ä/Ä (132/142), ö/Ö (148/153). Every other byte stays.
#pragma once

#include <cstdint>

namespace sl {

// Upper-cases the NUL-terminated text in place; returns 1.
int text_to_upper(char* text);
// Lower-cases the NUL-terminated text in place; returns 1.
int text_to_lower(char* text);
// Upper-cases the name and the value of specifications 0 .. count - 1 (the
// callers pass the count collected; a count beyond the collected items stops
// at the last of them). Shows nothing.
void specs_to_upper(std::int16_t count);
// The start of the modules of this library: collects the specifications of
// the current line (rt::specs_load) and upper-cases them all. False after
// the failure has been shown.
bool specs_load_upper();

}  // namespace sl
