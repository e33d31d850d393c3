/*
 * Checks which observations of one eight-row data file pass the conditions given by IND, CASES and
 * SELECT. The fixture binds specification lines, writes and opens the file, and holds the data set
 * d that the tests share. obs_conditions_init then parses the conditions into slots in d, and
 * obs_rejected applies them row by row. Tests with parentheses also need condeval made reachable
 * between opening and parsing. A test that opens several cases closes d after one before opening
 * the next, since they reuse the same d and the same file name.
 */
#include "data/conditions.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "data/condeval_call.h"
#include "data/data_set_open.h"
#include "data_fixture.h"
#include "platform/image.h"
#include "runtime/specs.h"

namespace {

using da_test::DataFileSpec;
using da_test::missing;
using da_test::num;
using da_test::tag;
using da_test::text;
using Obs = std::vector<int>;

//  j  X   Y  Z  COLOR
//  1  1   2  3  Red
//  2  2   2  3  Blue
//  3  3   2  0   Red (leading blank)
//  4  4   0  3  red
//  5  5   2  3  (blank)
//  6  -   2  3  Green
//  7  1   0  0  Red
//  8  3   2  3  Blue
DataFileSpec sample() {
  DataFileSpec s;
  s.variables = {{"X", "2A- ", 0, ""}, {"Y", "8A- ", 0, ""}, {"Z", "8A- ", 0, ""}, {"COLOR", "SA- ", 6, ""}};
  // The COLOR values differ in ways the string tests rely on: " Red" and "red" must not match the
  // item Red, so neither case nor a leading blank is ignored, while the missing value in
  // observation 5 is the one an empty item matches.
  s.rows = {{num(1), num(2), num(3), text("Red")},  {num(2), num(2), num(3), text("Blue")},
            {num(3), num(2), num(0), text(" Red")}, {num(4), num(0), num(3), text("red")},
            {num(5), num(2), num(3), missing()},    {missing(), num(2), num(3), text("Green")},
            {num(1), num(0), num(0), text("Red")},  {num(3), num(2), num(3), text("Blue")}};
  return s;
}

// The folder of this test program, where condeval is built too.
std::string bin_folder() {
  // Taken from the running executable and not from the working directory, so the tests can be
  // started from anywhere on Linux.
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

struct Conditions : da_test::DataSetFixture {
  // Binds to a command line followed by the lines of specifications and
  // opens the data file F.
  void open(const std::vector<std::string>& specs, const rt::ModuleSettings& settings = {},
            const std::map<std::string, int>& values = {}) {
    std::vector<std::string> lines = {" CMD"};
    for (const std::string& s : specs) lines.push_back(" " + s);
    bind_data(lines, settings, values);
    write("F.DSF", sample());
    // A failed ASSERT leaves only this helper, not the test that called it, so the test goes on
    // with d not opened.
    ASSERT_GE(rt::specs_collect(1), 0);
    ASSERT_EQ(da::data_set_open_read("F", &d), 1);
  }

  // Makes the image one a child program can map, with Z: the bin folder and
  // the host's system directory Z:\ (or the given one).
  void condeval_reachable(const char* system_directory = "Z:\\") {
    // The specifications are already bound when this runs, so the contents of the image are saved
    // first and put back into the newly created one. Calling this before open() would save an
    // image without them.
    std::vector<std::uint8_t> copy(pc::image_base(), pc::image_base() + pc::kImageSize);
    std::string err;
    ASSERT_TRUE(pc::image_create(err)) << err;
    std::memcpy(pc::image_base(), copy.data(), copy.size());
    // Drives count from A = 0, so 25 is Z.
    ASSERT_TRUE(dos::map_drive(25, bin_folder(), err)) << err;
    ASSERT_TRUE(dos::set_program_folder(bin_folder()));
    rt::host_text_store(rt::host.system_directory, pc::kSystemDirectorySize, system_directory);
  }

  // Walks the range of the data set upwards, so the result is in ascending order and can be
  // compared directly with an expected list.
  Obs accepted() {
    Obs out;
    for (std::int32_t j = d.first_observation; j <= d.last_observation; ++j) {
      if (!da::obs_rejected(&d, j)) out.push_back(j);
    }
    return out;
  }

  // Looks within one row at a time: a text that wraps over two rows is not found, and t must not
  // contain the "\n" that begins the messages.
  bool screen_shows(const std::string& t) const {
    for (int r = 1; r <= 25; ++r) {
      if (screen_row(r).find(t) != std::string::npos) return true;
    }
    return false;
  }
};

struct Case {
  std::vector<std::string> specs;
  Obs accepted;
};

const Obs kAll = {1, 2, 3, 4, 5, 6, 7, 8};

TEST_F(Conditions, AcceptObservationsByRangesListsAndSelect) {
  // X alone means X,1,1, one limit means equality, and a fourth value changes nothing. A missing X
  // counts as 1e306, so the limit 1e305 drops observation 6 and 1e306 keeps it. #3 is Z, counted
  // from 1. '*' binds before '+': A+B*C keeps observation 7 for X = 1 although its Y and Z are 0.
  // A negated term accepts missing values, so !A keeps observation 6. IND, CASES and SELECT must
  // all hold: X in 1..3 leaves 1,2,3,7,8, the colours drop 3, and Z = 3 drops 7.
  const Case cases[] = {
      {{"IND=X"}, {1, 7}},
      {{"IND=X,3"}, {3, 8}},
      {{"IND=X,2,5"}, {2, 3, 4, 5, 8}},
      {{"IND=X,2,5,1"}, {2, 3, 4, 5, 8}},
      {{"IND=ORDER,3,5"}, {3, 4, 5}},
      {{"IND=order,3,5"}, {3, 4, 5}},
      {{"IND=X,0,1e305"}, {1, 2, 3, 4, 5, 7, 8}},
      {{"IND=X,0,1e306"}, kAll},
      {{"IND=#3,3"}, {1, 2, 4, 5, 6, 8}},
      {{"CASES=COLOR:Red,Blue"}, {1, 2, 7, 8}},
      {{"CASES=COLOR:Red"}, {1, 7}},
      {{"CASES=COLOR:Green,,Blue"}, {2, 5, 6, 8}},
      {{"CASES=COLOR:Red,"}, {1, 5, 7}},
      {{"IND=COLOR:Blue"}, {2, 8}},
      {{"CASES=ORDER,7"}, {7}},
      {{"SELECT=A+B*C", "A=X,1 B=Y,2 C=Z,3"}, {1, 2, 5, 6, 7, 8}},
      {{"SELECT=A*B+C", "A=Y,2 B=Z,3 C=X,1"}, {1, 2, 5, 6, 7, 8}},
      {{"SELECT=!A", "A=X,1"}, {2, 3, 4, 5, 6, 8}},
      {{"SELECT=A*!B", "A=Y,2 B=Z,3"}, {3}},
      {{"SELECT=K+A", "K=COLOR:Green A=ORDER,1"}, {1, 6}},
      {{"SELECT=!K*!A", "K=COLOR:Green A=ORDER,1"}, {2, 3, 4, 5, 7, 8}},
      {{"IND=X,1,3 CASES=COLOR:Red,Blue SELECT=A", "A=Z,3"}, {1, 2, 8}},
      // The first occurrence of a name wins.
      {{"IND=X,3", "IND=X,1"}, {3, 8}},
  };
  for (const Case& c : cases) {
    open(c.specs);
    EXPECT_EQ(da::obs_conditions_init(&d), 1) << c.specs[0];
    EXPECT_EQ(accepted(), c.accepted) << c.specs[0];
    da::data_set_close(&d);
  }
}

// With none of the three names given the arrays stay null, so obs_rejected must accept every row
// without touching them.
TEST_F(Conditions, NoConditionAllocatesNothing) {
  open({"OTHER=1"});
  EXPECT_EQ(da::obs_conditions_init(&d), 1);
  EXPECT_EQ(d.conditions.slot_count, 0);
  EXPECT_EQ(d.conditions.variable, nullptr);
  EXPECT_EQ(accepted(), kAll);
}

TEST_F(Conditions, SlotsHoldTheParsedTerms) {
  open({"IND=ORDER,2 SELECT=A+!B*C", "A=X,1,4 B=COLOR:Red,Blue C=Z"});
  ASSERT_EQ(da::obs_conditions_init(&d), 1);
  const da::OBS_CONDITIONS& c = d.conditions;
  // Slot 0 belongs to IND and slot 1 to CASES whether given or not; the terms of SELECT follow
  // from slot 2, here three of them.
  ASSERT_EQ(c.slot_count, 5);
  EXPECT_EQ(c.variable[0], da::CONDITION_ORDER);
  EXPECT_EQ(c.variable[1], da::CONDITION_ABSENT);
  // An operator is stored with the term it precedes. The first term has none and gets '*'.
  EXPECT_EQ(std::string(c.op + 2, 3), "*+*");
  // '1' marks a term with a list of strings, '0' one with numeric limits.
  EXPECT_EQ(std::string(c.kind + 2, 3), "010");
  EXPECT_EQ(std::string(c.negation + 2, 3), " ! ");
  EXPECT_EQ(c.low[2], 1);
  EXPECT_EQ(c.up[2], 4);
  // C=Z gives no limits, so both become 1.
  EXPECT_EQ(c.low[4], 1);
  EXPECT_EQ(c.up[4], 1);
  EXPECT_STREQ(c.item_list[3], "Red,Blue");
  EXPECT_STREQ(c.last_item[3], "Blue");
  // Slots hold variable numbers counted from 0, so COLOR is 3 here, while #3 in a specification
  // means Z.
  EXPECT_EQ(c.variable[3], 3);
}

TEST_F(Conditions, ParenthesesGoThroughCondeval) {
  // In the first case X is 1 or 2 in observations 1, 2 and 7, and Z = 3 drops 7. In the third, Y =
  // 2 and Z = 3 fail together only in 3, 4 and 7, and ORDER adds 2.
  const Case cases[] = {
      {{"SELECT=(A+B)*C", "A=X,1 B=X,2 C=Z,3"}, {1, 2}},
      {{"SELECT=!(A+B)", "A=X,1 B=X,2"}, {3, 4, 5, 6, 8}},
      {{"SELECT=!(A*B)+C", "A=Y,2 B=Z,3 C=ORDER,2"}, {2, 3, 4, 7}},
      {{"SELECT=((A))", "A=ORDER,4"}, {4}},
  };
  for (const Case& c : cases) {
    open(c.specs);
    condeval_reachable();
    EXPECT_EQ(da::obs_conditions_init(&d), 1) << c.specs[0];
    EXPECT_EQ(accepted(), c.accepted) << c.specs[0];
    da::data_set_close(&d);
  }
  open({"SELECT=(A+B)*C", "A=X,1 B=X,2 C=Z,3"});
  condeval_reachable();
  ASSERT_EQ(da::obs_conditions_init(&d), 1);
  // Multiplying out repeats C, so three names become four terms after the two fixed slots.
  EXPECT_EQ(d.conditions.slot_count, 6);  // A*C+B*C
}

TEST_F(Conditions, CondevalFailures) {
  struct Failure {
    const char* system_directory;
    const char* select;
    const char* message;
  };
  // The first two reach condeval and fail on the text itself. The other three have a system
  // directory that does not lead to the program, which is reported with the memory wording.
  const Failure cases[] = {
      {"Z:\\", "SELECT=(A+", "\nError in SELECT specification!"},
      {"Z:\\", "SELECT=(A)(B)", "\nError in SELECT specification!"},
      {"C:\\", "SELECT=(A)", "\nError in SELECT (not enough memory) specification!"},
      {"", "SELECT=(A)", "\nError in SELECT (not enough memory) specification!"},
      {"Z:\\NOWHERE\\", "SELECT=(A)", "\nError in SELECT (not enough memory) specification!"},
  };
  for (const Failure& c : cases) {
    open({c.select, "A=X,1 B=X,2"});
    condeval_reachable(c.system_directory);
    answer();
    EXPECT_EQ(da::obs_conditions_init(&d), -1) << c.select;
    EXPECT_STREQ(rt::message_buffer, c.message) << c.select << " " << c.system_directory;
    // One key was queued, so none left means the message waited for it.
    EXPECT_EQ(keys_left(), 0);
    da::data_set_close(&d);
  }
}

// A flat text is terms joined by single '*' or '+', each with at most one '!' before it.
// Characters such as '#' and '=' may be part of a term, but blanks, control characters and
// parentheses may not.
TEST(CondevalResult, TheTextCondevalLeavesIsChecked) {
  EXPECT_EQ(da::select_text_is_flat("A*!B+C"), 1);
  EXPECT_EQ(da::select_text_is_flat("X#1*Y=2"), 1);
  for (const char* bad : {"", "A+", "*A", "A**B", "!", "!!A", "A!B", "(A)", "A B", "A\x01"}) {
    EXPECT_EQ(da::select_text_is_flat(bad), 0) << bad;
  }
}

TEST_F(Conditions, SpecificationErrors) {
  struct Failure {
    std::vector<std::string> specs;
    std::vector<std::string> shown;  // in order, each waited for
  };
  const std::string long_term(300, 'T');
  // A term is reported as written, with its '!', and the missing term after "A*" leaves the name
  // empty, hence the two blanks. An unusable variable gives two messages, first its own and then
  // that of the specification naming it.
  const Failure cases[] = {
      {{"SELECT=A+Q", "A=X,1"}, {"Error in Q specification!"}},
      {{"SELECT=!Q"}, {"Error in !Q specification!"}},
      {{"SELECT=A", "A="}, {"Error in A specification!"}},
      {{"SELECT=A*", "A=X"}, {"Error in  specification!"}},
      {{"IND="}, {"Error in IND specification!"}},
      {{"IND=,,"}, {"Error in IND specification!"}},
      {{"IND=NOPE,1"}, {"Variable NOPE not found!", "Error in IND specification!"}},
      {{"CASES=NOPE:a"}, {"Variable NOPE not found!", "Error in CASES specification!"}},
      {{"IND=X:a,b"}, {"Variable X not a string!", "Error in IND specification!"}},
      {{"SELECT=A", "A=Y:1"}, {"Variable Y not a string!", "Error in A specification!"}},
      {{"IND=#9"}, {"Illegal var #9", "Error in IND specification!"}},
  };
  for (const Failure& c : cases) {
    open(c.specs);
    for (std::size_t i = 0; i < c.shown.size(); ++i) answer();
    EXPECT_EQ(da::obs_conditions_init(&d), -1) << c.specs[0];
    EXPECT_EQ(keys_left(), 0) << c.specs[0];
    // The buffer keeps just the last message; the earlier ones can be checked only on the screen.
    EXPECT_EQ(std::string(rt::message_buffer), "\n" + c.shown.back()) << c.specs[0];
    for (const std::string& s : c.shown) EXPECT_TRUE(screen_shows(s)) << s;
    pc::kbd_reset();
    da::data_set_close(&d);
  }
}

// A value continued with '&' over further lines: name=first& and then words
// of the given text, each line's first word ending in '&' but the last.
std::vector<std::string> continued(const std::string& name, const std::string& value) {
  // Chunks are cut every 60 characters, even within a term, and join again without a gap. An empty
  // value gives no line at all.
  std::vector<std::string> lines;
  const std::size_t width = 60;
  for (std::size_t at = 0; at < value.size(); at += width) {
    std::string chunk = value.substr(at, width);
    if (at + width < value.size()) chunk += "&";
    lines.push_back(at == 0 ? name + "=" + chunk : chunk);
  }
  return lines;
}

// Gives the longest such product that fits in length: 767 makes 1 + 2 * 383 characters, or 384
// terms. An even length comes out one character short.
std::string many_terms(std::size_t length) {
  std::string s = "A";
  while (s.size() + 2 <= length) s += "*A";
  return s;
}

TEST_F(Conditions, OverlongValuesAreRefusedByTheirSpecification) {
  struct Long {
    std::vector<std::string> specs;
    int result;
    std::string message;
  };
  std::vector<std::string> fits = continued("SELECT", many_terms(767));
  fits.push_back("A=ORDER,1,3");
  std::vector<std::string> too_long = continued("SELECT", many_terms(767) + "*B");
  too_long.push_back("A=ORDER,1,3");
  // The whole value is only 302 characters, well within what SELECT takes, so it is the single
  // term that is refused and named.
  std::vector<std::string> long_term = continued("SELECT", "A+" + std::string(300, 'T'));
  long_term.push_back("A=ORDER,1,3");
  std::vector<std::string> long_value = continued("IND", "X,1," + std::string(300, '9'));
  std::vector<std::string> long_case = continued("CASES", "COLOR:" + std::string(300, 'R'));
  const Long cases[] = {
      {fits, 1, ""},
      {too_long, -1, "\nError in SELECT specification!"},
      {long_term, -1, "\nError in " + std::string(300, 'T')},
      {long_value, -1, "\nError in IND specification!"},
      {long_case, -1, "\nError in CASES specification!"},
  };
  for (const Long& c : cases) {
    open(c.specs);
    answer();
    EXPECT_EQ(da::obs_conditions_init(&d), c.result) << c.specs[0];
    if (c.result < 0) {
      // The 300-character name does not fit the message buffer, so the expected text is cut to its
      // size less the NUL.
      EXPECT_EQ(std::string(rt::message_buffer), c.message.substr(0, sizeof rt::message_buffer - 1));
    } else {
      EXPECT_EQ(accepted(), (Obs{1, 2, 3}));
    }
    // The accepted case never uses its queued key, which would otherwise answer a message of the
    // next case.
    pc::kbd_reset();
    da::data_set_close(&d);
  }
}

TEST_F(Conditions, KelmoPlaybackEndsTheModuleWithATag) {
  struct Tagged {
    std::vector<std::string> specs;
    std::string tag;
  };
  // Only the first message that ends the module is tagged: X:a stops at the variable with 11,
  // while an unknown name gets as far as the specification error with 10. The last case never made
  // condeval reachable, hence the memory wording.
  const Tagged cases[] = {
      {{"IND=NOPE"}, tag(10, "CONDITIONS", "Error in IND specification!")},
      {{"IND=X:a"}, tag(11, "CONDITIONS", "Variable X not a string!")},
      {{"SELECT=A+Q", "A=X"}, tag(10, "CONDITIONS", "Error in Q specification!")},
      {{"SELECT=(A"}, tag(10, "CONDITIONS", "Error in SELECT (not enough memory) specification!")},
  };
  for (const Tagged& c : cases) {
    open(c.specs, {}, {{"kelmo_mode", 2}});
    // The exit happens in a child process, so d is still open here and has to be closed, and the
    // tag must be readable from outside that child.
    EXPECT_EXIT(da::obs_conditions_init(&d), ::testing::ExitedWithCode(1), "") << c.specs[0];
    EXPECT_EQ(kelmo_memory(), c.tag) << c.specs[0];
    da::data_set_close(&d);
  }
}

TEST_F(Conditions, MomfreqBuildKnowsNoNegationNorParentheses) {
  rt::ModuleSettings momfreq;
  momfreq.select_flat_only = true;
  open({"SELECT=A*B", "A=X,1 B=Z,3"}, momfreq);
  ASSERT_EQ(da::obs_conditions_init(&d), 1);
  EXPECT_EQ(accepted(), (Obs{1}));
  EXPECT_EQ(d.conditions.negation, nullptr);
  da::data_set_close(&d);

  // !A names a specification called !A.
  open({"SELECT=!A", "!A=X,1 A=X,2"}, momfreq);
  ASSERT_EQ(da::obs_conditions_init(&d), 1);
  // X = 1 comes from the specification named !A. Negating A=X,2 would have given all but
  // observation 2.
  EXPECT_EQ(accepted(), (Obs{1, 7}));
  da::data_set_close(&d);

  struct Failure {
    std::vector<std::string> specs;
    std::string term;
  };
  // Two characters beyond the 255 that this setting still accepts below, against 767 without it.
  std::vector<std::string> too_long = continued("SELECT", many_terms(255) + "*A");
  too_long.push_back("A=X,1");
  const Failure cases[] = {
      {{"SELECT=!A", "A=X,1"}, "!A"},
      {{"SELECT=(A)", "A=X,1"}, "(A)"},
      {too_long, "SELECT"},
  };
  for (const Failure& c : cases) {
    open(c.specs, momfreq);
    condeval_reachable();  // there, but never started
    answer();
    EXPECT_EQ(da::obs_conditions_init(&d), -1) << c.term;
    EXPECT_EQ(std::string(rt::message_buffer), "\nError in " + c.term + " specification!");
    pc::kbd_reset();
    da::data_set_close(&d);
  }
  std::vector<std::string> fits = continued("SELECT", many_terms(255));
  fits.push_back("A=X,1");
  open(fits, momfreq);
  EXPECT_EQ(da::obs_conditions_init(&d), 1);
  // 255 characters are 1 + 2 * 127, so 128 terms after the slots of IND and CASES.
  EXPECT_EQ(d.conditions.slot_count, 2 + 128);
  EXPECT_EQ(accepted(), (Obs{1, 7}));
}

}  // namespace
