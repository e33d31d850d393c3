// The host's state that outlasts a module run: the data path, the active
// data name, the kelmo (mode, file, delay, display mode, status, position),
// the current drive and each drive's current directory. --session FILE
// loads it before a run and saves it after, so runs chain as they would
// within one session of the host.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "host/files.h"
#include "host/table.h"

namespace host {

struct SessionState {
  bool loaded = false;  // read from a file (else the defaults)
  std::map<std::string, std::string> texts;  // data_path, active_data_name, kelmo_file_name
  std::map<std::string, std::int32_t> values;  // kelmo_mode, kelmo_delay, ...
  int current_drive = -1;                      // 0 = A:; -1 not said
  std::map<int, std::string> directories;      // drive -> "\DIR\SUB"
};

// The value entries a session carries.
inline constexpr const char* kSessionValues[] = {"kelmo_mode", "kelmo_delay", "kelmo_display_mode", "kelmo_status",
                                                "kelmo_file_position"};

// Reads a session file (the form host_state_text writes): a regular file of
// at most kSessionBytesMax bytes. A missing file is a new session: true with
// nothing loaded. False with a reason (the line) for a file that does not
// read, and for a value that its host entry cannot hold: the 16-bit entries
// take -32768 to 32767, kelmo_file_position 0 to 2147483647.
bool session_load(const std::string& path, SessionState& out, std::string& err);
constexpr std::uint64_t kSessionBytesMax = 1 << 20;
// Writes the host's state into the prepared session file, replacing it
// whole. False with a reason.
bool session_save(SaveTarget& target, const HostLayout& layout, std::string& err);

}  // namespace host
