// CHPATH <path>: changes the data path and, with it, the current drive and
// directory, so that both name the same directory.
#include <cstdio>
#include <cstring>

#include "modules/chpath/chpath.h"
#include "runtime/module.h"
#include "runtime/specs.h"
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
  if (argc < 2) {
    std::fputs("Use this program as a MELTA 77K module only!\n", stdout);
    return 0;
  }
  rt::module_start(argv[1], chpath_settings());
  if (rt::specs_load(static_cast<std::uint16_t>(rt::current_line())) < 0) return -1;
  sl::specs_to_upper(rt::spec_count);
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
