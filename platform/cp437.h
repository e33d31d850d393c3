// The PC text screen's glyph table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

extern const char32_t kCp437ToUnicode[256];

// Writes the UTF-8 form of a screen byte's glyph into out (room for 3 bytes);
// returns its length.
std::size_t cp437_utf8(std::uint8_t byte, char* out);
// UTF-8 text of CP437 bytes, each through the glyph table.
std::string cp437_to_utf8(std::string_view bytes);

}  // namespace pc
