// Numbers typed by users, read with the rules of the DOS C run time's atol,
// atoi and atof: leading blanks, an optional sign, decimal digits, reading
// stops at the first character that does not fit. A text without digits
// reads as 0. Integers saturate instead of overflowing; "inf", "nan" and
// hexadecimal forms are not numbers.
#pragma once

#include <cstdint>
#include <string_view>

namespace pc {

// Leading decimal integer, saturated to 32 bits.
std::int32_t dos_atol(std::string_view text);
// Leading decimal integer, saturated to 16 bits.
std::int16_t dos_atoi(std::string_view text);
// Leading decimal floating-point number (digits, '.', an exponent); 0 when
// there is none. Magnitudes beyond the double range give +-HUGE_VAL.
double dos_atof(std::string_view text);
// Parses a whole text as an unsigned decimal number of at most 32 bits; false
// for anything else (empty, a sign, a non-digit, overflow).
bool parse_u32(std::string_view text, std::uint32_t& out);

// The value of a hexadecimal digit (0-9, A-F, a-f), or -1 for any other
// character: for the far addresses and escaped bytes the programs read.
constexpr int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace pc
