// The display names of the host key codes, as the host's key-name table
// (host table entry key_names) gives them to kelmo playback.
#pragma once

#include <string>

namespace host {

// The name of host key code `code` (0-255): the key's name ("ESC",
// "SHIFT-TAB", "BS/LEFT" where keys share a code), "CTRL-x" for the other
// control codes, a blank for a character key (it stands for the character
// itself), and the empty text for 0.
std::string key_name(int code);

}  // namespace host
