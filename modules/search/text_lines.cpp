// Lines of a text file read from a binary stream in large blocks, giving
// exactly what the DOS text mode gives: CR LF reads as LF, a lone CR stays,
// and a Ctrl-Z ends the file. Most pieces are taken from the block in place
// with one scan for the newline; only pieces near a CR, a Ctrl-Z or the
// block's end are put together byte by byte.
#include <cstdio>
#include <cstring>

#include "modules/search/search.h"

namespace search {

namespace {

constexpr unsigned char kCtrlZ = 0x1A;
constexpr std::size_t kPieceMax = rt::kLineSize - 1;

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
    r.specials_known = r.ctrl_z_known = false;
  }
  return r.pos < r.end;
}

// The first Ctrl-Z at or after the reader's place, or r.end.
std::size_t ctrl_z_next(TEXT_LINES& r) {
  if (!(r.specials_known || r.ctrl_z_known) || r.next_ctrl_z < r.pos) {
    r.next_ctrl_z = next_of(r, r.pos, kCtrlZ);
    r.ctrl_z_known = true;
  }
  return r.next_ctrl_z;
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

// A piece put together character by character in r.piece.
TEXT_PIECE piece_slow(TEXT_LINES& r) {
  std::size_t i = 0;
  while (i < kPieceMax) {
    const int c = text_get(r);
    if (c == EOF) break;
    r.piece[i++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  r.piece_in_block = false;
  return {r.piece, i};
}

// The piece taken from the block when it lies there whole and holds no CR
// but one before its newline, and no Ctrl-Z; a piece of length 0 when it
// must be put together character by character.
TEXT_PIECE piece_fast(TEXT_LINES& r) {
  const std::size_t avail = r.end - r.pos;
  if (r.ctrl_z || avail == 0 || (avail < kPieceMax && !r.drained)) return {nullptr, 0};
  const std::size_t window = avail < kPieceMax ? avail : kPieceMax;
  const char* start = reinterpret_cast<const char*>(r.block + r.pos);
  const void* nl = std::memchr(start, '\n', window);
  // A piece that runs into the end of the file is read slowly: that read
  // meets the end.
  if (!nl && window < kPieceMax) return {nullptr, 0};
  const std::size_t length = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - start) + 1 : window;
  if (!r.specials_known || r.next_cr < r.pos) r.next_cr = next_of(r, r.pos, '\r');
  r.next_ctrl_z = ctrl_z_next(r);
  r.specials_known = true;
  const std::size_t stop = r.pos + length;
  TEXT_PIECE piece{nullptr, 0};
  if (stop <= r.next_cr && stop <= r.next_ctrl_z) {
    piece = {start, length};
  } else if (nl && r.next_cr + 2 == stop && r.next_ctrl_z > r.next_cr) {
    // CR LF at the end of the piece reads as its newline.
    std::memcpy(r.piece, start, length - 2);
    r.piece[length - 2] = '\n';
    piece = {r.piece, length - 1};
  } else {
    return piece;
  }
  r.piece_in_block = true;
  r.piece_start = r.pos;
  r.pos = stop;
  return piece;
}

}  // namespace

void text_lines_start(TEXT_LINES& r, dos::File* file) {
  r.file = file;
  r.pos = r.end = 0;
  r.drained = r.at_end = r.ctrl_z = r.failed = r.specials_known = r.ctrl_z_known = r.piece_in_block = false;
  r.next_cr = r.next_ctrl_z = 0;
}

std::size_t text_lines_first(TEXT_LINES& r) {
  block_fill(r);
  return r.end;
}

TEXT_PASS text_lines_pass(TEXT_LINES& r, const FINDER& finder) {
  if (r.ctrl_z || r.at_end) return {0, false};
  std::size_t limit = ctrl_z_next(r);
  const void* last_newline = memrchr(r.block + r.pos, '\n', limit - r.pos);
  if (!last_newline) {
    // The rest is part of a line: read on behind it, once.
    if (r.drained || limit < r.end) return {0, false};
    block_fill(r);
    limit = ctrl_z_next(r);
    last_newline = memrchr(r.block + r.pos, '\n', limit - r.pos);
    if (!last_newline) return {0, false};
  }
  const unsigned char* from = r.block + r.pos;
  const unsigned char* stretch_end = static_cast<const unsigned char*>(last_newline) + 1;
  if (const unsigned char* hit = finder_find(finder, from, stretch_end)) {
    const void* before = memrchr(from, '\n', static_cast<std::size_t>(hit - from));
    const unsigned char* line = before ? static_cast<const unsigned char*>(before) + 1 : from;
    r.pos = static_cast<std::size_t>(line - r.block);
    return {newlines_count(from, line), false};
  }
  r.pos = static_cast<std::size_t>(stretch_end - r.block);
  return {newlines_count(from, stretch_end), limit == r.end && !r.drained};
}

TEXT_PIECE text_piece_read(TEXT_LINES& r) {
  if (r.end - r.pos < rt::kLineSize && !r.drained) block_fill(r);
  const TEXT_PIECE fast = piece_fast(r);
  return fast.length != 0 ? fast : piece_slow(r);
}

bool text_piece_may_hold(TEXT_LINES& r, const FINDER& finder) {
  if (!r.piece_in_block) return true;
  // The bytes of the piece as stored, CR LF and all, hold everything the
  // piece reads as.
  return finder_find(finder, r.block + r.piece_start, r.block + r.pos) != nullptr;
}

}  // namespace search
