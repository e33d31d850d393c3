// Results output: a module's report written line by line into
// an edit line below the command, onto the screen and to the end of the
// host's results file.
#pragma once

#include <cstdint>

#include "platform/dos.h"

namespace rt {

// The longest result text handed over: longer texts are cut to it.
constexpr int kResultLineMax = 255;

// The open results file, nullptr when none is open.
extern dos::File* results_file;

// The module's copy of the host's results-file name (host table entry 13),
// read anew at each call; the empty text when the host names none.
const char* results_file_name_text();

// A null or empty name means no file: 1. Otherwise opens the name for
// appending in text mode ("at"): 1, or on failure shows "\nCannot open output
// file/device <name>" (bounded to message_buffer) and "\nPress any key!",
// waits for a key and returns -1. A results file still open is closed first.
int results_file_open(const char* name);
// Closes results_file when the name is not empty and the file is open.
// When what was written could not all be stored, shows "\nWrite error on
// <name>!" and "\nPress any key!", waits for a key and ends the module with
// settings.error_exit_code (a new results file is then not made, and an
// existing one is cut back to the length it had when it was opened).
void results_file_close(const char* name);
// Writes one result line (at most kResultLineMax characters are taken):
// when line is not 0 and at most edit_line_limit (unsigned), columns
// 1 .. text_columns of that edit line become the text, blank-filled (a
// longer text is cut there; the control column stays); then the text
// without its trailing blanks is shown on a new screen row and, when the
// name is not empty and the results file is open, appended to it with a
// new-line. Returns 1. A write to the results file that fails ends the
// module as results_file_close does.
int results_line_write(const char* text, const char* name, std::uint16_t line);

}  // namespace rt
