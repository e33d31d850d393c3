// ASCII case of names, words and keys. Only a-z and A-Z change; the bytes
// 128-255 (CP437 letters among them) are left as they are, as DOS does.
#pragma once

#include <cstddef>
#include <string_view>

namespace pc {

constexpr char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Upper-cases the NUL-terminated text in place; returns it.
inline char* ascii_upper(char* text) {
  for (char* p = text; *p; ++p) *p = ascii_upper(*p);
  return text;
}
// Upper-cases n bytes in place.
inline void ascii_upper(char* bytes, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) bytes[i] = ascii_upper(bytes[i]);
}

// True when a and b are equal but for ASCII case.
constexpr bool ascii_iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
  return true;
}

}  // namespace pc
