#include "host/colours.h"

#include <cstring>
#include <string_view>

namespace host {
namespace {

// The shadow characters that take the next free colours, in this order.
constexpr std::string_view kColoured =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz!\"$%&'()*+,-./:;<=>?@[\\]^_`{|}~";

// A colour a cell can be read in: foreground and background differ.
constexpr bool visible(int attr) { return (attr & 0x0F) != ((attr >> 4) & 0x07); }

}  // namespace

void default_shadow_attributes(std::uint8_t table[256]) {
  std::memset(table, 0x07, 256);
  bool taken[256] = {};
  taken[0x07] = true;
  const std::uint8_t digits[10] = {0x70, 0x0F, 0x0A, 0x0B, 0x0E, 0x0D, 0x02, 0x0C, 0x4F, 0x09};
  for (int d = 0; d < 10; ++d) {
    table['0' + d] = digits[d];
    taken[digits[d]] = true;
  }
  // Coloured backgrounds from blue on, without blink.
  int attr = 0x10;
  for (char c : kColoured) {
    while (taken[attr] || !visible(attr)) ++attr;
    table[static_cast<unsigned char>(c)] = static_cast<std::uint8_t>(attr);
    taken[attr] = true;
  }
}

char shadow_of_attribute(const std::uint8_t table[256], std::uint8_t attr) {
  if (table[' '] == attr) return ' ';
  for (int c = '!'; c <= '~'; ++c)
    if (c != kNoShadowMark && table[c] == attr) return static_cast<char>(c);
  return kNoShadowMark;
}

}  // namespace host
