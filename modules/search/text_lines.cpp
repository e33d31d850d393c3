// Lines of a text file read from a binary stream in large blocks, giving
// exactly what the DOS text mode gives: CR LF reads as LF, a lone CR stays,
// and a Ctrl-Z ends the file. Most pieces are taken from the block with one
// scan for the newline; only pieces near a CR, a Ctrl-Z or the block's end
// go byte by byte.
#include <cstdio>
#include <cstring>

#include "modules/search/search.h"

namespace {

constexpr unsigned char kCtrlZ = 0x1A;

// Position of the first byte c in block[from .. end), or end.
std::size_t next_of(const TEXT_LINES& r, std::size_t from, unsigned char c) {
  const void* p = std::memchr(r.block + from, c, r.end - from);
  return p ? static_cast<std::size_t>(static_cast<const unsigned char*>(p) - r.block) : r.end;
}

// Moves the unread bytes to the front of the block and reads more behind
// them. False when no unread byte is left.
bool block_fill(TEXT_LINES& r) {
  if (!r.drained) {
    const std::size_t kept = r.end - r.pos;
    std::memmove(r.block, r.block + r.pos, kept);
    r.pos = 0;
    r.end = kept;
    const std::size_t want = kTextBlockSize - kept;
    const std::size_t got = dos::fread(r.block + kept, 1, want, r.file);
    r.end += got;
    if (got < want) {
      r.drained = true;
      r.failed = dos::ferror(r.file) != 0;
    }
    r.specials_known = false;
  }
  return r.pos < r.end;
}

// The next byte of the file, or EOF (then the reader is at its end).
int raw_get(TEXT_LINES& r) {
  if (r.pos == r.end && !block_fill(r)) {
    r.at_end = true;
    return EOF;
  }
  return r.block[r.pos++];
}

// The next character as text mode reads it, or EOF.
int text_get(TEXT_LINES& r) {
  if (r.ctrl_z) return EOF;
  const int c = raw_get(r);
  if (c == kCtrlZ) {
    r.pos -= 1;  // stays unread
    r.ctrl_z = true;
    r.at_end = true;
    return EOF;
  }
  if (c == '\r') {
    const int d = raw_get(r);
    if (d == '\n') return d;
    if (d != EOF) r.pos -= 1;
  }
  return c;
}

// A piece read character by character; its length.
std::size_t piece_slow(TEXT_LINES& r, char* out, std::size_t n) {
  std::size_t i = 0;
  while (i + 1 < n) {
    const int c = text_get(r);
    if (c == EOF) break;
    out[i++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  out[i] = 0;
  return i;
}

// The piece taken straight from the block when it lies there whole and
// holds no CR but one before its newline, and no Ctrl-Z; its length, or 0
// when the piece must be read character by character.
std::size_t piece_fast(TEXT_LINES& r, char* out, std::size_t n) {
  const std::size_t avail = r.end - r.pos;
  if (r.ctrl_z || avail == 0 || (avail < n - 1 && !r.drained)) return 0;
  const std::size_t window = avail < n - 1 ? avail : n - 1;
  const void* nl = std::memchr(r.block + r.pos, '\n', window);
  // A piece that runs into the end of the file is read slowly: that read
  // meets the end.
  if (!nl && window < n - 1) return 0;
  const std::size_t length = nl ? static_cast<std::size_t>(static_cast<const unsigned char*>(nl) - (r.block + r.pos)) + 1 : window;
  if (!r.specials_known || r.next_cr < r.pos) r.next_cr = next_of(r, r.pos, '\r');
  if (!r.specials_known || r.next_ctrl_z < r.pos) r.next_ctrl_z = next_of(r, r.pos, kCtrlZ);
  r.specials_known = true;
  const std::size_t stop = r.pos + length;
  if (stop <= r.next_cr && stop <= r.next_ctrl_z) {
    std::memcpy(out, r.block + r.pos, length);
    out[length] = 0;
    r.pos = stop;
    return length;
  }
  // CR LF at the end of the piece reads as its newline.
  if (nl && r.next_cr + 2 == stop && r.next_ctrl_z > r.next_cr) {
    std::memcpy(out, r.block + r.pos, length - 2);
    out[length - 2] = '\n';
    out[length - 1] = 0;
    r.pos = stop;
    return length - 1;
  }
  return 0;
}

}  // namespace

void text_lines_start(TEXT_LINES& r, dos::File* file) {
  r.file = file;
  r.pos = r.end = 0;
  r.drained = r.at_end = r.ctrl_z = r.failed = r.specials_known = false;
  r.next_cr = r.next_ctrl_z = 0;
}

std::size_t text_piece_read(TEXT_LINES& r, char* out, std::size_t n) {
  if (n < 2) {
    if (n == 1) out[0] = 0;
    return 0;
  }
  if (r.end - r.pos < n && !r.drained) block_fill(r);
  const std::size_t fast = piece_fast(r, out, n);
  return fast != 0 ? fast : piece_slow(r, out, n);
}
