// The test tables of SERIESCHK and the limits checked when they are taken.
#pragma once

namespace serieschk {

constexpr int kTablesLimit = -2;

// Takes the tables of the tests that are on, after checking the MAXLAG and
// maximum-gap limits. Returns 1; -1 after a failed allocation (nothing
// shown), kTablesLimit after a limit error (shown and waited for).
int serieschk_tables_alloc();

}  // namespace serieschk
