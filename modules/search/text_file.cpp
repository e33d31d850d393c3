// Text files, searched line by line. A line longer than 255 characters is
// read in parts of 255 but numbered, counted and searched as one line; the
// last line is searched also when no newline ends it.
#include <cstdio>
#include <cstring>

#include "modules/search/search.h"
#include "platform/keyboard.h"
#include "runtime/screen.h"
#include "screenlib/error_wait.h"

namespace search {

namespace {

constexpr int kTextLineMax = 255;

// -1 after "Read error occurred in file <path>! (<what>)", shown with the
// cursor back at its place from the start of the search.
std::int16_t read_error(const char* path, const char* what) {
  progress_flush();
  rt::cursor_set(srch.saved_cursor_row, srch.saved_cursor_column);
  sl::error_wait("Read error occurred in file %s! (%s)", path, what);
  return -1;
}

// True when the user stopped at the pause for a waiting key.
bool key_stop() {
  if (!pc::kbhit()) return false;
  srch.last_key = search_pause();
  return stop_key(srch.last_key);
}

// The characters of a piece without its newline.
std::size_t piece_text_length(const TextPiece& piece) {
  return piece.length - (piece.text[piece.length - 1] == '\n' ? 1 : 0);
}

}  // namespace

std::int16_t search_text_file(const char* path, const char* name) {
  std::int32_t c1 = 0, c2 = 0;
  if (srch.columns_on) {
    c1 = srch.first_column;
    c2 = srch.last_column;
    if (c1 >= 1) {
      c1 -= 1;
      c2 -= 1;
    }
  }
  unsigned long line_number = 0;
  progress_text("Checking file ", path, "...", '_');
  // The walk has read the file's first block into the reader.
  TextLines& text = srch.text;

  TextPiece piece = text_piece_read(text);
  if (piece.length == 0) return text.failed ? read_error(path, "fgets") : -1;
  // A file of other data (a NUL ends the piece's text), or one whose first
  // line does not fit the buffer, is not a text file to search.
  const std::size_t first_length = strnlen(piece.text, piece.length);
  if (first_length == piece.length ? piece.text[piece.length - 1] != '\n' : !std::memchr(piece.text, '\n', first_length))
    return -1;
  if (first_length >= static_cast<std::size_t>(kTextLineMax)) return -1;

  // Without case folding, and for a string without a newline, the reader
  // can tell the lines that cannot hold it: they are counted and shown, not
  // searched.
  const std::size_t length = static_cast<std::size_t>(srch.search_length);
  const bool skip_lines = !srch.ignore_case && !std::memchr(srch.search_string, '\n', length);
  // A string without CR and Ctrl-Z as well is found in the bytes as
  // stored: whole lines that do not hold it are passed over in the block,
  // counted, and shown by the last one's number.
  const bool pass_lines = skip_lines && !std::memchr(srch.search_string, '\r', length) &&
                          !std::memchr(srch.search_string, 0x1A, length);
  // The string stays as it is during the walk: its finder is made once.
  static Finder finder{nullptr, 0, 0, 0};
  if (!finder.text) finder_make(finder, srch.search_string, length);
  progress_start("Searching in text file ", path, " at line ");
  for (;;) {
    // piece is the first part of a line.
    srch.lines_read += 1;
    if (key_stop()) return srch.last_key;
    line_number += 1;
    progress_line(line_number);
    line_search_begin(static_cast<std::uint32_t>(line_number), c1, c2, FileKind::kText, path, name);
    bool first_part = true;
    for (;;) {
      // The newline is searched with the line, as text mode reads it.
      const std::size_t n = piece_text_length(piece);
      const bool last_part = n < piece.length || text.at_end;
      const bool search = !skip_lines || text_piece_may_hold(text, finder) ||
                          line_search_spans(piece.text, piece.length);
      // The line as read is its first part without the newline, kept
      // whenever a later part may show it.
      if (first_part && (search || !last_part)) {
        std::memcpy(srch.line_copy, piece.text, n);
        srch.line_copy[n] = 0;
      }
      first_part = false;
      if (search) {
        line_search_part(piece.text, piece.length);
        if (stopped()) return srch.last_key;
      } else if (!last_part) {
        line_search_pass(piece.text, piece.length);
      }
      if (last_part) break;
      piece = text_piece_read(text);
      if (piece.length == 0) return text.failed ? read_error(path, "fgets") : -1;
      if (key_stop()) return srch.last_key;
    }
    if (text.at_end) return srch.last_key;
    // A key that waits is taken at the start of the next line read, as
    // after every line.
    for (TextPass passed{0, pass_lines}; passed.again && !pc::kbhit();) {
      passed = text_lines_pass(text, finder);
      if (passed.lines == 0) continue;
      srch.lines_read += static_cast<std::uint32_t>(passed.lines);
      line_number += passed.lines;
      progress_line(line_number);
    }
    piece = text_piece_read(text);
    if (piece.length == 0) return text.failed ? read_error(path, "fgets") : -1;
  }
}

}  // namespace search
