// The settings of a search, the two files, the walk and the report.
#include <cstdio>
#include <cstring>
#include <string>

#include "modules/search/search.h"
#include "platform/host_objects.h"
#include "platform/numconv.h"
#include "runtime/edit_field.h"
#include "runtime/module.h"
#include "runtime/screen.h"
#include "runtime/specs.h"
#include "screenlib/case_text.h"
#include "screenlib/error_wait.h"
#include "screenlib/status_line.h"

namespace search {

namespace {

// A name as typed when it holds ':', else behind the data path, into out.
// False when it does not fit.
bool name_in_data_path(const char* value, char* out) {
  char data_path[pc::kDataPathSize];
  if (std::strchr(value, ':')) data_path[0] = 0;
  else rt::host_text_copy(rt::host.data_path, data_path, sizeof data_path);
  return text_join(out, kPathSize, data_path, value);
}

// 1 with the temporary result file open (emptied), or -1 after
// "Could not open temporary output file %s!".
std::int16_t temp_file_open() {
  char temp_directory[pc::kTempDirectorySize];
  rt::host_text_copy(rt::host.temp_directory, temp_directory, sizeof temp_directory);
  if (!text_join(srch.temp_file_name, kPathSize, temp_directory, kTempFileName)) srch.temp_file_name[0] = 0;
  srch.temp_file.reset(srch.temp_file_name[0] ? dos::fopen(srch.temp_file_name, "w+") : nullptr);
  if (!srch.temp_file) {
    sl::error_wait("Could not open temporary output file %s!", srch.temp_file_name);
    return -1;
  }
  return 1;
}

// 1 with FILES, METHOD and SHOW read and the patterns made, or -1 after
// "Could not make fullpath! (%s)".
std::int16_t patterns_set() {
  srch.show_mode = 1;
  const char* files = rt::spec_value("FILES", nullptr);
  std::snprintf(srch.files_value, kPathSize, "%s", files ? files : "*.*");
  if (files && std::strchr(srch.files_value, ':')) srch.show_mode = 2;

  if (const char* method = rt::spec_value("METHOD", rt::spec_value("SEARCH", nullptr))) {
    if (std::strstr(method, "EXACT") || std::strstr(method, "DETAILED")) srch.all_matches = 1;
    if (std::strstr(method, "RECURSIVE") || std::strstr(method, "SUBDIRS")) {
      srch.subdirectories = 1;
      srch.show_mode = 2;
    }
    if (std::strstr(method, "IGNORECASE") || std::strstr(method, "NOCASE")) {
      srch.ignore_case = 1;
      sl::text_to_upper(srch.search_string);
    }
  }
  if (const char* show = rt::spec_value("SHOW_COMMAND", rt::spec_value("SHOW", nullptr)))
    srch.show_mode = pc::dos_atoi(show);

  char pattern[kPathSize];
  std::string full;
  if (!name_in_data_path(srch.files_value, pattern) || !dos::full_path(pattern, full) ||
      full.size() >= static_cast<std::size_t>(kPathSize)) {
    sl::error_wait("Could not make fullpath! (%s)", srch.files_value);
    return -1;
  }
  std::snprintf(srch.file_pattern, kPathSize, "%s", full.c_str());
  const PathParts parts = path_split(srch.file_pattern);
  std::snprintf(srch.name_pattern, kNamePatternSize, "%s", parts.name);
  text_join(srch.dir_pattern, kPathSize, parts.drive, parts.directory, "*.*");
  return 1;
}

// 1 with the output file open (NUL unless OUTFILE is given), or -1 after
// "Could not open output file %s!".
std::int16_t output_file_open() {
  std::snprintf(srch.output_file_name, kPathSize, "%s", "NUL");
  const char* out = rt::spec_value("OUTFILE", nullptr);
  bool fits = true;
  if (out) {
    srch.output_line = 0;
    fits = name_in_data_path(out, srch.output_file_name);
  }
  srch.output_file.reset(fits ? dos::fopen(srch.output_file_name, "w") : nullptr);
  if (!srch.output_file) {
    sl::error_wait("Could not open output file %s!", fits ? srch.output_file_name : out);
    return -1;
  }
  return 1;
}

// Reads RUN and COLS into the run mode and the column range; the range is
// shown with DEBUG.
void columns_set() {
  // Any value but 0 is run mode, which ESC turns back into step mode.
  if (const char* run = rt::spec_value("RUN_MODE", rt::spec_value("RUN", nullptr)))
    srch.run_mode = pc::dos_atoi(run) != 0 ? 1 : 0;
  const char* cols = rt::spec_value("COLUMNS", rt::spec_value("COLS", nullptr));
  if (!cols) return;
  srch.columns_on = 1;
  srch.first_column = 1;
  rt::LineText text;
  std::snprintf(text, sizeof text, "%s", cols);
  char* words[2] = {};
  const std::int16_t n = rt::split_words(text, words, 2);
  if (n == 0) {
    srch.columns_on = 0;
  } else {
    srch.first_column = pc::dos_atoi(words[0]);
    srch.last_column = n > 1 ? pc::dos_atoi(words[1]) : srch.first_column;
  }
  if (srch.last_column < srch.first_column) srch.last_column = srch.first_column;
  if (srch.first_column < 0 || srch.last_column < 0) srch.columns_on = 0;
  if (srch.debug_level != 0) sl::error_wait("COLUMNS=%d,%d", srch.first_column, srch.last_column);
}

// Writes the counts into the kelmo memory with TUTSTACK=1.
void counts_stack() {
  if (pc::dos_atoi(rt::spec_value("TUTSTACK", "0")) != 1) return;
  char text[64];
  std::snprintf(text, sizeof text, "%lu@%lu@%lu@", static_cast<unsigned long>(srch.found_count),
                static_cast<unsigned long>(srch.files_scanned), static_cast<unsigned long>(srch.lines_read));
  rt::host_text_store(rt::host.kelmo_memory, pc::kKelmoMemorySize, text);
}

// The name of the file whose result lines were not all written (the
// output file, or SRCH.OUT flushed before it is read back), or nullptr.
// Closes the output file.
const char* results_lost() {
  const bool output_closed = dos::fclose(srch.output_file.release()) == 0;
  if (!output_closed || (srch.write_failed && srch.output_line == 0)) return srch.output_file_name;
  if (srch.write_failed || dos::fflush(srch.temp_file.get()) != 0) return srch.temp_file_name;
  return nullptr;
}

// Shows "Write error on %s!" with the name below the command.
void write_error(const char* name) {
  rt::cursor_set(srch.saved_cursor_row, srch.saved_cursor_column);
  sl::error_wait("Write error on %s!", name);
}

}  // namespace

std::int16_t search_run() {
  srch.last_key = 1;
  srch.found_count = srch.files_scanned = srch.lines_read = srch.results_written = 0;
  srch.files_matched = 0;
  std::memset(srch.count_text, 0, sizeof srch.count_text);

  if (temp_file_open() < 0) return -1;
  if (patterns_set() < 0) return -1;
  if (output_file_open() < 0) return -1;
  own_names_keep(srch.temp_file_name, srch.output_file_name);
  columns_set();

  srch.search_length = static_cast<std::int16_t>(std::strlen(srch.search_string));
  sl::cursor_position_get(srch.saved_cursor_row, srch.saved_cursor_column);
  key_prompt();
  srch.string_end_column = static_cast<std::int16_t>(srch.search_length + 17);
  cursor_on_screen(row_r(), srch.string_end_column);

  search_walk();

  // Hits that could not be kept are shown as a write error, never counted
  // as found.
  if (const char* lost = results_lost()) {
    write_error(lost);
    srch.temp_file.reset();
    return 1;
  }
  counts_stack();
  if (srch.files_matched == 0) search_notice("No such files! (Press any key!)");
  else if (srch.found_count == 0) search_notice("Not found! (Press any key!)");
  else search_results_insert();
  if (dos::fclose(srch.temp_file.release()) != 0) write_error(srch.temp_file_name);
  return 1;
}

}  // namespace search
