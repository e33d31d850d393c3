// Reading the test specifications. Integers are read in 32 bits and checked
// before they are narrowed, so that a value beyond a 16-bit setting is
// refused instead of being taken modulo 65536.
#include "modules/serieschk/settings.h"

#include <cmath>
#include <cstring>

#include "modules/serieschk/state.h"
#include "platform/numconv.h"
#include "runtime/edit_field.h"
#include "runtime/line_text.h"
#include "runtime/screen.h"
#include "runtime/specs.h"

namespace serieschk {
namespace {

constexpr std::int32_t kCountMax = 32767;

// The words of a specification's value split at blanks and commas.
struct ValueWords {
  rt::LineText text;
  char* words[4];
  std::int16_t count;
};

// Splits value (cut to 255 characters) into at most max words.
void value_words(const char* value, std::int16_t max, ValueWords& w) {
  std::strncpy(w.text, value, sizeof w.text - 1);
  w.text[sizeof w.text - 1] = '\0';
  w.count = rt::split_words(w.text, w.words, max);
}

std::int32_t int_part(const char* word) { return pc::dos_atol(word); }
double real_part(const char* word) { return pc::dos_atof(word); }

// Whether a class count d raised to the power n is a finite double, so that
// the expectations of the poker and coupon tests can be formed.
bool power_fits(std::int32_t d, std::int32_t n) { return std::isfinite(std::pow(static_cast<double>(d), n)); }

int subsamples_read() {
  const char* value = rt::spec_value("SUBSAMPLES", nullptr);
  if (!value) return 1;
  ValueWords w;
  value_words(value, 2, w);
  if (w.count < 1) return -1;
  const std::int32_t size = int_part(w.words[0]);
  const std::int32_t classes = w.count >= 2 ? int_part(w.words[1]) : 10;
  if (size < 0 || size > kCountMax) return -1;
  if (size != 0 && (classes < 1 || classes > kCountMax)) return -1;
  sc.subsample_size = static_cast<std::int16_t>(size);
  sc.subsample_classes = static_cast<std::int16_t>(classes);
  return 1;
}

int frequencies_read(std::int16_t results_level) {
  if (results_level != 0) {
    sc.freq = kFreqStandard;
  } else {
    sc.freq.classes = 0;
  }
  const char* value = rt::spec_value("FREQUENCIES", nullptr);
  if (!value) return 1;
  ValueWords w;
  value_words(value, 3, w);
  if (w.count < 3) return -1;
  const std::int32_t classes = int_part(w.words[0]);
  if (classes < 0 || classes > kCountMax) return -1;
  sc.freq.classes = static_cast<std::int16_t>(classes);
  sc.freq.lower = real_part(w.words[1]);
  if (classes != 0) sc.freq.width = (real_part(w.words[2]) - sc.freq.lower) / classes;
  return 1;
}

void maxlag_read(std::int16_t results_level) {
  sc.max_lag_given = results_level != 0 ? 10 : 0;
  const char* value = rt::spec_value("MAXLAG", nullptr);
  if (value) sc.max_lag_given = int_part(value);
}

int gaptest_read(std::int16_t results_level) {
  if (results_level != 0) {
    sc.gap_lower = 0;
    sc.gap_upper = 0.5;
    sc.gap_max_given = 10;
  } else {
    sc.gap_max_given = 0;
  }
  const char* value = rt::spec_value("GAPTEST", nullptr);
  if (!value) return 1;
  ValueWords w;
  value_words(value, 3, w);
  if (w.count < 2) return -1;
  const std::int32_t longest = w.count >= 3 ? int_part(w.words[2]) : 10;
  if (longest < 0) return -1;
  sc.gap_lower = real_part(w.words[0]);
  sc.gap_upper = real_part(w.words[1]);
  sc.gap_max_given = longest;
  return 1;
}

int permtest_read(std::int16_t results_level) {
  sc.perm_length = results_level != 0 ? 4 : 0;
  const char* value = rt::spec_value("PERMTEST", nullptr);
  if (!value) return 1;
  const std::int32_t t = int_part(value);
  if (t != 0 && (t < 3 || t > kPermMax)) return -1;
  sc.perm_length = static_cast<std::int16_t>(t);
  return 1;
}

int poker_read(std::int16_t results_level) {
  if (results_level != 0) {
    sc.poker_size = 5;
    sc.poker = kPokerStandard;
  } else {
    sc.poker_size = 0;
  }
  const char* value = rt::spec_value("POKER", nullptr);
  if (!value) return 1;
  ValueWords w;
  value_words(value, 4, w);
  if (w.count < 4) return -1;
  const std::int32_t k = int_part(w.words[0]);
  const std::int32_t d = int_part(w.words[1]);
  if (k < 0 || k > kCountMax) return -1;
  if (k != 0 && (d < 1 || d > kCountMax || !power_fits(d, k))) return -1;
  sc.poker_size = static_cast<std::int16_t>(k);
  if (k == 0) return 1;
  sc.poker.classes = static_cast<std::int16_t>(d);
  sc.poker.lower = real_part(w.words[2]);
  sc.poker.width = (real_part(w.words[3]) - sc.poker.lower) / d;
  return 1;
}

int coupon_read(std::int16_t results_level) {
  if (results_level != 0) {
    sc.coupon = kCouponStandard;
    sc.coupon_max_len = 20;
  } else {
    sc.coupon.classes = 0;
  }
  const char* value = rt::spec_value("COUPON", nullptr);
  if (!value) return 1;
  ValueWords w;
  value_words(value, 4, w);
  if (w.count < 4) return -1;
  const std::int32_t d = int_part(w.words[0]);
  const std::int32_t t = int_part(w.words[1]);
  if (d < 0 || d > kCountMax) return -1;
  // A segment needs two classes at least, and the lengths below t must hold
  // the complete segments of d values.
  if (d != 0 && (d < 2 || t <= d || t > kCountMax || !power_fits(d, t))) return -1;
  sc.coupon.classes = static_cast<std::int16_t>(d);
  if (d == 0) return 1;
  sc.coupon_max_len = static_cast<std::int16_t>(t);
  sc.coupon.lower = real_part(w.words[2]);
  sc.coupon.width = (real_part(w.words[3]) - sc.coupon.lower) / d;
  return 1;
}

}  // namespace

int series_settings_read(std::int16_t results_level) {
  if (subsamples_read() < 0) return rt::message_error("\nUsage: SUBSAMPLES=<size>,<# of classes>");
  if (frequencies_read(results_level) < 0)
    return rt::message_error("\nUsage: FREQUENCIES=<# of classes>,<lower_limit>,<upper_limit>");
  maxlag_read(results_level);
  if (gaptest_read(results_level) < 0)
    return rt::message_error("\nUsage: GAPTEST=<lower_limit>,<upper_limit>,<max.gap>");
  if (permtest_read(results_level) < 0) return rt::message_error("\nOnly values 0 and 3,4,5,6,7 permitted in PERMTEST");
  if (poker_read(results_level) < 0)
    return rt::message_error("\nUsage: POKER=<# of obs.>,<# of classes>,<l.limit>,<u.limit>");
  if (coupon_read(results_level) < 0)
    return rt::message_error("\nUsage: COUPON=<# of classes>,<max_len>,<l.limit>,<u.limit>");
  return 1;
}

}  // namespace serieschk
