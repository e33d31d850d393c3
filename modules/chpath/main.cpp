// CHPATH <path>: changes the data path and, with it, the current drive and
// directory, so that both name the same directory.
#include <cstring>

#include "modules/chpath/chpath.h"
#include "runtime/module.h"
#include "screenlib/case_text.h"

namespace chpath {

namespace {

// The builds of the libraries this module links.
rt::ModuleSettings chpath_settings() {
  rt::ModuleSettings s;
  s.display_off = rt::DisplayOff::kIgnored;
  return s;
}

// The whole module: 0 without the host argument (after the refusal), 1
// after a change, -1 after the help or an error (already shown).
std::int16_t chpath_main(int argc, char** argv) {
  if (!rt::module_begin(argc, argv, rt::kRefusalUseOnly, chpath_settings())) return 0;
  if (!sl::specs_load_upper()) return -1;
  if (chpath_help_check() < 0) return -1;
  return chpath_change() < 0 ? -1 : 1;
}

}  // namespace

std::int16_t chpath_help_check() {
  if (rt::command_word_count > 1 && std::strcmp(rt::command_words[1], "?") == 0) {
    chpath_help();
    return -1;
  }
  return 1;
}

}  // namespace chpath

int main(int argc, char** argv) { return chpath::chpath_main(argc, argv); }
