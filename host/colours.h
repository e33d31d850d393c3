// The host's colour table: the screen attribute of each shadow character.
#pragma once

#include <cstdint>

namespace host {

// The mark a screen dump shows for an attribute that no shadow character
// has; it is the one printable character without a colour of its own.
constexpr char kNoShadowMark = '#';

// The default table: every printable shadow character (blank, digits,
// letters, punctuation but kNoShadowMark) and every shadow byte from 128 to
// 255 has a visible colour of its own (foreground and background differ),
// so that a screen dump names each cell's shadow character; the control
// bytes are plain 07h, as the blank is.
void default_shadow_attributes(std::uint8_t table[256]);
// The shadow byte whose colour an attribute is (a printable character or a
// byte from 128 up), or kNoShadowMark.
std::uint8_t shadow_of_attribute(const std::uint8_t table[256], std::uint8_t attr);

}  // namespace host
