/*
 * Opens a data set by name from one of four sources, then sends loads and closing to that source's
 * code by d->kind. data_set_open_full tests for a matrix name first, then searches the edit field
 * for a DATA line, and takes the name as a data file last. Tables and files are read into a local
 * record, the shared fields are filled from it, and the record is copied into d, which owns the
 * source from then until data_set_close.
 */
#include "data/data_set_open.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "data/conditions.h"
#include "data/data_file.h"
#include "data/data_table.h"
#include "data/edit_text.h"
#include "data/matrix_file.h"
#include "data/value_list.h"
#include "platform/ascii.h"
#include "platform/host_objects.h"
#include "platform/numconv.h"
#include "runtime/edit_field.h"
#include "runtime/line_text.h"
#include "runtime/module.h"
#include "runtime/screen.h"

namespace da {
namespace {

// The parts of a DATA table or a data file, whose records carry their
// variables' arrays alike; the active list is built.
template <typename Source>
DataSetParts source_parts(std::int16_t kind, const Source& s, std::int16_t type_string_length) {
  // The block and the active list stay null, which makes data_set_fill build the list in a block
  // that d frees separately from the source's arrays.
  return {.kind = kind,
          .variable_count = s.variable_count,
          .observation_count = s.observation_count,
          .type_string_length = type_string_length,
          .names = s.names,
          .field_lengths = s.field_lengths,
          .type_strings = s.type_strings,
          .field_positions = s.field_positions};
}

// The first DATA line (up to the edit line limit) whose second word,
// upper-cased, is the name (upper case) or begins with the name and ':'.
// Returns its line number, with *list set for the second form; 0 when none.
std::int16_t data_line_find(const char* upper_name, bool* list) {
  const std::size_t length = std::strlen(upper_name);
  const std::int32_t limit = std::min(rt::host.edit_line_limit, rt::host.edit_line_count);
  for (std::int32_t i = 1; i <= limit; ++i) {
    rt::LineText buffer;
    char* words[2];
    if (rt::split_words(edit_text_read(buffer, i), words, 2) != 2 || std::strcmp(words[0], "DATA") != 0) continue;
    pc::ascii_upper(words[1]);
    if (std::strncmp(words[1], upper_name, length) != 0) continue;
    // With the name AB, the words AB and AB: match, but ABC does not, though its first two letters
    // agree.
    if (words[1][length] == 0 || words[1][length] == ':') {
      *list = words[1][length] == ':';
      return static_cast<std::int16_t>(i);
    }
  }
  return 0;
}

// "DATA name IN file[,first[,last]]" on line i, or a DATA table.
std::int16_t data_line_open(const char* upper_name, std::int16_t i, DATA_SET* d, DataOpenOptions options) {
  rt::LineText buffer;
  char* words[6];
  const std::int16_t count = rt::split_words(edit_text_read(buffer, i), words, 6);
  // Too few words for a file name, or a third word other than IN, means a table, whose reader
  // splits the line again.
  if (count < 4 || std::strcmp(words[2], "IN") != 0) return data_set_from_table(upper_name, d, i);
  if (data_set_from_file(words[3], d, options) < 0) return -1;
  const std::int32_t n = d->observation_count;
  // With n = 100, END-9 gives 91, while 0 or a negative bound becomes 1.
  if (count >= 5) d->first_observation = std::max(obs_bound_parse(words[4], n), std::int32_t{1});
  if (count >= 6) {
    const std::int32_t last = obs_bound_parse(words[5], n);
    // A last bound of 80 after a first of 91, or one above n, falls back to n.
    d->last_observation = last < d->first_observation || last > n ? n : last;
  }
  return 1;
}

}  // namespace

std::int16_t data_set_open_full(const char* name, DATA_SET* d, DataOpenOptions options) {
  rt::LineText copy;
  if (std::strcmp(name, "*") == 0) {
    rt::host_text_copy(rt::host.active_data_name, copy, sizeof copy);
  } else {
    std::snprintf(copy, sizeof copy, "%s", name);
  }
  pc::ascii_upper(copy);
  // This comes before the search for a DATA line, so a name holding .M anywhere is not looked up
  // in the edit field; the upper-casing above lets .m count too.
  if (std::strstr(copy, ".M")) return data_set_from_matrix(copy, d);
  bool list = false;
  const std::int16_t line = data_line_find(copy, &list);
  if (line > 0 && list) return data_set_from_values(name, d, line);
  if (line > 0) return data_line_open(copy, line, d, options);
  return data_set_from_file(copy, d, options);
}

std::int16_t data_set_open_update(const char* name, DATA_SET* d) {
  return data_set_open_full(name, d, {.access = DataAccess::kUpdate});
}

std::int16_t data_set_open_read(const char* name, DATA_SET* d) { return data_set_open_full(name, d, {}); }

std::int32_t obs_bound_parse(const char* word, std::int32_t n) {
  const bool end = pc::ascii_iequal(std::string_view(word, strnlen(word, 3)), "END");
  if (!end) return pc::dos_atol(word);
  // The sum is formed in 64 bits so that a large number after END cannot wrap before the clamp. A
  // single character after END is ignored: END5 gives n.
  std::int64_t bound = n;
  if (std::strlen(word) > 4) bound += pc::dos_atol(word + 3);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(bound, INT32_MIN, INT32_MAX));
}

std::int16_t data_set_from_table(const char* name, DATA_SET* d, std::int16_t line) {
  MELTA_DATA_MATRIX table;
  if (data_table_read(name, &table, line) < 0) return -1;
  if (data_set_fill(d, source_parts(DATA_KIND_TABLE, table, 4)) < 0) {
    data_table_free(&table);
    return -1;
  }
  // The arrays d points at lie in the table's block. Copying the record hands that block to d, so
  // the local one must not be freed after this.
  d->table = table;
  return 1;
}

std::int16_t data_set_from_file(const char* name, DATA_SET* d, DataOpenOptions options) {
  DATA_FILE_DESC file;
  if (datafile_open_full(name, &file, options) < 0) return -1;
  if (data_set_fill(d, source_parts(DATA_KIND_FILE, file, static_cast<std::int16_t>(file.information_length - 4))) < 0) {
    datafile_close(&file);
    return -1;
  }
  d->file = file;
  return 1;
}

void data_set_close(DATA_SET* d) {
  obs_conditions_free(d);
  std::free(d->block);
  d->block = nullptr;
  // The kind selects the release, so d is reset only after the switch. An empty d has kind 0 and
  // takes the default branch.
  switch (d->kind) {
    case DATA_KIND_FILE: datafile_close(&d->file); break;
    case DATA_KIND_TABLE: data_table_free(&d->table); break;
    case DATA_KIND_MATRIX: matrix_data_close(d); break;
    default: break;
  }
  *d = DATA_SET{};
}

std::int16_t data_set_reopen_write(const char* name, DATA_SET* d) {
  if (d->kind != DATA_KIND_FILE) return 1;
  return datafile_reopen_write(name, &d->file);
}

std::int16_t data_number_load(DATA_SET* d, std::int32_t j, std::int16_t v, double* x) {
  *x = MISSING_VALUE;
  // An empty data set has no variables, so it returns here with 1 and the missing value and does
  // not reach the -1 below.
  if (v < 0 || v >= d->variable_count) return 1;
  // Observations of the edit field and of matrix files outside the data set
  // are missing; a data file reads them as its missing codes.
  const bool outside = j < 1 || j > d->observation_count;
  switch (d->kind) {
    case DATA_KIND_FILE: datafile_number_load(&d->file, j, v, x); return 1;
    case DATA_KIND_VALUES:
      if (!outside) values_number_load(d, static_cast<std::int16_t>(j), v, x);
      return 1;
    case DATA_KIND_MATRIX: matrix_number_load(d, j, v, x); return 1;
    case DATA_KIND_TABLE:
      if (outside) return 1;
      // j is within 1 to n here, and a table's n comes from a 16-bit count, so the cast keeps its
      // value.
      return data_table_number_load(d, static_cast<std::int16_t>(j), v, x);
    default: return -1;
  }
}

std::int32_t data_run_load(DATA_SET* d, std::int32_t first, std::int32_t count, std::int16_t v, double* x) {
  if (d->kind != DATA_KIND_FILE || d->conditions.slot_count != 0 || count <= 0) return 0;
  datafile_numbers_load(&d->file, first, count, v, x);
  return count;
}

std::int32_t data_columns_load(DATA_SET* d, std::int32_t first, std::int32_t count, const std::int16_t* vars, int n,
                               double* const* x) {
  if (d->kind != DATA_KIND_FILE || count <= 0) return 0;
  if (n <= 0) return count;
  // The first column decides how many observations are taken, and the others load exactly that
  // many, so all columns cover the same ones. If 120 of 500 come with it, 120 is returned and the
  // next call can start at first + 120.
  const std::int32_t run = datafile_numbers_load_held(&d->file, first, count, vars[0], x[0]);
  for (int k = 1; k < n; ++k) datafile_numbers_load(&d->file, first, run, vars[k], x[k]);
  return run;
}

std::int16_t data_alpha_load(DATA_SET* d, std::int32_t j, std::int16_t v, rt::LineText& text) {
  text[0] = 0;
  // This stands before the range check, so a value list is refused whatever v is.
  if (d->kind == DATA_KIND_VALUES) {
    rt::message_show("\ndata_alpha_load not in samples!");
    return -1;
  }
  if (v < 0 || v >= d->variable_count) return 1;
  const bool outside = j < 1 || j > d->observation_count;
  switch (d->kind) {
    case DATA_KIND_FILE: datafile_field_read(&d->file, j, v, text); return 1;
    case DATA_KIND_MATRIX: return matrix_case_load(d, j, v, text);
    case DATA_KIND_TABLE:
      if (outside) return 1;
      return data_table_text_load(d, static_cast<std::int16_t>(j), v, text);
    default: return -1;
  }
}

}  // namespace da
