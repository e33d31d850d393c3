// The host table and the host objects it points to, laid out in the image
// from the one description of the table (platform/host_table.h).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "host/field.h"
#include "platform/host_table.h"
#include "platform/image.h"

namespace host {

// The index of the host table entry called name, found while compiling
// (platform/host_table.h): a name the table does not have does not build.
consteval int host_entry(std::string_view name) {
  const int index = pc::host_entry_index(name);
  if (index < 0) throw "the host table has no entry of that name";
  return index;
}

struct HostSettings {
  int edit_lines = 0;            // edit lines (at least the field's own)
  int shadow_capacity = 32;      // shadow lines after the edit lines
  int current_line = 1;
  std::string data_path;         // DOS text ending in '\'
  std::string results_name;      // empty: no results file
  std::string active_data_name;  // empty: none yet
  std::string kelmo_file_name;   // the kelmo played or recorded (a DOS name)
  std::string temp_directory;
  std::string system_directory;
  std::string system_parameters; // name=value lines
  std::string editor_title = "MELTA 77K EDITOR";
  std::map<std::string, int> values;  // value entries set by name
};

struct HostLayout {
  pc::FarPtr table = 0;
  std::uint32_t edit_text = 0;   // linear address
  int line_width = 0;
  int edit_lines = 0;
  int shadow_capacity = 0;
  std::uint32_t shadow_index = 0;  // linear address of the 16-bit array
  int window_rows = 0;
  int window_columns = 0;
  int first_shown_line = 1;
  int cursor_row = 1;
  std::uint32_t shadow_attributes = 0;  // linear address of the 256-byte table
  std::uint32_t data_path = 0;          // linear addresses of the host texts
  std::uint32_t active_data_name = 0;   // that modules write
  std::uint32_t kelmo_file_name = 0;
  std::uint32_t kelmo_memory = 0;
  std::uint32_t value_cells = 0;        // the value entries' cells, 4 bytes an entry
};

// The table index of a value entry that --host may set (message_shadow,
// accuracy, kelmo_mode, ...); -1 for any other name.
int value_entry_index(const std::string& name);
// The names --host may set, in table order, separated by blanks (the
// entries that follow from the field itself are not among them).
std::string value_entry_names();

// The most edit lines a field of this width can have beside its shadow
// lines (at most 32000): what the host arena holds.
int host_line_capacity(int line_width, int shadow_capacity);
// Builds the table and every object in the host arena of the image. Returns
// false with a reason when the field does not fit or a setting is bad.
bool host_table_build(const EditFieldDoc& doc, const HostSettings& s, HostLayout& out, std::string& err);
// The value entry at index as the host holds it now (a module may have
// written it back), widened to 32 bits; 0 for a pointer entry.
std::int32_t host_value(const HostLayout& layout, int index);
// Stores a value entry as the host holds it (nothing for a pointer entry).
void host_value_set(const HostLayout& layout, int index, std::int32_t v);
// Copies the edit lines back from the image into doc.
void host_field_read_back(const HostLayout& layout, EditFieldDoc& doc);
// Pointer to the line_width characters of edit or shadow line j.
std::uint8_t* host_line(const HostLayout& layout, int j);

}  // namespace host
