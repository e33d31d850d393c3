// UTF-8 text and the PC's code page 437, through the glyph table of the
// screen: each CP437 byte stands for the character its glyph shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace host {

enum class Utf8Result { kOk, kNotUtf8, kNoCp437Form };

// The CP437 byte whose glyph is the character cp, or -1 when there is none.
// ASCII stays itself (its control codes too); U+0000 is the byte 0.
int cp437_byte(char32_t cp);
// Converts UTF-8 text to CP437 bytes. On failure column is the character
// position (from 1) of the first byte that is not UTF-8 or of the first
// character that has no CP437 form.
Utf8Result cp437_from_utf8(std::string_view utf8, std::string& out, std::size_t& column);
// The UTF-8 text of CP437 bytes, each byte as its glyph's character (the
// byte 0 as U+0000): for messages, where a control byte must show.
std::string utf8_from_cp437(std::string_view bytes);
// The UTF-8 text of a line of CP437 bytes for a text file: the bytes below
// 20h and 7Fh stay themselves (cp437_from_utf8 gives them back), except
// 0Ah, which would end the line and is written as its glyph; every other
// byte as its glyph's character.
std::string utf8_text_from_cp437(std::string_view bytes);
// The character at position column (from 1) of UTF-8 text, quoted with its
// code point: "'€' (U+20AC)".
std::string utf8_character_at(std::string_view utf8, std::size_t column);

}  // namespace host
