// The finder against a byte-by-byte model: the first hit of a string, the
// first hit or Ctrl-Z of a scan and the newlines before it, on random bytes
// rich in the string's own bytes, newlines and Ctrl-Z, over stretches of
// every length and offset, with and without the processor's wide
// instructions.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "modules/search/search.h"

namespace {

using search::Finder;
using search::Scan;

struct Numbers {
  std::uint64_t state = 0x853C49E6748FEA9Bull;
  std::uint32_t next() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::uint32_t>(state >> 33);
  }
};

// The first place of needle in [from, end), or nullptr.
const unsigned char* model_find(const std::string& needle, const unsigned char* from, const unsigned char* end) {
  for (const unsigned char* s = from; s + needle.size() <= end; ++s)
    if (std::memcmp(s, needle.data(), needle.size()) == 0) return s;
  return nullptr;
}

Scan model_scan(const std::string& needle, const unsigned char* from, const unsigned char* end) {
  std::size_t lines = 0;
  for (const unsigned char* s = from; s < end; ++s) {
    if (s + needle.size() <= end && std::memcmp(s, needle.data(), needle.size()) == 0) return {s, lines, false};
    if (*s == 0x1A) return {s, lines, true};
    lines += *s == '\n';
  }
  return {nullptr, lines, false};
}

void expect_same(const Scan& got, const Scan& want, const char* what) {
  EXPECT_EQ(got.at, want.at) << what;
  EXPECT_EQ(got.newlines, want.newlines) << what;
  EXPECT_EQ(got.ctrl_z, want.ctrl_z) << what;
}

TEST(Finder, HitsCtrlZAndNewlinesAreTheModels) {
  Numbers rnd;
  const std::string needles[] = {"x", "ab", "kqz", "needle", "aaaa", "a\nb", std::string(40, 'b') + "c", "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz"};
  for (const std::string& needle : needles) {
    Finder f;
    search::finder_make(f, needle.data(), needle.size());
    for (int round = 0; round < 200; ++round) {
      // Bytes of the string, newlines, Ctrl-Z and a few others; the string
      // itself now and then, also across the ends of 32 and 64 bytes.
      std::vector<unsigned char> bytes(1 + rnd.next() % 700);
      for (unsigned char& b : bytes) {
        const std::uint32_t k = rnd.next() % 64;
        b = k < 40 ? static_cast<unsigned char>(needle[k % needle.size()]) : k < 50 ? '\n' : k == 50 ? 0x1A : 'q';
        if (round % 4 == 0 && b == 0x1A) b = 'q';  // and stretches without Ctrl-Z
      }
      for (int n = rnd.next() % 3; n > 0 && bytes.size() > needle.size(); --n)
        std::memcpy(bytes.data() + rnd.next() % (bytes.size() - needle.size() + 1), needle.data(), needle.size());
      const unsigned char* base = bytes.data();
      const std::size_t from = rnd.next() % bytes.size();
      const std::size_t end = from + rnd.next() % (bytes.size() - from + 1);
      const Scan want = model_scan(needle, base + from, base + end);
      expect_same(search::finder_scan(f, base + from, base + end), want, needle.c_str());
      expect_same(search::finder_scan_plain(f, base + from, base + end), want, needle.c_str());
      EXPECT_EQ(search::finder_find(f, base + from, base + end), model_find(needle, base + from, base + end)) << needle;
      std::size_t lines = 0;
      for (std::size_t i = from; i < end; ++i) lines += base[i] == '\n';
      EXPECT_EQ(search::newlines_count(base + from, base + end), lines);
    }
  }
}

TEST(Finder, LongStretchesOfNewlinesAreCountedWhole) {
  // Every lane of the wide sums takes a newline at each step: more than 255
  // steps must not run any of them over.
  for (const std::size_t n : {255u * 32u, 255u * 64u + 17u, 40000u}) {
    std::string text(n, '\n');
    text += "needle";
    Finder f;
    search::finder_make(f, "needle", 6);
    const auto* base = reinterpret_cast<const unsigned char*>(text.data());
    for (const Scan got : {search::finder_scan(f, base, base + text.size()),
                           search::finder_scan_plain(f, base, base + text.size())}) {
      EXPECT_EQ(got.at, base + n);
      EXPECT_EQ(got.newlines, n);
    }
    EXPECT_EQ(search::finder_scan(f, base, base + n).newlines, n);
    EXPECT_EQ(search::newlines_count(base, base + n), n);
  }
}

}  // namespace
