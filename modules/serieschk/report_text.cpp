// Number texts and lines of the SERIESCHK report.
#include "modules/serieschk/report_text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "modules/serieschk/distribution.h"
#include "runtime/line_text.h"
#include "runtime/module.h"
#include "runtime/report_line.h"

namespace serieschk {

int number_to_text_trimmed(double x, std::int16_t width, char* text) {
  char field[rt::kNumberTextSize];
  rt::number_fit_width(x, width, field);
  const char* p = field;
  while (*p == ' ') ++p;
  // The added 1 moves the terminating zero along with the text.
  std::memmove(text, p, std::strlen(p) + 1);
  return 1;
}

// The text is returned by value, so several calls within one report_printf each keep their own
// until the line is written.
NumberText trimmed(double x, std::int16_t width) {
  NumberText t;
  number_to_text_trimmed(x, width, t.text);
  return t;
}

NumberText trimmed(double x) { return trimmed(x, rt::host.accuracy); }

NumberText fitted(double x) {
  NumberText t;
  rt::number_fit_width(x, rt::host.accuracy, t.text);
  return t;
}

NumberText full(double x) {
  NumberText t;
  rt::number_format(x, "", t.text);
  return t;
}

void report_printf(const char* format, ...) {
  rt::LineText line;
  std::va_list ap;
  va_start(ap, format);
  // A longer line is cut to the buffer and still terminated.
  std::vsnprintf(line, sizeof line, format, ap);
  va_end(ap);
  rt::report_line_write(line);
}

double chi2_term(double count, double expected) {
  // The negated test also catches a NaN expectation, which a plain comparison with 0 would let
  // through.
  if (!(expected > 0)) return 0;
  const double d = count - expected;
  return d * d / expected;
}

// This is the upper tail, so a large chi2 gives a P near 0.
double chi2_p_value(double chi2, double df) { return 1 - chi2_distribution(chi2, df, 1e-15); }

}  // namespace serieschk
