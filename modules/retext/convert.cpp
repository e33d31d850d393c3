// The conversion: each input byte through the first entry that applies.
#include <cstdio>
#include <cstring>

#include "modules/retext/retext.h"

namespace {

// Whether the input continues with the bytes of text after the byte just
// read: reads them ahead one by one and, at the first difference or at the
// end of the input, puts back all it read. Returns 1 for a match (the bytes
// consumed), 0 for none (the input where it was), -1 when the input could
// not be repositioned.
int retext_text_follows(dos::File* in, const unsigned char* text) {
  long read_ahead = 0;
  for (const unsigned char* p = text; *p; ++p) {
    const int d = dos::fgetc(in);
    if (d == EOF) break;
    ++read_ahead;
    if (d != *p) break;
    if (p[1] == 0) return 1;
  }
  if (read_ahead > 0 && dos::fseek(in, -read_ahead, SEEK_CUR) != 0) return -1;
  return 0;
}

// Writes the n bytes of text; false when they could not all be written.
bool retext_write(dos::File* out, const char* text, std::size_t n) {
  return n == 0 || dos::fwrite(text, 1, n, out) == n;
}

// Converts the byte c, which has just been read. Returns 1,
// kConvertWriteFailed or kConvertReadFailed.
int retext_convert_byte(dos::File* in, dos::File* out, int c) {
  for (std::int16_t i = 0; i < retext.conversion_count; ++i) {
    const RETEXT_CONVERSION& e = retext.conversion_table[i];
    if (e.kind == 'T') {
      // An empty <text1> matches nothing.
      const unsigned char* text1 = reinterpret_cast<const unsigned char*>(e.text1);
      if (text1[0] == 0 || text1[0] != c) continue;
      const int follows = text1[1] == 0 ? 1 : retext_text_follows(in, text1 + 1);
      if (follows < 0) return kConvertReadFailed;
      if (follows == 0) continue;
      return retext_write(out, e.text2, std::strlen(e.text2)) ? 1 : kConvertWriteFailed;
    }
    if (e.char1 != c) continue;
    if (e.kind == 'D') return 1;
    return dos::fputc(e.char2, out) == EOF ? kConvertWriteFailed : 1;
  }
  return dos::fputc(c, out) == EOF ? kConvertWriteFailed : 1;
}

}  // namespace

int retext_convert(dos::File* in, dos::File* out) {
  int c;
  while ((c = dos::fgetc(in)) != EOF) {
    const int r = retext_convert_byte(in, out, c);
    if (r < 0) return r;
  }
  return dos::ferror(in) ? kConvertReadFailed : 1;
}
