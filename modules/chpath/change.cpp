// The change itself: the data path's (or edisk's) drive and directory first,
// then the argument from there, then the new data path text.
#include <cstring>
#include <string>

#include "modules/chpath/chpath.h"
#include "platform/dos.h"
#include "platform/host_objects.h"
#include "runtime/module.h"
#include "screenlib/case_text.h"
#include "screenlib/error_wait.h"
#include "screenlib/system_params.h"

namespace chpath {

namespace {

// Copies text into a path buffer of kTextSize bytes. Returns false,
// leaving an empty text, when it does not fit.
bool path_copy(char* out, const char* text) {
  const std::size_t n = std::strlen(text);
  if (n >= static_cast<std::size_t>(kTextSize)) {
    out[0] = '\0';
    return false;
  }
  std::memcpy(out, text, n + 1);
  return true;
}

// Goes to the drive and the directory of a path (the data path or edisk):
// 0, or -1 after the message.
std::int16_t start_directory_change(char* target) {
  if (drive_change(target) < 0) return -1;
  if (std::strlen(target) > 2) {
    path_backslash_cut(target);
    if (directory_change(target) < 0) return -1;
  }
  return 0;
}

// Applies the argument from the current directory: a drive of its own
// first when it names one. 0, or -1 after the message.
std::int16_t argument_change(char* argument) {
  if (argument[1] == ':') {
    if (drive_change(argument) < 0) return -1;
    if (std::strlen(argument) <= 2) return 0;
  }
  path_backslash_cut(argument);
  return directory_change(argument);
}

}  // namespace

void path_backslash_cut(char* path) {
  sl::text_to_upper(path);
  const std::size_t n = std::strlen(path);
  if (n > 3 && path[n - 1] == '\\') path[n - 1] = '\0';
}

std::int16_t drive_change(const char* path) {
  const unsigned char letter = static_cast<unsigned char>(path[0]);
  if (letter < 'A' || letter > 'Z' || !dos::set_drive(letter - 'A')) {
    sl::error_wait("Can't change to drive %c:!", path[0]);
    return -1;
  }
  return 0;
}

std::int16_t directory_change(const char* path) {
  if (dos::chdir(path) != 0) {
    sl::error_wait("Can't change to directory %s!", path);
    return -1;
  }
  return 0;
}

std::int16_t chpath_change() {
  char argument[kTextSize] = "";
  char target[kTextSize] = "";
  const bool with_argument = rt::command_word_count > 1;
  if (with_argument) {
    if (!path_copy(argument, rt::command_words[1])) {
      sl::error_wait("Can't change to directory %s!", rt::command_words[1]);
      return -1;
    }
    sl::text_to_upper(argument);
    rt::host_text_copy(rt::host.data_path, target, sizeof target);
  } else {
    char edisk[pc::kSystemParametersSize] = "";
    if (!sl::system_parameter_get("edisk", edisk)) {
      sl::error_wait("System parameter edisk not found!");
      return -1;
    }
    if (!path_copy(target, edisk)) {
      sl::error_wait("Can't change to directory %s!", edisk);
      return -1;
    }
  }
  sl::text_to_upper(target);
  if (start_directory_change(target) < 0) return -1;
  if (with_argument) {
    if (argument_change(argument) < 0) return -1;
    const std::string cwd = std::string(1, static_cast<char>('A' + dos::get_drive())) + ":" + dos::get_cwd();
    path_copy(target, cwd.c_str());
  }
  std::size_t n = std::strlen(target);
  const bool needs_backslash = n == 0 || target[n - 1] != '\\';
  if (n + (needs_backslash ? 1 : 0) >= pc::kDataPathSize) {
    // The host's data path cannot hold it.
    sl::error_wait("Can't change to directory %s!", target);
    return -1;
  }
  if (needs_backslash) {
    target[n] = '\\';
    target[n + 1] = '\0';
  }
  rt::host_text_store(rt::host.data_path, pc::kDataPathSize, target);
  return 1;
}

}  // namespace chpath
