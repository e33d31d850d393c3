// The appended parts of an index line are what printf's %s, %-*s, %*lu and
// %.2d write, cut where the buffer ends.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "modules/index/index.h"

namespace {

TEST(IndexText, PartsAreWhatPrintfWrites) {
  // A negative width passed through * means left alignment in printf. Text from %-*s is
  // left-aligned anyway, so -12 pads it just as 12 does, but a number gets its blanks after it
  // instead of before.
  for (const int width : {-12, -3, 0, 1, 5, 14, 40}) {
    for (const char* text : {"", "A", "SHOW NOTE.EDT", "a rather long comment of a data file"}) {
      // Starting from "x" rather than an empty buffer shows that parts are appended at the end
      // found by text_end.
      char want[64], got[64] = "x";
      std::snprintf(want, sizeof want, "x%-*s", width, text);
      idx::TextEnd t = idx::text_end(got, sizeof got);
      idx::text_put_left(t, text, width);
      EXPECT_STREQ(got, want) << width << " " << text;
    }
    for (const unsigned long value : {0ul, 7ul, 80ul, 4294967295ul}) {
      char want[64], got[64] = "";
      std::snprintf(want, sizeof want, "%*lu", width, value);
      idx::TextEnd t = idx::text_end(got, sizeof got);
      idx::text_put_number(t, value, width);
      EXPECT_STREQ(got, want) << width << " " << value;
    }
  }
  // The two digits of %.2d don't count the sign: -9 gives "-09", 9 gives "09" and 100 stays as it
  // is.
  for (const int value : {-32768, -10, -9, -1, 0, 3, 9, 10, 99, 100, 127, 32767}) {
    char want[16], got[16] = "";
    std::snprintf(want, sizeof want, "%.2d", value);
    idx::TextEnd t = idx::text_end(got, sizeof got);
    idx::text_put_two(t, value);
    EXPECT_STREQ(got, want) << value;
  }
}

TEST(IndexText, APartIsCutWhereTheBufferEnds) {
  // Eight bytes hold seven characters. Width 0 cuts "abcdef12345" to "abcdef1"; with 8 or -8 the
  // blanks after "cdef" already fill the buffer and no digit fits.
  for (const int width : {0, 8, -8}) {
    char whole[64], got[8] = "ab";
    std::snprintf(whole, sizeof whole, "ab%-*s%*lu", width, "cdef", width, 12345ul);
    const std::string want = std::string(whole).substr(0, sizeof got - 1);
    idx::TextEnd t = idx::text_end(got, sizeof got);
    idx::text_put_left(t, "cdef", width);
    idx::text_put_number(t, 12345, width);
    EXPECT_EQ(got, want) << width;
    EXPECT_EQ(t.length, want.size());
  }
}

}  // namespace
