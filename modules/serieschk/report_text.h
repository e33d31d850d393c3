// Number texts and lines of the SERIESCHK report.
#pragma once

#include <cstdint>

#include "runtime/number_text.h"

namespace serieschk {

// A number of the report in a field of the given width with its leading
// blanks dropped, as a text kept in the record.
struct NumberText {
  char text[rt::kNumberTextSize];
};

// Formats x with number_fit_width into a field of the given width and
// copies it without its leading blanks into text (rt::kNumberTextSize
// bytes). Returns 1.
int number_to_text_trimmed(double x, std::int16_t width, char* text);
// number_to_text_trimmed at the given width, as a record.
NumberText trimmed(double x, std::int16_t width);
// number_to_text_trimmed at the host's accuracy, as a record.
NumberText trimmed(double x);
// number_fit_width at the host's accuracy (leading blanks kept).
NumberText fitted(double x);
// number_format with an empty mask.
NumberText full(double x);

// Formats one report line (bounded to rt::kLineSize - 1 characters) and
// writes it through the result-line routine.
void report_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// (count - expected)^2 / expected, or 0 when the expectation is not above
// 0 (no observation was expected there, so it adds nothing).
double chi2_term(double count, double expected);
// The P-value of a chi-square statistic: 1 - chi2_distribution(chi2, df).
double chi2_p_value(double chi2, double df);

}  // namespace serieschk
