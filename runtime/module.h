// A module's binding to the host: the host table, the module's view of it,
// the text buffers kept for the run, and the command words.
#pragma once

#include <cstdint>

#include "platform/image.h"

namespace rt {

using pc::FarPtr;

// How an older build of the runtime treats the display-off flag.
enum class DisplayOff : std::uint8_t {
  kSkip,          // scrolling and screen_clear are skipped while it is set
  kSkipAndHide,   // the same, and screen_write_at writes nothing
  kIgnored,       // not read: scrolling and clearing always happen
};

// What a module chooses among the builds of the runtime and libraries.
struct ModuleSettings {
  int bound_entries = 59;  // 55: entries 0-54 only; 58: 0-57
  DisplayOff display_off = DisplayOff::kSkip;
  const char* too_many_specs = "\nToo many specifications!";
  // MOMFREQ's DATA-table reader: a labels line without labels is shown as
  // "\nLabels missing on line '%s'!" with the labels-line reference as
  // typed, and no key is awaited.
  bool labels_missing_by_reference = false;
  // MOMFREQ's observation conditions: SELECT knows no '!' and no
  // parentheses (CONDEVAL is never started) and its text is held in 256
  // bytes.
  bool select_flat_only = false;
};

// The module's view of the host table. Kept pointers stay far pointers into
// the image; value entries are the module's own copies, read once.
struct HostView {
  FarPtr edit_text;             // 0
  std::int16_t line_width;      // 1
  std::int16_t edit_line_count; // 2
  std::int16_t cursor_row;      // 3
  std::int16_t first_shown_line;  // 4
  std::int16_t edit_line_limit; // 5
  std::int16_t window_rows;     // 6
  std::int16_t cursor_column;   // 7
  std::int16_t first_shown_column;  // 8
  std::int16_t text_columns;    // 9
  std::int16_t window_columns;  // 10
  FarPtr data_path;             // 11
  FarPtr entry12;
  FarPtr results_file_name;     // 13
  std::int16_t kelmo_mode;      // 14
  FarPtr kelmo_file_name;       // 15
  std::int16_t kelmo_delay;     // 16
  std::int16_t kelmo_display_mode;  // 17
  std::int16_t kelmo_status;    // 18
  std::int32_t kelmo_file_position;  // 19
  FarPtr shadow_index;          // 20
  std::int16_t shadow_line_count;  // 21
  std::int16_t entry22;
  std::int16_t shadow_line_capacity;  // 23
  std::int16_t entry24;
  FarPtr system_parameters;     // 25
  FarPtr entry26;
  FarPtr key_names;             // 27
  FarPtr special_key_names;     // 28
  FarPtr entry29;
  FarPtr entry30;
  std::int16_t spec_buffer_size;  // 31
  std::int16_t spec_max;        // 32
  FarPtr active_data_name;      // 33
  std::int16_t scale_check_mode;  // 34
  std::int16_t accuracy;        // 35
  std::int16_t results_level;   // 36
  std::int16_t display_adapter; // 37
  FarPtr screen_memory;         // 38
  FarPtr entry39;
  FarPtr shadow_attributes;     // 40
  FarPtr kelmo_memory;          // 41
  FarPtr entry42;
  std::int16_t message_shadow;  // 43
  std::int16_t scroll_top_row;  // 44
  std::int16_t space_break_enabled;  // 45
  std::int16_t status_highlight;  // 46
  std::int16_t entry47;
  std::int16_t entry48;
  FarPtr temp_directory;        // 49
  FarPtr entry50;
  FarPtr entry51;
  std::int16_t entry52;
  FarPtr entry53;
  FarPtr system_directory;      // 54
  std::int16_t entry55;
  std::int16_t display_off;     // 56
  std::int16_t alarm_count;     // 57
  FarPtr editor_title;          // 58
};

constexpr int kMaxCommandWords = 24;

extern HostView host;
extern ModuleSettings settings;
extern char blank_line[256];
extern char command_line[256];
extern char* command_words[kMaxCommandWords];
extern std::int16_t command_word_count;
extern char message_buffer[256];

// Binds to the host table named by the argument, prepares the line buffers,
// reads the current line and splits it into command words. A missing image
// or an argument that is not the address of a table inside the image ends
// the program with a one-line error on standard error (exit code 2).
void module_start(const char* argument, const ModuleSettings& chosen = {});
// Fills `host` from the table at the decimal far address in the argument;
// the same failures as module_start.
void host_bind(const char* argument);
// Stores the module's copies of the writable value entries back into the
// host's objects. No module calls it.
void host_write_back(const char* argument);

// The current line: first_shown_line + cursor_row - 1.
std::int32_t current_line();

// Bytes of a kept host object, or nullptr when they are not all inside the
// image.
std::uint8_t* host_bytes(FarPtr p, std::uint32_t offset, std::uint32_t len);
// Copies the NUL-terminated host text at p (at most cap - 1 characters) into
// out; an unresolvable pointer gives the empty text. Returns the length.
std::uint32_t host_text_copy(FarPtr p, char* out, std::uint32_t cap);
// Writes text into a host buffer of size cap (cut to fit, always ending in a
// NUL). Returns false when the buffer is not inside the image.
bool host_text_store(FarPtr p, std::uint32_t cap, const char* text);

}  // namespace rt
