// The report of SERIESCHK: the summary lines and each test's section, every
// line through the shared result-line routine.
#pragma once

#include <cstdint>

namespace serieschk {

// The whole report after the scan. Returns 1, or -1 when the series is too
// short or constant (the message shown and waited for).
int serieschk_report();

// The sections, each reading the accumulators of its test.
void subsample_test_report();
void freq_test_report();
void runs_report_hald();
void runs_report_lw();
void autocorr_report();
void gap_test_report();
void perm_test_report();
void poker_test_report();
void coupon_test_report();

}  // namespace serieschk
