#include "runtime/specs.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runtime/edit_field.h"
#include "runtime/module.h"
#include "runtime/screen.h"

namespace rt {

void* (*spec_allocate)(std::size_t bytes) = [](std::size_t bytes) { return std::malloc(bytes); };

namespace {

// SPEC_LIST.
char* spec_text = nullptr;
char* spec_text_end = nullptr;
char** spec_names = nullptr;
char** spec_values = nullptr;
char** spec_shadows = nullptr;
std::int16_t spec_count = 0;
std::uint16_t spec_global_pending = 0;

// Every block a collection took, kept (and reachable) to the end: the list
// itself is never destroyed.
std::vector<void*>& kept_blocks() {
  static auto* blocks = new std::vector<void*>;
  return *blocks;
}

// The last collection failed for want of memory (already reported).
bool g_memory_failure = false;

std::size_t text_capacity() { return host.spec_buffer_size > 0 ? static_cast<std::size_t>(host.spec_buffer_size) : 0; }
std::int16_t item_limit() { return host.spec_max > 0 ? host.spec_max : std::int16_t{0}; }
std::size_t text_used() { return static_cast<std::size_t>(spec_text_end - spec_text); }

void* take(std::size_t bytes) {
  void* p = spec_allocate(bytes > 0 ? bytes : 1);
  if (p) kept_blocks().push_back(p);
  return p;
}

// Stores a piece of len characters and its NUL when the bytes used so far
// plus len plus 2 do not exceed the buffer; nullptr when they do.
char* store_piece(const char* s, std::size_t len) {
  if (text_used() + len + 2 > text_capacity()) return nullptr;
  char* piece = spec_text_end;
  std::memcpy(piece, s, len);
  piece[len] = 0;
  spec_text_end = piece + len + 1;
  return piece;
}

bool is_delimiter(const char* line) { return text_find(line, kSpecDelimiter) >= 0; }
// "*GLOBAL*" beginning after the control column (one beginning in the
// control column itself does not count).
bool holds_global(const char* line) { return line[0] != 0 && text_find(line + 1, kSpecGlobal) >= 0; }

// Whether the first block (line 1 down to its closing delimiter line, that
// line included) holds "*GLOBAL*" after the control column.
bool first_block_is_global() {
  LineText buf;
  for (std::int32_t k = 1; k <= host.edit_line_count; ++k) {
    edit_line_read(buf, static_cast<std::uint16_t>(k));
    if (holds_global(buf)) return true;
    if (is_delimiter(buf)) return false;
  }
  return false;
}

std::int16_t fail_with(std::int16_t r) {
  spec_count = r;
  return r;
}

// Index of the first item whose name equals `name` exactly, or -1 (also
// while the count is not positive).
std::int16_t spec_find(const char* name) {
  for (std::int16_t i = 0; i < spec_count; ++i) {
    if (std::strcmp(spec_names[i], name) == 0) return i;
  }
  return -1;
}

}  // namespace

int text_find(const char* text, const char* key) {
  const std::size_t key_len = std::strlen(key);
  for (const char* p = text; *p;) {
    const char* first = std::strchr(p, key[0]);
    if (!first) return -1;
    // An empty key matches at once; strchr then found the text's end, so
    // take the position reached instead.
    if (key_len == 0) return static_cast<int>(p - text);
    if (std::strncmp(first, key, key_len) == 0) return static_cast<int>(first - text);
    p = first + 1;
  }
  return -1;
}

const char* spec_value(const char* name, const char* fallback) {
  const std::int16_t i = spec_find(name);
  return i >= 0 ? spec_values[i] : fallback;
}

void spec_texts_change(std::int16_t count, void (*change)(char* text)) {
  count = std::min(count, spec_count);
  for (std::int16_t i = 0; i < count; ++i) {
    change(spec_names[i]);
    change(spec_values[i]);
  }
}

SpecListView spec_list_view() {
  return {spec_text, spec_text_end, spec_names, spec_values, spec_shadows, spec_count, spec_global_pending != 0};
}

void spec_nomem_report() {
  message_show("\nNot enough memory for specifications!");
  press_any_key();
}

std::int16_t spec_continue_value(std::uint16_t line) {
  LineText buf;
  for (std::int32_t k = line; k >= 1 && k <= host.edit_line_count; ++k) {
    edit_line_read(buf, static_cast<std::uint16_t>(k));
    const char* word = buf[0] ? buf + 1 : buf;
    while (*word == ' ') ++word;
    std::size_t len = 0;
    while (word[len] && word[len] != ' ') ++len;
    if (text_used() + len + 1 > text_capacity()) return -1;
    // The value is the last piece stored: its '&' lies just before the NUL
    // at spec_text_end - 1.
    char* amp = spec_text_end - 2;
    std::memmove(amp, word, len);
    amp[len] = 0;
    spec_text_end = amp + len + 1;
    const char* value = spec_values[spec_count - 1];
    const std::size_t vlen = std::strlen(value);
    if (vlen == 0 || value[vlen - 1] != '&') return 1;
  }
  return 1;  // past the edit lines the value keeps its last '&'
}

std::int16_t specs_parse_line(const char* text, std::uint16_t line) {
  const std::size_t len = std::strlen(text);
  for (std::size_t eq = 1; eq < len; ++eq) {
    if (text[eq] != '=') continue;
    if (spec_count >= item_limit()) return static_cast<std::int16_t>(-spec_count);
    std::size_t name_start = 1;
    for (std::size_t k = eq - 1; k >= 1; --k) {
      if (text[k] == ' ') {
        name_start = k + 1;
        break;
      }
    }
    std::size_t value_end = eq + 1;
    while (value_end < len && text[value_end] != ' ') ++value_end;
    char* name = store_piece(text + name_start, eq - name_start);
    if (!name) return static_cast<std::int16_t>(-spec_count);
    char* value = store_piece(text + eq + 1, value_end - eq - 1);
    if (!value) return static_cast<std::int16_t>(-spec_count);
    const std::int16_t i = spec_count;
    spec_names[i] = name;
    spec_values[i] = value;
    // Set before the continuation, which may fail: an item left in the
    // arrays never has an unset shadow pointer.
    spec_shadows[i] = nullptr;
    ++spec_count;
    const std::size_t vlen = value_end - eq - 1;
    if (vlen > 0 && value[vlen - 1] == '&' && spec_continue_value(static_cast<std::uint16_t>(line + 1)) < 0)
      return static_cast<std::int16_t>(-spec_count);
    if (const std::uint16_t shadow = shadow_line_of(line)) {
      LineText sbuf;
      edit_line_read(sbuf, shadow);
      const std::size_t slen = std::strlen(sbuf);
      const std::size_t from = std::min(eq + 1, slen);
      const std::size_t to = std::min(value_end, slen);
      char* s = store_piece(sbuf + from, to - from);
      if (!s) return static_cast<std::int16_t>(-spec_count);
      spec_shadows[i] = s;
    }
  }
  return 1;
}

std::int16_t specs_scan_block(std::uint16_t line, std::uint16_t& line_before) {
  LineText buf;
  std::int32_t before = 0;
  for (std::int32_t k = static_cast<std::int32_t>(line) - 1; k >= 1; --k) {
    edit_line_read(buf, static_cast<std::uint16_t>(k));
    if (is_delimiter(buf)) {
      before = k;
      break;
    }
  }
  line_before = static_cast<std::uint16_t>(before);
  for (std::int32_t k = before + 1; k <= host.edit_line_count; ++k) {
    edit_line_read(buf, static_cast<std::uint16_t>(k));
    if (spec_global_pending && holds_global(buf)) spec_global_pending = 0;
    if (is_delimiter(buf)) break;
    const std::int16_t r = specs_parse_line(buf, static_cast<std::uint16_t>(k));
    if (r < 0) return r;
  }
  return 1;
}

std::int16_t specs_collect(std::uint16_t line) {
  g_memory_failure = false;
  const std::size_t items = static_cast<std::size_t>(item_limit());
  char* text = static_cast<char*>(take(text_capacity()));
  char** names = static_cast<char**>(take(items * sizeof(char*)));
  char** values = static_cast<char**>(take(items * sizeof(char*)));
  char** shadows = static_cast<char**>(take(items * sizeof(char*)));
  if (!text || !names || !values || !shadows) {
    g_memory_failure = true;
    spec_nomem_report();
    return fail_with(-1);
  }
  spec_text = text;
  spec_names = names;
  spec_values = values;
  spec_shadows = shadows;
  spec_text_end = spec_text;
  spec_count = 0;
  spec_global_pending = 0;

  LineText buf;
  edit_line_read(buf, line);
  std::int16_t r = specs_parse_line(buf, line);
  if (r < 0) return fail_with(r);
  std::uint16_t before = 0;
  r = specs_scan_block(line, before);
  if (r < 0) return fail_with(r);
  if (before == 0) return spec_count;  // a command in the first block

  const std::int16_t n = spec_count;
  spec_global_pending = 1;
  // Decided before the first block's items are counted against the limits.
  if (!first_block_is_global()) return spec_count;
  r = specs_scan_block(1, before);
  if (r < 0) return fail_with(r);
  if (spec_global_pending) spec_count = n;
  return spec_count;
}

std::int16_t specs_load(std::uint16_t line) {
  const std::int16_t r = specs_collect(line);
  if (r < 0 && !g_memory_failure) {
    message_show(settings.too_many_specs ? settings.too_many_specs : "\nToo many specifications!");
    press_any_key();
  }
  return r;
}

}  // namespace rt
