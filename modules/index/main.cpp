// INDEX [<filespec>] [,<line>]: the order of a whole run.
#include <cstdio>

#include "modules/index/index.h"
#include "runtime/module.h"
#include "runtime/specs.h"
#include "screenlib/case_text.h"

namespace idx {

INDEX_STATE ix{};

namespace {

// An output file that cannot be written ends INDEX as its other errors do.
constexpr rt::ModuleSettings kSettings{.display_off = rt::DisplayOff::kIgnored, .error_exit_code = -1};

// The whole module: 0 without the host argument (after the refusal), -1
// after the help or a failure in the arguments or the allocation (shown), 1
// otherwise.
std::int16_t index_main(int argc, char** argv) {
  if (!rt::module_begin(argc, argv, rt::kRefusalUseOnly, kSettings)) return 0;
  if (!sl::specs_load_upper()) return -1;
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
