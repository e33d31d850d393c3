// DATE: the entry, the choice among help, date display and data-set mode,
// and the test whether the parameter looks like a date.
#include <cstdio>
#include <cstring>

#include "modules/date/date.h"
#include "runtime/module.h"
#include "runtime/specs.h"

namespace date {

namespace {

// 1 when every character is a digit, '.', '+' or '-'.
int word_is_date_like(const char* word) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(word); *p; ++p) {
    if (!((*p >= '0' && *p <= '9') || *p == '.' || *p == '+' || *p == '-')) return 0;
  }
  return 1;
}

}  // namespace

int date_check_parameter() {
  if (rt::command_word_count < 2) {
    std::snprintf(dt.date_echo, sizeof dt.date_echo, "%s", "DATE");
    return 1;
  }
  if (!word_is_date_like(rt::command_words[1])) return -1;
  std::snprintf(dt.date_echo, sizeof dt.date_echo, "DATE %s", rt::command_words[1]);
  return 1;
}

int date_choose_mode() {
  if (rt::command_word_count >= 2 && rt::command_words[1][0] == '?') {
    date_help();
    return -1;
  }
  return date_check_parameter() == 1 ? 1 : 2;
}

int date_main(int argc, char** argv) {
  if (!rt::module_begin(argc, argv, rt::kRefusalUseOnly, rt::kDisplayOffIgnored)) return 0;
  if (rt::specs_load(static_cast<std::uint16_t>(rt::current_line())) < 0) return -1;
  switch (date_choose_mode()) {
    case 1: return date_show();
    case 2: return date_dataset_mode(rt::command_words[1]);
    default: return 0;
  }
}

}  // namespace date

int main(int argc, char** argv) { return date::date_main(argc, argv); }
