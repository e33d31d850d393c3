// A module's binding to the host: the host table, the module's view of it,
// the text buffers kept for the run, and the command words.
#pragma once

#include <cstdint>

#include "platform/host_table.h"
#include "platform/image.h"
#include "runtime/line_text.h"

namespace rt {

using pc::FarPtr;

// How an older build of the runtime treats the display-off flag.
enum class DisplayOff : std::uint8_t {
  kSkip,          // scrolling and screen_clear are skipped while it is set
  kSkipAndHide,   // the same, and screen_write_at writes nothing
  kIgnored,       // not read: scrolling and clearing always happen
};

// What a module chooses among the builds of the runtime and libraries.
struct ModuleSettings {
  // Entries bound: pc::kBindAll, or an older build's
  // pc::kBindThroughSystemDirectory (0-54) or pc::kBindThroughAlarmCount (0-57).
  int bound_entries = pc::kBindAll;
  DisplayOff display_off = DisplayOff::kSkip;
  const char* too_many_specs = "\nToo many specifications!";
  // MOMFREQ's DATA-table reader: a labels line without labels is shown as
  // "\nLabels missing on line '%s'!" with the labels-line reference as
  // typed, and no key is awaited.
  bool labels_missing_by_reference = false;
  // MOMFREQ's observation conditions: SELECT knows no '!' and no
  // parentheses (CONDEVAL is never started) and its text is held in 256
  // bytes.
  bool select_flat_only = false;
  // The code the module ends with when the runtime ends it after an error
  // that it cannot hand back (the results file could not be written): what
  // the module's main returns after an error it showed.
  int error_exit_code = 0;
};

// The settings of a module whose libraries do not read the display-off flag
// (scrolling and clearing always happen) and differ in nothing else.
inline constexpr ModuleSettings kDisplayOffIgnored{.display_off = DisplayOff::kIgnored};

// The module's view of the host table, one member per entry of the table
// (platform/host_table.h) under the entry's name. Kept pointers stay far
// pointers into the image; value entries are the module's own copies, read
// once.
struct HostView {
#define RT_HOST_MEMBER(index, name, kind, initial, written_back) pc::HostEntryValue<pc::HostEntryKind::k##kind> name;
  MELTA_HOST_TABLE(RT_HOST_MEMBER)
#undef RT_HOST_MEMBER
};

constexpr int kMaxCommandWords = 24;

extern HostView host;
extern ModuleSettings settings;
extern LineText blank_line;
extern LineText command_line;
extern char* command_words[kMaxCommandWords];
extern std::int16_t command_word_count;
extern LineText message_buffer;

// What a module prints on standard output when it is started without the
// host argument (the words differ between the builds).
constexpr const char* kRefusalUseOnly = "Use this program as a MELTA 77K module only!\n";
constexpr const char* kRefusalCanBeUsed = "This program can be used as a MELTA 77K module only.\n";
constexpr const char* kRefusalCanBeUsedAfterNewline = "\nThis program can be used as a MELTA 77K module only.";
constexpr const char* kRefusalSilent = "";

// The start of every module's main: without the host argument prints the
// refusal and returns false (the module then ends with 0); otherwise binds
// with the module's settings (module_start) and returns true.
bool module_begin(int argc, char** argv, const char* refusal, const ModuleSettings& chosen = {});
// Ignores SIGXFSZ (a file-size limit is a write error), binds to the host
// table named by the argument, prepares the line buffers,
// reads the current line and splits it into command words. A missing image
// or an argument that is not the address of a table inside the image ends
// the program with a one-line error on standard error (exit code 2).
void module_start(const char* argument, const ModuleSettings& chosen = {});
// Fills `host` from the table at the decimal far address in the argument;
// the same failures as module_start.
void host_bind(const char* argument);
// Stores the module's copies of the value entries the table marks as written
// back (the bound ones) into the host's objects. No module calls it.
void host_write_back(const char* argument);

// Stores the module's copies of the kelmo entries (kelmo_mode, kelmo_delay,
// kelmo_display_mode, kelmo_status, kelmo_file_position) back into the
// objects of the table bound at module_start: how kelmo playback and
// recording hand their state back to the host. Nothing without a binding.
void host_kelmo_write_back();

// The current line: first_shown_line + cursor_row - 1.
std::int32_t current_line();

// Bytes of a kept host object, or nullptr when they are not all inside the
// image.
std::uint8_t* host_bytes(FarPtr p, std::uint32_t offset, std::uint32_t len);
// Copies the NUL-terminated host text at p (at most cap - 1 characters) into
// out; an unresolvable pointer gives the empty text. Returns the length.
std::uint32_t host_text_copy(FarPtr p, char* out, std::uint32_t cap);
// Writes text into a host buffer of size cap (cut to fit, always ending in a
// NUL). Returns false when the buffer is not inside the image.
bool host_text_store(FarPtr p, std::uint32_t cap, const char* text);

}  // namespace rt
