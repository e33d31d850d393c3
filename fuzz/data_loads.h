// The checks the data-set targets share: an open data set's arrays are
// sound, and the variables of the observations tried load as numbers and
// as texts within their buffers.
#pragma once

#include <cstdint>
#include <vector>

#include "data/data_set.h"

namespace fz {

// The variables worth trying of a data set of `count` variables: the first
// few, the last one, and one on each side (-1 and count).
std::vector<std::int32_t> variables_to_try(std::int32_t count);
// The observations worth trying for a data set whose records end after
// `held` of them: around the first and last of the range, the first few,
// and far beyond the end.
std::vector<std::int32_t> observations_to_try(const da::DATA_SET& d, std::int64_t held);
// Checks the active list of an open data set and the names and type
// strings of the variables tried (the first few and the last; each is found
// by its name), then loads those variables, and one on each side of them,
// of each observation with data_number_load and data_alpha_load. Stops a
// variable's loads at its first failure (a report has been shown).
void data_set_check_loads(da::DATA_SET* d, const std::vector<std::int32_t>& observations);

}  // namespace fz
