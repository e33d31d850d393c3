// Terminal input decoded into BIOS key words: the sequences the terminal's
// terminfo entry names, then the xterm-style sequences most terminals send
// (CSI and SS3 forms with modifier parameters), Alt as an ESC prefix, and
// UTF-8 characters through the PC glyph set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// A key sequence a terminal sends, and the key word it stands for.
struct KeySequence {
  std::string bytes;
  std::uint16_t key;
};

// Makes the decoder try these sequences (longest first) before its own
// forms: the terminal's terminfo key capabilities, set when the terminal is
// opened. An empty list leaves the built-in forms alone.
void decode_keys_use(std::vector<KeySequence> sequences);
// The key sequences of the terminal described by the current terminfo entry
// (setupterm done): cursor and editing keys, F1-F12, Shift-Tab and the
// modified forms the entry names. Empty without an entry.
std::vector<KeySequence> terminfo_key_sequences();

// Decodes terminal input bytes into at most max BIOS key words in out;
// returns how many, and sets *consumed to the bytes used. With at_end false,
// an escape sequence or UTF-8 character cut short at the end is left
// unconsumed for more input to complete; with at_end true, a lone Esc is the
// Esc key and other cut-short input is dropped. Unknown sequences and
// characters that the PC glyph set lacks are dropped.
std::size_t decode_keys(std::string_view bytes, std::uint16_t* out, std::size_t max,
                        std::size_t* consumed, bool at_end);

}  // namespace host
