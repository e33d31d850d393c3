#include "runtime/results.h"

#include <algorithm>
#include <cstring>

#include "platform/host_objects.h"
#include "platform/process.h"
#include "runtime/edit_field.h"
#include "runtime/module.h"
#include "runtime/screen.h"

namespace rt {

dos::File* results_file = nullptr;

namespace {

// The length of the results file when it was opened for this append.
long g_results_length = 0;

// The results file did not take what was written: it is cut back to what
// it held before this append and closed (a file it made does not appear),
// the error is shown as every write error is, and the module ends as after
// an error it showed.
[[noreturn]] void results_write_failed(const char* name) {
  if (results_file) {
    dos::cut_back(results_file, g_results_length);
    dos::fclose(results_file);
  }
  results_file = nullptr;
  message_error("\nWrite error on %s!", name);
  pc::dos_exit(settings.error_exit_code);
}

}  // namespace

// The text lives in one static buffer, so the next call overwrites what an earlier pointer shows.
const char* results_file_name_text() {
  static char name[pc::kResultsFileNameSize];
  host_text_copy(host.results_file_name, name, sizeof name);
  return name;
}

int results_file_open(const char* name) {
  if (!name || !name[0]) return 1;
  if (results_file) {
    dos::fclose(results_file);
    results_file = nullptr;
  }
  results_file = dos::fopen(name, "at");
  if (results_file) {
    g_results_length = dos::ftell(results_file);
    return 1;
  }
  return message_error("\nCannot open output file/device %s", name);
}

void results_file_close(const char* name) {
  if (!name || !name[0] || !results_file) return;
  // What waits is written while the file is still open, so that a write
  // that fails can be undone.
  if (dos::fflush(results_file) != 0) results_write_failed(name);
  dos::File* f = results_file;
  results_file = nullptr;
  if (dos::fclose(f) != 0) results_write_failed(name);
}

int results_line_write(const char* text, const char* name, std::uint16_t line) {
  char copy[kResultLineMax + 1];
  std::size_t n = strnlen(text, kResultLineMax);
  std::memcpy(copy, text, n);
  copy[n] = 0;
  if (line != 0 && line <= static_cast<std::uint16_t>(host.edit_line_limit)) {
    // The text columns of the line, never more than a line holds.
    const int columns = std::clamp<int>(host.text_columns, 0, std::max(host.line_width - 1, 0));
    char field[kResultLineMax + 1];
    std::memset(field, ' ', static_cast<std::size_t>(columns));
    std::memcpy(field, copy, std::min(n, static_cast<std::size_t>(columns)));
    field[columns] = 0;
    edit_line_write(field, line, 1);
  }
  while (n > 0 && copy[n - 1] == ' ') copy[--n] = 0;
  // "\n%s" into message_buffer, cut to what it holds.
  const std::size_t shown = std::min(n, sizeof message_buffer - 2);
  message_buffer[0] = '\n';
  std::memcpy(message_buffer + 1, copy, shown);
  message_buffer[shown + 1] = 0;
  message_show(message_buffer);
  if (name && name[0] && results_file &&
      (dos::fputs(copy, results_file) == EOF || dos::fputc('\n', results_file) == EOF))
    results_write_failed(name);
  return 1;
}

}  // namespace rt
