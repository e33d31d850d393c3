// CHPATH end to end: the data path's drive and directory first, then the
// argument from there; a change ends with code 1, the help and every error
// with -1 (exit code 255).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace {

using e2e::field_line;
using e2e::run_melta;
using e2e::Scratch;
using e2e::screen_row;

constexpr int kChanged = 1;
constexpr int kFailed = 255;

// Drive C with C:\E\D, C:\E\Q and C:\E\S\WORK; drive D with D:\S\INDEX and
// D:\DATA\DATA2.
void make_drives(const Scratch& s) {
  for (const char* dir : {"c/E/D", "c/E/Q", "c/E/S/WORK", "d/S/INDEX", "d/DATA/DATA2"})
    std::filesystem::create_directories(s.path(dir));
}

std::vector<std::string> drive_args(const Scratch& s, const std::string& data_path) {
  return {"--drive", "C=" + s.path("c"), "--drive", "D=" + s.path("d"), "--path", data_path};
}

TEST(Chpath, ArgumentsFromTheDataPath) {
  struct Case {
    std::string data_path, argument;
    int code;
    std::string message;  // screen row 3, below the command; none: the field's line 2
  };
  const std::string long_way = "..\\..\\E\\D\\..\\..\\E\\D\\..\\..\\E\\D\\..\\..\\E\\D\\..\\..\\E\\D\\..\\..\\E\\Q";
  const Case cases[] = {
      {"C:\\E\\D\\", "..", kChanged, ""},
      {"C:\\E\\D\\", "D:\\S\\INDEX\\", kChanged, ""},
      {"C:\\E\\D\\", "..\\S\\WORK", kChanged, ""},
      {"C:\\E\\D\\", "\\E\\Q", kChanged, ""},
      {"C:\\E\\D\\", "d:s", kChanged, ""},  // lower case, relative to D's directory
      {"C:\\E\\D\\", "D:", kChanged, ""},
      {"D:\\", "s\\index\\", kChanged, ""},
      {"D:\\S\\", "\\", kChanged, ""},
      // C:Q is relative to drive C's directory, which is the data path's.
      {"C:\\E\\", "C:Q", kChanged, ""},
      {"C:\\E\\D\\", "C:Q", kFailed, "Can't change to directory C:Q!"},
      // A relative name is taken from the data path's directory.
      {"C:\\E\\D\\", "S", kFailed, "Can't change to directory S!"},
      {"D:\\", "S", kChanged, ""},
      // Upper-cased, and the final '\' cut, before it is tried.
      {"C:\\E\\D\\", "nosuch\\", kFailed, "Can't change to directory NOSUCH!"},
      {"C:\\E\\D\\", "X:\\A", kFailed, "Can't change to drive X:!"},
      // The data path itself must lead somewhere.
      {"C:\\GONE\\", "..", kFailed, "Can't change to directory C:\\GONE!"},
      {"X:\\E\\", "..", kFailed, "Can't change to drive X:!"},
      // A path text longer than 63 characters that leads to a directory.
      {"C:\\E\\D\\", long_way, kChanged, ""},
  };
  for (const Case& c : cases) {
    Scratch s;
    make_drives(s);
    std::vector<std::string> args = drive_args(s, c.data_path);
    args.insert(args.end(), {"--keys", "x"});
    e2e::Run r = run_melta(s, {" CHPATH " + c.argument}, args);
    EXPECT_EQ(r.code, c.code) << c.data_path << " " << c.argument << r.err;
    EXPECT_EQ(screen_row(r.screen, 3), c.message.empty() ? "    2" : c.message) << c.data_path << " " << c.argument;
    if (!c.message.empty()) {
      EXPECT_EQ(screen_row(r.screen, 4), "Press any key!");
    }
    EXPECT_EQ(r.field, " CHPATH " + c.argument + "\n");
  }
}

TEST(Chpath, ChangesTheDataPathAndTheCurrentDirectory) {
  struct Case {
    std::string data_path, argument, new_path, drive, cwd;  // cwd of the new drive
  };
  const Case cases[] = {
      {"C:\\E\\D\\", "..", "C:\\E\\", "C", "\\E"},
      {"C:\\E\\D\\", "..\\S\\WORK", "C:\\E\\S\\WORK\\", "C", "\\E\\S\\WORK"},
      {"C:\\E\\D\\", "D:\\S\\INDEX\\", "D:\\S\\INDEX\\", "D", "\\S\\INDEX"},
      {"D:\\S\\", "\\", "D:\\", "D", "\\"},
  };
  for (const Case& c : cases) {
    Scratch s;
    make_drives(s);
    e2e::Run r = run_melta(s, {" CHPATH " + c.argument}, drive_args(s, c.data_path));
    EXPECT_EQ(r.code, kChanged) << c.argument << r.err;
    EXPECT_EQ(e2e::state_value(r.state, "data_path"), c.new_path) << c.argument;
    EXPECT_EQ(e2e::state_value(r.state, "current_drive"), c.drive) << c.argument;
    EXPECT_EQ(e2e::state_value(r.state, "cwd_" + c.drive), c.cwd) << c.argument;
  }
}

TEST(Chpath, WithoutAnArgumentTheSystemParameterEdisk) {
  struct Case {
    std::string params;
    int code;
    std::string message;
  };
  const Case cases[] = {
      {"edisk=d:\\s\\index\n", kChanged, ""},
      {"edisk=D:\n", kChanged, ""},
      {"alarm=10:00:00\nedisk=C:\\E\\Q", kChanged, ""},  // the value runs to the end of the text
      {"myedisk=C:\\E\\D\nedisk=C:\\NONE\n", kChanged, ""},  // found inside a longer name first
      {"edisk=C:\\NONE\n", kFailed, "Can't change to directory C:\\NONE!"},
      {"edisk=\\DATA\n", kFailed, "Can't change to drive \\:!"},
      {"alarm=10:00:00\n", kFailed, "System parameter edisk not found!"},
  };
  for (const Case& c : cases) {
    Scratch s;
    make_drives(s);
    s.write("PARAMS.TXT", c.params);
    std::vector<std::string> args = drive_args(s, "C:\\E\\D\\");
    args.insert(args.end(), {"--params", s.path("PARAMS.TXT"), "--keys", "x"});
    e2e::Run r = run_melta(s, {" CHPATH"}, args);
    EXPECT_EQ(r.code, c.code) << c.params << r.err;
    EXPECT_EQ(screen_row(r.screen, 3), c.message.empty() ? "    2" : c.message) << c.params;
  }
}

TEST(Chpath, ErrorsWaitForOneKey) {
  Scratch s;
  make_drives(s);
  e2e::Run r = run_melta(s, {" CHPATH NOSUCH"}, drive_args(s, "C:\\E\\D\\"));
  EXPECT_EQ(r.code, 3);  // no key left for the wait
  EXPECT_EQ(screen_row(r.screen, 3), "Can't change to directory NOSUCH!");
}

TEST(Chpath, QuestionMarkPagesTheHelpAndChangesNothing) {
  Scratch s;
  make_drives(s);
  // '+' at both prompts loads both pages below the command.
  std::vector<std::string> args = drive_args(s, "C:\\NONE\\");
  args.insert(args.end(), {"--keys", "++"});
  e2e::Run r = run_melta(s, {" CHPATH ? / help"}, args);
  EXPECT_EQ(r.code, kFailed) << r.err;
  EXPECT_EQ(field_line(r.field, 1), " CHPATH ? / help");
  EXPECT_EQ(field_line(r.field, 2), " CHPATH <path>");
  EXPECT_EQ(field_line(r.field, 7), " in the current Melta datapath. For example: >COPY INDEX.EDT A:");
  const std::vector<std::string> page2 = {
      "",
      " CHPATH accepts all kind of paths. Few examples: (assume that the current",
      " datapath is first C:\\E\\D\\ )",
      " Given command:       New path:",
      " CHPATH ..            C:\\E\\",
      " CHPATH D:\\S\\INDEX    D:\\S\\INDEX\\",
      " CHPATH ..            D:\\S\\",
      " CHPATH C:Q           C:\\E\\Q\\",
      " CHPATH ..\\S\\WORK     C:\\E\\S\\WORK\\",
      " CHPATH D:            D:\\S\\",
      " CHPATH \\DATA\\DATA2   D:\\DATA\\DATA2\\",
      " CHPATH \\             D:\\",
      " CHPATH S             D:\\S\\",
      " CHPATH INDEX         D:\\S\\INDEX\\",
      " CHPATH without a pathname changes to the default datapath which is",
      " given by the system parameter edisk in MELTA.APU.",
  };
  for (std::size_t i = 0; i < page2.size(); ++i) EXPECT_EQ(field_line(r.field, 8 + static_cast<int>(i)), page2[i]) << i;
  EXPECT_EQ(field_line(r.field, 8 + static_cast<int>(page2.size())), "");
  // The second page on the screen below the command, with its prompt;
  // ENTER there ends the module with code 0.
  args.back() = "{SPACE}{ENTER}";
  r = run_melta(s, {" CHPATH ?"}, args);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(screen_row(r.screen, 2), "    1   CHPATH ?");
  EXPECT_EQ(screen_row(r.screen, 4), "CHPATH accepts all kind of paths. Few examples: (assume that the current");
  EXPECT_EQ(screen_row(r.screen, 18), "given by the system parameter edisk in MELTA.APU.");
  EXPECT_EQ(screen_row(r.screen, 19), "Load lines by '+'  |  Interrupt by ENTER!");
  EXPECT_EQ(r.field, " CHPATH ?\n");
}

TEST(Chpath, RefusesToRunWithoutTheHost) {
  Scratch s;
  for (const char* module : {"chpath", "chartab", "calendar"}) {
    e2e::Run r = e2e::run_program(s, module, {});
    EXPECT_EQ(r.code, 0) << module;
    EXPECT_EQ(r.out, "Use this program as a MELTA 77K module only!\n") << module;
  }
}

}  // namespace
