// Finding a string in a block of bytes, and counting the newlines of a
// stretch. The string is looked for by two of its bytes, the rarest in text
// and the next rarest, tested at 16 places at a time; only where both match
// are the bytes compared. Counting the lines of the stretches between hits
// takes 16 bytes a step as well.
#include <cstdint>
#include <cstring>

#include "modules/search/search.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace search {

namespace {

// How common a byte is in text, roughly: the higher, the more common.
int commonness_of(unsigned char c) {
  static constexpr const char kLetters[] = "etaoinshrdlcumwfgypbvkxjqz";  // most common first
  if (c == ' ') return 255;
  if (c >= 'a' && c <= 'z') return 250 - 5 * static_cast<int>(std::strchr(kLetters, c) - kLetters);
  if (c >= 'A' && c <= 'Z') return 90 + (250 - 5 * static_cast<int>(std::strchr(kLetters, c + 32) - kLetters)) / 5;
  if (c >= '0' && c <= '9') return 140;
  if (c == '\n' || c == '\t') return 180;
  if (c < 0x20 || c == 0x7F) return 5;
  if (c >= 0x80) return 20;
  return std::strchr(",.;:()_-=/\"'*#", c) ? 150 : 100;
}

// The same for every byte, worked out once.
struct Commonness {
  std::uint8_t of[256];
  Commonness() {
    for (int c = 0; c < 256; ++c) of[c] = static_cast<std::uint8_t>(commonness_of(static_cast<unsigned char>(c)));
  }
};

int commonness(unsigned char c) {
  static const Commonness table;
  return table.of[c];
}

}  // namespace

void finder_make(Finder& f, const char* text, std::size_t length) {
  f.text = reinterpret_cast<const unsigned char*>(text);
  f.length = length;
  f.rare = f.other = 0;
  for (std::size_t i = 1; i < length; ++i)
    if (commonness(f.text[i]) < commonness(f.text[f.rare])) f.rare = i;
  // The next rarest byte, of another value where there is one.
  bool other_found = false;
  for (std::size_t i = 0; i < length; ++i) {
    if (i == f.rare) continue;
    const bool differs = f.text[i] != f.text[f.rare];
    const bool better = !other_found || (differs && f.text[f.other] == f.text[f.rare]) ||
                        (differs == (f.text[f.other] != f.text[f.rare]) &&
                         commonness(f.text[i]) < commonness(f.text[f.other]));
    if (better) {
      f.other = i;
      other_found = true;
    }
  }
  if (!other_found) f.other = f.rare;
}

namespace {

// The place of a hit from s on, tested a byte at a time, or nullptr.
const unsigned char* find_bytewise(const Finder& f, const unsigned char* s, const unsigned char* last) {
  const unsigned char a = f.text[f.rare], b = f.text[f.other];
  for (; s <= last; ++s)
    if (s[f.rare] == a && s[f.other] == b && std::memcmp(s, f.text, f.length) == 0) return s;
  return nullptr;
}

std::size_t newlines_bytewise(const unsigned char* p, const unsigned char* end) {
  std::size_t count = 0;
  for (; p < end; ++p) count += *p == '\n';
  return count;
}

// finder_scan a byte at a time.
Scan scan_bytewise(const Finder& f, const unsigned char* s, const unsigned char* end) {
  const std::size_t n = f.length;
  std::size_t count = 0;
  for (; s < end; ++s) {
    if (static_cast<std::size_t>(end - s) >= n && s[f.rare] == f.text[f.rare] && s[f.other] == f.text[f.other] &&
        std::memcmp(s, f.text, n) == 0)
      return {s, count, false};
    if (*s == 0x1A) return {s, count, true};
    count += *s == '\n';
  }
  return {nullptr, count, false};
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) __m256i load(const unsigned char* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// The sum of the bytes of sums (each at most 255).
__attribute__((target("avx2"))) std::size_t lanes_sum(__m256i sums) {
  const __m256i sum = _mm256_sad_epu8(sums, _mm256_setzero_si256());
  return static_cast<std::size_t>(_mm256_extract_epi64(sum, 0) + _mm256_extract_epi64(sum, 1) +
                                  _mm256_extract_epi64(sum, 2) + _mm256_extract_epi64(sum, 3));
}

// The number of bits set in mask.
__attribute__((target("popcnt"))) inline std::size_t bits_of(unsigned mask) {
  return static_cast<std::size_t>(__builtin_popcount(mask));
}

// The places of p .. p + 31 where the string's byte rare is va and its
// byte other vb, as bits.
__attribute__((target("avx2"))) inline unsigned candidates(const unsigned char* p, std::size_t rare,
                                                           std::size_t other, __m256i va, __m256i vb) {
  return static_cast<unsigned>(_mm256_movemask_epi8(
      _mm256_and_si256(_mm256_cmpeq_epi8(load(p + rare), va), _mm256_cmpeq_epi8(load(p + other), vb))));
}

// finder_scan 32 places at a time: a step at s tests the bytes [s, s + 32)
// for Ctrl-Z and newlines and the places s .. s + 31 for the string (while
// s + 31 <= last every load ends at end - 1 at most); stretches where none
// of the three bytes looked for occurs go 64 bytes a step. The last places
// and bytes, fewer than 32 places and 31 + length bytes, take steps that
// end at the last place and at the end, the places and bytes already
// tested left out. A block too short for one step of 32 places goes byte
// by byte.
__attribute__((target("avx2,bmi,popcnt"))) Scan scan_avx2(const Finder& f, const unsigned char* from,
                                                           const unsigned char* end) {
  const std::size_t n = f.length;
  if (static_cast<std::size_t>(end - from) < n + 31) return scan_bytewise(f, from, end);
  const unsigned char* const last = end - n;
  const std::size_t rare = f.rare, other = f.other;
  const __m256i va = _mm256_set1_epi8(static_cast<char>(f.text[rare]));
  const __m256i vb = _mm256_set1_epi8(static_cast<char>(f.text[other]));
  const __m256i newline = _mm256_set1_epi8('\n');
  const __m256i ctrl_z = _mm256_set1_epi8(0x1A);
  const unsigned char* s = from;
  std::size_t count = 0;
  for (;;) {
    // Whole steps of 64 places, at most 127 of them between two sums of
    // the newlines (each adds at most 2 to a byte of sums).
    std::size_t steps = static_cast<std::size_t>(last - s + 1) / 64;
    if (steps != 0) {
      if (steps > 127) steps = 127;
      const unsigned char* const stop = s + 64 * steps;
      __m256i sums = _mm256_setzero_si256();
      do {
        const __m256i d0 = load(s), d1 = load(s + 32);
        const __m256i c0 =
            _mm256_and_si256(_mm256_cmpeq_epi8(load(s + rare), va), _mm256_cmpeq_epi8(load(s + other), vb));
        const __m256i c1 =
            _mm256_and_si256(_mm256_cmpeq_epi8(load(s + 32 + rare), va), _mm256_cmpeq_epi8(load(s + 32 + other), vb));
        const __m256i any = _mm256_or_si256(_mm256_or_si256(c0, _mm256_cmpeq_epi8(d0, ctrl_z)),
                                            _mm256_or_si256(c1, _mm256_cmpeq_epi8(d1, ctrl_z)));
        if (!_mm256_testz_si256(any, any)) break;
        sums = _mm256_sub_epi8(sums, _mm256_add_epi8(_mm256_cmpeq_epi8(d0, newline), _mm256_cmpeq_epi8(d1, newline)));
        s += 64;
      } while (s != stop);
      count += lanes_sum(sums);
      if (s == stop) continue;
    }
    // Fewer than 64 places left, or something met in the next 64 bytes.
    if (last - s < 31) break;
    const __m256i d = load(s);
    const unsigned lines = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(d, newline)));
    const unsigned zs = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(d, ctrl_z)));
    unsigned cand = candidates(s, rare, other, va, vb);
    if ((zs | cand) != 0) {
      // A hit holds no Ctrl-Z: one that starts before the first Ctrl-Z
      // comes first.
      const unsigned first_z = zs != 0 ? static_cast<unsigned>(__builtin_ctz(zs)) : 32;
      unsigned stop = first_z;
      for (; cand != 0; cand &= cand - 1) {
        const unsigned k = static_cast<unsigned>(__builtin_ctz(cand));
        if (k >= first_z) break;
        if (std::memcmp(s + k, f.text, n) == 0) {
          stop = k;
          break;
        }
      }
      if (stop < 32) return {s + stop, count + bits_of(lines & ((1u << stop) - 1)), stop == first_z};
    }
    count += bits_of(lines);
    s += 32;
  }
  // The places s .. last left (fewer than 32; s > from + 31) are tested in
  // the step that ends at last; its places before s are left out.
  const unsigned char* hit = nullptr;
  if (s <= last) {
    const unsigned char* const p = last - 31;
    for (unsigned cand = candidates(p, rare, other, va, vb) & (~0u << (s - p)); cand != 0; cand &= cand - 1) {
      const unsigned char* at = p + __builtin_ctz(cand);
      if (std::memcmp(at, f.text, n) == 0) {
        hit = at;
        break;
      }
    }
  }
  // The bytes from s to the hit (or the end): a Ctrl-Z among them comes
  // first, as the hit holds none. Whole steps of 32, then one that ends
  // at the hit or the end, its bytes before s left out.
  const unsigned char* const limit = hit ? hit : end;
  unsigned keep = ~0u;
  for (;;) {
    const unsigned char* p = s;
    if (limit - s <= 32) {
      if (s == limit) return {hit, count, false};
      p = limit - 32;
      keep <<= s - p;
    }
    const __m256i d = load(p);
    const unsigned lines = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(d, newline))) & keep;
    if (const unsigned zs = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(d, ctrl_z))) & keep) {
      const unsigned k = static_cast<unsigned>(__builtin_ctz(zs));
      return {p + k, count + bits_of(lines & ((1u << k) - 1)), true};
    }
    count += bits_of(lines);
    if (p != s) return {hit, count, false};
    s += 32;
  }
}

// The LF, CR, Ctrl-Z and NUL bytes of the 32 at p, as bits.
__attribute__((target("avx2"))) inline unsigned line_stops(const unsigned char* p) {
  const __m256i d = load(p);
  const __m256i stops = _mm256_or_si256(
      _mm256_or_si256(_mm256_cmpeq_epi8(d, _mm256_set1_epi8('\n')), _mm256_cmpeq_epi8(d, _mm256_set1_epi8('\r'))),
      _mm256_or_si256(_mm256_cmpeq_epi8(d, _mm256_set1_epi8(0x1A)), _mm256_cmpeq_epi8(d, _mm256_setzero_si256())));
  return static_cast<unsigned>(_mm256_movemask_epi8(stops));
}

// line_stop 32 bytes a step, the last step ending at the end (its bytes
// tested already left out); n >= 32.
__attribute__((target("avx2,bmi"))) std::size_t line_stop_avx2(const unsigned char* from, std::size_t n) {
  std::size_t i = 0;
  for (; n - i > 32; i += 32)
    if (const unsigned mask = line_stops(from + i)) return i + static_cast<std::size_t>(__builtin_ctz(mask));
  const std::size_t at = n - 32;
  const unsigned mask = line_stops(from + at) & (~0u << (i - at));
  return mask != 0 ? at + static_cast<std::size_t>(__builtin_ctz(mask)) : n;
}

const bool g_avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("popcnt");
#endif

#if defined(__SSE2__)
// 16 places at a time (every x86-64 processor). While s + 15 <= last, the
// 16 bytes loaded at s + rare and s + other end at end - 1 at most.
const unsigned char* find_sse2(const Finder& f, const unsigned char* s, const unsigned char* last) {
  const __m128i va = _mm_set1_epi8(static_cast<char>(f.text[f.rare]));
  const __m128i vb = _mm_set1_epi8(static_cast<char>(f.text[f.other]));
  while (last - s >= 15) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + f.rare));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + f.other));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(x, va), _mm_cmpeq_epi8(y, vb))));
    while (mask != 0) {
      const unsigned char* at = s + __builtin_ctz(mask);
      if (std::memcmp(at, f.text, f.length) == 0) return at;
      mask &= mask - 1;
    }
    s += 16;
  }
  return find_bytewise(f, s, last);
}

std::size_t newlines_sse2(const unsigned char* p, const unsigned char* end) {
  std::size_t count = 0;
  const __m128i newline = _mm_set1_epi8('\n');
  const __m128i zero = _mm_setzero_si128();
  while (end - p >= 16) {
    std::size_t steps = static_cast<std::size_t>(end - p) / 16;
    if (steps > 255) steps = 255;
    __m128i sums = zero;
    for (std::size_t i = 0; i < steps; ++i, p += 16)
      sums = _mm_sub_epi8(sums, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), newline));
    const __m128i totals = _mm_sad_epu8(sums, zero);
    count += static_cast<std::size_t>(_mm_cvtsi128_si32(totals)) +
             static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(totals, 8)));
  }
  return count + newlines_bytewise(p, end);
}
#endif

}  // namespace

const unsigned char* finder_find(const Finder& f, const unsigned char* from, const unsigned char* end) {
  const std::size_t n = f.length;
  if (n == 0 || end < from || static_cast<std::size_t>(end - from) < n) return nullptr;
  if (n == 1) return static_cast<const unsigned char*>(std::memchr(from, f.text[0], static_cast<std::size_t>(end - from)));
  const unsigned char* last = end - n;  // the last place a hit may start
#if defined(__SSE2__)
  return find_sse2(f, from, last);
#else
  return find_bytewise(f, from, last);
#endif
}

Scan finder_scan(const Finder& f, const unsigned char* from, const unsigned char* end) {
#if defined(__x86_64__)
  if (g_avx2 && f.length != 0) return scan_avx2(f, from, end);
#endif
  return finder_scan_plain(f, from, end);
}

Scan finder_scan_plain(const Finder& f, const unsigned char* from, const unsigned char* end) {
  if (f.length == 0) return {nullptr, newlines_count(from, end), false};
  // The first Ctrl-Z, the first hit before it, the newlines before either.
  const void* z = std::memchr(from, 0x1A, static_cast<std::size_t>(end - from));
  const unsigned char* limit = z ? static_cast<const unsigned char*>(z) : end;
  const unsigned char* hit = finder_find(f, from, limit);
  const unsigned char* at = hit ? hit : z ? limit : nullptr;
  return {at, newlines_count(from, at ? at : end), !hit && z};
}

std::size_t line_stop(const unsigned char* from, std::size_t n) {
#if defined(__x86_64__)
  if (g_avx2 && n >= 32) return line_stop_avx2(from, n);
#endif
  return line_stop_plain(from, n);
}

std::size_t line_stop_plain(const unsigned char* from, std::size_t n) {
  std::size_t i = 0;
  while (i < n && from[i] != '\n' && from[i] != '\r' && from[i] != 0x1A && from[i] != 0) ++i;
  return i;
}

std::size_t newlines_count(const unsigned char* from, const unsigned char* end) {
#if defined(__SSE2__)
  return newlines_sse2(from, end);
#else
  return newlines_bytewise(from, end);
#endif
}

}  // namespace search
