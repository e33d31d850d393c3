// MOMENTL's reads of its open data set.
#pragma once

#include <cstdint>

#include "runtime/line_text.h"

namespace momentl {

// The value of variable v in observation j; a load that fails (its report
// already shown) counts as a missing value, never as an unset one, and so
// does a number that is not finite (a NaN, an infinity, a word beyond the
// range of doubles).
double value_get(std::int32_t j, std::int16_t v);
// Copies the text of variable v in observation j into text.
// Returns 1, or -1 with the empty text after the reader's report.
int data_alpha_get(std::int32_t j, std::int16_t v, rt::LineText& text);
// True when variable v's scale letter is accepted by the letter set.
bool scale_accepted(std::int16_t v, const char* letters);

}  // namespace momentl
