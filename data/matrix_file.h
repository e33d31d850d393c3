// Matrix files read as data sets: a 128-byte text header, text records,
// column labels and rows of doubles, each row with an 8-character label.
// The columns are the variables, the rows the observations, and the row
// label is an extra text variable CASE (variable 0). Values are read from the
// file at every load; the file is never written.
#pragma once

#include <cstddef>
#include <cstdint>

#include "data/data_set.h"

namespace da {

constexpr char MATRIX_FILE_MAGIC[] = "MATRIX77D";  // compared over 9 characters
constexpr std::size_t MATRIX_FILE_MAGIC_LENGTH = 9;
constexpr std::size_t MATRIX_FILE_HEADER_SIZE = 128;
constexpr std::size_t MATRIX_TEXT_RECORD_SIZE = 128;
constexpr std::int32_t MATRIX_ROW_LABEL_WIDTH = 8;
constexpr std::int32_t MATRIX_ELEMENT_SIZE = 8;

// Opens the matrix file name (upper-cased by the caller; a name without ':'
// is taken in the host's data path, no extension is added) into d, which is
// empty, and empties the host's active data name. Its rows are those the
// header gives, held at the rows the file has (one begun counts). Returns 1,
// or -1 after "\nMatrix file %s not found!", "\n%s is not a (suitable)
// matrix file!" or "\nNot enough memory!" has been shown; the file is closed
// again then and d left empty.
std::int16_t data_set_from_matrix(const char* name, DATA_SET* d);
// x = the value of variable v in row j: for v >= 1 the double of the file as
// it is, for v = 0 the row label read as a decimal number. A row or variable
// outside the matrix, or an element the file does not hold, gives
// MISSING_VALUE. Shows nothing.
void matrix_number_load(DATA_SET* d, std::int32_t j, std::int16_t v, double* x);
// Copies the 8-character row label of row j and a NUL into text (9 bytes);
// a row outside the matrix or past the end of the file gives 8 blanks.
// Returns 1, or -1 with the empty text after "\nOnly CASE to be used as
// string variable!" for v other than 0.
std::int16_t matrix_case_load(DATA_SET* d, std::int32_t j, std::int16_t v, char* text);
// Closes the matrix file; closing twice is harmless. The block is freed by
// data_set_close.
void matrix_data_close(DATA_SET* d);
// Shows "\n%s is not a (suitable) matrix file!" and waits for a key.
// Returns -1.
int matrix_not_suitable_report(const char* path);

}  // namespace da
