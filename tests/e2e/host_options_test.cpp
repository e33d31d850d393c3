// melta's command line and the field it is given: help and version, option
// forms, the choice of the command line, UTF-8 fields, batch runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace {

using e2e::field_line;
using e2e::run_melta;
using e2e::run_program;
using e2e::Scratch;
using e2e::screen_row;

TEST(HostOptions, HelpAndVersionGoToStandardOutput) {
  Scratch s;
  e2e::Run help = run_program(s, "melta", {"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.err, "");
  for (const char* part : {"usage: melta run FIELD [options]", "--kelmo-play FILE", "--session FILE", "MOMENTL",
                           "TRUNCDUP", "{S-TAB}", "{A-F8}", "{C-END}", "window_rows", "kelmo_delay", "Exit codes",
                           "3  batch run", "Capacity: a field holds up to"})
    EXPECT_NE(help.out.find(part), std::string::npos) << part;
  e2e::Run version = run_program(s, "melta", {"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out.rfind("melta ", 0), 0u) << version.out;
}

TEST(HostOptions, OptionFormsAndTheirMistakes) {
  Scratch s;
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* message;  // on stderr; empty: none expected
  };
  const Case cases[] = {
      {{"--line=1", "--keys=x"}, 0, ""},
      {{"--bogus", "1"}, 2, "unknown option --bogus"},
      {{"--bogus=1"}, 2, "unknown option --bogus"},
      {{"--line"}, 2, "option --line needs a value"},
      {{"--line", "0"}, 2, "--line wants a number from 1 to 32000, not '0'"},
      {{"--keys", "{NOPE}"}, 2, "unknown key {NOPE}"},
      {{"--host", "no_such=1"}, 2, "unknown host value no_such"},
      {{"--host", "line_width=40"}, 2, "line_width follows from the field"},
      {{"--host", "window_rows=24"}, 2, "window_rows must be 1 to 23"},
      {{"--drive", "Z=/tmp"}, 2, "Z: is melta's own program drive"},
  };
  for (const Case& c : cases) {
    e2e::Run r = run_melta(s, {" TRUNCDUP"}, c.args);
    EXPECT_EQ(r.code, c.code) << c.args[0] << r.err;
    if (*c.message) {
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
  }
}

TEST(HostOptions, OnlyAnUpperCaseModuleWordMakesALineACandidate) {
  Scratch s;
  // A prose line whose first word happens to name a module is no command.
  e2e::Run prose = run_melta(s, {" Date 1.6 was when sampling began", " TRUNCDUP"}, {"--keys", "x"});
  EXPECT_EQ(prose.code, 0) << prose.err;
  EXPECT_EQ(field_line(prose.field, 1), " Date 1.6 was when sampling began");
  EXPECT_EQ(screen_row(prose.screen, 4), "Usage: TRUNCDUP <file>,<new_file>,N");
  // Several candidates: none runs, each is listed.
  const std::vector<std::string> two = {" DATE 1.6", " text", " MOMENTL X"};
  e2e::Run several = run_melta(s, two);
  EXPECT_EQ(several.code, 2);
  EXPECT_NE(several.err.find("several lines name a module; choose one with --line N:\n  line 1: DATE\n  line 3: MOMENTL"),
            std::string::npos)
      << several.err;
  EXPECT_EQ(several.field, e2e::field_text(two));
  e2e::Run none = run_melta(s, {" just text", " date"});
  EXPECT_EQ(none.code, 2);
  EXPECT_NE(none.err.find("no line of the field names a module"), std::string::npos) << none.err;
}

TEST(HostOptions, AUtf8FieldRoundTripsThroughCp437) {
  Scratch s;
  // Umlauts and box characters in the field reach the module as CP437 and
  // come back as they were, next to what the module wrote.
  const std::string umlauts = " Ärger über Öl ╔═╗ ║ ╚═╝";
  e2e::Run r = run_melta(s, {umlauts, "", " TRUNCDUP"}, {"--keys", "x"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.field, umlauts + "\n\n TRUNCDUP\n");
  // A character without a CP437 form is refused with its place.
  e2e::Run euro = run_melta(s, {" TRUNCDUP", " 5 €"});
  EXPECT_EQ(euro.code, 2);
  EXPECT_NE(euro.err.find("FIELD.TXT, line 2, column 4: '€' (U+20AC) has no CP437 form"), std::string::npos) << euro.err;
  EXPECT_EQ(euro.field, " TRUNCDUP\n 5 €\n");
  // CR LF line ends are kept.
  s.write("CRLF.TXT", " first\r\n TRUNCDUP\r\n");
  e2e::Run crlf = run_program(s, "melta", {"run", "CRLF.TXT", "--keys", "x"});
  EXPECT_EQ(crlf.code, 0) << crlf.err;
  EXPECT_EQ(s.read("CRLF.TXT"), " first\r\n TRUNCDUP\r\n");
}

TEST(HostOptions, ABatchRunNeverSitsIdle) {
  Scratch s;
  // CHARTAB's one-minute wait for a key ends at once when no key is left:
  // the run ends with 3 well within the one-second limit.
  e2e::Run r = run_melta(s, {" CHARTAB"}, {"--keys", "", "--timeout", "1"});
  EXPECT_EQ(r.code, 3) << r.err;
  // A plain field gets room for results after its own lines.
  e2e::Run room = run_melta(s, {" TRUNCDUP"}, {"--keys", "x", "--host", "edit_line_limit=1001"});
  EXPECT_EQ(room.code, 0) << room.err;
}

}  // namespace
