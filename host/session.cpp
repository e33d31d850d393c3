/*
 * Reads a session file into a SessionState and writes the host's present state back in the same
 * name=value form. Loading clears the result, reads the file whole under a size limit and sorts
 * each line by its name; the first bad line ends it with an error that gives the line number. The
 * unescaping here has to stay the reverse of the escaping in host_state_text.
 */
#include "host/session.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <sstream>

#include "host/files.h"
#include "host/state_dump.h"
#include "platform/numconv.h"

namespace host {
namespace {

// The bytes of an escaped state text (\xHH for a byte).
std::string unescaped(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Both hex digits must be there, otherwise the backslash is kept as it stands. The text
    // \x5Cx41 gives a backslash and then the plain characters x41, since the result is not scanned
    // again.
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x' && pc::hex_digit_value(s[i + 2]) >= 0 && pc::hex_digit_value(s[i + 3]) >= 0) {
      out.push_back(static_cast<char>(pc::hex_digit_value(s[i + 2]) * 16 + pc::hex_digit_value(s[i + 3])));
      i += 3;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

bool is_session_value(const std::string& name) {
  for (const char* v : kSessionValues)
    if (name == v) return true;
  return false;
}

// Reads a session value: a whole number that the value's host entry holds.
// False with a reason.
bool session_value(const std::string& name, const std::string& text, std::int32_t& out, std::string& err) {
  const bool position = name == "kelmo_file_position";
  const std::int64_t lo = position ? 0 : INT16_MIN, hi = position ? INT32_MAX : INT16_MAX;
  const bool negative = !text.empty() && text[0] == '-';
  std::uint32_t magnitude = 0;
  const bool read = pc::parse_u32(negative ? text.substr(1) : text, magnitude);
  // Widening to 64 bits before negating keeps each 32-bit magnitude exact: "-32768" reads as
  // 32768, becomes -32768 and just passes the lower limit.
  const std::int64_t v = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
  if (!read || v < lo || v > hi) {
    err = name + " must be a number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", not '" + text + "'";
    return false;
  }
  out = static_cast<std::int32_t>(v);
  return true;
}

}  // namespace

bool session_load(const std::string& path, SessionState& out, std::string& err) {
  out = SessionState{};
  struct stat st {};
  // Only a file that does not exist counts as a new session; after another stat error the read
  // below is still tried.
  if (stat(path.c_str(), &st) != 0 && errno == ENOENT) return true;
  std::string data;
  if (!file_read(path, data, err, kSessionBytesMax,
                 "a session file holds at most " + std::to_string(kSessionBytesMax) + " bytes")) {
    err = "the session file " + err;
    return false;
  }
  std::istringstream in(data);
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    if (line.empty()) continue;
    const std::size_t eq = line.find('=');
    const std::string where = path + " line " + std::to_string(n);
    if (eq == std::string::npos) {
      err = where + " is not name=value";
      return false;
    }
    // The split is at the first '=', so a value may hold more of them. A name that comes twice
    // keeps its last value.
    const std::string name = line.substr(0, eq), value = line.substr(eq + 1);
    if (name == "data_path" || name == "active_data_name" || name == "kelmo_file_name") {
      out.texts[name] = unescaped(value);
    } else if (is_session_value(name)) {
      std::int32_t v = 0;
      if (!session_value(name, value, v, err)) {
        err = where + ": " + err;
        return false;
      }
      out.values[name] = v;
    } else if (name == "current_drive" || (name.size() == 5 && name.compare(0, 4, "cwd_") == 0)) {
      // A drive value that is not one character becomes '?', which fails the letter check. "C" is
      // stored as 2, and cwd_D fills directories[3]; the directory is not unescaped because it is
      // written without escapes.
      const char letter = name == "current_drive" ? (value.size() == 1 ? value[0] : '?') : name[4];
      if (letter < 'A' || letter > 'Z') {
        err = where + ": " + name + " does not name a drive";
        return false;
      }
      if (name == "current_drive") out.current_drive = letter - 'A';
      else out.directories[letter - 'A'] = value;
    }
    // Other lines (the kelmo memory) belong to one run only.
  }
  // Set last, so loaded is true only when every line was accepted.
  out.loaded = true;
  return true;
}

bool session_save(SaveTarget& target, const HostLayout& layout, std::string& err) {
  return save_target_write(target, host_state_text(layout), err);
}

}  // namespace host
