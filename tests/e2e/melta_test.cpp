/*
 * Runs melta, and once a module by itself, as separate programs and checks what comes back: exit
 * code, error text, the saved edit field, the screen and the dumped host state. Each test makes
 * its own Scratch, and the files it writes and reads go through that object. Refusals are checked
 * by a fragment of their message, while saved fields are mostly compared character for character,
 * since blanks and line ends are part of what is tested.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/e2e/harness.h"

namespace {

using e2e::run_melta;
using e2e::Scratch;

TEST(Melta, RefusesWhatItCannotRun) {
  Scratch s;
  struct Case {
    std::vector<std::string> field;
    std::vector<std::string> args;
    const char* message;
  };
  // Each row gives the field, the options and a piece of the expected message. The second row
  // passes no --line, so its complaint is about a field in which no line names a module.
  const Case cases[] = {
      {{" NOTAMODULE x"}, {"--line", "1"}, "is not a module"},
      {{" just text"}, {}, "names a module"},
      {{" ../melta x"}, {"--line", "1"}, "is not a module"},
      {{" MKDATA T.TAB T.DSF"}, {"--line", "1"}, "is not a module"},
      {{" TRUNCDUP a b c"}, {"--bogus", "1"}, "unknown option"},
      {{" TRUNCDUP a b c"}, {"--keys", "{NOPE}"}, "unknown key"},
      {{" TRUNCDUP a b c"}, {"--clock", "yesterday"}, "--clock"},
      {{" TRUNCDUP a b c"}, {"--host", "no_such=1"}, "unknown host value"},
  };
  for (const Case& c : cases) {
    e2e::Run r = run_melta(s, c.field, c.args);
    // A refusal ends with code 2; the MOMENTL tests expect 1 where the module stops with its own
    // message.
    EXPECT_EQ(r.code, 2) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // An edit-field header whose line count is -1 is refused, the file kept.
  std::string header = "MELTA77ED 40 -1";
  // 80 characters make two records of 40: the header and one blank line.
  header.resize(80, ' ');
  s.write("BAD.ED", header);
  e2e::Run bad = e2e::run_program(s, "melta", {"run", "BAD.ED", "--keys", ""});
  EXPECT_EQ(bad.code, 2);
  EXPECT_NE(bad.err.find("its header is not \"MELTA77ED <length> <lines>\""), std::string::npos) << bad.err;
  EXPECT_EQ(s.read("BAD.ED"), header);
  e2e::Run missing = e2e::run_program(s, "melta", {"run", "NOFIELD.TXT"});
  EXPECT_EQ(missing.code, 2);
  EXPECT_NE(missing.err.find("cannot read"), std::string::npos);
}

TEST(Melta, AModuleWithoutItsImageStopsWithAnError) {
  Scratch s;
  // This changes the environment of the test process itself, so the effect outlasts this test.
  unsetenv("MELTA_IMAGE");
  e2e::Run r = e2e::run_program(s, "truncdup", {"65536"});
  EXPECT_NE(r.code, 0);
  EXPECT_NE(r.err.find("no memory image"), std::string::npos) << r.err;
  // Exactly one newline means the whole error is a single line.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
}

TEST(Melta, SavesTheFieldsOwnLinesAsTheyWereAndNewLinesWithoutTrailingBlanks) {
  Scratch s;
  // TRUNCDUP changes no line: the file comes back as it was, trailing
  // blanks and empty lines included.
  e2e::Run same = run_melta(s, {"", "A TRUNCDUP x", " text   ", "", ""}, {"--keys", "x"});
  // Five lines went in and five newlines come back, the two empty lines at the end included.
  EXPECT_EQ(same.field, "\nA TRUNCDUP x\n text   \n\n\n");
  // MOMENTL's report lines fill the text columns with blanks; they are
  // saved without them, and the room after them is not saved.
  e2e::Run report = run_melta(s, {" DATA X: 1 2", "", " MOMENTL X,END+1   "});
  EXPECT_EQ(report.code, 0) << report.err;
  EXPECT_EQ(report.field.rfind(" DATA X: 1 2\n\n MOMENTL X,END+1   \n Basic statistics: X N=2\n Variable: X\n", 0), 0u)
      << report.field;
  // The blank before the newline is character 7 of "END+1   \n", counted from 0, so the first line
  // ending in a blank is the command line, which was typed that way.
  EXPECT_EQ(report.field.find(" \n"), report.field.find("END+1   \n") + 7);
  EXPECT_EQ(report.field.back(), '\n');
  EXPECT_NE(report.field.substr(report.field.size() - 2), "\n\n");
}

TEST(Melta, KeepsTheRecordFormat) {
  Scratch s;
  std::string header = "MELTA77ED 40 3";
  header.resize(40, ' ');
  std::string l1 = " TRUNCDUP A B";
  l1.resize(40, ' ');
  std::string l2(40, ' ');
  std::string l3 = "Zlast";
  l3.resize(40, ' ');
  // The records follow one another without newlines: the header and three lines, 40 characters
  // each, 160 in all. The blank second line has to survive as a full record.
  s.write("FIELD.ED", header + l1 + l2 + l3);
  e2e::Run r = e2e::run_program(s, "melta", {"run", "FIELD.ED", "--keys", "x", "--out", "OUT.ED"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(s.read("OUT.ED"), header + l1 + l2 + l3);
}

}  // namespace

namespace {

TEST(Melta, TypeAheadKeysWaitInTheBuffer) {
  Scratch s;
  e2e::Run r = run_melta(s, {" TRUNCDUP IN.DAT"}, {"--typeahead", "{F5}"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(e2e::screen_row(r.screen, 4), "TRUNCDUP simply makes a copy of the first N bytes in the file.");
}

}  // namespace

namespace {

TEST(Melta, StateDumpShowsWhatModulesLeaveInTheHost) {
  Scratch s;
  std::filesystem::create_directories(s.path("d"));
  e2e::Run r = run_melta(s, {" TRUNCDUP A B 1"}, {"--drive", "D=" + s.path("d"), "--path", "D:\\"});
  EXPECT_EQ(e2e::state_value(r.state, "data_path"), "D:\\");
  // A data path on D: leaves C as the current drive, and the directory of D: stays at its root.
  EXPECT_EQ(e2e::state_value(r.state, "current_drive"), "C");
  EXPECT_EQ(e2e::state_value(r.state, "cwd_D"), "\\");
  EXPECT_EQ(e2e::state_value(r.state, "active_data_name"), "");
}

}  // namespace
