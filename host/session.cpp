/*
 * Reads a saved state text back into a SessionState, and saves the current state by handing
 * host_state_text's output to file_replace. The loader depends on the names and escapes which that
 * function writes, so the two must change together.
 */
#include "host/session.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "host/files.h"
#include "host/state_dump.h"
#include "platform/numconv.h"

namespace host {
namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The bytes of an escaped state text (\xHH for a byte).
std::string unescaped(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Only a complete escape is decoded: "\x41" gives 4 * 16 + 1 = 65, the letter A, while a
    // cut-off "\x4" is copied as it stands.
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x' && hex_digit(s[i + 2]) >= 0 && hex_digit(s[i + 3]) >= 0) {
      out.push_back(static_cast<char>(hex_digit(s[i + 2]) * 16 + hex_digit(s[i + 3])));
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

}  // namespace

bool session_load(const std::string& path, SessionState& out, std::string& err) {
  out = SessionState{};
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // A missing file succeeds with loaded still false, which tells a new session from a restored
    // one.
    if (errno == ENOENT) return true;
    err = "cannot read the session file " + path;
    return false;
  }
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    // Skipped lines still count, so a message's line number matches the file.
    if (line.empty()) continue;
    // The first '=' splits the line, so a value may contain more of them.
    const std::size_t eq = line.find('=');
    const std::string where = path + " line " + std::to_string(n);
    if (eq == std::string::npos) {
      err = where + " is not name=value";
      return false;
    }
    const std::string name = line.substr(0, eq), value = line.substr(eq + 1);
    if (name == "data_path" || name == "active_data_name" || name == "kelmo_file_name") {
      out.texts[name] = unescaped(value);
    } else if (is_session_value(name)) {
      const bool negative = !value.empty() && value[0] == '-';
      std::uint32_t v = 0;
      // The limit keeps both the cast and the negation within 32 bits.
      if (!pc::parse_u32(negative ? value.substr(1) : value, v) || v > 0x7FFFFFFFu) {
        err = where + ": " + name + " is not a number";
        return false;
      }
      out.values[name] = negative ? -static_cast<std::int32_t>(v) : static_cast<std::int32_t>(v);
    } else if (name == "current_drive" || (name.size() == 5 && name.compare(0, 4, "cwd_") == 0)) {
      // A current_drive value that is not exactly one character becomes '?', which fails the range
      // test below.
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
  out.loaded = true;
  return true;
}

bool session_save(const std::string& path, const HostLayout& layout, std::string& err) {
  return file_replace(path, host_state_text(layout), err);
}

}  // namespace host
