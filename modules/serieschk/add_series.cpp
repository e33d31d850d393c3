// The accumulators of the subsample, frequency and autocorrelation tests,
// which look at the series value by value. Each works through the values it
// is given with its state in locals and stores it back after.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "modules/serieschk/accumulators.h"
#include "modules/serieschk/state.h"
#include "runtime/module.h"
#include "runtime/screen.h"

namespace serieschk {
namespace {

// The P-value class of a subsample: P of 1, or a P outside [0, 1] from data
// outside (0,1), goes to the nearest end class.
std::int16_t p_class(double p, std::int16_t m) {
  if (!(p > 0)) return 0;
  const double c = std::trunc(m * p);
  if (!(c < m)) return static_cast<std::int16_t>(m - 1);
  return static_cast<std::int16_t>(c);
}

// Lags are summed up to sixteen at a time, their sums held in registers as
// pairs of lanes; each lane is a double of its own, multiplied and added as
// one.
constexpr int kLagChunk = 16;
typedef double LanePair __attribute__((vector_size(16)));

// The two doubles from p on, as a pair of lanes.
LanePair pair_at(const double* p) {
  LanePair pair;
  std::memcpy(&pair, p, sizeof pair);
  return pair;
}
// The autocorrelation's window: room for a chunk's reach before the
// max_lag values before a block's values, then those values, so that every
// lag of a value reads one array.
double lag_window[kLagChunk + kLagLimit + kBlockValues];

// Lag i pairs x, the n-th value of the series, with the value i + 1 places
// back: ring entry lag_pos - i, walked down to 0 and then on from the top
// of the ring. The first values have fewer pairs, and each is kept as the
// first of its lag.
void autocorr_step(double x, std::int32_t n) {
  const int lags = sc.max_lag;
  const int p = sc.lag_pos;
  const int pairs = n <= lags ? n - 1 : lags;
  const int low = std::min(pairs, p + 1);
  for (int i = 0; i < low; ++i) sc.lag_products[i] += sc.lag_ring[p - i] * x;
  for (int i = low; i < pairs; ++i) sc.lag_products[i] += sc.lag_ring[p + lags - i] * x;
  if (n <= lags) sc.lag_first[n - 1] = x;
  sc.lag_pos = static_cast<std::uint16_t>(p + 1 == lags ? 0 : p + 1);
  sc.lag_ring[sc.lag_pos] = x;
}

// The sums of the chunk of lags from `first` on over the `later` values of
// the window after its first `lags`, from and into s (2 * kPairs entries,
// the chunk's lags and, for an odd chunk, one beyond whose sum is dropped).
// Pair p holds the sums of lags 2p + 1 and 2p (of the chunk) in that order,
// the order of the two values they multiply in the window.
template <int kPairs>
void lag_chunk_add(const double* window, int lags, int later, int first, double* s) {
  LanePair sums[kPairs];
  for (int p = 0; p < kPairs; ++p) sums[p] = LanePair{s[2 * p + 1], s[2 * p]};
  for (int m = 0; m < later; ++m) {
    const double x = window[lags + m];
    const LanePair xx = {x, x};
    const double* b = window + lags + m - 1 - first;  // b[-j]: the value first + j + 1 places back
    for (int p = 0; p < kPairs; ++p) sums[p] += pair_at(b - 2 * p - 1) * xx;
  }
  for (int p = 0; p < kPairs; ++p) {
    s[2 * p] = sums[p][1];
    s[2 * p + 1] = sums[p][0];
  }
}

}  // namespace

void run_count(std::int32_t* table, std::int32_t steps) { table[std::clamp(steps, 1, kRunLengths) - 1] += 1; }

void subsample_add(const SERIES_VALUES& v) {
  const std::int16_t n = sc.subsample_size;
  const std::int16_t m = sc.subsample_classes;
  for (int k = 0; k < v.count; ++k) {
    const double x = v.x[k];
    sc.sub_sum += x;
    if (x < sc.sub_min) sc.sub_min = x;
    if (x > sc.sub_max) sc.sub_max = x;
    sc.sub_pos += 1;
    if (sc.sub_pos != n) continue;
    sc.sub_sum = sc.sub_sum / n;
    double p = normal_lower_tail(std::sqrt(12.0 * n) * (sc.sub_sum - 0.5));
    sc.sub_mean_counts[p_class(p, m)] += 1;
    p = std::pow(1 - sc.sub_min, n);
    sc.sub_min_counts[p_class(p, m)] += 1;
    p = std::pow(sc.sub_max, n);
    sc.sub_max_counts[p_class(p, m)] += 1;
    sc.sub_pos = 0;
    sc.sub_sum = 0;
    sc.sub_min = 1e30;
    sc.sub_max = -1e30;
  }
}

void freq_test_add(const SERIES_VALUES& v) {
  std::uint32_t* counts = sc.freq_counts;
  for (int k = 0; k < v.count; ++k) {
    const std::int16_t c = v.freq_class[k];
    if (c < 0) {
      const double upper = sc.freq.lower + sc.freq.classes * sc.freq.width;
      sc.freq.classes = 0;
      rt::message_error("\nValue %g not in permitted range (%g,%g) in frequency test!", v.x[k], sc.freq.lower, upper);
      return;
    }
    counts[c] += 1;
  }
}

void autocorr_add(const SERIES_VALUES& v) {
  const int lags = sc.max_lag;
  int k = 0;
  for (; k < v.count && v.count_before + k < lags; ++k) autocorr_step(v.x[k], v.count_before + k + 1);
  if (k == v.count) return;
  // The ring is full: its values, oldest first, then the rest of the values.
  const int later = v.count - k;
  double* const window = lag_window + kLagChunk;
  for (int m = 0; m < lags; ++m) window[m] = sc.lag_ring[(sc.lag_pos + 1 + m) % lags];
  std::copy(v.x + k, v.x + v.count, window + lags);
  // Each lag's sum takes its products in the order of the values, as value
  // after value would add them, a chunk of lags at a time in registers, two
  // to a pair of lanes.
  for (int first = 0; first < lags; first += kLagChunk) {
    const int chunk = std::min(kLagChunk, lags - first);
    double s[kLagChunk] = {};
    std::copy(sc.lag_products + first, sc.lag_products + first + chunk, s);
    switch ((chunk + 1) / 2) {
      case 1: lag_chunk_add<1>(window, lags, later, first, s); break;
      case 2: lag_chunk_add<2>(window, lags, later, first, s); break;
      case 3: lag_chunk_add<3>(window, lags, later, first, s); break;
      case 4: lag_chunk_add<4>(window, lags, later, first, s); break;
      case 5: lag_chunk_add<5>(window, lags, later, first, s); break;
      case 6: lag_chunk_add<6>(window, lags, later, first, s); break;
      case 7: lag_chunk_add<7>(window, lags, later, first, s); break;
      default: lag_chunk_add<8>(window, lags, later, first, s); break;
    }
    std::copy(s, s + chunk, sc.lag_products + first);
  }
  // The ring as value after value would have left it.
  const int top = static_cast<int>((sc.lag_pos + static_cast<long>(later)) % lags);
  for (int m = 0; m < lags; ++m) sc.lag_ring[(top - m + lags) % lags] = window[lags + later - 1 - m];
  sc.lag_pos = static_cast<std::uint16_t>(top);
}

}  // namespace serieschk
