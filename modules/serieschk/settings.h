// The test specifications of SERIESCHK: SUBSAMPLES, FREQUENCIES, MAXLAG,
// GAPTEST, PERMTEST, POKER and COUPON, with the standard set of tests.
#pragma once

#include <cstdint>

namespace serieschk {

// Reads the test specifications of the current collection in the order
// above, each after setting its standard values (the zero switch when the
// results level is 0). Returns 1, or -1 after a usage message, "Press any
// key!" and one key.
int series_settings_read(std::int16_t results_level);

}  // namespace serieschk
