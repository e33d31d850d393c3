// The edit field as a module sees it: line reads and writes, the word
// splitter, and edit-line references (a number, END, CUR or a label, with an
// optional offset).
#pragma once

#include <cstdint>

#include "runtime/line_text.h"

namespace rt {

// Copies line j (control column first) into buffer: line_width characters,
// a NUL inside the line ending the copy and NULs filling the rest, then a
// NUL. A line outside the edit and shadow lines reads as empty.
void edit_line_read(LineText& buffer, std::uint16_t j);
// Pointer to the line_width characters of line j in the image, or nullptr
// when j is not an edit or shadow line.
std::uint8_t* edit_line_at(std::uint16_t j);
// The shadow line of edit line j: the line the shadow index names for it
// when that is one of the stored shadow lines, else 0 (also for a j outside
// the edit lines).
std::uint16_t shadow_line_of(std::uint16_t j);
// Writes min(strlen(text), line_width - col) characters of text into line j
// from column col; nothing else changes. A line outside the edit and shadow
// lines shows "Line number error!" and waits for a key.
void edit_line_write(const char* text, std::uint16_t j, std::uint16_t col);
// Whether a reference by label, END or CUR that names no line from min on
// shows "Line '<reference>' not found!" and waits for a key (a number that
// names no edit line always does).
enum class LineNotFound : std::uint8_t { kQuiet, kReported };
// The line a reference names, not below min, or 0 when it does not resolve
// (the message shown as told above).
std::uint16_t edit_line_resolve(const char* reference, std::uint16_t min, LineNotFound not_found);
// Shows "Line '<reference>' not found!" in colour '7' and waits for a key.
void line_not_found_report(const char* reference);
// The last edit line whose text columns are not all blank, 0 when none.
std::int16_t last_nonblank_line();
// Splits text in place at blanks and commas into at most max words; returns
// the count.
std::int16_t split_words(char* text, char** words, std::int16_t max);
// 1 when text does not begin with '0' and holds only digits (the empty text
// included), else 0.
int text_is_plain_number(const char* text);
// 1 when the first n characters (or all before the NUL) are blanks, else 0.
int text_is_blank(const char* text, std::int16_t n);

}  // namespace rt
