// MOMENTL's report: a header line for the data set, then a block of lines
// for every active variable (counts, extremes, moments, moment means, the
// lag-1 line, entropy, fractiles and frequency tables).
#pragma once

#include <cstdint>

namespace momentl {

// Writes the whole report through the result-line routine, opening the
// results file before the first line and closing it after the last. A
// results file that cannot be opened has been reported; the lines then reach
// the edit field and the screen only.
void momentl_report();
// Puts the text for a scale letter into out (64 bytes; empty for a blank).
// Returns out.
char* scale_type_text(char letter, char* out);
// Writes the moment-mean lines of active position i (none without MEANS).
void moment_means_report(std::int16_t i);
// Writes the lag-1 line of position i when there is one. Returns -1 after a
// "changing linearly" line (the block ends there), else 1.
int lag1_autocorr_report(std::int16_t i);
// The report's number text of x in a field of accuracy + 2 characters, its
// trailing zeros (and a '.' left last) turned into blanks so that it keeps
// its width. A number that is not finite is written "%g"-style ("inf",
// "-inf", "nan"). out: rt::kNumberTextSize bytes. Returns out.
char* number_format_trimmed(double x, char* out);
// The text from its first character that is not a blank.
char* blanks_skip(char* text);
// Removes the trailing blanks of text (never its first character). Returns
// text.
char* blanks_trim(char* text);

}  // namespace momentl
