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

TEST(Finder, EveryPlaceNearTheEndOfEveryBlockLengthIsTheModels) {
  // The wide scan ends each block with steps that end at its last place
  // and its last byte: a hit, a Ctrl-Z or both at every place near the end
  // of blocks of every length up to a few steps, at several alignments,
  // over bytes that hold the string's own bytes (near misses) and newlines.
  Numbers rnd;
  const std::string needles[] = {"x", "kq", "QZXWV", "abcabcab", std::string(33, 'b') + "k", std::string(39, 'q') + "z"};
  for (const std::string& needle : needles) {
    Finder f;
    search::finder_make(f, needle.data(), needle.size());
    const std::size_t n = needle.size();
    std::vector<unsigned char> ground(220);
    for (unsigned char& b : ground) {
      const std::uint32_t k = rnd.next() % 8;
      b = k < 5 ? static_cast<unsigned char>(needle[rnd.next() % n]) : k < 7 ? '\n' : 'q';
    }
    // No hit in the ground itself (the strings hold no newline).
    for (const unsigned char* h; (h = model_find(needle, ground.data(), ground.data() + ground.size())) != nullptr;)
      ground[static_cast<std::size_t>(h - ground.data()) + n - 1] = '\n';
    for (const std::size_t align : {0u, 3u, 17u, 31u}) {
      for (std::size_t length = 0; length + align <= ground.size() && length <= 180; ++length) {
        const std::size_t first = length > n + 40 ? length - n - 40 : 0;
        for (std::size_t at = first; at <= length; ++at) {
          for (int kind = 0; kind < 5; ++kind) {
            std::vector<unsigned char> bytes = ground;
            unsigned char* base = bytes.data() + align;
            const auto put = [&](std::size_t place) {
              if (place + n <= length) std::memcpy(base + place, needle.data(), n);
            };
            const auto z = [&](std::size_t place) {
              if (place < length) base[place] = 0x1A;
            };
            if (kind == 0 && at != first) continue;  // neither: once per length
            if (kind == 1) put(at);
            if (kind == 2) z(at);
            if (kind == 3) put(at), z(at + n);  // the hit first
            if (kind == 4) z(at), put(at + 1);  // the Ctrl-Z first
            const Scan want = model_scan(needle, base, base + length);
            expect_same(search::finder_scan(f, base, base + length), want, needle.c_str());
            expect_same(search::finder_scan_plain(f, base, base + length), want, needle.c_str());
            if (::testing::Test::HasFailure()) {
              ADD_FAILURE() << "length " << length << " align " << align << " at " << at << " kind " << kind;
              return;
            }
          }
        }
      }
    }
  }
}

TEST(Finder, LineStopIsTheFirstLfCrCtrlZOrNul) {
  // Every length up to a few steps, at several alignments, a stop byte of
  // each kind (or none) at every place, behind bytes close to them.
  std::vector<unsigned char> ground(140);
  for (std::size_t i = 0; i < ground.size(); ++i) ground[i] = static_cast<unsigned char>("\x0b\x0c\x19\x1b\x09 \x01\x8a\x9a"[i % 9]);
  for (const std::size_t align : {0u, 1u, 19u, 31u}) {
    for (std::size_t n = 0; n + align <= ground.size(); ++n) {
      for (std::size_t at = 0; at <= n; ++at) {
        for (const unsigned char stop : {0x0A, 0x0D, 0x1A, 0x00}) {
          std::vector<unsigned char> bytes = ground;
          unsigned char* base = bytes.data() + align;
          if (at < n) base[at] = stop;
          if (at + 1 < n) base[at + 1] = '\n';  // a later one changes nothing
          EXPECT_EQ(search::line_stop(base, n), at) << n << " " << at << " " << int(stop);
          EXPECT_EQ(search::line_stop_plain(base, n), at) << n << " " << at << " " << int(stop);
        }
      }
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
