// Binary data files: a 64-byte header, free text lines, one descriptor per
// variable and fixed-length records. Opening fills a DATA_FILE_DESC; fields
// of single observations are then read and written through a byte cache
// that seeks only when it must, the loads from a block of whole records read
// ahead.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dos.h"

namespace da {

// The header of a data file; every number in the file is little-endian.
constexpr char DATA_FILE_MAGIC[] = "MELTA 77K DATA";  // 14 bytes, no terminator
constexpr std::size_t DATA_FILE_MAGIC_LENGTH = 14;
constexpr std::size_t DATA_FILE_HEADER_SIZE = 64;
constexpr std::size_t HEADER_RECORD_LENGTH = 16;     // 16-bit
constexpr std::size_t HEADER_SLOTS = 18;             // 16-bit, m1
constexpr std::size_t HEADER_VARIABLES = 20;         // 16-bit, m
constexpr std::size_t HEADER_OBSERVATIONS = 22;      // 32-bit, n
constexpr std::size_t HEADER_NAME_FIELD_LENGTH = 26; // 16-bit
constexpr std::size_t HEADER_INFORMATION_LENGTH = 28;  // 16-bit: 4 + type-string length
constexpr std::size_t HEADER_TEXT_LINE_COUNT = 30;   // 16-bit
constexpr std::size_t HEADER_TEXT_LINE_LENGTH = 32;  // 16-bit
constexpr std::size_t HEADER_TEXT_OFFSET = 34;       // 32-bit
constexpr std::size_t HEADER_DESCRIPTOR_OFFSET = 38; // 32-bit
constexpr std::size_t HEADER_RECORD_OFFSET = 42;     // 32-bit

// Extension given to a data file name without one.
constexpr char DATA_FILE_EXTENSION[] = ".DSF";
// Room for a completed data file name and its NUL.
constexpr std::size_t DATA_FILE_PATH_SIZE = 256;

// Loads read records ahead in blocks of about this many bytes (at least one
// record).
constexpr std::int32_t DATAFILE_BLOCK_SIZE = 65536;

// How a data file's stream is opened.
enum class DataAccess : std::uint8_t { kRead, kUpdate };

// What an opening of a data file asks for beyond the descriptors of the
// variables in use; each is off unless named.
struct DataOpenOptions {
  bool all_slots = false;   // room for all m1 descriptor slots
  bool full_names = false;  // whole name fields, not their first 8 characters
  bool text_lines = false;  // the text lines read
  DataAccess access = DataAccess::kRead;
};

// Last operation of the byte cache.
constexpr std::int16_t DATAFILE_OP_NONE = 0;
constexpr std::int16_t DATAFILE_OP_WRITE = 1;
constexpr std::int16_t DATAFILE_OP_READ = 2;

// One open data file. The arrays have one entry per variable in use, or room
// for all m1 slots when they were asked for; every block comes from
// std::malloc and is freed by datafile_close. The record block holds
// block_length bytes of the file from block_start (0: none held), the first
// block_from_file of them read from the file and the rest, past its end,
// 0xFF; every write through the byte cache keeps it as the file is.
struct DATA_FILE_DESC {
  dos::File* stream = nullptr;
  std::int32_t cached_position = 0;  // right after the last read or write
  std::int16_t last_operation = DATAFILE_OP_NONE;
  // Copies of the header fields.
  std::int16_t record_length = 0;
  std::int16_t descriptor_slots = 0;  // m1
  std::int16_t variable_count = 0;    // m
  std::int32_t observation_count = 0; // n, held at the records the file has
  std::int16_t name_field_length = 0;
  std::int16_t information_length = 0;
  std::int16_t text_line_count = 0;
  std::int16_t text_line_length = 0;
  std::int32_t text_offset = 0;
  std::int32_t descriptor_offset = 0;
  std::int32_t first_record_offset = 0;
  char** text_lines = nullptr;        // null unless asked for
  char** names = nullptr;
  std::int16_t* field_lengths = nullptr;
  char** type_strings = nullptr;
  std::int16_t* field_positions = nullptr;
  std::uint8_t* record_block = nullptr;  // block_capacity bytes and a NUL
  std::int32_t block_capacity = 0;       // whole records
  std::int32_t block_start = 0;
  std::int32_t block_length = 0;
  std::int32_t block_from_file = 0;
};

// Completes a data file name into path (path_size bytes): a name without ':'
// gets the host's data path in front, and one without a '.' among its last
// four characters gets ".DSF". Then opens it, for reading and writing with
// DataAccess::kUpdate. Returns 1, or -1 when the name does not fit or the
// file cannot be opened; shows nothing. path holds the completed name (cut to
// fit) either way.
std::int16_t datafile_fopen(const char* name, DATA_FILE_DESC* desc, char* path, std::size_t path_size,
                            DataAccess access);

// Opens a data file ("*" is the host's active data set) and fills desc as
// the options ask. The
// observation count is held at the records the file holds (a last, partial
// record counts). A file that opens becomes the host's active data name, even
// when it is then refused.
// Returns 1, or -1 after the failure has been shown (or written as an error
// tag in kelmo playback); after a failure nothing stays open or allocated.
std::int16_t datafile_open_full(const char* name, DATA_FILE_DESC* desc, DataOpenOptions options);
// Closes the stream (when open) and frees every block of desc; closing twice
// is harmless.
void datafile_close(DATA_FILE_DESC* desc);
// Closes the stream and opens the same name again for reading and writing.
// Returns 1, or -1 after "Cannot write to data %s" (or its tag); the stream
// is then gone and the loads read missing values.
std::int16_t datafile_reopen_write(const char* name, DATA_FILE_DESC* desc);

// Value of variable v in observation j into x: MISSING_VALUE for a missing
// code, an unknown storage type, a variable outside the file or a closed
// stream. A field beyond the end of the file (or beyond 32-bit positions)
// reads as 0xFF bytes. Shows nothing.
void datafile_number_load(DATA_FILE_DESC* desc, std::int32_t j, std::int16_t v, double* x);
// The values of variable v in the count observations from first on into x
// (count >= 0 entries, first + count - 1 at most INT32_MAX), each as
// datafile_number_load gives it and with the same reads of the file: the
// fields are taken straight from the record block, which is filled as those
// loads fill it. Shows nothing.
void datafile_numbers_load(DATA_FILE_DESC* desc, std::int32_t first, std::int32_t count, std::int16_t v, double* x);
// datafile_numbers_load for the observations from first on that come with
// the first one's field: those whose fields the record block then holds as
// well, at least one and at most count (none for a count of 0). Returns how
// many it loaded.
std::int32_t datafile_numbers_load_held(DATA_FILE_DESC* desc, std::int32_t first, std::int32_t count, std::int16_t v,
                                        double* x);
// Stores x (for an 'S' field: text, blank-padded to the field, blanks for a
// null text) into the field by its storage type; NaN and values beyond the
// type's range store its missing code. Protection is the caller's part.
// Returns 1 when the field was written, -1 when not: after "MELTA 77K saving
// error!" and a key for j below 1, silently for an unknown type, a variable
// outside the file or a failed write.
std::int16_t datafile_number_save(DATA_FILE_DESC* desc, std::int32_t j, std::int16_t v, double x,
                                  const char* text = nullptr);
// Copies the field's bytes and a NUL into text (field length + 1 bytes; 256
// always suffice). Returns 1, or -1 with the empty text for a variable outside
// the file.
std::int16_t datafile_field_read(DATA_FILE_DESC* desc, std::int32_t j, std::int16_t v, char* text);
// Writes text into the field as it is, blank-padded when it is shorter.
// Returns 1, or -1 when nothing could be written; shows nothing.
std::int16_t datafile_field_write(DATA_FILE_DESC* desc, std::int32_t j, std::int16_t v, const char* text);

// 1 when byte 3 of a single float is 0xFF, else 0.
inline int float_is_missing(const std::uint8_t* bytes) { return bytes[3] == 0xFF ? 1 : 0; }
// 1 when byte 7 of a double is 0xFF and byte 6 at least 0xE0, else 0.
inline int double_is_missing(const std::uint8_t* bytes) { return bytes[7] == 0xFF && bytes[6] >= 0xE0 ? 1 : 0; }

// Reads count bytes at position into buffer and appends a NUL (count + 1
// bytes); bytes at or past the end of the file read as 0xFF. Seeks only when
// the position or the direction changes. Returns the count of bytes that
// came from the file.
std::int32_t datafile_bytes_read(DATA_FILE_DESC* desc, std::uint8_t* buffer, std::int32_t count, std::int32_t position);
// Writes count bytes at position, seeking as the read does. Returns the count
// written.
std::int32_t datafile_bytes_write(DATA_FILE_DESC* desc, const std::uint8_t* buffer, std::int32_t count,
                                  std::int32_t position);
// Rewinds the stream; the cache forgets its position.
void datafile_rewind(DATA_FILE_DESC* desc);
// The count bytes at position, which lie in the record that begins at
// record_start, as datafile_bytes_read gives them (0xFF past the end of the
// file, and for a position of -1), but through the record block: a pointer
// into the block, which is filled from record_start when it does not hold
// them (with a block of records when the reads run forward from its end,
// else with that record alone); for bytes no block can hold, spare (count +
// 1 bytes) filled by datafile_bytes_read. Only spare ends in a NUL. Good
// until the next read or write of desc.
const std::uint8_t* datafile_record_bytes(DATA_FILE_DESC* desc, std::int32_t count, std::int32_t position,
                                          std::int32_t record_start, std::uint8_t* spare);

// Stores MISSING_VALUE into the 8 bytes from byte 22 of block (at least 30
// bytes). Returns 1.
std::int16_t missing_value_set(std::uint8_t* block);

}  // namespace da
