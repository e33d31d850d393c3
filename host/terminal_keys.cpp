#include "host/terminal_keys.h"

#include <term.h>

#include <algorithm>

#include "platform/ascii.h"
#include "platform/cp437.h"
#include "platform/keyboard.h"

namespace host {
namespace {

// The named keys in the order of pc::kNamedKeyScans.
enum Named : int {
  kUp, kDown, kRight, kLeft, kHome, kEnd, kPgUp, kPgDn, kIns, kDel,
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
  kNoKey = -1,
};
static_assert(sizeof pc::kNamedKeyScans / sizeof pc::kNamedKeyScans[0] == kF12 + 1);

// Returns the key word of a named key with the xterm modifier parameter
// (1 none, +1 shift, +2 alt, +4 ctrl, +8 meta); Alt wins over Ctrl over Shift
// as with the BIOS.
std::uint16_t named_key(int key, int modifier) {
  const pc::NamedKeyScans& s = pc::kNamedKeyScans[key];
  const int bits = modifier > 1 ? modifier - 1 : 0;
  std::uint8_t sc = s.plain;
  if (bits & (2 | 8))
    sc = s.alt;
  else if (bits & 4)
    sc = s.ctrl;
  else if (bits & 1)
    sc = s.shift;
  return pc::key_word(0, sc);
}

// Returns the key word of a plain input byte below 0x80.
std::uint16_t ascii_key(std::uint8_t b) {
  switch (b) {
    case 0x00: return pc::key_word(0, 0x03);  // Ctrl-@, as the BIOS gives it
    case '\r':
    case '\n': return pc::key_word(13, pc::scan::kEnter);
    case 0x1B: return pc::key_word(27, pc::scan::kEsc);
    case 0x7F:
    case 0x08: return pc::key_word(8, pc::scan::kBackspace);
    case '\t': return pc::key_word(9, pc::scan::kTab);
    case ' ': return pc::key_word(32, pc::scan::kSpace);
    default: return pc::key_word(b, 0);
  }
}

// Returns the Alt+letter key word of c, or 0 when c is not a letter.
std::uint16_t alt_letter(char c) {
  const char upper = pc::ascii_upper(c);
  return upper >= 'A' && upper <= 'Z' ? pc::key_word(0, pc::kLetterScans[upper - 'A']) : std::uint16_t{0};
}

// Returns the named key of a final byte shared by CSI and SS3 forms.
int final_key(char f) {
  switch (f) {
    case 'A': return kUp;
    case 'B': return kDown;
    case 'C': return kRight;
    case 'D': return kLeft;
    case 'H': return kHome;
    case 'F': return kEnd;
    case 'P': return kF1;
    case 'Q': return kF2;
    case 'R': return kF3;
    case 'S': return kF4;
    default: return kNoKey;
  }
}

// Returns the named key of CSI n ~.
int tilde_key(int n) {
  switch (n) {
    case 1: case 7: return kHome;
    case 2: return kIns;
    case 3: return kDel;
    case 4: case 8: return kEnd;
    case 5: return kPgUp;
    case 6: return kPgDn;
    case 11: return kF1;
    case 12: return kF2;
    case 13: return kF3;
    case 14: return kF4;
    case 15: return kF5;
    case 17: return kF6;
    case 18: return kF7;
    case 19: return kF8;
    case 20: return kF9;
    case 21: return kF10;
    case 23: return kF11;
    case 24: return kF12;
    default: return kNoKey;
  }
}

// Result of looking at one key's worth of input.
struct Step {
  std::size_t length;  // bytes taken; 0 = incomplete, wait for more
  std::uint16_t key;   // 0 = nothing to report (dropped input)
};

constexpr std::size_t kMaxSeq = 32;

// Parses up to two numeric parameters "a;b" in p; returns false for anything
// else (private markers, more parameters).
bool parse_params(std::string_view p, int& a, int& b) {
  a = 0;
  b = 1;
  int idx = 0;
  int v = 0;
  bool any = false;
  for (char c : p) {
    if (c >= '0' && c <= '9') {
      if (v < 1000) v = v * 10 + (c - '0');
      any = true;
    } else if (c == ';' && idx == 0) {
      a = any ? v : 0;
      idx = 1;
      v = 0;
      any = false;
    } else {
      return false;
    }
  }
  if (idx == 0)
    a = any ? v : 0;
  else
    b = any ? v : 1;
  return true;
}

// Decodes a CSI sequence starting at s[0] == ESC, s[1] == '['.
Step decode_csi(std::string_view s, bool at_end) {
  const std::size_t n = s.size();
  if (n < 3) return {at_end ? n : 0, 0};
  if (s[2] == '[') {  // Linux console F1..F5: ESC [ [ A..E
    if (n < 4) return {at_end ? n : 0, 0};
    const char f = s[3];
    if (f >= 'A' && f <= 'E') return {4, named_key(kF1 + (f - 'A'), 1)};
    return {4, 0};
  }
  std::size_t i = 2;
  while (i < n && static_cast<unsigned char>(s[i]) >= 0x20 && static_cast<unsigned char>(s[i]) <= 0x3F) {
    if (i >= kMaxSeq) return {i, 0};
    ++i;
  }
  if (i == n) return {at_end ? n : 0, 0};
  const unsigned char f = static_cast<unsigned char>(s[i]);
  if (f < 0x40 || f > 0x7E) return {i, 0};  // broken: drop up to the stray byte
  const std::size_t len = i + 1;
  int a = 0, b = 1;
  if (!parse_params(s.substr(2, i - 2), a, b)) return {len, 0};
  if (f == '~') {
    const int k = tilde_key(a);
    return {len, k == kNoKey ? std::uint16_t{0} : named_key(k, b)};
  }
  if (f == 'Z') return {len, pc::key_word(0, pc::scan::kTab)};
  const int k = final_key(static_cast<char>(f));
  if (k == kNoKey) return {len, 0};
  return {len, named_key(k, b)};
}

// Decodes an SS3 sequence starting at s[0] == ESC, s[1] == 'O'.
Step decode_ss3(std::string_view s, bool at_end) {
  const std::size_t n = s.size();
  if (n < 3) {
    if (!at_end) return {0, 0};
    return {2, alt_letter('O')};  // ESC O alone: Alt+O
  }
  std::size_t i = 2;
  int modifier = 0;
  while (i < n && s[i] >= '0' && s[i] <= '9' && i < 4) {  // old xterm: ESC O 5 P
    modifier = modifier * 10 + (s[i] - '0');
    ++i;
  }
  if (i == n) return {at_end ? n : 0, 0};
  const char f = s[i];
  if (f == 'M') return {i + 1, pc::key_word(13, pc::scan::kEnter)};  // keypad Enter
  const int k = final_key(f);
  if (k == kNoKey) return {i + 1, 0};
  return {i + 1, named_key(k, modifier == 0 ? 1 : modifier)};
}

// Returns the CP437 byte whose glyph is code point cp (>= 0x80), or 0.
std::uint8_t cp437_from_unicode(char32_t cp) {
  for (int b = 1; b < 256; ++b)
    if (pc::kCp437ToUnicode[b] == cp) return static_cast<std::uint8_t>(b);
  return 0;
}

// Decodes a UTF-8 character starting with a byte >= 0x80.
Step decode_utf8(std::string_view s, bool at_end) {
  const unsigned char lead = static_cast<unsigned char>(s[0]);
  std::size_t len;
  char32_t cp;
  if (lead >= 0xC2 && lead <= 0xDF) {
    len = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    len = 3;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    len = 4;
    cp = lead & 0x07;
  } else {
    return {1, 0};  // stray continuation or invalid lead byte
  }
  for (std::size_t i = 1; i < len; ++i) {
    if (i >= s.size()) return {at_end ? s.size() : 0, 0};
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if ((c & 0xC0) != 0x80) return {i, 0};  // cut short: drop the lead part
    cp = (cp << 6) | (c & 0x3F);
  }
  const std::uint8_t b = cp >= 0x80 ? cp437_from_unicode(cp) : 0;
  return {len, b ? pc::key_word(b, 0) : std::uint16_t{0}};
}

// Decodes one key's worth of input at the start of s (not empty).
Step decode_one(std::string_view s, bool at_end) {
  const unsigned char b = static_cast<unsigned char>(s[0]);
  if (b >= 0x80) return decode_utf8(s, at_end);
  if (b != 0x1B) return {1, ascii_key(b)};
  if (s.size() < 2) return {at_end ? std::size_t{1} : std::size_t{0}, ascii_key(b)};
  if (s[1] == '[') return decode_csi(s, at_end);
  if (s[1] == 'O') return decode_ss3(s, at_end);
  if (const std::uint16_t k = alt_letter(s[1])) return {2, k};
  return {1, ascii_key(b)};  // Esc, then the next byte on its own
}


std::vector<KeySequence> g_sequences;  // terminfo's, longest first

// Looks the start of s up among the terminal's own sequences: the step of
// the longest that matches, {0, 0} when s is a proper prefix of one and
// more input may complete it, and {kNoMatch} when none applies.
constexpr std::size_t kNoMatch = static_cast<std::size_t>(-1);
Step terminfo_step(std::string_view s, bool at_end) {
  bool prefix = false;
  for (const KeySequence& k : g_sequences) {
    if (s.size() >= k.bytes.size()) {
      if (s.compare(0, k.bytes.size(), k.bytes) == 0) return {k.bytes.size(), k.key};
    } else if (k.bytes.compare(0, s.size(), s) == 0) {
      prefix = true;
    }
  }
  if (prefix && !at_end) return {0, 0};
  return {kNoMatch, 0};
}

}  // namespace

void decode_keys_use(std::vector<KeySequence> sequences) {
  std::erase_if(sequences, [](const KeySequence& k) { return k.bytes.size() < 2 || k.bytes[0] != '\x1b'; });
  std::stable_sort(sequences.begin(), sequences.end(),
                   [](const KeySequence& a, const KeySequence& b) { return a.bytes.size() > b.bytes.size(); });
  g_sequences = std::move(sequences);
}

std::vector<KeySequence> terminfo_key_sequences() {
  struct Cap {
    const char* name;
    int key;       // Named
    int modifier;  // xterm modifier parameter: 1 none, 2 shift, 3 alt, 5 ctrl
  };
  static const Cap kCaps[] = {
      {"kcuu1", kUp, 1},   {"kcud1", kDown, 1}, {"kcuf1", kRight, 1}, {"kcub1", kLeft, 1},
      {"khome", kHome, 1}, {"kend", kEnd, 1},   {"kpp", kPgUp, 1},    {"knp", kPgDn, 1},
      {"kich1", kIns, 1},  {"kdch1", kDel, 1},  {"kf1", kF1, 1},      {"kf2", kF2, 1},
      {"kf3", kF3, 1},     {"kf4", kF4, 1},     {"kf5", kF5, 1},      {"kf6", kF6, 1},
      {"kf7", kF7, 1},     {"kf8", kF8, 1},     {"kf9", kF9, 1},      {"kf10", kF10, 1},
      {"kf11", kF11, 1},   {"kf12", kF12, 1},
      // Extended capabilities of the modified keys (xterm and its kin).
      {"kUP5", kUp, 5},    {"kDN5", kDown, 5},  {"kRIT5", kRight, 5}, {"kLFT5", kLeft, 5},
      {"kHOM5", kHome, 5}, {"kEND5", kEnd, 5},  {"kPRV5", kPgUp, 5},  {"kNXT5", kPgDn, 5},
      {"kUP3", kUp, 3},    {"kDN3", kDown, 3},  {"kRIT3", kRight, 3}, {"kLFT3", kLeft, 3},
      {"kHOM3", kHome, 3}, {"kEND3", kEnd, 3},  {"kDC5", kDel, 5},    {"kIC5", kIns, 5},
  };
  std::vector<KeySequence> out;
  if (!cur_term) return out;
  auto add = [&](const char* cap, std::uint16_t key) {
    const char* s = tigetstr(const_cast<char*>(cap));
    if (s && s != reinterpret_cast<char*>(-1) && *s) out.push_back({s, key});
  };
  for (const Cap& c : kCaps) add(c.name, named_key(c.key, c.modifier));
  add("kcbt", pc::key_word(0, pc::scan::kTab));
  return out;
}

std::size_t decode_keys(std::string_view bytes, std::uint16_t* out, std::size_t max,
                        std::size_t* consumed, bool at_end) {
  std::size_t pos = 0, n = 0;
  while (pos < bytes.size() && n < max) {
    const std::string_view rest = bytes.substr(pos);
    Step st = rest[0] == '\x1b' ? terminfo_step(rest, at_end) : Step{kNoMatch, 0};
    if (st.length == kNoMatch) st = decode_one(rest, at_end);
    if (st.length == 0) break;  // incomplete: wait for more input
    pos += st.length;
    if (st.key != 0) out[n++] = st.key;
  }
  if (consumed) *consumed = pos;
  return n;
}

}  // namespace host
