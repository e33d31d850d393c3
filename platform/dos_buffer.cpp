// Buffered reading and writing of streams: blocks of the file in one
// buffer, text mode on reading (CR before LF dropped, Ctrl-Z ends the file),
// and writes collected until the buffer is full, the stream is flushed or
// it seeks. As in the C run time of DOS, a seek writes what was changed and
// drops what was read ahead, and the first read after it is small: reading
// on from there asks the file what it holds now, whatever another stream or
// program did to it meanwhile. Only a seek to where the stream already
// stands keeps the bytes ahead (see fseek).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/dos_stream.h"

namespace dos {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
// The first read after opening or a seek: small, so that jumping about a
// file reads little; each further read in a row asks for twice as much.
constexpr std::size_t kFirstRead = 4096;
constexpr int kCtrlZ = 0x1A;

// Writes by this process so far: a write may move the end of any file.
std::uint64_t g_writes = 0;

// Writes n bytes at offset at (or at the end of the file with append).
bool write_all(int fd, const unsigned char* p, std::size_t n, std::int64_t at, bool append) {
  ++g_writes;
  while (n > 0) {
    const ssize_t w = append ? ::write(fd, p, n) : ::pwrite(fd, p, n, at);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
    at += w;
  }
  return true;
}

// pread that retries when interrupted.
ssize_t read_at(int fd, unsigned char* p, std::size_t n, std::int64_t at) {
  ssize_t r;
  do {
    r = ::pread(fd, p, n, at);
  } while (r < 0 && errno == EINTR);
  return r;
}

// Reads n bytes of f's file at offset at, which lies right after the
// buffer's bytes, into p. At the end that a short read found it gives 0 at
// once; a short read of a regular file marks its end.
ssize_t file_read(File* f, unsigned char* p, std::size_t n, std::int64_t at) {
  if (at == f->end_at && f->end_writes == g_writes) return 0;
  const ssize_t got = read_at(f->fd, p, n, at);
  f->end_at = -1;
  if (got >= 0 && static_cast<std::size_t>(got) < n && f->regular && at + got >= f->opened_size) {
    f->end_at = at + got;
    f->end_writes = g_writes;
  }
  return got;
}

// Forgets what f holds, read ahead or still to be written, and stands it
// at the file offset at: its next read asks the file.
void buffer_forget(File* f, std::int64_t at) {
  f->appending = false;
  f->dirty_count = 0;
  f->base = at;
  f->pos = f->len = 0;
  f->next_read = kFirstRead;
  f->pushed = -1;
  f->end_at = -1;
  f->eof = false;
  f->ctrl_z = false;
}

// Marks a failed write; returns false.
bool write_error(File* f) {
  f->error = true;
  f->write_failed = true;
  return false;
}

// Gives the stream its buffer when it has none yet: a stream read only in
// big blocks, straight into its caller's memory, never needs one.
void buffer_ensure(File* f) {
  if (!f->buf) f->buf.reset(new unsigned char[kBufferSize]);
}

// Moves the buffer to the cursor and reads on: the unread rest stays at the
// front. Returns the bytes available at the cursor (0 at the end of the file,
// on an error, or on a stream not open for reading).
std::size_t refill(File* f) {
  if (!f->can_read) {
    f->error = true;
    return 0;
  }
  if (!detail::stream_flush(f)) return 0;
  buffer_ensure(f);
  const std::size_t rest = f->len - f->pos;
  if (rest > 0 && f->pos > 0) std::memmove(f->buf.get(), f->buf.get() + f->pos, rest);
  f->base += static_cast<std::int64_t>(f->pos);
  f->pos = 0;
  f->len = rest;
  const std::size_t want = std::min(f->next_read, f->cap - rest);
  const ssize_t got = file_read(f, f->buf.get() + rest, want, f->base + static_cast<std::int64_t>(rest));
  if (got < 0) f->error = true;
  if (got == 0) f->eof = true;
  if (got > 0) {
    f->len += static_cast<std::size_t>(got);
    f->next_read = std::min(f->next_read * 2, f->cap);
  }
  return f->len - f->pos;
}

// True when the cursor has a byte to read, refilling when needed (never
// past an end of file already met).
bool readable(File* f) {
  if (f->pos < f->len && !f->appending) return true;
  return !f->eof && refill(f) > 0;
}

// The next byte by the mode's rules, or EOF: the slow way of fgetc.
int next_byte(File* f) {
  if (f->text && f->ctrl_z) return EOF;
  if (!readable(f)) return EOF;
  const unsigned char c = f->buf[f->pos];
  if (!f->text) {
    ++f->pos;
    return c;
  }
  if (c == kCtrlZ) {
    f->ctrl_z = true;  // stays unread: ftell points at it
    return EOF;
  }
  if (c == '\r') {
    if (f->pos + 1 >= f->len && !f->eof) refill(f);  // the byte after it decides
    if (f->pos + 1 < f->len && f->buf[f->pos + 1] == '\n') {
      f->pos += 2;
      return '\n';
    }
  }
  ++f->pos;
  return c;
}

// Length of the run at p (at most n bytes) that text mode passes as it is:
// up to a CR or Ctrl-Z, and with stop_at_lf up to and with an LF.
std::size_t plain_run(const File* f, const unsigned char* p, std::size_t n, bool stop_at_lf) {
  if (!f->text) {
    if (!stop_at_lf) return n;
    const void* lf = std::memchr(p, '\n', n);
    return lf ? static_cast<std::size_t>(static_cast<const unsigned char*>(lf) - p) + 1 : n;
  }
  for (std::size_t j = 0; j < n; ++j) {
    const unsigned char c = p[j];
    if (c == '\r' || c == kCtrlZ) return j;
    if (c == '\n' && stop_at_lf) return j + 1;
  }
  return n;
}

// Adds buf[from, to) to the runs changed but not yet written, joining the
// runs it touches; the bytes between two runs are never written back, since
// another stream may have changed them. When every run is in use the runs
// are written first. False when that write failed (the stream carries the
// error).
bool mark_dirty(File* f, std::size_t from, std::size_t to) {
  File::Run* runs = f->dirty;
  int& n = f->dirty_count;
  if (n > 0 && from >= runs[n - 1].from && from <= runs[n - 1].to) {
    runs[n - 1].to = std::max(runs[n - 1].to, to);  // writing on: the usual case
    return true;
  }
  int first = 0;  // the first run that ends at or after from
  while (first < n && runs[first].to < from) ++first;
  int last = first;  // runs[first, last) touch [from, to)
  while (last < n && runs[last].from <= to) {
    from = std::min(from, runs[last].from);
    to = std::max(to, runs[last].to);
    ++last;
  }
  if (first == last && n == File::kDirtyRuns) {
    if (!detail::stream_flush(f)) return false;
    first = last = 0;
  }
  // runs[first, last) become the one run [from, to).
  const int removed = last - first - 1;  // -1: a new run comes in
  if (removed < 0) {
    std::memmove(runs + first + 1, runs + first, static_cast<std::size_t>(n - first) * sizeof *runs);
  } else if (removed > 0) {
    std::memmove(runs + first + 1, runs + last, static_cast<std::size_t>(n - last) * sizeof *runs);
  }
  runs[first] = {from, to};
  n -= removed;
  return true;
}

// Ends the buffer's bytes at the cursor after a write (never before a run
// still to be written): as in the C run time, what was read ahead of it goes,
// and reading on asks the file.
void written_to_cursor(File* f) {
  f->len = f->dirty_count > 0 ? std::max(f->pos, f->dirty[f->dirty_count - 1].to) : f->pos;
}

// Writes n bytes at the cursor; returns how many were taken (all but after a
// failed write).
std::size_t put(File* f, const unsigned char* p, std::size_t n) {
  if (!f->can_write) {
    f->error = true;
    return 0;
  }
  buffer_ensure(f);
  f->pushed = -1;
  f->ctrl_z = false;
  std::size_t taken = 0;
  if (f->append) {
    if (!f->appending) {
      if (!detail::stream_flush(f)) return 0;  // what was changed while reading goes first
      const off_t end = ::lseek(f->fd, 0, SEEK_END);
      if (end >= 0) f->base = end;
      f->pos = f->len = 0;
      f->appending = true;
    }
    if (f->pos + n > f->cap) {
      if (!detail::stream_flush(f)) return 0;  // leaves the cursor at the end
      f->appending = true;
    }
    if (n >= f->cap) {
      const bool ok = write_all(f->fd, p, n, 0, true);
      const off_t end = ::lseek(f->fd, 0, SEEK_CUR);
      if (end >= 0) f->base = end;
      return ok ? n : (write_error(f), 0);
    }
    std::memcpy(f->buf.get() + f->pos, p, n);
    f->pos += n;
    f->len = f->pos;
    return n;
  }
  while (n > 0) {
    if (f->pos == f->cap) {
      if (!detail::stream_flush(f)) return taken;
      f->base += static_cast<std::int64_t>(f->pos);
      f->pos = f->len = 0;
    }
    if (f->pos == 0 && f->len == 0 && n >= f->cap) {
      // Too big for the buffer: straight to the file.
      if (!write_all(f->fd, p, n, f->base, false)) return (write_error(f), taken);
      f->base += static_cast<std::int64_t>(n);
      return taken + n;
    }
    const std::size_t k = std::min(n, f->cap - f->pos);
    std::memcpy(f->buf.get() + f->pos, p, k);
    if (!mark_dirty(f, f->pos, f->pos + k)) return taken;
    f->pos += k;
    written_to_cursor(f);
    p += k;
    n -= k;
    taken += k;
  }
  return taken;
}

// The cursor's offset in the file.
std::int64_t position(const File* f) {
  return f->base + static_cast<std::int64_t>(f->pos) - (f->pushed >= 0 ? 1 : 0);
}

}  // namespace

namespace detail {

void stream_init(File* f, int fd, bool text, bool can_read, bool can_write, bool append) {
  f->fd = fd;
  f->text = text;
  f->can_read = can_read;
  f->can_write = can_write;
  f->append = append;
  f->cap = kBufferSize;  // the buffer itself is made when it is first needed
  f->next_read = kFirstRead;
  if (append) {
    const off_t end = ::lseek(fd, 0, SEEK_END);
    f->base = end > 0 ? end : 0;
  }
}

bool stream_write_out(File* f) {
  if (f->appending) {
    const bool ok = write_all(f->fd, f->buf.get(), f->pos, 0, true);
    const off_t end = ::lseek(f->fd, 0, SEEK_CUR);
    f->base = end >= 0 ? end : f->base + static_cast<std::int64_t>(f->pos);
    f->pos = f->len = 0;
    f->appending = false;
    return ok || write_error(f);
  }
  bool ok = true;
  for (int i = 0; i < f->dirty_count && ok; ++i) {
    const File::Run& r = f->dirty[i];
    ok = write_all(f->fd, f->buf.get() + r.from, r.to - r.from, f->base + static_cast<std::int64_t>(r.from), false);
  }
  f->dirty_count = 0;
  return ok || write_error(f);
}

}  // namespace detail

int fgetc(File* f) {
  if (!f) return EOF;
  if (f->pushed >= 0) {
    const int c = f->pushed;
    f->pushed = -1;
    return c;
  }
  if (f->pos < f->len && !f->appending) {
    const unsigned char c = f->buf[f->pos];
    if (!f->text || (c != '\r' && c != kCtrlZ)) {
      ++f->pos;
      return c;
    }
  }
  return next_byte(f);
}

int ungetc(int c, File* f) {
  if (!f || c == EOF || f->pushed >= 0) return EOF;
  const unsigned char b = static_cast<unsigned char>(c);
  if (!f->appending && f->pos > 0 && f->buf[f->pos - 1] == b) --f->pos;  // the byte read last
  else f->pushed = b;
  f->eof = false;
  f->ctrl_z = false;
  return b;
}

char* fgets(char* buf, int n, File* f) {
  if (!f || !buf || n <= 0) return nullptr;
  std::size_t i = 0;
  const std::size_t room = static_cast<std::size_t>(n) - 1;
  while (i < room) {
    if (f->pushed < 0 && f->pos < f->len && !f->appending) {
      const unsigned char* p = f->buf.get() + f->pos;
      const std::size_t j = plain_run(f, p, std::min(f->len - f->pos, room - i), true);
      std::memcpy(buf + i, p, j);
      f->pos += j;
      i += j;
      if (j > 0 && buf[i - 1] == '\n') break;
      if (j > 0) continue;  // the buffer's end, or a byte of the text rules, comes next
    }
    const int c = fgetc(f);
    if (c == EOF) break;
    buf[i++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buf[i] = '\0';
  return i == 0 && n > 1 ? nullptr : buf;
}

std::size_t fread(void* buf, std::size_t size, std::size_t n, File* f) {
  if (!f || !buf || size == 0 || n == 0 || n > static_cast<std::size_t>(-1) / size) return 0;
  unsigned char* p = static_cast<unsigned char*>(buf);
  const std::size_t total = size * n;
  std::size_t got = 0;
  if (f->pushed >= 0) {
    p[got++] = static_cast<unsigned char>(f->pushed);
    f->pushed = -1;
  }
  while (got < total) {
    if (!f->text && !f->appending && f->pos >= f->len && total - got >= f->cap / 2 && !f->eof && f->can_read) {
      // A big binary read (half the buffer or more) goes straight into the
      // caller's memory.
      if (!detail::stream_flush(f)) break;
      f->base += static_cast<std::int64_t>(f->len);
      f->pos = f->len = 0;
      const ssize_t r = file_read(f, p + got, total - got, f->base);
      if (r <= 0) {
        (r < 0 ? f->error : f->eof) = true;
        break;
      }
      got += static_cast<std::size_t>(r);
      f->base += r;
      // A short read of a regular file met its end: so would the next.
      if (f->end_at == f->base && f->end_writes == g_writes) {
        f->eof = true;
        break;
      }
      continue;
    }
    if (f->pos < f->len && !f->appending) {
      const unsigned char* q = f->buf.get() + f->pos;
      const std::size_t j = plain_run(f, q, std::min(f->len - f->pos, total - got), false);
      std::memcpy(p + got, q, j);
      f->pos += j;
      got += j;
      if (j > 0) continue;
    }
    const int c = next_byte(f);
    if (c == EOF) break;
    p[got++] = static_cast<unsigned char>(c);
  }
  return size == 1 ? got : got / size;
}

std::size_t fwrite(const void* buf, std::size_t size, std::size_t n, File* f) {
  if (!f || !buf || size == 0 || n == 0 || n > static_cast<std::size_t>(-1) / size) return 0;
  return put(f, static_cast<const unsigned char*>(buf), size * n) / size;
}

int fputc(int c, File* f) {
  if (!f) return EOF;
  const unsigned char b = static_cast<unsigned char>(c);
  if (f->buf && f->can_write && !f->append && f->pos < f->cap && f->pushed < 0 && !f->ctrl_z) {
    // The usual case: one more byte into the buffer.
    f->buf[f->pos] = b;
    if (!mark_dirty(f, f->pos, f->pos + 1)) return EOF;
    ++f->pos;
    written_to_cursor(f);
    return b;
  }
  return put(f, &b, 1) == 1 ? b : EOF;
}

int fputs(const char* s, File* f) {
  if (!f || !s) return EOF;
  const std::size_t n = std::strlen(s);
  return put(f, reinterpret_cast<const unsigned char*>(s), n) == n ? 0 : EOF;
}

int vfprintf(File* f, const char* fmt, std::va_list ap) {
  if (!f || !fmt) return -1;
  char local[1024];
  std::va_list again;
  va_copy(again, ap);
  const int n = std::vsnprintf(local, sizeof local, fmt, ap);
  if (n < 0) {
    va_end(again);
    return -1;
  }
  const char* text = local;
  std::vector<char> big;
  if (static_cast<std::size_t>(n) >= sizeof local) {
    big.resize(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), fmt, again);
    text = big.data();
  }
  va_end(again);
  const std::size_t len = static_cast<std::size_t>(n);
  return put(f, reinterpret_cast<const unsigned char*>(text), len) == len ? n : -1;
}

int fprintf(File* f, const char* fmt, ...) {
  std::va_list ap;
  va_start(ap, fmt);
  const int r = vfprintf(f, fmt, ap);
  va_end(ap);
  return r;
}

int fseek(File* f, long offset, int whence) {
  if (!f) return -1;
  std::int64_t from;
  if (whence == SEEK_SET) {
    from = 0;
  } else if (whence == SEEK_CUR) {
    from = position(f);
  } else if (whence == SEEK_END) {
    // The file's size now, with this stream's writes in it: another program
    // may have cut or lengthened it since this stream last looked.
    struct stat st {};
    if (!detail::stream_flush(f) || fstat(f->fd, &st) != 0) return -1;
    from = st.st_size;
  } else {
    return -1;
  }
  const std::int64_t target = from + offset;
  if (target < 0 || !detail::stream_flush(f)) return -1;
  f->end_at = -1;  // the end a short read found is forgotten: reading on asks the file
  f->eof = false;
  f->ctrl_z = false;
  if (target == position(f) && f->pushed < 0 && !f->appending) {
    // A seek that leaves the stream where it stands keeps what was read
    // ahead: the statistics modules read a matrix data set value by value,
    // each with a seek to where the last one ended (data/matrix_file.cpp),
    // and dropping the block at each made a matrix of 800,000 values 15
    // times slower to read (a read of the file per value).
    return 0;
  }
  // What was read ahead goes: a module that looks at a file's first bytes
  // keeps them rather than seeking back into them, which would read the
  // file again (SEARCH hands its first block to the line reader, INDEX takes
  // a data file's text lines from the bytes of its first read).
  buffer_forget(f, target);
  return 0;
}

long ftell(File* f) {
  if (!f) return -1L;
  const std::int64_t at = position(f);
  return at <= LONG_MAX ? static_cast<long>(at) : -1L;
}

int cut_back(File* f, long size) {
  if (!f || size < 0 || !f->regular || f->out || !f->can_write) return -1;
  struct stat st {};
  const bool known = fstat(f->fd, &st) == 0;
  // What waits in the buffer goes first, so that nothing writes it later.
  buffer_forget(f, known ? std::min<std::int64_t>(st.st_size, size) : f->base);
  if (!known) return -1;
  if (st.st_size <= size) return 0;
  ++g_writes;  // the end of the file moves
  int r;
  do {
    r = ::ftruncate(f->fd, size);
  } while (r != 0 && errno == EINTR);
  if (r != 0) f->base = st.st_size;
  return r == 0 ? 0 : -1;
}

void rewind(File* f) {
  if (!f) return;
  fseek(f, 0, SEEK_SET);
  f->error = false;
}

int feof(File* f) { return f && (f->ctrl_z || f->eof) ? 1 : 0; }

int ferror(File* f) { return f && f->error ? 1 : 0; }

}  // namespace dos
