// The scan of SERIESCHK: the tested variable's values in observation order,
// fed to the summary sums and the tests.
#pragma once

#include <cstdint>

#include "data/data_set.h"

namespace serieschk {

// Reads every observation that the conditions accept, shows its number
// while PRIND (or a key) asks for it, and adds each value that is present.
// Always completes.
void serieschk_scan();

}  // namespace serieschk
