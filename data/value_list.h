// Value lists in the edit field: DATA name: v v v ... or DATA name:(X,Y,Z)
// v v v ..., read once at opening and kept in memory as doubles.
#pragma once

#include <cstdint>

#include "data/data_set.h"

namespace da {

// Reads the value list whose DATA line is edit line `line` into d (kind 3),
// which is empty; name is the data-set name as the caller gave it. Returns 1,
// or -1 after the failure has been shown (also in kelmo playback), d left
// empty. The values, names, type strings and active list live in d->block
// (std::malloc).
std::int16_t data_set_from_values(const char* name, DATA_SET* d, std::int16_t line);
// The value of variable v in observation j into x; MISSING_VALUE outside the
// list.
void values_number_load(const DATA_SET* d, std::int16_t j, std::int16_t v, double* x);

}  // namespace da
