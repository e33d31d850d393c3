#include "runtime/module.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/host_objects.h"
#include "platform/numconv.h"
#include "platform/process.h"
#include "runtime/edit_field.h"

namespace rt {

HostView host{};
ModuleSettings settings{};
char blank_line[256];
char command_line[256];
char* command_words[kMaxCommandWords];
std::int16_t command_word_count = 0;
char message_buffer[256];

namespace {

[[noreturn]] void bind_failure(const char* what, const char* argument) {
  std::fprintf(stderr, "%s: %s (argument '%.40s')\n", "module", what, argument ? argument : "");
  pc::dos_exit(2);
}

// The table address in the argument, after checking that the image is there
// and that all 59 entries lie inside it.
FarPtr table_address(const char* argument) {
  std::string err;
  if (!pc::image_attach(err)) bind_failure(err.c_str(), argument);
  std::uint32_t address = 0;
  if (!argument || !pc::parse_u32(argument, address)) bind_failure("the host argument is not a far address", argument);
  if (!pc::image_far(address, 0, pc::kHostTableEntries * 4)) bind_failure("the host table lies outside the memory image", argument);
  return address;
}

FarPtr entry(FarPtr table, int i) {
  std::uint8_t* p = pc::image_far(table, static_cast<std::uint32_t>(i) * 4, 4);
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

std::int16_t value16(FarPtr table, int i, const char* argument) {
  std::uint8_t* p = pc::image_far(entry(table, i), 0, 2);
  if (!p) bind_failure("a host table entry points outside the memory image", argument);
  std::int16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

std::int32_t value32(FarPtr table, int i, const char* argument) {
  std::uint8_t* p = pc::image_far(entry(table, i), 0, 4);
  if (!p) bind_failure("a host table entry points outside the memory image", argument);
  std::int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

void store16(FarPtr table, int i, std::int16_t v) {
  if (std::uint8_t* p = pc::image_far(entry(table, i), 0, 2)) std::memcpy(p, &v, 2);
}

void store32(FarPtr table, int i, std::int32_t v) {
  if (std::uint8_t* p = pc::image_far(entry(table, i), 0, 4)) std::memcpy(p, &v, 4);
}

}  // namespace

void host_bind(const char* argument) {
  FarPtr t = table_address(argument);
  const int bound = settings.bound_entries;
  HostView h{};
  auto ptr = [&](int i) { return i < bound ? entry(t, i) : FarPtr{0}; };
  auto v16 = [&](int i) { return i < bound ? value16(t, i, argument) : std::int16_t{0}; };
  h.edit_text = ptr(0);
  h.line_width = v16(1);
  h.edit_line_count = v16(2);
  h.cursor_row = v16(3);
  h.first_shown_line = v16(4);
  h.edit_line_limit = v16(5);
  h.window_rows = v16(6);
  h.cursor_column = v16(7);
  h.first_shown_column = v16(8);
  h.text_columns = v16(9);
  h.window_columns = v16(10);
  h.data_path = ptr(11);
  h.entry12 = ptr(12);
  h.results_file_name = ptr(13);
  h.kelmo_mode = v16(14);
  h.kelmo_file_name = ptr(15);
  h.kelmo_delay = v16(16);
  h.kelmo_display_mode = v16(17);
  h.kelmo_status = v16(18);
  h.kelmo_file_position = value32(t, 19, argument);
  h.shadow_index = ptr(20);
  h.shadow_line_count = v16(21);
  h.entry22 = v16(22);
  h.shadow_line_capacity = v16(23);
  h.entry24 = v16(24);
  h.system_parameters = ptr(25);
  h.entry26 = ptr(26);
  h.key_names = ptr(27);
  h.special_key_names = ptr(28);
  h.entry29 = ptr(29);
  h.entry30 = ptr(30);
  h.spec_buffer_size = v16(31);
  h.spec_max = v16(32);
  h.active_data_name = ptr(33);
  h.scale_check_mode = v16(34);
  h.accuracy = v16(35);
  h.results_level = v16(36);
  h.display_adapter = v16(37);
  h.screen_memory = ptr(38);
  h.entry39 = ptr(39);
  h.shadow_attributes = ptr(40);
  h.kelmo_memory = ptr(41);
  h.entry42 = ptr(42);
  h.message_shadow = v16(43);
  h.scroll_top_row = v16(44);
  h.space_break_enabled = v16(45);
  h.status_highlight = v16(46);
  h.entry47 = v16(47);
  h.entry48 = v16(48);
  h.temp_directory = ptr(49);
  h.entry50 = ptr(50);
  h.entry51 = ptr(51);
  h.entry52 = v16(52);
  h.entry53 = ptr(53);
  h.system_directory = ptr(54);
  h.entry55 = v16(55);
  h.display_off = v16(56);
  h.alarm_count = v16(57);
  h.editor_title = ptr(58);
  // A line never holds more than the 256-byte line buffers take.
  if (h.line_width > pc::kMaxLineWidth) h.line_width = pc::kMaxLineWidth;
  if (h.line_width < 0) h.line_width = 0;
  host = h;
}

void host_write_back(const char* argument) {
  FarPtr t = table_address(argument);
  const std::int16_t values[] = {host.cursor_row, host.first_shown_line, host.edit_line_limit, host.window_rows,
                                 host.cursor_column, host.first_shown_column, host.text_columns,
                                 host.window_columns};
  for (int i = 3; i <= 10; ++i) store16(t, i, values[i - 3]);
  store16(t, 14, host.kelmo_mode);
  store16(t, 16, host.kelmo_delay);
  store16(t, 17, host.kelmo_display_mode);
  store16(t, 18, host.kelmo_status);
  store32(t, 19, host.kelmo_file_position);
  store16(t, 22, host.entry22);
  store16(t, 24, host.entry24);
  store16(t, 47, host.entry47);
  store16(t, 48, host.entry48);
  if (settings.bound_entries > 57) store16(t, 57, host.alarm_count);
}

void module_start(const char* argument, const ModuleSettings& chosen) {
  settings = chosen;
  host_bind(argument);
  std::memset(blank_line, ' ', sizeof blank_line);
  blank_line[255] = 0;
  edit_line_read(command_line, static_cast<std::uint16_t>(current_line()));
  char* text = command_line + 1;
  if (void* fe = std::memchr(command_line, 0xFE, static_cast<std::size_t>(host.line_width))) text = static_cast<char*>(fe) + 1;
  command_word_count = split_words(text, command_words, kMaxCommandWords);
  for (int i = 0; i < command_word_count; ++i) {
    if (std::strcmp(command_words[i], "/") == 0) {
      command_word_count = static_cast<std::int16_t>(i);
      break;
    }
  }
}

std::int32_t current_line() { return static_cast<std::int32_t>(host.first_shown_line) + host.cursor_row - 1; }

std::uint8_t* host_bytes(FarPtr p, std::uint32_t offset, std::uint32_t len) { return pc::image_far(p, offset, len); }

std::uint32_t host_text_copy(FarPtr p, char* out, std::uint32_t cap) {
  if (cap == 0) return 0;
  long n = pc::image_strnlen(p, cap - 1);
  if (n < 0) n = 0;
  if (n > 0) std::memcpy(out, pc::image_far(p, 0, static_cast<std::uint32_t>(n)), static_cast<std::size_t>(n));
  out[n] = 0;
  return static_cast<std::uint32_t>(n);
}

bool host_text_store(FarPtr p, std::uint32_t cap, const char* text) {
  if (cap == 0) return false;
  std::uint8_t* dst = pc::image_far(p, 0, cap);
  if (!dst) return false;
  std::size_t n = std::strlen(text);
  if (n > cap - 1) n = cap - 1;
  std::memcpy(dst, text, n);
  dst[n] = 0;
  return true;
}

}  // namespace rt
