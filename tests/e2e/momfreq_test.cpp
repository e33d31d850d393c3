// MOMFREQ end to end: means, standard deviations and frequencies by class
// limits, on small data sets written by the test.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "data/writer/data_file_writer.h"
#include "tests/e2e/harness.h"

namespace {

using e2e::run_melta;
using e2e::Scratch;
using e2e::screen_row;

// The four head lines of every report (as they reach the results file: no
// trailing blanks).
const std::string kHead1 = " Means, std.devs and frequency distributions of variables";
const std::string kHead3 = std::string(43, ' ') + "Frequencies";
const std::string kHead4Default = " Variable     Mean     Std.dev. N(missing)   1    2    3    4    5";

constexpr double kMissing = 1e306;

// ---- data files, through the test writer of the data library ----

struct FileVar {
  std::string name;
  std::string type;  // four characters: storage '8', activation, protection, scale
};

// A data file of double variables; kMissing stores the missing code.
std::string data_file(const std::vector<FileVar>& vars, const std::vector<std::vector<double>>& rows) {
  da_test::DataFileSpec spec;
  for (const FileVar& v : vars) spec.variables.emplace_back(v.name, v.type);
  for (const std::vector<double>& row : rows) {
    std::vector<da_test::Cell> cells;
    for (double x : row) cells.push_back(x == kMissing ? da_test::missing() : da_test::num(x));
    spec.rows.push_back(cells);
  }
  return da_test::data_file_bytes(spec);
}

// ---- running MOMFREQ ----

struct Report {
  e2e::Run run;
  std::string results;  // the results file RES.TXT
};

// Runs the field with the results file RES.TXT and returns it with the run.
Report momfreq(const Scratch& s, const std::vector<std::string>& field, std::vector<std::string> args = {}) {
  args.insert(args.end(), {"--results", "RES.TXT"});
  Report r;
  r.run = run_melta(s, field, args);
  r.results = s.read("RES.TXT");
  std::remove(s.path("RES.TXT").c_str());
  return r;
}

std::string rstrip(std::string t) {
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

// True when screen row r begins with the text (the rest of the row keeps
// what the window showed before).
bool shows(const std::string& screen, int r, const std::string& text) {
  return screen_row(screen, r).compare(0, text.size(), text) == 0;
}

std::string lines(const std::vector<std::string>& ls) {
  std::string t;
  for (const std::string& l : ls) t += l + "\n";
  return t;
}

// The report of one variable with the default head.
std::string report_of(const std::string& data, long n, const std::vector<std::string>& value_lines,
                      const std::string& head4 = kHead4Default) {
  std::vector<std::string> all = {kHead1, " in " + data + " N=" + std::to_string(n), kHead3, head4};
  all.insert(all.end(), value_lines.begin(), value_lines.end());
  return lines(all);
}

// ---- help and start-up ----

TEST(Momfreq, AloneOnALineShowsTheHelpPageAndLoadsIt) {
  Scratch s;
  const std::vector<std::string> help = {
      "MOMFREQ <MELTA_data>,<output_line>",
      "        LIMITS=<low1>,<up1>,<up2>,...",
      "computes means, standard deviations, and frequency distributions",
      "of active variables. Cases can be limited by IND and CASES specifications.",
      "The frequencies are computed according to a classification given by the",
      "LIMITS specification where <low1> is the lower limit of the first class 1",
      "and <up1>,<up2>,... are the upper limits of the classes 1,2,...",
      "The default setting is LIMITS=0,1,2,3,4,5 .",
  };
  e2e::Run shown = run_melta(s, {" MOMFREQ"}, {"--keys", "{ENTER}"});
  EXPECT_EQ(shown.code, 0) << shown.err;
  for (std::size_t i = 0; i < help.size(); ++i) EXPECT_EQ(screen_row(shown.screen, 3 + static_cast<int>(i)), help[i]);
  EXPECT_EQ(screen_row(shown.screen, 11), "Load lines by '+'  |  Interrupt by ENTER!");
  EXPECT_EQ(shown.field, " MOMFREQ\n");
  // This build does not read the display-off flag: the page area is blanked
  // all the same (else row 12 would still show the window's line 11).
  e2e::Run dark = run_melta(s, {" MOMFREQ"}, {"--keys", "{ENTER}", "--host", "display_off=1"});
  EXPECT_EQ(dark.code, 0) << dark.err;
  EXPECT_EQ(screen_row(dark.screen, 3), help[0]);
  EXPECT_EQ(screen_row(dark.screen, 12), "");

  e2e::Run loaded = run_melta(s, {" MOMFREQ / a comment"}, {"--keys", "+"});
  EXPECT_EQ(loaded.code, 0) << loaded.err;
  std::string expected = " MOMFREQ / a comment\n";
  for (const std::string& h : help) expected += " " + h + "\n";
  EXPECT_EQ(loaded.field, expected);
}

TEST(Momfreq, RefusesToRunWithoutTheHost) {
  Scratch s;
  e2e::Run r = e2e::run_program(s, "momfreq", {});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "\nThis program can be used as a MELTA 77K module only.");
}

// ---- the report ----

TEST(Momfreq, DefaultLimitsGoToTheOutputLineTheScreenAndTheResultsFile) {
  Scratch s;
  // 0 and 5.1 lie outside (0, 5]; 1 and 5 lie on upper limits; '-' is missing.
  Report r = momfreq(s, {" MOMFREQ X,CUR+2", " DATA X: 0 0.5 1 1.5 5 5.1 -"});
  ASSERT_EQ(r.run.code, 0) << r.run.err;
  const std::string value = " X         2.0000000   2.0412415       3       2    1    0    0    1";
  EXPECT_EQ(r.results, report_of("X", 7, {value}));
  // The report's lines fill the text columns after the control column.
  EXPECT_EQ(r.run.field, lines({" MOMFREQ X,CUR+2", " DATA X: 0 0.5 1 1.5 5 5.1 -", " " + kHead1, "  in X N=7",
                                " " + kHead3, " " + kHead4Default, " " + value}));
  // The observation numbers, then the report, from the row below the command.
  EXPECT_TRUE(shows(r.run.screen, 3, "1 2 3 4 5 6 7 "));
  EXPECT_TRUE(shows(r.run.screen, 4, kHead1));
  EXPECT_TRUE(shows(r.run.screen, 8, value));

  // Without an output line the field stays as it was. The one variable of a
  // value list is named by the data-set name as typed.
  Report plain = momfreq(s, {" MOMFREQ x", " DATA X: 0 0.5 1 1.5 5 5.1 -"});
  ASSERT_EQ(plain.run.code, 0) << plain.run.err;
  EXPECT_EQ(plain.results, report_of("x", 7, {" x" + value.substr(2)}));
  EXPECT_EQ(plain.run.field, lines({" MOMFREQ x", " DATA X: 0 0.5 1 1.5 5 5.1 -"}));
}

TEST(Momfreq, AResultsFileThatCannotBeOpenedLeavesTheRestOfTheReport) {
  Scratch s;
  s.write("RO.TXT", "old\n");
  ASSERT_EQ(chmod(s.path("RO.TXT").c_str(), 0444), 0);
  e2e::Run r = run_melta(s, {" MOMFREQ X,3", " DATA X: 2"}, {"--results", "RO.TXT", "--keys", "x"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(shows(r.screen, 4, "Cannot open output file/device RO.TXT"));
  EXPECT_TRUE(shows(r.screen, 5, "Press any key!"));
  EXPECT_EQ(e2e::field_line(r.field, 4), "  in X N=1");
  EXPECT_EQ(e2e::field_line(r.field, 7), "  X         2.0000000           -       0       0    1    0    0    0");
  EXPECT_EQ(s.read("RO.TXT"), "old\n");
}

TEST(Momfreq, LimitsInAnyOrderCountEachValueOnce) {
  struct Case {
    const char* limits;
    const char* head4;
    const char* value;
  };
  // Values 10 15 20 25 30 31: (10, 20] and (20, 30] by LIMITS=10,20,30. A
  // class is the first whose upper limit the value does not pass; the last
  // class takes the rest of the range from the first to the last limit.
  const Case cases[] = {
      {"LIMITS=10,20,30", " Variable     Mean     Std.dev. N(missing)   1    2",
       " X         22.500000   6.4549722       2       2    2"},
      {"LIMITS=10,30,20,35", " Variable     Mean     Std.dev. N(missing)   1    2    3",
       " X         24.200000   6.7601775       1       4    0    1"},
      {"LIMITS=30,10,20", " Variable     Mean     Std.dev. N(missing)   1    2",
       " X                -          -       6"},
      {"LIMITS=-1E3,1e3", " Variable     Mean     Std.dev. N(missing)   1",
       " X         21.833333   8.3765546       0       6"},
  };
  Scratch s;
  for (const Case& c : cases) {
    Report r = momfreq(s, {" MOMFREQ X", std::string(" ") + c.limits, " DATA X: 10 15 20 25 30 31"});
    ASSERT_EQ(r.run.code, 0) << c.limits << r.run.err;
    EXPECT_EQ(r.results, report_of("X", 6, {c.value}, c.head4)) << c.limits;
  }
}

TEST(Momfreq, AWeightVariableWeighsTheSumsButNotTheCounts) {
  Scratch s;
  // Mask WW makes W the weight variable. A missing weight drops its
  // observation from N; a weight 0 counts in N and in the classes but adds
  // nothing to the sums. Y has no counted value with a weight: the dash line.
  const std::vector<std::string> field = {
      " MOMFREQ T",
      " DATA T,4,9,3,10",
      " X   W   Y",
      " 1   2   7",
      " 2   1   -",
      " 3   -   1",
      " 4   0   -",
      " 4   0   2",
      " -   3   9",
      " AAA WW  AAA",
  };
  Report r = momfreq(s, field);
  ASSERT_EQ(r.run.code, 0) << r.run.err;
  EXPECT_EQ(r.results, lines({kHead1, " in T N=5 Weight=W", kHead3, kHead4Default,
                              " X         1.3333333   0.5773503       1       1    1    0    2    0",
                              " Y                -          -       4"}));
  EXPECT_TRUE(shows(r.run.screen, 3, "1 2 4 5 6 "));

  // Weights of one half: two counted values make Sw 1, so the mean is shown
  // and the standard deviation is the dash field.
  Report half = momfreq(s, {" MOMFREQ P", " VARS=X,W(W)", " DATA P:(X,W) 1 .5 3 .5 7 -"});
  ASSERT_EQ(half.run.code, 0) << half.run.err;
  EXPECT_EQ(half.results, lines({kHead1, " in P N=2 Weight=W", kHead3, kHead4Default,
                                 " X         2.0000000           -       0       1    0    1    0    0"}));
}

TEST(Momfreq, WeightedMeansAndDeviationsAgreeWithADirectComputation) {
  // Values and weights, with the mean and standard deviation computed here
  // by the two-pass formula sum w (x - mean)^2 / (sum w - 1).
  const std::vector<double> x = {0.25, 1.75, 2.5, 3.125, 4.0, 4.5, 4.875, 1.0};
  const std::vector<double> w = {2.0, 0.5, 1.5, 3.0, 1.25, 0.75, 2.0, 4.0};
  double sw = 0, swx = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    sw += w[i];
    swx += w[i] * x[i];
  }
  const double mean = swx / sw;
  double ss = 0;
  for (std::size_t i = 0; i < x.size(); ++i) ss += w[i] * (x[i] - mean) * (x[i] - mean);
  const double deviation = std::sqrt(ss / (sw - 1));

  std::string values = " DATA S:(X,W)";
  for (std::size_t i = 0; i < x.size(); ++i) {
    char pair[64];
    std::snprintf(pair, sizeof pair, " %g %g", x[i], w[i]);
    values += pair;
  }
  Scratch s;
  Report r = momfreq(s, {" MOMFREQ S", " MASK=AW", values}, {"--host", "accuracy=12"});
  ASSERT_EQ(r.run.code, 0) << r.run.err;
  const std::string value = e2e::field_line(r.results, 5);
  ASSERT_GT(value.size(), 40u) << r.results;
  EXPECT_EQ(value.substr(0, 10), " X        ");
  // Fields of 14 characters: mean, two blanks, deviation.
  const double shown_mean = std::strtod(value.substr(10, 14).c_str(), nullptr);
  const double shown_deviation = std::strtod(value.substr(26, 14).c_str(), nullptr);
  EXPECT_NEAR(shown_mean, mean, 1e-10);
  EXPECT_NEAR(shown_deviation, deviation, 1e-10);
  EXPECT_EQ(value.substr(40), "       0       2    1    1    2    2");
}

TEST(Momfreq, NegativeWeightsNeverShowTheRootOfANegativeVariance) {
  Scratch s;
  // Weights 3 and -1 on the values 1 and 3: Sw 2, Swx 0, Swx2 -6, so the
  // variance comes out as -6.
  Report r = momfreq(s, {" MOMFREQ P", " MASK=AW", " DATA P:(X,W) 1 3 3 -1"});
  ASSERT_EQ(r.run.code, 0) << r.run.err;
  EXPECT_EQ(e2e::field_line(r.results, 5), " X         0.0000000           -       0       1    0    1    0    0");
}

// ---- the four kinds of data set ----

TEST(Momfreq, EveryKindOfDataSetGivesTheSameReport) {
  Scratch s;
  const std::vector<std::vector<double>> rows = {{1, 4.5}, {2, kMissing}, {2.5, 0.5}, {6, 3}};
  s.write("NUMS.DSF", data_file({{"A", "8A- "}, {"B", "8A- "}}, rows));
  s.write("NUMS.MAT", da_test::matrix_file_bytes({"A", "B"}, {"ROW1", "ROW2", "ROW3", "ROW4"}, rows));
  const std::string a = " A         1.8333333   0.7637626       1       1    1    1    0    0";
  const std::string b_missing = " B         2.6666667   2.0207259       1       1    0    1    0    1";
  struct Case {
    std::vector<std::string> field;
    std::string name;
  };
  const Case cases[] = {
      {{" MOMFREQ NUMS"}, "NUMS"},
      {{" MOMFREQ nums.dsf"}, "nums.dsf"},
      {{" MOMFREQ T", " DATA T", " A B", " 1 4.5", " 2 -", " 2.5 0.5", " 6 3", ""}, "T"},
      {{" MOMFREQ V", " DATA V:(A,B) 1 4.5 2 - 2.5 .5 6 3"}, "V"},
  };
  for (const Case& c : cases) {
    Report r = momfreq(s, c.field);
    ASSERT_EQ(r.run.code, 0) << c.name << r.run.err;
    EXPECT_EQ(r.results, report_of(c.name, 4, {a, b_missing})) << c.name;
  }
  // A matrix file has no missing code: its all-ones bytes are a NaN, which
  // lies in no class.
  Report m = momfreq(s, {" MOMFREQ nums.mat"});
  ASSERT_EQ(m.run.code, 0) << m.run.err;
  EXPECT_EQ(m.results, report_of("nums.mat", 4, {a, b_missing}));
}

// A text with the matrix file's name V.M read as V.
std::string as_data_file(std::string text) {
  for (std::size_t at; (at = text.find("V.M")) != std::string::npos;) text.replace(at, 3, "V");
  return text;
}

TEST(Momfreq, DataFilesReadABlockAtATimeReportAsMatrixFiles) {
  // A data file's observations are read many at a time, a matrix file's one
  // value at a time: the same numbers (a missing value a NaN in the matrix
  // file, which lies in no class) give the same reports and screens,
  // across the blocks of the data file (6000 observations), with weights,
  // conditions and keys.
  const int n = 6000;
  std::vector<std::vector<double>> file_rows, matrix_rows;
  std::vector<std::string> labels;
  for (int j = 1; j <= n; ++j) {
    const double w = 0.25 + (j % 7) * 0.5;
    const double a = 2.5 + 3 * std::sin(j * 0.37);
    const double b = j % 13 == 0 ? kMissing : (j * 7919) % 11 * 0.5;
    const double c = 1 + (j % 101) * 0.125;
    file_rows.push_back({w, a, b, c});
    matrix_rows.push_back({w, a, b == kMissing ? NAN : b, c});
    labels.push_back("R" + std::to_string(j));
  }
  struct Case {
    std::string specs;
    std::vector<std::string> args;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"VARS=W(W),A,B,C LIMITS=0,1.5,2.5,6", {}},
      {"VARS=A,B IND=C,2,8", {"--typeahead", "{SPACE}", "--keys", "Y"}},
      {"VARS=W(W),A,C SELECT=P+Q P=C,2,5 Q=ORDER,4000,4500 LIMITS=-1,9,0,3", {}},
      {"VARS=A,C", {"--typeahead", "{SPACE}", "--keys", "N"}},
  };
  const std::vector<FileVar> vars = {{"W", "8A- "}, {"A", "8A- "}, {"B", "8A- "}, {"C", "8A- "}};
  for (const Case& c : cases) {
    Scratch from_file, from_matrix;
    from_file.write("V.DSF", data_file(vars, file_rows));
    from_matrix.write("V.M", da_test::matrix_file_bytes({"W", "A", "B", "C"}, labels, matrix_rows));
    const Report a = momfreq(from_file, {" MOMFREQ V / " + c.specs}, c.args);
    const Report b = momfreq(from_matrix, {" MOMFREQ V.M / " + c.specs}, c.args);
    EXPECT_EQ(a.run.code, b.run.code) << c.specs;
    EXPECT_EQ(a.results, as_data_file(b.results)) << c.specs;
    for (int row = 1; row <= 25; ++row)
      EXPECT_EQ(screen_row(a.run.screen, row), as_data_file(screen_row(b.run.screen, row))) << c.specs << row;
  }
}

TEST(Momfreq, AReadOnlyDataFileIsRefusedBecauseItIsOpenedForUpdate) {
  Scratch s;
  s.write("RO.DSF", data_file({{"A", "8A- "}}, {{1}, {2}}));
  ASSERT_EQ(chmod(s.path("RO.DSF").c_str(), 0444), 0);
  Report r = momfreq(s, {" MOMFREQ RO"}, {"--keys", "x"});
  EXPECT_EQ(r.run.code, 0) << r.run.err;
  EXPECT_TRUE(shows(r.run.screen, 3, "Cannot open Melta data file C:\\RO.DSF!"));
  EXPECT_TRUE(shows(r.run.screen, 4, "Press any key!"));
  EXPECT_EQ(r.results, "");
}

// ---- conditions ----

TEST(Momfreq, ConditionsOfThisBuildKnowNoNegation) {
  Scratch s;
  const std::string data = " DATA P:(K,X) 1 1 2 2 3 3 4 4 5 5";
  struct Case {
    std::string specs;
    long n;
    std::string value;
  };
  const Case cases[] = {
      {"IND=K,2,4", 3, " X         3.0000000   1.0000000       0       0    1    1    1    0"},
      {"IND=ORDER,5", 1, " X         5.0000000           -       0       0    0    0    0    1"},
      {"SELECT=A*B A=K,2,5 B=X,1,3", 2, " X         2.5000000   0.7071068       0       0    1    1    0    0"},
      {"SELECT=A+B A=K,1 B=X,5", 2, " X         3.0000000   2.8284271       0       1    0    0    0    1"},
      {"SELECT=!A !A=K,1", 1, " X         1.0000000           -       0       1    0    0    0    0"},
  };
  for (const Case& c : cases) {
    Report r = momfreq(s, {" MOMFREQ P", " VARS=X " + c.specs, data});
    ASSERT_EQ(r.run.code, 0) << c.specs << r.run.err;
    EXPECT_EQ(r.results, report_of("P", c.n, {c.value})) << c.specs;
  }
  // SELECT=!A names a specification called !A, and parentheses stay part of
  // the term's name (no CONDEVAL is started); there are no such names.
  const std::pair<const char*, const char*> refused[] = {{" SELECT=!A A=K,1", "Error in !A specification!"},
                                                         {" SELECT=(A) A=K,1", "Error in (A) specification!"}};
  for (const auto& [specs, message] : refused) {
    Report r = momfreq(s, {" MOMFREQ P", specs, data}, {"--keys", "x"});
    EXPECT_EQ(r.run.code, 0) << specs << r.run.err;
    EXPECT_TRUE(shows(r.run.screen, 3, message)) << specs;
    EXPECT_TRUE(shows(r.run.screen, 4, "Press any key!")) << specs;
    EXPECT_EQ(r.results, "") << specs;
  }
}

TEST(Momfreq, AValueThatCannotBeLoadedCountsAsMissing) {
  Scratch s;
  // A masked field must have blanks on both sides: W on line 5 and X on
  // line 6 do not, so their loads fail with a report and a key. The failed
  // weight drops observation 2 from N; observation 3's failed X is missing.
  const std::vector<std::string> field = {
      " MOMFREQ T", " DATA T,4,6,3,7", " X   W", " 1   2", " 2   11x", " 33x 1", " AA  WW",
  };
  Report r = momfreq(s, field, {"--keys", "ab"});
  ASSERT_EQ(r.run.code, 0) << r.run.err;
  EXPECT_TRUE(shows(r.run.screen, 3, "1 "));
  EXPECT_TRUE(shows(r.run.screen, 4, "Incorrect mask for data on edit line 5!"));
  EXPECT_TRUE(shows(r.run.screen, 5, "Press any key!3"));
  EXPECT_TRUE(shows(r.run.screen, 6, "Incorrect mask for data on edit line 6!"));
  EXPECT_EQ(r.results, lines({kHead1, " in T N=2 Weight=W", kHead3, kHead4Default,
                              " X         1.0000000   0.0000000       1       1    0    0    0    0"}));
}

// ---- measurement scales ----

TEST(Momfreq, ScaleComplaintsByScaleCheckMode) {
  Scratch s;
  // W is the weight variable on an interval scale; N is nominal; D is no
  // statistical variable and leaves the list in every mode.
  s.write("SC.DSF", data_file({{"X", "8A-R"}, {"N", "8A-N"}, {"W", "8WAI"}, {"D", "8A--"}},
                              {{1, 2, 1, 7}, {2, 3, 1, 8}}));
  const std::vector<std::string> field = {" MOMFREQ SC"};
  const std::string report = lines({kHead1, " in SC N=2 Weight=W", kHead3, kHead4Default,
                                    " X         1.5000000   0.7071068       0       1    1    0    0    0",
                                    " N         2.5000000   0.7071068       0       0    1    1    0    0"});
  Report off = momfreq(s, field, {"--host", "scale_check_mode=0"});
  ASSERT_EQ(off.run.code, 0) << off.run.err;
  EXPECT_EQ(off.results, report);
  EXPECT_TRUE(shows(off.run.screen, 3, "1 2 "));

  Report warn = momfreq(s, field, {"--host", "scale_check_mode=1", "--keys", "ab"});
  ASSERT_EQ(warn.run.code, 0) << warn.run.err;
  EXPECT_EQ(warn.results, report);
  EXPECT_TRUE(shows(warn.run.screen, 3, "Weight variable W        must have ratio scale!"));
  EXPECT_TRUE(shows(warn.run.screen, 4, "Press any key!"));
  EXPECT_TRUE(shows(warn.run.screen, 5, "Invalid scale in variables: N"));
  EXPECT_TRUE(shows(warn.run.screen, 6, "In MEAN score scale at least is expected!"));
  EXPECT_TRUE(shows(warn.run.screen, 7, "Press any key!"));
  EXPECT_TRUE(shows(warn.run.screen, 8, "1 2 "));

  Report stop = momfreq(s, field, {"--host", "scale_check_mode=2", "--keys", "a"});
  ASSERT_EQ(stop.run.code, 0) << stop.run.err;
  EXPECT_EQ(stop.results, "");
  EXPECT_TRUE(shows(stop.run.screen, 3, "Weight variable W        must have ratio scale!"));
  EXPECT_FALSE(shows(stop.run.screen, 5, "Invalid scale"));

  // Without the weight's complaint, mode 2 stops at the list of variables.
  Report list = momfreq(s, {" MOMFREQ SC", " MASK=AA-A"}, {"--host", "scale_check_mode=2", "--keys", "a"});
  ASSERT_EQ(list.run.code, 0) << list.run.err;
  EXPECT_EQ(list.results, "");
  EXPECT_TRUE(shows(list.run.screen, 3, "Invalid scale in variables: N"));
  EXPECT_TRUE(shows(list.run.screen, 4, "In MEAN score scale at least is expected!"));
  EXPECT_TRUE(shows(list.run.screen, 5, "Press any key!"));
}

// ---- refusals ----

TEST(Momfreq, LimitsWithoutTwoNumbersOrTooLongAreRefused) {
  Scratch s;
  std::string long_limits = " LIMITS=";
  for (int i = 0; i < 70; ++i) long_limits += std::to_string(i) + ",";
  long_limits += "&";
  const std::vector<std::vector<std::string>> fields = {
      {" MOMFREQ X", " LIMITS=", " DATA X: 1 2"},
      {" MOMFREQ X", " LIMITS=5", " DATA X: 1 2"},
      {" MOMFREQ X", " LIMITS=,,", " DATA X: 1 2"},
      {" MOMFREQ X", long_limits, " 70,71,72,73,74,75,76,77,78,79,80,81,82,83,84,85,86,87,88,89,90", " DATA X: 1 2"},
  };
  for (const std::vector<std::string>& field : fields) {
    Report r = momfreq(s, field, {"--keys", "x"});
    EXPECT_EQ(r.run.code, 0) << field[1] << r.run.err;
    EXPECT_TRUE(shows(r.run.screen, 3, "Error in LIMITS specification!")) << field[1];
    EXPECT_TRUE(shows(r.run.screen, 4, "Press any key!")) << field[1];
    EXPECT_EQ(r.results, "") << field[1];
  }
}

TEST(Momfreq, ManyClassesAreCutToTheLineLimit) {
  Scratch s;
  // 101 limits make 100 classes over (0, 9]: the head and value lines would
  // take over 500 characters.
  std::string limits = "LIMITS=0";
  for (int i = 1; i <= 100; ++i) limits += "," + std::to_string(i == 100 ? 9 : i % 10);
  Report r = momfreq(s, {" MOMFREQ X,3 " + limits, " DATA X: 0.5 1.5"}, {"--width", "255"});
  ASSERT_EQ(r.run.code, 0) << r.run.err;
  std::string head4 = " Variable     Mean     Std.dev. N(missing)";
  std::string value = " X         1.0000000   0.7071068       0       1    1 ";
  for (int l = 1; l <= 100; ++l) {
    char n[8];
    std::snprintf(n, sizeof n, "%4d ", l);
    head4 += n;
    if (l > 2) value += "   0 ";
  }
  head4 = rstrip(head4.substr(0, 255));
  value = rstrip(value.substr(0, 255));
  EXPECT_EQ(r.results, report_of("X", 2, {value}, head4));
  // The edit lines hold what their 254 text columns take.
  EXPECT_EQ(e2e::field_line(r.run.field, 6), rstrip(" " + head4.substr(0, 254)));
  EXPECT_EQ(e2e::field_line(r.run.field, 7), rstrip(" " + value.substr(0, 254)));
}

TEST(Momfreq, EndsAfterTheErrorsItMeets) {
  Scratch s;
  struct Case {
    std::vector<std::string> field;
    std::vector<std::string> rows;  // screen rows from row 3
  };
  const Case cases[] = {
      {{" MOMFREQ X,NOWHERE", " DATA X: 1"}, {"Line 'NOWHERE' not found!", "Press any key!"}},
      {{" MOMFREQ X", " MASK=-", " DATA X: 1"}, {"No active (acceptable) variables!", "Press any key!"}},
      {{" MOMFREQ NOSUCH"}, {"Cannot open Melta data file C:\\NOSUCH.DSF!", "Press any key!"}},
      // This build's DATA-table reader names the labels line as written and
      // waits for no key.
      {{" MOMFREQ T", " DATA T,3,3,5", " 1"}, {"Labels missing on line '5'!"}},
  };
  for (const Case& c : cases) {
    const bool waits = c.rows.back() == "Press any key!";
    Report r = momfreq(s, c.field, waits ? std::vector<std::string>{"--keys", "x"} : std::vector<std::string>{});
    EXPECT_EQ(r.run.code, 0) << c.field[0] << r.run.err;
    for (std::size_t i = 0; i < c.rows.size(); ++i)
      EXPECT_TRUE(shows(r.run.screen, 3 + static_cast<int>(i), c.rows[i])) << c.field[0] << "\n" << r.run.screen;
    EXPECT_EQ(r.results, "") << c.field[0];
  }
}

}  // namespace
