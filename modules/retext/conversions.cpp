// The CONVERSIONS list: found below the command line, read into
// conversion_table and text_store.
#include <cstring>

#include "modules/retext/retext.h"
#include "runtime/edit_field.h"
#include "runtime/line_text.h"
#include "runtime/module.h"
#include "runtime/screen.h"

namespace retext {

namespace {

constexpr const char* kHeader = "CONVERSIONS";
constexpr std::size_t kHeaderLength = 11;

// The first edit line below the command line, and above edit_line_limit,
// whose first word begins with "CONVERSIONS"; 0 when there is none.
std::uint16_t header_find() {
  rt::LineText text;
  char* words[2];
  for (std::int32_t j = rt::current_line() + 1; j < rt::host.edit_line_limit; ++j) {
    rt::edit_line_read(text, static_cast<std::uint16_t>(j));
    if (rt::split_words(text + 1, words, 2) == 0) continue;
    if (std::strncmp(words[0], kHeader, kHeaderLength) == 0) return static_cast<std::uint16_t>(j);
  }
  return 0;
}

// Copies the n bytes at text with a NUL after them to the end of the used
// part of text_store. Returns the copy, or nullptr when it does not fit.
const char* store_text(const char* text, std::size_t n) {
  if (n + 1 > kTextStoreSize - rx.text_used) return nullptr;
  char* copy = rx.text_store + rx.text_used;
  std::memcpy(copy, text, n);
  copy[n] = 0;
  rx.text_used += static_cast<std::uint32_t>(n + 1);
  return copy;
}

// Fills the T entry e from the unsplit text of edit line `line` (control
// column first): <text1> between the first two limiters from the second
// text column on, <text2> between the third and the fourth. Returns 1, or
// -1 after its message.
int text_entry(const char* text, std::uint16_t line, RETEXT_CONVERSION* e) {
  const char* limit[4];
  const char* p = std::strlen(text) > 2 ? text + 2 : text + std::strlen(text);
  for (const char*& l : limit) {
    l = std::strchr(p, rx.text_limiter);
    if (!l) {
      retext_limit_missing(line);
      return -1;
    }
    p = l + 1;
  }
  e->text1 = store_text(limit[0] + 1, static_cast<std::size_t>(limit[1] - limit[0] - 1));
  e->text2 = e->text1 ? store_text(limit[2] + 1, static_cast<std::size_t>(limit[3] - limit[2] - 1)) : nullptr;
  if (!e->text2) return rt::message_error("\nConversion texts too long on edit line %d!", line);
  return 1;
}

}  // namespace

int split_at_blanks(char* text, char** words, int n) {
  int count = 0;
  char* p = text;
  while (count < n) {
    while (*p == ' ') ++p;
    if (!*p) break;
    words[count++] = p;
    while (*p && *p != ' ') ++p;
    if (!*p) break;
    *p++ = 0;
  }
  return count;
}

std::uint8_t retext_parse_char(const char* word) {
  if (std::strncmp(word, "char(", 5) != 0) return static_cast<std::uint8_t>(word[0]);
  // Counted modulo 256 as it goes: the low 8 bits of any length of digits.
  std::uint8_t value = 0;
  for (const char* p = word + 5; *p >= '0' && *p <= '9'; ++p)
    value = static_cast<std::uint8_t>(value * 10 + (*p - '0'));
  return value;
}

void retext_limit_missing(std::uint16_t line) {
  rt::message_error("\nText limit character `%c' missing on edit line %d!", rx.text_limiter, line);
}

int retext_read_conversions() {
  rx.conversion_count = 0;
  rx.text_used = 0;
  const std::uint16_t header = header_find();
  if (header == 0) return rt::message_error("%s", "\nCONVERSIONS list not found!");
  rt::LineText text;
  rt::LineText split;
  char* words[3];
  for (std::int32_t j = header + 1; j <= rt::host.edit_line_limit; ++j) {
    const std::uint16_t line = static_cast<std::uint16_t>(j);
    rt::edit_line_read(text, line);
    std::memcpy(split, text, sizeof split);
    const int n = split_at_blanks(split + 1, words, 3);
    if (n == 0 || std::strcmp(words[0], "END") == 0) return 1;
    if (rx.conversion_count >= kMaxConversions)
      return rt::message_error("\nMore than %d conversions on edit line %d!", kMaxConversions, line);
    RETEXT_CONVERSION* e = &rx.conversion_table[rx.conversion_count];
    *e = RETEXT_CONVERSION{};
    e->kind = words[0][0];
    if (e->kind == 'T') {
      if (text_entry(text, line, e) < 0) return -1;
    } else {
      // A deletion needs its character, a replacement both of them.
      if (n < (e->kind == 'D' ? 2 : 3)) return rt::message_error("\nConversion incomplete on edit line %d!", line);
      e->char1 = retext_parse_char(words[1]);
      if (e->kind != 'D') e->char2 = retext_parse_char(words[2]);
    }
    ++rx.conversion_count;
  }
  return 1;
}

}  // namespace retext
