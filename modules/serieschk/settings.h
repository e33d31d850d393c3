// The test specifications of SERIESCHK: SUBSAMPLES, FREQUENCIES, MAXLAG,
// GAPTEST, PERMTEST, POKER and COUPON, with the standard set of tests.
#pragma once

#include <cstdint>

#include "modules/serieschk/state.h"

namespace serieschk {

// The classes of the standard frequency, poker and coupon collector's tests.
constexpr ClassGrid kFreqStandard = {0, 0.1, 10};
constexpr ClassGrid kPokerStandard = {0, 0.2, 5};
constexpr ClassGrid kCouponStandard = {0, 0.2, 5};

// Reads the test specifications of the current collection in the order
// above, each after setting its standard values (the zero switch when the
// results level is 0). Returns 1, or -1 after a usage message, "Press any
// key!" and one key.
int series_settings_read(std::int16_t results_level);

}  // namespace serieschk
