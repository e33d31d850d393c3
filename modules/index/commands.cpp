// The command written before each entry: a <TYPE>=<command> specification,
// else the default type table, else SHOW.
#include <cstdio>
#include <cstring>

#include "modules/index/index.h"
#include "runtime/specs.h"

namespace idx {
namespace {

// One row per known type. A row with read_comment 1 needs a branch for its type in
// file_comment_get, else the comment stays empty.
struct INDEX_TYPE_COMMAND {
  char type[kTypeSize];
  char command[kCommandSize];
  std::int16_t read_comment;
};

constexpr INDEX_TYPE_COMMAND kTypeCommands[] = {
    {"DIR", "CHPATH", 0},        {"EDT", "SHOW", 1},          {"DSF", "FILE_SHOW", 1},
    {"MAT", "/ARRAYVIEW", 1},    {"M", "/ARRAYVIEW", 1},      {"TUT", "/KELMOVIEW", 0},
    {"MPX", "DRAWPIX_FILE", 1},  {"BIN", "/BYTEVIEW", 0},     {"TCH", "/CHAINVIEW", 0},
    {"COM", ">", 0},             {"EXE", ">", 0},             {"ZIP", ">PKUNZIP_-V", 0},
    {"PS", "/PS-VIEW", 0},       {"EPS", "/PS-VIEW", 0},
};

}  // namespace

void file_command_set() {
  Files& r = *ix.current;
  const char* given = rt::spec_value(r.type, nullptr);
  // A longer command is cut to the record's 39 characters.
  if (given) text_format(r.command, sizeof r.command, "%s", given);
  // The table is searched even when a command was given, because read_comment comes from it. A
  // type without a row keeps the 0, and without a specification the SHOW, that file_record_fill
  // stored.
  for (const INDEX_TYPE_COMMAND& t : kTypeCommands) {
    if (std::strcmp(t.type, r.type) != 0) continue;
    if (!given) text_format(r.command, sizeof r.command, "%s", t.command);
    r.read_comment = t.read_comment;
  }
  // Blanks are written as '_' in commands, so ">PKUNZIP_-V" becomes ">PKUNZIP -V".
  for (char* p = r.command; *p != '\0'; ++p)
    if (*p == '_') *p = ' ';
  if (std::strcmp(r.type, "DIR") != 0 && r.command[0] != '>') {
    // The name still ends in its '.', so SHOW, "README." and "TXT" give 4 + 7 + 3 + 1 = 15.
    // Directories and '>' commands widen neither column.
    const std::size_t width = std::strlen(r.command) + std::strlen(r.name) + std::strlen(r.type) + 1;
    if (width > static_cast<std::size_t>(ix.name_width)) ix.name_width = static_cast<std::int16_t>(width);
    if (static_cast<std::uint32_t>(r.size) > ix.largest_size) ix.largest_size = static_cast<std::uint32_t>(r.size);
  }
}

}  // namespace idx
