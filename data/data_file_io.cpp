// The byte cache of an open data file: every read and write of the data
// file code goes through here.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "data/data_file.h"
#include "data/data_set.h"

namespace da {
namespace {

// Seeks to position unless the stream is already there for the same kind of
// operation. A change between reading and writing always seeks.
void cache_seek(DATA_FILE_DESC* desc, std::int32_t position, std::int16_t operation) {
  if (position != desc->cached_position || desc->last_operation != operation) {
    dos::fseek(desc->stream, position, SEEK_SET);
  }
}

// True when the record block holds the count bytes at position.
bool block_holds(const DATA_FILE_DESC* desc, std::int32_t count, std::int32_t position) {
  return desc->block_length > 0 && position >= desc->block_start &&
         static_cast<std::int64_t>(position) + count <= static_cast<std::int64_t>(desc->block_start) + desc->block_length;
}

// Keeps the record block as the file is after count bytes of buffer went to
// position (put of them written): bytes the block read from the file are
// copied in; a write that may have moved the end of the file under the block,
// or one that failed, empties it.
void block_after_write(DATA_FILE_DESC* desc, const std::uint8_t* buffer, std::int32_t count, std::int32_t position,
                       std::int32_t put) {
  if (desc->block_length == 0) return;
  const std::int64_t start = desc->block_start;
  const std::int64_t end = static_cast<std::int64_t>(position) + count;
  if (put == count && position >= start && end <= start + desc->block_from_file) {
    std::memcpy(desc->record_block + (position - start), buffer, static_cast<std::size_t>(count));
  } else if (put < count || desc->block_from_file < desc->block_length ||
             (end > start && position < start + desc->block_length)) {
    desc->block_length = 0;
  }
}

}  // namespace

std::int32_t datafile_bytes_read(DATA_FILE_DESC* desc, std::uint8_t* buffer, std::int32_t count, std::int32_t position) {
  if (count < 0) count = 0;
  std::int32_t got = 0;
  if (desc->stream && position >= 0 && position <= INT32_MAX - count) {
    cache_seek(desc, position, DATAFILE_OP_READ);
    got = static_cast<std::int32_t>(dos::fread(buffer, 1, static_cast<std::size_t>(count), desc->stream));
    desc->cached_position = position + count;
    desc->last_operation = DATAFILE_OP_READ;
  }
  // Bytes at or past the end of the file read as 0xFF.
  for (std::int32_t i = got; i < count; ++i) buffer[i] = 0xFF;
  buffer[count] = 0;
  return got;
}

std::int32_t datafile_bytes_write(DATA_FILE_DESC* desc, const std::uint8_t* buffer, std::int32_t count,
                                  std::int32_t position) {
  if (!desc->stream || count <= 0 || position < 0 || position > INT32_MAX - count) return 0;
  cache_seek(desc, position, DATAFILE_OP_WRITE);
  const std::int32_t put = static_cast<std::int32_t>(dos::fwrite(buffer, 1, static_cast<std::size_t>(count), desc->stream));
  block_after_write(desc, buffer, count, position, put);
  desc->cached_position = position + put;
  desc->last_operation = DATAFILE_OP_WRITE;
  if (put < count) {
    // The stream position is no longer known: the next access seeks.
    desc->last_operation = DATAFILE_OP_NONE;
  }
  return put;
}

const std::uint8_t* datafile_record_bytes(DATA_FILE_DESC* desc, std::int32_t count, std::int32_t position,
                                          std::int32_t record_start, std::uint8_t* spare) {
  if (block_holds(desc, count, position)) return desc->record_block + (position - desc->block_start);
  if (desc->record_block && position >= record_start && record_start >= 0 && count >= 0 &&
      static_cast<std::int64_t>(position) + count <= static_cast<std::int64_t>(record_start) + desc->record_length) {
    const bool forward = desc->block_length > 0 &&
                         static_cast<std::int64_t>(record_start) == static_cast<std::int64_t>(desc->block_start) + desc->block_length;
    std::int32_t length = forward ? desc->block_capacity : desc->record_length;
    if (length > INT32_MAX - record_start) length = INT32_MAX - record_start;
    desc->block_length = 0;
    desc->block_from_file = datafile_bytes_read(desc, desc->record_block, length, record_start);
    desc->block_start = record_start;
    desc->block_length = length;
    if (block_holds(desc, count, position)) return desc->record_block + (position - record_start);
  }
  datafile_bytes_read(desc, spare, count, position);
  return spare;
}

void datafile_rewind(DATA_FILE_DESC* desc) {
  if (desc->stream) dos::rewind(desc->stream);
  desc->cached_position = 0;
  desc->last_operation = DATAFILE_OP_NONE;
}

std::int16_t missing_value_set(std::uint8_t* block) {
  const double x = MISSING_VALUE;
  std::memcpy(block + 22, &x, sizeof x);
  return 1;
}

}  // namespace da
