// SEARCH under a low limit of open files: with SUBDIRS it finds every file
// of a tree of 130 folders, and where the limit is too low to read a
// folder it says so; it never passes files over in silence.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/tests/descriptor_limit.h"
#include "tests/e2e/harness.h"

namespace {

using e2e::Scratch;

constexpr int kRows = 13, kFolders = 10, kFiles = 4;  // 520 hits in 130 folders

// C:\D holds 13 folders of 10 folders, each with 4 files of one hit.
void tree_write(const Scratch& s) {
  for (int i = 0; i < kRows; ++i)
    for (int j = 0; j < kFolders; ++j) {
      const std::string dir = "D/R" + std::to_string(i) + "/F" + std::to_string(j);
      std::filesystem::create_directories(s.path(dir));
      for (int k = 0; k < kFiles; ++k)
        s.write(dir + "/T" + std::to_string(k) + ".TXT", "x\nneedle " + std::to_string(i * 100 + j * 10 + k) + "\n");
    }
}

// The hits of a SEARCH SUBDIRS over C:\D\ under the limit, in HITS.LST.
e2e::Run search_under(const Scratch& s, rlim_t limit) {
  s.write("HITS.LST", "");
  const DescriptorLimit low(limit);  // melta and its module start under it
  return e2e::run_melta(s, {" SEARCH needle", " SEARCH=SUBDIRS RUN=1 OUTFILE=C:\\HITS.LST"}, {"--path", "C:\\D\\"});
}

int lines(const std::string& text) {
  int n = 0;
  for (char ch : text) n += ch == '\n';
  return n;
}

bool screen_has(const std::string& dump, const std::string& text) {
  for (int r = 1; r <= 25; ++r)
    if (e2e::screen_row(dump, r).find(text) != std::string::npos) return true;
  return false;
}

TEST(SearchLimits, EveryFileIsFoundUnderALimitOf64) {
  Scratch s;
  tree_write(s);
  const e2e::Run r = search_under(s, 64);
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_EQ(lines(s.read("HITS.LST")), kRows * kFolders * kFiles);
  EXPECT_FALSE(screen_has(r.screen, "Press any key!")) << r.screen;
}

TEST(SearchLimits, AtAnyLimitEveryFileIsFoundOrTheFailureIsShown) {
#ifdef __SANITIZE_ADDRESS__
  // The sanitizers look at memory through a pipe of their own: with no
  // descriptor left they take sound objects for broken ones and end the
  // program.
  GTEST_SKIP() << "the sanitizers need descriptors of their own";
#endif
  Scratch s;
  tree_write(s);
  bool folder_told = false;
  for (rlim_t limit = 24; limit >= 6; --limit) {
    const e2e::Run r = search_under(s, limit);
    const int hits = lines(s.read("HITS.LST"));
    if (r.code == 1) {
      EXPECT_EQ(hits, kRows * kFolders * kFiles) << "limit " << limit;
      continue;
    }
    // Stopped at an error that waits for a key (none is given), or, lower
    // still, the module could not start at all and melta says so.
    if (r.code == 3) EXPECT_TRUE(screen_has(r.screen, "Press any key!")) << "limit " << limit << "\n" << r.screen;
    else EXPECT_FALSE(r.err.empty()) << "limit " << limit << " code " << r.code;
    // The message is on the screen, or, where melta had no descriptor left
    // for the screen file, in the rows melta repeats on its error output.
    const char* told = "Could not read directory C:\\D\\";
    folder_told = folder_told || screen_has(r.screen, told) || r.err.find(told) != std::string::npos;
  }
  // Between a limit too low for the output file and one that is enough,
  // reading the folders themselves runs out of descriptors.
  EXPECT_TRUE(folder_told);
}

}  // namespace
