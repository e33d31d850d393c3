#include "runtime/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace rt {
namespace {

constexpr std::size_t kCap = static_cast<std::size_t>(kNumberTextSize);

// The one conversion of a '%' mask, validated: the printf format built from
// it (at most "%" + 5 flags + 3 digits + "." + 3 digits + the letter).
struct Conversion {
  char format[24] = {};
  std::size_t begin = 0;  // position of its '%' in the mask
  std::size_t end = 0;    // position after its letter
};

// Reads a conversion at mask[i] == '%' (not "%%"); false when it is not one
// that is allowed.
bool read_conversion(const char* mask, std::size_t i, Conversion& c) {
  std::size_t j = i + 1;
  std::size_t f = 0;
  c.format[f++] = '%';
  int flags = 0;
  while (mask[j] && std::strchr("-+ #0", mask[j])) {
    if (++flags > 5) return false;
    c.format[f++] = mask[j++];
  }
  int digits = 0;
  while (mask[j] >= '0' && mask[j] <= '9') {
    if (++digits > 3) return false;
    c.format[f++] = mask[j++];
  }
  if (mask[j] == '.') {
    c.format[f++] = mask[j++];
    digits = 0;
    while (mask[j] >= '0' && mask[j] <= '9') {
      if (++digits > 3) return false;
      c.format[f++] = mask[j++];
    }
  }
  if (!mask[j] || !std::strchr("eEfgG", mask[j])) return false;
  c.format[f++] = mask[j++];
  c.format[f] = 0;
  c.begin = i;
  c.end = j;
  return true;
}

// Appends n characters to out (holding len) within the buffer.
void append(char* out, std::size_t& len, const char* s, std::size_t n) {
  if (len + n > kCap - 1) n = kCap - 1 - len;
  std::memcpy(out + len, s, n);
  len += n;
  out[len] = 0;
}

// Literal text of a '%' mask from i to end, "%%" written as '%'.
void append_literal(const char* mask, std::size_t i, std::size_t end, char* out, std::size_t& len) {
  while (i < end) {
    append(out, len, mask + i, 1);
    i += mask[i] == '%' ? 2 : 1;
  }
}

int format_by_conversion(double x, const char* mask, char* out) {
  out[0] = 0;
  Conversion conv;
  bool found = false;
  for (std::size_t i = 0; mask[i]; ++i) {
    if (mask[i] != '%') continue;
    if (mask[i + 1] == '%') {
      ++i;
      continue;
    }
    if (found || !read_conversion(mask, i, conv)) return -1;
    found = true;
    i = conv.end - 1;
  }
  if (!found) return -1;
  char number[kCap];
  // The format is ours: built from the validated pieces only.
  std::snprintf(number, sizeof number, conv.format, x);
  std::size_t len = 0;
  append_literal(mask, 0, conv.begin, out, len);
  append(out, len, number, std::strlen(number));
  append_literal(mask, conv.end, std::strlen(mask), out, len);
  return 1;
}

int format_full_precision(double x, char* out) {
  const double a = std::fabs(x);
  if (a >= 1 || a < 1e-14 || std::isnan(x)) {
    std::snprintf(out, kCap, "%.14g", x);
    return 1;
  }
  std::snprintf(out, kCap, "%.14f", x);
  if (std::strchr(out, '.')) {
    std::size_t n = std::strlen(out);
    while (n > 0 && out[n - 1] == '0') out[--n] = 0;
    if (n > 0 && out[n - 1] == '.') out[--n] = 0;
  }
  return 1;
}

int format_picture(double x, int width, int decimals, char* out) {
  const int n = std::snprintf(out, kCap, "%*.*f", width, decimals, x);
  if (n < 0) {
    out[0] = 0;
    return -1;
  }
  const auto len = static_cast<unsigned>(n);
  return len > static_cast<unsigned>(width) || len > kCap - 1 ? -1 : 1;
}

}  // namespace

int number_format(double x, const char* mask, char* out) {
  if (!mask || !mask[0]) return format_full_precision(x, out);
  if (mask[0] == '%') return format_by_conversion(x, mask, out);
  const std::size_t w = std::strlen(mask);
  const char* point = std::strchr(mask, '.');
  const std::size_t d = point ? w - static_cast<std::size_t>(point - mask) - 1 : 0;
  // A picture longer than the output cannot be held (its text is cut, -1).
  const std::size_t limit = kCap;
  return format_picture(x, static_cast<int>(w < limit ? w : limit), static_cast<int>(d < limit ? d : limit), out);
}

int number_fit_width(double x, std::int16_t width, char* out) {
  int n = 2;
  if (x != 0) {
    // log10 of a NaN or an infinity has no integer part: e is taken as 0.
    if (std::isfinite(x)) {
      const int e = static_cast<int>(std::trunc(std::log10(std::fabs(x))));
      if (e > 0) n = e + 2;
    }
    if (width < n) return number_format(x, "%g", out);
  }
  int w = n;
  int d = 0;
  if (n < width) {
    if (width == n + 1) {
      w = n + 1;
    } else {
      w = width;
      d = width - n - 1;
    }
  }
  // A picture wider than the output cannot be held (its text is cut, -1).
  if (w > kNumberTextSize) {
    w = kNumberTextSize;
    if (d > kNumberTextSize) d = kNumberTextSize;
  }
  return format_picture(x, w, d, out);
}

int number_format_tiny_zero(double x, const char* mask, char* out) {
  if (std::fabs(x) < 1e-15) x = 0;
  return number_format(x, mask, out);
}

}  // namespace rt
