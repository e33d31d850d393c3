#include "modules/momentl/report.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "modules/momentl/data_access.h"
#include "modules/momentl/fractiles.h"
#include "modules/momentl/state.h"
#include "runtime/line_text.h"
#include "runtime/module.h"
#include "runtime/number_text.h"
#include "runtime/report_line.h"
#include "runtime/results.h"

namespace momentl {
namespace {

// Letters of the scales whose order statistics, and whose means and
// standard deviations, are shown.
constexpr const char* kOrderScales = " DOoSsIiRrF";
constexpr const char* kMomentScales = " DSsIiRrF";

// The report number of x without its leading blanks (trailing blanks kept),
// copied into out (kNumberTextSize bytes). Returns out.
char* report_number(double x, char* out) {
  char text[rt::kNumberTextSize];
  number_format_trimmed(x, text);
  std::snprintf(out, rt::kNumberTextSize, "%s", blanks_skip(text));
  return out;
}

// Writes one line of the block.
void line_write(const char* line) { rt::report_line_write(line); }

// True when position i's variable is a string variable whose texts make
// the block: more than one text counted, and the nominal scale or a single
// numeric value (texts that are no numbers).
bool string_case(std::int16_t i, std::int16_t s) {
  if (!mo.is_string[i] || mo.string_table_size[s] <= 1) return false;
  return type_char(variable_at(i), da::TYPE_SCALE) == 'N' || mo.table_size[i] == 1;
}

// The entropy line of string table s at position i.
void entropy_report(std::int16_t i, std::int16_t s) {
  const std::int16_t k_texts = mo.string_table_size[s];
  const double n = mo.valid_count[i];
  const std::int32_t* counts = string_counts_of(s);
  double h = 0;
  for (std::int16_t k = 0; k < k_texts; ++k) {
    if (counts[k] == 0 || counts[k] == mo.valid_count[i]) continue;
    const double f = counts[k] / n;
    h -= f * std::log(f);
  }
  char number[rt::kNumberTextSize];
  rt::LineText line = "";
  rt::line_appendf(line, "entropy=%s (%.1f%%)", report_number(h / std::log(2.0), number), 100 * h / std::log(k_texts));
  line_write(line);
}

// The two extreme lines of position i, each followed by the label of its
// observation when the data set's first variable is a text.
void extremes_report(std::int16_t i) {
  const bool labelled = mo.data_set.variable_count > 0 && type_char(0, da::TYPE_STORAGE) == 'S';
  const struct {
    const char* name;
    double value;
    std::int32_t obs;
  } lines[2] = {{"min", mo.min_value[i], mo.min_obs[i]}, {"max", mo.max_value[i], mo.max_obs[i]}};
  for (const auto& e : lines) {
    char number[rt::kNumberTextSize];
    rt::LineText line = "";
    rt::line_appendf(line, "%s=%s in obs.#%ld", e.name, report_number(e.value, number), static_cast<long>(e.obs));
    if (labelled) {
      rt::LineText label = "";
      if (data_alpha_get(e.obs, 0, label) > 0) rt::line_appendf(line, " (%.32s)", blanks_trim(label));
    }
    line_write(line);
  }
}

// The moments line of position i. The sums are taken about the variable's
// shift, so the central moments come straight from them and the mean is the
// shift plus the mean deviation. Without a positive, finite variance the
// line shows no skewness and kurtosis (and no standard deviation when the
// variance is negative or not a number).
void moments_report(std::int16_t i) {
  const double n = mo.valid_count[i];
  const double w = mo.weight_sum[i];
  const double s1 = mo.sum_wx[i], s2 = mo.sum_wx2[i], s3 = mo.sum_wx3[i], s4 = mo.sum_wx4[i];
  const double m = s1 / w;
  char number[rt::kNumberTextSize];
  rt::LineText line = "";
  rt::line_appendf(line, "mean=%s", report_number(mo.shift[i] + m, number));
  if (n >= 2) {
    const double variance = n / (n - 1) * (s2 - s1 * s1 / w) / w;
    if (variance >= 0 && std::isfinite(variance)) {
      const double s = std::sqrt(variance);
      rt::line_appendf(line, " stddev=%s", report_number(s, number));
      if (variance > 0) {
        const double m3 = (s3 - 3 * m * s2 + 3 * m * m * s1) / w - m * m * m;
        const double skewness = n / (n - 1) * m3 / (s * s * s);
        const double m4 = (s4 - 4 * m * s3 + 6 * m * m * s2 - 4 * m * m * m * s1) / w + m * m * m * m;
        const double kurtosis = n / (n - 1) * m4 / (s * s * s * s) - 3;
        rt::line_appendf(line, " skewness=%s", report_number(skewness, number));
        rt::line_appendf(line, " kurtosis=%s", report_number(kurtosis, number));
      }
    }
  }
  line_write(line);
}

// The block of active position i.
void block_report(std::int16_t i, std::int16_t s) {
  const std::int16_t v = variable_at(i);
  rt::LineText line = "";
  rt::line_appendf(line, "Variable: %.*s ", rt::host.window_columns, mo.data_set.names[v]);
  line_write(line);
  const std::int32_t n_valid = mo.valid_count[i];
  if (mo.used_obs > n_valid) {
    line[0] = 0;
    rt::line_appendf(line, "N(missing)=%ld", static_cast<long>(mo.used_obs - n_valid));
    line_write(line);
  }
  const bool strings = s >= 0 && string_case(i, s);
  if (!strings && mo.table_size[i] == 1) {
    if (type_char(v, da::TYPE_STORAGE) == 'S') {
      line_write("Cannot be classified");
    } else {
      char number[rt::kNumberTextSize];
      line[0] = 0;
      rt::line_appendf(line, "Constant=%s", number_format_trimmed(values_of(i)[0], number));
      line_write(line);
    }
    return;
  }
  char scale[64];
  if (*scale_type_text(type_char(v, da::TYPE_SCALE), scale)) line_write(scale);
  if (n_valid == 0) return;
  if (strings) {
    entropy_report(i, s);
    string_frequencies_report(i, s);
    return;
  }
  if (scale_accepted(v, kOrderScales)) extremes_report(i);
  if (mo.weight_sum[i] != 0 && scale_accepted(v, kMomentScales)) {
    moments_report(i);
    moment_means_report(i);
    if (lag1_autocorr_report(i) == -1) return;
  }
  if (mo.table_size[i] == -1) return;
  value_table_report(i);
}

}  // namespace

char* number_format_trimmed(double x, char* out) {
  if (!std::isfinite(x)) {
    std::snprintf(out, rt::kNumberTextSize, "%s", std::isnan(x) ? "nan" : (x < 0 ? "-inf" : "inf"));
    return out;
  }
  rt::number_fit_width(x, static_cast<std::int16_t>(rt::host.accuracy + 2), out);
  if (std::strchr(out, 'e') || !std::strchr(out, '.')) return out;
  char* end = out + std::strlen(out);
  while (end > out && end[-1] == '0') *--end = ' ';
  if (end > out && end[-1] == '.') end[-1] = ' ';
  return out;
}

char* blanks_skip(char* text) {
  while (*text == ' ') ++text;
  return text;
}

char* blanks_trim(char* text) {
  std::size_t n = std::strlen(text);
  while (n > 1 && text[n - 1] == ' ') --n;
  text[n] = 0;
  return text;
}

char* scale_type_text(char letter, char* out) {
  const char* text = nullptr;
  switch (letter) {
    case ' ': text = ""; break;
    case '-': text = "Not a statistical variable"; break;
    case 'D': text = "Dichotomous variable"; break;
    case 'F': text = "Values are frequencies"; break;
    case 'I': case 'i': text = "Interval scale"; break;
    case 'N': text = "Nominal scale"; break;
    case 'O': case 'o': text = "Ordinal scale"; break;
    case 'R': case 'r': text = "Ratio scale"; break;
    case 'S': case 's': text = "Score scale"; break;
    default: break;
  }
  if (text) {
    std::snprintf(out, 64, "%s", text);
  } else {
    std::snprintf(out, 64, "Scale type %c", letter);
  }
  return out;
}

void moment_means_report(std::int16_t i) {
  const double w = mo.weight_sum[i];
  for (std::int16_t k = 0; k < mo.means_count; ++k) {
    const double p = mo.means_exponents[k];
    const double q = mo.means_sums[static_cast<std::int32_t>(i) * mo.means_count + k] / w;
    double mean;
    const char* name;
    if (p == 0) {
      mean = std::exp(q);
      name = "Geometric mean";
    } else {
      // A negative average (weights below zero) has no root: "nan".
      mean = q < 0 ? std::nan("") : std::pow(q, 1 / p);
      name = p == 1 ? "Arithmetic mean" : p == 2 ? "Quadratic mean" : p == -1 ? "Harmonic mean" : "Power mean";
    }
    char number[rt::kNumberTextSize];
    rt::LineText line = "";
    rt::line_appendf(line, "%-18.18s M[%g]=%s", name, p, report_number(mean, number));
    line_write(line);
  }
}

int lag1_autocorr_report(std::int16_t i) {
  const std::int32_t l1 = mo.data_set.first_observation, l2 = mo.data_set.last_observation;
  if (mo.valid_count[i] < static_cast<std::int64_t>(l2) - l1 + 1) return 1;
  const double n = mo.used_obs;
  if (n < 2) return 1;
  const std::int16_t v = variable_at(i);
  const double x1 = value_get(l1, v), xn = value_get(l2, v);
  // Unweighted sums about the shift throughout: a true correlation, free of
  // the cancellation of values far from zero.
  const double c = mo.shift[i];
  const double y1 = x1 - c, yn = xn - c;
  const double s1 = mo.sum_x[i], s2 = mo.sum_x2[i];
  const double a = (s1 - yn) / (n - 1);
  const double b = (s1 - y1) / (n - 1);
  const double qa = s2 + (1 - n) * a * a - yn * yn;
  const double qb = s2 + (1 - n) * b * b - y1 * y1;
  double r = 0;
  // A product that rounding made negative has no root; it counts as none.
  if (qa != 0 && qb != 0 && qa * qb > 0) r = (mo.lag_sum[i] + (1 - n) * a * b) / std::sqrt(qa * qb);
  if (!(r * r >= 4 / n)) return 1;
  char number[rt::kNumberTextSize];
  rt::LineText line = "";
  if (r > 0.9999999) {
    const double x2 = value_get(l1 + 1, v);
    if (std::fabs((x2 - x1) * (l2 - l1) - xn + x1) < 1e-10) {
      rt::line_appendf(line, "changing linearly from %s", blanks_trim(report_number(x1, number)));
      rt::line_appendf(line, " to %s", blanks_trim(report_number(xn, number)));
      rt::line_appendf(line, ", increment=%s", report_number((xn - x1) / (n - 1), number));
      line_write(line);
      return -1;
    }
  }
  rt::line_appendf(line, "autocorrelation=%.*f", rt::host.accuracy - 3, r);
  line_write(line);
  return 1;
}

void momentl_report() {
  const char* results_name = rt::results_file_name_text();
  rt::results_file_open(results_name);
  bar_text_prepare();
  rt::LineText line = "";
  rt::line_appendf(line, "Basic statistics: %s N=%ld", rt::command_words[1], static_cast<long>(mo.used_obs));
  if (mo.weight_var >= 0) rt::line_appendf(line, " Weight variable=%.8s", mo.data_set.names[mo.weight_var]);
  line_write(line);
  std::int16_t s = 0;
  for (std::int16_t i = 0; i < mo.variable_count; ++i) {
    if (i > 0) line_write("");
    block_report(i, mo.is_string[i] ? s : -1);
    if (mo.is_string[i]) ++s;
  }
  rt::results_file_close(results_name);
}

}  // namespace momentl
