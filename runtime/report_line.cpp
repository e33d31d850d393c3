/*
 * Passes report lines on with a shared line number, which advances unless it is 0.
 */
#include "runtime/report_line.h"

#include "runtime/results.h"

namespace rt {

std::uint16_t report_next_line = 0;

void report_line_write(const char* text) {
  results_line_write(text, results_file_name_text(), report_next_line);
  if (report_next_line != 0) ++report_next_line;
}

}  // namespace rt
