// Counting the matching entries, the files block, and the scan that fills
// one record per entry in search order. The folder is searched once: the
// test that something matches, the count and the scan share its entries.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "modules/index/index.h"
#include "runtime/specs.h"
#include "screenlib/error_wait.h"

namespace idx {
namespace {

// The order key of the next file; directories all have 1.
std::uint16_t order_counter = 1;

// The pattern searched last and the entries found.
std::string listed_pattern;
// Belongs to listed_pattern; directory_entries replaces both together.
std::vector<dos::FindData> listed;

}  // namespace

// Returns a reference to the shared list, not a copy. A later call with another pattern empties
// and refills that list, so a caller must not hold the reference across such a call.
const std::vector<dos::FindData>& directory_entries(const char* pattern) {
  if (listed_pattern == pattern) return listed;
  // The pattern is stored before the search, so a search that finds nothing is remembered too and
  // is not repeated.
  listed_pattern = pattern;
  listed.clear();
  dos::FindData found;
  const dos::FindEnd end(&found);
  // The directory attribute adds directories to the ordinary files; it does not restrict the
  // search to them.
  for (int more = dos::findfirst(pattern, &found, dos::kAttrDirectory); more == 0; more = dos::findnext(&found)) {
    dos::FindData& e = listed.emplace_back();
    e.attrib = found.attrib;
    e.time = found.time;
    e.date = found.date;
    e.size = found.size;
    std::memcpy(e.name, found.name, sizeof e.name);
  }
  return listed;
}

std::int16_t files_count(const char* pattern) {
  // Set here for the rest of the run: files_scan, output_open and output_close all read it, so the
  // count has to come first.
  ix.display_on = std::strcmp(rt::spec_value("DISPLAY", ""), "OFF") == 0 ? 0 : 1;
  if (ix.display_on) sl::message_printf("\ncounting files and directories...");

  const std::size_t found = directory_entries(pattern).size();
  std::int32_t count = found > 0 ? 1 : 0;
  for (std::size_t next = 1; next < found; ++next) {
    // Progress appears at each full hundred before the next entry is added: 250 entries show
    // "100..." and "200...", then "250 files".
    if (ix.display_on && count % 100 == 0) sl::message_printf("%d...", static_cast<int>(count));
    // Far more than any block can hold; counting on would overflow.
    if (count < std::numeric_limits<std::int16_t>::max()) ++count;
  }
  if (ix.display_on) sl::message_printf("%d files", static_cast<int>(count));
  return static_cast<std::int16_t>(count);
}

// The element sizes here only decide whether the block is refused; the allocation itself uses the
// real size of Files. The products cannot overflow, as 32767 * 128 fits in 32 bits.
std::int16_t files_alloc(std::int16_t count) {
  const std::int32_t alloc_size = static_cast<std::int32_t>(count) * kElementSize;
  if (ix.debug_level != 0) {
    sl::message_printf("\nHUGE_MAX=%ld", static_cast<long>(kHugeMax));
    sl::message_printf("\nelem_size(sizeof(Files))=%d", static_cast<int>(kElementSize));
    sl::message_printf("\nnum_elems(filecount)=%ld", static_cast<long>(count));
    sl::message_printf("\nalloc_size(elem_size*num_elems)=%ld", static_cast<long>(alloc_size));
  }
  // From 131072 bytes on, an element counts as 128 bytes: 1000 entries stay at 114 (114000 bytes),
  // while 1150 (131100 bytes) are reckoned as 147200. The limit therefore admits 8191 entries
  // (1048448 bytes) and refuses 8192, which make exactly 1048576.
  const std::int32_t element_size = alloc_size >= kHugeMax ? kHugeElementSize : kElementSize;
  if (ix.debug_level != 0) sl::error_wait("final elem_size=%d", static_cast<int>(element_size));
  // The block of the DOS build: never empty and below 1 MB.
  const std::int32_t block = static_cast<std::int32_t>(count) * element_size;
  ix.files = nullptr;
  // The trailing () zeroes the records, and nothrow turns a failed allocation into a null pointer,
  // so that a refused count and a failed allocation end in the same message.
  if (count > 0 && block < kHugeBlockLimit) ix.files = new (std::nothrow) Files[static_cast<std::size_t>(count)]();
  if (ix.files == nullptr) {
    sl::error_wait("Not enough memory!");
    return -1;
  }
  return 1;
}

void files_free() {
  // Also valid when no block was taken, as in a run without entries, because deleting null does
  // nothing. current points into the block and is cleared with it.
  delete[] ix.files;
  ix.files = nullptr;
  ix.current = nullptr;
}

// Also called with a count of 0, when files is null: the totals are reset and no record is
// touched. Afterwards current stands one past the last filled record, so the writer of the lines
// must set it anew.
void files_scan(const char* pattern, std::int16_t count) {
  ix.directory_count = 0;
  // file_command_set only ever raises these two maxima, so they have to start from 0 before the
  // first record.
  ix.name_width = 0;
  ix.largest_size = 0;
  order_counter = 1;
  ix.current = ix.files;
  if (ix.display_on) sl::message_printf("\ngetting file attributes...");
  char data_path[kFilespecSize];
  data_path_get(data_path);

  const std::vector<dos::FindData>& entries = directory_entries(pattern);
  std::int16_t filled = 0;
  if (count > 0 && !entries.empty()) {
    file_record_fill(entries[0], data_path);
    filled = 1;
    while (filled < count && static_cast<std::size_t>(filled) < entries.size()) {
      if (ix.display_on && filled % 100 == 0) sl::message_printf("%d...", static_cast<int>(filled));
      file_record_fill(entries[static_cast<std::size_t>(filled)], data_path);
      ++filled;
    }
  }
  if (ix.display_on) sl::message_printf("%d ", static_cast<int>(filled));
  ix.filecount = filled;
}

void file_record_fill(const dos::FindData& found, const char* data_path) {
  Files& r = *ix.current;
  r.attributes = found.attrib;
  r.write_date = found.date;
  r.write_time = found.time;
  r.size = static_cast<std::int32_t>(found.size);
  text_format(r.name, sizeof r.name, "%s", found.name);
  if (found.attrib & dos::kAttrDirectory) ++ix.directory_count;
  // The packed date holds years since 1980 in its top seven bits; adding 80 counts them from 1900,
  // so a stored 45 becomes 125 for 2025.
  r.year = static_cast<std::int16_t>((found.date >> 9) + 80);
  r.month = static_cast<std::int16_t>((found.date >> 5) & 15);
  r.day = static_cast<std::int16_t>(found.date & 31);
  r.hour = static_cast<std::int16_t>(found.time >> 11);
  r.minute = static_cast<std::int16_t>((found.time >> 5) & 63);
  // Seconds are stored in steps of two: 15 stands for 30.
  r.second = static_cast<std::int16_t>((found.time & 31) * 2);
  r.printed = 0;
  // These defaults must precede file_name_type_set, whose call of file_command_set replaces them
  // only where a specification or a table row applies.
  text_format(r.command, sizeof r.command, "SHOW");
  r.read_comment = 0;
  file_name_type_set(data_path);
  // Stepped last, since file_name_type_set and file_command_set find their record through current.
  ++ix.current;
}

void file_name_type_set(const char* data_path) {
  Files& r = *ix.current;
  if (r.attributes & dos::kAttrDirectory) {
    // A copy, because r.name is both the source and the target of the formatting below.
    char entry[sizeof r.name];
    text_format(entry, sizeof entry, "%s", r.name);
    const std::size_t n = std::strlen(data_path);
    if (entry[0] != '.') {
      text_format(r.name, sizeof r.name, "%s%s", data_path, entry);
    } else {
      // The listed directory itself, or (for "..") its parent with its '\'.
      const int keep = n > 0 ? static_cast<int>(n - 1) : 0;
      text_format(r.name, sizeof r.name, "%.*s", keep, data_path);
      // With the data path C:\A\B\, "." has given C:\A\B; for ".." the text is now cut after its
      // last '\', which gives C:\A\.
      if (entry[1] == '.') {
        char* slash = std::strrchr(r.name, '\\');
        if (slash != nullptr) slash[1] = '\0';
      }
    }
    // The type is "DIR" only during file_command_set, which needs it for the lookup and to leave
    // the widths alone; afterwards "" marks a directory.
    text_format(r.type, sizeof r.type, "DIR");
    file_command_set();
    r.type[0] = '\0';
    r.order = 1;
    return;
  }
  char* dot = std::strchr(r.name, '.');
  if (dot != nullptr) {
    // The type is copied before the name is cut behind its first '.'. README.TXT becomes "README."
    // and "TXT", so the two joined give the file name again, as long as the extension fits in
    // three characters.
    text_format(r.type, sizeof r.type, "%s", dot + 1);
    dot[1] = '\0';
  } else {
    text_format(r.type, sizeof r.type, " ");
  }
  file_command_set();
  // Incremented before use, so the first file gets 2 and sorts behind the directories with their
  // 1.
  r.order = ++order_counter;
}

}  // namespace idx
