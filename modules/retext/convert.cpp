// The conversion: each input byte through the first entry that applies.
//
// The input is read in blocks into a window that always holds the longest
// <text1> ahead of the byte being converted (unless the input ends first),
// so a text entry is compared in place and a failed match costs no
// repositioning. For each byte value the entries that can apply to it are
// listed in list order, ending at the first character entry for it, which
// always applies. A byte whose list holds no text entry always becomes the
// same byte or none, and such bytes go through a table, a run at a time.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "modules/retext/retext.h"

namespace retext {

namespace {

constexpr std::size_t kBlockSize = 64 * 1024;
// A <text1> comes from one edit line, so it is shorter than this.
constexpr std::size_t kLookahead = 256;

// The entries that can apply to one byte value: rule_entries[first ..
// first + count).
struct ByteRules {
  std::uint16_t first;
  std::uint16_t count;
};

struct ConvertRun {
  ByteRules rules[256];
  bool texts_first[256];         // a text entry may apply to the byte
  unsigned char replaced[256];   // otherwise the byte it becomes
  unsigned char kept[256];       // 1, or 0 when it is deleted
  std::int16_t rule_entries[kMaxConversions + 256];
  std::size_t text1_length[kMaxConversions];
  unsigned char window[kBlockSize + kLookahead];
  std::size_t pos, end;    // the unread input: window[pos .. end)
  bool drained;            // the input has given all its bytes
  char out[kBlockSize];
  std::size_t out_used;
  bool any_text;     // some byte's list holds a text entry
  bool any_deleted;  // some byte is deleted
};

ConvertRun run;

// Lists, per byte value, the entries that may apply to it.
void rules_build() {
  for (std::int16_t i = 0; i < rx.conversion_count; ++i) {
    const RETEXT_CONVERSION& e = rx.conversion_table[i];
    run.text1_length[i] = e.kind == 'T' ? std::strlen(e.text1) : 0;
  }
  std::uint16_t used = 0;
  for (int b = 0; b < 256; ++b) {
    run.rules[b].first = used;
    for (std::int16_t i = 0; i < rx.conversion_count; ++i) {
      const RETEXT_CONVERSION& e = rx.conversion_table[i];
      if (e.kind == 'T') {
        // An empty <text1> matches nothing.
        if (run.text1_length[i] > 0 && static_cast<unsigned char>(e.text1[0]) == b) run.rule_entries[used++] = i;
      } else if (e.char1 == b) {
        run.rule_entries[used++] = i;
        break;
      }
    }
    run.rules[b].count = static_cast<std::uint16_t>(used - run.rules[b].first);
    const RETEXT_CONVERSION* last =
        run.rules[b].count > 0 ? &rx.conversion_table[run.rule_entries[used - 1]] : nullptr;
    run.texts_first[b] = last != nullptr && (last->kind == 'T' || run.rules[b].count > 1);
    run.replaced[b] = last != nullptr && last->kind != 'D' ? last->char2 : static_cast<unsigned char>(b);
    run.kept[b] = last != nullptr && last->kind == 'D' ? 0 : 1;
  }
  run.any_text = run.any_deleted = false;
  for (int b = 0; b < 256; ++b) {
    run.any_text = run.any_text || run.texts_first[b];
    run.any_deleted = run.any_deleted || run.kept[b] == 0;
  }
}

// Converts the bytes window[at, stop), when no text entry can take any
// byte, into out from used on; returns the new used. Without deletions
// every byte becomes one byte.
std::size_t bytes_replace(std::size_t at, std::size_t stop, std::size_t used) {
  const unsigned char* in = run.window;
  if (!run.any_deleted) {
    // Eight bytes at a time, all read before any is written (a byte stored
    // may be any byte, the table's too, for all the compiler knows).
    const unsigned char* table = run.replaced;
    char* out = run.out + used;
    const std::size_t n = stop - at;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      std::uint64_t bytes;
      std::memcpy(&bytes, in + at + i, 8);
      std::uint64_t converted = 0;
      for (int k = 0; k < 8; ++k) converted |= std::uint64_t{table[bytes >> (8 * k) & 0xFF]} << (8 * k);
      std::memcpy(out + i, &converted, 8);
    }
    for (; i < n; ++i) out[i] = static_cast<char>(table[in[at + i]]);
    return used + n;
  }
  for (; at < stop; ++at) {
    const unsigned char c = in[at];
    run.out[used] = static_cast<char>(run.replaced[c]);
    used += run.kept[c];
  }
  return used;
}

// Keeps at least kLookahead unread bytes in the window while the input has
// them. False when a read failed.
bool window_fill(dos::File* in) {
  if (run.drained || run.end - run.pos >= kLookahead) return true;
  const std::size_t kept = run.end - run.pos;
  std::memmove(run.window, run.window + run.pos, kept);
  run.pos = 0;
  run.end = kept;
  const std::size_t want = sizeof run.window - kept;
  const std::size_t got = dos::fread(run.window + kept, 1, want, in);
  run.end += got;
  if (got < want) {
    run.drained = true;
    return dos::ferror(in) == 0;
  }
  return true;
}

// Writes out what the output buffer holds. False when it could not all be
// written.
bool output_flush(dos::File* out) {
  const std::size_t n = run.out_used;
  run.out_used = 0;
  return n == 0 || dos::fwrite(run.out, 1, n, out) == n;
}

// Appends n bytes to the output. False when a write failed.
bool output_put(dos::File* out, const void* bytes, std::size_t n) {
  if (run.out_used + n > sizeof run.out && !output_flush(out)) return false;
  if (n > sizeof run.out) return dos::fwrite(bytes, 1, n, out) == n;
  std::memcpy(run.out + run.out_used, bytes, n);
  run.out_used += n;
  return true;
}

// Converts the byte at pos through its entries and steps past what it
// consumed. False when a write failed.
bool byte_convert(dos::File* out) {
  const unsigned char c = run.window[run.pos];
  const ByteRules& rules = run.rules[c];
  for (std::uint16_t k = 0; k < rules.count; ++k) {
    const std::int16_t i = run.rule_entries[rules.first + k];
    const RETEXT_CONVERSION& e = rx.conversion_table[i];
    if (e.kind == 'T') {
      // A match that would run past the end of the input is no match.
      const std::size_t n = run.text1_length[i];
      if (n > run.end - run.pos || std::memcmp(run.window + run.pos, e.text1, n) != 0) continue;
      run.pos += n;
      return output_put(out, e.text2, std::strlen(e.text2));
    }
    run.pos += 1;
    return e.kind == 'D' || output_put(out, &e.char2, 1);
  }
  run.pos += 1;
  return output_put(out, &c, 1);
}

}  // namespace

int retext_convert(dos::File* in, dos::File* out) {
  rules_build();
  run.pos = run.end = run.out_used = 0;
  run.drained = false;
  for (;;) {
    if (!window_fill(in)) return kConvertReadFailed;
    if (run.pos == run.end) break;
    if (run.out_used == sizeof run.out && !output_flush(out)) return kConvertWriteFailed;
    // The bytes that no text entry can take, as far as the output has room.
    const std::size_t room = sizeof run.out - run.out_used;
    const std::size_t stop = run.end - run.pos < room ? run.end : run.pos + room;
    std::size_t at = run.pos;
    if (run.any_text) {
      std::size_t used = run.out_used;
      while (at < stop && !run.texts_first[run.window[at]]) {
        const unsigned char c = run.window[at++];
        run.out[used] = static_cast<char>(run.replaced[c]);
        used += run.kept[c];
      }
      run.out_used = used;
    } else {
      run.out_used = bytes_replace(at, stop, run.out_used);
      at = stop;
    }
    run.pos = at;
    if (at == stop) continue;
    // A text entry needs its whole <text1> in the window.
    if (run.end - run.pos < kLookahead && !run.drained) continue;
    if (!byte_convert(out)) return kConvertWriteFailed;
  }
  return output_flush(out) ? 1 : kConvertWriteFailed;
}

}  // namespace retext
