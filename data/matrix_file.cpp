#include "data/matrix_file.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data/data_file.h"
#include "data/little_endian.h"
#include "platform/dos.h"
#include "platform/host_objects.h"
#include "platform/numconv.h"
#include "runtime/edit_field.h"
#include "runtime/module.h"
#include "runtime/screen.h"

namespace da {
namespace {

constexpr int kHeaderWords = 7;
// The record's block is sized in 16 bits: 26 bytes a variable.
constexpr std::int32_t kMaxVariables = 65535 / 26;
constexpr char kCaseName[] = "CASE    ";
constexpr char kCaseType[] = "SA--";
constexpr char kColumnType[] = "8A- ";

// What the header says, once it has been found sound.
struct MatrixShape {
  std::int32_t rows = 0;
  std::int32_t columns = 0;
  std::int32_t label_width = 0;
  std::int32_t label_offset = 0;  // file position of the column labels
  std::int32_t row_offset = 0;    // file position of row 1
};

// Reads the header words into shape: the 128 bytes, words padded with blanks
// (or ended by a NUL), taken as a text of their own. False for a header that
// is not a (suitable) matrix header: short, without the magic, fewer than 7
// words, a type other than 0, a row-label width other than 8, negative
// counts, column labels narrower than 8, more columns than the record takes,
// or pieces that end beyond a 32-bit file position.
bool header_read(dos::File* f, MatrixShape& shape) {
  char text[MATRIX_FILE_HEADER_SIZE + 1] = {};
  if (dos::fread(text, 1, MATRIX_FILE_HEADER_SIZE, f) != MATRIX_FILE_HEADER_SIZE) return false;
  text[MATRIX_FILE_HEADER_SIZE] = 0;
  if (std::memcmp(text, MATRIX_FILE_MAGIC, MATRIX_FILE_MAGIC_LENGTH) != 0) return false;
  char* words[kHeaderWords];
  if (rt::split_words(text, words, kHeaderWords) < kHeaderWords) return false;
  const std::int32_t rows = pc::dos_atol(words[1]);
  const std::int32_t columns = pc::dos_atol(words[2]);
  const std::int32_t records = pc::dos_atol(words[3]);
  const std::int32_t row_label_width = pc::dos_atol(words[4]);
  const std::int32_t label_width = pc::dos_atol(words[5]);
  const std::int32_t type = pc::dos_atol(words[6]);
  if (type != 0 || row_label_width != MATRIX_ROW_LABEL_WIDTH) return false;
  if (rows < 0 || columns < 0 || records < 0 || label_width < 8 || columns >= kMaxVariables) return false;
  // Sizes in 64 bits: no count of the header can overflow them.
  const std::int64_t label_offset = static_cast<std::int64_t>(MATRIX_TEXT_RECORD_SIZE) * (std::int64_t{records} + 1);
  const std::int64_t row_offset = label_offset + static_cast<std::int64_t>(columns) * label_width;
  const std::int64_t end = row_offset + std::int64_t{rows} * (std::int64_t{columns} + 1) * MATRIX_ELEMENT_SIZE;
  if (end > INT32_MAX) return false;
  shape.rows = rows;
  shape.columns = columns;
  shape.label_width = label_width;
  shape.label_offset = static_cast<std::int32_t>(label_offset);
  shape.row_offset = static_cast<std::int32_t>(row_offset);
  return true;
}

// Holds the rows at those the file has: a row that begins at or past the
// end of the file is not there, while a last, partial one is (the elements
// it lacks load as missing). A size that cannot be learnt leaves the rows as
// the header gives them.
void rows_bound(dos::File* f, MatrixShape& shape) {
  if (dos::fseek(f, 0, SEEK_END) != 0) return;
  const std::int64_t size = dos::ftell(f);
  if (size < 0) return;
  const std::int64_t row_size = (std::int64_t{shape.columns} + 1) * MATRIX_ELEMENT_SIZE;
  const std::int64_t bytes = size - shape.row_offset;
  const std::int64_t rows = bytes > 0 ? (bytes + row_size - 1) / row_size : 0;
  if (rows < shape.rows) shape.rows = static_cast<std::int32_t>(rows);
}

template <typename T>
std::size_t aligned(std::size_t offset) {
  return (offset + alignof(T) - 1) / alignof(T) * alignof(T);
}

// Carves the block for m variables and points the parts' arrays into it:
// the name and type-string pointers, the field lengths and the active list,
// the names (9 bytes each) and the type strings (5 bytes each). Returns
// false when it cannot be allocated.
bool matrix_block(DataSetParts& parts, std::int16_t m) {
  const std::size_t n = static_cast<std::size_t>(m);
  const std::size_t shorts = aligned<std::int16_t>(2 * n * sizeof(char*));
  const std::size_t names = shorts + 2 * n * sizeof(std::int16_t);
  const std::size_t types = names + 9 * n;
  const std::size_t size = types + 5 * n;
  auto* block = static_cast<char*>(std::calloc(size, 1));
  if (!block) return false;
  parts.block = block;
  parts.names = reinterpret_cast<char**>(block);
  parts.type_strings = parts.names + n;
  parts.field_lengths = reinterpret_cast<std::int16_t*>(block + shorts);
  parts.active_list = parts.field_lengths + n;
  for (std::size_t i = 0; i < n; ++i) {
    parts.names[i] = block + names + 9 * i;
    parts.type_strings[i] = block + types + 5 * i;
  }
  return true;
}

// Reads the label of column c (from 1) from its own slot of the label width
// and keeps its first 8 characters without blanks (and NULs), blank-padded.
void column_label_read(dos::File* f, const MatrixShape& shape, std::int32_t c, char* name) {
  std::uint8_t label[8];
  std::memset(label, ' ', sizeof label);
  const long at = shape.label_offset + static_cast<long>(c - 1) * shape.label_width;
  if (dos::fseek(f, at, SEEK_SET) == 0) dos::fread(label, 1, sizeof label, f);
  int k = 0;
  for (std::uint8_t ch : label) {
    if (ch != ' ' && ch != 0) name[k++] = static_cast<char>(ch);
  }
  while (k < 8) name[k++] = ' ';
  name[8] = 0;
}

// Puts the stream at `at`. A short way forward, such as the label at the
// start of the next row while the scan loads the numbers only, is read
// through: a seek would drop the bytes read ahead and make every element a
// read of its own. False when the stream cannot get there.
bool stream_move_ahead(dos::File* f, std::int64_t at) {
  constexpr std::int64_t kReadThrough = 512;
  const std::int64_t here = dos::ftell(f);
  if (here >= 0 && at >= here && at - here <= kReadThrough) {
    std::uint8_t skipped[kReadThrough];
    const auto gap = static_cast<std::size_t>(at - here);
    return dos::fread(skipped, 1, gap, f) == gap;
  }
  return dos::fseek(f, static_cast<long>(at), SEEK_SET) == 0;
}

// Reads the 8 bytes of element v of row j into bytes. False when the row or
// the variable lies outside the matrix or the file does not hold them.
bool element_read(DATA_SET* d, std::int32_t j, std::int16_t v, std::uint8_t* bytes) {
  if (!d->file.stream || j < 1 || j > d->observation_count || v < 0 || v >= d->variable_count) return false;
  // The header check keeps every element below a 32-bit position.
  const std::int64_t at = d->file.first_record_offset +
                          ((static_cast<std::int64_t>(j) - 1) * d->variable_count + v) * MATRIX_ELEMENT_SIZE;
  if (!stream_move_ahead(d->file.stream, at)) return false;
  return dos::fread(bytes, 1, MATRIX_ELEMENT_SIZE, d->file.stream) == MATRIX_ELEMENT_SIZE;
}

}  // namespace

int matrix_not_suitable_report(const char* path) {
  return rt::message_error("\n%s is not a (suitable) matrix file!", path);
}

std::int16_t data_set_from_matrix(const char* name, DATA_SET* d) {
  char path[DATA_FILE_PATH_SIZE];
  int length;
  if (std::strchr(name, ':')) {
    length = std::snprintf(path, sizeof path, "%s", name);
  } else {
    char data_path[pc::kDataPathSize];
    rt::host_text_copy(rt::host.data_path, data_path, sizeof data_path);
    length = std::snprintf(path, sizeof path, "%s%s", data_path, name);
  }
  // A name cut to fit would open some other file.
  dos::OwnedFile f(length >= 0 && static_cast<std::size_t>(length) < sizeof path ? dos::fopen(path, "rb") : nullptr);
  if (!f) return static_cast<std::int16_t>(rt::message_error("\nMatrix file %s not found!", path));
  MatrixShape shape;
  if (!header_read(f.get(), shape)) {
    f.reset();
    return static_cast<std::int16_t>(matrix_not_suitable_report(path));
  }
  rows_bound(f.get(), shape);
  const auto m = static_cast<std::int16_t>(shape.columns + 1);
  DataSetParts parts{.kind = DATA_KIND_MATRIX, .variable_count = m, .observation_count = shape.rows};
  if (!matrix_block(parts, m)) {
    f.reset();
    return static_cast<std::int16_t>(data_nomem_report());
  }
  std::memcpy(parts.names[0], kCaseName, sizeof kCaseName);
  std::memcpy(parts.type_strings[0], kCaseType, sizeof kCaseType);
  parts.field_lengths[0] = 8;
  for (std::int16_t c = 1; c < m; ++c) {
    column_label_read(f.get(), shape, c, parts.names[c]);
    std::memcpy(parts.type_strings[c], kColumnType, sizeof kColumnType);
    parts.field_lengths[c] = 8;
    parts.active_list[c - 1] = c;
  }
  parts.active_count = static_cast<std::int16_t>(m - 1);
  data_set_fill(d, parts);  // 1: the parts bring their active list
  d->file.stream = f.release();
  d->file.descriptor_offset = shape.label_offset;  // the column labels
  d->file.first_record_offset = shape.row_offset;  // row 1
  rt::host_text_store(rt::host.active_data_name, pc::kActiveDataNameSize, "");
  return 1;
}

void matrix_number_load(DATA_SET* d, std::int32_t j, std::int16_t v, double* x) {
  std::uint8_t bytes[MATRIX_ELEMENT_SIZE + 1] = {};
  if (!element_read(d, j, v, bytes)) {
    *x = MISSING_VALUE;
  } else if (v == 0) {
    *x = pc::dos_atof(reinterpret_cast<const char*>(bytes));
  } else {
    const std::uint64_t u = get_le64(bytes);
    std::memcpy(x, &u, sizeof *x);
  }
}

std::int16_t matrix_case_load(DATA_SET* d, std::int32_t j, std::int16_t v, char* text) {
  if (v != 0) {
    text[0] = 0;
    return static_cast<std::int16_t>(rt::message_error("\nOnly CASE to be used as string variable!"));
  }
  std::uint8_t bytes[MATRIX_ELEMENT_SIZE];
  if (!element_read(d, j, 0, bytes)) std::memset(bytes, ' ', sizeof bytes);
  std::memcpy(text, bytes, sizeof bytes);
  text[MATRIX_ELEMENT_SIZE] = 0;
  return 1;
}

void matrix_data_close(DATA_SET* d) {
  if (d->file.stream) dos::fclose(d->file.stream);
  d->file.stream = nullptr;
}

}  // namespace da
