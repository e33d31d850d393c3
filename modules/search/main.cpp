// SEARCH <character string>: the start of the module.
#include <cstdio>

#include "modules/search/search.h"
#include "runtime/module.h"
#include "runtime/specs.h"
#include "screenlib/case_text.h"

namespace search {
namespace {

// The builds of the libraries this module links: scrolling and clearing do
// not read the display-off flag.
rt::ModuleSettings search_settings() {
  rt::ModuleSettings s;
  s.display_off = rt::DisplayOff::kIgnored;
  return s;
}

}  // namespace

// 0 without the host argument, -1 when the search did not run (every
// failure has been shown), else 1.
std::int16_t search_main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("Use this program as a MELTA 77K module only!\n", stdout);
    return 0;
  }
  rt::module_start(argv[1], search_settings());
  if (rt::specs_load(static_cast<std::uint16_t>(rt::current_line())) < 0) return -1;
  sl::specs_to_upper(rt::spec_count);
  if (search_string_get() < 0) return -1;
  if (search_run() < 0) return -1;
  return 1;
}

}  // namespace search

int main(int argc, char** argv) { return search::search_main(argc, argv); }
