// Number text: a double written by a mask (empty: full
// precision; beginning with '%': one floating-point conversion; else a
// picture of '#' and '.') or into a field width with as many decimals as fit.
#pragma once

#include <cstdint>

namespace rt {

// Size of the output buffer every caller must provide: the text and its NUL
// never take more, whatever the number (1e306, a NaN, an infinity) and the
// mask. 256 holds a picture as wide as any field of an edit line (at most 254
// text columns) and the widest text of an empty mask or a "%g" fallback.
constexpr int kNumberTextSize = 256;

// Formats x by the mask into out (kNumberTextSize bytes), always
// NUL-terminated. Returns 1, or -1 when the mask failed:
// - empty (or null) mask: "%.14g", or for 1e-14 <= |x| < 1 "%.14f" without
//   its trailing zeros (and without the '.' when no digit is left); 1.
// - a mask beginning with '%' comes from user text and is never used as a
//   printf format: it is accepted only as literal text ("%%" for a '%')
//   around exactly one conversion '%' [flags -+ #0] [width] [.precision]
//   with one of e E f g G (width and precision of at most 3 digits each);
//   the text is that conversion of x within the literal text, cut to
//   kNumberTextSize - 1 characters; 1. Any other '%' mask gives the empty
//   text and -1.
// - a picture of length w with d characters after its first '.': "%*.*f" of
//   x with width w and d decimals. -1 when that text is longer than w (the
//   picture is too narrow; the text is in out all the same) or longer than
//   kNumberTextSize - 1 (it is cut there), else 1.
int number_format(double x, const char* mask, char* out);
// Formats x into a field of `width` characters with as many decimals as fit
// (a picture of that width), or by "%g" when the integer digits and a sign do
// not fit; a zero always takes the picture (at least two characters). A NaN
// or an infinity takes the picture of two integer places. Returns the result
// of the number_format call it makes. out: kNumberTextSize bytes.
int number_fit_width(double x, std::int16_t width, char* out);
// number_format with x taken as 0 when |x| < 1e-15. Called by no module.
int number_format_tiny_zero(double x, const char* mask, char* out);

}  // namespace rt
