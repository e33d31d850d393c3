// The test that decides whether a command argument names an edit line.
#pragma once

#include <cstdint>

#include "runtime/edit_field.h"

namespace sl {

// Upper-cases the argument in place. When it has the form of a line
// reference (a leading number other than 0; one character other than '*';
// CUR or END without ':'; a '+'; a '-' without ':' or after a leading ':')
// returns rt::edit_line_resolve(argument, min, not_found), which has shown
// its own message when it fails; otherwise returns 0 and shows nothing. So
// C:\DATA or a name holding '-' after a drive is not taken for a line.
std::uint16_t line_argument_resolve(char* argument, std::uint16_t min, rt::LineNotFound not_found);

}  // namespace sl
