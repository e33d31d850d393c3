#include "modules/momentl/fractiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "modules/momentl/report.h"
#include "modules/momentl/state.h"
#include "platform/numconv.h"
#include "runtime/edit_field.h"
#include "runtime/line_text.h"
#include "runtime/module.h"
#include "runtime/number_text.h"
#include "runtime/report_line.h"
#include "runtime/specs.h"

namespace momentl {
namespace {

constexpr char kBarCharacter = '*';
// The count and percentage columns of a table header.
constexpr const char* kCountHeader = "      f     % ";

rt::LineText bar_text;

// The bar scale of a table: each bar character stands for `scale`
// observations; `bars` is false when the window leaves no room for bars.
struct BarScale {
  bool bars = true;
  std::int64_t scale = 1;
};

// Chooses the scale so that the longest bar (fmax) has at most A - 1
// characters, A being the room left after the header, and appends the scale
// to the header when it is above 1.
BarScale bar_scale_choose(rt::LineText& header, std::int32_t fmax) {
  BarScale b;
  const long room = static_cast<long>(rt::host.window_columns) - static_cast<long>(std::strlen(header)) - 1;
  if (room < 1) {
    // No room at all: no bars, rather than doubling without end.
    b.bars = false;
    return b;
  }
  while (fmax / b.scale > room - 1) b.scale *= 2;
  if (b.scale > 1) rt::line_appendf(header, "     %c=%ld obs.  ", kBarCharacter, static_cast<long>(b.scale));
  return b;
}

// Appends the bar of a row with count f: f / scale bar characters, or ":"
// for a count too small for one.
void bar_append(rt::LineText& line, const BarScale& b, std::int32_t f) {
  if (!b.bars) return;
  const std::int64_t n = std::min<std::int64_t>(f / b.scale, static_cast<std::int64_t>(std::strlen(bar_text)));
  rt::line_appendf(line, "%.*s", static_cast<int>(n), bar_text);
  if (f > 0 && n == 0) rt::line_appendf(line, ":");
}

// The header's label filled with blanks up to the label width.
void header_label(rt::LineText& header, const char* label, int label_width) {
  const int length = static_cast<int>(strnlen(label, 8));
  rt::line_appendf(header, "%.8s%.*s", label, std::max(0, label_width - length), rt::blank_line);
  rt::line_appendf(header, "%s", kCountHeader);
}

// The frequency table of position i's rows first .. last - 1, labelled like
// the reference text.
void frequency_table_report(std::int16_t i, std::int16_t first, std::int16_t last, const char* reference,
                            std::int32_t fmax) {
  const bool classes = mo.class_width[i] > 0;
  const int label_width = std::max<int>(static_cast<int>(std::strlen(reference)), 8);
  rt::LineText header = "";
  header_label(header, classes ? "up.limit" : mo.data_set.names[variable_at(i)], label_width);
  const BarScale b = bar_scale_choose(header, fmax);
  if (classes) {
    char number[rt::kNumberTextSize];
    number_format_trimmed(mo.class_width[i], number);
    rt::line_appendf(header, "class width=%s", blanks_skip(number));
  } else if (values_equidistant(i) == 0) {
    rt::line_appendf(header, "Values not equidistant!");
  }
  rt::report_line_write(header);
  const double* values = values_of(i);
  const std::int32_t* counts = counts_of(i);
  for (std::int16_t k = first; k < last; ++k) {
    char label[rt::kNumberTextSize];
    rt::LineText line = "";
    rt::line_appendf(line, "%*.*s %6ld %5.1f ", label_width, label_width,
                     class_limit_format(values[k], reference, label), static_cast<long>(counts[k]),
                     100.0 * counts[k] / mo.valid_count[i]);
    bar_append(line, b, counts[k]);
    rt::report_line_write(line);
  }
}

}  // namespace

void bar_text_prepare() {
  const int n = std::clamp<int>(rt::host.window_columns, 0, 255);
  std::memset(bar_text, kBarCharacter, static_cast<std::size_t>(n));
  bar_text[n] = 0;
}

void value_table_report(std::int16_t i) {
  double* values = values_of(i);
  const std::int32_t* counts = counts_of(i);
  std::int16_t first = 0, last = mo.table_size[i];
  if (mo.class_width[i] > 0) {
    const std::int16_t classes = mo.classmax;
    mo.table_size[i] = classes;
    for (std::int16_t k = 0; k < classes; ++k) values[k] = mo.class_lower[i] + (k + 1) * mo.class_width[i];
    first = 0;
    while (first < classes && counts[first] == 0) ++first;
    last = classes;
    while (last > first && counts[last - 1] == 0) --last;
  }
  char reference[rt::kNumberTextSize] = "";
  std::int32_t fmax = 0;
  for (std::int16_t k = first; k < last; ++k) {
    char text[rt::kNumberTextSize];
    number_format_trimmed(values[k], text);
    // Only the trailing blanks go; a text of blanks alone keeps none.
    std::size_t n = std::strlen(text);
    while (n > 0 && text[n - 1] == ' ') --n;
    text[n] = 0;
    if (std::strlen(text) > std::strlen(reference)) std::snprintf(reference, sizeof reference, "%s", text);
    fmax = std::max(fmax, counts[k]);
  }
  if (0.7 * mo.valid_count[i] > fmax) fractiles_report(i);
  if (rt::host.results_level > 30) frequency_table_report(i, first, last, reference, fmax);
}

void fractiles_report(std::int16_t i) {
  char number[rt::kNumberTextSize];
  rt::LineText line = "";
  number_format_trimmed(fractile_value(0.25, i), number);
  rt::line_appendf(line, "lower_Q=%s", blanks_skip(number));
  number_format_trimmed(fractile_value(0.5, i), number);
  rt::line_appendf(line, " median=%s", blanks_skip(number));
  number_format_trimmed(fractile_value(0.75, i), number);
  rt::line_appendf(line, " upper_Q=%s", blanks_skip(number));
  rt::report_line_write(line);

  const char* fractiles = rt::spec_value("FRACTILES", nullptr);
  if (!fractiles) return;
  rt::LineText copy;
  std::snprintf(copy, sizeof copy, "%s", fractiles);
  char* words[100];
  const std::int16_t count = rt::split_words(copy, words, 100);
  for (std::int16_t k = 0; k < count; ++k) {
    const double p = pc::dos_atof(words[k]);
    if (!(p >= 0 && p <= 1)) continue;
    line[0] = 0;
    number_format_trimmed(fractile_value(p, i), number);
    rt::line_appendf(line, "fractile(%s)=%s", words[k], blanks_skip(number));
    rt::report_line_write(line);
  }
}

double fractile_value(double p, std::int16_t i) {
  const double n = mo.valid_count[i];
  double t = n * p + 0.5;
  if (t > n) t = n;
  const double* values = values_of(i);
  const std::int32_t* counts = counts_of(i);
  const std::int16_t size = mo.table_size[i];
  if (size <= 0) return 0;
  double c = 0;
  std::int16_t k = 0;
  for (; k < size; ++k) {
    c += counts[k];
    if (c >= t) break;
  }
  if (k == size) k = static_cast<std::int16_t>(size - 1);
  const double w = mo.class_width[i];
  if (!(w > 0)) return values[k];
  const double lo = k == 0 ? values[0] - w : values[k - 1];
  const double c_lo = c - counts[k];
  if (c == c_lo) return values[k];
  return lo + (values[k] - lo) * (t - c_lo) / (c - c_lo);
}

std::int16_t values_equidistant(std::int16_t i) {
  const double* values = values_of(i);
  const std::int16_t size = mo.table_size[i];
  if (size < 2) return 1;
  const double g = values[1] - values[0];
  for (std::int16_t k = 2; k < size; ++k)
    if (std::fabs(g - (values[k] - values[k - 1])) / g > 1e-8) return 0;
  return 1;
}

char* class_limit_format(double x, const char* reference, char* out) {
  number_format_trimmed(x, out);
  const double value = std::strtod(out, nullptr);
  char label[rt::kNumberTextSize];
  if (rt::number_format(value, reference, label) < 0) {
    // A reference that is no picture for this value (a "%g" text such as
    // 1e+300) would cut the label to nonsense: the value keeps its own text.
    std::snprintf(label, sizeof label, "%s", blanks_skip(out));
    std::snprintf(out, rt::kNumberTextSize, "%s", blanks_trim(label));
    return out;
  }
  std::snprintf(out, rt::kNumberTextSize, "%s", label);
  if (std::strchr(out, 'e') || !std::strchr(out, '.')) return out;
  char* end = out + std::strlen(out);
  while (end > out && end[-1] == '0') *--end = ' ';
  if (end > out && end[-1] == '.') end[-1] = ' ';
  return out;
}

void string_frequencies_report(std::int16_t i, std::int16_t s) {
  const std::int16_t size = mo.string_table_size[s];
  char** texts = texts_of(s);
  const std::int32_t* counts = string_counts_of(s);
  int label_width = 8;
  std::int32_t fmax = 0;
  for (std::int16_t k = 0; k < size; ++k) {
    label_width = std::max<int>(label_width, static_cast<int>(std::strlen(texts[k])));
    fmax = std::max(fmax, counts[k]);
  }
  rt::LineText header = "";
  rt::line_appendf(header, "%.8s%.*s", mo.data_set.names[variable_at(i)], label_width - 8, rt::blank_line);
  rt::line_appendf(header, "%s", kCountHeader);
  const BarScale b = bar_scale_choose(header, fmax);
  rt::report_line_write(header);
  for (std::int16_t k = 0; k < size; ++k) {
    rt::LineText line = "";
    rt::line_appendf(line, "%-*.*s %6ld %5.1f ", label_width, label_width, texts[k], static_cast<long>(counts[k]),
                     100.0 * counts[k] / mo.valid_count[i]);
    bar_append(line, b, counts[k]);
    rt::report_line_write(line);
  }
}

}  // namespace momentl
