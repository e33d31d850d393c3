#include "modules/momentl/value_table.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "modules/momentl/state.h"

namespace momentl {
namespace {

// True when a class index (as a double) names one of the C classes.
bool index_inside(double k, std::int16_t classes) { return k >= 0 && k <= classes - 1; }

// The class of an index known to be a number, held inside 0 .. C - 1.
std::int32_t index_clamped(double k, std::int16_t classes) {
  if (!(k >= 0)) return 0;
  if (k > classes - 1) return classes - 1;
  return static_cast<std::int32_t>(k);
}

// The lower limit of a grid of width w anchored at o, with the classes the
// extremes do not need spread about evenly below and above. The integer
// parts are taken in doubles so that no magnitude overflows an integer.
double grid_lower(double o, double w, double lo, double hi, std::int16_t classes) {
  const double k1 = std::trunc((o - lo) / w + 1);
  const double k2 = std::trunc((hi - o) / w + 1);
  const double m = std::trunc((classes - k1 - k2) / 2);
  return o - (k1 + m) * w;
}

// Stops the classification of position i for good.
void classification_stop(std::int16_t i) { mo.table_size[i] = -1; }

// A value the classes cannot take: beyond the limit, infinite or not a number.
bool beyond_classes(double x) { return !(std::fabs(x) <= kClassValueLimit); }

// "%21.10f" of a positive value, cut to 21 characters, leading blanks as '0'.
// The buffer is sized for the largest double, so no magnitude overruns it.
void fixed_text(double v, char* out) {
  char full[400];
  std::snprintf(full, sizeof full, "%21.10f", v);
  std::memcpy(out, full, 21);
  out[21] = 0;
  for (int k = 0; k < 21 && out[k] == ' '; ++k) out[k] = '0';
}

}  // namespace

double class_index(double x, double lower, double width) { return std::ceil((x - lower) / width - 1); }

void value_frequency_add(std::int16_t i, double x) {
  std::int16_t& size = mo.table_size[i];
  if (size == -1) return;
  if (mo.class_width[i] > 0) {
    class_frequency_add(i, x);
    return;
  }
  double* values = values_of(i);
  std::int32_t* counts = counts_of(i);
  if (size == 0) {
    values[0] = x;
    counts[0] = 1;
    size = 1;
    return;
  }
  // Only the held entries are compared, never the one past them.
  std::int16_t k = 0;
  while (k < size && values[k] < x) ++k;
  if (k < size && values[k] == x) {
    ++counts[k];
    return;
  }
  if (size == mo.classmax) {
    classes_switch(i, x);
    return;
  }
  std::memmove(values + k + 1, values + k, static_cast<std::size_t>(size - k) * sizeof *values);
  std::memmove(counts + k + 1, counts + k, static_cast<std::size_t>(size - k) * sizeof *counts);
  values[k] = x;
  counts[k] = 1;
  ++size;
}

void classes_switch(std::int16_t i, double x) {
  if (beyond_classes(x)) {
    classification_stop(i);
    return;
  }
  const std::int16_t classes = mo.classmax;
  const double lo = mo.min_value[i], hi = mo.max_value[i];
  const double o = round_number_between(lo, hi);
  const double d = (hi - lo) / classes * 1.5;
  double w = round_number_between(d, 2 * d);
  // The grid must hold both extremes; when the classes are too few for the
  // first width (CLASSMAX=2 with 1, 2.1, 2), the width doubles until it does.
  double lower = 0;
  for (;;) {
    if (!(w > 0) || !std::isfinite(w)) {
      // The values lie too close together (or too far apart) for round
      // classes of a usable width.
      classification_stop(i);
      return;
    }
    lower = grid_lower(o, w, lo, hi, classes);
    if (index_inside(class_index(lo, lower, w), classes) && index_inside(class_index(hi, lower, w), classes)) break;
    w = 2 * w;
  }
  mo.class_width[i] = w;
  mo.class_lower[i] = lower;
  mo.class_origin[i] = o;
  const double* values = values_of(i);
  std::int32_t* counts = counts_of(i);
  std::memset(mo.recount, 0, static_cast<std::size_t>(classes) * sizeof *mo.recount);
  for (std::int16_t k = 0; k < mo.table_size[i]; ++k)
    mo.recount[index_clamped(class_index(values[k], lower, w), classes)] += counts[k];
  std::memcpy(counts, mo.recount, static_cast<std::size_t>(classes) * sizeof *counts);
  mo.table_size[i] = classes;
  class_frequency_add(i, x);
}

void class_frequency_add(std::int16_t i, double x) {
  if (beyond_classes(x)) {
    classification_stop(i);
    return;
  }
  const double k = class_index(x, mo.class_lower[i], mo.class_width[i]);
  if (!index_inside(k, mo.classmax)) {
    classes_widen(i, x);
    return;
  }
  ++counts_of(i)[static_cast<std::int32_t>(k)];
}

void classes_widen(std::int16_t i, double x) {
  const std::int16_t classes = mo.classmax;
  const double o = mo.class_origin[i], w0 = mo.class_width[i], lower0 = mo.class_lower[i];
  const double lo = mo.min_value[i], hi = mo.max_value[i];
  std::memset(mo.recount, 0, static_cast<std::size_t>(classes) * sizeof *mo.recount);
  double h = w0, lower = lower0;
  for (;;) {
    h = 2 * h;
    if (!std::isfinite(h)) {
      classification_stop(i);
      return;
    }
    lower = std::fmin(lower0, grid_lower(o, h, lo, hi, classes));
    if (index_inside(class_index(x, lower, h), classes) && class_index(lo, lower, h) >= 0 &&
        class_index(hi, lower, h) <= classes - 1)
      break;
  }
  std::int32_t* counts = counts_of(i);
  for (std::int16_t k = 0; k < classes; ++k) {
    // An empty old class moves nothing; a full one moves whole into the new
    // class of its midpoint, held inside the classes.
    if (counts[k] == 0) continue;
    const double mid = lower0 + (k + 0.5) * w0;
    mo.recount[index_clamped(class_index(mid, lower, h), classes)] += counts[k];
  }
  std::memcpy(counts, mo.recount, static_cast<std::size_t>(classes) * sizeof *counts);
  mo.class_lower[i] = lower;
  mo.class_width[i] = h;
  class_frequency_add(i, x);
}

double round_number_between(double a, double b) {
  if (b < a) std::swap(a, b);
  if (a <= 0 && 0 <= b) return 0;
  if (a == b) return a;
  double sign = 1;
  if (b < 0) {
    const double na = -b, nb = -a;
    a = na;
    b = nb;
    sign = -1;
  }
  char ta[22], tb[22];
  fixed_text(a, ta);
  fixed_text(b, tb);
  int p = 0;
  while (p < 21 && ta[p] == tb[p]) ++p;
  if (p == 21) return sign * std::strtod(tb, nullptr);
  int nz = 0;
  for (int q = 1; q <= p; ++q)
    if (ta[q] != '0') ++nz;
  int k = 0;
  for (int q = p + 1; q < 21; ++q) {
    if (tb[q] != '.') tb[q] = '0';
    if (ta[q] >= '1' && ta[q] <= '9') ++k;
  }
  const char da = static_cast<char>(ta[p] + (k > 0 ? 1 : 0));
  const char db = tb[p];
  if (da != db) {
    char digit;
    if (da == '0' && nz == 0) digit = '1';
    else if (da == '0') digit = '0';
    else if (da < '6' && db > '4') digit = '5';
    else if (da < '3' && db <= '3') digit = '2';
    else if (da < '5' && db < '5') digit = '4';
    else if (da == '6' && db == '7') digit = '6';
    else digit = '8';
    tb[p] = digit;
  }
  return sign * std::strtod(tb, nullptr);
}

}  // namespace momentl
