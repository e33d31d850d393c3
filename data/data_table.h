// DATA tables written in the edit field: a DATA line naming the table, a
// labels line, data lines with one observation each and, optionally, a mask
// line fixing each field's column and width. Values are read from the edit
// field at every load.
#pragma once

#include <cstdint>

#include "runtime/line_text.h"

namespace da {

struct DATA_SET;

// One DATA table definition. Everything but the counts lives in one block
// (std::malloc), freed by data_table_free.
struct MELTA_DATA_MATRIX {
  void* block = nullptr;
  std::int16_t variable_count = 0;     // m, the labels
  std::int16_t observation_count = 0;  // n, last data line - first + 1
  std::int16_t first_data_line = 0;
  char** names = nullptr;              // whole labels, blank-padded to 9
  std::int16_t* field_lengths = nullptr;    // null without a mask line
  char** type_strings = nullptr;       // 'S', activation letter, two blanks
  std::int16_t* field_positions = nullptr;  // columns; null without a mask line
  char** mask_words = nullptr;         // words of the mask line; null without one
  rt::LineText* line_buffer = nullptr; // for the loads
};

// Reads the definition whose DATA line is edit line `line` (0: the first line
// whose words are DATA and the name) into t. Returns 1, or -1 after the
// failure has been shown (also in kelmo playback).
std::int16_t data_table_read(const char* name, MELTA_DATA_MATRIX* t, std::int16_t line);
// Frees the table's block; freeing twice is harmless.
void data_table_free(MELTA_DATA_MATRIX* t);
// Loads variable v of observation j of d's table into x (MISSING_VALUE for
// a missing text). Returns 1, or -1 after the failure has been shown; a
// failed load leaves MISSING_VALUE.
std::int16_t data_table_number_load(DATA_SET* d, std::int16_t j, std::int16_t v, double* x);
// Loads variable v of observation j of d's table as a text into text.
// Returns 1, or -1 after the failure has been shown; a failed load
// leaves the empty text.
std::int16_t data_table_text_load(DATA_SET* d, std::int16_t j, std::int16_t v, rt::LineText& text);
// 1 when a field's text is missing: empty or all blanks, or its first '-' is
// followed by a blank or another '-' or stands last; else 0.
int text_is_missing(const char* text);
// The first edit line from start on whose first word is first_word and, when
// second_word is not null, whose second word is second_word (exact case).
// Returns the line number or -1; shows nothing.
std::int16_t edit_line_find_words(const char* first_word, const char* second_word, std::int16_t start);

}  // namespace da
