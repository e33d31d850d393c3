// Readable tables, the text users write to make a data file or a matrix
// file with mkdata:
//
//   # a comment line (not stored)
//   > a text line of the file (INDEX shows the text lines as its comment)
//   NAME:S:8  REGION  MONTH:2  SALES:8A-R     <- the header
//   Baker     North   1        1520.5         <- one row per observation
//   "Ann Lee" South   2        -              <- a quoted text; - is missing
//
// Words are separated by blanks or tabs; a word that begins with '"' runs to
// the next '"' and is always a text. The table is UTF-8 text; every
// character must have a form in the PC's code page 437, in which the files
// keep their texts.
//
// Data file header: one word per variable, NAME or NAME:TYPE or
// NAME:TYPE:LENGTH. NAME has 1 to 8 characters. TYPE is the variable's type
// string: its storage type ('1' byte 0-254, '2' 16-bit integer, '4' single,
// '8' double, 'S' text), then, when given, its activation letter (default
// 'A'), its protection ('P' protected, default '-') and its measurement-scale
// letter (default blank). Without TYPE a variable is "8A- ". LENGTH is a
// text variable's field length, 1-255 (default: its longest text). In a row,
// the word - is the storage type's missing code.
//
// Matrix file header: the column labels (1 to 8 characters each). Each row
// is its row label (at most 8 characters) and one number per column; a
// matrix file has no missing values. The text lines become its text
// records of 128 characters.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/writer/data_file_writer.h"

namespace mkdata {

// One word of a table, as it stood.
struct TableWord {
  std::string text;     // CP437 bytes, without the quotes
  bool quoted = false;
};

// A table split into its parts; each row and the header remember their
// line number (from 1) for the messages.
struct Table {
  std::vector<std::string> text_lines;  // CP437 bytes
  std::vector<TableWord> header;
  int header_line = 0;
  std::vector<std::vector<TableWord>> rows;
  std::vector<int> row_lines;
};

// Splits the table's text. False with a reason ("line 4: ...") for a word
// whose quote is not closed, a character without a CP437 form or a table
// without a header.
bool table_split(std::string_view text, Table& out, std::string& err);
// The data file the table describes. False with a reason.
bool data_file_from_table(const Table& t, da_test::DataFileSpec& out, std::string& err);
// The matrix file the table describes. False with a reason.
bool matrix_file_from_table(const Table& t, da_test::MatrixFileSpec& out, std::string& err);
// True when a file of this name is a matrix file, as the modules read
// names: its last component, in upper case, holds ".M".
bool names_matrix_file(std::string_view path);

}  // namespace mkdata
