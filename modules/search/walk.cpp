// The directory walk: subdirectories first (with SUBDIRS), then the files
// of the directory that match the pattern, in the order the directory search
// gives them.
#include <cerrno>
#include <cstdio>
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
  return search_stopped();
}

// True when "drive + directory + name + tail" fits a path field; the text
// goes to out.
bool path_join(char* out, const char* drive, const char* directory, const char* name, const char* tail) {
  return text_join(out, dos::kMaxPath + 3, drive, directory, name, tail);
}

// Walks one subdirectory entry of the directory being walked and restores
// the patterns after it. No result; a stop stays in last_key.
void subdirectory_walk(const char* entry) {
  search_path_split(srch.file_pattern);
  char drive[kPathSize], kept[kPathSize], file_pattern[kPathSize], dir_pattern[kPathSize];
  text_join(drive, sizeof drive, srch.path_drive, "");
  text_join(kept, sizeof kept, srch.path_directory, "");
  char entry_dir[kNamePatternSize + 1];
  text_join(entry_dir, sizeof entry_dir, entry, "\\");
  // A tree deeper than the longest DOS path is not entered.
  if (!path_join(file_pattern, drive, kept, entry_dir, srch.name_pattern) ||
      !path_join(dir_pattern, drive, kept, entry_dir, "*.*"))
    return;
  std::memcpy(srch.file_pattern, file_pattern, sizeof file_pattern);
  std::memcpy(srch.dir_pattern, dir_pattern, sizeof dir_pattern);
  message_text_clear();
  std::snprintf(srch.message_text, kMessageSize, "Checking %s...", srch.dir_pattern);
  row_write(srch.message_text, kShadowChecking, static_cast<std::int16_t>(search_row_r() + 1));
  search_walk();
  path_join(srch.file_pattern, drive, kept, srch.name_pattern, "");
  path_join(srch.dir_pattern, drive, kept, "*.*", "");
}

// True after "Could not read directory %s!" when the directory search that
// failed did so because the directory could not be read (not because
// nothing matched): its files are not passed over in silence. The walk goes
// on with the next directory.
bool unreadable_told(int found) {
  if (found == 0 || errno == ENOENT) return false;
  search_path_split(srch.file_pattern);
  rt::cursor_set(srch.saved_cursor_row, srch.saved_cursor_column);
  sl::error_wait("Could not read directory %s%s!", srch.path_drive, srch.path_directory);
  return true;
}

// The module's own open files: SRCH.OUT and the output file.
dos::File* own_stream(int k) { return k == 0 ? srch.temp_file.get() : srch.output_file.get(); }

// Notes which of the module's own files would lie in the folder of
// file_pattern: one lookup each per folder, not per file.
void own_files_locate() {
  search_path_split(srch.file_pattern);
  for (int k = 0; k < 2; ++k) {
    char name[kPathSize];
    srch.own_here[k] = srch.own_names[k][0] &&
                       path_join(name, srch.path_drive, srch.path_directory, srch.own_names[k], "") &&
                       dos::same_file(own_stream(k), name);
  }
}

// True when the entry of the folder being searched is one of the module's
// own files: searching a file while result lines are appended to it could
// chase its own hits for ever. Within a folder a name is one file, so the
// folder's lookup and the name tell.
bool own_file(const char* entry) {
  for (int k = 0; k < 2; ++k)
    if (srch.own_here[k] && std::strcmp(entry, srch.own_names[k]) == 0) return true;
  return false;
}

// Opens and searches one file of the directory; a file that does not open is
// passed over. No result; the file search's result is in last_key.
void file_search(const dos::FindData& found) {
  search_path_split(srch.file_pattern);
  char full[kPathSize];
  if (!path_join(full, srch.path_drive, srch.path_directory, found.name, "")) return;
  std::memcpy(srch.file_pattern, full, sizeof full);
  if (own_file(found.name)) return;
  // Read as stored: a text file's lines get the text mode's translation
  // from the line reader, an edit-field file's records none.
  srch.file.reset(dos::fopen(srch.file_pattern, "rb"));
  if (!srch.file) return;
  srch.files_scanned += 1;
  std::memset(srch.header, 0, sizeof srch.header);
  const std::size_t got = dos::fread(srch.header, 1, kEditFieldHeaderBytes, srch.file.get());
  if (got == static_cast<std::size_t>(kEditFieldHeaderBytes) &&
      std::memcmp(srch.header, kEditFieldMagic, kEditFieldMagicLength) == 0)
    srch.last_key = search_edit_file(found.name);
  else
    srch.last_key = search_text_file(found.name);
  srch.file.reset();
}

}  // namespace

// The last component of each name, in the form a directory search gives
// (empty when the name does not read).
void search_own_names(const char* temp_name, const char* output_name) {
  const char* names[2] = {temp_name, output_name};
  for (int k = 0; k < 2; ++k) {
    std::string canonical;
    srch.own_names[k][0] = 0;
    if (!dos::canonicalize(names[k], canonical)) continue;
    const std::string leaf = canonical.substr(canonical.rfind('\\') + 1);
    if (leaf.size() < sizeof srch.own_names[k]) std::memcpy(srch.own_names[k], leaf.c_str(), leaf.size() + 1);
  }
}

// True for EXIT and '.'.
bool search_stop_key(std::int16_t key) { return key == pc::hk::kExit || key == kKeyStop; }

// The name part of the path; path_drive and path_directory are filled.
const char* search_path_split(const char* path) {
  const char* rest = path;
  srch.path_drive[0] = 0;
  if (path[0] != 0 && path[1] == ':') {
    srch.path_drive[0] = path[0];
    srch.path_drive[1] = ':';
    srch.path_drive[2] = 0;
    rest = path + 2;
  }
  const char* slash = std::strrchr(rest, '\\');
  const std::size_t dir_length = slash ? static_cast<std::size_t>(slash - rest + 1) : 0;
  std::memcpy(srch.path_directory, rest, dir_length);
  srch.path_directory[dir_length] = 0;
  return rest + dir_length;
}

// last_key: EXIT or '.' when the user stopped the walk.
std::int16_t search_walk() {
  if (walk_key_check()) return srch.last_key;

  if (srch.subdirectories) {
    dos::FindData dir;
    const dos::FindEnd end(&dir);
    int more = dos::findfirst(srch.dir_pattern, &dir, dos::kAttrDirectory, dos::FindFacts::kNames);
    if (unreadable_told(more)) return srch.last_key;
    for (; more == 0; more = dos::findnext(&dir)) {
      if (walk_key_check()) return srch.last_key;
      if ((dir.attrib & dos::kAttrDirectory) && dir.name[0] != '.') {
        subdirectory_walk(dir.name);
        if (search_stopped()) return srch.last_key;
      }
    }
  }

  dos::FindData file;
  const dos::FindEnd end(&file);
  // Only the names matter here: each file's own facts are met when it is
  // opened.
  const int found = dos::findfirst(srch.file_pattern, &file, 0, dos::FindFacts::kNames);
  if (found != 0) {
    unreadable_told(found);
    return srch.last_key;
  }
  srch.files_matched = 1;
  own_files_locate();
  row_blank(' ', static_cast<std::int16_t>(search_row_r() + 1));
  if (walk_key_check()) return srch.last_key;
  do {
    file_search(file);
    if (walk_key_check()) return srch.last_key;
  } while (dos::findnext(&file) == 0);
  return srch.last_key;
}

}  // namespace search
