// Data files and matrix files built from readable descriptions: the
// variables with their names, type strings and field lengths, the rows of
// values (numbers, texts, missing codes or raw bytes) and the text lines.
// The tests build their fixtures with it, mkdata the files users ask for,
// and the build the data files of the examples; no such file is ever kept
// as a binary. (The namespace keeps the name its first users, the tests,
// gave it.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace da_test {

// One variable. The name fills the first 8 bytes of the name field, the
// label the rest.
struct FileVariable {
  std::string name;
  std::string type = "8A- ";  // cut or blank-padded to the file's type length
  std::int16_t length = 0;    // 0: the storage type's width (8 for 'S')
  std::string label;

  FileVariable() = default;
  FileVariable(std::string n, std::string t = "8A- ", std::int16_t len = 0, std::string l = {})
      : name(std::move(n)), type(std::move(t)), length(len), label(std::move(l)) {}
};

// One field of one observation.
struct Cell {
  enum Kind { kMissing, kNumber, kText, kBytes };
  Kind kind = kMissing;
  double number = 0;
  std::string text;  // the text, or the raw bytes
};

// A number stored by the variable's storage type ('S': "%g", right-aligned).
Cell num(double x);
// A text, cut or blank-padded to the field.
Cell text(const std::string& t);
// The storage type's missing code: 255, 32767, 1e38, eight 0xFF bytes or
// blanks.
Cell missing();
// Bytes stored as they are, filled with zeros to the field.
Cell bytes(const std::string& raw);

struct DataFileSpec {
  std::vector<FileVariable> variables;
  std::vector<std::vector<Cell>> rows;  // missing cells at the end of a short row
  std::vector<std::string> text_lines;
  std::int16_t text_line_length = 0;    // 0: the longest text line
  std::int16_t slots = 0;               // descriptor slots m1; 0: one per variable
  std::int16_t name_field_length = 16;
  std::int16_t type_length = 4;
  std::int32_t observations = -1;       // n of the header; -1: the rows
  std::int16_t record_padding = 0;      // unused bytes at the end of each record
};

// Header offsets of the fields tests change to build malformed files.
constexpr std::size_t kRecordLengthAt = 16;
constexpr std::size_t kSlotsAt = 18;
constexpr std::size_t kVariablesAt = 20;
constexpr std::size_t kObservationsAt = 22;
constexpr std::size_t kNameFieldLengthAt = 26;
constexpr std::size_t kInformationLengthAt = 28;
constexpr std::size_t kTextLineCountAt = 30;
constexpr std::size_t kTextLineLengthAt = 32;
constexpr std::size_t kTextOffsetAt = 34;
constexpr std::size_t kDescriptorOffsetAt = 38;
constexpr std::size_t kRecordOffsetAt = 42;

// A description from rows of cell texts: a number, a text for an 'S'
// variable, or "?" for the storage type's missing code.
DataFileSpec spec_from_rows(const std::vector<FileVariable>& variables,
                            const std::vector<std::vector<std::string>>& rows);

// The file's bytes: the 64-byte header, the text lines from byte 64, the
// descriptors, then the records, fields in the order of the variables.
std::string data_file_bytes(const DataFileSpec& spec);
// Where descriptor i and record j (from 1) begin in the bytes of spec.
std::size_t descriptor_offset(const DataFileSpec& spec, std::size_t i);
std::size_t record_offset(const DataFileSpec& spec, std::size_t j);
// Little-endian numbers written over the bytes at offset.
void put16(std::string& bytes, std::size_t offset, std::int16_t v);
void put32(std::string& bytes, std::size_t offset, std::int32_t v);
// A matrix file of doubles: the header words blank-padded to 128 bytes, k
// text records, the column labels in slots of label_width bytes, then each
// row's 8-byte label and its values. Labels are cut or blank-padded to their
// slots.
struct MatrixFileSpec {
  std::string header;  // empty: the words of the fields below
  int text_records = 0;            // k
  std::vector<std::string> texts;  // record i's text, blank-padded; records past them are all 'T'
  int label_width = 8;
  std::vector<std::string> columns;
  std::vector<std::string> row_labels;
  std::vector<std::vector<double>> rows;
};
// The bytes of the matrix file spec describes.
std::string matrix_file_bytes(const MatrixFileSpec& spec);
// The same with no text records and labels of 8.
std::string matrix_file_bytes(const std::vector<std::string>& columns, const std::vector<std::string>& row_labels,
                              const std::vector<std::vector<double>>& rows);

// Writes the bytes to a host file; false when it cannot be written.
bool file_write(const std::string& host_path, const std::string& bytes);
// Reads a whole host file (empty when it cannot be read).
std::string file_read(const std::string& host_path);

}  // namespace da_test
