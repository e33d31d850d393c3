// SEARCH's text files against a model of their reading rules, on files made
// to meet the edges of the reader's blocks: hits and lines across every
// multiple of 64 KB (the first block ends at one), lines longer than a
// block, lone CRs and CR LF, Ctrl-Z, NUL bytes, a last line without a
// newline. The model reads as text mode does (CR LF is LF, Ctrl-Z ends the
// file), skips a file whose first line does not end within 253 characters
// or holds a NUL, counts every line, and finds the string in a line before
// its first NUL; the result line shows the line's first 255 characters. The
// hits, their line numbers and texts, and the lines read must be the
// model's.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace {

using e2e::Scratch;

constexpr std::size_t kEdge = 64 * 1024;

struct Model {
  std::string hits;  // the result lines, SHOW=1
  unsigned long lines = 0;
  unsigned long found = 0;
};

// What SEARCH finds of needle in the file name holding bytes.
void model_add(Model& m, const std::string& name, const std::string& bytes, const std::string& needle) {
  std::string text = bytes.substr(0, bytes.find('\x1a'));
  std::string t;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) t.push_back(text[i]);
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < t.size()) {
    const std::size_t nl = t.find('\n', at);
    lines.push_back(t.substr(at, nl == std::string::npos ? std::string::npos : nl - at));
    if (nl == std::string::npos) break;
    at = nl + 1;
  }
  const std::size_t first_nl = t.find('\n');
  if (first_nl == std::string::npos || first_nl > 253 || t.substr(0, first_nl).find('\0') != std::string::npos) return;
  m.lines += lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.substr(0, line.find('\0')).find(needle) == std::string::npos) continue;
    ++m.found;
    const std::string copy = line.substr(0, 255);
    m.hits += "SHOW " + name + "," + std::to_string(i + 1) + " / " + copy.substr(0, copy.find('\0')) + "\n";
  }
}

struct Numbers {
  std::uint64_t state;
  std::uint32_t next() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::uint32_t>(state >> 33);
  }
};

// A file of about `size` bytes of lines of random lengths (up to `longest`),
// the needle on some lines and at every end of a block (starting a few
// bytes before it), with CRs, and NUL and Ctrl-Z bytes where asked.
std::string file_make(Numbers& rnd, std::size_t size, std::size_t longest, const std::string& needle, bool nul,
                      bool ctrl_z) {
  std::string out = "first line\r\n";
  while (out.size() < size) {
    const std::size_t length = rnd.next() % longest;
    std::string line;
    while (line.size() < length) line.push_back(static_cast<char>('a' + rnd.next() % 7));
    const std::uint32_t kind = rnd.next() % 16;
    if (kind == 0 && !line.empty()) line[rnd.next() % line.size()] = '\r';
    if (kind == 1) line.insert(rnd.next() % (line.size() + 1), needle);
    if (kind == 2 && nul && !line.empty()) line.insert(rnd.next() % line.size(), 1, '\0');
    out += line + (kind == 3 ? "\r\n" : "\n");
  }
  for (std::size_t edge = kEdge; edge + needle.size() < out.size(); edge += kEdge) {
    const std::size_t at = edge - 1 - rnd.next() % needle.size();
    out.replace(at, needle.size(), needle);
  }
  if (ctrl_z) out.insert(out.size() * 3 / 4, "\x1a" "after the end " + needle + "\n");
  if (rnd.next() % 2) out += "last line without its newline " + needle;
  return out;
}

TEST(SearchBlocks, HitsLineNumbersAndLinesReadAreTheModels) {
  struct Case {
    const char* what;
    std::size_t size, longest;
    bool nul, ctrl_z;
  };
  const Case cases[] = {
      {"short lines", 300000, 120, false, false},
      {"long lines", 400000, 3000, false, false},
      {"lines longer than a block", 500000, 150000, false, false},
      {"NUL bytes", 200000, 400, true, false},
      {"a Ctrl-Z", 200000, 200, false, true},
  };
  const std::string needle = "kqz";
  Numbers rnd{0x9E3779B97F4A7C15ull};
  Scratch s;
  std::filesystem::create_directories(s.path("D"));
  Model m;
  int k = 0;
  for (const Case& c : cases) {
    const std::string name = "F" + std::to_string(++k) + ".TXT";
    const std::string bytes = file_make(rnd, c.size, c.longest, needle, c.nul, c.ctrl_z);
    s.write("D/" + name, bytes);
    model_add(m, name, bytes, needle);
  }
  // A first line too long, and one with a NUL: not text files.
  s.write("D/G1.TXT", std::string(260, 'x') + "\n" + needle + "\n");
  s.write("D/G2.TXT", std::string("a\0b\n", 4) + needle + "\n");
  ASSERT_GT(m.found, 20u);
  const e2e::Run r = e2e::run_melta(s, {" SEARCH kqz", " RUN=1 OUTFILE=C:\\HITS.LST"}, {"--path", "C:\\D\\"});
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_EQ(s.read("HITS.LST"), m.hits);
  const std::string summary = " " + std::to_string(m.found) + " occurences found (7 files scanned, " +
                              std::to_string(m.lines) + " lines read).";
  bool shown = false;
  for (int row = 1; row <= 25; ++row) shown = shown || e2e::screen_row(r.screen, row) == summary;
  EXPECT_TRUE(shown) << summary << "\n" << r.screen;
}

}  // namespace
