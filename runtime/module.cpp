#include "runtime/module.h"

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/host_objects.h"
#include "platform/numconv.h"
#include "platform/process.h"
#include "runtime/edit_field.h"

namespace rt {

HostView host{};
ModuleSettings settings{};
LineText blank_line;
LineText command_line;
char* command_words[kMaxCommandWords];
std::int16_t command_word_count = 0;
LineText message_buffer;

namespace {

// Zero means that nothing has been bound yet.
FarPtr g_bound_table = 0;  // the table of the last binding

[[noreturn]] void bind_failure(const char* what, const char* argument) {
  std::fprintf(stderr, "%s: %s (argument '%.40s')\n", "module", what, argument ? argument : "");
  pc::dos_exit(2);
}

// The table address in the argument, after checking that the image is there
// and that all 59 entries lie inside it.
FarPtr table_address(const char* argument) {
  std::string err;
  // The image has to be attached before the range check below can look into it.
  if (!pc::image_attach(err)) bind_failure(err.c_str(), argument);
  std::uint32_t address = 0;
  if (!argument || !pc::parse_u32(argument, address)) bind_failure("the host argument is not a far address", argument);
  if (!pc::image_far(address, 0, pc::kHostTableEntries * 4)) bind_failure("the host table lies outside the memory image", argument);
  return address;
}

FarPtr entry(FarPtr table, int i) {
  // Callers have already checked that the whole table lies inside the image, so p is not tested.
  // The copy avoids assuming that the entry is aligned.
  std::uint8_t* p = pc::image_far(table, static_cast<std::uint32_t>(i) * 4, 4);
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// The bytes entry i of the table points to, len of them; ends the program
// when they are not inside the image.
std::uint8_t* entry_object(FarPtr table, int i, std::uint32_t len, const char* argument) {
  std::uint8_t* p = pc::image_far(entry(table, i), 0, len);
  if (!p) bind_failure("a host table entry points outside the memory image", argument);
  return p;
}

// Fills one member of the view from entry i: the pointer kept, or the value
// copied.
void bind_entry(FarPtr table, int i, const char*, FarPtr& out) { out = entry(table, i); }
// Overload resolution prefers the plain function above for a FarPtr member, so this template
// serves the other types. A value member of exactly that type would be kept as an address instead
// of being copied.
template <typename Value>
void bind_entry(FarPtr table, int i, const char* argument, Value& out) {
  std::memcpy(&out, entry_object(table, i, sizeof out, argument), sizeof out);
}

// Stores the module's copy of a value entry into the host's object.
template <typename Value>
void store_entry(FarPtr table, int i, const Value& v) {
  // An object outside the image is passed over silently, whereas binding ends the program for one.
  if (std::uint8_t* p = pc::image_far(entry(table, i), 0, sizeof v)) std::memcpy(p, &v, sizeof v);
}

}  // namespace

// Needs settings to be stored already, because bound_entries decides how far the table is read.
// The view is built in a local and assigned only when complete.
void host_bind(const char* argument) {
  const FarPtr t = table_address(argument);
  const int bound = settings.bound_entries;
  // Entries from bound on keep the zeros set here: with bound at 55, entries 0 to 54 are read.
  HostView h{};
#define RT_BIND_ENTRY(index, name, kind, initial, written_back) \
  if (index < bound) bind_entry(t, index, argument, h.name);
  MELTA_HOST_TABLE(RT_BIND_ENTRY)
#undef RT_BIND_ENTRY
  // A line never holds more than the 256-byte line buffers take.
  if (h.line_width > pc::kMaxLineWidth) h.line_width = pc::kMaxLineWidth;
  if (h.line_width < 0) h.line_width = 0;
  host = h;
  g_bound_table = t;
}

void host_write_back(const char* argument) {
  const FarPtr t = table_address(argument);
  const int bound = settings.bound_entries;
// The test against bound keeps the zeros of entries that were never read from overwriting the
// host's objects.
#define RT_WRITE_BACK_ENTRY(index, name, kind, initial, written_back) \
  if constexpr (written_back) {                                       \
    if (index < bound) store_entry(t, index, host.name);              \
  }
  MELTA_HOST_TABLE(RT_WRITE_BACK_ENTRY)
#undef RT_WRITE_BACK_ENTRY
}

void host_kelmo_write_back() {
  // Returns quietly instead of ending the program as table_address does, and checks the range
  // again before entry relies on it.
  if (g_bound_table == 0 || !pc::image_far(g_bound_table, 0, pc::kHostTableEntries * 4)) return;
  const int bound = settings.bound_entries;
// The choice is made at compile time from the spelling of the entry's name, so renaming a table
// entry can change what is written back.
#define RT_KELMO_WRITE_BACK(index, name, kind, initial, written_back)             \
  if constexpr (written_back && std::string_view(#name).starts_with("kelmo_")) { \
    if (index < bound) store_entry(g_bound_table, index, host.name);              \
  }
  MELTA_HOST_TABLE(RT_KELMO_WRITE_BACK)
#undef RT_KELMO_WRITE_BACK
}

void module_start(const char* argument, const ModuleSettings& chosen) {
  // A file-size limit makes a write fail, as a full disk does, instead of
  // ending the module (the programs it starts keep this).
  signal(SIGXFSZ, SIG_IGN);
  settings = chosen;
  host_bind(argument);
  pc::die_with_host();
  std::memset(blank_line, ' ', sizeof blank_line);
  blank_line[255] = 0;
  edit_line_read(command_line, static_cast<std::uint16_t>(current_line()));
  char* text = command_line + 1;
  if (void* fe = std::memchr(command_line, 0xFE, static_cast<std::size_t>(host.line_width))) text = static_cast<char*>(fe) + 1;
  command_word_count = split_words(text, command_words, kMaxCommandWords);
  for (int i = 0; i < command_word_count; ++i) {
    if (std::strcmp(command_words[i], "/") == 0) {
      command_word_count = static_cast<std::int16_t>(i);
      break;
    }
  }
}

bool module_begin(int argc, char** argv, const char* refusal, const ModuleSettings& chosen) {
  if (argc < 2) {
    std::fputs(refusal, stdout);
    return false;
  }
  module_start(argv[1], chosen);
  return true;
}

std::int32_t current_line() { return static_cast<std::int32_t>(host.first_shown_line) + host.cursor_row - 1; }

std::uint8_t* host_bytes(FarPtr p, std::uint32_t offset, std::uint32_t len) { return pc::image_far(p, offset, len); }

std::uint32_t host_text_copy(FarPtr p, char* out, std::uint32_t cap) {
  if (cap == 0) return 0;
  // The limit of cap - 1 leaves room for the NUL; a negative result is turned into the empty text.
  long n = pc::image_strnlen(p, cap - 1);
  if (n < 0) n = 0;
  if (n > 0) std::memcpy(out, pc::image_far(p, 0, static_cast<std::uint32_t>(n)), static_cast<std::size_t>(n));
  out[n] = 0;
  return static_cast<std::uint32_t>(n);
}

bool host_text_store(FarPtr p, std::uint32_t cap, const char* text) {
  if (cap == 0) return false;
  // All cap bytes have to lie inside the image, even when text is shorter.
  std::uint8_t* dst = pc::image_far(p, 0, cap);
  if (!dst) return false;
  std::size_t n = std::strlen(text);
  // With cap 8, a text of ten characters is stored as seven and a NUL.
  if (n > cap - 1) n = cap - 1;
  std::memcpy(dst, text, n);
  dst[n] = 0;
  return true;
}

}  // namespace rt
