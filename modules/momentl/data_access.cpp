#include "modules/momentl/data_access.h"

#include <cmath>

#include "data/data_set_open.h"
#include "data/variables_select.h"
#include "modules/momentl/state.h"

namespace momentl {

double value_get(std::int32_t j, std::int16_t v) {
  double x = da::MISSING_VALUE;
  if (da::data_number_load(&mo.data_set, j, v, &x) < 0) return da::MISSING_VALUE;
  // A field holding no number (a NaN pattern) or an infinity is no value
  // either: neither can take part in a sum or a table.
  if (!std::isfinite(x)) return da::MISSING_VALUE;
  return x;
}

int data_alpha_get(std::int32_t j, std::int16_t v, rt::LineText& text) {
  text[0] = 0;
  if (da::data_alpha_load(&mo.data_set, j, v, text) < 0) {
    text[0] = 0;
    return -1;
  }
  return 1;
}

bool scale_accepted(std::int16_t v, const char* letters) {
  return da::scale_letter_accepted(&mo.data_set, v, letters) == 1;
}

}  // namespace momentl
