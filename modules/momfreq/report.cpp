// The report: a head of four lines and one line per variable, each handed to
// the shared result-line routine.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "modules/momentl/report_line.h"
#include "modules/momfreq/momfreq.h"
#include "runtime/module.h"
#include "runtime/number_text.h"
#include "runtime/results.h"

namespace {

// The longest report line: what one result line can carry.
constexpr std::size_t kLineLimit = rt::kResultLineMax;

// One report line being built; appends that do not fit are cut at the limit.
struct REPORT_TEXT {
  char text[kLineLimit + 1];
  std::size_t length;
};

// Empties the line.
void text_start(REPORT_TEXT& t) {
  t.text[0] = 0;
  t.length = 0;
}

// Appends the formatted text, as much of it as fits within the line limit.
void text_append(REPORT_TEXT& t, const char* format, ...) __attribute__((format(printf, 2, 3)));
void text_append(REPORT_TEXT& t, const char* format, ...) {
  if (t.length >= kLineLimit) return;
  std::va_list ap;
  va_start(ap, format);
  const int n = std::vsnprintf(t.text + t.length, sizeof t.text - t.length, format, ap);
  va_end(ap);
  if (n > 0) t.length = std::min(kLineLimit, t.length + static_cast<std::size_t>(n));
}

// The field shown where a number cannot be: accuracy + 1 blanks and '-'.
void dash_field(char* out) {
  const int blanks = std::clamp(rt::host.accuracy + 1, 0, rt::kNumberTextSize - 2);
  std::memset(out, ' ', static_cast<std::size_t>(blanks));
  out[blanks] = '-';
  out[blanks + 1] = 0;
}

// A number in the field of accuracy + 2 characters; a value that is not a
// finite number gets the dash field.
void number_field(double x, char* out) {
  if (!std::isfinite(x)) {
    dash_field(out);
    return;
  }
  rt::number_fit_width(x, static_cast<std::int16_t>(rt::host.accuracy + 2), out);
}

// Writes the result line of active-list slot i.
void variable_line(int i) {
  const da::DATA_SET* d = &momfreq.data;
  const char* name = d->names[d->active_list[i]];
  const long missing = static_cast<long>(momfreq.observations) - momfreq.counted[i];
  const double sw = momfreq.sw[i];
  REPORT_TEXT t;
  text_start(t);
  if (sw == 0) {
    text_append(t, " %-8.8s         -          -  %6ld", name, missing);
    stats::report_line_write(t.text);
    return;
  }
  char mean[rt::kNumberTextSize];
  char deviation[rt::kNumberTextSize];
  number_field(momfreq.swx[i] / sw, mean);
  if (sw > 1) {
    // Rounding (all values equal) or negative weights can leave a variance
    // below zero; it has no root to show.
    const double variance = (momfreq.swx2[i] - momfreq.swx[i] * momfreq.swx[i] / sw) / (sw - 1);
    if (variance >= 0 && std::isfinite(variance))
      number_field(std::sqrt(variance), deviation);
    else
      dash_field(deviation);
  } else {
    dash_field(deviation);
  }
  text_append(t, " %-8.8s %s  %s  %6ld    ", name, mean, deviation, missing);
  const std::int32_t* counts = momfreq.class_counts + static_cast<std::size_t>(i) * momfreq.class_count;
  for (int l = 0; l < momfreq.class_count; ++l) text_append(t, "%4ld ", static_cast<long>(counts[l]));
  stats::report_line_write(t.text);
}

}  // namespace

void momfreq_report() {
  const da::DATA_SET* d = &momfreq.data;
  rt::results_file_open(rt::results_file_name_text());
  REPORT_TEXT t;
  text_start(t);
  text_append(t, "%s", " Means, std.devs and frequency distributions of variables");
  stats::report_line_write(t.text);
  text_start(t);
  text_append(t, " in %s N=%ld", rt::command_words[1], static_cast<long>(momfreq.observations));
  if (momfreq.weight >= 0) text_append(t, " Weight=%.8s", d->names[momfreq.weight]);
  stats::report_line_write(t.text);
  text_start(t);
  text_append(t, "%s", "                                           Frequencies");
  stats::report_line_write(t.text);
  text_start(t);
  text_append(t, "%s", " Variable     Mean     Std.dev. N(missing)");
  for (int l = 1; l <= momfreq.class_count; ++l) text_append(t, "%4d ", l);
  stats::report_line_write(t.text);
  for (int i = 0; i < d->active_count; ++i)
    if (d->active_list[i] != momfreq.weight) variable_line(i);
  rt::results_file_close(rt::results_file_name_text());
}
