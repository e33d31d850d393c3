/*
 * Sorts a command argument by its form alone and hands it to rt::edit_line_resolve only when it
 * can be a line reference. The argument is upper-cased before the tests, so CUR and END need
 * matching in one case only.
 */
#include "screenlib/line_argument.h"

#include <cstring>

#include "platform/numconv.h"
#include "runtime/edit_field.h"
#include "screenlib/case_text.h"

namespace sl {
namespace {

// True when the argument, already upper-cased, has the form of a line
// reference.
bool looks_like_line(const char* text, std::size_t length, std::int32_t number) {
  const bool colon = std::strchr(text, ':') != nullptr;
  if (number != 0) return true;
  if (length == 1 && text[0] != '*') return true;
  if (std::strstr(text, "CUR") && !colon) return true;
  if (std::strstr(text, "END") && !colon) return true;
  if (std::strchr(text, '+')) return true;
  // In C:MY-FILE the colon is the second character, so the '-' does not count; a text such as :A-1
  // begins with the colon and passes.
  if (std::strchr(text, '-') && (!colon || text[0] == ':')) return true;
  return false;
}

}  // namespace

std::uint16_t line_argument_resolve(char* argument, std::uint16_t min, rt::LineNotFound not_found) {
  if (!argument) return 0;
  const std::size_t length = std::strlen(argument);
  const std::int32_t number = pc::dos_atol(argument);
  text_to_upper(argument);
  if (!looks_like_line(argument, length, number)) return 0;
  return rt::edit_line_resolve(argument, min, not_found);
}

}  // namespace sl
