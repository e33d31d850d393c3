// CHARTAB: shows the 256 character codes of the text screen, codes 0-127
// and codes 128-255, switched by any key; F8 (EXIT) or '.' ends.

#include "modules/chartab/chartab.h"
#include "runtime/module.h"
#include "screenlib/case_text.h"

namespace chartab {
namespace {

// The older builds of the libraries this module links: host entries 0-57
// (no editor title), the display-off flag not read, and its own wording of
// the specification overflow.
rt::ModuleSettings chartab_settings() {
  rt::ModuleSettings s;
  s.bound_entries = pc::kBindThroughAlarmCount;
  s.display_off = rt::DisplayOff::kIgnored;
  s.too_many_specs = "\nTo many specifications!";
  return s;
}

}  // namespace

std::int16_t chartab_main(int argc, char** argv) {
  if (!rt::module_begin(argc, argv, rt::kRefusalUseOnly, chartab_settings())) return 0;
  if (!sl::specs_load_upper()) return -1;
  chartab_show();
  return 1;
}

}  // namespace chartab

int main(int argc, char** argv) { return chartab::chartab_main(argc, argv); }
