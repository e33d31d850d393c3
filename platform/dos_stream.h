// The stream record shared by dos_stream.cpp (opening, closing, the
// registry) and dos_buffer.cpp (buffered reading and writing). Modules only
// ever see dos::File as an incomplete type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/dos.h"

namespace dos {

// One open stream. The buffer holds the file's bytes from offset base on:
// buf[0, len) as read (or written over), the cursor at pos <= len, and the
// runs of bytes changed but not yet written in dirty[0, dirty_count): sorted,
// apart from one another, so that only what this stream changed is ever
// written back. In append mode writes collect in buf[0, pos) instead
// (appending is set) and go to the end of the file. Every seek writes what
// is changed and, unless it leaves the cursor where it is, drops the rest of
// the buffer: the next read asks the file.
// The file's own offset is never used but for appending: reads and writes
// give their offsets.
struct File {
  int fd = -1;
  bool text = true;
  bool can_read = false;
  bool can_write = false;
  bool append = false;            // every write goes to the end of the file
  bool eof = false;               // a read met the end of the file
  bool error = false;             // a read or write failed
  bool write_failed = false;      // a write failed: fclose fails too
  bool ctrl_z = false;            // text mode met Ctrl-Z: reads give EOF until a seek
  bool appending = false;         // buf[0, pos) waits to be appended
  bool walked = false;            // a file a walk opened to read: closed with a batch
  int pushed = -1;                // the byte ungetc gave back, or -1
  std::unique_ptr<unsigned char[]> buf;
  std::size_t cap = 0;
  std::int64_t base = 0;
  std::size_t pos = 0, len = 0;
  struct Run {
    std::size_t from, to;  // buf[from, to); only runs[0, dirty_count) are ever read
  };
  static constexpr int kDirtyRuns = 16;  // more runs are written out first
  Run dirty[kDirtyRuns];
  int dirty_count = 0;
  std::size_t next_read = 0;      // bytes the next refill asks for (grows while reading on)
  // A short read of a regular file ends at the end of the file (when not
  // before the size it had when opened): end_at is that end while the
  // buffer's bytes reach it and no write of this process may have moved it
  // (end_writes), so reading on there needs no further read; else -1.
  bool regular = false;
  std::int64_t opened_size = 0;
  std::int64_t end_at = -1;
  std::uint64_t end_writes = 0;
  std::uint64_t dev = 0, ino = 0; // the open file
  detail::Output* out = nullptr;  // a new file that takes its name when closed
  File* prev = nullptr;           // registry of open streams
  File* next = nullptr;
};

namespace detail {

// Makes f a stream on fd with an empty buffer.
void stream_init(File* f, int fd, bool text, bool can_read, bool can_write, bool append);
// Writes what f holds unwritten: stream_flush when it holds any.
bool stream_write_out(File* f);
// Writes what f holds unwritten. False when a write failed: the bytes are
// dropped and the stream carries the error.
inline bool stream_flush(File* f) { return (!f->appending && f->dirty_count == 0) || stream_write_out(f); }

}  // namespace detail
}  // namespace dos
