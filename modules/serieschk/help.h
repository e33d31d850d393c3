// The help pages of SERIESCHK.
#pragma once

namespace serieschk {

// Pages the three help pages below the command line.
void help();

}  // namespace serieschk
