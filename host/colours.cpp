#include "host/colours.h"

#include <cstring>
#include <string_view>

namespace host {
namespace {

// The shadow characters that take the next free colours, in this order.
constexpr std::string_view kColoured =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz!\"$%&'()*+,-./:;<=>?@[\\]^_`{|}~";

// Colours chosen for the shadow bytes above 127 that SEARCH draws a hit
// with: the line shown bright white on dark grey, the string found black on
// yellow, the mark of a hit beyond the row white on red.
struct Chosen {
  std::uint8_t shadow, attr;
};
constexpr Chosen kChosen[] = {{231, 0x8F}, {234, 0xE0}, {158, 0xCF}};

// A colour a cell can be read in: foreground and background differ (the
// blink bit is drawn as a bright background, so it is part of the
// background's colour).
constexpr bool visible(int attr) { return (attr & 0x0F) != ((attr >> 4) & 0x0F); }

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
  for (const Chosen& c : kChosen) {
    table[c.shadow] = c.attr;
    taken[c.attr] = true;
  }
  // The next free colour from `attr` on: coloured backgrounds from blue on,
  // then black ones; there are 240 visible colours for the 93 printable
  // shadow characters besides the blank and the 128 bytes above 127.
  int attr = 0x10;
  const auto next = [&]() {
    while (taken[attr & 0xFF] || !visible(attr & 0xFF)) ++attr;
    taken[attr & 0xFF] = true;
    return static_cast<std::uint8_t>(attr & 0xFF);
  };
  for (char c : kColoured) table[static_cast<unsigned char>(c)] = next();
  for (int s = 128; s < 256; ++s) {
    bool chosen = false;
    for (const Chosen& c : kChosen) chosen = chosen || c.shadow == s;
    if (!chosen) table[s] = next();
  }
}

std::uint8_t shadow_of_attribute(const std::uint8_t table[256], std::uint8_t attr) {
  if (table[' '] == attr) return ' ';
  for (int c = '!'; c <= '~'; ++c)
    if (c != kNoShadowMark && table[c] == attr) return static_cast<std::uint8_t>(c);
  for (int c = 128; c < 256; ++c)
    if (table[c] == attr) return static_cast<std::uint8_t>(c);
  return kNoShadowMark;
}

}  // namespace host
