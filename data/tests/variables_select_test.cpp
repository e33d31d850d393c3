/*
 * Checks how the VARS, VAR and MASK specifications choose variables, along with the scale check
 * and the lookup by name. The open helper puts the specifications on a command line, collects them
 * and then opens the data set into d; variables_select needs both steps done. It changes d itself,
 * writing the chosen indexes to the active list and the activation letters into the type strings,
 * so a case that selects again starts from a fresh open.
 */
#include "data/variables_select.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/data_set_open.h"
#include "data_fixture.h"
#include "runtime/specs.h"

namespace {

using da_test::DataFileSpec;
using da_test::num;
using List = std::vector<std::int16_t>;

// Five variables: their type strings carry activation letters and scales.
DataFileSpec sample(const std::string& first_name = "X") {
  // In a type string the second character is the activation letter and the fourth the scale, so
  // the file starts with the letters AAW-A and the scales R, I, r, N and '-'.
  DataFileSpec s;
  s.variables = {{first_name, "8A-R", 0, ""}, {"Y", "8A-I", 0, ""}, {"Z", "8W-r", 0, ""},
                 {"W", "8--N", 0, ""},       {"V", "1AP-", 0, ""}};
  s.rows = {{num(1), num(2), num(3), num(4), num(5)}};
  return s;
}

struct VariablesSelect : da_test::DataSetFixture {
  // Binds to a command line with the specifications and opens the data set
  // (the file F unless another is named; the edit field may hold a table).
  void open(const std::string& specs, const std::vector<std::string>& more = {}, const char* name = "F",
            const DataFileSpec& file = sample(), const std::map<std::string, int>& values = {}) {
    std::vector<std::string> lines = {" CMD " + specs};
    lines.insert(lines.end(), more.begin(), more.end());
    bind_data(lines, {}, values);
    write("F.DSF", file);
    ASSERT_GE(rt::specs_collect(1), 0);
    ASSERT_EQ(da::data_set_open_read(name, &d), 1);
  }
  List active() const { return List(d.active_list, d.active_list + d.active_count); }
  std::string letters() const {
    std::string s;
    for (std::int16_t v = 0; v < d.variable_count; ++v) s += d.type_strings[v][da::TYPE_ACTIVATION];
    return s;
  }
};

// VAR is taken before VARS, and VARS before MASK. Names are kept in the order given, repeats
// included; a letter in brackets replaces the default A, and variables not named get '-'. After
// ALL the names are taken out instead: 'ALL,-X,Y' loses both X and Y. '#5' is the fifth variable,
// index 4.
TEST_F(VariablesSelect, ChoosesTheActiveVariables) {
  struct Case {
    std::string specs;
    List active;
    std::string letters;
  };
  // A plain MASK gives one letter per variable, with '-' for those it does not reach and surplus
  // letters ignored. 'MASK=#k' copies character k of the type string, counted from 0, so #0 yields
  // 88881; a set in brackets keeps the letters it holds and turns the others into '-'. Thus
  // '#3(RrI)' reads RIrN- and leaves RIr--. An empty set lets every letter through.
  const Case cases[] = {
      {"", {0, 1, 2, 4}, "AAW-A"},  // as the file gives them
      {"VAR=Y VARS=X", {1}, "-A---"},
      {"VARS=X MASK=AAAAA", {0}, "A----"},
      {"VARS=ALL", {0, 1, 2, 3, 4}, "AAAAA"},
      {"VARS=ALL,-X,Y", {2, 3, 4}, "--AAA"},
      {"VARS=ALL,#5", {0, 1, 2, 3}, "AAAA-"},
      {"VARS=X(W),Y,Z", {0, 1, 2}, "WAA--"},
      {"VARS=Y,X,Y", {1, 0, 1}, "AA---"},
      {"VARS=#2,#1", {1, 0}, "AA---"},
      {"VARS=X(", {0}, "A----"},
      {"VARS=X(QRS", {0}, "Q----"},
      {"VARS=", {}, "-----"},
      {"MASK=A-W", {0, 2}, "A-W--"},
      {"MASK=A-WBCDEFG", {0, 2, 3, 4}, "A-WBC"},
      {"MASK=#3(RrI)", {0, 1, 2}, "RIr--"},
      {"MASK=#1(A)", {0, 1, 4}, "AA--A"},
      {"MASK=#1", {0, 1, 2, 4}, "AAW-A"},
      {"MASK=#0", {0, 1, 2, 3, 4}, "88881"},
      {"MASK=#2(P)", {4}, "----P"},
      {"MASK=#3()", {0, 1, 2, 3}, "RIrN-"},
      {"MASK=#3(N)junk", {3}, "---N-"},
  };
  for (const Case& c : cases) {
    open(c.specs);
    EXPECT_EQ(da::variables_select(&d), 1) << c.specs;
    EXPECT_EQ(active(), c.active) << c.specs;
    EXPECT_EQ(letters(), c.letters) << c.specs;
    da::data_set_close(&d);
  }
}

TEST_F(VariablesSelect, AVariableNamedAllIsSelectedByName) {
  open("VARS=ALL", {}, "F", sample("ALL"));
  // The name goes before the keyword, so one variable is chosen here and not all five.
  ASSERT_EQ(da::variables_select(&d), 1);
  EXPECT_EQ(active(), (List{0}));
  EXPECT_EQ(letters(), "A----");
}

TEST_F(VariablesSelect, NamesListsLongerThanTheDataSet) {
  // More names than variables: every slot is kept, none written past.
  open("VARS=Y,X,Y,X,Y,X,Y,X,Y,Z(W),V");
  ASSERT_EQ(da::variables_select(&d), 1);
  EXPECT_EQ(active(), (List{1, 0, 1, 0, 1, 0, 1, 0, 1, 2, 4}));
  EXPECT_EQ(letters(), "AAW-A");
  EXPECT_EQ(da::active_drop_unscaled(&d), 10);  // V has no statistical scale
  EXPECT_EQ(active(), (List{1, 0, 1, 0, 1, 0, 1, 0, 1, 2}));
  EXPECT_EQ(letters(), "AAW--");
}

TEST_F(VariablesSelect, ErrorsAreShownAndWaitedFor) {
  struct Case {
    std::string specs;
    const char* name;  // the data set
    std::string message;
  };
  const std::string long_list = "VARS=X" + std::string(260, ',') + "Y";
  // A type string has four characters, so #3 is the last position and #4 is refused. In '#3)(R'
  // the closing bracket comes before the opening one, which counts as missing. MASK=#1(A) works
  // for file F but is refused for the value list V.
  const Case cases[] = {
      {"VARS=X,NOPE", "F", "\nVariable NOPE not found!"},
      {"VARS=ALL,NOPE", "F", "\nVariable NOPE not found!"},
      {"VAR=#9", "F", "\nIllegal var #9"},
      {"VARS=#0", "F", "\nIllegal var #0"},
      {"MASK=#3(RrI", "F", "\n) missing in MASK!"},
      {"MASK=#3)(R", "F", "\n) missing in MASK!"},
      {"MASK=#4", "F", "\nIllegal MASK #"},
      {"MASK=#-1", "F", "\nIllegal MASK #"},
      {"MASK=#99999999999", "F", "\nIllegal MASK #"},
      {"MASK=#3", "T", "\nIllegal MASK #"},
      {"MASK=#1(A)", "V", "\nIllegal MASK #"},
  };
  for (const Case& c : cases) {
    open(c.specs, {" DATA T", " A B", " 1 2", " ", " DATA V: 1 2"}, c.name);
    answer();
    EXPECT_EQ(da::variables_select(&d), -1) << c.specs;
    EXPECT_EQ(std::string(rt::message_buffer), c.message) << c.specs;
    EXPECT_EQ(keys_left(), 0) << c.specs;
    pc::kbd_reset();
    da::data_set_close(&d);
  }
}

TEST_F(VariablesSelect, OverlongListsAndSetsAreRefused) {
  // Values continued with '&' past the 255 characters of the work copy.
  std::vector<std::string> list = {" ", " VARS=X&"};
  // Five lines of 60 letters pass the limit by themselves. The message is about the specification
  // and not about an unknown variable, so the length is checked before the names are looked up.
  for (int i = 0; i < 5; ++i) list.push_back(" ," + std::string(60, 'Y') + "&");
  list.push_back(" ,Y");
  std::vector<std::string> set = {" ", " MASK=#3(&"};
  for (int i = 0; i < 5; ++i) set.push_back(" " + std::string(60, 'R') + "&");
  set.push_back(" R)");
  struct Case {
    std::vector<std::string> lines;
    std::string message;
  };
  const Case cases[] = {{list, "\nError in VARS specification!"}, {set, "\nIllegal MASK #"}};
  for (const Case& c : cases) {
    open("", c.lines);
    answer();
    EXPECT_EQ(da::variables_select(&d), -1) << c.message;
    EXPECT_EQ(std::string(rt::message_buffer), c.message);
    pc::kbd_reset();
    da::data_set_close(&d);
  }
}

TEST_F(VariablesSelect, KelmoPlaybackTagsAMissingNameButShowsMaskErrors) {
  open("VARS=NOPE", {}, "F", sample(), {{"kelmo_mode", 2}});
  answer();
  EXPECT_EQ(da::variables_select(&d), -1);
  EXPECT_EQ(kelmo_memory(), da_test::tag(3, "VARFIND", "Variable NOPE not found!"));
  // The queued key is still there: a missing name leaves a tag in playback, whereas the mask error
  // further down takes its key.
  EXPECT_EQ(keys_left(), 1);
  pc::kbd_reset();
  da::data_set_close(&d);
  open("MASK=#9", {}, "F", sample(), {{"kelmo_mode", 2}});
  answer();
  EXPECT_EQ(da::variables_select(&d), -1);
  EXPECT_EQ(keys_left(), 0);
}

TEST_F(VariablesSelect, ScaleLetters) {
  struct Case {
    int mode;
    std::int16_t v;
    const char* letters;
    std::int16_t accepted;
  };
  // Scales: X R, Y I, Z r, W N, V '-'.
  const Case cases[] = {
      {1, 0, da::SCALES_WEIGHT, 1},  {1, 1, da::SCALES_WEIGHT, 0},  {1, 2, da::SCALES_WEIGHT, 1},
      {2, 1, da::SCALES_MOMENTS, 1}, {2, 3, da::SCALES_MOMENTS, 0}, {2, 3, da::SCALES_ORDER, 0},
      {2, 4, da::SCALES_ORDER, 0},   {0, 3, da::SCALES_WEIGHT, 1},  {0, 4, " -", 0},
      {2, 0, "r", 0},                {2, 0, "", 0},                 {2, 5, " R", 0},
  };
  // Mode 0 lets W pass the weight list with its scale N, yet '-' fails even there and even when
  // the list contains it. Upper and lower case differ, so R is not found in 'r', and an index past
  // the last variable gives 0.
  for (const Case& c : cases) {
    open("", {}, "F", sample(), {{"scale_check_mode", c.mode}});
    EXPECT_EQ(da::scale_letter_accepted(&d, c.v, c.letters), c.accepted)
        << "mode " << c.mode << " v " << c.v << " '" << c.letters << "'";
    da::data_set_close(&d);
  }
  // A blank scale passes every list.
  DataFileSpec blank = sample();
  blank.variables[0].type = "8A- ";
  open("", {}, "F", blank, {{"scale_check_mode", 2}});
  EXPECT_EQ(da::scale_letter_accepted(&d, 0, da::SCALES_WEIGHT), 1);
}

TEST_F(VariablesSelect, DropsUnscaledVariablesKeepingTheOrder) {
  open("VARS=V,Z,W,X");
  ASSERT_EQ(da::variables_select(&d), 1);
  // The list was 4, 2, 3, 0; removing V closes the gap and leaves the rest in the order given.
  EXPECT_EQ(da::active_drop_unscaled(&d), 3);
  EXPECT_EQ(active(), (List{2, 3, 0}));
  EXPECT_EQ(letters(), "A-AA-");
}

TEST_F(VariablesSelect, FlaggedLookupShowsNothingWithoutReport) {
  open("");
  struct Case {
    const char* name;
    std::int16_t index;
  };
  const Case cases[] = {{"Y", 1}, {"#3", 2}, {"#0", -1}, {"#9", -1}, {"NOPE", -1}, {"YY", -1}};
  for (const Case& c : cases) EXPECT_EQ(da::variable_find_flagged(&d, c.name, da::LookupReport::kSilent), c.index) << c.name;
  EXPECT_EQ(keys_left(), 0);
  EXPECT_EQ(kelmo_memory(), "");
  answer();
  EXPECT_EQ(da::variable_find_flagged(&d, "NOPE", da::LookupReport::kShown), -1);
  EXPECT_EQ(std::string(rt::message_buffer), "\nVariable NOPE not found!");
  EXPECT_EQ(keys_left(), 0);
}

}  // namespace
