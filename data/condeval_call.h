// The exchange with CONDEVAL, the outside program that rewrites a SELECT
// expression with parentheses into names joined by '*' and '+': the text goes
// into a 768-byte buffer of the shared memory image, CONDEVAL is started with
// the buffer's far address as "SSSS:OOOO" and waited for, and its rewrite is
// read back from the buffer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace da {

constexpr std::size_t CONDEVAL_BUFFER_SIZE = 768;
constexpr char CONDEVAL_PROGRAM[] = "CONDEVAL.EXE";

// Rewrites select (CONDEVAL_BUFFER_SIZE bytes, NUL-terminated) in place
// through CONDEVAL, started from the host's system directory. Returns 1 with
// the flat text in select; -1 when CONDEVAL cannot be started (select
// unchanged); -2 when it left an empty text or one that is not names joined by
// '*' and '+' (select then holds what it left, cut to 767 characters). Shows
// nothing.
std::int16_t condeval_run(char* select);
// 1 when text is a flat SELECT text: one or more names joined by '*' and '+',
// each name printable characters without blanks or parentheses, with at
// most one '!' in front of it; else 0.
int select_text_is_flat(const char* text);

}  // namespace da
