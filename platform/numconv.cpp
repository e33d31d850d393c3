/*
 * Scans decimal text by hand, so the string_view needs no terminating NUL. The two integer readers
 * share one 64-bit scan and clamp its result to their own width, while the floating-point reader
 * only marks out the valid prefix and leaves its conversion to strtod. The strict parser reports
 * failure instead of clamping.
 */
#include "platform/numconv.h"

#include <cstdlib>
#include <limits>
#include <string>

namespace pc {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Leading integer as 64 bits, saturated far beyond 32 bits.
std::int64_t leading_integer(std::string_view t) {
  std::size_t i = 0;
  while (i < t.size() && is_blank(t[i])) ++i;
  bool neg = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
  std::int64_t v = 0;
  // The cap is tested before multiplying, so v stays below 1.1e13 and cannot overflow; later
  // digits are consumed but no longer change it.
  constexpr std::int64_t kCap = std::int64_t{1} << 40;
  for (; i < t.size() && is_digit(t[i]); ++i) {
    if (v < kCap) v = v * 10 + (t[i] - '0');
  }
  return neg ? -v : v;
}

}  // namespace

std::int32_t dos_atol(std::string_view text) {
  std::int64_t v = leading_integer(text);
  if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

std::int16_t dos_atoi(std::string_view text) {
  std::int64_t v = leading_integer(text);
  if (v > std::numeric_limits<std::int16_t>::max()) return std::numeric_limits<std::int16_t>::max();
  if (v < std::numeric_limits<std::int16_t>::min()) return std::numeric_limits<std::int16_t>::min();
  return static_cast<std::int16_t>(v);
}

double dos_atof(std::string_view t) {
  std::size_t i = 0;
  while (i < t.size() && is_blank(t[i])) ++i;
  std::size_t start = i;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < t.size() && is_digit(t[i])) ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && is_digit(t[i])) ++i, ++digits;
  }
  // Digits on either side of the point count, so ".5" and "5." pass while "-." gives 0.
  if (digits == 0) return 0.0;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
    // The exponent joins the number only when it has a digit: "2e+" reads as 2.
    if (j < t.size() && is_digit(t[j])) {
      while (j < t.size() && is_digit(t[j])) ++j;
      i = j;
    }
  }
  // Only decimal characters reach strtod, so no hexadecimal or inf/nan form.
  std::string number(t.substr(start, i - start));
  return std::strtod(number.c_str(), nullptr);
}

bool parse_u32(std::string_view text, std::uint32_t& out) {
  // Ten digits reach at most 9999999999, which fits 64 bits, so the range test can wait until the
  // end.
  if (text.empty() || text.size() > 10) return false;
  std::uint64_t v = 0;
  for (char c : text) {
    if (!is_digit(c)) return false;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  if (v > std::numeric_limits<std::uint32_t>::max()) return false;
  out = static_cast<std::uint32_t>(v);
  return true;
}

}  // namespace pc
