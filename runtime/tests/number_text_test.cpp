// Number text: the texts of the edge cases, pictures, '%' masks from user
// text, field widths, and the bound of the output buffer.
#include "runtime/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Out {
  std::string text;
  int result;
};

// Formats into a buffer of exactly kNumberTextSize bytes with guard bytes
// around it, and checks that nothing was written outside.
template <typename F>
Out run(F f) {
  constexpr int kGuard = 32;
  char buf[kGuard + rt::kNumberTextSize + kGuard];
  std::memset(buf, 0x5A, sizeof buf);
  char* out = buf + kGuard;
  const int r = f(out);
  for (int i = 0; i < kGuard; ++i) {
    EXPECT_EQ(buf[i], 0x5A) << "written before the buffer";
    EXPECT_EQ(buf[kGuard + rt::kNumberTextSize + i], 0x5A) << "written past the buffer";
  }
  EXPECT_NE(std::memchr(out, 0, rt::kNumberTextSize), nullptr) << "no NUL inside the buffer";
  return {std::string(out), r};
}

Out format(double x, const char* mask) {
  return run([&](char* out) { return rt::number_format(x, mask, out); });
}
Out fit(double x, int width) {
  return run([&](char* out) { return rt::number_fit_width(x, static_cast<std::int16_t>(width), out); });
}

struct Case {
  double x;
  const char* mask;
  const char* text;
  int result;
};

TEST(NumberFormat, EmptyMaskFullPrecision) {
  const Case cases[] = {
      {0, "", "0", 1},
      {-0.25, "", "-0.25", 1},
      {1e-20, "", "1e-20", 1},
      {0.5, "", "0.5", 1},
      {1e-10, "", "0.0000000001", 1},
      {1e-14, "", "0.00000000000001", 1},
      {9.99e-15, "", "9.99e-15", 1},
      {1, "", "1", 1},
      {123.456, "", "123.456", 1},
      {-1234567.125, "", "-1234567.125", 1},
      {1.0 / 3, "", "0.33333333333333", 1},
      {2.0 / 3, "", "0.66666666666667", 1},
      {1e15, "", "1e+15", 1},
      {1e306, "", "1e+306", 1},
      {kInf, "", "inf", 1},
      {-kInf, "", "-inf", 1},
      {kNan, "", "nan", 1},
  };
  for (const Case& c : cases) {
    Out o = format(c.x, c.mask);
    EXPECT_EQ(o.text, c.text) << c.x;
    EXPECT_EQ(o.result, c.result) << c.x;
  }
  EXPECT_EQ(format(0.5, nullptr).text, "0.5");  // a null mask is the empty mask
}

TEST(NumberFormat, Pictures) {
  const Case cases[] = {
      {1234.5, "##.#", "1234.5", -1},  // too narrow: the text is there all the same
      {1234.5, "######.#", "  1234.5", 1},
      {1234.5, "####", "1234", 1},     // 1234.5 rounds to even
      {1235.5, "####", "1236", 1},
      {-1.5, "##", "-2", 1},
      {-12.5, "##", "-12", -1},
      {0, "#", "0", 1},
      {3.14159, "xx.xx", " 3.14", 1},  // only the length and the first '.' count
      {3.14159, ".#.#", "3.142", -1},
      {2, "#.", " 2", 1},               // "%2.0f": no decimals after a last '.'
      {kNan, "#####", "  nan", 1},
      {-kInf, "###", "-inf", -1},
  };
  for (const Case& c : cases) {
    Out o = format(c.x, c.mask);
    EXPECT_EQ(o.text, c.text) << c.x << " by " << c.mask;
    EXPECT_EQ(o.result, c.result) << c.x << " by " << c.mask;
  }
}

TEST(NumberFormat, HugeValuesStayInTheBuffer) {
  // "%*.*f" of 1e306 has 307 digits: the text is cut, the result is -1.
  Out o = format(1e306, "##########.##");
  EXPECT_EQ(o.result, -1);
  EXPECT_EQ(o.text.size(), static_cast<std::size_t>(rt::kNumberTextSize - 1));
  EXPECT_EQ(o.text.substr(0, 5), "10000");
  o = format(-1.7976931348623157e308, "#.#");
  EXPECT_EQ(o.result, -1);
  EXPECT_EQ(o.text.size(), static_cast<std::size_t>(rt::kNumberTextSize - 1));
  EXPECT_EQ(format(1e306, "%f").result, 1);  // a conversion has no width test
  EXPECT_EQ(format(1e306, "%f").text.size(), static_cast<std::size_t>(rt::kNumberTextSize - 1));
  // A picture as wide as the output can hold, and one wider.
  const std::string w255(255, '#'), w300(300, '#');
  o = format(1.5, w255.c_str());
  EXPECT_EQ(o.result, 1);
  EXPECT_EQ(o.text, std::string(254, ' ') + "2");
  o = format(1.5, w300.c_str());
  EXPECT_EQ(o.result, -1);
  EXPECT_EQ(o.text.size(), static_cast<std::size_t>(rt::kNumberTextSize - 1));
}

TEST(NumberFormat, PercentMasksAreOneFloatingPointConversion) {
  const Case cases[] = {
      {3.14159, "%8.3f", "   3.142", 1},
      {3.14159, "%-8.2f|", "3.14    |", 1},
      {3.14159, "%+.1e", "+3.1e+00", 1},
      {1234.5, "%G", "1234.5", 1},
      {0.0001, "%g", "0.0001", 1},
      {1e-5, "%E", "1.000000E-05", 1},
      {42, "%#.0f", "42.", 1},
      {42, "%05.1f", "042.0", 1},
      {42, "% f", " 42.000000", 1},
      {50, "%.0f%%", "50%", 1},
      {50, "%% %.0f %% done", "% 50 % done", 1},
      {kNan, "%8.2f", "     nan", 1},
      {-kInf, "%e", "-inf", 1},
      // Anything else is a failed mask: the empty text and -1.
      {1, "%d", "", -1},
      {1, "%s", "", -1},
      {1, "%n", "", -1},
      {1, "%x", "", -1},
      {1, "%Lf", "", -1},
      {1, "%lf", "", -1},
      {1, "%a", "", -1},
      {1, "%*f", "", -1},
      {1, "%.*f", "", -1},
      {1, "%1$f", "", -1},
      {1, "%f %f", "", -1},
      {1, "%f%s", "", -1},
      {1, "%", "", -1},
      {1, "%%", "", -1},  // no conversion at all
      {1, "%5", "", -1},
      {1, "%1000f", "", -1},
      {1, "%.1000f", "", -1},
      {1, "%f%", "", -1},
  };
  for (const Case& c : cases) {
    Out o = format(c.x, c.mask);
    EXPECT_EQ(o.text, c.text) << "mask " << c.mask;
    EXPECT_EQ(o.result, c.result) << "mask " << c.mask;
  }
  // A long literal text is cut at the end of the buffer.
  const std::string long_mask = "%.2f" + std::string(400, 'z');
  Out o = format(1, long_mask.c_str());
  EXPECT_EQ(o.result, 1);
  EXPECT_EQ(o.text, "1.00" + std::string(rt::kNumberTextSize - 5, 'z'));
}

struct FitCase {
  double x;
  int width;
  const char* text;
  int result;
};

TEST(NumberFitWidth, PicturesByWidth) {
  const FitCase cases[] = {
      {123.456, 8, " 123.456", 1},  // n = 4: ####.###
      {123.456, 5, "  123", 1},     // n = 4, width n + 1: #####
      {123.456, 4, " 123", 1},      // n = 4: ####
      {123.456, 3, "123.456", 1},   // width < n: "%g"
      {9.96, 3, " 10", 1},
      {0, 1, " 0", 1},              // a zero always takes the picture
      {0, 0, " 0", 1},
      {0, -5, " 0", 1},
      {0, 6, " 0.000", 1},
      {-9.5, 2, "-10", -1},         // n = 2 fits the width: the picture is too narrow
      {0.5, 1, "0.5", 1},           // width < 2: "%g"
      {-0.001234, 8, "-0.00123", 1},
      {1e6, 6, "1e+06", 1},         // n = 8
      {1e6, 9, "  1000000", 1},
      {12345678.9, 12, " 12345678.90", 1},
      {1e306, 10, "1e+306", 1},
      {-1e-300, 10, "-0.0000000", 1},
      {kNan, 8, "     nan", 1},     // n = 2 for a NaN or an infinity
      {kInf, 6, "   inf", 1},
      {-kInf, 2, "-inf", -1},
      {kNan, 1, "nan", 1},          // width < 2: "%g"
  };
  for (const FitCase& c : cases) {
    Out o = fit(c.x, c.width);
    EXPECT_EQ(o.text, c.text) << c.x << " in " << c.width;
    EXPECT_EQ(o.result, c.result) << c.x << " in " << c.width;
  }
}

TEST(NumberFitWidth, WidthsBeyondTheBuffer) {
  Out o = fit(1.5, 255);
  EXPECT_EQ(o.result, 1);
  EXPECT_EQ(o.text.size(), 255u);
  o = fit(1.5, 32767);
  EXPECT_EQ(o.result, -1);
  EXPECT_EQ(o.text.size(), static_cast<std::size_t>(rt::kNumberTextSize - 1));
  o = fit(1e306, 400);
  EXPECT_EQ(o.result, -1);
  EXPECT_EQ(o.text.size(), static_cast<std::size_t>(rt::kNumberTextSize - 1));
}

TEST(NumberFormatTinyZero, TinyValuesAreZero) {
  const Case cases[] = {
      {1e-16, "", "0", 1},
      {-9.9e-16, "", "0", 1},
      {1e-15, "", "1e-15", 1},
      {1e-16, "##.##", " 0.00", 1},
      {-1e-16, "#", "0", 1},
      {-1e-3, "#", "-0", -1},
      {kNan, "", "nan", 1},
  };
  for (const Case& c : cases) {
    Out o = run([&](char* out) { return rt::number_format_tiny_zero(c.x, c.mask, out); });
    EXPECT_EQ(o.text, c.text) << c.x;
    EXPECT_EQ(o.result, c.result) << c.x;
  }
}

}  // namespace
