// MOMENTL end to end: basic statistics of data files, DATA tables, value
// lists and matrix files written by the test, checked in the edit field, on
// the screen and in the results file.
#include <gtest/gtest.h>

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

using e2e::field_line;
using e2e::run_melta;
using e2e::Scratch;
using e2e::screen_row;

// ---- data files through the fixture writer ----

using FileVar = da_test::FileVariable;

// A data file with a 16-byte name field and four-character type strings;
// each cell is a number, a text for 'S', or "?" for the storage type's
// missing code.
std::string data_file(const std::vector<FileVar>& vars, const std::vector<std::vector<std::string>>& rows) {
  return da_test::data_file_bytes(da_test::spec_from_rows(vars, rows));
}

// ---- runs ----

struct Report {
  e2e::Run run;
  std::vector<std::string> lines;  // the results file, line by line
};

// Runs the command on the field's first line with the report appended to
// the results file R.TXT; extra options follow.
Report momentl(const Scratch& s, const std::vector<std::string>& field, std::vector<std::string> args = {}) {
  args.insert(args.begin(), {"--line", "1", "--results", "R.TXT", "--width", "161"});
  std::remove(s.path("R.TXT").c_str());
  Report r;
  r.run = run_melta(s, field, args);
  r.lines = e2e::split_lines(s.read("R.TXT"));
  return r;
}

using Lines = std::vector<std::string>;

FileVar var(const std::string& name, const std::string& type, std::int16_t length = 0, const std::string& label = "") {
  FileVar v;
  v.name = name;
  v.type = type;
  v.length = length;
  v.label = label;
  return v;
}

// A field of the command, an empty line and the given lines after it, with
// room below for the report.
Lines field_with(const std::string& command, const Lines& data) {
  Lines f = {command, ""};
  f.insert(f.end(), data.begin(), data.end());
  f.resize(f.size() + 40, "");
  return f;
}

// Five observations with every storage type, their missing codes, a text
// variable of numbers, and a first variable of names.
std::string every_type_file() {
  return data_file({var("NAME", "S-- ", 6), var("B", "1A- ", 0, "bytes"), var("I", "2A- "), var("F", "4A- "),
                    var("D", "8A- "), var("T", "SA- ", 5)},
                   {{"Ann", "3", "-2", "1.5", "10.25", "  7"},
                    {"Bob", "?", "4", "2.5", "?", "?"},
                    {"Cy", "5", "?", "0.5", "12.5", "8"},
                    {"Di", "3", "6", "?", "11", "9"},
                    {"Ed", "1", "0", "-1.5", "13", "7.5"}});
}

TEST(Momentl, HelpPageAndNoArgument) {
  Scratch s;
  e2e::Run r = run_melta(s, {" MOMENTL", "", "", "", "", ""}, {"--keys", "+"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.field, " MOMENTL\n\n Usage: MOMENTL <MELTA_data>,<output_line>\n\n"
                     " works as MOMENTS but allows frequencies > 65535.\n\n");
  e2e::Run enter = run_melta(s, {" MOMENTL / P"}, {"--keys", "{ENTER}"});
  EXPECT_EQ(enter.code, 0) << enter.err;
  EXPECT_EQ(enter.field, " MOMENTL / P\n");
  // Without the host's argument it returns at once and says nothing.
  e2e::Run alone = e2e::run_program(s, "momentl", {});
  EXPECT_EQ(alone.code, 0);
  EXPECT_EQ(alone.out, "");
  EXPECT_EQ(alone.err, "");
}

TEST(Momentl, DataFileOfEveryStorageTypeAndMissingCode) {
  Scratch s;
  s.write("F.DSF", every_type_file());
  Report r = momentl(s, {" MOMENTL F,3"});
  ASSERT_EQ(r.run.code, 0) << r.run.err;
  const Lines expected = {
      "Basic statistics: F N=5",
      "Variable: B       bytes",
      "N(missing)=1",
      "min=1         in obs.#5 (Ed)",
      "max=5         in obs.#3 (Cy)",
      "mean=3         stddev=1.6329932 skewness=0         kurtosis=-1.5",
      "lower_Q=3         median=3         upper_Q=5",
      "",
      "Variable: I",
      "N(missing)=1",
      "min=-2         in obs.#1 (Ann)",
      "max=6         in obs.#4 (Di)",
      "mean=2         stddev=3.6514837 skewness=0         kurtosis=-1.98",
      "lower_Q=0         median=4         upper_Q=6",
      "",
      "Variable: F",
      "N(missing)=1",
      "min=-1.5       in obs.#5 (Ed)",
      "max=2.5       in obs.#2 (Bob)",
      "mean=0.75      stddev=1.7078251 skewness=-0.3764186 kurtosis=-1.6157143",
      "lower_Q=0.5       median=1.5       upper_Q=2.5",
      "",
      "Variable: D",
      "N(missing)=1",
      "min=10.25     in obs.#1 (Ann)",
      "max=13        in obs.#5 (Ed)",
      "mean=11.6875   stddev=1.2808688 skewness=-0.0790014 kurtosis=-2.0220635",
      "lower_Q=11        median=12.5      upper_Q=13",
      "",
      "Variable: T",
      "N(missing)=1",
      "min=7         in obs.#1 (Ann)",
      "max=9         in obs.#4 (Di)",
      "mean=7.875     stddev=0.8539126 skewness=0.3764186 kurtosis=-1.6157143",
      "lower_Q=7.5       median=8         upper_Q=9",
  };
  EXPECT_EQ(r.lines, expected);
  // The edit field gets the same lines from line 3 on, blank-padded: the
  // trimmed digits stay as blanks inside the lines.
  EXPECT_EQ(field_line(r.run.field, 1), " MOMENTL F,3");
  EXPECT_EQ(field_line(r.run.field, 3), " Basic statistics: F N=5");
  EXPECT_EQ(field_line(r.run.field, 4), " Variable: B       bytes");
  EXPECT_EQ(field_line(r.run.field, 37), " lower_Q=7.5       median=8         upper_Q=9");
  EXPECT_EQ(field_line(r.run.field, 38), "");
}

TEST(Momentl, DataTableTextsEntropyAndLabels) {
  Scratch s;
  const Lines table = {" DATA T", " NAME X G K", " Ann 3 A yes", " Bob 1.5 B yes", " Cy - A yes", " Di 4 B yes",
                       " Ed 3 B yes"};
  Report r = momentl(s, field_with(" MOMENTL T / RESULTS=31", table));
  ASSERT_EQ(r.run.code, 0) << r.run.err;
  const Lines expected = {
      "Basic statistics: T N=5",
      "Variable: NAME",
      "entropy=2.3219281 (100.0%)",
      "NAME          f     %",
      "Ann           1  20.0 *",
      "Bob           1  20.0 *",
      "Cy            1  20.0 *",
      "Di            1  20.0 *",
      "Ed            1  20.0 *",
      "",
      "Variable: X",
      "N(missing)=1",
      "min=1.5       in obs.#2 (Bob)",
      "max=4         in obs.#4 (Di)",
      "mean=2.875     stddev=1.0307764 skewness=-0.35667   kurtosis=-1.4714533",
      "lower_Q=3         median=3         upper_Q=4",
      "X             f     % Values not equidistant!",
      "     1.5      1  25.0 *",
      "     3        2  50.0 **",
      "     4        1  25.0 *",
      "",
      "Variable: G",
      "entropy=0.9709506 (97.1%)",
      "G             f     %",
      "A             2  40.0 **",
      "B             3  60.0 ***",
      "",
      "Variable: K",
      "Cannot be classified",
  };
  EXPECT_EQ(r.lines, expected);
  // The texts' table is written whatever the results level; the numbers' not.
  Report plain = momentl(s, field_with(" MOMENTL T / RESULTS=30 VARS=G,X", table));
  const Lines expected_plain = {
      "Basic statistics: T N=5",
      "Variable: G",
      "entropy=0.9709506 (97.1%)",
      "G             f     %",
      "A             2  40.0 **",
      "B             3  60.0 ***",
      "",
      "Variable: X",
      "N(missing)=1",
      "min=1.5       in obs.#2 (Bob)",
      "max=4         in obs.#4 (Di)",
      "mean=2.875     stddev=1.0307764 skewness=-0.35667   kurtosis=-1.4714533",
      "lower_Q=3         median=3         upper_Q=4",
  };
  EXPECT_EQ(plain.lines, expected_plain);
}

TEST(Momentl, ValueListsConstantsAndLinearSeries) {
  Scratch s;
  struct Case {
    std::string values;
    Lines block;  // the lines after "Variable: P"
  };
  const Case cases[] = {
      {"5 5 - 5", {"N(missing)=1", "Constant= 5"}},
      {"1 2 3 4 5 6 7 8 9 10",
       {"min=1         in obs.#1", "max=10        in obs.#10",
        "mean=5.5       stddev=3.0276504 skewness=0         kurtosis=-1.4018182",
        "changing linearly from 1 to 10, increment=1"}},
      {"-2.5 -2 -1.5 -1", {"min=-2.5       in obs.#1", "max=-1         in obs.#4",
                           "mean=-1.75      stddev=0.6454972 skewness=0         kurtosis=-1.77",
                           "changing linearly from -2.5 to -1, increment=0.5"}},
      {"- -", {"N(missing)=2"}},
  };
  for (const Case& c : cases) {
    Report r = momentl(s, field_with(" MOMENTL P", {" DATA P: " + c.values}));
    EXPECT_EQ(r.run.code, 0) << r.run.err;
    ASSERT_GE(r.lines.size(), 2u) << c.values;
    EXPECT_EQ(r.lines[1], "Variable: P") << c.values;
    EXPECT_EQ(Lines(r.lines.begin() + 2, r.lines.end()), c.block) << c.values;
  }
}

// Mean, standard deviation, skewness, kurtosis, extremes and quartiles
// computed independently in exact rational arithmetic (Python fractions) by
// the definitions of the report: s = sqrt(N/(N-1) m2), skewness =
// N/(N-1) m3/s^3, kurtosis = N/(N-1) m4/s^4 - 3, the quartile of order p the
// first value whose cumulative count reaches N p + 0.5.
TEST(Momentl, AgreesWithIndependentStatistics) {
  struct Case {
    std::string values;
    double mean, stddev, skewness, kurtosis, min, max, lower_q, median, upper_q;
  };
  const Case cases[] = {
      {"1 2 2 3 3 3 4 4 5", 3, 1.2247448713915889, 0, -1, 1, 5, 2, 3, 4},
      {"0.5 1.25 2 7.75 3.5 11 0.25 4 9.5 6 2", 4.3409090909090908, 3.7169757990749805, 0.57609279036733385,
       -1.183682317717299, 0.25, 11, 2, 3.5, 7.75},
      {"-3.5 -1 0 0 2.25 8 -0.75 1 1 4.5", 1.15, 3.1954829229884973, 0.81710485602240024, 0.020628083702657563,
       -3.5, 8, -0.75, 1, 2.25},
      {"1000000.5 1000001.25 1000002 1000007.75 1000003.5 1000011 1000000.25 1000004 1000009.5 1000006 1000002",
       1000004.3409090909, 3.7169757990749805, 0.57609279036733385, -1.183682317717299, 1000000.25, 1000011,
       1000002, 1000003.5, 1000007.75},
  };
  auto number_after = [](const std::string& line, const std::string& key) {
    const std::size_t at = line.find(key);
    return at == std::string::npos ? NAN : std::strtod(line.c_str() + at + key.size(), nullptr);
  };
  auto near = [](double got, double want) { return std::fabs(got - want) <= 1e-12 * std::fmax(1, std::fabs(want)); };
  for (const Case& c : cases) {
    Scratch s;
    Report r = momentl(s, field_with(" MOMENTL P / CLASSMAX=30", {" DATA P: " + c.values}), {"--host", "accuracy=16"});
    ASSERT_EQ(r.run.code, 0) << r.run.err;
    auto line_of = [&](const std::string& prefix) {
      for (const std::string& l : r.lines)
        if (l.rfind(prefix, 0) == 0) return l;
      return std::string();
    };
    const std::string min = line_of("min="), max = line_of("max="), moments = line_of("mean="),
                      quartiles = line_of("lower_Q=");
    EXPECT_TRUE(near(number_after(min, "min="), c.min)) << min;
    EXPECT_TRUE(near(number_after(max, "max="), c.max)) << max;
    EXPECT_TRUE(near(number_after(moments, "mean="), c.mean)) << moments;
    EXPECT_TRUE(near(number_after(moments, "stddev="), c.stddev)) << moments;
    EXPECT_TRUE(near(number_after(moments, "skewness="), c.skewness)) << moments;
    EXPECT_TRUE(near(number_after(moments, "kurtosis="), c.kurtosis)) << moments;
    EXPECT_TRUE(near(number_after(quartiles, "lower_Q="), c.lower_q)) << quartiles;
    EXPECT_TRUE(near(number_after(quartiles, "median="), c.median)) << quartiles;
    EXPECT_TRUE(near(number_after(quartiles, "upper_Q="), c.upper_q)) << quartiles;
  }
}

TEST(Momentl, TheShapeOfTheDataDoesNotDependOnItsDistanceFromZero) {
  for (const double base : {0.0, 10000.0, 1e6, 1e9}) {
    std::string values;
    for (int x : {1, 2, 2, 3, 3, 3, 4, 4, 5}) values += " " + std::to_string(base + x);
    Scratch s;
    Report r = momentl(s, field_with(" MOMENTL P", {" DATA P:" + values}));
    ASSERT_EQ(r.lines.size(), 7u) << base;
    const std::string moments = r.lines[4];
    EXPECT_NE(moments.find(" stddev=1.2247449 skewness=0         kurtosis=-1"), std::string::npos) << moments;
    EXPECT_EQ(r.lines[5], "autocorrelation=0.86667") << base;
  }
}

TEST(Momentl, WeightedReport) {
  Scratch s;
  // The lag-1 line uses no weights: a true correlation, here 25/28.
  Report r = momentl(s, field_with(" MOMENTL P / VARS=X,W(W)", {" DATA P:(X,W) 1 1 2 2 3 1 5 2 4 1 6 2 7 1 8 2"}));
  ASSERT_EQ(r.run.code, 0) << r.run.err;
  const Lines expected = {
      "Basic statistics: P N=8 Weight variable=W",
      "Variable: X",
      "min=1         in obs.#1",
      "max=8         in obs.#8",
      "mean=4.75      stddev=2.4348658 skewness=-0.1063862 kurtosis=-1.4406481",
      "autocorrelation=0.89286",
      "lower_Q=2.5       median=4.5       upper_Q=6.5",
      "",
      "Variable: W",
      "min=1         in obs.#1",
      "max=2         in obs.#2",
      "mean=1.6666667 stddev=0.5039526 skewness=-0.6614378 kurtosis=-1.6875",
      "autocorrelation=-1.00000",
      "lower_Q=1         median=2         upper_Q=2",
  };
  EXPECT_EQ(r.lines, expected);
  // With weights the old sums gave -2.4568 here; no correlation lies
  // outside [-1, 1] (and with 4 values none reaches the line).
  Report small = momentl(s, field_with(" MOMENTL P / VARS=X,W(W)", {" DATA P:(X,W) 2 1 1 2 4 1 3 2"}));
  for (const std::string& l : small.lines) EXPECT_EQ(l.find("autocorrelation=-2"), std::string::npos) << l;
  EXPECT_EQ(small.lines[4], "mean=2.3333333 stddev=1.2765695 skewness=0.0474757 kurtosis=-1.7913223");
  EXPECT_EQ(small.lines[5], "lower_Q=2         median=3         upper_Q=4");

  // A missing weight drops its observation; a zero weight counts it
  // without weight.
  Scratch t;
  t.write("W.DSF", data_file({var("X", "8A- "), var("WT", "8W-R")},
                             {{"1", "1"}, {"2", "?"}, {"3", "0"}, {"5", "2"}, {"?", "1"}}));
  Report w = momentl(t, {" MOMENTL W"});
  ASSERT_EQ(w.run.code, 0) << w.run.err;
  const Lines weighted = {
      "Basic statistics: W N=4 Weight variable=WT",
      "Variable: X",
      "N(missing)=1",
      "min=1         in obs.#1",
      "max=5         in obs.#4",
      "mean=3.6666667 stddev=2.3094011 skewness=-0.5773503 kurtosis=-2",
      "lower_Q=3         median=3         upper_Q=5",
      "",
      "Variable: WT",
      "Ratio scale",
      "min=0         in obs.#3",
      "max=2         in obs.#4",
      "mean=1.5       stddev=0.5773503 skewness=0         kurtosis=-2.25",
      "lower_Q=1         median=1         upper_Q=2",
  };
  EXPECT_EQ(w.lines, weighted);
}

TEST(Momentl, AFailedLoadCountsAsMissing) {
  Scratch s;
  // Observation 2 of X touches an 'x': its load fails after the mask report.
  const Lines bad_value = {" DATA T,6,8,5,4", " AAA  AAA", " X    Y", "   1    2", "  22x   3", "   3    4"};
  Report r = momentl(s, field_with(" MOMENTL T", bad_value), {"--keys", "x"});
  ASSERT_EQ(r.run.code, 0) << r.run.err;
  EXPECT_EQ(screen_row(r.run.screen, 4), "Incorrect mask for data on edit line 7!");
  ASSERT_GE(r.lines.size(), 7u);
  EXPECT_EQ(Lines(r.lines.begin(), r.lines.begin() + 7),
            (Lines{"Basic statistics: T N=3", "Variable: X", "N(missing)=1", "min=1         in obs.#1 (  1)",
                   "max=3         in obs.#3 (  3)",
                   "mean=2         stddev=1.4142136 skewness=0         kurtosis=-2.5",
                   "lower_Q=1         median=3         upper_Q=3"}));
  // A weight that cannot be loaded drops its observation.
  const Lines bad_weight = {" DATA T,6,8,5,4", " AAA  WWW", " X    Y", "   1    2", "  22   345", "   3    4"};
  Report w = momentl(s, field_with(" MOMENTL T", bad_weight), {"--keys", "x"});
  ASSERT_EQ(w.run.code, 0) << w.run.err;
  ASSERT_GE(w.lines.size(), 5u);
  EXPECT_EQ(w.lines[0], "Basic statistics: T N=2 Weight variable=Y");
  EXPECT_EQ(w.lines[4], "mean=2.3333333 stddev=1.3333333 skewness=-0.5       kurtosis=-2.25");
}

TEST(Momentl, NumbersThatAreNotFiniteCountAsMissing) {
  Scratch s;
  // A NaN or an infinity in a double field, and a word beyond the range of
  // doubles in a DATA table, are no values.
  const std::string moments = "mean=2         stddev=1.4142136 skewness=0         kurtosis=-2.5";
  const std::string quartiles = "lower_Q=1         median=3         upper_Q=3";
  for (const char* field : {"nan", "inf", "-inf"}) {
    s.write("N.DSF", data_file({var("X", "8A- ")}, {{field}, {"1"}, {"3"}}));
    Report r = momentl(s, {" MOMENTL N"});
    EXPECT_EQ(r.lines, (Lines{"Basic statistics: N N=3", "Variable: X", "N(missing)=1", "min=1         in obs.#2",
                              "max=3         in obs.#3", moments, quartiles}))
        << field;
  }
  for (const char* word : {"1e400", "-1e400"}) {
    Report r = momentl(s, field_with(" MOMENTL T", {" DATA T", " X", std::string(" ") + word, " 1", " 3"}));
    EXPECT_EQ(r.lines, (Lines{"Basic statistics: T N=3", "Variable: X", "N(missing)=1", "min=1         in obs.#2 (1)",
                              "max=3         in obs.#3 (3)", moments, quartiles}))
        << word;
  }
  // A weight that is not finite drops its observation, as a missing one does.
  s.write("W.DSF", data_file({var("X", "8A- "), var("W", "8W- ")}, {{"1", "1"}, {"7", "inf"}, {"3", "1"}}));
  Report w = momentl(s, {" MOMENTL W"});
  EXPECT_EQ(w.lines, (Lines{"Basic statistics: W N=2 Weight variable=W", "Variable: X", "min=1         in obs.#1",
                            "max=3         in obs.#3", moments, quartiles, "", "Variable: W", "Constant= 1"}));
}

TEST(Momentl, StatusDisplay) {
  Scratch s;
  s.write("F.DSF", every_type_file());
  Lines field = {" MOMENTL F,12,status #MASK=A-W"};
  field.resize(20, "");
  Report r = momentl(s, field);
  ASSERT_EQ(r.run.code, 0) << r.run.err;
  EXPECT_EQ(r.lines, (Lines{"#var=6 #act=5 #obs=5", "#A=5 #-=1 #W=0"}));
  EXPECT_EQ(field_line(r.run.field, 12), " #var=6 #act=5 #obs=5");
  EXPECT_EQ(field_line(r.run.field, 13), " #A=5 #-=1 #W=0");
  // VARS counts before the status; a long #MASK ends at the last whole item
  // that a line holds.
  const std::string long_mask(100, 'A');
  Report vars = momentl(s, {" MOMENTL F,3,STATUS VARS=B,I #MASK=" + long_mask, "", "", "", ""});
  ASSERT_EQ(vars.lines.size(), 2u);
  EXPECT_EQ(vars.lines[0], "#var=6 #act=2 #obs=5");
  std::string items;
  while (items.size() + 5 <= 255) items += "#A=2 ";
  EXPECT_EQ(vars.lines[1] + " ", items);
  // Word 2 is always the output line; after "/" a STATUS is a comment.
  e2e::Run third = run_melta(s, {" MOMENTL F status"}, {"--keys", "x", "--line", "1"});
  EXPECT_EQ(third.code, 1);
  EXPECT_EQ(screen_row(third.screen, 3), "Line 'status' not found!");
  Report comment = momentl(s, {" MOMENTL F / STATUS"});
  ASSERT_FALSE(comment.lines.empty());
  EXPECT_EQ(comment.lines[0], "Basic statistics: F N=5");
}

TEST(Momentl, ConditionsSelectObservations) {
  Scratch s;
  s.write("F.DSF", every_type_file());
  struct Case {
    std::string specs;
    std::string header;
    std::string b_min;
  };
  const Case cases[] = {
      {"IND=ORDER,2,4", "Basic statistics: F N=3", "min=3         in obs.#4 (Di)"},
      {"CASES=NAME:Ann,Ed", "Basic statistics: F N=2", "min=1         in obs.#5 (Ed)"},
      // Observations 1 and 4 pass LOW, 1 and 2 fail HIGH: B has 3 twice.
      {"SELECT=LOW+!HIGH LOW=D,0,11 HIGH=ORDER,3,5", "Basic statistics: F N=3", "Constant= 3"},
  };
  for (const Case& c : cases) {
    Report r = momentl(s, {" MOMENTL F / VARS=B " + c.specs});
    ASSERT_EQ(r.run.code, 0) << c.specs << r.run.err;
    ASSERT_GE(r.lines.size(), 4u) << c.specs;
    EXPECT_EQ(r.lines[0], c.header) << c.specs;
    EXPECT_EQ(r.lines[2].substr(0, 3) == "N(m" ? r.lines[3] : r.lines[2], c.b_min) << c.specs;
  }
  // An empty observation range scans nothing.
  Report empty = momentl(s, field_with(" MOMENTL S / VARS=B,T", {" DATA S IN F,200"}));
  EXPECT_EQ(empty.run.code, 0) << empty.run.err;
  EXPECT_EQ(empty.lines, (Lines{"Basic statistics: S N=0", "Variable: B       bytes", "", "Variable: T"}));
  // One rejected observation anywhere in the range suppresses the lag-1 line.
  Report all = momentl(s, field_with(" MOMENTL P", {" DATA P: 1 2 3 4 5 6 7 8 9 10"}));
  EXPECT_EQ(all.lines.back(), "changing linearly from 1 to 10, increment=1");
  Scratch t;
  Report cut = momentl(t, field_with(" MOMENTL P / IND=ORDER,2,10", {" DATA P: 1 2 3 4 5 6 7 8 9 10"}));
  EXPECT_EQ(cut.lines.back(), "lower_Q=3.75      median=6         upper_Q=8.25");
}

TEST(Momentl, DistinctValueAndClassTables) {
  struct Case {
    std::string command;
    std::string values;
    Lines tail;  // the report's last lines
  };
  std::string many;
  for (int k = 0; k < 200; ++k) many += k % 50 == 49 ? " 1\n" : " 1";
  for (int k = 0; k < 50; ++k) many += " 2";
  many += " 3";
  const Case cases[] = {
      // Classes (-1,1] .. (7,9] after the sixth value, widened by 20 to width 8.
      {" MOMENTL P / CLASSMAX=5 RESULTS=31", "1 2 3 4 5 6 20",
       {"autocorrelation=0.79979", "up.limit      f     % class width=8", "       5      5  71.4 *****",
        "      13      1  14.3 *", "      21      1  14.3 *"}},
      {" MOMENTL P / CLASSMAX=5 RESULTS=31", "6 1 2 3 4 5 3",
       {"lower_Q=1.8333333 median=3         upper_Q=4.75", "up.limit      f     % class width=2",
        "       1      1  14.3 *", "       3      3  42.9 ***", "       5      2  28.6 **", "       7      1  14.3 *"}},
      // Two classes for 1, 2.1 and 2: the grid holds both extremes, no count is lost.
      {" MOMENTL P / CLASSMAX=2 RESULTS=31", "1 2.1 2",
       {"lower_Q=1.25      median=2         upper_Q=3.5", "up.limit      f     % class width=2",
        "       2      2  66.7 **", "       4      1  33.3 *"}},
      {" MOMENTL P / RESULTS=31", "1 2 4 4", {"P             f     % Values not equidistant!",
                                                "       1      1  25.0 *", "       2      1  25.0 *",
                                                "       4      2  50.0 **"}},
      {" MOMENTL P / RESULTS=31", "0.1 0.2 0.3 0.2", {"P             f     %", "     0.1      1  25.0 *",
                                                        "     0.2      2  50.0 **", "     0.3      1  25.0 *"}},
      {" MOMENTL P / RESULTS=30", "0.1 0.2 0.3 0.2", {"lower_Q=0.2       median=0.2       upper_Q=0.3"}},
      // A count too small for one bar character shows ":".
      {" MOMENTL P / RESULTS=31", many, {"P             f     %      *=8 obs.",
                                          "       1    200  79.7 *************************",
                                          "       2     50  19.9 ******", "       3      1   0.4 :"}},
      {" MOMENTL P / RESULTS=31 FRACTILES=0.1,1.5,0.9", "1 2 4 3",
       {"lower_Q=2         median=3         upper_Q=4", "fractile(0.1)=1", "fractile(0.9)=4",
        "P             f     %", "       1      1  25.0 *", "       2      1  25.0 *", "       3      1  25.0 *",
        "       4      1  25.0 *"}},
      {" MOMENTL P / RESULTS=31", "5 1e300 2e300 1e300", {"P             f     %", "       5      1  25.0 *",
                                                            "  1e+300      2  50.0 **", "  2e+300      1  25.0 *"}},
  };
  for (const Case& c : cases) {
    Scratch s;
    // Values run on over the following lines.
    Lines data = e2e::split_lines(" DATA P: " + c.values);
    Report r = momentl(s, field_with(c.command, data));
    ASSERT_EQ(r.run.code, 0) << c.values << r.run.err;
    ASSERT_GE(r.lines.size(), c.tail.size()) << c.values;
    EXPECT_EQ(Lines(r.lines.end() - static_cast<long>(c.tail.size()), r.lines.end()), c.tail) << c.command << c.values;
  }
}

TEST(Momentl, MomentMeans) {
  Scratch s;
  Report r = momentl(s, field_with(" MOMENTL P / MEANS=A,G,H,Q,3,x", {" DATA P: 1 2 4 8 16"}));
  ASSERT_EQ(r.run.code, 0) << r.run.err;
  const Lines means = {"Arithmetic mean    M[1]=6.2",       "Geometric mean     M[0]=4",
                       "Harmonic mean      M[-1]=2.5806452", "Quadratic mean     M[2]=8.2583291",
                       "Power mean         M[3]=9.7826432",  "Geometric mean     M[0]=4"};
  ASSERT_GE(r.lines.size(), 11u);
  EXPECT_EQ(Lines(r.lines.begin() + 5, r.lines.begin() + 11), means);
  // Any value not above 0 stops the module before the report.
  e2e::Run zero = run_melta(s, field_with(" MOMENTL P / MEANS=G", {" DATA P: 1 2 0 8"}),
                            {"--line", "1", "--results", "Z.TXT", "--keys", "x"});
  EXPECT_EQ(zero.code, 1);
  EXPECT_EQ(screen_row(zero.screen, 4), "Only positive data values permitted in moment means (MEANS)");
  EXPECT_EQ(screen_row(zero.screen, 5), "Press any key!");
  EXPECT_FALSE(s.exists("Z.TXT"));
  EXPECT_EQ(field_line(zero.field, 5), "");
  // A mean that overflows is shown as a plain text; so is an overflowing
  // variance, which shows no standard deviation.
  Report huge = momentl(s, field_with(" MOMENTL P / MEANS=Q,G", {" DATA P: 1e200 2e200"}));
  ASSERT_GE(huge.lines.size(), 7u);
  EXPECT_EQ(Lines(huge.lines.begin() + 2, huge.lines.begin() + 7),
            (Lines{"min=1e+200 in obs.#1", "max=2e+200 in obs.#2", "mean=1.5e+200", "Quadratic mean     M[2]=inf",
                   "Geometric mean     M[0]=1.41421e+200"}));
}

TEST(Momentl, TableLimitAndWeightScale) {
  Scratch s;
  for (const int count : {273, 274}) {
    std::vector<FileVar> vars;
    std::vector<std::string> row;
    for (int k = 0; k < count; ++k) {
      vars.push_back(var("V" + std::to_string(k), "1A- "));
      row.push_back(std::to_string(k % 7));
    }
    s.write("WIDE.DSF", data_file(vars, {row}));
    Report r = momentl(s, {" MOMENTL WIDE / CLASSMAX=30"}, {"--keys", "x"});
    if (count == 273) {
      EXPECT_EQ(r.run.code, 0) << r.run.err;
      ASSERT_FALSE(r.lines.empty());
      EXPECT_EQ(r.lines[0], "Basic statistics: WIDE N=1");
    } else {
      EXPECT_EQ(r.run.code, 1);
      EXPECT_EQ(screen_row(r.run.screen, 3), "Too many (274) active variables (max=272)!");
      EXPECT_EQ(screen_row(r.run.screen, 4), "Press any key!");
    }
  }
  // A weight variable without ratio scale: a complaint, and the end when a
  // violation stops commands.
  s.write("W.DSF", data_file({var("X", "8A- "), var("WT", "8W-N")}, {{"1", "1"}, {"3", "3"}}));
  Report stop = momentl(s, {" MOMENTL W"}, {"--keys", "x", "--host", "scale_check_mode=2"});
  EXPECT_EQ(stop.run.code, 1);
  // The name is the whole (blank-padded) name field, cut to 8 characters.
  EXPECT_EQ(screen_row(stop.run.screen, 3), "Weight variable WT       must have ratio scale!");
  EXPECT_TRUE(stop.lines.empty());
  Report go = momentl(s, {" MOMENTL W"}, {"--keys", "x"});
  EXPECT_EQ(go.run.code, 0) << go.run.err;
  ASSERT_GE(go.lines.size(), 5u);
  EXPECT_EQ(go.lines[0], "Basic statistics: W N=2 Weight variable=WT");
  EXPECT_EQ(go.lines[4], "mean=2.5       stddev=1.2247449 skewness=-0.8164966 kurtosis=-1.8333333");
}

TEST(Momentl, ScaleLettersChooseTheLines) {
  Scratch s;
  const std::vector<std::vector<std::string>> rows = {
      {"1", "1", "1", "1", "1"}, {"2", "2", "2", "2", "2"}, {"3", "3", "3", "3", "3"}, {"3", "3", "3", "3", "3"}};
  s.write("S.DSF", data_file({var("NOM", "8A-N"), var("ORD", "8A-O"), var("OFF", "8A--"), var("INT", "8A-I"),
                              var("ODD", "8A-Q")},
                             rows));
  const std::string extremes[] = {"min=1         in obs.#1", "max=3         in obs.#3"};
  const std::string moments = "mean=2.25      stddev=0.9574271 skewness=-0.4272815 kurtosis=-1.7789256";
  const std::string quartiles = "lower_Q=2         median=3         upper_Q=3";
  Report r = momentl(s, {" MOMENTL S"});
  ASSERT_EQ(r.run.code, 0) << r.run.err;
  // The variable without a scale ('-') has left the active list.
  const Lines expected = {"Basic statistics: S N=4",
                          "Variable: NOM", "Nominal scale", quartiles, "",
                          "Variable: ORD", "Ordinal scale", extremes[0], extremes[1], quartiles, "",
                          "Variable: INT", "Interval scale", extremes[0], extremes[1], moments, quartiles, "",
                          "Variable: ODD", "Scale type Q", quartiles};
  EXPECT_EQ(r.lines, expected);
  // Without scale checking every scale but '-' gets every line.
  Report off = momentl(s, {" MOMENTL S / VARS=NOM"}, {"--host", "scale_check_mode=0"});
  EXPECT_EQ(off.lines, (Lines{"Basic statistics: S N=4", "Variable: NOM", "Nominal scale", extremes[0], extremes[1],
                              moments, quartiles}));
}

TEST(Momentl, AKeyWaitAfterThousandsOfObservationsFindsEveryNumberShown) {
  // 3000 observations; the last value, 0, stops the scan for MEANS with a
  // key wait. The window then holds the last rows of the numbers as they
  // flowed one after another from "Scanning observations... ", and the
  // message below them.
  Scratch s;
  std::vector<std::vector<std::string>> rows;
  for (int j = 1; j < 3000; ++j) rows.push_back({std::to_string(j)});
  rows.push_back({"0"});
  s.write("L.DSF", data_file({var("X", "8A- ")}, rows));
  e2e::Run r = run_melta(s, {" MOMENTL L / MEANS=A"}, {"--line", "1", "--keys", "x"});
  EXPECT_EQ(r.code, 1) << r.err;
  std::string flow = "Scanning observations... ";
  for (int j = 1; j <= 3000; ++j) flow += std::to_string(j) + " ";
  const Lines flow_rows = e2e::text_rows(flow);
  // Rows 2 to 23 hold the last 22 rows of numbers.
  for (int k = 0; k < 22; ++k) EXPECT_EQ(screen_row(r.screen, 2 + k), flow_rows[flow_rows.size() - 22 + k]) << k;
  EXPECT_EQ(screen_row(r.screen, 24), "Only positive data values permitted in moment means (MEANS)");
  EXPECT_EQ(screen_row(r.screen, 25), "Press any key!");
}

TEST(Momentl, MatrixFileAndObservationNumbers) {
  Scratch s;
  s.write("M.MAT", da_test::matrix_file_bytes({"AGE", " B  M I "}, {"R1", "R2", "R3", "R4"},
                               {{30, 1.5}, {40, 2.5}, {30, 3.5}, {50, 4.5}}));
  // A key pressed during the scan switches the observation numbers off.
  Report r = momentl(s, {" MOMENTL m.mat / VARS=CASE,AGE,BMI"}, {"--typeahead", "x"});
  ASSERT_EQ(r.run.code, 0) << r.run.err;
  const Lines expected = {
      "Basic statistics: m.mat N=4",
      "Variable: AGE",
      "min=30        in obs.#1 (R1)",
      "max=50        in obs.#4 (R4)",
      "mean=37.5      stddev=9.5742711 skewness=0.4272815 kurtosis=-1.7789256",
      "lower_Q=30        median=40        upper_Q=50",
      "",
      "Variable: BMI",
      "min=1.5       in obs.#1 (R1)",
      "max=4.5       in obs.#4 (R4)",
      "mean=3         stddev=1.2909944 skewness=0         kurtosis=-1.77",
      "changing linearly from 1.5 to 4.5, increment=1",
  };
  EXPECT_EQ(r.lines, expected);
  EXPECT_EQ(screen_row(r.run.screen, 3), "Scanning observations... 1");
  EXPECT_EQ(screen_row(r.run.screen, 4), "Basic statistics: m.mat N=4");
}

// Observation j's value of variable v of the block tests (W, A, B, C), NaN
// for a missing one. A widens its classes in a later block, B has few
// distinct values and a missing one now and then, C is positive, and W is
// missing at times. Only B's observation 4321 is 0.
double block_value(int j, int v) {
  switch (v) {
    case 0: return j % 97 == 0 ? NAN : 0.25 + (j % 7) * 0.5;
    case 1: return j < 4200 ? std::sin(j * 0.37) * 10 : std::sin(j * 0.37) * 1e4;
    case 2: return j % 13 == 0 ? NAN : j == 4321 ? 0 : 1 + (j * 7919) % 11;
    default: return 1 + (j % 101) * 0.125;
  }
}

// A text with the matrix file's name V.M read as V.
std::string as_data_file(std::string screen) {
  for (std::size_t at; (at = screen.find("V.M")) != std::string::npos;) screen.replace(at, 3, "V");
  return screen;
}

TEST(Momentl, DataFilesReadABlockAtATimeReportAsMatrixFiles) {
  // A data file's observations are read many at a time, a matrix file's one
  // value at a time: the same numbers give the same reports and screens,
  // across the blocks of the data file (5000 observations), with weights,
  // missing values (NaN in the matrix file), conditions, keys and a MEANS
  // refusal in a later block.
  const int n = 5000;
  da_test::DataFileSpec file;
  file.variables = {var("CASE", "S-- ", 8), var("W", "8A- "), var("A", "8A- "), var("B", "8A- "), var("C", "8A- ")};
  std::vector<std::string> labels;
  std::vector<std::vector<double>> matrix;
  for (int j = 1; j <= n; ++j) {
    labels.push_back("R" + std::to_string(j));
    std::vector<da_test::Cell> row = {da_test::text(labels.back())};
    matrix.emplace_back();
    for (int v = 0; v < 4; ++v) {
      const double x = block_value(j, v);
      row.push_back(std::isnan(x) ? da_test::missing() : da_test::num(x));
      matrix.back().push_back(x);
    }
    file.rows.push_back(row);
  }
  struct Case {
    std::string specs;
    std::vector<std::string> args;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"VARS=W(W),A,B,C RESULTS=31", {}},
      {"VARS=A,B IND=C,2,8", {"--typeahead", "x"}},
      {"VARS=W(W),A,C SELECT=P+Q P=C,2,5 Q=ORDER,4000,4500", {}},
      {"VARS=A,C CLASSMAX=4", {"--typeahead", "xy"}},
      {"VARS=C MEANS=A,G,H,3", {}},
      {"VARS=C,B MEANS=H", {"--keys", "x"}},
      {"VARS=W(W),A,C MEANS=Q", {"--typeahead", "xyz", "--keys", "x"}},
  };
  for (const Case& c : cases) {
    Scratch from_file, from_matrix;
    from_file.write("V.DSF", da_test::data_file_bytes(file));
    from_matrix.write("V.M", da_test::matrix_file_bytes({"W", "A", "B", "C"}, labels, matrix));
    const Report a = momentl(from_file, field_with(" MOMENTL V / " + c.specs, {}), c.args);
    const Report b = momentl(from_matrix, field_with(" MOMENTL V.M / " + c.specs, {}), c.args);
    EXPECT_EQ(a.run.code, b.run.code) << c.specs;
    for (int row = 1; row <= 25; ++row)
      EXPECT_EQ(screen_row(a.run.screen, row), as_data_file(screen_row(b.run.screen, row))) << c.specs << row;
    ASSERT_EQ(a.lines.size(), b.lines.size()) << c.specs;
    for (std::size_t k = 0; k < a.lines.size(); ++k) EXPECT_EQ(a.lines[k], as_data_file(b.lines[k])) << c.specs;
  }
}

}  // namespace
