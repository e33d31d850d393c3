// SEARCH's line counter on the row under the command, as the screen shows it
// at the key waits of a search: the whole row in the counter's colour, the
// number growing by digits, and a text before it too long for the row.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace {

using e2e::Scratch;
using e2e::screen_row;
using e2e::shadow_row;

// The row as written whole: the text cut to 80 columns and padded.
std::string row_of(std::string text) {
  text.resize(80, ' ');
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

TEST(SearchProgress, TheCounterRowIsTheWholeRowWrittenAtEveryWait) {
  struct Case {
    std::string folder;  // below C:
    int hit_line;        // the second hit, after one on line 9
  };
  const std::string deep = "AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE";
  const Case cases[] = {{"D", 10}, {"D", 100}, {"D", 1000}, {deep, 1000}};
  for (const Case& c : cases) {
    Scratch s;
    std::filesystem::create_directories(s.path(c.folder));
    std::string text;
    for (int j = 1; j <= c.hit_line; ++j) text += j == 9 || j == c.hit_line ? "abc\n" : "x\n";
    s.write(c.folder + "/A.TXT", text);
    std::string dos_folder = "C:\\" + c.folder + "\\";
    for (char& ch : dos_folder)
      if (ch == '/') ch = '\\';
    // The command low in the window: the hits show above it, the counter
    // stays on row 24. The first hit's wait takes ENTER; the run ends at the
    // second's.
    std::vector<std::string> field(21, " text");
    field.push_back(" SEARCH abc");
    e2e::Run r = e2e::run_melta(s, field, {"--path", dos_folder, "--keys", "{ENTER}"});
    ASSERT_EQ(r.code, 3) << r.err;
    const std::string counter =
        "Searching in text file " + dos_folder + "A.TXT at line " + std::to_string(c.hit_line) + "...";
    EXPECT_EQ(screen_row(r.screen, 24), row_of(counter)) << c.hit_line;
    EXPECT_EQ(shadow_row(r.screen, 24), std::string(80, '_')) << c.hit_line;
  }
}

}  // namespace
