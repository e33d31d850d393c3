// The host table and the host objects it points to, laid out in the image.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "host/field.h"
#include "platform/image.h"

namespace host {

struct HostSettings {
  int edit_lines = 0;            // edit lines (at least the field's own)
  int shadow_capacity = 32;      // shadow lines after the edit lines
  int current_line = 1;
  std::string data_path;         // DOS text ending in '\'
  std::string results_name;      // empty: no results file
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
  std::uint32_t kelmo_memory = 0;
};

// Names of the value entries that --host may set (message_shadow, accuracy,
// kelmo_mode, ...), with their table index; -1 for an unknown name.
int value_entry_index(const std::string& name);
// The default shadow-character colour table.
void default_shadow_attributes(std::uint8_t table[256]);
// The shadow character that stands for a screen attribute in dumps ('?' when
// no character of the table maps to it).
char shadow_of_attribute(const std::uint8_t table[256], std::uint8_t attr);

// Builds the table and every object in the host arena of the image. Returns
// false with a reason when the field does not fit or a setting is bad.
bool host_table_build(const EditFieldDoc& doc, const HostSettings& s, HostLayout& out, std::string& err);
// Copies the edit lines back from the image into doc.
void host_field_read_back(const HostLayout& layout, EditFieldDoc& doc);
// The host's state after a run, one "name=value" line each: the data path,
// the active data name, the kelmo memory (bytes below 20h and above 7Eh as
// \xHH), the current drive and the current directory of each mapped drive.
std::string host_state_text(const HostLayout& layout);

// Draws the status line and the edit window the way the host shows them,
// and puts the cursor on the current line.
void host_draw_screen(const HostLayout& layout, const std::string& status);

}  // namespace host
