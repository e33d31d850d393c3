/*
 * Passes each result line on together with a shared line counter that advances only once nonzero.
 */
#include "modules/momentl/report_line.h"

#include "runtime/results.h"

namespace stats {

std::uint16_t report_next_line = 0;

void report_line_write(const char* text) {
  rt::results_line_write(text, rt::results_file_name_text(), report_next_line);
  if (report_next_line != 0) ++report_next_line;
}

}  // namespace stats
