// The permutation, poker and coupon collector's sections of the report.
#include <cmath>
#include <cstdint>

#include "modules/serieschk/report.h"
#include "modules/serieschk/report_text.h"
#include "modules/serieschk/state.h"
#include "modules/serieschk/stirling.h"

namespace serieschk {

void perm_test_report() {
  const std::int16_t t = sc.perm_length;
  const double e = static_cast<double>(sc.obs_count / t) / sc.perm_factorial;
  double chi2 = 0;
  for (std::uint32_t i = 0; i < sc.perm_factorial; ++i) chi2 += chi2_term(sc.perm_counts[i], e);
  const unsigned df = sc.perm_factorial - 1u;
  report_printf(" ");
  report_printf("Permutation test: Length=%d Chi2=%s df=%u P[perm]=%s", t, trimmed(chi2).text, df,
                trimmed(chi2_p_value(chi2, df)).text);
}

void poker_test_report() {
  const std::int16_t k = sc.poker_size;
  const std::int16_t d = sc.poker.classes;
  // Only S(k, 1) to S(k, min(k, d)) are needed; a group of k values never
  // has more than k different classes.
  stirling2_row(k, sc.poker_stirling, k < d ? k : d);
  double f = static_cast<double>(sc.obs_count) / k / std::pow(static_cast<double>(d), k);
  report_printf(" ");
  report_printf("Poker test: Different values r in sequences of %d.", k);
  report_printf("     r    Frequency   Expected");
  double pooled = 0, expected = 0, chi2 = 0;
  int df = -1;
  for (int r = 1; r <= d; ++r) {
    f = f * (d - r + 1);
    const double e = r <= k ? sc.poker_stirling[r - 1] * f : 0;
    report_printf("%6d   %8lu        %s", r, static_cast<unsigned long>(sc.poker_counts[r - 1]), full(e).text);
    pooled += sc.poker_counts[r - 1];
    expected += e;
    // The last rows of more classes than values expect nothing and are no
    // group of their own.
    if (expected >= 5 || (r == d && expected > 0)) {
      chi2 += chi2_term(pooled, expected);
      df += 1;
      pooled = expected = 0;
    }
  }
  report_printf("Chi2=%s df=%d P[poker]=%s", trimmed(chi2).text, df, trimmed(chi2_p_value(chi2, df)).text);
}

void coupon_test_report() {
  const std::int16_t d = sc.coupon.classes;
  const std::int16_t t = sc.coupon_max_len;
  double f = 1;
  for (int j = 2; j <= d - 1; ++j) f *= static_cast<double>(j) / d;
  double segments = 0;
  for (int r = d; r <= t; ++r) segments += sc.coupon_counts[r - 1];
  report_printf(" ");
  report_printf("Coupon collector's test: Waiting time r for a complete series of %d alternatives.", d);
  report_printf("     r    Frequency   Expected");
  double pooled = 0, expected = 0, chi2 = 0;
  int df = -1;
  // Row r needs S(r - 1, d - 1): the Stirling row advances by one length a
  // row, and only its first d entries are kept.
  stirling2_row(d - 1, sc.coupon_stirling, d);
  for (int r = d; r <= t - 1; ++r) {
    f = f / d;
    if (r > d) stirling2_advance(r - 1, sc.coupon_stirling, d);
    const double e = segments * f * sc.coupon_stirling[d - 2];
    report_printf("%6d   %8lu     %s", r, static_cast<unsigned long>(sc.coupon_counts[r - 1]), full(e).text);
    pooled += sc.coupon_counts[r - 1];
    expected += e;
    if (expected >= 5) {
      chi2 += chi2_term(pooled, expected);
      df += 1;
      pooled = expected = 0;
    }
  }
  stirling2_advance(t - 1, sc.coupon_stirling, d);
  const double e = segments * (1 - f * sc.coupon_stirling[d - 1]);
  report_printf("%6d-  %8lu   %s", t, static_cast<unsigned long>(sc.coupon_counts[t - 1]), full(e).text);
  pooled += sc.coupon_counts[t - 1];
  expected += e;
  chi2 += chi2_term(pooled, expected);
  df += 1;
  report_printf("Chi2=%s df=%d P[coupon]=%s", trimmed(chi2).text, df, trimmed(chi2_p_value(chi2, df)).text);
}

}  // namespace serieschk
