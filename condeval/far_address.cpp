/*
 * Turns a nine-character SSSS:OOOO text into a far pointer, checking its length and colon before
 * reading digits; on failure the output keeps its former value.
 */
#include "condeval/far_address.h"

#include "platform/numconv.h"

namespace condeval {
namespace {

// The four digits from text[at] as a 16-bit number, or -1.
long hex4(std::string_view text, std::size_t at) {
  long v = 0;
  for (std::size_t i = at; i < at + 4; ++i) {
    const int d = pc::hex_digit_value(text[i]);
    if (d < 0) return -1;
    // Four digits reach at most 0xFFFF, so -1 stays free for a bad digit.
    v = v * 16 + d;
  }
  return v;
}

}  // namespace

bool far_address_parse(std::string_view text, pc::FarPtr& out) {
  if (text.size() != 9 || text[4] != ':') return false;
  const long seg = hex4(text, 0), off = hex4(text, 5);
  if (seg < 0 || off < 0) return false;
  out = pc::far_ptr(static_cast<std::uint16_t>(seg), static_cast<std::uint16_t>(off));
  return true;
}

}  // namespace condeval
