/*
 * Compares the field before and after a run, and words the one-line report of how the run ended.
 */
#include "host/summary.h"

#include <algorithm>

namespace host {
namespace {

// A line's text without the blanks and NULs that pad it.
std::string_view trimmed(const std::string& s) {
  // The result is a view into s, so it is valid only while that string lives.
  std::size_t n = s.size();
  while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\0')) --n;
  return std::string_view(s).substr(0, n);
}

}  // namespace

std::string changed_lines(const std::vector<std::string>& before, const std::vector<std::string>& after) {
  // Stands for the lines the shorter field lacks, so an added line of blanks does not count as a
  // change.
  static const std::string kNone;
  const std::size_t n = std::max(before.size(), after.size());
  std::string out;
  std::size_t j = 0;
  auto differs = [&](std::size_t i) {
    const std::string& a = i < before.size() ? before[i] : kNone;
    const std::string& b = i < after.size() ? after[i] : kNone;
    return trimmed(a) != trimmed(b);
  };
  while (j < n) {
    if (!differs(j)) {
      ++j;
      continue;
    }
    std::size_t k = j;
    while (k + 1 < n && differs(k + 1)) ++k;
    if (!out.empty()) out += ", ";
    out += std::to_string(j + 1);
    if (k > j) out += "-" + std::to_string(k + 1);
    j = k + 1;
  }
  return out;
}

std::string run_summary(const std::string& module, int code, const std::string& saved_to, const std::string& changed) {
  std::string s = "melta: " + module + " ended with code " + std::to_string(code) + "; ";
  if (saved_to.empty()) return s + "the field was not saved";
  s += saved_to + " saved, ";
  if (changed.empty()) return s + "no line changed";
  return s + (changed.find_first_of(",-") == std::string::npos ? "line " : "lines ") + changed + " changed";
}

}  // namespace host
