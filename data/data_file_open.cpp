// Opening, reopening and closing data files.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data/data_file.h"
#include "data/data_set.h"
#include "data/little_endian.h"
#include "platform/host_objects.h"
#include "runtime/module.h"

namespace da {
namespace {

// Blocks of the opening are sized in 16 bits.
constexpr std::int64_t kBlockLimit = 65535;
// Pieces of a file are read through 256-byte buffers.
constexpr std::int16_t kLongestPiece = 255;

// Reports an opening failure (code 1 or 2) in the prompt colour, which stays
// set. Returns -1.
int open_failure(std::int16_t code, const char* text) {
  if (rt::host.kelmo_mode != 2) rt::host.message_shadow = '7';
  return data_error_report(code, "FILE OPEN", text);
}

// Closes the half-opened file and reports it as not a data file.
int refuse(DATA_FILE_DESC* desc, const char* path) {
  datafile_close(desc);
  char text[320];
  std::snprintf(text, sizeof text, "%s is not a Melta data file!", path);
  return open_failure(ERROR_NOT_DATA_FILE, text);
}

// Closes the half-opened file and reports the lack of memory.
int no_memory(DATA_FILE_DESC* desc) {
  datafile_close(desc);
  return data_nomem_report();
}

// Bytes a storage type needs in its field (0 for a text or an unknown type).
std::int16_t storage_width(char type) {
  switch (type) {
    case '1': return 1;
    case '2': return 2;
    case '4': return 4;
    case '8': return 8;
    default: return 0;
  }
}

// The header fields copied into desc; false when they cannot describe a
// data file (negative or zero sizes, more variables than slots, pieces out of
// the 32-bit file range).
bool header_take(DATA_FILE_DESC* desc, const std::uint8_t* h) {
  desc->record_length = get_le16(h + HEADER_RECORD_LENGTH);
  desc->descriptor_slots = get_le16(h + HEADER_SLOTS);
  desc->variable_count = get_le16(h + HEADER_VARIABLES);
  desc->observation_count = get_le32(h + HEADER_OBSERVATIONS);
  desc->name_field_length = get_le16(h + HEADER_NAME_FIELD_LENGTH);
  desc->information_length = get_le16(h + HEADER_INFORMATION_LENGTH);
  desc->text_line_count = get_le16(h + HEADER_TEXT_LINE_COUNT);
  desc->text_line_length = get_le16(h + HEADER_TEXT_LINE_LENGTH);
  desc->text_offset = get_le32(h + HEADER_TEXT_OFFSET);
  desc->descriptor_offset = get_le32(h + HEADER_DESCRIPTOR_OFFSET);
  desc->first_record_offset = get_le32(h + HEADER_RECORD_OFFSET);
  const DATA_FILE_DESC& d = *desc;
  if (d.record_length <= 0 || d.descriptor_slots < 0 || d.variable_count < 0) return false;
  if (d.variable_count > d.descriptor_slots || d.observation_count < 0) return false;
  if (d.name_field_length < 0 || d.name_field_length > kLongestPiece) return false;
  // The type string takes at least the four characters every caller reads.
  if (d.information_length < 8 || d.information_length - 4 > kLongestPiece) return false;
  if (d.text_line_count < 0 || d.text_line_length < 0 || d.text_line_length > kLongestPiece) return false;
  if (d.text_offset < 0 || d.descriptor_offset < 0 || d.first_record_offset < 0) return false;
  const std::int64_t text_end = static_cast<std::int64_t>(d.text_offset) +
                                static_cast<std::int64_t>(d.text_line_count) * d.text_line_length;
  const std::int64_t slot = static_cast<std::int64_t>(d.information_length) + d.name_field_length;
  const std::int64_t descriptors_end = d.descriptor_offset + slot * d.descriptor_slots;
  return text_end <= INT32_MAX && descriptors_end <= INT32_MAX;
}

// Holds the observation count at the records the file has: a record that
// begins at or past the end of the file is not there, while a last, partial
// one is (its missing bytes read as 0xFF). A size that cannot be learnt
// leaves the count as the header gives it.
void observations_bound(DATA_FILE_DESC* desc) {
  if (dos::fseek(desc->stream, 0, SEEK_END) != 0) return;
  const std::int64_t size = dos::ftell(desc->stream);
  datafile_rewind(desc);
  if (size < 0) return;
  const std::int64_t bytes = size - desc->first_record_offset;
  const std::int64_t records = bytes > 0 ? (bytes + desc->record_length - 1) / desc->record_length : 0;
  if (records < desc->observation_count) desc->observation_count = static_cast<std::int32_t>(records);
}

// File position of descriptor i.
std::int32_t descriptor_at(const DATA_FILE_DESC* desc, std::int16_t i) {
  return desc->descriptor_offset +
         static_cast<std::int32_t>(i) * (static_cast<std::int32_t>(desc->information_length) + desc->name_field_length);
}

// One block of count pointers followed by count texts of width + 1 bytes,
// each pointer set to its text; nullptr when it cannot be allocated.
char** text_block(std::int16_t count, std::int16_t width) {
  const std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 0;
  const std::size_t w = static_cast<std::size_t>(width) + 1;
  void* block = std::calloc(1, n * sizeof(char*) + n * w + 1);
  if (!block) return nullptr;
  char** pointers = static_cast<char**>(block);
  char* texts = reinterpret_cast<char*>(pointers + n);
  for (std::size_t i = 0; i < n; ++i) pointers[i] = texts + i * w;
  return pointers;
}

// Reads count pieces of width bytes, piece i at position(i), each after a
// rewind, into the texts of a block.
template <typename Position>
void pieces_read(DATA_FILE_DESC* desc, char** texts, std::int16_t count, std::int16_t width, Position position) {
  for (std::int16_t i = 0; i < count; ++i) {
    datafile_rewind(desc);
    datafile_bytes_read(desc, reinterpret_cast<std::uint8_t*>(texts[i]), width, position(i));
  }
}

}  // namespace

std::int16_t datafile_fopen(const char* name, DATA_FILE_DESC* desc, char* path, std::size_t path_size,
                            DataAccess access) {
  desc->stream = nullptr;
  if (path_size == 0) return -1;
  int written;
  if (std::strchr(name, ':')) {
    written = std::snprintf(path, path_size, "%s", name);
  } else {
    char data_path[pc::kDataPathSize];
    rt::host_text_copy(rt::host.data_path, data_path, sizeof data_path);
    written = std::snprintf(path, path_size, "%s%s", data_path, name);
  }
  bool fits = written >= 0 && static_cast<std::size_t>(written) < path_size;
  // A '.' among the last four characters (as many as there are) keeps the
  // name's extension.
  const std::size_t len = std::strlen(path);
  const std::size_t from = len > 4 ? len - 4 : 0;
  if (!std::memchr(path + from, '.', len - from)) {
    const std::size_t ext = std::strlen(DATA_FILE_EXTENSION);
    if (len + ext < path_size) {
      std::memcpy(path + len, DATA_FILE_EXTENSION, ext + 1);
    } else {
      fits = false;
    }
  }
  if (!fits) return -1;
  desc->stream = dos::fopen(path, access == DataAccess::kUpdate ? "r+b" : "rb");
  return desc->stream ? 1 : -1;
}

std::int16_t datafile_open_full(const char* name, DATA_FILE_DESC* desc, DataOpenOptions options) {
  *desc = DATA_FILE_DESC{};
  char active[pc::kActiveDataNameSize];
  const char* given = name;
  if (std::strcmp(name, "*") == 0) {
    rt::host_text_copy(rt::host.active_data_name, active, sizeof active);
    given = active;
  }
  char path[DATA_FILE_PATH_SIZE];
  if (datafile_fopen(given, desc, path, sizeof path, options.access) < 0) {
    char text[320];
    std::snprintf(text, sizeof text, "Cannot open Melta data file %s!", path);
    return static_cast<std::int16_t>(open_failure(ERROR_FILE_OPEN, text));
  }
  // From here on the file is the active data set, also when it is refused.
  rt::host_text_store(rt::host.active_data_name, pc::kActiveDataNameSize, given);
  desc->cached_position = 0;
  desc->last_operation = DATAFILE_OP_NONE;

  std::uint8_t header[DATA_FILE_HEADER_SIZE + 1];
  datafile_bytes_read(desc, header, DATA_FILE_HEADER_SIZE, 0);
  if (std::memcmp(header, DATA_FILE_MAGIC, DATA_FILE_MAGIC_LENGTH) != 0) return static_cast<std::int16_t>(refuse(desc, path));
  if (!header_take(desc, header)) return static_cast<std::int16_t>(refuse(desc, path));
  observations_bound(desc);

  const std::int16_t m = desc->variable_count;
  const std::int16_t slots = options.all_slots ? desc->descriptor_slots : m;
  const std::int16_t name_length = options.full_names ? desc->name_field_length : 8;
  const std::int16_t type_length = static_cast<std::int16_t>(desc->information_length - 4);
  const std::int16_t lines = options.text_lines ? desc->text_line_count : 0;
  // Each block holds far pointers of 4 bytes and its texts.
  const std::int64_t names_size = (name_length + 1) * static_cast<std::int64_t>(slots) + 4 * slots;
  const std::int64_t types_size = 4 * static_cast<std::int64_t>(slots) + (type_length + 1) * static_cast<std::int64_t>(slots);
  const std::int64_t lines_size = 4 * static_cast<std::int64_t>(lines) + (desc->text_line_length + 1) * static_cast<std::int64_t>(lines);
  if (names_size > kBlockLimit || types_size > kBlockLimit || lines_size > kBlockLimit) {
    return static_cast<std::int16_t>(no_memory(desc));
  }

  if (options.text_lines) {
    desc->text_lines = text_block(lines, desc->text_line_length);
    if (!desc->text_lines) return static_cast<std::int16_t>(no_memory(desc));
    pieces_read(desc, desc->text_lines, lines, desc->text_line_length, [&](std::int16_t i) {
      return desc->text_offset + static_cast<std::int32_t>(i) * desc->text_line_length;
    });
  }

  desc->names = text_block(slots, name_length);
  if (!desc->names) return static_cast<std::int16_t>(no_memory(desc));
  pieces_read(desc, desc->names, m, name_length,
              [&](std::int16_t i) { return descriptor_at(desc, i) + desc->information_length; });

  const std::size_t slot_count = slots > 0 ? static_cast<std::size_t>(slots) : 0;
  desc->field_positions = static_cast<std::int16_t*>(std::calloc(slot_count + 1, sizeof(std::int16_t)));
  desc->field_lengths = static_cast<std::int16_t*>(std::calloc(slot_count + 1, sizeof(std::int16_t)));
  if (!desc->field_positions || !desc->field_lengths) return static_cast<std::int16_t>(no_memory(desc));
  for (std::int16_t i = 0; i < m; ++i) {
    std::uint8_t pair[5];
    datafile_rewind(desc);
    datafile_bytes_read(desc, pair, 4, descriptor_at(desc, i));
    desc->field_positions[i] = get_le16(pair);
    desc->field_lengths[i] = get_le16(pair + 2);
  }

  desc->type_strings = text_block(slots, type_length);
  if (!desc->type_strings) return static_cast<std::int16_t>(no_memory(desc));
  pieces_read(desc, desc->type_strings, m, type_length, [&](std::int16_t i) { return descriptor_at(desc, i) + 4; });

  // Every field lies inside its record and is as wide as its storage type.
  for (std::int16_t i = 0; i < m; ++i) {
    const std::int16_t position = desc->field_positions[i];
    const std::int16_t length = desc->field_lengths[i];
    if (position < 0 || length < 0 || length > kLongestPiece) return static_cast<std::int16_t>(refuse(desc, path));
    if (position + length > desc->record_length) return static_cast<std::int16_t>(refuse(desc, path));
    if (length < storage_width(desc->type_strings[i][TYPE_STORAGE])) return static_cast<std::int16_t>(refuse(desc, path));
  }

  desc->block_capacity = DATAFILE_BLOCK_SIZE / desc->record_length * desc->record_length;
  if (desc->block_capacity < desc->record_length) desc->block_capacity = desc->record_length;
  desc->record_block = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(desc->block_capacity) + 1));
  if (!desc->record_block) return static_cast<std::int16_t>(no_memory(desc));
  return 1;
}

void datafile_close(DATA_FILE_DESC* desc) {
  if (desc->stream) dos::fclose(desc->stream);
  desc->stream = nullptr;
  std::free(desc->text_lines);
  std::free(desc->names);
  std::free(desc->field_positions);
  std::free(desc->field_lengths);
  std::free(desc->type_strings);
  std::free(desc->record_block);
  desc->text_lines = nullptr;
  desc->names = nullptr;
  desc->field_positions = nullptr;
  desc->field_lengths = nullptr;
  desc->type_strings = nullptr;
  desc->record_block = nullptr;
  desc->block_length = 0;
}

std::int16_t datafile_reopen_write(const char* name, DATA_FILE_DESC* desc) {
  if (desc->stream) dos::fclose(desc->stream);
  desc->stream = nullptr;
  char path[DATA_FILE_PATH_SIZE];
  if (datafile_fopen(name, desc, path, sizeof path, DataAccess::kUpdate) < 0) {
    char text[320];
    std::snprintf(text, sizeof text, "Cannot write to data %s", path);
    return static_cast<std::int16_t>(data_error_report(ERROR_FILE_OPEN, "FILE OPEN", text));
  }
  desc->block_length = 0;
  desc->cached_position = 0;
  desc->last_operation = DATAFILE_OP_NONE;
  return 1;
}

}  // namespace da
