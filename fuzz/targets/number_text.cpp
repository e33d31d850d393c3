// Number text: the input is a double (8 bytes, little-endian), a field
// width (2 bytes) and a mask (the rest, up to a NUL): a picture, a '%'
// format from user text, or empty.
//
// Oracles: every text ends within the kNumberTextSize bytes the callers
// give; a picture that reports success fits its width; a fitted number that
// reports success fits the field unless it fell back to "%g".
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/harness.h"
#include "runtime/number_text.h"

namespace {

constexpr std::size_t kHeader = 10;

std::string number_input(double x, std::int16_t width, const std::string& mask) {
  std::string s(reinterpret_cast<const char*>(&x), sizeof x);
  s.append(reinterpret_cast<const char*>(&width), sizeof width);
  return s + mask;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeader) return 0;
  double x;
  std::int16_t width;
  std::memcpy(&x, data, sizeof x);
  std::memcpy(&width, data + 8, sizeof width);
  const std::string mask(reinterpret_cast<const char*>(data) + kHeader,
                         strnlen(reinterpret_cast<const char*>(data) + kHeader, size - kHeader));
  const bool picture = !mask.empty() && mask[0] != '%';
  {
    fz::GuardedBuffer out(rt::kNumberTextSize);
    const int r = rt::number_format(x, mask.c_str(), out.data());
    FUZZ_CHECK(out.holds_text() && (r == 1 || r == -1));
    if (picture && r == 1) FUZZ_CHECK(std::strlen(out.data()) <= mask.size());
  }
  {
    fz::GuardedBuffer out(rt::kNumberTextSize);
    rt::number_format_tiny_zero(x, mask.c_str(), out.data());
    FUZZ_CHECK(out.holds_text());
  }
  {
    fz::GuardedBuffer out(rt::kNumberTextSize);
    const int r = rt::number_fit_width(x, width, out.data());
    FUZZ_CHECK(out.holds_text());
    // The integer digits and a sign fit: the picture path was taken.
    const bool fits = x == 0 || !std::isfinite(x) || std::trunc(std::log10(std::fabs(x))) + 2 <= width;
    if (r == 1 && fits && width >= 2) FUZZ_CHECK(std::strlen(out.data()) <= static_cast<std::size_t>(width));
  }
  return 0;
}

std::vector<std::string> fuzz_seeds() {
  return {
      number_input(123.456, 8, "####.###"),
      number_input(1234.5, 3, "##.#"),
      number_input(-0.25, 5, ""),
      number_input(1e-20, 1, ""),
      number_input(9.96, 3, "%8.3f"),
      number_input(1e306, 254, "%% %-+#012.5e %%"),
      number_input(-1e306, 300, std::string(255, '#')),
      number_input(0, 0, "%g%g"),
  };
}
