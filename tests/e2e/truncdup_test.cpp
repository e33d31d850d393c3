/*
 * Runs TRUNCDUP under the MELTA host and checks the exit code, the screen and the files it leaves.
 * Each test starts from a fresh Scratch directory, fills it, runs command lines and reads the
 * files back. A run that ends in a message gets its key from --keys, except where the test wants
 * the wait itself to fail. One test starts the program without the host.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/e2e/harness.h"

namespace {

using e2e::run_melta;
using e2e::Scratch;
using e2e::screen_row;

std::string bytes(std::size_t n) {
  std::string s;
  // The values run 3, 10, 17 and so on, and repeat only after 256 bytes, so a shifted copy shows.
  // A byte depends on its index alone, which makes bytes(100) the first 100 bytes of bytes(1000).
  for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char>((i * 7 + 3) % 256));
  return s;
}

TEST(Truncdup, CopiesTheFirstNBytes) {
  Scratch s;
  s.write("IN.DAT", bytes(1000));
  e2e::Run r = run_melta(s, {" TRUNCDUP IN.DAT,OUT.DAT,100"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(s.read("OUT.DAT"), bytes(100));
  EXPECT_EQ(s.read("IN.DAT"), bytes(1000));
  EXPECT_EQ(r.field, " TRUNCDUP IN.DAT,OUT.DAT,100\n");
}

TEST(Truncdup, CountsAndTheEndOfTheInput) {
  struct Case {
    std::string n;
    std::size_t expected;
  };
  // 70000 does not fit in 16 bits, 999999 goes past the 100000 bytes of input, and 12x counts as
  // its leading digits.
  const Case cases[] = {{"0", 0}, {"-5", 0}, {"abc", 0}, {"70000", 70000}, {"999999", 100000}, {"12x", 12}};
  for (const Case& c : cases) {
    Scratch s;
    s.write("in.dat", bytes(100000));
    // These 25 characters are longer than the copies for 0 and 12, so a new file that was
    // overwritten but not cut would fail.
    s.write("OUT.DAT", "old contents that must go");
    e2e::Run r = run_melta(s, {" TRUNCDUP in.dat OUT.DAT " + c.n});
    EXPECT_EQ(r.code, 0) << c.n << r.err;
    EXPECT_EQ(s.read("OUT.DAT"), bytes(c.expected)) << "N = " << c.n;
  }
}

TEST(Truncdup, TooFewWordsShowsTheUsageAndWaitsForOneKey) {
  Scratch s;
  e2e::Run r = run_melta(s, {" first line", " TRUNCDUP IN.DAT,OUT.DAT"}, {"--keys", "{F1}"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(screen_row(r.screen, 3), "    2   TRUNCDUP IN.DAT,OUT.DAT");
  EXPECT_EQ(screen_row(r.screen, 4), "Usage: TRUNCDUP <file>,<new_file>,N");
  EXPECT_EQ(screen_row(r.screen, 5), "TRUNCDUP simply makes a copy of the first N bytes in the file.");
  EXPECT_EQ(screen_row(r.screen, 6), "Press any key!");
  // The usage line has 35 characters, and the shadow row is expected to hold one '4' for each.
  EXPECT_EQ(e2e::shadow_row(r.screen, 4), std::string(35, '4'));
  EXPECT_FALSE(s.exists("OUT.DAT"));
  // Without a key the host ends the waiting module.
  e2e::Run none = run_melta(s, {" TRUNCDUP IN.DAT,OUT.DAT"});
  EXPECT_EQ(none.code, 3);
  EXPECT_NE(none.err.find("waits for a key"), std::string::npos);
}

TEST(Truncdup, RefusesToRunWithoutTheHost) {
  Scratch s;
  e2e::Run r = e2e::run_program(s, "truncdup", {});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "This program can be used as a MELTA 77K module only.\n");
}

TEST(Truncdup, MissingInputLeavesTheNewFileAlone) {
  Scratch s;
  s.write("OUT.DAT", "keep me");
  e2e::Run r = run_melta(s, {" TRUNCDUP NOSUCH.DAT,OUT.DAT,10"}, {"--keys", "x"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(screen_row(r.screen, 3), "Cannot open file NOSUCH.DAT");
  EXPECT_EQ(screen_row(r.screen, 4), "Press any key!");
  EXPECT_EQ(s.read("OUT.DAT"), "keep me");
}

TEST(Truncdup, NeverCopiesAFileOntoItself) {
  Scratch s;
  s.write("IN.DAT", bytes(500));
  e2e::Run r = run_melta(s, {" TRUNCDUP IN.DAT,.\\in.dat,10"}, {"--keys", "x"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(screen_row(r.screen, 3), "Cannot copy IN.DAT onto itself!");
  EXPECT_EQ(s.read("IN.DAT"), bytes(500));
}

TEST(Truncdup, ReadOnlyNewFileIsAnOpenFailure) {
  Scratch s;
  s.write("IN.DAT", bytes(50));
  s.write("RO.DAT", "protected");
  chmod(s.path("RO.DAT").c_str(), 0444);
  e2e::Run r = run_melta(s, {" TRUNCDUP IN.DAT,RO.DAT,10"}, {"--keys", "x"});
  EXPECT_EQ(screen_row(r.screen, 3), "Cannot open output file RO.DAT");
  EXPECT_EQ(s.read("RO.DAT"), "protected");
}

TEST(Truncdup, NamesAreTakenInTheCurrentDirectoryAndStayOnTheDrive) {
  Scratch s;
  std::filesystem::create_directories(s.path("drive/SUB"));
  s.write("drive/IN.DAT", bytes(40));
  // The data path is not put in front of the names; '..' stops at the root.
  e2e::Run r = run_melta(s, {" TRUNCDUP IN.DAT ..\\..\\OUT.DAT 10"},
                         {"--drive", "C=" + s.path("drive"), "--path", "C:\\SUB\\"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(s.read("drive/OUT.DAT"), bytes(10));
  // The scratch root lies one level above the drive and SUB one below it; a copy in either place
  // would mean the name was resolved wrongly.
  EXPECT_FALSE(s.exists("OUT.DAT"));
  EXPECT_FALSE(s.exists("drive/SUB/OUT.DAT"));
}

}  // namespace
