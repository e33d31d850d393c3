// The subsample and frequency sections of the report.
#include <cstdint>

#include "modules/serieschk/report.h"
#include "modules/serieschk/report_text.h"
#include "modules/serieschk/state.h"

namespace serieschk {
namespace {

// Chi-square of a table of n counts against the expected count of each
// class, and its P-value.
void counts_chi_square(std::int16_t n, const std::uint32_t* counts, double expected, double& chi2, double& p) {
  // Both results are overwritten, so a caller can pass the same pair for one table after another.
  chi2 = 0;
  for (std::int16_t i = 0; i < n; ++i) chi2 += chi2_term(counts[i], expected);
  // The counts share one fixed total, which leaves n - 1 degrees of freedom: counts 8 and 12
  // against 10 give 0.4 + 0.4 = 0.8 with 1 degree.
  p = chi2_p_value(chi2, n - 1);
}

}  // namespace

// serieschk_report() calls this only for a nonzero subsample size, which the division by n below
// relies on.
void subsample_test_report() {
  const std::int16_t n = sc.subsample_size;
  const std::int16_t m = sc.subsample_classes;
  // Integer division leaves out an incomplete last subsample: 1005 observations in subsamples of
  // 100 give 10.
  const std::int32_t samples = sc.obs_count / n;
  double total = 0;
  // The total of the means table also serves the minima and maxima, so all three tables must hold
  // equally many entries. If it is 0, the expectation is 0 and chi2_term adds nothing.
  for (std::int16_t i = 0; i < m; ++i) total += sc.sub_mean_counts[i];
  // The expected count of each P-value class of the subsample tables.
  const double subsample_expected = total / m;
  report_printf(" ");
  report_printf("Subsample statistics: samplesize=%u Number of samples =%lu", static_cast<unsigned>(n),
                static_cast<unsigned long>(samples));
  report_printf("P values in repeated tests should be uniformly distributed over (0,1)");
  report_printf(" P (up.limit)  Mean         Min           Max   (Expected=%s)", trimmed(subsample_expected).text);
  for (std::int16_t i = 0; i < m; ++i) {
    // The cast keeps the division from being an integer one; with 10 classes the limits run from
    // 0.10 to 1.00.
    report_printf("%5.2f    %8u      %8u      %8u", static_cast<double>(i + 1) / m,
                  static_cast<unsigned>(sc.sub_mean_counts[i]), static_cast<unsigned>(sc.sub_min_counts[i]),
                  static_cast<unsigned>(sc.sub_max_counts[i]));
  }
  double chi2, p;
  counts_chi_square(m, sc.sub_mean_counts, subsample_expected, chi2, p);
  // Printed before the next call, which replaces chi2 and p.
  report_printf("Tests for mean=0.5: Chi2=%s df=%d P[submean]=%s", trimmed(chi2).text, m - 1, trimmed(p).text);
  counts_chi_square(m, sc.sub_min_counts, subsample_expected, chi2, p);
  report_printf("Tests for min.values: Chi2=%s df=%d P[submin]=%s", trimmed(chi2).text, m - 1, trimmed(p).text);
  counts_chi_square(m, sc.sub_max_counts, subsample_expected, chi2, p);
  report_printf("Tests for max.values: Chi2=%s df=%d P[submax]=%s", trimmed(chi2).text, m - 1, trimmed(p).text);
}

// Runs only when the number of classes is nonzero, so class 0 exists and the division by c is
// defined.
void freq_test_report() {
  const std::int16_t c = sc.freq.classes;
  report_printf(" ");
  // The upper limit is rebuilt from the class width: 0 + 10 * 0.1 gives 1.
  report_printf("Frequency test: N[class]=%d Interval (%g,%g)", c, sc.freq.lower, sc.freq.lower + c * sc.freq.width);
  const double e = static_cast<double>(sc.obs_count) / c;
  // Starting from class 0 makes both extremes real counts; the loop still begins at 0 because that
  // class must add its chi-square term.
  std::uint32_t lowest = sc.freq_counts[0];
  std::uint32_t highest = sc.freq_counts[0];
  double chi2 = 0;
  for (std::int16_t i = 0; i < c; ++i) {
    if (sc.freq_counts[i] < lowest) lowest = sc.freq_counts[i];
    if (sc.freq_counts[i] > highest) highest = sc.freq_counts[i];
    chi2 += chi2_term(sc.freq_counts[i], e);
  }
  const double p = chi2_p_value(chi2, c - 1);
  report_printf("Expected=%s min=%lu max=%lu chi2=%s df=%d P[freq]=%s", trimmed(e).text,
                static_cast<unsigned long>(lowest), static_cast<unsigned long>(highest), trimmed(chi2).text, c - 1,
                trimmed(p).text);
}

}  // namespace serieschk
