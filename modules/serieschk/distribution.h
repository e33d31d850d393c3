// The distribution functions of the randomness tests: the standard normal
// integral, the chi-square distribution function and the log-gamma function,
// and the message that the chi-square function gives for a bad argument.
#pragma once

#include <cstdint>

namespace serieschk {

// The value the chi-square function returns after printing its message.
constexpr double kProbError = 1e306;

// Upper tail P(X > x) of the standard normal distribution when upper is 1,
// the distribution function P(X <= x) when it is 0. NaN for a NaN x.
double normal_integral(double x, double upper);
// P(X <= x) for a chi-square variable with df degrees of freedom, summed to
// the relative accuracy rel_error. A df not above 0 or a rel_error outside
// [1e-15, 0.5) prints its message and returns kProbError.
double chi2_distribution(double x, double df, double rel_error);
// Natural logarithm of the gamma function for x > 0 (NaN otherwise).
double log_gamma(double x);
// Prints text i of the distribution functions' messages at the cursor,
// followed by a new row; waits for no key. An unknown i prints nothing.
void prob_error_print(std::int16_t i);

}  // namespace serieschk
