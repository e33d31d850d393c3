// Bounded formatting of the module's texts.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "modules/index/index.h"

namespace idx {

// Returns the number of characters stored, not the number vsnprintf wanted: with cap 8 and an
// 11-character result it returns 7.
std::size_t text_format(char* out, std::size_t cap, const char* format, ...) {
  if (cap == 0) return 0;
  std::va_list ap;
  va_start(ap, format);
  const int n = std::vsnprintf(out, cap, format, ap);
  va_end(ap);
  if (n < 0) {
    out[0] = '\0';
    return 0;
  }
  return static_cast<std::size_t>(n) < cap ? static_cast<std::size_t>(n) : cap - 1;
}

// cap must be at least 1, since cap - 1 would wrap at 0. A buffer without a NUL in its first cap -
// 1 bytes is cut there.
TextEnd text_end(char* out, std::size_t cap) {
  const std::size_t length = strnlen(out, cap - 1);
  out[length] = '\0';
  return {out, cap, length};
}

// Relies on length <= cap - 1, which text_end sets up and each append keeps; otherwise the
// subtraction would wrap. The text must not overlap the buffer, because memcpy copies it.
void text_put(TextEnd& t, std::string_view text) {
  const std::size_t n = std::min(text.size(), t.cap - 1 - t.length);
  std::memcpy(t.out + t.length, text.data(), n);
  t.length += n;
  t.out[t.length] = '\0';
}

namespace {

// Blanks that pad a text of length n to width on the side the width tells.
std::size_t padding(std::size_t n, int width) {
  // The negation is done unsigned, so even the lowest int has a magnitude; -8 gives 8.
  const std::size_t w = width < 0 ? 0u - static_cast<std::size_t>(width) : static_cast<std::size_t>(width);
  return n < w ? w - n : 0;
}

void blanks_put(TextEnd& t, std::size_t count) {
  const std::size_t n = std::min(count, t.cap - 1 - t.length);
  std::memset(t.out + t.length, ' ', n);
  t.length += n;
  t.out[t.length] = '\0';
}

}  // namespace

void text_put_left(TextEnd& t, std::string_view text, int width) {
  text_put(t, text);
  blanks_put(t, padding(text.size(), width));
}

// Digits are filled in from the end of the array, which has room for the 20 digits of a 64-bit
// value. The do loop runs at least once, so 0 is written as "0".
void text_put_number(TextEnd& t, unsigned long value, int width) {
  char digits[24];
  std::size_t at = sizeof digits;
  do {
    digits[--at] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  const std::string_view text(digits + at, sizeof digits - at);
  if (width >= 0) blanks_put(t, padding(text.size(), width));
  text_put(t, text);
  if (width < 0) blanks_put(t, padding(text.size(), width));
}

void text_put_two(TextEnd& t, int value) {
  if (value < 0) text_put(t, "-");
  // Negating as unsigned long avoids the signed overflow that -value would have for the lowest
  // int.
  const unsigned long magnitude = value < 0 ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  if (magnitude < 10) text_put(t, "0");
  text_put_number(t, magnitude, 0);
}

}  // namespace idx
