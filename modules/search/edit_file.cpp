// Saved edit fields ("MELTA77ED L N" header), searched record by record:
// record j (1 .. N) is the L bytes at offset j * L, control column first,
// read as stored.
#include <cstdio>
#include <cstring>

#include "modules/search/search.h"
#include "platform/keyboard.h"

namespace search {

std::int16_t search_edit_file(const char* path, const char* name) {
  char magic[kEditFieldHeaderBytes + 1];
  unsigned long record_length = 0, count = 0;
  if (std::sscanf(srch.header, "%18s %lu %lu", magic, &record_length, &count) != 3) return -1;
  // A record must fit the 256-byte line buffers with their terminating
  // zero; a length of 0 would read nothing for ever.
  if (record_length < 1 || record_length > static_cast<unsigned long>(rt::kLineSize - 1)) return -1;

  progress_start("Searching in Melta edit field file ", path, " at line ");
  for (unsigned long j = 1; j <= count; ++j) {
    srch.lines_read += 1;
    if (pc::kbhit()) {
      srch.last_key = search_pause();
      if (stop_key(srch.last_key)) return srch.last_key;
    }
    progress_line(j);
    if (dos::fseek(srch.file.get(), static_cast<long>(j * record_length), SEEK_SET) != 0) break;
    if (dos::fread(srch.line_copy, 1, record_length, srch.file.get()) < record_length) break;
    srch.line_copy[record_length] = 0;
    line_search_begin(static_cast<std::uint32_t>(j), srch.first_column, srch.last_column, FileKind::kEditField, path, name);
    line_search_part(srch.line_copy, record_length);
    if (stopped()) return srch.last_key;
  }
  return srch.last_key;
}

}  // namespace search
