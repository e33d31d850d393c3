// The STATUS display: the data set's counts and, by #MASK, how many
// variables carry each activation letter.
#include <cstdio>
#include <cstring>

#include "modules/momentl/momentl.h"
#include "modules/momentl/state.h"
#include "runtime/line_text.h"
#include "runtime/report_line.h"
#include "runtime/results.h"
#include "runtime/specs.h"

namespace momentl {

void data_status_show() {
  const char* results_name = rt::results_file_name_text();
  rt::results_file_open(results_name);
  const da::DATA_SET& d = mo.data_set;
  rt::LineText line = "";
  rt::line_appendf(line, "#var=%d #act=%d #obs=%ld", d.variable_count, d.active_count,
                   static_cast<long>(d.observation_count));
  rt::report_line_write(line);
  if (const char* given = rt::spec_value("#MASK", nullptr)) {
    rt::LineText mask;
    std::snprintf(mask, sizeof mask, "%s", given);
    line[0] = 0;
    for (const char* c = mask; *c; ++c) {
      int count = 0;
      for (std::int16_t v = 0; v < d.variable_count; ++v)
        if (type_char(v, da::TYPE_ACTIVATION) == *c) ++count;
      char item[32];
      std::snprintf(item, sizeof item, "#%c=%d ", *c, count);
      // A long mask ends the line at the last whole item that fits.
      if (std::strlen(line) + std::strlen(item) > rt::kLineSize - 1) break;
      rt::line_appendf(line, "%s", item);
    }
    rt::report_line_write(line);
  }
  rt::results_file_close(results_name);
}

}  // namespace momentl
