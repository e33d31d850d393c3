// Names whose DOS paths would be longer than 63 characters: the DOS layer
// refuses them, and melta tells how many and names the first, on its error
// output in a batch run and in its summary interactively; each name is
// counted once, and a run without such names tells nothing of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/harness.h"
#include "tests/e2e/tty.h"

namespace {

using e2e::Scratch;

// C:\D\AAAAAAAA\...\FFFFFFFF\ (56 characters) holds F.TXT, which fits, and
// LONGNAME.TXT, which would pass the limit; the folder GGGGGGGG below it
// cannot be searched at all, nor its file; C:\D\HIDDEN.TXT is left out of
// the search by its attribute.
const std::string kDeep = "D/AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FFFFFFFF";
const std::string kDeepDos = "C:\\D\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF";

void tree_write(const Scratch& s) {
  std::filesystem::create_directories(s.path(kDeep + "/GGGGGGGG"));
  s.write(kDeep + "/F.TXT", "x\nneedle fits\n");
  s.write(kDeep + "/LONGNAME.TXT", "x\nneedle too long\n");
  s.write(kDeep + "/GGGGGGGG/G.TXT", "x\nneedle below\n");
  s.write("D/A.TXT", "x\nneedle near\n");
}

const std::vector<std::string> kField = {" SEARCH needle", " SEARCH=SUBDIRS RUN=1 OUTFILE=C:\\HITS.LST"};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(LongPaths, ABatchRunTellsHowManyNamesWerePassedOverAndTheFirst) {
  Scratch s;
  tree_write(s);
  const e2e::Run r = e2e::run_melta(s, kField, {"--path", "C:\\D\\"});
  EXPECT_EQ(r.code, 1) << r.err;
  // The hits that fit are found; the others are told.
  EXPECT_EQ(s.read("HITS.LST"), "SHOW " + kDeepDos + "\\F.TXT,2 / needle fits\nSHOW C:\\D\\A.TXT,2 / needle near\n");
  EXPECT_EQ(count_of(r.err, "melta: "), 1) << r.err;
  EXPECT_TRUE(contains(r.err, "melta: 2 names were passed over: their DOS paths would be longer than 63 characters "
                              "(the first: " + kDeepDos + "\\GGGGGGGG)\n"))
      << r.err;
}

TEST(LongPaths, OneNamePassedOverIsToldAsOneAndNoneAsNothing) {
  struct Case {
    const char* what;
    std::vector<std::string> field;
    std::string told;  // "" when nothing is told
  };
  const Case cases[] = {
      {"only the files of the deep folder", {" SEARCH needle", " RUN=1 OUTFILE=C:\\HITS.LST"},
       "melta: 1 name was passed over: its DOS path would be longer than 63 characters (" + kDeepDos +
           "\\LONGNAME.TXT)\n"},
      {"a pattern that none of the long names matches", {" SEARCH needle", " RUN=1 FILES=F.TXT OUTFILE=C:\\HITS.LST"},
       ""},
  };
  for (const Case& c : cases) {
    Scratch s;
    tree_write(s);
    const e2e::Run r = e2e::run_melta(s, c.field, {"--path", kDeepDos + "\\"});
    EXPECT_EQ(r.code, 1) << c.what << "\n" << r.err;
    if (c.told.empty()) EXPECT_FALSE(contains(r.err, "passed over")) << c.what << "\n" << r.err;
    else EXPECT_TRUE(contains(r.err, c.told)) << c.what << "\n" << r.err;
  }
}

TEST(LongPaths, AHiddenLongNameIsNotCounted) {
  Scratch s;
  tree_write(s);
  // A dot name is hidden: the search does not give it, so it is not asked for.
  s.write(kDeep + "/.LONGHIDDEN", "needle hidden\n");
  const e2e::Run r = e2e::run_melta(s, {" SEARCH needle", " RUN=1 OUTFILE=C:\\HITS.LST"}, {"--path", kDeepDos + "\\"});
  EXPECT_TRUE(contains(r.err, "melta: 1 name was passed over")) << r.err;
}

TEST(LongPaths, AnInteractiveRunTellsThemInItsSummary) {
  Scratch s;
  tree_write(s);
  const e2e::TtyRun r = e2e::run_tty(s, kField, {"--path", "C:\\D\\"}, {{"ended (code", "x"}});
  ASSERT_EQ(r.seen.size(), 1u) << r.err;
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_TRUE(contains(r.err, "melta: SEARCH ended with code 1; FIELD.TXT saved")) << r.err;
  EXPECT_TRUE(contains(r.err, "melta: 2 names were passed over: their DOS paths would be longer than 63 characters "
                              "(the first: " + kDeepDos + "\\GGGGGGGG)\n"))
      << r.err;
}

}  // namespace
