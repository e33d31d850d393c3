// RETEXT <file>,<new_file>: a text file converted byte by byte into a new
// file by the CONVERSIONS list written in the edit field below the command.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dos.h"

namespace retext {

constexpr int kMaxConversions = 500;
constexpr std::uint32_t kTextStoreSize = 64000;
constexpr std::size_t kFileNameMax = 512;  // data path + a command word, with room

// One entry of the list. kind 'T' uses text1 and text2, any other kind
// char1 (and char2 unless it is 'D').
struct RETEXT_CONVERSION {
  char kind;               // 'T' text, 'D' deletion, anything else replacement
  std::uint8_t char1;
  std::uint8_t char2;
  const char* text1;       // NUL-terminated, in text_store
  const char* text2;
};

// The run: the list, its texts and the limiter of T entries.
struct State {
  RETEXT_CONVERSION conversion_table[kMaxConversions];
  std::int16_t conversion_count;
  char text_store[kTextStoreSize];
  std::uint32_t text_used;
  char text_limiter;
};

extern State rx;

// The new file while it is written: either the file itself (it did not
// exist, or is a device) or a temporary file beside it that replaces it
// only after everything was written.
struct Output {
  dos::OwnedFile stream;
  char name[kFileNameMax];       // the full name as the user sees it
  char temp_name[kFileNameMax];  // empty when writing into name itself
};

// main.cpp: the whole module; 0 always (every failure has been shown, and
// an existing new file keeps its contents unless the conversion was written
// whole).
int retext_main(int argc, char** argv);

// help.cpp: pages the two help pages; the pager may end the module.
void help();

// conversions.cpp
// Splits text in place at blanks only into at most n words; returns the
// count (the last word found ends at the blank after it).
int split_at_blanks(char* text, char** words, int n);
// The byte a character operand stands for: the word's first character, or
// for "char(n" the decimal n, its low 8 bits kept.
std::uint8_t retext_parse_char(const char* word);
// Shows the missing-limiter message for edit line `line` and waits for a
// key.
void retext_limit_missing(std::uint16_t line);
// Finds the list below the command line and fills the table. Returns 1, or
// -1 after its message and key.
int retext_read_conversions();

// convert.cpp: copies in to out through the conversions. Returns 1,
// kConvertWriteFailed or kConvertReadFailed (nothing shown).
constexpr int kConvertWriteFailed = -1;
constexpr int kConvertReadFailed = -2;
int retext_convert(dos::File* in, dos::File* out);

// files.cpp
// The full name of a file name typed as a command word: unchanged when it
// holds ':' or '\', else after the data path.
void full_name(const char* name, char* full, std::size_t cap);
// Opens the named file in the mode into stream. Returns 1, or -1 after
// "Cannot open text file" and a key.
int retext_open_text_file(const char* name, dos::OwnedFile& stream, const char* mode);
// Opens the new file (mode "wb") for the input `in`, refusing the input
// itself and a file that cannot be written. Returns 1, or -1 after its
// message and key (nothing created, an existing file untouched).
int output_open(const char* name, dos::File* in, Output* out);
// Closes the new file and, for a temporary one, puts it in the place of the
// file it replaces. When the conversion (its result in `converted`), the
// close or the replacement failed, removes what was written, so an existing
// file keeps its old contents, and shows the read or write error. Returns 1,
// or -1 after its message and key.
int output_finish(Output* out, int converted);

}  // namespace retext
