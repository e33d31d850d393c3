// Key notation of melta's --keys and --typeahead: plain characters stand for
// themselves (a newline for ENTER), and names in braces for the other keys:
//   {ENTER} {ESC} {SPACE} {TAB} {BS} {S-TAB}
//   {UP} {DOWN} {LEFT} {RIGHT} {HOME} {END} {PGUP} {PGDN} {INS} {DEL}
//   {F1} .. {F12}
//   any of the last two lines with S- (Shift), C- (Ctrl) or A- (Alt) before
//   it: {S-F1} {C-END} {A-F8} ...
//   {C-A} .. {C-Z} (Ctrl and a letter), {A-A} .. {A-Z} (Alt and a letter)
//   {CODE n} one raw byte n (0-255) as the ASCII code of a key
// Names are in upper case; a '{' key is written {CODE 123}.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// BIOS key words of a notation text; false with a reason for an unknown
// {NAME} or a bad {CODE n}.
bool keys_parse(std::string_view text, std::vector<std::uint16_t>& out, std::string& err);

// The notation, for --help.
extern const char* const kKeyNotationHelp;

}  // namespace host
