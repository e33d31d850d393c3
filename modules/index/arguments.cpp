// The command words, the file specification turned into a full search
// pattern, and the change of drive, directory and data path that goes with
// it.
#include <cstdio>
#include <cstring>
#include <string>

#include "modules/index/index.h"
#include "platform/numconv.h"
#include "runtime/module.h"
#include "runtime/specs.h"
#include "screenlib/case_text.h"
#include "screenlib/error_wait.h"
#include "screenlib/line_argument.h"

namespace idx {
namespace {

// The longest full path a specification may resolve to.
constexpr std::size_t kFullPathMax = 62;

// A full path taken apart: drive ("C:"), directory from the root ("\" or
// "\DATA\"), name and extension (with its '.').
struct PathParts {
  // Joined in order, the members give the full path again. dir keeps its closing backslash, so a
  // file name can follow it directly.
  char drive[3];
  char dir[kFilespecSize];
  char name[kFilespecSize];
  char ext[kFilespecSize];
};

// Copies at most cap - 1 characters of text into out.
void text_copy(char* out, std::size_t cap, const char* text) {
  text_format(out, cap, "%s", text);
}

// The parts of a full path "C:\DIR\NAME.EXT".
PathParts path_split(const char* path) {
  PathParts parts{};
  const char* rest = path;
  if (path[0] != '\0' && path[1] == ':') {
    parts.drive[0] = path[0];
    parts.drive[1] = ':';
    rest = path + 2;
  }
  const char* slash = std::strrchr(rest, '\\');
  const char* file = rest;
  if (slash != nullptr) {
    text_format(parts.dir, sizeof parts.dir, "%.*s", static_cast<int>(slash - rest + 1), rest);
    file = slash + 1;
  }
  const char* dot = std::strrchr(file, '.');
  if (dot == nullptr) {
    text_copy(parts.name, sizeof parts.name, file);
  } else {
    text_format(parts.name, sizeof parts.name, "%.*s", static_cast<int>(dot - file), file);
    text_copy(parts.ext, sizeof parts.ext, dot);
  }
  return parts;
}

// 1 when a search for the pattern with mask 0x10 finds an entry.
bool pattern_matches(const char* pattern) {
  return !directory_entries(pattern).empty();
}

// The pattern that lists the data path as it is.
void data_path_pattern(char (&out)[kFilespecSize]) {
  char path[kFilespecSize];
  data_path_get(path);
  text_format(out, kFilespecSize, "%s*.*", path);
}

}  // namespace

void data_path_get(char (&out)[kFilespecSize]) { rt::host_text_copy(rt::host.data_path, out, pc::kDataPathSize); }

std::int16_t index_arguments() {
  ix.debug_level = pc::dos_atoi(rt::spec_value("DEBUG", "0"));

  const std::uint16_t next_line = static_cast<std::uint16_t>(rt::host.first_shown_line + rt::host.cursor_row);
  ix.output_line = next_line;
  if (rt::command_word_count < 2) {
    char pattern[kFilespecSize];
    data_path_pattern(pattern);
    return filespec_resolve(pattern);
  }
  if (std::strcmp(rt::command_words[1], "?") == 0) {
    index_help();
    return -1;
  }
  if (rt::command_word_count == 2) {
    const std::uint16_t line = sl::line_argument_resolve(rt::command_words[1], 1, rt::LineNotFound::kQuiet);
    if (line != 0) {
      ix.output_line = line;
      data_path_pattern(ix.filespec);
      return 1;
    }
    return filespec_resolve(rt::command_words[1]);
  }
  const std::uint16_t line = sl::line_argument_resolve(rt::command_words[2], 1, rt::LineNotFound::kQuiet);
  if (line == 0) {
    sl::error_wait("Invalid edit line %s given!", rt::command_words[2]);
    return -1;
  }
  ix.output_line = line;
  return filespec_resolve(rt::command_words[1]);
}

std::int16_t filespec_resolve(const char* text) {
  char spec[kFilespecSize + 8];
  if (std::strlen(text) >= kFilespecSize) {
    // Longer than any path the system can hold.
    sl::error_wait("Bad path! (%s)", text);
    return -1;
  }
  text_copy(spec, sizeof spec, text);
  sl::text_to_upper(spec);
  const bool has_star = std::strchr(spec, '*') != nullptr;
  const bool has_dot = std::strchr(spec, '.') != nullptr;

  char path[2 * kFilespecSize + 8];
  if (std::strchr(spec, ':') != nullptr) {
    if (std::strlen(spec) == 2) std::strcat(spec, "*.*");
    text_copy(path, sizeof path, spec);
  } else {
    if (has_star && !has_dot) std::strcat(spec, ".*");
    char data_path[kFilespecSize];
    data_path_get(data_path);
    if (spec[0] == '\\')
      text_format(path, sizeof path, "%c:%s", data_path[0], spec);
    else
      text_format(path, sizeof path, "%s%s", data_path, spec);
  }

  std::string resolved;
  if (!dos::full_path(path, resolved) || resolved.size() > kFullPathMax) {
    sl::error_wait("Bad path! (%s)", text);
    return -1;
  }
  char full[kFilespecSize];
  text_copy(full, sizeof full, resolved.c_str());
  const PathParts parts = path_split(full);

  // A name without an extension may be a directory, which is then listed
  // (and becomes the directory changed to).
  if (parts.ext[0] == '\0') {
    const bool name_as_directory = parts.name[0] != '\0';
    char candidate[kFilespecSize];
    text_format(candidate, sizeof candidate, "%s%s", full, name_as_directory ? "\\*.*" : "*.*");
    if (pattern_matches(candidate)) {
      text_copy(full, sizeof full, candidate);
    } else if (!pattern_matches(full)) {
      sl::error_wait("No files found (%s)!", full);
      return -1;
    }
  } else if (!pattern_matches(full)) {
    sl::error_wait("No files found (%s)!", full);
    return -1;
  }
  text_copy(ix.filespec, sizeof ix.filespec, full);
  return datapath_change();
}

std::int16_t datapath_change() {
  const PathParts parts = path_split(ix.filespec);
  const char letter = parts.drive[0];
  if (letter < 'A' || letter > 'Z' || !dos::set_drive(letter - 'A')) {
    sl::error_wait("Can't change to drive %c!", letter);
    return -1;
  }
  char dir[kFilespecSize];
  text_copy(dir, sizeof dir, parts.dir);
  const std::size_t n = std::strlen(dir);
  if (n > 2 && dir[n - 1] == '\\') dir[n - 1] = '\0';
  if (dos::chdir(dir) != 0) {
    sl::error_wait("Can't change to directory %s!", dir);
    return -1;
  }
  char data_path[2 * kFilespecSize];
  text_format(data_path, sizeof data_path, "%s%s", parts.drive, parts.dir);
  rt::host_text_store(rt::host.data_path, pc::kDataPathSize, data_path);
  return 1;
}

}  // namespace idx
