// SERIESCHK through melta: value lists and data files in, the report in the
// edit field, on the screen and in the results file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "data/writer/data_file_writer.h"
#include "tests/e2e/harness.h"

namespace {

using e2e::field_line;
using e2e::run_melta;
using e2e::Scratch;
using e2e::screen_row;

using Lines = std::vector<std::string>;

// The values as a value list X over lines of at most ten values, ended by
// END.
Lines value_list(const std::vector<std::string>& values) {
  // `line` holds the line still being filled, so each push happens only when a new one is about to
  // start or the loop has ended. Twelve values give " DATA X:" with ten values, a line with the
  // last two, and " END".
  Lines lines;
  std::string line = " DATA X:";
  for (std::size_t i = 0; i < values.size(); ++i) {
    // The break comes before value 10, 20 and so on, not after value 9 or 19: exactly ten values
    // therefore leave no empty line between the data and END. The test for i > 0 keeps the " DATA
    // X:" head and the first value on one line.
    if (i > 0 && i % 10 == 0) {
      lines.push_back(line);
      line = "";
    }
    line += " " + values[i];
  }
  // Pushes the last line, full or not; with no values at all this is the bare " DATA X:".
  lines.push_back(line);
  lines.push_back(" END");
  return lines;
}

// A field: the command on line 1, then the value list.
Lines field(const std::string& command, const std::vector<std::string>& values) {
  Lines lines = {" " + command};
  for (const std::string& l : value_list(values)) lines.push_back(l);
  return lines;
}

// Checks that the field holds the report lines from line `from` on (each
// with a blank control column; the separator " " saved as an empty line)
// and nothing after them.
void expect_report(const std::string& saved, int from, const Lines& report) {
  for (std::size_t i = 0; i < report.size(); ++i) {
    // The saved form is rebuilt from the report text: one blank in front, then all trailing blanks
    // taken off. The separator " " becomes two blanks and then an empty string, and a line with
    // content keeps its leading blank.
    std::string want = " " + report[i];
    while (!want.empty() && want.back() == ' ') want.pop_back();
    // The message counts report lines from 1, so it can be matched with the expected list rather
    // than with the field's line numbers.
    EXPECT_EQ(field_line(saved, from + static_cast<int>(i)), want) << "report line " << i + 1;
  }
  // The loop compares only as many lines as are expected; this catches a report that goes on with
  // another nonblank line.
  EXPECT_EQ(field_line(saved, from + static_cast<int>(report.size())), "");
}

// The lines of a field file from line j on.
Lines lines_from(const std::string& saved, int j) {
  // Reports hold single blank separators, so one blank line cannot mark the end. Reading stops at
  // the first of three blank lines in a row; a separator followed by text is kept as an empty
  // entry. Callers can then take the last lines of a report by counting back from the end of the
  // result.
  Lines out;
  for (int k = j;; ++k) {
    std::string l = field_line(saved, k);
    if (l.empty() && field_line(saved, k + 1).empty() && field_line(saved, k + 2).empty()) break;
    out.push_back(l);
  }
  return out;
}

// Screen row r without what the edit window left beyond the text: the text
// when the row begins with it, else the whole row.
std::string row_text(const std::string& dump, int r, const std::string& text) {
  const std::string row = screen_row(dump, r);
  // `rfind(text, 0)` can match only at position 0, so this is a prefix test. On a mismatch the
  // whole row goes back, and the caller's EXPECT_EQ shows what really stood there.
  return row.rfind(text, 0) == 0 ? text : row;
}

// The first screen row that holds text, or 0.
int screen_find(const std::string& dump, const std::string& text) {
  // Rows count from 1, which leaves 0 free to mean that no row holds the text. The topmost match
  // wins when several rows do.
  for (int r = 1; r <= 25; ++r) {
    if (screen_row(dump, r).find(text) != std::string::npos) return r;
  }
  return 0;
}

// The sum is 5.61, hence the mean 0.4675 in the reports. The steps between neighbours go down, up,
// down, down, up, down, up, down, up, down, down: nine runs, the R=9 expected below. Changing or
// reordering a value invalidates the expected numbers of several tests.
const std::vector<std::string> kTwelve = {"0.42", "0.17", "0.93", "0.58", "0.06", "0.71",
                                          "0.35", "0.88", "0.24", "0.66", "0.49", "0.12"};

TEST(Serieschk, MinimalReportOfTwelveValues) {
  Scratch s;
  // With results_level=0 and no test named in the command, only the summary and the two run tables
  // are expected.
  e2e::Run r = run_melta(s, field("SERIESCHK X,X,6", kTwelve), {"--host", "results_level=0", "--results", "RES.TXT"});
  ASSERT_EQ(r.code, 0) << r.err;
  // The two tables measure length differently. The first counts steps: 3 single downs and 2 double
  // downs. The second counts the values in a run, so the same downs appear as 3 of length 2 and 2
  // of length 3. E[R] is (2*12-1)/3 = 7.66667.
  const Lines report = {
      "Testing randomness of X in data X",
      "N=12 mean=0.4675000 stddev=0.2917385 SE[mean]=0.0842177",
      " ",
      "Runs up and down (Hald 1952):",
      "Length    Runs up    Runs down   Total   Expected",
      "     1         4        3           7     5.08333",
      "     2         0        2           2     1.96667  P(#R2>=1)=0.924478",
      "Total number of runs R=9 E[R]=7.66667 S[R]=1.34578",
      "Runs up and down (Levene and Wolfowitz 1944):",
      "Length    Runs up    Runs down   Expected",
      "     1         2        0          1.66667",
      "     2         4        3          1.875",
      "     3         0        2          0.733333",
      "     4         0        0          0.184722",
      "     5         0        0          0.0345238",
      "     6         0        0          0.00508433",
      "Tests: V[up]=1510.34 P[up]=0    V[down]=3.71927 P[down]=0.714605",
      "Since N=12 is less than 4000, the tests above are not valid!",
  };
  expect_report(r.field, 6, report);
  EXPECT_EQ(field_line(r.field, 2), " DATA X: 0.42 0.17 0.93 0.58 0.06 0.71 0.35 0.88 0.24 0.66");
  // The results file holds the same lines without trailing blanks.
  std::string file;
  // The report text has no control column here, unlike in the field, so the lines go in as they
  // are; only the separator " " has to be turned into an empty line.
  for (const std::string& l : report) file += (l == " " ? "" : l) + "\n";
  EXPECT_EQ(s.read("RES.TXT"), file);
  // The observation numbers on a new row below the command, the last
  // report line at the bottom.
  EXPECT_EQ(screen_row(r.screen, 3).substr(0, 27), "1 2 3 4 5 6 7 8 9 10 11 12 ");
  // The row is looked up by its text, so the check of the row above it does not depend on how far
  // the screen has scrolled.
  const int last = screen_find(r.screen, "Since N=12 is less than 4000");
  EXPECT_EQ(screen_row(r.screen, last - 1), "Tests: V[up]=1510.34 P[up]=0    V[down]=3.71927 P[down]=0.714605");
}

TEST(Serieschk, EveryTestOnThirtyValues) {
  Scratch s;
  const std::vector<std::string> values = {
      "0.655", "0.305", "0.675", "0.107", "0.517", "0.49",  "0.602", "0.37",  "0.257", "0.374",
      "0.826", "0.173", "0.298", "0.644", "0.79",  "0.988", "0.801", "0.464", "0.539", "0.625",
      "0.25",  "0.704", "0.716", "0.98",  "0.329", "0.445", "0.708", "0.74",  "0.173", "0.016"};
  e2e::Run r = run_melta(s, field("SERIESCHK X,X,CUR+7 SUBSAMPLES=5 PERMTEST=3", values), {"--lines", "200"});
  ASSERT_EQ(r.code, 0) << r.err;
  // The counts can be checked by hand. Six subsamples over ten classes expect 0.6 each. Ten
  // triples have 3! = 6 orderings, hence df=5. Six poker groups give 4 + 2. The coupon series are
  // complete after 11, 7 and 11 values, which leaves the last value unused. Where df is 0 the P
  // value is printed as -1e+306.
  const Lines report = {
      "Testing randomness of X in data X",
      "N=30 mean=0.5187000 stddev=0.2560152 SE[mean]=0.0467418",
      " ",
      "Subsample statistics: samplesize=5 Number of samples =6",
      "P values in repeated tests should be uniformly distributed over (0,1)",
      " P (up.limit)  Mean         Min           Max   (Expected=0.60000)",
      " 0.10           0             1             1",
      " 0.20           0             0             1",
      " 0.30           2             2             1",
      " 0.40           1             1             1",
      " 0.50           0             0             0",
      " 0.60           0             1             0",
      " 0.70           1             0             0",
      " 0.80           1             0             0",
      " 0.90           0             0             0",
      " 1.00           1             1             2",
      "Tests for mean=0.5: Chi2=7.33333 df=9 P[submean]=0.60246",
      "Tests for min.values: Chi2=7.33333 df=9 P[submin]=0.60246",
      "Tests for max.values: Chi2=7.33333 df=9 P[submax]=0.60246",
      " ",
      "Frequency test: N[class]=10 Interval (0,1)",
      "Expected=3.00000 min=1 max=5 chi2=5.33333 df=9 P[freq]=0.80434",
      " ",
      "Runs up and down (Hald 1952):",
      "Length    Runs up    Runs down   Total   Expected",
      "     1         3        6           9     12.5833",
      "     2         2        3           5     5.26667",
      "     3         2        0           2     1.45278",
      "     4         1        0           1     0.303968  P(#R4>=1)=0.305032",
      "Total number of runs R=17 E[R]=19.6667 S[R]=2.23855",
      "Runs up and down (Levene and Wolfowitz 1944):",
      "Length    Runs up    Runs down   Expected",
      "     1         3        9          4.66667",
      "     2         3        6          5.625",
      "     3         2        3          2.38333",
      "     4         2        0          0.659722",
      "     5         1        0          0.138095",
      "     6         0        0          0.0233879",
      "Tests: V[up]=610.794 P[up]=0    V[down]=4.93265 P[down]=0.55248",
      "Since N=30 is less than 4000, the tests above are not valid!",
      " ",
      "   Lag    Autocorrelation",
      "     1     0.12327",
      "     2    -0.13428",
      "     3    -0.17040",
      "     4     0.22787",
      "     5     0.00554",
      "     6    -0.18485",
      "     7    -0.21889",
      "     8     0.27088",
      "     9     0.13341",
      "    10    -0.17342  max.autocorr.=0.27088",
      " ",
      "Gap test: P(0,0.5)=0.50000",
      "Length    Frequency    Expected     Chi2",
      "     0         6       7.50000       0.30000",
      "     1 -       9       7.50000       0.30000",
      "Chi2=0.60000 df=0 P[gap]=-1e+306    Max.gap=4",
      " ",
      "Permutation test: Length=3 Chi2=4.40000 df=5 P[perm]=0.49337",
      " ",
      "Poker test: Different values r in sequences of 5.",
      "     r    Frequency   Expected",
      "     1          0        0.0096",
      "     2          0        0.576",
      "     3          4        2.88",
      "     4          2        2.304",
      "     5          0        0.2304",
      "Chi2=0.23960 df=1 P[poker]=0.62449",
      " ",
      "Coupon collector's test: Waiting time r for a complete series of 5 alternatives.",
      "     r    Frequency   Expected",
      "     5          0     0.1152",
      "     6          0     0.2304",
      "     7          1     0.29952",
      "     8          0     0.32256",
      "     9          0     0.31352832",
      "    10          0     0.28643328",
      "    11          2     0.251449344",
      "    12          0     0.21491712",
      "    13          0     0.180338982912",
      "    14          0     0.149374697472",
      "    15          0     0.1225860120576",
      "    16          0     0.0999302234112",
      "    17          0     0.08106489198674",
      "    18          0     0.06552588763791",
      "    19          0     0.05282571299586",
      "    20-         0   0.21434552752669",
      "Chi2=0.00000 df=0 P[coupon]=-1e+306",
  };
  expect_report(r.field, 8, report);
  // A chi-square of no degrees of freedom prints its message at the cursor.
  EXPECT_NE(screen_find(r.screen, "0.21434552752669The degrees of freedom must be positive."), 0);
}

TEST(Serieschk, LagsWithoutACorrelationShowAMarker) {
  // `lags` is the tail of the report as saved in the field, so its lines carry the leading control
  // blank, unlike the lists given to expect_report.
  struct Case {
    std::string maxlag;
    std::vector<std::string> values;
    Lines lags;
  };
  // Lag 3 of the first case has just two pairs, (0.2, 0.7) and (0.9, 0.1), and two pairs falling
  // in opposite directions always correlate at -1. The maximum goes by absolute value, so it reads
  // 1.00000 there and 0.78335 in the second case; lags showing the marker take no part in it.
  const Case cases[] = {
      // Five values and MAXLAG=10 (the default): lags 4 and on have fewer
      // than two pairs.
      {"MAXLAG=10",
       {"0.2", "0.9", "0.4", "0.7", "0.1"},
       {"    Lag    Autocorrelation", "      1    -0.81174 P=0.0695068", "      2     0.69338",
        "      3    -1.00000 P=0.0253473", "      4           -", "      5           -", "      6           -",
        "      7           -", "      8           -", "      9           -",
        "     10           -  max.autocorr.=1.00000"}},
      // The second members of lags 3 and 4 are all 0.4.
      {"MAXLAG=4",
       {"0.2", "0.7", "0.3", "0.4", "0.4", "0.4", "0.4", "0.4"},
       {"    Lag    Autocorrelation", "      1    -0.78335 P=0.0267157", "      2     0.58554 P=0.09769",
        "      3           -", "      4           -  max.autocorr.=0.78335"}},
      // The first members of lags 2 and 3 are all 0.1.
      {"MAXLAG=3",
       {"0.1", "0.1", "0.1", "0.1", "0.1", "0.1", "0.1", "0.7", "0.3"},
       {"    Lag    Autocorrelation", "      1     0.18898", "      2           -",
        "      3           -  max.autocorr.=0.18898"}},
  };
  for (const Case& c : cases) {
    Scratch s;
    e2e::Run r = run_melta(s, field("SERIESCHK X,X,5 " + c.maxlag, c.values), {"--host", "results_level=0"});
    ASSERT_EQ(r.code, 0) << r.err;
    const Lines all = lines_from(r.field, 5);
    ASSERT_GE(all.size(), c.lags.size());
    // Only the tail is compared, since the lag table comes last at this level. The size check
    // before it must stop the test, or counting back from the end could leave the vector.
    EXPECT_EQ(Lines(all.end() - static_cast<long>(c.lags.size()), all.end()), c.lags) << c.maxlag;
  }
}

TEST(Serieschk, TablesStayInsideForDegenerateSettings) {
  // Every value a hit of the gap test, and more poker classes than values
  // in a group: the rows of more classes expect nothing.
  Scratch s;
  // GAPTEST=0,1 covers all twelve values. POKER=3,10,0,1 makes four groups of three with ten
  // classes, so more than three different values in a group are impossible and rows 4 to 10 must
  // still print, with 0.
  e2e::Run r = run_melta(s, field("SERIESCHK X,X,5 GAPTEST=0,1 POKER=3,10,0,1", kTwelve),
                         {"--host", "results_level=0"});
  ASSERT_EQ(r.code, 0) << r.err;
  const Lines all = lines_from(r.field, 5);
  ASSERT_GE(all.size(), 19u);
  // The gap share 1.08333 is 13/12, the listed frequency over the number of values, and with a
  // single class left df is -1. The poker expectations are 4 times 0.01, 0.27 and 0.72, the
  // chances of one, two and three different values among three draws from ten classes.
  const Lines want = {
      " Gap test: P(0,1)=1.08333",
      " Length    Frequency    Expected     Chi2",
      "      0 -      13       13.0000       0.00000",
      " Chi2=0.00000 df=-1 P[gap]=-1e+306    Max.gap=0",
      "",
      " Poker test: Different values r in sequences of 3.",
      "      r    Frequency   Expected",
      "      1          0        0.04",
      "      2          0        1.08",
      "      3          4        2.88",
      "      4          0        0",
      "      5          0        0",
      "      6          0        0",
      "      7          0        0",
      "      8          0        0",
      "      9          0        0",
      "     10          0        0",
      " Chi2=0.00000 df=0 P[poker]=-1e+306",
  };
  EXPECT_EQ(Lines(all.end() - static_cast<long>(want.size()), all.end()), want);
}

TEST(Serieschk, HelpPagesLoadIntoTheEditField) {
  Scratch s;
  // One parameter is too few for a run, so the module offers its help instead. The first line of
  // the expected text is the command itself, which stays in place with the help loaded below it.
  e2e::Run r = run_melta(s, {" SERIESCHK X"}, {"--keys", "+++"});
  ASSERT_EQ(r.code, 0) << r.err;
  const Lines help = {
      " SERIESCHK X",
      " Usage: SERIESCHK <MELTA_data>,<variable>,<output_line>",
      " This Melta operation makes empirical statistical tests on a series",
      " numbers supposed to form a random sample from a uniform distribution",
      " in the interval (0,1).",
      " The main application of SERIESCHK is the testing of random number",
      " generators.",
      "",
      " A standard set of tests is performed without any extra specification.",
      " The tests and their parameters can also be chosen by the specifications",
      " below. With RESULTS=0 no test is performed unless it is asked for",
      " by an explicit specification.",
      "",
      " SUBSAMPLES=<size>,<# of classes>",
      " The series is divided into subsamples of the given size. The means,",
      " minima and maxima of the subsamples give P values, whose distributions",
      " over the given number of classes (default 10) are compared with the",
      " uniform distribution by Chi^2-tests. So the subsamples are tested for",
      " their mean, their minimum and their maximum.",
      " Default is SUBSAMPLES=0 (i.e. this test is omitted).",
      "",
      " FREQUENCIES=<# of classes>,<lower limit>,<upper limit>",
      " The uniformity of the total sample is tested by the Chi^2-test.",
      " Default: FREQUENCIES=10,0,1",
      "",
      " MAXLAG=<largest_lag>",
      " The autocorrelations of the series are computed up to the given",
      " maximum lag. Default: MAXLAG=10",
      "",
      " GAPTEST=<lower_limit>,<upper_limit>,<max.gap>",
      " The lengths of gaps between occurrences of values in the given range",
      " are computed.",
      " Default: GAPTEST=0,0.5,10",
      "",
      " PERMTEST=<# of consecutive numbers (3,4,5,6 or 7)>",
      " Frequencies of different permutations of relative orderings are computed.",
      " Default: PERMTEST=4",
      "",
      " POKER=<# of obs.>,<# of classes>,<lower limit>,<upper_limit>",
      " Default: POKER=5,5,0,1",
      "",
      " COUPON=<# of classes>,<max_len>,<lower limit>,<upper limit>",
      " Coupon collector's test",
      " Default: COUPON=5,20,0,1",
      "",
      " Certain run tests are performed in any case.",
  };
  // The whole field is compared, not a part of it, so a missing page as well as any extra line
  // after the last one fails.
  std::string want;
  for (const std::string& l : help) want += l + "\n";
  EXPECT_EQ(r.field, want);
  // ENTER at the first page ends the module; the field stays.
  e2e::Run stop = run_melta(s, {" SERIESCHK X,"}, {"--keys", "{ENTER}"});
  EXPECT_EQ(stop.code, 0) << stop.err;
  EXPECT_EQ(stop.field, " SERIESCHK X,\n");
}

TEST(Serieschk, UsageMessagesEndTheModuleAfterAKey) {
  // Each setting has something its test cannot use: too few numbers, a value out of range, or one
  // too large. The key "x" answers the wait after the message.
  struct Case {
    std::string setting, message;
  };
  const std::string subsamples = "Usage: SUBSAMPLES=<size>,<# of classes>";
  const std::string frequencies = "Usage: FREQUENCIES=<# of classes>,<lower_limit>,<upper_limit>";
  const std::string gaptest = "Usage: GAPTEST=<lower_limit>,<upper_limit>,<max.gap>";
  const std::string permtest = "Only values 0 and 3,4,5,6,7 permitted in PERMTEST";
  const std::string poker = "Usage: POKER=<# of obs.>,<# of classes>,<l.limit>,<u.limit>";
  const std::string coupon = "Usage: COUPON=<# of classes>,<max_len>,<l.limit>,<u.limit>";
  // The large numbers show whether a setting is cut to 16 bits before it is checked: 65539 is
  // 65536 + 3 and would pass as the permitted PERMTEST=3. COUPON=5,5 is refused because the
  // maximum length must exceed the number of classes.
  const Case cases[] = {
      {"SUBSAMPLES=", subsamples},
      {"SUBSAMPLES=40000", subsamples},  // beyond 16 bits: refused, not wrapped
      {"SUBSAMPLES=100,0", subsamples},
      {"FREQUENCIES=10,0", frequencies},
      {"FREQUENCIES=-3,0,1", frequencies},
      {"GAPTEST=0.5", gaptest},
      {"GAPTEST=0,0.5,-4", gaptest},
      {"PERMTEST=2", permtest},
      {"PERMTEST=8", permtest},
      {"PERMTEST=65539", permtest},
      {"POKER=5,5,0", poker},
      {"POKER=5,0,0,1", poker},
      {"POKER=500,5,0,1", poker},  // 5^500 does not fit a double
      {"COUPON=5,20,0", coupon},
      {"COUPON=1,20,0,1", coupon},
      {"COUPON=5,5,0,1", coupon},
      {"COUPON=2,1100,0,1", coupon},
  };
  for (const Case& c : cases) {
    Scratch s;
    const Lines lines = field("SERIESCHK X,X,6 " + c.setting, kTwelve);
    e2e::Run r = run_melta(s, lines, {"--keys", "x"});
    EXPECT_EQ(r.code, 0) << c.setting << r.err;
    EXPECT_EQ(row_text(r.screen, 3, c.message), c.message) << c.setting;
    EXPECT_EQ(row_text(r.screen, 4, "Press any key!"), "Press any key!") << c.setting;
    EXPECT_EQ(field_line(r.field, 6), "") << c.setting;
  }
}

TEST(Serieschk, TableLimitsAreCheckedAfterTheDataSetIsOpened) {
  struct Case {
    std::string setting, message;  // message empty: accepted
  };
  // Both limits are tried at 8191 and one above. The accepted MAXLAG is far more than twelve
  // values can fill, so the limit does not depend on the length of the series. 65541 is 65536 + 5
  // and would look harmless if cut to 16 bits.
  const Case cases[] = {
      {"MAXLAG=8191", ""},
      {"MAXLAG=8192", "MAXLAG=8191 at most!"},
      {"MAXLAG=-1", "MAXLAG=8191 at most!"},
      {"MAXLAG=65541", "MAXLAG=8191 at most!"},  // not read as 5
      {"GAPTEST=0,0.5,8191", ""},
      {"GAPTEST=0,0.5,8192", "Maximum gap in GAPTEST is 8191!"},
  };
  for (const Case& c : cases) {
    Scratch s;
    e2e::Run r = run_melta(s, field("SERIESCHK X,X,6 PRIND=0 " + c.setting, kTwelve), {"--keys", "x"});
    EXPECT_EQ(r.code, 0) << c.setting << r.err;
    if (c.message.empty()) {
      // An accepted setting is recognised by the heading on the output line; the rest of the
      // report is not looked at here.
      EXPECT_EQ(field_line(r.field, 6), " Testing randomness of X in data X") << c.setting;
      continue;
    }
    EXPECT_EQ(row_text(r.screen, 3, c.message), c.message) << c.setting;
    EXPECT_EQ(row_text(r.screen, 4, "Press any key!"), "Press any key!") << c.setting;
    // The refusal has to come from the limit itself and not from a failed allocation, whose
    // message would mention memory.
    EXPECT_EQ(screen_find(r.screen, "memory"), 0) << c.setting;
    EXPECT_EQ(field_line(r.field, 6), "") << c.setting;
  }
  // A data set that does not exist is reported before the limit.
  Scratch s;
  // MAXLAG=9000 is over the limit too, so the command has two errors and the order of the checks
  // decides which one is shown.
  e2e::Run r = run_melta(s, {" SERIESCHK NOSUCH,X,2 MAXLAG=9000"}, {"--keys", "x"});
  EXPECT_EQ(r.code, 0) << r.err;
  const std::string refused = "Cannot open Melta data file C:\\NOSUCH.DSF!";
  EXPECT_EQ(row_text(r.screen, 3, refused), refused);
}

TEST(Serieschk, ConstantSeriesStopsAfterTheSummary) {
  struct Case {
    std::string value;
    int count;
    std::string summary, message;
  };
  // 0.1 and 0.3 have no exact binary form, so a sum of them divided by the count may differ from
  // the value in the last bits. The series must still count as constant; 7 is the exact case for
  // comparison.
  const Case cases[] = {
      {"0.1", 3, "N=3 mean=0.1000000 stddev=0.0000000 SE[mean]=0.0000000", "Variable X is constant=0.1"},
      {"0.3", 20, "N=20 mean=0.3000000 stddev=0.0000000 SE[mean]=0.0000000", "Variable X is constant=0.3"},
      {"7", 4, "N=4 mean=7.0000000 stddev=0.0000000 SE[mean]=0.0000000", "Variable X is constant=7"},
  };
  for (const Case& c : cases) {
    Scratch s;
    e2e::Run r = run_melta(s, field("SERIESCHK X,X,7 PRIND=0", std::vector<std::string>(c.count, c.value)),
                           {"--keys", "x", "--host", "results_level=0"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(field_line(r.field, 7), " Testing randomness of X in data X") << c.value;
    EXPECT_EQ(field_line(r.field, 8), " " + c.summary) << c.value;
    EXPECT_EQ(field_line(r.field, 9), "") << c.value;
    const int row = screen_find(r.screen, c.message);
    EXPECT_NE(row, 0) << c.value;
    EXPECT_EQ(screen_row(r.screen, row + 1), "Press any key!");
  }
}

TEST(Serieschk, TooFewValuesWriteNoReport) {
  Scratch s;
  // A missing value has its number shown but is not counted.
  e2e::Run r = run_melta(s, field("SERIESCHK X,X,5", {"0.5", "-", "0.25"}), {"--keys", "x", "--results", "RES.TXT"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(row_text(r.screen, 3, "1 2 3 "), "1 2 3 ");
  EXPECT_EQ(row_text(r.screen, 4, "Only 2 active observations!"), "Only 2 active observations!");
  EXPECT_EQ(row_text(r.screen, 5, "Press any key!"), "Press any key!");
  EXPECT_EQ(field_line(r.field, 5), "");
  // The output file was asked for, but it must not even be created when there is nothing to
  // report.
  EXPECT_FALSE(s.exists("RES.TXT"));
}

TEST(Serieschk, UnreadableAndNonFiniteValuesCountAsMissing) {
  // Both parts use this line, since 0.1, 0.9 and 0.4 are what remains in each: 1.4 / 3 =
  // 0.4666667. If the unreadable observation repeated the 0.9 before it, the result would be N=4
  // with mean 0.575.
  const std::string summary = " N=3 mean=0.4666667 stddev=0.4041452 SE[mean]=0.2333333";
  // A data line without the value: the load fails after its report and the
  // observation is missing (not the previous value again).
  Scratch s;
  e2e::Run r = run_melta(s, {" SERIESCHK T,X,9", " DATA T", " A X", " 1 0.1", " 2 0.9", " 3", " 4 0.4", ""},
                         {"--keys", "x", "--host", "results_level=0"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(row_text(r.screen, 4, "Invalid data line 6"), "Invalid data line 6");
  EXPECT_EQ(field_line(r.field, 10), summary);
  // Numbers beyond the double range are no values.
  Scratch t;
  // A double ends near 1.8e308, so both values overflow, one to each side. Counted as infinities
  // they would spoil the mean and everything computed from it.
  e2e::Run big = run_melta(t, field("SERIESCHK X,X,5", {"0.1", "1e999", "0.9", "-1e999", "0.4"}),
                           {"--host", "results_level=0"});
  ASSERT_EQ(big.code, 0) << big.err;
  EXPECT_EQ(field_line(big.field, 6), summary);
}

TEST(Serieschk, OutOfRangeValueDropsOneTest) {
  Scratch s;
  // 0.93 is the only value above 0.9. The key "x" ends the wait after the notice, and the run goes
  // on without the frequency test.
  e2e::Run r = run_melta(s, field("SERIESCHK X,X,6 PRIND=0 FREQUENCIES=10,0,0.9", kTwelve),
                         {"--keys", "x", "--host", "results_level=0"});
  EXPECT_EQ(r.code, 0) << r.err;
  const std::string notice = "Value 0.93 not in permitted range (0,0.9) in frequency test!";
  EXPECT_EQ(row_text(r.screen, 4, notice), notice);
  EXPECT_EQ(row_text(r.screen, 5, "Press any key!"), "Press any key!");
  const Lines report = lines_from(r.field, 6);
  ASSERT_GE(report.size(), 4u);
  // N is still 12 and the mean unchanged: the value is refused by the one test but stays in the
  // series for the others.
  EXPECT_EQ(report[1], " N=12 mean=0.4675000 stddev=0.2917385 SE[mean]=0.0842177");
  // No frequency section; the report is the minimal one.
  EXPECT_EQ(report[3], " Runs up and down (Hald 1952):");
  // 18 lines is the length of the report in MinimalReportOfTwelveValues.
  EXPECT_EQ(report.size(), 18u);
}

TEST(Serieschk, AValueOutOfRangeStopsTheScanWhereItIsRead) {
  // Observation 2500 of 3000 lies outside the frequency test's range: its
  // notice and key wait come right after its number, below the numbers
  // shown one after another from the row after the command.
  Scratch s;
  std::vector<std::vector<std::string>> rows;
  // Values alternate between 0.25 and 0.75, both inside the default range 0 to 1, so observation
  // 2500 is the only one that can stop the scan.
  for (int j = 1; j <= 3000; ++j) rows.push_back({j == 2500 ? "1.5" : j % 2 ? "0.25" : "0.75"});
  s.write("S.DSF", da_test::data_file_bytes(da_test::spec_from_rows({da_test::FileVariable("X")}, rows)));
  // No key is supplied, so the run ends at the key wait and the screen is the one shown at that
  // moment.
  e2e::Run r = run_melta(s, {" SERIESCHK S,X"}, {"--keys", ""});
  // Rebuilds the number display as one text, a blank after each number: 11393 characters up to
  // 2500, far more than the screen holds. The loop stops at 2500 because a number shown beyond it
  // would mean that the scan had read ahead of the notice.
  std::string flow;
  for (int j = 1; j <= 2500; ++j) flow += std::to_string(j) + " ";
  const Lines flow_rows = e2e::text_rows(flow);
  // The notice and the prompt take rows 24 and 25, so rows 2 to 23 hold the last 22 rows of the
  // numbers. Row 1 is left out.
  for (int k = 0; k < 22; ++k) EXPECT_EQ(screen_row(r.screen, 2 + k), flow_rows[flow_rows.size() - 22 + k]) << k;
  EXPECT_EQ(screen_row(r.screen, 24), "Value 1.5 not in permitted range (0,1) in frequency test!");
  EXPECT_EQ(screen_row(r.screen, 25), "Press any key!");
}

TEST(Serieschk, ConditionsAndTheNumberDisplay) {
  // IND=ORDER,2,11 rejects the first and the last observation: they are
  // neither shown nor counted.
  Scratch s;
  e2e::Run r = run_melta(s, field("SERIESCHK X,X,6 IND=ORDER,2,11 MAXLAG=0", kTwelve), {"--host", "results_level=0"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(screen_row(r.screen, 3).substr(0, 21), "2 3 4 5 6 7 8 9 10 11");
  // Without 0.42 and 0.12 the sum is 5.07 over ten values, hence the mean 0.507.
  EXPECT_EQ(field_line(r.field, 7), " N=10 mean=0.5070000 stddev=0.2976967 SE[mean]=0.0941400");
  // PRIND=0 starts without the display; a key waiting switches it on, the
  // next one off again. PRIND=2 counts as on, so a key switches it off.
  struct Case {
    std::string prind, typeahead, shown;
  };
  const std::string none = "    2   DATA X: 0.42";  // the row as the edit window left it
  // At most one waiting key is taken per observation, before its number is shown. With "ab" the
  // first key switches the display off at observation 1 and the second switches it on again at
  // observation 2, so just the 1 is missing.
  const Case cases[] = {
      {"PRIND=0", "", none},
      {"PRIND=0", "a", "1 2 3 4 5 6 7 8 9 10 11 12 "},
      {"", "a", none},
      {"", "ab", "2 3 4 5 6 7 8 9 10 11 12 "},
      {"PRIND=2", "a", none},
  };
  for (const Case& c : cases) {
    Scratch t;
    std::vector<std::string> args = {"--host", "results_level=0"};
    if (!c.typeahead.empty()) args.insert(args.end(), {"--typeahead", c.typeahead});
    e2e::Run run = run_melta(t, field("SERIESCHK X,X,6 " + c.prind, kTwelve), args);
    ASSERT_EQ(run.code, 0) << run.err;
    std::string row = screen_row(run.screen, 3);
    // Only the beginning is compared, as the rest of the row may still hold text of the edit
    // window.
    EXPECT_EQ(row.substr(0, c.shown.size()), c.shown) << c.prind << " " << c.typeahead;
  }
}

TEST(Serieschk, StartsOnlyAsAModuleAndRefusesABadOutputLine) {
  Scratch s;
  // Started directly instead of through the editor, the program ends quietly: no output and no
  // error code.
  e2e::Run bare = e2e::run_program(s, "serieschk", {});
  EXPECT_EQ(bare.code, 0);
  EXPECT_EQ(bare.out, "");
  const Lines lines = field("SERIESCHK X,X,NOLABEL", kTwelve);
  e2e::Run r = run_melta(s, lines, {"--keys", "x"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(row_text(r.screen, 3, "Line 'NOLABEL' not found!"), "Line 'NOLABEL' not found!");
  // The field must come back exactly as it was entered, so the output line is checked before any
  // line is changed.
  EXPECT_EQ(r.field, e2e::field_text(lines));
}

// Data files of one double variable X for the long series.
std::string data_file(const std::vector<double>& values) {
  // The header is 64 zero bytes, and only the fields needed are set. One 16-byte descriptor
  // follows, then the records of 8 bytes from byte 80 on; 20000 values make a file of 160080
  // bytes.
  std::string b(64, '\0');
  // Some 32-bit fields start at offsets such as 22 and 34, which are not multiples of 4; memcpy
  // writes them without needing alignment. The bytes are in the order of the machine running the
  // test.
  auto put16 = [&b](std::size_t at, std::int16_t v) { std::memcpy(&b[at], &v, 2); };
  auto put32 = [&b](std::size_t at, std::int32_t v) { std::memcpy(&b[at], &v, 4); };
  std::memcpy(&b[0], "MELTA 77K DATA", 14);
  put16(16, 8);                 // record length
  put16(18, 1);                 // descriptor slots
  put16(20, 1);                 // variables
  put32(22, static_cast<std::int32_t>(values.size()));
  put16(26, 8);                 // name field
  put16(28, 8);                 // information length: 4 + type string
  put32(34, 64);                // text lines (none)
  put32(38, 64);                // descriptors
  put32(42, 64 + 16);           // records
  // The descriptor: field position 0, length 8, type string, name.
  std::string d = std::string("\0\0\x08\0", 4) + "8A- " + "X       ";
  b += d;
  for (double x : values) b.append(reinterpret_cast<const char*>(&x), 8);
  return b;
}

// The P-values of a report: every "P[...]=" and " P=" number.
std::vector<double> p_values(const std::string& saved) {
  std::vector<double> out;
  for (const std::string& line : lines_from(saved, 1)) {
    for (std::size_t at = 0; (at = line.find("P", at)) != std::string::npos; ++at) {
      const std::size_t eq = line.find('=', at);
      if (eq == std::string::npos) break;
      // The key runs from a P to the next equals sign. "P[up]=0" gives "P[up]" and counts;
      // "P(#R2>=1)=0.924478" gives "P(#R2>" and is passed over, so the chances in the first run
      // table are not collected. The size test comes first so that key[1] exists.
      const std::string key = line.substr(at, eq - at);
      if (key == "P" || (key.size() > 2 && key[1] == '[' && key.back() == ']'))
        out.push_back(std::strtod(line.c_str() + eq + 1, nullptr));
    }
  }
  return out;
}

// splitmix64, a good generator, as doubles in (0,1).
std::vector<double> good_series(std::uint64_t seed, int n) {
  std::vector<double> v;
  for (int i = 0; i < n; ++i) {
    // The unsigned 64-bit sums and products wrap, which is defined behaviour and part of the
    // generator. The same seed therefore gives the same series on every run.
    seed += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = seed;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The shift leaves 53 bits, as many as a double holds exactly, and the divisor is 2^53. The
    // added 0.5 keeps zero out: the smallest result is 0.5 / 2^53.
    v.push_back((static_cast<double>(z >> 11) + 0.5) / 9007199254740992.0);
  }
  return v;
}

TEST(Serieschk, LongSeriesPassFromAGoodGeneratorAndFailFromBadOnes) {
  // Above 4000, the number below which the report calls its second run tests not valid.
  const int n = 20000;
  struct Case {
    const char* name;
    std::vector<double> values;
    bool good;
  };
  // Two series that look even but are not random. `lcg` goes through the same 64 values in the
  // same order again and again; `sorted` is spread perfectly over 0 to 1 but only rises, so tests
  // of order must reject it although its frequencies are ideal.
  std::vector<double> lcg, sorted;
  for (unsigned s = 1, i = 0; i < static_cast<unsigned>(n); ++i) {
    s = (5 * s + 1) % 64;  // period 64
    lcg.push_back((s + 0.5) / 64);
    sorted.push_back((i + 0.5) / n);
  }
  const Case cases[] = {
      {"splitmix64 seed 20240601", good_series(20240601, n), true},
      {"splitmix64 seed 77", good_series(77, n), true},
      {"LCG of period 64", lcg, false},
      {"sorted", sorted, false},
  };
  for (const Case& c : cases) {
    Scratch s;
    s.write("SERIES.DSF", data_file(c.values));
    // SUBSAMPLES=100 splits the 20000 values into 200 samples and adds the three subsample tests,
    // which are off by default.
    e2e::Run r = run_melta(s, {" SERIESCHK SERIES,X,3 PRIND=0 SUBSAMPLES=100"}, {"--lines", "300"});
    ASSERT_EQ(r.code, 0) << c.name << r.err;
    EXPECT_EQ(field_line(r.field, 4).rfind(" N=20000 mean=", 0), 0u) << c.name;
    const std::vector<double> p = p_values(r.field);
    // Without this a report with no P values would leave `lowest` at 1 and let the good generators
    // pass untested.
    ASSERT_GE(p.size(), 10u) << c.name;
    double lowest = 1;
    for (double x : p) lowest = std::min(lowest, x);
    // A good series must stay above 0.001 in all its tests, while for a bad one a single clear
    // failure is enough. The seeds are fixed, so the outcome does not vary from run to run.
    if (c.good) {
      EXPECT_GT(lowest, 0.001) << c.name;
    } else {
      EXPECT_LT(lowest, 1e-10) << c.name;
    }
  }
}

TEST(Serieschk, SubsampleCountsDoNotWrapAt16Bits) {
  // 70000 exceeds both the signed and the unsigned 16-bit range; cut to 16 bits it would read
  // 4464.
  std::vector<double> values(70000);
  for (int i = 0; i < 70000; ++i) values[i] = (i % 1000 + 0.5) / 1000;
  Scratch s;
  s.write("SERIES.DSF", data_file(values));
  // Samples of one value and a single class put every sample into the same row, so each of the
  // three counters has to reach 70000.
  e2e::Run r = run_melta(s, {" SERIESCHK SERIES,X,3 PRIND=0 SUBSAMPLES=1,1"}, {"--host", "results_level=0"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(field_line(r.field, 6), " Subsample statistics: samplesize=1 Number of samples =70000");
  EXPECT_EQ(field_line(r.field, 9), "  1.00       70000         70000         70000");
}

}  // namespace
