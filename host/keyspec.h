// Key notation of melta's --keys and --typeahead: plain characters, and
// {ENTER} {ESC} {SPACE} {TAB} {BS} {F1}..{F10} {UP} {DOWN} {LEFT} {RIGHT}
// {HOME} {END} {PGUP} {PGDN} {INS} {DEL} and {CODE n} for one raw byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// BIOS key words of a notation text; false with a reason for an unknown
// {NAME} or a bad {CODE n}.
bool keys_parse(std::string_view text, std::vector<std::uint16_t>& out, std::string& err);

}  // namespace host
