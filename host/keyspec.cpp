#include "host/keyspec.h"

#include "platform/keyboard.h"
#include "platform/numconv.h"

namespace host {
namespace {

struct NamedKey {
  std::string_view name;
  std::uint16_t word;
};

constexpr NamedKey kNamed[] = {
    {"ENTER", pc::key_word(13, pc::scan::kEnter)},  {"ESC", pc::key_word(27, pc::scan::kEsc)},
    {"SPACE", pc::key_word(' ', pc::scan::kSpace)}, {"TAB", pc::key_word(9, pc::scan::kTab)},
    {"BS", pc::key_word(8, pc::scan::kBackspace)},  {"UP", pc::key_word(0, pc::scan::kUp)},
    {"DOWN", pc::key_word(0, pc::scan::kDown)},     {"LEFT", pc::key_word(0, pc::scan::kLeft)},
    {"RIGHT", pc::key_word(0, pc::scan::kRight)},   {"HOME", pc::key_word(0, pc::scan::kHome)},
    {"END", pc::key_word(0, pc::scan::kEnd)},       {"PGUP", pc::key_word(0, pc::scan::kPgUp)},
    {"PGDN", pc::key_word(0, pc::scan::kPgDn)},     {"INS", pc::key_word(0, pc::scan::kIns)},
    {"DEL", pc::key_word(0, pc::scan::kDel)},
};

// The word of a plain character typed in the notation.
std::uint16_t plain_key(unsigned char c) {
  if (c == ' ') return pc::key_word(' ', pc::scan::kSpace);
  if (c == '\n' || c == '\r') return pc::key_word(13, pc::scan::kEnter);
  return pc::key_word(c, 0);
}

bool named_key(std::string_view name, std::uint16_t& word) {
  for (const NamedKey& k : kNamed) {
    if (k.name == name) {
      word = k.word;
      return true;
    }
  }
  if (name.size() >= 2 && name[0] == 'F') {
    std::uint32_t n = 0;
    if (pc::parse_u32(name.substr(1), n) && n >= 1 && n <= 10) {
      word = pc::key_word(0, static_cast<std::uint8_t>(pc::scan::kF1 + n - 1));
      return true;
    }
  }
  if (name.size() > 5 && name.substr(0, 5) == "CODE ") {
    std::uint32_t n = 0;
    if (pc::parse_u32(name.substr(5), n) && n <= 255) {
      word = pc::key_word(static_cast<std::uint8_t>(n), 0);
      return true;
    }
  }
  return false;
}

}  // namespace

bool keys_parse(std::string_view text, std::vector<std::uint16_t>& out, std::string& err) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '{') {
      out.push_back(plain_key(static_cast<unsigned char>(text[i])));
      continue;
    }
    std::size_t close = text.find('}', i + 1);
    if (close == std::string_view::npos) {
      err = "unclosed '{' in the key text";
      return false;
    }
    std::string_view name = text.substr(i + 1, close - i - 1);
    std::uint16_t word = 0;
    if (!named_key(name, word)) {
      err = "unknown key {" + std::string(name) + "}";
      return false;
    }
    out.push_back(word);
    i = close;
  }
  return true;
}

}  // namespace host
