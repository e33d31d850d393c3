// Writing one value into one field of an open data set: a number, a text,
// and below both a text into a field of a DATA table in the edit field.
// Data files are written through the data-file field writers, DATA tables by
// the columns and widths of their mask line; value lists and matrix files
// cannot be written. Observations count from 1.
#pragma once

#include <cstdint>

#include "data/data_set.h"

namespace da {

// Writes x into variable v of observation j: beyond MISSING_LIMIT as the
// storage type's missing code, into an 'S' field of a data file as its
// number text (blanks when it does not fit), into a DATA table by the
// variable's mask word (blanks and a '-' when it does not fit). Returns 1
// when written; -1 silently for an observation or variable outside a data
// file or a write the file refused, else -1 after the report has been shown
// (or written as an error tag during kelmo playback).
std::int16_t data_number_write(DATA_SET* d, std::int32_t j, std::int16_t v, double x);
// Writes text into variable v of observation j, cut or blank-padded to the
// field. Results as for data_number_write; a data-file field that is not a
// string field is refused with its report.
std::int16_t data_alpha_write(DATA_SET* d, std::int32_t j, std::int16_t v, const char* text);
// Blanks the field of variable v in the edit line of observation j and
// copies text into it (at most the field's width). Returns 1, or -1 when
// nothing was written: no mask line, a variable or observation outside the
// table, or an edit line beyond the last. Shows nothing.
std::int16_t data_table_text_write(MELTA_DATA_MATRIX* t, std::int32_t j, std::int16_t v, const char* text);

}  // namespace da
