/*
 * Fills the common record of an open data set, looks variables up in it and reports failures. A
 * source reader gathers its counts and arrays in a DataSetParts, and data_set_fill copies the
 * pointers, not the arrays, so the source must outlive the record's use. Lookups scan in index
 * order and give the first match; variable_find reports an unknown name through data_error_report,
 * which chooses between a message and a tag.
 */
#include "data/data_set.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/host_objects.h"
#include "platform/numconv.h"
#include "runtime/module.h"
#include "runtime/screen.h"

namespace da {

int error_tag_write(std::int16_t code, const char* area, const char* message) {
  char tag[pc::kKelmoMemorySize];
  int head = std::snprintf(tag, sizeof tag, "\xFE\xFE\xFE@%d@%s@", code, area);
  if (head < 0) head = 0;
  // snprintf returns the length the whole head would need, which can exceed the buffer. With head
  // cut to size - 2, room is 0 and the closing '@' and the NUL take the last two bytes.
  if (static_cast<std::size_t>(head) > sizeof tag - 2) head = static_cast<int>(sizeof tag - 2);
  // The message takes what is left before the closing '@' and the NUL.
  std::size_t room = sizeof tag - 2 - static_cast<std::size_t>(head);
  std::size_t n = strnlen(message, room);
  std::memcpy(tag + head, message, n);
  tag[head + n] = '@';
  tag[head + n + 1] = 0;
  rt::host_text_store(rt::host.kelmo_memory, pc::kKelmoMemorySize, tag);
  return -1;
}

int data_error_report(std::int16_t code, const char* area, const char* message) {
  if (rt::host.kelmo_mode == 2) return error_tag_write(code, area, message);
  return rt::message_error("\n%s", message);
}

std::int16_t variable_find_by_activation(const DATA_SET* d, char letter) {
  for (std::int16_t i = 0; i < d->variable_count; ++i) {
    if (d->type_strings[i][TYPE_ACTIVATION] == letter) return i;
  }
  return -1;
}

std::int16_t variable_find(const DATA_SET* d, const char* name) {
  if (name[0] == '#') {
    // Numbers count from 1: "#3" gives index 2, and "#0" gives -1, which the range check refuses.
    const std::int32_t k = static_cast<std::int32_t>(pc::dos_atoi(name + 1)) - 1;
    if (k >= 0 && k < d->variable_count) return static_cast<std::int16_t>(k);
    return static_cast<std::int16_t>(rt::message_error("\nIllegal var %s", name));
  }
  const std::int16_t found = variable_find_by_name(d, name);
  if (found >= 0) return found;
  char text[64];
  std::snprintf(text, sizeof text, "Variable %.8s not found!", name);
  return static_cast<std::int16_t>(data_error_report(ERROR_VARFIND, "VARFIND", text));
}

std::int16_t variable_find_by_name(const DATA_SET* d, const char* name) {
  const std::size_t len = strnlen(name, 8);
  for (std::int16_t i = 0; i < d->variable_count; ++i) {
    const char* v = d->names[i];
    // For "X1" the length is 2: "X10" agrees in both characters but has '0' next and is passed
    // over, while "X1" padded with blanks matches.
    if (std::strncmp(v, name, len) != 0) continue;
    // The first L characters agree; a longer name must end there.
    if (len == 8 || v[len] == ' ' || v[len] == 0) return i;
  }
  return -1;
}

int data_nomem_report() { return rt::message_error("\nNot enough memory!"); }

std::int16_t data_set_fill(DATA_SET* d, const DataSetParts& parts) {
  std::int16_t* active_list = parts.active_list;
  std::int16_t active_count = parts.active_count;
  void* block = parts.block;
  if (!active_list) {
    // At least one element is asked for, since calloc may return null for a size of zero, which
    // would pass for a lack of memory.
    const std::size_t m = static_cast<std::size_t>(std::max<std::int16_t>(parts.variable_count, 1));
    active_list = static_cast<std::int16_t*>(std::calloc(m, sizeof(std::int16_t)));
    if (!active_list) return static_cast<std::int16_t>(data_nomem_report());
    block = active_list;
    active_count = 0;
    for (std::int16_t v = 0; v < parts.variable_count; ++v) {
      if (parts.type_strings[v][TYPE_ACTIVATION] != '-') active_list[active_count++] = v;
    }
  }
  // Nothing in d is written before the last step that can fail.
  d->kind = parts.kind;
  d->block = block;
  d->variable_count = parts.variable_count;
  d->observation_count = parts.observation_count;
  d->first_observation = 1;
  d->last_observation = parts.observation_count;
  d->type_string_length = parts.type_string_length;
  d->names = parts.names;
  d->field_lengths = parts.field_lengths;
  d->type_strings = parts.type_strings;
  d->field_positions = parts.field_positions;
  d->active_list = active_list;
  d->active_count = active_count;
  return 1;
}

}  // namespace da
