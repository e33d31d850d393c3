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

// The search string as the line readers use it; it stays as it is during
// the walk, so this is made once.
struct StringUse {
  Finder finder;
  // Without case folding, and for a string without a newline, the reader
  // can tell the lines that cannot hold it: they are counted and shown,
  // not searched.
  bool skip_lines;
  // A string without CR and Ctrl-Z as well is found in the bytes as
  // stored: whole lines that do not hold it are passed over in the block,
  // counted, and shown by the last one's number.
  bool pass_lines;
};

const StringUse& string_use() {
  static const StringUse use = [] {
    StringUse u{};
    const std::size_t length = static_cast<std::size_t>(srch.search_length);
    finder_make(u.finder, srch.search_string, length);
    u.skip_lines = !srch.ignore_case && !std::memchr(srch.search_string, '\n', length);
    u.pass_lines = u.skip_lines && !std::memchr(srch.search_string, '\r', length) &&
                   !std::memchr(srch.search_string, 0x1A, length);
    return u;
  }();
  return use;
}

// The file being searched: its names, the columns searched, the string,
// and the lines read so far.
struct TextSearch {
  const char* path;
  const char* name;
  std::int32_t c1, c2;
  const StringUse& use;
  unsigned long line_number;
};

// Searches the line whose first part is piece, the next line of the file.
// False when the file's search ends there, with the value to return in
// result.
bool line_search(TextSearch& t, TextPiece piece, std::int16_t& result) {
  TextLines& text = srch.text;
  srch.lines_read += 1;
  if (key_stop()) return (result = srch.last_key), false;
  t.line_number += 1;
  progress_line(t.line_number);
  line_search_begin(static_cast<std::uint32_t>(t.line_number), t.c1, t.c2, FileKind::kText, t.path, t.name);
  bool first_part = true;
  for (;;) {
    // The newline is searched with the line, as text mode reads it.
    const std::size_t n = piece_text_length(piece);
    const bool last_part = n < piece.length || text.at_end;
    const bool search = !t.use.skip_lines || text_piece_may_hold(text, t.use.finder) ||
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
      if (stopped()) return (result = srch.last_key), false;
    } else if (!last_part) {
      line_search_pass(piece.text, piece.length);
    }
    if (last_part) break;
    piece = text_piece_read(text);
    if (piece.length == 0) return (result = text.failed ? read_error(t.path, "fgets") : -1), false;
    if (key_stop()) return (result = srch.last_key), false;
  }
  result = srch.last_key;
  return !text.at_end;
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
  progress_text("Checking file ", path, "...", '_');
  // The walk has read the file's first block into the reader.
  TextLines& text = srch.text;

  TextPiece piece = text_piece_read(text);
  if (piece.length == 0) return text.failed ? read_error(path, "fgets") : -1;
  // A file of other data (a NUL ends the piece's text), or one whose first
  // line does not fit the buffer, is not a text file to search.
  const std::size_t first_length = text.piece_in_block ? piece.length : strnlen(piece.text, piece.length);
  if (first_length == piece.length ? piece.text[piece.length - 1] != '\n' : !std::memchr(piece.text, '\n', first_length))
    return -1;
  if (first_length >= static_cast<std::size_t>(kTextLineMax)) return -1;

  TextSearch t{path, name, c1, c2, string_use(), 0};
  progress_start("Searching in text file ", " at line ");  // of path, as the row's text
  std::int16_t result = -1;
  // A first line that lies in the block as stored is passed over with the
  // lines after it (and read again when it holds the string): a key that
  // waits is taken as the line is read, as it is before every pass.
  if (!(t.use.pass_lines && text_piece_unread(text)) && !line_search(t, piece, result)) return result;
  for (;;) {
    // A key that waits is taken at the start of the next line read, as
    // after every line.
    for (TextPass passed{0, t.use.pass_lines}; passed.again && !pc::kbhit();) {
      passed = text_lines_pass(text, t.use.finder);
      if (passed.lines == 0) continue;
      srch.lines_read += static_cast<std::uint32_t>(passed.lines);
      t.line_number += passed.lines;
      progress_line(t.line_number);
    }
    piece = text_piece_read(text);
    if (piece.length == 0) return text.failed ? read_error(path, "fgets") : -1;
    if (!line_search(t, piece, result)) return result;
  }
}

}  // namespace search
