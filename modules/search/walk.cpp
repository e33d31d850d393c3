// The directory walk: subdirectories first (with SUBDIRS), then the files
// of the directory that match the pattern, in the order the directory search
// gives them.
#include <cstdio>
#include <cstring>

#include "modules/search/search.h"
#include "platform/keyboard.h"
#include "runtime/screen.h"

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

// True when the found file is one of the module's own open files (SRCH.OUT
// or the output file): searching a file while result lines are appended to
// it could chase its own hits for ever. A file written before they were
// opened is none of them, and costs no lookup of its name.
bool own_file(const dos::FindData& found, const char* name) {
  if (search_write_time(found) < srch.own_files_since) return false;
  return dos::same_file(srch.temp_file, name) || dos::same_file(srch.output_file, name);
}

// Opens and searches one file of the directory; a file that does not open is
// passed over. No result; the file search's result is in last_key.
void file_search(const dos::FindData& found) {
  search_path_split(srch.file_pattern);
  char full[kPathSize];
  if (!path_join(full, srch.path_drive, srch.path_directory, found.name, "")) return;
  std::memcpy(srch.file_pattern, full, sizeof full);
  if (own_file(found, srch.file_pattern)) return;
  // Read as stored: a text file's lines get the text mode's translation
  // from the line reader, an edit-field file's records none.
  srch.file = dos::fopen(srch.file_pattern, "rb");
  if (!srch.file) return;
  srch.files_scanned += 1;
  std::memset(srch.header, 0, sizeof srch.header);
  const std::size_t got = dos::fread(srch.header, 1, kEditFieldHeaderBytes, srch.file);
  if (got == static_cast<std::size_t>(kEditFieldHeaderBytes) &&
      std::memcmp(srch.header, kEditFieldMagic, kEditFieldMagicLength) == 0)
    srch.last_key = search_edit_file(found.name);
  else
    srch.last_key = search_text_file(found.name);
  dos::fclose(srch.file);
  srch.file = nullptr;
}

}  // namespace

// The date word above the time word.
std::uint32_t search_write_time(const dos::FindData& found) {
  return static_cast<std::uint32_t>(found.date) << 16 | found.time;
}

// The earliest write time of the files, or the largest value when none is
// a file that a directory search finds (a device).
std::uint32_t search_files_since(const char* first, const char* second) {
  std::uint32_t since = UINT32_MAX;
  for (const char* name : {first, second}) {
    dos::FindData fd;
    if (dos::findfirst(name, &fd, 0) != 0) continue;
    dos::find_close(&fd);
    if (search_write_time(fd) < since) since = search_write_time(fd);
  }
  return since;
}

// True for EXIT and '.'.
bool search_stop_key(std::int16_t key) { return key == kKeyExit || key == kKeyStop; }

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
    dos::FindData fd;
    for (int found = dos::findfirst(srch.dir_pattern, &fd, dos::kAttrDirectory); found == 0; found = dos::findnext(&fd)) {
      if (walk_key_check()) {
        dos::find_close(&fd);
        return srch.last_key;
      }
      if ((fd.attrib & dos::kAttrDirectory) && fd.name[0] != '.') {
        subdirectory_walk(fd.name);
        if (search_stopped()) {
          dos::find_close(&fd);
          return srch.last_key;
        }
      }
    }
  }

  dos::FindData fd;
  if (dos::findfirst(srch.file_pattern, &fd, 0) != 0) return srch.last_key;
  srch.files_matched = 1;
  row_blank(' ', static_cast<std::int16_t>(search_row_r() + 1));
  if (walk_key_check()) {
    dos::find_close(&fd);
    return srch.last_key;
  }
  do {
    file_search(fd);
    if (walk_key_check()) {
      dos::find_close(&fd);
      return srch.last_key;
    }
  } while (dos::findnext(&fd) == 0);
  return srch.last_key;
}
