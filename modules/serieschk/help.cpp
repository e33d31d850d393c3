// The help pages of SERIESCHK, paged below the command line.
#include "modules/serieschk/help.h"

#include "runtime/pager.h"

namespace serieschk {
namespace {

// Three arrays of finished rows hold the help text, and one function hands them to the pager in
// order, so a page changes by editing its strings alone. No row count and no closing null entry
// goes with an array. Each string needs its comma, since adjacent literals without one join
// silently into a single row. The defaults quoted here are plain text, not taken from the
// settings, so a changed default must be changed here too.
const char* const kPage1[] = {
    "Usage: SERIESCHK <MELTA_data>,<variable>,<output_line>",
    "This Melta operation makes empirical statistical tests on a series",
    "numbers supposed to form a random sample from a uniform distribution",
    "in the interval (0,1).",
    "The main application of SERIESCHK is the testing of random number",
    "generators.",
    "",
    "A standard set of tests is performed without any extra specification.",
    "The tests and their parameters can also be chosen by the specifications",
    "below. With RESULTS=0 no test is performed unless it is asked for",
    "by an explicit specification.",
    "",
    "SUBSAMPLES=<size>,<# of classes>",
    "The series is divided into subsamples of the given size. The means,",
    "minima and maxima of the subsamples give P values, whose distributions",
    "over the given number of classes (default 10) are compared with the",
    "uniform distribution by Chi^2-tests. So the subsamples are tested for",
    "their mean, their minimum and their maximum.",
    "Default is SUBSAMPLES=0 (i.e. this test is omitted).",
};

// The empty first row sets this page's text off from what precedes it, as on the third page.
const char* const kPage2[] = {
    "",
    "FREQUENCIES=<# of classes>,<lower limit>,<upper limit>",
    "The uniformity of the total sample is tested by the Chi^2-test.",
    "Default: FREQUENCIES=10,0,1",
    "",
    "MAXLAG=<largest_lag>",
    "The autocorrelations of the series are computed up to the given",
    "maximum lag. Default: MAXLAG=10",
    "",
    "GAPTEST=<lower_limit>,<upper_limit>,<max.gap>",
    "The lengths of gaps between occurrences of values in the given range",
    "are computed.",
    "Default: GAPTEST=0,0.5,10",
    "",
    "PERMTEST=<# of consecutive numbers (3,4,5,6 or 7)>",
    "Frequencies of different permutations of relative orderings are computed.",
    "Default: PERMTEST=4",
    "",
    "POKER=<# of obs.>,<# of classes>,<lower limit>,<upper_limit>",
    "Default: POKER=5,5,0,1",
};

const char* const kPage3[] = {
    "",
    "COUPON=<# of classes>,<max_len>,<lower limit>,<upper limit>",
    "Coupon collector's test",
    "Default: COUPON=5,20,0,1",
    "",
    "Certain run tests are performed in any case.",
};

}  // namespace

// run() calls this when the command has fewer than three words, before it loads specifications or
// opens data, so nothing here may rely on sc.
void help() {
  rt::pager_start();
  rt::pager_page(kPage1, rt::PageEnd::kMore);
  rt::pager_page(kPage2, rt::PageEnd::kMore);
  // Only the final page is passed kLast; a page added after it would have to take that over and
  // leave kMore here.
  rt::pager_page(kPage3, rt::PageEnd::kLast);
}

}  // namespace serieschk
