#include "data/data_write.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "data/data_file.h"
#include "runtime/edit_field.h"
#include "runtime/module.h"
#include "runtime/number_text.h"
#include "runtime/screen.h"

namespace da {

namespace {

constexpr const char* kSaveArea = "DATA SAVE";
constexpr int kFieldMax = 255;

// A field report: the message formatted with the variable's name, shown with
// a key wait, or written as error tag 4 during kelmo playback. Returns -1.
int field_report(const DATA_SET* d, std::int16_t v, const char* format) {
  char message[64];
  std::snprintf(message, sizeof message, format, d->names[v]);
  return data_error_report(ERROR_DATA_SAVE, kSaveArea, message);
}

// The report of a DATA table without a mask line: error tag 5 during kelmo
// playback, else the message with a key wait. Returns -1.
int mask_line_report() {
  if (rt::host.kelmo_mode == 2) return error_tag_write(ERROR_DATA_SAVE_TABLE, kSaveArea, "Cannot write to the data table!");
  rt::message_show("\nCannot write to the data table!");
  rt::message_show("\nMask line in DATA <name>,L1,L2,<label line>,<mask line>");
  rt::message_show(" missing!");
  rt::press_any_key();
  return -1;
}

// The report of a data set that cannot be written (value lists and matrix
// files), shown with a key wait also during kelmo playback. Returns -1.
int cannot_write_report() {
  rt::message_show("\nCannot write data!");
  rt::press_any_key();
  return -1;
}

// 1 when the table has the field positions of a mask line.
int table_has_mask(const MELTA_DATA_MATRIX* t) {
  return t->mask_words && t->field_positions && t->field_lengths ? 1 : 0;
}

// The field length of variable v held to 0 .. kFieldMax.
int field_length(const DATA_SET* d, std::int16_t v) {
  const int n = d->field_lengths ? d->field_lengths[v] : 0;
  return n < 0 ? 0 : (n > kFieldMax ? kFieldMax : n);
}

// The checks shared by the writes into a data file: 1 when observation j
// and variable v lie inside the file and the field is not protected; -1
// (after the field report for a protected field) otherwise.
int file_field_writable(const DATA_SET* d, std::int32_t j, std::int16_t v) {
  if (j < 1 || j > d->observation_count || v < 0 || v >= d->variable_count) return -1;
  if (d->type_strings[v][TYPE_PROTECTION] == 'P') return field_report(d, v, "Field %.8s is protected!");
  return 1;
}

// The value stored for a magnitude beyond the missing limit, by storage type.
double missing_form(char storage) {
  switch (storage) {
    case '1': return 255;
    case '2': return 32767;
    case '4': return 1e38;
    default: return MISSING_VALUE;
  }
}

// Writes x into a data file's field. Returns 1, or -1 as data_number_write.
std::int16_t file_number_write(DATA_SET* d, std::int32_t j, std::int16_t v, double x) {
  if (file_field_writable(d, j, v) < 0) return -1;
  const char storage = d->type_strings[v][TYPE_STORAGE];
  if (storage != 'S') {
    if (std::fabs(x) > MISSING_LIMIT) x = missing_form(storage);
    return datafile_number_save(&d->file, j, v, x) < 0 ? -1 : 1;
  }
  const int length = field_length(d, v);
  char text[kFieldMax + 1];
  std::memset(text, ' ', static_cast<std::size_t>(length));
  text[length] = 0;
  if (std::fabs(x) <= MISSING_LIMIT) {
    int width = rt::host.accuracy + 2;
    if (width > length) width = length;
    if (width < 1) width = 1;
    char number[rt::kNumberTextSize];
    rt::number_fit_width(x, static_cast<std::int16_t>(width), number);
    const std::size_t n = std::strlen(number);
    if (n <= static_cast<std::size_t>(length)) std::memcpy(text, number, n);
  }
  return datafile_number_save(&d->file, j, v, x, text) < 0 ? -1 : 1;
}

// Writes x into a DATA table's field by its mask word. Returns 1, or -1
// after the mask-line report.
std::int16_t table_number_write(DATA_SET* d, std::int32_t j, std::int16_t v, double x) {
  MELTA_DATA_MATRIX* t = &d->table;
  if (!table_has_mask(t)) return static_cast<std::int16_t>(mask_line_report());
  if (v < 0 || v >= t->variable_count) return -1;
  const int length = field_length(d, v);
  char text[rt::kNumberTextSize];
  std::memset(text, ' ', static_cast<std::size_t>(length));
  if (length > 0) text[length - 1] = '-';
  text[length] = 0;
  if (std::fabs(x) < MISSING_LIMIT) {
    char number[rt::kNumberTextSize];
    if (rt::number_format(x, t->mask_words[v], number) == 1) std::snprintf(text, sizeof text, "%s", number);
  }
  data_table_text_write(t, j, v, text);
  return 1;
}

}  // namespace

std::int16_t data_table_text_write(MELTA_DATA_MATRIX* t, std::int32_t j, std::int16_t v, const char* text) {
  if (!table_has_mask(t) || v < 0 || v >= t->variable_count) return -1;
  // Only the table's own data lines are written, never the lines after it.
  if (j < 1 || j > t->observation_count) return -1;
  const std::int32_t line = static_cast<std::int32_t>(t->first_data_line) + j - 1;
  if (line < 1 || line > rt::host.edit_line_count) return -1;
  std::uint8_t* cells = rt::edit_line_at(static_cast<std::uint16_t>(line));
  if (!cells) return -1;
  const int column = t->field_positions[v];
  int length = t->field_lengths[v];
  if (column < 0 || column >= rt::host.line_width || length < 0) return -1;
  if (length > rt::host.line_width - column) length = rt::host.line_width - column;
  std::memset(cells + column, ' ', static_cast<std::size_t>(length));
  const std::size_t n = strnlen(text, static_cast<std::size_t>(length));
  std::memcpy(cells + column, text, n);
  return 1;
}

std::int16_t data_number_write(DATA_SET* d, std::int32_t j, std::int16_t v, double x) {
  switch (d->kind) {
    case DATA_KIND_FILE: return file_number_write(d, j, v, x);
    case DATA_KIND_TABLE: return table_number_write(d, j, v, x);
    default: return static_cast<std::int16_t>(cannot_write_report());
  }
}

std::int16_t data_alpha_write(DATA_SET* d, std::int32_t j, std::int16_t v, const char* text) {
  switch (d->kind) {
    case DATA_KIND_FILE: {
      if (file_field_writable(d, j, v) < 0) return -1;
      if (d->type_strings[v][TYPE_STORAGE] != 'S') return static_cast<std::int16_t>(field_report(d, v, "Field %.8s is not a string field!"));
      const int length = field_length(d, v);
      char field[kFieldMax + 1];
      std::memset(field, ' ', static_cast<std::size_t>(length));
      field[length] = 0;
      std::memcpy(field, text, strnlen(text, static_cast<std::size_t>(length)));
      return datafile_field_write(&d->file, j, v, field) < 0 ? -1 : 1;
    }
    case DATA_KIND_TABLE:
      if (!table_has_mask(&d->table)) return static_cast<std::int16_t>(mask_line_report());
      data_table_text_write(&d->table, j, v, text);
      return 1;
    default: return static_cast<std::int16_t>(cannot_write_report());
  }
}

}  // namespace da
