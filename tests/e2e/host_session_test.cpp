// A session: the host's state carried from one run to the next by
// --session FILE, as it outlasts a module within one session of the host.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace {

using e2e::field_line;
using e2e::run_melta;
using e2e::Scratch;
using e2e::state_value;

TEST(HostSession, ChpathInOneRunTheNextModuleInTheNextSeesItsPathAndDirectory) {
  Scratch s;
  std::filesystem::create_directories(s.path("d/S"));
  s.write("d/S/NOTE.TXT", "a note\n");
  s.write("d/S/FROM.TXT", "abcdef");
  const std::vector<std::string> args = {"--drive", "D=" + s.path("d"), "--session", "S.TXT"};
  e2e::Run chpath = run_melta(s, {" CHPATH D:\\S"}, args);
  EXPECT_EQ(chpath.code, 1) << chpath.err;
  EXPECT_EQ(state_value(s.read("S.TXT"), "data_path"), "D:\\S\\");
  EXPECT_EQ(state_value(s.read("S.TXT"), "current_drive"), "D");
  // The data path: INDEX without a file specification lists it.
  e2e::Run index = run_melta(s, {" INDEX / FORMAT=BARE"}, args);
  EXPECT_EQ(index.code, 1) << index.err;
  EXPECT_EQ(field_line(index.field, 2), " CHPATH D:\\S");
  EXPECT_EQ(field_line(index.field, 5), " SHOW FROM.TXT");
  EXPECT_EQ(field_line(index.field, 6), " SHOW NOTE.TXT");
  // The current drive and directory: TRUNCDUP takes its names there.
  e2e::Run copy = run_melta(s, {" TRUNCDUP FROM.TXT TO.TXT 3"}, args);
  EXPECT_EQ(copy.code, 0) << copy.err;
  EXPECT_EQ(s.read("d/S/TO.TXT"), "abc");
  EXPECT_EQ(state_value(copy.state, "cwd_D"), "\\S");
  // An option given wins over the session.
  std::vector<std::string> path = args;
  path.insert(path.end(), {"--path", "C:\\", "--data", "X.DSF"});
  e2e::Run given = run_melta(s, {" TRUNCDUP FROM.TXT TO2.TXT 1"}, path);
  EXPECT_EQ(state_value(given.state, "data_path"), "C:\\");
  EXPECT_EQ(state_value(given.state, "active_data_name"), "X.DSF");
  EXPECT_EQ(state_value(s.read("S.TXT"), "active_data_name"), "X.DSF");
}

TEST(HostSession, ASessionFileThatDoesNotReadIsRefused) {
  Scratch s;
  s.write("S.TXT", "data_path=C:\\\nthis line has no value\n");
  e2e::Run r = run_melta(s, {" TRUNCDUP A B 1"}, {"--session", "S.TXT"});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("S.TXT line 2 is not name=value"), std::string::npos) << r.err;
  EXPECT_EQ(s.read("S.TXT"), "data_path=C:\\\nthis line has no value\n");
  // A directory of the session that is gone: the drive's root, with a word.
  s.write("S.TXT", "cwd_C=\\GONE\ncurrent_drive=C\n");
  e2e::Run gone = run_melta(s, {" TRUNCDUP A B 1"}, {"--session", "S.TXT", "--keys", "x"});
  EXPECT_EQ(gone.code, 0) << gone.err;
  EXPECT_NE(gone.err.find("C:\\GONE of the session is gone"), std::string::npos) << gone.err;
  EXPECT_EQ(state_value(gone.state, "cwd_C"), "\\");
}

}  // namespace
