#include "data/variables_select.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/numconv.h"
#include "runtime/edit_field.h"
#include "runtime/module.h"
#include "runtime/screen.h"
#include "runtime/specs.h"

namespace da {
namespace {

constexpr std::size_t kWorkSize = 256;

// A list of more names than the data set has variables does not fit the
// active list the opening gave it; it is kept here for the rest of the run.
std::vector<std::int16_t> long_active_list;

void letter_set(DATA_SET* d, std::int16_t v, char letter) { d->type_strings[v][TYPE_ACTIVATION] = letter; }
char letter_of(const DATA_SET* d, std::int16_t v) { return d->type_strings[v][TYPE_ACTIVATION]; }

// The active list: every variable whose letter is not '-', in index order.
// Returns 1.
std::int16_t active_rebuild(DATA_SET* d) {
  d->active_count = 0;
  for (std::int16_t v = 0; v < d->variable_count; ++v) {
    if (letter_of(d, v) != '-') d->active_list[d->active_count++] = v;
  }
  return 1;
}

// "ALL" followed by the variables to leave out, each with an optional '-'.
std::int16_t exclusion_select(DATA_SET* d, char** words, std::int16_t count) {
  for (std::int16_t v = 0; v < d->variable_count; ++v) letter_set(d, v, 'A');
  for (std::int16_t i = 1; i < count; ++i) {
    const char* word = words[i][0] == '-' ? words[i] + 1 : words[i];
    const std::int16_t v = variable_find(d, word);
    if (v < 0) return -1;
    letter_set(d, v, '-');
  }
  return active_rebuild(d);
}

// The variables to use, in this order, each "X" or "X(letter)".
std::int16_t names_select(DATA_SET* d, char** words, std::int16_t count) {
  for (std::int16_t v = 0; v < d->variable_count; ++v) letter_set(d, v, '-');
  if (count > d->variable_count) {
    long_active_list.assign(static_cast<std::size_t>(count), 0);
    d->active_list = long_active_list.data();
  }
  for (std::int16_t i = 0; i < count; ++i) {
    char letter = 'A';
    if (char* paren = std::strchr(words[i], '(')) {
      if (paren[1]) letter = paren[1];  // "X(" alone keeps 'A'
      *paren = 0;
    }
    const std::int16_t v = variable_find(d, words[i]);
    if (v < 0) return -1;
    d->active_list[i] = v;
    letter_set(d, v, letter);
  }
  d->active_count = count;
  return 1;
}

// VAR or VARS (list_name) with its value: an exclusion list after "ALL",
// else the names to use. A value longer than the 255 characters of the work
// copy is refused with "\nError in %s specification!". Returns 1 or -1.
std::int16_t list_select(DATA_SET* d, const char* list_name, const char* value) {
  if (std::strlen(value) >= kWorkSize) {
    return static_cast<std::int16_t>(rt::message_error("\nError in %s specification!", list_name));
  }
  char work[kWorkSize];
  std::strcpy(work, value);
  char* words[VARIABLE_LIST_MAX];
  const std::int16_t count = rt::split_words(work, words, VARIABLE_LIST_MAX);
  if (count > 0 && std::strcmp(words[0], "ALL") == 0 && variable_find_flagged(d, "ALL", LookupReport::kSilent) < 0) {
    return exclusion_select(d, words, count);
  }
  return names_select(d, words, count);
}

// MASK=#k or #k(chars): each letter taken from position k of the variable's
// own type string (a data file's only), kept only when it is one of chars.
std::int16_t mask_position_select(DATA_SET* d, const char* value) {
  const std::int16_t k = pc::dos_atoi(value + 1);
  std::string accepted;
  if (const char* open = std::strchr(value, '(')) {
    const char* close = std::strchr(open + 1, ')');
    if (!close) return static_cast<std::int16_t>(rt::message_error("\n) missing in MASK!"));
    accepted.assign(open + 1, close);
    if (accepted.size() >= kWorkSize) return static_cast<std::int16_t>(rt::message_error("\nIllegal MASK #"));
  }
  if (d->kind != DATA_KIND_FILE || k < 0 || k >= d->type_string_length) {
    return static_cast<std::int16_t>(rt::message_error("\nIllegal MASK #"));
  }
  for (std::int16_t v = 0; v < d->variable_count; ++v) {
    char letter = d->type_strings[v][k];
    if (!accepted.empty() && accepted.find(letter) == std::string::npos) letter = '-';
    letter_set(d, v, letter);
  }
  return active_rebuild(d);
}

// MASK=letters: variable v takes the v-th letter; variables past the text
// are not used.
std::int16_t mask_letters_select(DATA_SET* d, const char* value) {
  const std::size_t n = std::strlen(value);
  for (std::int16_t v = 0; v < d->variable_count; ++v) {
    letter_set(d, v, static_cast<std::size_t>(v) < n ? value[v] : '-');
  }
  return active_rebuild(d);
}

}  // namespace

std::int16_t variables_select(DATA_SET* d) {
  for (const char* list_name : {"VAR", "VARS"}) {
    if (const char* value = rt::spec_value(list_name, nullptr)) return list_select(d, list_name, value);
  }
  const char* value = rt::spec_value("MASK", nullptr);
  if (!value) return 1;
  return value[0] == '#' ? mask_position_select(d, value) : mask_letters_select(d, value);
}

std::int16_t scale_letter_accepted(const DATA_SET* d, std::int16_t v, const char* letters) {
  if (v < 0 || v >= d->variable_count) return 0;
  const char scale = d->type_strings[v][TYPE_SCALE];
  if (scale == '-') return 0;
  if (rt::host.scale_check_mode == 0) return 1;
  return scale != 0 && std::strchr(letters, scale) ? 1 : 0;
}

std::int16_t active_drop_unscaled(DATA_SET* d) {
  std::int16_t kept = 0;
  for (std::int16_t i = 0; i < d->active_count; ++i) {
    const std::int16_t v = d->active_list[i];
    if (d->type_strings[v][TYPE_SCALE] == '-') {
      letter_set(d, v, '-');
    } else {
      d->active_list[kept++] = v;
    }
  }
  d->active_count = kept;
  return kept;
}

std::int16_t variable_find_flagged(const DATA_SET* d, const char* name, LookupReport report) {
  if (report == LookupReport::kShown) return variable_find(d, name);
  if (name[0] == '#') {
    const std::int32_t k = static_cast<std::int32_t>(pc::dos_atoi(name + 1)) - 1;
    if (k >= 0 && k < d->variable_count) return static_cast<std::int16_t>(k);
  }
  return variable_find_by_name(d, name);
}

}  // namespace da
