// What a module may never do to the user's files and to the programs: write
// on the program drive, write through a hard link, leave part of a file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "data/testsupport/data_file_writer.h"
#include "tests/e2e/harness.h"

namespace {

namespace fs = std::filesystem;
using e2e::run_melta;
using e2e::Scratch;
using e2e::screen_row;

using Files = std::map<std::string, std::size_t>;

// Every file below a scratch folder with a hash of its bytes (names relative
// to the folder).
Files snapshot(const Scratch& s, const std::string& folder) {
  Files out;
  for (const auto& e : fs::recursive_directory_iterator(s.path(folder))) {
    const std::string name = fs::relative(e.path(), s.path(folder)).string();
    out[name] = e.is_regular_file() ? std::hash<std::string>()(s.read(folder + "/" + name)) : 0;
  }
  return out;
}

// True when some screen row holds the text.
bool on_screen(const std::string& screen, const std::string& text) {
  for (int r = 1; r <= 25; ++r)
    if (screen_row(screen, r).find(text) != std::string::npos) return true;
  return false;
}

// A private copy of melta and the programs it starts, in <scratch>/bin, so
// that a write that should have been refused damages nothing of the build.
std::string private_bin(const Scratch& s) {
  fs::create_directories(s.path("bin"));
  for (const char* p : {"melta", "condeval", "truncdup", "retext", "date", "search", "momentl"})
    fs::copy_file(std::string(MELTA_BIN_DIR) + "/" + p, s.path("bin/") + p);
  return s.path("bin");
}

// A data file of dates for DATE: day, month and year in, the date text out.
std::string date_file() {
  using V = da_test::FileVariable;
  return da_test::data_file_bytes(da_test::spec_from_rows(
      {V("DAY", "8D- "), V("MONTH", "2M- "), V("YEAR", "4Y- "), V("DATE", "Sd- ", 8)}, {{"24", "12", "94", "old"}}));
}

const std::vector<std::string> kConversions = {" CONVERSIONS", " R a b", " END"};

TEST(Safety, TheProgramDriveRefusesEveryWriteWithTheModulesMessage) {
  Scratch s;
  const std::string bin = private_bin(s);
  s.write("bin/D.DSF", date_file());
  s.write("EVIL.TXT", "#!/bin/sh\necho evil\n");
  const Files before = snapshot(s, "bin");
  struct Case {
    std::vector<std::string> field;
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{" TRUNCDUP EVIL.TXT,Z:\\CONDEVAL,200"}, {}, "Cannot open output file Z:\\CONDEVAL"},
      {{" TRUNCDUP EVIL.TXT,Z:\\NEW.EXE,200"}, {}, "Cannot open output file Z:\\NEW.EXE"},
      {{" RETEXT EVIL.TXT,Z:\\CONDEVAL", kConversions[0], kConversions[1], kConversions[2]}, {},
       "Cannot open text file Z:\\CONDEVAL!"},
      {{" RETEXT EVIL.TXT,Z:\\NEW.TXT", kConversions[0], kConversions[1], kConversions[2]}, {},
       "Cannot open text file Z:\\NEW.TXT!"},
      {{" DATE Z:\\D"}, {"--clock", "2001-06-15 10:20:30"}, "Cannot open Melta data file Z:\\D.DSF!"},
      {{" SEARCH echo OUTFILE=Z:\\OUT.TXT"}, {}, "Could not open output file Z:\\OUT.TXT!"},
      {{" MOMENTL P", "", " DATA P: 1 2 3"}, {"--results", "Z:\\RES.TXT"}, "Cannot open output file/device Z:\\RES.TXT"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--keys", "xxx"});
    e2e::Run r = e2e::run_melta_from(bin, s, c.field, args);
    EXPECT_TRUE(on_screen(r.screen, c.message)) << c.field[0] << "\n" << r.screen << r.err;
    EXPECT_EQ(snapshot(s, "bin"), before) << c.field[0];
  }
  // The user's drive and T: stay writable.
  fs::create_directories(s.path("T"));
  for (const char* to : {"T:\\X", "C:\\Y"}) {
    e2e::Run copy = e2e::run_melta_from(bin, s, {std::string(" TRUNCDUP EVIL.TXT,") + to + ",4"},
                                        {"--drive", "T=" + s.path("T")});
    EXPECT_EQ(copy.code, 0) << copy.err;
  }
  EXPECT_EQ(s.read("T/X"), "#!/b");
  EXPECT_EQ(s.read("Y"), "#!/b");
}

TEST(Safety, ConditionsWithParenthesesStillStartCondeval) {
  Scratch s;
  // X is 2 and 4 in the observations that (A+B)*C keeps.
  const std::vector<std::string> field = {" MOMENTL T / SELECT=(A+B)*C A=X,1,2 B=X,4,5 C=X,2,4", "", " DATA T",
                                          " NAME X", " Ann 1", " Bob 2", " Cy 3", " Di 4", " Ed 5"};
  for (const bool own_copy : {false, true}) {
    const std::string bin = own_copy ? private_bin(s) : std::string(MELTA_BIN_DIR);
    std::remove(s.path("R.TXT").c_str());
    e2e::Run r = e2e::run_melta_from(bin, s, field, {"--line", "1", "--results", "R.TXT"});
    EXPECT_EQ(r.code, 0) << r.err << r.screen;
    const std::string results = s.read("R.TXT");
    EXPECT_EQ(results.substr(0, results.find('\n')), "Basic statistics: T N=2") << r.screen;
  }
}

ino_t inode(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST(Safety, AHardLinkedOutsideFileIsNeverChanged) {
  Scratch s;
  fs::create_directories(s.path("drive"));
  fs::create_directories(s.path("outside"));
  s.write("drive/IN.TXT", "abc abc abc\n");
  s.write("outside/text", "outside text\n");
  s.write("outside/data", date_file());
  ASSERT_EQ(link(s.path("outside/text").c_str(), s.path("drive/LINK.TXT").c_str()), 0);
  ASSERT_EQ(link(s.path("outside/text").c_str(), s.path("drive/LINK2.TXT").c_str()), 0);
  ASSERT_EQ(link(s.path("outside/data").c_str(), s.path("drive/LINK.DSF").c_str()), 0);
  const Files outside = snapshot(s, "outside");
  const std::vector<std::string> drive = {"--drive", "C=" + s.path("drive"), "--keys", "xx"};
  // Written from the start, the drive's name gets a new file.
  e2e::Run copy = run_melta(s, {" TRUNCDUP IN.TXT,LINK.TXT,3"}, drive);
  EXPECT_EQ(copy.code, 0) << copy.err;
  EXPECT_EQ(s.read("drive/LINK.TXT"), "abc");
  // RETEXT replaces only a file it could update: this one it refuses.
  e2e::Run convert = run_melta(s, {" RETEXT IN.TXT,LINK2.TXT", kConversions[0], kConversions[1], kConversions[2]}, drive);
  EXPECT_TRUE(on_screen(convert.screen, "Cannot open text file C:\\LINK2.TXT!")) << convert.screen;
  // DATE writes into a data file in place: refused as on a read-only file.
  e2e::Run date = run_melta(s, {" DATE LINK"}, drive);
  EXPECT_TRUE(on_screen(date.screen, "Cannot open Melta data file C:\\LINK.DSF!")) << date.screen;
  EXPECT_EQ(snapshot(s, "outside"), outside);
  // With one name, DATE writes into the same file.
  s.write("drive/ONE.DSF", date_file());
  const ino_t before = inode(s.path("drive/ONE.DSF"));
  e2e::Run one = run_melta(s, {" DATE ONE"}, {"--drive", "C=" + s.path("drive"), "--clock", "2001-06-15 10:20:30"});
  EXPECT_EQ(one.code, 1) << one.err << one.screen;
  EXPECT_NE(s.read("drive/ONE.DSF"), date_file());
  EXPECT_EQ(inode(s.path("drive/ONE.DSF")), before);
}

TEST(Safety, AKilledModuleLeavesNoPartialFile) {
  for (const bool existing : {false, true}) {
    Scratch s;
    fs::create_directories(s.path("D"));
    fs::create_directories(s.path("T"));
    s.write("D/A.TXT", "one\nfind abc here\n");
    if (existing) s.write("D/OUT.TXT", "old");
    // SEARCH writes OUT.TXT and T:\SRCH.OUT and stops at the first hit for a
    // key; there is none, so melta ends it while both are open.
    e2e::Run r = run_melta(s, {" SEARCH abc", " OUTFILE=OUT.TXT"}, {"--path", "C:\\D\\", "--drive", "T=" + s.path("T")});
    EXPECT_EQ(r.code, 3) << r.err;
    EXPECT_EQ(screen_row(r.screen, 3), "In text file C:\\D\\A.TXT at line 2:");
    EXPECT_EQ(snapshot(s, "T"), Files{});
    const Files want = existing ? Files{{"A.TXT", std::hash<std::string>()("one\nfind abc here\n")},
                                        {"OUT.TXT", std::hash<std::string>()("old")}}
                                : Files{{"A.TXT", std::hash<std::string>()("one\nfind abc here\n")}};
    EXPECT_EQ(snapshot(s, "D"), want);
  }
}

TEST(Safety, ASearchOfSubdirectoriesEntersNoLinkedFolder) {
  Scratch s;
  fs::create_directories(s.path("D/SUB"));
  s.write("D/A.TXT", "abc\n");
  s.write("D/SUB/X.TXT", "abc\n");
  fs::create_directory_symlink(".", s.path("D/LOOP"));
  fs::create_directory_symlink(".", s.path("D/SUB/SELF"));
  fs::create_directory_symlink("..", s.path("D/SUB/BACK"));
  fs::create_symlink("../A.TXT", s.path("D/SUB/LINKED.TXT"));  // a linked file is a file
  e2e::Run r = run_melta(s, {" SEARCH abc", "", "", "", "", " SEARCH=SUBDIRS FILES=*.TXT RUN=1"},
                         {"--path", "C:\\D\\"});
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_EQ(e2e::field_line(r.field, 2), "*SHOW C:\\D\\SUB\\LINKED.TXT,1 / abc");
  EXPECT_EQ(e2e::field_line(r.field, 3), "*SHOW C:\\D\\SUB\\X.TXT,1 / abc");
  EXPECT_EQ(e2e::field_line(r.field, 4), "*SHOW C:\\D\\A.TXT,1 / abc");
  EXPECT_EQ(e2e::field_line(r.field, 5), "");
  EXPECT_EQ(screen_row(r.screen, 3), " 3 occurences found (3 files scanned, 3 lines read).");
}

TEST(Safety, AFailedWriteLosesNothing) {
  Scratch s;
  s.write("IN.DAT", std::string(3000000, 'x'));
  s.write("OUT.DAT", "old");
  // No file may grow beyond 2 MiB (room for melta's 1 MiB memory image), for
  // melta and its module too.
  struct rlimit old_limit {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  struct rlimit small = old_limit;
  small.rlim_cur = 2 << 20;
  signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  e2e::Run r = run_melta(s, {" TRUNCDUP IN.DAT,OUT.DAT,2500000"}, {"--keys", "x"});
  e2e::Run fresh = run_melta(s, {" TRUNCDUP IN.DAT,NEW.DAT,2500000"}, {"--keys", "x"});
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old_limit), 0);
  signal(SIGXFSZ, SIG_DFL);
  EXPECT_EQ(screen_row(r.screen, 3), "Write error on OUT.DAT!") << r.screen << r.err;
  EXPECT_EQ(screen_row(fresh.screen, 3), "Write error on NEW.DAT!") << fresh.screen;
  EXPECT_EQ(s.read("OUT.DAT"), "old");
  EXPECT_FALSE(s.exists("NEW.DAT"));
  const std::set<std::string> known = {"FIELD.TXT", "IN.DAT", "OUT.DAT", ".screen", ".state", ".stderr", ".stdout"};
  for (const auto& e : fs::directory_iterator(s.dir)) EXPECT_TRUE(known.count(e.path().filename().string())) << e.path();
}

}  // namespace
