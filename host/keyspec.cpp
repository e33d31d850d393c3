/*
 * Translates key notation into BIOS key words, each an ASCII code and a scan code. keys_parse
 * walks the text once, sending bare characters to plain_key and brace names to named_key, which
 * tries the fixed names, then the named keys and letters with modifiers, then CODE. Names match
 * exactly, so lower case is refused.
 */
#include "host/keyspec.h"

#include "platform/keyboard.h"
#include "platform/numconv.h"

namespace host {
namespace {

struct SimpleKey {
  std::string_view name;
  std::uint16_t word;
};

// These names are compared whole, before a prefix is split off, so S-TAB is found here with ASCII
// 0 and the Tab scan code.
constexpr SimpleKey kSimple[] = {
    {"ENTER", pc::key_word(13, pc::scan::kEnter)}, {"ESC", pc::key_word(27, pc::scan::kEsc)},
    {"SPACE", pc::key_word(' ', pc::scan::kSpace)}, {"TAB", pc::key_word(9, pc::scan::kTab)},
    {"BS", pc::key_word(8, pc::scan::kBackspace)}, {"S-TAB", pc::key_word(0, pc::scan::kTab)},
};

// The word of a plain character typed in the notation.
std::uint16_t plain_key(unsigned char c) {
  if (c == ' ') return pc::key_word(' ', pc::scan::kSpace);
  if (c == '\n' || c == '\r') return pc::key_word(13, pc::scan::kEnter);
  // Other characters carry scan code 0; only their ASCII code tells them apart.
  return pc::key_word(c, 0);
}

// A named key with an optional S-, C- or A- prefix.
bool modified_key(std::string_view name, std::uint16_t& word) {
  char modifier = 0;
  // The length test leaves at least one character after the prefix, so "S-" alone is not taken as
  // a modifier.
  if (name.size() > 2 && name[1] == '-' && (name[0] == 'S' || name[0] == 'C' || name[0] == 'A')) {
    modifier = name[0];
    name.remove_prefix(2);
  }
  for (const pc::NamedKeyScans& k : pc::kNamedKeyScans) {
    if (name != k.name) continue;
    // The modifier picks the scan code, as the ASCII half is 0 for all of these keys.
    const std::uint8_t scan = modifier == 'S' ? k.shift : modifier == 'C' ? k.ctrl : modifier == 'A' ? k.alt : k.plain;
    word = pc::key_word(0, scan);
    return true;
  }
  // Letters need C- or A-; a bare {A} or {S-A} is unknown, as a letter is typed without braces.
  if (modifier && modifier != 'S' && name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') {
    const int letter = name[0] - 'A';
    // {C-C} has letter 2 and so ASCII 3 with the scan code of C; {A-C} has the same scan code with
    // ASCII 0.
    word = modifier == 'C' ? pc::key_word(static_cast<std::uint8_t>(letter + 1), pc::kLetterScans[letter])
                           : pc::key_word(0, pc::kLetterScans[letter]);
    return true;
  }
  return false;
}

bool named_key(std::string_view name, std::uint16_t& word) {
  for (const SimpleKey& k : kSimple) {
    if (k.name == name) {
      word = k.word;
      return true;
    }
  }
  if (modified_key(name, word)) return true;
  if (name.size() > 5 && name.substr(0, 5) == "CODE ") {
    std::uint32_t n = 0;
    // "CODE 123" gives ASCII 123 with scan code 0, while 256 fails the range test and is reported
    // as an unknown key.
    if (pc::parse_u32(name.substr(5), n) && n <= 255) {
      word = pc::key_word(static_cast<std::uint8_t>(n), 0);
      return true;
    }
  }
  return false;
}

}  // namespace

const char* const kKeyNotationHelp =
    "  Plain characters are keys of their own (a newline is ENTER); other keys\n"
    "  are named in braces, in upper case:\n"
    "    {ENTER} {ESC} {SPACE} {TAB} {BS} {S-TAB}\n"
    "    {UP} {DOWN} {LEFT} {RIGHT} {HOME} {END} {PGUP} {PGDN} {INS} {DEL}\n"
    "    {F1} .. {F12}\n"
    "    one of the last two lines with S- (Shift), C- (Ctrl) or A- (Alt):\n"
    "      {S-F1} {C-END} {A-F3} {A-F8} {C-LEFT} ...\n"
    "    {C-A} .. {C-Z} (Ctrl+letter), {A-A} .. {A-Z} (Alt+letter)\n"
    "    {CODE n}  the raw byte n (0-255) as a key's ASCII code\n"
    "  F8 is the modules' EXIT key. Keys without a host key code of their own\n"
    "  ({A-F8}, {A-X}, {F11}, ...) reach a module as a blank, as on the PC.\n";

// Words are appended to out, so what it held stays, and on failure it also keeps the keys read
// before the bad one.
bool keys_parse(std::string_view text, std::vector<std::uint16_t>& out, std::string& err) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '{') {
      out.push_back(plain_key(static_cast<unsigned char>(text[i])));
      continue;
    }
    // The name ends at the first '}', so {} yields an empty name and fails; a '}' outside braces
    // is a plain character.
    std::size_t close = text.find('}', i + 1);
    if (close == std::string_view::npos) {
      err = "unclosed '{' in the key text (write {CODE 123} for a '{' key)";
      return false;
    }
    std::string_view name = text.substr(i + 1, close - i - 1);
    std::uint16_t word = 0;
    if (!named_key(name, word)) {
      err = "unknown key {" + std::string(name) + "} (melta --help lists the key names)";
      return false;
    }
    out.push_back(word);
    // The loop's increment then steps past the closing brace.
    i = close;
  }
  return true;
}

}  // namespace host
