/*
 * Builds the messages that follow a run from copies of the field's lines and of the directories
 * taken before and after it. The line reports share one comparison, which ignores padding at the
 * end of a line, so the ranges and the listed texts agree on what changed. Everything is returned
 * as text; nothing is printed here.
 */
#include "host/summary.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "platform/cp437.h"

namespace host {
namespace {

// A line's text without the blanks and NULs that pad it.
std::string_view trimmed(const std::string& s) {
  std::size_t n = s.size();
  while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\0')) --n;
  // The result is a view into s, so s must outlive it.
  return std::string_view(s).substr(0, n);
}

// The numbers (from 0) of the lines that differ.
std::vector<std::size_t> differing(const std::vector<std::string>& before, const std::vector<std::string>& after) {
  static const std::string kNone;
  std::vector<std::size_t> out;
  // A line that one side lacks compares as empty, so a blank line added at the end is no change.
  for (std::size_t i = 0, n = std::max(before.size(), after.size()); i < n; ++i) {
    const std::string& a = i < before.size() ? before[i] : kNone;
    const std::string& b = i < after.size() ? after[i] : kNone;
    if (trimmed(a) != trimmed(b)) out.push_back(i);
  }
  return out;
}

// A line for the terminal: glyphs for every byte, or for the control bytes
// only when the bytes are the field's own text.
std::string shown(std::string_view line, bool raw_cp437) {
  if (!raw_cp437) return pc::cp437_to_utf8(line);
  std::string out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    // The unsigned type matters: where char is signed, a byte from 80h up would be negative and
    // pass for a control byte.
    const auto b = static_cast<std::uint8_t>(line[i]);
    if (b < 0x20 || b == 0x7F) {
      out += pc::cp437_to_utf8(line.substr(i, 1));
    } else {
      out += line[i];
    }
  }
  return out;
}

}  // namespace

std::string changed_lines(const std::vector<std::string>& before, const std::vector<std::string>& after) {
  const std::vector<std::size_t> lines = differing(before, after);
  std::string out;
  // Each pass takes one run of neighbouring numbers: 2, 3, 4, 8 (from 0) gives "3-5" and then "9".
  for (std::size_t k = 0; k < lines.size();) {
    std::size_t e = k;
    while (e + 1 < lines.size() && lines[e + 1] == lines[e] + 1) ++e;
    if (!out.empty()) out += ", ";
    out += std::to_string(lines[k] + 1);
    if (e > k) out += "-" + std::to_string(lines[e] + 1);
    k = e + 1;
  }
  return out;
}

std::string run_summary(const std::string& module, int code, const std::string& saved_to, const std::string& changed) {
  std::string s = "melta: " + module + " ended with code " + std::to_string(code) + "; ";
  if (saved_to.empty()) return s + "the field was not saved";
  s += saved_to + " saved, ";
  if (changed.empty()) return s + "no line changed";
  // A comma or a hyphen in the list means more than one line, so "9" takes "line" and "3-5" takes
  // "lines". This depends on the form that changed_lines gives.
  return s + (changed.find_first_of(",-") == std::string::npos ? "line " : "lines ") + changed + " changed";
}

std::vector<std::string> changed_line_texts(const std::vector<std::string>& before,
                                            const std::vector<std::string>& after, std::size_t most,
                                            bool raw_cp437) {
  const std::vector<std::size_t> lines = differing(before, after);
  std::vector<std::string> out;
  for (std::size_t k = 0; k < lines.size() && k < most; ++k) {
    const std::size_t i = lines[k];
    const std::string number = std::to_string(i + 1);
    // A line that is gone after the run is listed by its number with no text.
    const std::string_view text = i < after.size() ? trimmed(after[i]) : std::string_view();
    // Numbers are padded to six places, 42 with four blanks. The size test keeps the unsigned
    // subtraction from wrapping for longer numbers.
    out.push_back(std::string(number.size() < 6 ? 6 - number.size() : 0, ' ') + number + "  " + shown(text, raw_cp437));
  }
  // With 12 changed lines and most 10 this adds "2 more changed lines"; with most 0 it is the only
  // entry.
  if (lines.size() > most)
    out.push_back("   ... and " + std::to_string(lines.size() - most) + " more changed line" +
                  (lines.size() - most == 1 ? "" : "s"));
  return out;
}

std::string long_names_summary(std::uint32_t count, const std::string& first) {
  if (count == 0) return {};
  const std::string n = std::to_string(count);
  return "melta: " + n + (count == 1 ? " name was" : " names were") +
         " passed over: " + (count == 1 ? "its DOS path would be" : "their DOS paths would be") +
         " longer than 63 characters (" + (count == 1 ? "" : "the first: ") + first + ")";
}

std::string places_summary(const Places& before, const Places& after, const std::string& session) {
  std::string what;
  const bool path = after.data_path != before.data_path, dir = after.directory != before.directory;
  if (path) what = "the data path is now " + after.data_path + " (it was " + before.data_path + ")";
  if (dir) {
    // The second clause leaves out its verb when the data path has already opened the sentence.
    what += path ? ", the current directory " : "the current directory is now ";
    what += after.directory + " (it was " + before.directory + ")";
  }
  if (what.empty()) return {};
  const std::string them = path && dir ? "them" : "it";
  if (!session.empty()) return "melta: " + what + "; " + session + " keeps " + them + " for the next run";
  return "melta: " + what + "; the next run starts afresh (--session FILE keeps " + them + ")";
}

}  // namespace host
