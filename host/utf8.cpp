/*
 * Converts text between UTF-8 and CP437 through one glyph table, searched backwards in one
 * direction and read by byte in the other. Decoding goes through next_char, which moves the
 * position only on success, so a caller stops at the failing character. The functions keep no
 * state between calls.
 */
#include "host/utf8.h"

#include <cstdio>

#include "platform/cp437.h"

namespace host {
namespace {

// Decodes the UTF-8 character at s[pos]; advances pos. False for bytes that
// are not UTF-8 (overlong forms and surrogates included).
bool next_char(std::string_view s, std::size_t& pos, char32_t& cp) {
  const unsigned char lead = static_cast<unsigned char>(s[pos]);
  std::size_t len;
  char32_t min;
  if (lead < 0x80) {
    cp = lead;
    ++pos;
    return true;
  }
  // C0 and C1 could only begin overlong forms, and F5 and above would pass U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    len = 2, cp = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    len = 3, cp = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    len = 4, cp = lead & 0x07, min = 0x10000;
  } else {
    return false;
  }
  if (pos + len > s.size()) return false;
  for (std::size_t i = 1; i < len; ++i) {
    const unsigned char c = static_cast<unsigned char>(s[pos + i]);
    if ((c & 0xC0) != 0x80) return false;
    // Six bits per continuation byte: E2 82 AC gives 2, then 82h, then 20ACh.
    cp = (cp << 6) | (c & 0x3F);
  }
  // E0 80 80 decodes to 0, below the minimum 800h, and is refused as overlong.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  pos += len;
  return true;
}

}  // namespace

int cp437_byte(char32_t cp) {
  if (cp < 0x80) return static_cast<int>(cp);
  // The search starts at 1 because 0 has already returned as ASCII.
  for (int b = 1; b < 256; ++b)
    if (pc::kCp437ToUnicode[b] == cp) return b;
  return -1;
}

Utf8Result cp437_from_utf8(std::string_view utf8, std::string& out, std::size_t& column) {
  out.clear();
  std::size_t pos = 0;
  column = 0;
  while (pos < utf8.size()) {
    // Counted before decoding, so a failure names its own character; after success it is the
    // character count, 0 for empty text.
    ++column;
    char32_t cp = 0;
    if (!next_char(utf8, pos, cp)) return Utf8Result::kNotUtf8;
    const int b = cp437_byte(cp);
    // On failure out keeps the characters converted so far.
    if (b < 0) return Utf8Result::kNoCp437Form;
    out.push_back(static_cast<char>(b));
  }
  return Utf8Result::kOk;
}

std::string utf8_from_cp437(std::string_view bytes) {
  std::string s;
  s.reserve(bytes.size());
  char buf[4];
  for (char ch : bytes) {
    if (ch == '\0') {
      s.push_back('\0');
    } else {
      // buf has no terminator; the returned length bounds the append.
      s.append(buf, pc::cp437_utf8(static_cast<std::uint8_t>(ch), buf));
    }
  }
  return s;
}

std::string utf8_text_from_cp437(std::string_view bytes) {
  std::string s;
  s.reserve(bytes.size());
  char buf[4];
  for (char ch : bytes) {
    const auto b = static_cast<std::uint8_t>(ch);
    if ((b < 0x20 && b != '\n') || b == 0x7F) {
      s.push_back(ch);
    } else {
      s.append(buf, pc::cp437_utf8(b, buf));
    }
  }
  return s;
}

std::string utf8_character_at(std::string_view utf8, std::size_t column) {
  std::size_t pos = 0;
  char32_t cp = 0;
  for (std::size_t c = 1; pos < utf8.size(); ++c) {
    const std::size_t start = pos;
    if (!next_char(utf8, pos, cp)) return "a byte that is not UTF-8";
    if (c == column) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
      return "'" + std::string(utf8.substr(start, pos - start)) + "' (" + code + ")";
    }
  }
  // Reached when column is 0 or past the end.
  return "a character";
}

}  // namespace host
