/*
 * Looks up variables of an open data set and reports failures. The lookups scan the set's arrays
 * in index order, so the first match wins. A name that is not found goes through
 * data_error_report, where the host's mode picks a stored tag or a screen message. Either way its
 * -1 becomes the lookup's own result.
 */
#include "data/data_set.h"

#include <cstdio>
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
  // snprintf returns the length it wanted, which may exceed the buffer. Capped at size - 2, head
  // still leaves room for the closing '@' and the NUL.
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
    // "#3" gives index 2; "#0" gives -1 and is refused. This failure goes to message_error in
    // every mode.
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
  // "AGE" finds "AGE     " but not "AGEGROUP"; a name longer than 8 is matched by its first 8
  // characters.
  const std::size_t len = strnlen(name, 8);
  for (std::int16_t i = 0; i < d->variable_count; ++i) {
    const char* v = d->names[i];
    if (std::strncmp(v, name, len) != 0) continue;
    // The first L characters agree; a longer name must end there.
    if (len == 8 || v[len] == ' ' || v[len] == 0) return i;
  }
  return -1;
}

int data_nomem_report() { return rt::message_error("\nNot enough memory!"); }

}  // namespace da
