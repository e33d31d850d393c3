// The distribution functions against values computed once with 60-digit
// arithmetic, over tables of arguments that include the tails.
#include "modules/serieschk/distribution.h"

#include <gtest/gtest.h>

#include <cmath>

#include "runtime/screen.h"
#include "runtime/tests/fixture.h"

namespace {

using serieschk::chi2_distribution;
using serieschk::log_gamma;
using serieschk::normal_integral;

// x, P(X > x), P(X <= x) of the standard normal distribution.
struct NormalCase {
  // Both tails are stored because one can't be derived from the other in a double: at x = 8.3 the
  // upper tail is 5.2e-17, less than half the step below 1, so lower is exactly 1 from there on
  // while upper keeps all its digits.
  double x, upper, lower;
};
const NormalCase kNormal[] = {
    {0, 0.5, 0.5},
    {0.5, 0.30853753872598688, 0.69146246127401312},
    {1, 0.15865525393145705, 0.84134474606854293},
    {1.96, 0.024997895148220435, 0.97500210485177952},
    {2.3, 0.010724110021675805, 0.98927588997832416},
    {2.32, 0.010170438668719677, 0.98982956133128031},
    {2.33, 0.0099030755591642521, 0.99009692444083575},
    {3, 0.0013498980316300946, 0.9986501019683699},
    {3.5, 0.00023262907903552504, 0.99976737092096446},
    {3.6, 0.00015910859015753388, 0.99984089140984245},
    {5, 2.8665157187919391e-07, 0.99999971334842808},
    {8, 6.2209605742717839e-16, 0.99999999999999933},
    {8.3, 5.2055697448902854e-17, 1},
    {8.4, 2.2323931972880504e-17, 1},
    {10, 7.6198530241605255e-24, 1},
    {20, 2.7536241186062337e-89, 1},
    {30, 4.9067139271481872e-198, 1},
    {37, 5.7255712225245771e-300, 1},
    {37.27, 2.5132391008619538e-304, 1},
};

// Within rel of the reference, or within abs of it.
void expect_near_ref(double got, double ref, double rel, double abs, const char* what, double x) {
  // A NaN result fails, as a comparison with NaN is false. With a reference of 0 the relative part
  // vanishes and abs alone sets the limit.
  EXPECT_LE(std::fabs(got - ref), rel * std::fabs(ref) + abs) << what << " at " << x << ": " << got << " vs " << ref;
}

TEST(NormalIntegral, BothTailsOnBothSides) {
  // The second argument picks the tail, 1 for upper and 0 for lower. By symmetry P(X <= -x) equals
  // P(X > x), so each row also serves for -x with the columns swapped.
  for (const NormalCase& c : kNormal) {
    // The upper tail keeps its relative accuracy far out; the series
    // near the cut-off loses a few digits to cancellation.
    expect_near_ref(normal_integral(c.x, 1), c.upper, 1e-13, 0, "upper", c.x);
    // abs stays 0 so that the far tail is judged by relative error alone; at x = 20 the reference
    // is 2.75e-89, and almost any absolute allowance would let a plain 0 pass.
    expect_near_ref(normal_integral(-c.x, 0), c.upper, 1e-12, 0, "lower of -x", c.x);
    expect_near_ref(normal_integral(c.x, 0), c.lower, 1e-15, 0, "lower", c.x);
    expect_near_ref(normal_integral(-c.x, 1), c.lower, 1e-15, 0, "upper of -x", c.x);
  }
}

TEST(NormalIntegral, CutOffsAndSpecialArguments) {
  EXPECT_EQ(normal_integral(0, 0), 0.5);
  EXPECT_EQ(normal_integral(0, 1), 0.5);
  // Doubles near 0.1587 lie 2^-55, about 2.8e-17, apart, so this limit admits four steps.
  EXPECT_NEAR(normal_integral(1, 1), 0.15865525393145707, 1.2e-16);  // a few units of the last place
  // Exact equality: the mirrored call has to give the same bits, not just a close value.
  EXPECT_EQ(normal_integral(1, 1), normal_integral(-1, 0));
  // The cut-off to 0 must fall between 37.27, where kNormal still expects 2.5e-304, and 37.28.
  EXPECT_EQ(normal_integral(37.28, 1), 0);
  EXPECT_EQ(normal_integral(40, 1), 0);
  // The upper tail at 9 is about 1.1e-19, too small to move the result off 1.
  EXPECT_EQ(normal_integral(9, 0), 1);
  EXPECT_EQ(normal_integral(-40, 0), 0);
  EXPECT_EQ(normal_integral(-9, 1), 1);
  EXPECT_NEAR(normal_integral(3, 1) + normal_integral(3, 0), 1, 1e-15);
  EXPECT_EQ(normal_integral(HUGE_VAL, 1), 0);
  EXPECT_EQ(normal_integral(-HUGE_VAL, 1), 1);
  EXPECT_TRUE(std::isnan(normal_integral(NAN, 0)));
  EXPECT_TRUE(std::isnan(normal_integral(NAN, 1)));
}

struct GammaCase {
  double x, ln_gamma;
};
// The arguments crowd around 12 and 1000 so that a jump between neighbours would show. Gamma is 1
// at 1 and 2, hence the two zeros, and 0.5 gives ln(sqrt(pi)).
const GammaCase kGamma[] = {
    {0.5, 0.57236494292470008}, {1, 0},
    {1.5, -0.12078223763524522}, {2, 0},
    {3.7, 1.4280723266653879},  {11.9, 17.258477450595521},
    {12, 17.502307845873887},   {12.5, 18.734347511936445},
    {100, 359.1342053695754},   {999.5, 5901.7669206947367},
    {1000, 5905.2204232091808}, {1001, 5912.128178488163},
    {5000.25, 37584.755595232891}, {1e6, 12815504.569147611},
};

TEST(LogGamma, SmallAndLargeArguments) {
  // The absolute part matters only for small values: at x = 1e6 the relative part alone allows
  // about 1.3e-8.
  for (const GammaCase& c : kGamma) expect_near_ref(log_gamma(c.x), c.ln_gamma, 1e-15, 1e-14, "log_gamma", c.x);
  // Zero is a pole, and the expected answer is NaN, unlike std::lgamma, which gives infinity
  // there.
  EXPECT_TRUE(std::isnan(log_gamma(0)));
  EXPECT_TRUE(std::isnan(log_gamma(-1e300)));
}

struct ChiCase {
  // p is the lower probability P(X <= x). With df = 2 it is 1 - exp(-x/2), so x = 2 gives 0.632;
  // df need not be whole.
  double x, df, p;
};
const ChiCase kChi[] = {
    {2, 2, 0.63212055882855767},
    {3.84, 1, 0.94995647875129485},
    {0.5, 1, 0.52049987781304652},
    {1, 1, 0.68268949213708585},
    {10, 3, 0.9814338645369568},
    {30, 10, 0.99914335878922467},
    {100, 50, 0.99996545068617015},
    {1e-5, 2, 4.9999875000208332e-06},
    {50, 2, 0.99999999998611211},
    {200, 2, 1},
    {1, 0.5, 0.84648640419167753},
    {20, 0.5, 0.99999791696959139},
    {0.1, 20, 2.5715803516000737e-20},
    {150, 100, 0.99909606795764594},
    {60, 100, 0.00051889146254803433},
    {5039, 5039, 0.50264930882736381},
    {5200, 5039, 0.9444885031787662},
    {4900, 5039, 0.082128706695487733},
    {8191, 8190, 0.50519491255376003},
    {9000, 8190, 0.99999999957869956},
};

TEST(Chi2Distribution, AgreesOverSmallAndLargeDegreesOfFreedom) {
  for (const ChiCase& c : kChi) {
    // Large df carry the rounding of log-gamma at df/2 into the result.
    const double abs = c.df > 1000 ? 5e-11 : 1e-14;
    // log_gamma(2519.5) is near 17210, so a relative error of 1e-15 in it is about 1.7e-11, which
    // exp turns into a relative error of that size in p.
    expect_near_ref(chi2_distribution(c.x, c.df, 1e-15), c.p, 1e-13, abs, "chi2", c.x);
  }
  EXPECT_NEAR(chi2_distribution(2, 2, 1e-15), 1 - std::exp(-1.0), 1e-14);
}

TEST(Chi2Distribution, ExtremeTailsGiveZeroOrOne) {
  EXPECT_EQ(chi2_distribution(0, 3, 1e-15), 0);
  // A negative x is an ordinary argument with probability 0, not a bad argument.
  EXPECT_EQ(chi2_distribution(-1, 3, 1e-15), 0);
  // The leading factor underflows on both sides of the mean.
  EXPECT_EQ(chi2_distribution(0.001, 1000, 1e-15), 0);
  EXPECT_EQ(chi2_distribution(1, 400, 1e-15), 0);
  // exp(-1500/2) is about 1.9e-326, below the smallest double, and the answer must still be 1.
  EXPECT_EQ(chi2_distribution(1500, 2, 1e-15), 1);
  EXPECT_EQ(chi2_distribution(2000, 100, 1e-15), 1);
  // x to the power df/2 would be 1e750, beyond a double, yet the result must be 1 and not NaN.
  EXPECT_EQ(chi2_distribution(1e300, 5, 1e-15), 1);
  EXPECT_EQ(chi2_distribution(HUGE_VAL, 5, 1e-15), 1);
  EXPECT_TRUE(std::isnan(chi2_distribution(NAN, 5, 1e-15)));
}

// The bad-argument messages are printed at the cursor on the screen.
struct ProbError : rt_test::ModuleFixture {
  void SetUp() override { bind({" CMD"}); }
};

TEST_F(ProbError, BadArgumentsPrintTheirTextAndGiveTheErrorValue) {
  // Each refused call prints one row, so the five calls fill rows 5 to 9 in call order, and row 10
  // must stay empty until the direct calls below.
  rt::cursor_set(5, 1);
  EXPECT_EQ(chi2_distribution(5, 0, 1e-15), 1e306);
  EXPECT_EQ(chi2_distribution(5, -2, 1e-15), 1e306);
  EXPECT_EQ(chi2_distribution(5, 3, 0.5), 1e306);
  // The lower limit itself, 1e-15, is accepted and used by the tests above; 0.5 is already
  // outside.
  EXPECT_EQ(chi2_distribution(5, 3, 1e-16), 1e306);
  // NaN has to be refused as well, though a plain df <= 0 is false for it.
  EXPECT_EQ(chi2_distribution(5, NAN, 1e-15), 1e306);
  EXPECT_EQ(screen_row(5), "The degrees of freedom must be positive.");
  EXPECT_EQ(screen_row(6), "The degrees of freedom must be positive.");
  EXPECT_EQ(screen_row(7), "It must be 1.0E-15<=rel_error<0.5.");
  EXPECT_EQ(screen_row(8), "It must be 1.0E-15<=rel_error<0.5.");
  EXPECT_EQ(screen_row(9), "The degrees of freedom must be positive.");
  EXPECT_EQ(screen_row(10), "");
  // Text 0 and the last text; an unknown index prints nothing.
  serieschk::prob_error_print(0);
  serieschk::prob_error_print(6);
  serieschk::prob_error_print(7);
  serieschk::prob_error_print(-1);
  EXPECT_EQ(screen_row(10), "It must be 2.0E-307<p<=1-1.0E-15.");
  EXPECT_EQ(screen_row(11), "The degrees of freedom must be >=0.5.");
  EXPECT_EQ(screen_row(12), "");
}

}  // namespace
