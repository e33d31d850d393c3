#include "screenlib/case_text.h"

#include "platform/ascii.h"
#include "runtime/module.h"
#include "runtime/specs.h"

namespace sl {
namespace {

// Code page 437 letters with their upper-case partner.
constexpr unsigned char kLowerCp437[] = {134, 132, 148};  // å ä ö
constexpr unsigned char kUpperCp437[] = {143, 142, 153};  // Å Ä Ö

}  // namespace

// Returns 1; the text is upper-cased in place.
int text_to_upper(char* text) {
  if (!text) return 1;
  for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p; ++p) {
    *p = static_cast<unsigned char>(pc::ascii_upper(static_cast<char>(*p)));
    for (int i = 0; i < 3; ++i) {
      if (*p == kLowerCp437[i]) *p = kUpperCp437[i];
    }
  }
  return 1;
}

// Returns 1; the text is lower-cased in place.
int text_to_lower(char* text) {
  if (!text) return 1;
  for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p; ++p) {
    *p = static_cast<unsigned char>(pc::ascii_lower(static_cast<char>(*p)));
    for (int i = 0; i < 3; ++i) {
      if (*p == kUpperCp437[i]) *p = kLowerCp437[i];
    }
  }
  return 1;
}

// No result; shows nothing. Only collected items are touched.
void specs_to_upper(std::int16_t count) {
  if (count > rt::spec_count) count = rt::spec_count;
  for (std::int16_t i = 0; i < count; ++i) {
    if (rt::spec_names) text_to_upper(rt::spec_names[i]);
    if (rt::spec_values) text_to_upper(rt::spec_values[i]);
  }
}

// Returns false after the failure has been shown.
bool specs_load_upper() {
  if (rt::specs_load(static_cast<std::uint16_t>(rt::current_line())) < 0) return false;
  specs_to_upper(rt::spec_count);
  return true;
}

}  // namespace sl
