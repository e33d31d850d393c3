#include "data/value_list.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data/edit_text.h"
#include "platform/ascii.h"
#include "platform/host_objects.h"
#include "platform/numconv.h"
#include "runtime/edit_field.h"
#include "runtime/line_text.h"
#include "runtime/module.h"
#include "runtime/screen.h"

namespace da {
namespace {

constexpr std::int16_t kMaxWords = 100;
// The list's block is sized in 16 bits.
constexpr std::int64_t kBlockLimit = 65535;
constexpr std::size_t kNameLength = 8;

// True for the word END in any case.
bool is_end(const char* word) { return pc::ascii_iequal(word, "END"); }

// Hands each value word of the list to take, in order: from column `column`
// of the DATA line on, then on each following line after its first ':' (or
// from its first text column). The list ends at a word END, at the first line
// without words once a value has been read, or with the edit line limit.
template <typename Take>
void list_walk(std::int32_t line, std::size_t column, Take take) {
  const std::int32_t limit = std::min(rt::host.edit_line_limit, rt::host.edit_line_count);
  std::int32_t taken = 0;
  for (std::int32_t j = line;; ++j) {
    rt::LineText buffer;
    char* text = edit_text_read(buffer, j);
    if (j == line) {
      text = buffer + column;
    } else if (char* colon = std::strchr(text, ':')) {
      text = colon + 1;
    }
    char* words[kMaxWords];
    const std::int16_t n = rt::split_words(text, words, kMaxWords);
    for (std::int16_t i = 0; i < n; ++i) {
      if (is_end(words[i])) return;
      take(words[i]);
      ++taken;
    }
    if (n == 0 && taken > 0) return;
    if (j >= limit) return;
  }
}

// Space before the next part of a block so that it is aligned for T.
template <typename T>
std::size_t aligned(std::size_t offset) {
  return (offset + alignof(T) - 1) / alignof(T) * alignof(T);
}

// Stores a name word cut or blank-padded to 8 characters.
void name_store(char* slot, const char* word) {
  const std::size_t n = strnlen(word, kNameLength);
  std::memset(slot, ' ', kNameLength);
  std::memcpy(slot, word, n);
  slot[kNameLength] = 0;
}

}  // namespace

std::int16_t data_set_from_values(const char* name, DATA_SET* d, std::int16_t line) {
  rt::LineText definition;
  char* text = edit_text_read(definition, line);
  char* colon = std::strchr(text, ':');
  const char after = colon ? colon[1] : 'x';
  std::size_t column = 0;  // where the values begin in the DATA line
  rt::LineText names_copy;
  char* name_words[kMaxWords];
  const char* single[1] = {name};
  const char* const* names = single;
  std::int16_t m = 1;
  if (after == ' ' || after == 0) {
    column = static_cast<std::size_t>(colon + 1 - definition);
  } else if (after == '(') {
    std::memcpy(names_copy, definition, sizeof names_copy);
    const std::size_t open = static_cast<std::size_t>(colon + 1 - definition);
    const std::int16_t n = rt::split_words(names_copy + open + 1, name_words, kMaxWords);
    std::int16_t last = -1;
    for (std::int16_t i = 0; i < n && last < 0; ++i) {
      const std::size_t len = std::strlen(name_words[i]);
      if (len > 0 && name_words[i][len - 1] == ')') last = i;
    }
    if (last < 0) return static_cast<std::int16_t>(rt::message_error("\nError in DATA on line %d!", static_cast<int>(line)));
    char* close = name_words[last] + std::strlen(name_words[last]) - 1;
    column = static_cast<std::size_t>(close - names_copy) + 1;
    *close = 0;
    m = static_cast<std::int16_t>(last + 1);
    names = name_words;
  } else {
    return static_cast<std::int16_t>(rt::message_error("\nError in DATA on line %d!", static_cast<int>(line)));
  }

  std::int32_t count = 0;
  list_walk(line, column, [&](const char*) { ++count; });
  if (count % m != 0) {
    return static_cast<std::int16_t>(rt::message_error("\n# of data values %d not divisible by %d", static_cast<int>(count),
                                                      static_cast<int>(m)));
  }
  const std::int32_t n = count / m;
  if (8 * static_cast<std::int64_t>(m) * (n + 1) + 18 * static_cast<std::int64_t>(m) > kBlockLimit) return static_cast<std::int16_t>(data_nomem_report());

  // Values, name and type-string pointers, 16-bit arrays, then the texts.
  const std::size_t vars = static_cast<std::size_t>(m);
  const std::size_t values_size = static_cast<std::size_t>(count) * sizeof(double);
  const std::size_t pointers = aligned<char*>(values_size);
  const std::size_t shorts = aligned<std::int16_t>(pointers + 2 * vars * sizeof(char*));
  const std::size_t texts = shorts + 2 * vars * sizeof(std::int16_t);
  const std::size_t size = texts + vars * (kNameLength + 1) + vars * 5;
  char* block = static_cast<char*>(std::calloc(1, size));
  if (!block) return static_cast<std::int16_t>(data_nomem_report());

  double* values = reinterpret_cast<double*>(block);
  std::int32_t stored = 0;
  list_walk(line, column, [&](const char* word) {
    if (stored < count) values[stored++] = std::strcmp(word, "-") == 0 ? MISSING_VALUE : pc::dos_atof(word);
  });
  char** name_pointers = reinterpret_cast<char**>(block + pointers);
  char** type_pointers = name_pointers + vars;
  std::int16_t* lengths = reinterpret_cast<std::int16_t*>(block + shorts);
  std::int16_t* active = lengths + vars;
  for (std::size_t i = 0; i < vars; ++i) {
    name_pointers[i] = block + texts + i * (kNameLength + 1);
    name_store(name_pointers[i], names[i]);
    type_pointers[i] = block + texts + vars * (kNameLength + 1) + i * 5;
    std::memcpy(type_pointers[i], "8A- ", 5);
    lengths[i] = 8;
    active[i] = static_cast<std::int16_t>(i);
  }

  rt::host_text_store(rt::host.active_data_name, pc::kActiveDataNameSize, "");
  return data_set_fill(d, {.kind = DATA_KIND_VALUES,
                           .variable_count = m,
                           .observation_count = n,
                           .names = name_pointers,
                           .field_lengths = lengths,
                           .type_strings = type_pointers,
                           .block = block,
                           .active_list = active,
                           .active_count = m});
}

void values_number_load(const DATA_SET* d, std::int16_t j, std::int16_t v, double* x) {
  *x = MISSING_VALUE;
  if (!d->block || j < 1 || j > d->observation_count || v < 0 || v >= d->variable_count) return;
  const double* values = static_cast<const double*>(d->block);
  *x = values[(static_cast<std::int32_t>(j) - 1) * d->variable_count + v];
}

}  // namespace da
