// The shared result-line routine of the statistics modules:
// MOMENTL, MOMFREQ and SERIESCHK write every report line through it; it
// hands the line to results_line_write and moves the next report line down.
//
// Calling order: rt::results_file_open(rt::results_file_name_text()) before
// the first report line, report_line_write once per line, then
// rt::results_file_close(rt::results_file_name_text()) after the last.
#pragma once

#include <cstdint>

namespace rt {

// The edit line that receives the next report line; 0: the report goes only
// to the screen and the results file. Each module sets it before its first
// report line. Used as unsigned.
extern std::uint16_t report_next_line;

// Writes one report line (a NUL-terminated text without a line end, at most
// 255 characters; a longer one is cut) into edit line report_next_line (when
// it is not 0 and within edit_line_limit), onto the screen and, when the host
// names a results file, to the open results file; then report_next_line
// grows by one unless it is 0. An empty text is a valid line.
void report_line_write(const char* text);

}  // namespace rt
