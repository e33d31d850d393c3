// SEARCH: finds every file of a directory (and, on request, of its
// subdirectories) that holds a given text, shows each hit under the command
// line, and writes one result line per matching line into the edit field
// after the command, or into an output file.
//
// The module variables of the run live in one SEARCH_STATE. Screen rows are
// named from the command line: R is its screen row (cursor_row + 1), R+1 and
// R+2 the rows below it, M the message row (window_rows + 2); a hit is shown
// on instead when the command stands too low. Every row is
// written as 80 columns with a shadow character as its colour.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/dos.h"
#include "runtime/line_text.h"

namespace search {

// The full stop, which ends the walk as EXIT (F8) does.
constexpr std::int16_t kKeyStop = '.';

// Path fields hold the DOS layer's longest full path ("X:" and 63
// characters) with room to spare, so joining a directory entry to a pattern
// can never run past them; a joined text that is longer is not used.
constexpr int kPathSize = 128;
constexpr int kNamePatternSize = 13;
// A message or result line: a path and a line of 255 characters with room
// to spare.
constexpr int kMessageSize = 512;
constexpr int kCountTextSize = 8;
constexpr int kRowWidth = 80;

constexpr const char* kTempFileName = "SRCH.OUT";
constexpr const char* kEditFieldMagic = "MELTA77ED";
constexpr int kEditFieldMagicLength = 9;
constexpr int kEditFieldHeaderBytes = 18;
// More result lines than this are never inserted into the edit field.
constexpr std::uint32_t kMaxInsertedLines = 1499;
constexpr std::size_t kTextBlockSize = 128 * 1024;

// A text file read line by line from its binary stream (text_lines.cpp).
struct TextLines {
  dos::File* file;
  std::size_t pos, end;        // the unread bytes: block[pos .. end)
  std::size_t piece_start;     // the last piece's bytes are block[piece_start .. pos), while piece_in_block
  std::size_t pass_hit;        // where the last pass over lines met the string in the block (SIZE_MAX: nowhere)
  bool piece_in_block;
  bool drained;                // the stream has given all its bytes
  bool at_end;                 // a read met the end of the file or its Ctrl-Z
  bool ctrl_z;
  bool failed;                 // a read of the stream failed
  rt::LineText piece;          // a piece that had to be put together
  unsigned char block[kTextBlockSize];
};

// A piece of a line as read: length characters at text (no NUL after them).
struct TextPiece {
  const char* text;
  std::size_t length;
};

// What a pass over whole lines did: the lines passed, and whether it
// stopped only at the end of the block read (another pass goes on).
struct TextPass {
  std::size_t lines;
  bool again;
};

// A string looked for in raw bytes (finder.cpp): the places of its rarest
// byte and of its next rarest, tested first.
struct Finder {
  const unsigned char* text;
  std::size_t length;
  std::size_t rare, other;
};

// What a scan met first: a hit of the string, or a Ctrl-Z (ctrl_z), at
// `at` (nullptr: neither), and the newlines before it (or before the end).
struct Scan {
  const unsigned char* at;
  std::size_t newlines;
  bool ctrl_z;
};

// Which reader found a hit: the text of the screen and the column arithmetic.
enum class FileKind { kText, kEditField };

// The line being searched, given in the parts it is read in.
struct LineSearch {
  std::uint32_t number;
  FileKind kind;
  const char* path;            // the file's full name
  const char* name;            // its bare name
  std::size_t first, end;      // the positions searched: first .. end - 1 (COLS)
  std::size_t given;           // characters of the line given so far
  std::size_t carry;           // characters kept from the parts before, at the start of line_buffer
  bool done;                   // nothing more of the line is searched
  bool written;                // its result line is written
};

struct SEARCH_STATE {
  rt::LineText search_string;      // as typed; upper case with ignore_case
  std::int16_t search_length;
  char files_value[kPathSize];     // value of FILES, default "*.*"
  char file_pattern[kPathSize];    // drive + directory of the folder being walked + name_pattern
  char name_pattern[kNamePatternSize];
  char dir_pattern[kPathSize];     // drive + directory + "*.*"
  std::int16_t all_matches;
  std::int16_t subdirectories;
  std::int16_t ignore_case;
  std::int16_t show_mode;          // form of the result lines
  std::int16_t run_mode;           // 0 step mode, else run mode
  std::int16_t columns_on;
  std::int16_t first_column;
  std::int16_t last_column;
  char output_file_name[kPathSize];
  char temp_file_name[kPathSize];
  dos::OwnedFile output_file;
  dos::OwnedFile temp_file;
  char own_names[2][kNamePatternSize];  // last components of SRCH.OUT's and the output file's names
  bool own_here[2];                // each lies in the folder whose files are being searched
  dos::OwnedFile file;             // the walk's stream: the file being searched, binary
  char header[kEditFieldHeaderBytes + 1];  // an edit-field file's first 18 bytes
  TextLines text;                  // its lines when it is a text file
  std::int16_t write_failed;       // a result line could not be written: the walk ends
  std::int16_t hit_shown;          // a hit is on the hit rows
  std::uint16_t output_line;       // next edit line for a result line; 0 with OUTFILE
  std::uint32_t found_count;
  std::uint32_t files_scanned;
  std::uint32_t lines_read;
  std::uint32_t results_written;
  std::int16_t files_matched;
  std::int16_t last_key;
  std::int16_t debug_level;
  std::int16_t saved_cursor_row;
  std::int16_t saved_cursor_column;
  std::int16_t string_end_column;
  LineSearch line;
  // The part of the line being searched, case-folded and cut, behind the
  // last characters of the part before it.
  char line_buffer[2 * rt::kLineSize];
  rt::LineText line_copy;          // the line as read: its first 255 characters
  char count_text[kCountTextSize];
};

extern SEARCH_STATE srch;

// A full path taken apart (path_split).
struct PathParts {
  char drive[3];
  char directory[kPathSize];
  const char* name;
};

// The screen rows of a hit's display: its caption and the line.
struct HitRows {
  std::int16_t caption;
  std::int16_t line;
  bool above;  // above the command, which stands too low for rows below it
};

// main.cpp
// 0 without the host argument, -1 when the search did not run (help, a
// specification, path or file error: shown), else 1.
std::int16_t search_main(int argc, char** argv);

// string_get.cpp
// 1 with search_string taken from the command line and shown on row R, or
// -1 after the help was shown.
std::int16_t search_string_get();

// help.cpp
// Pages the five help pages below the command line; the pager's ENTER or a
// page load may end the module.
void search_help();

// run.cpp
// Reads the settings, opens the two files, walks and reports. Returns -1 on
// a failure before the walk (shown), else 1 with the report and every
// notice shown; the last key read stays in srch.last_key.
std::int16_t search_run();

// walk.cpp
// Walks the directory of file_pattern / dir_pattern, its subdirectories
// first when they are searched. Returns last_key: EXIT or '.' when the user
// stopped the walk, else a value without meaning.
std::int16_t search_walk();
// True for the keys that end the walk: EXIT and '.'.
bool stop_key(std::int16_t key);
// True when the walk is to end: the user stopped it, or a result line could
// not be written.
bool stopped();
// Keeps the last components of the names of SRCH.OUT and the output file,
// in the form a directory search gives (empty for a name that does not
// read), which tell them among the entries of a folder.
void own_names_keep(const char* temp_name, const char* output_name);
// The parts of a full path: drive ("C:", or empty), directory ("\DIR\")
// and the name after it, which points into the path.
PathParts path_split(const char* path);

// text_lines.cpp
// Starts reading lines at the stream's position.
void text_lines_start(TextLines& r, dos::File* file);
// Reads the first block of the file; returns the bytes read, which lie at
// r.block (a read error is kept for the line reads: r.failed).
std::size_t text_lines_first(TextLines& r);
// Passes over whole lines from the start of a line at the reader's place
// that hold no raw occurrence of the finder's string (a string without CR,
// LF and Ctrl-Z, which text mode reads as stored): the lines that end in
// the block read, up to a Ctrl-Z, reading on when all of them are passed.
// Stops at the start of a line that holds one, at a line longer than the
// block, at a Ctrl-Z and at the last line; the line reads go on there.
TextPass text_lines_pass(TextLines& r, const Finder& finder);
// Reads the next piece of a line as text mode gives it: at most 255
// characters, up to and with its newline. The piece stays valid until the
// next read; its length is 0 when nothing was read (r.at_end tells the end
// of the file, r.failed a failed read). A piece taken from the block
// (r.piece_in_block) holds no NUL.
TextPiece text_piece_read(TextLines& r);
// Puts the last piece back when it was taken from the block (the bytes as
// stored stand there): the next read or pass begins at its start. False,
// with nothing changed, for a piece that was put together.
bool text_piece_unread(TextLines& r);
// False when the last piece cannot hold the finder's string (which holds
// no newline) anywhere; true when it may.
bool text_piece_may_hold(TextLines& r, const Finder& finder);

// finder.cpp
// Sets the finder to the length characters at text (kept there).
void finder_make(Finder& f, const char* text, std::size_t length);
// The first place in [from, end) where the string starts, or nullptr.
const unsigned char* finder_find(const Finder& f, const unsigned char* from, const unsigned char* end);
// The first hit of the string or Ctrl-Z in [from, end), whichever comes
// first (a hit holds no Ctrl-Z), and the LF bytes before it.
Scan finder_scan(const Finder& f, const unsigned char* from, const unsigned char* end);
// The same without the processor's wider instructions, as on a machine
// that has none (the tests hold both to the same answers).
Scan finder_scan_plain(const Finder& f, const unsigned char* from, const unsigned char* end);
// The number of LF bytes in [from, end).
std::size_t newlines_count(const unsigned char* from, const unsigned char* end);
// The place of the first LF, CR, Ctrl-Z or NUL among the n bytes at from
// (the bytes where text mode's reading of a line stops or changes, and
// where a line's text ends), or n.
std::size_t line_stop(const unsigned char* from, std::size_t n);
// The same without the processor's wider instructions.
std::size_t line_stop_plain(const unsigned char* from, std::size_t n);

// text_file.cpp
// Searches the open text file, whose full name is `path` and bare name
// `name`, line by line. Returns last_key when the search ends at a stop
// (EXIT or '.'), at a result line that could not be written, or at a last
// line that met the end of the file: then a key read at a pause (any key)
// or the value last_key held before. Returns -1 for a file that is not a
// text file to search, when a line read gives nothing, and after a read
// error, which has been shown.
std::int16_t search_text_file(const char* path, const char* name);

// edit_file.cpp
// Searches the open edit-field file, whose full name is `path` and bare
// name `name`, record by record. Returns EXIT or '.' when the user stopped,
// -1 when its header gives no record length and count (or a length the
// record buffers cannot hold), else last_key.
std::int16_t search_edit_file(const char* path, const char* name);

// occurrences.cpp
// Starts the search of line `line_number` of the file of full name `path`
// and bare name `name` (both kept there until the line is done): the
// columns c1 .. c2 of it with a column range (column 0 its first
// character), else all. line_copy is to hold the line as read by the time a
// hit is met.
void line_search_begin(std::uint32_t line_number, std::int32_t c1, std::int32_t c2, FileKind kind,
                       const char* path, const char* name);
// Counts, shows and writes the occurrences of search_string that end in
// the next n characters of the line (as read; a text line's newline comes
// with its last part). The line is searched no further after its first
// occurrence (without DETAILED), a NUL, the end of its columns or a stop. Returns last_key:
// EXIT or '.' when the user stopped at a pause; a result line that could
// not be written has set write_failed.
std::int16_t line_search_part(const char* text, std::size_t n);
// Goes over the next n characters of the line without searching them
// (none of them can end an occurrence), keeping what the next part needs.
void line_search_pass(const char* text, std::size_t n);
// False when no occurrence can run from the parts before into the next n
// characters; true when one may.
bool line_search_spans(const char* text, std::size_t n);

// pause.cpp
// Shows "SEARCH: ENTER=Next ESC=Toggle run mode EXIT=Cancel at anytime" on
// row M.
void key_prompt();
// The pause after a hit or on a waiting key: the key read, with the prompt
// shown (ESC has toggled the run mode), or last_key unchanged in run mode
// when no key is waiting.
std::int16_t search_pause();

// progress.cpp
// Row R+1 during the walk is drawn by time: each call says what it is to
// show, progress_flush draws that now.
// Row R+1 is to show lead, name and tail joined, over its whole width in
// the shadow. lead and tail are kept where they are (texts that last the
// run), name is copied; the text is joined when the row is drawn.
void progress_text(const char* lead, const char* name, const char* tail, std::uint8_t shadow);
// The line counter on row R+1: the text before the number is lead, name
// and tail joined, taken as progress_text takes them, written with the
// first line.
void progress_start(const char* lead, const char* name, const char* tail);
// The same with the name the last progress_text was given (as it was
// then), copied once for both.
void progress_start(const char* lead, const char* tail);
// Row R+1 is to show "<prefix><number>..."; once it shows the counter, only
// the digits that changed are written.
void progress_line(unsigned long number);
// Another text may have covered the counter: the next number writes the
// whole row.
void progress_hidden();
// Draws what row R+1 is to show and has not shown yet: called before every
// wait for a key, every message, and every other text written on the row.
void progress_flush();

// results.cpp
// Forms the result line of show_mode for line `line_number` of the file of
// full name `path` and bare name `bare_name`, and appends it to SRCH.OUT
// (control bytes and FEh made blanks, as the edit field takes it), or as
// found to the output file with OUTFILE. False, with write_failed set, when
// it could not be written. Nothing shown.
bool search_result_write(std::uint32_t line_number, const char* text, const char* path, const char* bare_name);
// Shows the summary and copies SRCH.OUT into the edit field from
// output_line, offering to insert lines when there is no room; every stop
// has been shown.
void search_results_insert();
// Shows an end notice on row M and returns the key pressed.
std::int16_t search_notice(const char* text);

// shadow.cpp
// 1 with a free shadow line given to edit line `line`, or -1 after the bell
// and "Not space anymore for special display lines!" with a key.
std::int16_t shadow_line_allocate(std::uint16_t line);
// Nonzero when the line's shadow line was blank and has been freed, else 0.
std::int16_t shadow_line_release(std::uint16_t line);
// Clears every edit line's shadow number and marks the shadow lines free.
void shadow_lines_reset();

// state.cpp
// Screen rows of the command line (R) and of messages (M).
std::int16_t row_r();
std::int16_t row_m();
// The rows of a hit's display: R+1 and R+2, or when R+2 would
// reach the message row and there is room above (under the status line).
HitRows hit_rows();
// Writes text over a whole row (80 columns, blanks after it) in the shadow;
// a row outside the screen is not written.
void row_write(const char* text, std::uint8_t shadow, std::int16_t row);
// Blanks a whole row in the shadow.
void row_blank(std::uint8_t shadow, std::int16_t row);
// Joins up to four texts into out (cap bytes with the NUL). False, with out
// unchanged, when they do not fit.
bool text_join(char* out, std::size_t cap, const char* a, const char* b, const char* c = "", const char* d = "");
// Puts the cursor at (row, column), kept on the screen.
void cursor_on_screen(std::int16_t row, std::int16_t column);

}  // namespace search
