// The directory walk: subdirectories first (with SUBDIRS), then the files
// of the directory that match the pattern, in the order the directory search
// gives them.
#include <cerrno>
#include <cstring>
#include <string>

#include "modules/search/search.h"
#include "platform/host_keys.h"
#include "platform/keyboard.h"
#include "runtime/screen.h"
#include "screenlib/error_wait.h"

namespace search {

namespace {

constexpr std::uint8_t kShadowChecking = 231;

// True when a waiting key, read at a pause, or a key read before asks the
// walk to end.
bool walk_key_check() {
  if (pc::kbhit()) srch.last_key = search_pause();
  return stopped();
}

// True when the four texts joined (a folder's path, a name and what
// follows it) fit a path field; the text goes to out.
bool path_join(char* out, const char* folder, const char* name, const char* tail, const char* more) {
  return text_join(out, dos::kMaxPath + 3, folder, name, tail, more);
}

void folder_walk(const dos::WalkFolder& folder, const char* path);
bool unreadable_told(int found, const char* path);

// Walks one subdirectory entry of the folder `path` ("C:\DIR\") and
// restores the patterns after it. A subfolder too deep for the longest DOS
// path (a search of it for the name pattern or "*.*" would pass it) is left
// to the DOS layer, which refuses it and counts it. A stop stays in
// last_key.
void subdirectory_walk(const dos::WalkFolder& folder, const dos::WalkEntry& entry, const char* path) {
  const std::string_view leaf = std::strlen(srch.name_pattern) > 3 ? srch.name_pattern : "*.*";
  const dos::WalkRef child = dos::walk_child(folder, entry, leaf);
  if (!child && errno == ENAMETOOLONG) return;
  const int why = errno;
  // The child's path is the start of both patterns: it fits when they do.
  char child_path[kPathSize], file_pattern[kPathSize], dir_pattern[kPathSize];
  if (!path_join(file_pattern, path, entry.name, "\\", srch.name_pattern) ||
      !path_join(dir_pattern, path, entry.name, "\\", "*.*"))
    return;
  path_join(child_path, path, entry.name, "\\", "");
  std::memcpy(srch.file_pattern, file_pattern, sizeof file_pattern);
  std::memcpy(srch.dir_pattern, dir_pattern, sizeof dir_pattern);
  progress_text("Checking ", srch.dir_pattern, "...", kShadowChecking);
  if (child) {
    folder_walk(*child, child_path);
  } else if (!walk_key_check()) {
    errno = why;
    unreadable_told(-1, child_path);
  }
  path_join(srch.file_pattern, path, srch.name_pattern, "", "");
  path_join(srch.dir_pattern, path, "*.*", "", "");
}

// True after "Could not read directory %s!" for the folder `path` when the
// directory search that failed did so because the directory could not be
// read (not because nothing matched): its files are not passed over in
// silence. The walk goes on with the next directory.
bool unreadable_told(int found, const char* path) {
  if (found == 0 || errno == ENOENT || errno == ENAMETOOLONG) return false;
  progress_flush();
  rt::cursor_set(srch.saved_cursor_row, srch.saved_cursor_column);
  sl::error_wait("Could not read directory %s!", path);
  return true;
}

// The module's own open files: SRCH.OUT and the output file.
dos::File* own_stream(int k) { return k == 0 ? srch.temp_file.get() : srch.output_file.get(); }

// True when the entry of the folder `path` is one of the module's own
// files: searching a file while result lines are appended to it could
// chase its own hits for ever. Within a folder a name is one file, so only
// an entry of the same name is looked up, once.
bool own_file(const char* entry, const char* path) {
  for (int k = 0; k < 2; ++k) {
    if (entry[0] != srch.own_names[k][0] || std::strcmp(entry, srch.own_names[k]) != 0) continue;
    char name[kPathSize];
    if (path_join(name, path, srch.own_names[k], "", "") && dos::same_file(own_stream(k), name)) return true;
  }
  return false;
}

// The first file the search gives in a folder: files_matched is set and
// the row under the command blanked. True when a waiting key then stopped
// the walk.
bool first_file_met() {
  srch.files_matched = 1;
  progress_text("", "", "", ' ');
  return walk_key_check();
}

// The full names of the files of one folder: its path ("C:\DIR\") at the
// start of full, each file's name put behind it.
struct FileNames {
  const char* path;
  std::size_t length;  // of path
  char full[kPathSize];
};

FileNames file_names_of(const char* path) {
  FileNames names{path, strnlen(path, kPathSize - 1), {}};
  std::memcpy(names.full, path, names.length);
  return names;
}

// Searches one file of the folder names.path when the directory search
// gives it (a file whose kept attribute is read as it is opened may prove
// hidden); one that does not open is passed over (one whose DOS path would
// pass the longest path is counted by the DOS layer, which refuses it).
// False when the search does not give it; the file search's result is in
// last_key.
bool file_search(const dos::WalkFolder& folder, const dos::WalkEntry& found, bool first, FileNames& names) {
  bool given = false;
  dos::OwnedFile file(dos::walk_fopen(folder, found, 0, "rb", given));
  if (!given) return false;
  if (first && first_file_met()) return true;
  if (!file || own_file(found.name, names.path)) return true;
  // A name that does not fit a path field is refused by the DOS layer
  // before this; the folder's pattern would name it.
  const std::size_t n = strnlen(found.name, sizeof found.name);
  const char* full_name = srch.file_pattern;
  if (names.length + n < static_cast<std::size_t>(dos::kMaxPath + 3)) {
    std::memcpy(names.full + names.length, found.name, n);
    names.full[names.length + n] = 0;
    full_name = names.full;
  }
  srch.file = std::move(file);
  srch.files_scanned += 1;
  // The file's first block goes to the line reader, where a text file's
  // search begins: it is read once. Read as stored: a text file's lines get
  // the text mode's translation from the line reader, an edit-field file's
  // records none.
  TextLines& text = srch.text;
  text_lines_start(text, srch.file.get());
  const std::size_t got = text_lines_first(text);
  if (got >= static_cast<std::size_t>(kEditFieldHeaderBytes) &&
      std::memcmp(text.block, kEditFieldMagic, kEditFieldMagicLength) == 0) {
    std::memcpy(srch.header, text.block, kEditFieldHeaderBytes);
    srch.header[kEditFieldHeaderBytes] = 0;
    srch.last_key = search_edit_file(full_name, found.name);
  } else {
    srch.last_key = search_text_file(full_name, found.name);
  }
  srch.file.reset();
  return true;
}

// Walks the folder `path` ("C:\DIR\"): its subdirectories first (with
// SUBDIRS), then its files that match the name pattern, in the order the
// directory search gives.
void folder_walk(const dos::WalkFolder& folder, const char* path) {
  if (walk_key_check()) return;
  const std::vector<dos::WalkEntry>& entries = dos::walk_entries(folder);
  if (srch.subdirectories) {
    for (const dos::WalkEntry& e : entries) {
      if (!(e.attrib & dos::kAttrDirectory) || !dos::walk_matches(e, "*.*", dos::kAttrDirectory)) continue;
      if (walk_key_check()) return;
      if (e.name[0] != '.') {
        subdirectory_walk(folder, e, path);
        if (stopped()) return;
      }
    }
  }
  bool any = false;
  FileNames names = file_names_of(path);
  const std::string_view pattern = srch.name_pattern;
  for (const dos::WalkEntry& e : entries) {
    if (!dos::walk_matches(e, pattern, 0)) continue;
    if (!file_search(folder, e, !any, names)) continue;
    any = true;
    if (walk_key_check()) return;
  }
}

}  // namespace

void own_names_keep(const char* temp_name, const char* output_name) {
  const char* names[2] = {temp_name, output_name};
  for (int k = 0; k < 2; ++k) {
    std::string canonical;
    srch.own_names[k][0] = 0;
    if (!dos::canonicalize(names[k], canonical)) continue;
    const std::string leaf = canonical.substr(canonical.rfind('\\') + 1);
    if (leaf.size() < sizeof srch.own_names[k]) std::memcpy(srch.own_names[k], leaf.c_str(), leaf.size() + 1);
  }
}

bool stop_key(std::int16_t key) { return key == pc::hk::kExit || key == kKeyStop; }

// The directory field is as long as a path field: a path that fits one
// always fits it; a longer one is cut.
PathParts path_split(const char* path) {
  PathParts parts{};
  const char* rest = path;
  if (path[0] != 0 && path[1] == ':') {
    parts.drive[0] = path[0];
    parts.drive[1] = ':';
    rest = path + 2;
  }
  const char* slash = std::strrchr(rest, '\\');
  std::size_t dir_length = slash ? static_cast<std::size_t>(slash - rest + 1) : 0;
  if (dir_length >= sizeof parts.directory) dir_length = sizeof parts.directory - 1;
  std::memcpy(parts.directory, rest, dir_length);
  parts.name = slash ? slash + 1 : rest;
  return parts;
}

std::int16_t search_walk() {
  if (walk_key_check()) return srch.last_key;
  const PathParts top_parts = path_split(srch.file_pattern);
  char path[kPathSize];
  text_join(path, sizeof path, top_parts.drive, top_parts.directory);
  const dos::WalkRef top = dos::walk_open(srch.file_pattern);
  if (!top) {
    unreadable_told(-1, path);
    return srch.last_key;
  }
  folder_walk(*top, path);
  progress_flush();
  return srch.last_key;
}

}  // namespace search
