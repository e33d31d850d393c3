// Lines of a text file read from a binary stream in large blocks, giving
// exactly what the DOS text mode gives: CR LF reads as LF, a lone CR stays,
// and a Ctrl-Z ends the file. Most pieces are taken from the block in place
// with one scan for the newline; only pieces near a CR, a Ctrl-Z or the
// block's end are put together byte by byte.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "modules/search/search.h"

namespace search {

namespace {

constexpr unsigned char kCtrlZ = 0x1A;
constexpr std::size_t kPieceMax = rt::kLineSize - 1;

// Moves the unread bytes to the front of the block and reads more behind
// them. False when no unread byte is left.
bool block_fill(TextLines& r) {
  if (!r.drained) {
    const std::size_t kept = r.end - r.pos;
    if (kept != 0) std::memmove(r.block, r.block + r.pos, kept);
    r.pos = 0;
    r.end = kept;
    r.pass_hit = SIZE_MAX;
    const std::size_t want = kTextBlockSize - kept;
    const std::size_t got = dos::fread(r.block + kept, 1, want, r.file);
    r.end += got;
    if (got < want) {
      r.drained = true;
      r.failed = dos::ferror(r.file) != 0;
    }
  }
  return r.pos < r.end;
}

// The next byte of the file, or EOF (then the reader is at its end).
int raw_get(TextLines& r) {
  if (r.pos == r.end && !block_fill(r)) {
    r.at_end = true;
    return EOF;
  }
  return r.block[r.pos++];
}

// The next character as text mode reads it, or EOF.
int text_get(TextLines& r) {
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
TextPiece piece_slow(TextLines& r) {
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
// but one before its newline, no Ctrl-Z and no NUL; a piece of length 0
// when it must be put together character by character.
TextPiece piece_fast(TextLines& r) {
  const std::size_t avail = r.end - r.pos;
  if (r.ctrl_z || avail == 0 || (avail < kPieceMax && !r.drained)) return {nullptr, 0};
  const std::size_t window = avail < kPieceMax ? avail : kPieceMax;
  const char* start = reinterpret_cast<const char*>(r.block + r.pos);
  // The first LF, CR, Ctrl-Z or NUL decides.
  const std::size_t stop = line_stop(r.block + r.pos, window);
  std::size_t length;  // of the piece as stored
  TextPiece piece;
  if (stop == window) {
    // No newline: a piece that runs into the end of the file is read
    // slowly (that read meets the end), a whole one of 255 is taken.
    if (window < kPieceMax) return {nullptr, 0};
    length = window;
    piece = {start, length};
  } else if (start[stop] == '\n') {
    length = stop + 1;
    piece = {start, length};
  } else if (start[stop] == '\r' && stop + 1 < window && start[stop + 1] == '\n') {
    // CR LF at the end of the piece reads as its newline.
    length = stop + 2;
    std::memcpy(r.piece, start, stop);
    r.piece[stop] = '\n';
    piece = {r.piece, stop + 1};
  } else {
    return {nullptr, 0};  // a lone CR, a Ctrl-Z or a NUL
  }
  r.piece_in_block = true;
  r.piece_start = r.pos;
  r.pos += length;
  return piece;
}

}  // namespace

void text_lines_start(TextLines& r, dos::File* file) {
  r.file = file;
  r.pos = r.end = 0;
  r.drained = r.at_end = r.ctrl_z = r.failed = r.piece_in_block = false;
  r.pass_hit = SIZE_MAX;
}

std::size_t text_lines_first(TextLines& r) {
  block_fill(r);
  return r.end;
}

TextPass text_lines_pass(TextLines& r, const Finder& finder) {
  if (r.ctrl_z || r.at_end) return {0, false};
  for (int tries = 0;; ++tries) {
    const unsigned char* from = r.block + r.pos;
    const Scan met = finder_scan(finder, from, r.block + r.end);
    if (met.at && !met.ctrl_z) {
      r.pass_hit = static_cast<std::size_t>(met.at - r.block);
      // The lines before the hit's line.
      const void* before = memrchr(from, '\n', static_cast<std::size_t>(met.at - from));
      r.pos = static_cast<std::size_t>((before ? static_cast<const unsigned char*>(before) + 1 : from) - r.block);
      return {met.newlines, false};
    }
    // The whole lines before a Ctrl-Z or the end of the block.
    const unsigned char* limit = met.at ? met.at : r.block + r.end;
    if (const void* last = memrchr(from, '\n', static_cast<std::size_t>(limit - from))) {
      r.pos = static_cast<std::size_t>(static_cast<const unsigned char*>(last) + 1 - r.block);
      return {met.newlines, !met.at && !r.drained};
    }
    // The rest is part of a line: read on behind it, once.
    if (met.at || r.drained || tries == 1) return {0, false};
    block_fill(r);
  }
}

TextPiece text_piece_read(TextLines& r) {
  if (r.pos == r.end && r.drained) {
    // Nothing is left: the read meets the end of the file.
    r.at_end = true;
    r.piece_in_block = false;
    return {r.piece, 0};
  }
  if (r.end - r.pos < rt::kLineSize && !r.drained) block_fill(r);
  const TextPiece fast = piece_fast(r);
  return fast.length != 0 ? fast : piece_slow(r);
}

bool text_piece_unread(TextLines& r) {
  if (!r.piece_in_block) return false;
  r.pos = r.piece_start;
  r.piece_in_block = false;
  return true;
}

bool text_piece_may_hold(TextLines& r, const Finder& finder) {
  if (!r.piece_in_block) return true;
  // The bytes of the piece as stored, CR LF and all, hold everything the
  // piece reads as; the hit a pass over the lines stopped at needs no
  // second look.
  if (r.pass_hit >= r.piece_start && r.pass_hit < r.pos && r.pass_hit + finder.length <= r.pos) return true;
  return finder_find(finder, r.block + r.piece_start, r.block + r.pos) != nullptr;
}

}  // namespace search
