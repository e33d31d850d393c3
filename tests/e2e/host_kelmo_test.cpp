// Kelmo playback and recording through melta: a kelmo file drives a module
// without keyboard keys, keys read are recorded, and the position reached
// is handed back so that the next run of the session goes on from there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace {

using e2e::run_melta;
using e2e::Scratch;
using e2e::screen_row;
using e2e::state_value;

const std::string kTable0 = "          0      16  ►   32      48  0   64  @   80  P   96  `  112  p";
const std::string kTable1 = "        128  Ç  144  É  160  á  176  ░  192  └  208  ╨  224  α  240  ≡";

// A code of the kelmo file: 1, 'T', the letter, the argument and '@'.
std::string code(char letter, const std::string& argument) { return std::string("\x01T") + letter + argument + "@"; }

TEST(HostKelmo, AKelmoFileDrivesChartabWithoutKeyboardKeys) {
  Scratch s;
  // Shown keys, a comment, skipped bytes, a reset, speed and waits, then
  // '.' ends CHARTAB at table 0 again.
  const std::string kelmo = code('D', "1") + "x" + code('M', "switch back") + "\xFC" + "\xF2" + code('s', "3") +
                            code('W', "2") + code('t', "1") + "y\xFC.";
  s.write("K.KEY", kelmo);
  e2e::Run r = run_melta(s, {" CHARTAB"}, {"--kelmo-play", "K.KEY", "--kelmo-delay", "2", "--keys", ""});
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_EQ(screen_row(r.screen, 5), kTable0);
  EXPECT_EQ(state_value(r.state, "kelmo_mode"), "2");
  EXPECT_EQ(state_value(r.state, "kelmo_file_name"), "C:\\K.KEY");
  EXPECT_EQ(state_value(r.state, "kelmo_file_position"), std::to_string(kelmo.size()));
  EXPECT_EQ(state_value(r.state, "kelmo_display_mode"), "0");  // reset by 242
  EXPECT_EQ(state_value(r.state, "kelmo_delay"), "-3");        // s set 3, t turned the waits off
  // Without the playback the same run waits for a key that is not there.
  e2e::Run keyboard = run_melta(s, {" CHARTAB"}, {"--keys", ""});
  EXPECT_EQ(keyboard.code, 3);
}

TEST(HostKelmo, KeysRecordedInOneRunArePlayedInTheNext) {
  Scratch s;
  const std::vector<std::string> session = {"--session", "S.TXT"};
  auto with = [&](std::vector<std::string> more) {
    more.insert(more.end(), session.begin(), session.end());
    return more;
  };
  e2e::Run rec = run_melta(s, {" CHARTAB"}, with({"--kelmo-record", "K.KEY", "--keys", "ab{F8}"}));
  EXPECT_EQ(rec.code, 1) << rec.err;
  EXPECT_EQ(s.read("K.KEY"), "ab\xB2");
  EXPECT_EQ(state_value(rec.state, "kelmo_mode"), "1");
  EXPECT_EQ(state_value(rec.state, "kelmo_file_position"), "3");
  // The recording goes on in the next run of the session, also after a run
  // that was ended for want of keys.
  e2e::Run ended = run_melta(s, {" CHARTAB"}, with({"--keys", "c"}));
  EXPECT_EQ(ended.code, 3) << ended.err;
  EXPECT_EQ(state_value(ended.state, "kelmo_file_position"), "4");
  e2e::Run more = run_melta(s, {" CHARTAB"}, with({"--keys", "."}));
  EXPECT_EQ(more.code, 1) << more.err;
  EXPECT_EQ(s.read("K.KEY"), "ab\xB2" "c.");
  // Played from its start, without keyboard keys: a, b and F8 end the first
  // run at table 0; the next run goes on with c and '.', at table 1.
  e2e::Run play = run_melta(s, {" CHARTAB"}, with({"--kelmo-play", "K.KEY", "--keys", ""}));
  EXPECT_EQ(play.code, 1) << play.err;
  EXPECT_EQ(screen_row(play.screen, 5), kTable0);
  EXPECT_EQ(state_value(play.state, "kelmo_file_position"), "3");
  e2e::Run rest = run_melta(s, {" CHARTAB"}, with({"--keys", ""}));
  EXPECT_EQ(rest.code, 1) << rest.err;
  EXPECT_EQ(screen_row(rest.screen, 5), kTable1);
  // At the end of the file playback ends and the keyboard is asked again.
  e2e::Run after = run_melta(s, {" CHARTAB"}, with({"--keys", "{F8}"}));
  EXPECT_EQ(after.code, 1) << after.err;
  EXPECT_EQ(state_value(after.state, "kelmo_mode"), "0");
}

TEST(HostKelmo, AModuleEndedDuringPlaybackHandsBackWhereItWas) {
  // After 'a', an unknown code waits for a keyboard key, and the batch run
  // has none: the module is ended there. The next run of the session plays
  // on after the code.
  Scratch s;
  const std::string played = "a\x01TX";
  s.write("K.KEY", played + ".");
  std::vector<std::string> args = {"--session", "S.TXT", "--kelmo-play", "K.KEY", "--keys", ""};
  e2e::Run ended = run_melta(s, {" CHARTAB"}, args);
  EXPECT_EQ(ended.code, 3) << ended.err;
  EXPECT_EQ(state_value(ended.state, "kelmo_mode"), "2");
  EXPECT_EQ(state_value(ended.state, "kelmo_file_position"), std::to_string(played.size()));
  e2e::Run rest = run_melta(s, {" CHARTAB"}, {"--session", "S.TXT", "--keys", ""});
  EXPECT_EQ(rest.code, 1) << rest.err;
  EXPECT_EQ(state_value(rest.state, "kelmo_file_position"), std::to_string(played.size() + 1));
}

TEST(HostKelmo, EveryKeyOfTheHostKeyCodeTableArrivesAsItsCode) {
  Scratch s;
  struct Key {
    const char* notation;
    int code;
  };
  const Key keys[] = {
      {"{ESC}", 128},   {"{BS}", 29},      {"{TAB}", 9},       {"{ENTER}", 13},    {"{S-TAB}", 220},
      {"{F1}", 144},    {"{F2}", 1},       {"{F3}", 180},      {"{F4}", 183},      {"{F5}", 181},
      {"{F6}", 176},    {"{F7}", 182},     {"{F9}", 18},       {"{F10}", 127},     {"{HOME}", 11},
      {"{UP}", 30},     {"{PGUP}", 2},     {"{LEFT}", 29},     {"{RIGHT}", 28},    {"{END}", 186},
      {"{DOWN}", 31},   {"{PGDN}", 6},     {"{INS}", 18},      {"{DEL}", 127},     {"{A-F3}", 177},
      {"{A-F4}", 185},  {"{A-F5}", 179},   {"{A-F6}", 26},     {"{A-F7}", 12},     {"{A-F9}", 14},
      {"{A-F10}", 23},  {"{C-END}", 5},    {"{A-F8}", 32},     {"{A-X}", 32},      {"{F11}", 32},
      {"{S-F1}", 32},   {"{C-LEFT}", 32},  {"{C-A}", 1},       {"a", 'a'},         {"{CODE 132}", 132},
      {"{F8}", 178},
  };
  std::string notation, codes;
  for (const Key& k : keys) {
    notation += k.notation;
    codes.push_back(static_cast<char>(k.code));
  }
  e2e::Run r = run_melta(s, {" CHARTAB"}, {"--kelmo-record", "K.KEY", "--keys", notation});
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_EQ(s.read("K.KEY"), codes);
}

TEST(HostKelmo, KelmoFilesThatCannotServeAreRefusedBeforeTheRun) {
  Scratch s;
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"--kelmo-play", "NONE.KEY"}, "cannot read the kelmo file C:\\NONE.KEY"},
      {{"--kelmo-record", "Z:\\K.KEY"}, "cannot record into Z:\\K.KEY"},
      {{"--kelmo-play", "Q:\\K.KEY"}, "not a DOS name on a mapped drive"},
      {{"--kelmo-play", "A.KEY", "--kelmo-record", "B.KEY"}, "exclude each other"},
      {{"--kelmo-delay", "21"}, "--kelmo-delay wants a number from 0 to 20"},
  };
  for (const Case& c : cases) {
    e2e::Run r = run_melta(s, {" CHARTAB"}, c.args);
    EXPECT_EQ(r.code, 2) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

}  // namespace
