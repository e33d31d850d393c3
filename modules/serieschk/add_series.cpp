// The sums of the series' values and squares and the accumulators of the
// subsample, frequency and autocorrelation tests, which look at the series
// value by value. Each works through the values it is given with its state
// in locals and stores it back after.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "modules/serieschk/accumulators.h"
#include "modules/serieschk/marks.h"
#include "modules/serieschk/state.h"
#include "runtime/module.h"
#include "runtime/screen.h"

namespace serieschk {
namespace {

// Frequency tests of at most this many classes count each class in a loop
// of its own; of at most kFreqTurnClasses in tables of their own.
constexpr int kFreqComparedClasses = 16;
constexpr int kFreqTurnClasses = 64;

// How many of the n classes c are j.
SERIESCHK_WIDE std::uint32_t class_count(const std::int16_t* c, int n, std::int16_t j) {
  std::uint32_t count = 0;
  for (int k = 0; k < n; ++k) count += c[k] == j;
  return count;
}

// The P-value class of a subsample: P of 1, or a P outside [0, 1] from data
// outside (0,1), goes to the nearest end class.
std::int16_t p_class(double p, std::int16_t m) {
  if (!(p > 0)) return 0;
  const double c = std::trunc(m * p);
  if (!(c < m)) return static_cast<std::int16_t>(m - 1);
  return static_cast<std::int16_t>(c);
}

// The products of each lag and the squares are summed in lanes, a lane to
// a lag: lane j of a chunk of sixteen lanes sums x(m) * x(m - j), j = 0
// being the squares. Each lane is a double of its own, multiplied and
// added as one, so each sum takes its products in the order of the values;
// the lanes go four to a vector where the processor has such vectors, else
// in pairs.
constexpr int kLagChunk = 16;
typedef double Lanes __attribute__((vector_size(32)));
typedef double LanePair __attribute__((vector_size(16)));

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

// Adds the products of the values x[0, count) with the values j places
// before them (x[-j]) to the sums s[j - first] of the chunk of lanes j =
// first .. first + kWidth * kVectors - 1, kWidth lanes to a Vector; with
// kSum, the values also to sum.
template <typename Vector, int kVectors, bool kSum>
inline void lanes_add(const double* x, int count, int first, double* s, double& sum) {
  constexpr int kWidth = sizeof(Vector) / sizeof(double);
  Vector acc[kVectors];
  // Lane l of vector v sums lag first + kWidth v + kWidth - 1 - l: its
  // lags read values in a row, the oldest first.
  for (int v = 0; v < kVectors; ++v)
    for (int l = 0; l < kWidth; ++l) acc[v][l] = s[kWidth * v + kWidth - 1 - l];
  double total = sum;
  for (int m = 0; m < count; ++m) {
    const double value = x[m];
    Vector now;
    for (int l = 0; l < kWidth; ++l) now[l] = value;
    for (int v = 0; v < kVectors; ++v) {
      Vector before;
      std::memcpy(&before, x + m - first - kWidth * v - (kWidth - 1), sizeof before);
      acc[v] += before * now;
    }
    if constexpr (kSum) total += value;
  }
  for (int v = 0; v < kVectors; ++v)
    for (int l = 0; l < kWidth; ++l) s[kWidth * v + kWidth - 1 - l] = acc[v][l];
  sum = total;
}

// One chunk of at most kLagChunk lanes in vectors of kWidth lanes, the
// first chunk with the plain sum.
template <typename Vector>
inline void chunk_lanes_add(const double* x, int count, int first, int lanes, double* s, double& sum) {
  constexpr int kWidth = sizeof(Vector) / sizeof(double);
  const int vectors = (lanes + kWidth - 1) / kWidth;
  const auto add = [&]<int kVectors>() {
    if (first == 0)
      lanes_add<Vector, kVectors, true>(x, count, first, s, sum);
    else
      lanes_add<Vector, kVectors, false>(x, count, first, s, sum);
  };
  if constexpr (kWidth == 4) {
    switch (vectors) {
      case 1: add.template operator()<1>(); break;
      case 2: add.template operator()<2>(); break;
      case 3: add.template operator()<3>(); break;
      default: add.template operator()<4>(); break;
    }
  } else {
    switch (vectors) {
      case 1: add.template operator()<1>(); break;
      case 2: add.template operator()<2>(); break;
      case 3: add.template operator()<3>(); break;
      case 4: add.template operator()<4>(); break;
      case 5: add.template operator()<5>(); break;
      case 6: add.template operator()<6>(); break;
      case 7: add.template operator()<7>(); break;
      default: add.template operator()<8>(); break;
    }
  }
}
SERIESCHK_AVX void chunk_add_fours(const double* x, int count, int first, int lanes, double* s, double& sum) {
  chunk_lanes_add<Lanes>(x, count, first, lanes, s, sum);
}
void chunk_add(const double* x, int count, int first, int lanes, double* s, double& sum) {
  if (avx_vectors())
    chunk_add_fours(x, count, first, lanes, s, sum);
  else
    chunk_lanes_add<LanePair>(x, count, first, lanes, s, sum);
}

}  // namespace

void run_count(std::int32_t* table, std::int32_t steps) { table[std::clamp(steps, 1, kRunLengths) - 1] += 1; }

void subsample_add(const SeriesValues& v) {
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

void freq_test_add(const SeriesValues& v) {
  std::uint32_t* counts = sc.freq_counts;
  // Every value but the last has a class.
  const int inside = v.count - 1;
  const std::int16_t* c = v.freq_class;
  if (sc.freq.classes <= kFreqComparedClasses) {
    // Each class counts the values that have it, all values compared at once.
    for (int i = 0; i < sc.freq.classes; ++i) counts[i] += class_count(c, inside, static_cast<std::int16_t>(i));
  } else if (sc.freq.classes <= kFreqTurnClasses) {
    // A class that comes twice in a row would wait for its first count: the
    // values are counted into four tables in turn, added up after.
    std::uint32_t turns[4][kFreqTurnClasses] = {};
    int k = 0;
    for (; k + 4 <= inside; k += 4) {
      turns[0][c[k]] += 1;
      turns[1][c[k + 1]] += 1;
      turns[2][c[k + 2]] += 1;
      turns[3][c[k + 3]] += 1;
    }
    for (; k < inside; ++k) turns[0][c[k]] += 1;
    for (int i = 0; i < sc.freq.classes; ++i) counts[i] += turns[0][i] + turns[1][i] + turns[2][i] + turns[3][i];
  } else {
    for (int k = 0; k < inside; ++k) counts[c[k]] += 1;
  }
  if (c[inside] < 0) {
    const double upper = sc.freq.lower + sc.freq.classes * sc.freq.width;
    sc.freq.classes = 0;
    rt::message_error("\nValue %g not in permitted range (%g,%g) in frequency test!", v.x[inside], sc.freq.lower, upper);
    return;
  }
  counts[c[inside]] += 1;
}

void sums_add(const SeriesValues& v) {
  const int lags = sc.max_lag;
  double sum = sc.value_sum, squares = sc.value_sum_sq;
  int k = 0;
  if (lags == 0) {
    for (; k < v.count; ++k) {
      sum += v.x[k];
      squares += v.x[k] * v.x[k];
    }
  }
  // The values that come before the ring is full, each on its own.
  for (; k < v.count && v.count_before + k < lags; ++k) {
    sum += v.x[k];
    squares += v.x[k] * v.x[k];
    autocorr_step(v.x[k], v.count_before + k + 1);
  }
  if (k < v.count) {
    // The ring is full: its values, oldest first, then the rest of the values.
    const int later = v.count - k;
    double* const window = lag_window + kLagChunk;
    for (int m = 0; m < lags; ++m) window[m] = sc.lag_ring[(sc.lag_pos + 1 + m) % lags];
    std::copy(v.x + k, v.x + v.count, window + lags);
    // The squares and lags 1 to max_lag, a chunk of lanes at a time; the
    // first chunk takes the plain sum along.
    for (int first = 0; first <= lags; first += kLagChunk) {
      const int lanes = std::min(kLagChunk, lags + 1 - first);
      double s[kLagChunk] = {};
      for (int j = 0; j < lanes; ++j) s[j] = first + j == 0 ? squares : sc.lag_products[first + j - 1];
      chunk_add(window + lags, later, first, lanes, s, sum);
      for (int j = 0; j < lanes; ++j) (first + j == 0 ? squares : sc.lag_products[first + j - 1]) = s[j];
    }
    // The ring as value after value would have left it.
    const int top = static_cast<int>((sc.lag_pos + static_cast<long>(later)) % lags);
    for (int m = 0; m < lags; ++m) sc.lag_ring[(top - m + lags) % lags] = window[lags + later - 1 - m];
    sc.lag_pos = static_cast<std::uint16_t>(top);
  }
  sc.value_sum = sum;
  sc.value_sum_sq = squares;
}

}  // namespace serieschk
