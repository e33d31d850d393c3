// SEARCH <character string>: the start of the module.
#include <cstdio>

#include "modules/search/search.h"
#include "runtime/module.h"
#include "runtime/specs.h"
#include "screenlib/case_text.h"

namespace search {

// Gives 0 when module_begin declines to go on, -1 when a later step fails and 1 on completion.
std::int16_t search_main(int argc, char** argv) {
  if (!rt::module_begin(argc, argv, rt::kRefusalUseOnly, rt::kDisplayOffIgnored)) return 0;
  if (!sl::specs_load_upper()) return -1;
  if (search_string_get() < 0) return -1;
  if (search_run() < 0) return -1;
  return 1;
}

}  // namespace search

// An exit status keeps 8 bits, so -1 reaches the shell as 255.
int main(int argc, char** argv) { return search::search_main(argc, argv); }
