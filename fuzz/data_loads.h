// The checks the data-set targets share: an open data set's arrays are
// sound, and every variable of every observation tried loads as a number
// and as a text within its buffer.
#pragma once

#include <cstdint>
#include <vector>

#include "data/data_set.h"

namespace fz {

// The observations worth trying for a data set whose records end after
// `held` of them: around the first and last of the range, the first few,
// and far beyond the end.
std::vector<std::int32_t> observations_to_try(const da::DATA_SET& d, std::int64_t held);
// Checks the names, type strings and active list of an open data set (each
// variable is found by its name), then loads every variable (and one on
// each side of them) of each observation with data_number_load and
// data_alpha_load. Stops a variable's loads at its first failure (a report
// has been shown).
void data_set_check_loads(da::DATA_SET* d, const std::vector<std::int32_t>& observations);

}  // namespace fz
