/*
 * Writes the host's present state as name=value lines in a fixed order. Numbers come from the
 * value cells through host_value, texts straight from image memory at the addresses in the layout,
 * and drives from the DOS layer. The layout must therefore be one that host_table_build has
 * filled.
 */
#include "host/state_dump.h"

#include <cstdio>

#include "platform/dos.h"
#include "platform/host_objects.h"
#include "platform/host_table.h"
#include "platform/state.h"

namespace host {
namespace {

// A host text of at most cap bytes up to its NUL, in the state's escaped form.
std::string escaped_text(std::uint32_t lin, std::uint32_t cap) {
  const std::uint8_t* p = pc::image_linear(lin, cap);
  std::string out;
  // A null pointer ends the loop at once and gives an empty text; otherwise it stops at the NUL or
  // after cap bytes.
  for (std::uint32_t i = 0; p && i < cap && p[i]; ++i) {
    // A backslash is escaped only before an x, so C:\DIR stays readable while \x41 in the text
    // becomes \x5Cx41 and cannot be taken for an escape on reading.
    const bool escape_backslash = p[i] == '\\' && i + 1 < cap && p[i + 1] == 'x';
    if (p[i] < 0x20 || p[i] > 0x7E || escape_backslash) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", p[i]);
      out += hex;
    } else {
      out.push_back(static_cast<char>(p[i]));
    }
  }
  return out;
}

// "name=value" of the value entry at index, as the host holds it now.
std::string value_line(const HostLayout& l, int index) {
  return std::string(pc::kHostEntries[index].name) + "=" + std::to_string(host_value(l, index)) + "\n";
}

}  // namespace

std::string host_state_text(const HostLayout& l) {
  std::string out = "data_path=" + escaped_text(l.data_path, pc::kDataPathSize) + "\n";
  out += "active_data_name=" + escaped_text(l.active_data_name, pc::kActiveDataNameSize) + "\n";
  out += value_line(l, host_entry("kelmo_mode"));
  out += "kelmo_file_name=" + escaped_text(l.kelmo_file_name, pc::kKelmoFileNameSize) + "\n";
  for (int index : {host_entry("kelmo_delay"), host_entry("kelmo_display_mode"), host_entry("kelmo_status"),
                    host_entry("kelmo_file_position")})
    out += value_line(l, index);
  out += "kelmo_memory=" + escaped_text(l.kelmo_memory, pc::kKelmoMemorySize) + "\n";
  out += std::string("current_drive=") + static_cast<char>('A' + dos::get_drive()) + "\n";
  for (int d = 0; d < pc::kDriveCount; ++d) {
    if (dos::drive_mapped(d)) out += std::string("cwd_") + static_cast<char>('A' + d) + "=" + dos::get_cwd(d) + "\n";
  }
  return out;
}

}  // namespace host
