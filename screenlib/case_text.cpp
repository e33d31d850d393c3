#include "screenlib/case_text.h"

#include "platform/ascii.h"
#include "runtime/module.h"
#include "runtime/specs.h"

namespace sl {
namespace {

// Code page 437 letters with their upper-case partner.
constexpr unsigned char kLowerCp437[] = {134, 132, 148};  // å ä ö
constexpr unsigned char kUpperCp437[] = {143, 142, 153};  // Å Ä Ö

// Changes the case of the text in place: each ASCII letter by ascii_case,
// each code page 437 letter of `from` to its partner in `to`.
void case_change(char* text, char (*ascii_case)(char), const unsigned char (&from)[3], const unsigned char (&to)[3]) {
  if (!text) return;
  for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p; ++p) {
    *p = static_cast<unsigned char>(ascii_case(static_cast<char>(*p)));
    for (int i = 0; i < 3; ++i) {
      if (*p == from[i]) *p = to[i];
    }
  }
}

}  // namespace

int text_to_upper(char* text) {
  case_change(text, [](char c) { return pc::ascii_upper(c); }, kLowerCp437, kUpperCp437);
  return 1;
}

int text_to_lower(char* text) {
  case_change(text, [](char c) { return pc::ascii_lower(c); }, kUpperCp437, kLowerCp437);
  return 1;
}

void specs_to_upper(std::int16_t count) {
  rt::spec_texts_change(count, [](char* text) { text_to_upper(text); });
}

bool specs_load_upper() {
  const std::int16_t count = rt::specs_load(static_cast<std::uint16_t>(rt::current_line()));
  if (count < 0) return false;
  specs_to_upper(count);
  return true;
}

}  // namespace sl
