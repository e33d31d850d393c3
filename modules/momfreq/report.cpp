// The report: a head of four lines and one line per variable, each handed to
// the shared result-line routine.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "modules/momfreq/momfreq.h"
#include "runtime/line_text.h"
#include "runtime/module.h"
#include "runtime/number_text.h"
#include "runtime/report_line.h"
#include "runtime/results.h"

namespace momfreq {
namespace {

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
  const da::DATA_SET* d = &mf.data;
  const char* name = d->names[d->active_list[i]];
  const long missing = static_cast<long>(mf.observations) - mf.counted[i];
  const double sw = mf.sw[i];
  rt::LineText line = "";
  if (sw == 0) {
    rt::line_appendf(line, " %-8.8s         -          -  %6ld", name, missing);
    rt::report_line_write(line);
    return;
  }
  char mean[rt::kNumberTextSize];
  char deviation[rt::kNumberTextSize];
  number_field(mf.swx[i] / sw, mean);
  if (sw > 1) {
    // Rounding (all values equal) or negative weights can leave a variance
    // below zero; it has no root to show.
    const double variance = (mf.swx2[i] - mf.swx[i] * mf.swx[i] / sw) / (sw - 1);
    if (variance >= 0 && std::isfinite(variance))
      number_field(std::sqrt(variance), deviation);
    else
      dash_field(deviation);
  } else {
    dash_field(deviation);
  }
  rt::line_appendf(line, " %-8.8s %s  %s  %6ld    ", name, mean, deviation, missing);
  const std::int32_t* counts = mf.class_counts + static_cast<std::size_t>(i) * mf.class_count;
  for (int l = 0; l < mf.class_count; ++l) rt::line_appendf(line, "%4ld ", static_cast<long>(counts[l]));
  rt::report_line_write(line);
}

}  // namespace

void momfreq_report() {
  const da::DATA_SET* d = &mf.data;
  rt::results_file_open(rt::results_file_name_text());
  rt::report_line_write(" Means, std.devs and frequency distributions of variables");
  rt::LineText line = "";
  rt::line_appendf(line, " in %s N=%ld", rt::command_words[1], static_cast<long>(mf.observations));
  if (mf.weight >= 0) rt::line_appendf(line, " Weight=%.8s", d->names[mf.weight]);
  rt::report_line_write(line);
  rt::report_line_write("                                           Frequencies");
  line[0] = 0;
  rt::line_appendf(line, "%s", " Variable     Mean     Std.dev. N(missing)");
  for (int l = 1; l <= mf.class_count; ++l) rt::line_appendf(line, "%4d ", l);
  rt::report_line_write(line);
  for (int i = 0; i < d->active_count; ++i)
    if (d->active_list[i] != mf.weight) variable_line(i);
  rt::results_file_close(rt::results_file_name_text());
}

}  // namespace momfreq
