// The two runs sections of the report: runs up and down by length in steps
// (Hald), and the ascending and descending runs statistic of Levene and
// Wolfowitz.
#include <cmath>
#include <cstdint>

#include "modules/serieschk/report.h"
#include "modules/serieschk/report_text.h"
#include "modules/serieschk/state.h"
#include "runtime/line_text.h"
#include "runtime/report_line.h"

namespace serieschk {
namespace {

// The weight matrix A of the Levene-Wolfowitz statistic.
const double LW_WEIGHTS[6][6] = {
    {4529.4, 9044.9, 13568, 18091, 22615, 27892},
    {9044.9, 18097, 27139, 36187, 45234, 55789},
    {13568, 27139, 40721, 54281, 67852, 83685},
    {18091, 36187, 54281, 72414, 90470, 111580},
    {22615, 45234, 67852, 90470, 113262, 139476},
    {27892, 55789, 83685, 111580, 139476, 172860},
};

// Expected runs of length 1 to 5, and of 6 or more, per value.
const double LW_PROBABILITIES[6] = {1.0 / 6, 5.0 / 24, 11.0 / 120, 19.0 / 720, 29.0 / 5040, 1.0 / 840};

// The ascending runs of lengths 1 to 6 (6: six values or more) formed from
// the step tables: `ending` holds the runs that turn away from the
// direction counted, `along` the runs in it.
void runs_by_values(const std::int32_t* along, const std::int32_t* ending, double u[6]) {
  const int last = sc.longest_run_index;
  double singles = 0;
  for (int i = 1; i <= last; ++i) singles += static_cast<double>(i) * ending[i];
  u[0] = singles;
  for (int i = 0; i < 4; ++i) u[i + 1] = along[i];
  double longer = 0;
  for (int i = 4; i <= last; ++i) longer += along[i];
  u[5] = longer;
}

// The statistic V for the run counts u of a series of n values.
double lw_statistic(const double u[6], double n) {
  double sum = 0;
  for (int i = 0; i < 6; ++i) {
    for (int j = 0; j < 6; ++j) {
      sum += (u[i] - n * LW_PROBABILITIES[i]) * (u[j] - n * LW_PROBABILITIES[j]) * LW_WEIGHTS[i][j];
    }
  }
  return 1 / n * sum;
}

double factorial(int k) {
  double f = 1;
  for (int i = 2; i <= k; ++i) f *= i;
  return f;
}

}  // namespace

void runs_report_hald() {
  const double n = sc.obs_count;
  report_printf(" ");
  report_printf("Runs up and down (Hald 1952):");
  report_printf("Length    Runs up    Runs down   Total   Expected");
  double f = 6;
  long total = 0;
  for (int k = 1; k <= sc.longest_run_index + 1; ++k) {
    f *= k + 3;
    const double kd = k;
    const double e = 2 * ((kd * kd + 3 * kd + 1) * n - (kd * kd * kd + 3 * kd * kd - kd - 4)) / f;
    const long up = sc.runs_up[k - 1];
    const long down = sc.runs_down[k - 1];
    rt::LineText line = "";
    rt::line_appendf(line, "%6d  %8ld %8ld    %8ld     %g", k, up, down, up + down, e);
    if (k == sc.longest_run_index + 1) {
      const double m = 2 * (kd + 3) * ((kd + 1) * n - (kd * kd + kd - 1)) / f;
      rt::line_appendf(line, "  P(#R%d>=1)=%g", k, 1 - std::exp(-m));
    }
    rt::report_line_write(line);
    total += up + down;
  }
  report_printf("Total number of runs R=%ld E[R]=%g S[R]=%g", total, (2 * n - 1) / 3, std::sqrt((16 * n - 29) / 90));
}

void runs_report_lw() {
  const double n = sc.obs_count;
  double up[6], down[6];
  runs_by_values(sc.runs_up, sc.runs_down, up);
  runs_by_values(sc.runs_down, sc.runs_up, down);
  const double v_up = lw_statistic(up, n);
  const double v_down = lw_statistic(down, n);
  report_printf("Runs up and down (Levene and Wolfowitz 1944):");
  report_printf("Length    Runs up    Runs down   Expected");
  for (int k = 1; k <= 6; ++k) {
    const double kd = k;
    const double e =
        (n + 1) * (kd / factorial(k + 1) - (kd + 1) / factorial(k + 2)) - (kd / (kd + 1) + kd - 1) / factorial(k);
    report_printf("%6d  %8ld %8ld          %g", k, static_cast<long>(up[k - 1]), static_cast<long>(down[k - 1]), e);
  }
  report_printf("Tests: V[up]=%g P[up]=%g    V[down]=%g P[down]=%g", v_up, chi2_p_value(v_up, 6), v_down,
                chi2_p_value(v_down, 6));
  if (sc.obs_count < 4000) {
    report_printf("Since N=%lu is less than 4000, the tests above are not valid!",
                  static_cast<unsigned long>(sc.obs_count));
  }
}

}  // namespace serieschk
