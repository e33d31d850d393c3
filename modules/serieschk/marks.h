// Marks of a block: one bit per value, bit k % 64 of word k / 64 for the
// block's value k, so that the tests that look at where something happens
// (a turn of the runs, a hit of the gap test, a class of the coupon
// collector's test) take 64 values at a time. And the attribute that builds
// the loops over a block for the processor's wider vectors too.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace serieschk {

// A loop over a block built with this is built for the baseline processor
// and for the wider vectors and bit instructions of later ones; the program
// takes the best the processor has when it starts. Each build does the same
// operations on each number in the same order, so the results are the same.
// A loop written with vectors of four doubles is built with SERIESCHK_AVX
// and called where avx_vectors() finds the processor's vectors that wide;
// elsewhere a loop of pairs does the same.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__)
#define SERIESCHK_WIDE __attribute__((target_clones("default", "arch=x86-64-v2", "arch=x86-64-v3", "arch=x86-64-v4")))
#define SERIESCHK_AVX __attribute__((target("avx2")))
inline bool avx_vectors() {
  static const bool avx = __builtin_cpu_supports("avx2") != 0;
  return avx;
}
#else
#define SERIESCHK_WIDE
#define SERIESCHK_AVX
inline bool avx_vectors() { return false; }
#endif

// The words of marks of a block: its values' bits and two words of room
// after them that stay 0, so that 64 marks can be read from any value on.
constexpr int kMarkWords(int values) { return (values + 63) / 64 + 2; }

// The mark word of 64 flags (each byte 0 or 1): flag k is bit k.
inline std::uint64_t flags_word(const std::uint8_t* flags) {
  std::uint64_t word = 0;
  for (int j = 0; j < 8; ++j) {
    std::uint64_t eight;
    std::memcpy(&eight, flags + 8 * j, sizeof eight);
    // Each byte's bit 0 moves to bit 56 + its place; the sums do not carry.
    word |= ((eight * 0x0102040810204080ull) >> 56) << (8 * j);
  }
  return word;
}

// Packs the count flags (0 or 1 each, in room for a multiple of 64 of
// them) into mark words, marks from count on 0, and clears the two words
// after them.
inline void flags_pack(const std::uint8_t* flags, int count, std::uint64_t* words) {
  const int full = (count + 63) / 64;
  for (int w = 0; w < full; ++w) words[w] = flags_word(flags + 64 * w);
  if (count % 64 != 0) words[full - 1] &= (std::uint64_t{1} << (count % 64)) - 1;
  words[full] = words[full + 1] = 0;
}

// The 64 marks from mark `at` on (words as flags_pack leaves them).
inline std::uint64_t marks_from(const std::uint64_t* words, int at) {
  const int w = at / 64, b = at % 64;
  // The word after, shifted in twice so that b = 0 shifts in nothing.
  return (words[w] >> b) | ((words[w + 1] << 1) << (63 - b));
}

// At least 57 marks from mark `at` on, in the low bits (words as
// flags_pack leaves them): the eight bytes from the one that holds it.
inline std::uint64_t marks_near(const std::uint64_t* words, int at) {
  if constexpr (std::endian::native == std::endian::little) {
    const auto bit = static_cast<unsigned>(at);
    std::uint64_t near;
    std::memcpy(&near, reinterpret_cast<const unsigned char*>(words) + bit / 8, sizeof near);
    return near >> (bit % 8);
  } else {
    return marks_from(words, at);
  }
}

// The marks of mark word w's 64 values as seen `shift` places on (1 to
// 63): bit k is the mark of value 64 w + k - shift, from the word before
// (`before`) where it reaches back.
inline std::uint64_t marks_back(std::uint64_t word, std::uint64_t before, int shift) {
  return (word << shift) | (before >> (64 - shift));
}

}  // namespace serieschk
