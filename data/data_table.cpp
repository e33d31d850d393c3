#include "data/data_table.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data/data_set.h"
#include "data/edit_text.h"
#include "platform/host_objects.h"
#include "platform/numconv.h"
#include "runtime/edit_field.h"
#include "runtime/line_text.h"
#include "runtime/module.h"
#include "runtime/screen.h"

namespace da {
namespace {

constexpr std::int16_t kMaxLabels = 100;
constexpr std::size_t kLineSize = rt::kLineSize;

// 1 when the text columns of edit line j are all blank.
bool line_is_empty(std::int32_t j) {
  rt::LineText buffer;
  const char* text = edit_text_read(buffer, j);
  const std::int16_t columns = std::min<std::int16_t>(rt::host.text_columns, static_cast<std::int16_t>(rt::host.line_width - 1));
  return rt::text_is_blank(text, columns) != 0;
}

// Reports a labels line without labels, in the wording of the module's build.
std::int16_t labels_missing(std::int32_t labels_line, char** words, std::int16_t word_count) {
  if (!rt::settings.labels_missing_by_reference) {
    return static_cast<std::int16_t>(rt::message_error("\nLabels missing on line %d!", static_cast<int>(labels_line)));
  }
  // The short form has no labels-line reference: its line number stands in.
  char number[16];
  std::snprintf(number, sizeof number, "%d", static_cast<int>(labels_line));
  const char* reference = word_count >= 5 ? words[4] : number;
  std::snprintf(rt::message_buffer, sizeof rt::message_buffer, "\nLabels missing on line '%s'!", reference);
  rt::message_show(rt::message_buffer);
  return -1;
}

// Space a byte offset needs so that the next part is aligned for T.
template <typename T>
std::size_t aligned(std::size_t offset) {
  return (offset + alignof(T) - 1) / alignof(T) * alignof(T);
}

// Carves the block for m variables whose labels need label_bytes and points
// the record's arrays into it (mask arrays left null). Returns false when it
// cannot be allocated.
bool table_block(MELTA_DATA_MATRIX* t, std::int16_t m, std::size_t label_bytes, rt::LineText** mask_copy,
                 std::int16_t** lengths, std::int16_t** positions, char*** mask_words) {
  const std::size_t n = static_cast<std::size_t>(m);
  std::size_t size = 3 * n * sizeof(char*);
  const std::size_t shorts = aligned<std::int16_t>(size);
  size = shorts + 2 * n * sizeof(std::int16_t);
  const std::size_t labels = size;
  const std::size_t types = labels + label_bytes;
  const std::size_t mask = types + 5 * n;
  const std::size_t line = mask + kLineSize;
  size = line + kLineSize;
  char* block = static_cast<char*>(std::calloc(1, size));
  if (!block) return false;
  t->block = block;
  char** pointers = reinterpret_cast<char**>(block);
  t->names = pointers;
  t->type_strings = pointers + n;
  *mask_words = pointers + 2 * n;
  *lengths = reinterpret_cast<std::int16_t*>(block + shorts);
  *positions = *lengths + n;
  char* label = block + labels;
  for (std::size_t i = 0; i < n; ++i) {
    t->type_strings[i] = block + types + 5 * i;
    std::memcpy(t->type_strings[i], "SA  ", 5);
  }
  t->names[0] = label;
  *mask_copy = reinterpret_cast<rt::LineText*>(block + mask);
  t->line_buffer = reinterpret_cast<rt::LineText*>(block + line);
  return true;
}

// Resolves the line reference of a DATA line word; 0 after its report.
std::int32_t reference_resolve(const char* word) { return rt::edit_line_resolve(word, 1, rt::LineNotFound::kReported); }

// Finds the text of variable v in observation j of d's table: the field of
// its mask word in the data line, or without a mask line word v of the line.
// *value then points at it (in the table's line buffer). Returns 1, or -1
// after "Incorrect mask for data on edit line %d!" (a field whose neighbours
// are not blank) or "Invalid data line %d" (fewer words than variables) has
// been shown.
std::int16_t table_value_find(DATA_SET* d, std::int16_t j, std::int16_t v, const char** value) {
  MELTA_DATA_MATRIX* t = &d->table;
  if (v < 0 || v >= t->variable_count || !t->line_buffer) return -1;
  const std::int32_t e = static_cast<std::int32_t>(t->first_data_line) + j - 1;
  if (t->field_positions) {
    const std::int32_t position = t->field_positions[v];
    const std::int32_t length = t->field_lengths[v];
    const std::uint8_t* line = e >= 1 && e <= rt::host.edit_line_count ? rt::edit_line_at(static_cast<std::uint16_t>(e)) : nullptr;
    // Past the end of the line, and on a line outside the edit lines, reads blanks.
    auto at = [&](std::int32_t c) -> char {
      return line && c >= 0 && c < rt::host.line_width ? static_cast<char>(line[c]) : ' ';
    };
    if ((position > 1 && at(position - 1) != ' ') || at(position + length) != ' ') {
      return static_cast<std::int16_t>(rt::message_error("\nIncorrect mask for data on edit line %d!", static_cast<int>(e)));
    }
    rt::LineText& buffer = *t->line_buffer;
    for (std::int32_t i = 0; i < length; ++i) buffer[i] = at(position + i);
    buffer[length] = 0;
    *value = buffer;
    return 1;
  }
  char* words[kMaxLabels];
  const std::int16_t wanted = static_cast<std::int16_t>(v + 1);
  if (rt::split_words(edit_text_read(*t->line_buffer, e), words, wanted) < wanted) {
    return static_cast<std::int16_t>(rt::message_error("\nInvalid data line %d", static_cast<int>(e)));
  }
  *value = words[v];
  return 1;
}

}  // namespace

int text_is_missing(const char* text) {
  const char* p = text;
  while (*p == ' ') ++p;
  if (*p == 0) return 1;
  const char* dash = std::strchr(text, '-');
  if (!dash) return 0;
  return dash[1] == ' ' || dash[1] == '-' || dash[1] == 0 ? 1 : 0;
}

std::int16_t edit_line_find_words(const char* first_word, const char* second_word, std::int16_t start) {
  rt::LineText buffer;
  char* words[2];
  for (std::int32_t j = std::max<std::int16_t>(start, 1); j <= rt::host.edit_line_count; ++j) {
    const std::int16_t n = rt::split_words(edit_text_read(buffer, j), words, 2);
    if (n < 1 || std::strcmp(words[0], first_word) != 0) continue;
    if (!second_word || (n >= 2 && std::strcmp(words[1], second_word) == 0)) return static_cast<std::int16_t>(j);
  }
  return -1;
}

std::int16_t data_table_read(const char* name, MELTA_DATA_MATRIX* t, std::int16_t line) {
  *t = MELTA_DATA_MATRIX{};
  if (line == 0) {
    line = edit_line_find_words("DATA", name, 1);
    if (line < 0) return static_cast<std::int16_t>(rt::message_error("\nDATA %s not found in the edit field", name));
  }
  rt::LineText definition;
  char* words[6];
  const std::int16_t count = rt::split_words(edit_text_read(definition, line), words, 6);
  if (count < 2 || count == 3 || count == 4) return static_cast<std::int16_t>(rt::message_error("\nIncomplete DATA definition!"));

  std::int32_t first = 0, last = 0, labels_line = 0;
  if (count == 2) {
    // Observations run to the first empty line, or to the edit line limit.
    labels_line = static_cast<std::int32_t>(line) + 1;
    first = labels_line + 1;
    const std::int32_t limit = std::min(rt::host.edit_line_limit, rt::host.edit_line_count);
    last = first - 1;
    while (last + 1 <= limit && !line_is_empty(last + 1)) ++last;
  } else {
    if ((first = reference_resolve(words[2])) == 0) return -1;
    if ((last = reference_resolve(words[3])) == 0) return -1;
    if ((labels_line = reference_resolve(words[4])) == 0) return -1;
  }
  t->first_data_line = static_cast<std::int16_t>(first);
  t->observation_count = static_cast<std::int16_t>(last - first + 1);

  rt::LineText labels_text;
  char* labels[kMaxLabels];
  const std::int16_t m = rt::split_words(edit_text_read(labels_text, labels_line), labels, kMaxLabels);
  if (m == 0) return labels_missing(labels_line, words, count);

  // Every label is kept whole, blank-padded to 9 characters.
  std::size_t label_bytes = 0;
  for (std::int16_t i = 0; i < m; ++i) label_bytes += std::max<std::size_t>(std::strlen(labels[i]), 9) + 1;
  rt::LineText* mask = nullptr;
  std::int16_t* lengths = nullptr;
  std::int16_t* positions = nullptr;
  char** mask_words = nullptr;
  if (!table_block(t, m, label_bytes, &mask, &lengths, &positions, &mask_words)) {
    return static_cast<std::int16_t>(rt::message_error("\nNot enough memory (MELTA_DATA_MATRIX)!"));
  }
  t->variable_count = m;
  char* label = t->names[0];
  for (std::int16_t i = 0; i < m; ++i) {
    const std::size_t len = std::strlen(labels[i]);
    const std::size_t room = std::max<std::size_t>(len, 9);
    std::memset(label, ' ', room);
    std::memcpy(label, labels[i], len);
    label[room] = 0;
    t->names[i] = label;
    label += room + 1;
  }

  if (count == 6) {
    const std::int32_t mask_line = reference_resolve(words[5]);
    if (mask_line == 0) {
      data_table_free(t);
      return -1;
    }
    rt::edit_line_read(*mask, static_cast<std::uint16_t>(mask_line));
    if (rt::split_words(*mask + 1, mask_words, m) < m) {
      data_table_free(t);
      return static_cast<std::int16_t>(rt::message_error("\nIncorrect mask line for DATA %s", name));
    }
    for (std::int16_t i = 0; i < m; ++i) {
      positions[i] = static_cast<std::int16_t>(mask_words[i] - *mask);
      lengths[i] = static_cast<std::int16_t>(std::strlen(mask_words[i]));
      t->type_strings[i][TYPE_ACTIVATION] = mask_words[i][0];
    }
    t->field_positions = positions;
    t->field_lengths = lengths;
    t->mask_words = mask_words;
  }
  rt::host_text_store(rt::host.active_data_name, pc::kActiveDataNameSize, "");
  return 1;
}

void data_table_free(MELTA_DATA_MATRIX* t) {
  std::free(t->block);
  *t = MELTA_DATA_MATRIX{};
}

std::int16_t data_table_number_load(DATA_SET* d, std::int16_t j, std::int16_t v, double* x) {
  *x = MISSING_VALUE;
  const char* value = nullptr;
  if (table_value_find(d, j, v, &value) < 0) return -1;
  if (!text_is_missing(value)) *x = pc::dos_atof(value);
  return 1;
}

std::int16_t data_table_text_load(DATA_SET* d, std::int16_t j, std::int16_t v, rt::LineText& text) {
  text[0] = 0;
  const char* value = nullptr;
  if (table_value_find(d, j, v, &value) < 0) return -1;
  const std::size_t n = strnlen(value, kLineSize - 1);
  std::memcpy(text, value, n);
  text[n] = 0;
  return 1;
}

}  // namespace da
