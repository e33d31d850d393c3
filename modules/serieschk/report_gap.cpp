// The gap test section of the report.
#include <cstdint>

#include "modules/serieschk/report.h"
#include "modules/serieschk/report_text.h"
#include "modules/serieschk/state.h"
#include "runtime/line_text.h"
#include "runtime/report_line.h"

namespace serieschk {

// Compares the counted gap lengths with a geometric distribution by a chi-square sum. Each hit
// ends one gap, so the gap total over n is the observed hit share p, used instead of the width of
// the range. Pooling adds the tail into sc.gap_counts itself, so the counts are changed
// afterwards.
void gap_test_report() {
  const std::int16_t g = sc.gap_max;
  int top = g - 1;
  while (top >= 0 && sc.gap_counts[top] == 0) --top;
  double gaps = 0;
  for (int i = 0; i <= top; ++i) gaps += sc.gap_counts[i];
  const double n = sc.obs_count;
  const double q = (n - gaps) / n;
  const double p = 1 - q;
  report_printf(" ");
  report_printf("Gap test: P(%s,%s)=%s", full(sc.gap_lower).text, full(sc.gap_upper).text, trimmed(p).text);
  report_printf("Length    Frequency    Expected     Chi2");
  double e = gaps * p;
  double chi2 = 0;
  // Starting at -2 leaves the number of rows less two: one for the fixed total, one for p
  // estimated from the data.
  int df = -2;
  for (int i = 0; i <= top; ++i) {
    const bool tail = e < 5 || i == top;
    // With 100 gaps and p=0.5, e runs 50, 25, 12.5, 6.25, 3.125; the last becomes 3.125/0.5=6.25,
    // and the rows again sum to 100.
    if (tail) {
      // The pooled tail: gaps of length i or more.
      if (p != 0) e = e / p;
      for (int j = i + 1; j <= top; ++j) sc.gap_counts[i] += sc.gap_counts[j];
    }
    const double term = chi2_term(sc.gap_counts[i], e);
    chi2 += term;
    df += 1;
    rt::LineText line = "";
    rt::line_appendf(line, "%6d  %8lu      %s      %s", i, static_cast<unsigned long>(sc.gap_counts[i]), fitted(e).text,
                     fitted(term).text);
    // Index 7 is the second blank after the six-wide length.
    if (tail) line[7] = '-';
    rt::report_line_write(line);
    if (tail) break;
    e = e * q;
  }
  report_printf("Chi2=%s df=%d P[gap]=%s    Max.gap=%lu", trimmed(chi2).text, df, trimmed(chi2_p_value(chi2, df)).text,
                static_cast<unsigned long>(sc.gap_longest));
}

}  // namespace serieschk
