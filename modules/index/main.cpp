// INDEX [<filespec>] [,<line>]: the order of a whole run.
#include <cstdio>

#include "modules/index/index.h"
#include "runtime/module.h"
#include "runtime/specs.h"
#include "screenlib/case_text.h"

namespace idx {

INDEX_STATE ix{};
Files* files = nullptr;
Files* current = nullptr;

namespace {

// The builds of the libraries this module links.
rt::ModuleSettings index_settings() {
  rt::ModuleSettings s;
  s.display_off = rt::DisplayOff::kIgnored;
  return s;
}

// The whole module: 0 without the host argument (after the refusal), -1
// after the help or a failure in the arguments or the allocation (shown), 1
// otherwise.
std::int16_t index_main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("Use this program as a MELTA 77K module only!\n", stdout);
    return 0;
  }
  rt::module_start(argv[1], index_settings());
  if (rt::specs_load(static_cast<std::uint16_t>(rt::current_line())) < 0) return -1;
  sl::specs_to_upper(rt::spec_count);
  if (index_arguments() < 0) return -1;
  ix.filecount = files_count(ix.filespec);
  if (ix.filecount > 0 && files_alloc(ix.filecount) < 0) return -1;
  files_scan(ix.filespec, ix.filecount);
  files_sort(ix.filecount);
  index_write(ix.filecount);
  files_free();
  return 1;
}

}  // namespace
}  // namespace idx

int main(int argc, char** argv) { return idx::index_main(argc, argv); }
